/*
 * Words a batch plan's progress as a short summary of how many invoices printed, and which.
 */
#include "print/BatchPlan.h"

using namespace Qt::StringLiterals;

QString BatchPlan::printedText() const {
    if (printed == 0)
        return u"尚未打印任何发票"_s;
    if (printed == 1)
        return u"已打印 1 张：%1"_s.arg(numbers.first());
    return u"已打印 %1 张：%2 至 %3"_s.arg(printed).arg(numbers.first(), numbers.at(printed - 1));
}
