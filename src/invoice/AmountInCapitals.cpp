#include "invoice/AmountInCapitals.h"

using namespace Qt::StringLiterals;

namespace {

// Digits 0-9 at indexes 0-9, a filler at 10, then the units: 分 角 at 11, 12 and the integer places 1-13
// (圆 拾 佰 仟 万 拾 佰 仟 亿 拾 佰 仟 万) at 12 + place.
const QString Numerals = u"零壹贰叁肆伍陆柒捌玖◇分角圆拾佰仟万拾佰仟亿拾佰仟万"_s;

QChar digitChar(int v) {
    return Numerals.at(v);
}
QChar placeUnit(int place) {
    return Numerals.at(12 + place);
}

std::int64_t magnitudeInCents(Money amount) {
    const std::int64_t cents = amount.cents();
    return cents < 0 ? -cents : cents;
}

} // namespace

bool capitalsInRange(Money amount) {
    return magnitudeInCents(amount) < CapitalsLimitYuan * 100;
}

QString AmountInCapitals(Money amount) {
    if (amount.units() == 0)
        return u"零"_s;
    if (!capitalsInRange(amount))
        return {};
    if (amount.units() < 0)
        return u"负"_s + AmountInCapitals(-amount);

    const std::int64_t cents = magnitudeInCents(amount);
    const bool belowOne = cents < 100;
    std::int64_t whole = cents / 100;

    // Integer part, from the units digit upwards; each piece goes in front of what is built. A run of zeros
    // writes one 零 (by its lowest zero, when a non-zero digit stands to its right), never at 圆, 万 or 亿.
    QString integer;
    bool zeroOnRight = belowOne;
    int place = 1;
    do {
        const int v = static_cast<int>(whole % 10);
        whole /= 10;
        const bool groupPlace = place == 1 || place == 5 || place == 9;
        QString piece;
        if (!(v == 0 && (zeroOnRight || groupPlace)))
            piece += digitChar(v);
        if (v != 0 || place == 5 || place == 9 || (place == 1 && !belowOne))
            piece += placeUnit(place);
        integer.prepend(piece);
        zeroOnRight = v == 0;
        ++place;
    } while (whole > 0);
    // A 万 group of zeros under 亿 leaves no 万; the 13th place then reads 万亿.
    integer.replace(u"亿万"_s, u"亿"_s);

    // Fraction part: 整 closes every amount without hundredths.
    const int tenths = static_cast<int>(cents / 10 % 10);
    const int hundredths = static_cast<int>(cents % 10);
    QString fraction;
    if (hundredths == 0)
        fraction = u"整"_s;
    else
        fraction = QString(digitChar(hundredths)) + Numerals.at(11);
    if (tenths != 0)
        fraction.prepend(QString(digitChar(tenths)) + Numerals.at(12));
    else if (hundredths != 0 && !belowOne)
        fraction.prepend(digitChar(0));
    return integer + fraction;
}
