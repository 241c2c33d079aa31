/*
 * Turns a LibrarySearch into SQL, reads stored values for the list, counts the figures of a
 * listing, and writes changes and CSV files. where() builds the filter once, and listing(),
 * figures(), page() and libraryInvoiceNumbers() all wrap it, so the list, the counting pass and
 * the export see the same rows in ID order. countFigures() reads SQLite through its own interface
 * when it has a handle and otherwise through QSqlQuery, both applying the invoice-run rule of
 * BasicInvoiceRuns and reporting progress in batches. writeCell(), voidInvoice() and writeCsv()
 * are the write paths; moneyOf(), displayText() and editText() turn stored values into the texts
 * the list shows and edits.
 */
#include "library/LibraryQuery.h"

#include <QIODevice>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "data/Database.h"
#include "data/Gbk.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace LibrarySql {

// Backslash, percent and underscore are each preceded by a backslash, matching the ESCAPE '\\'
// clause of the name search: 50%_off becomes 50\%\_off, which LIKE then matches literally.
QString escapeLike(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

namespace {

// An empty statement means no filter: it is returned for All, and for Dates when neither bound is
// valid.
SqlStatement searchWhere(const LibrarySearch& search) {
    switch (search.by) {
    case LibrarySearch::By::All:
        return {};
    case LibrarySearch::By::Number:
        // A number or name search that is not "contains" asks for the exact stored text.
        return {u" WHERE 发票号码 = ?"_s, {search.text}};
    case LibrarySearch::By::Name:
        if (!search.nameContains)
            return {u" WHERE 客户名称 = ?"_s, {search.text}};
        // The database's own LIKE (SQLite's ignores the case of ASCII letters, PostgreSQL's does not), with
        // the operator's text matched literally.
        return {u" WHERE 客户名称 LIKE ? ESCAPE '\\'"_s, {u"%"_s + escapeLike(search.text) + u"%"_s}};
    case LibrarySearch::By::Dates: {
        // Whole days: from the first day's midnight up to (not including) the midnight after the last day,
        // so an invoice made out on the last day at any time of day is listed.
        QStringList conditions;
        QVariantList values;
        // Either bound may be missing; a search with only one bound is open on the other side.
        if (search.from.isValid()) {
            conditions << u"开票日期 >= ?"_s;
            values << QDateTime(search.from, QTime(0, 0)).toString(SqlDateTimeFormat);
        }
        if (search.to.isValid()) {
            conditions << u"开票日期 < ?"_s;
            // A search up to day D asks for times below midnight at the start of day D + 1, so
            // 23:59 on day D is listed.
            values << QDateTime(search.to.addDays(1), QTime(0, 0)).toString(SqlDateTimeFormat);
        }
        if (conditions.isEmpty())
            return {};
        return {u" WHERE "_s + conditions.join(u" AND "_s), values};
    }
    }
    return {};
}

} // namespace

SqlStatement where(const LibrarySearch& search) {
    SqlStatement filter = searchWhere(search);
    // Kept IDs only widen a filter; with no filter every row is listed already.
    if (filter.sql.isEmpty() || search.keptIds.empty())
        return filter;
    // " WHERE condition" becomes " WHERE ((condition) OR ID IN (...))", whole, so that a further "AND"
    // narrows all of it.
    QStringList marks;
    // The IDs' values follow the condition's own values, in the order their placeholders appear.
    for (const qint64 id : search.keptIds) {
        marks << u"?"_s;
        filter.values << id;
    }
    // Every non-empty filter from searchWhere starts with " WHERE ", which is cut off here to
    // leave the bare condition.
    const QString condition = filter.sql.mid(QStringLiteral(" WHERE ").size());
    // With kept IDs 7 and 9, " WHERE 发票号码 = ?" becomes " WHERE ((发票号码 = ?) OR ID IN (?, ?))".
    filter.sql = u" WHERE (("_s + condition + u") OR ID IN ("_s + marks.join(u", "_s) + u"))"_s;
    return filter;
}

SqlStatement listing(const Kind& kind, const LibrarySearch& search) {
    SqlStatement filter = where(search);
    // Ordering by ID gives the order the paged list, its anchors and the counting pass all rely
    // on.
    return {u"SELECT * FROM "_s + kind.table + filter.sql + u" ORDER BY ID"_s, filter.values};
}

SqlStatement figures(const Kind& kind, const LibrarySearch& search) {
    SqlStatement filter = where(search);
    // The three columns come in this fixed order: the counting pass reads them by position 0, 1
    // and 2.
    return {u"SELECT ID, 发票号码, 金额合计 FROM "_s + kind.table + filter.sql + u" ORDER BY ID"_s,
            filter.values};
}

SqlStatement page(const Kind& kind, const LibrarySearch& search, std::optional<qint64> fromId,
                  std::optional<qint64> beforeId, int limit) {
    SqlStatement filter = where(search);
    QString sql = u"SELECT * FROM "_s + kind.table + filter.sql;
    // narrowed tells whether the statement already has a WHERE, so each further ID bound joins
    // with AND.
    bool narrowed = !filter.sql.isEmpty();
    auto narrow = [&](const QString& condition, qint64 id) {
        sql += (narrowed ? u" AND "_s : u" WHERE "_s) + condition;
        filter.values << id;
        narrowed = true;
    };
    if (fromId)
        narrow(u"ID >= ?"_s, *fromId);
    if (beforeId)
        narrow(u"ID < ?"_s, *beforeId);
    sql += u" ORDER BY ID LIMIT ?"_s;
    // The limit is the last placeholder, so it is bound last, after the search values and the ID
    // bounds.
    filter.values << limit;
    return {sql, filter.values};
}

} // namespace LibrarySql

