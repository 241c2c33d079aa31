/*
 * Writes maintenance entries into the audit trail, either through a connection the caller already
 * holds or through a short-lived connection to the embedded SQLite file. Both report failure as
 * returned text and never let a DbError escape.
 */
#include "admin/MaintenanceTrail.h"

#include "admin/DatabaseMaintenance.h"
#include "data/AuditTrail.h"
#include "data/ConnectionString.h"
#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace MaintenanceTrail {

QString record(Database& db, const QString& action, const QString& detail) {
    // An empty result means success, so a closed connection must produce a non-empty reason.
    if (!db.isOpen())
        return u"数据库未连接"_s;
    try {
        AuditTrail::record(db, action, {}, {}, detail);
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

QString recordInFile(const QString& appDir, const QString& operatorName, const QString& action,
                     const QString& detail) {
    Database db;
    QString error;
    const ConnectionSpec file{
        ConnectionSpec::Provider::SQLite, DatabaseMaintenance::databaseFile(appDir), 0, {}, {}, {}};
    if (!db.open(file, appDir, error))
        return error;
    // The connection exists only for this call, and its operator must be set before record so that
    // the entry is written under operatorName and not under nobody.
    db.setOperatorName(operatorName);
    return record(db, action, detail);
}

} // namespace MaintenanceTrail
