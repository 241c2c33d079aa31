#include "storage/InvoiceStore.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

#include <algorithm>
#include <array>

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

// The save's entry in the audit trail, inside its transaction.
void recordInTrail(Database& db, const Invoice& invoice, const QString& number, bool replace, int rows) {
    QString detail = u"%1 行，金额合计 %2"_s.arg(rows).arg(invoice.value(FieldName::Total));
    if (replace && number != invoice.header.number)
        detail += u"，原号码“%1”"_s.arg(invoice.header.number);
    AuditTrail::record(db, replace ? AuditTrail::Action::Replace : AuditTrail::Action::Save,
                       kindOf(invoice.kind).code, number, detail);
}

SaveResult store(Database& db, const Invoice& invoice, bool replace) {
    const Kind& kind = kindOf(invoice.kind);
    const InvoiceHeader& header = invoice.header;
    SaveResult result;
    if (invoice.lines.size() > kind.lineRows.size()) {
        // Only a caller's fault makes such an invoice; storing some of its lines would lose the others.
        result.error = u"发票有 %1 行，%2 发票至多 %3 行"_s.arg(invoice.lines.size())
                           .arg(kind.code)
                           .arg(kind.lineCount());
        return result;
    }
    const std::vector<int> lines = linesToStore(invoice);
    if (lines.empty()) {
        result.outcome = SaveResult::Outcome::NothingToStore;
        return result;
    }
    std::vector<RowToWrite> rows;
    if (!prepareRows(kind, invoice, lines, rows, result)) {
        result.outcome = SaveResult::Outcome::Failed;
        return result;
    }
    try {
        StoreDialect::TableWriteLock lock(db, kind.table);
        const QString number = storedNumber(header.number);
        auto stored = [&] {
            return lock.run(u"SELECT 1 FROM %1 WHERE 发票号码 = ? LIMIT 1"_s.arg(kind.table), {number})
                .next();
        };
        // A replacement deletes the rows of the number it was loaded with, which an older save may have
        // stored with blanks around it; it stores the rows under the trimmed number, which no other invoice
        // may hold.
        if (replace)
            lock.run(u"DELETE FROM %1 WHERE 发票号码 = ?"_s.arg(kind.table), {header.number});
        if ((!replace || number != header.number) && stored()) {
            result.outcome = SaveResult::Outcome::Duplicate;
            return result;
        }
        int largest = 0;
        try {
            QSqlQuery query = lock.run(u"SELECT MAX(ID) FROM %1"_s.arg(kind.table));
            largest = query.next() ? query.value(0).toInt() : 0;
        } catch (const DbError&) {
            result.idFailure = true;
            throw;
        }
        for (RowToWrite& row : rows) {
            const int id = ++largest;
            QStringList marks(row.columns.size() + 1, u"?"_s);
            lock.run(u"INSERT INTO %1 (ID, %2) VALUES (%3)"_s.arg(kind.table, row.columns.join(u", "_s),
                                                                  marks.join(u", "_s)),
                     QVariantList{id} + row.values);
            result.ids << id;
        }
        recordInTrail(db, invoice, number, replace, static_cast<int>(rows.size()));
        lock.commit();
        result.outcome = SaveResult::Outcome::Stored;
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
