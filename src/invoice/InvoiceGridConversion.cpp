/*
 * Moves an invoice's fields between the grid and an Invoice by walking the kind's columns in table
 * order. Cell columns map to one fixed cell, LineCell columns map to the same grid column in each
 * of the kind's line rows, and Header columns are skipped because the header travels beside the
 * grid. invoiceFromGrid builds a new Invoice; showInvoice writes one back using the layout of the
 * invoice's own kind.
 */
#include "invoice/InvoiceGridConversion.h"

Invoice invoiceFromGrid(const Kind& kind, const InvoiceHeader& header, const InvoiceGrid& grid) {
    Invoice invoice;
    invoice.kind = kind.id;
    invoice.header = header;
    // One line per line row, even an empty one, so line i always pairs with kind.lineRows[i] in
    // the loop below.
    invoice.lines.resize(kind.lineRows.size());
    for (const Column& column : kind.columns) {
        switch (column.source) {
        case Column::Source::Header:
            break;
        case Column::Source::Cell:
            invoice.setValue(column.name, grid.text(column.cell));
            break;
        case Column::Source::LineCell:
            // A line column's cell.row is -1; the row comes from lineRows. For example, FP01's 金额
            // at column 9 reads (9,3), (9,4) and (9,5).
            for (size_t i = 0; i < kind.lineRows.size(); ++i)
                invoice.lines[i].insert(column.name, grid.text(column.cell.col, kind.lineRows[i]));
            break;
        }
    }
    return invoice;
}

void showInvoice(const Invoice& invoice, InvoiceGrid& grid) {
    // The layout comes from the invoice's kind, so the grid must already be laid out for that
    // kind.
    const Kind& kind = kindOf(invoice.kind);
    for (const Column& column : kind.columns) {
        switch (column.source) {
        case Column::Source::Header:
            break;
        case Column::Source::Cell:
            grid.setText(column.cell, invoice.value(column.name));
            break;
        case Column::Source::LineCell:
            for (size_t i = 0; i < kind.lineRows.size(); ++i)
                grid.setText(column.cell.col, kind.lineRows[i],
                             invoice.lineValue(static_cast<int>(i), column.name));
            break;
        }
    }
}
