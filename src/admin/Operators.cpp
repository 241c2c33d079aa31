/*
 * Reads and writes the Admin table through Database and checks the caller's access in each write.
 * Every write hashes any new password first, then opens a transaction, changes the row, records an
 * audit entry under the caller's name, and commits only after both steps. Dates are written as
 * short-format text and read back from either a date value or text. Every read column is turned
 * into a QString or QDate, with NULL becoming empty.
 */
#include "admin/Operators.h"

#include <QSqlQuery>
#include <QVariant>

#include "data/AuditTrail.h"
#include "data/PasswordHash.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace Operators {

namespace {

// 日期 is a DATE on PostgreSQL and "yyyy-MM-dd" text on SQLite (older files may hold a date and a time).
QDate readDate(const QVariant& value) {
    // A NULL column reads as an invalid date, which the window shows as empty.
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDate || value.metaType().id() == QMetaType::QDateTime)
        return value.toDate();
    const QString text = value.toString().trimmed();
    // A stored date and time keeps only its first ten characters, the date part in the short
    // format.
    return QDate::fromString(text.left(10), ValueTypes::ShortDateFormat);
}

QVariant dateValue(const QDate& date) {
    // An invalid date is passed as an empty QString rather than as date text.
    return date.isValid() ? QVariant(date.toString(ValueTypes::ShortDateFormat)) : QVariant(QString());
}

QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

void requireAdministrator(const Access& access, const QString& what) {
    if (!access.isAdministrator)
        throw Refused(what);
}

// What the audit trail says of a change to an operator's row: the fields that changed, old and new, and
// whether a new password was set, never the password itself.
QString changeDetail(const OperatorRow& before, const OperatorRow& after, bool passwordSet) {
    QStringList changes;
    // Each changed field adds a part. If the name changes from A to B, the part is 用户名：“A” → “B”.
    // Unchanged fields add nothing, so with no change and no new password the detail reads 无改动.
    auto compare = [&](const QString& caption, const QString& old, const QString& now) {
        if (old != now)
            changes << u"%1：“%2” → “%3”"_s.arg(caption, AuditTrail::shortValue(old),
                                                AuditTrail::shortValue(now));
    };
    compare(u"用户名"_s, before.name, after.name);
    compare(u"性别"_s, before.sex, after.sex);
    compare(u"日期"_s, before.date.toString(ValueTypes::ShortDateFormat),
            after.date.toString(ValueTypes::ShortDateFormat));
    compare(u"身份证号"_s, before.idCard, after.idCard);
    compare(u"管理员"_s, before.administrator, after.administrator);
    compare(u"备注"_s, before.remark, after.remark);
    if (passwordSet)
        changes << u"密码已更改"_s;
    return changes.isEmpty() ? u"无改动"_s : changes.join(u"；"_s);
}

} // namespace

QList<OperatorRow> list(Database& db, const Access& access) {
    const QString columns = u"SELECT ID, 用户名, 性别, 日期, 身份证号, 管理员, 备注 FROM Admin"_s;
    // A non-administrator's name is bound as a parameter, so he sees only rows whose 用户名 equals it
    // exactly.
    QSqlQuery query = access.isAdministrator
                          ? db.run(columns + u" ORDER BY ID"_s)
                          : db.run(columns + u" WHERE 用户名 = ? ORDER BY ID"_s, {access.operatorName});
    QList<OperatorRow> rows;
    while (query.next()) {
        OperatorRow row;
        row.id = query.value(0).toLongLong();
        row.name = text(query.value(1));
        row.sex = text(query.value(2));
        row.date = readDate(query.value(3));
        row.idCard = text(query.value(4));
        row.administrator = text(query.value(5));
        row.remark = text(query.value(6));
        rows << row;
    }
    return rows;
}

qint64 add(Database& db, const Access& access, const OperatorRow& row, const QString& password) {
    requireAdministrator(access, u"只有管理员可以新增操作员。"_s);
    // An empty password is stored as a null QString, not as a hash.
    const QString stored = password.isEmpty() ? QString() : PasswordHash::hash(password);
    DbTransaction transaction(db);
    // The ID is given by the database (SQLite's row id, PostgreSQL's identity).
    const QVariant id = db.scalar(
        u"INSERT INTO Admin (用户名, 密码, 性别, 日期, 身份证号, 管理员, 备注) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING ID"_s,
        {row.name, stored, row.sex, dateValue(row.date), row.idCard, row.administrator, row.remark});
    // An invalid result means no ID came back. Throwing here skips the audit entry and the commit.
    if (!id.isValid())
        throw DbError(u"新增操作员失败。"_s);
    AuditTrail::recordAs(db, access.operatorName, AuditTrail::Action::OperatorAdded, {}, {},
                         u"%1（ID %2）%3"_s.arg(row.name)
                             .arg(id.toLongLong())
                             .arg(row.administrator == AdministratorFlag ? u"，管理员"_s : QString()));
    transaction.commit();
    return id.toLongLong();
}

