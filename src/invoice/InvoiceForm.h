#pragma once

#include <QWidget>

#include <optional>

#include "invoice/EditingRules.h"
#include "invoice/Invoice.h"
#include "invoice/InvoiceGrid.h"
#include "invoice/InvoiceHeader.h"
#include "invoice/Kinds.h"

struct AppState;
class Prompter;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class InvoiceGridModel;
class InvoiceGridDelegate;

// The invoice area of the main window: the header panel above the invoice grid, with the notice over the
// grid. The form applies the editing rules to the grid and the header boxes; it reads currentKind and the
// entry mode (for the grid's lock) from the shared state and reports through the prompter. What is stored,
// found or printed is the business of the commands that use it; they reach the boxes through the functions
// below.
class InvoiceForm : public QWidget {
    Q_OBJECT
public:
    InvoiceForm(AppState& state, Prompter& prompter, QWidget* parent = nullptr);
    ~InvoiceForm() override;

    // The grid's plain model. After changing it from outside, call gridChanged() so the view follows.
    InvoiceGrid& grid() { return grid_; }
    const InvoiceGrid& grid() const { return grid_; }
    void gridChanged();
    // A cell still being edited ends its editing, as leaving it would: its text goes into the grid and the
    // end of editing runs (an amount updates the total). The tool-bar buttons take no focus, so a command
    // that reads the grid calls this first. False when the end of editing refused what was typed (a date
    // that does not exist, an amount the total cannot take): its message has been shown and the cell is open
    // again for correction, so the command must stop.
    bool endCellEditing();

    // The invoice the form shows, of the current kind (which must be known).
    Invoice invoice() const;
    // Shows a found invoice: the header boxes (the counter-party only when its kind stores one) and the grid.
    void showInvoice(const Invoice& invoice);

    // The kind of currentKind (null for an unknown code).
    const Kind* currentKind() const;
    // Relabels the header for the kind (six captions, the other-content box disabled, the counter-party
    // caption moved, the notice) and lays the grid out.
    void applyKindLayout(const Kind& kind);
    // The layout of currentKind; an unknown kind leaves the grid as it is.
    void layOutCurrentKind();
    // An empty grid of the default row height and column width, before a layout (New).
    void clearGrid();

    // The stored header fields as they stand (number, counter-party, customer name and code, date).
    InvoiceHeader header() const;
    // Shows a found invoice's header; the counter-party box keeps its text when the kind stores none.
    void showHeader(const InvoiceHeader& header, bool withParty);
    void setInvoiceDate(const QDateTime& date);
    // The counter-party caption of the kind on screen (the header check names it) and the notice under the
    // invoice lines (the page prints it).
    QString partyCaption() const;
    QString noticeText() const;

    // The number typed into the find box.
    QString findNumber() const;
    void setFindNumber(const QString& number);
    // Puts a number into the new invoice's number box, selected, so that typing replaces it.
    void offerNumber(const QString& number);
    // The box emptied and given the focus, for the operator to type another number: a number to find that
    // is not stored, a new invoice's number that is.
    void rejectFindNumber();
    void rejectNumber();
    // Puts the focus into one of the header boxes (the box a refused header is corrected in).
    void focusBox(EditingRules::HeaderBox box);

    // Empties the find box and the header boxes and makes them writable (New).
    void clearHeaderBoxes();
    // A stored invoice on screen: its header boxes take no typing; the find box does.
    void lockHeaderBoxes();
    // A stored invoice being modified: every box takes typing but the number, which names what is replaced.
    void openHeaderBoxesButNumber();

    // Makes the cell at (col, row) of the laid-out grid current.
    void setCurrentCell(int col, int row);
    // The recorded selection: always the base cell of the selected area. Kept across New.
    CellRef selectedCell() const { return selected_; }
    // Whether the area of (col, row) opens an editor now (the rule, and never while the grid is locked).
    bool mayEditCell(int col, int row) const;
    // Sums the line amounts into the total and capitals cells; a bad amount shows an error box and leaves the
    // totals as they were (returns false).
    bool recomputeTotals();

signals:
    // The number box was left for another control of this window (the number is then checked against the
    // stored ones); a focus lost to another window is no leaving.
    void numberBoxLeft();
    // The find button was pressed, or Enter typed in the find box.
    void findRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeaderPanel();
    // Gives the focus to the next (or previous) control of the window's focus chain outside from.
    static void focusBeside(QWidget* from, bool forward);
    void buildGrid();
    QWidget* boxOf(EditingRules::HeaderBox box) const;
    // The header box that an object is or belongs to (the date editor's inner line edit is the date box).
    std::optional<EditingRules::HeaderBox> headerBoxOf(QObject* object) const;
    bool headerKeyPress(EditingRules::HeaderBox box, QKeyEvent* event);

    // The grid's handlers: a cell selected, a character typed without an open editor (false drops it), the
    // end of an editor.
    void recordSelection(int col, int row);
    bool acceptsGridKey(QChar key, const QString& cellText);
    void cellEditingDone();

    // Message boxes raised while a cell editor closes are shown once the view has finished with it (a modal
    // box would take the focus from an editor that is still open); the same message is shown only once.
    enum class Box { Warning, Error };
    void promptLater(Box box, const QString& text);
    void prompt(Box box, const QString& text);
    QStringList pendingPrompts_;
    // While a command ends the cell being edited, the messages of the end of editing are collected here and
    // shown by the command itself once the editor is closed.
    bool collectingPrompts_ = false;
    QList<std::pair<Box, QString>> collectedPrompts_;

    AppState& state_;
    Prompter& prompter_;
    InvoiceGrid grid_;
    CellRef selected_{0, 0};
    InvoiceGridModel* model_ = nullptr;
    InvoiceGridDelegate* delegate_ = nullptr;

    // The widgets, each with its member name as object name.
    QFrame* headerPanel = nullptr;
    QLabel* findNumberLabel = nullptr;   // "发票号码：" before the number to find
    QLabel* dateLabel = nullptr;         // "开票日期："
    QLabel* numberLabel = nullptr;       // "发票号码："
    QLabel* partyLabel = nullptr;        // the counter-party, per kind
    QLabel* customerNameLabel = nullptr; // "客户名称："
    QLabel* customerCodeLabel = nullptr; // "客户编码："
    QLabel* otherLabel = nullptr;        // "其它内容：" once a kind is laid out
    QLineEdit* findNumberBox = nullptr;  // the number of the invoice to find
    QPushButton* findButton = nullptr;
    QDateTimeEdit* invoiceDateBox = nullptr;
    QLineEdit* numberBox = nullptr;
    QLineEdit* partyBox = nullptr;
    QLineEdit* customerNameBox = nullptr;
    QLineEdit* customerCodeBox = nullptr;
    QLineEdit* otherBox = nullptr; // other content, never stored
    QTableView* invoiceTable = nullptr;
    QLabel* noticeLabel = nullptr; // the notice under the invoice lines
};
