#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The page is designed for the Song-style font "宋体" (also known as "SimSun"). This platform has no font of
// that name, so both names are mapped to the Song/Ming-style families available here, best first. Call once
// at start-up, after the application object exists and before anything is drawn.
void installPageFonts();

// The families the page font names resolve to, best first.
QStringList pageFontSubstitutes();

// The first of pageFontSubstitutes() that is installed, as the font database lists it; empty when none is.
// Reads the list of installed families only, without resolving a name through the system's aliases.
QString installedSongFamily();

// The font "宋体" at pixelSize for a window, asked for by the first installed family it resolves to: the font
// database then finds the face at once instead of first sorting every installed font against the name it
// does not have. The face drawn is the one the substitutions give.
QFont songFont(int pixelSize);
