// config show|set: reads or writes the connection string of a Config.Ini with the program's own routines.
#include "ToolCommand.h"

#include <QDir>
#include <QFileInfo>

#include "data/ConfigFile.h"
#include "data/ConnectionString.h"

using namespace Qt::StringLiterals;

namespace {

// Config.Ini holds the server's password under a cipher whose key is no secret: a file that others can read
// gives it away.
void warnIfOthersCanRead(const QString& dir, const QString& connection) {
    // The parse error is ignored: a string that does not parse, or one without a password, gets no
    // warning.
    ConnectionSpec link;
    QString ignored;
    if (!ConnectionSpec::parse(connection, link, ignored) || link.password.isEmpty())
        return;
    const QString file = ConfigFile::filePath(dir);
    // Read permission for the group or for others is enough to warn; the owner's own bits do not
    // count.
    const QFileDevice::Permissions open = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (QFileInfo(file).permissions() & open)
        ToolIo::err(u"warning: %1 holds a password and other users can read it; make it its owner's alone "
                    u"(chmod 600)"_s.arg(QDir::toNativeSeparators(file)));
}

// --dir is taken before the subcommand is looked at, so it may stand anywhere in args.
int config(QStringList args) {
    const QString dir = ToolIo::takeDir(args);
    const QString usage =
        u"usage: taxinvoice-tool config show [--dir DIR] | config set STRING|--db-file FILE|- [--dir DIR]"_s;
    const QString file = QDir::toNativeSeparators(ConfigFile::filePath(dir));
    // show takes no other argument; show with an extra word falls through to the usage line.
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
        // The warning goes to standard error, so standard output carries only the connection
        // string.
        warnIfOthersCanRead(dir, connection);
        ToolIo::out(connection);
        return 0;
    }
    if (!args.isEmpty() && args.first() == u"set"_s) {
        // The string from the command line, or kept off it: --db-file FILE|-.
        QString connection, error;
        // takeSecret removes --db or --db-file from args. The string then comes either from there
        // or as the word after set.
        if (!ToolIo::takeSecret(args, u"--db"_s, connection, error)) {
            ToolIo::err(error);
            return 2;
        }
        // set STR leaves two args and takes the string from them. set --db-file f leaves one arg
        // and a filled connection. Both forms at once, or neither, fall to the usage line.
        if (connection.isEmpty() && args.size() == 2)
            connection = args.at(1);
        else if (connection.isEmpty() || args.size() != 1) {
            ToolIo::err(usage);
            return 2;
        }
        ConnectionSpec link;
        // The string is parsed before it is written, so Config.Ini never receives one that
        // ConnectionSpec rejects.
        if (!ConnectionSpec::parse(connection, link, error)) {
            ToolIo::err(error);
            return 1;
        }
        if (!ConfigFile::writeConnectionString(dir, connection, error)) {
            ToolIo::err(u"配置失败：%1"_s.arg(error));
            return 1;
        }
        ToolIo::out(u"wrote %1"_s.arg(file));
        return 0;
    }
    // No subcommand, or anything other than show or set, prints the usage line and exits with 2.
    ToolIo::err(usage);
    return 2;
}

const bool registered = registerToolCommand(
    {u"config"_s,
     u"config show|set [STRING|--db-file FILE|-] [--dir DIR]   read or write Config.Ini's connection"_s,
     config});

} // namespace
