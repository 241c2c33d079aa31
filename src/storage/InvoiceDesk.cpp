#include "storage/InvoiceDesk.h"

#include <optional>

#include "common/Prompter.h"
#include "data/Database.h"
#include "invoice/InvoiceForm.h"
#include "storage/HeaderCheck.h"
#include "storage/InvoiceStock.h"
#include "storage/InvoiceStore.h"

using namespace Qt::StringLiterals;
using EditingRules::HeaderBox;
using InvoiceStore::SaveResult;

namespace {

HeaderBox boxOf(HeaderField field) {
    switch (field) {
    case HeaderField::Number:
        return HeaderBox::Number;
    case HeaderField::Party:
        return HeaderBox::Party;
    case HeaderField::CustomerName:
        return HeaderBox::CustomerName;
    case HeaderField::CustomerCode:
        return HeaderBox::CustomerCode;
    case HeaderField::Date:
        return HeaderBox::Date;
    }
    return HeaderBox::Number;
}

} // namespace

InvoiceDesk::InvoiceDesk(AppState& state, Database& data, Prompter& prompter, InvoiceForm& form,
                         QObject* parent)
    : QObject(parent), state_(state), data_(data), prompter_(prompter), form_(form) {
    connect(&form_, &InvoiceForm::findRequested, this, &InvoiceDesk::findInvoice);
    connect(&form_, &InvoiceForm::numberBoxLeft, this, &InvoiceDesk::checkNumberNotStored);
}

void InvoiceDesk::setMode(EntryMode mode) {
    state_.entryMode = mode;
    emit modeChanged(mode);
}

void InvoiceDesk::startUp() {
    setMode(EntryMode::NewInvoice);
    state_.currentKind = u"FP01"_s;
    state_.startTime = QDateTime::currentDateTime();
    form_.setInvoiceDate(state_.startTime);
    form_.layOutCurrentKind();
    form_.setCurrentCell(5, 5);
    form_.setFindNumber(u"100000001"_s);
    findInvoice();
    if (state_.entryMode == EntryMode::NewInvoice)
        offerNextNumber();
}

void InvoiceDesk::newInvoice() {
    // The invoice date is the moment the main window was first shown, not the present one.
    form_.setInvoiceDate(state_.startTime);
    form_.clearHeaderBoxes();
    setMode(EntryMode::NewInvoice);
    form_.clearGrid();
    form_.layOutCurrentKind();
    offerNextNumber();
}

void InvoiceDesk::offerNextNumber() {
    const Kind* kind = kindByCode(state_.currentKind);
    if (!kind)
        return;
    agreedOutside_.clear();
    try {
        if (const std::optional<QString> next = InvoiceStock::nextNumber(data_, *kind))
            form_.offerNumber(*next);
    } catch (const DbError& e) {
        prompter_.fail(u"读取发票号段失败"_s, e.message());
    }
}

bool InvoiceDesk::confirmNumberInStock(const Kind& kind) {
    const QString number = form_.header().number;
    if (number == agreedOutside_)
        return true;
    try {
        if (!InvoiceStock::outsideRecordedRanges(data_, kind, number))
            return true;
    } catch (const DbError& e) {
        prompter_.fail(u"读取发票号段失败"_s, e.message());
        return false;
    }
    if (!prompter_.ask(InvoiceStock::outsideQuestion(number), AppText::PromptCaption)) {
        form_.focusBox(HeaderBox::Number);
        return false;
    }
    agreedOutside_ = number;
    return true;
}

