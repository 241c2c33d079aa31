#pragma once

#include <QObject>

#include "common/AppState.h"
#include "invoice/Invoice.h"

class Database;
class InvoiceForm;
struct Kind;
class Prompter;

// The invoice desk: New, Save, Find, Modify and the check of a new invoice's number when its box is left,
// over the invoice form. What is stored and read is done by InvoiceStore; the desk moves the form and the
// entry mode along. The main window wires its buttons to the slots and follows modeChanged with Save and
// Modify.
class InvoiceDesk : public QObject {
    Q_OBJECT
public:
    InvoiceDesk(AppState& state, Database& data, Prompter& prompter, InvoiceForm& form,
                QObject* parent = nullptr);

    // The first showing of the main window: a new rental invoice dated now, its grid laid out with cell
    // (5, 5) current, then the look-up of invoice 100000001 (shown when stored).
    void startUp();

public slots:
    // A new invoice of currentKind: the header emptied, the date the start-up moment, the grid laid out.
    void newInvoice();
    // Stores the invoice on screen: a new one, or over the stored one being modified.
    void saveInvoice();
    // Opens the stored invoice on screen for changes; Save then replaces it.
    void modifyInvoice();
    // Shows the stored invoice numbered in the find box, locked until Modify or New.
    void findInvoice();
    // Shows a voided invoice from the archive, read-only: its kind becomes the current kind, the grid and the
    // header boxes are locked, and neither Save nor Modify is available until New or Find.
    void showVoidedInvoice(const Invoice& invoice);
    // Leaving the number box with the number of a stored invoice empties the box, unless a stored invoice
    // is on screen.
    void checkNumberNotStored();

signals:
    void modeChanged(EntryMode mode);

private:
    void setMode(EntryMode mode);
    // A new invoice starts with the next unused number of the kind's recorded paper stock, when there is one.
    void offerNextNumber();
    // Before a new invoice is stored: a number outside every range recorded for its kind is stored only when
    // the operator says so. True when the save may go on.
    bool confirmNumberInStock(const Kind& kind);

    AppState& state_;
    Database& data_;
    Prompter& prompter_;
    InvoiceForm& form_;
    // The check shows a message box while the focus moves; the box must not start a second check.
    bool checkingNumber_ = false;
    // The number outside the recorded ranges the operator last agreed to store: a save tried again (after a
    // refusal) does not ask twice.
    QString agreedOutside_;
};
