#pragma once

#include <QList>
#include <QString>

#include <vector>

#include "invoice/InvoiceGrid.h"
#include "invoice/InvoiceHeader.h"
#include "invoice/Kinds.h"

class Database;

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
        NothingToStore, // no line row is to be stored; nothing written
        Duplicate,      // the number is already stored in the kind's table; nothing written
        Failed,         // a value did not convert or the database refused; nothing written
    };
    Outcome outcome = Outcome::Failed;
    QList<int> ids; // Stored: the IDs given to the rows, in grid-row order
    QString error;  // Failed: the cause (the conversion's or the database's own text)
    QString column; // Failed on a value: the column whose cell did not convert
    int line = -1;  // ... and the index of its line among the kind's line rows (-1: not a line column)
    bool idFailure = false; // Failed while reading the largest ID
    bool stored() const { return outcome == Outcome::Stored; }
};

// Sets one of the header's text fields (every field but the date, which the caller converts itself).
void setTextField(InvoiceHeader& header, HeaderField field, const QString& text);

// The grid rows that a save stores, top to bottom (the kind's line rows that pass its storage condition).
std::vector<int> rowsToStore(const Kind& kind, const InvoiceGrid& grid);

// Appends the invoice as new rows, all in one transaction: the number is stored without the blanks and
// control characters around it and must not be stored yet in the kind's table (checked inside the
// transaction, so a number another desk stored a moment ago is refused too), each row gets the next ID after
// the table's largest. Grid-cell columns are written only when their cell is not empty (an empty cell stays
// null); header columns always. An amount the kind's money columns cannot print is refused like a value that
// does not convert. Database failures come back as Outcome::Failed, never as exceptions.
SaveResult SaveInvoice(Database& db, const Kind& kind, const InvoiceHeader& header, const InvoiceGrid& grid);

// Replaces the stored invoice numbered header.number by the window's content, in one transaction: when no
// line row is to be stored or a row cannot be written, the stored invoice stays exactly as it was. The new
// rows carry the trimmed number; should that differ from header.number and be another stored invoice's,
// the outcome is Duplicate and nothing changes.
SaveResult ReplaceInvoice(Database& db, const Kind& kind, const InvoiceHeader& header,
                          const InvoiceGrid& grid);

// True when number, trimmed as a save stores it, is stored in the kind's table. Throws DbError.
bool IsStored(Database& db, const Kind& kind, const QString& number);

// Fills header and the laid-out grid from the stored invoice numbered number: the header and the
// invoice-level cells from its first row, its rows in ID order into the kind's line rows (whose line cells
// are emptied first; rows beyond the line rows are ignored). A null value reads as an empty cell (an invalid
// header date), so storing the grid again writes null again. header.party is left alone for a kind that
// stores no counter-party. Returns false, touching nothing, when the number is not stored; throws DbError on
// a database failure (the grid and header are then untouched too). linesFilled, when given, receives the
// number of line rows filled.
bool LoadInvoice(Database& db, const Kind& kind, const QString& number, InvoiceHeader& header,
                 InvoiceGrid& grid, int* linesFilled = nullptr);

} // namespace InvoiceStore
