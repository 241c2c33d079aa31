#pragma once

#include <QString>

#include "invoice/Invoice.h"
#include "invoice/Money.h"

// The money rules of an invoice, apart from any screen: what its money columns can print, and its totals
// (the line amounts summed into 金额合计, that sum written in capitals into 金额大写). The form applies the
// same rules to its grid (EditingRules::recomputeFormTotals); storage, import and the page use these.

// Does the amount fit the kind's money columns (Kind::moneyColumns)? Only such an amount can be printed, so
// the amount cells, a save and an import take no other.
bool fitsMoneyColumns(const Kind& kind, Money amount);
// The largest amount the kind's money columns print: 999999999.99 for eleven columns.
Money largestPrintableAmount(const Kind& kind);
// Why an amount (as its text) is refused when it does not fit: names the largest amount the form can print.
QString amountBeyondMoneyColumnsText(const Kind& kind, const QString& amount);

struct TotalResult {
    bool ok = true;
    QString error; // why the totals were left as they were, as the form tells the operator
    QString cause; // the same without the form's instructions ("金额“12a”不是有效的数字")
    int line = -1; // the index, among the kind's lines, of the amount at fault; -1 for the total
};
// Sums the line amounts into the total (shortest decimal form) and writes the total in capitals. An amount
// that is not a number, an amount or a total that does not fit the money columns, or a total too large to
// write in capitals, changes nothing and says why.
TotalResult recomputeTotals(Invoice& invoice);
