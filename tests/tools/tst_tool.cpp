// taxinvoice-tool on a disk that fills up: every file it writes is either written whole or left as it was,
// and a failed write, to a file or to standard output, is one line on standard error and a non-zero exit.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "data/ConfigFile.h"
#include "data/Database.h"
#include "print/PrintSamples.h"
#include "storage/InvoiceStore.h"
#include "support/TestDb.h"
#include "support/ToolRunner.h"

using namespace Qt::StringLiterals;

namespace {

using Run = ToolRunner::Result;

} // namespace

class TestTool : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QTemporaryDir runtime_; // the companion's runtime folder, so that Qt has nothing to warn about
    QString connection_;
    QString number_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    // Runs the companion; a limit above 0 lets no file it writes grow beyond that many bytes.
    Run tool(const QStringList& args, rlim_t limit = 0, bool fullOutput = false) const {
        QStringList all = args;
        if (args.first() != u"capitals"_s)
            all << u"--dir"_s << dir_.path();
        if (args.first() != u"capitals"_s && args.first() != u"config"_s)
            all << u"--db"_s << connection_;
        ToolRunner::Setup setup;
        setup.environment = {{u"XDG_RUNTIME_DIR"_s, runtime_.path()}};
        setup.fileSizeLimit = limit;
        if (fullOutput)
            setup.outputFile = u"/dev/full"_s;
        return ToolRunner::run(all, setup);
    }

    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QString error;
        connection_ = TestDb::fresh(u"sqlite"_s, dir_.path(), error);
        QVERIFY2(!connection_.isEmpty(), qPrintable(error));
        QVERIFY2(ConfigFile::writeConnectionString(dir_.path(), connection_, error), qPrintable(error));
        Database db;
        QVERIFY2(db.open(connection_, dir_.path() + u'/', error), qPrintable(error));
        const Invoice sample = PrintSamples::invoice(InvoiceKind::ServiceTrade);
        QVERIFY(InvoiceStore::SaveInvoice(db, sample).stored());
        number_ = sample.header.number;
    }

    // The command writes the file named last in its arguments (placeholders: NUMBER, the stored invoice's
    // number; OUT, a file in the test's folder; CONNECTION, the test database); the file either held
    // something before or did not exist.
    void fileOnFullDisk_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("existed");
        QTest::newRow("config set") << QStringList{u"config"_s, u"set"_s, u"CONNECTION"_s} << u"Config.Ini"_s
                                    << true;
        QTest::newRow("library --csv over a file")
            << QStringList{u"library"_s, u"FP04"_s, u"--csv"_s, u"OUT"_s} << u"list.csv"_s << true;
        QTest::newRow("library --csv, new file")
            << QStringList{u"library"_s, u"FP04"_s, u"--csv"_s, u"OUT"_s} << u"new.csv"_s << false;
        for (const QString& suffix : {u"pdf"_s, u"png"_s, u"bmp"_s}) {
            const QString file = u"page."_s + suffix;
            QTest::addRow("render .%s over a file", qPrintable(suffix))
                << QStringList{u"render"_s, u"FP04"_s, u"NUMBER"_s, u"OUT"_s} << file << true;
            QTest::addRow("render .%s, new file", qPrintable(suffix))
                << QStringList{u"render"_s, u"FP04"_s, u"NUMBER"_s, u"OUT"_s} << u"new."_s + suffix << false;
        }
    }
    void fileOnFullDisk() {
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        QFETCH(bool, existed);
        const QString target = path(file);
        for (QString& arg : args) {
            if (arg == u"NUMBER"_s)
                arg = number_;
            else if (arg == u"OUT"_s)
                arg = target;
            else if (arg == u"CONNECTION"_s)
                arg = connection_;
        }
        // First written as it is on a disk with room; then the disk has room for all of it but its last
        // byte, which goes out only when the file is finished.
        QFile::remove(target);
        const Run fine = tool(args);
        QVERIFY2(fine.code == 0, qPrintable(fine.err));
        const qsizetype whole = QFileInfo(target).size();
        QVERIFY(whole > 1);
        if (!existed)
            QVERIFY(QFile::remove(target));
        const QByteArray before = contents(target);
        const QStringList files = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);

        const Run full = tool(args, rlim_t(whole - 1));
        QCOMPARE(full.code, 1);
        QVERIFY2(full.err.count(u'\n') == 1, qPrintable(full.err));
        QVERIFY2(!full.out.contains(target) && !full.out.contains(u"wrote"_s), qPrintable(full.out));
        QCOMPARE(contents(target), before);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), files); // nothing left beside it
    }

    // Standard output that cannot be written (redirected to a full device) is a failure, not a success.
    void fullOutput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("export") << QStringList{u"export"_s, u"FP04"_s, u"NUMBER"_s};
        QTest::newRow("library") << QStringList{u"library"_s, u"FP04"_s};
        QTest::newRow("config show") << QStringList{u"config"_s, u"show"_s};
        QTest::newRow("capitals") << QStringList{u"capitals"_s, u"12.5"_s};
    }
    void fullOutput() {
        QFETCH(QStringList, args);
        args.replaceInStrings(u"NUMBER"_s, number_);
        const Run fine = tool(args);
        QCOMPARE(fine.code, 0);
        QVERIFY(!fine.out.isEmpty());
        const Run full = tool(args, 0, true);
        QVERIFY(full.code != 0);
        QCOMPARE(full.err.count(u'\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestTool)
#include "tst_tool.moc"
