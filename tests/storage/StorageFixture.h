#pragma once
// Shared pieces of the storage tests: invoices filled from the kinds table, the same invoices typed into a
// window's grid, and plain reads of a table.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <memory>

#include "data/Database.h"
#include "invoice/Invoice.h"
#include "invoice/InvoiceGrid.h"
#include "invoice/InvoiceGridConversion.h"
#include "invoice/InvoiceHeader.h"
#include "invoice/Kinds.h"
#include "invoice/Money.h"
#include "support/TestDb.h"

namespace StorageFixture {

using namespace Qt::StringLiterals;

inline InvoiceHeader header(const QString& number) {
    return InvoiceHeader{number, u"上海某公司"_s, u"客户甲"_s, u"12345"_s,
                         QDateTime(QDate(2009, 11, 26), QTime(9, 30, 15))};
}

// A sample text for a cell of the given type; line is the line's index (-1 for invoice-level cells).
inline QString sample(const Column& column, int line) {
    switch (column.type) {
    case ValueType::Text:
        return line < 0 ? column.name + u"值"_s : u"%1-%2"_s.arg(column.name).arg(line + 1);
    case ValueType::Integer:
        return QString::number(10 + line + 1);
    case ValueType::Currency:
        return line < 0 ? u"3750.50"_s : u"1250.00"_s;
    case ValueType::DateTime:
        return u"2009-0%1-15"_s.arg(line + 2);
    }
    return {};
}

// How a sample reads back: currency in its shortest form, everything else as written.
inline QString readBack(const Column& column, const QString& text) {
    if (column.type == ValueType::Currency)
        return Money::parse(text)->toText();
    return text;
}

// An invoice of the kind as the form gives it: the header, a sample in every invoice-level field and total,
// and one line per line row of the kind, the first `lines` of them filled with samples and the others empty.
inline Invoice invoice(const Kind& kind, const QString& number, int lines) {
    Invoice invoice;
    invoice.kind = kind.id;
    invoice.header = header(number);
    invoice.lines.resize(kind.lineRows.size());
    for (const Column& column : kind.columns) {
        if (column.source == Column::Source::Cell)
            invoice.setValue(column.name, sample(column, -1));
        if (column.source == Column::Source::LineCell)
            for (int i = 0; i < lines; ++i)
                invoice.lines[static_cast<size_t>(i)].insert(column.name, sample(column, i));
    }
    return invoice;
}

// A field of the invoice: invoice-level (or a total) when line is -1, else of that line.
inline void setField(Invoice& invoice, const QString& field, int line, const QString& text) {
    if (line < 0)
        invoice.setValue(field, text);
    else
        invoice.lines.at(static_cast<size_t>(line)).insert(field, text);
}
inline QString fieldOf(const Invoice& invoice, const QString& field, int line) {
    return line < 0 ? invoice.value(field) : invoice.lineValue(line, field);
}

// Types the sample invoice's fields (every invoice-level field and the first `lines` lines) into a window's
// grid laid out for the kind; the other line rows are emptied.
inline void fill(const Kind& kind, InvoiceGrid& grid, int lines) {
    showInvoice(invoice(kind, QString(), lines), grid);
}

// Every row of a table in ID order, each as its values joined; "exactly as it was" compares these.
inline QStringList dump(Database& db, const QString& table) {
    QStringList rows;
    QSqlQuery query = db.run(u"SELECT * FROM %1 ORDER BY ID"_s.arg(table));
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.isNull(i) ? u"<null>"_s : query.value(i).toString());
        rows << values.join(u'|');
    }
    return rows;
}

inline int count(Database& db, const QString& table, const QString& where = {},
                 const QVariantList& values = {}) {
    return db.scalar(u"SELECT COUNT(*) FROM %1 %2"_s.arg(table, where), values).toInt();
}

// Makes the database refuse a row whose column holds the given text (a row the database cannot store).
inline void refuseText(Database& db, const QString& table, const QString& column, const QString& text) {
    // Names come from the kinds table and the test; the text is a fixed ASCII word of the test.
    if (db.isSQLite())
        db.run(
            u"CREATE TRIGGER refuse_%3 BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s
                .arg(table, column, text));
    else
        db.run(u"ALTER TABLE %1 ADD CONSTRAINT refuse_%3 CHECK (%2 <> '%3')"_s.arg(table, column, text));
}

} // namespace StorageFixture
