/*
 * Saves one page to a file in the format its name's suffix asks for. Both entry points go through
 * writeFile, which builds the bytes in a memory buffer with a given writer and then hands them to
 * WholeFile::write. savePageImage writes the image as a picture or inside a PDF. savePage draws
 * pictures through a page image and draws PDFs straight through a vector canvas.
 */
#include "print/SavePage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "data/WholeFile.h"
#include "print/PageCanvas.h"
#include "print/PagePlacement.h"

using namespace Qt::StringLiterals;

QString pageFileFormat(const QString& file) {
    // The suffix is lowercased, so "Invoice.PNG" gives PNG. A name with no suffix falls through to
    // BMP.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == u"png"_s)
        return u"PNG"_s;
    if (suffix == u"jpg"_s || suffix == u"jpeg"_s)
        return u"JPG"_s;
    if (suffix == u"pdf"_s)
        return u"PDF"_s;
    return u"BMP"_s;
}

namespace {

// A one-page PDF of the page's true size (as it prints on paper), its units page pixels.
bool writePdf(const std::function<void(QPainter&)>& paint, QIODevice& device, QString& error) {
    QPdfWriter writer(&device);
    writer.setPageLayout(QPageLayout(
        QPageSize(PagePlacement::pageSizeMm(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // Dots per inch are worked out from millimetres per page pixel, so drawing in page pixels
    // fills the page's millimetre size.
    writer.setResolution(qRound(25.4 / PagePlacement::MillimetresPerPixel));
    writer.setCreator(u"地税发票打印系统"_s);
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = u"无法生成 PDF 页面。"_s;
        return false;
    }
    paint(painter);
    painter.end();
    return true;
}

bool writePicture(const QImage& page, const QString& format, QIODevice& device, QString& error) {
    QImageWriter writer(&device, format.toLatin1());
    // Only JPEG gets a quality setting; the other formats keep the writer's defaults.
    if (format == u"JPG"_s)
        writer.setQuality(95);
    if (writer.write(page))
        return true;
    error = writer.errorString();
    return false;
}

// Written into memory first: neither the PDF writer nor every image writer reports a failed write, so the
// finished bytes go to the file through a checked save.
bool writeFile(const QString& file, const std::function<bool(QIODevice&, QString&)>& write, QString& error) {
    error.clear();
    if (file.isEmpty()) {
        error = u"没有给出文件名。"_s;
        return false;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString cause;
    const bool written = write(buffer, cause);
    buffer.close();
    // When the writer fails, the file is never opened and the writer's cause goes into the
    // message.
    if (!written || !WholeFile::write(file, buffer.data(), cause)) {
        error = u"无法写入文件“%1”：%2"_s.arg(file, cause);
        return false;
    }
    return true;
}

} // namespace

bool savePageImage(const QImage& page, const QString& file, QString& error) {
    const QString format = pageFileFormat(file);
    return writeFile(
        file,
        [&](QIODevice& device, QString& cause) {
            if (format == u"PDF"_s) // a page known only as its image goes into the PDF as that image
                return writePdf([&](QPainter& painter) { painter.drawImage(QPoint(0, 0), page); }, device,
                                cause);
            return writePicture(page, format, device, cause);
        },
        error);
}

bool savePage(const PageDrawing& drawing, const QString& file, QString& error) {
    if (pageFileFormat(file) != u"PDF"_s) {
        // The canvas lives in an inner block, so it is gone before the image is saved.
        QImage page = blankPageImage();
        {
            ImagePageCanvas canvas(page);
            drawing(canvas);
        }
        return savePageImage(page, file, error);
    }
    return writeFile(
        file,
        [&](QIODevice& device, QString& cause) {
            return writePdf(
                [&](QPainter& painter) {
                    // The vector device keeps texts and lines as PDF drawing commands instead of
                    // pixels.
                    PainterPageCanvas canvas(painter, PainterPageCanvas::Device::Vector);
                    drawing(canvas);
                },
                device, cause);
        },
        error);
}
