#include "library/ListedRows.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUtf8StringView>

#include <sqlite3.h>

#include "data/Database.h"
#include "library/LibraryCells.h"
#include "library/SqliteStatement.h"

using namespace Qt::StringLiterals;

namespace Library {

// A source fills the row buffers of its ListedRows, cell by cell, through the helpers below.
class ListedRows::Source {
public:
    explicit Source(ListedRows& rows) : rows_(rows) {}
    virtual ~Source() = default;
    virtual bool next() = 0;

protected:
    ListedRows& rows_;
    void setColumns(const QStringList& fieldNames, const Kind& kind) {
        for (const QString& field : fieldNames) {
            // PostgreSQL folds ID to lower case; the list keeps the table's own spelling.
            const QString name = field.compare(u"ID"_s, Qt::CaseInsensitive) == 0 ? u"ID"_s : field;
            rows_.names_ << name;
            rows_.types_.push_back(columnType(kind, name));
        }
        rows_.starts_.assign(rows_.names_.size() + 1, 0);
        rows_.nulls_.assign(rows_.names_.size(), 0);
        rows_.amounts_.assign(rows_.names_.size(), std::nullopt);
    }
    ValueType type(int column) const { return rows_.types_[static_cast<size_t>(column)]; }
    void beginRow() { rows_.bytes_.clear(); }
    std::string& bytes() { return rows_.bytes_; }
    // The cell just appended to bytes() ends here.
    void endCell(int column, bool null, std::optional<Money> amount) {
        const size_t c = static_cast<size_t>(column);
        rows_.nulls_[c] = null ? 1 : 0;
        rows_.amounts_[c] = amount;
        rows_.starts_[c + 1] = rows_.bytes_.size();
    }
    // A cell from the driver's value, shown by displayText.
    void addValue(int column, const QVariant& value) {
        const ValueType t = type(column);
        const bool null = value.isNull() || !value.isValid();
        if (!null) {
            const QByteArray text = displayText(t, value).toUtf8();
            rows_.bytes_.append(text.constData(), static_cast<size_t>(text.size()));
        }
        endCell(column, null, t == ValueType::Currency ? moneyOf(value) : std::nullopt);
    }
};

namespace {

// Rows read through SQLite's own interface on the connection's handle. A cell in its column's usual form
// is copied from SQLite's buffer as it stands (texts, integers, dates in the stored form) or formatted
// directly (amounts); any other cell becomes the value the driver would have made of it.
class SqliteSource : public ListedRows::Source {
public:
    SqliteSource(ListedRows& rows, sqlite3* connection, const Kind& kind, const SqlStatement& statement)
        : Source(rows), connection_(connection), query_(prepareSqlite(connection, statement)) {
        QStringList fields;
        for (int i = 0; i < sqlite3_column_count(query_.get()); ++i)
            fields << QString::fromUtf8(sqlite3_column_name(query_.get(), i));
        setColumns(fields, kind);
    }

    bool next() override {
        sqlite3_stmt* query = query_.get();
        const int step = sqlite3_step(query);
        if (step == SQLITE_DONE)
            return false;
        if (step != SQLITE_ROW)
            fail();
        beginRow();
        const int columns = sqlite3_column_count(query);
        for (int i = 0; i < columns; ++i)
            if (!addPlain(i))
                addValue(i, driverValue(i));
        return true;
    }

private:
    // The cell in its usual form; false (nothing added) when it is in another.
    bool addPlain(int column) {
        sqlite3_stmt* query = query_.get();
        const int storage = sqlite3_column_type(query, column);
        if (storage == SQLITE_NULL) {
            endCell(column, true,
                    type(column) == ValueType::Currency ? std::optional(Money()) : std::nullopt);
            return true;
        }
        switch (type(column)) {
        case ValueType::Text:
        case ValueType::Integer: {
            // An integer reads as its decimal digits either way; a text only in a text column.
            if (storage != SQLITE_INTEGER && (storage != SQLITE_TEXT || type(column) != ValueType::Text))
                return false;
            const std::string_view text = columnText(column);
            if (storage == SQLITE_TEXT && !QUtf8StringView(text.data(), qsizetype(text.size())).isValidUtf8())
                return false;
            bytes().append(text);
            endCell(column, false, std::nullopt);
            return true;
        }
        case ValueType::Currency: {
            std::optional<Money> money;
            if (storage == SQLITE_FLOAT)
                money = Money::fromDouble(sqlite3_column_double(query, column));
            else if (storage == SQLITE_INTEGER)
                money = Money::fromYuan(sqlite3_column_int64(query, column));
            if (!money)
                return false;
            bytes() += money->toFixed2Ascii();
            endCell(column, false, money);
            return true;
        }
        case ValueType::DateTime: {
            if (storage != SQLITE_TEXT)
                return false;
            const std::string_view text = columnText(column);
            const int shown = shownDateLength(text.data(), qsizetype(text.size()));
            if (shown == 0)
                return false;
            bytes().append(text.substr(0, static_cast<size_t>(shown)));
            endCell(column, false, std::nullopt);
            return true;
        }
        }
        return false;
    }

    std::string_view columnText(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query_.get(), column));
        return text ? std::string_view(text, size_t(sqlite3_column_bytes(query_.get(), column)))
                    : std::string_view();
    }

