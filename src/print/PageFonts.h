#pragma once

#include <QString>
#include <QStringList>

// The page is designed for the Song-style font "宋体" (also known as "SimSun"). This platform has no font of
// that name, so both names are mapped to the Song/Ming-style families available here, best first. Call once
// at start-up, after the application object exists and before anything is drawn.
void installPageFonts();

// The families the page font names resolve to, best first.
QStringList pageFontSubstitutes();
