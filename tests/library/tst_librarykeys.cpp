// The invoice library window without the mouse: the keys that reach its boxes and commands, and a void of
// the row chosen with the arrow keys and Enter; on SQLite and PostgreSQL.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "LibraryFixture.h"
#include "library/InvoiceLibraryDialog.h"
#include "library/LibraryModel.h"
#include "library/VoidReasonDialog.h"
#include "support/RecordingPrompter.h"

using namespace Qt::StringLiterals;

class TestLibraryKeys : public QObject {
    Q_OBJECT

    static bool settled(InvoiceLibraryDialog& window) {
        return QTest::qWaitFor([&] { return !window.isCounting(); }, 20000);
    }

private slots:
    void keysReachBoxesAndCommands_data() { addProviderRows(); }
    void keysReachBoxesAndCommands() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        RecordingPrompter prompter;
        InvoiceLibraryDialog window(f.db, prompter);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(settled(window));

        const QList<QPair<QKeySequence, const char*>> focusKeys{
            {QKeySequence(Qt::CTRL | Qt::Key_F), "findNumberBox"},
            {QKeySequence(Qt::CTRL | Qt::Key_N), "findNameBox"},
            {QKeySequence(Qt::CTRL | Qt::Key_D), "fromDateBox"},
            {QKeySequence(Qt::CTRL | Qt::Key_L), "listView"}};
        for (const auto& [keys, box] : focusKeys) {
            QTest::keySequence(&window, keys);
            QVERIFY2(QApplication::focusWidget() &&
                         (QApplication::focusWidget()->objectName() == QLatin1String(box) ||
                          QApplication::focusWidget()->parent()->objectName() == QLatin1String(box)),
                     box);
        }

        // A search typed and run from the keyboard, then F5 lists the whole table again.
        QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_N));
        QTest::keyClicks(QApplication::focusWidget(), u"abc"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(settled(window));
        QCOMPARE(window.model()->rowCount(), 0);
        QTest::keySequence(&window, QKeySequence(Qt::Key_F5));
        QVERIFY(settled(window));
        QCOMPARE(window.model()->rowCount(), 4);

        // The fourth row chosen with the arrow keys and Enter, then 作废 pressed with Space.
        QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_L));
        auto* list = window.findChild<QTableView*>(u"listView"_s);
        list->setCurrentIndex(list->model()->index(0, 1));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(window.selectedRow(), 4);
        auto* voidButton = window.findChild<QPushButton*>(u"voidButton"_s);
        voidButton->setFocus();
        // The void's question is answered with Enter too.
        QTimer::singleShot(0, [] {
            if (auto* question = qobject_cast<VoidReasonDialog*>(QApplication::activeModalWidget()))
                QTest::keyClick(question, Qt::Key_Return);
        });
        QTest::keyClick(voidButton, Qt::Key_Space);
        QVERIFY(settled(window));
        QCOMPARE(prompter.lastText(), u"作废成功！    "_s);
        QCOMPARE(f.count(u"TaxZly"_s, u" WHERE 发票号码 = ?"_s, {u"20090002"_s}), 0);
        QCOMPARE(f.count(u"TaxZly"_s), 3);
    }
};

QTEST_MAIN(TestLibraryKeys)
#include "tst_librarykeys.moc"
