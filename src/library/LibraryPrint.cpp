/*
 * Prints the list onto a paged device: layout() measures each column on the headings and the first
 * MeasuredRows rows, splits the columns into bands that fit across a page and the rows into blocks
 * that fit down one. print() then walks each block of rows through every band, so the pages of one
 * block follow each other left to right. Each page carries the heading row, its rows, and a foot
 * line with the date on the left and "page/pages" on the right. Row texts come from the caller's
 * RowTexts callback, one call per row.
 */
#include "library/LibraryPrint.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace LibraryPrint {

namespace {
// Rows past this are not measured; a longer text in them is cut short with an ellipsis when drawn.
constexpr int MeasuredRows = 500; // rows measured for the column widths
constexpr double CellPadding = 4; // points on each side of a cell's text
constexpr int KeyColumns = 2;     // ID and 发票号码, repeated on the pages that continue a row across

double pointsToPixels(const QPagedPaintDevice& device, double points) {
    // Points are 1/72 inch: at 300 dpi, 4 points become 4 * 300 / 72 = 16.7 pixels.
    return points * device.logicalDpiY() / 72.0;
}

// Splits the columns into pages across, each no wider than pageWidth where the columns allow: the first takes
// the columns from the left; every further one repeats the key columns (when they leave room for another
// column) and goes on from where the last one stopped. A column wider than a page stands alone, cut off.
std::vector<std::vector<int>> splitColumns(const std::vector<double>& widths, double pageWidth) {
    std::vector<std::vector<int>> bands;
    const int count = static_cast<int>(widths.size());
    // A list of fewer than two columns repeats only what it has.
    const int keys = std::min(KeyColumns, count);
    double keyWidth = 0;
    for (int c = 0; c < keys; ++c)
        keyWidth += widths[static_cast<size_t>(c)];
    int next = 0;
    while (next < count) {
        std::vector<int> band;
        double used = 0;
        // Key columns are repeated only on bands after the first, and only when the next column
        // still fits beside them; otherwise the band starts with that column alone.
        if (next > 0 && keyWidth + widths[static_cast<size_t>(next)] <= pageWidth) {
            for (int c = 0; c < keys; ++c)
                band.push_back(c);
            used = keyWidth;
        }
        // Each band takes at least one column, so the loop always moves on, even past a column
        // wider than the page. Widths [50, 60, 300, 100] on a page of 200 give [0, 1], then [2]
        // (110 + 300 does not fit), then [3] (110 + 100 = 210 does not fit).
        do {
            band.push_back(next);
            used += widths[static_cast<size_t>(next)];
            ++next;
        } while (next < count && used + widths[static_cast<size_t>(next)] <= pageWidth);
        bands.push_back(std::move(band));
    }
    // No columns still give one empty band, so there is always at least one page across.
    if (bands.empty())
        bands.emplace_back();
    return bands;
}
} // namespace

QFont bodyFont() {
    QFont font(u"MS Sans Serif"_s);
    font.setPointSize(8);
    return font;
}

QString pageNumberText(int page, int pages) {
    return u"%1/%2"_s.arg(page).arg(pages);
}

QString dateText(const QDate& date) {
    return date.toString(u"dd/MM/yyyy"_s);
}

