// Print jobs through a real CUPS scheduler and a CUPS-PDF queue: the program's own print path, the PDF the
// queue wrote looked at as paper (one page per invoice, the ink where the page drawing puts it at 0.254 mm
// per page pixel), the printers' calibration and values-only mode, batches, and the companion's print,
// render --printer and calibrate.
#include <QFile>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "PrintSamples.h"
#include "data/ConfigFile.h"
#include "data/Database.h"
#include "print/PageFonts.h"
#include "print/PagePlacement.h"
#include "print/PrinterJob.h"
#include "storage/InvoiceStore.h"
#include "support/CupsServer.h"
#include "support/TestDb.h"
#include "support/ToolRunner.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(InvoiceKind)

namespace {

// A number no other run of the tests uses: the PDF's name carries it.
QString uniqueNumber() {
    return QString::number(QRandomGenerator::global()->bounded(10000000, 99999999));
}

Invoice sample(InvoiceKind kind, const QString& number) {
    Invoice invoice = PrintSamples::invoice(kind);
    invoice.header.number = number;
    return invoice;
}

// Where the page image's ink lands on the paper rasterised at 100 dpi, for a page whose top-left corner is
// at cornerMm on the paper.
QRect expectedInk(const QImage& page, QPointF cornerMm) {
    const QRect ink = PrintedPdf::inkBounds(page);
    return ink.translated(qRound(cornerMm.x() / PagePlacement::MillimetresPerPixel),
                          qRound(cornerMm.y() / PagePlacement::MillimetresPerPixel));
}

// The top-left corner of the printable area of a printer's paper, where an uncalibrated page goes.
QPointF printableCorner(const QString& printer) {
    QPrinter device(QPrinter::HighResolution);
    QString error;
    if (!PrinterJob::choosePrinter(device, printer, error))
        return {-1000, -1000};
    return PagePlacement::paperOf(device).printable.topLeft();
}

// A4 at 100 dpi, as Ghostscript rounds it.
bool isA4(const QSize& size) {
    return std::abs(size.width() - 827) <= 1 && std::abs(size.height() - 1169) <= 1;
}

bool near(const QRect& a, const QRect& b, int slack = 2) {
    return std::abs(a.left() - b.left()) <= slack && std::abs(a.top() - b.top()) <= slack &&
           std::abs(a.right() - b.right()) <= slack && std::abs(a.bottom() - b.bottom()) <= slack;
}

QString describe(const QRect& r) {
    return u"(%1,%2)-(%3,%4)"_s.arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

} // namespace

class TestCups : public QObject {
    Q_OBJECT
private:
    CupsServer cups;
    QTemporaryDir appDir;
    QString app() const { return appDir.path() + u'/'; }

    // The pages of the job whose PDF holds token, the file then removed.
    QList<QImage> printedPages(const QString& token) {
        QString error;
        const QString pdf = cups.waitForOutput(token, error);
        if (pdf.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        QList<QImage> pages = PrintedPdf::pages(pdf, error);
        if (pages.isEmpty())
            qWarning("%s", qPrintable(error));
        QFile::remove(pdf);
        return pages;
    }

    PrinterJob::Result printOn(const QString& printer, const std::vector<Invoice>& invoices,
                               const QString& title, InvoicePrintJob::BeforePage before = {}) {
        QPrinter device(QPrinter::HighResolution);
        QString error;
        if (!PrinterJob::choosePrinter(device, printer, error))
            return {false, 0, false, error};
        PrinterJob::Request request;
        request.invoices = invoices;
        request.texts = PrintSamples::texts();
        request.title = title;
        request.beforePage = std::move(before);
        return PrinterJob::print(device, app(), request);
    }

private slots:
    void initTestCase() {
        installPageFonts();
        QString error;
        QVERIFY2(cups.start(error), qPrintable(error));
        QVERIFY2(cups.addPdfQueue(u"TaxPDF"_s, true, error), qPrintable(error));
        QVERIFY2(cups.addPdfQueue(u"TaxPDF-Values"_s, false, error), qPrintable(error));
        QVERIFY2(cups.addPdfQueue(u"TaxPDF-Shifted"_s, false, error), qPrintable(error));
        QVERIFY(appDir.isValid());
        QVERIFY2(PrinterCalibrationFile::write(app(), u"TaxPDF-Values"_s, {0, 0, 100, true}, error),
                 qPrintable(error));
        QVERIFY2(PrinterCalibrationFile::write(app(), u"TaxPDF-Shifted"_s, {12.7, 25.4, 100, false}, error),
                 qPrintable(error));
        QCOMPARE(PrinterJob::defaultPrinterName(), u"TaxPDF"_s);
    }

    // Each kind through the default printer, which has no calibration: one A4 page, the whole form at the
    // corner of the printable area, at 0.254 mm per page pixel.
    void printsEachKindAtItsPhysicalSize_data() {
        QTest::addColumn<InvoiceKind>("kind");
        for (const Kind& kind : kinds())
            QTest::newRow(qPrintable(kind.code)) << kind.id;
    }
    void printsEachKindAtItsPhysicalSize() {
        QFETCH(InvoiceKind, kind);
        const QString number = uniqueNumber();
        const Invoice invoice = sample(kind, number);
        const PrinterJob::Result result = printOn(QString(), {invoice}, u"taxtest-"_s + number);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.pages, 1);

        const QList<QImage> pages = printedPages(number);
        QCOMPARE(pages.size(), 1);
        QVERIFY(isA4(pages[0].size()));
        const QImage page = InvoicePrintJob::pageImage(invoice, PrintSamples::texts(), {});
        const QRect printed = PrintedPdf::inkBounds(pages[0]);
        const QRect expected = expectedInk(page, printableCorner(u"TaxPDF"_s));
        QVERIFY2(near(printed, expected),
                 qPrintable(describe(printed) + u" expected "_s + describe(expected)));
        // The frame's long lines are there.
        QVERIFY(PrintedPdf::rowsWithRun(pages[0], 400) >= 2);
    }

