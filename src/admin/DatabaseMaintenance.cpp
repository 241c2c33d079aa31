#include "admin/DatabaseMaintenance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "data/Database.h"
#include "data/Schema.h"

using namespace Qt::StringLiterals;

namespace {

// How long a copy waits for a writer that holds the database.
constexpr int LockWaitMs = 30000;

// Why a compaction was given up: another connection committed while the compacted copy was made.
const QString ChangedMeanwhile = u"压缩期间数据库被其他程序改动，请稍后再试"_s;

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// One raw SQLite connection, closed when it goes out of scope.
class RawDb {
public:
    RawDb() = default;
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    ~RawDb() { close(); }

    bool open(const QString& path, int flags, QString& error) {
        close();
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            error = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
            close();
            return false;
        }
        sqlite3_busy_timeout(db_, LockWaitMs);
        return true;
    }
    bool close() {
        if (!db_)
            return true;
        const int rc = sqlite3_close(db_);
        db_ = nullptr;
        return rc == SQLITE_OK;
    }
    sqlite3* handle() const { return db_; }
    QString message() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }

    // Runs sql with at most one bound text; collects the first column of every row as text.
    bool query(const QString& sql, QStringList& rows, QString& error, const QString& parameter = {}) {
        sqlite3_stmt* statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
            error = message();
            return false;
        }
        const QByteArray value = parameter.toUtf8();
        if (!parameter.isNull())
            sqlite3_bind_text(statement, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* cell = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            rows << (cell ? QString::fromUtf8(cell) : QString());
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) {
            error = message();
            return false;
        }
        return true;
    }

private:
    sqlite3* db_ = nullptr;
};

// One step of a backup over pages pages (-1: all), tried again while the other side is locked, for at most
// LockWaitMs.
int stepWaiting(sqlite3_backup* backup, int pages) {
    const QDeadlineTimer deadline(LockWaitMs);
    int rc;
    while (((rc = sqlite3_backup_step(backup, pages)) == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
           !deadline.hasExpired())
        sqlite3_sleep(20);
    return rc;
}

// Ends a backup whose last step returned rc; true when it copied everything and committed.
bool finishBackup(sqlite3_backup* backup, int rc, RawDb& dest, QString& error) {
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        error = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    if (finished != SQLITE_OK) {
        error = dest.message();
        return false;
    }
    return true;
}

// Copies the database of source into the (new or empty) file dest with the online backup: the copy is
// one consistent state of the source, also while other connections write to it.
bool copyInto(sqlite3* source, const QString& dest, QString& error) {
    RawDb target;
    if (!target.open(dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error))
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source, "main");
    if (!backup) {
        error = target.message();
        return false;
    }
    // All pages in one step: the source stays read-locked for the whole copy, so writers wait and the copy
    // cannot be restarted by them over and over.
    if (!finishBackup(backup, stepWaiting(backup, -1), target, error))
        return false;
    if (!target.close()) {
        error = u"无法关闭文件：%1"_s.arg(native(dest));
        return false;
    }
    return true;
}

// Renames from over to, replacing to in one step.
bool replaceFile(const QString& from, const QString& to, QString& error) {
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), code);
    if (code) {
        error = u"无法将 %1 改名为 %2：%3"_s.arg(native(from), native(to),
                                                 QString::fromLocal8Bit(code.message()));
        return false;
    }
    return true;
}

// An empty file with a unique name, for a copy to be written into. Stays on disk until the object goes
// (unless setAutoRemove(false) after renaming it into place). It takes the permissions of the file it will
// replace, when there is one.
bool reserveFile(QTemporaryFile& file, const QString& replaces, QString& error) {
    if (!file.open()) {
        error = u"无法创建临时文件：%1"_s.arg(file.errorString());
        return false;
    }
    file.close();
    const QFileInfo old(replaces);
    if (old.isFile())
        QFile::setPermissions(file.fileName(), old.permissions());
    return true;
}

