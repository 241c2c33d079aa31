/*
 * Draws one invoice onto a PageCanvas from a table of layout steps, one table per kind. Each
 * kind's PageFacts holds the party label, the x of the party value and an ordered list of steps
 * (lines, fixed texts, centred fields, money columns, item rows, credit line and notice).
 * drawInvoicePage checks the amounts, draws the header with drawPreamble, then visits the steps in
 * order with PagePainter. With the whole form every step draws; with values only, the frame,
 * labels, credit line and notice are skipped and only invoice values are placed. PageRules holds
 * the measurements and text splitting the painter uses.
 */
#include "print/InvoicePage.h"

#include <algorithm>

#include "common/AppState.h"
#include "data/Gbk.h"
#include "invoice/InvoiceTotals.h"
#include "invoice/Layouts.h"
#include "invoice/Money.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;
using namespace PageStep;

namespace {

// A label carries fixed text and no field; fieldAt is the reverse. PagePainter draws an entry from
// the invoice when fromField() holds, and otherwise as fixed text, only with the whole form.
PlacedText label(const QString& text, int x, int y) {
    return PlacedText{text, {}, x, y};
}
PlacedText fieldAt(const QString& field, int x, int y) {
    return PlacedText{{}, field, x, y};
}
CentredField centred(const QString& field, int left, int width, int y) {
    return CentredField{field, left, width, y, Centring::InColumn};
}
// One line per y from x1 to x2; horizontals(20, 650, {180, 200}) gives (20,180)-(650,180) and
// (20,200)-(650,200).
Lines horizontals(int x1, int x2, std::initializer_list<int> ys) {
    Lines lines;
    for (int y : ys)
        lines.lines.emplace_back(x1, y, x2, y);
    return lines;
}
Lines verticals(int y1, int y2, std::initializer_list<int> xs) {
    Lines lines;
    for (int x : xs)
        lines.lines.emplace_back(x, y1, x, y2);
    return lines;
}
Lines lines(std::initializer_list<QLine> all) {
    return Lines{std::vector<QLine>(all)};
}

// How many characters of the notice go on each line; the last entry only advances the position,
// because the last line takes everything that remains.
const QList<int> NoticeLineLengths = {40, 42, 42, 41};

// Steps draw in list order, and the order also decides which pen and text colours are in force,
// because MoneyColumns and NoticeLines change them. The party value starts at x 65.
PageFacts rentalPage() {
    PageFacts page{u"承租方："_s, 65, {}};
    page.steps = {
        lines({{20, 100, 650, 100},
               {20, 100, 20, 290},
               {650, 100, 650, 290},
               {20, 160, 650, 160},
               {110, 120, 300, 120},
               {110, 140, 260, 140},
               {430, 120, 650, 120},
               {110, 100, 110, 270},
               {185, 120, 185, 220},
               {260, 120, 260, 220},
               {300, 100, 300, 220},
               {340, 100, 340, 220},
               {380, 100, 380, 220},
               {430, 100, 430, 220},
               {20, 240, 650, 240},
               {20, 270, 650, 270},
               {20, 290, 650, 290}}),
        verticals(270, 290, {160, 280, 410, 530}),
        horizontals(20, 650, {180, 200, 220}),
        Texts{{label(u"租 赁 项 目"_s, 30, 125), label(u"租 赁 日 期"_s, 158, 105), label(u"起"_s, 135, 125),
               label(u"止"_s, 195, 125), label(u"年 月 日"_s, 115, 145), label(u"年 月 日"_s, 195, 145),
               label(u"天 数"_s, 265, 135), label(u"单 位"_s, 302, 125), label(u"数 量"_s, 345, 125),
               label(u"收 费"_s, 390, 120), label(u"标 准"_s, 390, 135), label(u"金    额"_s, 510, 105)}},
        MoneyColumns{.right = 650,
                     .step = 20,
                     .top = 120,
                     .bottom = 240,
                     .headingY = 135,
                     .headingOffset = 5,
                     .lastLine = true},
        LineRows{.itemY = 165,
                 .itemStep = 20,
                 .columns = {{u"租赁项目"_s, 20, 90},
                             {u"开始日期"_s, 110, 75},
                             {u"停止日期"_s, 183, 75},
                             {u"天数"_s, 258, 40},
                             {u"单位"_s, 298, 40},
                             {u"数量"_s, 338, 40},
                             {u"收费标准"_s, 378, 50}},
                 .amounts = true,
                 .amountY = 165,
                 .amountStep = 20,
                 .digitAnchor = 655,
                 .digitStep = 20},
        Texts{{label(u"金额合计|大写"_s, 23, 225), fieldAt(u"金额大写"_s, 130, 225),
               label(u"备    注"_s, 35, 250), fieldAt(u"备注"_s, 130, 250),
               label(u"出租方(盖章有效)"_s, 38, 275), label(u"开票人:"_s, 230, 275),
               fieldAt(u"开票人"_s, 290, 275), label(u"收款人:"_s, 480, 275),
               fieldAt(u"收款人"_s, 540, 275)}},
        NoticeLines{50, {300, 315, 330, 345}, PageColours::Desktop},
    };
    return page;
}

PageFacts constructionPage() {
    PageFacts page{u"付款单位："_s, 80, {}};
    // The separate line at x 600 is the right edge of the money block: MoneyColumns draws its
    // first line one step left of right and never at right itself.
    page.steps = {
        lines({{20, 100, 650, 100},
               {20, 100, 20, 295},
               {650, 100, 650, 295},
               {20, 130, 650, 130},
               {430, 150, 650, 150},
               {20, 170, 600, 170}}),
        horizontals(20, 600, {190, 210, 230, 250, 275}),
        lines({{20, 295, 650, 295}}),
        verticals(100, 130, {100, 230, 300, 430, 500}),
        Texts{
            {label(u"工程名称"_s, 30, 110), label(u"工程类别"_s, 240, 110), label(u"施工地点"_s, 440, 110)}},
        CentredFields{{centred(u"工程名称"_s, 98, 130, 110), centred(u"工程类别"_s, 298, 130, 110),
                       centred(u"施工地点"_s, 498, 150, 110)}},
        lines({{130, 130, 130, 275}, {300, 130, 300, 250}, {365, 130, 365, 250}, {430, 130, 430, 295}}),
        MoneyColumns{.right = 600,
                     .step = 15,
                     .top = 150,
                     .bottom = 275,
                     .headingY = 155,
                     .headingOffset = 2,
                     .lastLine = false},
        LineRows{.itemY = 175,
                 .itemStep = 20,
                 .columns = {{u"工程项目"_s, 20, 110},
                             {u"单位"_s, 130, 170},
                             {u"数量"_s, 298, 65},
                             {u"单价"_s, 363, 65}},
                 .amounts = true,
                 .amountY = 175,
                 .amountStep = 20,
                 .digitAnchor = 602,
                 .digitStep = 15},
        lines({{600, 130, 600, 295}}),
        Texts{{label(u"工程项目及其内容"_s, 25, 140), label(u"单    位"_s, 190, 140),
               label(u"数 量"_s, 315, 140), label(u"单 价"_s, 380, 140), label(u"金     额"_s, 490, 135),
               label(u"备 注"_s, 605, 137), label(u"金额合计(大写)"_s, 30, 255)}},
        CentredFields{{centred(u"金额大写"_s, 128, 300, 255)}},
        verticals(275, 295, {170, 300, 520}),
        Texts{{label(u"开票单位(盖章有效)"_s, 40, 280), label(u"开票人："_s, 245, 280),
               label(u"收款人："_s, 465, 280), fieldAt(u"开票人"_s, 313, 280),
               fieldAt(u"收款人"_s, 528, 280)}},
        NoticeLines{50, {300, 315, 330, 345}, PageColours::Text},
    };
    return page;
}

PageFacts realEstateTransferPage() {
    PageFacts page{u"买方名称："_s, 80, {}};
    // The first LineRows step has no columns and prints only the amounts; the second has no
    // amounts and prints only the items, so the two can use different rows.
    page.steps = {
        lines({{20, 100, 650, 100},
               {20, 100, 20, 300},
               {650, 100, 650, 300},
               {20, 130, 650, 130},
               {20, 170, 650, 170},
               {130, 100, 130, 280},
               {260, 130, 260, 230},
               {380, 100, 380, 260},
               {380, 150, 550, 150},
               {470, 100, 470, 130},
               {550, 130, 550, 260}}),
        MoneyColumns{.right = 550,
                     .step = 15,
                     .top = 150,
                     .bottom = 260,
                     .headingY = 155,
                     .headingOffset = 2,
                     .lastLine = false},
        LineRows{.amounts = true, .amountY = 175, .amountStep = 20, .digitAnchor = 555, .digitStep = 15},
        horizontals(20, 550, {190, 210, 230}),
        horizontals(20, 650, {260, 280, 300}),
        Texts{{label(u"卖 方 名 称"_s, 35, 112), label(u"座 落 地 点"_s, 390, 112)}},
        CentredFields{{centred(u"卖方名称"_s, 130, 250, 112), centred(u"座落地点"_s, 470, 180, 112)}},
        Texts{{label(u"项  目"_s, 50, 148), label(u"建  筑"_s, 173, 138), label(u"面 积 M2"_s, 170, 155),
               label(u"单  价(元M2)"_s, 285, 148), label(u"金    额"_s, 440, 135),
               label(u"备    注"_s, 580, 148)}},
        LineRows{.itemY = 175,
                 .itemStep = 20,
                 .columns = {{u"项目"_s, 20, 110}, {u"建筑面积"_s, 130, 130}, {u"单价"_s, 260, 120}}},
        // The remarks, centred on the middle of the remarks column (550 to 650) at the first item row.
        CentredFields{{CentredField{u"备注"_s, 550, 100, 175, Centring::FromRight}}},
        Texts{{label(u"合计人民币(大写)"_s, 25, 240), fieldAt(u"金额大写"_s, 150, 240)}},
        verticals(260, 280, {260, 380, 520}),
        Texts{{label(u"单位(盖章有效)"_s, 28, 265), label(u"开票人："_s, 207, 265),
               label(u"收款人："_s, 467, 265)}},
        CentredFields{{centred(u"开票人"_s, 260, 120, 265), centred(u"收款人"_s, 520, 130, 265)}},
        CreditLine{285},
        // Below the frame's bottom edge, 15 pixels apart like the other notices.
        NoticeLines{50, {310, 325, 340, 355}, PageColours::Text},
    };
    return page;
}

PageFacts serviceTradePage() {
    PageFacts page{u"制票单位："_s, 80, {}};
    // Amounts and items both step 30, so with n lines the total's digits sit at 150 + 30n.
    page.steps = {
        lines({{20, 100, 650, 100}, {20, 100, 20, 340}, {650, 100, 650, 340}}),
        horizontals(20, 650, {140, 170, 200, 230, 260, 300, 320, 340}),
        lines({{150, 100, 150, 320},
               {250, 100, 250, 230},
               {380, 100, 380, 230},
               {485, 100, 485, 260},
               {485, 120, 650, 120}}),
        Texts{{label(u"项    目"_s, 55, 118), label(u"单    位"_s, 175, 118), label(u"数    量"_s, 285, 118),
               label(u"收   费"_s, 415, 110), label(u"标   准"_s, 415, 127), label(u"金    额"_s, 545, 105)}},
        MoneyColumns{.right = 650,
                     .step = 15,
                     .top = 120,
                     .bottom = 260,
                     .headingY = 125,
                     .headingOffset = 2,
                     .lastLine = false},
        LineRows{.amounts = true, .amountY = 150, .amountStep = 30, .digitAnchor = 655, .digitStep = 15},
        LineRows{.itemY = 150,
                 .itemStep = 30,
                 .columns = {{u"项目"_s, 20, 130},
                             {u"单位"_s, 150, 100},
                             {u"数量"_s, 250, 130},
                             {u"收费标准"_s, 380, 105}}},
        Texts{{label(u"合计人民币(大写)"_s, 25, 240), fieldAt(u"金额大写"_s, 180, 240),
               label(u"备    注"_s, 50, 275), fieldAt(u"备注"_s, 180, 275)}},
        verticals(300, 320, {260, 380, 520}),
        Texts{{label(u"单位(盖章有效)"_s, 28, 305), label(u"开票人："_s, 207, 305),
               label(u"收款人："_s, 467, 305)}},
        CentredFields{{centred(u"开票人"_s, 260, 120, 305), centred(u"收款人"_s, 520, 130, 305)}},
        CreditLine{325},
    };
    return page;
}

PageFacts intangibleAssetsPage() {
    PageFacts page{u"制票单位："_s, 80, {}};
    // This layout has no CreditLine or NoticeLines step, so neither is printed on this page.
    page.steps = {
        lines({{20, 100, 650, 100}, {20, 100, 20, 340}, {650, 100, 650, 340}}),
        horizontals(20, 650, {125, 150, 185, 210, 235, 260, 290, 320, 340}),
        lines({{150, 100, 150, 340}, {330, 150, 330, 260}, {485, 150, 485, 320}, {485, 165, 650, 165}}),
        Texts{{label(u"付 款 单 位"_s, 45, 108), label(u"收 款 单 位"_s, 45, 135),
               label(u"合 同 登 记 号"_s, 30, 165), label(u"项      目"_s, 200, 165),
               label(u"名      称"_s, 370, 165), label(u"金    额"_s, 545, 152),
               fieldAt(u"付款单位"_s, 180, 108), fieldAt(u"收款单位"_s, 180, 135)}},
        LineRows{.itemY = 193,
                 .itemStep = 25,
                 .columns = {{u"合同号"_s, 20, 130}, {u"项目"_s, 150, 180}, {u"名称"_s, 330, 155}}},
        MoneyColumns{.right = 650,
                     .step = 15,
                     .top = 165,
                     .bottom = 290,
                     .headingY = 170,
                     .headingOffset = 2,
                     .lastLine = false},
        // The amounts stand 27 pixels apart, not the 25 of the item rows.
        LineRows{.amounts = true, .amountY = 193, .amountStep = 27, .digitAnchor = 655, .digitStep = 15},
        Texts{{label(u"合计人民币(大写)"_s, 25, 270), fieldAt(u"金额大写"_s, 180, 270),
               label(u"备    注"_s, 50, 300), fieldAt(u"备注"_s, 180, 300)}},
        verticals(320, 340, {260, 380, 520}),
        Texts{{label(u"单位(盖章有效)"_s, 28, 325), label(u"开票人："_s, 207, 325),
               label(u"收款人："_s, 467, 325)}},
        CentredFields{{centred(u"开票人"_s, 260, 120, 325), centred(u"收款人"_s, 520, 130, 325)}},
    };
    return page;
}

// An amount the page prints digit by digit, with the field and line it comes from (-1 for the total).
struct PrintedAmount {
    QString field;
    int line = -1;
    QString text;
    // Throws PageAmountError for text that is not a number or an amount too wide for the money
    // columns; empty text gives no digits.
    QStringList digits(const Kind& kind) const { return PageRules::amountDigits(kind, text, field, line); }
};

// Place i of the amounts: line i's amount, and after the last line the total.
PrintedAmount amountAt(const Kind& kind, const Invoice& invoice, int i) {
    // With n lines, places 0 to n-1 are the lines' amounts and place n is the total; with 3 lines,
    // i 3 is the total.
    if (i < kind.lineCount())
        return {FieldName::Amount, i, invoice.lineValue(i, FieldName::Amount)};
    return {FieldName::Total, -1, invoice.total};
}

// Draws the steps of one layout.
class PagePainter {
public:
    // Holds references only, so it must not outlive the canvas, invoice and texts handed to
    // drawInvoicePage. std::visit picks one operator() for each kind of step.
    PagePainter(PageCanvas& canvas, const Kind& kind, const Invoice& invoice, const PageTexts& texts,
                bool form)
        : canvas_(canvas), kind_(kind), invoice_(invoice), texts_(texts), form_(form) {}

