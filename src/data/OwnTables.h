#pragma once

#include <QString>
#include <QStringList>

class Database;

// The program's own tables beside the six of the invoice desk (login throttling, voided invoices, the audit
// trail ...) and its own indexes (the invoice date). They are created with the six and added to an older
// database when it is opened.
namespace OwnTables {

inline const QString VoidedInvoicesTable = QStringLiteral("VoidedInvoices");
inline const QString AuditTrailTable = QStringLiteral("AuditTrail");

// The names of the program's own tables.
QStringList names();

// Creates the missing tables in one transaction. False with error when the database refuses (a user without
// the right to create tables); the database is then left as it was.
bool addTables(Database& db, QString& error);
// Creates the missing indexes (on the invoice date of each invoice table) and drops the trail's indexes of
// before, in one transaction; false with error when the database refuses.
bool addIndexes(Database& db, QString& error);
// Both.
bool add(Database& db, QString& error);

} // namespace OwnTables
