// The windows of voided invoices and of the audit trail, driven from the main window as an operator drives
// them: 作废 asks once and keeps the invoice, 查看废票 lists it and shows it read-only on the form, where it
// prints only with the void mark; the trail opens for administrators alone.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "admin/AuditTrailDialog.h"
#include "app/MainWindow.h"
#include "common/PagedListModel.h"
#include "data/AuditTrail.h"
#include "data/Database.h"
#include "invoice/InvoiceForm.h"
#include "library/InvoiceLibraryDialog.h"
#include "library/VoidReasonDialog.h"
#include "library/VoidedInvoicesDialog.h"
#include "print/InvoicePage.h"
#include "print/PrintPreviewDialog.h"
#include "print/VoidMark.h"
#include "storage/InvoiceDesk.h"
#include "storage/InvoiceStore.h"
#include "storage/VoidArchive.h"
#include "support/RecordingPrompter.h"
#include "support/TestDb.h"
#include "support/Widgets.h"

using namespace Qt::StringLiterals;
using TestUi::child;

namespace {

// Answers the modal windows as they come up, one step each: a step acts once the active modal window is
// of its type and ready (returning false, having done nothing, until then), and may open the next modal
// window from inside itself.
class ModalScript : public QObject {
public:
    using Step = std::function<bool(QWidget* modal)>; // false: not ready yet, try again
    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (pending_ || !QApplication::activeModalWidget() || next_ >= steps_.size())
                return;
            // Run from a timer of its own: a timer's handler is not entered again while it runs, and a step
            // may wait in a modal window that the next step answers.
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal || next_ >= steps_.size())
                    return;
                // Taken before it runs, so that the windows it opens are answered by the next steps; a step
                // that is not ready has done nothing and is tried again.
                const size_t step = next_++;
                if (!steps_[step](modal))
                    next_ = step;
            });
        });
        timer_.start(20);
    }
    bool done() const { return next_ == steps_.size(); }

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    bool pending_ = false;
    QTimer timer_;
};

template <class T> T* as(QWidget* modal) {
    return qobject_cast<T*>(modal);
}

// Reddish pixels of the void mark (the page's own red is a few thin lines only).
int markPixels(const QImage& page) {
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110 && c.red() - c.green() > 100)
                ++red;
        }
    return red;
}

struct Desk {
    QTemporaryDir dir;
    AppState state;
    Database data;
    RecordingPrompter prompter;
    std::unique_ptr<MainWindow> main;

