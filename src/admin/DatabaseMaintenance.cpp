#include "admin/DatabaseMaintenance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "data/ConnectionString.h"
#include "data/Database.h"
#include "storage/Schema.h"

using namespace Qt::StringLiterals;

namespace {

// How long a copy waits for a writer that holds the database.
constexpr int LockWaitMs = 30000;

// Why a compaction was given up: another connection committed while the compacted copy was made.
const QString ChangedMeanwhile = u"压缩期间数据库被其他程序改动，请稍后再试"_s;

// The side files SQLite keeps beside a database while it is in use.
const QStringList SideSuffixes{u"-journal"_s, u"-wal"_s, u"-shm"_s};

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Whether a and b name the same file (or would, once created).
bool sameFile(const QString& a, const QString& b) {
    const QFileInfo x(a), y(b);
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return QDir::cleanPath(x.absoluteFilePath()) == QDir::cleanPath(y.absoluteFilePath());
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
    // Whether the last statement failed because another connection held the database for too long.
    bool busy() const {
        const int code = sqlite3_errcode(db_) & 0xFF;
        return code == SQLITE_BUSY || code == SQLITE_LOCKED;
    }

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
    bool run(const QString& sql, QString& error) {
        QStringList none;
        return query(sql, none, error);
    }

    // Puts the database into the rollback-journal mode, for this connection and every later one (a file
    // in write-ahead-log mode is marked so in its header).
    bool useRollbackJournal(QString& error) {
        QStringList mode;
        if (!query(u"PRAGMA journal_mode = DELETE"_s, mode, error))
            return false;
        if (mode != QStringList{u"delete"_s}) {
            error = u"无法将数据库改为回滚日志模式（现为 %1），可能有其他程序以该模式打开着它"_s.arg(
                mode.value(0));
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

// Why an operation stopped when the operator cancelled it.
const QString Cancelled = u"操作已取消，数据库没有任何改动"_s;

// The part of an operation's progress that one copy makes: its fraction done maps onto from..to percent.
// Without a progress callback a copy goes in one step, as before there was any.
struct Stage {
    const DatabaseMaintenance::Progress* progress = nullptr;
    int from = 0;
    int to = 100;
    int pagesPerStep = -1;
    bool* stopped = nullptr; // set when the callback asked to stop

    bool reports() const { return progress && *progress; }
    int pages() const { return reports() ? pagesPerStep : -1; }
    // False when the callback asks to stop.
    bool report(double fraction) const {
        if (!reports())
            return true;
        const int percent = from + int(std::lround((to - from) * std::clamp(fraction, 0.0, 1.0)));
        if ((*progress)(percent))
            return true;
        if (stopped)
            *stopped = true;
        return false;
    }
};
const Stage Silent{};

// Steps the backup to its end, reporting after each step; SQLITE_INTERRUPT when the stage asked to stop.
int stepAll(sqlite3_backup* backup, const Stage& stage) {
    for (;;) {
        const int rc = stepWaiting(backup, stage.pages());
        if (rc != SQLITE_OK)
            return rc;
        const int total = sqlite3_backup_pagecount(backup);
        const int left = sqlite3_backup_remaining(backup);
        if (!stage.report(total > 0 ? double(total - left) / total : 1.0))
            return SQLITE_INTERRUPT;
    }
}

// A read transaction on the source of a copy made in steps: between the steps no other connection commits
// (which would make the copy start over), so the copy is of one state, as a copy in one step is.
class ReadHold {
public:
    ReadHold(sqlite3* db, bool hold) : db_(db) {
        if (!hold || !sqlite3_get_autocommit(db_) ||
            sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return;
        began_ = true;
        // The first read takes the shared lock, which the transaction keeps to its end.
        sqlite3_exec(db_, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    ~ReadHold() {
        if (began_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;

private:
    sqlite3* db_;
    bool began_ = false;
};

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
bool copyInto(sqlite3* source, const QString& dest, QString& error, const Stage& stage = Silent) {
    RawDb target;
    if (!target.open(dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error))
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source, "main");
    if (!backup) {
        error = target.message();
        return false;
    }
    // The source stays read-locked for the whole copy (all pages in one step, or a read transaction around
    // the steps), so writers wait and the copy cannot be restarted by them over and over.
    const ReadHold hold(source, stage.reports());
    if (!finishBackup(backup, stepAll(backup, stage), target, error))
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

// The names of one kind of temporary file: prefix, six letters or digits, suffix.
struct ScratchName {
    QString prefix;
    QString suffix;

    bool matches(const QString& name) const {
        if (name.size() != prefix.size() + 6 + suffix.size() || !name.startsWith(prefix) ||
            !name.endsWith(suffix))
            return false;
        for (qsizetype i = prefix.size(); i < prefix.size() + 6; ++i) {
            const char16_t c = name.at(i).unicode();
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
                return false;
        }
        return true;
    }
};

const ScratchName CompactCopy{u"temp-"_s, u".mdb"_s};
const ScratchName RestoreIncoming{u"BKdata-restore-"_s, u".mdb"_s};
const ScratchName RestorePrevious{u"BKdata-previous-"_s, u".mdb"_s};
ScratchName backupPart(const QString& target) {
    return {QFileInfo(target).fileName() + u".part-"_s, QString()};
}

// Whether the descriptor fd is open on the file that path names now.
bool stillNamed(int fd, const QByteArray& path) {
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void removeWithSideFiles(const QByteArray& path) {
    ::unlink(path.constData());
    for (const QString& suffix : SideSuffixes)
        ::unlink((path + QFile::encodeName(suffix)).constData());
}

// A temporary file of one run: created empty under a name of its own and locked for as long as the run
// goes on, so that another run can tell it from a file left behind by a run that was killed. The lock is
// flock(), which belongs to this object's descriptor alone: closing another descriptor of the file (SQLite
// closing its connection) does not release it, as it would release the POSIX locks SQLite uses. Removed
// with its journal when the object goes, unless kept.
//
// The descriptor is closed only when no SQLite connection of this process has the file open any more:
// every connection to it lives in a narrower scope than the object.
class ScratchFile {
public:
    ScratchFile() = default;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() {
        if (fd_ < 0)
            return;
        // Removed while still locked, so that no other run removes a file of the same name meanwhile.
        removeWithSideFiles(QFile::encodeName(name_));
        ::close(fd_);
    }

    // Creates the file in dir; it takes the permissions of the file it will replace, when there is one.
    bool create(const QString& dir, const ScratchName& kind, const QString& replaces, QString& error) {
        const QByteArray suffix = QFile::encodeName(kind.suffix);
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray path = QFile::encodeName(QDir(dir).filePath(kind.prefix)) + "XXXXXX" + suffix;
            const int fd = ::mkostemps(path.data(), int(suffix.size()), O_CLOEXEC);
            if (fd < 0) {
                error = u"无法创建临时文件 %1：%2"_s.arg(native(QFile::decodeName(path)), systemError(errno));
                return false;
            }
            // Another run may have taken the new file for a stale one before it was locked: then it is
            // gone, and another name is tried.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, path)) {
                struct stat old = {};
                if (::stat(QFile::encodeName(replaces).constData(), &old) == 0)
                    ::fchmod(fd, old.st_mode & 07777);
                fd_ = fd;
                name_ = QFile::decodeName(path);
                return true;
            }
            ::close(fd);
        }
        error = u"无法创建临时文件：%1"_s.arg(native(QDir(dir).filePath(kind.prefix)));
        return false;
    }
    const QString& fileName() const { return name_; }
    // The file has been renamed into place: it is no temporary file any more. Unlocks it.
    void keep() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    QString name_;
    int fd_ = -1;
};

// Removes from dir the temporary files of the given kinds that runs which ended without cleaning up left
// behind, with their journals: every such file that no run holds locked. A file that a run still uses
// stays.
void removeStale(const QString& dir, const QList<ScratchName>& kinds) {
    auto ofKind = [&](const QString& name) {
        for (const ScratchName& kind : kinds)
            if (kind.matches(name))
                return true;
        return false;
    };
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!ofKind(name))
            continue;
        const QByteArray path = QFile::encodeName(QDir(dir).filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, path))
            removeWithSideFiles(path);
        ::close(fd);
    }
    // A journal whose file has gone belongs to no run.
    for (const QString& name : names)
        for (const QString& suffix : SideSuffixes)
            if (name.endsWith(suffix) && ofKind(name.chopped(suffix.size())) &&
                !QFileInfo::exists(QDir(dir).filePath(name.chopped(suffix.size()))))
                ::unlink(QFile::encodeName(QDir(dir).filePath(name)).constData());
}

// What a check of a database file looks at besides the six tables and a quick integrity check.
enum Check : unsigned {
    FullCheck = 1,  // the full integrity check, which also compares every index with its table
    Restorable = 2, // complete, the schema's columns, no triggers or views of its own
};

// Checks the database of db, which is the file path.
bool check(RawDb& db, const QString& path, unsigned checks, QString& error) {
    QStringList tables;
    QString cause;
    if (!db.query(u"SELECT name FROM sqlite_master WHERE type = 'table'"_s, tables, cause)) {
        error = db.busy() ? u"数据库文件 %1 正被其他程序使用：%2"_s.arg(native(path), cause)
                          : u"%1 不是数据库文件：%2"_s.arg(native(path), cause);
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
    if (checks & Restorable) {
        QStringList faults;
        for (const QString& table : Schema::tableNames()) {
            QStringList present;
            if (!db.query(u"SELECT name FROM pragma_table_info(?)"_s, present, cause, table)) {
                error = u"无法读取 %1 的数据表 %2：%3"_s.arg(native(path), table, cause);
                return false;
            }
            QStringList absent;
            for (const QString& column : Schema::columnNames(table))
                if (!present.contains(column, Qt::CaseInsensitive))
                    absent << column;
            if (!absent.isEmpty())
                faults << u"数据表 %1 缺少列：%2"_s.arg(table, absent.join(u", "_s));
        }
        if (!faults.isEmpty()) {
            error = u"%1 不是本系统的数据库：%2"_s.arg(native(path), faults.join(u"；"_s));
            return false;
        }
        // The program's schema has neither: whatever a trigger would do on the program's writes, or a view
        // would show, comes from elsewhere.
        QStringList foreign;
        if (!db.query(
                u"SELECT CASE type WHEN 'trigger' THEN '触发器 ' ELSE '视图 ' END || name FROM sqlite_master "
                u"WHERE type IN ('trigger', 'view') ORDER BY type, name"_s,
                foreign, cause)) {
            error = u"无法读取 %1：%2"_s.arg(native(path), cause);
            return false;
        }
        if (!foreign.isEmpty()) {
            error = u"%1 含有本系统的数据库没有的触发器或视图：%2"_s.arg(native(path), foreign.join(u", "_s));
            return false;
        }
        // A file cut short reads as if its missing end were zeros, which an integrity check need not notice.
        // (In write-ahead-log mode the newest pages may be in the log beside the file.)
        QStringList mode, pageSize, pageCount;
        if (!db.query(u"PRAGMA journal_mode"_s, mode, cause) ||
            !db.query(u"PRAGMA page_size"_s, pageSize, cause) ||
            !db.query(u"PRAGMA page_count"_s, pageCount, cause)) {
            error = u"无法读取 %1：%2"_s.arg(native(path), cause);
            return false;
        }
        const qint64 page = pageSize.value(0).toLongLong();
        const qint64 expected = page * pageCount.value(0).toLongLong();
        const qint64 length = QFileInfo(path).size();
        if (page <= 0 || length % page != 0 || (mode.value(0) != u"wal"_s && length != expected)) {
            error = u"%1 不完整或已损坏：文件长 %2 字节，数据库应有 %3 字节"_s.arg(native(path))
                        .arg(length)
                        .arg(expected);
            return false;
        }
    }
    QStringList result;
    if (!db.query((checks & FullCheck) ? u"PRAGMA integrity_check"_s : u"PRAGMA quick_check"_s, result,
                  cause)) {
        error = u"数据库检查失败：%1"_s.arg(cause);
        return false;
    }
    if (result != QStringList{u"ok"_s}) {
        error = u"数据库 %1 已损坏：%2"_s.arg(native(path), result.mid(0, 3).join(u"; "_s));
        return false;
    }
    return true;
}

// Opens path (with the open flags) and checks it. busy, when given, tells whether the check failed only
// because another connection held the database too long.
bool verify(const QString& path, int flags, unsigned checks, QString& error, bool* busy = nullptr) {
    if (busy)
        *busy = false;
    if (!QFileInfo(path).isFile()) {
        error = u"文件不存在：%1"_s.arg(native(path));
        return false;
    }
    RawDb db;
    QString cause;
    if (!db.open(path, flags, cause)) {
        error = u"无法打开数据库文件 %1：%2"_s.arg(native(path), cause);
        return false;
    }
    if (check(db, path, checks, error))
        return true;
    if (busy)
        *busy = db.busy();
    return false;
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
// the rollback-journal mode the program keeps its file in. Read through the connection's own open file: a
// descriptor of our own, once closed, would drop every lock this process holds on the file. The caller
// holds at least a shared lock, so that no commit is half-way.
bool changeCounter(sqlite3* db, qint64& counter, QString& error) {
    sqlite3_file* file = nullptr;
    unsigned char bytes[4] = {};
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->xRead(file, bytes, 4, 24) != SQLITE_OK) {
        error = u"无法读取数据库文件的修改计数"_s;
        return false;
    }
    counter =
        (qint64(bytes[0]) << 24) | (qint64(bytes[1]) << 16) | (qint64(bytes[2]) << 8) | qint64(bytes[3]);
    return true;
}

// The change counter and, when counts is given, the rows of each table, read in one read transaction.
bool readState(RawDb& db, qint64& counter, QStringList* counts, QString& error) {
    QStringList rows;
    if (!db.run(u"BEGIN"_s, error))
        return false;
    // The first read takes the shared lock, which the transaction keeps to its end.
    const bool ok = db.query(u"SELECT COUNT(*) FROM sqlite_master"_s, rows, error) &&
                    (!counts || rowCounts(db, *counts, error)) && changeCounter(db.handle(), counter, error);
    QString ignored;
    db.run(u"ROLLBACK"_s, ignored);
    return ok;
}

// Writes the database in source over the database file dest in one transaction of dest's own, provided
// dest has not been committed to since its change counter was expected (when given). Any other connection to
// dest, in this process or another, sees the new content afterwards (a renamed file would leave it writing
// into the old one); a failure rolls dest back untouched. dest stays in the rollback-journal mode.
bool copyOver(const QString& source, const QString& dest, std::optional<qint64> expected, QString& error,
              const Stage& stage = Silent) {
    RawDb from, to;
    if (!from.open(source, SQLITE_OPEN_READONLY, error) || !to.open(dest, SQLITE_OPEN_READWRITE, error) ||
        !to.useRollbackJournal(error))
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup) {
        error = to.message();
        return false;
    }
    // No page yet: this only takes the exclusive lock on dest, which keeps every other writer out from here
    // on.
    int rc = stepWaiting(backup, 0);
    if (rc == SQLITE_OK && expected) {
        qint64 counter = -1;
        if (!changeCounter(to.handle(), counter, error) || counter != *expected) {
            sqlite3_backup_finish(backup);
            if (counter >= 0)
                error = ChangedMeanwhile;
            return false;
        }
    }
    // The exclusive lock on dest is held from step to step; a copy stopped half-way is rolled back.
    if (rc == SQLITE_OK)
        rc = stage.reports() ? stepAll(backup, stage) : sqlite3_backup_step(backup, -1);
    return finishBackup(backup, rc, to, error);
}

// Reports how far VACUUM INTO has come by the size of its copy against that of the database (the copy is
// smaller, so the estimate errs low), and interrupts it when the stage asks to stop.
struct VacuumWatch {
    const Stage& stage;
    QString copy;
    qint64 sourceBytes = 0;

    static int check(void* context) {
        const auto* watch = static_cast<const VacuumWatch*>(context);
        const qint64 written = QFileInfo(watch->copy).size();
        return watch->stage.report(watch->sourceBytes > 0 ? double(written) / double(watch->sourceBytes)
                                                          : 0.0)
                   ? 0
                   : 1;
    }
};

} // namespace

DatabaseMaintenance::DatabaseMaintenance(Database& live, const QString& connectionString,
                                         const QString& appDir)
    : live_(live), connectionString_(connectionString), appDir_(appDir), file_(databaseFile(appDir)) {}

QString DatabaseMaintenance::databaseFile(const QString& appDir) {
    return QDir::cleanPath(QDir(appDir).absoluteFilePath(u"data/BKdata.mdb"_s));
}

bool DatabaseMaintenance::liveUsesFile() const {
    return live_.isOpen() && live_.isSQLite() && sameFile(live_.sqliteFile(), file_);
}

bool DatabaseMaintenance::connectedToFile(QString& error) const {
    if (connectionString_.trimmed().isEmpty())
        return true;
    ConnectionSpec link;
    QString cause;
    if (ConnectionSpec::parse(connectionString_, link, cause) &&
        link.provider == ConnectionSpec::Provider::SQLite &&
        sameFile(Database::resolveFile(link.dataSource, appDir_), file_))
        return true;
    error = u"程序连接的不是内置数据库文件 %1，还原和压缩只作用于程序连接的数据库"_s.arg(native(file_));
    return false;
}

bool DatabaseMaintenance::fileKilobytes(const QString& path, qint64& kb, QString& error) {
    // Taken from the directory entry: opening the database file here could drop the locks of this process's
    // connections to it.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        error = u"无法读取文件：%1"_s.arg(native(path));
        return false;
    }
    kb = kilobytes(info.size());
    return true;
}

bool DatabaseMaintenance::checkDatabase(const QString& path, QString& error) {
    return verify(path, SQLITE_OPEN_READONLY, 0, error);
}

bool DatabaseMaintenance::checkRestorable(const QString& path, QString& error) {
    return verify(path, SQLITE_OPEN_READONLY, FullCheck | Restorable, error);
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
    cancelled_ = false;
    RawDb own;
    sqlite3* source = liveUsesFile() ? live_.sqliteHandle() : nullptr;
    if (!source) {
        if (!QFileInfo(file_).isFile()) {
            error = u"数据库文件不存在：%1"_s.arg(native(file_));
            return false;
        }
        // Read-write, so that a journal left by a writer that crashed is rolled back before the copy reads
        // the file; a read-only connection could only refuse.
        if (!own.open(file_, SQLITE_OPEN_READWRITE, error))
            return false;
        source = own.handle();
    }
    const ScratchName part = backupPart(target);
    removeStale(info.absolutePath(), {part});
    ScratchFile copy;
    if (!copy.create(info.absolutePath(), part, info.absoluteFilePath(), error))
        return false;
    QString cause;
    if (!copyInto(source, copy.fileName(), cause, Stage{&progress_, 0, 100, pagesPerStep_, &cancelled_})) {
        error = cancelled_ ? Cancelled : u"无法复制数据库：%1"_s.arg(cause);
        return false;
    }
    if (!replaceFile(copy.fileName(), info.absoluteFilePath(), error))
        return false;
    copy.keep();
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
    if (!live_.open(connectionString_, appDir_, error))
        return false;
    released_ = false;
    releaseDone_ = false;
    return true;
}

bool DatabaseMaintenance::restore(const QString& source, QString& error) {
    cancelled_ = false;
    if (!connectedToFile(error))
        return false;
    const QString dataDir = QFileInfo(file_).absolutePath();
    removeStale(dataDir, {RestoreIncoming, RestorePrevious});
    if (!checkRestorable(source, error))
        return false;
    if (!QDir().mkpath(dataDir)) {
        error = u"无法创建目录：%1"_s.arg(native(dataDir));
        return false;
    }
    // First a complete, checked copy beside the database, so that nothing below can fail half-way.
    ScratchFile incoming;
    if (!incoming.create(dataDir, RestoreIncoming, file_, error))
        return false;
    {
        RawDb from, copy;
        QString cause;
        // The copy is put into the rollback-journal mode before it goes anywhere: the backup copies the
        // header that would put the database into write-ahead-log mode.
        if (!from.open(source, SQLITE_OPEN_READONLY, cause) ||
            !copyInto(from.handle(), incoming.fileName(), cause,
                      Stage{&progress_, 0, 40, pagesPerStep_, &cancelled_}) ||
            !copy.open(incoming.fileName(), SQLITE_OPEN_READWRITE, cause) ||
            !copy.useRollbackJournal(cause)) {
            error = cancelled_ ? Cancelled : u"无法复制数据库：%1"_s.arg(cause);
            return false;
        }
        if (!check(copy, incoming.fileName(), 0, error))
            return false;
    }

    const bool wasLive = liveUsesFile();
    release();
    QString unsound;
    bool busy = false;
    if (verify(file_, SQLITE_OPEN_READWRITE, 0, unsound, &busy))
        return restoreInPlace(incoming.fileName(), wasLive, error);
    if (busy) {
        // In use, not unsound: never renamed away under another program's feet.
        error = unsound;
        QString ignored;
        reopen(ignored);
        return false;
    }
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
    incoming.keep();
    // The restored file must open before the previous one goes.
    QString cause;
    const bool opens = wasLive ? reopen(cause) : verify(file_, SQLITE_OPEN_READWRITE, 0, cause);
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
    ScratchFile kept;
    QString cause;
    bool copied = kept.create(QFileInfo(file_).absolutePath(), RestorePrevious, file_, cause);
    if (copied) {
        RawDb current;
        copied = current.open(file_, SQLITE_OPEN_READWRITE, cause) &&
                 copyInto(current.handle(), kept.fileName(), cause,
                          Stage{&progress_, 40, 60, pagesPerStep_, &cancelled_});
    }
    // Cancelled up to the end of this copy, the database is still what it was: a copy stopped half-way is
    // rolled back.
    if (!copied || !copyOver(incoming, file_, std::nullopt, cause,
                             Stage{&progress_, 60, 100, pagesPerStep_, &cancelled_})) {
        error = cancelled_ ? Cancelled : u"无法复制数据库：%1"_s.arg(cause);
        QString ignored;
        reopen(ignored);
        return false;
    }
    const bool opens = wasLive ? reopen(cause) : verify(file_, SQLITE_OPEN_READWRITE, 0, cause);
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
    cancelled_ = false;
    if (!connectedToFile(error))
        return false;
    // The window releases the connection on its own thread before it runs this on a worker.
    if (!releaseDone_)
        release();
    if (!QFileInfo(file_).isFile()) {
        error = u"数据库文件不存在：%1"_s.arg(native(file_));
        return false;
    }
    // Beside the database, never in the process's current directory.
    const QString dataDir = QFileInfo(file_).absolutePath();
    removeStale(dataDir, {CompactCopy});
    ScratchFile compacted;
    if (!compacted.create(dataDir, CompactCopy, file_, error))
        return false;
    // The compacted copy is of one state of the database; the change counter read before and after it tells
    // that nothing was committed meanwhile, and is checked again when the copy is written back.
    qint64 counter = -1;
    QStringList before;
    {
        RawDb db;
        if (!db.open(file_, SQLITE_OPEN_READWRITE, error) || !db.useRollbackJournal(error) ||
            !readState(db, counter, &before, error))
            return false;
        QStringList none;
        const Stage copying{&progress_, 0, 50, pagesPerStep_, &cancelled_};
        VacuumWatch watch{copying, compacted.fileName(), QFileInfo(file_).size()};
        // Every few hundred instructions: VACUUM copies a table's rows in a handful of instructions each.
        if (copying.reports())
            sqlite3_progress_handler(db.handle(), 500, &VacuumWatch::check, &watch);
        const bool vacuumed = db.query(u"VACUUM INTO ?"_s, none, error, native(compacted.fileName()));
        sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
        if (!vacuumed) {
            if (cancelled_)
                error = Cancelled;
            return false;
        }
        qint64 after = -1;
        if (!readState(db, after, nullptr, error))
            return false;
        if (after != counter) {
            error = ChangedMeanwhile;
            return false;
        }
    }
    {
        RawDb copy;
        QStringList after;
        if (!copy.open(compacted.fileName(), SQLITE_OPEN_READWRITE, error) ||
            !copy.useRollbackJournal(error) || !check(copy, compacted.fileName(), FullCheck, error) ||
            !rowCounts(copy, after, error))
            return false;
        if (after != before) {
            error = u"压缩后的数据库行数不符"_s;
            return false;
        }
    }
    if (!copyOver(compacted.fileName(), file_, counter, error,
                  Stage{&progress_, 50, 100, pagesPerStep_, &cancelled_})) {
        if (cancelled_)
            error = Cancelled;
        return false;
    }
    return true;
}
