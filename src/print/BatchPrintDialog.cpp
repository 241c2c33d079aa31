/*
 * Prints a batch plan's unprinted invoices as one job. print loads every remaining invoice first,
 * then passes them to PrinterJob::print with a beforePage callback that moves the progress bar,
 * pumps events so Cancel can be clicked, and returns Cancel once cancelRequested_ is set.
 * printing_ blocks a second run and turns Cancel, Escape and the close box into a request instead
 * of a close. Only a successful job advances the shared plan, and showPlan then redraws the label
 * and button from it.
 */
#include "print/BatchPrintDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Prompter.h"
#include "data/Database.h"
#include "invoice/Layouts.h"
#include "print/PrinterJob.h"
#include "storage/InvoiceStore.h"

using namespace Qt::StringLiterals;

BatchPrintDialog::BatchPrintDialog(Database& db, Prompter& prompter, const QString& appDir, BatchPlan& plan,
                                   QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), appDir_(appDir), plan_(plan) {
    setWindowTitle(u"批量打印"_s);
    setObjectName(u"batchPrintDialog"_s);
    printerBox = new QComboBox(this);
    printerBox->setObjectName(u"printerBox"_s);
    printerBox->addItems(PrinterJob::printerNames());
    printerBox->setCurrentText(PrinterJob::defaultPrinterName());
    planLabel = new QLabel(this);
    planLabel->setObjectName(u"planLabel"_s);
    planLabel->setWordWrap(true);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(u"progressBar"_s);
    printButton = new QPushButton(u"打  印"_s, this);
    printButton->setObjectName(u"printButton"_s);
    cancelButton = new QPushButton(u"取  消"_s, this);
    cancelButton->setObjectName(u"cancelButton"_s);

    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(u"打印机"_s, this));
    printerRow->addWidget(printerBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(printerRow);
    layout->addWidget(planLabel);
    layout->addWidget(progressBar);
    layout->addLayout(buttons);
    resize(420, minimumSizeHint().height());

    connect(printButton, &QPushButton::clicked, this, &BatchPrintDialog::print);
    connect(cancelButton, &QPushButton::clicked, this, &BatchPrintDialog::cancel);
    showPlan();
}

QString BatchPrintDialog::printer() const {
    return printerBox->currentText();
}

void BatchPrintDialog::setPrinter(const QString& name) {
    printerBox->setCurrentText(name);
}

// The range is at least 1 so an empty plan does not give the bar a 0-to-0 range.
void BatchPrintDialog::showPlan() {
    const int total = static_cast<int>(plan_.numbers.size());
    progressBar->setRange(0, std::max(1, total));
    progressBar->setValue(plan_.printed);
    QString text = u"共 %1 张发票（%2）。"_s.arg(total).arg(plan_.kindCode);
    // For example, with 10 numbers and 3 printed the label adds the printed range and says
    // printing resumes at the 4th invoice, numbers.at(3).
    if (plan_.printed > 0)
        text += plan_.printedText() + (plan_.finished()
                                           ? u"。"_s
                                           : u"；点击“打印”从第 %1 张（%2）继续。"_s.arg(plan_.printed + 1)
                                                 .arg(plan_.numbers.at(plan_.printed)));
    planLabel->setText(text);
    printButton->setEnabled(!plan_.finished() && !printing_);
}

void BatchPrintDialog::cancel() {
    // During a job Cancel only sets a flag that the next beforePage call reads; the job then ends
    // on its own and the dialog stays open.
    if (printing_)
        cancelRequested_ = true;
    else
        QDialog::reject();
}

void BatchPrintDialog::reject() {
    cancel(); // Escape and the close box cancel a running batch first
}

void BatchPrintDialog::print() {
    // Also stops a second click that arrives through processEvents while a job is running.
    if (printing_ || plan_.finished())
        return;
    const Kind* kind = kindByCode(plan_.kindCode);
    // An unknown kind code returns without a message.
    if (!kind)
        return;
    QPrinter device(QPrinter::HighResolution);
    QString error;
    if (!PrinterJob::choosePrinter(device, printer(), error)) {
        prompter_.warn(error);
        return;
    }
    PrinterJob::Request request;
    request.texts = PageTexts{Layouts::NoticeText, Layouts::CreditLine};
    try {
        // Every invoice is loaded before anything is sent, so a missing one stops the batch with
        // nothing printed and the plan unchanged.
        for (const QString& number : plan_.remaining()) {
            std::optional<Invoice> invoice = InvoiceStore::LoadInvoice(db_, *kind, number);
            if (!invoice) {
                prompter_.warn(u"数据库中已无发票 %1，批量打印未开始。"_s.arg(number));
                return;
            }
            request.invoices.push_back(std::move(*invoice));
        }
    } catch (const DbError& e) {
        prompter_.warn(e.message());
        return;
    }
    printing_ = true;
    cancelRequested_ = false;
    printButton->setEnabled(false);
    printerBox->setEnabled(false);
    // Progress is shown as this count plus the job's own count, so a resumed batch continues the
    // bar from where it stopped.
    const int before = plan_.printed;
    // The lambda captures locals by reference; it is called only inside PrinterJob::print below,
    // while they are still alive.
    request.beforePage = [&](int done, QString&) {
        progressBar->setValue(before + done);
        if (progressed)
            progressed(before + done);
        // processEvents lets clicks on Cancel, Escape and the close box reach cancel while the job
        // runs.
        QApplication::processEvents();
        return cancelRequested_ ? InvoicePrintJob::Step::Cancel : InvoicePrintJob::Step::Go;
    };
    const PrinterJob::Result result = PrinterJob::print(device, appDir_, request);
    printing_ = false;
    printerBox->setEnabled(true);
    // A failed job advances nothing, because a failed run sent no pages; a cancelled job counts
    // the pages it did send.
    if (result.ok)
        plan_.sent(result.pages);
    showPlan();
    if (!result.ok) {
        prompter_.fail(u"%1批量打印已停止。%2。"_s.arg(result.error, plan_.printedText()));
    } else if (result.cancelled) {
        prompter_.inform(u"批量打印已取消。%1，其余 %2 张未打印。"_s.arg(plan_.printedText())
                             .arg(plan_.numbers.size() - plan_.printed));
    } else {
        prompter_.inform(u"批量打印完成。%1。"_s.arg(plan_.printedText()));
        // Only a complete batch closes the dialog; after a cancel or a failure it stays open so 打印
        // can go on with the rest.
        accept();
    }
}
