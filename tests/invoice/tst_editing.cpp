/*
 * Qt Test cases for the invoice editing rules over each form kind. Most cases build a fresh grid
 * with laidOut, write text into a cell, call one EditingRules function (edit permission, editor
 * choice, key filtering, end of editing, total recomputation) and compare its decision or the grid
 * afterwards. Other cases check the functions that need no grid: typedCharacter turning a
 * QKeyEvent into one QChar, normaliseDate, the ValueTypes date conversions and headerKeyPress for
 * the header boxes. The tables are keyed by kind code ("FP01" to "FP05") and by (column, row)
 * cells of each layout.
 */
#include <QKeyEvent>
#include <QtTest>

#include "invoice/AmountInCapitals.h"
#include "invoice/EditingRules.h"
#include "invoice/Layouts.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;
using namespace EditingRules;

// These enums are used as QTest column types and in QFETCH, which needs them registered as
// metatypes.
Q_DECLARE_METATYPE(EditingRules::Editor)
Q_DECLARE_METATYPE(EditingRules::HeaderBox)
Q_DECLARE_METATYPE(EditingRules::HeaderKeyDecision::Action)
Q_DECLARE_METATYPE(EditingRules::DateCheck::Outcome)

class TestEditing : public QObject {
    Q_OBJECT
private slots:
    void permission_data();
    void permission();
    void permissionFollowsTheCellMap_data();
    void permissionFollowsTheCellMap();
    void editor_data();
    void editor();
    void keyRule_data();
    void keyRule();
    void typedCharacters_data();
    void typedCharacters();
    void dateNormalisation_data();
    void dateNormalisation();
    void storedDateReadsBackAsAStorableDate_data();
    void storedDateReadsBackAsAStorableDate();
    void endOfEditing_data();
    void endOfEditing();
    void totals_data();
    void totals();
    void badAmountLeavesTotals_data();
    void badAmountLeavesTotals();
    void headerKeys_data();
    void headerKeys();
};

namespace {
// The grid is filled by Layouts::apply for the kind's id; the kindByCode result is dereferenced,
// so the code must name a known kind.
InvoiceGrid laidOut(const QString& code) {
    InvoiceGrid grid;
    Layouts::apply(kindByCode(code)->id, grid);
    return grid;
}
// This returns a reference to the kind found by code and has the same precondition as laidOut.
const Kind& kind(const QString& code) {
    return *kindByCode(code);
}
} // namespace

