// The library's listing read from a PostgreSQL server on the connection's own handle: the same texts as the
// driver's way for cells in every form a server table can hold, the connection left working after an early
// stop and after an error, and the server's own message for a listing that fails.
#include <QBuffer>
#include <QTest>

#include "LibraryFixture.h"
#include "library/LibraryCsv.h"
#include "library/LibraryFigures.h"
#include "library/LibrarySearch.h"
#include "library/ListedRows.h"

using namespace Qt::StringLiterals;
using Reader = Library::ListedRows::Reader;

namespace {

const Kind& rental() {
    return kindOf(InvoiceKind::Rental);
}

// Every cell of every listed row as the reader gives it (column, null or bytes, amount), after the header.
QByteArrayList cells(Database& db, const LibrarySearch& search, Reader reader) {
    Library::ListedRows rows(db, rental(), search, reader);
    QByteArrayList out{rows.columnNames().join(u'|').toUtf8()};
    while (rows.next())
        for (int i = 0; i < rows.columnCount(); ++i) {
            const std::string_view text = rows.text(i);
            const std::optional<Money> amount = rows.amount(i);
            out << rows.columnNames()[i].toUtf8() + (rows.isNull(i) ? " null " : " = ") +
                       QByteArray(text.data(), qsizetype(text.size())) + " [" +
                       (amount ? amount->toText() : u"-"_s).toUtf8() + ']';
        }
    return out;
}

QByteArray csv(Database& db, const LibrarySearch& search, Reader reader, LibraryFigures& figures) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    if (!Library::writeCsv(buffer, db, rental(), search, figures, error, reader))
        qWarning("%s", qPrintable(error));
    return buffer.data();
}

// The rows an early stop leaves unread must be more than the socket buffers hold: 3000 rows of 2000 bytes.
void addManyRows(Database& db) {
    db.run(u"INSERT INTO TaxZly (ID, 发票号码, 客户名称, 开票日期, 金额合计, 备注) "
           "SELECT i, 'N' || (i / 3), '客户' || i, TIMESTAMP '2009-05-01 00:00:00' + i * INTERVAL '1 hour', "
           "i * 0.5, repeat('备注', 333) FROM generate_series(1, 3000) AS i"_s);
}

} // namespace

