#pragma once

#include <QColor>
#include <QString>

#include <stdexcept>
#include <variant>
#include <vector>

#include "invoice/InvoiceGrid.h"
#include "invoice/InvoiceHeader.h"
#include "invoice/Kinds.h"
#include "print/PageCanvas.h"

// The printed invoice page: a fixed, hand-placed layout per kind drawn over the pre-printed form. Every kind
// runs the same preamble (maker's line, title, header lines and underlines) and then the steps of its own
// layout, which are data in pageFacts(); one routine draws them all.

namespace PageColours {
inline const QColor Text = QColor(0xFF, 0x80, 0x40);        // orange text of the page
inline const QColor DecimalLine = QColor(0xFF, 0x00, 0x00); // the line between yuan and jiao
// The desktop-background colour of the system the page was designed on: frame lines and the rental
// notice. This platform has no such colour, so it is fixed here.
inline const QColor Desktop = QColor(0x00, 0x00, 0x00);
} // namespace PageColours

// The page font "宋体" at 10 and 14 points.
inline const QString PageFontFamily = QStringLiteral(u"宋体");

namespace PageStep {
// A fixed text, or the text of a grid cell, at a fixed place (not centred).
struct PlacedText {
    QString text;
    CellRef cell{-1, -1}; // a cell's text when cell.col >= 0
    int x = 0;
    int y = 0;
    bool fromCell() const { return cell.col >= 0; }
};
struct Texts {
    std::vector<PlacedText> texts;
};
struct Lines {
    std::vector<QLine> lines;
};
// How a text is centred in a column (left edge L, width W), with w the estimated width of the text from its
// GBK bytes:
enum class Centring {
    InColumn,  // x = L + (W - w) div 2
    FromRight, // x = (L + W) - (W + w) div 2, the same middle reached from the right edge
};
struct CentredCell {
    CellRef cell;
    int left = 0;
    int width = 0;
    int y = 0;
    Centring centring = Centring::InColumn;
};
struct CentredCells {
    std::vector<CentredCell> cells;
};
// The money columns: as many strips as the kind has money columns (Kind::moneyColumns, eleven), of step s
// left of the right edge R, lines from T to B (the decimal line red), the digit headings at (R + a - s*i,
// yh). The leftmost line is left to the frame when lastLine is off.
struct MoneyColumns {
    int right = 0;
    int step = 0;
    int top = 0;
    int bottom = 0;
    int headingY = 0;
    int headingOffset = 0;
    bool lastLine = true;
};
// A centred column of an item row: cell (col, r) centred in left, width.
struct ItemColumn {
    int col = 0;
    int left = 0;
    int width = 0;
};
// Rows r = firstRow + i at y = itemY + itemStep*i: the item columns of the first itemRows rows, the amount
// digits of cell (9, r) at amountY + amountStep*i (anchor x0, step s) for the first amountRows rows, one per
// money column. Where a row has both, its items are drawn before its amount.
struct Rows {
    int firstRow = 0;
    int itemRows = 0;
    int itemY = 0;
    int itemStep = 0;
    std::vector<ItemColumn> columns = {};
    int amountRows = 0;
    int amountY = 0;
    int amountStep = 0;
    int digitAnchor = 0;
    int digitStep = 0;
};
// The credit line centred in 0, 650 at y.
struct CreditLine {
    int y = 0;
};
// The notice paragraph as four lines at x, one per y, in the given colour.
struct NoticeLines {
    int x = 0;
    std::vector<int> ys;
    QColor colour;
};
} // namespace PageStep

using PageLayoutStep =
    std::variant<PageStep::Texts, PageStep::Lines, PageStep::CentredCells, PageStep::MoneyColumns,
                 PageStep::Rows, PageStep::CreditLine, PageStep::NoticeLines>;

// What the page of one kind needs beyond the kinds table.
struct PageFacts {
    QString partyLabel; // printed before the counter-party box's text
    int partyX = 0;     // where that text stands (X2)
    std::vector<PageLayoutStep> steps;
};

const PageFacts& pageFacts(InvoiceKind kind);

// Texts the page prints that the main window holds outside the grid and the header.
struct PageTexts {
    QString notice;     // the tax notice paragraph (four leading blanks, then the text)
    QString creditLine; // the maker's credit line, as the form's hidden title holds it
};

// An amount cell whose text is not a number, or whose amount has more characters than the money columns:
// the page cannot be drawn.
class PageAmountError : public std::runtime_error {
public:
    // why: the operator's message; empty for a text that is not a number.
    PageAmountError(CellRef cell, const QString& text, const QString& why = {});
    CellRef cell() const { return cell_; }
    QString text() const { return text_; }
    // The operator's message, naming the cell's value.
    QString message() const;

private:
    CellRef cell_;
    QString text_;
    QString why_;
};

// Draws the page of kind from the header and the grid. Throws PageAmountError, before anything is drawn,
// when an amount the page prints is not a number or does not fit the money columns.
void drawInvoicePage(PageCanvas& canvas, const Kind& kind, const InvoiceHeader& header,
                     const InvoiceGrid& grid, const PageTexts& texts);
// As above with the notice paragraph and the credit line that the invoice form shows.
void drawInvoicePage(PageCanvas& canvas, const Kind& kind, const InvoiceHeader& header,
                     const InvoiceGrid& grid);

// The pieces of the page, for the tests that check them on their own.
namespace PageRules {
// x of a text centred in a column of left edge L and width W, by the text's GBK bytes and the width of one
// full-width character in the canvas's current font.
int centredX(const PageCanvas& canvas, const QString& text, int left, int width,
             PageStep::Centring centring = PageStep::Centring::InColumn);
// The heading of money column i (1 to 11): "分", "角", "元", ... "亿".
QString digitHeading(int i);
// The characters an amount text prints in the kind's money columns, rightmost first: "1234.5" gives 0, 5, 4,
// 3, 2, 1. Throws PageAmountError for text that is not a number and for an amount with more characters than
// the money columns; nothing for an empty text.
QStringList amountDigits(const Kind& kind, const QString& amountText, CellRef cell = {9, 0});
// The notice paragraph split into the four printed lines.
QStringList noticeLines(const QString& notice);
} // namespace PageRules
