#include "invoice/InvoiceTotals.h"

#include <cstdint>

#include "invoice/AmountInCapitals.h"

using namespace Qt::StringLiterals;

bool fitsMoneyColumns(const Kind& kind, Money amount) {
    // The characters the page prints: the amount with two decimals, the point left out.
    return amount.toFixed2().size() - 1 <= kind.moneyColumns;
}

Money largestPrintableAmount(const Kind& kind) {
    // As many nines as there are columns, the last two of them the decimals.
    std::int64_t cents = 0;
    for (int i = 0; i < kind.moneyColumns; ++i)
        cents = cents * 10 + 9;
    return Money::fromUnits(cents * (Money::Scale / 100));
}

QString amountBeyondMoneyColumnsText(const Kind& kind, const QString& amount) {
    // The largest amount with its thousands grouped, as the operator reads it on the paper form.
    const QString fixed = largestPrintableAmount(kind).toFixed2();
    QString whole = fixed.left(fixed.indexOf(u'.'));
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    return u"金额“%1”超出范围：发票的金额栏只能打印到 %2 元"_s.arg(amount.trimmed(),
                                                                   whole + fixed.mid(fixed.indexOf(u'.')));
}

TotalResult recomputeTotals(Invoice& invoice) {
    const Kind& kind = kindOf(invoice.kind);
    const QString notRecomputed = u"合计和大写金额未重新计算。"_s;
    auto refuse = [&](const QString& cause, int line) {
        const QString correct = line >= 0 ? u"，请改正后再按回车键。"_s : u"。"_s;
        return TotalResult{false, cause + correct + notRecomputed, cause, line};
    };
    Money sum;
    for (size_t i = 0; i < invoice.lines.size(); ++i) {
        const QString text = invoice.lineValue(static_cast<int>(i), FieldName::Amount);
        if (text.isEmpty())
            continue;
        const auto value = Money::parse(text);
        const int line = static_cast<int>(i);
        if (!value)
            return refuse(u"金额“%1”不是有效的数字"_s.arg(text), line);
        if (!fitsMoneyColumns(kind, *value))
            return refuse(amountBeyondMoneyColumnsText(kind, text), line);
        sum += *value;
    }
    if (!fitsMoneyColumns(kind, sum))
        return refuse(u"金额合计："_s + amountBeyondMoneyColumnsText(kind, sum.toText()), -1);
    if (!capitalsInRange(sum))
        return refuse(u"金额合计 %1 超出范围：大写金额只能写出小于十万亿元的金额"_s.arg(sum.toText()), -1);
    invoice.capitals = AmountInCapitals(sum);
    invoice.total = sum.toText();
    return {};
}
