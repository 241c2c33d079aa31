#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include "print/PrinterCalibration.h"

class QPagedPaintDevice;
class QPainter;
class QImage;

// Where the invoice page lands on a printer's paper.
//
// The physical size: one pixel of the 684 x 386 page is 1/100 inch (0.254 mm), whatever the printer's or the
// screen's resolution, so the page is 173.74 x 98.04 mm: the size the page has always printed at from a
// 96-ppi screen on 300, 600 and 1200-dpi printers (6, 12 ... printer pixels per page pixel), now also on
// printers of other resolutions and through every path (a printer through CUPS, the PDF the companion writes
// for a printer). A printer's calibration moves it from the top-left corner of the printable area and
// stretches it by its scale.
namespace PagePlacement {

inline constexpr double MillimetresPerPixel = 0.254;

// What a printer offers: its paper and, inside it, the area it can print on, in millimetres from the
// paper's top-left corner.
struct Paper {
    QSizeF size;
    QRectF printable;
};

// The paper of a paged device as its page layout says (a QPrinter set to a printer, a PDF writer).
Paper paperOf(const QPagedPaintDevice& device);

// The page's size in millimetres at a scale in percent.
QSizeF pageSizeMm(double scalePercent = 100);
// The page on the paper, in millimetres from the paper's top-left corner.
QRectF pageOnPaperMm(const Paper& paper, const PrinterCalibration& calibration);
// Whether the calibrated page stays on the paper; false with a message naming the way it leaves when not.
bool fitsPaper(const Paper& paper, const PrinterCalibration& calibration, QString& error);

// The page's rectangle in the device's pixels, from the origin a painter on it starts at (the top-left
// corner of the printable area).
QRectF pageRectOnDevice(const QPagedPaintDevice& device, const PrinterCalibration& calibration);

// Draws a drawn page image onto painter's device at its calibrated place.
void drawPlacedPage(QPainter& painter, const QPagedPaintDevice& device, const QImage& page,
                    const PrinterCalibration& calibration);

} // namespace PagePlacement
