// initdb CONNECTION: creates the tables and the first administrator.
#include "ToolCommand.h"

#include <QFileInfo>

#include "data/ConfigFile.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "storage/Schema.h"

using namespace Qt::StringLiterals;

namespace {

// Returns 2 for a usage error and 1 when parsing the connection, opening it, or creating the
// tables or the file fails. Options are taken out of args first, so that only the positional
// connection may be left for the check below.
int initdb(QStringList args) {
    const QString dir = ToolIo::takeDir(args);
    bool ok = true;
    QString adminName = ToolIo::takeOption(args, u"--admin"_s, &ok);
    QString password, connection, error;
    // Looks only for the option followed by the literal "-". For example, "--password-file -
    // --db-file -" makes both checks true and the command stops with 2, because one standard input
    // cannot give both values.
    const auto fromInput = [&](const QString& option) {
        const qsizetype at = args.indexOf(option);
        return at >= 0 && at + 1 < args.size() && args.at(at + 1) == u"-"_s;
    };
    // Checked on the raw args, before takeSecret handles either option.
    const bool bothFromInput = fromInput(u"--password-file"_s) && fromInput(u"--db-file"_s);
    if (bothFromInput) {
        ToolIo::err(u"standard input can give the password or the connection, not both"_s);
        return 2;
    }
    if (!ToolIo::takeSecret(args, u"--password"_s, password, error) ||
        !ToolIo::takeSecret(args, u"--db"_s, connection, error)) {
        ToolIo::err(error);
        return 2;
    }
    // The connection is either the one argument or --db / --db-file.
    if (connection.isEmpty() && args.size() == 1)
        connection = args.takeFirst();
    // A bad --admin, any leftover argument or no connection at all is a usage error. For example,
    // "initdb a.db extra" leaves two args, so nothing is taken as the connection and it stops
    // here.
    if (!ok || !args.isEmpty() || connection.isEmpty()) {
        ToolIo::err(u"usage: taxinvoice-tool initdb CONNECTION|--db-file FILE|- [--admin NAME] "
                    u"[--password-file FILE|- | --password PASSWORD] [--dir DIR]"_s);
        return 2;
    }
    if (adminName.isEmpty())
        adminName = u"admin"_s;
    // Unless given, the first administrator's password is the one the login window starts with.
    if (password.isEmpty())
        password = ConfigFile::readSettings(dir).loginPassword;
    ConnectionSpec link;
    // The connection is parsed only to choose the path. An SQLite provider gets its file created
    // directly, with no Database opened; any other provider needs a live connection to create the
    // tables in.
    if (!ConnectionSpec::parse(connection, link, error)) {
        ToolIo::err(error);
        return 1;
    }
    if (link.provider == ConnectionSpec::Provider::SQLite) {
        // The data source is turned into a file path with dir, and that path is what gets
        // reported.
        const QString file = Database::resolveFile(link.dataSource, dir);
        if (!Schema::createSQLiteFile(file, adminName, password, error)) {
            ToolIo::err(error);
            return 1;
        }
        ToolIo::out(u"created %1"_s.arg(file));
        return 0;
    }
    Database db;
    if (!db.open(connection, dir, error)) {
        ToolIo::err(u"连接数据库错误：%1"_s.arg(error));
        return 1;
    }
    if (!Schema::create(db, adminName, password, error)) {
        ToolIo::err(error);
        return 1;
    }
    // Reports the database named in the parsed connection.
    ToolIo::out(u"created the tables in %1"_s.arg(link.database));
    return 0;
}

const bool registered = registerToolCommand(
    {u"initdb"_s,
     u"initdb CONNECTION|--db-file FILE|- [--admin NAME] [--password-file FILE|-]   create the tables and the first administrator"_s,
     initdb});

} // namespace
