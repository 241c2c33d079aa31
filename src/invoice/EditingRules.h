#pragma once

#include <QString>

#include <functional>

#include "invoice/InvoiceGrid.h"
#include "invoice/InvoiceTotals.h"
#include "invoice/Kinds.h"
#include "invoice/Money.h"

class QInputMethodEvent;
class QObject;
class QKeyEvent;

// The rules that apply while the operator fills in an invoice: which areas may be edited, which editor a
// cell gets, which keys pass, what the end of editing does. Each rule is a function of the
// kind, the grid, the recorded selection (always the base cell of the selected area) and the key; the view
// applies the decision.
namespace EditingRules {

// Typed characters as the rules see them: control characters keep their byte values.
namespace Keys {
constexpr char16_t CtrlC = 3;
constexpr char16_t Backspace = 8;
constexpr char16_t Tab = 9;
constexpr char16_t Enter = 13;
constexpr char16_t CtrlV = 22;
constexpr char16_t CtrlX = 24;
constexpr char16_t Escape = 27;
} // namespace Keys

// The character a key press types: Backspace, Tab, Enter, Escape and Ctrl+letter as their control bytes, a
// printable key as its first character; a null QChar for keys that type nothing (arrows, Delete, F2...).
QChar typedCharacter(const QKeyEvent& event);

// Text that an input method commits at once is typed too: each of its characters goes through the same rule
// as a key, seeing `before` and the characters passed so far. When some are dropped, the event is sent on to
// `target` with the passing characters only and true is returned (the original event is then done with).
bool filterCommittedText(QObject* target, const QInputMethodEvent& event, const QString& before,
                         const std::function<bool(QChar key, const QString& before)>& accepts);

// May the area of (col, row) be edited? Never while the grid is locked.
bool mayEditCell(const Kind& kind, const InvoiceGrid& grid, int col, int row, bool gridLocked);

enum class Editor { Text, Numeric, Date };
// The editor of the area with base cell (col, row).
Editor editorFor(const Kind& kind, int col, int row);
// The date cells' edit mask and the text of an untouched mask (four blanks, "-", two blanks, "-", two
// blanks).
inline const QString DateMaskText = QStringLiteral("    -  -  ");

struct KeyDecision {
    bool accept = true;     // false: the key is dropped
    bool recompute = false; // recompute the totals
};
// A key typed in the grid while `selected` is the recorded selection and `cellText` the text of its area
// (the text in the open editor, before this key).
KeyDecision keyPress(const Kind& kind, CellRef selected, const QString& cellText, QChar key);
KeyDecision keyPress(const Kind& kind, const InvoiceGrid& grid, CellRef selected, QChar key);

// A date cell's text as the end of editing leaves it.
struct DateCheck {
    enum class Outcome { NotADateCell, Emptied, Normalised, Invalid } outcome = Outcome::NotADateCell;
    QString text; // the new text of the cell (empty for Emptied and Invalid)
};
// "2009-1-5" and "2009-1 -5 " give "2009-01-05"; the untouched mask (or no text) gives an empty cell; text
// that is not a calendar date (month 13, 30 February) is Invalid.
DateCheck::Outcome normaliseDate(const QString& text, QString& normalised);

inline const QString DateErrorText = QStringLiteral(u"日期填写错误!     ");

struct EditingDone {
    bool dateError = false; // show DateErrorText
    bool recompute = false; // recompute the totals
};
// The end of editing of the recorded selection: normalises the rental date cells in the grid (emptying a bad
// one) and says whether to warn and whether to recompute.
EditingDone editingDone(const Kind& kind, InvoiceGrid& grid, CellRef selected);

// The form's totals: the totals rule of an invoice (recomputeTotals) applied to the line rows of the grid,
// writing the total and the capitals cells.
TotalResult recomputeFormTotals(const Kind& kind, InvoiceGrid& grid);

// The header boxes and what a typed key does in each.
enum class HeaderBox { FindNumber, Number, Party, CustomerName, CustomerCode, Date };
struct HeaderKeyDecision {
    enum class Action { None, PressFind, MoveFocus };
    bool accept = true;
    Action action = Action::None;
    HeaderBox focusTo = HeaderBox::FindNumber; // Action::MoveFocus
};
HeaderKeyDecision headerKeyPress(HeaderBox box, QChar key);

} // namespace EditingRules