void TestEditing::permission_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("editable");
    // Each row has a name, a kind code, a cell, the lock flag passed to mayEditCell and the
    // expected permission.
    struct Row {
        const char* name;
        QString kind;
        int col, row;
        bool locked, editable;
    };
    // The same cell is listed both unlocked and locked (for example "FP01 item" at (1,3)) to show
    // that locking alone turns editing off.
    const QList<Row> rows{
        {"FP01 caption", u"FP01"_s, 0, 0, false, false},
        {"FP01 heading", u"FP01"_s, 10, 2, false, false},
        {"FP01 item", u"FP01"_s, 1, 3, false, true},
        {"FP01 item locked", u"FP01"_s, 1, 3, true, false},
        {"FP01 capitals", u"FP01"_s, 4, 6, false, false},
        {"FP01 total", u"FP01"_s, 9, 6, false, false},
        {"FP01 remark caption", u"FP01"_s, 1, 8, false, false},
        {"FP01 remark", u"FP01"_s, 5, 8, false, true},
        {"FP01 drawer caption", u"FP01"_s, 4, 9, false, false},
        {"FP01 drawer", u"FP01"_s, 6, 9, false, true},
        {"FP01 credit", u"FP01"_s, 7, 10, false, false},
        {"FP01 caption locked", u"FP01"_s, 0, 0, true, false},
        {"FP02 project", u"FP02"_s, 1, 0, false, true},
        {"FP02 category", u"FP02"_s, 6, 0, false, true},
        {"FP02 caption row 1", u"FP02"_s, 12, 1, false, false},
        {"FP02 heading", u"FP02"_s, 8, 2, false, true},
        {"FP02 remark", u"FP02"_s, 12, 5, false, true},
        {"FP02 capitals", u"FP02"_s, 2, 7, false, true},
        {"FP02 total", u"FP02"_s, 8, 7, false, false},
        {"FP02 payee caption", u"FP02"_s, 8, 8, false, false},
        {"FP02 credit", u"FP02"_s, 0, 9, false, false},
        {"FP03 seller", u"FP03"_s, 3, 0, false, true},
        {"FP03 heading", u"FP03"_s, 7, 2, false, false},
        {"FP03 remark", u"FP03"_s, 12, 6, false, true},
        {"FP03 total", u"FP03"_s, 7, 6, false, false},
        {"FP03 credit", u"FP03"_s, 0, 8, false, false},
        {"FP04 heading", u"FP04"_s, 9, 1, false, false},
        {"FP04 amount", u"FP04"_s, 10, 2, false, true},
        {"FP04 capitals", u"FP04"_s, 3, 5, false, false},
        {"FP04 remark", u"FP04"_s, 3, 7, false, true},
        {"FP04 remark caption", u"FP04"_s, 0, 7, false, false},
        {"FP04 payee", u"FP04"_s, 10, 8, false, true},
        {"FP04 credit", u"FP04"_s, 0, 9, false, false},
        {"FP05 payer", u"FP05"_s, 5, 1, false, true},
        {"FP05 payer caption", u"FP05"_s, 0, 1, false, false},
        {"FP05 heading", u"FP05"_s, 9, 5, false, false},
        {"FP05 contract", u"FP05"_s, 0, 6, false, true},
        {"FP05 total", u"FP05"_s, 9, 9, false, false},
        {"FP05 remark", u"FP05"_s, 3, 10, false, true},
        {"FP05 drawer caption", u"FP05"_s, 3, 11, false, false},
        {"FP05 drawer locked", u"FP05"_s, 6, 11, true, false},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.kind << r.col << r.row << r.locked << r.editable;
}

void TestEditing::permission() {
    QFETCH(QString, kind);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(bool, locked);
    QFETCH(bool, editable);
    const InvoiceGrid grid = laidOut(kind);
    // The global qualifier is needed because the QString column named kind hides the helper
    // function.
    QCOMPARE(mayEditCell(::kind(kind), grid, col, row, locked), editable);
}

void TestEditing::permissionFollowsTheCellMap_data() {
    QTest::addColumn<QString>("kind");
    // There is one row per entry of kinds(), so each kind returned there is swept without editing
    // this table.
    for (const Kind& k : kinds())
        QTest::newRow(qPrintable(k.code)) << k.code;
}

// Over every cell of every area: inputs are editable, captions, credit rows, computed areas and digit
// headings are not, except the construction form's capitals area and digit heading; nothing while locked.
void TestEditing::permissionFollowsTheCellMap() {
    QFETCH(QString, kind);
    const Kind& k = ::kind(kind);
    const InvoiceGrid grid = laidOut(kind);
    // The construction exception is matched by an area's anchor cell, so it covers every cell the
    // area spans; the FP02 rows of permission_data expect the same two cells, (2,7) and (8,2), to
    // be editable.
    const bool construction = k.id == InvoiceKind::Construction;
    for (const Layouts::Area& area : Layouts::layout(k.id).areas) {
        bool editable = area.content == Layouts::Content::Input;
        if (construction &&
            (CellRef{area.col, area.row} == CellRef{2, 7} || CellRef{area.col, area.row} == CellRef{8, 2}))
            editable = true;
        // Each cell inside the area's span, from its anchor to anchor plus rows and cols, is
        // checked.
        for (int row = area.row; row < area.row + area.rows; ++row)
            for (int col = area.col; col < area.col + area.cols; ++col) {
                // The failure message names the cell as (col,row).
                QVERIFY2(mayEditCell(k, grid, col, row, false) == editable,
                         qPrintable(u"(%1,%2)"_s.arg(col).arg(row)));
                // Locked must refuse every cell, editable or not.
                QVERIFY(!mayEditCell(k, grid, col, row, true));
            }
    }
}

