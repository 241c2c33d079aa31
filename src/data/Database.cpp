#include "data/Database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include "data/OwnTables.h"
#include "data/SqliteBinding.h"

using namespace Qt::StringLiterals;

namespace {
QAtomicInt connectionCounter;
} // namespace

QString sqlErrorText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        return driver;
    if (!driver.isEmpty() && !text.contains(driver))
        text = driver + u": "_s + text;
    return text;
}

Database::Database() : name_(u"connection-%1"_s.arg(connectionCounter.fetchAndAddOrdered(1))) {}

Database::~Database() {
    close();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(name_))
        QSqlDatabase::removeDatabase(name_);
}

QString Database::resolveFile(const QString& dataSource, const QString& appDir) {
    QString file = dataSource;
    file.replace(u'\\', u'/');
    if (QFileInfo(file).isRelative())
        file = QDir(appDir).filePath(file);
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

bool Database::open(const QString& connectionString, const QString& appDir, QString& error) {
    close();
    ConnectionSpec connection;
    if (!ConnectionSpec::parse(connectionString, connection, error))
        return false;
    return open(connection, appDir, error);
}

bool Database::open(const ConnectionSpec& connection, const QString& appDir, QString& error) {
    close();
    auto fail = [&](const QString& text) {
        error = text;
        return false;
    };
    link_ = connection;

    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(name_))
        QSqlDatabase::removeDatabase(name_);
    sqliteFile_.clear();
    if (link_.provider == ConnectionSpec::Provider::SQLite) {
        sqliteFile_ = resolveFile(link_.dataSource, appDir);
        if (!QFileInfo(sqliteFile_).isFile())
            return fail(u"数据库文件不存在：%1"_s.arg(QDir::toNativeSeparators(sqliteFile_)));
        db_ = QSqlDatabase::addDatabase(u"QSQLITE"_s, name_);
        db_.setDatabaseName(sqliteFile_);
        // Another desk or a backup may hold the file for a moment: wait instead of failing at once.
        db_.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
    } else {
        db_ = QSqlDatabase::addDatabase(u"QPSQL"_s, name_);
        db_.setHostName(link_.dataSource);
        if (link_.port > 0)
            db_.setPort(link_.port);
        db_.setDatabaseName(link_.database);
        db_.setUserName(link_.user);
        db_.setPassword(link_.password);
        db_.setConnectOptions(u"connect_timeout=5"_s);
    }
    if (!db_.isValid())
        return fail(u"数据库驱动不可用：%1"_s.arg(db_.driverName()));
    if (!db_.open()) {
        const QString cause = sqlErrorText(db_.lastError());
        db_.close();
        return fail(cause.isEmpty() ? u"无法打开数据库"_s : cause);
    }
    if (link_.provider == ConnectionSpec::Provider::SQLite) {
        // A file that is not a database opens without complaint; the first read tells.
        QSqlQuery probe(db_);
        if (!probe.exec(u"SELECT count(*) FROM sqlite_master"_s)) {
            const QString cause = sqlErrorText(probe.lastError());
            db_.close();
            return fail(cause);
        }
        probe.finish(); // no statement may be open when the journal mode changes
        // The rollback-journal mode, whatever mode the file was left in: there every commit lands in the
        // file itself and changes its change counter, which is how a compaction sees what other desks
        // committed meanwhile; in write-ahead-log mode commits wait in a log beside the file.
        QSqlQuery mode(db_);
        if (!mode.exec(u"PRAGMA journal_mode = DELETE"_s) || !mode.next() ||
            mode.value(0).toString() != u"delete"_s) {
            const QString cause =
                mode.isActive()
                    ? u"数据库无法改为回滚日志模式（现为 %1），可能有其他程序以该模式打开着它"_s.arg(
                          mode.value(0).toString())
                    : sqlErrorText(mode.lastError());
            mode = QSqlQuery();
            db_.close();
            return fail(cause);
        }
    }
    // An older database gains the program's own tables and indexes. Where the user may not create tables the
    // program still works; what needs them does without.
    QString ignored;
    ownTables_ = OwnTables::addTables(*this, ignored);
    OwnTables::addIndexes(*this, ignored);
    return true;
}

