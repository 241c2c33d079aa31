/*
 * The About window paints its own background, a vertical gradient with a bold title and a rule, in
 * paintEvent, and lays a fixed red text label over it. The window's size is fixed at 328 by 251.
 */
#include "app/AboutDialog.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include "print/PageFonts.h"

using namespace Qt::StringLiterals;

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(u"关于启明科技"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(328, 251);
    makerLines = new QLabel(this);
    makerLines->setObjectName(u"makerLines"_s);
    makerLines->setGeometry(24, 96, 280, 140);
    makerLines->setWordWrap(true);
    // The label has a translucent, transparent background so the painted gradient shows behind its
    // text.
    makerLines->setAttribute(Qt::WA_TranslucentBackground);
    makerLines->setFont(songFont(13));
    makerLines->setStyleSheet(u"QLabel { color: red; background: transparent; }"_s);
    makerLines->setText(u"地税发票打印系统\n"
                        "供地方税务局开具租赁、建筑、转让不动产、服务行业、无形资产发票。\n\n"
                        "启明科技制作\n"
                        "技术支持：请与本地税务局信息中心联系。"_s);
}

void AboutDialog::paintEvent(QPaintEvent*) {
    // The picture: a sky-to-field gradient with the program's name.
    QPainter painter(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0xE3, 0xF2, 0xFD));
    // The gradient runs from light blue at the top to white just past the middle and light green
    // at the bottom.
    sky.setColorAt(0.55, QColor(0xFF, 0xFF, 0xFF));
    sky.setColorAt(1, QColor(0xE8, 0xF5, 0xE9));
    painter.fillRect(rect(), sky);
    painter.setPen(QColor(0x1B, 0x5E, 0x20));
    QFont title = songFont(24);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 24, width(), 48), Qt::AlignCenter, u"地税发票打印系统"_s);
    painter.drawLine(40, 80, width() - 40, 80);
}
