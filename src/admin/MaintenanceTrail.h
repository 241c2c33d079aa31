#pragma once

#include <QString>

class Database;

// Backup, restore and compaction in the audit trail. They replace or copy whole files, so their entries
// cannot share a transaction with them: each is written once the work has succeeded (after a restore, into
// the restored database).
namespace MaintenanceTrail {

// Writes the entry through db, under its operator. Returns an empty text, or the reason it could not.
QString record(Database& db, const QString& action, const QString& detail);

// The companion's way, which has no connection open: opens the embedded database file of appDir under
// operatorName and writes the entry there. Returns an empty text, or the reason it could not.
QString recordInFile(const QString& appDir, const QString& operatorName, const QString& action,
                     const QString& detail);

} // namespace MaintenanceTrail
