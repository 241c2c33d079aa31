/*
 * Writes one edited cell back to its row. It finds the column among the kind's columns and
 * converts the text by the column's type. Text columns must also be GBK-encodable. Inside one
 * transaction it reads the old value and invoice number, updates the row, records an audit entry,
 * and commits. Every failure returns false with error set before the commit.
 */
#include "library/LibraryChanges.h"

#include <QDateTime>
#include <QSqlQuery>

#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/Gbk.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace Library {

bool writeCell(Database& db, const Kind& kind, const QString& fieldName, qint64 id, const QString& text,
               QString& error) {
    const Column* column = nullptr;
    // Case-insensitive; the last matching column wins, and the pointer into kind.columns stays
    // valid only while kind does.
    for (const Column& c : kind.columns)
        if (c.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            column = &c;
    if (!column) {
        error = u"“%1”列不能修改。"_s.arg(fieldName);
        return false;
    }
    QVariant value;
    QString why;
    bool ok = ValueTypes::toSqlValue(column->type, text, value, why);
    // For DateTime, text that toSqlValue rejects is tried again in SqlDateTimeFormat.
    if (!ok && column->type == ValueType::DateTime) {
        // The list shows an invoice date with its time of day; take that form back as well.
        const QDateTime when = QDateTime::fromString(text.trimmed(), SqlDateTimeFormat);
        if (when.isValid()) {
            value = when.toString(SqlDateTimeFormat);
            ok = true;
        }
    }
    if (ok && column->type == ValueType::Text && !Gbk::encodable(text)) {
        why = u"“%1”含有无法保存的字符"_s.arg(text);
        ok = false;
    }
    if (!ok) {
        error = u"“%1”列不能保存这个值：%2。该行保持原值。"_s.arg(column->name, why);
        return false;
    }
    try {
        // The old value, the update and its entry in the audit trail in one transaction.
        DbTransaction transaction(db);
        // Only a column name taken from kind.columns is spliced into the SQL; the ID is bound.
        QSqlQuery current = db.run(
            u"SELECT "_s + column->name + u", 发票号码 FROM "_s + kind.table + u" WHERE ID = ?"_s, {id});
        if (!current.next()) {
            error = u"该行已不在数据库中，未能修改。"_s;
            return false;
        }
        // The old value is read before the update so the audit entry can show both values.
        const QString before = ValueTypes::toText(column->type, current.value(0));
        const QString number = current.value(1).toString();
        // finish releases the SELECT before the UPDATE runs on the same connection.
        current.finish();
        QSqlQuery query = db.run(
            u"UPDATE "_s + kind.table + u" SET "_s + column->name + u" = ? WHERE ID = ?"_s, {value, id});
        // No affected rows means the row was deleted between the SELECT and the UPDATE.
        if (query.numRowsAffected() == 0) {
            error = u"该行已不在数据库中，未能修改。"_s;
            return false;
        }
        query.finish();
        const QString after = ValueTypes::toText(column->type, value);
        AuditTrail::record(db, AuditTrail::Action::LibraryEdit, kind.code, number,
                           u"ID %1，%2：“%3” → “%4”"_s.arg(id).arg(
                               column->name, AuditTrail::shortValue(before), AuditTrail::shortValue(after)));
        // The commit comes after the audit record, so the update and its entry are saved together.
        transaction.commit();
    } catch (const DbError& e) {
        error = u"修改失败：%1"_s.arg(e.message());
        return false;
    }
    return true;
}

} // namespace Library
