#pragma once

#include <QString>

#include "library/LibraryXlsx.h"

// The library window's export: the listed rows to a file, as a workbook or as CSV by the file's extension.
namespace Library {

// Writes the listed rows to path: an .xlsx name gets a workbook (writeXlsx), any other name CSV (writeCsv).
// progress is called every few thousand rows with the rows written so far; when it returns false the export
// stops, figures.cancelled is set and no file is left behind (an existing file at path stays as it was).
// Returns false with error set on failure. Throws DbError.
bool exportList(const QString& path, Database& db, const Kind& kind, const LibrarySearch& search,
                LibraryFigures& figures, QString& error, const ExportProgress& progress = {});

} // namespace Library