// Opens path read-only and checks it: a database, the six tables, and integrity (quick or full check).
bool verify(const QString& path, bool fullCheck, QString& error) {
    if (!QFileInfo(path).isFile()) {
        error = u"文件不存在：%1"_s.arg(native(path));
        return false;
    }
    RawDb db;
    QString cause;
    if (!db.open(path, SQLITE_OPEN_READONLY, cause)) {
        error = u"无法打开数据库文件 %1：%2"_s.arg(native(path), cause);
        return false;
    }
    QStringList tables;
    if (!db.query(u"SELECT name FROM sqlite_master WHERE type = 'table'"_s, tables, cause)) {
        error = u"%1 不是数据库文件：%2"_s.arg(native(path), cause);
        return false;
    }
    QStringList missing;
    for (const QString& name : Schema::tableNames())
        if (!tables.contains(name, Qt::CaseInsensitive))
            missing << name;
    if (!missing.isEmpty()) {
        error = u"%1 不是本系统的数据库，缺少数据表：%2"_s.arg(native(path), missing.join(u", "_s));
        return false;
    }
    QStringList result;
    if (!db.query(fullCheck ? u"PRAGMA integrity_check"_s : u"PRAGMA quick_check"_s, result, cause)) {
        error = u"数据库检查失败：%1"_s.arg(cause);
        return false;
    }
    if (result != QStringList{u"ok"_s}) {
        error = u"数据库已损坏：%1"_s.arg(result.mid(0, 3).join(u"; "_s));
        return false;
    }
    return true;
}

// The number of rows of each of the six tables.
bool rowCounts(RawDb& db, QStringList& counts, QString& error) {
    for (const QString& table : Schema::tableNames()) {
        // Table names come from the schema, never from input.
        if (!db.query(u"SELECT COUNT(*) FROM %1"_s.arg(table), counts, error))
            return false;
    }
    return true;
}

// The database's change counter (header bytes 24 to 27), which every commit by any connection changes in
// the rollback-journal mode the program keeps its file in (a write-ahead log would not change it); -1 when
// it cannot be read.
qint64 changeCounter(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(24))
        return -1;
    const QByteArray bytes = file.read(4);
    if (bytes.size() != 4)
        return -1;
    return (qint64(quint8(bytes[0])) << 24) | (quint8(bytes[1]) << 16) | (quint8(bytes[2]) << 8) |
           quint8(bytes[3]);
}

// Writes the database in source over the database file dest in one transaction of dest's own, provided
// dest has not been committed to since its change counter was expected (when given). Any other connection to
// dest, in this process or another, sees the new content afterwards (a renamed file would leave it writing
// into the old one); a failure rolls dest back untouched.
bool copyOver(const QString& source, const QString& dest, std::optional<qint64> expected, QString& error) {
    RawDb from, to;
    if (!from.open(source, SQLITE_OPEN_READONLY, error) || !to.open(dest, SQLITE_OPEN_READWRITE, error))
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup) {
        error = to.message();
        return false;
    }
    // No page yet: this only takes the write lock on dest, which keeps every other writer out from here on.
    int rc = stepWaiting(backup, 0);
    if (rc == SQLITE_OK && expected && changeCounter(dest) != *expected) {
        sqlite3_backup_finish(backup);
        error = ChangedMeanwhile;
        return false;
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_backup_step(backup, -1);
    return finishBackup(backup, rc, to, error);
}

// The side files SQLite keeps beside a database while it is in use.
const QStringList SideSuffixes{u"-journal"_s, u"-wal"_s, u"-shm"_s};

} // namespace

DatabaseMaintenance::DatabaseMaintenance(TDataModule1& live, const QString& connectionString,
                                         const QString& appDir)
    : live_(live), connectionString_(connectionString), appDir_(appDir), file_(databaseFile(appDir)) {}

QString DatabaseMaintenance::databaseFile(const QString& appDir) {
    return QDir::cleanPath(QDir(appDir).absoluteFilePath(u"data/BKdata.mdb"_s));
}

