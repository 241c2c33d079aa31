// The Invoice value and its conversion to and from the form's grid, for every kind.
#include <QtTest>

#include "invoice/AmountInCapitals.h"
#include "invoice/EditingRules.h"
#include "invoice/Invoice.h"
#include "invoice/InvoiceGridConversion.h"
#include "invoice/InvoiceTotals.h"
#include "invoice/Layouts.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(InvoiceKind)

namespace {

void addKinds() {
    QTest::addColumn<InvoiceKind>("kind");
    for (const Kind& kind : kinds())
        QTest::newRow(qPrintable(kind.code)) << kind.id;
}

InvoiceGrid laidOut(InvoiceKind kind) {
    InvoiceGrid grid;
    Layouts::apply(kind, grid);
    return grid;
}

InvoiceHeader sampleHeader() {
    return InvoiceHeader{u"20091126"_s, u"甲方"_s, u"客户"_s, u"12345"_s,
                         QDateTime(QDate(2009, 11, 26), QTime(9, 30, 15))};
}

// Every field of the kind holds a text of its own, naming the field and its line.
Invoice everyField(const Kind& kind) {
    Invoice invoice;
    invoice.kind = kind.id;
    invoice.header = sampleHeader();
    invoice.lines.resize(kind.lineRows.size());
    for (const Column& column : kind.columns) {
        if (column.source == Column::Source::Cell)
            invoice.setValue(column.name, column.name + u"值"_s);
        if (column.source == Column::Source::LineCell)
            for (size_t i = 0; i < invoice.lines.size(); ++i)
                invoice.lines[i].insert(column.name, u"%1-%2"_s.arg(column.name).arg(i + 1));
    }
    return invoice;
}

// The cells that hold fields: each field's cell of the kinds table, on every line row for a line field.
QList<CellRef> fieldCells(const Kind& kind) {
    QList<CellRef> cells;
    for (const Column& column : kind.columns) {
        if (column.source == Column::Source::Cell)
            cells << column.cell;
        if (column.source == Column::Source::LineCell)
            for (int row : kind.lineRows)
                cells << CellRef{column.cell.col, row};
    }
    return cells;
}

QString describe(const Invoice& invoice) {
    QStringList parts{kindOf(invoice.kind).code, invoice.header.number, invoice.total, invoice.capitals};
    for (auto it = invoice.fields.begin(); it != invoice.fields.end(); ++it)
        parts << it.key() + u'=' + it.value();
    for (const FieldValues& line : invoice.lines) {
        QStringList values;
        for (auto it = line.begin(); it != line.end(); ++it)
            values << it.key() + u'=' + it.value();
        parts << u"[%1]"_s.arg(values.join(u", "_s));
    }
    return parts.join(u" | "_s);
}

} // namespace

class TestInvoice : public QObject {
    Q_OBJECT
private slots:
    // An invoice shown in the grid lands in the cells of the kinds table, fills the whole merged area of
    // each, and reads back as the same invoice; nothing else of the laid-out grid changes.
    void roundTripThroughTheGrid_data() { addKinds(); }
    void roundTripThroughTheGrid() {
        QFETCH(InvoiceKind, kind);
        const Kind& k = kindOf(kind);
        const Invoice invoice = everyField(k);
        const InvoiceGrid blank = laidOut(kind);
        InvoiceGrid grid = blank;
        showInvoice(invoice, grid);

        QCOMPARE(grid.text(k.totalCell), invoice.total);
        QCOMPARE(grid.text(k.capitalsCell), invoice.capitals);
        for (const Column& column : k.columns) {
            if (column.source == Column::Source::Cell)
                QCOMPARE(grid.text(column.cell), invoice.value(column.name));
            if (column.source == Column::Source::LineCell)
                for (int i = 0; i < k.lineCount(); ++i)
                    QCOMPARE(grid.text(column.cell.col, k.lineRows[static_cast<size_t>(i)]),
                             invoice.lineValue(i, column.name));
        }
        const QList<CellRef> fields = fieldCells(k);
        for (int row = 0; row < grid.rowCount(); ++row)
            for (int col = 0; col < InvoiceGrid::ColumnCount; ++col) {
                const QString at = u"(%1,%2)"_s.arg(col).arg(row);
                QVERIFY2(grid.area(col, row) == blank.area(col, row), qPrintable(at));
                if (fields.contains(grid.baseCell(col, row)))
                    QVERIFY2(!grid.text(col, row).isEmpty(), qPrintable(at)); // the whole area shows it
                else
                    QVERIFY2(grid.text(col, row) == blank.text(col, row), qPrintable(at));
            }

        const Invoice back = invoiceFromGrid(k, invoice.header, grid);
        QVERIFY2(back == invoice, qPrintable(describe(back) + u"\n≠ "_s + describe(invoice)));
        QCOMPARE(back.lines.size(), k.lineRows.size());
        QCOMPARE(back.header.party, invoice.header.party);
    }