void TestEditing::editor_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<Editor>("editor");
    // Days, quantity, rate and unit price get the numeric editor, the two FP01 date columns get
    // the date editor, and FP01's amount column 9 is expected to take the text editor.
    QTest::newRow("FP01 days") << u"FP01"_s << 5 << 3 << Editor::Numeric;
    QTest::newRow("FP01 quantity") << u"FP01"_s << 7 << 5 << Editor::Numeric;
    QTest::newRow("FP01 rate") << u"FP01"_s << 8 << 4 << Editor::Numeric;
    QTest::newRow("FP01 amount") << u"FP01"_s << 9 << 3 << Editor::Text;
    QTest::newRow("FP01 start date") << u"FP01"_s << 2 << 3 << Editor::Date;
    QTest::newRow("FP01 end date") << u"FP01"_s << 4 << 5 << Editor::Date;
    QTest::newRow("FP01 capitals") << u"FP01"_s << 2 << 6 << Editor::Text;
    QTest::newRow("FP02 quantity") << u"FP02"_s << 6 << 6 << Editor::Numeric;
    QTest::newRow("FP02 unit price") << u"FP02"_s << 7 << 3 << Editor::Numeric;
    QTest::newRow("FP02 category") << u"FP02"_s << 6 << 0 << Editor::Text;
    QTest::newRow("FP02 drawer") << u"FP02"_s << 6 << 8 << Editor::Text;
    QTest::newRow("FP03 area") << u"FP03"_s << 3 << 3 << Editor::Text;
    QTest::newRow("FP04 quantity") << u"FP04"_s << 5 << 2 << Editor::Text;
}

void TestEditing::editor() {
    QFETCH(QString, kind);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(Editor, editor);
    // editorFor takes no grid, so the choice depends only on the kind and the cell.
    QCOMPARE(editorFor(::kind(kind), col, row), editor);
}

void TestEditing::keyRule_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("recompute");
    // The control keys arrive as QChars built from Keys constants, the same form typedCharacter
    // gives.
    const QChar enter(Keys::Enter), tab(Keys::Tab), backspace(Keys::Backspace);
    // In FP01's amount column 9, once the text has a point, only digits, Tab and Enter are
    // accepted: a second point, letters and Backspace are refused, while before a point anything
    // passes.
    QTest::newRow("FP01 second point") << u"FP01"_s << 9 << 3 << u"12.5"_s << QChar(u'.') << false << false;
    QTest::newRow("FP01 letter after point")
        << u"FP01"_s << 9 << 4 << u"12.5"_s << QChar(u'a') << false << false;
    QTest::newRow("FP01 backspace after point")
        << u"FP01"_s << 9 << 5 << u"12.5"_s << backspace << false << false;
    QTest::newRow("FP01 digit after point")
        << u"FP01"_s << 9 << 3 << u"12.5"_s << QChar(u'7') << true << false;
    QTest::newRow("FP01 tab after point") << u"FP01"_s << 9 << 3 << u"12.5"_s << tab << true << false;
    // Enter on a line amount is accepted and asks for a recompute; Tab after the point does not.
    QTest::newRow("FP01 enter after point") << u"FP01"_s << 9 << 3 << u"12.5"_s << enter << true << true;
    QTest::newRow("FP01 first point") << u"FP01"_s << 9 << 3 << u"12"_s << QChar(u'.') << true << false;
    QTest::newRow("FP01 letter, no point") << u"FP01"_s << 9 << 3 << u"12"_s << QChar(u'a') << true << false;
    // Column 0 is outside the filtered range, so a letter passes even after a point.
    QTest::newRow("FP01 outside range") << u"FP01"_s << 0 << 3 << u"1.5"_s << QChar(u'a') << true << false;
    // Enter on FP01's total row 6 is accepted without a recompute, unlike the FP03 total below.
    QTest::newRow("FP01 enter on total") << u"FP01"_s << 9 << 6 << u"1.5"_s << enter << true << false;
    QTest::newRow("FP01 enter on days") << u"FP01"_s << 5 << 3 << u"3"_s << enter << true << false;
    // In FP02, row 6 is one of the line rows, so Enter there asks for a recompute even in an empty
    // cell.
    QTest::newRow("FP02 enter row 6") << u"FP02"_s << 8 << 6 << u""_s << enter << true << true;
    // A remark cell is filtered in FP03 at (11,3) but not in FP02 at (12,2), although both hold
    // "a.b".
    QTest::newRow("FP02 remark base row 2")
        << u"FP02"_s << 12 << 2 << u"a.b"_s << QChar(u'x') << true << false;
    QTest::newRow("FP03 remark filtered")
        << u"FP03"_s << 11 << 3 << u"a.b"_s << QChar(u'x') << false << false;
    QTest::newRow("FP03 remark enter") << u"FP03"_s << 11 << 3 << u"a.b"_s << enter << true << false;
    QTest::newRow("FP03 enter on total") << u"FP03"_s << 7 << 6 << u"5"_s << enter << true << true;
    QTest::newRow("FP04 letter after point")
        << u"FP04"_s << 9 << 2 << u"1."_s << QChar(u'x') << false << false;
    // In FP04, row 5 is not filtered like line row 2 is, so a letter after the point is accepted
    // there.
    QTest::newRow("FP04 total not filtered")
        << u"FP04"_s << 9 << 5 << u"1.5"_s << QChar(u'x') << true << false;
    QTest::newRow("FP05 backspace") << u"FP05"_s << 9 << 6 << u"3.0"_s << backspace << false << false;
    QTest::newRow("FP05 enter") << u"FP05"_s << 9 << 8 << u"3.0"_s << enter << true << true;
}

