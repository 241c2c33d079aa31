/*
 * Turns invoices into page images and puts them on a printer page, a preview or a calibration
 * sheet. pageImage draws one invoice onto a blank image through an ImagePageCanvas, in the content
 * mode the calibration picks. previewImage and drawInvoices both start from that image: the first
 * repaints it moved and scaled onto a second blank page, and the second passes it to
 * PagePlacement::drawPlacedPage once per invoice. calibrationSheet draws millimetre rulers and the
 * crosses that calibrationCrosses lists, so the operator can measure the calibration offsets.
 */
#include "print/InvoicePrintJob.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include "print/PageCanvas.h"
#include "print/PagePlacement.h"

using namespace Qt::StringLiterals;

namespace InvoicePrintJob {

PageContent contentFor(const PrinterCalibration& calibration) {
    return calibration.valuesOnly ? PageContent::ValuesOnly : PageContent::WholeForm;
}

QImage pageImage(const Invoice& invoice, const PageTexts& texts, const PrinterCalibration& calibration) {
    QImage page = blankPageImage();
    {
        // The canvas holds a painter on page, and the inner scope ends that painter before page is
        // returned.
        ImagePageCanvas canvas(page);
        drawInvoicePage(canvas, invoice, texts, contentFor(calibration));
    }
    return page;
}

QImage previewImage(const Invoice& invoice, const PageTexts& texts, const PrinterCalibration& calibration) {
    const QImage page = pageImage(invoice, texts, calibration);
    // Offsets are converted from millimetres to page pixels, and the size is scaled by the
    // percentage. With zero offsets and a scale of 100 this is exactly the full page rect.
    const QRectF at(calibration.offsetXMm / PagePlacement::MillimetresPerPixel,
                    calibration.offsetYMm / PagePlacement::MillimetresPerPixel,
                    PageCanvas::Width * calibration.scalePercent / 100,
                    PageCanvas::Height * calibration.scalePercent / 100);
    // A whole-form page with no offset and no scale is already what the paper gets, so it is
    // returned as drawn.
    if (at == QRectF(0, 0, PageCanvas::Width, PageCanvas::Height) && !calibration.valuesOnly)
        return page;
    QImage shown = blankPageImage();
    QPainter painter(&shown);
    if (calibration.valuesOnly) {
        painter.setOpacity(0.25);
        // The pale form is drawn from a default-constructed calibration at the page origin and is
        // not moved. Only the values below are placed at the calibrated rect.
        painter.drawImage(QPoint(0, 0), pageImage(invoice, texts, {}));
        painter.setOpacity(1);
        // Only the values' ink goes over the pale form.
        QImage values = page.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < values.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(values.scanLine(y));
            for (int x = 0; x < values.width(); ++x)
                if (row[x] == qRgb(255, 255, 255) || row[x] == qRgba(255, 255, 255, 255))
                    row[x] = qRgba(0, 0, 0, 0);
        }
        painter.drawImage(at, values);
    } else {
        painter.drawImage(at, page);
    }
    return shown;
}

Outcome drawInvoices(QPainter& painter, QPagedPaintDevice& device, const std::vector<Invoice>& invoices,
                     const PageTexts& texts, const PrinterCalibration& calibration,
                     const BeforePage& beforePage) {
    Outcome outcome;
    // For each invoice the order is: ask beforePage, draw the image, then start a new page. An
    // invoice whose amounts fail therefore never adds an empty page to the job.
    for (const Invoice& invoice : invoices) {
        if (beforePage) {
            // The callback may also set outcome.why through the reference.
            const Step step = beforePage(outcome.pages, outcome.why);
            if (step == Step::Cancel) {
                outcome.cancelled = true;
                return outcome;
            }
            if (step == Step::Stop) {
                outcome.stopped = true;
                return outcome;
            }
        }
        QImage page;
        try {
            page = pageImage(invoice, texts, calibration);
        } catch (const PageAmountError& e) {
            outcome.stopped = true;
            outcome.why = u"发票 %1 无法打印：%2"_s.arg(invoice.header.number, e.message());
            return outcome;
        }
        // No new page is opened before the first invoice, because the device already has one open.
        // A failed newPage stops the job, with the pages drawn so far counted.
        if (outcome.pages > 0 && !device.newPage()) {
            outcome.stopped = true;
            outcome.why = u"无法开始打印作业的下一页。"_s;
            return outcome;
        }
        PagePlacement::drawPlacedPage(painter, device, page, calibration);
        ++outcome.pages;
    }
    return outcome;
}

std::vector<QPoint> calibrationCrosses() {
    // The rental form's outer frame (20..650 x 100..290) and the middle of its top edge.
    return {{20, 100}, {650, 100}, {20, 290}, {650, 290}, {335, 100}};
}

QImage calibrationSheet() {
    QImage sheet = blankPageImage();
    QPainter painter(&sheet);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    // Turns millimetre positions into page pixels for the ruler ticks.
    const double pixelsPerMm = 1 / PagePlacement::MillimetresPerPixel;
    // Rulers: a tick every millimetre, longer every 5, numbered every 10.
    for (int mm = 0; mm * pixelsPerMm < PageCanvas::Width; ++mm) {
        const int x = qRound(mm * pixelsPerMm);
        // Tick lengths by example: mm 10 gives 10, mm 15 gives 6, mm 3 gives 3.
        const int length = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        painter.drawLine(x, 0, x, length);
        if (mm % 10 == 0 && mm > 0)
            painter.drawText(x + 2, 20, QString::number(mm));
    }
    for (int mm = 0; mm * pixelsPerMm < PageCanvas::Height; ++mm) {
        const int y = qRound(mm * pixelsPerMm);
        const int length = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        painter.drawLine(0, y, length, y);
        if (mm % 10 == 0 && mm > 0)
            painter.drawText(12, y + 4, QString::number(mm));
    }
    for (const QPoint& p : calibrationCrosses()) {
        painter.drawLine(p.x() - 8, p.y(), p.x() + 8, p.y());
        painter.drawLine(p.x(), p.y() - 8, p.x(), p.y() + 8);
        const QString place =
            u"(%1, %2) mm"_s.arg(PrinterCalibrationText::format(p.x() * PagePlacement::MillimetresPerPixel),
                                 PrinterCalibrationText::format(p.y() * PagePlacement::MillimetresPerPixel));
        // A cross in the right half is labelled 90 pixels to its left so the label stays on the
        // page. A cross in the lower half is labelled above it; any other cross is labelled below
        // it.
        const int textX = p.x() > PageCanvas::Width / 2 ? p.x() - 90 : p.x() + 4;
        painter.drawText(textX, p.y() + (p.y() > PageCanvas::Height / 2 ? -6 : 16), place);
    }
    painter.drawText(QRect(0, 330, PageCanvas::Width, 40), Qt::AlignCenter,
                     u"校准页：量出纸上表格框线与十字的距离（毫米），右/下为正，填入校准窗口。"_s);
    return sheet;
}

} // namespace InvoicePrintJob
