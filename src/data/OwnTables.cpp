#include "data/OwnTables.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace OwnTables {

QStringList createStatements() {
    // Plain ASCII column names: no older program reads these tables.
    return {
        // Failed logins per typed operator name (names no operator has too, so that a refusal never tells
        // whether a name exists); blocked_until is in seconds since 1970, UTC.
        u"CREATE TABLE IF NOT EXISTS LoginThrottle (operator_name TEXT PRIMARY KEY, failures INTEGER NOT NULL, blocked_until BIGINT NOT NULL)"_s,
    };
}

bool add(Database& db, QString& error) {
    try {
        DbTransaction transaction(db);
        for (const QString& statement : createStatements())
            db.run(statement);
        transaction.commit();
    } catch (const DbError& e) {
        error = e.message();
        return false;
    }
    return true;
}

} // namespace OwnTables
