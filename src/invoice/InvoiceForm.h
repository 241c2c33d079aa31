#pragma once

#include <QWidget>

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

// The invoice area of the main window: the header panel EditPan above the invoice grid invoiceTable, with
// the notice label over the grid. The controls keep their designer names so the main window's handlers read
// like the forms they replace. The form applies the editing rules to the grid and the header boxes; it reads
// CurrentKind and GridLocked from the shared state and reports through the prompter.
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

    // The stored header fields as they stand (AdvEdit3..6, cxDateEdit1).
    InvoiceHeader header() const;
    // The invoice the form shows, of the current kind (which must be known).
    Invoice invoice() const;
    // Shows a found invoice: the header boxes (the counter-party only when its kind stores one) and the grid.
    void showInvoice(const Invoice& invoice);

    // The kind of CurrentKind (null for an unknown code).
    const Kind* currentKind() const;

    // Relabels the header for the kind (six captions, AdvEdit7 disabled, Label9 moved, the notice) and lays
    // the grid out.
    void applyKindLayout(const Kind& kind);
    // Empties the find box and the header boxes and makes them writable (New).
    void clearHeaderBoxes();

    // The recorded selection: always the base cell of the selected area. Kept across New.
    int SelectedCellCol = 0;
    int SelectedCellRow = 0;
    CellRef selectedCell() const { return {SelectedCellCol, SelectedCellRow}; }

    // Grid handlers (the view calls them; tests may too).
    void InVoiceTableSelectCell(int col, int row);
    bool InVoiceTableCanEditCell(int col, int row) const;
    // A character typed in the grid with `cellText` the text of the selected area; false drops it.
    bool InVoiceTableKeyPress(QChar key, const QString& cellText);
    void InVoiceTableEditingDone();
    // Sums the line amounts into the total and capitals cells; a bad amount shows an error box and leaves the
    // totals as they were (returns false).
    bool RecomputeInvoiceTotal();

    // Header panel (places as designed, inside EditPan).
    QFrame* EditPan = nullptr;
    QLabel* Label1 = nullptr;             // "发票号码：" over the number to find
    QLabel* Label2 = nullptr;             // "开票日期："
    QLabel* Label3 = nullptr;             // "发票号码："
    QLabel* Label9 = nullptr;             // counter-party caption, per kind
    QLabel* Label6 = nullptr;             // "客户名称："
    QLabel* Label8 = nullptr;             // "客户编码："
    QLabel* Label4 = nullptr;             // "其它内容："
    QLineEdit* AdvEdit1 = nullptr;        // number of the invoice to find
    QPushButton* cxButton5 = nullptr;     // the find button
    QDateTimeEdit* cxDateEdit1 = nullptr; // invoice date
    QLineEdit* AdvEdit3 = nullptr;        // invoice number being entered
    QLineEdit* AdvEdit4 = nullptr;        // counter-party
    QLineEdit* AdvEdit5 = nullptr;        // customer name
    QLineEdit* AdvEdit6 = nullptr;        // customer code
    QLineEdit* AdvEdit7 = nullptr;        // other content, never stored

    QTableView* invoiceTable = nullptr;
    QLabel* Label10 = nullptr; // the notice under the invoice lines

signals:
    // The number box was left for another control of this window (the main window then checks the number
    // against the stored ones); a focus lost to another window is no leaving.
    void numberBoxLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool headerKeyPress(EditingRules::HeaderBox box, QKeyEvent* event);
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
    InvoiceGridModel* model_ = nullptr;
    InvoiceGridDelegate* delegate_ = nullptr;
};
