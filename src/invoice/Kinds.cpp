/*
 * Builds the table of five invoice kinds once, on the first call to kinds(), and looks kinds up by
 * code, by table name (ignoring case) or by InvoiceKind. Each kind's columns come from three small
 * builders, one per Column::Source. After building, every kind copies its total and capitals cells
 * out of those columns. kindOf indexes the table by the enum's value, so the table order must
 * follow InvoiceKind.
 */
#include "invoice/Kinds.h"

using namespace Qt::StringLiterals;

namespace {

// A header column has no grid cell; its cell stays {0,0} and its field names the header box.
Column header(const QString& name, HeaderField field, ValueType type = ValueType::Text) {
    return Column{name, type, Column::Source::Header, field, {}};
}
// field is a placeholder that is never read for Cell columns.
Column cell(const QString& name, int col, int row, ValueType type = ValueType::Text) {
    return Column{name, type, Column::Source::Cell, HeaderField::Number, {col, row}};
}
Column line(const QString& name, int col, ValueType type = ValueType::Text) {
    // Row -1, because the rows come from the kind's lineRows.
    return Column{name, type, Column::Source::LineCell, HeaderField::Number, {col, -1}};
}

using VT = ValueType;
using HF = HeaderField;

// The push order must match InvoiceKind (Rental through IntangibleAssets), since kindOf uses the
// enum value as the index.
std::vector<Kind> buildKinds() {
    std::vector<Kind> all;
    // Ranges are {firstCol, lastCol, firstRow, lastRow}: the amount cells (9,3) to (9,5) edit as
    // decimals, and amountRange extends to row 7, past the total at (9,6).
    all.push_back(Kind{
        .id = InvoiceKind::Rental,
        .code = u"FP01"_s,
        .name = u"租赁发票"_s,
        .table = u"TaxZly"_s,
        .title = u"租 赁 业 发 票"_s,
        .commandWord = u"TaxZlyfp"_s,
        .partyCaption = u"承  租 方："_s,
        .lineRows = {3, 4, 5},
        .storage = LineStorage::FilledLines,
        .requiredFields = {},
        .columns = {header(u"发票号码"_s, HF::Number), header(u"承租方"_s, HF::Party),
                    header(u"客户名称"_s, HF::CustomerName), header(u"客户编码"_s, HF::CustomerCode),
                    header(u"开票日期"_s, HF::Date, VT::DateTime), line(u"租赁项目"_s, 0),
                    line(u"开始日期"_s, 2, VT::DateTime), line(u"停止日期"_s, 4, VT::DateTime),
                    line(u"天数"_s, 5, VT::Integer), line(u"单位"_s, 6), line(u"数量"_s, 7, VT::Integer),
                    line(u"收费标准"_s, 8, VT::Integer), line(u"金额"_s, 9, VT::Currency),
                    cell(u"金额大写"_s, 2, 6), cell(u"金额合计"_s, 9, 6, VT::Currency),
                    cell(u"开票人"_s, 6, 9), cell(u"收款人"_s, 10, 9), cell(u"备注"_s, 2, 7)},
        .decimalFilterRange = {9, 12, 3, 5},
        .enterRange = {9, 12, 3, 5},
        .headingArea = {9, 1},
        .amountRange = {9, 12, 3, 7},
        .moneyColumns = 11,
    });
    // Four line rows, 3 to 6, with the total at (8,7). Lines are stored only when the three row-0
    // cells 工程名称, 工程类别 and 施工地点 are all filled.
    all.push_back(Kind{
        .id = InvoiceKind::Construction,
        .code = u"FP02"_s,
        .name = u"建筑发票"_s,
        .table = u"TaxJzy"_s,
        .title = u"建 筑 业 发 票"_s,
        .commandWord = u"TaxJzyfp"_s,
        .partyCaption = u"付款单位："_s,
        .lineRows = {3, 4, 5, 6},
        .storage = LineStorage::AllLinesIfHeader,
        .requiredFields = {u"工程名称"_s, u"工程类别"_s, u"施工地点"_s},
        .columns = {header(u"发票号码"_s, HF::Number), header(u"付款单位"_s, HF::Party),
                    header(u"客户名称"_s, HF::CustomerName), header(u"客户编码"_s, HF::CustomerCode),
                    header(u"开票日期"_s, HF::Date, VT::DateTime), cell(u"工程名称"_s, 1, 0),
                    cell(u"工程类别"_s, 6, 0), cell(u"施工地点"_s, 10, 0), line(u"工程项目"_s, 0),
                    line(u"单位"_s, 2), line(u"数量"_s, 6, VT::Integer), line(u"单价"_s, 7, VT::Integer),
                    line(u"金额"_s, 8, VT::Currency), cell(u"金额大写"_s, 2, 7),
                    cell(u"金额合计"_s, 8, 7, VT::Currency), cell(u"开票人"_s, 6, 8),
                    cell(u"收款人"_s, 10, 8), cell(u"备注"_s, 12, 2)},
        .decimalFilterRange = {8, 12, 3, 6},
        .enterRange = {8, 12, 3, 6},
        .headingArea = {8, 2},
        .amountRange = {8, 12, 3, 7},
        .moneyColumns = 11,
    });
    // amountRange and enterRange stop at column 10, so 备注 at (11,3) lies outside amountRange and
    // is not drawn as slots; decimalFilterRange still reaches column 12.
    all.push_back(Kind{
        .id = InvoiceKind::RealEstateTransfer,
        .code = u"FP03"_s,
        .name = u"固定资产"_s,
        .table = u"TaxGdzc"_s,
        .title = u"转 让 不 动 产"_s,
        .commandWord = u"TaxGdzc"_s,
        .partyCaption = u"买方名称："_s,
        .lineRows = {3, 4, 5},
        .storage = LineStorage::AllLinesIfHeader,
        .requiredFields = {u"卖方名称"_s, u"座落地点"_s},
        .columns = {header(u"发票号码"_s, HF::Number), header(u"买方名称"_s, HF::Party),
                    header(u"客户名称"_s, HF::CustomerName), header(u"客户编码"_s, HF::CustomerCode),
                    header(u"开票日期"_s, HF::Date, VT::DateTime), cell(u"卖方名称"_s, 3, 0),
                    cell(u"座落地点"_s, 9, 0), line(u"项目"_s, 0), line(u"建筑面积"_s, 3, VT::Integer),
                    line(u"单价"_s, 5, VT::Integer), line(u"金额"_s, 7, VT::Currency),
                    cell(u"金额大写"_s, 3, 6), cell(u"金额合计"_s, 7, 6, VT::Currency),
                    cell(u"开票人"_s, 6, 7), cell(u"收款人"_s, 10, 7), cell(u"备注"_s, 11, 3)},
        .decimalFilterRange = {7, 12, 3, 6},
        .enterRange = {7, 10, 3, 6},
        .headingArea = {7, 2},
        .amountRange = {7, 10, 3, 6},
        .moneyColumns = 11,
    });
    // The layout is one row higher than FP01: lines in rows 2 to 4, the total at (9,5) and the
    // headings at (9,1).
    all.push_back(Kind{
        .id = InvoiceKind::ServiceTrade,
        .code = u"FP04"_s,
        .name = u"服务行业"_s,
        .table = u"TaxFwhy"_s,
        .title = u"其 它 服 务 业"_s,
        .commandWord = u"Taxfwhy"_s,
        .partyCaption = u"制票单位："_s,
        .lineRows = {2, 3, 4},
        .storage = LineStorage::FilledLines,
        .requiredFields = {},
        .columns = {header(u"发票号码"_s, HF::Number), header(u"制票单位"_s, HF::Party),
                    header(u"客户名称"_s, HF::CustomerName), header(u"客户编码"_s, HF::CustomerCode),
                    header(u"开票日期"_s, HF::Date, VT::DateTime), line(u"项目"_s, 0), line(u"单位"_s, 3),
                    line(u"数量"_s, 5, VT::Integer), line(u"收费标准"_s, 7, VT::Integer),
                    line(u"金额"_s, 9, VT::Currency), cell(u"金额大写"_s, 3, 5),
                    cell(u"金额合计"_s, 9, 5, VT::Currency), cell(u"开票人"_s, 6, 8),
                    cell(u"收款人"_s, 10, 8), cell(u"备注"_s, 3, 6)},
        .decimalFilterRange = {9, 12, 2, 4},
        .enterRange = {9, 12, 2, 4},
        .headingArea = {9, 1},
        .amountRange = {9, 12, 2, 5},
        .moneyColumns = 11,
    });
    // There is no Party header column, so storesParty() is false. 付款单位 and 收款单位 are grid cells
    // instead, and the lines fill rows 6 to 8 with the total at (9,9).
    all.push_back(Kind{
        .id = InvoiceKind::IntangibleAssets,
        .code = u"FP05"_s,
        .name = u"无形资产"_s,
        .table = u"TaxWxzc"_s,
        .title = u"其 它 服 务 业"_s,
        .commandWord = u"TaxWxzc"_s,
        .partyCaption = u"可以不填："_s,
        .lineRows = {6, 7, 8},
        .storage = LineStorage::FilledLines,
        .requiredFields = {},
        .columns = {header(u"发票号码"_s, HF::Number), header(u"客户名称"_s, HF::CustomerName),
                    header(u"客户编码"_s, HF::CustomerCode), header(u"开票日期"_s, HF::Date, VT::DateTime),
                    cell(u"付款单位"_s, 3, 0), cell(u"收款单位"_s, 3, 2), line(u"合同号"_s, 0),
                    line(u"项目"_s, 3), line(u"名称"_s, 6), line(u"金额"_s, 9, VT::Currency),
                    cell(u"金额大写"_s, 3, 9), cell(u"金额合计"_s, 9, 9, VT::Currency),
                    cell(u"开票人"_s, 6, 11), cell(u"收款人"_s, 10, 11), cell(u"备注"_s, 3, 10)},
        .decimalFilterRange = {9, 12, 6, 8},
        .enterRange = {9, 12, 6, 8},
        .headingArea = {9, 5},
        .amountRange = {9, 12, 6, 9},
        .moneyColumns = 11,
    });
    // The totals' cells are those of their columns.
    for (Kind& kind : all) {
        // column() returns null for a missing name; each kind above defines both 金额合计 and 金额大写, so
        // FP01 gets totalCell (9,6) and capitalsCell (2,6).
        kind.totalCell = kind.column(FieldName::Total)->cell;
        kind.capitalsCell = kind.column(FieldName::Capitals)->cell;
    }
    return all;
}

} // namespace

