#pragma once

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "invoice/Invoice.h"
#include "invoice/InvoiceHeader.h"
#include "invoice/Kinds.h"

class Database;
namespace StoreDialect {
class TableWriteLock;
}
class QSqlRecord;

// Saving, finding and replacing invoices in the table of their kind. An invoice is one row per stored line;
// every row carries the whole header, and the rows of one invoice share the invoice number.
namespace InvoiceStore {

// The texts the storage routines report with.
namespace Text {
inline const QString Saved = QStringLiteral(u"保存成功!");
inline const QString SaveError = QStringLiteral(u"保存错误！");
inline const QString Updated = QStringLiteral(u"更新成功！  ");
inline const QString AlreadyStored = QStringLiteral(u"对不起,数据库中已存在此发票！");
inline const QString NotFound = QStringLiteral(u"数据库中无此发票！  ");
inline const QString LargestIdFailed = QStringLiteral(u"获取数据库最大ID值失败！");
inline const QString OldInvoiceKept = QStringLiteral(u"原发票未作任何改动。");
} // namespace Text

// Facts of the storage routines per kind that the kinds table does not hold.
struct StorageFacts {
    QString emptyInvoiceMessage; // shown when no line row is to be stored
};
const StorageFacts& storageFacts(InvoiceKind kind);

struct SaveResult {
    enum class Outcome {
        Stored,         // every row written and committed
        NothingToStore, // no line is to be stored; nothing written
        Duplicate,      // the number is already stored in the kind's table; nothing written
        Failed,         // a value did not convert or the database refused; nothing written
    };
    Outcome outcome = Outcome::Failed;
    QList<int> ids;         // Stored: the IDs given to the rows, in line order
    QString error;          // Failed: the cause (the conversion's or the database's own text)
    QString column;         // Failed on a value: the field (column) whose value did not convert
    int line = -1;          // ... and the index of its line (-1: not a line field)
    bool idFailure = false; // Failed while reading the largest ID
    bool stored() const { return outcome == Outcome::Stored; }
};

// Sets one of the header's text fields (every field but the date, which the caller converts itself).
void setTextField(InvoiceHeader& header, HeaderField field, const QString& text);

// The lines that a save stores, by index, in order: for FilledLines each line whose first field is not
// empty, for AllLinesIfHeader every line of the kind (those the invoice lacks as empty lines) provided every
// required field is not empty.
std::vector<int> linesToStore(const Invoice& invoice);

// Appends the invoice as new rows of its kind's table, all in one transaction: the number is stored without
// the blanks and control characters around it and must not be stored yet in the table (checked inside the
// transaction, so a number another desk stored a moment ago is refused too), each row gets the next ID after
// the table's largest. Invoice-level and line fields are written only when not empty (an empty value stays
// null); header columns always. An amount the kind's money columns cannot print is refused like a value that
// does not convert. Database failures come back as Outcome::Failed, never as exceptions.
SaveResult SaveInvoice(Database& db, const Invoice& invoice);

// Replaces the stored invoice numbered invoice.header.number by the invoice, in one transaction: when no line
// is to be stored or a row cannot be written, the stored invoice stays exactly as it was. The new rows carry
// the trimmed number; should that differ from header.number and be another stored invoice's, the outcome is
// Duplicate and nothing changes.
SaveResult ReplaceInvoice(Database& db, const Invoice& invoice);

class KindWriter;

// Many invoices saved in few transactions, for a bulk import. The invoices of one kind go into one
// transaction that holds the table's write lock as a save does (so the duplicate check and the IDs see
// every other desk's rows), each invoice within a savepoint of its own: a refused invoice (a duplicate, a
// value the database refuses) leaves nothing and the others go on. Statements are prepared once per batch.
// An invoice saved here is stored once commit() has succeeded.
class SaveBatch {
public:
    // Invoices one transaction holds at most, so that other desks are not kept waiting for long.
    static constexpr int DefaultMaxInvoices = 500;

    explicit SaveBatch(Database& db, int maxInvoices = DefaultMaxInvoices);
    ~SaveBatch(); // rolls back what is not committed
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // Whether an invoice of the kind may join the open transaction: none is open, or it holds invoices of
    // the same kind and fewer than maxInvoices of them. Commit first when not.
    bool accepts(InvoiceKind kind) const;
    // Saves as SaveInvoice does, in the open transaction (one is opened when none is). A refusal comes back
    // as its outcome. Throws DbError when the transaction itself is lost: the invoices saved since the last
    // commit are then not stored.
    SaveResult save(const Invoice& invoice);
    // Commits the open transaction (nothing to do when none is). Throws DbError: the invoices saved since
    // the last commit are then not stored.
    void commit();
    // Invoices saved since the last commit.
    int pending() const { return pending_; }

private:
    void abandon();
    // Sets, releases or rolls back to the invoice's savepoint (fixed statements). Throws DbError.
    void savepoint(const char* sql);

    Database& db_;
    int maxInvoices_;
    std::map<InvoiceKind, std::unique_ptr<KindWriter>> writers_; // kept from one transaction to the next
    std::unique_ptr<StoreDialect::TableWriteLock> lock_;         // the open transaction, released first
    InvoiceKind kind_ = InvoiceKind::Rental;
    std::optional<int> largestId_;
    int pending_ = 0;
    // The last stored invoice's savepoint is still set: released together with setting the next one (or by
    // the commit), one round trip to a server fewer per invoice.
    bool savepointSet_ = false;
};

// True when number, trimmed as a save stores it, is stored in the kind's table. Throws DbError.
bool IsStored(Database& db, const Kind& kind, const QString& number);

// The stored invoice numbered number: the header and the invoice-level fields from its first row, one line
// per row in ID order (rows beyond the kind's line count are ignored). A null value reads as an empty text
// (an invalid header date), so storing the invoice again writes null again; the counter-party is empty for a
// kind that stores none. Nothing when the number is not stored; throws DbError on a database failure.
std::optional<Invoice> LoadInvoice(Database& db, const Kind& kind, const QString& number);
// The invoice that rows of the kind's table make, as LoadInvoice reads it (rows in ID order, at least one).
// Throws DbError when a column of the kind is missing from the rows.
Invoice invoiceFromRecords(const Kind& kind, const std::vector<QSqlRecord>& records);

} // namespace InvoiceStore
