/*
 * Drives the invoice area of a real MainWindow through Qt Test on the offscreen platform. Each
 * test slot gets a fresh SQLite database and window from init, which clears the RecordingPrompter
 * after the window's first showing, so a test counts only its own prompts. Tests reach widgets by
 * object name, type keys or commit input-method text, then call settle so queued commits and
 * message boxes finish before the checks. Layouts are checked by comparing gridState snapshots
 * with a freshly laid-out grid, and compareViewWithGrid checks the table view against the grid.
 * The painting tests render one area onto an image and count dark pixels slot by slot.
 */
#include <QApplication>
#include <QDateTimeEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "app/MainWindow.h"
#include "common/AppState.h"
#include "data/Database.h"
#include "invoice/AmountInCapitals.h"
#include "invoice/EditingRules.h"
#include "invoice/InvoiceForm.h"
#include "invoice/InvoiceGridConversion.h"
#include "invoice/InvoiceGridDelegate.h"
#include "invoice/Layouts.h"
#include "storage/InvoiceStore.h"
#include "support/RecordingPrompter.h"
#include "support/TestDb.h"
#include "support/Widgets.h"

using namespace Qt::StringLiterals;
using TestUi::child;

// The invoice area of the real main window on the offscreen platform, against a fresh SQLite database.
class TestEntryWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startUpShowsRentalWithDesignDefaults();
    void newResetsHeaderStateAndGrid();
    void newTwiceEqualsOnce();
    void kindSwitchRelabelsAndLaysOut_data();
    void kindSwitchRelabelsAndLaysOut();
    void switchingTwelveRowsToNineAndBack();
    void selectionIsTheBaseCell();
    void lockedGridOpensNoEditor();
    void decimalFilterAndEnterInTheEditor();
    void enterOnTheGridRecomputes();
    void numericEditorTakesWholeNumbers();
    void dateCellEndOfEditing();
    void badAmountShowsErrorAndKeepsTotals();
    void amountBeyondTheMoneyColumnsRefusedAtTheCell();
    void headerKeysAndEnterWalk();
    void enterInTheFindBoxFindsTheInvoice();
    void inputMethodTextFollowsTheKeyRules();

    void amountSlots_data();
    void amountSlots();
    void headingSlots();

private:
    // These helpers look their widget up by object name on every call rather than caching it, so
    // they follow the window that init builds for each test.
    InvoiceForm* form() { return window->form(); }
    QLineEdit* box(const char* name) { return child<QLineEdit>(form(), name); }
    QLabel* label(const char* name) { return child<QLabel>(form(), name); }
    QDateTimeEdit* dateBox() { return child<QDateTimeEdit>(form(), "invoiceDateBox"); }
    QTableView* table() { return child<QTableView>(form(), "invoiceTable"); }
    QToolButton* tool(const char* name) { return child<QToolButton>(window.get(), name); }
    void selectCell(int col, int row);
    void typeInGrid(const QString& keys);
    static void settle();
    void compareViewWithGrid();

    // Holds each test's database files; init refuses to run when the directory could not be made.
    QTemporaryDir dir;
    // Tests write entryMode and currentKind here directly and the window's behaviour follows, as
    // lockedGridOpensNoEditor and newResetsHeaderStateAndGrid show; init resets it because the
    // test object outlives each test.
    AppState state;
    std::unique_ptr<Database> data;
    // Collects the prompts the window raises; tests count them and read their text, caption and
    // kind.
    RecordingPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

