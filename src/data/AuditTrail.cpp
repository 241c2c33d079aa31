/*
 * Writes and reads the audit trail table. record and recordAs insert one entry stamped with the
 * current time, and do nothing when the database lacks the program's own tables. page reads
 * entries newest first, filtered and paged by id. writeCsv streams every filtered entry through
 * page into CSV, with a heading row first.
 */
#include "data/AuditTrail.h"

#include <QSqlQuery>
#include <QStringList>

#include "data/Csv.h"
#include "data/Database.h"
#include "data/NewestFirst.h"
#include "data/OwnTables.h"

using namespace Qt::StringLiterals;

namespace AuditTrail {

void record(Database& db, const QString& action, const QString& kindCode, const QString& number,
            const QString& detail) {
    // The entry carries the operator the database reports as logged in.
    recordAs(db, db.operatorName(), action, kindCode, number, detail);
}

void recordAs(Database& db, const QString& operatorName, const QString& action, const QString& kindCode,
              const QString& number, const QString& detail) {
    // No own tables means no values and nothing is run.
    if (const auto values = entryValues(db, operatorName, action, kindCode, number, detail))
        db.runKept(insertSql(), *values);
}

std::optional<QVariantList> entryValues(Database& db, const QString& operatorName, const QString& action,
                                        const QString& kindCode, const QString& number,
                                        const QString& detail) {
    if (!db.hasOwnTables())
        return std::nullopt;
    // The values follow the placeholder order of insertSql. A null operator name is stored as an
    // empty text.
    return QVariantList{QDateTime::currentDateTime().toString(SqlDateTimeFormat),
                        operatorName.isNull() ? u""_s : operatorName,
                        action,
                        kindCode,
                        number,
                        detail};
}

const QString& insertSql() {
    static const QString sql =
        u"INSERT INTO AuditTrail (at, operator_name, action, kind_code, invoice_number, detail) VALUES (?, ?, ?, ?, ?, ?)"_s;
    return sql;
}

std::vector<Entry> page(Database& db, const Filter& filter, std::optional<qint64> beforeId, int limit) {
    QStringList conditions;
    QVariantList values;
    if (filter.from.isValid()) {
        conditions << u"at >= ?"_s;
        // from and to are days: the range starts at midnight of the from day.
        values << QDateTime(filter.from, QTime(0, 0)).toString(SqlDateTimeFormat);
    }
    if (filter.to.isValid()) {
        conditions << u"at < ?"_s;
        // The end bound is midnight of the day after the to day, with "<", so all of the to day is
        // included: to = day D keeps everything before the start of D+1.
        values << QDateTime(filter.to.addDays(1), QTime(0, 0)).toString(SqlDateTimeFormat);
    }
    if (!filter.operatorName.isEmpty()) {
        conditions << u"operator_name = ?"_s;
        values << filter.operatorName;
    }
    if (!filter.action.isEmpty()) {
        conditions << u"action = ?"_s;
        values << filter.action;
    }
    if (!filter.invoiceNumber.isEmpty()) {
        conditions << u"invoice_number = ?"_s;
        values << filter.invoiceNumber;
    }
    // Keyset paging: the next page holds ids below the last one already read.
    if (beforeId) {
        conditions << u"id < ?"_s;
        values << *beforeId;
    }
    QString sql =
        u"SELECT id, at, operator_name, action, kind_code, invoice_number, detail FROM AuditTrail"_s;
    if (!conditions.isEmpty())
        sql += u" WHERE "_s + conditions.join(u" AND "_s);
    sql += u" ORDER BY id DESC LIMIT ?"_s;
    // The limit is bound last because its "?" comes last in the text.
    values << limit;
    QSqlQuery query = db.run(sql, values);
    std::vector<Entry> entries;
    while (query.next()) {
        Entry entry;
        entry.id = query.value(0).toLongLong();
        entry.at = QDateTime::fromString(query.value(1).toString(), SqlDateTimeFormat);
        entry.operatorName = query.value(2).toString();
        entry.action = query.value(3).toString();
        entry.kindCode = query.value(4).toString();
        entry.invoiceNumber = query.value(5).toString();
        entry.detail = query.value(6).toString();
        entries.push_back(std::move(entry));
    }
    return entries;
}

QStringList headings() {
    return {u"时间"_s, u"操作员"_s, u"操作"_s, u"发票种类"_s, u"发票号码"_s, u"说明"_s};
}

QStringList texts(const Entry& entry) {
    return {entry.at.toString(SqlDateTimeFormat),
            entry.operatorName,
            entry.action,
            entry.kindCode,
            entry.invoiceNumber,
            entry.detail};
}

bool writeCsv(QIODevice& out, Database& db, const Filter& filter, QString& error) {
    Csv::Writer writer(out);
    QStringList fields;
    for (const QString& heading : headings())
        fields << Csv::field(heading);
    if (!writer.writeRow(fields, error))
        return false;
    // The result is whatever NewestFirst::forEach returns; a failed row write returns false from
    // the callback, with error set by the writer.
    return NewestFirst::forEach(
        [&](std::optional<qint64> before, int limit) { return page(db, filter, before, limit); },
        [&](const Entry& entry) {
            fields.clear();
            for (const QString& text : texts(entry))
                fields << Csv::textField(text);
            return writer.writeRow(fields, error);
        });
}

QString shortValue(const QString& text) {
    constexpr int Longest = 80;
    QString shown = text;
    // Line breaks become spaces so the value shows on one line.
    shown.replace(u'\r', u' ').replace(u'\n', u' ');
    // Past 80 characters the text is cut to 80 plus "…": a 100-character text shows as 81.
    return shown.size() > Longest ? shown.left(Longest) + u"…"_s : shown;
}

} // namespace AuditTrail
