// config show|set: reads or writes the connection string of a Config.Ini with the program's own routines.
#include "ToolCommand.h"

#include <QDir>

#include "data/ConfigFile.h"
#include "data/ConnectionString.h"

using namespace Qt::StringLiterals;

namespace {

int config(QStringList args) {
    const QString dir = ToolIo::takeDir(args);
    const QString usage = u"usage: taxinvoice-tool config show [--dir DIR] | config set STRING [--dir DIR]"_s;
    const QString file = QDir::toNativeSeparators(ConfigFile::filePath(dir));
    if (args.size() == 1 && args.first() == u"show"_s) {
        QString connection, error;
        if (!ConfigFile::readConnectionString(dir, connection, error)) {
            ToolIo::err(error);
            return 1;
        }
        if (connection.isEmpty()) {
            ToolIo::err(
                u"%1 holds no connection string (set one with: taxinvoice-tool config set STRING)"_s.arg(
                    file));
            return 1;
        }
        ToolIo::out(connection);
        return 0;
    }
    if (args.size() == 2 && args.first() == u"set"_s) {
        ConnectionSpec link;
        QString error;
        if (!ConnectionSpec::parse(args.at(1), link, error)) {
            ToolIo::err(error);
            return 1;
        }
        if (!ConfigFile::writeConnectionString(dir, args.at(1), error)) {
            ToolIo::err(u"配置失败：%1"_s.arg(error));
            return 1;
        }
        ToolIo::out(u"wrote %1"_s.arg(file));
        return 0;
    }
    ToolIo::err(usage);
    return 2;
}

const bool registered = registerToolCommand(
    {u"config"_s, u"config show|set [STRING] [--dir DIR]            read or write Config.Ini's connection"_s,
     config});

} // namespace
