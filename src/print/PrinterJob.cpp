/*
 * Runs invoice print jobs on Qt print support. print and renderForPrinter share one path:
 * calibrationFor loads the printer's calibration, checkPaper refuses a placement that leaves the
 * paper, and drawRequest hands the invoices to InvoicePrintJob::drawInvoices. drawRequest passes a
 * before-page hook that checks the printer is still present and then runs the request's own hook.
 * print sends the pages to the printer, while renderForPrinter draws them into an in-memory PDF
 * with the printer's layout and writes the file at the end. printCalibrationSheet places one sheet
 * with the calibration it is given, without reading Config.Ini.
 */
#include "print/PrinterJob.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "data/WholeFile.h"
#include "print/PagePlacement.h"

using namespace Qt::StringLiterals;

namespace PrinterJob {

QStringList printerNames() {
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName() {
    return QPrinterInfo::defaultPrinterName();
}

bool printerExists(const QString& name) {
    // An empty name counts as absent without asking QPrinterInfo.
    return !name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull();
}

bool calibrationFor(const QString& appDir, const QString& printer, const std::optional<bool>& valuesOnly,
                    PrinterCalibration& calibration, QString& error) {
    calibration = {};
    // A job to a file (a print dialog's PDF) has no printer and no calibration.
    if (!printer.isEmpty() && !PrinterCalibrationFile::read(appDir, printer, calibration, error))
        return false;
    // Applied after the file is read, so a set value beats the file's ValuesOnly and an unset one
    // keeps it.
    if (valuesOnly)
        calibration.valuesOnly = *valuesOnly;
    return true;
}

bool choosePrinter(QPrinter& printer, const QString& name, QString& error) {
    const QString chosen = name.isEmpty() ? defaultPrinterName() : name;
    if (chosen.isEmpty()) {
        error = u"没有默认打印机：请安装打印机，或指定打印机名称。"_s;
        return false;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(chosen);
    if (info.isNull()) {
        error = u"没有名为“%1”的打印机。"_s.arg(chosen);
        return false;
    }
    // The name is taken as QPrinterInfo reports it, not as given.
    printer.setPrinterName(info.printerName());
    return true;
}

QString jobTitle(const Request& request) {
    if (!request.title.isEmpty())
        return request.title;
    if (request.invoices.empty())
        return u"发票"_s;
    // Only the first invoice's kind and number go into the title; the rest are counted.
    const Invoice& first = request.invoices.front();
    QString title = u"发票 %1 %2"_s.arg(kindOf(first.kind).code, first.header.number);
    if (request.invoices.size() > 1)
        title += u" 等 %1 张"_s.arg(request.invoices.size());
    return title;
}

namespace {

constexpr int PresenceCheckPages = 20;

// Draws the request on a device whose painter has begun; the printer's presence is checked before the first
// page and every PresenceCheckPages pages when printerName is given.
InvoicePrintJob::Outcome drawRequest(QPainter& painter, QPagedPaintDevice& device, const Request& request,
                                     const PrinterCalibration& calibration, const QString& printerName) {
    const auto before = [&](int done, QString& why) {
        // Asking CUPS for its printers takes longer than drawing a page: asked every few pages.
        if (!printerName.isEmpty() && done % PresenceCheckPages == 0 && !printerExists(printerName)) {
            why = u"打印机“%1”已不存在。"_s.arg(printerName);
            return InvoicePrintJob::Step::Stop;
        }
        // The request's own hook runs only once the presence check has passed.
        return request.beforePage ? request.beforePage(done, why) : InvoicePrintJob::Step::Go;
    };
    return InvoicePrintJob::drawInvoices(painter, device, request.invoices, request.texts, calibration,
                                         before);
}

bool checkPaper(const QPagedPaintDevice& device, const PrinterCalibration& calibration, QString& error) {
    return PagePlacement::fitsPaper(PagePlacement::paperOf(device), calibration, error);
}

} // namespace

Result print(QPrinter& printer, const QString& appDir, const Request& request) {
    Result result;
    // Only native output has a printer name. Output to a file gets an empty name, so it has no
    // calibration and no presence checks.
    const QString name = printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString();
    PrinterCalibration calibration;
    // Calibration and paper are checked before the empty-request check, so their errors come
    // first, and all of them come before the job starts.
    if (!calibrationFor(appDir, name, request.valuesOnly, calibration, result.error) ||
        !checkPaper(printer, calibration, result.error))
        return result;
    if (request.invoices.empty()) {
        result.error = u"没有要打印的发票。"_s;
        return result;
    }
    printer.setDocName(jobTitle(request));
    QPainter painter;
    if (!painter.begin(&printer)) {
        result.error = u"无法开始打印作业（打印机“%1”）。"_s.arg(printer.printerName());
        return result;
    }
    const InvoicePrintJob::Outcome outcome = drawRequest(painter, printer, request, calibration, name);
    if (outcome.stopped) {
        // Aborted before end() so that the pages drawn are discarded instead of sent.
        printer.abort();
        painter.end();
        result.error = outcome.why;
        return result;
    }
    if (!painter.end()) {
        result.error = u"打印作业未能完成（打印机“%1”）。"_s.arg(printer.printerName());
        return result;
    }
    // The job is handed to the printer as it ends; a printer gone by then has not taken it.
    if (!name.isEmpty() && !printerExists(name)) {
        result.error = u"打印机“%1”已不存在，打印作业未能送出。"_s.arg(name);
        return result;
    }
    result.ok = true;
    result.pages = outcome.pages;
    // A cancel still counts as ok, with the pages drawn before it.
    result.cancelled = outcome.cancelled;
    return result;
}

Result renderForPrinter(const QString& printerName, const QString& appDir, const Request& request,
                        const QString& pdfFile) {
    Result result;
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, printerName, result.error))
        return result;
    PrinterCalibration calibration;
    // After choosePrinter the name is never empty, so the printer's calibration is always read.
    if (!calibrationFor(appDir, printer.printerName(), request.valuesOnly, calibration, result.error) ||
        !checkPaper(printer, calibration, result.error))
        return result;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives only in this block, so it is gone before the buffer is closed and its
        // bytes are taken.
        QPdfWriter writer(&buffer);
        // The printer's layout and resolution give the PDF the same paper and the same placement
        // arithmetic as a real job.
        writer.setPageLayout(printer.pageLayout());
        writer.setResolution(printer.resolution());
        writer.setTitle(jobTitle(request));
        writer.setCreator(u"地税发票打印系统"_s);
        QPainter painter;
        if (!painter.begin(&writer)) {
            result.error = u"无法生成 PDF 页面。"_s;
            return result;
        }
        const InvoicePrintJob::Outcome outcome =
            drawRequest(painter, writer, request, calibration, QString());
        painter.end();
        if (outcome.stopped) {
            result.error = outcome.why;
            return result;
        }
        result.pages = outcome.pages;
    }
    buffer.close();
    QString cause;
    // The file is touched only once the whole PDF is in memory. On failure, pages goes back to 0.
    if (!WholeFile::write(pdfFile, buffer.data(), cause)) {
        result.error = u"无法写入文件“%1”：%2"_s.arg(pdfFile, cause);
        result.pages = 0;
        return result;
    }
    result.ok = true;
    return result;
}

Result printCalibrationSheet(QPrinter& printer, const PrinterCalibration& calibration) {
    Result result;
    // The calibration passed in is used as it is; Config.Ini is never read here.
    if (!checkPaper(printer, calibration, result.error))
        return result;
    printer.setDocName(u"校准页 "_s + printer.printerName());
    QPainter painter;
    if (!painter.begin(&printer)) {
        result.error = u"无法开始打印作业（打印机“%1”）。"_s.arg(printer.printerName());
        return result;
    }
    PagePlacement::drawPlacedPage(painter, printer, InvoicePrintJob::calibrationSheet(), calibration);
    if (!painter.end()) {
        result.error = u"打印作业未能完成（打印机“%1”）。"_s.arg(printer.printerName());
        return result;
    }
    result.ok = true;
    result.pages = 1;
    return result;
}

} // namespace PrinterJob
