#include "storage/InvoiceStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

#include <algorithm>
#include <array>
#include <memory>

#include "data/AuditTrail.h"
#include "data/Database.h"
#include "invoice/InvoiceTotals.h"
#include "invoice/Money.h"
#include "invoice/ValueTypes.h"
#include "storage/HeaderCheck.h"
#include "storage/StoreDialect.h"

using namespace Qt::StringLiterals;

namespace InvoiceStore {

const StorageFacts& storageFacts(InvoiceKind kind) {
    static const std::array<StorageFacts, 5> facts{{
        {u"数据只能填写三行!!"_s}, // Rental
        {u"数据只能填写四行!!"_s}, // Construction
        {u"数据只能填写三行!!"_s}, // RealEstateTransfer
        {u"数据只能填写三行!!"_s}, // ServiceTrade
        {u"数据只能填写三行!!"_s}, // IntangibleAssets
    }};
    return facts[static_cast<size_t>(kind)];
}

namespace {

// One table row ready to insert: its columns (after ID) and the values to bind.
struct RowToWrite {
    QStringList columns;
    QVariantList values;
};

// The number as it is stored and looked up: without the blanks and control characters around it.
QString storedNumber(const QString& number) {
    return HeaderText::trimmed(number);
}

// Converts every value of every row before anything is written, so a value that does not convert stops the
// save without a database round trip. An amount the form's money columns cannot print does not convert
// either. Returns false with result's failure fields set.
bool prepareRows(const Kind& kind, const Invoice& invoice, const std::vector<int>& lines,
                 std::vector<RowToWrite>& rows, SaveResult& result) {
    const InvoiceHeader& header = invoice.header;
    for (const int line : lines) {
        RowToWrite row;
        for (const Column& column : kind.columns) {
            QVariant value;
            QString error;
            if (column.source == Column::Source::Header) {
                const QString text = column.field == HeaderField::Number ? storedNumber(header.number)
                                                                         : header.field(column.field);
                if (column.field == HeaderField::Date) {
                    if (!header.date.isValid()) {
                        result.error = u"开票日期无效"_s;
                        result.column = column.name;
                        return false;
                    }
                    value = ValueTypes::toSqlValue(header.date);
                } else if (!ValueTypes::toSqlValue(column.type, text, value, error)) {
                    result.error = error;
                    result.column = column.name;
                    return false;
                }
            } else {
                const bool isLine = column.source == Column::Source::LineCell;
                const QString text =
                    isLine ? invoice.lineValue(line, column.name) : invoice.value(column.name);
                if (text.isEmpty())
                    continue; // an empty value leaves its column unset
                if (column.type == ValueType::Currency) {
                    const auto amount = Money::parse(text);
                    if (amount && !fitsMoneyColumns(kind, *amount))
                        error = amountBeyondMoneyColumnsText(kind, text);
                }
                if (!error.isEmpty() || !ValueTypes::toSqlValue(column.type, text, value, error)) {
                    result.error = error;
                    result.column = column.name;
                    result.line = isLine ? line : -1;
                    return false;
                }
            }
            row.columns << column.name;
            row.values << value;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

// The save's entry in the audit trail, written with its rows; nothing when the database keeps no trail.
std::optional<QVariantList> trailEntry(Database& db, const Invoice& invoice, const QString& number,
                                       bool replace, int rows) {
    QString detail = u"%1 行，金额合计 %2"_s.arg(rows).arg(invoice.value(FieldName::Total));
    if (replace && number != invoice.header.number)
        detail += u"，原号码“%1”"_s.arg(invoice.header.number);
    return AuditTrail::entryValues(db, db.operatorName(),
                                   replace ? AuditTrail::Action::Replace : AuditTrail::Action::Save,
                                   kindOf(invoice.kind).code, number, detail);
}

// An invoice checked and converted, ready to be written: its kind, the number as stored, its rows.
struct ReadyInvoice {
    const Kind* kind = nullptr;
    QString number;
    std::vector<RowToWrite> rows;
};

// The checks before any database work: lines the kind has room for, something to store, every value
// converted. Returns nothing with result's outcome and failure fields set.
std::optional<ReadyInvoice> readyInvoice(const Invoice& invoice, SaveResult& result) {
    const Kind& kind = kindOf(invoice.kind);
    if (invoice.lines.size() > kind.lineRows.size()) {
        // Only a caller's fault makes such an invoice; storing some of its lines would lose the others.
        result.outcome = SaveResult::Outcome::Failed;
        result.error = u"发票有 %1 行，%2 发票至多 %3 行"_s.arg(invoice.lines.size())
                           .arg(kind.code)
                           .arg(kind.lineCount());
        return std::nullopt;
    }
    const std::vector<int> lines = linesToStore(invoice);
    if (lines.empty()) {
        result.outcome = SaveResult::Outcome::NothingToStore;
        return std::nullopt;
    }
    ReadyInvoice ready{&kind, storedNumber(invoice.header.number), {}};
    if (!prepareRows(kind, invoice, lines, ready.rows, result)) {
        result.outcome = SaveResult::Outcome::Failed;
        return std::nullopt;
    }
    return ready;
}

} // namespace

// The statements that write one kind's table while its write lock is held, each prepared on first use and
// then reused: the duplicate check and the largest ID here, the insert of an invoice's rows (one statement
// for all of them, one per count of rows) and the removal of a replaced invoice kept by the connection.
class KindWriter {
public:
    KindWriter(Database& db, const Kind& kind) : db_(db), kind_(kind) {}
    Database& database() { return db_; }

    bool isStored(const QString& number) {
        QSqlQuery& query = prepared(storedCheck_, u"SELECT 1 FROM %1 WHERE 发票号码 = ? LIMIT 1"_s);
        run(query, {number});
        const bool found = query.next();
        query.finish(); // no statement left open when the transaction ends
        return found;
    }
    int largestId() {
        QSqlQuery& query = prepared(largest_, u"SELECT MAX(ID) FROM %1"_s);
        run(query, {});
        const int largest = query.next() ? query.value(0).toInt() : 0;
        query.finish();
        return largest;
    }
    void remove(const QString& number) {
        if (removalSql_.isEmpty())
            removalSql_ = u"DELETE FROM %1 WHERE 发票号码 = ?"_s.arg(kind_.table);
        db_.runKept(removalSql_, {number});
    }
    // Inserts the rows with the IDs from firstId on, and the trail's entry when there is one; every column
    // of the kind is written, an unset one as null. The statements are the connection's kept ones; on a
    // server rows and entry go in one statement, so that keeping the trail costs no round trip.
    void insert(int firstId, const std::vector<RowToWrite>& rows, const std::optional<QVariantList>& entry) {
        QVariantList values;
        values.reserve(qsizetype(rows.size() * (kind_.columns.size() + 1)));
        int id = firstId;
        for (const RowToWrite& row : rows) {
            values << id++;
            // The row's columns are the kind's, in order, without the unset ones.
            qsizetype next = 0;
            for (const Column& column : kind_.columns) {
                const bool set = next < row.columns.size() && row.columns[next] == column.name;
                values << (set ? row.values[next++] : QVariant());
            }
        }
        const InsertTexts& sql = insertTexts(rows.size());
        if (!entry) {
            db_.runKept(sql.rows, values);
        } else if (db_.isSQLite()) {
            db_.runKept(sql.rows, values);
            db_.runKept(AuditTrail::insertSql(), *entry);
        } else {
            db_.runKept(sql.withEntry, *entry + values);
        }
    }

private:
    // The insert of a count of rows, alone and on a server with the trail's entry in front of it (the
    // entry's placeholders first); made once per count. The table name comes from the kinds table.
    struct InsertTexts {
        QString rows, withEntry;
    };
    const InsertTexts& insertTexts(size_t rows) {
        if (inserts_.size() < rows)
            inserts_.resize(rows);
        InsertTexts& sql = inserts_[rows - 1];
        if (sql.rows.isEmpty()) {
            QStringList columns{u"ID"_s};
            for (const Column& column : kind_.columns)
                columns << column.name;
            const QString row = u"("_s + QStringList(columns.size(), u"?"_s).join(u", "_s) + u")"_s;
            sql.rows = u"INSERT INTO %1 (%2) VALUES "_s.arg(kind_.table, columns.join(u", "_s)) +
                       QStringList(qsizetype(rows), row).join(u", "_s);
            sql.withEntry = u"WITH entry AS (%1) %2"_s.arg(AuditTrail::insertSql(), sql.rows);
        }
        return sql;
    }

    QSqlQuery& prepared(std::unique_ptr<QSqlQuery>& query, const QString& sql) {
        if (!query) {
            query = std::make_unique<QSqlQuery>(db_.connection());
            query->setForwardOnly(true);
            if (!query->prepare(sql.arg(kind_.table))) { // the table name comes from the kinds table
                const QString error = sqlErrorText(query->lastError());
                query.reset(); // prepared again next time
                throw DbError(error);
            }
        }
        return *query;
    }
    void run(QSqlQuery& query, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (!query.exec())
            throw DbError(sqlErrorText(query.lastError()));
    }

    Database& db_;
    const Kind& kind_;
    std::unique_ptr<QSqlQuery> storedCheck_, largest_;
    std::vector<InsertTexts> inserts_; // by count of rows
    QString removalSql_;
};

namespace {

// Writes a ready invoice while its table's write lock is held. largestId is the table's largest ID, read
// here when not known yet and advanced by the rows written. A replacement first removes the rows of the
// number it replaces. Anything else written with an invoice belongs here, so that a save and a bulk import
// write the same. Throws DbError.
void writeInvoice(KindWriter& writer, const ReadyInvoice& ready, const Invoice& invoice, bool replace,
                  std::optional<int>& largestId, SaveResult& result) {
    // A replacement deletes the rows of the number it was loaded with, which an older save may have stored
    // with blanks around it; it stores the rows under the trimmed number, which no other invoice may hold.
    if (replace)
        writer.remove(invoice.header.number);
    if ((!replace || ready.number != invoice.header.number) && writer.isStored(ready.number)) {
        result.outcome = SaveResult::Outcome::Duplicate;
        return;
    }
    if (!largestId) {
        try {
            largestId = writer.largestId();
        } catch (const DbError&) {
            result.idFailure = true;
            throw;
        }
    }
    // The trail's entry inside the same transaction (and, in a batch, the same savepoint) as the rows.
    writer.insert(*largestId + 1, ready.rows,
                  trailEntry(writer.database(), invoice, ready.number, replace, int(ready.rows.size())));
    for (size_t i = 0; i < ready.rows.size(); ++i)
        result.ids << ++*largestId;
    result.outcome = SaveResult::Outcome::Stored;
}

SaveResult store(Database& db, const Invoice& invoice, bool replace) {
    SaveResult result;
    const std::optional<ReadyInvoice> ready = readyInvoice(invoice, result);
    if (!ready)
        return result;
    try {
        // The statements outlive the transaction: PostgreSQL frees a statement only outside a failed one.
        KindWriter writer(db, *ready->kind);
        StoreDialect::TableWriteLock lock(db, ready->kind->table);
        std::optional<int> largest;
        writeInvoice(writer, *ready, invoice, replace, largest, result);
        if (result.stored())
            lock.commit();
    } catch (const DbError& e) {
        result.outcome = SaveResult::Outcome::Failed;
        result.error = e.message();
        result.ids.clear();
    }
    return result;
}

} // namespace

void setTextField(InvoiceHeader& header, HeaderField field, const QString& text) {
    switch (field) {
    case HeaderField::Number:
        header.number = text;
        break;
    case HeaderField::Party:
        header.party = text;
        break;
    case HeaderField::CustomerName:
        header.customerName = text;
        break;
    case HeaderField::CustomerCode:
        header.customerCode = text;
        break;
    case HeaderField::Date:
        break;
    }
}

std::vector<int> linesToStore(const Invoice& invoice) {
    const Kind& kind = kindOf(invoice.kind);
    std::vector<int> lines;
    switch (kind.storage) {
    case LineStorage::FilledLines:
        if (const Column* first = kind.firstLineColumn())
            for (int i = 0; i < kind.lineCount(); ++i)
                if (!invoice.lineValue(i, first->name).isEmpty())
                    lines.push_back(i);
        break;
    case LineStorage::AllLinesIfHeader:
        if (std::all_of(kind.requiredFields.begin(), kind.requiredFields.end(),
                        [&](const QString& field) { return !invoice.value(field).isEmpty(); }))
            for (int i = 0; i < kind.lineCount(); ++i)
                lines.push_back(i);
        break;
    }
    return lines;
}

SaveResult SaveInvoice(Database& db, const Invoice& invoice) {
    return store(db, invoice, false);
}

SaveResult ReplaceInvoice(Database& db, const Invoice& invoice) {
    return store(db, invoice, true);
}

SaveBatch::SaveBatch(Database& db, int maxInvoices) : db_(db), maxInvoices_(maxInvoices) {}

SaveBatch::~SaveBatch() {
    lock_.reset();
}

bool SaveBatch::accepts(InvoiceKind kind) const {
    return !lock_ || (kind == kind_ && pending_ < maxInvoices_);
}

void SaveBatch::savepoint(const char* sql) {
    const QString statements = QString::fromLatin1(sql);
    if (db_.isSQLite()) {
        // No round trips to save here, but a statement prepared once costs less than one parsed each time.
        for (const QString& statement : statements.split(u"; "_s))
            db_.runKept(statement, {});
        return;
    }
    db_.run(statements); // several statements in one round trip
}

void SaveBatch::abandon() {
    lock_.reset(); // rolls back
    largestId_.reset();
    pending_ = 0;
    savepointSet_ = false;
}

SaveResult SaveBatch::save(const Invoice& invoice) {
    SaveResult result;
    const std::optional<ReadyInvoice> ready = readyInvoice(invoice, result);
    if (!ready)
        return result;
    if (!accepts(invoice.kind))
        commit();
    try {
        if (!lock_) {
            lock_ = std::make_unique<StoreDialect::TableWriteLock>(db_, ready->kind->table);
            kind_ = invoice.kind;
        }
    } catch (const DbError& e) {
        // No transaction: nothing saved before is touched.
        result.outcome = SaveResult::Outcome::Failed;
        result.error = e.message();
        return result;
    }
    std::unique_ptr<KindWriter>& writer = writers_[invoice.kind];
    if (!writer)
        writer = std::make_unique<KindWriter>(db_, *ready->kind);
    try {
        savepoint(savepointSet_ ? "RELEASE SAVEPOINT invoice; SAVEPOINT invoice" : "SAVEPOINT invoice");
        savepointSet_ = true;
    } catch (const DbError&) {
        abandon();
        throw;
    }
    std::optional<int> largest = largestId_;
    try {
        writeInvoice(*writer, *ready, invoice, false, largest, result);
    } catch (const DbError& e) {
        result.outcome = SaveResult::Outcome::Failed;
        result.error = e.message();
        result.ids.clear();
    }
    try {
        if (result.stored()) {
            largestId_ = largest;
            ++pending_;
        } else {
            savepoint("ROLLBACK TO SAVEPOINT invoice; RELEASE SAVEPOINT invoice");
            savepointSet_ = false;
        }
    } catch (const DbError&) {
        abandon();
        throw;
    }
    return result;
}

void SaveBatch::commit() {
    if (!lock_)
        return;
    try {
        lock_->commit();
    } catch (const DbError&) {
        abandon();
        throw;
    }
    abandon(); // nothing left to roll back
}

bool IsStored(Database& db, const Kind& kind, const QString& number) {
    return db.scalar(u"SELECT 1 FROM %1 WHERE 发票号码 = ? LIMIT 1"_s.arg(kind.table), {storedNumber(number)})
        .isValid();
}

std::optional<Invoice> LoadInvoice(Database& db, const Kind& kind, const QString& number) {
    std::vector<QSqlRecord> records;
    {
        QSqlQuery query = StoreDialect::select(
            db, u"SELECT * FROM %1 WHERE 发票号码 = ? ORDER BY ID"_s.arg(kind.table), {number});
        while (records.size() < kind.lineRows.size() && query.next())
            records.push_back(query.record());
    }
    if (records.empty())
        return std::nullopt;
    return invoiceFromRecords(kind, records);
}

Invoice invoiceFromRecords(const Kind& kind, const std::vector<QSqlRecord>& records) {
    for (const Column& column : kind.columns)
        if (records.front().indexOf(column.name) < 0)
            throw DbError(u"数据表 %1 中没有列 %2"_s.arg(kind.table, column.name));

    Invoice invoice;
    invoice.kind = kind.id;
    invoice.lines.resize(records.size());
    const QSqlRecord& first = records.front();
    for (const Column& column : kind.columns) {
        switch (column.source) {
        case Column::Source::Header:
            if (column.field == HeaderField::Date)
                invoice.header.date = ValueTypes::toDateTime(first.value(column.name));
            else
                setTextField(invoice.header, column.field,
                             ValueTypes::toText(column.type, first.value(column.name)));
            break;
        case Column::Source::Cell:
            invoice.setValue(column.name, ValueTypes::toText(column.type, first.value(column.name)));
            break;
        case Column::Source::LineCell:
            for (size_t i = 0; i < records.size(); ++i)
                invoice.lines[i].insert(column.name,
                                        ValueTypes::toText(column.type, records[i].value(column.name)));
            break;
        }
    }
    return invoice;
}

} // namespace InvoiceStore