bool LibrarySearch::keep(qint64 id) {
    // Nothing is kept for an All search, which lists every row anyway, or for an ID kept already;
    // true tells the caller the search has changed.
    if (isAll() || std::find(keptIds.begin(), keptIds.end(), id) != keptIds.end())
        return false;
    keptIds.push_back(id);
    return true;
}

namespace Library {

namespace {

QSqlQuery execForwardOnly(Database& db, const SqlStatement& statement) {
    return db.run(statement.sql, statement.values); // run() makes the query forward-only
}

// Names compare without case, since PostgreSQL folds unquoted names to lower case.
int fieldIndex(const QSqlRecord& record, const QString& name) {
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

std::optional<Money> moneyOf(const QVariant& stored) {
    // An empty cell counts as zero. Whole-number storage is read as yuan, floating point through
    // fromDouble, and anything else is parsed from its text.
    if (stored.isNull() || !stored.isValid())
        return Money();
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(stored.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money::fromYuan(stored.toLongLong());
    default:
        return Money::parse(stored.toString());
    }
}

ValueType columnType(const Kind& kind, const QString& fieldName) {
    // ID is always an integer; a field that is not one of the kind's columns is shown as text.
    if (fieldName.compare(u"ID"_s, Qt::CaseInsensitive) == 0)
        return ValueType::Integer;
    for (const Column& column : kind.columns)
        if (column.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return column.type;
    return ValueType::Text;
}

QString displayText(ValueType type, const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return {};
    switch (type) {
    case ValueType::Text:
        return stored.toString();
    case ValueType::Integer: {
        bool ok = false;
        const qlonglong value = stored.toLongLong(&ok);
        return ok ? QString::number(value) : stored.toString();
    }
    case ValueType::Currency: {
        const auto money = moneyOf(stored);
        return money ? money->toFixed2() : stored.toString();
    }
    case ValueType::DateTime: {
        const QDateTime when = ValueTypes::toDateTime(stored);
        // A value at midnight shows as the date alone; any other time of day shows with the time.
        if (when.time() == QTime(0, 0))
            return when.toString(ValueTypes::ShortDateFormat);
        return when.toString(ValueTypes::ShortDateFormat + u' ' + ValueTypes::LongTimeFormat);
    }
    }
    return stored.toString();
}

QString editText(ValueType type, const QVariant& stored) {
    // A currency cell is edited in Money's own text, which may differ from the two-decimal
    // display; a value that cannot be read as money falls back to the display text.
    if (type == ValueType::Currency && !stored.isNull()) {
        const auto money = moneyOf(stored);
        if (money)
            return money->toText();
    }
    return displayText(type, stored);
}

namespace {

// Reports a batch of rows to progress; false when the pass is to stop.
template <typename Runs>
bool reportBatch(LibraryFigures& figures, const Runs& runs, const Progress& progress) {
    // Without a callback the pass never stops early, and the figures' invoices and total are
    // filled only at the end.
    if (!progress)
        return true;
    figures.invoices = runs.invoices();
    figures.total = runs.total();
    if (progress(figures))
        return true;
    // The figures returned on a stop hold the rows, invoices and total counted so far, marked as
    // cancelled.
    figures.cancelled = true;
    return false;
}

// The pass through SQLite's own interface on the connection's handle: the rows are read in place, with no
// value objects made for them, and a total is read only from the first row of an invoice.
std::optional<LibraryFigures> countSQLite(Database& db, const SqlStatement& statement, int pageSize,
                                          const Progress& progress, int batchRows) {
    // No handle gives no result, and countFigures then counts through QSqlQuery instead.
    sqlite3* connection = db.sqliteHandle();
    if (!connection)
        return std::nullopt;
    sqlite3_stmt* raw = nullptr;
    const QByteArray sql = statement.sql.toUtf8();
    // A statement SQLite cannot prepare becomes a DbError with SQLite's own message.
    if (sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(connection)));
    // The statement is finalized on every way out of the function, including the throws below.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> query(raw, sqlite3_finalize);
    for (int i = 0; i < statement.values.size(); ++i) {
        const QVariant& value = statement.values[i];
        int bound;
        // Integers are bound as 64-bit integers and every other value as UTF-8 text;
        // SQLITE_TRANSIENT makes SQLite copy the text, whose buffer ends with this iteration.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            bound = sqlite3_bind_int64(raw, i + 1, value.toLongLong());
        } else {
            const QByteArray text = value.toString().toUtf8();
            bound = sqlite3_bind_text(raw, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (bound != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(connection)));
    }
    LibraryFigures figures;
    BasicInvoiceRuns<std::string> runs;
    int untilBatch = batchRows;
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        // The anchor is taken before the count rises: with pageSize 200, rows 0, 200, 400 and so
        // on give anchors.
        if (pageSize > 0 && figures.rows % pageSize == 0)
            figures.anchors.push_back(sqlite3_column_int64(raw, 0));
        ++figures.rows;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        // A NULL number gives a null pointer and the row counts for no invoice; the bytes are
        // compared as a view, and the run keeper stores its own std::string copy only when a new
        // invoice begins.
        if (bytes && runs.begins(std::string_view(bytes, size_t(sqlite3_column_bytes(raw, 1))))) {
            std::optional<Money> total;
            // The total is read only for an invoice's first row, by SQLite's storage class of the
            // value.
            switch (sqlite3_column_type(raw, 2)) {
            case SQLITE_NULL:
                total = Money();
                break;
            case SQLITE_INTEGER:
                total = Money::fromYuan(sqlite3_column_int64(raw, 2));
                break;
            case SQLITE_FLOAT:
                total = Money::fromDouble(sqlite3_column_double(raw, 2));
                break;
            default:
                total =
                    Money::parse(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 2)),
                                                   sqlite3_column_bytes(raw, 2)));
            }
            // A total that cannot be read adds zero.
            runs.addTotal(total.value_or(Money()));
        }
        // Every batchRows rows the figures so far go to progress; a stop returns them at once.
        if (--untilBatch == 0) {
            untilBatch = batchRows;
            if (!reportBatch(figures, runs, progress))
                return figures;
        }
    }
    // The loop ends on SQLITE_DONE or on an error; an error becomes a DbError.
    if (step != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(connection)));
    figures.invoices = runs.invoices();
    figures.total = runs.total();
    return figures;
}

} // namespace

