// Draws the login window's banner picture: the window's title in white bold type, in the window's face, on a
// green gradient from the top left to the bottom right. The picture is kept in resources/login/ once at its
// size and once at twice its size for screens of double density; scripts/banner draws both again.
// Usage: taxinvoice-make-banner DIRECTORY (on the offscreen platform).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>

#include <cstdio>

#include "app/LoginDialog.h"
#include "app/ReadAhead.h"
#include "print/PageFonts.h"

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    readFontConfiguration(); // the fonts as the program sees them
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: taxinvoice-make-banner DIRECTORY\n");
        return 2;
    }
    installPageFonts();

    QLabel banner(LoginDialog::title());
    banner.resize(LoginDialog::BannerSize);
    banner.setAlignment(Qt::AlignCenter);
    QFont font = LoginDialog::windowFont();
    font.setPixelSize(22);
    font.setBold(true);
    banner.setFont(font);
    QLinearGradient green(0, 0, 1, 1);
    green.setCoordinateMode(QGradient::ObjectBoundingMode);
    green.setColorAt(0, QColor(0x1B, 0x5E, 0x20));
    green.setColorAt(1, QColor(0x66, 0xBB, 0x6A));
    QPalette colours = banner.palette();
    colours.setBrush(QPalette::Window, green);
    colours.setColor(QPalette::WindowText, Qt::white);
    banner.setPalette(colours);
    banner.setAutoFillBackground(true);

    const QDir directory(QString::fromLocal8Bit(argv[1]));
    for (const int density : {1, 2}) {
        QImage picture(LoginDialog::BannerSize * density, QImage::Format_RGB32);
        picture.setDevicePixelRatio(density);
        banner.render(&picture);
        const QString name = density == 1 ? u"banner.png"_s : u"banner@2x.png"_s;
        if (!picture.save(directory.filePath(name))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(directory.filePath(name)));
            return 1;
        }
    }
    return 0;
}