void TestEditing::keyRule() {
    QFETCH(QString, kind);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QChar, key);
    QFETCH(bool, accept);
    QFETCH(bool, recompute);
    InvoiceGrid grid = laidOut(kind);
    // keyPress reads the cell's current text to see whether a point is already typed, so the text
    // is set first.
    grid.setText(col, row, text);
    const KeyDecision decision = keyPress(::kind(kind), grid, {col, row}, key);
    QCOMPARE(decision.accept, accept);
    QCOMPARE(decision.recompute, recompute);
}

void TestEditing::typedCharacters_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("typed");
    // A printable key maps to its own text character, including a non-Latin character sent with
    // Key_unknown.
    QTest::newRow("digit") << int(Qt::Key_5) << 0 << u"5"_s << QChar(u'5');
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << u"\b"_s << QChar(Keys::Backspace);
    QTest::newRow("return") << int(Qt::Key_Return) << 0 << u"\r"_s << QChar(Keys::Enter);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << u"\r"_s
                                  << QChar(Keys::Enter);
    QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << u"\t"_s << QChar(Keys::Tab);
    // Ctrl+V and Ctrl+C carry no text but still map to their Keys constants, so the key and
    // modifiers are read as well as the text.
    QTest::newRow("ctrl+v") << int(Qt::Key_V) << int(Qt::ControlModifier) << QString() << QChar(Keys::CtrlV);
    QTest::newRow("ctrl+c") << int(Qt::Key_C) << int(Qt::ControlModifier) << QString() << QChar(Keys::CtrlC);
    // Left arrow and Delete map to a null QChar, even though Delete carries the text "\x7f".
    QTest::newRow("left arrow") << int(Qt::Key_Left) << 0 << QString() << QChar();
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << u"\x7f"_s << QChar();
    QTest::newRow("chinese") << int(Qt::Key_unknown) << 0 << u"租"_s << QChar(u'租');
}

void TestEditing::typedCharacters() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QChar, typed);
    // The event is built with its text so that typedCharacter can read it as a real key press
    // would give it.
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(typedCharacter(event), typed);
}

