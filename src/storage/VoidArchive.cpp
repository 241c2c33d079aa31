/*
 * Moves a voided invoice's rows from its kind's table into VoidedInvoices and reads them back.
 * voidInvoice holds a TableWriteLock while it reads every row of the number and stores a summary
 * row with those rows serialized to JSON by rowsJson. It then deletes the originals, checks the
 * count and writes the audit entry before committing. page builds a filtered, keyset-paged query
 * on the archive, highest id first, and latestVoid and writeCsv both go through it.
 * archivedInvoice parses the JSON back into QSqlRecords with recordsOf and hands them to
 * InvoiceStore to rebuild the invoice.
 */
#include "storage/VoidArchive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/AuditTrail.h"
#include "data/Csv.h"
#include "data/Database.h"
#include "data/NewestFirst.h"
#include "invoice/ValueTypes.h"
#include "storage/InvoiceStore.h"
#include "storage/StoreDialect.h"

using namespace Qt::StringLiterals;

namespace VoidArchive {

namespace {

const QString NumberColumn = u"发票号码"_s;
const QString DateColumn = u"开票日期"_s;
const QString CustomerColumn = u"客户名称"_s;

// PostgreSQL folds ID to lower case; the archive keeps the table's own spelling.
QString columnName(const QString& field) {
    // Example: a PostgreSQL field named id is written as key ID, so the JSON keys are the same
    // whichever database wrote them.
    return field.compare(u"ID"_s, Qt::CaseInsensitive) == 0 ? u"ID"_s : field;
}

// A stored value as JSON: numbers stay numbers, date-times become ISO text with milliseconds, a null stays
// null; anything else is its text (PostgreSQL's exact decimals included).
QJsonValue jsonOf(const QVariant& value) {
    // Checked before the type switch. Otherwise a null integer column would be archived as 0
    // instead of JSON null.
    if (value.isNull() || !value.isValid())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonValue(value.toDouble());
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::QDateTime:
        return QJsonValue(value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QDate:
        return QJsonValue(value.toDate().toString(Qt::ISODate));
    default:
        // Strings land here, and so do the decimals that the lock's exact select delivers as text.
        // An amount read as 123.45 text is therefore archived as the string "123.45", not as a
        // rounded double.
        return QJsonValue(value.toString());
    }
}

// The inverse of jsonOf, but it does not keep types. Every JSON number comes back as a double and
// dates come back as their ISO text. A null becomes a null QVariant typed as QString, so the field
// built from it still has a type.
QVariant valueOf(const QJsonValue& json) {
    if (json.isNull() || json.isUndefined())
        return QVariant(QMetaType::fromType<QString>());
    if (json.isDouble())
        return json.toDouble();
    if (json.isBool())
        return json.toBool();
    return json.toString();
}

QString rowsJson(const std::vector<QSqlRecord>& records) {
    QJsonArray rows;
    for (const QSqlRecord& record : records) {
        QJsonObject row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(columnName(record.fieldName(i)), jsonOf(record.value(i)));
        rows.append(row);
    }
    // Compact, single-line text, since the result is stored in the rows_json column.
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

std::vector<QSqlRecord> recordsOf(const QString& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Malformed text and a document that is not an array both end in DbError, and archivedInvoice
    // passes that on.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw DbError(u"废票记录无法读取：%1"_s.arg(error.errorString()));
    std::vector<QSqlRecord> records;
    for (const QJsonValue& rowValue : document.array()) {
        // A non-object element gives an empty object and so an empty record.
        const QJsonObject row = rowValue.toObject();
        QSqlRecord record;
        for (auto it = row.begin(); it != row.end(); ++it) {
            const QVariant value = valueOf(it.value());
            // The field takes its type from the JSON value, so an integer column archived as a
            // number is a double field here.
            QSqlField field(it.key(), value.metaType());
            field.setValue(value);
            record.append(field);
        }
        records.push_back(record);
    }
    return records;
}

QString dateText(const QVariant& stored) {
    // Empty text when the stored value is no readable date, so invoice_date is then empty rather
    // than a bad timestamp.
    const QDateTime when = ValueTypes::toDateTime(stored);
    return when.isValid() ? when.toString(SqlDateTimeFormat) : QString();
}

// entryOf reads these columns by position 0 to 8, so their order must match it.
const QString ListColumns =
    u"id, kind_code, invoice_number, invoice_date, customer_name, total, voided_by, voided_at, reason"_s;

VoidedInvoice entryOf(const QSqlQuery& query) {
    VoidedInvoice voided;
    voided.id = query.value(0).toLongLong();
    voided.kindCode = query.value(1).toString();
    voided.number = query.value(2).toString();
    // Parsed with the same format dateText writes. An empty invoice_date gives an invalid
    // QDateTime, which texts() shows as an empty cell.
    voided.invoiceDate = QDateTime::fromString(query.value(3).toString(), SqlDateTimeFormat);
    voided.customerName = query.value(4).toString();
    voided.total = query.value(5).toString();
    voided.voidedBy = query.value(6).toString();
    voided.voidedAt = QDateTime::fromString(query.value(7).toString(), SqlDateTimeFormat);
    voided.reason = query.value(8).toString();
    return voided;
}

} // namespace

VoidResult voidInvoice(Database& db, const Kind& kind, const QString& number, const QString& reason) {
    VoidResult result;
    // Checked before any lock is taken, so the database is left untouched. The outcome stays
    // Failed, the struct's default.
    if (!db.hasOwnTables()) {
        result.error = u"数据库中没有废票库，且当前用户无权创建，发票未作废。"_s;
        return result;
    }
    try {
        // Taken before the read, so no other desk can add rows of this number between the copy and
        // the delete.
        StoreDialect::TableWriteLock lock(db, kind.table);
        std::vector<QSqlRecord> records;
        {
            // Read through the lock's select, so PostgreSQL decimals arrive as exact text. ORDER
            // BY ID keeps the invoice's lines in stored order for archivedInvoice.
            QSqlQuery query = lock.select(
                u"SELECT * FROM %1 WHERE %2 = ? ORDER BY ID"_s.arg(kind.table, NumberColumn), {number});
            while (query.next())
                records.push_back(query.record());
        }
        if (records.empty()) {
            // Returning here lets the lock's destructor roll back the transaction, which has made
            // no change.
            result.outcome = VoidResult::Outcome::NotStored;
            return result;
        }
        // Date, customer and total for the summary columns come from the first row only. The other
        // rows appear only inside rows_json.
        const QSqlRecord& first = records.front();
        const QString when = QDateTime::currentDateTime().toString(SqlDateTimeFormat);
        // A null operator name is stored as empty text.
        lock.run(
            u"INSERT INTO VoidedInvoices (kind_code, invoice_number, invoice_date, customer_name, total, voided_by, voided_at, reason, rows_json) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {kind.code, number, dateText(first.value(DateColumn)), first.value(CustomerColumn).toString(),
             ValueTypes::toText(ValueType::Currency, first.value(FieldName::Total)),
             db.operatorName().isNull() ? u""_s : db.operatorName(), when, reason, rowsJson(records)});
        const int deleted = lock.run(u"DELETE FROM %1 WHERE %2 = ?"_s.arg(kind.table, NumberColumn), {number})
                                .numRowsAffected();
        // Example: if three rows were archived but two deleted, the throw makes exec's caller path
        // roll back the archive insert along with the delete.
        if (deleted != static_cast<int>(records.size()))
            throw DbError(u"删除的行数（%1）与存档的行数（%2）不符"_s.arg(deleted).arg(records.size()));
        // Written before commit on the same Database. The detail is the row count, with the reason
        // appended when one was given.
        AuditTrail::record(db, AuditTrail::Action::Void, kind.code, number,
                           reason.isEmpty() ? u"%1 行"_s.arg(deleted)
                                            : u"%1 行；原因：%2"_s.arg(deleted).arg(reason));
        lock.commit();
        result.outcome = VoidResult::Outcome::Voided;
        result.rows = deleted;
    } catch (const DbError& e) {
        // Any DbError from the lock or a statement lands here after exec or the lock's destructor
        // has rolled the transaction back.
        result.outcome = VoidResult::Outcome::Failed;
        result.error = e.message();
    }
    return result;
}

std::vector<VoidedInvoice> page(Database& db, const Kind& kind, const VoidSearch& search,
                                std::optional<qint64> beforeId, int limit) {
    QString sql = u"SELECT "_s + ListColumns + u" FROM VoidedInvoices WHERE kind_code = ?"_s;
    QVariantList values{kind.code};
    if (!search.number.isEmpty()) {
        sql += u" AND invoice_number = ?"_s;
        values << search.number;
    }
    // Whole days, as the library searches: up to the midnight after the last day.
    if (search.from.isValid()) {
        sql += u" AND invoice_date >= ?"_s;
        // Example: from day D to day E gives invoice_date >= D 00:00 and invoice_date < (E+1)
        // 00:00, so every time on day E still matches.
        values << QDateTime(search.from, QTime(0, 0)).toString(SqlDateTimeFormat);
    }
    if (search.to.isValid()) {
        sql += u" AND invoice_date < ?"_s;
        values << QDateTime(search.to.addDays(1), QTime(0, 0)).toString(SqlDateTimeFormat);
    }
    // Keyset paging: the next page asks for ids below the last one shown, so voids added meanwhile
    // do not shift the pages.
    if (beforeId) {
        sql += u" AND id < ?"_s;
        values << *beforeId;
    }
    sql += u" ORDER BY id DESC LIMIT ?"_s;
    values << limit;
    QSqlQuery query = db.run(sql, values);
    std::vector<VoidedInvoice> entries;
    while (query.next())
        entries.push_back(entryOf(query));
    return entries;
}

std::optional<VoidedInvoice> latestVoid(Database& db, const Kind& kind, const QString& number) {
    // A page of one with only the number filter gives the highest id for that number, which is its
    // latest void.
    const std::vector<VoidedInvoice> found = page(db, kind, VoidSearch{number, {}, {}}, std::nullopt, 1);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::optional<Invoice> archivedInvoice(Database& db, qint64 id) {
    QSqlQuery query = db.run(u"SELECT kind_code, rows_json FROM VoidedInvoices WHERE id = ?"_s, {id});
    if (!query.next())
        return std::nullopt;
    // The kind comes from the entry itself, not from the caller, so any entry id can be opened.
    const Kind* kind = kindByCode(query.value(0).toString());
    if (!kind)
        throw DbError(u"废票记录的发票种类无效：%1"_s.arg(query.value(0).toString()));
    std::vector<QSqlRecord> records = recordsOf(query.value(1).toString());
    if (records.empty())
        throw DbError(u"废票记录中没有发票行"_s);
    // Rows beyond the kind's number of line rows are dropped before the invoice is rebuilt.
    if (records.size() > kind->lineRows.size())
        records.resize(kind->lineRows.size());
    return InvoiceStore::invoiceFromRecords(*kind, records);
}

QStringList headings() {
    return {u"发票号码"_s, u"开票日期"_s, u"客户名称"_s, u"金额合计"_s,
            u"作废人"_s,   u"作废时间"_s, u"作废原因"_s};
}

QStringList texts(const VoidedInvoice& voided) {
    return {voided.number,
            voided.invoiceDate.isValid() ? voided.invoiceDate.toString(ValueTypes::ShortDateFormat)
                                         : QString(),
            voided.customerName,
            voided.total,
            voided.voidedBy,
            voided.voidedAt.toString(SqlDateTimeFormat),
            voided.reason};
}

bool writeCsv(QIODevice& out, Database& db, const Kind& kind, const VoidSearch& search, QString& error) {
    Csv::Writer writer(out);
    QStringList fields;
    for (const QString& heading : headings())
        fields << Csv::field(heading);
    // The heading row is written even when no entry matches the search.
    if (!writer.writeRow(fields, error))
        return false;
    // NewestFirst fetches pages through page() and hands each entry to the second lambda. fields
    // is reused for each row and cleared first.
    return NewestFirst::forEach(
        [&](std::optional<qint64> before, int limit) { return page(db, kind, search, before, limit); },
        [&](const VoidedInvoice& voided) {
            fields.clear();
            const QStringList cells = texts(voided);
            for (int i = 0; i < cells.size(); ++i)
                // The total is a number (a negative one stays as it is); the rest is text.
                fields << (i == 3 ? Csv::field(cells.at(i)) : Csv::textField(cells.at(i)));
            return writer.writeRow(fields, error);
        });
}

} // namespace VoidArchive
