#include "data/ConfigFile.h"

namespace ConfigFile {

bool readConnectionString(const QString&, QString&, QString& error) {
    error = QStringLiteral("reading Config.Ini is not built yet");
    return false;
}

} // namespace ConfigFile
