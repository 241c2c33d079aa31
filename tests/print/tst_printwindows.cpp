// The printing windows against a real CUPS scheduler and CUPS-PDF queues: the preview's printer row (mode,
// calibration, printing with the printer's calibration), the calibration window, and batch printing from the
// invoice library with Cancel, going on again, and a printer that goes away.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "PrintSamples.h"
#include "data/ConfigFile.h"
#include "data/Database.h"
#include "library/InvoiceLibraryDialog.h"
#include "library/LibraryBatchPrint.h"
#include "library/LibraryModel.h"
#include "print/BatchPrintDialog.h"
#include "print/CalibrationDialog.h"
#include "print/InvoicePrintJob.h"
#include "print/PageFonts.h"
#include "print/PrintPreviewDialog.h"
#include "print/PrinterJob.h"
#include "storage/InvoiceStore.h"
#include "support/CupsServer.h"
#include "support/RecordingPrompter.h"
#include "support/TestDb.h"
#include "support/Widgets.h"

using namespace Qt::StringLiterals;

namespace {

QString uniqueNumber() {
    return QString::number(QRandomGenerator::global()->bounded(10000000, 99999999));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPrintWindows : public QObject {
    Q_OBJECT
private:
    CupsServer cups;
    QTemporaryDir appDir;
    QString app() const { return appDir.path() + u'/'; }

    QList<QImage> printedPages(const QString& token) {
        QString error;
        const QString pdf = cups.waitForOutput(token, error);
        if (pdf.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        QList<QImage> pages = PrintedPdf::pages(pdf, error);
        QFile::remove(pdf);
        return pages;
    }

private slots:
    void initTestCase() {
        installPageFonts();
        QString error;
        QVERIFY2(cups.start(error), qPrintable(error));
        QVERIFY2(cups.addPdfQueue(u"WinPDF"_s, true, error), qPrintable(error));
        QVERIFY2(cups.addPdfQueue(u"WinPDF-Values"_s, false, error), qPrintable(error));
        QVERIFY2(PrinterCalibrationFile::write(app(), u"WinPDF-Values"_s, {2.54, 0, 100, true}, error),
                 qPrintable(error));
    }

    // The preview shows what the chosen printer will print, keeps its values-only choice per printer, and
    // prints with that printer's calibration and mode.
    void previewShowsAndPrintsThePrintersMode() {
        RecordingPrompter prompter;
        auto* w = new PrintPreviewDialog(prompter);
        const QString number = uniqueNumber();
        Invoice invoice = PrintSamples::invoice(InvoiceKind::Rental);
        invoice.header.number = number;
        w->setInvoice(invoice, PrintSamples::texts(), app());
        auto* printerBox = TestUi::child<QComboBox>(w, "printerBox");
        auto* valuesOnly = TestUi::child<QCheckBox>(w, "valuesOnlyBox");
        auto* mode = TestUi::child<QLabel>(w, "modeLabel");
        QCOMPARE(printerBox->currentText(), u"WinPDF"_s); // the default printer
        QVERIFY(!valuesOnly->isChecked());
        QCOMPARE(mode->text(), u"将打印：完整票面"_s);
        const QImage whole = InvoicePrintJob::pageImage(invoice, PrintSamples::texts(), {});
        QCOMPARE(w->page(), whole);

        printerBox->setCurrentText(u"WinPDF-Values"_s);
        QVERIFY(valuesOnly->isChecked());
        QVERIFY2(mode->text().startsWith(u"将打印：仅数据（套打），偏移 2.54 / 0 毫米"_s),
                 qPrintable(mode->text()));
        const QImage values =
            InvoicePrintJob::pageImage(invoice, PrintSamples::texts(), {2.54, 0, 100, true});
        QCOMPARE(w->page(), values);
        // The view shows the values over the pale form, moved 10 pixels right.
        const QImage shown = TestUi::child<QLabel>(w, "pageView")->pixmap().toImage();
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                 InvoicePrintJob::previewImage(invoice, PrintSamples::texts(), {2.54, 0, 100, true})
                     .convertToFormat(QImage::Format_RGB32));
        QVERIFY(PrintedPdf::inkBounds(shown).left() < PrintedPdf::inkBounds(values).left() + 10);

        // Unticked: kept for this printer in Config.Ini, nothing else of its calibration changes.
        valuesOnly->setChecked(false);
        PrinterCalibration kept;
        QString error;
        QVERIFY(PrinterCalibrationFile::read(app(), u"WinPDF-Values"_s, kept, error));
        QCOMPARE(kept, (PrinterCalibration{2.54, 0, 100, false}));
        valuesOnly->setChecked(true);

        // Print: the print dialog opens on the printer of the row; the job has its calibration and mode.
        QString dialogPrinter;
        w->hasPrinter = [] { return true; };
        w->choosePrinter = [&](QPrinter& printer) {
            dialogPrinter = printer.printerName();
            return true;
        };
        TestUi::child<QToolButton>(w, "printButton")->click();
        QCOMPARE(dialogPrinter, u"WinPDF-Values"_s);
        QVERIFY2(prompter.prompts.isEmpty(), qPrintable(prompter.lastText()));
        const QList<QImage> pages = printedPages(number);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(PrintedPdf::rowsWithRun(pages[0], 200), 0);
        delete w;
    }

    // The calibration window refuses what is not a number or would leave the paper, and keeps the rest.
    void calibrationWindow() {
        QString error;
        QVERIFY2(cups.addPdfQueue(u"WinPDF-Sheet"_s, false, error), qPrintable(error));
        const QByteArray original = readAll(ConfigFile::filePath(app()));
        RecordingPrompter prompter;
        CalibrationDialog dialog(prompter, app(), u"WinPDF-Sheet"_s);
        QCOMPARE(dialog.printer(), u"WinPDF-Sheet"_s);
        auto* x = TestUi::child<QLineEdit>(&dialog, "offsetXBox");
        auto* y = TestUi::child<QLineEdit>(&dialog, "offsetYBox");
        QCOMPARE(x->text(), u"0"_s);
        auto* save = TestUi::child<QPushButton>(&dialog, "saveButton");

        x->setText(u"abc"_s);
        save->click();
        QVERIFY2(prompter.lastText().contains(u"水平偏移“abc”不是有效的毫米数"_s),
                 qPrintable(prompter.lastText()));
        x->setText(u"1.5"_s);
        y->setText(u"400"_s);
        save->click();
        QVERIFY2(prompter.lastText().contains(u"偏移量过大"_s), qPrintable(prompter.lastText()));
        QCOMPARE(readAll(ConfigFile::filePath(app())), original);
        QVERIFY(dialog.result() != QDialog::Accepted);

        // The sheet prints with the values typed, before they are kept.
        y->setText(u"-0.25"_s);
        TestUi::child<QPushButton>(&dialog, "printSheetButton")->click();
        QCOMPARE(prompter.prompts.size(), 2);
        const QList<QImage> sheet = printedPages(u"WinPDF-Sheet"_s);
        QCOMPARE(sheet.size(), 1);
        QVERIFY(PrintedPdf::rowsWithRun(sheet[0], 10) > 0);

        TestUi::child<QCheckBox>(&dialog, "valuesOnlyBox")->setChecked(true);
        save->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        PrinterCalibration kept;
        QVERIFY(PrinterCalibrationFile::read(app(), u"WinPDF-Sheet"_s, kept, error));
        QCOMPARE(kept, (PrinterCalibration{1.5, -0.25, 100, true}));
    }

    // From the library: every invoice of the search as one job; Cancel sends what was drawn, and printing
    // the same invoices again goes on from the next one; a printer that goes away stops the batch and says
    // which invoices were printed.
    void batchFromTheLibrary() {
        QString error;
        const QString connection = TestDb::fresh(u"sqlite"_s, appDir.path(), error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(connection, app(), error), qPrintable(error));
        const QString base = uniqueNumber().left(6);
        QStringList numbers;
        for (int i = 0; i < 5; ++i) {
            Invoice invoice = PrintSamples::invoice(InvoiceKind::Rental);
            invoice.header.number = base + u"%1"_s.arg(i, 2, 10, QChar(u'0'));
            numbers << invoice.header.number;
            QVERIFY(InvoiceStore::SaveInvoice(db, invoice).stored());
        }

        RecordingPrompter prompter;
        InvoiceLibraryDialog library(db, prompter);
        library.show();
        QVERIFY(QTest::qWaitForWindowExposed(&library));
        LibraryBatchPrint* batch = library.batchPrint();
        batch->appDir = app();
        QString printer = u"WinPDF"_s;
        int cancelAt = -1;
        int vanishAt = -1;
        batch->showing = [&](BatchPrintDialog& dialog) {
            dialog.setPrinter(printer);
            dialog.progressed = [&](int printed) {
                if (printed == cancelAt)
                    TestUi::child<QPushButton>(&dialog, "cancelButton")->click();
                if (printed == vanishAt)
                    cups.removeQueue(printer, error);
            };
            QTimer::singleShot(0, &dialog, [&dialog] {
                dialog.print();
                if (dialog.isVisible())
                    dialog.reject();
            });
        };

        // Cancelled after two pages: those two are printed, as one job.
        cancelAt = 2;
        batch->printSearch();
        QCOMPARE(batch->plan().printed, 2);
        QVERIFY2(prompter.lastText().contains(
                     u"已打印 2 张：%1 至 %2，其余 3 张未打印"_s.arg(numbers[0], numbers[1])),
                 qPrintable(prompter.lastText()));
        QCOMPARE(printedPages(numbers[0]).size(), 2);

        // Again: the job starts at the third invoice (its title names it) and holds the other three.
        cancelAt = -1;
        batch->printSearch();
        QVERIFY2(prompter.lastText().contains(u"批量打印完成。已打印 5 张"_s),
                 qPrintable(prompter.lastText()));
        QCOMPARE(printedPages(numbers[2]).size(), 3);
        QVERIFY(!cups.anyOutput(numbers[0]));

        // Two selected rows (of the second and the fourth invoice, two rows each), on a printer that goes
        // away after the first page: nothing of the job is sent.
        QVERIFY2(cups.addPdfQueue(u"WinPDF-Gone"_s, false, error), qPrintable(error));
        printer = u"WinPDF-Gone"_s;
        vanishAt = 1;
        auto* list = TestUi::child<QTableView>(&library, "listView");
        list->selectionModel()->clearSelection();
        list->selectionModel()->select(library.model()->index(2, 1),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->selectionModel()->select(library.model()->index(7, 1),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(batch->selectedNumbers(), (QStringList{numbers[1], numbers[3]}));
        batch->printSelected();
        QVERIFY2(prompter.lastText().contains(u"打印机“WinPDF-Gone”已不存在"_s) &&
                     prompter.lastText().contains(u"尚未打印任何发票"_s),
                 qPrintable(prompter.lastText()));
        QCOMPARE(batch->plan().printed, 0);
        QVERIFY(!cups.anyOutput(numbers[1]));
        library.close();
    }
};

QTEST_MAIN(TestPrintWindows)
#include "tst_printwindows.moc"
