// The invoice library without its window: the run-counting rule, the searches, voiding, editing in place,
// the paged list, the counting thread and the CSV export, on SQLite and PostgreSQL.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include "LibraryFixture.h"
#include "data/ConnectionString.h"
#include "invoice/InvoiceGridConversion.h"
#include "invoice/Layouts.h"
#include "library/LibraryChanges.h"
#include "library/LibraryCounter.h"
#include "library/LibraryCsv.h"
#include "library/LibraryFigures.h"
#include "library/LibraryModel.h"
#include "library/LibrarySearch.h"
#include "library/ListedRows.h"
#include "storage/InvoiceStore.h"
#include "storage/VoidArchive.h"
#include "support/ToolRunner.h"

using namespace Qt::StringLiterals;

using Rows = QList<QPair<QString, QString>>; // (发票号码, 金额合计) in list order

namespace {
// Most tests use the rental kind, whose rows the fixture writes to table TaxZly.
const Kind& rental() {
    return kindOf(InvoiceKind::Rental);
}

// Every listed row's text in the model, after the count has told it how many there are.
QList<QStringList> modelRows(LibraryModel& model) {
    QList<QStringList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < model.columnCount(); ++c)
            texts << model.text(r, c);
        rows << texts;
    }
    return rows;
}
} // namespace

