#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Fresh databases for tests: a temporary SQLite file always, and a new database on the PostgreSQL server
// named by the environment variable TAX_TEST_PG (a connection string whose Initial Catalog is a database
// the test may connect to in order to create others; scripts/test sets it). A test that needs PostgreSQL
// fails when the variable is missing; it never skips.
namespace TestDb {

// "sqlite" and "postgresql": the providers every storage test runs on.
QStringList providers();

// Creates a fresh database for provider, with the schema and the administrator admin/admin-password when
// withSchema is true. SQLite files go under dir. Returns the connection string, or an empty string with
// error set.
QString fresh(const QString& provider, const QString& dir, QString& error, bool withSchema = true);

inline const QString AdminName = QStringLiteral("admin");
inline const QString AdminPassword = QStringLiteral("admin-password");

} // namespace TestDb

// Adds a "provider" column with one row per provider; use in a test's _data() function.
void addProviderRows();