    // A printer in values-only mode prints the values where the whole form has them, and no frame.
    void valuesOnlyLeavesOutTheForm_data() { printsEachKindAtItsPhysicalSize_data(); }
    void valuesOnlyLeavesOutTheForm() {
        QFETCH(InvoiceKind, kind);
        const QString number = uniqueNumber();
        const Invoice invoice = sample(kind, number);
        const PrinterJob::Result result = printOn(u"TaxPDF-Values"_s, {invoice}, u"taxtest-"_s + number);
        QVERIFY2(result.ok, qPrintable(result.error));
        const QList<QImage> pages = printedPages(number);
        QCOMPARE(pages.size(), 1);
        const QImage values = InvoicePrintJob::pageImage(invoice, PrintSamples::texts(), {0, 0, 100, true});
        const QImage whole = InvoicePrintJob::pageImage(invoice, PrintSamples::texts(), {});
        QVERIFY(PrintedPdf::inkBounds(values) != PrintedPdf::inkBounds(whole));
        const QRect printed = PrintedPdf::inkBounds(pages[0]);
        const QRect expected = expectedInk(values, printableCorner(u"TaxPDF-Values"_s));
        QVERIFY2(near(printed, expected),
                 qPrintable(describe(printed) + u" expected "_s + describe(expected)));
        QCOMPARE(PrintedPdf::rowsWithRun(pages[0], 200), 0);
        // Every inked pixel of the values-only page is inked on the whole form too.
        QImage wholeGrey = whole.convertToFormat(QImage::Format_Grayscale8);
        QImage valuesGrey = values.convertToFormat(QImage::Format_Grayscale8);
        int onlyInValues = 0;
        for (int y = 0; y < valuesGrey.height(); ++y)
            for (int x = 0; x < valuesGrey.width(); ++x)
                if (valuesGrey.pixelColor(x, y).value() < 200 && wholeGrey.pixelColor(x, y).value() >= 200)
                    ++onlyInValues;
        QCOMPARE(onlyInValues, 0);
    }

    // A calibrated printer moves the page by its offsets in millimetres.
    void calibratedPrinterShiftsThePage() {
        const QString number = uniqueNumber();
        const Invoice invoice = sample(InvoiceKind::Rental, number);
        const PrinterJob::Result result = printOn(u"TaxPDF-Shifted"_s, {invoice}, u"taxtest-"_s + number);
        QVERIFY2(result.ok, qPrintable(result.error));
        const QList<QImage> pages = printedPages(number);
        QCOMPARE(pages.size(), 1);
        const QImage page = InvoicePrintJob::pageImage(invoice, PrintSamples::texts(), {});
        const QRect printed = PrintedPdf::inkBounds(pages[0]);
        // 50 and 100 page pixels from the printable area's corner.
        const QRect expected = expectedInk(page, printableCorner(u"TaxPDF-Shifted"_s) + QPointF(12.7, 25.4));
        QVERIFY2(near(printed, expected),
                 qPrintable(describe(printed) + u" expected "_s + describe(expected)));
    }

