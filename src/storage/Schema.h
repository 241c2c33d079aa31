#pragma once

#include <QString>
#include <QStringList>

class Database;

// Creates the operators table Admin and the five invoice tables, with the first administrator.
namespace Schema {

// The six tables the program needs, Admin first.
QStringList tableNames();
// The columns the schema gives table (one of tableNames()), in order; empty for any other name.
QStringList columnNames(const QString& table);
// Names of those tables that exist in the open database (compared without regard to case).
QStringList existingTables(Database& db);

// Creates every table (the six and the program's own, see OwnTables) and the first administrator in one
// transaction. Refuses (returns false with error) when any of the tables exists already; touches nothing
// then.
bool create(Database& db, const QString& adminName, const QString& adminPassword, QString& error);

// Creates a new SQLite file at path holding the schema; refuses an existing file.
bool createSQLiteFile(const QString& path, const QString& adminName, const QString& adminPassword,
                      QString& error);

} // namespace Schema