class TestServerRows : public QObject {
    Q_OBJECT
private slots:
    // A table whose columns have other types than the schema gives them (as one made by hand may), holding
    // cells of every kind: the in-place reader shows each exactly as the driver's way does, for the whole
    // table and for searches whose values are bound.
    void readersAgree() {
        LibraryFixture f;
        QVERIFY(f.open(u"postgresql"_s));
        QVERIFY2(f.db.postgresHandle(), "the driver hands out its libpq connection, which the listing reads");
        for (const QString& change : {
                 u"ALTER COLUMN 客户编码 TYPE INTEGER USING NULL"_s,          // an integer in a text column
                 u"ALTER COLUMN 单位 TYPE NUMERIC USING NULL"_s,              // a decimal in a text column
                 u"ALTER COLUMN 金额大写 TYPE DOUBLE PRECISION USING NULL"_s, // a double in a text column
                 u"ALTER COLUMN 数量 TYPE BIGINT"_s,
                 u"ALTER COLUMN 收费标准 TYPE TEXT"_s, // an integer column of text
                 u"ALTER COLUMN 金额 TYPE TEXT"_s,     // amounts that may be no number
                 u"ALTER COLUMN 开始日期 TYPE TEXT"_s, // dates in any form
                 u"ALTER COLUMN 停止日期 TYPE DATE"_s,
                 u"ADD COLUMN 附注 BOOLEAN"_s, // a column the kind does not know
             })
            f.db.run(u"ALTER TABLE TaxZly "_s + change);
        using More = QList<QPair<QString, QVariant>>;
        f.add(u"TaxZly"_s, 1, u"20090001"_s, u"\u3000甲公司"_s, u"2009-05-01 00:00:00"_s, u"3000"_s,
              More{{u"备注"_s, u"尾\u00A0"_s},
                   {u"客户编码"_s, 42},
                   {u"单位"_s, u"12.5"_s},
                   {u"金额"_s, u"abc"_s},
                   {u"开始日期"_s, u"2009-05-01"_s},
                   {u"停止日期"_s, u"2009-05-01"_s},
                   {u"收费标准"_s, u"007"_s},
                   {u"数量"_s, qint64(9000000000)},
                   {u"附注"_s, true}});
        f.add(u"TaxZly"_s, 2, u"20090001"_s, u"甲公司 "_s, u"2009-05-01 10:00:00.25"_s, u"3000"_s,
              More{{u"金额"_s, u"1e3"_s},
                   {u"备注"_s, u"\uFEFF以零宽不换行空格开头"_s},
                   {u"开始日期"_s, u"2009-02-30 00:00:00"_s},
                   {u"单位"_s, u"3000.0000"_s},
                   {u"收费标准"_s, u"x"_s},
                   {u"金额大写"_s, 0.1},
                   {u"客户编码"_s, -7}});
        f.add(u"TaxZly"_s, 3, u"20090002"_s, u"😀\"乙\",\n公司"_s, u"0999-01-02 10:00:00"_s, u"NaN"_s,
              More{{u"金额"_s, u" 12.5 "_s},
                   {u"开始日期"_s, u"2009-05-01T10:20:30"_s},
                   {u"天数"_s, -3},
                   {u"附注"_s, false}});
        f.add(u"TaxZly"_s, 4, u"20090003"_s, QString(), u"infinity"_s, u"123456789012345.6789"_s,
              More{{u"金额"_s, u"-0.005"_s}, {u"开始日期"_s, u"2009-05-01 00:00:00"_s}});
        f.add(u"TaxZly"_s, 5, QString(), u"-12"_s, u"2009-12-31 23:59:59"_s, QString(),
              More{{u"金额"_s, u"99999999999.99"_s}});
        f.add(u"TaxZly"_s, 6, u"20090004"_s, u"中文客户_%"_s, u"0044-03-15 12:00:00 BC"_s, u"-12.5"_s);

        LibrarySearch kept = LibrarySearch::name(u"_%"_s);
        kept.keep(3);
        const QList<LibrarySearch> searches{
            LibrarySearch::all(),
            LibrarySearch::number(u"20090001"_s),
            kept, // a LIKE with an escape character in quotes, then a kept row's ID
            LibrarySearch::dates(QDate(2009, 5, 1), QDate(2009, 12, 31)),
        };
        for (const LibrarySearch& search : searches)
            QCOMPARE(cells(f.db, search, Reader::Fastest), cells(f.db, search, Reader::Driver));

        LibraryFigures fast, driver;
        QCOMPARE(csv(f.db, LibrarySearch::all(), Reader::Fastest, fast),
                 csv(f.db, LibrarySearch::all(), Reader::Driver, driver));
        QCOMPARE(fast.rows, 6);
        QCOMPARE(fast.invoices, driver.invoices);
        QCOMPARE(fast.total, driver.total);

        // The forms the rows hold, as the list shows them.
        const QByteArrayList all = cells(f.db, LibrarySearch::all(), Reader::Fastest);
        for (const QString& shown :
             {u"开票日期 = 2009-05-01 [-]"_s, u"开票日期 = 2009-05-01 10:00:00 [-]"_s,
              u"开票日期 = 0999-01-02 10:00:00 [-]"_s, u"客户名称 null  [-]"_s, u"金额合计 null  [0]"_s,
              u"金额合计 = 3000.00 [3000]"_s, u"金额 = abc [-]"_s, u"金额 = -0.01 [-0.005]"_s,
              u"客户编码 = -7 [-]"_s, u"单位 = 12.5 [-]"_s, u"数量 = 9000000000 [-]"_s,
              u"开始日期 = 2009-05-01 10:20:30 [-]"_s, u"停止日期 = 2009-05-01 [-]"_s,
              u"备注 = 尾\u00A0 [-]"_s, u"附注 = true [-]"_s, u"备注 = 以零宽不换行空格开头 [-]"_s})
            QVERIFY2(all.contains(shown.toUtf8()), qPrintable(shown));
        QCOMPARE(cells(f.db, kept, Reader::Fastest).size(), 1 + 2 * 20);
    }

