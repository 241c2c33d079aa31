#pragma once

// Sample invoices of the five kinds for the page tests, the benchmark and the screenshots: every cell that a
// page prints holds a text, written by (column, row) as the page reads it.

#include <QDateTime>
#include <QString>

#include "invoice/InvoiceGrid.h"
#include "invoice/InvoiceHeader.h"
#include "invoice/Kinds.h"
#include "invoice/Layouts.h"
#include "print/InvoicePage.h"

namespace PrintSamples {

using namespace Qt::StringLiterals;

// A notice paragraph of the form's shape: four blanks, then 165 full-width characters.
inline QString notice() {
    return u"    根据企业所得税暂行条例和个人所得税法的规定，单位发给职工的车辆补贴属于工资薪金性质，"
           u"在计算企业所得税时只能在计税工资限额内扣除，同时应并入职工当月工资薪金所得计征个人所得税。"
           u"以虚构的车辆租赁合同向税务机关申请代开租赁发票，使企业得以全额列支，职工因此少缴或者不缴个人所得"
           u"税的，"
           u"属于偷税行为，税务机关将依法追缴税款和滞纳金并处罚款。"_s;
}

inline int rowCount(InvoiceKind kind) {
    switch (kind) {
    case InvoiceKind::Rental:
        return 11;
    case InvoiceKind::Construction:
        return 10;
    case InvoiceKind::RealEstateTransfer:
        return 9;
    case InvoiceKind::ServiceTrade:
        return 10;
    case InvoiceKind::IntangibleAssets:
        return 12;
    }
    return 11;
}

inline InvoiceHeader header(InvoiceKind kind) {
    InvoiceHeader h;
    h.number = u"04120087"_s;
    h.party = kind == InvoiceKind::IntangibleAssets ? QString() : u"东方贸易有限公司"_s;
    h.customerName = u"城南物资供应站"_s;
    h.customerCode = u"10086"_s;
    h.date = QDateTime(QDate(2026, 12, 12), QTime(9, 30, 0));
    return h;
}

// Fills every cell the page of kind prints. The grid gets the kind's row count.
inline void fill(InvoiceKind kind, InvoiceGrid& grid) {
    grid.setRowCount(rowCount(kind));
    auto set = [&](int col, int row, const QString& text) { grid.setText(col, row, text); };
    switch (kind) {
    case InvoiceKind::Rental:
        set(0, 3, u"办公用房"_s);
        set(2, 3, u"2026-01-01"_s);
        set(4, 3, u"2026-12-31"_s);
        set(5, 3, u"365"_s);
        set(6, 3, u"间"_s);
        set(7, 3, u"120"_s);
        set(8, 3, u"30"_s);
        set(9, 3, u"1234.5"_s);
        set(0, 4, u"停车位"_s);
        set(2, 4, u"2026-06-01"_s);
        set(4, 4, u"2026-06-30"_s);
        set(5, 4, u"30"_s);
        set(6, 4, u"个"_s);
        set(7, 4, u"2"_s);
        set(8, 4, u"-4"_s);
        set(9, 4, u"-8"_s);
        set(9, 6, u"1226.5"_s);
        set(2, 6, u"壹仟贰佰贰拾陆元伍角"_s);
        set(2, 7, u"按季度结算"_s);
        set(6, 9, u"王会计"_s);
        set(10, 9, u"李出纳"_s);
        break;
    case InvoiceKind::Construction:
        set(1, 0, u"城东小学教学楼"_s);
        set(6, 0, u"土建工程"_s);
        set(10, 0, u"城东路18号"_s);
        set(0, 3, u"基础工程"_s);
        set(2, 3, u"立方米"_s);
        set(6, 3, u"200"_s);
        set(7, 3, u"150"_s);
        set(9, 3, u"30000"_s);
        set(0, 4, u"主体结构"_s);
        set(2, 4, u"平方米"_s);
        set(6, 4, u"800"_s);
        set(7, 4, u"95"_s);
        set(9, 4, u"76000"_s);
        set(0, 5, u"外墙粉刷"_s);
        set(2, 5, u"平方米"_s);
        set(6, 5, u"1200"_s);
        set(7, 5, u"12"_s);
        set(9, 5, u"14400"_s);
        set(9, 7, u"120400"_s);
        set(2, 7, u"壹拾贰万零肆佰元整"_s);
        set(6, 8, u"王会计"_s);
        set(10, 8, u"李出纳"_s);
        break;
    case InvoiceKind::RealEstateTransfer:
        set(3, 0, u"城南房地产开发公司"_s);
        set(9, 0, u"城南新区8幢"_s);
        set(0, 3, u"住宅"_s);
        set(3, 3, u"120"_s);
        set(5, 3, u"5000"_s);
        set(9, 3, u"600000"_s);
        set(0, 4, u"车库"_s);
        set(3, 4, u"20"_s);
        set(5, 4, u"3000"_s);
        set(9, 4, u"60000"_s);
        set(11, 3, u"一次付清"_s);
        set(9, 6, u"660000"_s);
        set(3, 6, u"陆拾陆万元整"_s);
        set(6, 7, u"王会计"_s);
        set(10, 7, u"李出纳"_s);
        break;
    case InvoiceKind::ServiceTrade:
        set(0, 2, u"设备维修"_s);
        set(3, 2, u"台"_s);
        set(5, 2, u"3"_s);
        set(7, 2, u"450"_s);
        set(9, 2, u"1350"_s);
        set(0, 3, u"上门服务"_s);
        set(3, 3, u"次"_s);
        set(5, 3, u"2"_s);
        set(7, 3, u"80"_s);
        set(9, 3, u"160"_s);
        set(9, 5, u"1510"_s);
        set(3, 5, u"壹仟伍佰壹拾元整"_s);
        set(3, 6, u"保修三个月"_s);
        set(6, 8, u"王会计"_s);
        set(10, 8, u"李出纳"_s);
        break;
    case InvoiceKind::IntangibleAssets:
        set(3, 0, u"城北机械制造厂"_s);
        set(3, 2, u"东方技术开发公司"_s);
        set(0, 6, u"2026-JS-0158"_s);
        set(3, 6, u"专利技术转让"_s);
        set(6, 6, u"数控车床控制方法"_s);
        set(9, 6, u"85000"_s);
        set(0, 7, u"2026-JS-0159"_s);
        set(3, 7, u"技术使用许可"_s);
        set(6, 7, u"加工工艺"_s);
        set(9, 7, u"15000.5"_s);
        set(9, 9, u"100000.5"_s);
        set(3, 9, u"壹拾万元伍角"_s);
        set(3, 10, u"分两期支付"_s);
        set(6, 11, u"王会计"_s);
        set(10, 11, u"李出纳"_s);
        break;
    }
}

inline InvoiceGrid grid(InvoiceKind kind) {
    InvoiceGrid g;
    fill(kind, g);
    return g;
}

inline PageTexts texts() {
    return PageTexts{notice(), Layouts::CreditLine};
}

} // namespace PrintSamples
