/*
 * Checks the grids that Layouts::apply produces for each invoice kind. The dump helper turns a
 * laid-out InvoiceGrid into text: the row count, the grid-line colour, the row heights and column
 * widths, then one line per base cell giving its span, colour, alignment, rich-text flag and
 * quoted text. Most tests compare whole grids by comparing two dumps. laidOut builds a new grid on
 * each call, so it is the expected state when a test reapplies a layout, switches kinds or types
 * text. Other tests read the Layouts::Layout records and the kinds table directly and check them
 * against the grid.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include "data/Gbk.h"
#include "invoice/Layouts.h"

using namespace Qt::StringLiterals;

// The final state of every layout is compared with a committed reference file per kind
// (tests/invoice/reference/<code>.txt). Set TAX_UPDATE_REFERENCE=1 to rewrite them after a deliberate change,
// then review the difference.
class TestLayouts : public QObject {
    Q_OBJECT
private slots:
    // Each slot that has a _data partner runs once per invoice kind, with the rows coming from
    // addKinds. The other slots use fixed kinds.
    void matchesReference_data();
    void matchesReference();
    void everyCellInExactlyOneArea_data();
    void everyCellInExactlyOneArea();
    void applyingTwiceEqualsOnce_data();
    void applyingTwiceEqualsOnce();
    void switchingKindsLeavesNoResidue();
    void mergedAreasShareTheBaseText();
    void noticeAndCreditRow();
    void drawingRangesCoverTheAmounts_data();
    void drawingRangesCoverTheAmounts();
};

namespace {

// Adds one test row per entry of kinds(). Each row is named by the kind's code and carries its id
// as an int, because the column is declared as int. The tests cast it back to InvoiceKind.
void addKinds() {
    QTest::addColumn<int>("kind");
    for (const Kind& kind : kinds())
        QTest::newRow(qPrintable(kind.code)) << static_cast<int>(kind.id);
}

// Keeps only the horizontal part of the alignment. Centre is tested before right, so a flag set
// holding both reads as centre. A value with neither flag, such as a vertical-only alignment,
// reads as left.
QString alignmentName(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return u"centre"_s;
    if (a & Qt::AlignRight)
        return u"right"_s;
    return u"left"_s;
}

// Backslash is escaped first, so the backslashes added for CR, LF and quote are not doubled again.
// A cell holding x, a line break and a quote comes out as "x\n\"" on one dump line, which keeps
// each area to a single line of the reference file.
QString quoted(QString text) {
    text.replace(u'\\', u"\\\\"_s).replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s).replace(u'"', u"\\\""_s);
    return u'"' + text + u'"';
}

// Everything the grid holds after a layout, as text: sizes, then each area by its base cell.
QString dump(const InvoiceGrid& grid) {
    QStringList out;
    out << u"rows %1"_s.arg(grid.rowCount());
    // The colour is written by name, so two colours with the same RGB value but different alpha
    // would dump alike.
    out << u"grid-line %1"_s.arg(grid.gridLineColour().name());
    QStringList heights, widths;
    for (int row = 0; row < grid.rowCount(); ++row)
        heights << QString::number(grid.rowHeight(row));
    for (int col = 0; col < InvoiceGrid::ColumnCount; ++col)
        widths << QString::number(grid.columnWidth(col));
    out << u"row-heights "_s + heights.join(u' ');
    out << u"column-widths "_s + widths.join(u' ');
    // Only base cells are written. A merged area therefore appears once, at its top-left cell,
    // with its width and height in cells, and the cells it covers add no lines.
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int col = 0; col < InvoiceGrid::ColumnCount; ++col) {
            if (!grid.isBase(col, row))
                continue;
            const QRect area = grid.area(col, row);
            const QColor colour = grid.colour(col, row);
            out << u"(%1,%2) %3x%4 %5 %6%7 %8"_s.arg(col)
                       .arg(row)
                       .arg(area.width())
                       .arg(area.height())
                       .arg(colour.isValid() ? colour.name() : u"window"_s)
                       .arg(alignmentName(grid.alignment(col, row)))
                       .arg(grid.isRichText(col, row) ? u" rich"_s : QString())
                       .arg(quoted(grid.text(col, row)));
        }
    // The trailing newline makes splitting on line breaks end in an empty element. A reference
    // file written from this same text splits the same way.
    return out.join(u'\n') + u'\n';
}

// Returns a grid laid out from nothing for the given kind. Tests use it as the expected state, so
// it must not depend on any grid used earlier.
InvoiceGrid laidOut(InvoiceKind kind) {
    InvoiceGrid grid;
    Layouts::apply(kind, grid);
    return grid;
}

} // namespace

void TestLayouts::matchesReference_data() {
    addKinds();
}

void TestLayouts::matchesReference() {
    QFETCH(int, kind);
    const Kind& k = kindOf(static_cast<InvoiceKind>(kind));
    const QString actual = dump(laidOut(k.id));
    // TAX_REFERENCE_DIR must be defined at compile time as a string literal. The reference file
    // name is the kind's code followed by .txt.
    QFile file(QDir(QStringLiteral(TAX_REFERENCE_DIR)).filePath(k.code + u".txt"_s));
    // With the variable set, the current dump overwrites the reference and the test returns
    // without comparing, so it passes whatever the layout now holds.
    if (qEnvironmentVariableIsSet("TAX_UPDATE_REFERENCE")) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual.toUtf8());
        qInfo("rewrote %s", qPrintable(file.fileName()));
        return;
    }
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // Lines are compared one by one so that a failure names the first differing line. The size
    // check after the loop catches lines added or missing at the end.
    const QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n');
    const QStringList lines = actual.split(u'\n');
    for (qsizetype i = 0; i < std::min(expected.size(), lines.size()); ++i)
        QCOMPARE(lines.at(i), expected.at(i));
    QCOMPARE(lines.size(), expected.size());
}

void TestLayouts::everyCellInExactlyOneArea_data() {
    addKinds();
}

void TestLayouts::everyCellInExactlyOneArea() {
    QFETCH(int, kind);
    const auto id = static_cast<InvoiceKind>(kind);
    const Layouts::Layout& layout = Layouts::layout(id);
    const InvoiceGrid grid = laidOut(id);
    QCOMPARE(grid.rowCount(), layout.rowCount);
    // There is one counter per cell, at index row * ColumnCount + col, so each row's cells sit
    // next to each other in the vector.
    std::vector<int> covered(static_cast<size_t>(layout.rowCount * InvoiceGrid::ColumnCount), 0);
    for (const Layouts::Area& area : layout.areas) {
        const QRect rect(area.col, area.row, area.cols, area.rows);
        // Bounds are checked before the cells are counted, so an area running past the grid fails
        // here instead of indexing outside covered.
        QVERIFY2(area.col + area.cols <= InvoiceGrid::ColumnCount && area.row + area.rows <= layout.rowCount,
                 qPrintable(u"area (%1,%2) outside the grid"_s.arg(area.col).arg(area.row)));
        // The grid holds the area as one merged area (or one plain cell) with the record's properties.
        QCOMPARE(grid.area(area.col, area.row), rect);
        QCOMPARE(grid.colour(area.col, area.row), area.colour);
        QCOMPARE(grid.alignment(area.col, area.row), area.alignment);
        for (int row = area.row; row < area.row + area.rows; ++row)
            for (int col = area.col; col < area.col + area.cols; ++col) {
                // Each cell of the area adds one to its counter and must report the area's
                // top-left corner as its base cell.
                ++covered[static_cast<size_t>(row * InvoiceGrid::ColumnCount + col)];
                QCOMPARE(grid.baseCell(col, row), (CellRef{area.col, area.row}));
            }
    }
    // A count of 0 means no area claims the cell, and more than 1 means areas overlap. Both cases
    // fail with the count in the message.
    for (int row = 0; row < layout.rowCount; ++row)
        for (int col = 0; col < InvoiceGrid::ColumnCount; ++col)
            QVERIFY2(covered[static_cast<size_t>(row * InvoiceGrid::ColumnCount + col)] == 1,
                     qPrintable(u"cell (%1,%2) lies in %3 areas"_s.arg(col).arg(row).arg(
                         covered[static_cast<size_t>(row * InvoiceGrid::ColumnCount + col)])));
    // The cells the kinds table names lie in input or computed areas of the map.
    const Kind& k = kindOf(id);
    // The total cell and the capitals cell must each be the top-left corner of an area, not a cell
    // that an area covers.
    for (CellRef cell : {k.totalCell, k.capitalsCell})
        QVERIFY(grid.isBase(cell.col, cell.row));
    // Columns taken from the header are skipped. A Cell column is checked at its one row, and any
    // other column at every line row of the kind.
    for (const Column& column : k.columns) {
        if (column.source == Column::Source::Header)
            continue;
        const std::vector<int> rows =
            column.source == Column::Source::Cell ? std::vector<int>{column.cell.row} : k.lineRows;
        for (int row : rows) {
            // The column's cell may lie inside a merged area, so the layout record is found by the
            // area's base cell. That record must be an input or computed area whose text equals
            // the column name.
            const CellRef base = grid.baseCell(column.cell.col, row);
            const auto found =
                std::find_if(layout.areas.begin(), layout.areas.end(),
                             [&](const Layouts::Area& a) { return a.col == base.col && a.row == base.row; });
            QVERIFY(found != layout.areas.end());
            QVERIFY2(found->content == Layouts::Content::Input ||
                         found->content == Layouts::Content::Computed,
                     qPrintable(column.name));
            QCOMPARE(found->text, column.name);
        }
    }
}

void TestLayouts::applyingTwiceEqualsOnce_data() {
    addKinds();
}

void TestLayouts::applyingTwiceEqualsOnce() {
    QFETCH(int, kind);
    const auto id = static_cast<InvoiceKind>(kind);
    InvoiceGrid grid = laidOut(id);
    // Text typed into column 0 of the second-last row must not survive the second apply, because
    // the result is compared with a layout that was never typed into.
    grid.setText(0, grid.rowCount() - 2, u"typed"_s);
    Layouts::apply(id, grid);
    QCOMPARE(dump(grid), dump(laidOut(id)));
}

void TestLayouts::switchingKindsLeavesNoResidue() {
    // 12 rows (intangible assets) to 9 (transfer of real estate) and back, with text in every cell.
    InvoiceGrid grid = laidOut(InvoiceKind::IntangibleAssets);
    // Only empty cells get x, so the text the layout wrote stays as it is. Every cell then holds
    // text, and any cell the smaller layout kept would show in the dump.
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int col = 0; col < InvoiceGrid::ColumnCount; ++col)
            if (grid.text(col, row).isEmpty())
                grid.setText(col, row, u"x"_s);
    // The grid goes from more rows to fewer and back. Both steps must give exactly the fresh
    // layouts, so dropped rows and undone merges leave nothing behind.
    Layouts::apply(InvoiceKind::RealEstateTransfer, grid);
    QCOMPARE(dump(grid), dump(laidOut(InvoiceKind::RealEstateTransfer)));
    Layouts::apply(InvoiceKind::IntangibleAssets, grid);
    QCOMPARE(dump(grid), dump(laidOut(InvoiceKind::IntangibleAssets)));
}

void TestLayouts::mergedAreasShareTheBaseText() {
    InvoiceGrid construction = laidOut(InvoiceKind::Construction);
    // Text set at (12,5) is read back at (12,2) and (12,8). All three cells therefore lie in one
    // merged area, and its text is kept once per area.
    construction.setText(12, 5, u"备注文字"_s);
    QCOMPARE(construction.text(12, 2), u"备注文字"_s);
    QCOMPARE(construction.text(12, 8), u"备注文字"_s);
    // column 9 lies inside the amount area of a line row in every kind
    for (const Kind& kind : kinds()) {
        InvoiceGrid grid = laidOut(kind.id);
        // The result of kind.column is dereferenced without a check, so every kind must have a
        // column named 金额.
        const int amountColumn = kind.column(u"金额"_s)->cell.col;
        for (int row : kind.lineRows) {
            grid.setText(amountColumn, row, u"12.5"_s);
            QCOMPARE(grid.text(9, row), u"12.5"_s);
        }
    }
}

void TestLayouts::noticeAndCreditRow() {
    // The notice must start with four spaces, and the 165 characters after them must contain no
    // space.
    QVERIFY(Layouts::NoticeText.startsWith(u"    "_s));
    const QString body = Layouts::NoticeText.mid(4);
    QCOMPARE(body.size(), 165);
    QVERIFY(!body.contains(u' '));
    // 334 GBK bytes for 169 characters: the four spaces take one byte each, which leaves 330 bytes
    // for 165 characters. Since a GBK character takes at most two bytes, each of the 165 must take
    // exactly two.
    QCOMPARE(Gbk::byteLength(Layouts::NoticeText), 334);
    QVERIFY(Gbk::encodable(Layouts::NoticeText));
    // The credit row is the last row of the rental to service-trade forms, one area over all 13 columns.
    for (const Kind& kind : kinds()) {
        const InvoiceGrid grid = laidOut(kind.id);
        const int last = grid.rowCount() - 1;
        // The last row is rich text in every kind except IntangibleAssets. Where it is rich text,
        // it must be one area across columns 0 to 12. Its text must contain CreditLine escaped for
        // HTML, because the cell holds markup.
        QCOMPARE(grid.isRichText(0, last), kind.id != InvoiceKind::IntangibleAssets);
        if (grid.isRichText(0, last)) {
            QCOMPARE(grid.area(0, last), QRect(0, last, 13, 1));
            QVERIFY(grid.text(0, last).contains(Layouts::CreditLine.toHtmlEscaped()));
        }
    }
}

void TestLayouts::drawingRangesCoverTheAmounts_data() {
    addKinds();
}

// The areas drawn digit by digit are exactly the line amounts and the total; the heading area is the map's
// digit heading.
void TestLayouts::drawingRangesCoverTheAmounts() {
    QFETCH(int, kind);
    const Kind& k = kindOf(static_cast<InvoiceKind>(kind));
    QStringList drawn, amounts;
    // Two lists of areas are built in layout order: the areas that the kind's amountRange
    // contains, and the areas whose text is 金额 or 金额合计. Requiring the lists to be equal shows that
    // the range takes in no other area and misses none.
    for (const Layouts::Area& area : Layouts::layout(k.id).areas) {
        const QString name = u"(%1,%2)"_s.arg(area.col).arg(area.row);
        if (k.amountRange.contains(area.col, area.row))
            drawn << name;
        if (area.text == u"金额"_s || area.text == u"金额合计"_s)
            amounts << name;
        // Exactly one area, the one at headingArea, has DigitHeading content; every other area
        // must have some other content.
        QCOMPARE(area.content == Layouts::Content::DigitHeading,
                 (CellRef{area.col, area.row} == k.headingArea));
    }
    QCOMPARE(drawn, amounts);
    // There is one amount area per line row plus one for the total, so a kind with 4 line rows
    // must have 5.
    QCOMPARE(amounts.size(), static_cast<qsizetype>(k.lineRows.size() + 1));
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application object. The moc include is needed
// because the class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestLayouts)
#include "tst_layouts.moc"
