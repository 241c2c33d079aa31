#pragma once

#include <QString>
#include <QVariant>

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
// The text an editor starts from: like displayText, but currency in its shortest form.
QString editText(ValueType type, const QVariant& stored);

} // namespace Library
