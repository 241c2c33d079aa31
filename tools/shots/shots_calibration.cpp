// Pictures of printing onto pre-printed paper for the documentation (scripts/screenshots), on a CUPS
// scheduler of its own with one CUPS-PDF queue, "Office-Laser" (needs root, as the tests do):
//   shots_calibration [OUTDIR]   writes calibration-window.png, preview-values-only.png,
//   calibrated-page.png (the top of the A4 sheet the queue receives, the page moved by its calibration) and
//   calibration-sheet.png.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include "../../tests/print/PrintSamples.h"
#include "../../tests/support/CupsServer.h"
#include "ShotSupport.h"
#include "invoice/Layouts.h"
#include "print/CalibrationDialog.h"
#include "print/InvoicePrintJob.h"
#include "print/PageFonts.h"
#include "print/PrintPreviewDialog.h"
#include "print/PrinterJob.h"

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installPageFonts();
    const QStringList args = app.arguments();
    const QDir out(args.size() > 1 ? args[1] : u"docs/screenshots"_s);
    QTextStream log(stdout);
    auto fail = [](const QString& why) {
        QTextStream(stderr) << why << "\n";
        return 1;
    };
    if (!out.exists() && !QDir().mkpath(out.path()))
        return fail(u"cannot create "_s + out.path());

    CupsServer cups;
    QString error;
    const QString printer = u"Office-Laser"_s;
    if (!cups.start(error) || !cups.addPdfQueue(printer, true, error))
        return fail(error);
    QTemporaryDir appDir;
    const QString app_ = appDir.path() + u'/';
    const PrinterCalibration calibration{1.5, -0.75, 100, true};
    if (!PrinterCalibrationFile::write(app_, printer, calibration, error))
        return fail(error);

    Shots::SilentPrompter prompter;
    {
        CalibrationDialog dialog(prompter, app_, printer);
        const QString file = out.filePath(u"calibration-window.png"_s);
        if (!Shots::grab(dialog, file))
            return fail(u"cannot write "_s + file);
        log << file << "\n";
    }
    const Invoice invoice = PrintSamples::invoice(InvoiceKind::Rental);
    const PageTexts texts{Layouts::NoticeText, Layouts::CreditLine};
    {
        auto* preview = new PrintPreviewDialog(prompter);
        preview->setInvoice(invoice, texts, app_);
        const QString file = out.filePath(u"preview-values-only.png"_s);
        if (!Shots::grab(*preview, file))
            return fail(u"cannot write "_s + file);
        log << file << "\n";
        preview->close();
        app.processEvents();
    }
    {
        // What the printer receives with a whole-form calibration of 10 mm right and 5 mm down: the top of
        // the A4 sheet at 100 dpi, its edge outlined.
        if (!PrinterCalibrationFile::write(app_, printer, {10, 5, 100, false}, error))
            return fail(error);
        const QString pdf = appDir.filePath(u"page.pdf"_s);
        PrinterJob::Request request;
        request.invoices = {invoice};
        request.texts = texts;
        const PrinterJob::Result result = PrinterJob::renderForPrinter(printer, app_, request, pdf);
        if (!result.ok)
            return fail(result.error);
        const QList<QImage> pages = PrintedPdf::pages(pdf, error);
        if (pages.isEmpty())
            return fail(error);
        QImage top = pages[0].convertToFormat(QImage::Format_RGB32).copy(0, 0, pages[0].width(), 460);
        QPainter painter(&top);
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawRect(0, 0, top.width() - 1, top.height());
        painter.end();
        const QString file = out.filePath(u"calibrated-page.png"_s);
        if (!top.save(file))
            return fail(u"cannot write "_s + file);
        log << file << "\n";
    }
    const QString sheet = out.filePath(u"calibration-sheet.png"_s);
    if (!InvoicePrintJob::calibrationSheet().save(sheet))
        return fail(u"cannot write "_s + sheet);
    log << sheet << "\n";
    return 0;
}
