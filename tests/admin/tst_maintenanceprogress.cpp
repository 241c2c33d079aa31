// Progress and cancelling of backup, restore and compaction, on real SQLite files: a cancelled operation
// leaves the database, the backup file and the directories exactly as they were, wherever it is cancelled.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "admin/DatabaseMaintenance.h"
#include "data/Database.h"
#include "storage/Schema.h"
#include "support/TestDb.h"

using namespace Qt::StringLiterals;

namespace {

const QString Connection = u"Provider=SQLite;Data Source=data/BKdata.mdb"_s;

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A program directory with data/BKdata.mdb holding invoices, the program's connection open on it, and a
// database file to restore from with other invoices.
struct ProgramDir {
    QTemporaryDir dir;
    QString appDir;
    Database live;

    bool open(int invoices) {
        appDir = dir.path() + u'/';
        QString error;
        if (!Schema::createSQLiteFile(file(), TestDb::AdminName, TestDb::AdminPassword, error) ||
            !Schema::createSQLiteFile(restoreSource(), TestDb::AdminName, TestDb::AdminPassword, error) ||
            !live.open(Connection, appDir, error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        store(live, invoices);
        Database other;
        if (!other.open(u"Provider=SQLite;Data Source=%1"_s.arg(restoreSource()), appDir, error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        store(other, 3);
        return true;
    }
    // Invoices 1 to count, three rows each with a long remark, so that the file has many pages.
    static void store(Database& db, int count) {
        DbTransaction transaction(db);
        for (int n = 1; n <= count; ++n)
            for (int line = 0; line < 3; ++line)
                db.run(u"INSERT INTO TaxZly (ID, 发票号码, 租赁项目, 备注) VALUES (?, ?, ?, ?)"_s,
                       {n * 3 + line, u"%1"_s.arg(n, 8, 10, QChar(u'0')), u"项目%1"_s.arg(line),
                        QString(300, u'填')});
        transaction.commit();
    }
    QString file() const { return dir.filePath(u"data/BKdata.mdb"_s); }
    QString restoreSource() const { return dir.filePath(u"source.mdb"_s); }
    QString backupFile() const { return dir.filePath(u"backups/copy.mdb"_s); }
    qint64 rows() { return live.scalar(u"SELECT COUNT(*) FROM TaxZly"_s).toLongLong(); }
    // Every file under the directory with its digest: what a cancelled operation must leave as it was.
    QMap<QString, QByteArray> files() const {
        QMap<QString, QByteArray> all;
        for (const QString& sub : {u"data"_s, u"backups"_s, QString()})
            for (const QString& name : QDir(dir.filePath(sub)).entryList(QDir::Files | QDir::Hidden))
                all.insert(sub + u'/' + name, digest(QDir(dir.filePath(sub)).filePath(name)));
        return all;
    }
};

enum class Operation { Backup, Restore, Compact };

bool run(Operation operation, DatabaseMaintenance& maintenance, ProgramDir& p, QString& error) {
    switch (operation) {
    case Operation::Backup:
        return maintenance.backup(p.backupFile(), error);
    case Operation::Restore:
        return maintenance.restore(p.restoreSource(), error);
    case Operation::Compact:
        return maintenance.compact(error);
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestMaintenanceProgress : public QObject {
    Q_OBJECT

    static void addOperationRows() {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("backup") << Operation::Backup;
        QTest::newRow("restore") << Operation::Restore;
        QTest::newRow("compact") << Operation::Compact;
    }

private slots:
    // Uncancelled, progress climbs from its start to its end without going back, and the work is done.
    void progressClimbs_data() { addOperationRows(); }
    void progressClimbs() {
        QFETCH(Operation, operation);
        ProgramDir p;
        QVERIFY(p.open(300));
        QVERIFY(QDir().mkpath(p.dir.filePath(u"backups"_s)));
        DatabaseMaintenance maintenance(p.live, Connection, p.appDir);
        maintenance.setPagesPerStep(8);
        QList<int> seen;
        maintenance.setProgress([&](int percent) {
            seen << percent;
            return true;
        });
        QString error;
        QVERIFY2(run(operation, maintenance, p, error), qPrintable(error));
        QVERIFY(!maintenance.cancelled());
        QVERIFY(maintenance.reopen(error));
        QVERIFY(seen.size() >= 10);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(seen.first() >= 0 && seen.last() <= 100);
        QVERIFY(seen.last() >= 90);
        // Every stage reports: the copy in (restore) or the compacted copy (compact), the copy of the
        // previous content (restore), the writing over the database.
        auto reportsWithin = [&](int from, int to) {
            return std::any_of(seen.begin(), seen.end(),
                               [&](int percent) { return percent >= from && percent < to; });
        };
        if (operation == Operation::Restore)
            QVERIFY(reportsWithin(0, 40) && reportsWithin(40, 60) && reportsWithin(60, 101));
        if (operation == Operation::Compact)
            QVERIFY(reportsWithin(0, 50) && reportsWithin(50, 101));
        QCOMPARE(p.rows(), operation == Operation::Restore ? 9 : 900);
        if (operation == Operation::Backup)
            QVERIFY(DatabaseMaintenance::checkDatabase(p.backupFile(), error));
    }

    // Cancelled at any report (the first, one in the middle of each stage, the last), nothing has changed.
    void cancelledLeavesEverythingAsItWas_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>(
            "cancelFrom"); // cancel at the first report of at least this percent; -1: the last
        QTest::addColumn<bool>("backupExists");
        for (const auto& [name, operation] : {std::pair{"backup", Operation::Backup},
                                              {"restore", Operation::Restore},
                                              {"compact", Operation::Compact}})
            for (const int from : {0, 30, 50, 70, -1})
                QTest::addRow("%s at %d", name, from) << operation << from << (from == 30);
    }
    void cancelledLeavesEverythingAsItWas() {
        QFETCH(Operation, operation);
        QFETCH(int, cancelFrom);
        QFETCH(bool, backupExists);
        ProgramDir p;
        QVERIFY(p.open(300));
        QVERIFY(QDir().mkpath(p.dir.filePath(u"backups"_s)));
        if (backupExists) {
            QFile old(p.backupFile());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older backup");
        }
        QString error;
        // A whole run on a copy of the directory tells which report is the last.
        int reports = 0;
        {
            ProgramDir twin;
            QVERIFY(twin.open(300));
            QVERIFY(QDir().mkpath(twin.dir.filePath(u"backups"_s)));
            DatabaseMaintenance maintenance(twin.live, Connection, twin.appDir);
            maintenance.setPagesPerStep(8);
            maintenance.setProgress([&](int) { return ++reports > 0; });
            QVERIFY2(run(operation, maintenance, twin, error), qPrintable(error));
        }

        const QMap<QString, QByteArray> before = p.files();
        DatabaseMaintenance maintenance(p.live, Connection, p.appDir);
        maintenance.setPagesPerStep(8);
        int seen = 0;
        maintenance.setProgress([&](int percent) {
            ++seen;
            return cancelFrom < 0 ? seen < reports : percent < cancelFrom;
        });
        QVERIFY(!run(operation, maintenance, p, error));
        QVERIFY(maintenance.cancelled());
        QVERIFY2(error.contains(u"取消"_s), qPrintable(error));
        QVERIFY(maintenance.reopen(error));
        QCOMPARE(p.files(), before);
        QCOMPARE(p.rows(), 900);
        QVERIFY(DatabaseMaintenance::checkDatabase(p.file(), error));
        // And the same operation, not cancelled, then works.
        maintenance.setProgress({});
        QVERIFY2(run(operation, maintenance, p, error), qPrintable(error));
        QVERIFY(!maintenance.cancelled());
    }
};

QTEST_GUILESS_MAIN(TestMaintenanceProgress)
#include "tst_maintenanceprogress.moc"