namespace {

// The fixed start-up moment: New resets the date box to it, and it dates the invoice stored in
// enterInTheFindBoxFindsTheInvoice.
const QDateTime StartTime(QDate(2009, 1, 2), QTime(10, 30));

// Everything of the grid a layout sets, for comparing two grids.
QStringList gridState(const InvoiceGrid& grid) {
    // The row count comes first, then every column width, then for each row its height and for
    // every cell its merged area, colour, alignment and text, so a difference in any of these
    // shows as a differing entry.
    QStringList out{QString::number(grid.rowCount())};
    for (int col = 0; col < InvoiceGrid::ColumnCount; ++col)
        out << QString::number(grid.columnWidth(col));
    for (int row = 0; row < grid.rowCount(); ++row) {
        out << QString::number(grid.rowHeight(row));
        for (int col = 0; col < InvoiceGrid::ColumnCount; ++col) {
            const QRect area = grid.area(col, row);
            out << u"%1,%2 %3,%4,%5,%6 %7 %8 %9"_s.arg(col)
                       .arg(row)
                       .arg(area.x())
                       .arg(area.y())
                       .arg(area.width())
                       .arg(area.height())
                       .arg(grid.colour(col, row).name())
                       .arg(int(grid.alignment(col, row)))
                       .arg(grid.text(col, row));
        }
    }
    return out;
}

// The reference a test compares against: a new grid with only the kind's layout applied and no
// text entered.
QStringList freshLayout(InvoiceKind kind) {
    InvoiceGrid grid;
    Layouts::apply(kind, grid);
    return gridState(grid);
}

} // namespace

