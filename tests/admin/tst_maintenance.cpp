// Backup, restore and compaction of the embedded database file, on real SQLite files.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include "admin/DatabaseMaintenance.h"
#include "data/Database.h"
#include "storage/Schema.h"
#include "support/TestDb.h"

using namespace Qt::StringLiterals;

namespace {

const QString Connection = u"Provider=SQLite;Data Source=data/BKdata.mdb"_s;

// A program directory with data/BKdata.mdb and the program's connection open on it.
struct ProgramDir {
    QTemporaryDir dir;
    QString appDir;
    Database live;

    bool open() {
        appDir = dir.path() + u'/';
        QString error;
        if (!Schema::createSQLiteFile(file(), TestDb::AdminName, TestDb::AdminPassword, error) ||
            !live.open(Connection, appDir, error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return true;
    }
    QString file() const { return dir.filePath(u"data/BKdata.mdb"_s); }
    QString path(const QString& name) const { return dir.filePath(name); }
    DatabaseMaintenance maintenance() { return DatabaseMaintenance(live, Connection, appDir); }

    // Stores invoice number n as three rows of TaxZly in one transaction.
    static void storeInvoice(Database& db, int n, const QString& filler = {}) {
        DbTransaction transaction(db);
        for (int line = 0; line < 3; ++line)
            db.run(u"INSERT INTO TaxZly (ID, 发票号码, 租赁项目, 备注) VALUES (?, ?, ?, ?)"_s,
                   {n * 3 + line, u"%1"_s.arg(n, 8, 10, QChar(u'0')), u"项目%1"_s.arg(line), filler});
        transaction.commit();
    }
    // Stores invoices 1 to count, each with a long remark, so that deleting them leaves free pages.
    void storeInvoices(int count) {
        DbTransaction transaction(live);
        for (int n = 1; n <= count; ++n)
            for (int line = 0; line < 3; ++line)
                live.run(u"INSERT INTO TaxZly (ID, 发票号码, 租赁项目, 备注) VALUES (?, ?, ?, ?)"_s,
                         {n * 3 + line, u"%1"_s.arg(n, 8, 10, QChar(u'0')), u"项目%1"_s.arg(line),
                          QString(300, u'填')});
        transaction.commit();
    }
    qint64 rows(const QString& table = u"TaxZly"_s) {
        return live.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toLongLong();
    }
    // Names of the files in data/ other than the database itself.
    QStringList strayFiles() const {
        QStringList names = QDir(dir.filePath(u"data"_s)).entryList(QDir::Files);
        names.removeAll(u"BKdata.mdb"_s);
        return names;
    }
};

// Another connection that stores invoice after invoice (numbers 1, 2, ...) on a thread of its own until
// stopped; committed is the number of the last invoice committed.
class InvoiceWriter {
public:
    InvoiceWriter(const QString& appDir, const QString& filler, int pauseMs)
        : thread_([this, appDir, filler, pauseMs] {
              Database db;
              try {
                  if (!db.open(Connection, appDir, error_))
                      throw DbError(error_);
                  for (int n = 1; !stop_; ++n) {
                      ProgramDir::storeInvoice(db, n, filler);
                      committed = n;
                      if (pauseMs > 0)
                          QThread::msleep(pauseMs);
                  }
              } catch (const DbError& e) {
                  error_ = e.message();
                  failed_ = true;
              }
          }) {}
    ~InvoiceWriter() { stop(); }

    // Waits until count more invoices are committed (or the writer fails, or 10 s pass).
    void waitFor(int count) {
        const int target = committed + count;
        for (int waited = 0; committed < target && !failed_ && waited < 10000; waited += 5)
            QThread::msleep(5);
    }
    // Stops the writer; returns its error, empty when there was none.
    QString stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return error_;
    }

    std::atomic<int> committed{0};

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    QString error_; // written by the writer's thread, read after it has ended
    std::thread thread_;
};

// Another desk saving invoices from a process of its own (invoice_saver), from number first on, pausing
// pauseMs after each. A process, not a thread: locks on a file belong to the process, and only a second
// process sees what this one does to them.
class OtherDesk {
public:
    ~OtherDesk() { stop(); }
    bool start(const QString& appDir, int first, int pauseMs) {
        process_.start(QCoreApplication::applicationDirPath() + u"/invoice_saver"_s,
                       {appDir, QString::number(first), QString::number(pauseMs)});
        return process_.waitForStarted(30000);
    }
    // Waits until count more invoices are reported stored; false when the desk ends first or stays silent
    // for a minute.
    bool waitForStored(int count) {
        const qsizetype target = stored.size() + count;
        while (stored.size() < target) {
            if (!process_.waitForReadyRead(60000))
                return false;
            read();
        }
        return true;
    }
    // Tells the desk to stop and collects the rest of its report.
    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.write("stop\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000))
            process_.kill();
        read();
    }
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

