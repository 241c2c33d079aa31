#pragma once

#include <QRect>
#include <QSize>

// Where the page goes on a printer page, in printer pixels from the top-left corner of the printable area:
// the page is stretched by the whole number of printer pixels per screen pixel on each axis (a 600-dpi
// printer and a 96-ppi screen give 6). A printer coarser than the screen would give 0 and an empty page;
// there the exact ratio is used instead, so that the page prints at its true size.
QRect pagePrintRect(QSize page, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY);