void update(Database& db, const Access& access, const OperatorRow& row, const QString& password) {
    const QString stored = password.isEmpty() ? QString() : PasswordHash::hash(password);
    DbTransaction transaction(db);
    // The stored row is read inside the transaction. The access checks and the audit's old values
    // then come from the row that is about to be overwritten.
    QSqlQuery current =
        db.run(u"SELECT 用户名, 管理员, 性别, 日期, 身份证号, 备注 FROM Admin WHERE ID = ?"_s, {row.id});
    if (!current.next())
        throw DbError(u"该操作员已被删除。"_s);
    // The SELECT lists 管理员 second, so the indexes are rearranged to fill OperatorRow in its own
    // field order.
    OperatorRow before{row.id,
                       text(current.value(0)),
                       text(current.value(2)),
                       readDate(current.value(3)),
                       text(current.value(4)),
                       text(current.value(1)),
                       text(current.value(5))};
    const QString storedName = before.name;
    const bool storedAdministrator = before.administrator == AdministratorFlag;
    // The read query is finished before the next statements run on the same connection.
    current.finish();

    QString sql;
    // The values follow the placeholders: the five common fields, then 管理员 for an administrator,
    // then the password hash if one was typed, then the ID, then the guard values.
    QVariantList values{row.name, row.sex, dateValue(row.date), row.idCard, row.remark};
    if (access.isAdministrator) {
        sql = u"UPDATE Admin SET 用户名 = ?, 性别 = ?, 日期 = ?, 身份证号 = ?, 备注 = ?, 管理员 = ?"_s;
        values << row.administrator;
    } else {
        // Only his own row, and never an administrator's row that happens to share his name.
        if (storedName != access.operatorName || storedAdministrator)
            throw Refused(u"只能修改自己的账号。"_s);
        // Taking another operator's name would put that operator's row into his view at the next login.
        if (row.name != storedName &&
            db.scalar(u"SELECT COUNT(*) FROM Admin WHERE 用户名 = ? AND ID <> ?"_s, {row.name, row.id})
                    .toLongLong() > 0)
            throw Refused(u"此用户名已被其他操作员使用。"_s);
        sql = u"UPDATE Admin SET 用户名 = ?, 性别 = ?, 日期 = ?, 身份证号 = ?, 备注 = ?"_s;
    }
    if (!stored.isEmpty()) {
        sql += u", 密码 = ?"_s;
        values << stored;
    }
    sql += u" WHERE ID = ?"_s;
    values << row.id;
    if (!access.isAdministrator) {
        // The guard repeats the access checks in SQL, so a row that was renamed or promoted since
        // the read is not touched. IS NULL is needed because NULL <> '是' is never true in SQL.
        sql += u" AND 用户名 = ? AND (管理员 IS NULL OR 管理员 <> ?)"_s;
        values << access.operatorName << AdministratorFlag;
    }
    QSqlQuery query = db.run(sql, values);
    // An administrator matches by ID alone, so zero rows means the row is gone. For anybody else
    // it means the guard did not match.
    if (query.numRowsAffected() != 1) {
        if (access.isAdministrator)
            throw DbError(u"该操作员已被删除。"_s);
        throw Refused(u"只能修改自己的账号。"_s);
    }
    query.finish();
    OperatorRow after = row;
    if (!access.isAdministrator)
        after.administrator = before.administrator; // never written by him
    AuditTrail::recordAs(
        db, access.operatorName, AuditTrail::Action::OperatorChanged, {}, {},
        u"%1（ID %2）：%3"_s.arg(storedName).arg(row.id).arg(changeDetail(before, after, !stored.isEmpty())));
    transaction.commit();
}

void remove(Database& db, const Access& access, qint64 id) {
    requireAdministrator(access, u"只有管理员可以删除操作员。"_s);
    DbTransaction transaction(db);
    // The name is read before the delete so that the entry can still name the removed operator.
    const QVariant name = db.scalar(u"SELECT 用户名 FROM Admin WHERE ID = ?"_s, {id});
    const int removed = db.run(u"DELETE FROM Admin WHERE ID = ?"_s, {id}).numRowsAffected();
    // Deleting an ID that no longer exists writes no entry and raises no error.
    if (removed > 0)
        AuditTrail::recordAs(db, access.operatorName, AuditTrail::Action::OperatorDeleted, {}, {},
                             u"%1（ID %2）"_s.arg(text(name)).arg(id));
    transaction.commit();
}

} // namespace Operators