void TestEditing::dateNormalisation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<DateCheck::Outcome>("outcome");
    QTest::addColumn<QString>("normalised");
    using O = DateCheck::Outcome;
    // A mask with only blanks and dashes, or no text at all, counts as emptied, not invalid.
    QTest::newRow("untouched mask") << u"    -  -  "_s << O::Emptied << QString();
    QTest::newRow("no text") << QString() << O::Emptied << QString();
    QTest::newRow("full date") << u"2009-01-05"_s << O::Normalised << u"2009-01-05"_s;
    // A blank after a one-digit month or day is padded: "2009-1 -5 " becomes 2009-01-05.
    QTest::newRow("one-digit month and day") << u"2009-1 -5 "_s << O::Normalised << u"2009-01-05"_s;
    QTest::newRow("leap day") << u"2008-02-29"_s << O::Normalised << u"2008-02-29"_s;
    QTest::newRow("30 February") << u"2009-02-30"_s << O::Invalid << QString();
    QTest::newRow("29 February 2009") << u"2009-02-29"_s << O::Invalid << QString();
    QTest::newRow("month 13") << u"2009-13-01"_s << O::Invalid << QString();
    QTest::newRow("day 0") << u"2009-01-00"_s << O::Invalid << QString();
    QTest::newRow("month missing") << u"2009-  -05"_s << O::Invalid << QString();
    // A year needs four digits and must not be 0000; a two-digit year with leading blanks is
    // refused.
    QTest::newRow("short year") << u"  09-01-05"_s << O::Invalid << QString();
    QTest::newRow("year 0") << u"0000-01-01"_s << O::Invalid << QString();
    QTest::newRow("letters") << u"abcd-ef-gh"_s << O::Invalid << QString();
    QTest::newRow("slashes") << u"2009/01/05"_s << O::Invalid << QString();
    // A blank after the year is still normalised, while a sign before it, a three-digit month or
    // an embedded NUL makes the text invalid.
    QTest::newRow("blank after the year") << u"2009 -1-5"_s << O::Normalised << u"2009-01-05"_s;
    QTest::newRow("sign before the year") << u"+200-1-5"_s << O::Invalid << QString();
    QTest::newRow("three-digit month") << u"2009-001-05"_s << O::Invalid << QString();
    QTest::newRow("NUL after the day") << u"2009-01-05"_s + QChar(0) + u"9"_s << O::Invalid << QString();
}

void TestEditing::dateNormalisation() {
    QFETCH(QString, text);
    QFETCH(DateCheck::Outcome, outcome);
    QFETCH(QString, normalised);
    // The result is preset to non-empty text to show that normaliseDate overwrites it on every
    // outcome, clearing it unless it normalises.
    QString result = u"junk"_s;
    QCOMPARE(normaliseDate(text, result), outcome);
    QCOMPARE(result, normalised);
    // A date column takes the same texts when they come from elsewhere (an imported file), as the same date.
    if (outcome == DateCheck::Outcome::Emptied)
        return;
    QVariant stored;
    QString error;
    // toSqlValue must take exactly the texts normaliseDate normalises, and store them as the date
    // at midnight, e.g. "2009-1 -5 " as "2009-01-05 00:00:00".
    QCOMPARE(ValueTypes::toSqlValue(ValueType::DateTime, text, stored, error),
             outcome == DateCheck::Outcome::Normalised);
    if (outcome == DateCheck::Outcome::Normalised)
        QCOMPARE(stored.toString(), normalised + u" 00:00:00"_s);
}

// What a date column holds (SQLite keeps text) is shown as a date that Save can store again; text that is no
// date of the years 1-9999 shows as the zero date.
void TestEditing::storedDateReadsBackAsAStorableDate_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // A time part, with or without milliseconds after a T, is dropped from the shown date.
    QTest::newRow("date-time") << u"2009-11-26 09:30:15"_s << u"2009-11-26"_s;
    QTest::newRow("with milliseconds") << u"2009-11-26T09:30:15.123"_s << u"2009-11-26"_s;
    // A year below 1000 keeps four digits, so 200 shows as 0200.
    QTest::newRow("date only") << u"0200-01-05"_s << u"0200-01-05"_s;
    // Text that is no date, or a date with a negative year, shows as 1899-12-30.
    QTest::newRow("not a date") << u"26/11/2009"_s << u"1899-12-30"_s;
    QTest::newRow("negative year") << u"-1899-12-30"_s << u"1899-12-30"_s;
}

