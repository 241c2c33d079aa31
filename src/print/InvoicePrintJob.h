#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "invoice/Invoice.h"
#include "print/InvoicePage.h"
#include "print/PrinterCalibration.h"

class QPagedPaintDevice;
class QPainter;

// The pages of a print job: invoices one per page, each drawn in its printer's mode (whole form or values
// only) and placed by its calibration. The same drawing goes to a printer through CUPS and into the PDF the
// companion writes for a printer, so the two carry the same ink at the same places.
namespace InvoicePrintJob {

// Asked before each page; done is the number of pages already drawn.
enum class Step { Go, Cancel, Stop };
using BeforePage = std::function<Step(int done, QString& why)>;

struct Outcome {
    int pages = 0;          // pages drawn into the job
    bool cancelled = false; // the operator stopped it: the pages drawn are a finished job
    bool stopped = false;   // it cannot go on (why says so): the job must be thrown away
    QString why;
};

// The page content a printer's calibration asks for.
PageContent contentFor(const PrinterCalibration& calibration);

// The page image of an invoice as a printer with this calibration prints it. Throws PageAmountError.
QImage pageImage(const Invoice& invoice, const PageTexts& texts, const PrinterCalibration& calibration);

// What the preview shows for a printer: the page moved by the calibration's offsets and scaled by its scale,
// as it will land on the paper. In values-only mode the form the paper carries is shown pale, where it is,
// under the values.
QImage previewImage(const Invoice& invoice, const PageTexts& texts, const PrinterCalibration& calibration);

// Draws invoices onto painter, which is active on device, one page each (a new page between them), asking
// beforePage (when given) before each. An invoice whose page cannot be drawn stops the job with a message
// naming it.
Outcome drawInvoices(QPainter& painter, QPagedPaintDevice& device, const std::vector<Invoice>& invoices,
                     const PageTexts& texts, const PrinterCalibration& calibration,
                     const BeforePage& beforePage = {});

// A calibration sheet: a millimetre ruler along the top and the left of the page and crosses at known points
// of the form (the frame's corners), each labelled with its place in millimetres from the page's corner, so
// that the operator measures how far the paper's form lies from them.
QImage calibrationSheet();
// The points the sheet marks with crosses, in page pixels.
std::vector<QPoint> calibrationCrosses();

} // namespace InvoicePrintJob
