#pragma once

#include <QString>

// Config.Ini in the program's directory: section Defaults, key DataConfig, the enciphered connection string.
namespace ConfigFile {

// Reads and deciphers the connection string of appDir's Config.Ini. A missing file, section or key gives an
// empty connection and true; a malformed value gives false with error set.
bool readConnectionString(const QString& appDir, QString& connection, QString& error);

} // namespace ConfigFile
