// taxinvoice-tool backup, restore and compact, run as a script runs them.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "data/Database.h"
#include "data/Schema.h"
#include "support/TestDb.h"

using namespace Qt::StringLiterals;

namespace {
struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run tool(const QStringList& args) {
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + u"/taxinvoice-tool"_s, args);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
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
};

QTEST_GUILESS_MAIN(TestBackupTool)
#include "tst_backuptool.moc"