    // A field draws in both modes and a label only with the whole form; empty values draw nothing.
    void operator()(const Texts& step) {
        for (const PlacedText& t : step.texts)
            if (t.fromField() || form_)
                text(t.x, t.y, t.fromField() ? invoice_.value(t.field) : t.text);
    }
    void operator()(const Lines& step) {
        if (!form_)
            return;
        for (const QLine& l : step.lines)
            canvas_.drawLine(l.x1(), l.y1(), l.x2(), l.y2());
    }
    // Centred fields are invoice values, so they draw in both modes.
    void operator()(const CentredFields& step) {
        for (const CentredField& f : step.fields)
            centredText(invoice_.value(f.field), f.left, f.width, f.y, f.centring);
    }
    // Column i's line is at right - step*i; with right 650 and step 20, i 1 is at 630 and i 2 at
    // 610. The leftmost line (i equal to moneyColumns) is drawn only when lastLine is set.
    void operator()(const MoneyColumns& step) {
        if (!form_)
            return;
        for (int i = 1; i <= kind_.moneyColumns; ++i) {
            // The line at i 2 lies between the second and third digits from the right, that is,
            // between the yuan and the two decimal digits, and it takes the decimal colour.
            canvas_.setPenColour(i == 2 ? PageColours::DecimalLine : PageColours::Desktop);
            const int x = step.right - step.step * i;
            if (i < kind_.moneyColumns || step.lastLine)
                canvas_.drawLine(x, step.top, x, step.bottom);
            // Headings are drawn even where the leftmost line is skipped; headingOffset moves each
            // heading right of its line, into its column.
            text(step.right + step.headingOffset - step.step * i, step.headingY, PageRules::digitHeading(i));
        }
        // Resets the pen so later line steps draw in the desktop colour.
        canvas_.setPenColour(PageColours::Desktop);
    }
    void operator()(const LineRows& step) {
        // A step with no columns prints no items and one without amounts prints no digits; amounts
        // run one row past the items for the total.
        const int items = step.columns.empty() ? 0 : kind_.lineCount();
        const int amounts = step.amounts ? kind_.lineCount() + 1 : 0;
        // For example, with 4 lines, amountY 165 and amountStep 20, the amounts sit at 165, 185,
        // 205 and 225, and the total at 245.
        for (int i = 0; i < std::max(items, amounts); ++i) {
            if (i < items)
                for (const ItemColumn& c : step.columns)
                    centredText(invoice_.lineValue(i, c.field), c.left, c.width,
                                step.itemY + step.itemStep * i);
            if (i < amounts) {
                const QStringList digits = amountAt(kind_, invoice_, i).digits(kind_);
                const int y = step.amountY + step.amountStep * i;
                // Digits come least significant first, so digit j moves one step further left:
                // with anchor 655 and step 20 the cents go at 635 and the tenths at 615.
                for (int j = 1; j <= digits.size(); ++j)
                    text(step.digitAnchor - step.digitStep * j, y, digits[j - 1]);
            }
        }
    }
    void operator()(const CreditLine& step) {
        // Centred across the whole page width, 0 to 650, and printed only with the form.
        if (form_)
            centredText(texts_.creditLine, 0, 650, step.y);
    }
    void operator()(const NoticeLines& step) {
        if (!form_)
            return;
        // The notice colour stays set after this step; in every layout above that has a
        // NoticeLines step, it is the last step.
        canvas_.setTextColour(step.colour);
        const QStringList lines = PageRules::noticeLines(texts_.notice);
        // Lines beyond the y positions given are dropped.
        for (int i = 0; i < lines.size() && i < static_cast<int>(step.ys.size()); ++i)
            text(step.x, step.ys[static_cast<size_t>(i)], lines[i]);
    }

private:
    // Empty strings are skipped, so a missing value leaves no mark.
    void text(int x, int y, const QString& s) {
        if (!s.isEmpty())
            canvas_.drawText(x, y, s);
    }
    void centredText(const QString& s, int left, int width, int y, Centring centring = Centring::InColumn) {
        if (!s.isEmpty())
            canvas_.drawText(PageRules::centredX(canvas_, s, left, width, centring), y, s);
    }