void TestEditing::storedDateReadsBackAsAStorableDate() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(ValueTypes::toText(ValueType::DateTime, stored), shown);
    QVariant value;
    QString error;
    // Whatever is shown must be accepted again by toSqlValue for the date column.
    QVERIFY(ValueTypes::toSqlValue(ValueType::DateTime, shown, value, error));
}

void TestEditing::endOfEditing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("dateError");
    QTest::addColumn<bool>("recompute");
    // A bad date in an FP01 date column (2 or 4) is cleared and flagged; a short date is
    // normalised in place.
    QTest::newRow("bad date") << u"FP01"_s << 2 << 3 << u"2009-02-30"_s << QString() << true << false;
    QTest::newRow("short date") << u"FP01"_s << 4 << 5 << u"2009-1 -5 "_s << u"2009-01-05"_s << false
                                << false;
    // An untouched mask is cleared without a date error.
    QTest::newRow("untouched mask") << u"FP01"_s << 4 << 4 << u"    -  -  "_s << QString() << false << false;
    // Row 6 of FP01 date column 2 is not checked as a date, so "x" stays.
    QTest::newRow("date column, total row") << u"FP01"_s << 2 << 6 << u"x"_s << u"x"_s << false << false;
    QTest::newRow("FP01 amount") << u"FP01"_s << 9 << 4 << u"5"_s << u"5"_s << false << true;
    // Column 2 of FP02 is not a date column, so any text is kept.
    QTest::newRow("FP02 column 2 is no date") << u"FP02"_s << 2 << 3 << u"米"_s << u"米"_s << false << false;
    QTest::newRow("FP03 amount") << u"FP03"_s << 7 << 5 << u"5"_s << u"5"_s << false << true;
}

void TestEditing::endOfEditing() {
    QFETCH(QString, kind);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(bool, dateError);
    QFETCH(bool, recompute);
    InvoiceGrid grid = laidOut(kind);
    grid.setText(col, row, text);
    // editingDone rewrites the cell in the grid passed in, which is why the cell text is read back
    // afterwards.
    const EditingDone done = editingDone(::kind(kind), grid, {col, row});
    QCOMPARE(grid.text(col, row), after);
    QCOMPARE(done.dateError, dateError);
    QCOMPARE(done.recompute, recompute);
}

void TestEditing::totals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("amounts"); // one per line row
    QTest::addColumn<QString>("total");
    // The total is written without trailing zeros: " 1250.00 " plus 0.75 gives 1250.75, blanks
    // trimmed.
    QTest::newRow("FP01 120.5") << u"FP01"_s << QStringList{u"100"_s, u"20.5"_s, u""_s} << u"120.5"_s;
    QTest::newRow("FP01 no amounts") << u"FP01"_s << QStringList{u""_s, u""_s, u""_s} << u"0"_s;
    // FP02 has four line rows, the fourth of them row 6, and all four count towards the total.
    QTest::newRow("FP02 row 6 counts") << u"FP02"_s << QStringList{u"1"_s, u""_s, u""_s, u"7"_s} << u"8"_s;
    QTest::newRow("FP03 blanks around")
        << u"FP03"_s << QStringList{u" 1250.00 "_s, u"0.75"_s, u""_s} << u"1250.75"_s;
    // Three tenths plus two plus one must print exactly as 0.6.
    QTest::newRow("FP04 cents") << u"FP04"_s << QStringList{u"0.1"_s, u"0.2"_s, u"0.3"_s} << u"0.6"_s;
    QTest::newRow("FP05 whole") << u"FP05"_s << QStringList{u"100"_s, u""_s, u"1234.5"_s} << u"1334.5"_s;
    QTest::newRow("FP01 negative") << u"FP01"_s << QStringList{u"-5"_s, u""_s, u""_s} << u"-5"_s;
    // The largest amount the money columns print, and the most negative one (its sign takes a column).
    QTest::newRow("FP02 largest printable")
        << u"FP02"_s << QStringList{u"999999999.99"_s, u""_s, u""_s, u""_s} << u"999999999.99"_s;
    QTest::newRow("FP05 most negative printable")
        << u"FP05"_s << QStringList{u"-99999999.99"_s, u""_s, u""_s} << u"-99999999.99"_s;
}

