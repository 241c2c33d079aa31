#pragma once

#include <QImage>
#include <QString>

class QPrinter;

// Prints the page on printer as one page: stretched by the printer-to-screen scale (pagePrintRect) from the
// top-left corner of the printable area. screenDpi is the density of the window that shows the page.
// Returns false with error set when the job cannot be started or finished.
bool printPageImage(QPrinter& printer, const QImage& page, int screenDpiX, int screenDpiY, QString& error);