    bool make(const QString& provider, bool administrator) {
        QString error;
        const QString connection = TestDb::fresh(provider, dir.path(), error);
        if (connection.isEmpty() || !data.open(connection, dir.path(), error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        state.appDir = dir.path() + u'/';
        state.connectionString = connection;
        state.operatorName = u"张三"_s;
        state.isAdministrator = administrator;
        data.setOperatorName(state.operatorName); // as the login does
        main = std::make_unique<MainWindow>(state, data, prompter);
        return true;
    }
    bool showAndInitialise() {
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            return false;
        // Initialising ends with the look-up of invoice 100000001, which these databases do not hold.
        return QTest::qWaitFor([&] { return main->isInitialised() && !prompter.prompts.isEmpty(); });
    }
};

Invoice rental(const QString& number, const QString& customer) {
    Invoice invoice;
    invoice.kind = InvoiceKind::Rental;
    invoice.header = {number, u"某公司"_s, customer, u"12345"_s,
                      QDateTime(QDate(2009, 11, 26), QTime(10, 0))};
    invoice.lines.resize(kindOf(InvoiceKind::Rental).lineRows.size());
    invoice.lines[0] = {{u"租赁项目"_s, u"房屋"_s}, {u"金额"_s, u"1200"_s}};
    invoice.setValue(FieldName::Total, u"1200.00"_s);
    invoice.setValue(FieldName::Capitals, u"壹仟贰佰元整"_s);
    return invoice;
}

} // namespace

class TestVoidAuditWindows : public QObject {
    Q_OBJECT
private slots:
    void voidAndShowVoided_data() {
        QTest::addColumn<QString>("provider");
        for (const QString& provider : TestDb::providers())
            QTest::newRow(qPrintable(provider)) << provider;
    }
    void voidAndShowVoided() {
        QFETCH(QString, provider);
        Desk d;
        QVERIFY(d.make(provider, false));
        QVERIFY(InvoiceStore::SaveInvoice(d.data, rental(u"20091126"_s, u"客户甲"_s)).stored());
        QVERIFY(InvoiceStore::SaveInvoice(d.data, rental(u"20091127"_s, u"客户乙"_s)).stored());
        QVERIFY(d.showAndInitialise());
        d.prompter.prompts.clear();

        QString question;
        QStringList listed;
        ModalScript script({
            // The library: the operator clicks the first invoice's row and voids it.
            [&](QWidget* modal) {
                auto* library = as<InvoiceLibraryDialog>(modal);
                if (!library || library->isCounting())
                    return false;
                auto* view = child<QTableView>(library, "listView");
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(view->model()->index(0, 1)).center());
                child<QPushButton>(library, "voidButton")->click();
                return true;
            },
            // The one question, naming the number, with a reason.
            [&](QWidget* modal) {
                auto* asked = as<VoidReasonDialog>(modal);
                if (!asked)
                    return false;
                question = child<QLabel>(asked, "questionLabel")->text();
                child<QLineEdit>(asked, "reasonBox")->setText(u"客户退票"_s);
                child<QPushButton>(asked, "confirmButton")->click();
                return true;
            },
            // Back in the library: 查看废票.
            [&](QWidget* modal) {
                auto* library = as<InvoiceLibraryDialog>(modal);
                if (!library || library->isCounting())
                    return false;
                child<QPushButton>(library, "voidedInvoicesButton")->click();
                return true;
            },
            // The voided invoice is listed; a number search finds it, and it is shown on the form.
            [&](QWidget* modal) {
                auto* voided = as<VoidedInvoicesDialog>(modal);
                if (!voided)
                    return false;
                for (int c = 0; c < voided->model()->columnCount(); ++c)
                    listed << voided->model()->text(0, c);
                listed << QString::number(voided->model()->rowCount());
                child<QLineEdit>(voided, "numberBox")->setText(u"20091127"_s);
                QTest::keyClick(child<QLineEdit>(voided, "numberBox"), Qt::Key_Return);
                listed << QString::number(voided->model()->rowCount());
                voided->listAll();
                auto* view = child<QTableView>(voided, "listView");
                view->setCurrentIndex(voided->model()->index(0, 0));
                child<QPushButton>(voided, "showButton")->click();
                return true;
            },
        });
        child<QToolButton>(d.main.get(), "libraryButton")->click();
        QVERIFY(script.done());
        QVERIFY2(question.contains(u"20091126"_s), qPrintable(question));
        QVERIFY(d.prompter.texts().contains(u"作废成功！    "_s));
        QCOMPARE(listed.size(), 9);
        QCOMPARE(listed.mid(0, 5),
                 (QStringList{u"20091126"_s, u"2009-11-26"_s, u"客户甲"_s, u"1200"_s, u"张三"_s}));
        QCOMPARE(listed[6], u"客户退票"_s);
        QCOMPARE(listed[7], u"1"_s); // one voided invoice
        QCOMPARE(listed[8], u"0"_s); // 20091127 was never voided

        // On the form, read-only: the archived invoice, neither Save nor Modify.
        QCOMPARE(d.state.entryMode, EntryMode::Voided);
        QCOMPARE(d.main->form()->header().number, u"20091126"_s);
        QCOMPARE(d.main->form()->header().customerName, u"客户甲"_s);
        QCOMPARE(d.main->form()->invoice().value(FieldName::Total), u"1200"_s);
        QVERIFY(!child<QToolButton>(d.main.get(), "saveButton")->isEnabled());
        QVERIFY(!child<QToolButton>(d.main.get(), "modifyButton")->isEnabled());
        QVERIFY(!d.main->form()->mayEditCell(5, 5));

