// The paper invoice stock: recorded ranges, the number offered to a new invoice, the question before storing
// a number outside every range, and the report of used numbers and gaps; on SQLite and PostgreSQL.
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include "StorageFixture.h"
#include "data/OwnTables.h"
#include "storage/InvoiceStock.h"
#include "storage/InvoiceStore.h"
#include "support/ToolRunner.h"

using namespace Qt::StringLiterals;
using namespace StorageFixture;

// The database tests each run against a fresh database per provider row. rental and construction
// are looked up once by their codes, and dir_ holds the databases for the test object's life.
class TestStock : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    const Kind& rental = *kindByCode(u"FP01"_s);
    const Kind& construction = *kindByCode(u"FP02"_s);

    // Fetches the calling test's provider column with QFETCH, so it works only inside a
    // data-driven test. On failure it logs the error and returns false, leaving connection
    // untouched.
    bool open(Database& db, QString* connection = nullptr) {
        QFETCH(QString, provider);
        QString error;
        const QString link = TestDb::fresh(provider, dir_.path(), error);
        if (link.isEmpty() || !db.open(link, dir_.path(), error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        if (connection)
            *connection = link;
        return true;
    }
    // Stores the fixture invoice with the given number of filled lines and fails the comparison
    // unless the outcome is exactly Stored.
    void store(Database& db, const Kind& kind, const QString& number, int lines = 2) {
        const auto result = InvoiceStore::SaveInvoice(db, invoice(kind, number, lines));
        QCOMPARE(int(result.outcome), int(InvoiceStore::SaveResult::Outcome::Stored));
    }
    // Records a range as admin. makeRange throws RangeRefused on bad text, and the database-side
    // addRange refuses overlaps, so either refusal reaches the caller as an exception.
    void addRange(Database& db, const Kind& kind, const QString& first, const QString& last) {
        InvoiceStock::addRange(db, InvoiceStock::makeRange(kind, first, last), u"admin"_s);
    }

private slots:
    // Each row gives the typed first and last numbers and the expected "first-last", or empty text
    // when makeRange must refuse. Blanks are trimmed and a shorter first number is zero-padded to
    // the last number's width. Letters, a sign, empty text, a first number above the last and a
    // 19-digit last number are refused.
    void typedRanges_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("range"); // "first-last" as recorded, empty when refused
        QTest::newRow("same width") << u"00000001"_s << u"00000500"_s << u"00000001-00000500"_s;
        QTest::newRow("short first padded") << u"1"_s << u"00000500"_s << u"00000001-00000500"_s;
        QTest::newRow("blanks dropped") << u" 100000001 "_s << u"100000009"_s << u"100000001-100000009"_s;
        QTest::newRow("one number") << u"12345678"_s << u"12345678"_s << u"12345678-12345678"_s;
        QTest::newRow("first after last") << u"00000500"_s << u"00000001"_s << QString();
        QTest::newRow("letters") << u"0000000A"_s << u"00000500"_s << QString();
        QTest::newRow("sign") << u"-1"_s << u"00000500"_s << QString();
        QTest::newRow("empty") << QString() << u"00000500"_s << QString();
        QTest::newRow("19 digits") << u"1"_s << u"1000000000000000000"_s << QString();
    }
    // A refusal passes only where the row expects one, and it must carry a message. A range that
    // is made must match the row's text exactly.
    void typedRanges() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, range);
        try {
            const InvoiceStock::Range made = InvoiceStock::makeRange(rental, first, last);
            QCOMPARE(made.first + u'-' + made.last, range);
        } catch (const InvoiceStock::RangeRefused& refused) {
            QVERIFY2(range.isEmpty(), qPrintable(refused.message));
            QVERIFY(!refused.message.isEmpty());
        }
    }

    void reportAndNextNumber_data() { addProviderRows(); }
    void reportAndNextNumber() {
        Database db;
        QVERIFY(open(db));
        QCOMPARE(InvoiceStock::nextNumber(db, rental), std::nullopt); // nothing recorded: nothing offered
        addRange(db, rental, u"00000001"_s, u"00000010"_s);
        addRange(db, rental, u"00000011"_s, u"00000020"_s);
        addRange(db, construction, u"50000001"_s, u"50000005"_s);
        // Overlapping a recorded range of the kind is refused; another kind's numbers are its own.
        QVERIFY_THROWS_EXCEPTION(InvoiceStock::RangeRefused,
                                 addRange(db, rental, u"00000008"_s, u"00000012"_s));
        // A range holding only 00000020 is refused too, because that number ends the second
        // recorded range.
        QVERIFY_THROWS_EXCEPTION(InvoiceStock::RangeRefused,
                                 addRange(db, rental, u"00000020"_s, u"00000020"_s));
        // The construction kind may record 00000001-00000003 even though the rental kind already
        // covers those numbers.
        addRange(db, construction, u"00000001"_s, u"00000003"_s);
        QCOMPARE(InvoiceStock::ranges(db, rental).size(), size_t(2));

        QCOMPARE(InvoiceStock::nextNumber(db, rental), u"00000001"_s);
        // Invoices of several rows count once; a number of another width and one outside lie in no range.
        for (const QString& number :
             {u"00000001"_s, u"00000002"_s, u"00000005"_s, u"00000006"_s, u"000000003"_s, u"00000030"_s})
            store(db, rental, number, 3);
        store(db, construction, u"00000004"_s); // another kind's table

        // The offer follows the highest number used in a range and ignores its gaps: with 1, 2, 5
        // and 6 used, the offer is 7. The nine-digit 000000003 and the out-of-range 00000030
        // change nothing.
        QCOMPARE(InvoiceStock::nextNumber(db, rental), u"00000007"_s);
        const std::vector<InvoiceStock::RangeReport> report = InvoiceStock::report(db, rental);
        QCOMPARE(report.size(), size_t(2));
        QCOMPARE(report[0].range.first, u"00000001"_s);
        // In range one, used is 4. gapCount counts numbers (3 and 4) while gaps lists runs, so one
        // run text stands for two missing numbers. unused counts the numbers above the highest
        // used one, 7 to 10.
        QCOMPARE(report[0].used, 4);
        QCOMPARE(report[0].gapCount, 2);
        QCOMPARE(report[0].gaps, QStringList{u"00000003-00000004"_s});
        QCOMPARE(report[0].unused, 4);
        QCOMPARE(report[0].voided, std::optional<qint64>(0)); // the archive of voided invoices holds none
        QCOMPARE(report[1].used, 0);
        QCOMPARE(report[1].unused, 10);
        QCOMPARE(report[1].gaps, QStringList());
        // reportTexts keeps this order: kind name, first, last, used, voided, unused, gap count,
        // gaps.
        QCOMPARE(InvoiceStock::reportTexts(report[0]),
                 (QStringList{u"租赁发票"_s, u"00000001"_s, u"00000010"_s, u"4"_s, u"0"_s, u"4"_s, u"2"_s,
                              u"00000003-00000004"_s}));

        // A single skipped number and the first range used to its end: the offer moves to the next range.
        for (const QString& number : {u"00000008"_s, u"00000010"_s})
            store(db, rental, number);
        // Once 10, the range's last number, is used, the offer moves to the second range's first
        // number even though 7 and 9 were skipped.
        QCOMPARE(InvoiceStock::nextNumber(db, rental), u"00000011"_s);
        // Single skipped numbers are listed alone rather than as runs. unused drops to 0 because
        // nothing lies above 10.
        QCOMPARE(InvoiceStock::report(db, rental)[0].gaps,
                 (QStringList{u"00000003-00000004"_s, u"00000007"_s, u"00000009"_s}));
        QCOMPARE(InvoiceStock::report(db, rental)[0].unused, 0);
        // 00000020 ends the second range, so no number is offered afterwards even though 11 to 19
        // were never used.
        store(db, rental, u"00000020"_s);
        QCOMPARE(InvoiceStock::nextNumber(db, rental), std::nullopt); // every range used to its end

        QVERIFY(!InvoiceStock::outsideRecordedRanges(db, rental, u"00000005"_s));
        QVERIFY(!InvoiceStock::outsideRecordedRanges(db, rental, u" 00000012 "_s)); // stored trimmed
        QVERIFY(InvoiceStock::outsideRecordedRanges(db, rental, u"00000021"_s));
        // The nine-digit 000000012 lies outside the ranges, because its width differs from the
        // ranges' eight digits.
        QVERIFY(InvoiceStock::outsideRecordedRanges(db, rental, u"000000012"_s));
        QVERIFY(InvoiceStock::outsideRecordedRanges(db, construction, u"50000006"_s));
        // For FP03, which has no range recorded, 99999999 is not reported as outside.
        QVERIFY(
            !InvoiceStock::outsideRecordedRanges(db, *kindByCode(u"FP03"_s), u"99999999"_s)); // none recorded
    }

    // Once voided invoices are kept, a voided number is counted as voided rather than as a gap, and the offer
    // goes on after it.
    void voidedNumbersCountOnceKept_data() { addProviderRows(); }
    void voidedNumbersCountOnceKept() {
        Database db;
        QVERIFY(open(db));
        addRange(db, rental, u"00000001"_s, u"00000010"_s);
        for (const QString& number : {u"00000001"_s, u"00000002"_s, u"00000005"_s})
            store(db, rental, number);
        QCOMPARE(InvoiceStock::report(db, rental)[0].gaps, QStringList{u"00000003-00000004"_s});
        // The archive as the void keeps it (the columns a void fills in at least).
        db.run(u"CREATE TABLE IF NOT EXISTS VoidedInvoices (kind_code TEXT NOT NULL, invoice_number TEXT NOT "
               u"NULL, "
               u"voided_by TEXT NOT NULL, voided_at TEXT NOT NULL, rows_json TEXT NOT NULL)"_s);
        // Adds an archive row for a kind code and number; only the code and number vary between
        // rows.
        auto voidNumber = [&](const QString& kindCode, const QString& number) {
            db.run(u"INSERT INTO VoidedInvoices (kind_code, invoice_number, voided_by, voided_at, rows_json) "
                   u"VALUES (?, ?, 'admin', '2026-12-13 08:00:00', '[]')"_s,
                   {kindCode, number});
        };
        voidNumber(u"FP01"_s, u"00000003"_s);
        voidNumber(u"FP01"_s, u"00000003"_s); // voided, stored again, voided again: one number
        voidNumber(u"FP02"_s, u"00000004"_s); // another kind's
        voidNumber(u"FP01"_s, u"00000006"_s);
        voidNumber(u"FP01"_s, u"00000005"_s); // voided, then stored again: used
        // Worked through: used is 1, 2 and 5, because 5 is stored again and counts as used despite
        // its void. voided is 3, counted once despite two rows, plus 6; FP02's 4 is not counted.
        // The only gap left is 4, unused is 7 to 10, and the offer resumes at 7 after the voided
        // 6.
        const InvoiceStock::RangeReport line = InvoiceStock::report(db, rental)[0];
        QCOMPARE(line.used, 3);
        QCOMPARE(line.voided, 2);
        QCOMPARE(line.gaps, QStringList{u"00000004"_s});
        QCOMPARE(line.unused, 4);
        QCOMPARE(InvoiceStock::nextNumber(db, rental), u"00000007"_s);
    }

    void olderDatabaseGainsTheTable_data() { addProviderRows(); }
    // Drops the stock table, then closes and reopens the same connection. Opening must create the
    // table again, and a range recorded afterwards must work as on a new database.
    void olderDatabaseGainsTheTable() {
        Database db;
        QString connection;
        QVERIFY(open(db, &connection));
        db.run(u"DROP TABLE InvoiceStock"_s);
        db.close();
        QVERIFY(!db.isOpen());
        QString error;
        QVERIFY2(db.open(connection, dir_.path(), error), qPrintable(error));
        // Table names are compared without case, since providers may report them in a different
        // case.
        QVERIFY(db.connection().tables().contains(u"InvoiceStock"_s, Qt::CaseInsensitive));
        addRange(db, rental, u"00000001"_s, u"00000002"_s);
        QCOMPARE(InvoiceStock::nextNumber(db, rental), u"00000001"_s);
    }

    void companion_data() { addProviderRows(); }
    // Drives the tool's stock commands on the same database. Invoice 10000002 is stored before its
    // range exists and is still counted once the range is added.
    void companion() {
        Database db;
        QString connection;
        QVERIFY(open(db, &connection));
        store(db, rental, u"10000002"_s);
        auto tool = [&](QStringList args) { return ToolRunner::run(args << u"--db"_s << connection); };
        ToolRunner::Result added = tool({u"stock"_s, u"add"_s, u"FP01"_s, u"10000001"_s, u"10000005"_s});
        QVERIFY2(added.code == 0, qPrintable(added.err));
        // A successful add prints the kind code, a tab and the recorded range.
        QCOMPARE(added.out.trimmed(), u"FP01\t10000001-10000005"_s);
        // An overlapping range exits with 1 with a message about the overlap; the FP09 code exits
        // with 2.
        ToolRunner::Result overlap = tool({u"stock"_s, u"add"_s, u"FP01"_s, u"10000005"_s, u"10000009"_s});
        QCOMPARE(overlap.code, 1);
        QVERIFY(overlap.err.contains(u"重叠"_s));
        QCOMPARE(tool({u"stock"_s, u"add"_s, u"FP09"_s, u"1"_s, u"2"_s}).code, 2);

        const ToolRunner::Result shown = tool({u"stock"_s, u"report"_s, u"FP01"_s});
        QVERIFY2(shown.code == 0, qPrintable(shown.err));
        // The report's second line is the data row after the header: used 1, voided 0, unused 3
        // (10000003 to 10000005), one gap, 10000001.
        QCOMPARE(shown.out.split(u'\n', Qt::SkipEmptyParts).value(1),
                 u"租赁发票\t10000001\t10000005\t1\t0\t3\t1\t10000001"_s);

        const QString csv = dir_.filePath(u"stock.csv"_s);
        const ToolRunner::Result written = tool({u"stock"_s, u"report"_s, u"FP01"_s, u"--csv"_s, csv});
        QVERIFY2(written.code == 0, qPrintable(written.err));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // the byte-order mark spreadsheets look for
        // The CSV has the same columns as the printed report, separated by commas, with a header
        // row and CRLF line ends.
        QCOMPARE(QString::fromUtf8(bytes.mid(3)), u"发票种类,起始号码,终止号码,已用,作废,未用,缺号数,缺号\r\n"
                                                  "租赁发票,10000001,10000005,1,0,3,1,10000001\r\n"_s);
    }
};

QTEST_GUILESS_MAIN(TestStock)
#include "tst_stock.moc"
