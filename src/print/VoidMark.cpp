#include "print/VoidMark.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>

#include "print/InvoicePage.h"

void drawVoidMark(QImage& page) {
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = page.rect();
    painter.translate(area.center());
    painter.rotate(-20);
    QFont font(PageFontFamily);
    font.setPixelSize(static_cast<int>(area.height() * 0.45));
    font.setBold(true);
    painter.setFont(font);
    const QColor red(0xD0, 0x00, 0x00);
    // A frame around the word, as a stamp is drawn, and the word itself half transparent so that the
    // invoice stays readable under it.
    const QRectF box(-area.width() * 0.32, -area.height() * 0.3, area.width() * 0.64, area.height() * 0.6);
    painter.setPen(QPen(red, 6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    QColor word = red;
    word.setAlpha(170);
    painter.setPen(word);
    painter.drawText(box, Qt::AlignCenter, VoidMarkText);
}
