// The settings cipher and its hexadecimal text, as Config.Ini's DataConfig value is read and written.
// Input: one byte giving the key's length (0-11), the key, then the rest, used both as a hexadecimal text
// to read and as a plain text to encipher.
//  - Reading hex: NotHexError exactly when a character among the digit pairs is not a hexadecimal digit;
//    otherwise enciphering the result again gives back the text's complete blocks (in upper case), except
//    trailing blocks that decipher to nothing but 0x00 bytes.
//  - Writing: a text ending in 0x00 is refused; any other comes back from its hex form unchanged, and the
//    hex form is upper-case, two digits a byte, whole 8-byte blocks.
#include "FuzzCheck.h"

#include "data/SettingsCipher.h"

using namespace Qt::StringLiterals;
using namespace SettingsCipher;

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void checkReading(const QByteArray& raw, const QByteArray& key) {
    const QString hex = QString::fromLatin1(raw);
    const qsizetype digits = raw.size() / 2 * 2;
    bool allHex = true;
    for (qsizetype i = 0; i < digits; ++i)
        allHex = allHex && isHexDigit(raw[i]);
    QByteArray plain;
    try {
        plain = DecryptFromHex(hex, key);
    } catch (const CipherError& e) {
        FUZZ_CHECK(!allHex && e.message() == NotHexError, e.message() + u' ' + hex);
        return;
    }
    FUZZ_CHECK(allHex, u"accepted "_s + hex);
    FUZZ_CHECK(plain.isEmpty() || plain.back() != '\0', hex);
    const qsizetype wholeBlocks = raw.size() / 16;
    const QByteArray blocks = raw.left(wholeBlocks * 16).toUpper();
    const QString again = EncryptToHex(plain, key);
    FUZZ_CHECK(blocks.startsWith(again.toLatin1()), hex + u" -> "_s + again);
    // What was dropped deciphers to 0x00 bytes only.
    const QByteArray dropped = QByteArray::fromHex(blocks.mid(again.size()));
    FUZZ_CHECK(DecryptText(dropped, key).isEmpty(), hex);
}

void checkWriting(const QByteArray& text, const QByteArray& key) {
    QString hex;
    try {
        hex = EncryptToHex(text, key);
    } catch (const CipherError& e) {
        FUZZ_CHECK(!text.isEmpty() && text.back() == '\0' && e.message() == LastCharNullError,
                   QString::fromLatin1(text.toHex()));
        return;
    }
    FUZZ_CHECK(text.isEmpty() || text.back() != '\0', QString::fromLatin1(text.toHex()));
    FUZZ_CHECK(hex.size() == (text.size() + 7) / 8 * 16, hex);
    for (const QChar c : hex)
        FUZZ_CHECK((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'), hex);
    FUZZ_CHECK(DecryptFromHex(hex, key) == text, QString::fromLatin1(text.toHex()) + u" -> "_s + hex);
    FUZZ_CHECK(DecryptFromHex(hex.toLower(), key) == text, hex);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray input = fuzzBytes(data, size);
    const qsizetype keyLength = qMin<qsizetype>(static_cast<unsigned char>(input[0]) % 12, input.size() - 1);
    const QByteArray key = input.mid(1, keyLength);
    const QByteArray rest = input.mid(1 + keyLength);
    checkReading(rest, key);
    checkWriting(rest, key);
    return 0;
}