    // A listing stopped after a few rows leaves the connection as it found it, outside a transaction and
    // inside one (which stays usable and commits). A whole listing is one query: changes another desk
    // commits meanwhile are not part of it.
    void earlyStopAndSnapshot() {
        LibraryFixture f;
        QVERIFY(f.open(u"postgresql"_s));
        addManyRows(f.db);
        auto readSome = [&] {
            Library::ListedRows rows(f.db, rental(), LibrarySearch::all());
            for (int i = 0; i < 3; ++i)
                QVERIFY(rows.next());
            const std::string_view name = rows.text(rows.columnOf(u"客户名称"_s));
            QCOMPARE(QString::fromUtf8(name.data(), qsizetype(name.size())), u"客户3"_s);
        };
        readSome();
        QCOMPARE(f.count(u"TaxZly"_s), qint64(3000));
        {
            DbTransaction transaction(f.db);
            readSome();
            f.db.run(u"UPDATE TaxZly SET 客户名称 = ? WHERE ID = ?"_s, {u"改名"_s, 1});
            transaction.commit();
        }
        QCOMPARE(f.count(u"TaxZly"_s, u" WHERE 客户名称 = ?"_s, {u"改名"_s}), qint64(1));

        Library::ListedRows rows(f.db, rental(), LibrarySearch::all());
        QVERIFY(rows.next());
        Database other;
        QString error;
        QVERIFY2(other.open(f.connection, f.dir.path(), error), qPrintable(error));
        other.run(u"DELETE FROM TaxZly WHERE ID = 2000"_s);
        other.run(u"INSERT INTO TaxZly (ID, 发票号码) VALUES (3001, 'N')"_s);
        QList<qint64> ids{1};
        const int idAt = rows.columnOf(u"ID"_s);
        while (rows.next())
            ids << QByteArray(rows.text(idAt).data(), qsizetype(rows.text(idAt).size())).toLongLong();
        QCOMPARE(ids.size(), 3000);
        QCOMPARE(ids[1999], qint64(2000));
        QCOMPARE(ids.back(), qint64(3000));
        QVERIFY(!rows.next());
    }

    // A listing the server refuses, at once or after some rows, throws the server's message, and the
    // connection works afterwards.
    void serverError() {
        LibraryFixture f;
        QVERIFY(f.open(u"postgresql"_s));
        addManyRows(f.db);
        // A view in the table's place whose notes fail from the 2000th row on, worked out as the rows are
        // sent (the rows come ordered from the inner query, so no sort reads them all first).
        f.db.run(u"ALTER TABLE TaxZly RENAME TO TaxZlyRows"_s);
        f.db.run(
            u"CREATE VIEW TaxZly AS SELECT ID, 客户名称, CASE WHEN ID < 2000 THEN 备注 "
            "ELSE CAST(1 / (ID - ID) AS text) END AS 备注 FROM (SELECT * FROM TaxZlyRows ORDER BY ID) AS r"_s);
        int read = 0;
        QString message;
        try {
            Library::ListedRows rows(f.db, rental(), LibrarySearch::all());
            while (rows.next())
                ++read;
        } catch (const DbError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(u"division by zero"_s), qPrintable(message));
        QCOMPARE(read, 1999);
        QCOMPARE(f.count(u"TaxZlyRows"_s), qint64(3000));

        f.db.run(u"DROP VIEW TaxZly"_s);
        message.clear();
        try {
            Library::ListedRows rows(f.db, rental(), LibrarySearch::number(u"N1"_s));
        } catch (const DbError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(u"relation \"taxzly\" does not exist"_s), qPrintable(message));
        QCOMPARE(f.count(u"TaxZlyRows"_s), qint64(3000));
    }
};

QTEST_GUILESS_MAIN(TestServerRows)
#include "tst_serverrows.moc"