    // The value Qt's SQLite driver makes of a cell.
    QVariant driverValue(int column) const {
        sqlite3_stmt* query = query_.get();
        switch (sqlite3_column_type(query, column)) {
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(query, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(query, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(query, column)),
                              sqlite3_column_bytes(query, column));
        default:
            return QString(static_cast<const QChar*>(sqlite3_column_text16(query, column)),
                           sqlite3_column_bytes16(query, column) / qsizetype(sizeof(QChar)));
        }
    }

    [[noreturn]] void fail() const { throw DbError(QString::fromUtf8(sqlite3_errmsg(connection_))); }

    sqlite3* connection_;
    SqliteStatement query_;
};

// Rows read through the connection's driver.
class DriverSource : public ListedRows::Source {
public:
    DriverSource(ListedRows& rows, Database& db, const Kind& kind, const SqlStatement& statement)
        : Source(rows), query_(db.run(statement.sql, statement.values)) {
        const QSqlRecord record = query_.record();
        QStringList fields;
        for (int i = 0; i < record.count(); ++i)
            fields << record.fieldName(i);
        setColumns(fields, kind);
    }
    bool next() override {
        if (!query_.next()) {
            if (query_.lastError().isValid())
                throw DbError(query_.lastError().text());
            return false;
        }
        beginRow();
        const int columns = rows_.columnCount();
        for (int i = 0; i < columns; ++i)
            addValue(i, query_.value(i));
        return true;
    }

private:
    QSqlQuery query_;
};

// The select list for a server: the table's columns in their order, date-times as the text the server
// keeps (the driver would make a time-zone-aware date object of each). Column names come from the kinds
// table only; nothing for a table with a column the kind does not know (it is listed whole as it is).
std::optional<QString> serverColumns(Database& db, const Kind& kind) {
    const QSqlRecord record = db.connection().record(kind.table);
    QStringList select;
    for (int i = 0; i < record.count(); ++i) {
        const QString field = record.fieldName(i);
        if (field.compare(u"ID"_s, Qt::CaseInsensitive) == 0) {
            select << u"ID"_s;
            continue;
        }
        const Column* known = nullptr;
        for (const Column& column : kind.columns)
            if (column.name.compare(field, Qt::CaseInsensitive) == 0)
                known = &column;
        if (!known)
            return std::nullopt;
        select << (known->type == ValueType::DateTime ? u"CAST(%1 AS text) AS %1"_s.arg(known->name)
                                                      : known->name);
    }
    if (!select.contains(u"ID"_s))
        return std::nullopt;
    return select.join(u", "_s);
}

// Rows from a server in pages of many rows by ID, each page one result: the driver hands a forward-only
// result over one row at a time, which costs a server's listing most of its time. Rows keep their ID order;
// each page is read as the table stands when it is asked for.
class ServerPagesSource : public ListedRows::Source {
public:
    static constexpr int PageRows = 20000;

    ServerPagesSource(ListedRows& rows, Database& db, const Kind& kind, const LibrarySearch& search,
                      const QString& columns)
        : Source(rows), db_(db), kind_(kind), search_(search), columns_(columns) {
        fetch();
        const QSqlRecord record = query_->record();
        QStringList fields;
        for (int i = 0; i < record.count(); ++i)
            fields << record.fieldName(i);
        setColumns(fields, kind);
        idAt_ = rows_.columnOf(u"ID"_s);
    }
    bool next() override {
        while (!query_->next()) {
            if (query_->lastError().isValid())
                throw DbError(query_->lastError().text());
            if (inPage_ < PageRows)
                return false;
            fetch();
        }
        ++inPage_;
        beginRow();
        const int columns = rows_.columnCount();
        for (int i = 0; i < columns; ++i)
            addValue(i, query_->value(i));
        lastId_ = query_->value(idAt_).toLongLong();
        return true;
    }

private:
    void fetch() {
        const SqlStatement page =
            LibrarySql::page(kind_, search_, lastId_ ? std::optional<qint64>(*lastId_ + 1) : std::nullopt,
                             std::nullopt, PageRows, columns_);
        query_ = std::make_unique<QSqlQuery>(db_.connection());
        query_->setForwardOnly(false); // the whole page as one result
        bool ok = query_->prepare(page.sql);
        for (int i = 0; ok && i < page.values.size(); ++i)
            query_->bindValue(i, page.values[i]);
        if (!ok || !query_->exec())
            throw DbError(sqlErrorText(query_->lastError()));
        inPage_ = 0;
    }

    Database& db_;
    const Kind& kind_;
    LibrarySearch search_;
    QString columns_;
    std::unique_ptr<QSqlQuery> query_;
    std::optional<qint64> lastId_;
    int inPage_ = 0;
    int idAt_ = 0;
};

} // namespace

ListedRows::ListedRows(Database& db, const Kind& kind, const LibrarySearch& search, Reader reader) {
    if (!db.isOpen())
        throw DbError(u"数据库未连接"_s);
    if (reader == Reader::Fastest && db.isSQLite()) {
        if (sqlite3* connection = db.sqliteHandle()) {
            source_ =
                std::make_unique<SqliteSource>(*this, connection, kind, LibrarySql::listing(kind, search));
            return;
        }
    }
    if (reader == Reader::Fastest && !db.isSQLite()) {
        if (const std::optional<QString> columns = serverColumns(db, kind)) {
            source_ = std::make_unique<ServerPagesSource>(*this, db, kind, search, *columns);
            return;
        }
    }
    source_ = std::make_unique<DriverSource>(*this, db, kind, LibrarySql::listing(kind, search));
}

ListedRows::~ListedRows() = default;

int ListedRows::columnOf(const QString& name) const {
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ListedRows::next() {
    return source_->next();
}

} // namespace Library
