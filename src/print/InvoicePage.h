#pragma once

#include <QColor>
#include <QString>

#include <stdexcept>
#include <variant>
#include <vector>

#include "invoice/Invoice.h"
#include "invoice/Kinds.h"
#include "print/PageCanvas.h"

// The printed invoice page: a fixed, hand-placed layout per kind drawn over the pre-printed form. Every kind
// runs the same preamble (maker's line, title, header lines and underlines) and then the steps of its own
// layout, which are data in pageFacts(); one routine draws them all. The steps name the invoice's fields by
// their column names and say where each is drawn.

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
// A fixed text, or the value of an invoice-level field or total, at a fixed place (not centred).
struct PlacedText {
    QString text;
    QString field; // the field's value when not empty
    int x = 0;
    int y = 0;
    bool fromField() const { return !field.isEmpty(); }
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
// The value of an invoice-level field centred in left, width.
struct CentredField {
    QString field;
    int left = 0;
    int width = 0;
    int y = 0;
    Centring centring = Centring::InColumn;
};
struct CentredFields {
    std::vector<CentredField> fields;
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
// A line field centred in left, width.
struct ItemColumn {
    QString field;
    int left = 0;
    int width = 0;
};
// The invoice's lines, one step per line of the kind: the item columns of line i at itemY + itemStep*i; with
// amounts, the digits of line i's amount at amountY + amountStep*i (anchor x0, step s), one per money column,
// and after the last line the total's. Where a line has both, its items are drawn before its amount.
struct LineRows {
    int itemY = 0;
    int itemStep = 0;
    std::vector<ItemColumn> columns = {};
    bool amounts = false;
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
    std::variant<PageStep::Texts, PageStep::Lines, PageStep::CentredFields, PageStep::MoneyColumns,
                 PageStep::LineRows, PageStep::CreditLine, PageStep::NoticeLines>;

// What the page of one kind needs beyond the kinds table.
struct PageFacts {
    QString partyLabel; // printed before the counter-party box's text
    int partyX = 0;     // where that text stands (X2)
    std::vector<PageLayoutStep> steps;
};

const PageFacts& pageFacts(InvoiceKind kind);

// Texts the page prints that the main window holds outside the invoice.
struct PageTexts {
    QString notice;     // the tax notice paragraph (four leading blanks, then the text)
    QString creditLine; // the maker's credit line, as the form's hidden title holds it
};

// An amount whose text is not a number, or whose amount has more characters than the money columns: the page
// cannot be drawn.
class PageAmountError : public std::runtime_error {
public:
    // field: the amount's field (a line's 金额 or the total 金额合计); line: its line, -1 for the total.
    // why: the operator's message; empty for a text that is not a number.
    PageAmountError(const QString& field, int line, const QString& text, const QString& why = {});
    QString field() const { return field_; }
    int line() const { return line_; }
    QString text() const { return text_; }
    // The operator's message, naming the amount.
    QString message() const;

private:
    QString field_;
    int line_ = -1;
    QString text_;
    QString why_;
};

// What of the page is drawn: the whole form, or only what the operator filled in (the header's values, the
// line cells, the amounts' digits, the totals and the total in capitals) for paper that already carries the
// form's frame, headings, credit line and notice. Values stand where they stand on the whole form, in the
// same fonts and colours.
enum class PageContent { WholeForm, ValuesOnly };

// Draws the page of the invoice. Throws PageAmountError, before anything is drawn, when an amount the page
// prints is not a number or does not fit the money columns.
void drawInvoicePage(PageCanvas& canvas, const Invoice& invoice, const PageTexts& texts,
                     PageContent content = PageContent::WholeForm);
// As above with the notice paragraph and the credit line that the invoice form shows.
void drawInvoicePage(PageCanvas& canvas, const Invoice& invoice);

// The pieces of the page, for the tests that check them on their own.
namespace PageRules {
// x of a text centred in a column of left edge L and width W, by the text's GBK bytes and the width of one
// full-width character in the canvas's current font.
int centredX(const PageCanvas& canvas, const QString& text, int left, int width,
             PageStep::Centring centring = PageStep::Centring::InColumn);
// The heading of money column i (1 to 11): "分", "角", "元", ... "亿".
QString digitHeading(int i);
// The characters an amount text prints in the kind's money columns, rightmost first: "1234.5" gives 0, 5, 4,
// 3, 2, 1. Throws PageAmountError (naming field and line) for text that is not a number and for an amount
// with more characters than the money columns; nothing for an empty text.
QStringList amountDigits(const Kind& kind, const QString& amountText, const QString& field, int line);
// The notice paragraph split into the four printed lines.
QStringList noticeLines(const QString& notice);
} // namespace PageRules
