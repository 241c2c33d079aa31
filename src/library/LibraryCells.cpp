/*
 * Turns stored cell values of the library listing into Money, column types, and the text shown or
 * edited. displayText chooses a format by the column type that columnType reports. It uses moneyOf
 * for currency and tries the cheap text check shownDateLength before parsing a date. editText
 * differs from displayText only for currency.
 */
#include "library/LibraryCells.h"

#include <QDateTime>

#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace Library {

std::optional<Money> moneyOf(const QVariant& stored) {
    // Null or invalid gives zero money, not nullopt; only text that Money::parse rejects can give
    // nullopt.
    if (stored.isNull() || !stored.isValid())
        return Money();
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(stored.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integer types go through Money::fromYuan, doubles through fromDouble, and anything else
        // is parsed as text.
        return Money::fromYuan(stored.toLongLong());
    default:
        return Money::parse(stored.toString());
    }
}

ValueType columnType(const Kind& kind, const QString& fieldName) {
    // ID is an integer whatever the kind lists; names match case-insensitively, the first match
    // wins, and unknown names are Text.
    if (fieldName.compare(u"ID"_s, Qt::CaseInsensitive) == 0)
        return ValueType::Integer;
    for (const Column& column : kind.columns)
        if (column.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return column.type;
    return ValueType::Text;
}

QString displayText(ValueType type, const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return {};
    switch (type) {
    case ValueType::Text:
        return stored.toString();
    case ValueType::Integer: {
        bool ok = false;
        const qlonglong value = stored.toLongLong(&ok);
        // A value that does not convert to an integer is shown as stored.
        return ok ? QString::number(value) : stored.toString();
    }
    case ValueType::Currency: {
        const auto money = moneyOf(stored);
        return money ? money->toFixed2() : stored.toString();
    }
    case ValueType::DateTime: {
        if (stored.typeId() == QMetaType::QString) {
            const QString text = stored.toString();
            // A 19-character stored text at midnight shows its first 10 characters; any other time
            // shows all 19.
            if (const int shown = shownDateLength(text.utf16(), text.size()))
                return text.left(shown);
        }
        const QDateTime when = ValueTypes::toDateTime(stored);
        // A time of exactly midnight shows the date alone; any other time adds the long time
        // format.
        if (when.time() == QTime(0, 0))
            return when.toString(ValueTypes::ShortDateFormat);
        return when.toString(ValueTypes::ShortDateFormat + u' ' + ValueTypes::LongTimeFormat);
    }
    }
    return stored.toString();
}

QString editText(ValueType type, const QVariant& stored) {
    // A currency value whose text fails to parse falls through to displayText, which then shows
    // the raw text.
    if (type == ValueType::Currency && !stored.isNull()) {
        const auto money = moneyOf(stored);
        if (money)
            return money->toText();
    }
    return displayText(type, stored);
}

} // namespace Library
