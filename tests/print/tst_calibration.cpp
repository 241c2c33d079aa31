// A printer's calibration: what an operator may type, where it is kept in Config.Ini (and that nothing else
// of the file changes), whether the page stays on the paper, and what a values-only page leaves out.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "PrintSamples.h"
#include "common/AppState.h"
#include "data/ConfigFile.h"
#include "print/InvoicePage.h"
#include "print/PageFonts.h"
#include "print/PagePlacement.h"
#include "print/PrinterCalibration.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(InvoiceKind)

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An A4 sheet with 5 mm all round that the printer cannot print on.
const PagePlacement::Paper A4{{210, 297}, {5, 5, 200, 287}};

} // namespace

class TestCalibration : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installPageFonts(); }

    void offsetsTheOperatorTypes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("millimetres");
        QTest::newRow("decimal") << u"1.5"_s << true << 1.5;
        QTest::newRow("negative") << u"-0.75"_s << true << -0.75;
        QTest::newRow("plus sign") << u"+3"_s << true << 3.0;
        QTest::newRow("blanks around") << u" 2 "_s << true << 2.0;
        QTest::newRow("largest") << u"500"_s << true << 500.0;
        QTest::newRow("too large") << u"500.01"_s << false << 0.0;
        QTest::newRow("letters") << u"abc"_s << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("exponent") << u"1e2"_s << false << 0.0;
        QTest::newRow("three decimals") << u"1.234"_s << false << 0.0;
        QTest::newRow("comma") << u"1,5"_s << false << 0.0;
        QTest::newRow("not a number") << u"nan"_s << false << 0.0;
        QTest::newRow("infinity") << u"inf"_s << false << 0.0;
        QTest::newRow("hexadecimal") << u"0x10"_s << false << 0.0;
        QTest::newRow("unit") << u"2mm"_s << false << 0.0;
    }
    void offsetsTheOperatorTypes() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, millimetres);
        double value = -99;
        QString error;
        QCOMPARE(PrinterCalibrationText::parseOffset(text, u"水平偏移"_s, value, error), accepted);
        if (accepted)
            QCOMPARE(value, millimetres);
        else
            QVERIFY2(error.contains(u"水平偏移"_s) && value == -99, qPrintable(error));
    }

    void scales() {
        double percent = 0;
        QString error;
        QVERIFY(PrinterCalibrationText::parseScale(u"98.5"_s, percent, error));
        QCOMPARE(percent, 98.5);
        for (const QString& bad : {u"79.99"_s, u"120.01"_s, u"-100"_s, u"x"_s})
            QVERIFY2(!PrinterCalibrationText::parseScale(bad, percent, error), qPrintable(bad));
    }

    // Writing a calibration adds or changes only the printer's own keys; every other byte stays, line ends,
    // comments, other printers and the connection string included.
    void keptInItsOwnSectionOfConfigIni() {
        QTemporaryDir dir;
        const QString app = dir.path() + u'/';
        const QString path = ConfigFile::filePath(app);
        const QByteArray original = "; desk 3\r\n[Defaults]\r\nDataConfig=0A1B2C\r\n\r\n[Settings]\r\n"
                                    "CipherKey=quorvil\r\n\r\n[Printer Back-Office]\r\nOffsetX = 1.5\r\n"
                                    "Tray=2\r\n\r\n[Other]\r\nKey=Value";
        QVERIFY(writeAll(path, original));
        QString error;

        // A printer without a section gets one at the end.
        QVERIFY2(PrinterCalibrationFile::write(app, u"Front Desk"_s, {2.25, -1, 100, true}, error),
                 qPrintable(error));
        QByteArray expected = original +
                              "\r\n[Printer Front Desk]\r\nOffsetX=2.25\r\nOffsetY=-1\r\nScale=100\r\n"
                              "ValuesOnly=1\r\n";
        QCOMPARE(readAll(path), expected);

        // A printer with a section: its key's value changes in place (what stands before the '=' stays), the
        // missing keys follow its last line.
        QVERIFY(PrinterCalibrationFile::write(app, u"Back-Office"_s, {-0.5, 3, 99.5, false}, error));
        expected.replace("OffsetX = 1.5\r\nTray=2\r\n",
                         "OffsetX =-0.5\r\nTray=2\r\nOffsetY=3\r\nScale=99.5\r\nValuesOnly=0\r\n");
        QCOMPARE(readAll(path), expected);

        // Read back, each printer its own; a printer without a section prints as before.
        PrinterCalibration calibration;
        QVERIFY(PrinterCalibrationFile::read(app, u"Front Desk"_s, calibration, error));
        QCOMPARE(calibration, (PrinterCalibration{2.25, -1, 100, true}));
        QVERIFY(PrinterCalibrationFile::read(app, u"Back-Office"_s, calibration, error));
        QCOMPARE(calibration, (PrinterCalibration{-0.5, 3, 99.5, false}));
        QVERIFY(PrinterCalibrationFile::read(app, u"Nowhere"_s, calibration, error));
        QCOMPARE(calibration, PrinterCalibration{});
        // Writing the same calibration again leaves the file as it is.
        QVERIFY(PrinterCalibrationFile::write(app, u"Back-Office"_s, {-0.5, 3, 99.5, false}, error));
        QCOMPARE(readAll(path), expected);
        // The connection string's section is untouched.
        QCOMPARE(ConfigFile::iniValue(readAll(path), "Defaults", "DataConfig"), QByteArray("0A1B2C"));
    }

    void refusesWhatItCannotKeep() {
        QTemporaryDir dir;
        const QString app = dir.path() + u'/';
        QString error;
        for (const QString& name : {QString(), u"  "_s, u"Laser]Two"_s, u"Line\nBreak"_s, u"Printer😀"_s})
            QVERIFY2(!PrinterCalibrationFile::write(app, name, {}, error), qPrintable(name));
        QVERIFY(!QFile::exists(ConfigFile::filePath(app)));

        // A value edited by hand into something else stops the printer's jobs with a message.
        QVERIFY(writeAll(ConfigFile::filePath(app), "[Printer Laser]\nOffsetX=abc\n"));
        PrinterCalibration calibration;
        QVERIFY(!PrinterCalibrationFile::read(app, u"Laser"_s, calibration, error));
        QVERIFY2(error.contains(u"OffsetX"_s) && error.contains(u"abc"_s), qPrintable(error));
        QVERIFY(writeAll(ConfigFile::filePath(app), "[Printer Laser]\nValuesOnly=yes\n"));
        QVERIFY(!PrinterCalibrationFile::read(app, u"Laser"_s, calibration, error));
    }

    void pageStaysOnThePaper_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::newRow("uncalibrated") << 0.0 << 0.0 << 100.0 << QString();
        QTest::newRow("into the left margin") << -5.0 << -5.0 << 100.0 << QString();
        QTest::newRow("past the left edge") << -5.5 << 0.0 << 100.0 << u"左边超出 0.5 毫米"_s;
        QTest::newRow("past the top edge") << 0.0 << -6.0 << 100.0 << u"上边超出 1 毫米"_s;
        // 5 + 31.26 + 173.74 = 210: right at the edge.
        QTest::newRow("at the right edge") << 31.26 << 0.0 << 100.0 << QString();
        QTest::newRow("past the right edge") << 32.26 << 0.0 << 100.0 << u"右边超出 1 毫米"_s;
        QTest::newRow("past the bottom edge") << 0.0 << 200.0 << 100.0 << u"下边超出 6.04 毫米"_s;
        QTest::newRow("scaled past the right edge") << 20.0 << 0.0 << 110.0 << u"右边超出"_s;
    }
    void pageStaysOnThePaper() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, scale);
        QFETCH(QString, refusal);
        QString error;
        const bool fits = PagePlacement::fitsPaper(A4, {x, y, scale, false}, error);
        QCOMPARE(fits, refusal.isEmpty());
        if (!fits)
            QVERIFY2(error.contains(refusal) && error.contains(u"210 × 297"_s), qPrintable(error));
    }

    // The page is 684 x 386 pixels of 0.254 mm; the offsets count from the printable area's corner.
    void pagePlacement() {
        QCOMPARE(PagePlacement::pageSizeMm(), QSizeF(173.736, 98.044));
        const QRectF page = PagePlacement::pageOnPaperMm(A4, {1.5, -2, 50, false});
        QCOMPARE(page.topLeft(), QPointF(6.5, 3));
        QCOMPARE(page.size(), QSizeF(86.868, 49.022));
    }

    // Values only: what the operator filled in, where the whole form has it, in the same font and colour;
    // no line, no heading, no fixed text of the form.
    void valuesOnlyDrawsTheFilledInValues_data() {
        QTest::addColumn<InvoiceKind>("kind");
        for (const Kind& kind : kinds())
            QTest::newRow(qPrintable(kind.code)) << kind.id;
    }
    void valuesOnlyDrawsTheFilledInValues() {
        QFETCH(InvoiceKind, kind);
        const Invoice invoice = PrintSamples::invoice(kind);
        RecordingPageCanvas whole, values;
        drawInvoicePage(whole, invoice, PrintSamples::texts());
        drawInvoicePage(values, invoice, PrintSamples::texts(), PageContent::ValuesOnly);
        QVERIFY(values.lineCalls().isEmpty());
        for (const auto& call : values.calls())
            QVERIFY2(whole.calls().contains(call), qPrintable(call.toString()));
        for (const QString& form : {kindOf(kind).title, u"开票日期："_s, u"客户名称："_s, u"分"_s, u"亿"_s,
                                    Layouts::CreditLine, AppText::MakerLine})
            QVERIFY2(values.textCalls(form).isEmpty(), qPrintable(form));
        QCOMPARE(values.textCalls(invoice.header.number).size(), 1);
        QCOMPARE(values.textCalls(invoice.header.customerName).size(), 1);
        QCOMPARE(values.textCalls(invoice.header.customerCode).size(), 1);
        // The amounts' digits: every text of one digit the whole form draws outside the headings.
        const auto digits = [](const RecordingPageCanvas& canvas) {
            int n = 0;
            for (const auto& call : canvas.calls())
                n += call.type == RecordingPageCanvas::Call::Type::Text && call.text.size() == 1 &&
                     call.text.at(0).isDigit();
            return n;
        };
        QVERIFY(digits(values) > 0);
        QCOMPARE(digits(values), digits(whole));
        // The capitals and the digits of the total are values.
        const QString capitals = invoice.value(u"金额大写"_s);
        if (!capitals.isEmpty())
            QCOMPARE(values.textCalls(capitals).size(), whole.textCalls(capitals).size());
    }
};

QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"
