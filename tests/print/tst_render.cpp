// taxinvoice-tool render: the stored invoice's page drawn with the same routines as the print command.
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "PrintSamples.h"
#include "data/Database.h"
#include "invoice/Layouts.h"
#include "print/InvoicePage.h"
#include "print/PageCanvas.h"
#include "print/PageFonts.h"
#include "storage/InvoiceStore.h"
#include "support/TestDb.h"
#include "support/ToolRunner.h"

using namespace Qt::StringLiterals;

namespace {

using Run = ToolRunner::Result;

// Runs the command-line tool with the arguments and returns its exit code and captured output.
// Each call below passes --db and --dir so the tool reads the database this test has just filled.
Run tool(const QStringList& args) {
    return ToolRunner::run(args);
}

} // namespace

// Compares the tool's render output, file by file, with a page drawn in-process from the same
// stored invoice, once per provider row. It also checks the exit codes of the tool's failures.
class TestRender : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installPageFonts(); }

    void rendersTheStoredInvoice_data() { addProviderRows(); }
    // Stores a sample invoice, loads it back and draws the expected page from the loaded copy. It
    // then renders the same invoice to PNG, PDF and BMP; the output file's suffix is the only
    // argument that changes between those runs.
    void rendersTheStoredInvoice() {
        QFETCH(QString, provider);
        QTemporaryDir dir;
        QString error;
        const QString connection = TestDb::fresh(provider, dir.path(), error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(connection, dir.path() + u'/', error), qPrintable(error));

        const Kind& kind = kindOf(InvoiceKind::ServiceTrade);
        const Invoice sample = PrintSamples::invoice(kind.id);
        const InvoiceHeader& header = sample.header;
        QVERIFY(InvoiceStore::SaveInvoice(db, sample).stored());

        // What the print command would draw for the invoice as it is loaded back.
        const std::optional<Invoice> loaded = InvoiceStore::LoadInvoice(db, kind, header.number);
        // The expected page is built from the loaded copy, not the in-memory sample, so anything
        // the store drops or alters appears on both sides of the comparison.
        QVERIFY(loaded);
        QImage expected = blankPageImage();
        {
            // The braces end the canvas before the image is compared, so all of its drawing on
            // expected is finished by then.
            ImagePageCanvas canvas(expected);
            drawInvoicePage(canvas, *loaded, PageTexts{Layouts::NoticeText, Layouts::CreditLine});
        }

        const QString png = dir.filePath(u"page.png"_s);
        Run run =
            tool({u"render"_s, kind.code, header.number, png, u"--db"_s, connection, u"--dir"_s, dir.path()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // Both sides are converted to RGB32, so the comparison looks at pixels only and not at the
        // format the PNG loads in.
        QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), expected);

        const QString pdf = dir.filePath(u"page.pdf"_s);
        run =
            tool({u"render"_s, kind.code, header.number, pdf, u"--db"_s, connection, u"--dir"_s, dir.path()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Counts page objects. The lookahead stops /Pages, the page tree's own type, from
        // matching, so exactly one match means a single-page PDF.
        static const QRegularExpression page(u"/Type\\s*/Page(?![a-zA-Z])"_s);
        QCOMPARE(QString::fromLatin1(file.readAll()).count(page), 1);

        const QString bmp = dir.filePath(u"page.bmp"_s);
        run =
            tool({u"render"_s, kind.code, header.number, bmp, u"--db"_s, connection, u"--dir"_s, dir.path()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(QImage(bmp, "BMP").convertToFormat(QImage::Format_RGB32), expected);

        // Failures: one clear line and a non-zero exit, no file.
        const QString missing = dir.filePath(u"missing.png"_s);
        run = tool(
            {u"render"_s, kind.code, u"99999999"_s, missing, u"--db"_s, connection, u"--dir"_s, dir.path()});
        // A number that was never stored exits with 1, names the number on stderr and writes no
        // file.
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(u"99999999"_s));
        QVERIFY(!QFile::exists(missing));
        run = tool(
            {u"render"_s, u"FP09"_s, header.number, missing, u"--db"_s, connection, u"--dir"_s, dir.path()});
        // The FP09 code and a .txt target both exit with 2, unlike the missing invoice, which
        // exits with 1.
        QCOMPARE(run.code, 2);
        run = tool({u"render"_s, kind.code, header.number, dir.filePath(u"page.txt"_s), u"--db"_s, connection,
                    u"--dir"_s, dir.path()});
        QCOMPARE(run.code, 2);
    }

    // A construction invoice stored with one line: its three unfilled lines are stored null, read back empty
    // and print nothing (no "0" quantity, price or amount digits in lines the customer never had).
    void unfilledLinesPrintNothing_data() { addProviderRows(); }
    void unfilledLinesPrintNothing() {
        QFETCH(QString, provider);
        QTemporaryDir dir;
        QString error;
        const QString connection = TestDb::fresh(provider, dir.path(), error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(connection, dir.path() + u'/', error), qPrintable(error));

        const Kind& kind = kindOf(InvoiceKind::Construction);
        Invoice sample = PrintSamples::invoice(kind.id);
        for (const int i : {1, 2, 3})
            sample.lines[static_cast<size_t>(i)].clear();
        QVERIFY(InvoiceStore::SaveInvoice(db, sample).stored());

        const std::optional<Invoice> loaded = InvoiceStore::LoadInvoice(db, kind, sample.header.number);
        QVERIFY(loaded);
        QCOMPARE(loaded->lines.size(), size_t(4)); // the unfilled lines are stored too
        RecordingPageCanvas canvas;
        drawInvoicePage(canvas, *loaded, PageTexts{Layouts::NoticeText, Layouts::CreditLine});
        int firstLine = 0;
        // Only text calls count. The cleared lines' rows at y 195, 215 and 235 must carry no text,
        // while the filled first row at y 175 must carry some.
        for (const RecordingPageCanvas::Call& call : canvas.calls()) {
            if (call.type != RecordingPageCanvas::Call::Type::Text)
                continue;
            QVERIFY2(call.y1 != 195 && call.y1 != 215 && call.y1 != 235, qPrintable(call.toString()));
            if (call.y1 == 175)
                ++firstLine;
        }
        QVERIFY(firstLine > 0); // the filled line is printed
    }
};

QTEST_MAIN(TestRender)
#include "tst_render.moc"
