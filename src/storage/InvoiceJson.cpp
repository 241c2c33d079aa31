/*
 * Converts invoices to and from the JSON shape used by the export and import commands, and stores
 * an imported invoice. toJson walks the kind's columns and puts each value in the header, totals
 * or lines section that sectionOf picks. fromJson walks the same sections back. It refuses any
 * key, value type or column the kind does not have, and reports the first fault as a path of the
 * form fieldPath builds. store runs the form's header check, recomputes the totals on a copy with
 * takeTotals and passes that copy to InvoiceStore::SaveInvoice, then turns each refused outcome
 * into a field path and a message.
 */
#include "storage/InvoiceJson.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

#include "data/Database.h"
#include "invoice/InvoiceTotals.h"
#include "invoice/Money.h"
#include "invoice/ValueTypes.h"
#include "storage/HeaderCheck.h"

using namespace Qt::StringLiterals;

namespace InvoiceJson {

namespace {

// True only for the invoice-level cell columns Total and Capitals; together they make up the
// totals section, which takeTotals checks against the lines.
bool isTotal(const Column& column) {
    return column.source == Column::Source::Cell &&
           (column.name == FieldName::Total || column.name == FieldName::Capitals);
}

// The section names are statics so that a reference can be returned. Line cells go to lines and
// the two totals to totals; Header columns and every other Cell column go to header. fromJson
// compares a key's section with this, so a total placed under header is refused.
const QString& sectionOf(const Column& column) {
    static const QString header = u"header"_s, totals = u"totals"_s, lines = u"lines"_s;
    if (column.source == Column::Source::LineCell)
        return lines;
    return isTotal(column) ? totals : header;
}

// The text of a JSON value: a string as is, a number in its shortest form; anything else is refused.
bool textOf(const QJsonValue& value, QString& text) {
    if (value.isString()) {
        text = value.toString();
        return true;
    }
    if (value.isDouble()) {
        // A number written in the file comes back as its text, e.g. 3750.5 gives "3750.5".
        text = value.toVariant().toString();
        return true;
    }
    // A JSON null reads as an empty text, like an empty box. Booleans, arrays and objects return
    // false, and the caller reports "must be a text".
    return value.isNull() ? (text.clear(), true) : false;
}

// The totals as the form's totals rule gives them for the invoice's lines. Totals the file states must be
// those; when it states none they are taken from the rule, except for an invoice without any line amount,
// whose totals stay empty as on a form where no amount was typed. Returns false with field and error set.
bool takeTotals(const Kind& kind, Invoice& invoice, QString& field, QString& error) {
    // The stated values are kept before recomputeTotals, which writes the computed total and
    // capitals into the invoice; after that call invoice.total holds the computed value.
    const QString statedTotal = invoice.total;
    const QString statedCapitals = invoice.capitals;
    const bool anyAmount =
        std::any_of(invoice.lines.begin(), invoice.lines.end(),
                    [](const FieldValues& line) { return !line.value(FieldName::Amount).isEmpty(); });
    // When no line has an amount and the file states no totals, nothing is recomputed and the
    // totals stay empty.
    if (!anyAmount && statedTotal.isEmpty() && statedCapitals.isEmpty())
        return true;
    const TotalResult computed = recomputeTotals(invoice);
    const QString totalPath = fieldPath(kind, FieldName::Total, -1);
    if (!computed.ok) {
        // A fault on one line's amount is reported at that line's amount path; any other fault is
        // reported at the total's path.
        field = computed.line >= 0 ? fieldPath(kind, FieldName::Amount, computed.line) : totalPath;
        error = computed.cause;
        return false;
    }
    const QString total = invoice.total;
    // Totals are compared as money, so a stated "3750.50" matches a computed "3750.5". Capitals
    // are compared as exact text.
    if (!statedTotal.isEmpty() && Money::parse(statedTotal) != Money::parse(total)) {
        field = totalPath;
        error = u"金额合计“%1”与各行金额之和 %2 不符"_s.arg(statedTotal, total);
        return false;
    }
    if (!statedCapitals.isEmpty() && statedCapitals != invoice.capitals) {
        field = fieldPath(kind, FieldName::Capitals, -1);
        error = u"金额大写“%1”与金额合计 %2 的大写“%3”不符"_s.arg(statedCapitals, total, invoice.capitals);
        return false;
    }
    return true;
}

} // namespace

// A name the kind has no column for comes back unchanged. line is used only for line cells;
// invoice-level columns are prefixed with their section.
QString fieldPath(const Kind& kind, const QString& columnName, int line) {
    const Column* column = kind.column(columnName);
    if (!column)
        return columnName;
    if (column->source == Column::Source::LineCell)
        return u"lines[%1].%2"_s.arg(line).arg(columnName);
    return sectionOf(*column) + u'.' + columnName;
}

QJsonObject toJson(const Invoice& invoice) {
    const Kind& kind = kindOf(invoice.kind);
    QJsonObject head, totals;
    QJsonArray lineArray;
    // One empty object is made per line, but never more than the kind has grid rows. Each LineCell
    // column below then adds its field to every one of these objects.
    for (size_t i = 0; i < invoice.lines.size() && i < kind.lineRows.size(); ++i)
        lineArray.append(QJsonObject());
    for (const Column& column : kind.columns) {
        switch (column.source) {
        case Column::Source::Header:
            // The date is written in the SQL date-time form, which fromJson tries first when
            // reading; every other header box is written as its text.
            head.insert(column.name, column.field == HeaderField::Date
                                         ? invoice.header.date.toString(SqlDateTimeFormat)
                                         : invoice.header.field(column.field));
            break;
        case Column::Source::Cell:
            (isTotal(column) ? totals : head).insert(column.name, invoice.value(column.name));
            break;
        case Column::Source::LineCell:
            for (qsizetype i = 0; i < lineArray.size(); ++i) {
                // at() returns a copy of the line object, so the changed copy must be put back
                // with replace().
                QJsonObject line = lineArray.at(i).toObject();
                line.insert(column.name, invoice.lineValue(static_cast<int>(i), column.name));
                lineArray.replace(i, line);
            }
            break;
        }
    }
    return QJsonObject{
        {u"kind"_s, kind.code}, {u"header"_s, head}, {u"lines"_s, lineArray}, {u"totals"_s, totals}};
}

std::optional<Invoice> fromJson(const QJsonObject& object, QString& field, QString& error) {
    auto fail = [&](const QString& where, const QString& why) -> std::optional<Invoice> {
        field = where;
        error = why;
        return std::nullopt;
    };
    // Only the four section keys may appear at the top level. An empty key is reported as "" so
    // that the path is never blank.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!QSet<QString>{u"kind"_s, u"header"_s, u"lines"_s, u"totals"_s}.contains(it.key()))
            return fail(it.key().isEmpty() ? uR"("")"_s : it.key(), u"unknown key"_s);
    // A missing or non-text kind reads as an empty code, and no kind matches it.
    const Kind* kind = kindByCode(object.value(u"kind"_s).toString());
    if (!kind)
        return fail(u"kind"_s, u"must be one of FP01, FP02, FP03, FP04, FP05"_s);
    Invoice invoice;
    invoice.kind = kind->id;
    InvoiceHeader& header = invoice.header;

    // header and totals: objects of the kind's invoice-level columns.
    for (const QString& section : {u"header"_s, u"totals"_s}) {
        const QJsonValue value = object.value(section);
        // header and totals may be left out; lines may not (see below).
        if (value.isUndefined())
            continue;
        if (!value.isObject())
            return fail(section, u"must be an object"_s);
        const QJsonObject fields = value.toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const QString where = section + u'.' + it.key();
            const Column* column = kind->column(it.key());
            // A key must be a column of this kind, must not be a line column, and must belong to
            // this very section.
            if (!column || column->source == Column::Source::LineCell || sectionOf(*column) != section)
                return fail(where, u"no such column in %1 (%2)"_s.arg(section, kind->table));
            QString text;
            if (!textOf(it.value(), text))
                return fail(where, u"must be a text"_s);
            if (column->source == Column::Source::Cell) {
                invoice.setValue(column->name, text);
            } else if (column->field == HeaderField::Date) {
                // A full date-time is tried first; failing that, a short date is taken at
                // midnight.
                header.date = QDateTime::fromString(text, SqlDateTimeFormat);
                if (!header.date.isValid())
                    header.date =
                        QDateTime(QDate::fromString(text, ValueTypes::ShortDateFormat), QTime(0, 0));
                if (!header.date.isValid())
                    return fail(where, u"“%1” is not a date (yyyy-MM-dd HH:mm:ss or yyyy-MM-dd)"_s.arg(text));
            } else {
                InvoiceStore::setTextField(header, column->field, text);
            }
        }
    }
    // Checked after both sections are read, so a kind with a date column refuses a file that has
    // no valid date anywhere.
    if (const Column* date = kind->headerColumn(HeaderField::Date); date && !header.date.isValid())
        return fail(u"header."_s + date->name, u"missing"_s);

