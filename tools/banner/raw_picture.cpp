// Turns a picture into its bare pixels: rows of 8-bit red, green and blue, top to bottom, nothing else. The
// build keeps the login window's banner in the program this way, so that the window shows it without decoding
// a file format before it stands. Usage: taxinvoice-raw-picture PICTURE OUT
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: taxinvoice-raw-picture PICTURE OUT\n");
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QImage picture = QImage(in).convertToFormat(QImage::Format_RGB888);
    if (picture.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    bool written = out.open(QIODevice::WriteOnly);
    const qint64 row = qint64(picture.width()) * 3;
    for (int y = 0; written && y < picture.height(); ++y)
        written = out.write(reinterpret_cast<const char*>(picture.constScanLine(y)), row) == row;
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
