#pragma once

#include <QString>
#include <QVariant>

#include <QDate>

#include <optional>

#include "invoice/Kinds.h"
#include "invoice/Money.h"

// A listed cell as stored and as shown: the value type of its column, the amount a currency value holds, and
// the text the list (and the CSV that copies it) shows.
namespace Library {

// A currency value as the database returns it (double, integer or decimal text); null gives 0, text that is
// no amount gives nothing.
std::optional<Money> moneyOf(const QVariant& stored);

// The value type of a listed column (ID is an integer); Text for a name the kind does not know.
ValueType columnType(const Kind& kind, const QString& fieldName);
// The text the list shows for a stored value: currency with two decimals, dates as yyyy-MM-dd (with the time
// of day when there is one), nulls empty.
QString displayText(ValueType type, const QVariant& stored);
// How much of a stored date-time text the list shows, read from the text itself (no date object, no time
// zone): for a text in the stored form "yyyy-MM-dd HH:mm:ss" of a real day and time, 10 (the date alone) at
// midnight and 19 (all of it) otherwise; 0 for any other text, which displayText reads the long way. Char is
// char (UTF-8) or char16_t.
template <typename Char> int shownDateLength(const Char* text, qsizetype size) {
    if (size != 19)
        return 0;
    auto digits = [&](int at, int count) {
        int value = 0;
        for (int i = at; i < at + count; ++i) {
            if (text[i] < Char('0') || text[i] > Char('9'))
                return -1;
            value = value * 10 + int(text[i] - Char('0'));
        }
        return value;
    };
    if (text[4] != Char('-') || text[7] != Char('-') || text[10] != Char(' ') || text[13] != Char(':') ||
        text[16] != Char(':'))
        return 0;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    if (year < 1 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || !QDate::isValid(year, month, day))
        return 0;
    return hour == 0 && minute == 0 && second == 0 ? 10 : 19;
}

// The text an editor starts from: like displayText, but currency in its shortest form.
QString editText(ValueType type, const QVariant& stored);

} // namespace Library
