#pragma once

#include <QStringList>

#include "library/LibrarySearch.h"

class Database;

// The invoices a library search lists, by number, each once, in the order they were stored (the order of
// their first rows' IDs). Throws DbError.
QStringList libraryInvoiceNumbers(Database& db, const Kind& kind, const LibrarySearch& search);