Layout layout(QPagedPaintDevice& device, const QStringList& headers, qint64 rows, const RowTexts& rowTexts) {
    Layout result;
    const QFontMetricsF metrics(bodyFont(), &device);
    const double padding = pointsToPixels(device, CellPadding);
    result.columnWidths.assign(static_cast<size_t>(headers.size()), 0.0);
    // Each column's width is the widest text measured in it plus padding on both sides, rounded up
    // to whole pixels; texts beyond the heading's columns are ignored.
    auto measure = [&](const QStringList& texts) {
        for (qsizetype c = 0; c < texts.size() && c < headers.size(); ++c)
            result.columnWidths[static_cast<size_t>(c)] =
                std::max(result.columnWidths[static_cast<size_t>(c)],
                         std::ceil(metrics.horizontalAdvance(texts[c]) + 2 * padding));
    };
    measure(headers);
    for (qint64 r = 0; r < std::min<qint64>(rows, MeasuredRows); ++r)
        measure(rowTexts(r));
    result.bands = splitColumns(result.columnWidths, device.width());
    // A row is one and a half lines of the body font high.
    result.rowHeight = std::ceil(metrics.height() * 1.5);
    // Heading row at the top, the foot line below the rows.
    const double usable = device.height() - 2 * result.rowHeight;
    // At least one row goes on a page, however short the page.
    result.rowsPerPage = std::max(1, static_cast<int>(std::floor(usable / result.rowHeight)));
    // Rounded up and never below 1: 100 rows at 45 per page give 3 blocks, and an empty list still
    // prints one page with its heading.
    result.rowBlocks =
        static_cast<int>(std::max<qint64>(1, (rows + result.rowsPerPage - 1) / result.rowsPerPage));
    result.pages = result.rowBlocks * static_cast<int>(result.bands.size());
    return result;
}

int print(QPagedPaintDevice& device, const QStringList& headers, qint64 rows, const RowTexts& rowTexts,
          const QDate& date) {
    const Layout plan = layout(device, headers, rows, rowTexts);
    QPainter painter;
    // A device that cannot be painted on gives 0 pages and nothing is drawn.
    if (!painter.begin(&device))
        return 0;
    const QFont font = bodyFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font, &device);
    const double padding = pointsToPixels(device, CellPadding);
    const double width = device.width();
    const double height = device.height();

    auto drawRow = [&](const std::vector<int>& band, double y, const QStringList& texts, bool heading) {
        double x = 0;
        for (const int c : band) {
            // A column running past the right edge is cut at the page width.
            const double w = std::min(plan.columnWidths[static_cast<size_t>(c)], width - x);
            const QRectF cell(x, y, w, plan.rowHeight);
            if (heading)
                painter.fillRect(cell, QColor(0xE0, 0xE0, 0xE0));
            painter.drawRect(cell);
            const QRectF inside = cell.adjusted(padding, 0, -padding, 0);
            // Text longer than the cell ends in an ellipsis; a row with fewer texts leaves the
            // rest of its cells empty.
            const QString text = metrics.elidedText(texts.value(c), Qt::ElideRight, inside.width());
            painter.drawText(inside, Qt::AlignVCenter | (heading ? Qt::AlignHCenter : Qt::AlignLeft), text);
            x += w;
        }
    };

    int page = 0;
    for (int block = 0; block < plan.rowBlocks; ++block) {
        const qint64 first = qint64(block) * plan.rowsPerPage;
        const qint64 last = std::min<qint64>(rows, first + plan.rowsPerPage);
        // A block's row texts are read once and reused for every band across.
        std::vector<QStringList> texts;
        texts.reserve(static_cast<size_t>(last - first));
        for (qint64 r = first; r < last; ++r)
            texts.push_back(rowTexts(r));
        for (const std::vector<int>& band : plan.bands) {
            // Every page but the first starts with newPage(); when the device refuses one,
            // printing stops and the pages already drawn are counted.
            if (page > 0 && !device.newPage()) {
                painter.end();
                return page;
            }
            ++page;
            // A width of 0 gives a cosmetic pen, one device pixel wide at any resolution.
            painter.setPen(QPen(Qt::black, 0));
            drawRow(band, 0, headers, true);
            double y = plan.rowHeight;
            for (const QStringList& row : texts) {
                drawRow(band, y, row, false);
                y += plan.rowHeight;
            }
            const QRectF foot(0, height - plan.rowHeight, width, plan.rowHeight);
            painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, dateText(date));
            // The page number is out of the planned total, rowBlocks times the bands.
            painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, pageNumberText(page, plan.pages));
        }
    }
    painter.end();
    return page;
}

} // namespace LibraryPrint
