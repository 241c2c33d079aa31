#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class Database;

// What differs between SQLite and PostgreSQL for storing invoices, in one place: how a writer takes a
// kind's table for itself, and how a read keeps currency values exact.
namespace StoreDialect {

// One save or replacement: a transaction during which no other connection writes the table.
//   SQLite:     BEGIN IMMEDIATE takes the database's write lock at once (a plain BEGIN would only take it
//               at the first write, so two desks could both read the same largest ID); the connection's
//               busy timeout makes a second writer wait instead of failing.
//   PostgreSQL: BEGIN, then LOCK TABLE ... IN SHARE ROW EXCLUSIVE MODE. The mode conflicts with itself and
//               with every row change, so writers of the table queue up, while readers go on unhindered.
// Once the lock is held, the largest ID and the duplicate check see every row committed before, and no
// other desk can add a row until commit. Rolls back unless commit() is called. Throws DbError.
class TableWriteLock {
public:
    TableWriteLock(Database& db, const QString& table);
    ~TableWriteLock();
    TableWriteLock(const TableWriteLock&) = delete;
    TableWriteLock& operator=(const TableWriteLock&) = delete;
    void commit();
    // Runs a statement inside the transaction. On failure the transaction is rolled back before the
    // statement is released (PostgreSQL refuses to free a statement inside a failed transaction), then
    // DbError is thrown.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    // The same for a read whose currency values must come back exactly (see select() below).
    QSqlQuery select(const QString& sql, const QVariantList& values = {});

private:
    QSqlQuery exec(const QString& sql, const QVariantList& values, bool exact);

    Database& db_;
    bool open_ = false;
};

// Runs a read with bound values; PostgreSQL numeric columns come back as decimal text rather than as
// doubles, so stored amounts read back exactly. Throws DbError.
QSqlQuery select(Database& db, const QString& sql, const QVariantList& values);

} // namespace StoreDialect
