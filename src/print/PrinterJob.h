#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "print/InvoicePrintJob.h"

class QPrinter;

// Print jobs on the installed printers (CUPS): invoices one per page with the printer's calibration and mode
// from Config.Ini, and the PDF such a job sends, for checking a calibration without paper. Needs the print
// support module but no window: the windows and the companion both use it.
namespace PrinterJob {

QStringList printerNames();
// The default printer's name; empty when there is none.
QString defaultPrinterName();
bool printerExists(const QString& name);

struct Request {
    std::vector<Invoice> invoices;
    PageTexts texts;
    // Overrides the printer's own choice of values only when set.
    std::optional<bool> valuesOnly;
    QString title; // the job's name; a name made from the invoices when empty
    InvoicePrintJob::BeforePage beforePage;
};

struct Result {
    bool ok = false;
    int pages = 0; // pages handed to the printer in a finished job
    bool cancelled = false;
    QString error;
};

// The calibration printer prints with: its section of appDir's Config.Ini, values-only overridden when asked.
bool calibrationFor(const QString& appDir, const QString& printer, const std::optional<bool>& valuesOnly,
                    PrinterCalibration& calibration, QString& error);

// Sets up printer (high resolution) for the installed printer name; false with error set when there is no
// such printer. An empty name takes the default printer; none is an error too.
bool choosePrinter(QPrinter& printer, const QString& name, QString& error);

// Prints the request on printer (set up by choosePrinter or a print dialog) as one job. A calibration that
// would put the page off the paper refuses the job before anything is sent. While pages are drawn (every 20
// pages) and when the job ends the printer must still be installed: when it has gone the job is thrown away
// and error says so. A cancel (beforePage)
// finishes the job with the pages drawn so far; ok is then true and cancelled set.
Result print(QPrinter& printer, const QString& appDir, const Request& request);

// Writes to pdfFile what print() would send to the printer named: the same pages on its paper, placed by its
// calibration. The file is replaced only when complete.
Result renderForPrinter(const QString& printerName, const QString& appDir, const Request& request,
                        const QString& pdfFile);

// Prints the calibration sheet on printer with its calibration (whole sheet, whatever its mode).
Result printCalibrationSheet(QPrinter& printer, const PrinterCalibration& calibration);

// The job name of a request: "发票 FP01 00012345", "发票 FP01 00012345 等 12 张".
QString jobTitle(const Request& request);

} // namespace PrinterJob