void TestEditing::totals() {
    QFETCH(QString, kind);
    QFETCH(QStringList, amounts);
    QFETCH(QString, total);
    const Kind& k = ::kind(kind);
    InvoiceGrid grid = laidOut(kind);
    // The amount column is found by the 金额 heading and dereferenced, so every kind tested needs
    // such a column.
    const int amountColumn = k.column(u"金额"_s)->cell.col;
    // The amounts list must hold one entry per line row, since at() is read for each of them.
    for (size_t i = 0; i < k.lineRows.size(); ++i)
        grid.setText(amountColumn, k.lineRows[i], amounts.at(static_cast<qsizetype>(i)));
    const TotalResult result = recomputeFormTotals(k, grid);
    QVERIFY(result.ok);
    QCOMPARE(grid.text(k.totalCell), total);
    // A recompute writes both the total cell and the capitals cell, which must match
    // AmountInCapitals of that total.
    QCOMPARE(grid.text(k.capitalsCell), AmountInCapitals(*Money::parse(total)));
}

void TestEditing::badAmountLeavesTotals_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    // The error names the offending text between quotes; the checks below match by substring.
    QTest::newRow("letters") << u"12a"_s << u"“12a”不是有效的数字"_s;
    QTest::newRow("two points") << u"1.2.3"_s << u"“1.2.3”不是有效的数字"_s;
    QTest::newRow("thousands separator") << u"1,000"_s << u"“1,000”不是有效的数字"_s;
    // The same 10^13 text appears twice with two messages, so its error must contain both the
    // range message and the largest printable amount.
    QTest::newRow("10^13 yuan") << u"10000000000000"_s << u"超出范围"_s;
    // Amounts whose digits do not fit the eleven money columns of the form: the message names the largest
    // amount the form can print.
    const QString largest = u"999,999,999.99"_s;
    QTest::newRow("ten digits of yuan") << u"1000000000"_s << largest;
    QTest::newRow("12,345,678,901.23") << u"12345678901.23"_s << largest;
    QTest::newRow("10^13 yuan names the largest") << u"10000000000000"_s << largest;
    // A minus sign takes a money column: -100000000 needs a sign, nine yuan digits and two cent
    // digits, twelve columns against eleven.
    QTest::newRow("nine digits and a sign") << u"-100000000"_s << largest;
    // 999999999.995 rounds to 1000000000.00, ten digits of yuan.
    QTest::newRow("rounds up to ten digits") << u"999999999.995"_s << largest;
    // With 99 already in row 3, 999999999.99 gives a total of 1000000098.99, past the form even
    // though each line fits.
    QTest::newRow("total beyond, each line within") << u"999999999.99"_s << largest;
}

void TestEditing::badAmountLeavesTotals() {
    QFETCH(QString, amount);
    QFETCH(QString, message);
    const Kind& k = ::kind(u"FP01"_s);
    InvoiceGrid grid = laidOut(u"FP01"_s);
    // A valid total of 99 is set up first so the failed recompute can be seen to keep it.
    grid.setText(9, 3, u"99"_s);
    QVERIFY(recomputeFormTotals(k, grid).ok);
    grid.setText(9, 4, amount);
    const TotalResult result = recomputeFormTotals(k, grid);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(message), qPrintable(result.error));
    // A failed recompute must leave the previous total and capitals untouched.
    QCOMPARE(grid.text(k.totalCell), u"99"_s);
    QCOMPARE(grid.text(k.capitalsCell), u"玖拾玖圆整"_s);
}

