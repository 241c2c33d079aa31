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

// The invoice date, by which the library searches a range of days. Every table that has the column (the
// invoice tables) gets an index led by it, so that such a search reads only the matching rows.
const QString DateColumn = u"开票日期"_s;

// The tables with the date column and no index led by it. Names come from the database's own catalogue.
QStringList tablesLackingDateIndex(Database& db) {
    const QString sql =
        db.isSQLite()
            ? u"SELECT m.name FROM sqlite_master AS m WHERE m.type = 'table'"
              " AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) AS c WHERE c.name = ?)"
              " AND NOT EXISTS (SELECT 1 FROM pragma_index_list(m.name) AS l, pragma_index_info(l.name) AS i"
              " WHERE i.seqno = 0 AND i.name = ?)"_s
            : u"SELECT c.relname FROM pg_class AS c JOIN pg_attribute AS a ON a.attrelid = c.oid"
              " WHERE c.relkind = 'r' AND a.attname = ? AND NOT a.attisdropped"
              " AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())"
              " AND NOT EXISTS (SELECT 1 FROM pg_index AS i WHERE i.indrelid = c.oid AND i.indkey[0] = a.attnum)"_s;
    QSqlQuery query = db.isSQLite() ? db.run(sql, {DateColumn, DateColumn}) : db.run(sql, {DateColumn});
    QStringList tables;
    while (query.next())
        tables << query.value(0).toString();
    return tables;
}

// A name as a quoted identifier.
QString quoted(const QString& name) {
    QString text = name;
    text.replace(u'"', u"\"\""_s);
    return u'"' + text + u'"';
}

} // namespace

bool addTables(Database& db, QString& error) {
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

bool addIndexes(Database& db, QString& error) {
    try {
        const QStringList tables = tablesLackingDateIndex(db);
        if (tables.isEmpty())
            return true;
        DbTransaction transaction(db);
        for (const QString& table : tables)
            db.run(u"CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)"_s.arg(quoted(table + u'_' + DateColumn),
                                                                     quoted(table), DateColumn));
        transaction.commit();
    } catch (const DbError& e) {
        error = e.message();
        return false;
    }
    return true;
}

bool add(Database& db, QString& error) {
    return addTables(db, error) && addIndexes(db, error);
}

} // namespace OwnTables
