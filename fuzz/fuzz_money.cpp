// Amounts of money, as typed in a cell or read from a file or a database. Input: the text (UTF-8).
//  - A text that parses: each written form (shortest, two decimals, four decimals) parses back to the same
//    amount (two decimals: to the amount rounded to the cent), and the amount agrees with the text read as a
//    double; the database's double form reads back the same.
//  - A plain decimal text ([+-]digits[.digits], ASCII digits, blanks around) within the range parses.
//  - The currency and integer columns' conversions: the text a stored value reads back as is stored again as
//    the same value.
#include "FuzzCheck.h"

#include <QRegularExpression>

#include <cmath>

#include "invoice/Money.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace {

void checkAmount(const QString& text, Money m) {
    const auto show = [&] { return fuzzShow(text) + u" -> "_s + QString::number(m.units()); };
    const QString shortest = m.toText(), two = m.toFixed2(), four = m.toSqlText();
    FUZZ_CHECK(Money::parse(shortest) == m, show() + u' ' + shortest);
    FUZZ_CHECK(Money::parse(four) == m, show() + u' ' + four);
    FUZZ_CHECK(four.size() > 5 && four[four.size() - 5] == u'.', show() + u' ' + four);
    FUZZ_CHECK(!shortest.endsWith(u'.') && !(shortest.contains(u'.') && shortest.endsWith(u'0')),
               show() + u' ' + shortest);
    const auto twoBack = Money::parse(two);
    FUZZ_CHECK(twoBack && twoBack->units() == m.cents() * 100, show() + u' ' + two);
    FUZZ_CHECK(std::llabs(m.units() - m.cents() * 100) <= 50, show());

    bool ok = false;
    const double asDouble = text.trimmed().toDouble(&ok);
    if (ok) {
        const double units = asDouble * Money::Scale;
        FUZZ_CHECK(std::fabs(units - static_cast<double>(m.units())) <= 1.0 + std::fabs(units) * 1e-12,
                   show() + u' ' + QString::number(asDouble, 'g', 17));
    }
    if (std::llabs(m.units()) < (std::int64_t(1) << 50)) {
        const auto fromDouble = Money::fromDouble(static_cast<double>(m.units()) / Money::Scale);
        FUZZ_CHECK(fromDouble == m, show());
    }
}

// Whether text is a plain decimal whose whole part is within what an amount holds.
bool plainDecimalInRange(const QString& text) {
    static const QRegularExpression plain(u"^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"_s);
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch())
        return false;
    QString whole = t.section(u'.', 0, 0);
    if (whole.startsWith(u'+') || whole.startsWith(u'-'))
        whole.remove(0, 1);
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    return whole.size() < 14; // below 10^13 yuan, well inside the range
}

void checkColumn(ValueType type, const QString& text) {
    QVariant stored;
    QString error;
    if (!ValueTypes::toSqlValue(type, text, stored, error)) {
        FUZZ_CHECK(!error.isEmpty(), fuzzShow(text));
        return;
    }
    const QString shown = ValueTypes::toText(type, stored);
    QVariant again;
    FUZZ_CHECK(ValueTypes::toSqlValue(type, shown, again, error),
               fuzzShow(text) + u" -> "_s + fuzzShow(shown));
    FUZZ_CHECK(again == stored, fuzzShow(text) + u" -> "_s + stored.toString() + u" -> "_s + fuzzShow(shown) +
                                    u" -> "_s + again.toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const auto money = Money::parse(text);
    if (money)
        checkAmount(text, *money);
    else
        FUZZ_CHECK(!plainDecimalInRange(text), fuzzShow(text));
    checkColumn(ValueType::Currency, text);
    checkColumn(ValueType::Integer, text);
    return 0;
}
