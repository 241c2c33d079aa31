// Renders the windows of everyday office work: the paper stock window with its report, the library's export
// under way, the calendar of the invoice date box and of a library date box, and the progress of a
// compaction; on a fresh embedded database.
// Usage: shots_office OUTDIR (run on the offscreen platform by scripts/screenshots).
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "ShotSupport.h"
#include "admin/BackupDialog.h"
#include "admin/StockDialog.h"
#include "app/MainWindow.h"
#include "data/Database.h"
#include "invoice/InvoiceForm.h"
#include "library/InvoiceLibraryDialog.h"
#include "print/PageFonts.h"
#include "storage/InvoiceStock.h"

using namespace Qt::StringLiterals;

using Shots::grab;
using Shots::settle;

namespace {

// Answers every question Yes, so that a compaction runs.
class YesPrompter : public Prompter {
public:
    PromptAnswer show(const QString& text, const QString&, PromptKind kind, const QString&) override {
        qWarning("prompt: %s", qUtf8Printable(text));
        return asksYesNo(kind) ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
};

// Rental invoices 1..count of one row each, numbered from first, skipping the numbers in gaps.
void storeRows(Database& data, qint64 firstId, qint64 first, int count, const QList<qint64>& gaps,
               const QString& remark = {}) {
    DbTransaction transaction(data);
    qint64 id = firstId;
    for (qint64 n = first; n < first + count; ++n) {
        if (gaps.contains(n))
            continue;
        data.run(
            u"INSERT INTO TaxZly (ID, 发票号码, 客户名称, 开票日期, 金额, 金额合计, 备注) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
            {id++, QString::number(n), u"上海明达软件有限公司"_s,
             u"2026-12-%1 09:30:00"_s.arg(1 + n % 12, 2, 10, QChar(u'0')), u"1200"_s, u"1200"_s, remark});
    }
    transaction.commit();
}

// Grabs the first visible progress window named name while work runs; false when none showed.
bool grabProgressDuring(const QString& name, const QString& file, const std::function<void()>& work) {
    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!saved && w->objectName() == name && w->isVisible()) {
                auto* progress = qobject_cast<QProgressDialog*>(w);
                if (progress && progress->value() < 1 && progress->maximum() > 0)
                    return; // wait for the bar to move
                saved = w->grab().save(file);
            }
    });
    poll.start(20);
    work();
    return saved;
}

// The window with the calendar popup of box drawn under the box.
bool grabWithCalendar(QWidget& window, QDateTimeEdit* box, const QString& file) {
    box->setFocus();
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(box, &f4);
    settle();
    auto* calendar = box->findChild<QCalendarWidget*>();
    if (!calendar || !calendar->isVisible())
        return false;
    QPixmap picture = window.grab();
    QPixmap popup = calendar->grab();
    const QPoint at = box->mapTo(&window, QPoint(0, box->height()));
    QPixmap both(qMax(picture.width(), at.x() + popup.width()),
                 qMax(picture.height(), at.y() + popup.height()));
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, picture);
    painter.drawPixmap(at, popup);
    painter.end();
    calendar->hide();
    return both.save(file);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: shots_office OUTDIR");
        return 2;
    }
    installPageFonts();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    AppState state;
    Database data;
    if (!Shots::openProgramDir(dir.path(), state, data))
        return 1;
    state.isAdministrator = true;
    state.operatorName = u"admin"_s;
    Shots::SilentPrompter prompter;
    int failures = 0;

    // Two packs of rental forms, the first used with a few numbers skipped; a pack of construction forms.
    const Kind& rental = kindOf(InvoiceKind::Rental);
    InvoiceStock::addRange(data, InvoiceStock::makeRange(rental, u"26120001"_s, u"26120050"_s), u"admin"_s);
    InvoiceStock::addRange(data, InvoiceStock::makeRange(rental, u"26120051"_s, u"26120100"_s), u"admin"_s);
    InvoiceStock::addRange(
        data, InvoiceStock::makeRange(kindOf(InvoiceKind::Construction), u"36120001"_s, u"36120025"_s),
        u"admin"_s);
    storeRows(data, 1, 26120001, 42, {26120007, 26120008, 26120019, 26120033});
    {
        StockDialog window(data, prompter, state.operatorName, true);
        failures += !grab(window, out.filePath(u"stock.png"_s));
    }

    // Many rows, so that the export and the compaction take long enough to show their progress.
    storeRows(data, 100, 30000000, 60000, {}, QString(200, u'备'));
    {
        InvoiceLibraryDialog window(data, prompter);
        window.show();
        QElapsedTimer timer;
        timer.start();
        while ((window.isCounting() || timer.elapsed() < 100) && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        failures += !window.grab().save(out.filePath(u"library-export-button.png"_s));
        failures += !grabProgressDuring(u"exportProgress"_s, out.filePath(u"library-export-progress.png"_s),
                                        [&] { window.exportList(dir.filePath(u"list.xlsx"_s)); });
        failures += !grabWithCalendar(window, window.findChild<QDateTimeEdit*>(u"fromDateBox"_s),
                                      out.filePath(u"library-calendar.png"_s));
    }
    {
        MainWindow main(state, data, prompter);
        main.show();
        settle();
        failures += !grabWithCalendar(main, main.form()->findChild<QDateTimeEdit*>(u"invoiceDateBox"_s),
                                      out.filePath(u"invoice-date-calendar.png"_s));
    }
    {
        YesPrompter yes;
        BackupDialog window(state, data, yes);
        window.show();
        settle();
        failures += !grabProgressDuring(u"maintenanceProgress"_s, out.filePath(u"compaction-progress.png"_s),
                                        [&] { window.compactDatabase(); });
    }
    return failures == 0 ? 0 : 1;
}
