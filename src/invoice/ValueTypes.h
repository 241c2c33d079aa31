#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "invoice/Kinds.h"

// Conversions between a cell's (or header box's) text and a column's value, one rule per value type.
namespace ValueTypes {

// The fixed date formats of the program (its "short date" and "long time").
inline const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString LongTimeFormat = QStringLiteral("HH:mm:ss");

// The value to bind for text of a column of the given type: a QString for text, an int for integer,
// a four-decimal text for currency, a "yyyy-MM-dd HH:mm:ss" text for date-time. Returns false and sets
// error when the text cannot be taken ("12.5" for an integer column, say).
bool toSqlValue(ValueType type, const QString& text, QVariant& value, QString& error);
// The same for a date-time from the date editor.
QVariant toSqlValue(const QDateTime& when);
// The stored text of a date and time ("yyyy-MM-dd HH:mm:ss"), written from the two as they are: no time
// zone is asked (a local date-time object asks the system's zone rules each time it is formatted).
QString sqlText(const QDate& date, const QTime& time);
// A date-time in the stored form "yyyy-MM-dd HH:mm:ss", or a date "yyyy-MM-dd" at midnight, as
// QDateTime::fromString and QDate::fromString read such texts; invalid for any other text.
QDateTime parseSqlDateTime(const QString& text);

// The text a stored value reads back as. A null (a cell that was empty when it was stored) reads back as an
// empty text whatever the type, so it is shown, printed and exported as nothing and stored again as null; a
// stored 0 reads "0".
QString toText(ValueType type, const QVariant& stored);

// A stored date-time (QDateTime from PostgreSQL, text from SQLite); a null gives an invalid date-time.
QDateTime toDateTime(const QVariant& stored);
// Parses a date cell's text in the short date format: four digits of year, one or two of month and day
// ("2009-1-5"), blanks around each part. Invalid for any other text (a sign, more digits, more characters)
// and for a day the calendar does not have. The date cells' editor takes the same texts.
QDate parseShortDate(const QString& text);

} // namespace ValueTypes
