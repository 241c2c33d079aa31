#pragma once

#include <QString>

#include <functional>

#include "invoice/Kinds.h"
#include "library/LibraryFigures.h"
#include "library/LibrarySearch.h"

class Database;

// The listed rows as an Excel workbook (.xlsx), for the accountant.
namespace Library {

// Called every few thousand rows with the number of rows written so far; return false to cancel.
using ExportProgress = std::function<bool(qint64 rowsWritten)>;

// The most rows a worksheet takes below its header row, with the row of figures after them.
inline constexpr qint64 MaxXlsxRows = 1048576 - 2;

// Writes the listed rows to path as one worksheet: a header row of the column names, then one row per
// listed row (integers and amounts as numbers, amounts shown with two decimals, dates as dates), then a row
// with the invoice count and the total ("发票份数", count, "总共金额", total). Rows are read in one
// forward-only pass and written in the library's constant-memory mode, so a million rows take no more memory
// than ten. The workbook is written under a temporary name beside path and renamed into place when complete:
// a cancelled or failed export leaves no file behind (and an existing file at path as it was). Returns false
// with error set on failure, and with figures.cancelled set when progress asked to stop. Throws DbError.
bool writeXlsx(const QString& path, Database& db, const Kind& kind, const LibrarySearch& search,
               LibraryFigures& figures, QString& error, const ExportProgress& progress = {});

// Whether a file name asks for a workbook (ends in .xlsx, any case) rather than CSV.
bool wantsXlsx(const QString& path);

} // namespace Library
