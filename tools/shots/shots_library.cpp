// Renders the invoice library window over a fresh embedded database holding a few rental and construction
// invoices stored by the real save: the full rental listing, and the construction listing in edit mode.
// Usage: shots_library OUTDIR (run on the offscreen platform by scripts/screenshots).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include "ShotSupport.h"
#include "common/AppState.h"
#include "common/Prompter.h"
#include "data/Database.h"
#include "library/InvoiceLibraryDialog.h"
#include "storage/InvoiceStore.h"
#include "storage/Schema.h"

using namespace Qt::StringLiterals;

namespace {

using Shots::SilentPrompter;
// Waits while the window is counting, but at least 100 ms and at most 10 s, handling events in 20
// ms slices; a count that ends at 40 ms still waits until 100 ms, and one still running at 10 s is
// grabbed as it is.
void settle(InvoiceLibraryDialog& window) {
    QElapsedTimer timer;
    timer.start();
    while ((window.isCounting() || timer.elapsed() < 100) && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A sample invoice of the kind with its first `lines` lines filled.
bool store(Database& data, const Kind& kind, const QString& number, const QString& customer, int lines,
           const QString& amount, int day) {
    // The text of each column depends on its type: "12" for integers, the given amount for
    // currency, a fixed date for dates, and otherwise the column's own name.
    Invoice invoice;
    invoice.kind = kind.id;
    // The lines are sized first so each line column is written into every one of them.
    invoice.lines.resize(static_cast<size_t>(lines));
    for (const Column& column : kind.columns) {
        const QString text = column.type == ValueType::Integer    ? u"12"_s
                             : column.type == ValueType::Currency ? amount
                             : column.type == ValueType::DateTime ? u"2009-01-01"_s
                                                                  : column.name;
        if (column.source == Column::Source::Cell)
            invoice.setValue(column.name, text);
        if (column.source == Column::Source::LineCell)
            for (FieldValues& line : invoice.lines)
                line.insert(column.name, text);
    }
    // The total is the amount times the number of lines with two decimals, e.g. 1200 on 3 lines
    // gives "3600.00" and 850.5 on 1 line gives "850.50".
    invoice.total = QString::number(amount.toDouble() * lines, 'f', 2);
    invoice.capitals = u"（大写金额）"_s;
    invoice.header = InvoiceHeader{number, u"上海华星贸易有限公司"_s, customer, u"10086"_s,
                                   QDateTime(QDate(2009, 11, day), QTime(9, 30))};
    // Goes through the same save path as the program, so the listing reads rows stored as real
    // invoices.
    return InvoiceStore::SaveInvoice(data, invoice).stored();
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: shots_library OUTDIR");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    AppState state;
    Database data;
    // Sets up the program folder and opens its database; on failure the tool exits with 1 without
    // drawing anything.
    if (!Shots::openProgramDir(dir.path(), state, data))
        return 1;
    const Kind& rental = kindOf(InvoiceKind::Rental);
    const Kind& construction = kindOf(InvoiceKind::Construction);
    // The && chain stops at the first invoice that fails to store; three rental invoices and one
    // construction invoice, each on a different day.
    bool stored = store(data, rental, u"20091101"_s, u"上海明达软件有限公司"_s, 3, u"1200"_s, 2) &&
                  store(data, rental, u"20091102"_s, u"浦东新区城建档案馆"_s, 1, u"850.5"_s, 9) &&
                  store(data, rental, u"20091103"_s, u"上海明达软件有限公司"_s, 2, u"600"_s, 16) &&
                  store(data, construction, u"20091201"_s, u"城东小学"_s, 2, u"35000"_s, 20);
    if (!stored) {
        qWarning("sample invoices could not be stored");
        return 1;
    }
    SilentPrompter prompter;
    InvoiceLibraryDialog window(data, prompter);
    int failures = 0;
    window.show();
    settle(window);
    failures += !window.grab().save(out.filePath(u"library.png"_s));
    // Switches kindBox to its second entry and turns on edit mode; settle waits again so any count
    // the switch starts has finished before the grab.
    window.findChild<QComboBox*>(u"kindBox"_s)->setCurrentIndex(1);
    window.findChild<QPushButton*>(u"editButton"_s)->click();
    settle(window);
    failures += !window.grab().save(out.filePath(u"library-construction-edit.png"_s));
    return failures == 0 ? 0 : 1;
}
