/*
 * Implements the header's DES electronic-code-book cipher with OpenSSL. crypt runs each whole
 * 8-byte block through one key schedule. EncryptText pads with 0x00 before crypt runs, and
 * DecryptText strips 0x00 after it. The hex pair wraps both in hexadecimal text. Padding and
 * stripping both use 0x00, which is why a text ending in 0x00 is refused on encryption.
 */
#include "data/SettingsCipher.h"

#include <openssl/des.h>

#include <cstring>

namespace SettingsCipher {

namespace {

// The key schedule of the first 8 key bytes, the key padded with 0x00 when shorter. The low bit of each
// byte is DES parity and is ignored, so no parity check is made.
DES_key_schedule schedule(const QByteArray& key) {
    DES_cblock block = {};
    for (int i = 0; i < 8 && i < key.size(); ++i)
        block[i] = static_cast<unsigned char>(key[i]);
    DES_key_schedule result;
    // The unchecked call also accepts weak keys as given instead of rejecting them.
    DES_set_key_unchecked(&block, &result);
    return result;
}

QByteArray crypt(const QByteArray& input, const QByteArray& key, int direction) {
    DES_key_schedule keys = schedule(key);
    // Integer division drops a trailing partial block: 13 input bytes give one block and 8 output
    // bytes.
    const qsizetype blocks = input.size() / 8;
    QByteArray out(blocks * 8, '\0');
    for (qsizetype b = 0; b < blocks; ++b) {
        DES_cblock in;
        DES_cblock result;
        std::memcpy(in, input.constData() + b * 8, 8);
        DES_ecb_encrypt(&in, &result, &keys, direction);
        std::memcpy(out.data() + b * 8, result, 8);
    }
    return out;
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QByteArray EncryptText(const QByteArray& text, const QByteArray& key) {
    if (!text.isEmpty() && text.back() == '\0')
        throw CipherError(LastCharNullError);
    QByteArray padded = text;
    // For example, 13 bytes get 3 zero bytes to reach 16, while 16 bytes get none.
    if (padded.size() % 8 != 0)
        padded.append(8 - padded.size() % 8, '\0');
    return crypt(padded, key, DES_ENCRYPT);
}

QByteArray DecryptText(const QByteArray& bytes, const QByteArray& key) {
    QByteArray out = crypt(bytes, key, DES_DECRYPT);
    qsizetype end = out.size();
    // Every trailing zero is stripped, including any that belonged to the plain text itself.
    while (end > 0 && out[end - 1] == '\0')
        --end;
    out.truncate(end);
    return out;
}

QString EncryptToHex(const QByteArray& text, const QByteArray& key) {
    return QString::fromLatin1(EncryptText(text, key).toHex().toUpper());
}

QByteArray DecryptFromHex(const QString& hex, const QByteArray& key) {
    const qsizetype count = hex.size() / 2;
    QByteArray bytes(count, '\0');
    for (qsizetype i = 0; i < count; ++i) {
        const int high = hexDigit(hex[2 * i]);
        const int low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            throw CipherError(NotHexError);
        // Two digits make one byte, high digit first: "3F" gives 3·16+15 = 63.
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return DecryptText(bytes, key);
}

} // namespace SettingsCipher