    PageCanvas& canvas_;
    const Kind& kind_;
    const Invoice& invoice_;
    const PageTexts& texts_;
    bool form_ = true; // the whole form; off: only the values
};

// Every amount the page prints must be a number that fits the money columns before anything is drawn.
void checkAmounts(const Kind& kind, const PageFacts& facts, const Invoice& invoice) {
    // Runs the same digit conversion the painter will, only for its throws; the digits are
    // discarded. Since i runs up to lineCount(), the total is checked too.
    for (const PageLayoutStep& step : facts.steps)
        if (const auto* rows = std::get_if<LineRows>(&step); rows && rows->amounts)
            for (int i = 0; i <= kind.lineCount(); ++i)
                amountAt(kind, invoice, i).digits(kind);
}

// Draws the title, the date, number and party rows and, with the whole form, their underlines.
// Labels draw only with the form; values draw always.
void drawPreamble(PageCanvas& canvas, const Kind& kind, const PageFacts& facts, const InvoiceHeader& header,
                  bool form) {
    // Measured in the default font, before any font is set.
    const int h = canvas.textHeight(u"1"_s);
    auto value = [&](int x, int y, const QString& s) {
        if (!s.isEmpty())
            canvas.drawText(x, y, s);
    };
    // What the pre-printed paper carries: drawn only with the whole form.
    auto text = [&](int x, int y, const QString& s) {
        if (form)
            value(x, y, s);
    };
    // Drawn in the canvas's starting font; the title is then 14-point bold and the rest 10-point.
    text(500, 20, AppText::MakerLine);
    canvas.setFont(PageFont{PageFontFamily, 14, true});
    text(250, 20, kind.title);
    canvas.setFont(PageFont{PageFontFamily, 10, false});
    canvas.setTextColour(PageColours::Text);

    // An invalid date prints nothing.
    const QString date =
        header.date.isValid() ? header.date.toString(ValueTypes::ShortDateFormat) : QString();
    text(370, 60, u"开票日期："_s);
    value(430, 60, date);
    text(510, 60, u"发票号码："_s);
    value(570, 60, header.number);

    text(20, 80, facts.partyLabel);
    value(facts.partyX, 80, header.party);
    text(280, 80, u"客户名称："_s);
    value(340, 80, header.customerName);
    text(510, 80, u"客户编码："_s);
    value(570, 80, header.customerCode);

    // Values-only pages stop here, with no underlines.
    if (!form)
        return;
    // Each underline sits h below the y its row was drawn at, for example 60 + h for the date row.
    canvas.setPenColour(PageColours::Desktop);
    // The date and customer-name underlines have fixed lengths; the others follow their texts.
    int y = 60 + h;
    canvas.drawLine(430, y, 500, y);
    // An empty number, party or customer code gives a zero-length underline.
    canvas.drawLine(570, y, 570 + canvas.textWidth(header.number), y);
    y = 80 + h;
    canvas.drawLine(facts.partyX, y, facts.partyX + canvas.textWidth(header.party), y);
    canvas.drawLine(340, y, 500, y);
    canvas.drawLine(570, y, 570 + canvas.textWidth(header.customerCode), y);
}

} // namespace

