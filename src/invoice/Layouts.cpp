/*
 * Describes each invoice kind's paper form as a table of records and turns it into a grid layout.
 * Each kind's table function lists captions, headings and the credit row by their inclusive cell
 * ranges, and lists fields by name and extent. build() looks each field up among the kind's
 * columns to find its cell, repeats line fields on every line row and then sorts the areas by
 * position. layout() builds all kinds once and caches them. apply() resets a grid and replays one
 * kind's layout onto it: sizes, merges, colours, alignments, caption texts and the credit line.
 */
#include "invoice/Layouts.h"

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace Layouts {

// The adjacent literals form one string, so the points where the source splits them add no line
// breaks; the four leading blanks indent its start.
const QString NoticeText =
    u"    "
    u"根据《企业所得税暂行条例》和《个人所得税法》的规定，企业以现金发给职工的车辆补贴属于工资薪金的组成部分"
    u"。"
    u"这部分补贴在计算企业所得税时只能按规定的标准限额在税前扣除。职工取得的车辆补贴应并入当月工资薪金所得计"
    u"算缴纳个人"
    u"所得税。如果企业以虚构的租车合同到税务机关代开租赁发票入账，企业就可以全额在税前扣除，职工则少缴或不缴个人所得税。"_s;

const QString CreditLine = u"启明科技制作　　主页：http://www.qiming-soft.example/"_s;

// The credit text is escaped before it is put into the markup, so any &, < or > in it stays
// literal text; %1 is the only placeholder it fills.
QString creditLineHtml() {
    return u"<p align=\"center\" style=\"margin:0\"><span style=\"font-family:'宋体'; font-size:13px; "
           u"color:#0000ff;\">%1</span></p>"_s.arg(CreditLine.toHtmlEscaped());
}

namespace {

using C = Content;
namespace K = Colours;
// Short names for the three horizontal alignments the records use; a caption defaults to Centre.
constexpr Qt::Alignment Centre = Qt::AlignHCenter;
constexpr Qt::Alignment Left = Qt::AlignLeft;
constexpr Qt::Alignment Right = Qt::AlignRight;

// One record of a kind's table. A caption, heading or credit names its cells; a field's area starts at the
// field's cell in the kinds table (on every line row for a line field) and spans cols x rows from there.
struct Rec {
    // Inclusive bounds: caption(0, 2, 0, 1, ...) covers rows 0 to 2 and columns 0 and 1, which
    // build() turns into an area 2 columns wide and 3 rows high at column 0, row 0.
    int firstRow, lastRow, firstCol, lastCol; // not for fields
    // Extent of a field's area counted from its cell; zero for every other record.
    int cols, rows;                           // fields only
    Content content;
    // For a caption its text, for a field the column name that build() looks up; empty for
    // headings and credits.
    QString text;
    QColor colour;
    Qt::Alignment alignment;
    // Only Input and Computed records are placed through the kinds table; every other content uses
    // its own bounds.
    bool isField() const { return content == C::Input || content == C::Computed; }
};

// A fixed-text record from inclusive row and column bounds, centred unless told otherwise.
Rec caption(int r0, int r1, int c0, int c1, const QString& text, const QColor& colour,
            Qt::Alignment a = Centre) {
    return {r0, r1, c0, c1, 0, 0, C::Caption, text, colour, a};
}
// A field that may span several rows, such as a remarks box, placed once at the field's cell.
Rec input(const QString& field, int cols, int rows, const QColor& colour, Qt::Alignment a) {
    return {0, 0, 0, 0, cols, rows, C::Input, field, colour, a};
}
// A one-row, centred field; build() repeats it on each line row when its column is a line cell.
Rec lineInput(const QString& field, int cols, const QColor& colour) {
    return {0, 0, 0, 0, cols, 1, C::Input, field, colour, Centre};
}
// A one-row field written by the totals rather than typed by the operator.
Rec computed(const QString& field, int cols, const QColor& colour, Qt::Alignment a) {
    return {0, 0, 0, 0, cols, 1, C::Computed, field, colour, a};
}
// Digit-position headings carry no text; only their range, colour and alignment matter.
Rec heading(int r0, int r1, int c0, int c1, const QColor& colour, Qt::Alignment a) {
    return {r0, r1, c0, c1, 0, 0, C::DigitHeading, QString(), colour, a};
}
// Spans the whole grid width, from column 0 to the last column, on a single row.
Rec credit(int row, const QColor& colour, Qt::Alignment a) {
    return {row, row, 0, InvoiceGrid::ColumnCount - 1, 0, 0, C::Credit, QString(), colour, a};
}

// Joins caption lines with a carriage return, the separator the area text uses; an empty first
// part leaves a blank first line, as in the rental form's fee-standard caption.
QString lines(std::initializer_list<QString> parts) {
    QStringList list(parts);
    return list.join(u'\r');
}

// One kind's form before placement: the row count, size overrides as (index, size) pairs for rows
// and columns that differ from the defaults, the notice label's top and the records in listing
// order.
struct Table {
    int rowCount;
    std::vector<std::pair<int, int>> rowHeights;
    std::vector<std::pair<int, int>> columnWidths;
    int noticeTop;
    std::vector<Rec> records;
};

// Rental form: eleven rows, header captions in rows 0 to 2, the totals in row 6, remarks in rows 7
// and 8, signatures in row 9 and the credit in row 10.
Table rentalTable() {
    return {11,
            {{0, 17}, {1, 17}, {3, 26}, {4, 26}, {5, 26}, {6, 26}},
            {{3, 20}, {4, 64}, {7, 45}, {8, 45}},
            252,
            {
                caption(0, 2, 0, 1, u"租 赁 项 目"_s, K::Lavender),
                caption(0, 0, 2, 5, u"租  赁  日  期"_s, K::Lavender),
                caption(0, 2, 6, 6, u"单 位"_s, K::Lavender),
                caption(0, 2, 7, 7, u"数 量"_s, K::Lavender),
                caption(0, 2, 8, 8, lines({QString(), u"收费"_s, u"标准"_s}), K::Lavender),
                caption(0, 0, 9, 12, u"金      额"_s, K::Lavender),
                caption(1, 1, 2, 3, u"起"_s, K::Lavender),
                caption(1, 1, 4, 4, u"止"_s, K::Lavender),
                caption(1, 2, 5, 5, u"天 数"_s, K::Lavender),
                heading(1, 2, 9, 12, K::PaleYellow, Centre),
                caption(2, 2, 2, 3, u"年 月 日"_s, K::Lavender),
                caption(2, 2, 4, 4, u"年 月 日"_s, K::Lavender),
                lineInput(u"租赁项目"_s, 2, K::PaleGreen),
                lineInput(u"开始日期"_s, 2, K::PaleGreen),
                lineInput(u"停止日期"_s, 1, K::PaleGreen),
                lineInput(u"天数"_s, 1, K::PaleGreen),
                lineInput(u"单位"_s, 1, K::PaleGreen),
                lineInput(u"数量"_s, 1, K::PaleGreen),
                lineInput(u"收费标准"_s, 1, K::PaleGreen),
                lineInput(u"金额"_s, 4, K::PaleGreen),
                caption(6, 6, 0, 1, u"金额合计(大写)"_s, K::Lavender),
                computed(u"金额大写"_s, 7, K::PaleYellow, Centre),
                computed(u"金额合计"_s, 4, K::Lavender, Centre),
                caption(7, 8, 0, 1, u"备    注"_s, K::Lavender),
                input(u"备注"_s, 11, 2, K::PaleGreen, Left),
                caption(9, 9, 0, 3, u"出租方(盖章有效)"_s, K::Lavender),
                caption(9, 9, 4, 5, u"开票人:"_s, K::Lavender, Right),
                input(u"开票人"_s, 2, 1, K::PaleGreen, Left),
                caption(9, 9, 8, 9, u"收款人:"_s, K::Lavender, Right),
                input(u"收款人"_s, 3, 1, K::PaleGreen, Left),
                credit(10, K::Window, Left),
            }};
}

// Construction form: ten rows with the credit in row 9; its remarks field is one column wide and
// seven rows high.
Table constructionTable() {
    return {10,
            {{0, 33}, {1, 20}, {7, 25}},
            {{0, 68}, {4, 20}},
            245,
            {
                caption(0, 0, 0, 0, u"工 程 名 称"_s, K::Lavender),
                input(u"工程名称"_s, 3, 1, K::PaleYellow, Centre),
                caption(0, 0, 4, 5, u"工 程 类 别"_s, K::Lavender),
                input(u"工程类别"_s, 2, 1, K::PaleYellow, Centre),
                caption(0, 0, 8, 9, u"施 工 地 点"_s, K::Lavender),
                input(u"施工地点"_s, 3, 1, K::PaleYellow, Centre),
                caption(1, 2, 0, 1, u"工程项目及其内容"_s, K::Lavender),
                caption(1, 2, 2, 5, u"单     位"_s, K::Lavender),
                caption(1, 2, 6, 6, u"数 量"_s, K::Lavender),
                caption(1, 2, 7, 7, u"单 价"_s, K::Lavender),
                caption(1, 1, 8, 11, u"金     额"_s, K::Lavender),
                caption(1, 1, 12, 12, u"备 注"_s, K::Lavender),
                heading(2, 2, 8, 11, K::PaleYellow, Centre),
                input(u"备注"_s, 1, 7, K::PaleYellow, Centre),
                lineInput(u"工程项目"_s, 2, K::PaleYellow),
                lineInput(u"单位"_s, 4, K::PaleYellow),
                lineInput(u"数量"_s, 1, K::PaleYellow),
                lineInput(u"单价"_s, 1, K::PaleYellow),
                lineInput(u"金额"_s, 4, K::PaleYellow),
                caption(7, 7, 0, 1, u"金额大写(合计)"_s, K::Lavender),
                computed(u"金额大写"_s, 6, K::PaleGreen, Left),
                computed(u"金额合计"_s, 4, K::Lavender, Left),
                caption(8, 8, 0, 2, u"开票单位(盖章有效)"_s, K::Lavender),
                caption(8, 8, 3, 5, u"开票人："_s, K::Lavender, Right),
                input(u"开票人"_s, 2, 1, K::PaleYellow, Left),
                caption(8, 8, 8, 9, u"收款人："_s, K::Lavender, Right),
                input(u"收款人"_s, 2, 1, K::PaleYellow, Left),
                credit(9, K::Window, Left),
            }};
}

// Real-estate transfer form: nine rows with the credit in row 8; its captions use PaleGreen where
// most other forms use Lavender.
Table realEstateTransferTable() {
    return {9,
            {{0, 33}, {1, 20}, {6, 30}},
            {{1, 50}, {2, 20}, {5, 60}, {8, 68}, {10, 20}},
            232,
            {
                caption(0, 0, 0, 2, u"卖 方 名 称"_s, K::PaleGreen),
                input(u"卖方名称"_s, 4, 1, K::PaleYellow, Centre),
                caption(0, 0, 7, 8, u"座 落 地 点"_s, K::PaleGreen),
                input(u"座落地点"_s, 4, 1, K::PaleYellow, Centre),
                caption(1, 2, 0, 2, u"项     目"_s, K::PaleGreen),
                caption(1, 2, 3, 4, lines({u"建  筑"_s, u"面  积M2"_s}), K::PaleGreen),
                caption(1, 2, 5, 6, u"单价(元 M2)"_s, K::PaleGreen),
                caption(1, 1, 7, 10, u"金     额"_s, K::PaleGreen),
                caption(1, 2, 11, 12, u"备   注"_s, K::PaleGreen),
                heading(2, 2, 7, 10, K::PaleGreen, Centre),
                lineInput(u"项目"_s, 3, K::PaleYellow),
                lineInput(u"建筑面积"_s, 2, K::PaleYellow),
                lineInput(u"单价"_s, 2, K::PaleYellow),
                lineInput(u"金额"_s, 4, K::PaleYellow),
                input(u"备注"_s, 2, 4, K::PaleYellow, Left),
                caption(6, 6, 0, 2, u"合计人民币(大写)"_s, K::PaleGreen, Left),
                computed(u"金额大写"_s, 4, K::PaleGreen, Left),
                computed(u"金额合计"_s, 4, K::PaleGreen, Left),
                caption(7, 7, 0, 2, u"开票单位(盖章有效)"_s, K::PaleGreen),
                caption(7, 7, 3, 5, u"开票人："_s, K::PaleGreen, Right),
                input(u"开票人"_s, 2, 1, K::PaleYellow, Left),
                caption(7, 7, 8, 9, u"收款人："_s, K::PaleGreen, Right),
                input(u"收款人"_s, 3, 1, K::PaleYellow, Left),
                credit(8, K::Window, Left),
            }};
}

// Service-trade form: ten rows, no column width overrides, and the only form whose credit row is
// centred on a PaleGreen background.
Table serviceTradeTable() {
    return {10,
            {{2, 30}, {3, 30}, {4, 30}, {5, 30}},
            {},
            252,
            {
                caption(0, 1, 0, 2, u"项      目"_s, K::Lavender),
                caption(0, 1, 3, 4, u"单      位"_s, K::Lavender),
                caption(0, 1, 5, 6, u"数      量"_s, K::Lavender),
                caption(0, 1, 7, 8, lines({u"收    费"_s, u"标    准"_s}), K::Lavender),
                caption(0, 0, 9, 12, u"金      额"_s, K::Lavender),
                heading(1, 1, 9, 12, K::Orange, Left),
                lineInput(u"项目"_s, 3, K::PaleGreen),
                lineInput(u"单位"_s, 2, K::PaleGreen),
                lineInput(u"数量"_s, 2, K::PaleGreen),
                lineInput(u"收费标准"_s, 2, K::PaleGreen),
                lineInput(u"金额"_s, 4, K::PaleGreen),
                caption(5, 5, 0, 2, u"金额合计(大写)"_s, K::PaleYellow),
                computed(u"金额大写"_s, 6, K::PaleYellow, Left),
                computed(u"金额合计"_s, 4, K::PaleYellow, Left),
                caption(6, 7, 0, 2, u"备      注"_s, K::PaleGreen),
                input(u"备注"_s, 10, 2, K::PaleGreen, Left),
                caption(8, 8, 0, 2, u"出租方(盖章有效)"_s, K::PaleYellow),
                caption(8, 8, 3, 5, u"开票人:"_s, K::PaleYellow, Right),
                input(u"开票人"_s, 2, 1, K::PaleYellow, Left),
                caption(8, 8, 8, 9, u"收款人:"_s, K::PaleYellow, Right),
                input(u"收款人"_s, 3, 1, K::PaleYellow, Left),
                credit(9, K::PaleGreen, Centre),
            }};
}

// Intangible-assets form: twelve rows and no credit record, so apply() writes no credit line for
// this kind; the payer and payee fields each span ten columns by two rows.
Table intangibleAssetsTable() {
    return {12,
            {{1, 8}, {3, 8}, {5, 15}, {6, 25}, {7, 25}, {8, 25}, {9, 25}, {10, 30}},
            {},
            252,
            {
                caption(0, 1, 0, 2, u"付 款 单 位"_s, K::Lavender),
                input(u"付款单位"_s, 10, 2, K::PaleGreen, Left),
                caption(2, 3, 0, 2, u"收 款 单 位"_s, K::Lavender),
                input(u"收款单位"_s, 10, 2, K::PaleGreen, Left),
                caption(4, 5, 0, 2, u"合 同 登 记 号"_s, K::Lavender),
                caption(4, 5, 3, 5, u"项       目"_s, K::Lavender),
                caption(4, 5, 6, 8, u"名       称"_s, K::Lavender),
                caption(4, 4, 9, 12, u"金       额"_s, K::Lavender),
                heading(5, 5, 9, 12, K::Orange, Left),
                lineInput(u"合同号"_s, 3, K::PaleGreen),
                lineInput(u"项目"_s, 3, K::PaleGreen),
                lineInput(u"名称"_s, 3, K::PaleGreen),
                lineInput(u"金额"_s, 4, K::PaleGreen),
                caption(9, 9, 0, 2, u"金额合计(大写)"_s, K::PaleYellow),
                computed(u"金额大写"_s, 6, K::PaleYellow, Left),
                computed(u"金额合计"_s, 4, K::PaleYellow, Left),
                caption(10, 10, 0, 2, u"备      注"_s, K::PaleGreen),
                input(u"备注"_s, 10, 1, K::PaleGreen, Left),
                caption(11, 11, 0, 2, u"出租方(盖章有效)"_s, K::Lavender),
                caption(11, 11, 3, 5, u"开票人:"_s, K::Lavender, Right),
                input(u"开票人"_s, 2, 1, K::PaleYellow, Left),
                caption(11, 11, 8, 9, u"收款人:"_s, K::Lavender, Right),
                input(u"收款人"_s, 3, 1, K::PaleYellow, Left),
            }};
}

// Each enumerated kind maps to its table; a value outside the switch gets an empty Table, which
// builds a layout with no rows and no areas.
Table tableOf(InvoiceKind kind) {
    switch (kind) {
    case InvoiceKind::Rental:
        return rentalTable();
    case InvoiceKind::Construction:
        return constructionTable();
    case InvoiceKind::RealEstateTransfer:
        return realEstateTransferTable();
    case InvoiceKind::ServiceTrade:
        return serviceTradeTable();
    case InvoiceKind::IntangibleAssets:
        return intangibleAssetsTable();
    }
    return {};
}

// Places the field records at their fields' cells (a line field on each of the kind's line rows) and orders
// the areas top to bottom, left to right.
Layout build(InvoiceKind kind) {
    const Table table = tableOf(kind);
    const Kind& facts = kindOf(kind);
    // Areas start empty; the row count, sizes and notice top are taken from the table unchanged.
    Layout layout{kind, table.rowCount, table.rowHeights, table.columnWidths, table.noticeTop, {}};
    // Copies the record's content, text, colour and alignment, so a record and its areas differ
    // only in position and extent.
    auto add = [&](const Rec& rec, int col, int row, int cols, int rows) {
        layout.areas.push_back(Area{col, row, cols, rows, rec.content, rec.text, rec.colour, rec.alignment});
    };
    for (const Rec& rec : table.records) {
        if (!rec.isField()) {
            add(rec, rec.firstCol, rec.firstRow, rec.lastCol - rec.firstCol + 1,
                rec.lastRow - rec.firstRow + 1);
            continue;
        }
        // Fields are found by name among the kind's columns; the column's cell gives the area's
        // top-left corner.
        const Column* column = facts.column(rec.text);
        // A field must name a known column that is not a header; with assertions off, an unknown
        // name is skipped by the check below.
        Q_ASSERT(column && column->source != Column::Source::Header);
        if (!column)
            continue;
        // A line cell keeps its column and takes each line row in turn, so a kind with four line
        // rows gets four areas from one record.
        if (column->source == Column::Source::LineCell) {
            for (int row : facts.lineRows)
                add(rec, column->cell.col, row, rec.cols, rec.rows);
        } else {
            add(rec, column->cell.col, column->cell.row, rec.cols, rec.rows);
        }
    }
    // Line fields are appended after later header records although they sit further down, so
    // sorting is what gives the top-to-bottom order; the stable sort keeps listing order for areas
    // that share a corner.
    std::stable_sort(layout.areas.begin(), layout.areas.end(), [](const Area& a, const Area& b) {
        return std::pair(a.row, a.col) < std::pair(b.row, b.col);
    });
    return layout;
}

} // namespace

const Layout& layout(InvoiceKind kind) {
    // Built on first use from every kind that kinds() lists and kept for the program's life; C++
    // runs this initializer once even with concurrent callers, so later calls only look up.
    static const std::map<InvoiceKind, Layout> all = [] {
        std::map<InvoiceKind, Layout> m;
        for (const Kind& k : kinds())
            m.emplace(k.id, build(k.id));
        return m;
    }();
    // at() throws std::out_of_range for a kind that kinds() does not list.
    return all.at(kind);
}

void apply(InvoiceKind kind, InvoiceGrid& grid) {
    // A reference into the cached map, valid for the rest of the program.
    const Layout& form = layout(kind);
    // Nothing of an earlier layout survives: the present rows are cleared before the row count changes.
    grid.clear();
    // The defaults are set first, and the listed rows and columns then override them.
    grid.setDefaultRowHeight(InvoiceGrid::DefaultRowHeight);
    grid.setDefaultColumnWidth(InvoiceGrid::DefaultColumnWidth);
    grid.setRowCount(form.rowCount);
    grid.setGridLineColour(Colours::GridLine);
    for (const auto& [row, height] : form.rowHeights)
        grid.setRowHeight(row, height);
    for (const auto& [col, width] : form.columnWidths)
        grid.setColumnWidth(col, width);
    for (const Area& area : form.areas) {
        // A single-cell area needs no merge.
        if (area.cols > 1 || area.rows > 1)
            grid.merge(area.col, area.row, area.cols, area.rows);
        // Colour and alignment go to the area's top-left cell.
        grid.setColour(area.col, area.row, area.colour);
        grid.setAlignment(area.col, area.row, area.alignment);
        // Only captions get text here; field areas and digit headings receive colour and alignment
        // and stay empty, and the credit gets the escaped rich-text line.
        if (area.content == Content::Caption)
            grid.setText(area.col, area.row, area.text);
        else if (area.content == Content::Credit)
            grid.setRichText(area.col, area.row, creditLineHtml());
    }
}

} // namespace Layouts
