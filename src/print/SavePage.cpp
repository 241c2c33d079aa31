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

using namespace Qt::StringLiterals;

QString pageFileFormat(const QString& file) {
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

bool writePdf(const QImage& page, QIODevice& device, QString& error) {
    QPdfWriter writer(&device);
    // Points of the page at the density it was drawn at.
    const QSizeF points(page.width() * 72.0 / PageCanvas::PixelsPerInch,
                        page.height() * 72.0 / PageCanvas::PixelsPerInch);
    writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(PageCanvas::PixelsPerInch);
    writer.setCreator(u"地税发票打印系统"_s);
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = u"无法生成 PDF 页面。"_s;
        return false;
    }
    painter.drawImage(QPoint(0, 0), page);
    painter.end();
    return true;
}

} // namespace

bool savePageImage(const QImage& page, const QString& file, QString& error) {
    error.clear();
    if (file.isEmpty()) {
        error = u"没有给出文件名。"_s;
        return false;
    }
    // Drawn into memory first: neither the PDF writer nor every image writer reports a failed write, so the
    // finished bytes go to the file through a checked save.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QString format = pageFileFormat(file);
    QString cause;
    bool drawn = false;
    if (format == u"PDF"_s) {
        drawn = writePdf(page, buffer, cause);
    } else {
        QImageWriter writer(&buffer, format.toLatin1());
        if (format == u"JPG"_s)
            writer.setQuality(95);
        drawn = writer.write(page);
        if (!drawn)
            cause = writer.errorString();
    }
    buffer.close();
    if (!drawn || !WholeFile::write(file, buffer.data(), cause)) {
        error = u"无法写入文件“%1”：%2"_s.arg(file, cause);
        return false;
    }
    return true;
}
