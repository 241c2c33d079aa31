// The printed page: every kind's drawing against its reference file, and the rules that matter spelled out.
#include <QBuffer>
#include <QFile>
#include <QFontInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "PrintSamples.h"
#include "common/AppState.h"
#include "data/Gbk.h"
#include "invoice/Layouts.h"
#include "print/InvoicePage.h"
#include "print/PageCanvas.h"
#include "print/PageFonts.h"
#include "print/PrintScale.h"
#include "print/SavePage.h"

using namespace Qt::StringLiterals;
using Call = RecordingPageCanvas::Call;

// Registers InvoiceKind with Qt's meta-type system so QTest::addColumn<InvoiceKind> and QFETCH can
// carry it as a data column.
Q_DECLARE_METATYPE(InvoiceKind)

namespace {

// Set TAX_REWRITE_REFERENCES=1 to write the reference files from the present drawing.
bool rewriteReferences() {
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so only the
    // exact value 1 switches pageMatchesReference from comparing to writing; any other value keeps
    // the comparison.
    return qEnvironmentVariableIntValue("TAX_REWRITE_REFERENCES") == 1;
}

QString referencePath(const Kind& kind) {
    // One reference file per kind, named by the kind's code plus .txt, in the directory the build
    // passes in as PRINT_REFERENCE_DIR; reading and rewriting use the same path.
    return QStringLiteral(PRINT_REFERENCE_DIR) + u"/"_s + kind.code + u".txt"_s;
}

// Draws the whole page onto a canvas that only records its calls, so the tests can look at every
// text, line, font and colour the drawing asked for without painting pixels.
RecordingPageCanvas record(const Invoice& invoice, const PageTexts& texts) {
    RecordingPageCanvas canvas;
    drawInvoicePage(canvas, invoice, texts);
    return canvas;
}

// An invoice of the kind with every field empty, one empty line per line of the kind.
Invoice emptyInvoice(InvoiceKind id, const InvoiceHeader& header = {}) {
    Invoice invoice;
    invoice.kind = id;
    invoice.header = header;
    // Sizing lines to the kind's line rows lets with() address any line from 0 to lineRows.size()
    // - 1; each line starts empty, so the page shows the frame and whatever header was given.
    invoice.lines.resize(kindOf(id).lineRows.size());
    return invoice;
}

// The invoice with one field set: invoice-level (or a total) when line is -1, else of that line.
Invoice with(Invoice invoice, const QString& field, int line, const QString& text) {
    // A negative line stands for an invoice-level field or a total such as 金额合计; the invoice is
    // taken by value and returned, so calls can be nested without changing the caller's copy.
    if (line < 0)
        invoice.setValue(field, text);
    else
        invoice.lines.at(static_cast<size_t>(line)).insert(field, text);
    return invoice;
}

// The text calls at height y, right to left.
QList<Call> textsAtY(const RecordingPageCanvas& canvas, int y) {
    QList<Call> found;
    for (const Call& call : canvas.calls())
        if (call.type == Call::Type::Text && call.y1 == y)
            found << call;
    // Sorted by x1 descending, index 0 is the rightmost call: on an amount row that is the 分
    // digit, matching the order of the digit lists in amountDigitsUnderHeadings_data.
    std::sort(found.begin(), found.end(), [](const Call& a, const Call& b) { return a.x1 > b.x1; });
    return found;
}

QByteArray fileStart(const QString& path, int bytes) {
    QFile file(path);
    // An unreadable file gives an empty array, which never equals a non-empty signature, so the
    // check in savedFileMatchesItsName fails instead of passing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(bytes);
}

int pdfPageCount(const QByteArray& pdf) {
    // Counts page objects: the lookahead keeps /Type /Pages, the page-tree node, from matching, so
    // a one-page PDF counts 1. Latin-1 maps each byte to one character, so binary streams survive
    // the conversion; the pattern is compiled once.
    static const QRegularExpression page(u"/Type\\s*/Page(?![a-zA-Z])"_s);
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

} // namespace

// QTest runs each private slot as a test, in declaration order; initTestCase runs first and
// installs the page fonts that the later font lookups and width measurements use.
class TestPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installPageFonts(); }

    // At 10 points the page font is 13 pixels and at 14 points 19; a request for SimSun resolves
    // to the installed AR PL UMing CN, and each full-width character, punctuation included,
    // measures 13 pixels, which is the centring rule's two GBK bytes x 13 div 2.
    void pageFontIsSongStyleWithEqualFullWidthCharacters() {
        const QFont font = pageQFont(PageFont{PageFontFamily, 10, false});
        QCOMPARE(QFontInfo(font).family(), u"AR PL UMing CN"_s);
        QCOMPARE(pageQFont(PageFont{u"SimSun"_s, 10, false}).pixelSize(), 13);
        QCOMPARE(QFontInfo(pageQFont(PageFont{u"SimSun"_s, 14, true})).family(), u"AR PL UMing CN"_s);
        QCOMPARE(pageQFont(PageFont{PageFontFamily, 14, true}).pixelSize(), 19);
        RecordingPageCanvas canvas;
        canvas.setFont(PageFont{PageFontFamily, 10, false});
        for (const QString& c : {u"汉"_s, u"额"_s, u"一"_s, u"，"_s, u"："_s, u"（"_s})
            QCOMPARE(canvas.textWidth(c), 13);
    }

    void pageMatchesReference_data() {
        QTest::addColumn<InvoiceKind>("kind");
        for (const Kind& kind : kinds())
            QTest::newRow(qPrintable(kind.code)) << kind.id;
    }
    void pageMatchesReference() {
        QFETCH(InvoiceKind, kind);
        const QStringList actual = record(PrintSamples::invoice(kind), PrintSamples::texts()).lines();
        QFile file(referencePath(kindOf(kind)));
        // With TAX_REWRITE_REFERENCES=1 the file is overwritten from the present drawing and the
        // test returns without comparing, so a rewrite run passes whatever the drawing does.
        if (rewriteReferences()) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write((actual.join(u'\n') + u'\n').toUtf8());
            return;
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        // SkipEmptyParts drops the empty piece after the trailing newline written on rewrite, and
        // any blank line in the file too.
        const QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Comparing line by line up to the shorter list before comparing sizes reports the first
        // line that differs, which says more than a bare count mismatch.
        for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
            QCOMPARE(actual[i], expected[i]);
        QCOMPARE(actual.size(), expected.size());
    }

    // Every value that a save stores reaches the page (the construction invoice's remarks stay empty on
    // paper), each text once and each amount digit by digit.
    void pagePrintsEveryStoredField_data() { pageMatchesReference_data(); }
    void pagePrintsEveryStoredField() {
        QFETCH(InvoiceKind, kind);
        const Kind& k = kindOf(kind);
        Invoice invoice = emptyInvoice(kind);
        QStringList texts;
        QStringList amounts;
        auto fillField = [&](const Column& column, int line) {
            if (column.type == ValueType::Currency) {
                const QString amount = QString::number(100 * (line + 2) + column.name.size()) + u".25"_s;
                invoice = with(invoice, column.name, line, amount);
                amounts << amount;
                return;
            }
            const QString text = u"%1-%2"_s.arg(column.name).arg(line);
            invoice = with(invoice, column.name, line, text);
            if (!(kind == InvoiceKind::Construction && column.name == u"备注"_s))
                texts << text;
        };
        for (const Column& column : k.columns) {
            // Only stored fields are filled: Cell columns once at invoice level, LineCell columns
            // on each of the kind's lines; columns of any other source stay empty.
            if (column.source == Column::Source::Cell)
                fillField(column, -1);
            else if (column.source == Column::Source::LineCell)
                for (int i = 0; i < k.lineCount(); ++i)
                    fillField(column, i);
        }
        const RecordingPageCanvas canvas = record(invoice, {});
        // Exactly one call per text: a missing value fails, and so does a value drawn twice.
        for (const QString& text : texts)
            QVERIFY2(canvas.textCalls(text).size() == 1, qPrintable(text));

        // Each amount's digits, read right to left in the money area at the height of its first digit.
        for (const QString& amount : amounts) {
            // Amounts are drawn without the point, so "202.25" is looked for as 20225, starting
            // from candidates for its last digit 5 in the money area right of x 500.
            QString expected = amount;
            expected.remove(u'.');
            const QString last = expected.right(1);
            QList<Call> candidates;
            for (const Call& call : canvas.calls())
                if (call.type == Call::Type::Text && call.text == last && call.x1 > 500)
                    candidates << call;
            bool found = false;
            for (const Call& first : candidates) {
                QString printed;
                // Collects single-character texts at the candidate's height from its x leftwards
                // across 12 columns of 20 pixels, prepending so printed reads left to right;
                // endsWith tolerates other single characters further left on that row.
                for (const Call& digit : textsAtY(canvas, first.y1))
                    if (digit.x1 <= first.x1 && digit.x1 > first.x1 - 12 * 20 && digit.text.size() == 1)
                        printed.prepend(digit.text);
                if (printed.endsWith(expected))
                    found = true;
            }
            QVERIFY2(found, qPrintable(amount));
        }
    }

    // The page names only fields of its kind: invoice-level ones where it prints one value, line fields in
    // its line columns.
    void pageNamesFieldsOfItsKind_data() { pageMatchesReference_data(); }
    void pageNamesFieldsOfItsKind() {
        QFETCH(InvoiceKind, kind);
        const Kind& k = kindOf(kind);
        // A name counts as a field only if the kind has a column of that name with the given
        // source; a name the kind lacks gives a null column and so false.
        auto isField = [&](const QString& name, Column::Source source) {
            const Column* column = k.column(name);
            return column && column->source == source;
        };
        int amountSteps = 0;
        // Each layout step is a variant; get_if returns null for the other alternatives, so each
        // branch sees only steps of its own type.
        for (const PageLayoutStep& step : pageFacts(kind).steps) {
            // Placed texts not taken from a field are fixed labels and pass without a check.
            if (const auto* texts = std::get_if<PageStep::Texts>(&step))
                for (const PageStep::PlacedText& t : texts->texts)
                    QVERIFY2(!t.fromField() || isField(t.field, Column::Source::Cell), qPrintable(t.field));
            if (const auto* fields = std::get_if<PageStep::CentredFields>(&step))
                for (const PageStep::CentredField& f : fields->fields)
                    QVERIFY2(isField(f.field, Column::Source::Cell), qPrintable(f.field));
            if (const auto* rows = std::get_if<PageStep::LineRows>(&step)) {
                for (const PageStep::ItemColumn& c : rows->columns)
                    QVERIFY2(isField(c.field, Column::Source::LineCell), qPrintable(c.field));
                amountSteps += rows->amounts ? 1 : 0;
            }
        }
        QCOMPARE(amountSteps, 1); // the amounts are printed once
    }

    void preambleAndUnderlines_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("code");
        // The empty row runs the same expectations with empty texts: the underlines that follow a
        // text are measured on an empty string, while the date and name lines keep their fixed
        // lengths.
        QTest::newRow("filled") << u"04120087"_s << u"东方贸易有限公司"_s << u"10086"_s;
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void preambleAndUnderlines() {
        QFETCH(QString, number);
        QFETCH(QString, party);
        QFETCH(QString, code);
        InvoiceHeader header;
        header.number = number;
        header.party = party;
        header.customerCode = code;
        // A customer name far wider than its 160-pixel underline shows that this line does not
        // grow with its text.
        header.customerName = u"一个比下划线长得多的客户名称一个比下划线长得多的客户名称"_s;
        for (const Kind& kind : kinds()) {
            const RecordingPageCanvas canvas = record(emptyInvoice(kind.id, header), {});
            RecordingPageCanvas measure;
            // Underlines sit h below their row's top, h being a digit's height in the default
            // font, taken before setFont switches measure to the 10-point page font used for the
            // widths.
            const int h = measure.textHeight(u"1"_s); // the default font
            measure.setFont(PageFont{PageFontFamily, 10, false});
            // The party underline starts at x 65 on the rental form and at 80 on every other kind.
            const int x2 = kind.id == InvoiceKind::Rental ? 65 : 80;
            const QList<Call> lines = canvas.lineCalls();
            QVERIFY(lines.size() >= 5);
            auto line = [](int x1, int y1, int x2, int y2) {
                Call c;
                c.type = Call::Type::Line;
                c.x1 = x1, c.y1 = y1, c.x2 = x2, c.y2 = y2;
                c.colour = PageColours::Desktop;
                return c;
            };
            // Date and customer name: 70 and 160 pixels whatever the texts; the others follow their text.
            QCOMPARE(lines[0], line(430, 60 + h, 500, 60 + h));
            QCOMPARE(lines[1], line(570, 60 + h, 570 + measure.textWidth(number), 60 + h));
            QCOMPARE(lines[2], line(x2, 80 + h, x2 + measure.textWidth(party), 80 + h));
            QCOMPARE(lines[3], line(340, 80 + h, 500, 80 + h));
            QCOMPARE(lines[4], line(570, 80 + h, 570 + measure.textWidth(code), 80 + h));
            // A filled number must give a line longer than 40 pixels, so the width checks above
            // cannot pass on a zero-width measurement alone.
            if (!number.isEmpty())
                QVERIFY(lines[1].x2 - lines[1].x1 > 40);

            // Maker's line in the default font, the title in 14-point bold, the header in orange 10-point.
            const QList<Call> calls = canvas.calls();
            // The first two calls of every page are fixed: the maker's line, then the kind's
            // title.
            QCOMPARE(calls[0].text, AppText::MakerLine);
            QVERIFY(calls[0].font.isDefault());
            QCOMPARE(calls[1].text, kind.title);
            QCOMPARE(calls[1].font, (PageFont{PageFontFamily, 14, true}));
            QCOMPARE(canvas.textCalls(u"客户名称："_s).value(0).font, (PageFont{PageFontFamily, 10, false}));
            QCOMPARE(canvas.textCalls(u"客户名称："_s).value(0).colour, PageColours::Text);
        }
    }

    // Each digit of an amount stands under its heading (FP01, FP02) or three pixels right of it.
    void amountDigitsUnderHeadings_data() {
        QTest::addColumn<InvoiceKind>("kind");
        QTest::addColumn<int>("amountY"); // of the first line
        QTest::addColumn<int>("headingY");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("digits"); // from the 分 column leftwards
        // 1234.5 prints as 123450 from the 分 column leftwards: 分 0, 角 5, 元 4, 十 3, 百 2, 千 1.
        const QStringList d1234 = {u"0"_s, u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s};
        // -8 becomes 分 0, 角 0, 元 8, with the sign one column further left, under 十.
        const QStringList dMinus8 = {u"0"_s, u"0"_s, u"8"_s, u"-"_s};
        // Per kind: y is the first line's amount row, yh the heading row, offset the shift of each
        // digit from its heading's x.
        struct K {
            InvoiceKind kind;
            int y, yh, offset;
        };
        for (const K& k :
             {K{InvoiceKind::Rental, 165, 135, 0}, K{InvoiceKind::Construction, 175, 155, 0},
              K{InvoiceKind::RealEstateTransfer, 175, 155, 3}, K{InvoiceKind::ServiceTrade, 150, 125, 3},
              K{InvoiceKind::IntangibleAssets, 193, 170, 3}}) {
            const QString code = kindOf(k.kind).code;
            QTest::newRow(qPrintable(code + u" 1234.5"_s))
                << k.kind << k.y << k.yh << k.offset << u"1234.5"_s << d1234;
            QTest::newRow(qPrintable(code + u" -8"_s))
                << k.kind << k.y << k.yh << k.offset << u"-8"_s << dMinus8;
        }
    }
    void amountDigitsUnderHeadings() {
        QFETCH(InvoiceKind, kind);
        QFETCH(int, amountY);
        QFETCH(int, headingY);
        QFETCH(int, offset);
        QFETCH(QString, amount);
        QFETCH(QStringList, digits);
        const RecordingPageCanvas canvas = record(with(emptyInvoice(kind), u"金额"_s, 0, amount), {});

        // Headings sorted right to left, so the first eleven are the money headings from 分 to 亿;
        // anything further left on that row is ignored.
        const QList<Call> headings = textsAtY(canvas, headingY).mid(0, 11); // the rightmost eleven
        QStringList headingTexts;
        for (const Call& c : headings)
            headingTexts << c.text;
        QCOMPARE(headingTexts.join(QString()), u"分角元十百千万十佰仟亿"_s);

        const QList<Call> printed = textsAtY(canvas, amountY);
        // The amount row holds only the amount's characters, so the counts match and character j
        // sits at heading j's x plus the offset.
        QCOMPARE(printed.size(), digits.size());
        for (int j = 0; j < digits.size(); ++j) {
            QCOMPARE(printed[j].text, digits[j]);
            QCOMPARE(printed[j].x1, headings[j].x1 + offset);
        }
        // The same amount in the total row prints nothing else anywhere.
        QCOMPARE(textsAtY(canvas, amountY + 20).size() + 0, 0);
    }

    // The largest amount fills the eleven money columns up to 亿; so does the most negative, its sign under
    // 亿. Nothing stands left of the money area.
    void largestAmountFillsTheMoneyColumns_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("leftmost");
        // Without the point, 999999999.99 is eleven digits and -99999999.99 a sign and ten digits,
        // each exactly the eleven columns.
        QTest::newRow("999,999,999.99") << u"999999999.99"_s << u"9"_s;
        QTest::newRow("-99,999,999.99") << u"-99999999.99"_s << u"-"_s;
    }
    void largestAmountFillsTheMoneyColumns() {
        QFETCH(QString, amount);
        QFETCH(QString, leftmost);
        const Invoice invoice = with(emptyInvoice(InvoiceKind::Rental), u"金额"_s, 0, amount);
        const QList<Call> printed = textsAtY(record(invoice, {}), 165);
        QCOMPARE(printed.size(), 11);
        QCOMPARE(printed.last().text, leftmost);
        // printed runs right to left, so last() is the leftmost character; x 435 is the rental
        // form's 亿 column.
        QCOMPARE(printed.last().x1, 435); // under 亿
    }

    // An amount whose characters do not fit the money columns, in a line or in the total row of any kind,
    // stops the page before anything is drawn; the message names the largest amount the form can print.
    void amountBeyondTheMoneyColumnsIsRefused_data() {
        QTest::addColumn<InvoiceKind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("line"); // -1: the total
        QTest::addColumn<QString>("amount");
        for (const Kind& kind : kinds()) {
            // Each needs more than eleven characters once its two decimals are shown: 1000000000
            // becomes 100000000000 (twelve), -100000000 a sign and eleven digits, the other two
            // more still.
            for (const QString& amount :
                 {u"1000000000"_s, u"12345678901.23"_s, u"10000000000000"_s, u"-100000000"_s})
                QTest::newRow(qPrintable(kind.code + u" line "_s + amount))
                    << kind.id << u"金额"_s << 0 << amount;
            QTest::newRow(qPrintable(kind.code + u" last line"_s))
                << kind.id << u"金额"_s << kind.lineCount() - 1 << u"1000000000"_s;
            QTest::newRow(qPrintable(kind.code + u" total"_s))
                << kind.id << u"金额合计"_s << -1 << u"1000000000"_s;
        }
    }
    void amountBeyondTheMoneyColumnsIsRefused() {
        QFETCH(InvoiceKind, kind);
        QFETCH(QString, field);
        QFETCH(int, line);
        QFETCH(QString, amount);
        RecordingPageCanvas canvas;
        try {
            // The full sample keeps every other field drawable; only the one field is too wide.
            drawInvoicePage(canvas, with(PrintSamples::invoice(kind), field, line, amount), {});
            QFAIL("an amount beyond the money columns was drawn");
        } catch (const PageAmountError& error) {
            // The error carries the offending text, its field and its line, -1 for the total.
            QCOMPARE(error.text(), amount);
            QCOMPARE(error.field(), field);
            QCOMPARE(error.line(), line);
            // The message names the limit, 999,999,999.99, the most the eleven columns hold.
            QVERIFY2(error.message().contains(u"999,999,999.99"_s), qPrintable(error.message()));
        }
        // No calls at all: the amounts are checked before the first stroke is drawn.
        QVERIFY(canvas.calls().isEmpty());
    }

    // x = L + (W - w) div 2 with w = GBK bytes x 13 div 2, truncated toward zero.
    void centring_data() {
        QTest::addColumn<InvoiceKind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("line"); // -1: an invoice-level field
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("x");
        // Rental unit column: L 298, W 40.
        const QString unit = u"单位"_s, quantity = u"数量"_s, remarks = u"备注"_s;
        // 个 is two GBK bytes, w = 2 x 13 div 2 = 13, so x = 298 + 27 div 2 = 311.
        QTest::newRow("fits") << InvoiceKind::Rental << unit << 0 << 165 << u"个"_s << 298 + (40 - 13) / 2;
        // 平方米每月 is ten bytes, w = 65; (40 - 65) div 2 truncates -12.5 to -12, giving x = 286, left
        // of L.
        QTest::newRow("wider: starts left of L")
            << InvoiceKind::Rental << unit << 0 << 165 << u"平方米每月"_s << 286;
        // 123平方 is seven bytes, w = 91 div 2 = 45; (40 - 45) div 2 = -2, giving x = 296.
        QTest::newRow("wider by an odd amount")
            << InvoiceKind::Rental << unit << 0 << 165 << u"123平方"_s << 296;
        QTest::newRow("ascii") << InvoiceKind::Rental << quantity << 1 << 185 << u"120"_s
                               << 338 + (40 - 19) / 2;
        // Real-estate remarks: centred on 600 from the right edge 650.
        QTest::newRow("remarks") << InvoiceKind::RealEstateTransfer << remarks << -1 << 175 << u"一次付清"_s
                                 << 574;
        // Remarks follow x = 650 - (100 + w) div 2: ab has w = 13, so 650 - 56 = 594; 一次付清, w =
        // 52, gives 574.
        QTest::newRow("remarks odd") << InvoiceKind::RealEstateTransfer << remarks << -1 << 175 << u"ab"_s
                                     << 594;
        // Twenty bytes give w = 130, so x = 650 - 115 = 535.
        QTest::newRow("remarks wide") << InvoiceKind::RealEstateTransfer << remarks << -1 << 175
                                      << u"买方自行承担全部税费"_s << 650 - (100 + 130) / 2;
    }
    void centring() {
        QFETCH(InvoiceKind, kind);
        QFETCH(QString, field);
        QFETCH(int, line);
        QFETCH(int, y);
        QFETCH(QString, text);
        QFETCH(int, x);
        const QList<Call> calls = record(with(emptyInvoice(kind), field, line, text), {}).textCalls(text);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].y1, y);
        QCOMPARE(calls[0].x1, x);
    }

    void noticeLines() {
        // The sample notice splits into four lines of 41, 42, 42 and 41 characters, the first
        // keeping one leading blank.
        const QStringList lines = PageRules::noticeLines(PrintSamples::notice());
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0].size(), 41);
        QVERIFY(lines[0].startsWith(u" 根据"_s));
        QCOMPARE(lines[1].size(), 42);
        QCOMPARE(lines[2].size(), 42);
        QCOMPARE(lines[3].size(), 41);
        // Joined and preceded by three blanks the lines give back the notice, so the split drops
        // only the three leading blanks and loses no other character.
        QCOMPARE(u"   "_s + lines.join(QString()), PrintSamples::notice());

        struct Expect {
            InvoiceKind kind;
            QList<int> ys;
            QColor colour;
        };
        // Rental and construction print the notice at x 50 from y 300 in steps of 15, in different
        // colours; real-estate starts at 310; the service and intangible-asset forms print none of
        // it.
        for (const Expect& e :
             {Expect{InvoiceKind::Rental, {300, 315, 330, 345}, PageColours::Desktop},
              Expect{InvoiceKind::Construction, {300, 315, 330, 345}, PageColours::Text},
              Expect{InvoiceKind::RealEstateTransfer, {310, 325, 340, 355}, PageColours::Text},
              Expect{InvoiceKind::ServiceTrade, {}, {}}, Expect{InvoiceKind::IntangibleAssets, {}, {}}}) {
            const RecordingPageCanvas canvas =
                record(emptyInvoice(e.kind), PageTexts{PrintSamples::notice(), {}});
            for (int i = 0; i < 4; ++i) {
                const QList<Call> calls = canvas.textCalls(lines[i]);
                QCOMPARE(calls.size(), e.ys.isEmpty() ? 0 : 1);
                if (!e.ys.isEmpty()) {
                    QCOMPARE(calls[0].x1, 50);
                    QCOMPARE(calls[0].y1, e.ys[i]);
                    QCOMPARE(calls[0].colour, e.colour);
                }
            }
        }
    }

    // The credit line is printed as it stands, full-width blanks included, centred by its GBK bytes, by the
    // real-estate and service layouts only.
    void creditLine_data() {
        QTest::addColumn<InvoiceKind>("kind");
        QTest::addColumn<int>("y"); // 0: not printed
        QTest::newRow("FP01") << InvoiceKind::Rental << 0;
        QTest::newRow("FP02") << InvoiceKind::Construction << 0;
        QTest::newRow("FP03") << InvoiceKind::RealEstateTransfer << 285;
        QTest::newRow("FP04") << InvoiceKind::ServiceTrade << 325;
        QTest::newRow("FP05") << InvoiceKind::IntangibleAssets << 0;
    }
    void creditLine() {
        QFETCH(InvoiceKind, kind);
        QFETCH(int, y);
        RecordingPageCanvas canvas;
        drawInvoicePage(canvas, emptyInvoice(kind)); // with the credit line the form shows
        const QString credit = Layouts::CreditLine;
        QVERIFY(credit.contains(u"　　"_s));
        const QList<Call> calls = canvas.textCalls(credit);
        QCOMPARE(calls.size(), y ? 1 : 0);
        if (y) {
            QCOMPARE(calls[0].y1, y);
            // Centred across 650 pixels by the same width rule: x = (650 - bytes x 13 div 2) div
            // 2.
            QCOMPARE(calls[0].x1, (650 - int(Gbk::byteLength(credit)) * 13 / 2) / 2);
        }
    }

    // Frame and headings never depend on the data; an empty invoice still gets title and header.
    void frameDoesNotDependOnData() {
        for (const Kind& kind : kinds()) {
            const QList<Call> full =
                record(PrintSamples::invoice(kind.id), PrintSamples::texts()).lineCalls();
            const RecordingPageCanvas empty = record(emptyInvoice(kind.id), {});
            QCOMPARE(full.mid(5), empty.lineCalls().mid(5)); // after the five underlines
            QCOMPARE(empty.textCalls(kind.title).size(), 1);
            QCOMPARE(empty.textCalls(u"开票日期："_s).size(), 1);
        }
    }

    void badAmountStopsBeforeDrawing() {
        const Invoice invoice =
            with(PrintSamples::invoice(InvoiceKind::Construction), u"金额"_s, 2, u"12a"_s);
        RecordingPageCanvas canvas;
        try {
            drawInvoicePage(canvas, invoice, {});
            QFAIL("a bad amount was drawn");
        } catch (const PageAmountError& error) {
            QCOMPARE(error.text(), u"12a"_s);
            QCOMPARE(error.field(), u"金额"_s);
            QCOMPARE(error.line(), 2);
            // The message quotes the bad text between full-width quotes.
            QVERIFY(error.message().contains(u"“12a”"_s));
        }
        QVERIFY(canvas.calls().isEmpty());
    }

    // On the painted page, the decimal line (i = 2) is red and its neighbours are frame-coloured.
    void paintedDecimalLine_data() {
        QTest::addColumn<InvoiceKind>("kind");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::newRow("FP01") << InvoiceKind::Rental << 650 << 20 << 120 << 240;
        QTest::newRow("FP02") << InvoiceKind::Construction << 600 << 15 << 150 << 275;
        QTest::newRow("FP03") << InvoiceKind::RealEstateTransfer << 550 << 15 << 150 << 260;
        QTest::newRow("FP04") << InvoiceKind::ServiceTrade << 650 << 15 << 120 << 260;
        QTest::newRow("FP05") << InvoiceKind::IntangibleAssets << 650 << 15 << 165 << 290;
    }
    void paintedDecimalLine() {
        QFETCH(InvoiceKind, kind);
        QFETCH(int, right);
        QFETCH(int, step);
        QFETCH(int, top);
        QFETCH(int, bottom);
        QImage page = blankPageImage();
        {
            ImagePageCanvas canvas(page);
            drawInvoicePage(canvas, PrintSamples::invoice(kind), PrintSamples::texts());
        }
        // 684 x 386 pixels is the page size the PDF box check below also uses.
        QCOMPARE(page.size(), QSize(684, 386));
        // The decimal line is two steps left of the right edge, e.g. FP01: 650 - 2 x 20 = 610; the
        // frame lines one and three steps left are its neighbours.
        const int red = right - 2 * step;
        const QColor redColour(0xFF, 0, 0);
        for (int y : {top + 1, top + 3, bottom - 1})
            QCOMPARE(page.pixelColor(red, y), redColour);
        QVERIFY(page.pixelColor(red, bottom) != redColour); // the last point is not drawn
        // One pixel wide: the columns on either side are white.
        QCOMPARE(page.pixelColor(red - 1, top + 3), QColor(Qt::white));
        QCOMPARE(page.pixelColor(red + 1, top + 3), QColor(Qt::white));
        QCOMPARE(page.pixelColor(right - step, top + 3), PageColours::Desktop);
        QCOMPARE(page.pixelColor(right - 3 * step, top + 3), PageColours::Desktop);
        // Nothing red anywhere else in that row of pixels.
        for (int x = 0; x < page.width(); ++x)
            if (x != red)
                QVERIFY2(page.pixelColor(x, top + 3) != redColour, qPrintable(QString::number(x)));
    }

    void savedFileMatchesItsName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        // Each format is recognised by its standard file signature; the extension is matched
        // without regard to case.
        QTest::newRow("png") << u"page.png"_s << QByteArray("\x89PNG");
        QTest::newRow("jpg") << u"page.jpg"_s << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("jpeg upper case") << u"page.JPEG"_s << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("pdf") << u"page.pdf"_s << QByteArray("%PDF");
        QTest::newRow("bmp") << u"page.bmp"_s << QByteArray("BM");
        // An unknown extension and no extension both fall back to BMP.
        QTest::newRow("ndr") << u"page.ndr"_s << QByteArray("BM");
        QTest::newRow("no extension") << u"page"_s << QByteArray("BM");
    }
    void savedFileMatchesItsName() {
        QFETCH(QString, name);
        QFETCH(QByteArray, magic);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QImage page = blankPageImage();
        {
            ImagePageCanvas canvas(page);
            drawInvoicePage(canvas, PrintSamples::invoice(InvoiceKind::Rental));
        }
        QString error;
        QVERIFY2(savePageImage(page, path, error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(fileStart(path, magic.size()), magic);
        if (magic == "%PDF") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray pdf = file.readAll();
            QCOMPARE(pdfPageCount(pdf), 1);
            // The page's size on paper: 684 x 386 pixels of 0.254 mm, 492.5 x 277.9 points.
            static const QRegularExpression box(u"/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"_s);
            const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
            QVERIFY(m.hasMatch());
            // 0.254 mm is a hundredth of an inch, 0.72 point: 684 x 0.72 = 492.48 and 386 x 0.72 =
            // 277.92; the one-point tolerance absorbs how the file rounds them.
            QVERIFY(qAbs(m.captured(1).toDouble() - 492.5) < 1);
            QVERIFY(qAbs(m.captured(2).toDouble() - 277.9) < 1);
        } else {
            const QImage back(path);
            // Raster formats are read back and must keep the page's pixel size.
            QCOMPARE(back.size(), page.size());
        }
    }

    void saveFailureIsReportedAndWritesNothing() {
        QTemporaryDir dir;
        // The subdirectory does not exist, so the write cannot succeed.
        const QString path = dir.filePath(u"missing/page.png"_s);
        QString error;
        QVERIFY(!savePageImage(blankPageImage(), path, error));
        // The error names the path that failed, and no file is left behind.
        QVERIFY(error.contains(path));
        QVERIFY(!QFile::exists(path));
    }

    void printScale_data() {
        QTest::addColumn<int>("printerDpi");
        QTest::addColumn<int>("screenDpi");
        QTest::addColumn<QSize>("size");
        // A printer finer than the screen scales by a whole number: 600 / 96 = 6.25 is cut to 6,
        // 300 / 96 = 3.125 to 3.
        QTest::newRow("600 dpi: 6, not 6.25") << 600 << 96 << QSize(684 * 6, 386 * 6);
        QTest::newRow("300 dpi: 3") << 300 << 96 << QSize(684 * 3, 386 * 3);
        QTest::newRow("same as screen") << 96 << 96 << QSize(684, 386);
        // A coarser printer keeps the fraction, 72 / 96 = 0.75: 684 x 0.75 = 513 and 386 x 0.75 =
        // 289.5, rounded to 290, so the page never shrinks to nothing.
        QTest::newRow("coarser than screen: true size, never empty") << 72 << 96 << QSize(513, 290);
    }
    void printScale() {
        QFETCH(int, printerDpi);
        QFETCH(int, screenDpi);
        QFETCH(QSize, size);
        // Horizontal and vertical resolutions are passed separately; both axes get the same value
        // here, and the rect always starts at the origin.
        QCOMPARE(pagePrintRect(QSize(684, 386), printerDpi, printerDpi, screenDpi, screenDpi),
                 QRect(QPoint(0, 0), size));
    }
};

// QTEST_MAIN creates the application object and runs the slots of TestPage; the moc include
// supplies the meta-object that lists them.
QTEST_MAIN(TestPage)
#include "tst_page.moc"
