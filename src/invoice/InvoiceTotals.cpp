#include "invoice/InvoiceTotals.h"

#include "invoice/InvoiceGridConversion.h"
#include "invoice/Layouts.h"

EditingRules::TotalResult recomputeTotals(Invoice& invoice) {
    // The rule reads and writes the form's cells: the invoice goes through a grid laid out for its kind, so
    // the rule is written once, for the form.
    const Kind& kind = kindOf(invoice.kind);
    InvoiceGrid grid;
    Layouts::apply(kind.id, grid);
    showInvoice(invoice, grid);
    const EditingRules::TotalResult result = EditingRules::RecomputeInvoiceTotal(kind, grid);
    if (result.ok) {
        const Invoice computed = invoiceFromGrid(kind, invoice.header, grid);
        invoice.total = computed.total;
        invoice.capitals = computed.capitals;
    }
    return result;
}