LibraryFigures countFigures(Database& db, const Kind& kind, const LibrarySearch& search, int pageSize,
                            const Progress& progress, int batchRows) {
    const SqlStatement statement = LibrarySql::figures(kind, search);
    if (db.isSQLite()) {
        // A closed SQLite connection is refused before its handle is asked for.
        if (!db.isOpen())
            throw DbError(u"数据库未连接"_s);
        if (auto figures = countSQLite(db, statement, pageSize, progress, batchRows))
            return *figures;
    }
    LibraryFigures figures;
    QSqlQuery query = execForwardOnly(db, statement);
    InvoiceRuns runs;
    int untilBatch = batchRows;
    while (query.next()) {
        if (pageSize > 0 && figures.rows % pageSize == 0)
            figures.anchors.push_back(query.value(0).toLongLong());
        ++figures.rows;
        const QVariant number = query.value(1);
        // A NULL number counts for no invoice, as in the SQLite pass; the total is read only when
        // a run begins.
        if (!number.isNull() && runs.begins(number.toString()))
            runs.addTotal(moneyOf(query.value(2)).value_or(Money()));
        if (--untilBatch == 0) {
            untilBatch = batchRows;
            if (!reportBatch(figures, runs, progress))
                return figures;
        }
    }
    // QSqlQuery::next() gives false on a failure as well as at the end; lastError tells them
    // apart.
    if (query.lastError().isValid())
        throw DbError(query.lastError().text());
    figures.invoices = runs.invoices();
    figures.total = runs.total();
    return figures;
}

