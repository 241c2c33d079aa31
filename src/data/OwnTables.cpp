#include "data/OwnTables.h"

#include "data/Database.h"

#include <QSqlDatabase>

using namespace Qt::StringLiterals;

namespace OwnTables {

namespace {

// A table with the statements that make it (the table first, then its indexes). %KEY% stands for the
// dialect's self-numbering key column type.
struct OwnTable {
    QString name;
    QStringList create;
};

// Plain ASCII names: no older program reads these tables. Times are "yyyy-MM-dd HH:mm:ss" text on both
// databases, so a range compares as text and reads back the same everywhere.
const QList<OwnTable>& ownTables() {
    static const QList<OwnTable> tables{
        // Failed logins per typed operator name (names no operator has too, so that a refusal never tells
        // whether a name exists); blocked_until is in seconds since 1970, UTC.
        {u"LoginThrottle"_s,
         {u"CREATE TABLE IF NOT EXISTS LoginThrottle (operator_name TEXT PRIMARY KEY, failures INTEGER NOT NULL, blocked_until BIGINT NOT NULL)"_s}},
        // Every voided invoice: the columns the list of voided invoices shows and searches, and rows_json,
        // every row of the invoice exactly as its kind's table held it (a JSON array of objects, column
        // name to value). A number voided, stored again and voided again has two entries.
        {VoidedInvoicesTable,
         {u"CREATE TABLE IF NOT EXISTS VoidedInvoices (id %KEY%, kind_code TEXT NOT NULL, invoice_number TEXT NOT NULL, invoice_date TEXT, customer_name TEXT, total TEXT, voided_by TEXT NOT NULL, voided_at TEXT NOT NULL, reason TEXT, rows_json TEXT NOT NULL)"_s,
          u"CREATE INDEX IF NOT EXISTS VoidedInvoices_number ON VoidedInvoices (kind_code, invoice_number)"_s,
          u"CREATE INDEX IF NOT EXISTS VoidedInvoices_date ON VoidedInvoices (kind_code, invoice_date)"_s}},
        // Who did what and when: one entry per save, replacement, void, edit in the library, login,
        // change of an operator, backup, restore and compaction. Indexed by the invoice number only (an
        // invoice's history, the question of a search by number): every index costs every save a page in
        // its commit, and the other filters (an office's few operators, days, actions) are answered by
        // reading newest first.
        {AuditTrailTable,
         {u"CREATE TABLE IF NOT EXISTS AuditTrail (id %KEY%, at TEXT NOT NULL, operator_name TEXT NOT NULL, action TEXT NOT NULL, kind_code TEXT, invoice_number TEXT, detail TEXT)"_s,
          u"CREATE INDEX IF NOT EXISTS AuditTrail_number ON AuditTrail (invoice_number, id)"_s}},
        // Packs of paper invoices received, per kind: the first and last number as written on the forms
        // (digit strings of one width, so that they compare as text); added_at as stored dates are.
        {u"InvoiceStock"_s,
         {u"CREATE TABLE IF NOT EXISTS InvoiceStock (kind TEXT NOT NULL, first_number TEXT NOT NULL, last_number TEXT NOT NULL, added_by TEXT NOT NULL, added_at TEXT NOT NULL, PRIMARY KEY (kind, first_number))"_s}},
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

// Indexes the trail had before, dropped where present (see ownTables()). Names as PostgreSQL folds them.
const QStringList RetiredIndexes{u"audittrail_at"_s, u"audittrail_operator"_s};

// The retired indexes the database holds. Names come from the database's own catalogue.
QStringList retiredIndexesPresent(Database& db) {
    QSqlQuery query = db.run(
        db.isSQLite()
            ? u"SELECT name FROM sqlite_master WHERE type = 'index' AND lower(name) IN (?, ?)"_s
            : u"SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND indexname IN (?, ?)"_s,
        {RetiredIndexes[0], RetiredIndexes[1]});
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// A name as a quoted identifier.
QString quoted(const QString& name) {
    QString text = name;
    text.replace(u'"', u"\"\""_s);
    return u'"' + text + u'"';
}

// The one place where the two databases differ for these tables: a key the database numbers itself.
QString keyType(const Database& db) {
    return db.isSQLite() ? u"INTEGER PRIMARY KEY"_s
                         : u"BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s;
}

} // namespace

QStringList names() {
    QStringList all;
    for (const OwnTable& table : ownTables())
        all << table.name;
    return all;
}

bool addTables(Database& db, QString& error) {
    // Only when one is missing: a table that exists is not touched (PostgreSQL would answer every open with
    // a notice that it skipped it).
    const QStringList present = db.connection().tables(QSql::Tables);
    QStringList missing;
    for (const OwnTable& table : ownTables())
        if (!present.contains(table.name, Qt::CaseInsensitive))
            for (const QString& statement : table.create)
                missing << QString(statement).replace(u"%KEY%"_s, keyType(db));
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
        const QStringList retired = retiredIndexesPresent(db);
        if (tables.isEmpty() && retired.isEmpty())
            return true;
        DbTransaction transaction(db);
        for (const QString& table : tables)
            db.run(u"CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)"_s.arg(quoted(table + u'_' + DateColumn),
                                                                     quoted(table), DateColumn));
        for (const QString& index : retired)
            db.run(u"DROP INDEX %1"_s.arg(quoted(index)));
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
