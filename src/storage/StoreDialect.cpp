/*
 * Keeps the SQLite and PostgreSQL differences behind one write transaction type and one read
 * helper. TableWriteLock begins the transaction and, on PostgreSQL, locks the table. Every later
 * statement goes through exec(). The destructor rolls back unless commit() or a failure has
 * already cleared open_. The free select() runs a single read on the connection outside any lock,
 * with the same exact-decimal setting.
 */
#include "storage/StoreDialect.h"

#include <QSqlError>

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace StoreDialect {

namespace {
// The result is not checked, so a rollback that fails adds no second error to the one already
// being reported.
void rollback(Database& db) {
    QSqlQuery query(db.connection());
    query.exec(u"ROLLBACK"_s);
}
} // namespace

TableWriteLock::TableWriteLock(Database& db, const QString& table) : db_(db) {
    db_.run(db_.isSQLite() ? u"BEGIN IMMEDIATE"_s : u"BEGIN"_s);
    // Set only after BEGIN succeeded. If BEGIN throws, the object is never constructed and no
    // rollback is attempted.
    open_ = true;
    if (!db_.isSQLite()) {
        try {
            // The table name comes from the kinds table, never from input.
            db_.run(u"LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE"_s.arg(table));
        } catch (...) {
            // A constructor that throws never reaches the destructor, so the transaction begun
            // above must be rolled back here before rethrowing.
            rollback(db_);
            open_ = false;
            throw;
        }
    }
}

TableWriteLock::~TableWriteLock() {
    if (open_)
        rollback(db_);
}

QSqlQuery TableWriteLock::run(const QString& sql, const QVariantList& values) {
    return exec(sql, values, false);
}

QSqlQuery TableWriteLock::select(const QString& sql, const QVariantList& values) {
    return exec(sql, values, true);
}

QSqlQuery TableWriteLock::exec(const QString& sql, const QVariantList& values, bool exact) {
    QSqlQuery query(db_.connection());
    query.setForwardOnly(true);
    // Only select() asks for exact numerics; run() keeps the driver's default conversion.
    if (exact && !db_.isSQLite())
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok) {
        const QString error = sqlErrorText(query.lastError());
        // Cleared before throwing, so the destructor does not roll back a second time.
        if (open_)
            rollback(db_);
        open_ = false;
        throw DbError(error);
    }
    return query;
}

void TableWriteLock::commit() {
    db_.run(u"COMMIT"_s);
    // If COMMIT throws, open_ stays true and the destructor still rolls back.
    open_ = false;
}

QSqlQuery select(Database& db, const QString& sql, const QVariantList& values) {
    if (!db.isOpen())
        throw DbError(u"数据库未连接"_s);
    QSqlQuery query(db.connection());
    query.setForwardOnly(true);
    if (!db.isSQLite())
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(sql))
        throw DbError(sqlErrorText(query.lastError()));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DbError(sqlErrorText(query.lastError()));
    return query;
}

} // namespace StoreDialect
