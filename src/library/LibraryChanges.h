#pragma once

#include <QString>

#include "invoice/Kinds.h"

class Database;

// What the library changes in the stored rows: cells edited in place (voids go through VoidArchive).
namespace Library {

// Writes text into the column fieldName of the row whose ID is id, converted by the column's value type.
// Returns false with error set when the column cannot take the text (the row is left as it was), when the
// column is ID or unknown, or when the database refuses the update. The change is recorded in the audit
// trail with the old and the new value, in the update's transaction.
bool writeCell(Database& db, const Kind& kind, const QString& fieldName, qint64 id, const QString& text,
               QString& error);

} // namespace Library
