// Saving, finding and replacing invoices, on a temporary SQLite file and on the PostgreSQL server.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include "StorageFixture.h"
#include "invoice/AmountInCapitals.h"
#include "invoice/InvoiceTotals.h"
#include "storage/HeaderCheck.h"
#include "storage/InvoiceJson.h"
#include "storage/InvoiceStore.h"
#include "support/ToolRunner.h"

using namespace Qt::StringLiterals;
using namespace StorageFixture;
using Outcome = InvoiceStore::SaveResult::Outcome;

// Tests header validation, InvoiceStore's save, find, duplicate check and replace, and the
// taxinvoice-tool import and export, each against a fresh database for every provider TestDb
// lists. Each slot's _data twin supplies a "provider" column, directly or through addProviderRows,
// which OPEN_FRESH fetches to open an empty database in dir_. The tests then check outcomes, IDs,
// row counts and table dumps. dir_ lives as long as the test object, so databases and written JSON
// files share it across slots and data rows. The tool helper runs a separate process against the
// same connection string that the in-process Database uses.
Q_DECLARE_METATYPE(HeaderField)

#define OPEN_FRESH(db)                                                                                       \
    QFETCH(QString, provider);                                                                               \
    QString connection;                                                                                      \
    Database db;                                                                                             \
    QVERIFY(openFresh(provider, db, connection))