int voidInvoice(Database& db, const Kind& kind, const QString& number) {
    // The commit comes only after the delete has run; a throw from run() leaves it uncommitted.
    DbTransaction transaction(db);
    QSqlQuery query = db.run(u"DELETE FROM "_s + kind.table + u" WHERE 发票号码 = ?"_s, {number});
    // The count is of rows, one for each row the invoice was stored in.
    const int removed = query.numRowsAffected();
    transaction.commit();
    return removed;
}

bool writeCell(Database& db, const Kind& kind, const QString& fieldName, qint64 id, const QString& text,
               QString& error) {
    const Column* column = nullptr;
    // The name is compared without case; a field not among the kind's columns cannot be written.
    for (const Column& c : kind.columns)
        if (c.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            column = &c;
    if (!column) {
        error = u"“%1”列不能修改。"_s.arg(fieldName);
        return false;
    }
    QVariant value;
    QString why;
    // The text is converted to the value the column's type stores; why receives the reason when it
    // cannot be.
    bool ok = ValueTypes::toSqlValue(column->type, text, value, why);
    // A date the list shows with its time of day is also taken back in SqlDateTimeFormat.
    if (!ok && column->type == ValueType::DateTime) {
        // The list shows an invoice date with its time of day; take that form back as well.
        const QDateTime when = QDateTime::fromString(text.trimmed(), SqlDateTimeFormat);
        if (when.isValid()) {
            value = when.toString(SqlDateTimeFormat);
            ok = true;
        }
    }
    // Text columns take only text that Gbk::encodable accepts.
    if (ok && column->type == ValueType::Text && !Gbk::encodable(text)) {
        why = u"“%1”含有无法保存的字符"_s.arg(text);
        ok = false;
    }
    if (!ok) {
        error = u"“%1”列不能保存这个值：%2。该行保持原值。"_s.arg(column->name, why);
        return false;
    }
    try {
        QSqlQuery query = db.run(
            u"UPDATE "_s + kind.table + u" SET "_s + column->name + u" = ? WHERE ID = ?"_s, {value, id});
        // No row updated means no row with this ID remains.
        if (query.numRowsAffected() == 0) {
            error = u"该行已不在数据库中，未能修改。"_s;
            return false;
        }
    } catch (const DbError& e) {
        error = u"修改失败：%1"_s.arg(e.message());
        return false;
    }
    return true;
}

QString csvField(const QString& text) {
    // A field is quoted when it holds a comma, a quote, a line break, or starts or ends with white
    // space; any other text is written as it is.
    const bool quote = text.contains(u',') || text.contains(u'"') || text.contains(u'\n') ||
                       text.contains(u'\r') ||
                       (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString quoted = text;
    // Quotes inside are doubled: a"b is written as "a""b".
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString csvCell(ValueType type, const QString& text) {
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    // A cell starting with =, +, -, @, tab or carriage return could be taken as a formula by a
    // spreadsheet.
    const bool formula =
        first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
    if (!formula)
        return csvField(text);
    // In integer and currency columns a plain number such as -12.50 stays as it is.
    if (type == ValueType::Integer || type == ValueType::Currency) {
        bool number = false;
        text.toDouble(&number);
        if (number)
            return csvField(text);
    }
    // Any other such cell is led by an apostrophe, so =SUM(A1) is written as '=SUM(A1).
    return csvField(u'\'' + text);
}

bool writeCsv(QIODevice& out, Database& db, const Kind& kind, const LibrarySearch& search,
              LibraryFigures& figures, QString& error) {
    // The figures start from zero; when a write fails they hold what was counted up to that row.
    figures = {};
    QSqlQuery query = execForwardOnly(db, LibrarySql::listing(kind, search));
    const QSqlRecord record = query.record();
    std::vector<ValueType> types;
    QStringList header;
    for (int i = 0; i < record.count(); ++i) {
        // PostgreSQL folds ID to lower case; the header keeps the table's own spelling.
        const QString name =
            record.fieldName(i).compare(u"ID"_s, Qt::CaseInsensitive) == 0 ? u"ID"_s : record.fieldName(i);
        header << csvField(name);
        types.push_back(columnType(kind, name));
    }
    // A listing without the number column counts no invoices; one without the total column counts
    // each invoice at zero.
    const int numberAt = fieldIndex(record, NumberColumn);
    const int totalAt = fieldIndex(record, TotalColumn);
    auto write = [&](const QString& line) {
        const QByteArray bytes = line.toUtf8();
        if (out.write(bytes) != bytes.size()) {
            error = u"无法写入文件：%1"_s.arg(out.errorString());
            return false;
        }
        return true;
    };
    // The byte order mark leads the file so spreadsheets read it as UTF-8; every line ends in CR
    // LF.
    if (!write(u"\uFEFF"_s + header.join(u',') + u"\r\n"_s))
        return false;
    InvoiceRuns runs;
    QStringList fields;
    QString line;
    while (query.next()) {
        fields.clear();
        for (int i = 0; i < record.count(); ++i)
            fields << csvCell(types[static_cast<size_t>(i)],
                              displayText(types[static_cast<size_t>(i)], query.value(i)));
        line = fields.join(u',');
        line += u"\r\n"_s;
        if (!write(line))
            return false;
        // A row is counted only once its line has been written.
        ++figures.rows;
        if (numberAt >= 0 && !query.value(numberAt).isNull())
            runs.add(query.value(numberAt).toString(),
                     totalAt >= 0 ? moneyOf(query.value(totalAt)).value_or(Money()) : Money());
    }
    // A read failure after the header is thrown as a DbError, not returned through error.
    if (query.lastError().isValid())
        throw DbError(query.lastError().text());
    figures.invoices = runs.invoices();
    figures.total = runs.total();
    return true;
}

} // namespace Library
