// taxinvoice-tool backup, restore and compact, run as a script runs them.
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

#include "data/Database.h"
#include "storage/Schema.h"
#include "support/TestDb.h"
#include "support/ToolRunner.h"

using namespace Qt::StringLiterals;

namespace {
using Run = ToolRunner::Result;

Run tool(const QStringList& args) {
    return ToolRunner::run(args);
}

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// One connection of the test's own on an SQLite file, removed when it goes.
class Connection {
public:
    explicit Connection(const QString& path) : name_(u"test-%1"_s.arg(quintptr(this))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name_);
        db.setDatabaseName(path);
        db.open();
    }
    ~Connection() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    // Runs sql; the first column of its rows, or one line with the error.
    QStringList run(const QString& sql) {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        QStringList values;
        if (!query.exec(sql))
            return {u"error: "_s + query.lastError().text()};
        while (query.next())
            values << query.value(0).toString();
        return values;
    }

private:
    QString name_;
};

// A program directory with data/BKdata.mdb holding invoices 1 to count (three rows each).
bool makeProgramDir(const QTemporaryDir& dir, int count) {
    QString error;
    if (!Schema::createSQLiteFile(dir.filePath(u"data/BKdata.mdb"_s), TestDb::AdminName,
                                  TestDb::AdminPassword, error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    Connection db(dir.filePath(u"data/BKdata.mdb"_s));
    db.run(u"BEGIN"_s);
    for (int n = 1; n <= count; ++n)
        for (int line = 0; line < 3; ++line)
            db.run(u"INSERT INTO TaxZly (ID, 发票号码, 备注) VALUES (%1, '%2', '%3')"_s.arg(n * 3 + line)
                       .arg(n, 8, 10, QChar(u'0'))
                       .arg(QString(200, u'原')));
    return db.run(u"COMMIT"_s).isEmpty();
}

// Waits until a file matching filter and not in known appears in dir; returns its name (empty when none
// appears within a minute).
QString awaitNewFile(const QString& dir, const QString& filter, const QStringList& known) {
    for (int waited = 0; waited < 60000; waited += 10) {
        for (const QString& name : QDir(dir).entryList({filter}, QDir::Files))
            if (!known.contains(name) && !name.endsWith(u"-journal"_s))
                return name;
        QThread::msleep(10);
    }
    return {};
}
} // namespace

class TestBackupTool : public QObject {
    Q_OBJECT
private slots:
    void commands() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"data/BKdata.mdb"_s);
        QString error;
        QVERIFY2(Schema::createSQLiteFile(file, TestDb::AdminName, TestDb::AdminPassword, error),
                 qPrintable(error));
        const QStringList where{u"--dir"_s, dir.path()};
        const QString copy = dir.filePath(u"nightly.mdb"_s);

        Run run = tool(QStringList{u"backup"_s, copy} + where);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(u"备份成功"_s));
        QVERIFY(QFileInfo::exists(copy)); // the name as given: no ".MDB" appended here

        // An existing backup is replaced only when asked to.
        run = tool(QStringList{u"backup"_s, copy} + where);
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(u"--force"_s));
        run = tool(QStringList{u"backup"_s, copy, u"--force"_s} + where);
        QVERIFY2(run.code == 0, qPrintable(run.err));

        // Restore refuses a file that is no database and changes nothing.
        const QString junk = dir.filePath(u"junk"_s);
        QFile junkFile(junk);
        QVERIFY(junkFile.open(QIODevice::WriteOnly));
        junkFile.write("junk");
        junkFile.close();
        const QByteArray before = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        run = tool(QStringList{u"restore"_s, junk} + where);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(u"恢复失败"_s) && run.err.contains(u"junk"_s), qPrintable(run.err));
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
        after.close();

        run = tool(QStringList{u"restore"_s, copy} + where);
        QVERIFY2(run.code == 0, qPrintable(run.err));

        run = tool(QStringList{u"compact"_s} + where);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(u"数据库压缩后大小:"_s));

        // Failures and wrong use.
        QTemporaryDir empty;
        run = tool({u"compact"_s, u"--dir"_s, empty.path()});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(u"数据库压缩失败"_s));
        run = tool({u"backup"_s});
        QCOMPARE(run.code, 2);
        QVERIFY(run.err.contains(u"usage"_s));
        run = tool({u"compact"_s, u"--bogus"_s});
        QCOMPARE(run.code, 2);
    }

    // A desk that crashed while committing leaves its journal beside the database: the backup rolls it back
    // and copies the database as it was before that commit, instead of failing on it.
    void backupAfterCrash() {
        QTemporaryDir crashed, work;
        QVERIFY(makeProgramDir(work, 40));
        const QString file = work.filePath(u"data/BKdata.mdb"_s);
        QVERIFY(QDir().mkpath(crashed.filePath(u"data"_s)));
        const QString left = crashed.filePath(u"data/BKdata.mdb"_s);
        {
            // The state on disk in the middle of a commit, kept as a crash would leave it.
            Connection writer(file);
            writer.run(u"PRAGMA cache_size = 2"_s);
            writer.run(u"BEGIN"_s);
            QCOMPARE(writer.run(u"UPDATE TaxZly SET 备注 = '半途'"_s), QStringList());
            QVERIFY(QFileInfo::exists(file + u"-journal"_s));
            QVERIFY(QFile::copy(file, left));
            QVERIFY(QFile::copy(file + u"-journal"_s, left + u"-journal"_s));
            writer.run(u"ROLLBACK"_s);
        }
        const QString copy = crashed.filePath(u"copy.mdb"_s);
        const Run run = tool({u"backup"_s, copy, u"--dir"_s, crashed.path()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        Connection backup(copy);
        QCOMPARE(backup.run(u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
        QCOMPARE(backup.run(u"SELECT COUNT(*) FROM TaxZly WHERE 备注 = '半途'"_s), QStringList{u"0"_s});
        QCOMPARE(backup.run(u"SELECT COUNT(*) FROM TaxZly"_s), QStringList{u"120"_s});
    }

    // Each run of backup, restore and compaction removes the temporary files that killed runs of the same
    // operation left behind, never the file of a run still going on. Here the first run is held up by a
    // lock on the database after it has made its temporary file, and a second run of the same operation
    // starts meanwhile.
    void staleTemporaryFiles_data() {
        QTest::addColumn<QStringList>("command"); // "DIR/" stands for the program's directory
        QTest::addColumn<QString>("where");  // where the temporary files are, under the program's directory
        QTest::addColumn<QString>("filter"); // the operation's temporary files
        QTest::addColumn<QStringList>("stale");
        QTest::newRow("backup") << QStringList{u"backup"_s, u"DIR/nightly.mdb"_s, u"--force"_s} << u""_s
                                << u"nightly.mdb.part-*"_s
                                << QStringList{u"nightly.mdb.part-Ab12Cd"_s,
                                               u"nightly.mdb.part-Ab12Cd-journal"_s};
        QTest::newRow("restore") << QStringList{u"restore"_s, u"DIR/saved.mdb"_s} << u"data"_s
                                 << u"BKdata-restore-*"_s
                                 << QStringList{u"BKdata-restore-Ab12Cd.mdb"_s,
                                                u"BKdata-previous-Xy34Zw.mdb"_s,
                                                u"BKdata-previous-Xy34Zw.mdb-journal"_s};
        QTest::newRow("compact") << QStringList{u"compact"_s} << u"data"_s << u"temp-*.mdb"_s
                                 << QStringList{u"temp-Ab12Cd.mdb"_s, u"temp-Ab12Cd.mdb-journal"_s};
    }
    void staleTemporaryFiles() {
        QFETCH(QStringList, command);
        QFETCH(QString, where);
        QFETCH(QString, filter);
        QFETCH(QStringList, stale);
        QTemporaryDir dir;
        QVERIFY(makeProgramDir(dir, 20));
        const QString file = dir.filePath(u"data/BKdata.mdb"_s);
        QCOMPARE(tool({u"backup"_s, dir.filePath(u"saved.mdb"_s), u"--dir"_s, dir.path()}).code, 0);
        const QString scratch = QDir(dir.path()).filePath(where);
        for (const QString& name : std::as_const(stale)) {
            QFile f(QDir(scratch).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, 'x'));
        }
        for (QString& arg : command)
            arg.replace(u"DIR/"_s, dir.path() + u'/');
        command << u"--dir"_s << dir.path();

        auto lock = std::make_unique<Connection>(file);
        QCOMPARE(lock->run(u"BEGIN EXCLUSIVE"_s), QStringList());
        QProcess first, second;
        ToolRunner::start(first, command);
        const QString firstFile = awaitNewFile(scratch, filter, stale);
        QVERIFY2(!firstFile.isEmpty(), "the first run made no temporary file");
        ToolRunner::start(second, command);
        const QString secondFile = awaitNewFile(scratch, filter, stale + QStringList{firstFile});
        QVERIFY2(!secondFile.isEmpty(), "the second run made no temporary file");

        // The second run has begun its own work: the stale files are gone, the first run's is not.
        const QStringList present = QDir(scratch).entryList(QDir::Files);
        for (const QString& name : std::as_const(stale))
            QVERIFY2(!present.contains(name), qPrintable(name));
        QVERIFY(present.contains(firstFile));

        lock.reset();
        for (QProcess* process : {&first, &second}) {
            const Run run = ToolRunner::finish(*process, 120000);
            QVERIFY(run.code >= 0);
            QVERIFY2(run.code == 0 || run.err.contains(u"改动"_s), qPrintable(run.err));
        }
        QCOMPARE(QDir(scratch).entryList({filter, u"BKdata-*"_s, u"*-journal"_s}, QDir::Files),
                 QStringList());
        Connection check(file);
        QCOMPARE(check.run(u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
        QCOMPARE(check.run(u"SELECT COUNT(*) FROM TaxZly"_s), QStringList{u"60"_s});
    }

    // Restore and compaction work only on the database the program is connected to: with Config.Ini naming
    // another database they refuse and change nothing. A backup is still made.
    void otherConnectionRefused_data() {
        QTest::addColumn<QString>("connection");
        QTest::newRow("server") << u"Provider=PostgreSQL;Data Source=127.0.0.1;Port=5432;Initial Catalog=tax;"
                                   u"User ID=tax;Password=secret"_s;
        QTest::newRow("another file") << u"Provider=SQLite;Data Source=data/other.mdb"_s;
    }
    void otherConnectionRefused() {
        QFETCH(QString, connection);
        QTemporaryDir dir;
        QVERIFY(makeProgramDir(dir, 5));
        const QStringList where{u"--dir"_s, dir.path()};
        Run run = tool(QStringList{u"config"_s, u"set"_s, connection} + where);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QString saved = dir.filePath(u"saved.mdb"_s);
        run = tool(QStringList{u"backup"_s, saved} + where);
        QVERIFY2(run.code == 0, qPrintable(run.err));

        const QString file = dir.filePath(u"data/BKdata.mdb"_s);
        const QByteArray before = digest(file);
        run = tool(QStringList{u"restore"_s, saved} + where);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(u"恢复失败"_s) && run.err.contains(u"BKdata.mdb"_s), qPrintable(run.err));
        run = tool(QStringList{u"compact"_s} + where);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(u"数据库压缩失败"_s) && run.err.contains(u"BKdata.mdb"_s),
                 qPrintable(run.err));
        QCOMPARE(digest(file), before);
        QCOMPARE(QDir(dir.filePath(u"data"_s)).entryList(QDir::Files), QStringList{u"BKdata.mdb"_s});
    }

    // Progress goes to standard error on a terminal only: a script's log gets the result alone.
    void progressOnlyOnATerminal() {
        QTemporaryDir dir;
        QVERIFY(makeProgramDir(dir, 2000)); // pages enough for the copies to go in several steps
        const QStringList where{u"--dir"_s, dir.path()};
        const Run piped = tool(QStringList{u"compact"_s} + where);
        QVERIFY2(piped.code == 0, qPrintable(piped.err));
        QStringList errLines = piped.err.split(u'\n', Qt::SkipEmptyParts);
        errLines.removeIf([](const QString& line) { return line.startsWith(u"QStandardPaths:"_s); });
        QCOMPARE(errLines, QStringList());

        // On a terminal (script(1) gives the run one): the progress line, rewritten in place.
        QProcess terminal;
        terminal.start(
            u"script"_s,
            {u"-qec"_s, u"'%1' compact --dir '%2'"_s.arg(ToolRunner::path(), dir.path()), u"/dev/null"_s});
        QVERIFY(terminal.waitForFinished(120000));
        QCOMPARE(terminal.exitCode(), 0);
        const QString shown = QString::fromUtf8(terminal.readAllStandardOutput());
        QVERIFY2(shown.contains(u"\r压缩"_s) && shown.contains(u"%"_s), qPrintable(shown));
        QVERIFY(shown.contains(u"数据库压缩后大小"_s));
    }
};

QTEST_GUILESS_MAIN(TestBackupTool)
#include "tst_backuptool.moc"
