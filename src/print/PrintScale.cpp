/*
 * Turns the page's screen size into the rectangle it covers on the printer, scaling each axis on
 * its own.
 */
#include "print/PrintScale.h"

#include <cmath>

namespace {

int scaled(int length, int printerDpi, int screenDpi) {
    if (screenDpi <= 0 || printerDpi <= 0)
        return length;
    const int scale = printerDpi / screenDpi;
    if (scale > 0)
        return length * scale;
    // Reached only when the printer is coarser than the screen: a 684-pixel width at 300 dpi over
    // 600 ppi gives 342, and never less than 1.
    return std::max(1, static_cast<int>(std::lround(double(length) * printerDpi / screenDpi)));
}

} // namespace

QRect pagePrintRect(QSize page, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY) {
    return QRect(0, 0, scaled(page.width(), printerDpiX, screenDpiX),
                 scaled(page.height(), printerDpiY, screenDpiY));
}