    // An offset that would put the page off the paper refuses the job; nothing reaches the queue.
    void refusesAPageOffThePaper() {
        QString error;
        // 2 mm further left than the paper's edge.
        const double offset = -printableCorner(u"TaxPDF"_s).x() - 2;
        QVERIFY(PrinterCalibrationFile::write(app(), u"TaxPDF"_s, {offset, 0, 100, false}, error));
        const QString number = uniqueNumber();
        const PrinterJob::Result result =
            printOn(u"TaxPDF"_s, {sample(InvoiceKind::Rental, number)}, u"taxtest-"_s + number);
        QVERIFY(PrinterCalibrationFile::write(app(), u"TaxPDF"_s, {}, error));
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(u"左边超出 2 毫米"_s), qPrintable(result.error));
        QVERIFY(!cups.anyOutput(number));
    }

    // A batch is one job, one page per invoice, in order; a cancel finishes the job with the pages drawn.
    void batchIsOneJobAndACancelKeepsWhatWasDrawn() {
        const QString token = uniqueNumber();
        std::vector<Invoice> invoices;
        for (int i = 0; i < 4; ++i)
            invoices.push_back(sample(InvoiceKind::Rental, token + QString::number(i)));
        PrinterJob::Result result = printOn(u"TaxPDF"_s, invoices, u"taxtest-all-"_s + token);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.pages, 4);
        QList<QImage> pages = printedPages(u"all-"_s + token);
        QCOMPARE(pages.size(), 4);
        // Each page is its own invoice: the number's ink differs from page to page.
        QVERIFY(pages[0].copy(0, 50, 827, 30) != pages[1].copy(0, 50, 827, 30));