const std::vector<Kind>& kinds() {
    // A function-local static is built once, with initialisation that is thread-safe under C++11,
    // so pointers into it stay valid for the whole program.
    static const std::vector<Kind> table = buildKinds();
    return table;
}

// An exact, case-sensitive match of the code; null when no kind has it.
const Kind* kindByCode(const QString& code) {
    for (const Kind& kind : kinds())
        if (kind.code == code)
            return &kind;
    return nullptr;
}

// The comparison ignores case, so "taxzly" finds FP01.
const Kind* kindByTable(const QString& table) {
    for (const Kind& kind : kinds())
        if (kind.table.compare(table, Qt::CaseInsensitive) == 0)
            return &kind;
    return nullptr;
}

// There is no bounds check; every InvoiceKind value has an entry because the table holds all five
// kinds in enum order.
const Kind& kindOf(InvoiceKind id) {
    return kinds()[static_cast<size_t>(id)];
}

// Returns the first column with that name, or null when there is none.
const Column* Kind::column(const QString& columnName) const {
    for (const Column& c : columns)
        if (c.name == columnName)
            return &c;
    return nullptr;
}

bool Kind::storesParty() const {
    return headerColumn(HeaderField::Party) != nullptr;
}

const Column* Kind::headerColumn(HeaderField field) const {
    for (const Column& c : columns)
        if (c.source == Column::Source::Header && c.field == field)
            return &c;
    return nullptr;
}

// Every kind above lists a line column in grid column 0 first, for example FP01's 租赁项目.
const Column* Kind::firstLineColumn() const {
    for (const Column& c : columns)
        if (c.source == Column::Source::LineCell)
            return &c;
    return nullptr;
}
