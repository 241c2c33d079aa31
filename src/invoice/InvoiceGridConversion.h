#pragma once

#include "invoice/Invoice.h"
#include "invoice/InvoiceGrid.h"
#include "invoice/InvoiceHeader.h"
#include "invoice/Kinds.h"

// The one place that knows which grid cell holds which field: it reads an Invoice off the form's grid and
// writes one into it, by the cells of the kinds table. A field's cell may be covered by a merged area; the
// grid reads and writes the area's base.

// The invoice the grid shows for the kind, with the given header: every invoice-level field and total from
// its cell, one line per line row of the kind (an empty line row gives a line of empty fields).
Invoice invoiceFromGrid(const Kind& kind, const InvoiceHeader& header, const InvoiceGrid& grid);

// Writes the invoice's fields into their cells of the grid laid out for its kind: every invoice-level field
// and total, then the lines into the line rows in order, the line rows beyond the invoice's lines emptied.
// The header is not in the grid; nothing else of the grid changes.
void showInvoice(const Invoice& invoice, InvoiceGrid& grid);