const PageFacts& pageFacts(InvoiceKind kind) {
    // Built once, on first use; the kind is used as the index, so the order must match
    // InvoiceKind's values.
    static const std::vector<PageFacts> all = {rentalPage(), constructionPage(), realEstateTransferPage(),
                                               serviceTradePage(), intangibleAssetsPage()};
    return all[static_cast<size_t>(kind)];
}

PageAmountError::PageAmountError(const QString& field, int line, const QString& text, const QString& why)
    : std::runtime_error("amount cannot be printed"), field_(field), line_(line), text_(text), why_(why) {}

// A given reason, such as an amount too wide for the columns, wins; otherwise the text was not a
// number.
QString PageAmountError::message() const {
    if (!why_.isEmpty())
        return why_;
    return u"金额“%1”不是数字，无法打印。请改正后再打印。"_s.arg(text_);
}

void drawInvoicePage(PageCanvas& canvas, const Invoice& invoice, const PageTexts& texts,
                     PageContent content) {
    const Kind& kind = kindOf(invoice.kind);
    const PageFacts& facts = pageFacts(kind.id);
    // Checked before drawPreamble, so a bad amount throws with nothing drawn on the canvas.
    checkAmounts(kind, facts, invoice);
    // Any content other than WholeForm draws values only.
    const bool form = content == PageContent::WholeForm;
    drawPreamble(canvas, kind, facts, invoice.header, form);
    PagePainter painter(canvas, kind, invoice, texts, form);
    // Steps draw in the layout's order.
    for (const PageLayoutStep& step : facts.steps)
        std::visit(painter, step);
}

