// The main window's storage handlers: Save, Modify, Find and the duplicate check on leaving the number box.
// What they store and read is done by InvoiceStore; here are the boxes, the buttons and the window's state.
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/MainWindow.h"
#include "common/Prompter.h"
#include "data/Database.h"
#include "invoice/InvoiceForm.h"
#include "storage/HeaderCheck.h"
#include "storage/InvoiceStore.h"

using namespace Qt::StringLiterals;
using InvoiceStore::SaveResult;

namespace {

QWidget* boxOf(InvoiceForm* form, HeaderField field) {
    switch (field) {
    case HeaderField::Number:
        return form->AdvEdit3;
    case HeaderField::Party:
        return form->AdvEdit4;
    case HeaderField::CustomerName:
        return form->AdvEdit5;
    case HeaderField::CustomerCode:
        return form->AdvEdit6;
    case HeaderField::Date:
        return form->cxDateEdit1;
    }
    return form->AdvEdit3;
}

QList<QLineEdit*> advancedEdits(InvoiceForm* form) {
    return {form->AdvEdit1, form->AdvEdit3, form->AdvEdit4, form->AdvEdit5, form->AdvEdit6, form->AdvEdit7};
}

// The duplicate check shows a message box while the focus moves; the box must not start a second check.
bool checkingNumber = false;

} // namespace

void MainWindow::SpeedButton15Click() {
    const Kind* kind = kindByCode(state().CurrentKind);
    if (!kind)
        return;
    InvoiceForm* f = form();
    // What is still being typed must pass the cell's own check first: a refused date or amount stops the
    // save, nothing is stored and the cell is open for correction.
    if (!f->endCellEditing())
        return;
    const InvoiceHeader header = f->header();
    if (const auto problem = ValidateHeader(header, f->Label9->text())) {
        prompter().warn(problem->message);
        boxOf(f, problem->field)->setFocus();
        return;
    }
    const bool replacing = state().EditMode == 3;
    const SaveResult result = replacing ? InvoiceStore::ReplaceInvoice(data(), f->invoice())
                                        : InvoiceStore::SaveInvoice(data(), f->invoice());
    // When a replacement stores nothing the stored invoice is untouched: say so.
    const QString kept = replacing ? InvoiceStore::Text::OldInvoiceKept : QString();
    switch (result.outcome) {
    case SaveResult::Outcome::Stored:
        if (replacing)
            prompter().warn(InvoiceStore::Text::Updated);
        else
            prompter().inform(InvoiceStore::Text::Saved);
        SpeedButton15->setEnabled(false);
        SpeedButton20->setEnabled(true);
        break;
    case SaveResult::Outcome::NothingToStore:
        prompter().show(InvoiceStore::storageFacts(kind->id).emptyInvoiceMessage, AppText::PromptCaption,
                        PromptKind::Information, kept);
        break;
    case SaveResult::Outcome::Duplicate:
        // Another desk stored this number after the box was left (or the box was never left): nothing is
        // stored and the operator corrects the number, as when leaving the box.
        prompter().warn(InvoiceStore::Text::AlreadyStored);
        f->AdvEdit3->clear();
        f->AdvEdit3->setFocus();
        return;
    case SaveResult::Outcome::Failed: {
        if (result.idFailure)
            prompter().warn(InvoiceStore::Text::LargestIdFailed);
        QString details = result.column.isEmpty() ? result.error : result.column + u"："_s + result.error;
        if (!kept.isEmpty())
            details += u"\n"_s + kept;
        prompter().fail(InvoiceStore::Text::SaveError, details);
        break;
    }
    }
    if (!result.stored()) {
        // Nothing was stored (a new invoice) or the invoice being modified is still stored as it was: keep
        // the window as it is, grid editable, so the operator corrects and the next Save stores or replaces.
        return;
    }
    if (!replacing)
        SpeedButton20->setEnabled(false);
    state().EditMode = 1;
    state().GridLocked = true;
}

void MainWindow::SpeedButton20Click() {
    InvoiceForm* f = form();
    f->cxDateEdit1->setDateTime(state().StartTime);
    for (QLineEdit* edit : advancedEdits(f))
        edit->setReadOnly(false);
    SpeedButton15->setEnabled(true);
    SpeedButton20->setEnabled(false);
    f->AdvEdit3->setReadOnly(true);
    state().GridLocked = false;
    state().EditMode = 3;
}

void MainWindow::cxButton5Click() {
    const Kind* kind = kindByCode(state().CurrentKind);
    if (!kind)
        return;
    InvoiceForm* f = form();
    std::optional<Invoice> found;
    try {
        found = InvoiceStore::LoadInvoice(data(), *kind, f->AdvEdit1->text());
    } catch (const DbError& e) {
        prompter().fail(e.message());
        return;
    }
    if (!found) {
        prompter().warn(InvoiceStore::Text::NotFound);
        f->AdvEdit1->clear();
        f->AdvEdit1->setFocus();
        return;
    }
    f->showInvoice(*found);

    state().EditMode = 3;
    SpeedButton20->setEnabled(true);
    SpeedButton15->setEnabled(false);
    for (QLineEdit* edit : advancedEdits(f))
        edit->setReadOnly(true);
    state().GridLocked = true;
    f->AdvEdit1->setReadOnly(false);
}

void MainWindow::AdvEdit3Exit() {
    if (state().EditMode == 3 || checkingNumber)
        return;
    const Kind* kind = kindByCode(state().CurrentKind);
    if (!kind)
        return;
    checkingNumber = true;
    InvoiceForm* f = form();
    try {
        if (InvoiceStore::IsStored(data(), *kind, f->AdvEdit3->text())) {
            prompter().warn(InvoiceStore::Text::AlreadyStored);
            f->AdvEdit3->clear();
            f->AdvEdit3->setFocus();
        }
    } catch (const DbError& e) {
        prompter().fail(e.message());
    }
    checkingNumber = false;
}
