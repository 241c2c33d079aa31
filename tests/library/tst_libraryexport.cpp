// The library's export to an Excel workbook or CSV, read back: its cells and their types, the figures row,
// the search it follows, a cancelled export that leaves nothing behind, the window's export and the
// companion's; on SQLite and PostgreSQL.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "LibraryFixture.h"
#include "common/Prompter.h"
#include "library/InvoiceLibraryDialog.h"
#include "library/LibraryExport.h"
#include "support/RecordingPrompter.h"
#include "support/ToolRunner.h"
#include "support/XlsxReader.h"

using namespace Qt::StringLiterals;

namespace {

// Excel's day number of a date (days since 1899-12-30), with the time of day as the fraction.
double excelDay(const QDateTime& when) {
    return double(QDate(1899, 12, 30).daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLibraryExport : public QObject {
    Q_OBJECT

    const Kind& rental = *kindByCode(u"FP01"_s);

    // The column of the listed table's field, as the export writes them (the listing's order).
    static int columnOf(const Xlsx::Sheet& sheet, const QString& name) {
        const auto header = sheet.rows.value(0);
        for (auto it = header.begin(); it != header.end(); ++it)
            if (it->text == name)
                return it.key();
        return -1;
    }

    // Many one-row invoices of TaxZly, so that an export reports progress on the way.
    static void addManyRows(LibraryFixture& f, int rows) {
        DbTransaction transaction(f.db);
        for (int i = 1; i <= rows; ++i)
            f.add(u"TaxZly"_s, 1000 + i, u"3%1"_s.arg(i, 7, 10, QChar(u'0')), u"丙公司"_s,
                  u"2010-01-02 00:00:00"_s, u"10"_s);
        transaction.commit();
    }

private slots:
    void workbookReadsBack_data() { addProviderRows(); }
    void workbookReadsBack() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        const QString path = f.dir.filePath(u"list.xlsx"_s);
        LibraryFigures figures;
        QString error;
        QVERIFY2(Library::exportList(path, f.db, rental, LibrarySearch::all(), figures, error),
                 qPrintable(error));
        QCOMPARE(figures.rows, 4);
        QCOMPARE(figures.invoices, 2);

        const Xlsx::Sheet sheet = Xlsx::read(path);
        QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
        // The header row names every column of the table, ID first, as the table spells them.
        QCOMPARE(sheet.cell(0, 0).text, u"ID"_s);
        QCOMPARE(sheet.rows.value(0).size(), qsizetype(1 + rental.columns.size()));
        const int number = columnOf(sheet, u"发票号码"_s), total = columnOf(sheet, u"金额合计"_s),
                  amount = columnOf(sheet, u"金额"_s), date = columnOf(sheet, u"开票日期"_s),
                  customer = columnOf(sheet, u"客户名称"_s);
        QVERIFY(number > 0 && total > 0 && amount > 0 && date > 0 && customer > 0);
        QCOMPARE(sheet.rows.size(), 1 + 4 + 1); // header, the rows, the figures

        for (int row = 1; row <= 4; ++row) {
            QVERIFY(sheet.cell(row, 0).number); // ID: an integer, as a number
            QCOMPARE(sheet.cell(row, 0).value(), double(row));
            QVERIFY(!sheet.cell(row, number).number); // the invoice number keeps its digits as text
            QVERIFY(sheet.cell(row, total).number);
            QCOMPARE(sheet.cell(row, total).format, u"0.00"_s); // amounts shown with two decimals
            QVERIFY(sheet.cell(row, date).number);              // dates as dates
        }
        QCOMPARE(sheet.cell(1, number).text, u"20090001"_s);
        QCOMPARE(sheet.cell(1, customer).text, u"甲公司"_s);
        QCOMPARE(sheet.cell(1, total).value(), 3000.0);
        QCOMPARE(sheet.cell(2, amount).value(), 1500.0);
        QCOMPARE(sheet.cell(4, total).value(), 750.5);
        QCOMPARE(sheet.cell(1, date).value(), excelDay(QDateTime(QDate(2009, 5, 1), QTime(0, 0))));
        QCOMPARE(sheet.cell(1, date).format, u"yyyy-mm-dd"_s);
        QCOMPARE(sheet.cell(4, date).value(), excelDay(QDateTime(QDate(2009, 5, 3), QTime(15, 30))));
        QCOMPARE(sheet.cell(4, date).format, u"yyyy-mm-dd hh:mm:ss"_s);
        QVERIFY(!sheet.has(1, columnOf(sheet, u"备注"_s))); // a null stays an empty cell

        // The last row: the invoice count and the total, each invoice's total taken once.
        QCOMPARE(sheet.cell(5, 0).text, u"发票份数"_s);
        QVERIFY(sheet.cell(5, 1).number);
        QCOMPARE(sheet.cell(5, 1).value(), 2.0);
        QCOMPARE(sheet.cell(5, 2).text, u"总共金额"_s);
        QCOMPARE(sheet.cell(5, 3).value(), 3750.5);
        QCOMPARE(sheet.cell(5, 3).format, u"0.00"_s);
    }

    // The export lists what the search lists, in the format the name asks for.
    void searchAndFormatFollowed_data() { addProviderRows(); }
    void searchAndFormatFollowed() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        LibraryFigures figures;
        QString error;
        const QString xlsx = f.dir.filePath(u"b.XLSX"_s);
        QVERIFY2(Library::exportList(xlsx, f.db, rental, LibrarySearch::name(u"乙"_s), figures, error),
                 qPrintable(error));
        const Xlsx::Sheet sheet = Xlsx::read(xlsx);
        QCOMPARE(sheet.rows.size(), 1 + 1 + 1);
        QCOMPARE(sheet.cell(1, 0).value(), 4.0);
        QCOMPARE(sheet.cell(2, 1).value(), 1.0);
        QCOMPARE(sheet.cell(2, 3).value(), 750.5);

        const QString csv = f.dir.filePath(u"b.csv"_s);
        QVERIFY2(Library::exportList(csv, f.db, rental,
                                     LibrarySearch::dates(QDate(2009, 5, 1), QDate(2009, 5, 1)), figures,
                                     error),
                 qPrintable(error));
        const QByteArray bytes = contentOf(csv);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "ID,"));
        QCOMPARE(bytes.count("\r\n"), 1 + 3);
        QCOMPARE(figures.invoices, 1);
    }

    // Cancelled at the first report or at the last, an export leaves no file behind, and a file it was to
    // replace as it was.
    void cancelledExportLeavesNothing_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("cancelAt"); // the report that cancels: 1 the first, 0 the last
        for (const QString& provider : TestDb::providers())
            for (const QString& name : {u"out.xlsx"_s, u"out.csv"_s})
                for (const bool existing : {false, true}) {
                    const int at = existing ? 0 : 1;
                    QTest::addRow("%s %s %s at %s", qPrintable(provider), qPrintable(name),
                                  existing ? "over a file" : "new", at == 1 ? "first" : "last")
                        << provider << name << existing << at;
                }
    }
    void cancelledExportLeavesNothing() {
        QFETCH(QString, provider);
        QFETCH(QString, name);
        QFETCH(bool, existing);
        QFETCH(int, cancelAt);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        addManyRows(f, 9000);
        QTemporaryDir out;
        const QString path = out.filePath(name);
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the previous export");
        }
        // First a whole run, to learn how many reports an export of these rows makes.
        int reports = 0;
        qint64 lastRows = 0;
        LibraryFigures figures;
        QString error;
        const QString whole = out.filePath(u"whole-"_s + name);
        QVERIFY2(Library::exportList(whole, f.db, rental, LibrarySearch::all(), figures, error,
                                     [&](qint64 rows) {
                                         ++reports;
                                         if (rows < lastRows)
                                             return false;
                                         lastRows = rows;
                                         return true;
                                     }),
                 qPrintable(error));
        QVERIFY(reports >= 3);
        QVERIFY(lastRows >= 9000);
        QVERIFY(QFile::remove(whole));

        const int stopAt = cancelAt == 1 ? 1 : reports;
        int seen = 0;
        const bool written = Library::exportList(path, f.db, rental, LibrarySearch::all(), figures, error,
                                                 [&](qint64) { return ++seen < stopAt; });
        QVERIFY(!written);
        QVERIFY(figures.cancelled);
        QCOMPARE(seen, stopAt);
        QVERIFY(error.contains(u"取消"_s));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{name} : QStringList());
        if (existing)
            QCOMPARE(contentOf(path), QByteArray("the previous export"));
    }

    // The window exports the list as it is searched, and says what it wrote.
    void windowExportsTheList_data() { addProviderRows(); }
    void windowExportsTheList() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        RecordingPrompter prompter;
        InvoiceLibraryDialog window(f.db, prompter);
        window.show();
        QVERIFY(QTest::qWaitFor([&] { return !window.isCounting(); }, 20000));
        auto* nameBox = window.findChild<QLineEdit*>(u"findNameBox"_s);
        QVERIFY(nameBox);
        nameBox->setText(u"甲"_s);
        QTest::keyClick(nameBox, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !window.isCounting(); }, 20000));
        const QString path = f.dir.filePath(u"window.xlsx"_s);
        window.chooseExportFile = [&] { return path; };
        auto* exportButton = window.findChild<QPushButton*>(u"exportButton"_s);
        QVERIFY(exportButton);
        exportButton->click();
        QCOMPARE(prompter.texts(), QStringList{u"导出完毕：1 份发票，3 行。"_s});
        const Xlsx::Sheet sheet = Xlsx::read(path);
        QCOMPARE(sheet.rows.size(), 1 + 3 + 1);
        QCOMPARE(sheet.cell(4, 3).value(), 3000.0);

        // Ctrl+E asks for the file as the button does; a cancelled save dialog exports nothing.
        prompter.prompts.clear();
        int asked = 0;
        window.chooseExportFile = [&] {
            ++asked;
            return QString();
        };
        window.activateWindow(); // the export's progress window had the focus
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(asked, 1);
        QVERIFY(prompter.prompts.isEmpty());
    }

    void companionWritesWorkbook_data() { addProviderRows(); }
    void companionWritesWorkbook() {
        QFETCH(QString, provider);
        LibraryFixture f;
        QVERIFY(f.open(provider));
        f.addTwoRentalInvoices();
        const QString path = f.dir.filePath(u"tool.xlsx"_s);
        const ToolRunner::Result result =
            ToolRunner::run({u"library"_s, u"FP01"_s, u"--from"_s, u"2009-05-03"_s, u"--xlsx"_s, path,
                             u"--db"_s, f.connection});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QCOMPARE(result.out, u"发票份数\t1\n总共金额\t750.5\n"_s);
        const Xlsx::Sheet sheet = Xlsx::read(path);
        QCOMPARE(sheet.rows.size(), 3);
        QCOMPARE(sheet.cell(1, 0).value(), 4.0);
        // One file at a time.
        QCOMPARE(ToolRunner::run({u"library"_s, u"FP01"_s, u"--xlsx"_s, path, u"--csv"_s, path + u".csv"_s,
                                  u"--db"_s, f.connection})
                     .code,
                 2);
    }
};

QTEST_MAIN(TestLibraryExport)
#include "tst_libraryexport.moc"
