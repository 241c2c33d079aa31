#pragma once

#include <QVariantList>

struct sqlite3_stmt;

// Binds values in order to a statement on SQLite's own interface as the Qt driver binds them: a null (or a
// null text) as null, integers as integers, a double as a real, anything else as UTF-8 text. Returns
// SQLite's result code, SQLITE_OK when every value is bound.
int bindAsDriverDoes(sqlite3_stmt* statement, const QVariantList& values);
