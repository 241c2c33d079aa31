#pragma once

#include <QDate>
#include <QFont>
#include <QStringList>

#include <functional>
#include <vector>

class QPagedPaintDevice;

// The printed invoice list: every row and every column of the list in the body font at its own size, a
// heading row on each page, the date (dd/mm/yyyy) and the page number ("n/m") at the foot of each page.
// Columns that do not fit across one page continue on the next pages, each such page repeating the ID and
// invoice number columns so that its rows can be told. Drawn through QPainter onto any paged device: the
// default printer, or a PDF printer in tests.
namespace LibraryPrint {

struct Layout {
    std::vector<double> columnWidths; // device pixels
    double rowHeight = 0;
    int rowsPerPage = 0;
    int rowBlocks = 1;                   // pages down the list
    std::vector<std::vector<int>> bands; // the columns of each page across, left to right
    int pages = 1;                       // rowBlocks * bands
};

// The body font of the printed list.
QFont bodyFont();
QString pageNumberText(int page, int pages); // "2/7"
QString dateText(const QDate& date);         // "13/12/2026"

using RowTexts = std::function<QStringList(qint64 row)>;

// How the list falls onto the device's pages (column widths measured on the heading and the first rows).
Layout layout(QPagedPaintDevice& device, const QStringList& headers, qint64 rows, const RowTexts& rowTexts);
// Draws the whole list; returns the number of pages, 0 when the device cannot be painted on.
int print(QPagedPaintDevice& device, const QStringList& headers, qint64 rows, const RowTexts& rowTexts,
          const QDate& date);

} // namespace LibraryPrint