        // Printed, it carries the mark; a stored invoice found afterwards prints without it.
        QImage printed;
        auto grabPage = [&](QWidget* modal) {
            auto* preview = as<PrintPreviewDialog>(modal);
            if (!preview)
                return false;
            printed = preview->page();
            preview->reject();
            return true;
        };
        {
            ModalScript print({grabPage});
            child<QToolButton>(d.main.get(), "printButton")->click();
            QVERIFY(print.done());
        }
        QVERIFY2(markPixels(printed) > 3000, qPrintable(QString::number(markPixels(printed))));
        d.main->form()->setFindNumber(u"20091127"_s);
        d.main->desk()->findInvoice();
        QCOMPARE(d.state.entryMode, EntryMode::Found);
        {
            ModalScript print({grabPage});
            child<QToolButton>(d.main.get(), "printButton")->click();
            QVERIFY(print.done());
        }
        QVERIFY2(markPixels(printed) < 500, qPrintable(QString::number(markPixels(printed))));
    }

    // The trail: refused to an operator who is not an administrator, from the menu and in the window
    // itself; an administrator sees the entries, filters them and writes them to CSV.
    void trailForAdministratorsOnly() {
        Desk d;
        QVERIFY(d.make(u"sqlite"_s, false));
        AuditTrail::recordAs(d.data, u"李四"_s, AuditTrail::Action::LoginAccepted);
        AuditTrail::record(d.data, AuditTrail::Action::Save, u"FP01"_s, u"20091126"_s, u"1 行"_s);
        d.main->menuItem(u"systemLogAction"_s)->trigger();
        QCOMPARE(d.prompter.lastText(), u"只有管理员可以查看操作日志。"_s);
        QVERIFY(!d.main->auditTrailWindow());
        {
            AuditTrailDialog window(d.state, d.data, d.prompter);
            window.search();
            QCOMPARE(window.model()->rowCount(), 0);
            QVERIFY(!window.exportCsv(d.dir.filePath(u"refused.csv"_s)));
            QVERIFY(!QFile::exists(d.dir.filePath(u"refused.csv"_s)));
        }

        d.state.isAdministrator = true;
        QStringList seen;
        const QString csv = d.dir.filePath(u"trail.csv"_s);
        ModalScript script({[&](QWidget* modal) {
            auto* window = as<AuditTrailDialog>(modal);
            if (!window)
                return false;
            seen << QString::number(window->model()->rowCount()) << window->model()->text(0, 1)
                 << window->model()->text(0, 2);
            child<QComboBox>(window, "operatorBox")->setEditText(u"李四"_s);
            child<QPushButton>(window, "searchButton")->click();
            seen << QString::number(window->model()->rowCount()) << window->model()->text(0, 2);
            seen << (window->exportCsv(csv) ? u"written"_s : u"not written"_s);
            window->reject();
            return true;
        }});
        d.main->menuItem(u"systemLogAction"_s)->trigger();
        QVERIFY(script.done());
        QCOMPARE(seen, (QStringList{u"2"_s, u"张三"_s, u"保存发票"_s, u"1"_s, u"登录成功"_s, u"written"_s}));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(u"李四,登录成功"_s));
        QVERIFY(!text.contains(u"保存发票"_s));
    }

    // A blank page has no red; the mark puts it across the middle, over whatever the page holds there.
    void voidMark() {
        QImage page = blankPageImage();
        QCOMPARE(markPixels(page), 0);
        drawVoidMark(page);
        QVERIFY(markPixels(page) > 3000);
        // Across the middle of the page, where the invoice's figures stand.
        QVERIFY(markPixels(page.copy(200, 100, 284, 186)) > 1000);
    }
};

QTEST_MAIN(TestVoidAuditWindows)
#include "tst_voidauditwindows.moc"
