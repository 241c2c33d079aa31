/*
 * Converts between text, doubles and an exact count of ten-thousandths of a yuan, and formats that
 * count back. parse() reads plain ASCII decimals, rounds at the fifth decimal and caps the
 * magnitude. fromDouble() rounds a database double to whole units. The text forms all share
 * withDecimals(), which rounds to two or four decimals and drops a sign that would only print on
 * zero.
 */
#include "invoice/Money.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Example: " -12.34565 " is trimmed and takes the sign, then 12 is read as whole yuan and 3456 as
// the fraction. The fifth fraction digit, 5, sets roundUp, giving -123457 units; later digits are
// read but ignored.
std::optional<Money> Money::parse(const QString& input) {
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The largest magnitude taken, a whole number of yuan: no written form of a smaller amount rounds past it
    // (92233720368547.9999 would print as 92233720368548.00), and the amounts of an invoice add up without
    // overflow.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 10 / Scale * Scale;
    std::int64_t whole = 0;
    int wholeDigits = 0;
    // Only ASCII digits count, since isDigit alone also accepts digits of other scripts; checking
    // whole after each digit keeps the next multiplication by 10 far inside the int64 range.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++wholeDigits) {
        whole = whole * 10 + (text[i].unicode() - u'0');
        if (whole > limit / Scale)
            return std::nullopt;
    }
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++fractionDigits) {
            const int digit = text[i].unicode() - u'0';
            if (fractionDigits < 4)
                fraction = fraction * 10 + digit;
            else if (fractionDigits == 4)
                roundUp = digit >= 5;
        }
    }
    // Trailing text such as "1e3" is refused, as is a lone sign or point with no digits; "5." and
    // ".5" are accepted.
    if (i != text.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    // Pads the fraction to four digits: "12.5" read a fraction of 5, which becomes 5000.
    for (int d = fractionDigits; d < 4; ++d)
        fraction *= 10;
    // The rounding step is added to the magnitude before the sign is applied, so halves round away
    // from zero.
    const std::int64_t units = whole * Scale + fraction + (roundUp ? 1 : 0);
    // Checked after rounding, so exactly the cap is accepted and anything above it, even by a
    // fraction, is refused.
    if (units > limit)
        return std::nullopt;
    return Money(negative ? -units : units);
}

// The bound keeps value * Scale below 9e18, inside the int64 range; llround then rounds to the
// nearest unit, halves away from zero.
std::optional<Money> Money::fromDouble(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 9.0e14)
        return std::nullopt;
    return Money(static_cast<std::int64_t>(std::llround(value * Scale)));
}

std::int64_t Money::cents() const {
    const std::int64_t magnitude = units_ < 0 ? -units_ : units_;
    // One cent is 100 units, and adding 50 before dividing rounds the magnitude half up: 12350
    // units give 124 cents, and -12349 give -123.
    const std::int64_t c = (magnitude + 50) / 100;
    return units_ < 0 ? -c : c;
}

namespace {
// The decimal form in ASCII: no allocation for any amount (it fits a short std::string).
std::string withDecimals(std::int64_t units, int decimals, bool trim) {
    const bool negative = units < 0;
    // Negating in unsigned arithmetic also covers the most negative int64, whose magnitude has no
    // signed form.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : units;
    std::uint64_t whole = magnitude / Money::Scale;
    std::uint64_t fraction = magnitude % Money::Scale;
    // decimals < 4: round the dropped digits half up
    for (int d = 4; d > decimals; --d) {
        const std::uint64_t dropped = fraction % 10;
        fraction /= 10;
        // Only the most significant dropped digit decides: with 2 decimals, 3456 drops 6, then
        // drops 5 and rounds up to 35.
        if (d == decimals + 1 && dropped >= 5)
            ++fraction;
    }
    std::uint64_t base = 1;
    for (int d = 0; d < decimals; ++d)
        base *= 10;
    // Rounding can carry into the whole part: 1.9960 at 2 decimals rounds the fraction to 100,
    // which becomes 2.00.
    if (fraction >= base) {
        fraction -= base;
        ++whole;
    }
    char frac[8] = {};
    int fracDigits = decimals;
    for (int d = decimals - 1; d >= 0; --d) {
        frac[d] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    // Taken before trimming, so that a small negative amount that rounds to zero, such as -0.0040
    // at 2 decimals, prints 0.00 without a minus sign.
    const bool nonZeroFraction = std::any_of(frac, frac + decimals, [](char c) { return c != '0'; });
    if (trim)
        while (fracDigits > 0 && frac[fracDigits - 1] == '0')
            --fracDigits;
    std::string out;
    if (negative && (whole != 0 || nonZeroFraction))
        out += '-';
    // Room for the 20 digits of the largest uint64; filled least significant digit first and
    // copied out reversed.
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (n > 0)
        out += digits[--n];
    if (fracDigits > 0) {
        out += '.';
        out.append(frac, static_cast<size_t>(fracDigits));
    }
    return out;
}
} // namespace

// Trimmed to the shortest form: 125000 units give 12.5, and 80000 give 8 with no point.
QString Money::toText() const {
    return QString::fromLatin1(withDecimals(units_, 4, true));
}
QString Money::toFixed2() const {
    return QString::fromLatin1(withDecimals(units_, 2, false));
}
std::string Money::toFixed2Ascii() const {
    return withDecimals(units_, 2, false);
}
QString Money::toSqlText() const {
    return QString::fromLatin1(withDecimals(units_, 4, false));
}