    // Text typed into any cell of a field's merged area is that field's value.
    void typedIntoAMergedCell_data() { addKinds(); }
    void typedIntoAMergedCell() {
        QFETCH(InvoiceKind, kind);
        const Kind& k = kindOf(kind);
        InvoiceGrid grid = laidOut(kind);
        int merged = 0;
        for (const CellRef base : fieldCells(k)) {
            const QRect area = grid.area(base.col, base.row);
            const CellRef last{area.right(), area.bottom()};
            if (last == base)
                continue;
            ++merged;
            grid.setText(last, u"(%1,%2)"_s.arg(base.col).arg(base.row));
        }
        QVERIFY(merged > 0);
        const Invoice read = invoiceFromGrid(k, sampleHeader(), grid);
        for (const Column& column : k.columns) {
            if (column.source == Column::Source::Header)
                continue;
            const bool line = column.source == Column::Source::LineCell;
            for (int i = 0; i < (line ? k.lineCount() : 1); ++i) {
                const CellRef cell =
                    line ? CellRef{column.cell.col, k.lineRows[static_cast<size_t>(i)]} : column.cell;
                const QRect area = grid.area(cell.col, cell.row);
                const QString expected =
                    area.width() * area.height() > 1 ? u"(%1,%2)"_s.arg(cell.col).arg(cell.row) : QString();
                QCOMPARE(line ? read.lineValue(i, column.name) : read.value(column.name), expected);
            }
        }
    }

    // Empty cells read as empty values; showing an invoice with empty values and fewer lines than the grid
    // shows empties those cells and the line rows beyond its lines, and only those.
    void emptyValuesAndMissingLines_data() { addKinds(); }
    void emptyValuesAndMissingLines() {
        QFETCH(InvoiceKind, kind);
        const Kind& k = kindOf(kind);
        const Invoice empty = invoiceFromGrid(k, {}, laidOut(kind));
        QCOMPARE(empty.lines.size(), k.lineRows.size());
        for (const Column& column : k.columns) {
            if (column.source == Column::Source::Cell)
                QVERIFY(empty.value(column.name).isEmpty());
            if (column.source == Column::Source::LineCell)
                for (int i = 0; i < k.lineCount(); ++i)
                    QVERIFY(empty.lineValue(i, column.name).isEmpty());
        }

        // The grid shows another invoice with every field filled; the one shown has one line, no remarks.
        InvoiceGrid grid = laidOut(kind);
        showInvoice(everyField(k), grid);
        Invoice oneLine = everyField(k);
        oneLine.lines.resize(1);
        oneLine.fields.remove(u"备注"_s);
        showInvoice(oneLine, grid);
        const Invoice shown = invoiceFromGrid(k, oneLine.header, grid);
        QCOMPARE(shown.value(u"备注"_s), QString());
        QCOMPARE(shown.value(u"开票人"_s), oneLine.value(u"开票人"_s));
        QCOMPARE(shown.total, oneLine.total);
        QCOMPARE(shown.lines.size(), k.lineRows.size());
        for (const Column& column : k.columns)
            if (column.source == Column::Source::LineCell) {
                QCOMPARE(shown.lineValue(0, column.name), oneLine.lineValue(0, column.name));
                for (int i = 1; i < k.lineCount(); ++i)
                    QCOMPARE(shown.lineValue(i, column.name), QString());
            }
        // Read back with its empty lines, it equals the invoice shown once those lines are added empty.
        oneLine.lines.resize(k.lineRows.size());
        QVERIFY(shown == oneLine);
    }

    // The line's first field is the one in the form's first column: a line counts as written when it is
    // filled, on the form as in storage.
    void firstLineFieldIsTheFirstColumn() {
        for (const Kind& kind : kinds()) {
            const Column* first = kind.firstLineColumn();
            QVERIFY(first);
            QCOMPARE(first->cell.col, 0);
            QCOMPARE(kind.column(FieldName::Total)->cell, kind.totalCell);
            QCOMPARE(kind.column(FieldName::Capitals)->cell, kind.capitalsCell);
        }
    }

    // The totals of an invoice are the form's: the same total and capitals as the grid's rule writes, and a
    // refusal leaves the invoice as it was.
    void totalsAsTheFormComputesThem_data() { addKinds(); }
    void totalsAsTheFormComputesThem() {
        QFETCH(InvoiceKind, kind);
        const Kind& k = kindOf(kind);
        Invoice invoice = everyField(k);
        for (int i = 0; i < k.lineCount(); ++i)
            invoice.lines[static_cast<size_t>(i)].insert(FieldName::Amount, u"%1.5"_s.arg(100 * (i + 1)));
        InvoiceGrid grid = laidOut(kind);
        showInvoice(invoice, grid);
        QVERIFY(EditingRules::recomputeFormTotals(k, grid).ok);
        QVERIFY(recomputeTotals(invoice).ok);
        QCOMPARE(invoice.total, grid.text(k.totalCell));
        QCOMPARE(invoice.capitals, grid.text(k.capitalsCell));
        QCOMPARE(invoice.capitals, AmountInCapitals(*Money::parse(invoice.total)));

        const Invoice before = invoice;
        invoice.lines.back().insert(FieldName::Amount, u"12a"_s);
        const TotalResult refused = recomputeTotals(invoice);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.line, k.lineCount() - 1);
        QCOMPARE(invoice.total, before.total);
        QCOMPARE(invoice.capitals, before.capitals);
    }
};

QTEST_GUILESS_MAIN(TestInvoice)
#include "tst_invoice.moc"
