/*
 * Creates a separate database on each call. SQLite gets a new file in the given folder. PostgreSQL
 * gets a new database on the server named by TAX_TEST_PG, created through an admin connection. The
 * schema and administrator are added when asked, and either way the caller receives the connection
 * string.
 */
#include "support/TestDb.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "data/ConnectionString.h"
#include "data/Database.h"
#include "storage/Schema.h"

using namespace Qt::StringLiterals;

namespace TestDb {

namespace {
// Shared by every call in the process; fetchAndAddOrdered makes it atomic, so concurrent calls
// also get distinct numbers.
QAtomicInt counter;
}

QStringList providers() {
    return {u"sqlite"_s, u"postgresql"_s};
}

QString fresh(const QString& provider, const QString& dir, QString& error, bool withSchema) {
    const int n = counter.fetchAndAddOrdered(1);
    if (provider == u"sqlite"_s) {
        const QString file = QDir(dir).filePath(u"test-%1.db"_s.arg(n));
        // Removes a leftover file of the same name, so the new database starts from nothing.
        QFile::remove(file);
        const QString connection =
            ConnectionSpec{ConnectionSpec::Provider::SQLite, file, 0, {}, {}, {}}.toString();
        if (withSchema) {
            if (!Schema::createSQLiteFile(file, AdminName, AdminPassword, error))
                return {};
        } else {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly)) {
                error = f.errorString();
                return {};
            }
        }
        return connection;
    }
    const QString server = qEnvironmentVariable("TAX_TEST_PG");
    if (server.isEmpty()) {
        error = u"TAX_TEST_PG is not set: PostgreSQL tests need the server that scripts/test starts"_s;
        return {};
    }
    ConnectionSpec link;
    if (!ConnectionSpec::parse(server, link, error))
        return {};
    // Combines program name, process id and counter, so parallel test programs and repeated calls
    // get distinct names; hyphens become underscores to keep a plain identifier. For example,
    // tst-tool with pid 4321 on its third call gives t_tst_tool_4321_2.
    const QString name =
        u"t_%1_%2_%3"_s.arg(QCoreApplication::applicationName().toLower().replace(u'-', u'_'))
            .arg(QCoreApplication::applicationPid())
            .arg(n);
    {
        // Scoped so the admin connection closes before the new database is opened.
        Database admin;
        if (!admin.open(server, QString(), error))
            return {};
        try {
            // The name is made here from digits and the test program's name, never from input.
            admin.run(u"DROP DATABASE IF EXISTS %1"_s.arg(name));
            admin.run(u"CREATE DATABASE %1"_s.arg(name));
        } catch (const DbError& e) {
            error = e.message();
            return {};
        }
    }
    link.database = name;
    const QString connection = link.toString();
    if (withSchema) {
        Database db;
        if (!db.open(connection, QString(), error))
            return {};
        if (!Schema::create(db, AdminName, AdminPassword, error))
            return {};
    }
    return connection;
}

} // namespace TestDb

// Each row is named after its provider, so a failure report names sqlite or postgresql.
void addProviderRows() {
    QTest::addColumn<QString>("provider");
    for (const QString& provider : TestDb::providers())
        QTest::newRow(provider.toUtf8().constData()) << provider;
}