void TestEditing::headerKeys_data() {
    using A = HeaderKeyDecision::Action;
    QTest::addColumn<HeaderBox>("box");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<A>("action");
    QTest::addColumn<HeaderBox>("focusTo");
    const QChar enter(Keys::Enter);
    // FindNumber only fills the focusTo column; it is compared only when the action is MoveFocus.
    const HeaderBox none = HeaderBox::FindNumber;
    // The find box takes digits, Backspace, paste and cut, refuses letters and copy, and Enter
    // presses Find.
    QTest::newRow("find: digit") << HeaderBox::FindNumber << QChar(u'5') << true << A::None << none;
    QTest::newRow("find: letter") << HeaderBox::FindNumber << QChar(u'a') << false << A::None << none;
    QTest::newRow("find: backspace") << HeaderBox::FindNumber << QChar(Keys::Backspace) << true << A::None
                                     << none;
    QTest::newRow("find: ctrl+v") << HeaderBox::FindNumber << QChar(Keys::CtrlV) << true << A::None << none;
    QTest::newRow("find: ctrl+x") << HeaderBox::FindNumber << QChar(Keys::CtrlX) << true << A::None << none;
    QTest::newRow("find: ctrl+c") << HeaderBox::FindNumber << QChar(Keys::CtrlC) << false << A::None << none;
    QTest::newRow("find: enter") << HeaderBox::FindNumber << enter << true << A::PressFind << none;
    QTest::newRow("number: point") << HeaderBox::Number << QChar(u'.') << false << A::None << none;
    QTest::newRow("number: tab") << HeaderBox::Number << QChar(Keys::Tab) << true << A::None << none;
    QTest::newRow("number: ctrl+c") << HeaderBox::Number << QChar(Keys::CtrlC) << false << A::None << none;
    // Enter moves focus along Number to Party to CustomerName to CustomerCode, and from Date to
    // Number; Enter in CustomerCode does nothing.
    QTest::newRow("number: enter") << HeaderBox::Number << enter << true << A::MoveFocus << HeaderBox::Party;
    QTest::newRow("party: chinese") << HeaderBox::Party << QChar(u'方') << true << A::None << none;
    QTest::newRow("party: enter") << HeaderBox::Party << enter << true << A::MoveFocus
                                  << HeaderBox::CustomerName;
    QTest::newRow("name: enter") << HeaderBox::CustomerName << enter << true << A::MoveFocus
                                 << HeaderBox::CustomerCode;
    QTest::newRow("code: digit") << HeaderBox::CustomerCode << QChar(u'7') << true << A::None << none;
    QTest::newRow("code: letter") << HeaderBox::CustomerCode << QChar(u'x') << false << A::None << none;
    QTest::newRow("code: ctrl+x") << HeaderBox::CustomerCode << QChar(Keys::CtrlX) << false << A::None
                                  << none;
    QTest::newRow("code: enter does nothing") << HeaderBox::CustomerCode << enter << true << A::None << none;
    QTest::newRow("date: letter") << HeaderBox::Date << QChar(u'x') << true << A::None << none;
    QTest::newRow("date: enter") << HeaderBox::Date << enter << true << A::MoveFocus << HeaderBox::Number;
}

void TestEditing::headerKeys() {
    using A = HeaderKeyDecision::Action;
    QFETCH(HeaderBox, box);
    QFETCH(QChar, key);
    QFETCH(bool, accept);
    QFETCH(A, action);
    QFETCH(HeaderBox, focusTo);
    const HeaderKeyDecision decision = headerKeyPress(box, key);
    QCOMPARE(decision.accept, accept);
    QCOMPARE(decision.action, action);
    // focusTo only has meaning for MoveFocus, so it is checked only then.
    if (action == A::MoveFocus)
        QCOMPARE(decision.focusTo, focusTo);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which is enough for the QKeyEvent
// objects built here.
QTEST_GUILESS_MAIN(TestEditing)
#include "tst_editing.moc"