class TestStorage : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Runs taxinvoice-tool (built beside the tests) and returns its exit code.
    int tool(const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
        // The exit code is what tests compare: 0 when the tool succeeded, 1 when it refused the
        // input or found nothing. Passing nullptr for out or err skips copying that stream.
        const ToolRunner::Result run = ToolRunner::run(args);
        if (out)
            *out = run.out;
        if (err)
            *err = run.err;
        return run.code;
    }
    // Truncate matters because the same names, such as bad.json, are written again for every data
    // row in the one dir_. The returned path is what the tests expect to see echoed in the tool's
    // error text.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }

    // An FP02 invoice as import reads it, with UNITPRICE in place of its second line's unit price.
    static QByteArray goodImport() {
        // The first line's amount of 20 equals its 2 × 10 and the totals, so the file imports once
        // UNITPRICE is replaced. Callers rewrite "20091126" and "12345" with QByteArray::replace,
        // which hits every occurrence. These strings touch only the number and the customer code,
        // because the date is written "2009-11-26".
        return R"({"kind":"FP02","header":{"发票号码":"20091126","付款单位":"甲","客户名称":"乙","客户编码":"12345",)"
               R"("开票日期":"2009-11-26","工程名称":"楼","工程类别":"土建","施工地点":"上海"},)"
               R"("lines":[{"工程项目":"基础","数量":"2","单价":"10","金额":"20"},{"工程项目":"主体","单价":"UNITPRICE"}],)"
               R"("totals":{"金额合计":"20"}})";
    }

    // The rows of a table in ID order without their IDs: what two databases holding the same invoices share.
    static QStringList dumpWithoutIds(Database& db, const QString& table) {
        // section(u'|', 1) drops the text before the first '|'. With the ID first in each dumped
        // row, "5|a|b" becomes "a|b". That lets rows stored under different IDs in two databases,
        // or before and after a replace, compare equal.
        QStringList rows = dump(db, table);
        for (QString& row : rows)
            row = row.section(u'|', 1);
        return rows;
    }

    // TestDb::fresh reports failure with an empty connection and fills error. Either failure is
    // logged and returns false for QVERIFY. connection is overwritten on each call, so tests that
    // open two databases copy it aside first.
    bool openFresh(const QString& provider, Database& db, QString& connection) {
        QString error;
        connection = TestDb::fresh(provider, dir_.path(), error);
        if (connection.isEmpty() || !db.open(connection, dir_.path(), error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return true;
    }

private slots:
    // The field column is compared only when validation reports a problem. Passing rows therefore
    // carry `none`, an arbitrary HeaderField. The row names record the length rule these rows
    // expect: a Chinese character counts as two bytes, so four of them reach the eight required
    // for a number, and "客户1" is 2 + 2 + 1 = 5 for the code.
    void headerChecks_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<HeaderField>("field");
        QTest::addColumn<QString>("message");
        // The caption is passed to ValidateHeader and reappears inside the party message. The FP05
        // row shows the message is built from whatever caption is given.
        const QString rental = u"承  租 方："_s;
        const auto none = HeaderField::Number;
        QTest::newRow("all valid") << u"12345678"_s << u"甲"_s << u"乙"_s << u"12345"_s << rental << true
                                   << none << QString();
        // With several fields wrong at once, the number is the one reported: "7 digits, all else
        // empty" expects HeaderField::Number.
        QTest::newRow("7 digits, all else empty")
            << u"1234567"_s << u""_s << u""_s << u""_s << rental << false << HeaderField::Number
            << u"发票号码不能小于八位 !   "_s;
        // Blanks and tabs around a value are trimmed before its length is counted, so a
        // seven-digit number stays too short.
        QTest::newRow("7 digits within blanks")
            << u"  1234567\t "_s << u"甲"_s << u"乙"_s << u"12345"_s << rental << false << HeaderField::Number
            << u"发票号码不能小于八位 !   "_s;
        QTest::newRow("4 Chinese characters are 8 bytes")
            << u"发票号码"_s << u"甲"_s << u"乙"_s << u"12345"_s << rental << true << none << QString();
        QTest::newRow("party empty") << u"12345678"_s << u""_s << u"乙"_s << u"1"_s << rental << false
                                     << HeaderField::Party << u"请输入承  租 方： !   "_s;
        QTest::newRow("party blanks only") << u"12345678"_s << u"   "_s << u"乙"_s << u"12345"_s << rental
                                           << false << HeaderField::Party << u"请输入承  租 方： !   "_s;
        QTest::newRow("FP05 caption") << u"12345678"_s << u""_s << u"乙"_s << u"12345"_s << u"可以不填："_s
                                      << false << HeaderField::Party << u"请输入可以不填： !   "_s;
        QTest::newRow("name empty") << u"12345678"_s << u"甲"_s << u"\t"_s << u"123"_s << rental << false
                                    << HeaderField::CustomerName << u"请输入客户名称 !   "_s;
        QTest::newRow("code of 4") << u"12345678"_s << u"甲"_s << u"乙"_s << u"1234"_s << rental << false
                                   << HeaderField::CustomerCode << u"客户编码为五位 !   "_s;
        QTest::newRow("code of 6") << u"12345678"_s << u"甲"_s << u"乙"_s << u"123456"_s << rental << false
                                   << HeaderField::CustomerCode << u"客户编码为五位 !   "_s;
        QTest::newRow("code of 5 within blanks")
            << u"12345678"_s << u"甲"_s << u"乙"_s << u" 12345 "_s << rental << true << none << QString();
        QTest::newRow("code of 3 characters, 5 bytes")
            << u"12345678"_s << u"甲"_s << u"乙"_s << u"客户1"_s << rental << true << none << QString();
        QTest::newRow("code of 3 Chinese characters")
            << u"12345678"_s << u"甲"_s << u"乙"_s << u"客户编"_s << rental << false
            << HeaderField::CustomerCode << u"客户编码为五位 !   "_s;
        // Control characters inside the number are refused with their own message. Those around it
        // are trimmed away, as the row after the three below shows.
        const QString control = u"发票号码不能含有控制字符 !   "_s;
        QTest::newRow("NUL inside the number")
            << (u"9000"_s + QChar(0) + u"0001"_s) << u"甲"_s << u"乙"_s << u"12345"_s << rental << false
            << HeaderField::Number << control;
        QTest::newRow("escape inside the number")
            << (u"9000"_s + QChar(0x1B) + u"0001"_s) << u"甲"_s << u"乙"_s << u"12345"_s << rental << false
            << HeaderField::Number << control;
        QTest::newRow("DEL inside the number")
            << (u"90000001"_s + QChar(0x7F) + u"2"_s) << u"甲"_s << u"乙"_s << u"12345"_s << rental << false
            << HeaderField::Number << control;
        QTest::newRow("control characters around the number are trimmed")
            << u"\t90000001\r\n"_s << u"甲"_s << u"乙"_s << u"12345"_s << rental << true << none << QString();
        // U+3000 is neither trimmed nor refused. It counts toward the length, so seven digits plus
        // a full-width blank pass.
        QTest::newRow("full-width blank counts")
            << u"1234567\u3000"_s << u"甲"_s << u"乙"_s << u"12345"_s << rental << true << none << QString();
    }
    void headerChecks() {
        QFETCH(QString, number);
        QFETCH(QString, party);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, caption);
        QFETCH(bool, passes);
        QFETCH(HeaderField, field);
        QFETCH(QString, message);
        // The header's date is left default-constructed; none of these rows check it.
        const auto problem = ValidateHeader(InvoiceHeader{number, party, name, code, {}}, caption);
        QCOMPARE(!problem.has_value(), passes);
        if (problem) {
            QCOMPARE(problem->field, field);
            QCOMPARE(problem->message, message);
        }
    }

    // Every kind: a full invoice is stored as one row per line with consecutive IDs from 1, every row
    // carrying the header and the invoice-level columns, and reads back cell for cell.
    void roundTripEveryKind_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("code");
        for (const QString& provider : TestDb::providers())
            for (const Kind& kind : kinds())
                QTest::newRow(qPrintable(provider + u' ' + kind.code)) << provider << kind.code;
    }
    // The fixture's invoice() fills every line of the form. The expectations here assume its
    // values: each line's amount is 1250 and the invoice total is 3750.5.
    void roundTripEveryKind() {
        OPEN_FRESH(db);
        QFETCH(QString, code);
        const Kind& kind = *kindByCode(code);
        const Invoice stored = invoice(kind, u"20091126"_s, kind.lineCount());
        const auto result = InvoiceStore::SaveInvoice(db, stored);
        QCOMPARE(result.outcome, Outcome::Stored);
        const int lines = kind.lineCount();
        QList<int> ids;
        // IDs 1..lines are expected only because the table is fresh. The save numbers its rows
        // consecutively from the table's next ID.
        for (int i = 1; i <= lines; ++i)
            ids << i;
        QCOMPARE(result.ids, ids);
        // Every stored row must carry the number, the customer code and the invoice total, not
        // just the first one.
        QCOMPARE(count(db, kind.table, u"WHERE 发票号码 = ? AND 客户编码 = ? AND 金额合计 = 3750.5"_s,
                       {stored.header.number, stored.header.customerCode}),
                 lines);
        QCOMPARE(count(db, kind.table, u"WHERE 金额 = 1250"_s), lines); // 1250.00 is the value 1250

        const std::optional<Invoice> loaded = InvoiceStore::LoadInvoice(db, kind, stored.header.number);
        QVERIFY(loaded);
        QCOMPARE(loaded->kind, kind.id);
        QCOMPARE(static_cast<int>(loaded->lines.size()), lines);
        QCOMPARE(loaded->header.number, stored.header.number);
        // Kinds that do not store the party read it back as an empty string.
        QCOMPARE(loaded->header.party, kind.storesParty() ? stored.header.party : QString());
        QCOMPARE(loaded->header.customerName, stored.header.customerName);
        QCOMPARE(loaded->header.customerCode, stored.header.customerCode);
        QCOMPARE(loaded->header.date, stored.header.date);
        // Invoice-level (Cell) values are compared once and line (LineCell) values per line.
        // readBack gives the text the database is expected to return for the typed text, since,
        // for example, 1250.00 comes back as 1250.
        for (const Column& column : kind.columns) {
            if (column.source == Column::Source::Cell)
                QCOMPARE(loaded->value(column.name), readBack(column, stored.value(column.name)));
            if (column.source == Column::Source::LineCell)
                for (int i = 0; i < lines; ++i)
                    QCOMPARE(loaded->lineValue(i, column.name),
                             readBack(column, stored.lineValue(i, column.name)));
        }
        QCOMPARE(loaded->total, u"3750.5"_s);
    }

    void rentalLinesThreeAndFive_data() { addProviderRows(); }
    // Three lines are typed with the middle one cleared. Only two rows are stored, with IDs 1 and
    // 2, so an empty line leaves no row and no gap in the IDs.
    void rentalLinesThreeAndFive() {
        OPEN_FRESH(db);
        const Kind& kind = *kindByCode(u"FP01"_s);
        Invoice typed = invoice(kind, u"30000001"_s, 3);
        typed.lines[1].clear();
        typed.lines[2] = {{u"租赁项目"_s, u"第三行"_s}};
        const auto result = InvoiceStore::SaveInvoice(db, typed);
        QCOMPARE(result.outcome, Outcome::Stored);
        QCOMPARE(result.ids, (QList<int>{1, 2}));
        // The columns are read by position: 1 is the item, 2 the number, 3 the total and 4 the
        // amount in capitals. Each stored row must carry the same invoice-level values.
        QSqlQuery rows =
            db.run(u"SELECT ID, 租赁项目, 发票号码, 金额合计, 金额大写 FROM TaxZly ORDER BY ID"_s);
        QStringList items;
        while (rows.next()) {
            items << rows.value(1).toString();
            QCOMPARE(rows.value(2).toString(), u"30000001"_s);
            // The total is read as a double and formatted through Money, so the comparison does
            // not depend on how each provider prints a numeric column.
            QCOMPARE(Money::fromDouble(rows.value(3).toDouble())->toText(), u"3750.5"_s);
            QCOMPARE(rows.value(4).toString(), u"金额大写值"_s);
        }
        QCOMPARE(items, (QStringList{u"租赁项目-1"_s, u"第三行"_s}));

        // Read back: two lines, the second with nothing but its item.
        const std::optional<Invoice> loaded = InvoiceStore::LoadInvoice(db, kind, u"30000001"_s);
        QVERIFY(loaded);
        QCOMPARE(loaded->lines.size(), size_t(2));
        QCOMPARE(loaded->lineValue(0, u"租赁项目"_s), u"租赁项目-1"_s);
        QCOMPARE(loaded->lineValue(1, u"租赁项目"_s), u"第三行"_s);
        QCOMPARE(loaded->lineValue(1, u"金额"_s),
                 QString()); // an amount left unset reads back empty, not as 0
        QCOMPARE(loaded->lineValue(1, u"开始日期"_s),
                 QString()); // a date left unset reads back empty, not as 1899-12-30
        for (const Column& column : kind.columns)
            if (column.source == Column::Source::LineCell && column.name != u"租赁项目"_s)
                QCOMPARE(loaded->lineValue(1, column.name), QString());
    }

    void constructionWithOneLine_data() { addProviderRows(); }
    // One typed line of FP02 yields four rows. The other three carry the header, here 工程名称, but
    // have null line columns.
    void constructionWithOneLine() {
        OPEN_FRESH(db);
        const Kind& kind = *kindByCode(u"FP02"_s);
        QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(kind, u"40000001"_s, 1)).outcome, Outcome::Stored);
        QCOMPARE(count(db, kind.table), 4);
        QCOMPARE(
            count(db, kind.table, u"WHERE 数量 IS NULL AND 工程项目 IS NULL AND 工程名称 = '工程名称值'"_s),
            3);
        const std::optional<Invoice> loaded = InvoiceStore::LoadInvoice(db, kind, u"40000001"_s);
        QVERIFY(loaded);
        QCOMPARE(loaded->lines.size(), size_t(4));
        QCOMPARE(loaded->lineValue(0, u"工程项目"_s), u"工程项目-1"_s);
        // The unfilled lines are stored with null line columns and read back empty.
        for (const int i : {1, 2, 3})
            for (const QString& field : {u"数量"_s, u"单价"_s, u"金额"_s, u"工程项目"_s, u"单位"_s})
                QCOMPARE(loaded->lineValue(i, field), QString());
    }

    // line gives the emptied field's line, and -1 marks an invoice-level field. message is the
    // kind's text for an invoice that has nothing to store.
    void nothingToStore_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("emptied"); // a field
        QTest::addColumn<int>("line");        // its line; -1 for an invoice-level field
        QTest::addColumn<QString>("message");
        for (const QString& p : TestDb::providers()) {
            QTest::newRow(qPrintable(p + u" rental without lines"_s))
                << p << u"FP01"_s << 0 << u"租赁项目"_s << 0 << u"数据只能填写三行!!"_s;
            // Construction keeps all four lines, yet clearing the invoice-level site alone makes
            // it nothing to store.
            QTest::newRow(qPrintable(p + u" construction without site"_s))
                << p << u"FP02"_s << 4 << u"施工地点"_s << -1 << u"数据只能填写四行!!"_s;
            QTest::newRow(qPrintable(p + u" real estate without seller"_s))
                << p << u"FP03"_s << 3 << u"卖方名称"_s << -1 << u"数据只能填写三行!!"_s;
            // Intangible with one line: clearing that line's contract number empties the only
            // line.
            QTest::newRow(qPrintable(p + u" intangible without contract number"_s))
                << p << u"FP05"_s << 1 << u"合同号"_s << 0 << u"数据只能填写三行!!"_s;
        }
    }
    // Each case must store no row. The blank-value check follows only when there is a line to
    // carry the blank.
    void nothingToStore() {
        OPEN_FRESH(db);
        QFETCH(QString, code);
        QFETCH(int, lines);
        QFETCH(QString, emptied);
        QFETCH(int, line);
        QFETCH(QString, message);
        const Kind& kind = *kindByCode(code);
        Invoice typed = invoice(kind, u"50000001"_s, lines);
        setField(typed, emptied, line, QString());
        QCOMPARE(InvoiceStore::SaveInvoice(db, typed).outcome, Outcome::NothingToStore);
        // The message comes from storageFacts for the kind, not from the save result.
        QCOMPARE(InvoiceStore::storageFacts(kind.id).emptyInvoiceMessage, message);
        QCOMPARE(count(db, kind.table), 0);
        // A value of blanks is not empty.
        setField(typed, emptied, line, u" "_s);
        // A single blank is not empty, so the same invoice now stores.
        if (lines > 0)
            QCOMPARE(InvoiceStore::SaveInvoice(db, typed).outcome, Outcome::Stored);
    }

    // A value that does not convert, or a row the database refuses, stops the save; the lines before it
    // are not stored either.
    void failedSaveStoresNothing_data() {
        // column is the column the save result names. line is compared only for conversion
        // failures. refusedByDatabase marks the row whose failure comes from the database, which
        // is why its column is empty.
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("line"); // -1: an invoice-level field
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("refusedByDatabase");
        for (const QString& p : TestDb::providers()) {
            QTest::newRow(qPrintable(p + u" 12.5 as unit price"_s))
                << p << u"FP02"_s << u"单价"_s << 1 << u"12.5"_s << u"单价"_s << false;
            QTest::newRow(qPrintable(p + u" amount not a number"_s))
                << p << u"FP04"_s << u"金额"_s << 1 << u"12元"_s << u"金额"_s << false;
            QTest::newRow(qPrintable(p + u" end date not a date"_s))
                << p << u"FP01"_s << u"停止日期"_s << 2 << u"2009-13-40"_s << u"停止日期"_s << false;
            QTest::newRow(qPrintable(p + u" total not a number"_s))
                << p << u"FP03"_s << u"金额合计"_s << -1 << u"abc"_s << u"金额合计"_s << false;
            // 12345678901.23 parses as money but exceeds what the money columns hold. Both this
            // row and the 10^13 row expect an error that mentions 999,999,999.99.
            QTest::newRow(qPrintable(p + u" amount beyond the money columns"_s))
                << p << u"FP04"_s << u"金额"_s << 1 << u"12345678901.23"_s << u"金额"_s << false;
            QTest::newRow(qPrintable(p + u" amount of 10^13"_s))
                << p << u"FP02"_s << u"金额"_s << 2 << u"10000000000000"_s << u"金额"_s << false;
            QTest::newRow(qPrintable(p + u" total beyond the money columns"_s))
                << p << u"FP01"_s << u"金额合计"_s << -1 << u"1000000000"_s << u"金额合计"_s << false;
            // "boom" goes into the third line's item, and refuseText makes the database refuse it
            // there after two rows were accepted.
            QTest::newRow(qPrintable(p + u" third row refused"_s))
                << p << u"FP01"_s << u"租赁项目"_s << 2 << u"boom"_s << QString() << true;
        }
    }
    // The refusal is installed on the kind's columns[5]. The "third row refused" case fails only
    // if that column is the one that receives "boom".
    void failedSaveStoresNothing() {
        OPEN_FRESH(db);
        QFETCH(QString, code);
        QFETCH(QString, field);
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(QString, column);
        QFETCH(bool, refusedByDatabase);
        const Kind& kind = *kindByCode(code);
        if (refusedByDatabase)
            refuseText(db, kind.table, kind.columns[5].name, text);
        // good keeps the original value, which is written back after the failure.
        const Invoice good = invoice(kind, u"60000001"_s, kind.lineCount());
        Invoice typed = good;
        setField(typed, field, line, text);
        const auto result = InvoiceStore::SaveInvoice(db, typed);
        QCOMPARE(result.outcome, Outcome::Failed);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(result.column, column);
        if (!refusedByDatabase)
            QCOMPARE(result.line, line);
        // The check applies only to money columns and only when the text does parse as money. The
        // error must then name the printable limit.
        if (column.startsWith(u"金额"_s) && Money::parse(text)) // a number the money columns cannot print
            QVERIFY2(result.error.contains(u"999,999,999.99"_s), qPrintable(result.error));
        // No rows at all: the lines before the failing one must not stay behind.
        QCOMPARE(count(db, kind.table), 0);
        // The connection is usable afterwards and the next save starts from ID 1.
        setField(typed, field, line, fieldOf(good, field, line));
        const auto again = InvoiceStore::SaveInvoice(db, typed);
        QCOMPARE(again.outcome, Outcome::Stored);
        QCOMPARE(again.ids.first(), 1);
    }

    // An invoice with more lines than its kind's form has is refused whole, never stored in part.
    void moreLinesThanTheFormIsRefused_data() { addProviderRows(); }
    // FP01 filled to its form's line count plus one copied line. The error must name that count,
    // lineCount() + 1.
    void moreLinesThanTheFormIsRefused() {
        OPEN_FRESH(db);
        const Kind& kind = *kindByCode(u"FP01"_s);
        Invoice typed = invoice(kind, u"65000001"_s, kind.lineCount());
        typed.lines.push_back(typed.lines.front());
        const auto result = InvoiceStore::SaveInvoice(db, typed);
        QCOMPARE(result.outcome, Outcome::Failed);
        QVERIFY2(result.error.contains(QString::number(kind.lineCount() + 1)), qPrintable(result.error));
        QCOMPARE(count(db, kind.table), 0);
    }

    void duplicateRefused_data() { addProviderRows(); }
    // The first save of two lines takes IDs 1 and 2. The repeated save must be Duplicate and leave
    // the dump identical.
    void duplicateRefused() {
        OPEN_FRESH(db);
        const Kind& rental = *kindByCode(u"FP01"_s);
        QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(rental, u"70000001"_s, 2)).outcome, Outcome::Stored);
        QVERIFY(InvoiceStore::IsStored(db, rental, u"70000001"_s));
        QVERIFY(!InvoiceStore::IsStored(db, rental, u"70000002"_s));
        const QStringList before = dump(db, rental.table);
        QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(rental, u"70000001"_s, 2)).outcome,
                 Outcome::Duplicate);
        QCOMPARE(dump(db, rental.table), before);

        // Another desk stores a number a moment before this one saves it.
        Database otherDesk;
        QString error;
        // otherDesk is a second Database on the same connection. A save through it is a write that
        // db never saw, so the duplicate check must read the table rather than anything db
        // remembers.
        QVERIFY2(otherDesk.open(connection, dir_.path(), error), qPrintable(error));
        QCOMPARE(InvoiceStore::SaveInvoice(otherDesk, invoice(rental, u"70000002"_s, 2)).outcome,
                 Outcome::Stored);
        QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(rental, u"70000002"_s, 2)).outcome,
                 Outcome::Duplicate);
        // Two stored invoices of two lines each give 4 rows. The refused duplicates added nothing.
        QCOMPARE(count(db, rental.table), 4);

        // The same number in another kind's table is no duplicate.
        const Kind& service = *kindByCode(u"FP04"_s);
        QVERIFY(!InvoiceStore::IsStored(db, service, u"70000001"_s));
        QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(service, u"70000001"_s, 1)).outcome, Outcome::Stored);
    }

    void findOrdersByIdAndIgnoresExtraRows_data() { addProviderRows(); }
    // The rows are inserted out of ID order with IDs 7, 3, 9 and 5. The load returns three lines
    // from IDs 3, 5 and 7, leaving out 9. The header comes from ID 3, so the party is 单位3 and the
    // total is 3 × 100 = 300.
    void findOrdersByIdAndIgnoresExtraRows() {
        OPEN_FRESH(db);
        const Kind& kind = *kindByCode(u"FP04"_s);
        // Four rows of one number written out of ID order (as two saves of an earlier run could leave them).
        for (const int id : {7, 3, 9, 5})
            db.run(u"INSERT INTO TaxFwhy (ID, 发票号码, 制票单位, 客户名称, 客户编码, 开票日期, 项目, 金额, "
                   u"金额合计) "
                   u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                   {id, u"80000001"_s, u"单位%1"_s.arg(id), u"客户"_s, u"11111"_s, u"2009-12-01 08:00:00"_s,
                    u"项目%1"_s.arg(id), u"%1.25"_s.arg(id), u"%1"_s.arg(id * 100)});
        const std::optional<Invoice> loaded = InvoiceStore::LoadInvoice(db, kind, u"80000001"_s);
        QVERIFY(loaded);
        QCOMPARE(loaded->lines.size(), size_t(3));
        QCOMPARE(loaded->header.party, u"单位3"_s); // the header comes from the first row in ID order
        QCOMPARE(loaded->total, u"300"_s);
        QCOMPARE(loaded->lineValue(0, u"项目"_s), u"项目3"_s);
        QCOMPARE(loaded->lineValue(1, u"项目"_s), u"项目5"_s);
        QCOMPARE(loaded->lineValue(2, u"项目"_s), u"项目7"_s);
        QCOMPARE(loaded->lineValue(2, u"金额"_s), u"7.25"_s);
        QCOMPARE(loaded->lineValue(2, u"数量"_s), QString()); // a null quantity
        QCOMPARE(loaded->lineValue(2, u"单位"_s), QString());
        // The date text "2009-12-01 08:00:00" must come back as a QDateTime at 08:00.
        QCOMPARE(loaded->header.date, QDateTime(QDate(2009, 12, 1), QTime(8, 0)));

        // A number that is not stored gives nothing.
        QVERIFY(!InvoiceStore::LoadInvoice(db, kind, u"80000002"_s));
        // An empty number is looked up like any other and finds nothing.
        QVERIFY(!InvoiceStore::LoadInvoice(db, kind, QString()));
    }

    // A table that lacks a column of its kind: the find reports the database fault and changes nothing.
    void loadFailureChangesNothing_data() { addProviderRows(); }
    // After the column 备注 is dropped, LoadInvoice must throw DbError rather than return. QFAIL
    // catches a load that returns at all, and the message must name the missing column.
    void loadFailureChangesNothing() {
        OPEN_FRESH(db);
        const Kind& kind = *kindByCode(u"FP01"_s);
        QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(kind, u"85000001"_s, 1)).outcome, Outcome::Stored);
        db.run(u"ALTER TABLE TaxZly DROP COLUMN 备注"_s);
        try {
            InvoiceStore::LoadInvoice(db, kind, u"85000001"_s);
            QFAIL("no DbError");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(u"备注"_s), qPrintable(e.message()));
        }
    }

    void modifyAndReplace_data() { addProviderRows(); }
    // Two invoices of two lines take IDs 1–4. other holds the rows of 90000002, with IDs 3 and 4.
    // Once 90000001 is replaced, those rows must be the first two in the dump, unchanged.
    void modifyAndReplace() {
        OPEN_FRESH(db);
        const Kind& kind = *kindByCode(u"FP01"_s);
        QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(kind, u"90000001"_s, 2)).outcome, Outcome::Stored);
        QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(kind, u"90000002"_s, 2)).outcome, Outcome::Stored);
        const QStringList other = dump(db, kind.table).mid(2);

        // Replaced with nothing changed: the same content under IDs after the largest.
        std::optional<Invoice> loaded = InvoiceStore::LoadInvoice(db, kind, u"90000001"_s);
        QVERIFY(loaded);
        // The old rows 1 and 2 go and the same content comes back as 5 and 6, after the largest
        // ID, 4. The reload must equal what was loaded.
        auto result = InvoiceStore::ReplaceInvoice(db, *loaded);
        QCOMPARE(result.outcome, Outcome::Stored);
        QCOMPARE(result.ids, (QList<int>{5, 6}));
        QCOMPARE(dump(db, kind.table).mid(0, 2), other);
        const std::optional<Invoice> again = InvoiceStore::LoadInvoice(db, kind, u"90000001"_s);
        QVERIFY(again);
        QVERIFY(*again == *loaded);

        // Changed: one line edited, a third added, the date and customer changed.
        Invoice changed = *loaded;
        // Resizing to the form's row count, which is three for FP01, adds an empty third line that
        // is then given an item.
        changed.lines.resize(kind.lineRows.size());
        changed.lines[0].insert(u"租赁项目"_s, u"改过的项目"_s);
        changed.lines[2].insert(u"租赁项目"_s, u"新加的项目"_s);
        changed.header.customerName = u"客户乙"_s;
        changed.header.date = QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5));
        // IDs 5, 6 and 7 are expected: 5 and 6 are removed first, and the largest remaining ID is
        // then 4. Every row of the number must carry the new customer name.
        result = InvoiceStore::ReplaceInvoice(db, changed);
        QCOMPARE(result.outcome, Outcome::Stored);
        QCOMPARE(result.ids, (QList<int>{5, 6, 7}));
        QCOMPARE(count(db, kind.table, u"WHERE 发票号码 = ?"_s, {u"90000001"_s}), 3);
        QCOMPARE(
            count(db, kind.table, u"WHERE 发票号码 = ? AND 客户名称 = ?"_s, {u"90000001"_s, u"客户乙"_s}), 3);
        const std::optional<Invoice> last = InvoiceStore::LoadInvoice(db, kind, u"90000001"_s);
        QVERIFY(last);
        QCOMPARE(last->lineValue(0, u"租赁项目"_s), u"改过的项目"_s);
        QCOMPARE(last->lineValue(2, u"租赁项目"_s), u"新加的项目"_s);
        QCOMPARE(last->header.date, changed.header.date);
        QCOMPARE(dump(db, kind.table).mid(0, 2), other);
    }

    // A replacement that cannot be stored leaves the stored invoice exactly as it was.
    void failedReplaceKeepsOldInvoice_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("failure");
        // The outcome is carried as an int because Outcome has no Q_DECLARE_METATYPE here, unlike
        // HeaderField.
        QTest::addColumn<int>("outcome");
        for (const QString& p : TestDb::providers()) {
            QTest::newRow(qPrintable(p + u" row refused"_s)) << p << u"refused"_s << int(Outcome::Failed);
            QTest::newRow(qPrintable(p + u" no line"_s)) << p << u"empty"_s << int(Outcome::NothingToStore);
            QTest::newRow(qPrintable(p + u" bad value"_s)) << p << u"value"_s << int(Outcome::Failed);
        }
    }
    // Every failure kind must leave the dump exactly as it was before the replace, so the removal
    // of the old rows must not survive the failed insert.
    void failedReplaceKeepsOldInvoice() {
        OPEN_FRESH(db);
        QFETCH(QString, failure);
        QFETCH(int, outcome);
        const Kind& kind = *kindByCode(u"FP01"_s);
        Invoice typed = invoice(kind, u"91000001"_s, 3);
        QCOMPARE(InvoiceStore::SaveInvoice(db, typed).outcome, Outcome::Stored);
        refuseText(db, kind.table, u"租赁项目"_s, u"boom"_s);
        const QStringList before = dump(db, kind.table);
        if (failure == u"refused"_s) {
            typed.lines[2].insert(
                u"租赁项目"_s, u"boom"_s); // the delete and the first two rows succeed, the third is refused
        } else if (failure == u"empty"_s) {
            for (FieldValues& line : typed.lines)
                line.insert(u"租赁项目"_s, QString());
        } else {
            // "2.5" as a quantity is a value the save refuses, so the replace fails on conversion
            // rather than in the database.
            typed.lines[1].insert(u"数量"_s, u"2.5"_s);
        }
        QCOMPARE(int(InvoiceStore::ReplaceInvoice(db, typed).outcome), outcome);
        QCOMPARE(dump(db, kind.table), before);
    }

    // The number is stored without the blanks and control characters around it, so the same number typed
    // with a blank before or after it is the same invoice, in a save and in an import alike.
    void numberStoredTrimmed_data() { addProviderRows(); }
    // " 90000001\t" is stored as "90000001". Saving and IsStored with a blank before or after then
    // find that same invoice, and the table keeps one row.
    void numberStoredTrimmed() {
        OPEN_FRESH(db);
        const Kind& kind = *kindByCode(u"FP01"_s);
        QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(kind, u" 90000001\t"_s, 1)).outcome, Outcome::Stored);
        QCOMPARE(count(db, kind.table, u"WHERE 发票号码 = ?"_s, {u"90000001"_s}), 1);
        for (const QString& typed : {u"90000001"_s, u" 90000001"_s, u"90000001 "_s}) {
            QVERIFY2(InvoiceStore::IsStored(db, kind, typed), qPrintable(typed));
            QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(kind, typed, 1)).outcome, Outcome::Duplicate);
        }
        QCOMPARE(count(db, kind.table), 1);

        const Kind& construction = *kindByCode(u"FP02"_s);
        const QByteArray json = goodImport().replace("UNITPRICE", "3");
        QString out, err;
        // The import's number carries a leading blank. It is still stored trimmed, as four FP02
        // rows, and the tool prints "stored FP02 20091126".
        QCOMPARE(tool({u"import"_s, writeFile(u"a.json"_s, QByteArray(json).replace("20091126", " 20091126")),
                       u"--db"_s, connection},
                      &out, &err),
                 0);
        QVERIFY2(out.contains(u"stored FP02 20091126 "_s), qPrintable(out));
        QCOMPARE(count(db, construction.table, u"WHERE 发票号码 = ?"_s, {u"20091126"_s}), 4);
        // A trailing blank makes the same number, so the tool exits 1 with the store's
        // already-stored text and no row is added.
        QCOMPARE(tool({u"import"_s, writeFile(u"b.json"_s, QByteArray(json).replace("20091126", "20091126 ")),
                       u"--db"_s, connection},
                      &out, &err),
                 1);
        QVERIFY2(err.contains(InvoiceStore::Text::AlreadyStored), qPrintable(err));
        QCOMPARE(count(db, construction.table), 4);
    }

    // A value never entered is stored null and stays null: it reads back as an empty cell (a stored 0 still
    // reads "0"), the loaded invoice stored again (Modify + Save) writes null again, and export writes an
    // empty text that import stores as null.
    void emptyValuesStayEmpty_data() { addProviderRows(); }
    // Two fresh databases are opened. connection is overwritten by the second openFresh, so from
    // and to keep the source and the target.
    void emptyValuesStayEmpty() {
        OPEN_FRESH(source);
        const QString from = connection;
        Database target;
        QVERIFY(openFresh(provider, target, connection));
        const QString to = connection;
        // A rental line without dates; construction and real estate with one line of four and three.
        for (const QString& code : {u"FP01"_s, u"FP02"_s, u"FP03"_s}) {
            const Kind& kind = *kindByCode(code);
            Invoice typed = invoice(kind, u"20091126"_s, 1);
            // zero points into kind.columns and stays valid while kind lives. QVERIFY(zero)
            // requires each of the three kinds to have an integer line column.
            const Column* zero = nullptr; // the first integer line column: 0 is typed there
            for (const Column& column : kind.columns) {
                if (column.source != Column::Source::LineCell)
                    continue;
                if (column.type == ValueType::DateTime)
                    typed.lines[0].insert(column.name, QString());
                if (column.type == ValueType::Integer && !zero)
                    zero = &column;
            }
            QVERIFY(zero);
            typed.lines[0].insert(zero->name, u"0"_s);
            // The totals are recomputed after the edits, because import later checks them against
            // the lines.
            QVERIFY(recomputeTotals(typed).ok);
            const QString number = typed.header.number;
            QCOMPARE(InvoiceStore::SaveInvoice(source, typed).outcome, Outcome::Stored);
            // Kinds stored as AllLinesIfHeader pad to the form's line count. Their lineCount() - 1
            // padding rows hold a null 金额. The others store the one line only, with an amount.
            const bool allLines = kind.storage == LineStorage::AllLinesIfHeader;
            QCOMPARE(count(source, kind.table, u"WHERE 金额 IS NULL"_s), allLines ? kind.lineCount() - 1 : 0);

            const std::optional<Invoice> loaded = InvoiceStore::LoadInvoice(source, kind, number);
            QVERIFY(loaded);
            QCOMPARE(static_cast<int>(loaded->lines.size()), allLines ? kind.lineCount() : 1);
            for (int i = 0; i < kind.lineCount(); ++i)
                for (const Column& column : kind.columns) {
                    if (column.source != Column::Source::LineCell)
                        continue;
                    const QString text = loaded->lineValue(i, column.name);
                    const QString where = u"%1 line %2 %3: %4"_s.arg(code).arg(i).arg(column.name, text);
                    // Padding lines and date columns must read back empty. The integer column
                    // typed as 0 must read "0", not empty. Every other column of the first line
                    // must keep its fixture value.
                    if (i > 0 || column.type == ValueType::DateTime)
                        QVERIFY2(text.isEmpty(), qPrintable(where));
                    else if (&column == zero)
                        QVERIFY2(text == u"0"_s, qPrintable(where));
                    else
                        QVERIFY2(!text.isEmpty(), qPrintable(where));
                }

            // Modify + Save with nothing changed.
            const QStringList stored = dumpWithoutIds(source, kind.table);
            // Storing the loaded invoice again with nothing changed must give identical rows apart
            // from the IDs, which shows an empty value is written as null again.
            QCOMPARE(InvoiceStore::ReplaceInvoice(source, *loaded).outcome, Outcome::Stored);
            QCOMPARE(dumpWithoutIds(source, kind.table), stored);

            // export + import.
            QString exported, out, err;
            QCOMPARE(tool({u"export"_s, code, number, u"--db"_s, from}, &exported, &err), 0);
            // The export must not write 1899, the date an unset value would otherwise show as.
            QVERIFY2(!exported.contains(u"1899"_s), qPrintable(exported));
            const QJsonArray lines =
                QJsonDocument::fromJson(exported.toUtf8()).object().value(u"lines"_s).toArray();
            // Padding lines are exported too, and every value in them must be an empty string.
            QCOMPARE(lines.size(), allLines ? static_cast<qsizetype>(kind.lineRows.size()) : 1);
            QCOMPARE(lines.at(0).toObject().value(zero->name).toString(), u"0"_s);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QJsonObject line = lines.at(i).toObject();
                for (auto it = line.begin(); it != line.end(); ++it)
                    QVERIFY2(it.value().toString().isEmpty(),
                             qPrintable(it.key() + u": "_s + it.value().toString()));
            }
            const QString file = writeFile(code + u".json"_s, exported.toUtf8());
            QVERIFY2(tool({u"import"_s, file, u"--db"_s, to}, &out, &err) == 0, qPrintable(err));
            // Importing the export into the other database must give the same rows as the source,
            // apart from IDs.
            QCOMPARE(dumpWithoutIds(target, kind.table), stored);
        }
    }

    // import stores the totals the form's totals rule gives for the file's lines: a file without totals gets
    // them, a file whose totals say something else is refused (the refusals are in importRefusesBadFiles).
    void importTakesTotalsFromTheLines_data() { addProviderRows(); }
    // The first line's amount becomes 1000 and the second line gets 20.55, so the lines sum to
    // 1020.55. The first file drops the totals entirely, so import must compute both the total and
    // its capitals.
    void importTakesTotalsFromTheLines() {
        OPEN_FRESH(db);
        QByteArray json = goodImport().replace("UNITPRICE", "3");
        json.replace(R"("金额":"20")", R"("金额":"1000")")
            .replace(R"("单价":"3")", R"("单价":"3","金额":"20.55")");
        QString out, err;
        QVERIFY2(tool({u"import"_s,
                       writeFile(u"no-totals.json"_s,
                                 QByteArray(json).replace(R"(,"totals":{"金额合计":"20"})", "")),
                       u"--db"_s, connection},
                      &out, &err) == 0,
                 qPrintable(err));
        const QString capitals = AmountInCapitals(*Money::parse(u"1020.55"_s));
        // FP02 stores four rows, each carrying 1020.55 and its capitals.
        QCOMPARE(count(db, u"TaxJzy"_s, u"WHERE 金额合计 = 1020.55 AND 金额大写 = ?"_s, {capitals}), 4);
        // Totals that agree, written in another form, are taken.
        json.replace("20091126", "20091127")
            .replace(R"("金额合计":"20")",
                     (u"\"金额合计\":\"1020.550\",\"金额大写\":\"%1\""_s.arg(capitals)).toUtf8());
        QVERIFY2(tool({u"import"_s, writeFile(u"totals.json"_s, json), u"--db"_s, connection}, &out, &err) ==
                     0,
                 qPrintable(err));
        QCOMPARE(count(db, u"TaxJzy"_s, u"WHERE 金额合计 = 1020.55 AND 金额大写 = ?"_s, {capitals}), 8);
    }

    // Two desks saving at the same time: no ID given twice, no row lost, each contested number stored once.
    void concurrentWriters_data() { addProviderRows(); }
    // Two threads each save 200 numbers of their own plus 20 contested numbers. Each thread uses
    // its own Database, and desk 1's i = 5 becomes "100000005" while contested i = 3 becomes
    // "C00000003". The counters are atomic, and problems has one list per thread, so neither
    // thread writes the other's list.
    void concurrentWriters() {
        OPEN_FRESH(db);
        const Kind& kind = *kindByCode(u"FP01"_s);
        constexpr int PerDesk = 200, Contested = 20;
        std::atomic<int> stored{0}, duplicates{0};
        QStringList problems[2];
        auto desk = [&](int n) {
            Database own;
            QString error;
            if (!own.open(connection, dir_.path(), error)) {
                problems[n] << error;
                return;
            }
            for (int i = 0; i < PerDesk + Contested; ++i) {
                const QString number = i < PerDesk ? u"%1%2"_s.arg(n + 1).arg(i, 8, 10, QChar(u'0'))
                                                   : u"C%1"_s.arg(i - PerDesk, 8, 10, QChar(u'0'));
                const auto result = InvoiceStore::SaveInvoice(own, invoice(kind, number, 2));
                // A Duplicate counts only for contested numbers. On a desk's own number it is
                // recorded as a problem.
                if (result.outcome == Outcome::Stored)
                    ++stored;
                else if (result.outcome == Outcome::Duplicate && i >= PerDesk)
                    ++duplicates;
                else
                    problems[n] << number + u": "_s + result.error;
            }
        };
        std::thread first(desk, 0), second(desk, 1);
        first.join();
        second.join();
        QVERIFY2(problems[0].isEmpty(), qPrintable(problems[0].join(u'\n')));
        QVERIFY2(problems[1].isEmpty(), qPrintable(problems[1].join(u'\n')));
        // 2 × 200 + 20 = 420 invoices stored, and the 20 contested numbers are each refused once.
        QCOMPARE(stored.load(), 2 * PerDesk + Contested);
        QCOMPARE(duplicates.load(), Contested);
        const int invoices = 2 * PerDesk + Contested;
        QCOMPARE(db.scalar(u"SELECT COUNT(DISTINCT 发票号码) FROM TaxZly"_s).toInt(), invoices);
        // Two lines each gives 840 rows. 840 distinct IDs with a maximum of 840 means no ID was
        // given twice and none was skipped.
        QCOMPARE(count(db, kind.table), 2 * invoices);
        QCOMPARE(db.scalar(u"SELECT COUNT(DISTINCT ID) FROM TaxZly"_s).toInt(), 2 * invoices);
        QCOMPARE(db.scalar(u"SELECT MAX(ID) FROM TaxZly"_s).toInt(), 2 * invoices);
        // The two rows of each invoice got consecutive IDs.
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM (SELECT 发票号码 FROM TaxZly GROUP BY 发票号码 "
                           u"HAVING MAX(ID) - MIN(ID) <> 1) AS spread"_s)
                     .toInt(),
                 0);
    }

    // export prints what import reads: every kind goes out of one database and into another unchanged.
    void exportImportRoundTrip_data() { addProviderRows(); }
    // Source and target are two fresh databases. Each kind is saved with two lines, exported,
    // imported and exported again, and the two exports must be identical.
    void exportImportRoundTrip() {
        OPEN_FRESH(source);
        const QString from = connection;
        Database target;
        QVERIFY(openFresh(provider, target, connection));
        const QString to = connection;
        for (const Kind& kind : kinds()) {
            Invoice typed = invoice(kind, u"20091126"_s, 2);
            // Two lines of 1250 make the total of 2500 that the export must print.
            QVERIFY(recomputeTotals(typed).ok); // import checks the totals
            QCOMPARE(InvoiceStore::SaveInvoice(source, typed).outcome, Outcome::Stored);
            QString exported, err;
            QCOMPARE(tool({u"export"_s, kind.code, u"20091126"_s, u"--db"_s, from}, &exported, &err), 0);
            const QJsonObject json = QJsonDocument::fromJson(exported.toUtf8()).object();
            QCOMPARE(json.value(u"kind"_s).toString(), kind.code);
            QCOMPARE(json.value(u"totals"_s).toObject().value(u"金额合计"_s).toString(), u"2500"_s);
            const QString file = writeFile(kind.code + u".json"_s, exported.toUtf8());
            QString out;
            QCOMPARE(tool({u"import"_s, file, u"--db"_s, to}, &out, &err), 0);
            QVERIFY2(out.contains(u"stored %1 20091126"_s.arg(kind.code)), qPrintable(out + err));
            QString again;
            QCOMPARE(tool({u"export"_s, kind.code, u"20091126"_s, u"--db"_s, to}, &again), 0);
            QCOMPARE(again, exported);
        }
        QString err;
        // A number that is not stored makes export exit 1 with the not-found text.
        QCOMPARE(tool({u"export"_s, u"FP01"_s, u"20091127"_s, u"--db"_s, from}, nullptr, &err), 1);
        QVERIFY(err.contains(u"数据库中无此发票"_s));
    }

    // A bad file is refused with its name and the offending field, and nothing of that invoice is stored.
    void importRefusesBadFiles_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        const QByteArray good = goodImport();
        // with returns a copy of the good file with every occurrence of one string replaced. field
        // is the path the error must name.
        auto with = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
        for (const QString& p : TestDb::providers()) {
            auto row = [&](const char* name, const QByteArray& json, const QString& field) {
                QTest::newRow(qPrintable(p + u' ' + QString::fromUtf8(name))) << p << json << field;
            };
            row("12.5 as unit price", with("UNITPRICE", "12.5"), u"lines[1].单价"_s);
            row("short number", with("20091126", "2009112"), u"header.发票号码"_s);
            row("code of 4", with("12345", "1234"), u"header.客户编码"_s);
            row("unknown kind", with("FP02", "FP07"), u"kind"_s);
            // An empty key is reported by that key as the path, written `""`.
            row("empty key", with(R"({"kind")", R"({"":1,"kind")"), uR"("")"_s);
            row("unknown column", with("工程类别", "工程种类"), u"header.工程种类"_s);
            row("line column in header", with("工程类别", "工程项目"), u"header.工程项目"_s);
            row("no site", with(R"(,"施工地点":"上海")", ""), u"header.施工地点"_s);
            row("bad date", with("2009-11-26", "2009-11-31"), u"header.开票日期"_s);
            // Three empty lines before the file's two give five, beyond FP02's form of four.
            row("five lines", with(R"("lines":[)", R"("lines":[{},{},{},)"), u"lines"_s);
            row("not JSON", with("}}", "}"), u"not JSON"_s);
            // STORED01 is saved by the test slot before the import, so these two rows collide with
            // it, and the blanks around the number are trimmed first.
            row("duplicate", with("UNITPRICE", "12").replace("20091126", "STORED01"), u"header.发票号码"_s);
            row("duplicate within blanks", with("UNITPRICE", "12").replace("20091126", " STORED01 "),
                u"header.发票号码"_s);
            row("control character in the number", with("20091126", "2009\\u00001126"), u"header.发票号码"_s);
            row("total other than the lines'", with(R"("金额合计":"20")", R"("金额合计":"121.55")"),
                u"totals.金额合计"_s);
            row("capitals other than the total's",
                with(R"("金额合计":"20")", R"("金额合计":"20","金额大写":"壹佰贰拾壹圆伍角伍分")"),
                u"totals.金额大写"_s);
            // The second replace also turns the totals' "20" into 12345678901.23. The totals then
            // agree with the lines, and the refusal comes from the amount's size alone.
            row("amount beyond the money columns",
                with(R"("金额":"20")", R"("金额":"12345678901.23")")
                    .replace("\"20\"}", "\"12345678901.23\"}"),
                u"lines[0].金额"_s);
        }
    }
    // STORED01 is saved first, as four FP02 rows, for the duplicate rows to hit. The bad import
    // must exit 1, name both the file and the field, and leave the dump unchanged.
    void importRefusesBadFiles() {
        OPEN_FRESH(db);
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        const Kind& kind = *kindByCode(u"FP02"_s);
        QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(kind, u"STORED01"_s, 1)).outcome, Outcome::Stored);
        const QStringList before = dump(db, kind.table);
        const QString file = writeFile(u"bad.json"_s, json);
        QString err;
        QCOMPARE(tool({u"import"_s, file, u"--db"_s, connection}, nullptr, &err), 1);
        QVERIFY2(err.contains(file) && err.contains(field), qPrintable(err));
        QCOMPARE(dump(db, kind.table), before);

        // In a file of several invoices the good ones are stored and the bad one is not.
        if (field == u"not JSON"_s)
            return;
        // A second file holds a good invoice numbered 20091128 followed by the bad one. The error
        // must prefix the field with the bad invoice's index "[1].", and the good invoice alone
        // adds its four rows, bringing the table to 8.
        const QByteArray good = goodImport().replace("UNITPRICE", "3").replace("20091126", "20091128");
        QString out;
        QCOMPARE(tool({u"import"_s, writeFile(u"two.json"_s, "[" + good + "," + json + "]"), u"--db"_s,
                       connection},
                      &out, &err),
                 1);
        QVERIFY2(err.contains(u"[1]."_s + field), qPrintable(err));
        QVERIFY2(out.contains(u"stored FP02 20091128"_s), qPrintable(out));
        QCOMPARE(count(db, kind.table), 8);
    }
};

// The GUI-less main builds a QCoreApplication, which is enough for QtSql and QTemporaryDir.
QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
