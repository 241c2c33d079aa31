#pragma once

#include <QImage>
#include <QString>

// Writes the page into file in the format its name asks for: ".png" PNG, ".jpg" or ".jpeg" JPEG, ".pdf" a
// one-page PDF at the page's true size (96 pixels per inch), anything else (".bmp", ".ndr", no extension)
// BMP. The file is replaced only when the whole page has been written. Returns false and sets error to a
// message for the operator when it cannot be written.
bool savePageImage(const QImage& page, const QString& file, QString& error);

// The format savePageImage writes for a file name: "PNG", "JPG", "PDF" or "BMP".
QString pageFileFormat(const QString& file);
