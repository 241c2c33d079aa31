#pragma once

#include <QMap>
#include <QString>

#include <vector>

#include "invoice/InvoiceHeader.h"
#include "invoice/Kinds.h"

// Values of fields by field name (the kind's column names). A field that is not there reads as an empty
// text.
using FieldValues = QMap<QString, QString>;

// One invoice as the form holds it, apart from any screen: the header boxes, the invoice-level fields of its
// kind, its lines and its totals. Every value is the text of its box or cell; an empty text is a value never
// entered (stored as null). Storage, JSON, the printed page and the companion take and give these; only
// invoice/ converts between an invoice and the grid (InvoiceGridConversion.h).
struct Invoice {
    InvoiceKind kind = InvoiceKind::Rental;
    InvoiceHeader header;
    // The invoice-level fields of the kind that are neither header boxes nor totals (工程名称, 开票人, 备注
    // ...).
    FieldValues fields;
    // The lines in the order of the form, at most the kind's line count. An invoice read from the form has
    // one per line row (empty ones included); one read from the database has as many as were stored.
    std::vector<FieldValues> lines;
    QString total;    // 金额合计
    QString capitals; // 金额大写

    // An invoice-level field or total by name; empty for any other name.
    QString value(const QString& field) const;
    void setValue(const QString& field, const QString& text);
    // A field of line `line`; empty for a line the invoice does not have.
    QString lineValue(int line, const QString& field) const;

    // Same kind, header and line count, and the same text in every field of the kind (an absent field equals
    // an empty one).
    bool operator==(const Invoice& other) const;
};
