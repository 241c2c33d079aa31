#include "data/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

bool encodable(const QString& text) {
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(text); // the encoder works only when its result is taken
    (void)bytes;
    return !encoder.hasError();
}

QByteArray encode(const QString& text) {
    QStringEncoder gbk("GBK");
    QByteArray bytes = gbk.encode(text);
    if (!gbk.hasError())
        return bytes;
    // GB18030 is a superset of GBK with identical bytes for every GBK character.
    QStringEncoder gb18030("GB18030");
    return gb18030.encode(text);
}

QString decode(const QByteArray& bytes) {
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

qsizetype byteLength(const QString& text) {
    return encode(text).size();
}

} // namespace Gbk
