#pragma once

#include <QByteArray>
#include <QString>

// Texts are Unicode inside the program; GBK bytes matter where lengths are counted in bytes, for the
// settings cipher's input and for the printed page's centring rule.
namespace Gbk {
// The GBK bytes of text. A character outside GBK is written as its GB18030 bytes, so byte counts stay
// honest; encodable() tells whether that happened.
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
// Number of GBK bytes of text (characters outside GBK count as their GB18030 bytes).
qsizetype byteLength(const QString& text);
// True when every character of text has a GBK encoding.
bool encodable(const QString& text);
} // namespace Gbk
