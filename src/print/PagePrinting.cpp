/*
 * Paints one page image onto a printer in a single job, sized by pagePrintRect from the printer's
 * and the screen's densities; the error names the printer when the painter cannot begin or end.
 */
#include "print/PagePrinting.h"

#include <QPainter>
#include <QPrinter>

#include "print/PrintScale.h"

using namespace Qt::StringLiterals;

bool printPageImage(QPrinter& printer, const QImage& page, int screenDpiX, int screenDpiY, QString& error) {
    error.clear();
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = u"无法开始打印作业（打印机“%1”）。"_s.arg(printer.printerName());
        return false;
    }
    const QRect target =
        pagePrintRect(page.size(), printer.logicalDpiX(), printer.logicalDpiY(), screenDpiX, screenDpiY);
    painter.drawImage(target, page);
    if (!painter.end()) {
        error = u"打印作业未能完成（打印机“%1”）。"_s.arg(printer.printerName());
        return false;
    }
    return true;
}
