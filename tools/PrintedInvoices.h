#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "invoice/Invoice.h"

// What the print and render commands share (defined in cmd_print.cpp).
namespace PrintedInvoices {

// The kind named by code (FP01) or table name; nullptr when none.
const Kind* kindNamed(const QString& name);

// Takes --printer NAME and --values-only from args. false with error set on a --printer without its name.
bool takePrinterOptions(QStringList& args, QString& printer, std::optional<bool>& valuesOnly, QString& error);

// Loads the invoices of kind by number from the connection's database, in the order given. false with error
// set when the database cannot be opened or an invoice is not stored.
bool load(const QString& connection, const QString& dir, const Kind& kind, const QStringList& numbers,
          std::vector<Invoice>& invoices, QString& error);

} // namespace PrintedInvoices