// Most slots get a provider column and run once per database. runs and csvCellBytes use no
// database at all.
class TestLibrary : public QObject {
    Q_OBJECT
private slots:
    // Each data row lists (number, total) pairs in stored order. The expected count treats
    // consecutive rows with the same non-empty number as one invoice and adds the total of its
    // first row only.
    void runs_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<qint64>("invoices");
        QTest::addColumn<QString>("total");
        QTest::newRow("empty") << Rows{} << qint64(0) << u"0"_s;
        QTest::newRow("three rows and one row")
            << Rows{{u"A"_s, u"3000"_s}, {u"A"_s, u"3000"_s}, {u"A"_s, u"3000"_s}, {u"B"_s, u"750.5"_s}}
            << qint64(2) << u"3750.5"_s;
        // A, B, A is three runs, because A after B starts a new run: 10 + 20 + 10 = 40.
        QTest::newRow("same number in two runs counts twice")
            << Rows{{u"A"_s, u"10"_s}, {u"B"_s, u"20"_s}, {u"A"_s, u"10"_s}} << qint64(3) << u"40"_s;
        // Only the first row of a run gives the total, so the second row's 99 is ignored.
        QTest::newRow("total taken from the first row of a run")
            << Rows{{u"A"_s, u"10"_s}, {u"A"_s, u"99"_s}} << qint64(1) << u"10"_s;
        // a1, A1 and "A1 " differ by case or by a trailing space, so they are three invoices: 1 +
        // 2 + 4 = 7.
        QTest::newRow("numbers compared exactly")
            << Rows{{u"a1"_s, u"1"_s}, {u"A1"_s, u"2"_s}, {u"A1 "_s, u"4"_s}} << qint64(3) << u"7"_s;
        // Rows without a number are skipped and do not break a run. The two A rows therefore make
        // one invoice of 10.
        QTest::newRow("rows without a number are no invoice")
            << Rows{{u""_s, u"5"_s}, {u"A"_s, u"10"_s}, {u""_s, u"5"_s}, {u"A"_s, u"10"_s}} << qint64(1)
            << u"10"_s;
        // The sum 0.1 + 0.2 must print as exactly 0.3.
        QTest::newRow("exact money") << Rows{{u"A"_s, u"0.1"_s}, {u"B"_s, u"0.2"_s}} << qint64(2) << u"0.3"_s;
    }
    void runs() {
        QFETCH(Rows, rows);
        QFETCH(qint64, invoices);
        QFETCH(QString, total);
        InvoiceRuns counter;
        for (const auto& [number, amount] : rows)
            counter.add(number, *Money::parse(amount));
        QCOMPARE(counter.invoices(), invoices);
        QCOMPARE(counter.total().toText(), total);
    }

    void figures_data() { addProviderRows(); }
    void figures() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        // The last argument is the page size. With 4 rows in pages of 3, pages start at rows 0 and
        // 3, whose IDs are 1 and 4.
        LibraryFigures figures = Library::countFigures(f.db, rental(), LibrarySearch::all(), 3);
        QCOMPARE(figures.invoices, qint64(2));
        QCOMPARE(Library::totalText(figures), u"3750.5"_s);
        QCOMPARE(figures.rows, qint64(4));
        QCOMPARE(figures.anchors, (std::vector<qint64>{1, 4}));
        // The same number again after another invoice is a run of its own. Rows are taken in ID order,
        // whatever order they were put in.
        f.add(u"TaxZly"_s, 6, u"20090001"_s, u"甲公司"_s, u"2009-05-04 00:00:00"_s, u"3000"_s);
        f.add(u"TaxZly"_s, 5, u"20090002"_s, u"乙公司"_s, u"2009-05-03 15:30:00"_s, u"750.5"_s);
        // In ID order the rows read A A A B B A. ID 5 joins B's run and ID 6 starts a new A run,
        // so there are 3 invoices and 3000 + 750.5 + 3000 = 6750.5.
        figures = Library::countFigures(f.db, rental(), LibrarySearch::all(), 0);
        QCOMPARE(figures.invoices, qint64(3));
        QCOMPARE(Library::totalText(figures), u"6750.5"_s);
        // Numbers compared exactly, rows without a number skipped: the same on every database's pass.
        const QString w = u"TaxWxzc"_s;
        f.add(w, 1, u"a1"_s, {}, u"2009-05-01 00:00:00"_s, u"1"_s);
        f.add(w, 2, u"A1"_s, {}, u"2009-05-01 00:00:00"_s, u"2"_s);
        f.add(w, 3, u""_s, {}, u"2009-05-01 00:00:00"_s, u"4"_s);
        // Row 4 has no number and row 7 has no total. They are inserted with plain SQL so that
        // those columns stay unset.
        f.db.run(u"INSERT INTO TaxWxzc (ID, 金额合计) VALUES (4, 8)"_s);
        f.add(w, 5, u"A1"_s, {}, u"2009-05-01 00:00:00"_s, u"16"_s);
        f.add(w, 6, u"A1 "_s, {}, u"2009-05-01 00:00:00"_s, u"32.125"_s);
        f.db.run(u"INSERT INTO TaxWxzc (ID, 发票号码) VALUES (7, 'B')"_s);
        // By ID the rows are a1 1, A1 2, empty 4, no number 8, A1 16, "A1 " 32.125, and B with no
        // total. The runs are a1, A1 (IDs 2 and 5, with the numberless rows skipped between them),
        // "A1 " and B: 4 invoices totalling 1 + 2 + 32.125 = 35.125.
        figures = Library::countFigures(f.db, kindOf(InvoiceKind::IntangibleAssets), LibrarySearch::all(), 0);
        QCOMPARE(figures.rows, qint64(7));
        QCOMPARE(figures.invoices, qint64(4));
        QCOMPARE(Library::totalText(figures), u"35.125"_s);
        // The pass reports its batches and stops when told.
        int batches = 0;
        // The callback receives the figures after each batch of 2 rows, and returning false stops
        // the pass. It returns true after 2 rows and false after 4, so it is called twice and the
        // pass ends cancelled with 4 rows counted.
        figures = Library::countFigures(
            f.db, rental(), LibrarySearch::all(), 0,
            [&](const LibraryFigures& soFar) {
                ++batches;
                return soFar.rows < 4;
            },
            2);
        QVERIFY(figures.cancelled);
        QCOMPARE(batches, 2);
        QCOMPARE(figures.rows, qint64(4));
        // An empty table.
        figures = Library::countFigures(f.db, kindOf(InvoiceKind::ServiceTrade), LibrarySearch::all(), 0);
        QCOMPARE(Library::countText(figures), u"0"_s);
        QCOMPARE(Library::totalText(figures), u"0"_s);
    }

    // Invoices stored by the real save, of every kind: the list shows ID and 发票号码 first, every row of
    // them in ID order, and the figures count each invoice once with its total once; a date range ending on
    // the invoice's day lists it whatever its time of day; a void removes every row the save wrote.
    void savedInvoices_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("code");
        for (const QString& p : TestDb::providers())
            for (const Kind& kind : kinds())
                QTest::newRow(qPrintable(p + u' ' + kind.code)) << p << kind.code;
    }
    void savedInvoices() {
        QFETCH(QString, provider);
        QFETCH(QString, code);
        const Kind& kind = *kindByCode(code);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        // Two invoices: the first with every line filled, the second with its first line only.
        auto save = [&](const QString& number, int lines, const QString& total) {
            InvoiceGrid grid;
            Layouts::apply(kind.id, grid);
            for (const Column& column : kind.columns) {
                const QString text = column.type == ValueType::Integer    ? u"3"_s
                                     : column.type == ValueType::Currency ? u"100.5"_s
                                     : column.type == ValueType::DateTime ? u"2009-01-02"_s
                                                                          : column.name;
                if (column.source == Column::Source::Cell)
                    grid.setText(column.cell, text);
                if (column.source == Column::Source::LineCell)
                    for (int i = 0; i < lines; ++i)
                        grid.setText(column.cell.col, kind.lineRows[static_cast<size_t>(i)], text);
            }
            grid.setText(kind.totalCell, total);
            const InvoiceHeader header{number, u"付款方"_s, u"客户乙"_s, u"12345"_s,
                                       QDateTime(QDate(2009, 11, 26), QTime(16, 45, 10))};
            const auto result = InvoiceStore::SaveInvoice(f.db, invoiceFromGrid(kind, header, grid));
            return result.stored() ? int(result.ids.size()) : -1;
        };
        const int lines = static_cast<int>(kind.lineRows.size());
        const int firstRows = save(u"20091126"_s, lines, u"301.5"_s);
        const int secondRows = save(u"20091127"_s, 1, u"100.5"_s);
        QCOMPARE(firstRows, lines);
        // Under AllLinesIfHeader storage, a one-line invoice still writes a row for every line
        // row; under other storage only its filled line is written.
        QCOMPARE(secondRows, kind.storage == LineStorage::AllLinesIfHeader ? lines : 1);

        LibraryModel model;
        model.open(f.db, kind, LibrarySearch::all());
        const LibraryFigures figures =
            Library::countFigures(f.db, kind, LibrarySearch::all(), LibraryModel::PageSize);
        model.addRows(figures);
        QCOMPARE(figures.rows, qint64(firstRows + secondRows));
        QCOMPARE(Library::countText(figures), u"2"_s);
        QCOMPARE(Library::totalText(figures), u"402"_s);
        QCOMPARE(model.fieldName(0), u"ID"_s);
        QCOMPARE(model.fieldName(1), u"发票号码"_s);
        QCOMPARE(model.rowCount(), firstRows + secondRows);
        for (int r = 0; r < model.rowCount(); ++r) {
            // IDs start at 1 and follow save order, with the first invoice's rows coming first.
            QCOMPARE(model.rowId(r), qint64(r + 1));
            QCOMPARE(model.text(r, 1), r < firstRows ? u"20091126"_s : u"20091127"_s);
        }

        // Both invoices are dated 16:45:10 on 2009-11-26, so a range ending that day must still
        // include them.
        const LibrarySearch lastDay = LibrarySearch::dates(QDate(2009, 11, 26), QDate(2009, 11, 26));
        QCOMPARE(Library::countFigures(f.db, kind, lastDay, 0).invoices, qint64(2));
        QCOMPARE(Library::countFigures(f.db, kind, LibrarySearch::number(u"20091127"_s), 0).rows,
                 qint64(secondRows));
        // 客户 is part of the header text given to both invoices, so a name search for it matches
        // both.
        QCOMPARE(Library::countFigures(f.db, kind, LibrarySearch::name(u"客户"_s), 0).invoices, qint64(2));

        // Voiding the first number removes exactly the rows its save wrote, which leaves only the
        // second invoice's rows and its total.
        QCOMPARE(VoidArchive::voidInvoice(f.db, kind, u"20091126"_s, {}).rows, firstRows);
        const LibraryFigures after = Library::countFigures(f.db, kind, LibrarySearch::all(), 0);
        QCOMPARE(after.rows, qint64(secondRows));
        QCOMPARE(Library::totalText(after), u"100.5"_s);
    }

    void searches_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<qint64>>("ids");
        // The By values are stored as int, because the data column is declared as int.
        const auto number = int(LibrarySearch::By::Number), name = int(LibrarySearch::By::Name),
                   dates = int(LibrarySearch::By::Dates);
        const QDate none;
        for (const QString& p : TestDb::providers()) {
            auto row = [&](const char* label) {
                return &QTest::newRow(qPrintable(p + u": "_s + QString::fromUtf8(label)));
            };
            *row("number exact") << p << number << u"12345678"_s << none << none << QList<qint64>{1};
            *row("number no match") << p << number << u"1234567"_s << none << none << QList<qint64>{};
            *row("number is data") << p << number << u"1' OR '1'='1"_s << none << none << QList<qint64>{};
            *row("name contains") << p << name << u"公司"_s << none << none << QList<qint64>{1, 2, 3, 5};
            *row("name with quote") << p << name << u"O'Brien"_s << none << none << QList<qint64>{2};
            // Each database's own LIKE: SQLite's ignores the case of ASCII letters, PostgreSQL's does not.
            *row("letters' case") << p << name << u"o'brien"_s << none << none
                                  << (p == u"sqlite"_s ? QList<qint64>{2} : QList<qint64>{});
            *row("percent matches itself") << p << name << u"100%"_s << none << none << QList<qint64>{3};
            *row("underscore matches itself") << p << name << u"a_b"_s << none << none << QList<qint64>{4};
            *row("backslash matches itself") << p << name << u"c\\d"_s << none << none << QList<qint64>{6};
            *row("empty name lists every name")
                << p << name << u""_s << none << none << QList<qint64>{1, 2, 3, 4, 5, 6};
            *row("date range") << p << dates << u""_s << QDate(2009, 5, 2) << QDate(2009, 5, 3)
                               << QList<qint64>{2, 3};
            *row("last day at any time")
                << p << dates << u""_s << QDate(2009, 5, 3) << QDate(2009, 5, 3) << QList<qint64>{3};
            *row("open start") << p << dates << u""_s << none << QDate(2009, 5, 2) << QList<qint64>{1, 2, 4};
            *row("open end") << p << dates << u""_s << QDate(2009, 5, 4) << none << QList<qint64>{5, 6};
            *row("both open") << p << dates << u""_s << none << none << QList<qint64>{1, 2, 3, 4, 5, 6};
        }
    }
    void searches() {
        QFETCH(QString, provider);
        QFETCH(int, by);
        QFETCH(QString, text);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<qint64>, ids);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        const QString t = u"TaxZly"_s;
        // The six rows are built for the cases above: a name with a quote, one with a percent
        // sign, one with an underscore, one with a backslash, and ID 5, which the wildcards would
        // match.
        f.add(t, 1, u"12345678"_s, u"甲公司"_s, u"2009-05-01 00:00:00"_s, u"10"_s);
        f.add(t, 2, u"123456789"_s, u"O'Brien 公司"_s, u"2009-05-02 00:00:00"_s, u"20"_s);
        f.add(t, 3, u"22222222"_s, u"100%公司"_s, u"2009-05-03 23:59:59"_s, u"30"_s);
        f.add(t, 4, u"33333333"_s, u"a_b"_s, u"2009-04-30 08:00:00"_s, u"40"_s);
        f.add(t, 5, u"44444444"_s, u"axb 100x 公司"_s, u"2009-05-04 00:00:00"_s, u"50"_s);
        f.add(t, 6, u"55555555"_s, u"c\\d"_s, u"2009-06-01 00:00:00"_s, u"60"_s);
        LibrarySearch search;
        search.by = LibrarySearch::By(by);
        search.text = text;
        search.from = from;
        search.to = to;
        LibraryModel model;
        model.open(f.db, rental(), search);
        const LibraryFigures figures = Library::countFigures(f.db, rental(), search, LibraryModel::PageSize);
        // addRows gives the model its full row count from the figures. Before that call the model
        // lists only its first page.
        model.addRows(figures);
        QList<qint64> listed;
        for (int r = 0; r < model.rowCount(); ++r)
            listed << model.rowId(r);
        QCOMPARE(listed, ids);
        QCOMPARE(figures.invoices, qint64(ids.size())); // one row per invoice here
        QCOMPARE(f.count(t), qint64(6));                // nothing changed by a search
    }

    void exactName_data() { addProviderRows(); }
    void exactName() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.add(u"TaxZly"_s, 1, u"12345678"_s, u"甲公司"_s, u"2009-05-01 00:00:00"_s, u"10"_s);
        f.add(u"TaxZly"_s, 2, u"12345679"_s, u"甲公司分部"_s, u"2009-05-01 00:00:00"_s, u"10"_s);
        const LibraryFigures figures =
            Library::countFigures(f.db, rental(), LibrarySearch::name(u"甲公司"_s, false), 0);
        QCOMPARE(figures.rows, qint64(1));
    }

    void voidConstruction_data() { addProviderRows(); }
    void voidConstruction() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addConstructionInvoice(1, u"30000001"_s, u"800"_s);
        f.addConstructionInvoice(5, u"30000002"_s, u"900"_s);
        // All four rows of 30000001 are removed and the other invoice's four stay. Voiding the
        // same number again reports NotStored.
        QCOMPARE(VoidArchive::voidInvoice(f.db, kindOf(InvoiceKind::Construction), u"30000001"_s, {}).rows,
                 4);
        QCOMPARE(f.count(u"TaxJzy"_s), qint64(4));
        QCOMPARE(f.count(u"TaxJzy"_s, u" WHERE 发票号码 = ?"_s, {u"30000002"_s}), qint64(4));
        QCOMPARE(VoidArchive::voidInvoice(f.db, kindOf(InvoiceKind::Construction), u"30000001"_s, {}).outcome,
                 VoidArchive::VoidResult::Outcome::NotStored);
    }

    void editInPlace_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("shown"); // what the list shows afterwards
        for (const QString& p : TestDb::providers()) {
            auto row = [&](const char* label) {
                return &QTest::newRow(qPrintable(p + u": "_s + QString::fromUtf8(label)));
            };
            *row("text") << p << u"客户名称"_s << u"丁 ' 公司"_s << true << u"丁 ' 公司"_s;
            *row("integer") << p << u"天数"_s << u"31"_s << true << u"31"_s;
            *row("currency") << p << u"金额"_s << u"1250.5"_s << true << u"1250.50"_s;
            *row("date") << p << u"开始日期"_s << u"2009-01-05"_s << true << u"2009-01-05"_s;
            *row("date with time") << p << u"开票日期"_s << u"2009-02-03 10:20:30"_s << true
                                   << u"2009-02-03 10:20:30"_s;
            *row("number") << p << u"发票号码"_s << u"77777777"_s << true << u"77777777"_s;
            *row("integer refuses a fraction") << p << u"天数"_s << u"12.5"_s << false << u"10"_s;
            *row("currency refuses text") << p << u"金额"_s << u"abc"_s << false << u"1000.00"_s;
            *row("date refuses text") << p << u"开始日期"_s << u"2009-13-01"_s << false << u"2009-01-01"_s;
        }
    }
    void editInPlace() {
        QFETCH(QString, provider);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, shown);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        // Two rows of one invoice, with known values in the edited columns. Row 2 is checked
        // afterwards to show that only row 1 changed.
        f.add(u"TaxZly"_s, 1, u"20090001"_s, u"甲公司"_s, u"2009-05-01 00:00:00"_s, u"3000"_s,
              {{u"天数"_s, 10}, {u"金额"_s, u"1000"_s}, {u"开始日期"_s, u"2009-01-01 00:00:00"_s}});
        f.add(u"TaxZly"_s, 2, u"20090001"_s, u"甲公司"_s, u"2009-05-01 00:00:00"_s, u"3000"_s,
              {{u"天数"_s, 10}, {u"金额"_s, u"2000"_s}, {u"开始日期"_s, u"2009-01-01 00:00:00"_s}});
        LibraryModel model;
        model.open(f.db, rental(), LibrarySearch::all());
        const int col = [&] {
            for (int c = 0; c < model.columnCount(); ++c)
                if (model.fieldName(c) == column)
                    return c;
            return -1;
        }();
        // col > 0 checks both that the column was found and that it is not the ID column at 0.
        QVERIFY(col > 0);
        QVERIFY(!(model.flags(model.index(0, col)) & Qt::ItemIsEditable)); // read-only until switched on
        model.setEditable(true);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable)); // ID stays as stored
        QSignalSpy refused(&model, &LibraryModel::editRefused);
        // setData returns whether the edit was taken. A refused edit emits editRefused once, with
        // a message that names the column.
        QCOMPARE(model.setData(model.index(0, col), typed), taken);
        QCOMPARE(refused.size(), taken ? 0 : 1);
        if (!taken)
            QVERIFY2(refused.first().first().toString().contains(column),
                     qPrintable(refused.first().first().toString()));
        QCOMPARE(model.text(0, col), shown);
        // The stored row reads back the same, in a list opened afresh; the other row is untouched.
        LibraryModel again;
        again.open(f.db, rental(), LibrarySearch::all());
        QCOMPARE(again.text(0, col), shown);
        QCOMPARE(again.text(1, 0), u"2"_s);
        QCOMPARE(again.text(1, 1), u"20090001"_s);
    }

    void pagedList_data() { addProviderRows(); }
    void pagedList() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        // 2.5 pages of rows, two rows per invoice, IDs with gaps.
        const int rows = LibraryModel::PageSize * 5 / 2;
        {
            DbTransaction transaction(f.db);
            // Row i gets ID 10 + 3i and number 40000000 + i/2. IDs therefore step by 3, and each
            // number covers two consecutive rows; row 5, for example, has ID 25 and number
            // 40000002.
            for (int i = 0; i < rows; ++i)
                f.add(u"TaxZly"_s, 10 + 3 * i, u"%1"_s.arg(40000000 + i / 2), u"客户%1"_s.arg(i),
                      u"2009-05-01 00:00:00"_s, u"%1.25"_s.arg(i / 2));
            transaction.commit();
        }
        LibraryModel model;
        model.open(f.db, rental(), LibrarySearch::all());
        QCOMPARE(model.rowCount(), LibraryModel::PageSize); // the first page, before the count
        QCOMPARE(model.fieldName(0), u"ID"_s);
        QCOMPARE(model.fieldName(1), u"发票号码"_s);

        LibraryCounter counter;
        QSignalSpy finished(&counter, &LibraryCounter::finished);
        // The counter reports its figures through finished, which is waited for up to 20 seconds.
        counter.start(f.db.connectionSpec(), rental(), LibrarySearch::all(), LibraryModel::PageSize);
        QVERIFY(finished.wait(20000));
        const auto figures = finished.first().first().value<LibraryFigures>();
        QCOMPARE(figures.rows, qint64(rows));
        QCOMPARE(figures.invoices, qint64(rows / 2));
        const LibraryFigures here =
            Library::countFigures(f.db, rental(), LibrarySearch::all(), LibraryModel::PageSize);
        // The threaded count and a direct count on the test's connection must agree on total and
        // anchors.
        QCOMPARE(figures.total, here.total);
        QCOMPARE(figures.anchors, here.anchors);
        model.addRows(figures);
        QCOMPARE(model.rowCount(), rows);
        // Any row can be read, in any order, from its page.
        for (int r : {rows - 1, 0, LibraryModel::PageSize, LibraryModel::PageSize - 1, rows / 2}) {
            QCOMPARE(model.rowId(r), qint64(10 + 3 * r));
            QCOMPARE(model.text(r, 1), u"%1"_s.arg(40000000 + r / 2));
        }
    }

    // The counter's own connection reaches the very database the window's connection has open: an SQLite file
    // named relative to the program's directory, a server with its password.
    void counterOpensTheSameDatabase_data() { addProviderRows(); }
    void counterOpensTheSameDatabase() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        ConnectionSpec link;
        QString error;
        QVERIFY2(ConnectionSpec::parse(f.connection, link, error), qPrintable(error));
        // For SQLite the file path is made relative to the test directory. The counter then finds
        // the file only by resolving the path against the same directory the window was opened
        // with.
        if (link.provider == ConnectionSpec::Provider::SQLite)
            link.dataSource = QDir(f.dir.path()).relativeFilePath(link.dataSource);
        Database window;
        QVERIFY2(window.open(link.toString(), f.dir.path(), error), qPrintable(error));
        LibraryCounter counter;
        QSignalSpy finished(&counter, &LibraryCounter::finished);
        QSignalSpy failed(&counter, &LibraryCounter::failed);
        counter.start(window.connectionSpec(), rental(), LibrarySearch::all(), LibraryModel::PageSize);
        // Waits up to 20 seconds for either signal, then requires that no failure was reported, so
        // a failed open shows its message.
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() || !failed.isEmpty(), 20000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        QCOMPARE(finished.first().first().value<LibraryFigures>().invoices, qint64(2));
    }

    // A paged, searched list whose rows change: an edit that takes a row out of the search keeps it in the
    // list (and in the count), so no row below it moves; a page read again after another desk removed one
    // of its rows is found out, once, instead of showing the next page's row in its place.
    void pagedListChanges_data() { addProviderRows(); }
    void pagedListChanges() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        const int rows = LibraryModel::PageSize * 5 / 2;
        {
            DbTransaction transaction(f.db);
            // IDs 1 to rows belong to 甲客户 and match the search. The extra 乙客户 row at rows + 1 does
            // not.
            for (int i = 1; i <= rows; ++i)
                f.add(u"TaxZly"_s, i, u"%1"_s.arg(50000000 + i), u"甲客户"_s, u"2009-05-01 00:00:00"_s,
                      u"1"_s);
            f.add(u"TaxZly"_s, rows + 1, u"59999999"_s, u"乙客户"_s, u"2009-05-01 00:00:00"_s, u"1"_s);
            transaction.commit();
        }
        const LibrarySearch search = LibrarySearch::name(u"甲"_s);
        LibraryModel model;
        model.open(f.db, rental(), search);
        const LibraryFigures counted = Library::countFigures(f.db, rental(), search, LibraryModel::PageSize);
        model.addRows(counted);
        QCOMPARE(model.rowCount(), rows);
        model.setEditable(true);
        QSignalSpy widened(&model, &LibraryModel::searchWidened);
        QSignalSpy changed(&model, &LibraryModel::rowsChanged);
        int name = 0;
        while (model.fieldName(name) != u"客户名称"_s)
            ++name;

        // Renaming row PageSize/2 to 丙客户 takes it out of the 甲 search. The model keeps the row by
        // adding its ID, the row index plus 1, to keptIds, and emits searchWidened once.
        const int edited = LibraryModel::PageSize / 2;
        QVERIFY(model.setData(model.index(edited, name), u"丙客户"_s));
        QCOMPARE(widened.size(), 1);
        QCOMPARE(model.search().keptIds, std::vector<qint64>{edited + 1});
        QCOMPARE(model.text(edited, name), u"丙客户"_s);
        // No row moves: row r still has ID r + 1 next to the edit and across the page boundary.
        for (int r : {0, edited, edited + 1, LibraryModel::PageSize - 1, LibraryModel::PageSize, rows - 1})
            QCOMPARE(model.rowId(r), qint64(r + 1));
        // Counted again, the list is the same rows with the same page anchors.
        const LibraryFigures again =
            Library::countFigures(f.db, rental(), model.search(), LibraryModel::PageSize);
        QCOMPARE(again.rows, counted.rows);
        QCOMPARE(again.anchors, counted.anchors);
        QCOMPARE(Library::countFigures(f.db, rental(), search, LibraryModel::PageSize).rows,
                 qint64(rows - 1));
        // processEvents lets any queued rowsChanged arrive. None should, because this edit left
        // the listed rows in place.
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 0);

        // Another desk removes a row of the second page; an edit there reads the page again.
        f.db.run(u"DELETE FROM TaxZly WHERE ID = ?"_s, {LibraryModel::PageSize + 10});
        const int below = LibraryModel::PageSize + 20;
        QVERIFY(model.setData(model.index(below, name), u"丁客户"_s));
        // rowsChanged is queued, so its count is still 0 right after setData and becomes 1 once
        // events run.
        QCOMPARE(changed.size(), 0); // told after the edit has returned
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 1);
        // Rows on the third page keep their places, with ID 2 * PageSize + 1 still at row 2 *
        // PageSize, and the deleted ID is at no row.
        QCOMPARE(model.rowId(2 * LibraryModel::PageSize), qint64(2 * LibraryModel::PageSize + 1));
        QCOMPARE(model.rowOfId(2 * LibraryModel::PageSize + 1), 2 * LibraryModel::PageSize);
        QCOMPARE(model.rowOfId(LibraryModel::PageSize + 10), -1);
        // A further edit after the page was read again sends no second rowsChanged, since the
        // signal comes once per listing.
        QVERIFY(model.setData(model.index(0, name), u"戊客户"_s));
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 1); // once per listing
    }

    void memoryBounded_data() { addProviderRows(); }
    void memoryBounded() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        // There are CachedPages + 5 pages of rows, so reading every row must drop at least five
        // pages from the cache.
        const int rows = (LibraryModel::CachedPages + 5) * LibraryModel::PageSize;
        {
            DbTransaction transaction(f.db);
            for (int i = 1; i <= rows; ++i)
                f.add(u"TaxZly"_s, i, u"%1"_s.arg(60000000 + i), u"客户"_s, u"2009-05-01 00:00:00"_s, u"1"_s);
            transaction.commit();
        }
        LibraryModel model;
        model.open(f.db, rental(), LibrarySearch::all());
        model.addRows(Library::countFigures(f.db, rental(), LibrarySearch::all(), LibraryModel::PageSize));
        QCOMPARE(model.rowCount(), rows);
        // Reading every row keeps no more than the bounded number of pages; rows read again come back right.
        for (int r = 0; r < rows; ++r)
            QCOMPARE(model.rowId(r), qint64(r + 1));
        // After every row has been read, exactly CachedPages pages are kept. Reading row 0 again
        // brings its page back without raising that count.
        QCOMPARE(model.cachedPages(), LibraryModel::CachedPages);
        QCOMPARE(model.text(0, 1), u"60000001"_s);
        QCOMPARE(model.cachedPages(), LibraryModel::CachedPages);
    }

    void csvMatchesListing_data() { addProviderRows(); }
    void csvMatchesListing() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        // A name containing a comma and quotes, and a remark containing a line break, exercise CSV
        // quoting.
        f.add(u"TaxZly"_s, 5, u"20090003"_s, u"逗号,和\"引号\"公司"_s, u"2009-05-04 00:00:00"_s, u"1"_s,
              {{u"备注"_s, u"两行\n备注"_s}});
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        LibraryFigures csvFigures;
        QString error;
        QVERIFY2(Library::writeCsv(buffer, f.db, rental(), LibrarySearch::all(), csvFigures, error),
                 qPrintable(error));
        const QByteArray bytes = buffer.data();
        // The file starts with the UTF-8 byte order mark EF BB BF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));

        LibraryModel model;
        model.open(f.db, rental(), LibrarySearch::all());
        const LibraryFigures figures =
            Library::countFigures(f.db, rental(), LibrarySearch::all(), LibraryModel::PageSize);
        model.addRows(figures);
        QStringList expected;
        QStringList header;
        for (int c = 0; c < model.columnCount(); ++c)
            header << model.fieldName(c);
        expected << header.join(u',');
        for (const QStringList& row : modelRows(model)) {
            QStringList fields;
            for (const QString& text : row)
                fields << Library::csvField(text);
            expected << fields.join(u',');
        }
        // After the three mark bytes, the file holds the header of field names and then each model
        // row with csvField applied to every cell. Fields are joined by commas, and every line,
        // the last included, ends with CRLF.
        QCOMPARE(QString::fromUtf8(bytes.mid(3)), expected.join(u"\r\n"_s) + u"\r\n"_s);
        // Quotes inside the name are doubled and the whole field is wrapped in quotes. The line
        // break in the remark stays as it is, inside quotes.
        QVERIFY(QString::fromUtf8(bytes).contains(u"\"逗号,和\"\"引号\"\"公司\""_s));
        QVERIFY(QString::fromUtf8(bytes).contains(u"\"两行\n备注\""_s));
        QCOMPARE(csvFigures.invoices, figures.invoices);
        QCOMPARE(csvFigures.total, figures.total);
        // 3000 + 750.5 + 1 = 3751.5.
        QCOMPARE(Library::totalText(figures), u"3751.5"_s);
    }

    // The export writes a UTF-8 cell exactly as the text rule writes the same cell: quoted for a separator
    // inside and for a blank (of any kind QChar knows) at either end, whatever the characters around it.
    void csvCellBytes() {
        // The texts cover separators, quotes, line breaks, blanks at either end, characters
        // outside the basic plane, and texts starting with -, = or a digit.
        QStringList texts{u"plain"_s,   u"a,b"_s,    u"say \"x\""_s, u"two\nlines"_s,  u"cr\r"_s, u" lead"_s,
                          u"trail\t"_s, u"甲公司"_s, u"😀"_s,         u"乙😀"_s,         u"😀乙"_s,  u"-12.5"_s,
                          u"=1+1"_s,    u"-x"_s,     u"é"_s,         u"\u00E9\u00E9"_s};
        // Each listed blank is added before, after and around four texts. One of the four is
        // empty, so the blank is also tested on its own.
        for (const char16_t blank : {u'\u0085', u'\u00A0', u'\u1680', u'\u2000', u'\u200A', u'\u2028',
                                     u'\u2029', u'\u202F', u'\u205F', u'\u3000', u'\u200B', u'\uFEFF'})
            for (const QString& text : {u"甲"_s, u"a"_s, u"😀"_s, QString()})
                texts << QChar(blank) + text << text + QChar(blank) << QChar(blank) + text + QChar(blank);
        // For both Text and Currency, appendCsvCell on the UTF-8 bytes must give the same bytes as
        // csvCell on the QString.
        for (const ValueType type : {ValueType::Text, ValueType::Currency})
            for (const QString& text : texts) {
                std::string out;
                const QByteArray utf8 = text.toUtf8();
                Library::appendCsvCell(out, type, std::string_view(utf8.constData(), size_t(utf8.size())));
                QCOMPARE(QByteArray(out.data(), qsizetype(out.size())),
                         Library::csvCell(type, text).toUtf8());
            }
    }

    // The export reads cells in their usual form straight from the database; it writes exactly what the
    // driver's way of reading the same rows writes, for cells in every form a table can hold: blanks and
    // Unicode spaces at the ends, quotes, line breaks, characters beyond the basic plane, nulls, negative and
    // odd amounts, and dates in the stored form and in others (read the long way, pinned below).
    void csvReadersAgree_data() { addProviderRows(); }
    void csvReadersAgree() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        const bool sqlite = provider == u"sqlite"_s;
        struct Row {
            QString number, name, date, total;
            QList<QPair<QString, QVariant>> more;
        };
        // The rows hold Unicode spaces at the ends, quotes and line breaks, a character beyond the
        // basic plane, a missing number, name or total, negative and very large amounts, and a
        // year before 1000.
        QList<Row> rows{
            {u"20090001"_s,
             u"\u3000甲公司"_s,
             u"2009-05-01 00:00:00"_s,
             u"3000"_s,
             {{u"备注"_s, u"尾\u00A0"_s}}},
            {u"20090001"_s, u"甲公司 "_s, u"2009-05-01 00:00:00"_s, u"3000"_s, {{u"金额"_s, u"-0.005"_s}}},
            {u"20090002"_s, u"😀\"乙\",\n公司"_s, u"2009-12-31 23:59:59"_s, u"0.125"_s, {{u"天数"_s, -3}}},
            {u"20090003"_s, QString(), u"0999-01-02 10:00:00"_s, u"-12.5"_s, {{u"单位"_s, u"@x"_s}}},
            {QString(), u"-12"_s, u"2009-05-01 00:00:01"_s, QString(), {{u"金额"_s, u"99999999999.99"_s}}},
        };
        if (sqlite) // cells only a table without column types holds
            rows += QList<Row>{
                {u"20090004"_s, u"丁"_s, u"2009-05-01"_s, u"abc"_s, {{u"天数"_s, 12.5}}},
                {u"20090005"_s, u"戊"_s, u" 2009-05-01 00:00:00"_s, u"1e3"_s, {{u"数量"_s, u"x"_s}}},
                {u"20090006"_s, u"己"_s, u"2009-05-01T10:20:30"_s, u"1"_s, {{u"收费标准"_s, 1e20}}},
                {u"20090007"_s, u"庚"_s, u"2009-02-30 00:00:00"_s, u"2"_s, {{u"开始日期"_s, 20090501}}},
                {u"20090008"_s, u"辛"_s, u"2009-05-01 10:00:00.250"_s, u"3"_s, {{u"金额"_s, 1e300}}},
            };
        for (int i = 0; i < rows.size(); ++i)
            f.add(u"TaxZly"_s, i + 1, rows[i].number, rows[i].name, rows[i].date, rows[i].total,
                  rows[i].more);

        // Writes the whole rental listing with the given reader. An error is only printed, so a
        // failure shows up as differing bytes.
        auto csv = [&](Library::ListedRows::Reader reader, LibraryFigures& figures) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QString error;
            if (!Library::writeCsv(buffer, f.db, rental(), LibrarySearch::all(), figures, error, reader))
                qWarning("%s", qPrintable(error));
            return buffer.data();
        };
        LibraryFigures fast, driver;
        const QByteArray bytes = csv(Library::ListedRows::Reader::Fastest, fast);
        // Both readers must write byte-identical files and produce the same figures.
        QCOMPARE(bytes, csv(Library::ListedRows::Reader::Driver, driver));
        QCOMPARE(fast.rows, rows.size());
        QCOMPARE(fast.invoices, driver.invoices);
        QCOMPARE(fast.total, driver.total);

        const QString text = QString::fromUtf8(bytes);
        QVERIFY(text.contains(u",\"\u3000甲公司\","_s));
        QVERIFY(text.contains(u",\"😀\"\"乙\"\",\n公司\","_s));
        QVERIFY(text.contains(u",2009-05-01,"_s));
        QVERIFY(text.contains(u",2009-12-31 23:59:59,"_s));
        QVERIFY(text.contains(u",0999-01-02 10:00:00,"_s));
        // The name -12 is a text cell starting with -, so it is written with a leading apostrophe.
        QVERIFY(text.contains(u",'-12,"_s));
        if (sqlite) {
            QVERIFY(text.contains(u",2009-05-01 10:20:30,"_s)); // the other stored forms of a date
            // A cell that holds no readable date is written as 1899-12-30.
            QVERIFY(text.contains(u",1899-12-30,"_s));          // no date at all
            QVERIFY(text.contains(u",abc,"_s));
        }
    }

    // Each invoice table has an index on its date, added when an older database is opened, and a search by
    // dates uses it.
    void dateIndex_data() { addProviderRows(); }
    void dateIndex() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        auto indexed = [&](Database& db) {
            // Counts the indexes whose name ends in _开票日期. The underscore is escaped so that LIKE
            // matches it literally; SQLite needs the explicit ESCAPE clause, while PostgreSQL uses
            // backslash as its default escape character.
            const QString sql =
                db.isSQLite()
                    ? u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE '%\\_开票日期' ESCAPE '\\'"_s
                    : u"SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname LIKE '%\\_开票日期'"_s;
            return db.scalar(sql).toInt();
        };
        // A fresh open creates one index per kind. All of them are then dropped by hand, and
        // opening a new Database must create them again.
        QCOMPARE(indexed(f.db), int(kinds().size()));
        for (const Kind& kind : kinds())
            f.db.run(u"DROP INDEX %1_开票日期"_s.arg(kind.table));
        QCOMPARE(indexed(f.db), 0);
        Database again;
        QString error;
        QVERIFY2(again.open(f.connection, f.dir.path(), error), qPrintable(error));
        QCOMPARE(indexed(again), int(kinds().size()));
        if (again.isSQLite()) {
            const SqlStatement search =
                LibrarySql::listing(rental(), LibrarySearch::dates(QDate(2009, 5, 1), QDate(2009, 5, 2)));
            // On SQLite the listing's query plan must name the TaxZly_开票日期 index. Column 3 of
            // EXPLAIN QUERY PLAN holds each step's text.
            QSqlQuery plan = again.run(u"EXPLAIN QUERY PLAN "_s + search.sql, search.values);
            QStringList steps;
            while (plan.next())
                steps << plan.value(3).toString();
            QVERIFY2(steps.join(u' ').contains(u"USING INDEX TaxZly_开票日期"_s),
                     qPrintable(steps.join(u' ')));
        }
    }

    // A text cell a spreadsheet would run as a formula is written with a leading apostrophe; numbers stay
    // numbers, a negative amount or count included.
    void csvFormulaCells_data() { addProviderRows(); }
    void csvFormulaCells() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        // Each pair is a stored name and the field expected in the file. A leading =, +, - or @,
        // also after a tab, gets an apostrophe; an = or - inside the text does not, and 12 stays a
        // number. Quotes are doubled and the field is quoted after the apostrophe is added.
        const QList<QPair<QString, QString>> names{
            {u"=1+2"_s, u"'=1+2"_s},
            {u"+86 21 5555"_s, u"'+86 21 5555"_s},
            {u"-甲公司"_s, u"'-甲公司"_s},
            {u"@SUM(A1)"_s, u"'@SUM(A1)"_s},
            {u"=A1&\"x\""_s, u"\"'=A1&\"\"x\"\"\""_s},
            {u"\t=1"_s, u"'\t=1"_s},
            {u"甲=公司-1"_s, u"甲=公司-1"_s},
            {u"12"_s, u"12"_s},
        };
        // The number is 2009 followed by the index padded to four digits, e.g. 20090003 for index
        // 3. Every row also has total -12.5, 天数 -3 and a formula in 备注.
        for (int i = 0; i < names.size(); ++i)
            f.add(u"TaxZly"_s, i + 1, u"2009%1"_s.arg(i, 4, 10, QChar(u'0')), names[i].first,
                  u"2009-05-01 00:00:00"_s, u"-12.5"_s,
                  {{u"天数"_s, -3}, {u"备注"_s, u"=cmd|' /C calc'!A0"_s}});
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        LibraryFigures figures;
        QString error;
        QVERIFY2(Library::writeCsv(buffer, f.db, rental(), LibrarySearch::all(), figures, error),
                 qPrintable(error));
        QStringList lines = QString::fromUtf8(buffer.data().mid(3)).split(u"\r\n"_s);
        QCOMPARE(lines.takeLast(), QString());
        const QStringList header = lines.takeFirst().split(u',');
        const qsizetype name = header.indexOf(u"客户名称"_s), total = header.indexOf(u"金额合计"_s),
                        days = header.indexOf(u"天数"_s), remarks = header.indexOf(u"备注"_s);
        QVERIFY(name >= 0 && total >= 0 && days >= 0 && remarks >= 0);
        QCOMPARE(lines.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            // Splitting on commas is enough here because none of the expected fields contains a
            // comma.
            const QStringList fields = lines[i].split(u',');
            QCOMPARE(fields.size(), header.size());
            QCOMPARE(fields[name], names[i].second);
            // The -12.5 total stays a number written with two decimals, and -3 keeps no
            // apostrophe.
            QCOMPARE(fields[total], u"-12.50"_s);
            QCOMPARE(fields[days], u"-3"_s);
            QCOMPARE(fields[remarks], u"'=cmd|' /C calc'!A0"_s);
            // Field 1 is the invoice number, which follows ID at field 0.
            QCOMPARE(fields[1], u"2009%1"_s.arg(i, 4, 10, QChar(u'0')));
        }
    }

    // taxinvoice-tool library: the figures by the same rule, the listed rows as the same CSV, and a clear
    // refusal of arguments it cannot use.
    void toolCommand_data() { addProviderRows(); }
    void toolCommand() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        f.add(u"TaxZly"_s, 5, u"20090003"_s, u"甲'公司"_s, u"2009-05-04 00:00:00"_s, u"9.99"_s);
        // Runs the tool's library command with --db and --dir for the test database appended. It
        // returns the exit code and fills out and err when they are given.
        auto tool = [&](const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
            const ToolRunner::Result run =
                ToolRunner::run(QStringList{u"library"_s} + args +
                                QStringList{u"--db"_s, f.connection, u"--dir"_s, f.dir.path()});
            if (out)
                *out = run.out;
            if (err)
                *err = run.err;
            return run.code;
        };
        QString out, err;
        QCOMPARE(tool({u"FP01"_s}, &out, &err), 0);
        // FP01 covers the rental rows: 3 invoices, 3000 + 750.5 + 9.99 = 3760.49.
        QCOMPARE(out, u"发票份数\t3\n总共金额\t3760.49\n"_s);

        const QString file = f.dir.filePath(u"list.csv"_s);
        // The kind is given here by 租赁发票. The name filter, which contains a quote, matches only ID
        // 5.
        QCOMPARE(tool({u"租赁发票"_s, u"--name"_s, u"甲'"_s, u"--csv"_s, file}, &out, &err), 0);
        QCOMPARE(out, u"发票份数\t1\n总共金额\t9.99\n"_s);
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QBuffer expected;
        QVERIFY(expected.open(QIODevice::WriteOnly));
        LibraryFigures figures;
        QString error;
        QVERIFY(Library::writeCsv(expected, f.db, rental(), LibrarySearch::name(u"甲'"_s), figures, error));
        // The CSV the tool wrote must be byte-identical to writeCsv run on the same search.
        QCOMPARE(csv.readAll(), expected.data());

        // The kind is given here by its table name. The one-day range finds only the invoice dated
        // 15:30 on 2009-05-03.
        QCOMPARE(tool({u"TaxZly"_s, u"--from"_s, u"2009-05-03"_s, u"--to"_s, u"2009-05-03"_s}, &out), 0);
        QCOMPARE(out, u"发票份数\t1\n总共金额\t750.5\n"_s);
        // An unknown kind, an impossible date, and a number search combined with a name search
        // must each exit with code 2, print nothing on out and explain the refusal on err.
        for (const QStringList& wrong :
             {QStringList{u"FP09"_s}, QStringList{u"FP01"_s, u"--from"_s, u"2009-13-01"_s},
              QStringList{u"FP01"_s, u"--number"_s, u"1"_s, u"--name"_s, u"x"_s}}) {
            QCOMPARE(tool(wrong, &out, &err), 2);
            QVERIFY(out.isEmpty());
            QVERIFY(!err.trimmed().isEmpty());
        }
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application object. The moc include is needed
// because TestLibrary is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
