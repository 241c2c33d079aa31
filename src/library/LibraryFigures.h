#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "invoice/Kinds.h"
#include "invoice/Money.h"
#include "library/LibrarySearch.h"

class Database;

// The run-counting rule of the library: rows of one invoice follow each other and share 发票号码, and each
// carries the invoice total. Each run of consecutive rows with one number is one invoice, whose total is
// taken once, from its first row. A row without a number belongs to no invoice and does not end a run. Key is
// the type that keeps the previous number (QString, or std::string for UTF-8 bytes).
template <typename Key> class BasicInvoiceRuns {
public:
    // True when the row with this number begins an invoice, which is then counted; the caller adds the row's
    // total with addTotal().
    template <typename Number> bool begins(const Number& number) {
        if (number.size() == 0 || number == previous_)
            return false;
        previous_ = number;
        ++invoices_;
        return true;
    }
    void addTotal(Money invoiceTotal) { total_ += invoiceTotal; }
    template <typename Number> void add(const Number& number, Money invoiceTotal) {
        if (begins(number))
            addTotal(invoiceTotal);
    }
    qint64 invoices() const { return invoices_; }
    Money total() const { return total_; }

private:
    Key previous_;
    qint64 invoices_ = 0;
    Money total_;
};
using InvoiceRuns = BasicInvoiceRuns<QString>;

// The two figures of a listing, with what the paged list needs: the number of rows and the ID of every
// PageSize-th row (anchors[k] is the ID of row k * pageSize).
struct LibraryFigures {
    qint64 rows = 0;
    qint64 invoices = 0;
    Money total;
    std::vector<qint64> anchors;
    bool cancelled = false;
};

namespace Library {

// The two columns the figures are counted from.
inline const QString NumberColumn = QStringLiteral(u"发票号码");
inline const QString TotalColumn = QStringLiteral(u"金额合计");

// Called every batch of rows with the figures so far; return false to stop the pass.
using Progress = std::function<bool(const LibraryFigures& soFar)>;

// One forward-only pass over the listing's ID, 发票号码 and 金额合计. Throws DbError.
LibraryFigures countFigures(Database& db, const Kind& kind, const LibrarySearch& search, int pageSize,
                            const Progress& progress = {}, int batchRows = 16384);

// The figures of a listing as the window (and the companion) shows them.
inline QString countText(const LibraryFigures& f) {
    return QString::number(f.invoices);
}
inline QString totalText(const LibraryFigures& f) {
    return f.total.toText();
}

} // namespace Library
