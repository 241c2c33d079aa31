#include "library/LibraryFigures.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "data/Database.h"
#include "library/LibraryCells.h"
#include "library/SqliteStatement.h"

using namespace Qt::StringLiterals;

namespace Library {

namespace {

// The figures' rows read through SQLite's own interface on the connection's handle: in place, with no value
// objects made for them, and a total is read only from the first row of an invoice.
class SqliteRows {
public:
    using Runs = BasicInvoiceRuns<std::string>;

    SqliteRows(sqlite3* connection, const SqlStatement& statement)
        : connection_(connection), query_(prepareSqlite(connection, statement)) {}
    bool next() {
        const int step = sqlite3_step(query_.get());
        if (step == SQLITE_ROW)
            return true;
        if (step != SQLITE_DONE)
            fail();
        return false;
    }
    qint64 id() const { return sqlite3_column_int64(query_.get(), 0); }
    bool beginsInvoice(Runs& runs) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(query_.get(), 1));
        return bytes && runs.begins(std::string_view(bytes, size_t(sqlite3_column_bytes(query_.get(), 1))));
    }
    // The total as the driver would hand it over, so that it is read by the one rule of moneyOf().
    QVariant total() const {
        sqlite3_stmt* query = query_.get();
        switch (sqlite3_column_type(query, 2)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(query, 2)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(query, 2));
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 2)),
                                     sqlite3_column_bytes(query, 2));
        }
    }

private:
    [[noreturn]] void fail() const { throw DbError(QString::fromUtf8(sqlite3_errmsg(connection_))); }

    sqlite3* connection_;
    SqliteStatement query_;
};

// The figures' rows read through the connection's driver: any database.
class DriverRows {
public:
    using Runs = InvoiceRuns;

    DriverRows(Database& db, const SqlStatement& statement)
        : query_(db.run(statement.sql, statement.values)) {}
    bool next() {
        if (query_.next())
            return true;
        if (query_.lastError().isValid())
            throw DbError(query_.lastError().text());
        return false;
    }
    qint64 id() const { return query_.value(0).toLongLong(); }
    bool beginsInvoice(Runs& runs) const {
        const QVariant number = query_.value(1);
        return !number.isNull() && runs.begins(number.toString());
    }
    QVariant total() const { return query_.value(2); }

private:
    QSqlQuery query_;
};

// The one pass of the figures over rows, whichever way they are read.
template <typename Rows>
LibraryFigures countRows(Rows& rows, int pageSize, const Progress& progress, int batchRows) {
    LibraryFigures figures;
    typename Rows::Runs runs;
    auto takeRuns = [&] {
        figures.invoices = runs.invoices();
        figures.total = runs.total();
    };
    int untilBatch = batchRows;
    while (rows.next()) {
        if (pageSize > 0 && figures.rows % pageSize == 0)
            figures.anchors.push_back(rows.id());
        ++figures.rows;
        if (rows.beginsInvoice(runs))
            runs.addTotal(moneyOf(rows.total()).value_or(Money()));
        if (--untilBatch == 0) {
            untilBatch = batchRows;
            if (progress) {
                takeRuns();
                if (!progress(figures)) {
                    figures.cancelled = true;
                    return figures;
                }
            }
        }
    }
    takeRuns();
    return figures;
}

} // namespace

LibraryFigures countFigures(Database& db, const Kind& kind, const LibrarySearch& search, int pageSize,
                            const Progress& progress, int batchRows) {
    const SqlStatement statement = LibrarySql::figures(kind, search);
    if (db.isSQLite()) {
        if (!db.isOpen())
            throw DbError(u"数据库未连接"_s);
        if (sqlite3* connection = db.sqliteHandle()) {
            SqliteRows rows(connection, statement);
            return countRows(rows, pageSize, progress, batchRows);
        }
    }
    DriverRows rows(db, statement);
    return countRows(rows, pageSize, progress, batchRows);
}

} // namespace Library