    // lines: at most the kind's line count, each an object of line columns.
    const QJsonValue linesValue = object.value(u"lines"_s);
    // A missing lines key reads as undefined, which is not an array, so it is refused here as
    // well.
    if (!linesValue.isArray())
        return fail(u"lines"_s, u"must be an array of lines"_s);
    const QJsonArray lines = linesValue.toArray();
    // Extra lines are refused rather than dropped without notice.
    if (lines.size() > kind->lineCount())
        return fail(u"lines"_s, u"%1 lines; a %2 invoice has at most %3"_s.arg(lines.size())
                                    .arg(kind->code)
                                    .arg(kind->lineRows.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString where = u"lines[%1]"_s.arg(i);
        if (!lines.at(i).isObject())
            return fail(where, u"must be an object"_s);
        const QJsonObject line = lines.at(i).toObject();
        FieldValues values;
        for (auto it = line.begin(); it != line.end(); ++it) {
            const Column* column = kind->column(it.key());
            if (!column || column->source != Column::Source::LineCell)
                return fail(where + u'.' + it.key(), u"no such line column in %1"_s.arg(kind->table));
            QString text;
            if (!textOf(it.value(), text))
                return fail(where + u'.' + it.key(), u"must be a text"_s);
            values.insert(column->name, text);
        }
        // A line whose first field is empty would be dropped without a word: refuse it instead.
        const Column* first = kind->firstLineColumn();
        if (kind->storage == LineStorage::FilledLines && first && values.value(first->name).isEmpty())
            return fail(where + u'.' + first->name, u"empty: the line would not be stored"_s);
        // Lines keep the file's order, so the index in an error path matches the file.
        invoice.lines.push_back(values);
    }
    return invoice;
}

bool store(Database& db, const Invoice& invoice, QString& field, QString& error, QList<int>* ids) {
    const Kind& kind = kindOf(invoice.kind);
    // A kind without a counter-party column has no such value in a file; its box check has nothing to test.
    InvoiceHeader checked = invoice.header;
    if (!kind.storesParty())
        checked.party = kind.partyCaption;
    // The header messages end in " !   ", and trimming drops the trailing blanks: "客户编码为五位 !   "
    // becomes "客户编码为五位 !". A problem on a field the kind has no column for leaves the path as
    // "header." alone.
    if (const auto problem = ValidateHeader(checked, kind.partyCaption)) {
        const Column* column = kind.headerColumn(problem->field);
        field = u"header."_s + (column ? column->name : QString());
        error = HeaderText::trimmed(problem->message);
        return false;
    }
    // Totals are taken on a copy, so the caller's invoice keeps the file's values whatever the
    // outcome.
    Invoice withTotals = invoice;
    if (!takeTotals(kind, withTotals, field, error))
        return false;
    const auto result = InvoiceStore::SaveInvoice(db, withTotals);
    switch (result.outcome) {
    case InvoiceStore::SaveResult::Outcome::Stored:
        if (ids)
            *ids = result.ids;
        return true;
    case InvoiceStore::SaveResult::Outcome::NothingToStore: {
        QStringList needed;
        // Required fields are looked up on the invoice as read. When none of them is empty, the
        // lines are named as the cause.
        for (const QString& required : kind.requiredFields)
            if (invoice.value(required).isEmpty())
                needed << u"header."_s + required;
        field = needed.isEmpty() ? u"lines"_s : needed.join(u", "_s);
        error = InvoiceStore::storageFacts(kind.id).emptyInvoiceMessage +
                (needed.isEmpty() ? u" (no line to store)"_s : u" (each of these must be filled)"_s);
        return false;
    }
    case InvoiceStore::SaveResult::Outcome::Duplicate:
        // Points at the number column, so the number is what gets corrected, as on the form.
        field = u"header."_s + kind.headerColumn(HeaderField::Number)->name;
        error = InvoiceStore::Text::AlreadyStored;
        return false;
    case InvoiceStore::SaveResult::Outcome::Failed:
        // A failure with no column is reported against "(database)"; any other at the column's
        // path, using the line index the store returned.
        field = result.column.isEmpty() ? u"(database)"_s : fieldPath(kind, result.column, result.line);
        error = InvoiceStore::Text::SaveError + u' ' + result.error;
        return false;
    }
    return false;
}

} // namespace InvoiceJson
