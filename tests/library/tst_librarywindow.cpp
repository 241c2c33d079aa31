// The invoice library window on the offscreen platform, against SQLite and PostgreSQL: its controls, the
// figures, searches typed into it, voiding, editing in place, the fallback of failing queries and printing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "LibraryFixture.h"
#include "app/MainWindow.h"
#include "common/AppState.h"
#include "library/InvoiceLibraryDialog.h"
#include "library/LibraryModel.h"
#include "library/LibraryPrint.h"
#include "library/VoidReasonDialog.h"
#include "support/RecordingPrompter.h"
#include "support/Widgets.h"

using namespace Qt::StringLiterals;

namespace {

// A shown library window over a fixture's database.
struct Window {
    LibraryFixture& f;
    RecordingPrompter prompter;
    // The window counts over a connection of its own to the database its data module has open.
    InvoiceLibraryDialog window;

    explicit Window(LibraryFixture& fixture) : f(fixture), window(fixture.db, prompter) {}
    QTableView* listView() const { return TestUi::child<QTableView>(&window, "listView"); }
    bool settle() {
        // The figures are counted in a thread of their own; wait for them.
        QDeadlineTimer deadline(20000);
        while (window.isCounting() && !deadline.hasExpired())
            QTest::qWait(5);
        return !window.isCounting();
    }
    QStringList ids() const {
        QStringList list;
        for (int r = 0; r < window.model()->rowCount(); ++r)
            list << window.model()->text(r, 0);
        return list;
    }
    void clickRow(int row) {
        QTableView* view = listView();
        const QModelIndex index = view->model()->index(row, 1);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    int column(const QString& name) const {
        for (int c = 0; c < window.model()->columnCount(); ++c)
            if (window.model()->fieldName(c) == name)
                return c;
        return -1;
    }
    // Types text into a cell through the editor the view opens over it; false when no editor opens.
    bool typeInto(int row, int column, const QString& text) {
        QTableView* view = listView();
        const QModelIndex index = view->model()->index(row, column);
        view->setCurrentIndex(index);
        view->edit(index);
        QLineEdit* editor = view->viewport()->findChild<QLineEdit*>();
        if (!editor)
            return false;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits on a queued call
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // and drops its editor
        QCoreApplication::processEvents(); // what the model found out while writing back
        return true;
    }
    // Clicks 作废 and answers the question it asks (if it asks one): confirms with reason, or declines.
    void voidWith(QPushButton* button, const QString& reason = {}, bool confirm = true) {
        question.clear();
        QTimer::singleShot(0, [this, reason, confirm] {
            auto* asked = qobject_cast<VoidReasonDialog*>(QApplication::activeModalWidget());
            if (!asked)
                return;
            question = TestUi::child<QLabel>(asked, "questionLabel")->text();
            TestUi::child<QLineEdit>(asked, "reasonBox")->setText(reason);
            if (confirm)
                TestUi::child<QPushButton>(asked, "confirmButton")->click();
            else
                TestUi::child<QPushButton>(asked, "cancelButton")->click();
        });
        button->click();
    }
    QString question; // the text of the last void question
    void clickHeading() {
        QHeaderView* header = listView()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    }
};

} // namespace

class TestLibraryWindow : public QObject {
    Q_OBJECT
private slots:
    // Every control of the window: its place (left, top, width, height; width 0 for a label that sizes to
    // its text) and its text (caption, or the hint of an empty edit).
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        auto row = [](const char* name, int x, int y, int w, int h, const QString& text) {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, y, w, h) << text;
        };
        row("searchRow", 0, 0, 729, 41, u""_s);
        row("kindLabel", 8, 16, 0, 0, u"发票种类  "_s);
        row("kindBox", 64, 16, 129, 21, u""_s);
        row("findNumberLabel", 200, 16, 0, 0, u"发票号码   "_s);
        row("findNumberBox", 264, 16, 121, 21, u" 发票号码进行查询"_s);
        row("nameContainsBox", 392, 16, 73, 17, u"模糊查询"_s);
        row("findNameLabel", 472, 16, 0, 0, u"单位名称  "_s);
        row("findNameBox", 528, 16, 185, 21, u"以单位名称进行查询"_s);
        row("listView", 0, 40, 729, 361, u""_s);
        row("managementRow", 0, 400, 729, 97, u"发票库管理"_s);
        row("datesLabel", 24, 24, 0, 0, u"查询日期"_s);
        row("fromDateBox", 80, 24, 89, 21, u""_s);
        row("toDateLabel", 176, 24, 0, 0, u"------至-------"_s);
        row("toDateBox", 232, 24, 121, 21, u""_s);
        row("totalLabel", 24, 56, 0, 0, u"总共金额"_s);
        row("totalBox", 80, 56, 89, 21, u""_s);
        row("countLabel", 176, 56, 0, 0, u"发票份数"_s);
        row("countBox", 232, 56, 121, 21, u""_s);
        row("findDatesButton", 371, 17, 75, 25, u"查  询"_s);
        row("refreshButton", 465, 17, 75, 25, u"刷  新"_s);
        row("printButton", 556, 17, 75, 25, u"打  印"_s);
        row("closeButton", 646, 17, 75, 25, u"关  闭"_s);
        row("editButton", 371, 52, 75, 25, u"修  改"_s);
        row("voidButton", 465, 52, 75, 25, u"作  废"_s);
        row("voidedInvoicesButton", 556, 52, 75, 25, u"查看废票"_s);
        row("aboutButton", 647, 52, 75, 25, u"关  于"_s);
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        LibraryFixture f;
        QVERIFY(f.open(u"sqlite"_s));
        Window w(f);
        auto* control = TestUi::child<QWidget>(&w.window, qPrintable(name));
        QCOMPARE(control->pos(), place.topLeft());
        if (place.width() > 0)
            QCOMPARE(control->size(), place.size());
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(control))
            shown = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            shown = button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            shown = edit->placeholderText();
        else if (auto* box = qobject_cast<QGroupBox*>(control))
            shown = box->title();
        QCOMPARE(shown, text);
        QVERIFY(control->isEnabled());
        // The list: a heading row 22 high and a narrow indicator column 20 wide before the data columns.
        QCOMPARE(w.listView()->horizontalHeader()->height(), 22);
        QCOMPARE(w.listView()->verticalHeader()->width(), 20);
        QCOMPARE(w.listView()->verticalHeader()->defaultSectionSize(), 22);
    }

    void controlsAndFigures_data() { addProviderRows(); }
    void controlsAndFigures() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        f.addConstructionInvoice(1, u"30000001"_s, u"800"_s);
        Window w(f);
        InvoiceLibraryDialog& g = w.window;
        auto* voidedInvoicesButton = TestUi::child<QPushButton>(&g, "voidedInvoicesButton");
        auto* nameContainsBox = TestUi::child<QCheckBox>(&g, "nameContainsBox");
        auto* findNumberBox = TestUi::child<QLineEdit>(&g, "findNumberBox");
        auto* totalBox = TestUi::child<QLineEdit>(&g, "totalBox");
        auto* countBox = TestUi::child<QLineEdit>(&g, "countBox");
        auto* kindBox = TestUi::child<QComboBox>(&g, "kindBox");
        QVERIFY(voidedInvoicesButton->isEnabled());
        QVERIFY(nameContainsBox->isChecked());
        QCOMPARE(findNumberBox->placeholderText(), u" 发票号码进行查询"_s);
        QVERIFY(totalBox->isReadOnly() && countBox->isReadOnly());

        g.show();
        QVERIFY(w.settle());
        QCOMPARE(g.listedTable(), u"TaxZly"_s);
        QCOMPARE(g.model()->fieldName(0), u"ID"_s);
        QCOMPARE(g.model()->fieldName(1), u"发票号码"_s);
        QCOMPARE(w.ids(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(countBox->text(), u"2"_s);
        QCOMPARE(totalBox->text(), u"3750.5"_s);

        kindBox->setCurrentIndex(1); // 建筑发票
        QVERIFY(w.settle());
        QCOMPARE(g.listedTable(), u"TaxJzy"_s);
        QCOMPARE(g.model()->fieldName(2), u"付款单位"_s);
        QCOMPARE(countBox->text(), u"1"_s);
        QCOMPARE(totalBox->text(), u"800"_s);

        // A second showing: the kind list holds its five entries once and starts from the first again.
        g.hide();
        g.show();
        QVERIFY(w.settle());
        QStringList entries;
        for (int i = 0; i < kindBox->count(); ++i)
            entries << kindBox->itemText(i);
        QCOMPARE(entries,
                 (QStringList{u"租赁发票"_s, u"建筑发票"_s, u"固定资产"_s, u"服务行业"_s, u"无形资产"_s}));
        QCOMPARE(kindBox->currentIndex(), 0);
        QCOMPARE(g.listedTable(), u"TaxZly"_s);
        QCOMPARE(countBox->text(), u"2"_s);
        QVERIFY(w.prompter.prompts.isEmpty());
    }

    void sharedInstanceShownModally_data() { addProviderRows(); }
    void sharedInstanceShownModally() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        AppState state;
        RecordingPrompter prompter;
        MainWindow main(state, f.db, prompter);
        // The tool button the operator knows by its caption.
        QToolButton* libraryButton = nullptr;
        for (QToolButton* button : main.findChildren<QToolButton*>())
            if (button->text() == u"发票库"_s)
                libraryButton = button;
        QVERIFY(libraryButton);
        InvoiceLibraryDialog* shown = nullptr;
        int figuresSeen = 0;
        auto closeWhenShown = [&] {
            QTimer::singleShot(0, [&] {
                shown = main.findChild<InvoiceLibraryDialog*>();
                if (!shown)
                    return;
                QVERIFY(shown->isVisible() && shown->isModal());
                QDeadlineTimer deadline(20000);
                while (shown->isCounting() && !deadline.hasExpired())
                    QTest::qWait(5);
                if (TestUi::child<QLineEdit>(shown, "countBox")->text() == u"2"_s)
                    ++figuresSeen;
                TestUi::child<QPushButton>(shown, "closeButton")->click();
            });
        };
        closeWhenShown();
        libraryButton->click();
        QVERIFY(shown);
        InvoiceLibraryDialog* first = shown;
        shown = nullptr;
        closeWhenShown();
        libraryButton->click();
        QCOMPARE(shown, first);
        QCOMPARE(main.findChildren<InvoiceLibraryDialog*>(), QList<InvoiceLibraryDialog*>{first});
        QCOMPARE(figuresSeen, 2);
        QVERIFY(!first->isVisible());
    }

    void searchesFromTheWindow_data() { addProviderRows(); }
    void searchesFromTheWindow() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        f.add(u"TaxZly"_s, 5, u"20090003"_s, u"丁'100%_公司"_s, u"2009-05-09 00:00:00"_s, u"5"_s);
        Window w(f);
        InvoiceLibraryDialog& g = w.window;
        auto* findNumberBox = TestUi::child<QLineEdit>(&g, "findNumberBox");
        auto* countBox = TestUi::child<QLineEdit>(&g, "countBox");
        auto* totalBox = TestUi::child<QLineEdit>(&g, "totalBox");
        auto* findNameBox = TestUi::child<QLineEdit>(&g, "findNameBox");
        auto* nameContainsBox = TestUi::child<QCheckBox>(&g, "nameContainsBox");
        auto* fromDateBox = TestUi::child<LibraryDateEdit>(&g, "fromDateBox");
        auto* toDateBox = TestUi::child<LibraryDateEdit>(&g, "toDateBox");
        auto* findDatesButton = TestUi::child<QPushButton>(&g, "findDatesButton");
        auto* refreshButton = TestUi::child<QPushButton>(&g, "refreshButton");
        g.show();
        QVERIFY(w.settle());

        // The number box keeps digits only; Enter searches.
        findNumberBox->setFocus();
        QTest::keyClicks(findNumberBox, u"2009a-0002 "_s);
        QCOMPARE(findNumberBox->text(), u"20090002"_s);
        QTest::keyClick(findNumberBox, Qt::Key_Return);
        QVERIFY(w.settle());
        QCOMPARE(w.ids(), QStringList{u"4"_s});
        QCOMPARE(countBox->text(), u"1"_s);
        QCOMPARE(totalBox->text(), u"750.5"_s);

        findNameBox->setText(u"'100%_"_s);
        QTest::keyClick(findNameBox, Qt::Key_Return);
        QVERIFY(w.settle());
        QCOMPARE(w.ids(), QStringList{u"5"_s});
        nameContainsBox->setChecked(false); // exact names only
        QTest::keyClick(findNameBox, Qt::Key_Return);
        QVERIFY(w.settle());
        QCOMPARE(w.ids(), QStringList{});
        QCOMPARE(countBox->text(), u"0"_s);
        QCOMPARE(totalBox->text(), u"0"_s);

        fromDateBox->setValue(QDate(2009, 5, 2));
        QVERIFY(toDateBox->isEmpty());
        findDatesButton->click();
        QVERIFY(w.settle());
        QCOMPARE(w.ids(), (QStringList{u"4"_s, u"5"_s}));
        fromDateBox->setValue({});
        toDateBox->setValue(QDate(2009, 5, 3)); // the last day, whatever the time of day
        findDatesButton->click();
        QVERIFY(w.settle());
        QCOMPARE(w.ids(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));

        toDateBox->setFocus();
        QTest::keyClick(toDateBox, Qt::Key_Delete); // an empty editor: that end stays open
        QVERIFY(toDateBox->isEmpty());
        QVERIFY(!toDateBox->value().isValid());

        refreshButton->click();
        QVERIFY(w.settle());
        QCOMPARE(w.ids().size(), 5);
        QVERIFY(w.prompter.prompts.isEmpty());
    }

    void voiding_data() { addProviderRows(); }
    void voiding() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addConstructionInvoice(1, u"30000001"_s, u"800"_s);
        f.addConstructionInvoice(5, u"30000002"_s, u"900"_s);
        Window w(f);
        InvoiceLibraryDialog& g = w.window;
        auto* kindBox = TestUi::child<QComboBox>(&g, "kindBox");
        auto* countBox = TestUi::child<QLineEdit>(&g, "countBox");
        auto* voidButton = TestUi::child<QPushButton>(&g, "voidButton");
        auto* refreshButton = TestUi::child<QPushButton>(&g, "refreshButton");
        g.show();
        QVERIFY(w.settle());
        kindBox->setCurrentIndex(1);
        QVERIFY(w.settle());
        QCOMPARE(countBox->text(), u"2"_s);

        w.voidWith(voidButton); // nothing clicked yet
        QCOMPARE(w.prompter.lastText(), u"没有选中要删除的数据！"_s);
        w.clickHeading();
        QCOMPARE(g.selectedRow(), 0);
        w.voidWith(voidButton);
        QCOMPARE(w.prompter.prompts.size(), 2);
        QCOMPARE(f.count(u"TaxJzy"_s), qint64(8));

        w.clickRow(6); // a row of the second invoice
        QCOMPARE(g.selectedRow(), 7);
        w.voidWith(voidButton);
        QCOMPARE(w.prompter.lastText(), u"作废成功！    "_s);
        QCOMPARE(w.prompter.prompts.last().kind, PromptKind::Warning);
        QCOMPARE(f.count(u"TaxJzy"_s, u" WHERE 发票号码 = ?"_s, {u"30000002"_s}), qint64(0));
        QCOMPARE(f.count(u"TaxJzy"_s), qint64(4));
        QVERIFY(w.settle());
        QCOMPARE(w.ids(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(countBox->text(), u"1"_s);

        // A click, then a requery: the clicked row is forgotten, so the void refuses.
        w.clickRow(0);
        QCOMPARE(g.selectedRow(), 1);
        refreshButton->click();
        QVERIFY(w.settle());
        w.voidWith(voidButton);
        QCOMPARE(w.prompter.lastText(), u"没有选中要删除的数据！"_s);
        QCOMPARE(f.count(u"TaxJzy"_s), qint64(4));

        // A click on the indicator column picks its row too. An invoice that is gone from the table by the
        // time it is voided is not reported as voided: the list shows the table as it now stands.
        QHeaderView* indicator = w.listView()->verticalHeader();
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                          QPoint(indicator->width() / 2, indicator->sectionViewportPosition(2) + 5));
        QCOMPARE(g.selectedRow(), 3);
        f.db.run(u"DELETE FROM TaxJzy"_s);
        w.voidWith(voidButton);
        QCOMPARE(w.prompter.lastText(), u"作废失败！    "_s);
        QCOMPARE(w.prompter.prompts.last().kind, PromptKind::Warning);
        QVERIFY(w.settle());
        QCOMPARE(g.model()->rowCount(), 0);
        QCOMPARE(countBox->text(), u"0"_s);
    }

    // A void acts on the invoice of the row the operator clicked, however the list's rows have changed since:
    // an edit that takes a row out of the search, or rows another desk removed, read again for an edit.
    void voidFollowsTheClickedInvoice_data() { addProviderRows(); }
    void voidFollowsTheClickedInvoice() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        const QStringList names{u"甲公司"_s, u"乙公司"_s, u"丙公司"_s, u"丁公司"_s};
        for (int i = 0; i < names.size(); ++i)
            f.add(u"TaxZly"_s, i + 1, u"2009000%1"_s.arg(i + 1), names[i], u"2009-05-01 00:00:00"_s, u"10"_s);
        auto stored = [&] {
            QStringList numbers;
            QSqlQuery query = f.db.run(u"SELECT 发票号码 FROM TaxZly ORDER BY ID"_s);
            while (query.next())
                numbers << query.value(0).toString();
            return numbers;
        };
        Window w(f);
        InvoiceLibraryDialog& g = w.window;
        auto* editButton = TestUi::child<QPushButton>(&g, "editButton");
        auto* findNameBox = TestUi::child<QLineEdit>(&g, "findNameBox");
        auto* voidButton = TestUi::child<QPushButton>(&g, "voidButton");
        g.show();
        QVERIFY(w.settle());
        const int name = w.column(u"客户名称"_s);
        QVERIFY(name > 0);
        editButton->click(); // editing on

        // The operator searches, clicks the second invoice and renames its customer so that the search no
        // longer finds it. The row stays where it was until the next search, and stays the one to void.
        findNameBox->setText(u"公司"_s);
        QTest::keyClick(findNameBox, Qt::Key_Return);
        QVERIFY(w.settle());
        QCOMPARE(w.ids(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        w.clickRow(1);
        QCOMPARE(g.selectedRow(), 2);
        QVERIFY(w.typeInto(1, name, u"个人"_s));
        QVERIFY(w.settle());
        QVERIFY(w.prompter.prompts.isEmpty());
        QCOMPARE(w.ids(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(g.model()->text(1, name), u"个人"_s);
        QCOMPARE(g.model()->text(2, name), u"丙公司"_s);
        w.voidWith(voidButton);
        QCOMPARE(w.prompter.lastText(), u"作废成功！    "_s);
        QCOMPARE(stored(), (QStringList{u"20090001"_s, u"20090003"_s, u"20090004"_s}));
        QVERIFY(w.settle());
        QCOMPARE(w.ids(), (QStringList{u"1"_s, u"3"_s, u"4"_s}));

        // The operator clicks the third row; meanwhile another desk voids the first invoice. An edit of the
        // last row reads the rows again: the list shows the table as it now stands, without empty rows, and
        // the clicked invoice, now one row higher, is still the one voided.
        w.clickRow(2);
        QCOMPARE(g.selectedRow(), 3);
        QCOMPARE(g.model()->text(2, 1), u"20090004"_s);
        f.db.run(u"DELETE FROM TaxZly WHERE ID = 1"_s);
        QVERIFY(w.typeInto(1, name, u"丙公司分部"_s));
        QVERIFY(w.settle());
        QCOMPARE(w.ids(), (QStringList{u"3"_s, u"4"_s}));
        QCOMPARE(g.selectedRow(), 2);
        w.prompter.prompts.clear();
        w.voidWith(voidButton);
        QCOMPARE(w.prompter.lastText(), u"作废成功！    "_s);
        QCOMPARE(stored(), QStringList{u"20090003"_s});
    }

    void editingInPlace_data() { addProviderRows(); }
    void editingInPlace() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        Window w(f);
        InvoiceLibraryDialog& g = w.window;
        auto* editButton = TestUi::child<QPushButton>(&g, "editButton");
        g.show();
        QVERIFY(w.settle());
        QTableView* view = w.listView();
        int days = -1;
        for (int c = 0; c < g.model()->columnCount(); ++c)
            if (g.model()->fieldName(c) == u"天数"_s)
                days = c;
        QVERIFY(days > 0);
        auto typeInto = [&](int row, int column, const QString& text) {
            const QModelIndex index = g.model()->index(row, column);
            view->setCurrentIndex(index);
            view->edit(index);
            // The editor the delegate opened over the cell.
            QLineEdit* editor = view->viewport()->findChild<QLineEdit*>();
            if (!editor)
                return false;
            editor->setText(text);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents(); // the delegate commits on a queued call
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // and drops its editor
            return true;
        };
        QVERIFY(!typeInto(0, days, u"5"_s)); // read-only at first

        editButton->click();
        QCOMPARE(editButton->text(), u"只  读"_s);
        QVERIFY(typeInto(3, days, u"42"_s));
        QCOMPARE(f.db.scalar(u"SELECT 天数 FROM TaxZly WHERE ID = ?"_s, {4}).toInt(), 42);
        QCOMPARE(g.model()->text(3, days), u"42"_s);
        QVERIFY(w.prompter.prompts.isEmpty());

        QVERIFY(typeInto(3, days, u"4.5"_s)); // an integer column cannot take it
        QCOMPARE(w.prompter.prompts.size(), 1);
        QVERIFY2(w.prompter.lastText().contains(u"天数"_s), qPrintable(w.prompter.lastText()));
        QCOMPARE(f.db.scalar(u"SELECT 天数 FROM TaxZly WHERE ID = ?"_s, {4}).toInt(), 42);
        QCOMPARE(g.model()->text(3, days), u"42"_s);

        editButton->click();
        QCOMPARE(editButton->text(), u"修  改"_s);
        QVERIFY(!typeInto(3, days, u"7"_s));
    }

    void failingQueries_data() { addProviderRows(); }
    void failingQueries() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        Window w(f);
        InvoiceLibraryDialog& g = w.window;
        auto* findNameBox = TestUi::child<QLineEdit>(&g, "findNameBox");
        auto* countBox = TestUi::child<QLineEdit>(&g, "countBox");
        auto* refreshButton = TestUi::child<QPushButton>(&g, "refreshButton");
        g.show();
        QVERIFY(w.settle());
        // A search the database refuses (its column is gone) gives the full listing, without a message.
        f.db.run(u"ALTER TABLE TaxZly RENAME COLUMN 客户名称 TO 客户"_s);
        findNameBox->setText(u"甲"_s);
        QTest::keyClick(findNameBox, Qt::Key_Return);
        QVERIFY(w.settle());
        QCOMPARE(w.ids().size(), 4);
        QCOMPARE(countBox->text(), u"2"_s);
        QVERIFY(w.prompter.prompts.isEmpty());
        // The list's rows can be read but not the figures' column: the count fails after the list is shown,
        // falls back to the full listing once, which fails the same way: an empty list and one message.
        f.db.run(u"ALTER TABLE TaxZly RENAME COLUMN 客户 TO 客户名称"_s);
        f.db.run(u"ALTER TABLE TaxZly RENAME COLUMN 金额合计 TO 合计"_s);
        QTest::keyClick(findNameBox, Qt::Key_Return);
        QVERIFY(w.settle());
        QCOMPARE(g.model()->rowCount(), 0);
        QCOMPARE(countBox->text(), u"0"_s);
        QCOMPARE(w.prompter.prompts.size(), 1);
        w.prompter.prompts.clear();
        f.db.run(u"ALTER TABLE TaxZly RENAME COLUMN 合计 TO 金额合计"_s);
        refreshButton->click();
        QVERIFY(w.settle());
        QCOMPARE(g.model()->rowCount(), 4);
        QVERIFY(w.prompter.prompts.isEmpty());
        // When the full listing fails too, the list is empty and the operator is told once.
        f.db.run(u"DROP TABLE TaxZly"_s);
        findNameBox->setText(u"乙"_s);
        QTest::keyClick(findNameBox, Qt::Key_Return);
        QVERIFY(w.settle());
        QCOMPARE(g.model()->rowCount(), 0);
        QCOMPARE(countBox->text(), u"0"_s);
        QCOMPARE(w.prompter.prompts.size(), 1);
        QCOMPARE(w.prompter.prompts.first().kind, PromptKind::Warning);
        QVERIFY(!w.prompter.prompts.first().details.isEmpty());
    }

    void printing_data() { addProviderRows(); }
    void printing() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        {
            DbTransaction transaction(f.db);
            for (int i = 1; i <= 450; ++i)
                f.add(u"TaxZly"_s, i, u"%1"_s.arg(50000000 + i), u"客户"_s, u"2009-05-01 00:00:00"_s, u"1"_s,
                      {{u"备注"_s, i == 1 ? u"备注"_s.repeated(15) : QString()}});
            transaction.commit();
        }
        Window w(f);
        InvoiceLibraryDialog& g = w.window;
        auto* printButton = TestUi::child<QPushButton>(&g, "printButton");
        g.show(); // printing right away: the list knows every row before it prints
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(QPageLayout::Landscape);
        const QString file = f.dir.filePath(u"list.pdf"_s);
        printer.setOutputFileName(file);
        const int pages = g.printList(printer);
        QVERIFY(pages > 1);
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Page objects stand uncompressed in the file.
        const QString text = QString::fromLatin1(pdf.readAll());
        qsizetype pageObjects = 0;
        for (auto it = QRegularExpression(u"/Type\\s*/Page(?!s)"_s).globalMatch(text); it.hasNext();
             it.next())
            ++pageObjects;
        QCOMPARE(pageObjects, qsizetype(pages));
        // The body font keeps its size: the columns that do not fit across a page go on over further pages,
        // each of them repeating the ID and number columns; every column is printed.
        QStringList headers;
        for (int c = 0; c < g.model()->columnCount(); ++c)
            headers << g.model()->fieldName(c);
        const LibraryPrint::Layout plan =
            LibraryPrint::layout(printer, headers, g.model()->rowCount(), [&](qint64 r) {
                QStringList texts;
                for (int c = 0; c < headers.size(); ++c)
                    texts << g.model()->text(int(r), c);
                return texts;
            });
        QCOMPARE(plan.pages, pages);
        QCOMPARE(plan.pages, plan.rowBlocks * int(plan.bands.size()));
        QVERIFY(plan.rowBlocks > 1);
        QVERIFY(plan.bands.size() > 1);
        QList<int> printed;
        for (const std::vector<int>& band : plan.bands) {
            double width = 0;
            for (const int c : band) {
                width += plan.columnWidths[size_t(c)];
                if (c > 1 || &band == &plan.bands.front())
                    printed << c;
            }
            QVERIFY(width <= printer.width());
            if (&band != &plan.bands.front())
                QCOMPARE(std::vector<int>(band.begin(), band.begin() + 2), (std::vector<int>{0, 1}));
        }
        QList<int> all;
        for (int c = 0; c < headers.size(); ++c)
            all << c;
        QCOMPARE(printed, all);
        QCOMPARE(LibraryPrint::pageNumberText(2, pages), u"2/%1"_s.arg(pages));
        QCOMPARE(LibraryPrint::dateText(QDate(2026, 12, 3)), u"03/12/2026"_s);
        QCOMPARE(LibraryPrint::bodyFont().pointSize(), 8);

        if (QPrinterInfo::availablePrinters().isEmpty()) {
            printButton->click();
            QCOMPARE(w.prompter.lastText(), u"请首先安装打印机"_s);
        }
    }
};

QTEST_MAIN(TestLibraryWindow)
#include "tst_librarywindow.moc"
