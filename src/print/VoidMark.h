#pragma once

#include <QString>

class QImage;

// The mark across the page of a voided invoice: "作废" in large red letters, slanted over the middle of the
// page and drawn over everything, so that a print of it cannot pass for a valid invoice.
inline const QString VoidMarkText = QStringLiteral(u"作废");
void drawVoidMark(QImage& page);
