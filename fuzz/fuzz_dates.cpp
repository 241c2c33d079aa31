// Dates: a date cell's text as typed (the editing rules' normalising), as stored (the date-time columns'
// conversions) and as read back from the database. Input: the text (UTF-8). Run in the office's time zone.
//  - Normalising gives yyyy-MM-dd of a real date, and normalising that again changes nothing.
//  - A cell text is a date for the editor exactly when it is one for the storage, and the same date.
//  - A date that is stored reads back as the same date, and the text it reads back as is stored again as
//    the same value.
//  - Any stored text reads back as a date that can be stored again.
#include "FuzzCheck.h"

#include "data/Database.h"
#include "invoice/EditingRules.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Asia/Shanghai", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const QString shown = fuzzShow(text);

    QString normalised;
    const auto outcome = EditingRules::normaliseDate(text, normalised);
    const QDate parsed = ValueTypes::parseShortDate(text);
    if (outcome == EditingRules::DateCheck::Outcome::Normalised) {
        const QDate date = QDate::fromString(normalised, ValueTypes::ShortDateFormat);
        FUZZ_CHECK(date.isValid() && date.toString(ValueTypes::ShortDateFormat) == normalised,
                   shown + u" -> "_s + normalised);
        QString again;
        FUZZ_CHECK(EditingRules::normaliseDate(normalised, again) == outcome && again == normalised,
                   shown + u" -> "_s + normalised + u" -> "_s + again);
        FUZZ_CHECK(parsed == date, shown + u" -> "_s + normalised + u" / "_s + parsed.toString(Qt::ISODate));
    } else {
        FUZZ_CHECK(normalised.isEmpty(), shown);
        FUZZ_CHECK(!parsed.isValid(),
                   shown + u" is a date only for the storage: "_s + parsed.toString(Qt::ISODate));
    }

    QVariant stored;
    QString error;
    if (ValueTypes::toSqlValue(ValueType::DateTime, text, stored, error)) {
        FUZZ_CHECK(parsed.isValid(), shown);
        FUZZ_CHECK(ValueTypes::toDateTime(stored) == QDateTime(parsed, QTime(0, 0)),
                   shown + u" -> "_s + stored.toString() + u" -> "_s +
                       ValueTypes::toDateTime(stored).toString());
        const QString back = ValueTypes::toText(ValueType::DateTime, stored);
        FUZZ_CHECK(back == parsed.toString(ValueTypes::ShortDateFormat), shown + u" -> "_s + back);
        QVariant again;
        FUZZ_CHECK(ValueTypes::toSqlValue(ValueType::DateTime, back, again, error) && again == stored,
                   shown + u" -> "_s + back + u" -> "_s + again.toString());
    } else {
        FUZZ_CHECK(!parsed.isValid() && !error.isEmpty(), shown);
    }

    // Whatever a date-time column holds reads back as a date that Save can store again.
    const QString fromDatabase = ValueTypes::toText(ValueType::DateTime, QVariant(text));
    QVariant restored;
    FUZZ_CHECK(ValueTypes::toSqlValue(ValueType::DateTime, fromDatabase, restored, error),
               shown + u" -> "_s + fuzzShow(fromDatabase));
    return 0;
}
