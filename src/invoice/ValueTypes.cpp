#include "invoice/ValueTypes.h"

#include <algorithm>

#include "data/Database.h"
#include "invoice/Money.h"

using namespace Qt::StringLiterals;

namespace ValueTypes {

namespace {
const QDateTime ZeroDate(QDate(1899, 12, 30), QTime(0, 0));
}

QDate parseShortDate(const QString& text) {
    // Four digits of year, one or two of month and day ("2009-1-5"), blanks around each part allowed.
    const QStringList parts = text.split(u'-');
    if (parts.size() != 3)
        return {};
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString part = parts[i].trimmed();
        const bool digits =
            std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits || part.size() < (i == 0 ? 4 : 1) || part.size() > (i == 0 ? 4 : 2))
            return {};
        values[i] = part.toInt();
    }
    return QDate(values[0], values[1], values[2]);
}

bool toSqlValue(ValueType type, const QString& text, QVariant& value, QString& error) {
    switch (type) {
    case ValueType::Text:
        value = text;
        return true;
    case ValueType::Integer: {
        bool ok = false;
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
        value = money->toSqlText();
        return true;
    }
    case ValueType::DateTime: {
        const QDate date = parseShortDate(text);
        if (!date.isValid()) {
            error = u"“%1”不是有效的日期"_s.arg(text);
            return false;
        }
        value = QDateTime(date, QTime(0, 0)).toString(SqlDateTimeFormat);
        return true;
    }
    }
    return false;
}

QVariant toSqlValue(const QDateTime& when) {
    return when.toString(SqlDateTimeFormat);
}

QDateTime toDateTime(const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return {};
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime();
    if (stored.typeId() == QMetaType::QDate)
        return QDateTime(stored.toDate(), QTime(0, 0));
    const QString text = stored.toString().trimmed();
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
        if (stored.typeId() == QMetaType::Double)
            money = Money::fromDouble(stored.toDouble());
        else
            money = Money::parse(stored.toString());
        return money ? money->toText() : stored.toString();
    }
    case ValueType::DateTime:
        return toDateTime(stored).toString(ShortDateFormat);
    }
    return {};
}

} // namespace ValueTypes
