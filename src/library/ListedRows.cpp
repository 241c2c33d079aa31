#include "library/ListedRows.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUtf8StringView>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "data/Database.h"
#include "library/LibraryCells.h"
#include "library/PgRows.h"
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
    // An amount cell as the list shows it; false (nothing added) for no amount.
    bool addAmount(int column, std::optional<Money> money) {
        if (!money)
            return false;
        rows_.bytes_ += money->toFixed2Ascii();
        endCell(column, false, money);
        return true;
    }
    // A date cell from its stored text, cut to what the list shows; false (nothing added) for a text in
    // another form.
    bool addStoredDate(int column, std::string_view text) {
        const int shown = shownDateLength(text.data(), qsizetype(text.size()));
        if (shown == 0)
            return false;
        rows_.bytes_.append(text.substr(0, static_cast<size_t>(shown)));
        endCell(column, false, std::nullopt);
        return true;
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
            return addAmount(column, money);
        }
        case ValueType::DateTime:
            return storage == SQLITE_TEXT && addStoredDate(column, columnText(column));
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

// Type numbers of the server's columns (its pg_type catalogue), as far as the driver reads them apart.
namespace PgType {
constexpr Oid Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, RegProc = 24, Xid = 28, Cid = 29,
              Float4 = 700, Float8 = 701, AbsTime = 702, RelTime = 703, Date = 1082, Time = 1083,
              Timestamp = 1114, TimestampTz = 1184, TimeTz = 1266, Numeric = 1700, Void = 2278;

bool isInteger(Oid type) {
    return type == Int2 || type == Int4 || type == Int8;
}
// Whether the driver reads a cell of the type as a string (every type it has no other value for).
bool isString(Oid type) {
    static constexpr Oid Others[] = {Bool,      Bytea,       Int8,   Int2,    Int4,    RegProc, Xid,
                                     Cid,       Float4,      Float8, AbsTime, RelTime, Date,    Time,
                                     Timestamp, TimestampTz, TimeTz, Numeric, Void};
    return std::find(std::begin(Others), std::end(Others), type) == std::end(Others);
}
} // namespace PgType

// Rows read from a server through libpq on the connection's handle, one query, text results. A cell in its
// column's usual form is copied from libpq's buffer as it stands (texts, integers, date-times in the
// server's ISO form) or formatted directly (amounts); any other cell becomes the value the driver would
// have made of it.
class PgSource : public ListedRows::Source {
public:
    PgSource(ListedRows& rows, PGconn* connection, const Kind& kind, const SqlStatement& statement)
        : Source(rows), query_(connection, statement) {
        setColumns(query_.names(), kind);
        // The driver sets ISO dates on its connection; anything else is read its way.
        const char* dateStyle = PQparameterStatus(connection, "DateStyle");
        const bool isoDates = dateStyle && std::string_view(dateStyle).starts_with("ISO");
        for (int i = 0; i < rows_.columnCount(); ++i)
            forms_.push_back(formOf(type(i), query_.types()[size_t(i)], isoDates));
    }

    bool next() override {
        if (!query_.next())
            return false;
        beginRow();
        const int columns = rows_.columnCount();
        for (int i = 0; i < columns; ++i) {
            if (query_.isNull(i)) {
                endCell(i, true, type(i) == ValueType::Currency ? std::optional(Money()) : std::nullopt);
                continue;
            }
            const std::string_view text = query_.text(i);
            if (!addPlain(i, text))
                addValue(i, driverValue(query_.types()[size_t(i)], text));
        }
        return true;
    }

private:
    // How a column's cells in their usual form are read.
    enum class Form {
        Text,        // a string: copied when it is UTF-8 (without a byte-order mark in front)
        Digits,      // an integer: its decimal digits, copied
        Amount,      // a decimal or floating number: an amount by the money rule
        WholeAmount, // an integer: an amount of whole yuan
        DateTime,    // a date-time in the stored form: copied in the length the list shows
        Other,       // always the driver's way
    };