void InvoiceDesk::saveInvoice() {
    const Kind* kind = kindByCode(state_.currentKind);
    if (!kind)
        return;
    // What is still being typed must pass the cell's own check first: a refused date or amount stops the
    // save, nothing is stored and the cell is open for correction.
    if (!form_.endCellEditing())
        return;
    const InvoiceHeader header = form_.header();
    if (const auto problem = ValidateHeader(header, form_.partyCaption())) {
        prompter_.warn(problem->message);
        form_.focusBox(boxOf(problem->field));
        return;
    }
    const bool replacing = showsStoredInvoice(state_.entryMode);
    if (!replacing && !confirmNumberInStock(*kind))
        return;
    const SaveResult result = replacing ? InvoiceStore::ReplaceInvoice(data_, form_.invoice())
                                        : InvoiceStore::SaveInvoice(data_, form_.invoice());
    // When a replacement stores nothing the stored invoice is untouched: say so.
    const QString kept = replacing ? InvoiceStore::Text::OldInvoiceKept : QString();
    switch (result.outcome) {
    case SaveResult::Outcome::Stored:
        if (replacing)
            prompter_.warn(InvoiceStore::Text::Updated);
        else
            prompter_.inform(InvoiceStore::Text::Saved);
        // Locked; a replaced invoice may be modified again at once, a new one only once found.
        setMode(replacing ? EntryMode::Replaced : EntryMode::Saved);
        return;
    case SaveResult::Outcome::NothingToStore:
        prompter_.show(InvoiceStore::storageFacts(kind->id).emptyInvoiceMessage, AppText::PromptCaption,
                       PromptKind::Information, kept);
        break;
    case SaveResult::Outcome::Duplicate:
        // Another desk stored this number after the box was left (or the box was never left): nothing is
        // stored and the operator corrects the number, as when leaving the box.
        prompter_.warn(InvoiceStore::Text::AlreadyStored);
        form_.rejectNumber();
        break;
    case SaveResult::Outcome::Failed: {
        if (result.idFailure)
            prompter_.warn(InvoiceStore::Text::LargestIdFailed);
        QString details = result.column.isEmpty() ? result.error : result.column + u"："_s + result.error;
        if (!kept.isEmpty())
            details += u"\n"_s + kept;
        prompter_.fail(InvoiceStore::Text::SaveError, details);
        break;
    }
    }
    // Nothing was stored (a new invoice) or the invoice being modified is still stored as it was: the mode
    // stays, grid editable, so the operator corrects and the next Save stores or replaces.
}

void InvoiceDesk::modifyInvoice() {
    form_.setInvoiceDate(state_.startTime);
    form_.openHeaderBoxesButNumber();
    setMode(EntryMode::Modifying);
}

void InvoiceDesk::findInvoice() {
    const Kind* kind = kindByCode(state_.currentKind);
    if (!kind)
        return;
    std::optional<Invoice> found;
    try {
        found = InvoiceStore::LoadInvoice(data_, *kind, form_.findNumber());
    } catch (const DbError& e) {
        prompter_.fail(e.message());
        return;
    }
    if (!found) {
        prompter_.warn(InvoiceStore::Text::NotFound);
        form_.rejectFindNumber();
        return;
    }
    form_.showInvoice(*found);
    form_.lockHeaderBoxes();
    setMode(EntryMode::Found);
}

void InvoiceDesk::showVoidedInvoice(const Invoice& invoice) {
    state_.currentKind = kindOf(invoice.kind).code;
    form_.clearGrid();
    form_.layOutCurrentKind();
    form_.showInvoice(invoice);
    form_.lockHeaderBoxes();
    setMode(EntryMode::Voided);
}

void InvoiceDesk::checkNumberNotStored() {
    if (showsStoredInvoice(state_.entryMode) || checkingNumber_)
        return;
    const Kind* kind = kindByCode(state_.currentKind);
    if (!kind)
        return;
    checkingNumber_ = true;
    try {
        if (InvoiceStore::IsStored(data_, *kind, form_.header().number)) {
            prompter_.warn(InvoiceStore::Text::AlreadyStored);
            form_.rejectNumber();
        }
    } catch (const DbError& e) {
        prompter_.fail(e.message());
    }
    checkingNumber_ = false;
}
