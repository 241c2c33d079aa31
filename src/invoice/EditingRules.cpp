/*
 * Implements the editing rules as plain functions of a kind, the grid and a key, reading a
 * per-kind table of read-only rows and areas, numeric columns and date cells. The form asks
 * mayEditCell and editorFor when a cell is to be edited, keyPress for each typed key, editingDone
 * when an editor closes and recomputeFormTotals when totals are due. typedCharacter turns a key
 * event into the character these rules compare, and headerKeyPress is the matching rule for the
 * header boxes.
 */
#include "invoice/EditingRules.h"

#include <QCoreApplication>
#include <QDate>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>
#include <array>

#include "invoice/InvoiceGridConversion.h"
#include "invoice/Money.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace EditingRules {

namespace {

// What the editing rules need of each kind beyond the kinds table.
struct EditingFacts {
    std::vector<int> readOnlyRows;      // every area whose base cell lies in these rows
    std::vector<CellRef> readOnlyAreas; // areas named by their base cell
    std::vector<int> numericColumns;    // the numeric editor, in numericRows
    CellRange numericRows;              // columns unused
    std::vector<int> dateColumns;       // the date mask, in dateRows
    CellRange dateRows;                 // columns unused
};

const EditingFacts& factsOf(InvoiceKind kind) {
    // The entries are picked by the kind's numeric value, so their order must follow the order of
    // InvoiceKind.
    static const std::array<EditingFacts, 5> facts{{
        // rental
        {{0, 1, 2, 6, 10}, {{0, 7}, {0, 9}, {4, 9}, {8, 9}}, {5, 7, 8}, {0, 0, 3, 6}, {2, 4}, {0, 0, 3, 5}},
        // construction
        {{1, 9},
         {{0, 0}, {4, 0}, {8, 0}, {0, 7}, {8, 7}, {0, 8}, {3, 8}, {8, 8}},
         {6, 7},
         {0, 0, 3, 6},
         {},
         {}},
        // transfer of real estate
        {{1, 6, 8}, {{0, 0}, {7, 0}, {7, 2}, {0, 7}, {3, 7}, {8, 7}}, {}, {}, {}, {}},
        // service trades
        {{0, 5, 9}, {{9, 1}, {0, 6}, {0, 8}, {3, 8}, {8, 8}}, {}, {}, {}, {}},
        // intangible assets
        {{4, 9}, {{0, 0}, {0, 2}, {9, 5}, {0, 10}, {0, 11}, {3, 11}, {8, 11}}, {}, {}, {}, {}},
    }};
    return facts[static_cast<size_t>(kind)];
}

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool isDateCell(const Kind& kind, CellRef cell) {
    const EditingFacts& facts = factsOf(kind.id);
    // Both row bounds are inclusive; a kind without date columns has no date cell.
    return contains(facts.dateColumns, cell.col) && cell.row >= facts.dateRows.firstRow &&
           cell.row <= facts.dateRows.lastRow;
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

QChar typedCharacter(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Backspace:
        return QChar(Keys::Backspace);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QChar(Keys::Tab);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(Keys::Enter);
    case Qt::Key_Escape:
        return QChar(Keys::Escape);
    default:
        break;
    }
    // Ctrl+A to Ctrl+Z become bytes 1 to 26 whatever text the event carries; Ctrl+V, for example,
    // gives 22, which is Keys::CtrlV.
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return QChar(static_cast<char16_t>(event.key() - Qt::Key_A + 1));
    const QString text = event.text();
    // A lone character 127 (DEL) counts as typing nothing, like a key with no text.
    if (text.isEmpty() || (text.size() == 1 && text[0].unicode() == 127))
        return {};
    return text[0];
}

bool filterCommittedText(QObject* target, const QInputMethodEvent& event, const QString& before,
                         const std::function<bool(QChar key, const QString& before)>& accepts) {
    const QString committed = event.commitString();
    QString passing;
    // Each character is judged against before plus the characters already passed, as if they were
    // typed one by one.
    for (QChar c : committed)
        if (accepts(c, before + passing))
            passing += c;
    // When nothing is dropped, the original event goes on unchanged.
    if (passing == committed)
        return false;
    // The preedit text, attributes and replacement range are carried over and only the commit
    // string shrinks; the caller must swallow the original event.
    QInputMethodEvent filtered(event.preeditString(), event.attributes());
    filtered.setCommitString(passing, event.replacementStart(), event.replacementLength());
    QCoreApplication::sendEvent(target, &filtered);
    return true;
}

bool mayEditCell(const Kind& kind, const InvoiceGrid& grid, int col, int row, bool gridLocked) {
    if (gridLocked)
        return false;
    // The rules are keyed by the area's base cell, so every cell of a merged area gets the same
    // answer.
    const CellRef base = grid.baseCell(col, row);
    const EditingFacts& facts = factsOf(kind.id);
    if (contains(facts.readOnlyRows, base.row))
        return false;
    return std::find(facts.readOnlyAreas.begin(), facts.readOnlyAreas.end(), base) ==
           facts.readOnlyAreas.end();
}

Editor editorFor(const Kind& kind, int col, int row) {
    const EditingFacts& facts = factsOf(kind.id);
    // A cell listed as both numeric and date gets the numeric editor.
    if (contains(facts.numericColumns, col) && row >= facts.numericRows.firstRow &&
        row <= facts.numericRows.lastRow)
        return Editor::Numeric;
    if (isDateCell(kind, {col, row}))
        return Editor::Date;
    return Editor::Text;
}

KeyDecision keyPress(const Kind& kind, CellRef selected, const QString& cellText, QChar key) {
    KeyDecision decision;
    // Once the cell text holds a point, only digits, Tab and Enter pass inside the decimal filter
    // range; a second point, a letter or Backspace is dropped.
    if (kind.decimalFilterRange.contains(selected) && cellText.contains(u'.')) {
        decision.accept = key == QChar(Keys::Tab) || key == QChar(Keys::Enter) || isAsciiDigit(key);
        if (!decision.accept)
            return decision;
    }
    // A dropped key has already returned, so only an accepted Enter inside the enter range asks
    // for totals.
    decision.recompute = key == QChar(Keys::Enter) && kind.enterRange.contains(selected);
    return decision;
}

KeyDecision keyPress(const Kind& kind, const InvoiceGrid& grid, CellRef selected, QChar key) {
    return keyPress(kind, selected, grid.text(selected), key);
}

DateCheck::Outcome normaliseDate(const QString& text, QString& normalised) {
    normalised.clear();
    if (text.trimmed().isEmpty() || text == DateMaskText)
        return DateCheck::Outcome::Emptied;
    const QDate date = ValueTypes::parseShortDate(text);
    if (!date.isValid())
        return DateCheck::Outcome::Invalid;
    // Any accepted spacing of the typed date is rewritten in the short format.
    normalised = date.toString(ValueTypes::ShortDateFormat);
    return DateCheck::Outcome::Normalised;
}

EditingDone editingDone(const Kind& kind, InvoiceGrid& grid, CellRef selected) {
    EditingDone done;
    if (isDateCell(kind, selected)) {
        QString normalised;
        const auto outcome = normaliseDate(grid.text(selected), normalised);
        // The cell is rewritten in every case, so both an emptied and an invalid date leave it
        // empty.
        grid.setText(selected, normalised);
        done.dateError = outcome == DateCheck::Outcome::Invalid;
    }
    // Any cell of the enter range asks for totals, whether or not it is a date cell.
    done.recompute = kind.enterRange.contains(selected);
    return done;
}

TotalResult recomputeFormTotals(const Kind& kind, InvoiceGrid& grid) {
    // The header is left empty; only the total and capitals cells of the result are written back.
    Invoice invoice = invoiceFromGrid(kind, InvoiceHeader{}, grid);
    const TotalResult result = recomputeTotals(invoice);
    // On failure the grid keeps its old total and capitals, and the caller reports result.error.
    if (result.ok) {
        grid.setText(kind.capitalsCell, invoice.capitals);
        grid.setText(kind.totalCell, invoice.total);
    }
    return result;
}

HeaderKeyDecision headerKeyPress(HeaderBox box, QChar key) {
    using Action = HeaderKeyDecision::Action;
    const char16_t c = key.unicode();
    const bool enter = c == Keys::Enter;
    // Ctrl+V passes wherever digits are the rule; Ctrl+X passes only in the two number boxes.
    const bool digitsAndEditing =
        isAsciiDigit(key) || c == Keys::Backspace || c == Keys::Tab || enter || c == Keys::CtrlV;
    HeaderKeyDecision decision;
    switch (box) {
    // Enter in the find box is accepted and presses the find button.
    case HeaderBox::FindNumber:
        decision.accept = digitsAndEditing || c == Keys::CtrlX;
        if (enter)
            decision.action = Action::PressFind;
        break;
    case HeaderBox::Number:
        decision.accept = digitsAndEditing || c == Keys::CtrlX;
        // Enter walks the header in order: date, number, party, customer name, customer code; in
        // the customer code box it only passes as an editing key.
        if (enter)
            decision = {true, Action::MoveFocus, HeaderBox::Party};
        break;
    // The party and customer name boxes accept every key; only Enter has a meaning there.
    case HeaderBox::Party:
        if (enter)
            decision = {true, Action::MoveFocus, HeaderBox::CustomerName};
        break;
    case HeaderBox::CustomerName:
        if (enter)
            decision = {true, Action::MoveFocus, HeaderBox::CustomerCode};
        break;
    case HeaderBox::CustomerCode:
        decision.accept = digitsAndEditing;
        break;
    case HeaderBox::Date:
        if (enter)
            decision = {true, Action::MoveFocus, HeaderBox::Number};
        break;
    }
    return decision;
}

} // namespace EditingRules
