// The amount in capitals. Input: an amount as text (UTF-8), or a 0x00 byte and eight bytes of an amount in
// ten-thousandths of a yuan (spread over the whole range of capitals and beyond).
//  - Zero gives 零; an amount of 10^13 yuan or more gives nothing; a negative amount gives 负 and the
//    capitals of its magnitude.
//  - The ending: 整 when the amount in cents has no hundredths (that includes one that rounds to 0.00),
//    otherwise the hundredths digit and 分.
//  - Read back with the rules of Chinese numerals, the capitals give the amount rounded to the cent.
//  - Well formed: only numerals and units, no 零 twice in a row, none at the start or before 圆, 万, 亿,
//    角 or the end.
#include "FuzzCheck.h"

#include <cstring>

#include "invoice/AmountInCapitals.h"

using namespace Qt::StringLiterals;

namespace {

const QString Digits = u"零壹贰叁肆伍陆柒捌玖"_s;

// The capitals of a non-negative amount read back in cents; -1 when the text is not such capitals.
std::int64_t readCapitals(const QString& text) {
    std::int64_t total = 0;   // whole 亿 groups
    std::int64_t section = 0; // below the last 亿
    std::int64_t group = 0;   // below the last 万
    std::int64_t digit = -1;  // a digit waiting for its unit
    std::int64_t cents = 0;
    bool yuanSeen = false;
    bool fractionSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const qsizetype d = Digits.indexOf(c);
        if (d >= 0) {
            if (digit > 0)
                return -1; // two digits in a row
            digit = d == 0 ? -1 : d;
            continue;
        }
        const auto take = [&] {
            const std::int64_t v = digit > 0 ? digit : 0;
            digit = -1;
            return v;
        };
        if (c == u'拾' || c == u'佰' || c == u'仟') {
            if (digit <= 0 || yuanSeen)
                return -1;
            group += take() * (c == u'拾' ? 10 : c == u'佰' ? 100 : 1000);
        } else if (c == u'万') {
            if (yuanSeen)
                return -1;
            section += (group + take()) * 10000;
            group = 0;
        } else if (c == u'亿') {
            if (yuanSeen)
                return -1;
            total += (section + group + take()) * 100000000;
            section = group = 0;
        } else if (c == u'圆') {
            if (yuanSeen || fractionSeen)
                return -1;
            total += section + group + take();
            section = group = 0;
            yuanSeen = true;
        } else if (c == u'角' || c == u'分') {
            if (digit <= 0)
                return -1;
            cents += take() * (c == u'角' ? 10 : 1);
            fractionSeen = true;
        } else if (c == u'整') {
            if (i != text.size() - 1)
                return -1;
        } else {
            return -1;
        }
    }
    if (digit > 0 || section != 0 || group != 0)
        return -1;
    return total * 100 + cents;
}

void check(Money amount) {
    const QString capitals = AmountInCapitals(amount);
    const QString shown = u"%1: "_s.arg(amount.units()) + capitals;
    if (amount.units() == 0) {
        FUZZ_CHECK(capitals == u"零"_s, shown);
        return;
    }
    if (!capitalsInRange(amount)) {
        FUZZ_CHECK(capitals.isEmpty(), shown);
        FUZZ_CHECK(std::llabs(amount.cents()) >= CapitalsLimitYuan * 100, shown);
        return;
    }
    if (amount.units() < 0) {
        FUZZ_CHECK(capitals == u"负"_s + AmountInCapitals(-amount), shown);
        return;
    }
    const std::int64_t cents = amount.cents();
    if (cents % 10 == 0)
        FUZZ_CHECK(capitals.endsWith(u"整"_s), shown);
    else
        FUZZ_CHECK(capitals.endsWith(Digits.at(cents % 10) + u"分"_s), shown);
    FUZZ_CHECK(readCapitals(capitals) == cents, shown + u" reads as %1 cents"_s.arg(readCapitals(capitals)));
    FUZZ_CHECK(!capitals.contains(u"零零"_s) && !capitals.startsWith(u'零'), shown);
    for (const QString& unit : {u"圆"_s, u"万"_s, u"亿"_s, u"角"_s, u"整"_s})
        FUZZ_CHECK(!capitals.contains(u'零' + unit), shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 9 && data[0] == 0) {
        std::int64_t units = 0;
        std::memcpy(&units, data + 1, sizeof units);
        // Up to 1.5 times the limit, either sign.
        const std::int64_t span = CapitalsLimitYuan * Money::Scale / 2 * 3;
        check(Money::fromUnits(units % span));
        return 0;
    }
    if (const auto amount = Money::parse(QString::fromUtf8(fuzzBytes(data, size))))
        check(*amount);
    return 0;
}
