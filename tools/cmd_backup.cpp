// backup FILE, restore FILE, compact: the embedded database file DIR/data/BKdata.mdb, by the routines the
// backup window uses. For scripted and scheduled backups.
//
// The backup is written under FILE exactly as given (the window's save dialog appends ".MDB" to a bare
// name; a script names its file in full, and restore FILE reads the same name back). All three may run
// while the program has the database open: restore and compact write the database file in one
// transaction, and compact is refused when the program commits something while it runs. Restore and compact
// act only on the database the program uses: they refuse when Config.Ini names another one.
#include "ToolCommand.h"

#include <QDir>
#include <QFileInfo>

#include "admin/DatabaseMaintenance.h"
#include "admin/MaintenanceTrail.h"
#include "data/AuditTrail.h"
#include "data/ConfigFile.h"
#include "data/ConnectionString.h"
#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace {

// The backup never uses the configured connection; say so when it names a server.
void noteServerConnection(const QString& dir) {
    QString connection, error;
    ConnectionSpec link;
    if (ConfigFile::readConnectionString(dir, connection, error) && !connection.isEmpty() &&
        ConnectionSpec::parse(connection, link, error) && link.provider != ConnectionSpec::Provider::SQLite)
        ToolIo::err(
            u"note: Config.Ini names a PostgreSQL database; this command works on the embedded file %1 only"_s
                .arg(QDir::toNativeSeparators(DatabaseMaintenance::databaseFile(dir))));
}

// Takes --dir and --operator; returns false (after the usage line) when args then are not count plain
// arguments.
bool parse(QStringList& args, qsizetype count, const QString& usage, QString& dir, QString& operatorName) {
    dir = ToolIo::takeDir(args);
    QString error;
    if (!ToolIo::takeOperator(args, operatorName, error)) {
        ToolIo::err(error);
        return false;
    }
    for (const QString& arg : std::as_const(args))
        if (arg.startsWith(u"--"_s)) {
            ToolIo::err(u"unknown option %1"_s.arg(arg));
            ToolIo::err(u"usage: taxinvoice-tool "_s + usage);
            return false;
        }
    if (args.size() != count) {
        ToolIo::err(u"usage: taxinvoice-tool "_s + usage);
        return false;
    }
    return true;
}

// Progress on standard error while it is a terminal: a script's log gets only the result.
void showProgress(DatabaseMaintenance& maintenance, ToolIo::TerminalProgress& line) {
    maintenance.setProgress([&line](int percent) {
        line.show(percent);
        return true;
    });
}

QString sizeText(const QString& path) {
    qint64 kb = 0;
    QString error;
    return DatabaseMaintenance::fileKilobytes(path, kb, error) ? u"%1 KB"_s.arg(kb) : u"? KB"_s;
}

const QString BackupUsage = u"backup FILE [--force] [--operator NAME] [--dir DIR]"_s;
const QString RestoreUsage = u"restore FILE [--operator NAME] [--dir DIR]"_s;
const QString CompactUsage = u"compact [--operator NAME] [--dir DIR]"_s;

// The finished work in the audit trail of the database file; a failure to record it is told, not fatal.
void recordInTrail(const QString& dir, const QString& operatorName, const QString& action,
                   const QString& detail) {
    const QString error = MaintenanceTrail::recordInFile(dir, operatorName, action, detail);
    if (!error.isEmpty())
        ToolIo::err(u"note: not recorded in the audit trail: %1"_s.arg(error));
}

int backup(QStringList args) {
    const qsizetype force = args.removeAll(u"--force"_s);
    QString dir, operatorName;
    if (!parse(args, 1, BackupUsage, dir, operatorName))
        return 2;
    noteServerConnection(dir);
    const QString target = QFileInfo(args.first()).absoluteFilePath();
    if (QFileInfo::exists(target) && force == 0) {
        ToolIo::err(u"文件已存在：%1 (--force replaces it)"_s.arg(QDir::toNativeSeparators(target)));
        return 1;
    }
    Database none;
    DatabaseMaintenance maintenance(none, QString(), dir);
    QString error;
    ToolIo::TerminalProgress line(u"备份"_s);
    showProgress(maintenance, line);
    const bool ok = maintenance.backup(target, error);
    line.done();
    if (!ok) {
        ToolIo::err(u"备份失败！%1"_s.arg(error));
        return 1;
    }
    recordInTrail(dir, operatorName, AuditTrail::Action::Backup, QDir::toNativeSeparators(target));
    ToolIo::out(u"备份成功：%1 (%2)"_s.arg(QDir::toNativeSeparators(target), sizeText(target)));
    return 0;
}

// The connection string in dir's Config.Ini (empty when there is none); false with error when it cannot be
// read.
bool programConnection(const QString& dir, QString& connection, QString& error) {
    if (ConfigFile::readConnectionString(dir, connection, error))
        return true;
    error = u"无法读取程序的数据库连接：%1"_s.arg(error);
    return false;
}

int restore(QStringList args) {
    QString dir, operatorName;
    if (!parse(args, 1, RestoreUsage, dir, operatorName))
        return 2;
    Database none;
    QString connection, error;
    if (!programConnection(dir, connection, error)) {
        ToolIo::err(u"恢复失败！%1"_s.arg(error));
        return 1;
    }
    DatabaseMaintenance maintenance(none, connection, dir);
    ToolIo::TerminalProgress line(u"还原"_s);
    showProgress(maintenance, line);
    const bool ok = maintenance.restore(QFileInfo(args.first()).absoluteFilePath(), error);
    line.done();
    if (!ok) {
        ToolIo::err(u"恢复失败！%1"_s.arg(error));
        return 1;
    }
    recordInTrail(dir, operatorName, AuditTrail::Action::Restore,
                  QDir::toNativeSeparators(QFileInfo(args.first()).absoluteFilePath()));
    ToolIo::out(u"恢复成功：%1"_s.arg(QDir::toNativeSeparators(maintenance.databaseFile())));
    return 0;
}

int compact(QStringList args) {
    QString dir, operatorName;
    if (!parse(args, 0, CompactUsage, dir, operatorName))
        return 2;
    Database none;
    QString connection, error;
    if (!programConnection(dir, connection, error)) {
        ToolIo::err(u"数据库压缩失败！%1"_s.arg(error));
        return 1;
    }
    DatabaseMaintenance maintenance(none, connection, dir);
    const QString path = maintenance.databaseFile();
    const QString before = sizeText(path);
    ToolIo::TerminalProgress line(u"压缩"_s);
    showProgress(maintenance, line);
    const bool ok = maintenance.compact(error);
    line.done();
    if (!ok) {
        ToolIo::err(u"数据库压缩失败！%1"_s.arg(error));
        return 1;
    }
    recordInTrail(dir, operatorName, AuditTrail::Action::Compact, before + u" → "_s + sizeText(path));
    ToolIo::out(u"数据库未压缩时大小:%1"_s.arg(before));
    ToolIo::out(u"数据库压缩后大小:%1"_s.arg(sizeText(path)));
    return 0;
}

const bool registered =
    registerToolCommand({u"backup"_s, BackupUsage + u"   a consistent copy of data/BKdata.mdb"_s, backup}) &&
    registerToolCommand(
        {u"restore"_s, RestoreUsage + u"   replace data/BKdata.mdb by a checked copy of FILE"_s, restore}) &&
    registerToolCommand({u"compact"_s, CompactUsage + u"   compact data/BKdata.mdb in place"_s, compact});

} // namespace