void TestEntryWindow::init() {
    QVERIFY(dir.isValid());
    QString error;
    // TestDb::fresh signals failure with an empty connection name and puts the reason in error.
    const QString connection = TestDb::fresh(u"sqlite"_s, dir.path(), error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    data = std::make_unique<Database>();
    QVERIFY2(data->open(connection, dir.path() + u'/', error), qPrintable(error));
    // Back to defaults, so a kind or entry mode set by the previous test does not carry over.
    state = AppState{};
    state.startTime = StartTime;
    prompter.prompts.clear();
    window = std::make_unique<MainWindow>(state, *data, prompter);
    window->show();
    // The window must be exposed and active before key clicks and focusWidget checks can reach it.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    // Whatever the main window's first showing did (its look-up at start-up may say something), the tests
    // start from here, with a start-up moment of their own.
    settle();
    prompter.prompts.clear();
    state.startTime = StartTime;
}

void TestEntryWindow::cleanup() {
    // The window is destroyed first, while the database it was built on is still open.
    window.reset();
    data.reset();
}

void TestEntryWindow::selectCell(int col, int row) {
    // Focus goes to the table first so the next key in typeInGrid lands on the grid; note that the
    // model index takes row before column, unlike this method's arguments.
    table()->setFocus();
    table()->setCurrentIndex(table()->model()->index(row, col));
}

// The editor commits and closes on Enter and Tab through a queued call, and a message raised then is shown
// through a second one.
void TestEntryWindow::settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The first key opens the editor on the current cell; the others go to the editor.
void TestEntryWindow::typeInGrid(const QString& keys) {
    for (QChar key : keys) {
        // After the first key the editor holds focus, so later keys go to it; the table is the
        // fallback when nothing has focus. Tab and carriage return in keys are sent as the Tab and
        // Return keys.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : table();
        QTest::keyClick(target, key.toLatin1());
        // Settling after each key lets a commit queued by Tab or Return complete before the next
        // key is sent.
        settle();
    }
}

void TestEntryWindow::compareViewWithGrid() {
    const InvoiceGrid& grid = form()->grid();
    QTableView* view = table();
    QCOMPARE(view->model()->rowCount(), grid.rowCount());
    for (int row = 0; row < grid.rowCount(); ++row) {
        QCOMPARE(view->rowHeight(row), grid.rowHeight(row));
        for (int col = 0; col < InvoiceGrid::ColumnCount; ++col) {
            // Only a base cell carries the span of its merged area in the view; covered cells are
            // skipped.
            if (!grid.isBase(col, row))
                continue;
            const QRect area = grid.area(col, row);
            // The view takes row before column, and the area's width is the number of columns
            // spanned.
            QCOMPARE(view->columnSpan(row, col), area.width());
            QCOMPARE(view->rowSpan(row, col), area.height());
        }
    }
    for (int col = 0; col < InvoiceGrid::ColumnCount; ++col)
        QCOMPARE(view->columnWidth(col), grid.columnWidth(col));
}

void TestEntryWindow::startUpShowsRentalWithDesignDefaults() {
    // At start-up the form shows the rental kind.
    QCOMPARE(gridState(form()->grid()), freshLayout(InvoiceKind::Rental));
    compareViewWithGrid();
    QCOMPARE(box("numberBox")->text(), u"11111111111"_s);
    QCOMPARE(box("partyBox")->text(), u"上海地方税务局"_s);
    QCOMPARE(box("customerNameBox")->text(), u"地方税务局开票管理系统"_s);
    QCOMPARE(box("customerCodeBox")->text(), u"11111"_s);
    QCOMPARE(label("partyLabel")->text(), u"承  租 方："_s);
    QCOMPARE(label("otherLabel")->text(), u"其它内容："_s);
    QCOMPARE(label("partyLabel")->pos(), QPoint(10, 49));
    QVERIFY(!box("otherBox")->isEnabled());
    QVERIFY(label("noticeLabel")->isVisible());
    QCOMPARE(label("noticeLabel")->text(), Layouts::NoticeText);
    QCOMPARE(label("noticeLabel")->geometry(), QRect(40, 252, 504, 65));
}

void TestEntryWindow::newResetsHeaderStateAndGrid() {
    // The kind is set on state without switchKind, so New must lay out from state.currentKind:
    // FP03 must give the RealEstateTransfer grid.
    state.currentKind = u"FP03"_s;
    const auto headerBoxes = [this] {
        return QList<QLineEdit*>{box("findNumberBox"),   box("numberBox"),       box("partyBox"),
                                 box("customerNameBox"), box("customerCodeBox"), box("otherBox")};
    };
    // Every header box is filled and made read-only so that New has to undo both.
    for (QLineEdit* header : headerBoxes()) {
        header->setText(u"123"_s);
        header->setReadOnly(true);
    }
    dateBox()->setDateTime(QDateTime(QDate(2020, 5, 5), QTime(8, 0)));
    // A stale grid text that New must clear.
    form()->grid().setText(0, 3, u"old"_s);
    state.entryMode = EntryMode::Found;
    tool("saveButton")->setEnabled(false);
    tool("modifyButton")->setEnabled(true);

    tool("newButton")->click();

    QCOMPARE(dateBox()->dateTime(), StartTime);
    for (QLineEdit* header : headerBoxes()) {
        QCOMPARE(header->text(), QString());
        QVERIFY(!header->isReadOnly());
    }
    QVERIFY(!box("otherBox")->isEnabled());
    QVERIFY(tool("saveButton")->isEnabled());
    QVERIFY(!tool("modifyButton")->isEnabled());
    QCOMPARE(state.entryMode, EntryMode::NewInvoice);
    // New keeps the current kind and only resets its content.
    QCOMPARE(state.currentKind, u"FP03"_s);
    QCOMPARE(gridState(form()->grid()), freshLayout(InvoiceKind::RealEstateTransfer));
    compareViewWithGrid();
}

void TestEntryWindow::newTwiceEqualsOnce() {
    state.currentKind = u"FP02"_s;
    tool("newButton")->click();
    // A second New must give the same grid and caption as the first, so New does not depend on the
    // grid it starts from.
    const QStringList once = gridState(form()->grid());
    const QString label9 = label("partyLabel")->text();
    tool("newButton")->click();
    QCOMPARE(gridState(form()->grid()), once);
    QCOMPARE(label("partyLabel")->text(), label9);
    compareViewWithGrid();
}

void TestEntryWindow::kindSwitchRelabelsAndLaysOut_data() {
    QTest::addColumn<QString>("code");
    // One data row per kind, named by its code.
    for (const Kind& kind : kinds())
        QTest::newRow(qPrintable(kind.code)) << kind.code;
}

void TestEntryWindow::kindSwitchRelabelsAndLaysOut() {
    QFETCH(QString, code);
    const Kind& kind = *kindByCode(code);
    window->switchKind(code);
    QCOMPARE(state.currentKind, code);
    QCOMPARE(label("partyLabel")->text(), kind.partyCaption);
    // The party label stays at x 10 whatever its caption.
    QCOMPARE(label("partyLabel")->x(), 10);
    const QStringList captions{label("otherLabel")->text(),        label("dateLabel")->text(),
                               label("numberLabel")->text(),       label("customerNameLabel")->text(),
                               label("customerCodeLabel")->text(), label("findNumberLabel")->text()};
    // These captions are the same for every kind; only the party caption varies.
    QCOMPARE(captions, (QStringList{u"其它内容："_s, u"开票日期："_s, u"发票号码："_s, u"客户名称："_s,
                                    u"客户编码："_s, u"发票号码："_s}));
    QVERIFY(!box("otherBox")->isEnabled());
    QVERIFY(label("noticeLabel")->isVisible());
    QCOMPARE(label("noticeLabel")->y(), Layouts::layout(kind.id).noticeTop);
    QCOMPARE(gridState(form()->grid()), freshLayout(kind.id));
    compareViewWithGrid();
}

void TestEntryWindow::switchingTwelveRowsToNineAndBack() {
    // Text in rows 10 and 11, which the FP05 grid has, must not survive a switch to FP03 and back:
    // each switch yields a fresh layout.
    window->switchKind(u"FP05"_s);
    form()->grid().setText(3, 11, u"留下"_s);
    form()->grid().setText(0, 10, u"留下"_s);
    window->switchKind(u"FP03"_s);
    QCOMPARE(gridState(form()->grid()), freshLayout(InvoiceKind::RealEstateTransfer));
    compareViewWithGrid();
    window->switchKind(u"FP05"_s);
    QCOMPARE(gridState(form()->grid()), freshLayout(InvoiceKind::IntangibleAssets));
    compareViewWithGrid();
}

void TestEntryWindow::selectionIsTheBaseCell() {
    selectCell(1, 8); // inside the rental remark caption (0,7)-(1,8)
    // selectedCell reports the base of the merged area that holds the current index.
    QCOMPARE(form()->selectedCell(), (CellRef{0, 7}));
    selectCell(11, 4); // inside the amount area (9,4)-(12,4)
    QCOMPARE(form()->selectedCell(), (CellRef{9, 4}));
    // New keeps the recorded selection
    tool("newButton")->click();
    QCOMPARE(form()->selectedCell(), (CellRef{9, 4}));
}

void TestEntryWindow::lockedGridOpensNoEditor() {
    // Saved mode locks the grid: the key opens no editor, writes nothing, and focus stays on the
    // table.
    state.entryMode = EntryMode::Saved;
    selectCell(0, 3);
    typeInGrid(u"7"_s);
    QCOMPARE(QApplication::focusWidget(), table());
    QCOMPARE(form()->grid().text(0, 3), QString());
    state.entryMode = EntryMode::NewInvoice;
    // With the mode set back on the same cell, the same key opens a line editor.
    typeInGrid(u"7"_s);
    QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
}

void TestEntryWindow::decimalFilterAndEnterInTheEditor() {
    selectCell(10, 3); // the amount area (9,3)
    // Traced key by key: 1, 2 and the first point are kept; the second point and a are dropped; 3
    // is kept, giving 12.53.
    typeInGrid(u"12.5.a3"_s);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"12.53"_s);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(editor->text(), u"12.53"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // Return commits the amount at (9,3) and recomputes the total at (9,6) and its capitals at
    // (2,6).
    QCOMPARE(form()->grid().text(9, 3), u"12.53"_s);
    QCOMPARE(form()->grid().text(9, 6), u"12.53"_s);
    QCOMPARE(form()->grid().text(2, 6), u"壹拾贰圆伍角叁分"_s);
    QVERIFY(prompter.prompts.isEmpty());
    // A second line: the total follows when its editing ends.
    selectCell(9, 4);
    // The first key opens the editor on (9,4) and Tab ends the edit, so the total becomes 12.53 +
    // 100 = 112.53.
    typeInGrid(u"100\t"_s);
    QCOMPARE(form()->grid().text(9, 6), u"112.53"_s);
}

void TestEntryWindow::enterOnTheGridRecomputes() {
    window->switchKind(u"FP02"_s);
    form()->grid().setText(8, 6, u"7"_s); // the fourth line row counts
    form()->grid().setText(8, 3, u"1"_s);
    // Return on (8,4), with no editor open, recomputes the total: 1 + 7 = 8 in (8,7), in capitals
    // at (2,7).
    selectCell(8, 4);
    QTest::keyClick(table(), Qt::Key_Return);
    settle();
    QCOMPARE(form()->grid().text(8, 7), u"8"_s);
    QCOMPARE(form()->grid().text(2, 7), u"捌圆整"_s);
    // Outside the Enter range nothing is recomputed.
    form()->grid().setText(8, 3, u"2"_s);
    // (0,3) lies outside that range, so the 2 now in (8,3) is not summed and the total stays 8.
    selectCell(0, 3);
    QTest::keyClick(table(), Qt::Key_Return);
    settle();
    QCOMPARE(form()->grid().text(8, 7), u"8"_s);
}

void TestEntryWindow::numericEditorTakesWholeNumbers() {
    // The days cell keeps digits only: 3a.1 becomes 31.
    selectCell(5, 3); // days
    typeInGrid(u"3a.1\r"_s);
    QCOMPARE(form()->grid().text(5, 3), u"31"_s);
    selectCell(0, 3); // the rented item takes any text
    typeInGrid(u"a.1\r"_s);
    QCOMPARE(form()->grid().text(0, 3), u"a.1"_s);
}

void TestEntryWindow::dateCellEndOfEditing() {
    selectCell(2, 3);
    // 20090230 is no calendar date, so the cell is left empty and one warning is recorded.
    typeInGrid(u"20090230\r"_s);
    QCOMPARE(form()->grid().text(2, 3), QString());
    QCOMPARE(prompter.prompts.size(), 1);
    QCOMPARE(prompter.prompts.first().text, u"日期填写错误!     "_s);
    QCOMPARE(prompter.prompts.first().caption, u"晨星提示"_s);
    QCOMPARE(prompter.prompts.first().kind, PromptKind::Warning);

    selectCell(4, 3);
    typeInGrid(u"20090105\r"_s);
    // Eight digits come back in yyyy-MM-dd form.
    QCOMPARE(form()->grid().text(4, 3), u"2009-01-05"_s);
    // A one-digit month and day, each closed by the separator, come back with two digits.
    selectCell(2, 4);
    typeInGrid(u"2009-1-5\r"_s);
    QCOMPARE(form()->grid().text(2, 4), u"2009-01-05"_s);
    QCOMPARE(prompter.prompts.size(), 1);
    // A covered cell of the start-date area opens the area's date editor.
    selectCell(3, 5);
    typeInGrid(u"20090301\r"_s);
    QCOMPARE(form()->grid().text(2, 5), u"2009-03-01"_s);
    QCOMPARE(prompter.prompts.size(), 1);
    // An editor closed without a digit typed leaves the cell empty and says nothing.
    selectCell(4, 4);
    // Opens the editor through the view's edit slot, so no key is typed into it.
    QVERIFY(QMetaObject::invokeMethod(table(), "edit", Q_ARG(QModelIndex, table()->currentIndex())));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    QCOMPARE(form()->grid().text(4, 4), QString());
    QCOMPARE(prompter.prompts.size(), 1);
}

void TestEntryWindow::badAmountShowsErrorAndKeepsTotals() {
    selectCell(9, 3);
    typeInGrid(u"99\r"_s);
    QCOMPARE(form()->grid().text(9, 6), u"99"_s);
    selectCell(9, 4);
    // 1a is not an amount: one error names the text in quotes, and the total of 99 and its
    // capitals stay as they were.
    typeInGrid(u"1a\r"_s);
    // Enter and the end of editing both recompute; the operator sees one box.
    QCOMPARE(prompter.prompts.size(), 1);
    QCOMPARE(prompter.prompts.last().kind, PromptKind::Error);
    QVERIFY2(prompter.lastText().contains(u"“1a”"_s), qPrintable(prompter.lastText()));
    QCOMPARE(form()->grid().text(9, 6), u"99"_s);
    QCOMPARE(form()->grid().text(2, 6), u"玖拾玖圆整"_s);
}

// An amount the form's money columns cannot print is refused when its cell is left: the error box names the
// largest amount the form can print, and the totals keep what they held.
void TestEntryWindow::amountBeyondTheMoneyColumnsRefusedAtTheCell() {
    selectCell(9, 3);
    typeInGrid(u"99\t"_s);
    QCOMPARE(form()->grid().text(9, 6), u"99"_s);
    selectCell(9, 4);
    // 12345678901.23 has eleven integer digits, more than 999,999,999.99, the largest amount the
    // columns can print, which has nine.
    typeInGrid(u"12345678901.23\t"_s);
    QCOMPARE(prompter.prompts.size(), 1);
    QCOMPARE(prompter.prompts.last().kind, PromptKind::Error);
    QVERIFY2(prompter.lastText().contains(u"999,999,999.99"_s), qPrintable(prompter.lastText()));
    QCOMPARE(form()->grid().text(9, 6), u"99"_s);
    QCOMPARE(form()->grid().text(2, 6), u"玖拾玖圆整"_s);
}

void TestEntryWindow::headerKeysAndEnterWalk() {
    // Counts clicks of the find button, so Enter in the find box can be told apart from Enter
    // elsewhere.
    QSignalSpy finds(child<QPushButton>(form(), "findButton"), &QPushButton::clicked);
    box("findNumberBox")->clear();
    box("findNumberBox")->setFocus();
    // Only the digits stay: 12ab.3 becomes 123.
    QTest::keyClicks(box("findNumberBox"), u"12ab.3"_s);
    QCOMPARE(box("findNumberBox")->text(), u"123"_s);
    // Enter in the find box presses the find button, even when the box is empty.
    box("findNumberBox")->clear();
    QTest::keyClick(box("findNumberBox"), Qt::Key_Return);
    QCOMPARE(finds.size(), 1);

    box("customerCodeBox")->clear();
    // Letters are dropped and the box holds at most five digits: 1x2345678 becomes 12345.
    QTest::keyClicks(box("customerCodeBox"), u"1x2345678"_s);
    QCOMPARE(box("customerCodeBox")->text(), u"12345"_s);

    dateBox()->setFocus();
    // Enter walks from the date box through number, party and customer name to the customer code;
    // Enter there keeps focus and does not press find, so the count stays 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box("numberBox"));
    QTest::keyClick(box("numberBox"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box("partyBox"));
    QTest::keyClick(box("partyBox"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box("customerNameBox"));
    QTest::keyClick(box("customerNameBox"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box("customerCodeBox"));
    QTest::keyClick(box("customerCodeBox"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box("customerCodeBox"));
    QCOMPARE(finds.size(), 1);
}

void TestEntryWindow::enterInTheFindBoxFindsTheInvoice() {
    // A rental invoice stored beforehand.
    const Kind& rental = *kindByCode(u"FP01"_s);
    // The stored rental invoice gets its total and capitals from recomputeFormTotals before
    // saving, as the form would compute them.
    InvoiceGrid stored;
    Layouts::apply(rental.id, stored);
    stored.setText(0, 3, u"办公用房"_s);
    stored.setText(9, 3, u"120.5"_s);
    QVERIFY(EditingRules::recomputeFormTotals(rental, stored).ok);
    const InvoiceHeader header{u"20090001"_s, u"上海华星"_s, u"华星贸易"_s, u"10086"_s, StartTime};
    QVERIFY(InvoiceStore::SaveInvoice(*data, invoiceFromGrid(rental, header, stored)).stored());

    InvoiceForm* f = form();
    // New first, so the form starts empty and unlocked before the search.
    tool("newButton")->click();
    box("findNumberBox")->setFocus();
    QTest::keyClicks(box("findNumberBox"), u"20090001"_s);
    QTest::keyClick(box("findNumberBox"), Qt::Key_Return);
    settle();
    QVERIFY2(prompter.prompts.isEmpty(), qPrintable(prompter.lastText()));
    QCOMPARE(box("numberBox")->text(), u"20090001"_s);
    QCOMPARE(box("partyBox")->text(), u"上海华星"_s);
    QCOMPARE(box("customerCodeBox")->text(), u"10086"_s);
    QCOMPARE(f->grid().text(0, 3), u"办公用房"_s);
    QCOMPARE(f->grid().text(9, 6), u"120.5"_s);
    // The capitals must match what AmountInCapitals makes of the same amount.
    QCOMPARE(f->grid().text(2, 6), AmountInCapitals(*Money::parse(u"120.5"_s)));
    // The found invoice is locked until Modify or New.
    QCOMPARE(state.entryMode, EntryMode::Found);
    QVERIFY(box("numberBox")->isReadOnly());
    QVERIFY(tool("modifyButton")->isEnabled());
    QVERIFY(!tool("saveButton")->isEnabled());
    QVERIFY(!f->mayEditCell(0, 3));

    // A number that is not stored: the box is emptied and the operator told.
    QTest::keyClicks(box("findNumberBox"), u"77"_s);
    QTest::keyClick(box("findNumberBox"), Qt::Key_Return);
    settle();
    QCOMPARE(prompter.prompts.size(), 1);
    QCOMPARE(prompter.lastText(), InvoiceStore::Text::NotFound);
    QCOMPARE(box("findNumberBox")->text(), QString());
}

namespace {
// Delivers text as one input-method commit instead of key presses, so the key rules must also hold
// for committed text.
void commitText(QWidget* target, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}
} // namespace

void TestEntryWindow::inputMethodTextFollowsTheKeyRules() {
    InvoiceForm* f = form();
    // The digit-only boxes keep their digits; the others take Chinese text.
    for (QLineEdit* digits : {box("findNumberBox"), box("numberBox"), box("customerCodeBox")}) {
        digits->clear();
        digits->setFocus();
        // The Chinese numeral is dropped and the digits stay: 12三4 becomes 124.
        commitText(digits, u"12三4"_s);
        QCOMPARE(digits->text(), u"124"_s);
    }
    box("customerNameBox")->clear();
    commitText(box("customerNameBox"), u"华星贸易"_s);
    QCOMPARE(box("customerNameBox")->text(), u"华星贸易"_s);

    // Once an amount holds a point, only digits follow, from an input method too.
    selectCell(9, 3);
    typeInGrid(u"12."_s);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // After 12. only digits pass: 5 and 3 are kept and the two other characters are dropped,
    // giving 12.53.
    commitText(editor, u"5元。3"_s);
    QCOMPARE(editor->text(), u"12.53"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    QCOMPARE(f->grid().text(9, 6), u"12.53"_s);
    // The rented item takes any text.
    selectCell(0, 3);
    typeInGrid(u"a"_s);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // The item cell keeps a point and Chinese text alike, appended after the a that opened the
    // editor.
    commitText(editor, u"办公.用房"_s);
    QCOMPARE(editor->text(), u"a办公.用房"_s);
}

namespace {

// The painted image, the slot width w, the x just past the painted rectangle's right edge, and the
// middle row of the 26-pixel-high image.
struct Painted {
    QImage image;
    int w = 0;
    int right = 0;
    int mid = 0;
};

// Passed to paintSlots as the area colour; amount areas are erased to it and the heading is not.
const QColor Background(0xE7, 0xFF, 0xE7);

// Paints the area with base (col, row) of a laid-out grid of the kind onto an image 200 wide.
Painted paintArea(InvoiceKind kind, int col, int row, const QString& text) {
    InvoiceGrid grid;
    Layouts::apply(kind, grid);
    if (!text.isNull())
        grid.setText(col, row, text);
    Painted p;
    p.image = QImage(200, 26, QImage::Format_RGB32);
    p.image.fill(Qt::white);
    QPainter painter(&p.image);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(11);
    painter.setFont(font);
    // The slot width comes from the font metrics, so every position below depends on the font
    // actually found.
    p.w = InvoiceGridDelegate::slotWidth(painter.fontMetrics());
    // Twelve slots end 10 pixels short of the image's right edge; with w = 14 the rectangle spans
    // x 22 to 190.
    const QRect rect(200 - 12 * p.w - 10, 0, 12 * p.w, 26);
    p.right = rect.left() + rect.width();
    p.mid = 13;
    InvoiceGridDelegate::paintSlots(painter, kindOf(kind), grid, col, row, rect, Background);
    return p;
}

// Dark (text) pixels in the columns [from, to) of the image.
int darkPixels(const QImage& image, int from, int to) {
    int n = 0;
    // The range is clamped to the image; a pixel with gray below 100 counts as text.
    for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 100)
                ++n;
    return n;
}

} // namespace

void TestEntryWindow::amountSlots_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern"); // from slot 12 down to slot 1: 'x' a character, '.' an empty slot
    QTest::newRow("empty") << QString() << u"............"_s;
    // The counts fit integer digits plus two decimal slots: 1234.5 takes 4 + 2 = 6, and -5 takes a
    // sign slot plus 1 + 2, which is 4.
    QTest::newRow("5 yuan") << u"5"_s << u".........xxx"_s;
    QTest::newRow("1234.5") << u"1234.5"_s << u"......xxxxxx"_s;
    QTest::newRow("negative") << u"-5"_s << u"........xxxx"_s;
    QTest::newRow("over 12 digits") << u"12345678901234"_s << u"xxxxxxxxxxxx"_s;
    QTest::newRow("not a number") << u"12a"_s << u"............"_s;
}

void TestEntryWindow::amountSlots() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    const Painted p = paintArea(InvoiceKind::Rental, 9, 4, text);
    for (int i = 1; i <= 12; ++i) {
        // Slot 1 ends at right and each further slot is w to the left; with w = 14 and right =
        // 190, slot 3 ends at 162 and starts at 148.
        const int x = p.right - (i - 1) * p.w; // slot i lies left of x
        const bool filled = pattern.at(12 - i) == u'x';
        // Text is searched from x - w + 1 up to x - 4, which leaves out the rule column and the
        // pixels beside it.
        QVERIFY2((darkPixels(p.image, x - p.w + 1, x - 4) > 0) == filled, qPrintable(u"slot %1"_s.arg(i)));
        if (i != 1) {
            // Every slot but the first has a rule 4 pixels left of its right edge, checked in the
            // middle and top rows; the rule of slot 3 uses the decimal colour.
            const QColor expected =
                i == 3 ? InvoiceGridDelegate::DecimalRuleColour : InvoiceGridDelegate::RuleColour;
            QCOMPARE(QColor(p.image.pixel(x - 4, p.mid)), expected);
            QCOMPARE(QColor(p.image.pixel(x - 4, 0)), expected);
        }
    }
    // The area was erased to its colour; nothing is drawn left of slot 12.
    QCOMPARE(QColor(p.image.pixel(p.right - 12 * p.w + 1, 1)), Background);
    QCOMPARE(darkPixels(p.image, 0, p.right - 12 * p.w), 0);
}

void TestEntryWindow::headingSlots() {
    const Painted p = paintArea(InvoiceKind::Rental, 9, 1, QString());
    for (int i = 1; i <= 12; ++i) {
        // Heading offsets are fixed at 12 from the slot edge; with w = 14 and right = 190, heading
        // 1 has x = 188.
        const int x = p.right - i * p.w + 12;
        // heading i is written from x - w; the rule of slot i is at x - 2
        QVERIFY2((darkPixels(p.image, x - p.w, x - 2) > 0) == (i != 12), qPrintable(u"heading %1"_s.arg(i)));
        if (i != 1) {
            const QColor expected =
                i == 3 ? InvoiceGridDelegate::DecimalRuleColour : InvoiceGridDelegate::RuleColour;
            QCOMPARE(QColor(p.image.pixel(x - 2, p.mid)), expected);
        }
    }
    // The heading keeps what was under it: no erasing.
    QCOMPARE(QColor(p.image.pixel(p.right - 1, 0)), QColor(Qt::white));
    // With a slot width of 14 the rules of the heading and of the amounts fall on the same columns.
    if (p.w == 14) {
        // The amount rule of slot i sits at right - (i - 1)w - 4 and the heading rule at right -
        // iw + 10; these meet only when w - 4 = 10, that is w = 14.
        const Painted amount = paintArea(InvoiceKind::Rental, 9, 3, u"1"_s);
        for (int i = 2; i <= 12; ++i)
            QCOMPARE(amount.image.pixel(p.right - i * p.w + 10, p.mid),
                     p.image.pixel(p.right - i * p.w + 10, p.mid));
    }
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestEntryWindow)
#include "tst_entry_window.moc"
