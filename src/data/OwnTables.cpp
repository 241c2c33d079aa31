#include "data/OwnTables.h"

#include "data/Database.h"

#include <QSqlDatabase>

using namespace Qt::StringLiterals;

namespace OwnTables {

namespace {

struct OwnTable {
    QString name;
    QString create;
};

// Plain ASCII column names: no older program reads these tables.
const QList<OwnTable>& ownTables() {
    static const QList<OwnTable> tables{
        // Failed logins per typed operator name (names no operator has too, so that a refusal never tells
        // whether a name exists); blocked_until is in seconds since 1970, UTC.
        {u"LoginThrottle"_s,
         u"CREATE TABLE IF NOT EXISTS LoginThrottle (operator_name TEXT PRIMARY KEY, failures INTEGER NOT NULL, blocked_until BIGINT NOT NULL)"_s},
        // Packs of paper invoices received, per kind: the first and last number as written on the forms
        // (digit
        // strings of one width, so that they compare as text); added_at as stored dates are.
        {u"InvoiceStock"_s,
         u"CREATE TABLE IF NOT EXISTS InvoiceStock (kind TEXT NOT NULL, first_number TEXT NOT NULL, last_number TEXT NOT NULL, added_by TEXT NOT NULL, added_at TEXT NOT NULL, PRIMARY KEY (kind, first_number))"_s},
    };
    return tables;
}

} // namespace

bool add(Database& db, QString& error) {
    // Only when one is missing: a table that exists is not touched (PostgreSQL would answer every open with
    // a notice that it skipped it).
    const QStringList present = db.connection().tables(QSql::Tables);
    QStringList missing;
    for (const OwnTable& table : ownTables())
        if (!present.contains(table.name, Qt::CaseInsensitive))
            missing << table.create;
    if (missing.isEmpty())
        return true;
    try {
        DbTransaction transaction(db);
        for (const QString& statement : missing)
            db.run(statement);
        transaction.commit();
    } catch (const DbError& e) {
        error = e.message();
        return false;
    }
    return true;
}

} // namespace OwnTables
