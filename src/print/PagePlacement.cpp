/*
 * Works out where the 684 x 386 page lies, from a printer's calibration: on paper in millimetres
 * and on a paged device in its pixels. pageSizeMm is the shared base. pageOnPaperMm and fitsPaper
 * place it from the paper's printable area. pageRectOnDevice converts it with the device's logical
 * dpi, and drawPlacedPage paints an image into that rectangle.
 */
#include "print/PagePlacement.h"

#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include "print/PageCanvas.h"

using namespace Qt::StringLiterals;

namespace PagePlacement {

namespace {
constexpr double MillimetresPerInch = 25.4;
// A page edge that lands within this much of the paper's edge still counts as on the paper.
constexpr double EdgeToleranceMm = 0.005;
} // namespace

Paper paperOf(const QPagedPaintDevice& device) {
    const QPageLayout layout = device.pageLayout();
    return {layout.fullRect(QPageLayout::Millimeter).size(), layout.paintRect(QPageLayout::Millimeter)};
}

QSizeF pageSizeMm(double scalePercent) {
    // At 100 percent k is 0.254, giving 684 × 0.254 = 173.736 by 386 × 0.254 = 98.044 mm; at 50
    // percent both halve.
    const double k = MillimetresPerPixel * scalePercent / 100;
    return {PageCanvas::Width * k, PageCanvas::Height * k};
}

QRectF pageOnPaperMm(const Paper& paper, const PrinterCalibration& calibration) {
    return QRectF(paper.printable.topLeft() + QPointF(calibration.offsetXMm, calibration.offsetYMm),
                  pageSizeMm(calibration.scalePercent));
}

bool fitsPaper(const Paper& paper, const PrinterCalibration& calibration, QString& error) {
    const QRectF page = pageOnPaperMm(paper, calibration);
    QStringList ways;
    // Each edge is tested on its own, so a page off both the left and the bottom collects two
    // phrases in one message.
    if (page.left() < -EdgeToleranceMm)
        ways << u"左边超出 %1 毫米"_s.arg(PrinterCalibrationText::format(-page.left()));
    if (page.top() < -EdgeToleranceMm)
        ways << u"上边超出 %1 毫米"_s.arg(PrinterCalibrationText::format(-page.top()));
    if (page.right() > paper.size.width() + EdgeToleranceMm)
        ways << u"右边超出 %1 毫米"_s.arg(PrinterCalibrationText::format(page.right() - paper.size.width()));
    if (page.bottom() > paper.size.height() + EdgeToleranceMm)
        ways << u"下边超出 %1 毫米"_s.arg(
            PrinterCalibrationText::format(page.bottom() - paper.size.height()));
    if (ways.isEmpty())
        return true;
    error = u"偏移量过大：页面将移出纸张（%1 × %2 毫米）：%3。"_s.arg(
        PrinterCalibrationText::format(paper.size.width()),
        PrinterCalibrationText::format(paper.size.height()), ways.join(u"，"_s));
    return false;
}

QRectF pageRectOnDevice(const QPagedPaintDevice& device, const PrinterCalibration& calibration) {
    const double perMmX = device.logicalDpiX() / MillimetresPerInch;
    const double perMmY = device.logicalDpiY() / MillimetresPerInch;
    const QSizeF size = pageSizeMm(calibration.scalePercent);
    // The offsets count from the printable area's corner, which is the painter's origin, so the
    // printable rectangle is not added here as it is in pageOnPaperMm. At 600 dpi one millimetre
    // is about 23.62 pixels.
    return QRectF(calibration.offsetXMm * perMmX, calibration.offsetYMm * perMmY, size.width() * perMmX,
                  size.height() * perMmY);
}

void drawPlacedPage(QPainter& painter, const QPagedPaintDevice& device, const QImage& page,
                    const PrinterCalibration& calibration) {
    painter.drawImage(pageRectOnDevice(device, calibration), page);
}

} // namespace PagePlacement
