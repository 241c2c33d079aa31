#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// An exact amount of money in ten-thousandths of a yuan (the currency columns keep four decimals).
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromYuan(std::int64_t yuan) { return Money(yuan * Scale); }

    // Parses a plain decimal text ("1250", "-8", "12.5", " 0.75 ", "1e3" is refused). Digits after the fourth
    // decimal are rounded half away from zero. Returns nothing for text that is not such a number or whose
    // value does not fit.
    static std::optional<Money> parse(const QString& text);
    // From a database value (an integer, a double from SQLite's NUMERIC, or a decimal text).
    static std::optional<Money> fromDouble(double value);

    constexpr std::int64_t units() const { return units_; }
    // Amount rounded to whole cents (half away from zero).
    std::int64_t cents() const;

    // The shortest plain decimal form: no thousands separators, no trailing zeros, no point for whole values
    // (1250, 12.5, 0.75, -8).
    QString toText() const;
    // With exactly two decimals ("1234.50").
    QString toFixed2() const;
    // The same in ASCII bytes, for writers that work in UTF-8 (the CSV export).
    std::string toFixed2Ascii() const;
    // With exactly four decimals, for binding to a currency column ("1250.0000").
    QString toSqlText() const;

    constexpr Money operator+(Money other) const { return Money(units_ + other.units_); }
    constexpr Money& operator+=(Money other) {
        units_ += other.units_;
        return *this;
    }
    constexpr Money operator-() const { return Money(-units_); }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};
