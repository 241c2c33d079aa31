/*
 * Maps the page's Song font names onto families available here and builds window fonts that name
 * an installed family first. installPageFonts gives four names one substitute list, and
 * installedSongFamily and songFont walk that same list in the same order, so the first installed
 * entry wins in both.
 */
#include "print/PageFonts.h"

#include <QFontDatabase>

using namespace Qt::StringLiterals;

QStringList pageFontSubstitutes() {
    // Song/Ming faces with full-width characters of equal width; fonts-arphic-uming first.
    return {u"AR PL UMing CN"_s,      u"AR PL UMing TW"_s,      u"AR PL SungtiL GB"_s, u"Noto Serif CJK SC"_s,
            u"Source Han Serif SC"_s, u"Source Han Serif CN"_s, u"WenQuanYi Zen Hei"_s};
}

void installPageFonts() {
    const QStringList substitutes = pageFontSubstitutes();
    for (const QString& name : {u"宋体"_s, u"SimSun"_s, u"新宋体"_s, u"NSimSun"_s})
        QFont::insertSubstitutions(name, substitutes);
}

QString installedSongFamily() {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : pageFontSubstitutes()) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return {};
}

QFont songFont(int pixelSize) {
    const QString family = installedSongFamily();
    QFont font(u"宋体"_s);
    // With no listed family installed the font keeps only "宋体", and the substitutions decide the
    // face.
    if (!family.isEmpty())
        font.setFamilies({family, u"宋体"_s});
    font.setPixelSize(pixelSize);
    return font;
}
