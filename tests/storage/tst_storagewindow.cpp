// The main window's Save, Find, Modify and duplicate check, driven through its buttons.
#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "StorageFixture.h"
#include "app/MainWindow.h"
#include "invoice/InvoiceForm.h"
#include "invoice/Layouts.h"
#include "storage/InvoiceDesk.h"
#include "storage/InvoiceStock.h"
#include "storage/InvoiceStore.h"
#include "support/RecordingPrompter.h"
#include "support/Widgets.h"

using namespace Qt::StringLiterals;
using namespace StorageFixture;
using TestUi::child;

class TestStorageWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A main window on a fresh database with a rental invoice of two lines typed in.
    struct Desk {
        AppState state;
        Database db;
        RecordingPrompter prompter;
        std::unique_ptr<MainWindow> main;
        InvoiceForm* form = nullptr;
        const Kind& kind = *kindByCode(u"FP01"_s);

        // Hidden first, so the number box loses the focus while the window is whole (a focus change during
        // the window's destruction would reach a handler of a half-destroyed window).
        ~Desk() {
            if (main)
                main->hide();
        }

        // The database alone, before the window starts.
        bool openDatabase(const QString& provider, const QString& dir) {
            QString error;
            const QString connection = TestDb::fresh(provider, dir, error);
            if (connection.isEmpty() || !db.open(connection, dir, error)) {
                qWarning("%s", qPrintable(error));
                return false;
            }
            return true;
        }
        bool open(const QString& provider, const QString& dir) {
            if (!openDatabase(provider, dir) || !start())
                return false;
            prompter.prompts.clear(); // the start-up look-up of 100000001 in the empty database
            return true;
        }
        // Starts the main window on the open database (it looks up invoice 100000001 of FP01).
        bool start() {
            state.startTime = QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0));
            main = std::make_unique<MainWindow>(state, db, prompter);
            form = main->form();
            main->show();
            main->activateWindow();
            if (!QTest::qWaitForWindowActive(main.get()) ||
                !QTest::qWaitFor([&] { return main->isInitialised(); }))
                return false;
            return true;
        }
        // Types the header and the given number of lines into the grid laid out afresh for the kind.
        void typeInvoice(const QString& number, const Kind& typed, int lines = 2) {
            dateBox()->setDateTime(QDateTime(QDate(2009, 11, 26), QTime(10, 0)));
            box("numberBox")->setText(number);
            box("partyBox")->setText(u"上海某公司"_s);
            box("customerNameBox")->setText(u"客户甲"_s);
            box("customerCodeBox")->setText(u"12345"_s);
            form->applyKindLayout(typed);
            fill(typed, form->grid(), lines);
            form->gridChanged();
        }
        void typeInvoice(const QString& number) { typeInvoice(number, kind); }
        QLineEdit* box(const char* name) const { return child<QLineEdit>(form, name); }
        QDateTimeEdit* dateBox() const { return child<QDateTimeEdit>(form, "invoiceDateBox"); }
        QTableView* table() const { return child<QTableView>(form, "invoiceTable"); }
        QToolButton* tool(const char* name) const { return child<QToolButton>(main.get(), name); }
        void find() const { child<QPushButton>(form, "findButton")->click(); }
        bool readOnly(std::initializer_list<QLineEdit*> edits) const {
            return std::all_of(edits.begin(), edits.end(), [](QLineEdit* e) { return e->isReadOnly(); });
        }
        bool writable(std::initializer_list<QLineEdit*> edits) const {
            return std::none_of(edits.begin(), edits.end(), [](QLineEdit* e) { return e->isReadOnly(); });
        }
    };

