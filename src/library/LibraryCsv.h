#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "invoice/Kinds.h"
#include "library/LibraryFigures.h"
#include "library/LibrarySearch.h"
#include "library/ListedRows.h"

class Database;
class QIODevice;

// The listed rows as CSV, for the accountant's spreadsheet.
namespace Library {

// Writes the listed rows as CSV (UTF-8 with a byte-order mark, a header row of column names, every field
// quoted where needed, CRLF line ends) in one forward-only pass, counting the figures on the way; each
// row's cells are read once and the output goes through one reused buffer. reader: how the rows are read
// (both ways give the same bytes). Throws DbError; returns false with error set when the output cannot be
// written.
bool writeCsv(QIODevice& out, Database& db, const Kind& kind, const LibrarySearch& search,
              LibraryFigures& figures, QString& error,
              ListedRows::Reader reader = ListedRows::Reader::Fastest);
// Appends csvCell(type, text) for UTF-8 text to out.
void appendCsvCell(std::string& out, ValueType type, std::string_view text);
// One CSV field, quoted when it holds a comma, quote, line break or leading/trailing blank.
QString csvField(const QString& text);
// The CSV field of a listed cell of a column of type: a cell a spreadsheet would run as a formula (one that
// starts with "=", "+", "-", "@", a tab or a carriage return) gets a leading apostrophe so that it is shown
// as the text it is; a number in a number column (a negative amount, say) stays as it is.
QString csvCell(ValueType type, const QString& text);

} // namespace Library
