/*
 * Gives an invoice's total and capitals the same by-name access as its other fields, and compares
 * two invoices field by field through the columns of their kind.
 */
#include "invoice/Invoice.h"

QString Invoice::value(const QString& field) const {
    if (field == FieldName::Total)
        return total;
    if (field == FieldName::Capitals)
        return capitals;
    // QMap::value returns an empty QString for a missing name, which is why an absent field reads
    // as empty.
    return fields.value(field);
}

void Invoice::setValue(const QString& field, const QString& text) {
    if (field == FieldName::Total)
        total = text;
    else if (field == FieldName::Capitals)
        capitals = text;
    else
        fields.insert(field, text);
}

QString Invoice::lineValue(int line, const QString& field) const {
    // Any line index out of range, negative ones included, reads as empty.
    if (line < 0 || line >= static_cast<int>(lines.size()))
        return {};
    return lines[static_cast<size_t>(line)].value(field);
}

bool Invoice::operator==(const Invoice& other) const {
    const InvoiceHeader& a = header;
    const InvoiceHeader& b = other.header;
    // The header is compared box by box here, so columns taken from the header are skipped below.
    if (kind != other.kind || a.number != b.number || a.party != b.party ||
        a.customerName != b.customerName || a.customerCode != b.customerCode || a.date != b.date ||
        lines.size() != other.lines.size())
        return false;
    // Only this invoice's kind is read, since the kinds are known to be equal by now.
    for (const Column& column : kindOf(kind).columns) {
        switch (column.source) {
        case Column::Source::Header:
            break;
        case Column::Source::Cell:
            if (value(column.name) != other.value(column.name))
                return false;
            break;
        case Column::Source::LineCell:
            for (int i = 0; i < static_cast<int>(lines.size()); ++i)
                if (lineValue(i, column.name) != other.lineValue(i, column.name))
                    return false;
            break;
        }
    }
    return true;
}
