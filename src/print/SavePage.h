#pragma once

#include <QImage>
#include <QString>

#include <functional>

class PageCanvas;

// Draws the page onto a canvas (drawInvoicePage with its invoice, say).
using PageDrawing = std::function<void(PageCanvas&)>;

#include <functional>

class PageCanvas;

// Draws the page onto a canvas (drawInvoicePage with its invoice, say).
using PageDrawing = std::function<void(PageCanvas&)>;

// Writes the page into file in the format its name asks for: ".png" PNG, ".jpg" or ".jpeg" JPEG, ".pdf" a
// one-page PDF at the page's true size (PagePlacement's) holding the image, anything else (".bmp", ".ndr",
// no extension) BMP. The file is replaced only when the whole page has been written. Returns false and sets
// error to a message for the operator when it cannot be written.
bool savePageImage(const QImage& page, const QString& file, QString& error);

// The same for a page drawn by drawing: a PDF is drawn straight into the PDF at the page's true size (texts
// stay texts, lines stay lines); the picture formats are the page image, as savePageImage writes it.
// Whatever drawing throws passes through, and no file is written then.
bool savePage(const PageDrawing& drawing, const QString& file, QString& error);

// The same for a page drawn by drawing: into a PDF straight, at the page's true size (texts stay texts,
// lines stay lines); into a picture as the page image, as savePageImage writes it. Whatever drawing throws
// passes through, and no file is written then.
bool savePage(const PageDrawing& drawing, const QString& file, QString& error);

// The format savePageImage writes for a file name: "PNG", "JPG", "PDF" or "BMP".
QString pageFileFormat(const QString& file);