bool DatabaseMaintenance::liveUsesFile() const {
    if (!live_.isOpen() || !live_.isSQLite())
        return false;
    const QFileInfo a(live_.sqliteFile()), b(file_);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

bool DatabaseMaintenance::fileKilobytes(const QString& path, qint64& kb, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = u"无法读取文件 %1：%2"_s.arg(native(path), file.errorString());
        return false;
    }
    kb = kilobytes(file.size());
    return true;
}

bool DatabaseMaintenance::checkDatabase(const QString& path, QString& error) {
    return verify(path, false, error);
}

bool DatabaseMaintenance::backup(const QString& target, QString& error) {
    const QFileInfo info(target);
    if (!info.absoluteDir().exists()) {
        error = u"目录不存在：%1"_s.arg(native(info.absolutePath()));
        return false;
    }
    if (info.exists() && QFileInfo::exists(file_) &&
        info.canonicalFilePath() == QFileInfo(file_).canonicalFilePath()) {
        error = u"备份文件不能是数据库文件本身：%1"_s.arg(native(file_));
        return false;
    }
    RawDb own;
    sqlite3* source = liveUsesFile() ? live_.sqliteHandle() : nullptr;
    if (!source) {
        if (!QFileInfo(file_).isFile()) {
            error = u"数据库文件不存在：%1"_s.arg(native(file_));
            return false;
        }
        if (!own.open(file_, SQLITE_OPEN_READONLY, error))
            return false;
        source = own.handle();
    }
    QTemporaryFile part(info.absoluteFilePath() + u".part-XXXXXX"_s);
    if (!reserveFile(part, info.absoluteFilePath(), error))
        return false;
    QString cause;
    if (!copyInto(source, part.fileName(), cause)) {
        error = u"无法复制数据库：%1"_s.arg(cause);
        return false;
    }
    if (!replaceFile(part.fileName(), info.absoluteFilePath(), error))
        return false;
    part.setAutoRemove(false);
    return true;
}

void DatabaseMaintenance::release() {
    releaseDone_ = true;
    if (liveUsesFile()) {
        live_.close();
        released_ = true;
    }
}

bool DatabaseMaintenance::reopen(QString& error) {
    if (!released_)
        return true;
    if (!live_.open(connectionString_, appDir_, &error))
        return false;
    released_ = false;
    releaseDone_ = false;
    return true;
}

bool DatabaseMaintenance::restore(const QString& source, QString& error) {
    if (!checkDatabase(source, error))
        return false;
    const QString dataDir = QFileInfo(file_).absolutePath();
    if (!QDir().mkpath(dataDir)) {
        error = u"无法创建目录：%1"_s.arg(native(dataDir));
        return false;
    }
    // First a complete, checked copy beside the database, so that nothing below can fail half-way.
    QTemporaryFile incoming(dataDir + u"/BKdata-restore-XXXXXX.mdb"_s);
    if (!reserveFile(incoming, file_, error))
        return false;
    {
        RawDb from;
        QString cause;
        if (!from.open(source, SQLITE_OPEN_READONLY, cause) ||
            !copyInto(from.handle(), incoming.fileName(), cause)) {
            error = u"无法复制数据库：%1"_s.arg(cause);
            return false;
        }
    }
    if (!verify(incoming.fileName(), false, error))
        return false;

    const bool wasLive = liveUsesFile();
    release();
    QString unsound;
    if (verify(file_, false, unsound))
        return restoreInPlace(incoming.fileName(), wasLive, error);
    // A missing or unreadable database file is replaced by renaming.
    const QString previous = file_ + u".previous"_s;
    const bool hadFile = QFileInfo::exists(file_);
    auto putBack = [&] {
        QString ignored;
        if (hadFile) {
            replaceFile(previous, file_, ignored);
            for (const QString& suffix : SideSuffixes)
                if (QFileInfo::exists(previous + suffix))
                    replaceFile(previous + suffix, file_ + suffix, ignored);
        } else {
            QFile::remove(file_);
        }
        reopen(ignored);
    };
    if (hadFile) {
        if (!replaceFile(file_, previous, error)) {
            QString ignored;
            reopen(ignored);
            return false;
        }
        // A journal left beside the old file belongs to it, never to the restored one.
        for (const QString& suffix : SideSuffixes)
            if (QFileInfo::exists(file_ + suffix) && !replaceFile(file_ + suffix, previous + suffix, error)) {
                putBack();
                return false;
            }
    }
    if (!replaceFile(incoming.fileName(), file_, error)) {
        putBack();
        return false;
    }
    incoming.setAutoRemove(false);
    // The restored file must open before the previous one goes.
    QString cause;
    const bool opens = wasLive ? reopen(cause) : verify(file_, false, cause);
    if (!opens) {
        live_.close();
        released_ = wasLive;
        QFile::remove(file_);
        putBack();
        error = u"还原的数据库无法打开：%1"_s.arg(cause);
        return false;
    }
    if (hadFile) {
        QFile::remove(previous);
        for (const QString& suffix : SideSuffixes)
            QFile::remove(previous + suffix);
    }
    return true;
}