    static Form formOf(ValueType type, Oid server, bool isoDates) {
        switch (type) {
        case ValueType::Text:
            return PgType::isString(server)    ? Form::Text
                   : PgType::isInteger(server) ? Form::Digits
                                               : Form::Other;
        case ValueType::Integer:
            return PgType::isInteger(server) ? Form::Digits : Form::Other;
        case ValueType::Currency:
            if (server == PgType::Numeric || server == PgType::Float8 || server == PgType::Float4)
                return Form::Amount;
            return PgType::isInteger(server) ? Form::WholeAmount : Form::Other;
        case ValueType::DateTime:
            return (server == PgType::Timestamp && isoDates) || PgType::isString(server) ? Form::DateTime
                                                                                         : Form::Other;
        }
        return Form::Other;
    }

    // The cell in its usual form; false (nothing added) when it is in another.
    bool addPlain(int column, std::string_view text) {
        switch (forms_[size_t(column)]) {
        case Form::Text:
            // The driver decodes a string dropping a byte-order mark in front.
            if (text.starts_with("\xEF\xBB\xBF") ||
                !QUtf8StringView(text.data(), qsizetype(text.size())).isValidUtf8())
                return false;
            [[fallthrough]];
        case Form::Digits:
            bytes().append(text);
            endCell(column, false, std::nullopt);
            return true;
        case Form::Amount:
        case Form::WholeAmount: {
            std::optional<Money> money;
            if (forms_[size_t(column)] == Form::Amount) {
                double value = 0;
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
                if (error == std::errc() && end == text.data() + text.size())
                    money = Money::fromDouble(value);
            } else {
                qint64 value = 0;
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
                if (error == std::errc() && end == text.data() + text.size())
                    money = Money::fromYuan(value);
            }
            return addAmount(column, money);
        }
        case Form::DateTime:
            return addStoredDate(column, text);
        case Form::Other:
            return false;
        }
        return false;
    }

    // The value Qt's PostgreSQL driver makes of a cell's text (numbers at its default precision, doubles).
    static QVariant driverValue(Oid type, std::string_view text) {
        const QLatin1StringView latin1(text.data(), qsizetype(text.size()));
        switch (type) {
        case PgType::Bool:
            return QVariant(!text.empty() && text.front() == 't');
        case PgType::Int8:
            if (!text.empty() && text.front() == '-')
                return QByteArray(text.data(), qsizetype(text.size())).toLongLong();
            return QByteArray(text.data(), qsizetype(text.size())).toULongLong();
        case PgType::Int2:
        case PgType::Int4:
        case PgType::RegProc:
        case PgType::Xid:
        case PgType::Cid:
        case PgType::Void:
            return std::atoi(text.data()); // libpq ends every value with a NUL
        case PgType::Numeric:
        case PgType::Float4:
        case PgType::Float8: {
            double value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end != text.data() + text.size())
                return QVariant();
            return value;
        }
        case PgType::AbsTime:
        case PgType::RelTime:
        case PgType::Date:
            return QDate::fromString(latin1, Qt::ISODate);
        case PgType::Time:
        case PgType::TimeTz:
            return QTime::fromString(latin1, Qt::ISODate);
        case PgType::Timestamp:
        case PgType::TimestampTz: {
            QString when = latin1.toString();
            if (when.size() < 10)
                return QDateTime();
            const QChar sign = when[when.size() - 3];
            if (sign == u'-' || sign == u'+')
                when += u":00"_s;
            return QDateTime::fromString(when, Qt::ISODate).toLocalTime();
        }
        case PgType::Bytea: {
            size_t length = 0;
            unsigned char* raw =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(text.data()), &length);
            const QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(length));
            PQfreemem(raw);
            return bytes;
        }
        default:
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
    }

    PgRows query_;
    std::vector<Form> forms_;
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
        if (PGconn* connection = db.postgresHandle()) {
            source_ = std::make_unique<PgSource>(*this, connection, kind, LibrarySql::listing(kind, search));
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