    QList<int> stored;  // invoices the desk was told are stored
    QStringList failed; // its failure lines

private:
    void read() {
        pending_ += process_.readAllStandardOutput();
        qsizetype end;
        while ((end = pending_.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending_.left(end));
            pending_.remove(0, end + 1);
            if (line.startsWith(u"stored "_s))
                stored << line.mid(7).toInt();
            else
                failed << line;
        }
    }
    QProcess process_;
    QByteArray pending_;
};

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Opens path on a connection of its own (read-only unless told) and returns the first column of sql's rows.
QStringList column(const QString& path, const QString& sql, bool readOnly = true) {
    QStringList values;
    const QString name = u"check-%1"_s.arg(quintptr(&values));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (readOnly)
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql))
                while (query.next())
                    values << query.value(0).toString();
            else
                values << u"error: "_s + query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return values;
}

} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
    void kilobytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("kb");
        QTest::newRow("empty") << qint64(0) << qint64(0);
        QTest::newRow("1023") << qint64(1023) << qint64(0);
        QTest::newRow("1024") << qint64(1024) << qint64(1);
        QTest::newRow("1535") << qint64(1535) << qint64(1);
        QTest::newRow("2047") << qint64(2047) << qint64(1);
        QTest::newRow("5 GB") << qint64(5) * 1024 * 1024 * 1024 << qint64(5) * 1024 * 1024;
    }
    void kilobytes() {
        QFETCH(qint64, bytes);
        QTEST(DatabaseMaintenance::kilobytes(bytes), "kb");
    }
    void fileKilobytes() {
        QTemporaryDir dir;
        QFile file(dir.filePath(u"f"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1535, 'x'));
        file.close();
        qint64 kb = -1;
        QString error;
        QVERIFY(DatabaseMaintenance::fileKilobytes(file.fileName(), kb, error));
        QCOMPARE(kb, qint64(1));
        QVERIFY(!DatabaseMaintenance::fileKilobytes(dir.filePath(u"none"_s), kb, error));
        QVERIFY(error.contains(u"none"_s));
    }

    // A second connection keeps storing invoices while the backup runs: the copy is one consistent state
    // that holds every invoice committed before the backup began, and only whole invoices.
    void backupWhileWriting() {
        ProgramDir p;
        QVERIFY(p.open());
        InvoiceWriter writer(p.appDir, QString(200, u'填'), 0);
        writer.waitFor(50);
        const int before = writer.committed;
        QString error;
        const bool ok = p.maintenance().backup(p.path(u"copy.MDB"_s), error);
        const int after = writer.committed;
        writer.waitFor(2); // the writer goes on after the copy
        const int committed = writer.committed;
        const QString writerError = writer.stop();
        QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
        QVERIFY2(ok, qPrintable(error));
        QVERIFY(committed > after + 1);

        const QString copy = p.path(u"copy.MDB"_s);
        QCOMPARE(column(copy, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
        const QStringList invoices =
            column(copy, u"SELECT COUNT(*) FROM TaxZly GROUP BY 发票号码 ORDER BY 发票号码"_s);
        QVERIFY2(
            invoices.size() >= before && invoices.size() <= after + 1,
            qPrintable(u"%1 invoices, %2 before, %3 after"_s.arg(invoices.size()).arg(before).arg(after)));
        QCOMPARE(invoices, QStringList(invoices.size(), u"3"_s));
        const QStringList last = column(copy, u"SELECT MAX(发票号码) FROM TaxZly"_s);
        QCOMPARE(last.value(0).toInt(), invoices.size()); // numbers 1..k without a gap
        QVERIFY(!QDir(p.dir.path()).entryList({u"*.part-*"_s}).size());
    }

    void backupReplacesAndFails() {
        ProgramDir p;
        QVERIFY(p.open());
        ProgramDir::storeInvoice(p.live, 1);
        const QString target = p.path(u"b.MDB"_s);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older backup");
        old.close();
        QString error;
        QVERIFY2(p.maintenance().backup(target, error), qPrintable(error));
        QCOMPARE(column(target, u"SELECT COUNT(*) FROM TaxZly"_s), QStringList{u"3"_s});

        // Onto the database file itself: refused, the file untouched.
        const QByteArray live = digest(p.file());
        QVERIFY(!p.maintenance().backup(p.file(), error));
        QCOMPARE(digest(p.file()), live);

        // Into a directory that does not exist: refused, nothing written.
        QVERIFY(!p.maintenance().backup(p.path(u"none/b.MDB"_s), error));
        QVERIFY2(error.contains(u"none"_s), qPrintable(error));
        QVERIFY(!QFileInfo::exists(p.path(u"none"_s)));

        // Without the database file there is nothing to copy; the connection is elsewhere then.
        Database elsewhere;
        QTemporaryDir empty;
        DatabaseMaintenance m(elsewhere, Connection, empty.path());
        QVERIFY(!m.backup(p.path(u"c.MDB"_s), error));
        QVERIFY2(error.contains(u"BKdata.mdb"_s), qPrintable(error));
        QVERIFY(!QFileInfo::exists(p.path(u"c.MDB"_s)));
    }

    void restoreRefusesOtherFiles_data() {
        // content: the file's bytes (null: no file), "sqlite" an empty database, "backup" a backup of the
        // program's database; statements are run on it, then cut bytes are cut off its end (-1: half).
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << QByteArray() << 0 << QStringList() << u"不存在"_s;
        QTest::newRow("text") << QByteArray("this is not a database\n").repeated(200) << 0 << QStringList()
                              << u"不是数据库"_s;
        QTest::newRow("empty file") << QByteArray("\0", 0) << 0 << QStringList() << u"缺少数据表"_s;
        QTest::newRow("other tables") << QByteArray("sqlite") << 0 << QStringList{u"CREATE TABLE Other (x)"_s}
                                      << u"缺少数据表：Admin"_s;
        QTest::newRow("half a backup") << QByteArray("backup") << -1 << QStringList() << u""_s;
        QTest::newRow("one byte short") << QByteArray("backup") << 1 << QStringList() << u"不完整"_s;
        QStringList bare;
        for (const QString& table : Schema::tableNames())
            bare << u"CREATE TABLE %1 (x)"_s.arg(table);
        QTest::newRow("the tables without their columns")
            << QByteArray("sqlite") << 0 << bare << u"数据表 Admin 缺少列：ID, 用户名, 密码"_s;
        QTest::newRow("a column missing")
            << QByteArray("backup") << 0 << QStringList{u"ALTER TABLE TaxGdzc DROP COLUMN 备注"_s}
            << u"数据表 TaxGdzc 缺少列：备注"_s;
        QTest::newRow("a trigger")
            << QByteArray("backup") << 0
            << QStringList{u"CREATE TRIGGER keeper AFTER DELETE ON Admin BEGIN "
                           u"INSERT INTO Admin (用户名, 管理员) VALUES ('x', '是'); END"_s}
            << u"触发器 keeper"_s;
        QTest::newRow("a view") << QByteArray("backup") << 0
                                << QStringList{u"CREATE VIEW everyone AS SELECT * FROM Admin"_s}
                                << u"视图 everyone"_s;
        // The index no longer matches its table: only the full check finds that.
        QTest::newRow("an index out of step")
            << QByteArray("backup") << 0
            << QStringList{u"PRAGMA writable_schema = ON"_s,
                           u"UPDATE sqlite_master SET sql = 'CREATE INDEX TaxZly_发票号码 ON TaxZly (备注)' "
                           u"WHERE name = 'TaxZly_发票号码'"_s}
            << u"已损坏"_s;
    }
    void restoreRefusesOtherFiles() {
        QFETCH(QByteArray, content);
        QFETCH(int, cut);
        QFETCH(QStringList, statements);
        QFETCH(QString, cause);
        ProgramDir p;
        QVERIFY(p.open());
        ProgramDir::storeInvoice(p.live, 1);
        ProgramDir::storeInvoice(p.live, 2, QString(500, u'填'));
        const QString source = p.path(u"source.MDB"_s);
        if (content == "backup") {
            QString error;
            QVERIFY2(p.maintenance().backup(source, error), qPrintable(error));
        } else if (!content.isNull() && content != "sqlite") {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        if (!statements.isEmpty() || content == "sqlite") {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
            db.setDatabaseName(source);
            QVERIFY(db.open());
            for (const QString& statement : std::as_const(statements)) {
                QSqlQuery query(db);
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
            }
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"other"_s);
        }
        if (cut != 0) {
            QFile file(source);
            QVERIFY(file.resize(cut < 0 ? file.size() / 2 : file.size() - cut));
        }
        const QByteArray before = digest(p.file());
        QString error;
        QVERIFY(!p.maintenance().restore(source, error));
        QVERIFY2(!error.isEmpty() && error.contains(cause), qPrintable(error));
        QCOMPARE(digest(p.file()), before);
        QVERIFY(p.live.isOpen());
        QCOMPARE(p.rows(), qint64(6));
        QCOMPARE(p.strayFiles(), QStringList());
    }

    // Column names are compared without regard to case, and what the program does not know (a column, a
    // table of its own) does not stop a restore.
    void restoreAcceptsWhatItDoesNotKnow() {
        ProgramDir p;
        QVERIFY(p.open());
        ProgramDir::storeInvoice(p.live, 1);
        const QString source = p.path(u"source.MDB"_s);
        QString error;
        QVERIFY2(p.maintenance().backup(source, error), qPrintable(error));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
            db.setDatabaseName(source);
            QVERIFY(db.open());
            for (const QString& statement :
                 {u"ALTER TABLE Admin RENAME COLUMN ID TO iD"_s,
                  u"ALTER TABLE TaxZly RENAME COLUMN ID TO id"_s,
                  u"ALTER TABLE TaxZly ADD COLUMN 附注 TEXT"_s, u"CREATE TABLE 作废记录 (发票号码 TEXT)"_s}) {
                QSqlQuery query(db);
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
            }
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"other"_s);
        }
        ProgramDir::storeInvoice(p.live, 2);
        QVERIFY2(p.maintenance().restore(source, error), qPrintable(error));
        QCOMPARE(p.rows(), qint64(3));
    }

    void restoreRoundTrip() {
        ProgramDir p;
        QVERIFY(p.open());
        for (int n = 1; n <= 4; ++n)
            ProgramDir::storeInvoice(p.live, n);
        const QString saved = p.path(u"saved.MDB"_s);
        QString error;
        QVERIFY2(p.maintenance().backup(saved, error), qPrintable(error));
        p.live.run(u"DELETE FROM TaxZly WHERE 发票号码 > ?"_s, {u"00000001"_s});
        ProgramDir::storeInvoice(p.live, 9);
        QCOMPARE(p.rows(), qint64(6));

        QVERIFY2(p.maintenance().restore(saved, error), qPrintable(error));
        // The program's connection was reopened on the restored file.
        QVERIFY(p.live.isOpen());
        QCOMPARE(p.rows(), qint64(12));
        QCOMPARE(p.live.scalar(u"SELECT COUNT(*) FROM TaxZly WHERE 发票号码 = ?"_s, {u"00000009"_s}).toInt(),
                 0);
        QCOMPARE(p.strayFiles(), QStringList());
        ProgramDir::storeInvoice(p.live, 10); // and it writes
        QCOMPARE(p.rows(), qint64(15));

        // Restore onto a directory without a database: the file appears, no connection is touched.
        Database none;
        QTemporaryDir fresh;
        DatabaseMaintenance m(none, Connection, fresh.path());
        QVERIFY2(m.restore(saved, error), qPrintable(error));
        QCOMPARE(column(fresh.filePath(u"data/BKdata.mdb"_s), u"SELECT COUNT(*) FROM TaxZly"_s),
                 QStringList{u"12"_s});
        QVERIFY(!none.isOpen());
    }

    // Another connection that has the database open while it is restored goes on with the restored one.
    void restoreWithAnotherConnectionOpen() {
        ProgramDir p;
        QVERIFY(p.open());
        ProgramDir::storeInvoice(p.live, 1);
        const QString saved = p.path(u"saved.MDB"_s);
        QString error;
        QVERIFY2(p.maintenance().backup(saved, error), qPrintable(error));
        ProgramDir::storeInvoice(p.live, 2);
        Database other;
        QVERIFY2(other.open(Connection, p.appDir, error), qPrintable(error));

        QVERIFY2(p.maintenance().restore(saved, error), qPrintable(error));
        try {
            QCOMPARE(other.scalar(u"SELECT COUNT(*) FROM TaxZly"_s).toInt(), 3);
            ProgramDir::storeInvoice(other, 7);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(column(p.file(), u"SELECT COUNT(*) FROM TaxZly"_s), QStringList{u"6"_s});
        QCOMPARE(p.rows(), qint64(6));
        QCOMPARE(p.strayFiles(), QStringList());
    }

    void compactShrinksAndKeepsRows() {
        ProgramDir p;
        QVERIFY(p.open());
        p.storeInvoices(300);
        p.live.run(u"DELETE FROM TaxZly WHERE ID % 4 <> 0"_s);
        const qint64 kept = p.rows();
        QVERIFY(kept > 0);
        QStringList before;
        for (const QString& table : Schema::tableNames())
            before << p.live.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toString();
        const QByteArray keptRows =
            column(p.file(), u"SELECT group_concat(ID || 发票号码 || 备注) FROM TaxZly"_s)
                .join(u""_s)
                .toUtf8();
        const qint64 sizeBefore = QFileInfo(p.file()).size();
        const QString cwdBefore = QDir::currentPath();
        const QStringList cwdFiles = QDir().entryList(QDir::Files);

        DatabaseMaintenance m = p.maintenance();
        QString error;
        QVERIFY2(m.compact(error), qPrintable(error));
        QVERIFY(!p.live.isOpen()); // released while the file was replaced
        QVERIFY2(m.reopen(error), qPrintable(error));
        QVERIFY(p.live.isOpen());

        QVERIFY2(QFileInfo(p.file()).size() < sizeBefore / 2,
                 qPrintable(u"%1 -> %2"_s.arg(sizeBefore).arg(QFileInfo(p.file()).size())));
        QStringList after;
        for (const QString& table : Schema::tableNames())
            after << p.live.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toString();
        QCOMPARE(after, before);
        QCOMPARE(column(p.file(), u"SELECT group_concat(ID || 发票号码 || 备注) FROM TaxZly"_s)
                     .join(u""_s)
                     .toUtf8(),
                 keptRows);
        QCOMPARE(column(p.file(), u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
        QCOMPARE(p.strayFiles(), QStringList());
        QCOMPARE(QDir::currentPath(), cwdBefore);
        QCOMPARE(QDir().entryList(QDir::Files), cwdFiles);
    }

    // Another connection that has the database open while it is compacted writes into the compacted
    // database afterwards, not into a file that is no longer the database.
    void compactWithAnotherConnectionOpen() {
        ProgramDir p;
        QVERIFY(p.open());
        p.storeInvoices(100);
        p.live.run(u"DELETE FROM TaxZly WHERE ID > ?"_s, {30});
        const qint64 kept = p.rows();
        Database other;
        QString error;
        QVERIFY2(other.open(Connection, p.appDir, error), qPrintable(error));
        const qint64 sizeBefore = QFileInfo(p.file()).size();

        DatabaseMaintenance m = p.maintenance();
        QVERIFY2(m.compact(error), qPrintable(error));
        QVERIFY2(m.reopen(error), qPrintable(error));
        QVERIFY(QFileInfo(p.file()).size() < sizeBefore);
        try {
            ProgramDir::storeInvoice(other, 500);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(column(p.file(), u"SELECT COUNT(*) FROM TaxZly WHERE 发票号码 = '00000500'"_s),
                 QStringList{u"3"_s});
        QCOMPARE(p.rows(), kept + 3);
        QCOMPARE(column(p.file(), u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
        QCOMPARE(p.strayFiles(), QStringList());
    }

    // A writer keeps committing invoices while the database is compacted: whether the compaction goes
    // through or is refused for the writes, every committed invoice is in the file afterwards.
    void compactWhileWriting() {
        ProgramDir p;
        QVERIFY(p.open());
        p.storeInvoices(200);
        p.live.run(u"DELETE FROM TaxZly"_s);
        InvoiceWriter writer(p.appDir, {}, 1);
        writer.waitFor(20);
        DatabaseMaintenance m = p.maintenance();
        QString error;
        const bool ok = m.compact(error);
        QString reopenError;
        QVERIFY2(m.reopen(reopenError), qPrintable(reopenError));
        writer.waitFor(5);
        const QString writerError = writer.stop();
        const int committed = writer.committed;
        QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
        QVERIFY2(ok || error.contains(u"改动"_s), qPrintable(error));
        QCOMPARE(column(p.file(), u"SELECT COUNT(DISTINCT 发票号码) FROM TaxZly"_s),
                 QStringList{QString::number(committed)});
        QCOMPARE(column(p.file(), u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
    }

    // Another desk keeps saving invoices from a process of its own while the database is compacted again
    // and again: each compaction goes through or is refused for the changes, and afterwards the file is
    // sound and holds every invoice the desk was told is stored. Also after a backup kept in write-ahead-log
    // mode has been restored: the database stays in the rollback-journal mode the compaction relies on.
    void compactWhileAnotherProcessSaves_data() {
        QTest::addColumn<bool>("restoreWalFile");
        QTest::newRow("database file") << false;
        QTest::newRow("after restoring a WAL file") << true;
    }
    void compactWhileAnotherProcessSaves() {
        QFETCH(bool, restoreWalFile);
        ProgramDir p;
        QVERIFY(p.open());
        p.storeInvoices(1500);
        p.live.run(u"DELETE FROM TaxZly WHERE ID % 2 = 0"_s);
        QString error;
        if (restoreWalFile) {
            const QString saved = p.path(u"wal.MDB"_s);
            QVERIFY2(p.maintenance().backup(saved, error), qPrintable(error));
            QCOMPARE(column(saved, u"PRAGMA journal_mode = WAL"_s, false), QStringList{u"wal"_s});
            QVERIFY2(p.maintenance().restore(saved, error), qPrintable(error));
            QCOMPARE(p.live.scalar(u"PRAGMA journal_mode"_s).toString(), u"delete"_s);
            QCOMPARE(column(p.file(), u"PRAGMA journal_mode"_s), QStringList{u"delete"_s});
        }

        OtherDesk desk;
        QVERIFY(desk.start(p.appDir, 100000, 40));
        QStringList refusals;
        for (int round = 0; round < 12; ++round) {
            QVERIFY2(desk.waitForStored(1), qPrintable(desk.errors()));
            DatabaseMaintenance m = p.maintenance();
            if (!m.compact(error)) {
                QVERIFY2(error.contains(u"改动"_s), qPrintable(error));
                refusals << error;
            }
            QVERIFY2(m.reopen(error), qPrintable(error));
        }
        QVERIFY2(desk.waitForStored(1), qPrintable(desk.errors()));
        desk.stop();

        QCOMPARE(column(p.file(), u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
        const QStringList whole = column(
            p.file(),
            u"SELECT 发票号码 FROM TaxZly WHERE 备注 = '另一台' GROUP BY 发票号码 HAVING COUNT(*) = 3"_s);
        QStringList lost;
        for (int n : std::as_const(desk.stored))
            if (!whole.contains(u"%1"_s.arg(n, 8, 10, QChar(u'0'))))
                lost << QString::number(n);
        QVERIFY2(lost.isEmpty(),
                 qPrintable(u"%1 of %2 stored invoices lost (%3 compactions refused, %4 saves failed): %5"_s
                                .arg(lost.size())
                                .arg(desk.stored.size())
                                .arg(refusals.size())
                                .arg(desk.failed.size())
                                .arg(lost.mid(0, 10).join(u' '))));
    }

    // Whatever journal mode a file was left in, the program's connection and a compaction put it back into
    // the rollback-journal mode, in which every commit changes the file's change counter.
    void rollbackJournalKept_data() {
        QTest::addColumn<bool>("compact");
        QTest::newRow("the program opens it") << false;
        QTest::newRow("it is compacted") << true;
    }
    void rollbackJournalKept() {
        QFETCH(bool, compact);
        ProgramDir p;
        QVERIFY(p.open());
        p.storeInvoices(50);
        p.live.run(u"DELETE FROM TaxZly WHERE ID > ?"_s, {30});
        p.live.close();
        QCOMPARE(column(p.file(), u"PRAGMA journal_mode = WAL"_s, false), QStringList{u"wal"_s});
        QString error;
        if (compact) {
            Database none;
            DatabaseMaintenance m(none, Connection, p.appDir);
            QVERIFY2(m.compact(error), qPrintable(error));
        } else {
            QVERIFY2(p.live.open(Connection, p.appDir, error), qPrintable(error));
            QCOMPARE(p.live.scalar(u"PRAGMA journal_mode"_s).toString(), u"delete"_s);
            ProgramDir::storeInvoice(p.live, 90);
            QVERIFY(!QFileInfo::exists(p.file() + u"-wal"_s));
            p.live.close();
        }
        QCOMPARE(column(p.file(), u"PRAGMA journal_mode"_s), QStringList{u"delete"_s});
        QCOMPARE(column(p.file(), u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
        QCOMPARE(p.strayFiles(), QStringList());
    }

    void compactFailureLeavesOriginal_data() {
        QTest::addColumn<QByteArray>("content"); // null: no database file
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("not a database") << QByteArray("garbage, not a database\n").repeated(100);
        QTest::newRow("not our tables") << QByteArray("sqlite");
    }
    void compactFailureLeavesOriginal() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"data"_s));
        const QString file = dir.filePath(u"data/BKdata.mdb"_s);
        if (content == "sqlite") {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(u"CREATE TABLE Other (x)"_s));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"other"_s);
        } else if (!content.isNull()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QByteArray before = digest(file);
        Database live;
        DatabaseMaintenance m(live, Connection, dir.path());
        QString error;
        QVERIFY(!m.compact(error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(digest(file), before);
        QCOMPARE(QFileInfo::exists(file), !content.isNull());
        QStringList left = QDir(dir.filePath(u"data"_s)).entryList(QDir::Files);
        left.removeAll(u"BKdata.mdb"_s);
        QCOMPARE(left, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
