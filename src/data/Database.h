#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <stdexcept>

#include "data/ConnectionString.h"

class QSqlError;
struct sqlite3;
typedef struct pg_conn PGconn;

// The database's own message of an error, with the driver's text in front where it adds something.
QString sqlErrorText(const QSqlError& error);

// A failed database operation. message() is the database's own text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The data module: the one connection of the process (connection) and the few operations everything else
// uses. Every value goes into a statement as a bound parameter; table and column names come only from the
// kinds table and the schema, never from input.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens connection for connectionString; a relative SQLite file is taken relative to appDir. A missing
    // SQLite file is an error (an empty database is never created); an SQLite file is put into (or kept in)
    // the rollback-journal mode, and one that cannot be is refused. On failure returns false and sets
    // error to a text that holds the cause (the database's own message where there is one).
    bool open(const QString& connectionString, const QString& appDir, QString& error);
    // The same, for a connection string already parsed.
    bool open(const ConnectionSpec& connection, const QString& appDir, QString& error);
    void close();
    bool isOpen() const;

    QSqlDatabase& connection() { return db_; }
    ConnectionSpec::Provider provider() const { return link_.provider; }
    bool isSQLite() const { return link_.provider == ConnectionSpec::Provider::SQLite; }
    // The SQLite library's own handle of the open connection (backup, fast reads); null for a server.
    sqlite3* sqliteHandle();
    // libpq's handle of the open server connection (fast reads); null for SQLite. Statements sent on it
    // must leave it as they found it: every result read.
    PGconn* postgresHandle();
    // Whether the program's own tables are there (opening adds them where the user may create tables).
    bool hasOwnTables() const { return ownTables_; }
    // The operator who works through this connection (the login's name, the companion's --operator): the
    // audit trail and the void archive record changes under it. Kept across close and open.
    const QString& operatorName() const { return operatorName_; }
    void setOperatorName(const QString& name) { operatorName_ = name; }
    // The SQLite file in use (absolute), empty for a server.
    QString sqliteFile() const { return sqliteFile_; }
    // The connection as parsed when it was opened, an SQLite file named by its absolute path: a second
    // connection to the very same database opens from it, whatever the program's directory.
    ConnectionSpec connectionSpec() const;

    // Prepares sql, binds values in order to its '?' placeholders, runs it. Throws DbError on failure.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid QVariant for an empty result.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // Runs a statement without result rows that the connection runs again and again (the audit trail's
    // entry with every change, a batch's savepoints): prepared on first use and kept while the connection is
    // open, so that on a server it costs one round trip. Throws DbError on failure.
    void runKept(const QString& sql, const QVariantList& values);

    // Resolves a SQLite file name of a connection string against the program's directory.
    static QString resolveFile(const QString& dataSource, const QString& appDir);

private:
    QString name_;
    QSqlDatabase db_;
    ConnectionSpec link_;
    QString sqliteFile_;
    bool ownTables_ = false;
    QString operatorName_;
    struct KeptStatement;
    std::map<QString, std::unique_ptr<KeptStatement>> kept_; // runKept's statements, by their text
};

// Rolls back unless commit() was called. Throws DbError when the transaction cannot start or commit.
class DbTransaction {
public:
    explicit DbTransaction(Database& db);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

// Dates travel as this text in both databases (SQLite stores it as is; PostgreSQL reads it as a timestamp),
// so range comparisons on SQLite are plain text comparisons in the right order.
inline const QString SqlDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
