#include "library/LibraryChanges.h"

#include <QDateTime>
#include <QSqlQuery>

#include "data/Database.h"
#include "data/Gbk.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace Library {

int voidInvoice(Database& db, const Kind& kind, const QString& number) {
    DbTransaction transaction(db);
    QSqlQuery query = db.run(u"DELETE FROM "_s + kind.table + u" WHERE 发票号码 = ?"_s, {number});
    const int removed = query.numRowsAffected();
    transaction.commit();
    return removed;
}

bool writeCell(Database& db, const Kind& kind, const QString& fieldName, qint64 id, const QString& text,
               QString& error) {
    const Column* column = nullptr;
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
        QSqlQuery query = db.run(
            u"UPDATE "_s + kind.table + u" SET "_s + column->name + u" = ? WHERE ID = ?"_s, {value, id});
        if (query.numRowsAffected() == 0) {
            error = u"该行已不在数据库中，未能修改。"_s;
            return false;
        }
    } catch (const DbError& e) {
        error = u"修改失败：%1"_s.arg(e.message());
        return false;
    }
    return true;
}

} // namespace Library
