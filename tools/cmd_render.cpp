// render KIND NUMBER OUT: the printed page of a stored invoice as a picture or a PDF; with --printer NAME,
// the PDF that printer would receive (its paper, calibration and mode).
#include "PrintedInvoices.h"
#include "ToolCommand.h"

#include <QFileInfo>

#include "data/Database.h"
#include "invoice/Layouts.h"
#include "print/InvoicePage.h"
#include "print/PageCanvas.h"
#include "print/PageFonts.h"
#include "print/PrinterJob.h"
#include "print/SavePage.h"
#include "storage/InvoiceStore.h"

using namespace Qt::StringLiterals;

namespace {

const QString Usage =
    u"usage: taxinvoice-tool render KIND NUMBER OUT.png|OUT.bmp|OUT.pdf [--printer NAME] [--values-only] "
    "[--db CONNECTION] [--dir DIR]"_s;

// Two paths share the same checks. With --printer the PDF comes from PrinterJob; without it, the
// page is drawn into an image here and saved according to OUT.
int render(QStringList args) {
    QString connection;
    QString dir;
    QString error;
    QString printerName;
    std::optional<bool> valuesOnly;
    if (!PrintedInvoices::takePrinterOptions(args, printerName, valuesOnly, error) ||
        !ToolIo::takeConnection(args, connection, dir, error)) {
        ToolIo::err(error);
        return 2;
    }
    // Exactly KIND, NUMBER and OUT must remain after the options are taken.
    if (args.size() != 3) {
        ToolIo::err(Usage);
        return 2;
    }
    const Kind* kind = PrintedInvoices::kindNamed(args[0]);
    if (!kind) {
        ToolIo::err(u"unknown invoice kind: %1 (FP01 to FP05)"_s.arg(args[0]));
        return 2;
    }
    const QString number = args[1];
    const QString out = args[2];
    // The suffix is lowercased, so OUT.PDF and page.Png are accepted.
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != u"png"_s && suffix != u"bmp"_s && suffix != u"pdf"_s) {
        ToolIo::err(u"OUT must end in .png, .bmp or .pdf: %1"_s.arg(out));
        return 2;
    }
    // A printer's output is only offered as PDF, so --printer with .png or .bmp is a usage error.
    if (!printerName.isEmpty() && suffix != u"pdf"_s) {
        ToolIo::err(u"with --printer, OUT must end in .pdf: %1"_s.arg(out));
        return 2;
    }
    // Uses the same loader as print with a one-number list, so a missing invoice gives the same
    // message.
    if (!printerName.isEmpty()) {
        PrinterJob::Request request;
        request.texts = PageTexts{Layouts::NoticeText, Layouts::CreditLine};
        request.valuesOnly = valuesOnly;
        if (!PrintedInvoices::load(connection, dir, *kind, {number}, request.invoices, error)) {
            ToolIo::err(error);
            return 1;
        }
        installPageFonts();
        const PrinterJob::Result result = PrinterJob::renderForPrinter(printerName, dir, request, out);
        if (!result.ok) {
            ToolIo::err(result.error);
            return 1;
        }
        ToolIo::out(out);
        return 0;
    }

    // Only the path without a printer opens its own Database here.
    Database db;
    if (!db.open(connection, dir, error)) {
        ToolIo::err(u"连接数据库错误：%1"_s.arg(error));
        return 1;
    }
    std::optional<Invoice> invoice;
    try {
        invoice = InvoiceStore::LoadInvoice(db, *kind, number);
    } catch (const DbError& e) {
        ToolIo::err(e.message());
        return 1;
    }
    if (!invoice) {
        ToolIo::err(u"数据库中无此发票：%1 %2"_s.arg(kind->code, number));
        return 1;
    }

    installPageFonts();
    // The page is drawn into a blank image. A PageAmountError while drawing stops the command with
    // 1 before anything is saved.
    QImage page = blankPageImage();
    try {
        ImagePageCanvas canvas(page);
        // An unset valuesOnly means the whole form.
        drawInvoicePage(canvas, *invoice, PageTexts{Layouts::NoticeText, Layouts::CreditLine},
                        valuesOnly.value_or(false) ? PageContent::ValuesOnly : PageContent::WholeForm);
    } catch (const PageAmountError& e) {
        ToolIo::err(e.message());
        return 1;
    }
    // Whatever error text savePageImage gives is reported as it is.
    if (!savePageImage(page, out, error)) {
        ToolIo::err(error);
        return 1;
    }
    ToolIo::out(out);
    return 0;
}

const bool registered = registerToolCommand(
    {u"render"_s,
     u"render KIND NUMBER OUT [--printer NAME] [--values-only]   the printed page of a stored invoice (.png, "
     ".bmp or .pdf; with a printer: the PDF it would receive)"_s,
     render});

} // namespace
