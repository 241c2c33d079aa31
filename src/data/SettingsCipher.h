#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The cipher that protects the connection string in Config.Ini: DES on each 8-byte block on its own
// (electronic code book, no chaining), the key padded with 0x00 bytes to 8 bytes. Texts and keys are byte
// strings (the connection string's GBK bytes), so a file written by the earlier program reads the same.
namespace SettingsCipher {

// Raised by the cipher routines; message() is one of the two texts below.
class CipherError : public std::runtime_error {
public:
    explicit CipherError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

inline const QString LastCharNullError = QStringLiteral("Error: the last char is NULL char.");
inline const QString NotHexError = QStringLiteral("Error: not a Hex String");

// Enciphers text block by block after padding it with 0x00 bytes to a multiple of 8 (an empty text stays
// empty). Throws CipherError(LastCharNullError) when text ends in a 0x00 byte, which could not come back.
QByteArray EncryptText(const QByteArray& text, const QByteArray& key);
// Deciphers every complete 8-byte block (a trailing partial block is ignored) and removes every 0x00 byte
// from the end of the result. Never fails: a wrong key simply yields other bytes.
QByteArray DecryptText(const QByteArray& bytes, const QByteArray& key);
// EncryptText written as upper-case hexadecimal, two digits a byte.
QString EncryptToHex(const QByteArray& text, const QByteArray& key);
// Reads pairs of hexadecimal digits (either case; a last odd digit is ignored unexamined) and deciphers them.
// Throws CipherError(NotHexError) on any other character among the digits read.
QByteArray DecryptFromHex(const QString& hex, const QByteArray& key);

} // namespace SettingsCipher
