#pragma once

#include "invoice/EditingRules.h"
#include "invoice/Invoice.h"

// The form's totals rule (EditingRules::RecomputeInvoiceTotal) applied to an invoice: the line amounts summed
// into the total and the total in capitals. When the rule refuses (an amount that is not a number or does not
// fit the money columns, a total too large to write in capitals), the invoice is left as it was and the
// result says why.
EditingRules::TotalResult recomputeTotals(Invoice& invoice);
