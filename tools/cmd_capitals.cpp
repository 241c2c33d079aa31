// capitals AMOUNT...: the amount in Chinese capitals, one line per amount.
#include "ToolCommand.h"

#include "invoice/AmountInCapitals.h"

using namespace Qt::StringLiterals;

namespace {

int capitals(const QStringList& args) {
    if (args.isEmpty()) {
        ToolIo::err(u"usage: taxinvoice-tool capitals AMOUNT..."_s);
        return 2;
    }
    // Every amount is checked before anything is printed.
    QStringList lines;
    for (const QString& arg : args) {
        const auto amount = Money::parse(arg);
        if (!amount) {
            ToolIo::err(u"“%1”不是有效的金额（应为普通的十进制数，如 1250 或 12.5）"_s.arg(arg));
            return 1;
        }
        if (!capitalsInRange(*amount)) {
            ToolIo::err(u"金额 %1 超出大写金额的范围：只能写出小于十万亿元（10^13 元）的金额"_s.arg(arg));
            return 1;
        }
        lines << AmountInCapitals(*amount);
    }
    for (const QString& line : lines)
        ToolIo::out(line);
    return 0;
}

const bool registered = registerToolCommand(
    {u"capitals"_s, u"capitals AMOUNT...   the amount in capitals, one line each"_s, capitals});

} // namespace
