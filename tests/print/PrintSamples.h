/*
 * Builds fixed sample invoices for the page tests. `header` gives every kind the same number,
 * customer and date, and `invoice` adds the kind's own fields and line rows. `fill` shows the
 * invoice in a grid, and `texts` supplies the notice and credit line a page draws. Nothing is
 * shared between calls; each call builds a new invoice.
 */
#pragma once

// Sample invoices of the five kinds for the page tests, the benchmark and the screenshots: every field that a
// page prints holds a text.

#include <QDateTime>
#include <QString>

#include "invoice/Invoice.h"
#include "invoice/InvoiceGrid.h"
#include "invoice/InvoiceGridConversion.h"
#include "invoice/InvoiceHeader.h"
#include "invoice/Kinds.h"
#include "invoice/Layouts.h"
#include "print/InvoicePage.h"

namespace PrintSamples {

using namespace Qt::StringLiterals;

// A notice paragraph of the form's shape: four blanks, then 165 full-width characters.
inline QString notice() {
    // Adjacent literals join into one string before the single `_s` suffix makes it a QString, so
    // the paragraph has no breaks in it.
    return u"    根据企业所得税暂行条例和个人所得税法的规定，单位发给职工的车辆补贴属于工资薪金性质，"
           u"在计算企业所得税时只能在计税工资限额内扣除，同时应并入职工当月工资薪金所得计征个人所得税。"
           u"以虚构的车辆租赁合同向税务机关申请代开租赁发票，使企业得以全额列支，职工因此少缴或者不缴个人所得"
           u"税的，"
           u"属于偷税行为，税务机关将依法追缴税款和滞纳金并处罚款。"_s;
}

// The party is left empty only for IntangibleAssets; that kind instead fills 付款单位 and 收款单位 as
// fields further down.
inline InvoiceHeader header(InvoiceKind kind) {
    InvoiceHeader h;
    h.number = u"04120087"_s;
    h.party = kind == InvoiceKind::IntangibleAssets ? QString() : u"东方贸易有限公司"_s;
    h.customerName = u"城南物资供应站"_s;
    h.customerCode = u"10086"_s;
    // A fixed date and time keeps every page drawn from a sample the same from run to run.
    h.date = QDateTime(QDate(2026, 12, 12), QTime(9, 30, 0));
    return h;
}

// The sample invoice of the kind: every field its page prints is filled.
inline Invoice invoice(InvoiceKind kind) {
    Invoice inv;
    inv.kind = kind;
    inv.header = header(kind);
    // The lines are sized to the kind's line rows before `line()` writes into them. Construction
    // writes index 2, so its kind must have at least three line rows, or the write goes past the
    // end.
    inv.lines.resize(kindOf(kind).lineRows.size());
    auto field = [&](const QString& name, const QString& text) { inv.setValue(name, text); };
    auto line = [&](int i, const QString& name, const QString& text) {
        // The `int` index is cast because `lines` is indexed by `size_t`.
        inv.lines[static_cast<size_t>(i)].insert(name, text);
    };
    switch (kind) {

    case InvoiceKind::Rental:
        line(0, u"租赁项目"_s, u"办公用房"_s);
        line(0, u"开始日期"_s, u"2026-01-01"_s);
        line(0, u"停止日期"_s, u"2026-12-31"_s);
        line(0, u"天数"_s, u"365"_s);
        line(0, u"单位"_s, u"间"_s);
        line(0, u"数量"_s, u"120"_s);
        line(0, u"收费标准"_s, u"30"_s);
        line(0, u"金额"_s, u"1234.5"_s);
        line(1, u"租赁项目"_s, u"停车位"_s);
        line(1, u"开始日期"_s, u"2026-06-01"_s);
        line(1, u"停止日期"_s, u"2026-06-30"_s);
        line(1, u"天数"_s, u"30"_s);
        line(1, u"单位"_s, u"个"_s);
        line(1, u"数量"_s, u"2"_s);
        // A negative rate and amount check how minus signs print: -4 × 2 = -8, and 1234.5 − 8
        // gives the total 1226.5 below.
        line(1, u"收费标准"_s, u"-4"_s);
        line(1, u"金额"_s, u"-8"_s);
        field(u"金额合计"_s, u"1226.5"_s);
        field(u"金额大写"_s, u"壹仟贰佰贰拾陆元伍角"_s);
        field(u"备注"_s, u"按季度结算"_s);
        field(u"开票人"_s, u"王会计"_s);
        field(u"收款人"_s, u"李出纳"_s);
        break;
    case InvoiceKind::Construction:
        field(u"工程名称"_s, u"城东小学教学楼"_s);
        field(u"工程类别"_s, u"土建工程"_s);
        field(u"施工地点"_s, u"城东路18号"_s);
        line(0, u"工程项目"_s, u"基础工程"_s);
        line(0, u"单位"_s, u"立方米"_s);
        line(0, u"数量"_s, u"200"_s);
        line(0, u"单价"_s, u"150"_s);
        line(0, u"金额"_s, u"30000"_s);
        line(1, u"工程项目"_s, u"主体结构"_s);
        line(1, u"单位"_s, u"平方米"_s);
        line(1, u"数量"_s, u"800"_s);
        line(1, u"单价"_s, u"95"_s);
        line(1, u"金额"_s, u"76000"_s);
        line(2, u"工程项目"_s, u"外墙粉刷"_s);
        line(2, u"单位"_s, u"平方米"_s);
        line(2, u"数量"_s, u"1200"_s);
        line(2, u"单价"_s, u"12"_s);
        line(2, u"金额"_s, u"14400"_s);
        // 200 × 150 = 30000, 800 × 95 = 76000 and 1200 × 12 = 14400, which add up to 120400.
        field(u"金额合计"_s, u"120400"_s);
        field(u"金额大写"_s, u"壹拾贰万零肆佰元整"_s);
        field(u"开票人"_s, u"王会计"_s);
        field(u"收款人"_s, u"李出纳"_s);
        break;
    case InvoiceKind::RealEstateTransfer:
        field(u"卖方名称"_s, u"城南房地产开发公司"_s);
        field(u"座落地点"_s, u"城南新区8幢"_s);
        line(0, u"项目"_s, u"住宅"_s);
        line(0, u"建筑面积"_s, u"120"_s);
        line(0, u"单价"_s, u"5000"_s);
        line(0, u"金额"_s, u"600000"_s);
        line(1, u"项目"_s, u"车库"_s);
        line(1, u"建筑面积"_s, u"20"_s);
        line(1, u"单价"_s, u"3000"_s);
        line(1, u"金额"_s, u"60000"_s);
        field(u"备注"_s, u"一次付清"_s);
        // 120 × 5000 = 600000 and 20 × 3000 = 60000, so the total is 660000.
        field(u"金额合计"_s, u"660000"_s);
        field(u"金额大写"_s, u"陆拾陆万元整"_s);
        field(u"开票人"_s, u"王会计"_s);
        field(u"收款人"_s, u"李出纳"_s);
        break;
    case InvoiceKind::ServiceTrade:
        line(0, u"项目"_s, u"设备维修"_s);
        line(0, u"单位"_s, u"台"_s);
        line(0, u"数量"_s, u"3"_s);
        line(0, u"收费标准"_s, u"450"_s);
        line(0, u"金额"_s, u"1350"_s);
        line(1, u"项目"_s, u"上门服务"_s);
        line(1, u"单位"_s, u"次"_s);
        line(1, u"数量"_s, u"2"_s);
        line(1, u"收费标准"_s, u"80"_s);
        line(1, u"金额"_s, u"160"_s);
        // 3 × 450 = 1350 and 2 × 80 = 160, so the total is 1510.
        field(u"金额合计"_s, u"1510"_s);
        field(u"金额大写"_s, u"壹仟伍佰壹拾元整"_s);
        field(u"备注"_s, u"保修三个月"_s);
        field(u"开票人"_s, u"王会计"_s);
        field(u"收款人"_s, u"李出纳"_s);
        break;
    case InvoiceKind::IntangibleAssets:
        field(u"付款单位"_s, u"城北机械制造厂"_s);
        field(u"收款单位"_s, u"东方技术开发公司"_s);
        line(0, u"合同号"_s, u"2026-JS-0158"_s);
        line(0, u"项目"_s, u"专利技术转让"_s);
        line(0, u"名称"_s, u"数控车床控制方法"_s);
        line(0, u"金额"_s, u"85000"_s);
        line(1, u"合同号"_s, u"2026-JS-0159"_s);
        line(1, u"项目"_s, u"技术使用许可"_s);
        line(1, u"名称"_s, u"加工工艺"_s);
        line(1, u"金额"_s, u"15000.5"_s);
        // 85000 + 15000.5 = 100000.5; the half yuan exercises the jiao digit, which the capitals
        // show as 伍角.
        field(u"金额合计"_s, u"100000.5"_s);
        field(u"金额大写"_s, u"壹拾万元伍角"_s);
        field(u"备注"_s, u"分两期支付"_s);
        field(u"开票人"_s, u"王会计"_s);
        field(u"收款人"_s, u"李出纳"_s);
        break;
    }
    return inv;
}

// Types the sample invoice into a window's grid laid out for the kind.
inline void fill(InvoiceKind kind, InvoiceGrid& grid) {
    // Each call builds a fresh sample, so the grid always receives the same values whatever was
    // done to an earlier invoice.
    showInvoice(invoice(kind), grid);
}

inline PageTexts texts() {
    // The notice paragraph and Layouts::CreditLine are the page's fixed texts. The values-only
    // test checks that the credit line is left out.
    return PageTexts{notice(), Layouts::CreditLine};
}

} // namespace PrintSamples
