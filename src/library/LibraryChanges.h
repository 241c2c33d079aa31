#pragma once

#include <QString>

#include "invoice/Kinds.h"

class Database;

// What the library changes in the stored rows: it voids whole invoices and writes cells edited in place.
namespace Library {

// Deletes every row of the invoice numbered number (the whole invoice) in one transaction; returns the number
// of rows deleted. Throws DbError.
int voidInvoice(Database& db, const Kind& kind, const QString& number);

// Writes text into the column fieldName of the row whose ID is id, converted by the column's value type.
// Returns false with error set when the column cannot take the text (the row is left as it was), when the
// column is ID or unknown, or when the database refuses the update.
bool writeCell(Database& db, const Kind& kind, const QString& fieldName, qint64 id, const QString& text,
               QString& error);

} // namespace Library
