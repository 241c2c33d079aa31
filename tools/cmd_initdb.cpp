// initdb CONNECTION: creates the tables and the first administrator.
#include "ToolCommand.h"

#include <QFileInfo>

#include "data/ConfigFile.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "storage/Schema.h"

using namespace Qt::StringLiterals;

namespace {

int initdb(QStringList args) {
    const QString dir = ToolIo::takeDir(args);
    bool ok = true;
    QString adminName = ToolIo::takeOption(args, u"--admin"_s, &ok);
    QString password = ToolIo::takeOption(args, u"--password"_s, &ok);
    if (!ok || args.size() != 1) {
        ToolIo::err(
            u"usage: taxinvoice-tool initdb CONNECTION [--admin NAME] [--password PASSWORD] [--dir DIR]"_s);
        return 2;
    }
    if (adminName.isEmpty())
        adminName = u"admin"_s;
    // Unless given, the first administrator's password is the one the login window starts with.
    if (password.isEmpty())
        password = ConfigFile::readSettings(dir).loginPassword;
    ConnectionSpec link;
    QString error;
    if (!ConnectionSpec::parse(args.first(), link, error)) {
        ToolIo::err(error);
        return 1;
    }
    if (link.provider == ConnectionSpec::Provider::SQLite) {
        const QString file = Database::resolveFile(link.dataSource, dir);
        if (!Schema::createSQLiteFile(file, adminName, password, error)) {
            ToolIo::err(error);
            return 1;
        }
        ToolIo::out(u"created %1"_s.arg(file));
        return 0;
    }
    Database db;
    if (!db.open(args.first(), dir, &error)) {
        ToolIo::err(u"连接数据库错误：%1"_s.arg(error));
        return 1;
    }
    if (!Schema::create(db, adminName, password, error)) {
        ToolIo::err(error);
        return 1;
    }
    ToolIo::out(u"created the tables in %1"_s.arg(link.database));
    return 0;
}

const bool registered = registerToolCommand(
    {u"initdb"_s,
     u"initdb CONNECTION [--admin NAME] [--password PW]   create the tables and the first administrator"_s,
     initdb});

} // namespace
