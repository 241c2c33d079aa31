#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <vector>

#include "invoice/Invoice.h"
#include "invoice/InvoiceHeader.h"
#include "invoice/Kinds.h"

class Database;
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
