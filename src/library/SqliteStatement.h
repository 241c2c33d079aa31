#pragma once

#include <memory>

#include "library/LibrarySearch.h"

struct sqlite3;
struct sqlite3_stmt;

// A statement on SQLite's own interface, finalized when it goes.
using SqliteStatement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Prepares statement on the connection's handle with its values bound (integers as integers, anything else
// as text), for the readers that step through rows in place. Throws DbError with SQLite's message.
SqliteStatement prepareSqlite(sqlite3* connection, const SqlStatement& statement);