private slots:
    void saveFindModifyReplace_data() { addProviderRows(); }
    void saveFindModifyReplace() {
        QFETCH(QString, provider);
        Desk d;
        QVERIFY(d.open(provider, dir_.path()));
        InvoiceForm* f = d.form;

        // Save a new invoice: stored, both buttons disabled, grid locked.
        d.typeInvoice(u"20091126"_s);
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.texts(), QStringList{u"保存成功!"_s});
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Information);
        QVERIFY(!d.tool("saveButton")->isEnabled());
        QVERIFY(!d.tool("modifyButton")->isEnabled());
        QCOMPARE(d.state.entryMode, EntryMode::Saved);
        QCOMPARE(count(d.db, u"TaxZly"_s), 2);

        // Another window becoming active while the number box has the focus is no leaving of the box.
        d.box("numberBox")->setText(u"20091126"_s);
        d.box("numberBox")->setFocus();
        QVERIFY(d.box("numberBox")->hasFocus());
        {
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        d.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.main.get()));
        QCOMPARE(d.prompter.prompts.size(), 1);

        // Leaving the number box for another box with the number just stored empties it.
        d.box("numberBox")->setFocus();
        d.box("partyBox")->setFocus();
        QCOMPARE(d.prompter.prompts.size(), 2);
        QCOMPARE(d.prompter.lastText(), u"对不起,数据库中已存在此发票！"_s);
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Warning);
        QCOMPARE(d.box("numberBox")->text(), QString());
        // The number with blanks around it is the same number.
        for (const QString& typed : {u" 20091126"_s, u"20091126 "_s}) {
            d.box("numberBox")->setText(typed);
            d.box("numberBox")->setFocus();
            d.box("partyBox")->setFocus();
            QCOMPARE(d.prompter.lastText(), u"对不起,数据库中已存在此发票！"_s);
            QCOMPARE(d.box("numberBox")->text(), QString());
        }
        QCOMPARE(d.prompter.prompts.size(), 4);

        // Find it again into a window that shows three other lines.
        d.typeInvoice(u"99999999"_s);
        fill(d.kind, f->grid(), 3);
        f->grid().setText(0, 5, u"旧的第三行"_s);
        d.box("findNumberBox")->setText(u"20091126"_s);
        d.find();
        QCOMPARE(d.state.entryMode, EntryMode::Found);
        QVERIFY(!d.tool("saveButton")->isEnabled());
        QVERIFY(d.tool("modifyButton")->isEnabled());
        QVERIFY(d.readOnly({d.box("numberBox"), d.box("partyBox"), d.box("customerNameBox"),
                            d.box("customerCodeBox"), d.box("otherBox")}));
        QVERIFY(!d.box("findNumberBox")->isReadOnly());
        QCOMPARE(d.box("numberBox")->text(), u"20091126"_s);
        QCOMPARE(d.dateBox()->date(), QDate(2009, 11, 26));
        QCOMPARE(f->grid().text(0, 5), QString());
        QCOMPARE(f->grid().text(9, 3), u"1250"_s);

        // Modify: editable again but for the number, the date back to the start-up moment.
        d.tool("modifyButton")->click();
        QCOMPARE(d.state.entryMode, EntryMode::Modifying);
        QVERIFY(d.tool("saveButton")->isEnabled());
        QVERIFY(!d.tool("modifyButton")->isEnabled());
        QVERIFY(d.box("numberBox")->isReadOnly());
        QVERIFY(d.writable(
            {d.box("findNumberBox"), d.box("partyBox"), d.box("customerNameBox"), d.box("customerCodeBox")}));
        QCOMPARE(d.dateBox()->dateTime(), d.state.startTime);

        // Leaving the number box while modifying checks nothing.
        const int prompts = d.prompter.prompts.size();
        d.main->desk()->checkNumberNotStored();
        QCOMPARE(d.prompter.prompts.size(), prompts);

        // A refused header changes nothing and puts the focus into the box to correct.
        d.box("customerCodeBox")->setText(u"1234"_s);
        d.box("findNumberBox")->setFocus();
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"客户编码为五位 !   "_s);
        QVERIFY(d.box("customerCodeBox")->hasFocus());
        QCOMPARE(d.state.entryMode, EntryMode::Modifying);
        d.box("customerCodeBox")->setText(u"54321"_s);

        // Save replaces the stored invoice.
        f->grid().setText(0, 5, u"新加的一行"_s);
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"更新成功！  "_s);
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Warning);
        QCOMPARE(d.state.entryMode, EntryMode::Replaced);
        QVERIFY(!d.tool("saveButton")->isEnabled());
        QVERIFY(d.tool("modifyButton")->isEnabled());
        QCOMPARE(count(d.db, u"TaxZly"_s, u"WHERE 客户编码 = '54321'"_s), 3);
        QCOMPARE(count(d.db, u"TaxZly"_s), 3);

        // Modify, empty every line, Save: the kind's message, no update, the stored invoice kept, still
        // open for correction.
        d.tool("modifyButton")->click();
        const QStringList before = dump(d.db, u"TaxZly"_s);
        for (const int r : d.kind.lineRows)
            f->grid().setText(0, r, QString());
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"数据只能填写三行!!"_s);
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Information);
        QCOMPARE(d.prompter.texts().count(u"更新成功！  "_s), 1);
        QCOMPARE(dump(d.db, u"TaxZly"_s), before);
        QCOMPARE(d.state.entryMode, EntryMode::Modifying);
        QVERIFY(d.tool("saveButton")->isEnabled());
        QVERIFY(d.prompter.prompts.last().details.contains(u"原发票未作任何改动"_s));

        // A line again, but with a unit rate that is no integer: the save's error, the operator told the
        // stored invoice is untouched, still open for correction.
        f->grid().setText(0, 3, u"一行"_s);
        f->grid().setText(8, 3, u"12.5"_s);
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"保存错误！"_s);
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Error);
        QVERIFY(d.prompter.prompts.last().details.contains(u"原发票未作任何改动"_s));
        QCOMPARE(dump(d.db, u"TaxZly"_s), before);
        QCOMPARE(d.state.entryMode, EntryMode::Modifying);
        QVERIFY(d.tool("saveButton")->isEnabled());

        // A number that is not stored: the warning, the find box emptied, nothing else changes.
        d.box("findNumberBox")->setText(u"10000009"_s);
        d.find();
        QCOMPARE(d.prompter.lastText(), u"数据库中无此发票！  "_s);
        QCOMPARE(d.box("findNumberBox")->text(), QString());
        QCOMPARE(d.state.entryMode, EntryMode::Modifying);
    }

    // Every kind through the window: New lays the kind out, Save stores what was typed, and a find brings it
    // back into the merged areas of the layout (capitals, total, remarks, header cells), with the lines the
    // invoice does not fill emptied (also where all line rows are stored: their null columns read back
    // empty), the captions untouched, the view following the grid and the grid locked until Modify.
    void findFillsTheLaidOutGrid_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("lines");
        for (const QString& provider : TestDb::providers())
            for (const auto& [code, lines] :
                 {std::pair(u"FP01"_s, 2), std::pair(u"FP02"_s, 1), std::pair(u"FP03"_s, 3),
                  std::pair(u"FP04"_s, 3), std::pair(u"FP05"_s, 2)})
                QTest::newRow(qPrintable(provider + u' ' + code)) << provider << code << lines;
    }
    void findFillsTheLaidOutGrid() {
        QFETCH(QString, provider);
        QFETCH(QString, code);
        QFETCH(int, lines);
        Desk d;
        QVERIFY(d.open(provider, dir_.path()));
        InvoiceForm* f = d.form;
        const Kind& kind = *kindByCode(code);
        d.state.currentKind = code;
        d.tool("newButton")->click();
        const InvoiceGrid blank = f->grid();
        QCOMPARE(blank.rowCount(), Layouts::layout(kind.id).rowCount);
        d.typeInvoice(u"20091126"_s, kind, lines);
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"保存成功!"_s);

        // What the find must show: the layout with every stored cell read back.
        InvoiceGrid expected = blank;
        for (const Column& column : kind.columns) {
            if (column.source == Column::Source::Cell)
                expected.setText(column.cell, readBack(column, sample(column, -1)));
            if (column.source != Column::Source::LineCell)
                continue;
            for (int i = 0; i < static_cast<int>(kind.lineRows.size()); ++i) {
                const QString text = i < lines ? readBack(column, sample(column, i)) : QString();
                expected.setText(column.cell.col, kind.lineRows[static_cast<size_t>(i)], text);
            }
        }

        // New, every line row holding a line of some other invoice, a counter-party typed: then the find.
        d.tool("newButton")->click();
        fill(kind, f->grid(), static_cast<int>(kind.lineRows.size()));
        f->gridChanged();
        d.box("partyBox")->setText(u"原来的付款方"_s);
        d.box("findNumberBox")->setText(u"20091126"_s);
        d.find();
        QCOMPARE(d.state.entryMode, EntryMode::Found);
        const InvoiceGrid& shown = f->grid();
        QCOMPARE(shown.rowCount(), expected.rowCount());
        for (int r = 0; r < shown.rowCount(); ++r)
            for (int c = 0; c < InvoiceGrid::ColumnCount; ++c) {
                const QString at = u"cell (%1,%2)"_s.arg(c).arg(r);
                QVERIFY2(shown.text(c, r) == expected.text(c, r),
                         qPrintable(at + u": "_s + shown.text(c, r) + u" ≠ "_s + expected.text(c, r)));
                QVERIFY2(shown.area(c, r) == expected.area(c, r), qPrintable(at));
                if (!shown.isBase(c, r))
                    continue;
                // The view shows the area as one merged cell holding its text.
                const QRect area = shown.area(c, r);
                QCOMPARE(d.table()->rowSpan(r, c), area.height());
                QCOMPARE(d.table()->columnSpan(r, c), area.width());
                if (!shown.isRichText(c, r))
                    QCOMPARE(d.table()->model()->index(r, c).data(Qt::EditRole).toString(), shown.text(c, r));
            }
        QCOMPARE(d.box("numberBox")->text(), u"20091126"_s);
        QCOMPARE(d.box("partyBox")->text(), kind.storesParty() ? u"上海某公司"_s : u"原来的付款方"_s);
        QCOMPARE(d.box("customerNameBox")->text(), u"客户甲"_s);
        QCOMPARE(d.box("customerCodeBox")->text(), u"12345"_s);
        QCOMPARE(d.dateBox()->dateTime(), QDateTime(QDate(2009, 11, 26), QTime(10, 0)));

        // Locked after the find; Modify opens the cells the operator fills.
        const CellRef item{0, kind.lineRows.front()};
        QVERIFY(!f->mayEditCell(item.col, item.row));
        QVERIFY(!f->mayEditCell(kind.column(u"备注"_s)->cell.col, kind.column(u"备注"_s)->cell.row));
        d.tool("modifyButton")->click();
        QVERIFY(f->mayEditCell(item.col, item.row));
        QVERIFY(f->mayEditCell(kind.column(u"备注"_s)->cell.col, kind.column(u"备注"_s)->cell.row));
    }

    // Start-up looks up rental invoice 100000001: when it is stored, the window opens showing it, read-only.
    void startUpShowsStoredInvoice_data() { addProviderRows(); }
    void startUpShowsStoredInvoice() {
        QFETCH(QString, provider);
        Desk d;
        QVERIFY(d.openDatabase(provider, dir_.path()));
        QCOMPARE(InvoiceStore::SaveInvoice(d.db, invoice(d.kind, u"100000001"_s, 1)).outcome,
                 InvoiceStore::SaveResult::Outcome::Stored);
        QVERIFY(d.start());
        InvoiceForm* f = d.form;
        QCOMPARE(d.prompter.texts(), QStringList());
        QCOMPARE(d.box("numberBox")->text(), u"100000001"_s);
        QCOMPARE(d.box("customerNameBox")->text(), u"客户甲"_s);
        QCOMPARE(f->grid().text(0, 3), u"租赁项目-1"_s);
        QCOMPARE(f->grid().text(d.kind.totalCell), u"3750.5"_s);
        QCOMPARE(d.state.entryMode, EntryMode::Found);
        QVERIFY(!d.tool("saveButton")->isEnabled());
        QVERIFY(d.tool("modifyButton")->isEnabled());
        QVERIFY(d.readOnly(
            {d.box("numberBox"), d.box("partyBox"), d.box("customerNameBox"), d.box("customerCodeBox")}));
        QVERIFY(!d.box("findNumberBox")->isReadOnly());
    }

    // A refused header: the check's warning (the counter-party one built from the caption the kind gives
    // its counter-party label), the focus in the box to correct, nothing stored and no state changed.
    void headerRefused_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("box"); // the box the refused text is typed into
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("number of 7") << u"FP01"_s << u"numberBox"_s << u"1234567"_s
                                     << u"发票号码不能小于八位 !   "_s;
        QTest::newRow("control character in the number")
            << u"FP04"_s << u"numberBox"_s << (u"2009"_s + QChar(0x1B) + u"1126"_s)
            << u"发票号码不能含有控制字符 !   "_s;
        QTest::newRow("FP02 party") << u"FP02"_s << u"partyBox"_s << QString() << u"请输入付款单位： !   "_s;
        QTest::newRow("FP05 party") << u"FP05"_s << u"partyBox"_s << QString() << u"请输入可以不填： !   "_s;
        QTest::newRow("name of blanks")
            << u"FP04"_s << u"customerNameBox"_s << u"  "_s << u"请输入客户名称 !   "_s;
        QTest::newRow("code of 4") << u"FP03"_s << u"customerCodeBox"_s << u"1234"_s
                                   << u"客户编码为五位 !   "_s;
    }
    void headerRefused() {
        QFETCH(QString, code);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Desk d;
        QVERIFY(d.open(u"sqlite"_s, dir_.path()));
        const Kind& kind = *kindByCode(code);
        d.state.currentKind = code;
        d.tool("newButton")->click();
        d.typeInvoice(u"20091126"_s, kind, 1);
        QLineEdit* refused = d.box(box.toLatin1().constData());
        refused->setText(text);
        d.box("findNumberBox")->setFocus();
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.texts(), QStringList{message});
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Warning);
        QVERIFY(refused->hasFocus());
        QCOMPARE(refused->text(), text);
        QCOMPARE(count(d.db, kind.table), 0);
        QCOMPARE(d.state.entryMode, EntryMode::NewInvoice);
        QVERIFY(d.tool("saveButton")->isEnabled());
    }

    // Save takes no focus from the grid: a cell still being edited is ended first, so what was typed there
    // is stored and the total follows it.
    void saveEndsTheCellBeingEdited() {
        Desk d;
        QVERIFY(d.open(u"sqlite"_s, dir_.path()));
        d.typeInvoice(u"20091126"_s, d.kind, 1);
        QTableView* view = d.table();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(3, 9));
        for (const char key : {'2', '5'}) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
            QTest::keyClick(target, key);
            QCoreApplication::processEvents();
        }
        QVERIFY(view->indexWidget(view->currentIndex())); // the editor is still open
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.texts(), QStringList{u"保存成功!"_s});
        Database& db = d.db;
        QCOMPARE(db.scalar(u"SELECT 金额 FROM TaxZly"_s).toString(), u"25"_s);
        QCOMPARE(db.scalar(u"SELECT 金额合计 FROM TaxZly"_s).toString(), u"25"_s);
    }

    void saveRefusalsAndFailures_data() { addProviderRows(); }
    void saveRefusalsAndFailures() {
        QFETCH(QString, provider);
        Desk d;
        QVERIFY(d.open(provider, dir_.path()));
        InvoiceForm* f = d.form;
        d.typeInvoice(u"30000001"_s);
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"保存成功!"_s);

        // The same number again, the focus never having left the number box: refused inside the save.
        d.tool("newButton")->click(); // New: a new invoice, Save enabled, the grid editable
        QCOMPARE(d.state.entryMode, EntryMode::NewInvoice);
        QVERIFY(d.tool("saveButton")->isEnabled());
        QVERIFY(!d.tool("modifyButton")->isEnabled());
        d.typeInvoice(u"30000001"_s);
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"对不起,数据库中已存在此发票！"_s);
        QCOMPARE(d.box("numberBox")->text(), QString());
        QCOMPARE(d.state.entryMode, EntryMode::NewInvoice);
        QCOMPARE(count(d.db, u"TaxZly"_s), 2);
        // ... and with a blank before it.
        d.typeInvoice(u" 30000001"_s);
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"对不起,数据库中已存在此发票！"_s);
        QCOMPARE(count(d.db, u"TaxZly"_s), 2);

        // A value that does not convert: the error box naming the column, nothing stored, and the window
        // still in entry, grid editable, so the operator corrects the cell and saves again.
        d.box("numberBox")->setText(u"30000002"_s);
        f->grid().setText(8, 4, u"12.5"_s);
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"保存错误！"_s);
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Error);
        QVERIFY(d.prompter.prompts.last().details.contains(u"收费标准"_s));
        QCOMPARE(count(d.db, u"TaxZly"_s), 2);
        QCOMPARE(d.state.entryMode, EntryMode::NewInvoice);
        QVERIFY(d.form->mayEditCell(8, 4));
        QVERIFY(d.tool("saveButton")->isEnabled());
        QVERIFY(!d.tool("modifyButton")->isEnabled());
        f->grid().setText(8, 4, u"12"_s);
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"保存成功!"_s);
        QCOMPARE(count(d.db, u"TaxZly"_s), 4);

        // No line to store: the kind's message with the information icon, nothing stored, the window still
        // in entry with Save enabled.
        d.tool("newButton")->click();
        d.typeInvoice(u"30000004"_s);
        for (const int r : d.kind.lineRows)
            f->grid().setText(0, r, QString());
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"数据只能填写三行!!"_s);
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Information);
        QCOMPARE(count(d.db, u"TaxZly"_s), 4);
        QCOMPARE(d.state.entryMode, EntryMode::NewInvoice);
        QVERIFY(d.tool("saveButton")->isEnabled());
        QVERIFY(!d.tool("modifyButton")->isEnabled());

        // An unknown kind: the button does nothing.
        d.state.currentKind = u"FP09"_s;
        const int prompts = d.prompter.prompts.size();
        d.tool("saveButton")->click();
        d.find();
        QCOMPARE(d.prompter.prompts.size(), prompts);

        // The kind's table cannot be read: leaving the number box, finding and saving each report the
        // database's own message with the error icon; the number stays, the state does not change.
        d.state.currentKind = u"FP01"_s;
        d.tool("newButton")->click();
        d.typeInvoice(u"30000003"_s);
        d.db.run(u"DROP TABLE TaxZly"_s);
        d.box("numberBox")->setFocus();
        d.box("partyBox")->setFocus();
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Error);
        QCOMPARE(d.box("numberBox")->text(), u"30000003"_s);
        d.box("findNumberBox")->setText(u"30000001"_s);
        d.find();
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Error);
        QCOMPARE(d.box("findNumberBox")->text(), u"30000001"_s);
        QCOMPARE(d.state.entryMode, EntryMode::NewInvoice);
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.lastText(), u"保存错误！"_s);
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Error);
        QVERIFY(!d.prompter.prompts.last().details.isEmpty());
        QCOMPARE(d.prompter.prompts.size(), prompts + 3);
    }

    // A date still being typed that does not exist stops Save and Print: its message is shown, nothing is
    // stored or drawn, and the emptied cell is open again for the correct date.
    void refusedDateBeingTypedStopsTheCommand_data() {
        QTest::addColumn<bool>("print");
        QTest::newRow("save") << false;
        QTest::newRow("print") << true;
    }
    void refusedDateBeingTypedStopsTheCommand() {
        QFETCH(bool, print);
        Desk d;
        QVERIFY(d.open(u"sqlite"_s, dir_.path()));
        d.typeInvoice(u"40000001"_s, d.kind, 1);
        QTableView* view = d.table();
        const auto typeInto = [&](int col, int row, const QString& keys) {
            view->setFocus();
            view->setCurrentIndex(view->model()->index(row, col));
            for (const QChar key : keys) {
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
                QTest::keyClick(target, key.toLatin1());
                QCoreApplication::processEvents();
            }
        };
        typeInto(2, 3, u"20090230"_s);                    // a lease start date that does not exist
        QVERIFY(view->indexWidget(view->currentIndex())); // still being typed
        // A preview that should not open is closed again, so the command returns in any case.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(10);
        bool previewShown = false;
        QTimer::singleShot(0, [&] { previewShown = QApplication::activeModalWidget() != nullptr; });
        (print ? d.tool("printButton") : d.tool("saveButton"))->click();
        closer.stop();
        QVERIFY(!previewShown);
        QCOMPARE(d.prompter.texts(), QStringList{u"日期填写错误!     "_s});
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Warning);
        QCOMPARE(count(d.db, u"TaxZly"_s), 0);
        QCOMPARE(d.state.entryMode, EntryMode::NewInvoice);
        QVERIFY(d.tool("saveButton")->isEnabled());
        QCOMPARE(view->currentIndex(), view->model()->index(3, 2));
        QVERIFY(view->indexWidget(view->currentIndex())); // open for correction
        QCoreApplication::processEvents();
        QCOMPARE(d.prompter.prompts.size(), 1); // the message is not shown a second time later

        if (!print) {
            for (const QChar key : u"20090228"_s)
                QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
            d.tool("saveButton")->click();
            QCOMPARE(d.prompter.lastText(), u"保存成功!"_s);
            QCOMPARE(d.db.scalar(u"SELECT 开始日期 FROM TaxZly"_s).toString().left(10), u"2009-02-28"_s);
        }
    }

    // With paper stock recorded, a new invoice is offered the next unused number, and a number outside every
    // range is stored only after one question.
    void stockNumberOfferedAndOutsideAsked_data() { addProviderRows(); }
    void stockNumberOfferedAndOutsideAsked() {
        QFETCH(QString, provider);
        Desk d;
        QVERIFY(d.openDatabase(provider, dir_.path()));
        InvoiceStock::addRange(d.db, InvoiceStock::makeRange(d.kind, u"20000001"_s, u"20000010"_s),
                               u"admin"_s);
        QVERIFY(d.start());
        QCOMPARE(d.box("numberBox")->text(), u"20000001"_s); // the first new invoice, at start-up
        d.prompter.prompts.clear();

        d.typeInvoice(u"20000001"_s);
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.texts(), QStringList{InvoiceStore::Text::Saved}); // within the range: no question
        d.tool("newButton")->click();
        QCOMPARE(d.box("numberBox")->text(), u"20000002"_s);
        QCOMPARE(d.box("numberBox")->selectedText(), u"20000002"_s); // typing replaces the offer

        // Outside every range: No stores nothing and puts the operator back into the number box.
        d.prompter.prompts.clear();
        d.typeInvoice(u"30000001"_s);
        d.prompter.answers = {PromptAnswer::No};
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.texts(), QStringList{InvoiceStock::outsideQuestion(u"30000001"_s)});
        QCOMPARE(d.prompter.prompts.last().kind, PromptKind::Confirm);
        QCOMPARE(count(d.db, u"TaxZly"_s), 2);
        QCOMPARE(d.state.entryMode, EntryMode::NewInvoice);
        QVERIFY(d.box("numberBox")->hasFocus());
        // Yes stores it; the question is asked once for the save.
        d.prompter.prompts.clear();
        d.prompter.answers = {PromptAnswer::Yes};
        d.tool("saveButton")->click();
        QCOMPARE(d.prompter.texts(),
                 (QStringList{InvoiceStock::outsideQuestion(u"30000001"_s), InvoiceStore::Text::Saved}));
        QCOMPARE(count(d.db, u"TaxZly"_s), 4);

        // The offer goes on after the highest number used in the range, whatever was stored outside it.
        d.tool("newButton")->click();
        QCOMPARE(d.box("numberBox")->text(), u"20000002"_s);
        // A kind with no recorded stock is offered nothing and asked nothing.
        d.main->switchKind(u"FP02"_s);
        QCOMPARE(d.box("numberBox")->text(), QString());
    }
};

QTEST_MAIN(TestStorageWindow)
#include "tst_storagewindow.moc"