        result = printOn(u"TaxPDF"_s, invoices, u"taxtest-cut-"_s + token, [](int done, QString&) {
            return done == 2 ? InvoicePrintJob::Step::Cancel : InvoicePrintJob::Step::Go;
        });
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(result.cancelled);
        QCOMPARE(result.pages, 2);
        pages = printedPages(u"cut-"_s + token);
        QCOMPARE(pages.size(), 2);
    }

    // A printer that disappears while the batch is drawn stops it before its end; the job is thrown away and
    // the message says why.
    void printerVanishingMidBatchStopsIt() {
        QString error;
        QVERIFY2(cups.addPdfQueue(u"TaxPDF-Gone"_s, false, error), qPrintable(error));
        const QString token = uniqueNumber();
        std::vector<Invoice> invoices(60, sample(InvoiceKind::Rental, token));
        int lastAsked = -1;
        const PrinterJob::Result result =
            printOn(u"TaxPDF-Gone"_s, invoices, u"taxtest-gone-"_s + token, [&](int done, QString&) {
                if (done == 1)
                    cups.removeQueue(u"TaxPDF-Gone"_s, error);
                lastAsked = done;
                return InvoicePrintJob::Step::Go;
            });
        QVERIFY(!result.ok);
        QCOMPARE(result.pages, 0);
        QVERIFY2(result.error.contains(u"打印机“TaxPDF-Gone”已不存在"_s), qPrintable(result.error));
        QVERIFY2(lastAsked < 59, qPrintable(QString::number(lastAsked))); // stopped while drawing
        QVERIFY(!cups.anyOutput(u"gone-"_s + token));
    }

    // The companion: print through CUPS, render exactly what the printer receives, set a calibration.
    void companionPrintsRendersAndCalibrates() {
        QString error;
        const QString connection = TestDb::fresh(u"sqlite"_s, appDir.path(), error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        const QString number = uniqueNumber();
        {
            Database db;
            QVERIFY2(db.open(connection, app(), error), qPrintable(error));
            QVERIFY(InvoiceStore::SaveInvoice(db, sample(InvoiceKind::Construction, number)).stored());
        }
        const QStringList dir = {u"--dir"_s, appDir.path()};
        const QStringList where = QStringList{u"--db"_s, connection} + dir;

        ToolRunner::Result run =
            ToolRunner::run(QStringList{u"calibrate"_s, u"TaxPDF-Tool"_s, u"--offset-x"_s, u"1"_s} + dir);
        QVERIFY(run.code != 0); // no such printer yet
        QVERIFY2(run.err.contains(u"没有名为“TaxPDF-Tool”的打印机"_s), qPrintable(run.err));
        QVERIFY2(cups.addPdfQueue(u"TaxPDF-Tool"_s, false, error), qPrintable(error));
        run = ToolRunner::run(QStringList{u"calibrate"_s, u"TaxPDF-Tool"_s, u"--offset-x"_s, u"7.62"_s,
                                          u"--offset-y"_s, u"5.08"_s, u"--values-only"_s, u"on"_s} +
                              dir);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        PrinterCalibration stored;
        QVERIFY(PrinterCalibrationFile::read(app(), u"TaxPDF-Tool"_s, stored, error));
        QCOMPARE(stored, (PrinterCalibration{7.62, 5.08, 100, true}));

        // Bad offsets are refused and change nothing.
        for (const QStringList& bad : {QStringList{u"--offset-x"_s, u"abc"_s},
                                       {u"--offset-y"_s, u"1e2"_s},
                                       {u"--offset-x"_s, u"60"_s},
                                       {u"--offset-y"_s, u"-10"_s}}) {
            run = ToolRunner::run(QStringList{u"calibrate"_s, u"TaxPDF-Tool"_s} + bad + dir);
            QVERIFY2(run.code != 0 && !run.err.isEmpty(), qPrintable(bad.join(u' ')));
            QVERIFY(PrinterCalibrationFile::read(app(), u"TaxPDF-Tool"_s, stored, error));
            QCOMPARE(stored, (PrinterCalibration{7.62, 5.08, 100, true}));
        }

        // render --printer writes what print sends: the same ink on the same paper.
        const QString rendered = appDir.filePath(u"for-printer.pdf"_s);
        run = ToolRunner::run(
            QStringList{u"render"_s, u"FP02"_s, number, rendered, u"--printer"_s, u"TaxPDF-Tool"_s} + where);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        run = ToolRunner::run(QStringList{u"print"_s, u"FP02"_s, number, u"--printer"_s, u"TaxPDF-Tool"_s} +
                              where);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QList<QImage> printed = printedPages(number);
        QCOMPARE(printed.size(), 1);
        const QList<QImage> preview = PrintedPdf::pages(rendered, error);
        QCOMPARE(preview.size(), 1);
        QCOMPARE(preview[0].size(), printed[0].size());
        QVERIFY(near(PrintedPdf::inkBounds(preview[0]), PrintedPdf::inkBounds(printed[0])));
        // Values only, 30 x 20 page pixels from the printable area's corner.
        std::optional<Invoice> loaded;
        {
            Database db;
            QVERIFY(db.open(connection, app(), error));
            loaded = InvoiceStore::LoadInvoice(db, kindOf(InvoiceKind::Construction), number);
        }
        QVERIFY(loaded);
        const QImage values = InvoicePrintJob::pageImage(
            *loaded, PageTexts{Layouts::NoticeText, Layouts::CreditLine}, {0, 0, 100, true});
        const QRect expected = expectedInk(values, printableCorner(u"TaxPDF-Tool"_s) + QPointF(7.62, 5.08));
        QVERIFY2(
            near(PrintedPdf::inkBounds(printed[0]), expected),
            qPrintable(describe(PrintedPdf::inkBounds(printed[0])) + u" expected "_s + describe(expected)));
        QCOMPARE(PrintedPdf::rowsWithRun(printed[0], 200), 0);

        // The default printer when none is named; --values-only asks for values on a whole-form printer.
        run = ToolRunner::run(QStringList{u"print"_s, u"FP02"_s, number, u"--values-only"_s} + where);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(u"TaxPDF"_s), qPrintable(run.out));
        const QList<QImage> onDefault = printedPages(number);
        QCOMPARE(onDefault.size(), 1);
        QCOMPARE(PrintedPdf::rowsWithRun(onDefault[0], 200), 0);

        // No printer at all, and an invoice that is not stored: one clear line, nothing printed.
        ToolRunner::Setup noServer;
        noServer.environment = {{u"CUPS_SERVER"_s, appDir.filePath(u"no-such.sock"_s)}};
        run = ToolRunner::run(QStringList{u"print"_s, u"FP02"_s, number} + where, noServer);
        QVERIFY(run.code != 0);
        QVERIFY2(run.err.contains(u"没有默认打印机"_s), qPrintable(run.err));
        run = ToolRunner::run(QStringList{u"print"_s, u"FP02"_s, u"99999999"_s} + where);
        QVERIFY(run.code != 0);
        QVERIFY2(run.err.contains(u"数据库中无此发票"_s), qPrintable(run.err));
    }
};

QTEST_MAIN(TestCups)
#include "tst_cups.moc"