ConnectionSpec Database::connectionSpec() const {
    ConnectionSpec connection = link_;
    if (connection.provider == ConnectionSpec::Provider::SQLite)
        connection.dataSource = sqliteFile_;
    return connection;
}

void Database::close() {
    ownTables_ = false;
    kept_.clear(); // a statement belongs to the connection it was prepared on
    if (db_.isOpen())
        db_.close();
}

bool Database::isOpen() const {
    return db_.isOpen();
}

sqlite3* Database::sqliteHandle() {
    if (!db_.isOpen() || !isSQLite())
        return nullptr;
    const QVariant handle = db_.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

PGconn* Database::postgresHandle() {
    if (!db_.isOpen() || link_.provider != ConnectionSpec::Provider::PostgreSQL)
        return nullptr;
    const QVariant handle = db_.driver()->handle();
    // The driver declares the pointer type by its typedef; Qt names it by the struct (older Qt by the
    // typedef).
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

QSqlQuery Database::run(const QString& sql, const QVariantList& values) {
    if (!db_.isOpen())
        throw DbError(u"数据库未连接"_s);
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (values.isEmpty()) {
        // Nothing to bind: run it directly (PostgreSQL cannot prepare statements such as CREATE DATABASE).
        if (!query.exec(sql))
            throw DbError(sqlErrorText(query.lastError()));
        return query;
    }
    if (!query.prepare(sql))
        throw DbError(sqlErrorText(query.lastError()));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DbError(sqlErrorText(query.lastError()));
    return query;
}

// A kept statement: on SQLite the library's own, bound as the driver binds (the driver's binding costs more
// than a short insert); on a server the driver's, prepared once.
struct Database::KeptStatement {
    std::unique_ptr<QSqlQuery> query;
    sqlite3_stmt* native = nullptr;
    ~KeptStatement() { sqlite3_finalize(native); }
};

void Database::runKept(const QString& sql, const QVariantList& values) {
    if (!db_.isOpen())
        throw DbError(u"数据库未连接"_s);
    std::unique_ptr<KeptStatement>& kept = kept_[sql];
    if (!kept) {
        auto statement = std::make_unique<KeptStatement>();
        if (sqlite3* handle = sqliteHandle()) {
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement->native, nullptr) !=
                SQLITE_OK) {
                kept_.erase(sql);
                throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
            }
        } else {
            statement->query = std::make_unique<QSqlQuery>(db_);
            statement->query->setForwardOnly(true);
            if (!statement->query->prepare(sql)) {
                const QSqlError error = statement->query->lastError();
                kept_.erase(sql); // prepared again next time (a server refuses it in a failed transaction)
                throw DbError(sqlErrorText(error));
            }
        }
        kept = std::move(statement);
    }
    if (sqlite3_stmt* native = kept->native) {
        if (runWithValues(native, values) != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(sqliteHandle())));
        return;
    }
    QSqlQuery& query = *kept->query;
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values[i]);
    const bool ran = query.exec();
    const QSqlError error = query.lastError();
    query.finish(); // no statement left open when the transaction ends
    if (!ran)
        throw DbError(sqlErrorText(error));
}

QVariant Database::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery query = run(sql, values);
    if (!query.next())
        return {};
    return query.value(0);
}

DbTransaction::DbTransaction(Database& db) : db_(db) {
    if (!db_.connection().transaction())
        throw DbError(sqlErrorText(db_.connection().lastError()));
}

DbTransaction::~DbTransaction() {
    if (!done_)
        db_.connection().rollback();
}

void DbTransaction::commit() {
    if (!db_.connection().commit())
        throw DbError(sqlErrorText(db_.connection().lastError()));
    done_ = true;
}