bool DatabaseMaintenance::restoreInPlace(const QString& incoming, bool wasLive, QString& error) {
    // The previous content is kept in a copy beside the database until the restored one opens.
    QTemporaryFile kept(QFileInfo(file_).absolutePath() + u"/BKdata-previous-XXXXXX.mdb"_s);
    QString cause;
    bool copied = reserveFile(kept, file_, cause);
    if (copied) {
        RawDb current;
        copied = current.open(file_, SQLITE_OPEN_READONLY, cause) &&
                 copyInto(current.handle(), kept.fileName(), cause);
    }
    if (!copied || !copyOver(incoming, file_, std::nullopt, cause)) {
        error = u"无法复制数据库：%1"_s.arg(cause);
        QString ignored;
        reopen(ignored);
        return false;
    }
    const bool opens = wasLive ? reopen(cause) : verify(file_, false, cause);
    if (!opens) {
        live_.close();
        released_ = wasLive;
        QString ignored;
        copyOver(kept.fileName(), file_, std::nullopt, ignored);
        reopen(ignored);
        error = u"还原的数据库无法打开：%1"_s.arg(cause);
        return false;
    }
    return true;
}

bool DatabaseMaintenance::compact(QString& error) {
    // The window releases the connection on its own thread before it runs this on a worker.
    if (!releaseDone_)
        release();
    if (!QFileInfo(file_).isFile()) {
        error = u"数据库文件不存在：%1"_s.arg(native(file_));
        return false;
    }
    // Beside the database, never in the process's current directory.
    QTemporaryFile compacted(QFileInfo(file_).absolutePath() + u"/temp-XXXXXX.mdb"_s);
    if (!reserveFile(compacted, file_, error))
        return false;
    // The compacted copy is of one state of the database; the counter read before and after it tells that
    // nothing was committed meanwhile, and is checked again when the copy is written back.
    const qint64 counter = changeCounter(file_);
    QStringList before;
    {
        RawDb db;
        if (!db.open(file_, SQLITE_OPEN_READWRITE, error))
            return false;
        QStringList none;
        if (!rowCounts(db, before, error) ||
            !db.query(u"VACUUM INTO ?"_s, none, error, QDir::toNativeSeparators(compacted.fileName())))
            return false;
    }
    if (counter < 0 || changeCounter(file_) != counter) {
        error = ChangedMeanwhile;
        return false;
    }
    if (!verify(compacted.fileName(), true, error))
        return false;
    {
        RawDb db;
        QStringList after;
        if (!db.open(compacted.fileName(), SQLITE_OPEN_READONLY, error) || !rowCounts(db, after, error))
            return false;
        if (after != before) {
            error = u"压缩后的数据库行数不符"_s;
            return false;
        }
    }
    return copyOver(compacted.fileName(), file_, counter, error);
}
