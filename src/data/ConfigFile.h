#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Config.Ini in the program's directory. Section Defaults, key DataConfig holds the connection string,
// enciphered (SettingsCipher) and written as upper-case hexadecimal; the program writes nothing else.
// Section Settings holds what the program only reads, each with its default when absent:
//   CipherKey      the key of the connection string's cipher (default "quorvil")
//   LoginPassword  the text the login window's password box starts with (default "tibsolme"); the
//                  companion's initdb gives the first administrator this password
// Section and key names are matched without regard to case; values are trimmed, surrounding quotes removed.
namespace ConfigFile {

inline const QString FileName = QStringLiteral("Config.Ini");
inline const QByteArray ConnectionSection = QByteArrayLiteral("Defaults");
inline const QByteArray ConnectionKey = QByteArrayLiteral("DataConfig");
inline const QByteArray SettingsSection = QByteArrayLiteral("Settings");
inline const QByteArray CipherKeyKey = QByteArrayLiteral("CipherKey");
inline const QByteArray LoginPasswordKey = QByteArrayLiteral("LoginPassword");
inline const QByteArray DefaultCipherKey = QByteArrayLiteral("quorvil");
inline const QString DefaultLoginPassword = QStringLiteral("tibsolme");

// appDir + "Config.Ini".
QString filePath(const QString& appDir);

// The value of key in section of an INI text; nothing when the section or the key is missing.
std::optional<QByteArray> iniValue(const QByteArray& content, const QByteArray& section,
                                   const QByteArray& key);
// The INI text with key of section set to value; every other byte stays as it was (line ends included).
// A missing key is added at the end of its section, a missing section at the end of the text.
QByteArray withIniValue(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                        const QByteArray& value);

struct Settings {
    QByteArray cipherKey = DefaultCipherKey;
    QString loginPassword = DefaultLoginPassword;
};
// The read-only settings of appDir's Config.Ini, defaults where the file or a key is missing.
Settings readSettings(const QString& appDir);

// Reads and deciphers the connection string of appDir's Config.Ini. A missing file, section or key gives an
// empty connection and true; a malformed value (or an unreadable file) gives false with error set.
bool readConnectionString(const QString& appDir, QString& connection, QString& error);

// Enciphers connection and writes it as key DataConfig of section Defaults of appDir's Config.Ini, keeping
// every other byte of the file; creates the file when it is missing. Returns false with error set when the
// file cannot be written (a read-only folder, a full disk).
bool writeConnectionString(const QString& appDir, const QString& connection, QString& error);

} // namespace ConfigFile
