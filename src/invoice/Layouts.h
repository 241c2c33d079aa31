#pragma once

#include <QColor>
#include <QString>

#include <utility>
#include <vector>

#include "invoice/InvoiceGrid.h"
#include "invoice/Kinds.h"

// The grid layout of each invoice kind as data: the row count, sizes and the list of areas that make up the
// paper form. apply() resets a grid and lays it out. An area that holds a field starts at the field's cell in
// the kinds table; the layout adds its extent, colour and alignment.
namespace Layouts {

namespace Colours {
inline const QColor Lavender{0xC6, 0xC3, 0xFF};
inline const QColor PaleGreen{0xE7, 0xFF, 0xE7};
inline const QColor PaleYellow{0xFF, 0xFF, 0xC6};
inline const QColor Orange{0xFF, 0x80, 0x40};
inline const QColor GridLine{0x84, 0x82, 0x84};
inline const QColor Window{}; // invalid: the grid's own window colour
} // namespace Colours

enum class Content {
    Caption,      // fixed text, never editable
    Input,        // filled by the operator; name is the column it is stored in
    Computed,     // written by the totals (name is the column)
    DigitHeading, // drawn digit-position headings, no text
    Credit,       // the credit line, as rich text
};

struct Area {
    int col = 0;
    int row = 0;
    int cols = 1;
    int rows = 1;
    Content content = Content::Caption;
    QString text; // caption text (lines joined by a carriage return) or column name
    QColor colour;
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct Layout {
    InvoiceKind kind;
    int rowCount = 0;
    std::vector<std::pair<int, int>> rowHeights;   // (row, height); other rows 21
    std::vector<std::pair<int, int>> columnWidths; // (column, width); other columns 44
    int noticeTop = 0;                             // top of the notice label over the grid
    std::vector<Area> areas;                       // every area, top to bottom, left to right
};

const Layout& layout(InvoiceKind kind);

// Resets the grid (texts and per-cell properties of the present rows, default sizes) and lays it out for the
// kind: row count, sizes, merges, captions, colours, alignments, grid line colour, the credit row.
void apply(InvoiceKind kind, InvoiceGrid& grid);

// The notice shown under the grid (and printed on the page): four blanks and 165 full-width characters.
extern const QString NoticeText;
// The one-line credit naming the maker and its homepage, as plain text and as the rich text of the credit row
// (centred, blue, 宋体 13 pixels).
extern const QString CreditLine;
QString creditLineHtml();

} // namespace Layouts
