#pragma once

#include <QString>

#include "invoice/Money.h"

// The amount written in the Chinese capital numerals of financial documents ("壹佰零壹圆整"), from the amount
// rounded to whole cents (half away from zero). Zero gives "零"; an amount that rounds to 0.00 but is not
// zero gives "整"; a negative amount gives "负" followed by the capitals of its magnitude.
//
// The units reach the 13th integer place (万亿): amounts of CapitalsLimitYuan yuan or more have no written
// form and give an empty text. Callers check capitalsInRange() first and refuse such an amount.
inline constexpr std::int64_t CapitalsLimitYuan = 10'000'000'000'000; // 10^13
bool capitalsInRange(Money amount);
QString AmountInCapitals(Money amount);
