/*
 * Converts field text to the values stored in the database and back, for each value type. Dates
 * are typed in a short form and stored as fixed "yyyy-MM-dd HH:mm:ss" text, which is written and
 * read digit by digit, with the general Qt parsers and formatters covering other cases. Currency
 * goes through Money, so stored amounts carry four decimals. A failed input conversion reports a
 * message quoting the rejected text, while a failed read shows the raw text or the zero date.
 */
#include "invoice/ValueTypes.h"

#include <algorithm>

#include "data/Database.h"
#include "invoice/Money.h"

using namespace Qt::StringLiterals;

namespace ValueTypes {

namespace {
// Returned by toDateTime when stored text matches none of its formats, so such a value still shows
// a date rather than nothing.
const QDateTime ZeroDate(QDate(1899, 12, 30), QTime(0, 0));
}

// Example: " 2009 - 1-5" splits into three parts that trim to 2009, 1 and 5. Signs, letters and a
// two-digit year are refused. An impossible date such as 2009-2-30 passes the digit checks but
// QDate makes it invalid, and every failure returns a null date.
QDate parseShortDate(const QString& text) {
    // Four digits of year, one or two of month and day ("2009-1-5"), blanks around each part allowed.
    const QList<QStringView> parts = QStringView(text).split(u'-'); // views: no text copied
    if (parts.size() != 3)
        return {};
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QStringView part = parts[i].trimmed();
        const bool digits =
            std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits || part.size() < (i == 0 ? 4 : 1) || part.size() > (i == 0 ? 4 : 2))
            return {};
        values[i] = part.toInt();
    }
    return QDate(values[0], values[1], values[2]);
}

// On success, value holds what gets bound; on failure, error holds a message quoting the text as
// typed and value is left unchanged.
bool toSqlValue(ValueType type, const QString& text, QVariant& value, QString& error) {
    switch (type) {
    case ValueType::Text:
        value = text;
        return true;
    case ValueType::Integer: {
        bool ok = false;
        // Fails for numbers beyond the int range as well as for text that is not a number.
        const int number = text.trimmed().toInt(&ok);
        if (!ok) {
            error = u"“%1”不是有效的整数"_s.arg(text);
            return false;
        }
        value = number;
        return true;
    }
    case ValueType::Currency: {
        const auto money = Money::parse(text);
        if (!money) {
            error = u"“%1”不是有效的金额"_s.arg(text);
            return false;
        }
        // Bound as four-decimal text rather than a double, so the stored amount stays exact.
        value = money->toSqlText();
        return true;
    }
    case ValueType::DateTime: {
        const QDate date = parseShortDate(text);
        if (!date.isValid()) {
            error = u"“%1”不是有效的日期"_s.arg(text);
            return false;
        }
        // A typed date is stored at midnight.
        value = sqlText(date, QTime(0, 0));
        return true;
    }
    }
    // Reached only by a value outside the enumeration, and error stays unset.
    return false;
}

QVariant toSqlValue(const QDateTime& when) {
    return sqlText(when.date(), when.time());
}

// Accepts only the 19-character date-and-time layout or the 10-character date alone; the length is
// checked before any index, so text[4] and the rest never read past the end.
QDateTime parseSqlDateTime(const QString& text) {
    // Read digit by digit: the general parser costs more than the save it serves.
    const bool dateOnly = text.size() == 10;
    if ((text.size() != 19 && !dateOnly) || text[4] != u'-' || text[7] != u'-' ||
        (!dateOnly && (text[10] != u' ' || text[13] != u':' || text[16] != u':')))
        return {};
    // Returns -1 on a non-digit, which the check below turns into a null result.
    auto number = [&](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return -1;
            value = value * 10 + (text[i].unicode() - u'0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = dateOnly ? 0 : number(11, 2), minute = dateOnly ? 0 : number(14, 2);
    const int second = dateOnly ? 0 : number(17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Range checks are left to QDate and QTime, so month 13 or hour 24 gives a null result.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QString sqlText(const QDate& date, const QTime& time) {
    // The digits written directly: the calendar's general formatter costs more than the save around it.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999 || !time.isValid())
        return date.toString(ShortDateFormat) + u' ' + time.toString(LongTimeFormat);
    char16_t text[19];
    // Writes right to left and pads with zeros: month 1 written as two digits gives 01.
    auto put = [&](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, date.year(), 4);
    text[4] = u'-';
    put(5, date.month(), 2);
    text[7] = u'-';
    put(8, date.day(), 2);
    text[10] = u' ';
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    text[16] = u':';
    put(17, time.second(), 2);
    return QString(reinterpret_cast<const QChar*>(text), 19);
}

QDateTime toDateTime(const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return {};
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime();
    if (stored.typeId() == QMetaType::QDate)
        return QDateTime(stored.toDate(), QTime(0, 0));
    const QString text = stored.toString().trimmed();
    // Formats are tried in order, and the first valid match with a positive year wins.
    for (const QString& format : {SqlDateTimeFormat, u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd HH:mm:ss.zzz"_s,
                                  u"yyyy-MM-ddTHH:mm:ss.zzz"_s, ShortDateFormat}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid() && parsed.date().year() > 0) // a year before 1 has no short date form
            return parsed;
    }
    return ZeroDate;
}

QString toText(ValueType type, const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return {};
    switch (type) {
    case ValueType::Text:
        return stored.toString();
    case ValueType::Integer:
        return QString::number(stored.toLongLong());
    case ValueType::Currency: {
        std::optional<Money> money;
        // A double from the database goes through fromDouble, and any other stored form is parsed
        // as text; if neither yields an amount, the stored text is shown as it is.
        if (stored.typeId() == QMetaType::Double)
            money = Money::fromDouble(stored.toDouble());
        else
            money = Money::parse(stored.toString());
        return money ? money->toText() : stored.toString();
    }
    case ValueType::DateTime:
        // Unreadable stored text shows as the zero date, not as an empty field.
        return toDateTime(stored).toString(ShortDateFormat);
    }
    return {};
}

} // namespace ValueTypes
