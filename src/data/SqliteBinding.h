#pragma once

#include <QVariantList>

struct sqlite3_stmt;

// Runs a statement on SQLite's own interface with values bound in order as the Qt driver binds them (a null
// or a null text as null, integers as integers, a double as a real, anything else as UTF-8 text), then
// leaves it reset and unbound for the next run. Returns SQLite's result code: SQLITE_DONE when it ran.
int runWithValues(sqlite3_stmt* statement, const QVariantList& values);
