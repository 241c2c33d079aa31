#include "data/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace Gbk {

bool encodable(const QString& text) {
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(text); // the encoder works only when its result is taken
    (void)bytes;
    return !encoder.hasError();
}

QByteArray encode(const QString& text) {
    // Made once per thread: making an encoder costs more than encoding a header's text.
    thread_local QStringEncoder gbk("GBK");
    gbk.resetState(); // also clears an error of the last text
    QByteArray bytes = gbk.encode(text);
    if (!gbk.hasError())
        return bytes;
    // GB18030 is a superset of GBK with identical bytes for every GBK character.
    thread_local QStringEncoder gb18030("GB18030");
    gb18030.resetState();
    return gb18030.encode(text);
}

QString decode(const QByteArray& bytes) {
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

qsizetype byteLength(const QString& text) {
    // Plain ASCII (numbers, codes) is a byte a character.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.size();
    return encode(text).size();
}

} // namespace Gbk
