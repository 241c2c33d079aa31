#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "invoice/Invoice.h"
#include "invoice/Kinds.h"

class Database;
class QIODevice;

// Voiding keeps the invoice: its rows move from the kind's table into the archive VoidedInvoices, with who
// voided it, when and why. Everything that reads the kinds' tables sees the invoice gone, as before.
namespace VoidArchive {

struct VoidResult {
    enum class Outcome {
        Voided,    // archived and deleted, committed
        NotStored, // no row of that number in the kind's table; nothing changed
        Failed,    // the archive or the database refused; nothing changed
    };
    Outcome outcome = Outcome::Failed;
    int rows = 0;  // Voided: the rows moved
    QString error; // Failed: the cause
};

// In one transaction that keeps other writers off the kind's table: copies every row numbered number, as
// stored, into the archive under the connection's operator, the present time and reason, deletes them from
// the table and records the void in the audit trail. When any step fails nothing has changed.
VoidResult voidInvoice(Database& db, const Kind& kind, const QString& number, const QString& reason);

// One voided invoice as the list shows it.
struct VoidedInvoice {
    qint64 id = 0; // the archive's own number: later voids have larger ones
    QString kindCode;
    QString number;
    QDateTime invoiceDate;
    QString customerName;
    QString total;
    QString voidedBy;
    QDateTime voidedAt;
    QString reason;
};

// What the list of voided invoices of a kind shows: all of them, or those with this number, or those made
// out within the days from .. to (an invalid date leaves that end open).
struct VoidSearch {
    QString number;
    QDate from, to;
};

// At most limit voided invoices of the kind matching search, latest void first, voided before the entry
// beforeId (from the latest when empty). Throws DbError.
std::vector<VoidedInvoice> page(Database& db, const Kind& kind, const VoidSearch& search,
                                std::optional<qint64> beforeId, int limit);

// The archived invoice of the entry id, exactly as LoadInvoice read it before the void; nothing when there
// is no such entry. Throws DbError (also when the archived rows cannot be read).
std::optional<Invoice> archivedInvoice(Database& db, qint64 id);
// The latest void of number in the kind's archive; nothing when that number was never voided.
std::optional<VoidedInvoice> latestVoid(Database& db, const Kind& kind, const QString& number);

// The headings of the list and of the CSV, and an entry's texts in that order.
QStringList headings();
QStringList texts(const VoidedInvoice& voided);

// Writes the search's voided invoices as CSV, latest first. Throws DbError; false with error set when the
// output cannot be written.
bool writeCsv(QIODevice& out, Database& db, const Kind& kind, const VoidSearch& search, QString& error);

} // namespace VoidArchive