void drawInvoicePage(PageCanvas& canvas, const Invoice& invoice) {
    // Uses the application's notice and credit line, with content left at its declared default.
    drawInvoicePage(canvas, invoice, PageTexts{Layouts::NoticeText, Layouts::CreditLine});
}

namespace PageRules {

// Estimates the width from the GBK byte length, each byte counting half the width of 汉: a Chinese
// character counts as one 汉 and an ASCII character as half. With 4 bytes and 汉 12 wide, w is 24;
// InColumn with left 110 and width 75 gives 110 + 51/2 = 135, and FromRight gives 185 - 99/2 =
// 136, so the two can differ by one pixel in rounding. A text wider than its column starts left of
// it.
int centredX(const PageCanvas& canvas, const QString& text, int left, int width, Centring centring) {
    const int n = static_cast<int>(Gbk::byteLength(text));
    const int c = canvas.textWidth(u"汉"_s);
    const int w = (n * c) / 2;
    if (centring == Centring::FromRight)
        return (left + width) - (width + w) / 2;
    return left + (width - w) / 2;
}

QString digitHeading(int i) {
    // The two bytes of the headings text that start at byte 25 - 2i (counted from 1).
    const QByteArray bytes = Gbk::encode(AppText::DigitHeadings);
    // mid counts from zero, so 24 - 2i is byte 25 - 2i counted from 1: i 1 takes bytes 22 and 23
    // and i 2 takes bytes 20 and 21, so the headings are read from right to left.
    return Gbk::decode(bytes.mid(24 - 2 * i, 2));
}

QStringList amountDigits(const Kind& kind, const QString& amountText, const QString& field, int line) {
    // An empty amount prints no digits and passes the check.
    if (amountText.isEmpty())
        return {};
    const std::optional<Money> amount = Money::parse(amountText);
    if (!amount)
        throw PageAmountError(field, line, amountText);
    // An amount too large for the kind's money columns is refused here, with a message naming the
    // limit.
    if (!fitsMoneyColumns(kind, *amount))
        throw PageAmountError(field, line, amountText,
                              amountBeyondMoneyColumnsText(kind, amountText) +
                                  u"，无法打印。请改正后再打印。"_s);
    // Two decimals, then the point is removed: 123.45 becomes 12345, and the digits are returned
    // reversed as 5, 4, 3, 2, 1, so index 0 is the cents.
    QString t = amount->toFixed2();
    t.remove(t.indexOf(u'.'), 1);
    QStringList digits;
    for (int j = 1; j <= t.size(); ++j)
        digits << t.mid(t.size() - j, 1);
    return digits;
}

QStringList noticeLines(const QString& notice) {
    // The first four characters of the notice are dropped before it is split.
    const QString text = notice.mid(4);
    QStringList lines;
    if (text.isEmpty())
        return lines;
    qsizetype at = 0;
    // Lengths 40, 42 and 42 cut the first three lines and the fourth takes the rest: a
    // 150-character text gives 40, 42, 42 and 26. A shorter text leaves empty trailing lines,
    // which the painter skips.
    for (int i = 0; i < NoticeLineLengths.size(); ++i) {
        const bool last = i == NoticeLineLengths.size() - 1;
        QString line = last ? text.mid(at) : text.mid(at, NoticeLineLengths[i]);
        at += NoticeLineLengths[i];
        // The first line is indented by one space.
        if (i == 0)
            line.prepend(u' ');
        lines << line;
    }
    return lines;
}

} // namespace PageRules
