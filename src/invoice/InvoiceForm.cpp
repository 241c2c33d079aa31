/*
 * Builds the invoice form from widgets placed at fixed positions: a header panel of line edits and
 * a date box above a QTableView that shows grid_ through InvoiceGridModel and InvoiceGridDelegate.
 * Edit permission, key filtering and the end of editing are handed to EditingRules, with the kind
 * looked up from the shared AppState on each call; the rules change grid_, and textsChanged() or
 * gridChanged() pushes the change to the view. One event filter serves the header boxes, the date
 * box's line edit and the table. Prompts raised while editing are queued for later, or, during
 * endCellEditing(), collected and shown once the editor has closed.
 */
#include "invoice/InvoiceForm.h"

#include <QAbstractItemDelegate>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <optional>
#include <utility>

#include "common/AppState.h"
#include "common/Prompter.h"
#include "invoice/CalendarPopup.h"
#include "invoice/EditingRules.h"
#include "invoice/InvoiceGridConversion.h"
#include "invoice/InvoiceGridDelegate.h"
#include "invoice/InvoiceGridModel.h"
#include "invoice/Layouts.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;
using EditingRules::HeaderBox;

namespace {
QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(left, top);
    // The label is sized to its text after it is placed.
    l->adjustSize();
    return l;
}
QLineEdit* edit(QWidget* parent, const QString& name, const QString& text, const QString& hint, int left,
                int top, int width) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setPlaceholderText(hint);
    // Every header line edit is 21 pixels high, the same as the date box.
    e->setGeometry(left, top, width, 21);
    return e;
}
void setCaption(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}
// The grid's font: a small sans face, Chinese text in a CJK face.
QFont gridFont() {
    QFont font;
    font.setFamilies({u"Tahoma"_s, u"Nimbus Sans"_s, u"Liberation Sans"_s, u"Arial"_s, u"DejaVu Sans"_s,
                      u"Noto Sans CJK SC"_s, u"AR PL UMing CN"_s});
    font.setPixelSize(11);
    return font;
}
} // namespace

InvoiceForm::InvoiceForm(AppState& state, Prompter& prompter, QWidget* parent)
    : QWidget(parent), state_(state), prompter_(prompter) {
    // The 120-pixel header panel sits above the 313-pixel grid.
    setFixedSize(585, 120 + 313);
    buildHeaderPanel();
    buildGrid();
    // The main window lays the grid out when it is first shown; until then it is the design grid.
    gridChanged();
}

void InvoiceForm::buildHeaderPanel() {
    headerPanel = new QFrame(this);
    headerPanel->setObjectName(u"headerPanel"_s);
    headerPanel->setGeometry(0, 0, 584, 120);
    headerPanel->setFrameShape(QFrame::Panel);
    headerPanel->setFrameShadow(QFrame::Raised);
    headerPanel->setAutoFillBackground(true);
    headerPanel->setStyleSheet(
        u"QFrame#headerPanel { background: #F0FFF0; } QLineEdit:focus { background: #FCDAA0; }"_s);

    QWidget* p = headerPanel;
    findNumberLabel = label(p, u"findNumberLabel"_s, u"发票号码："_s, 10, 20);
    findNumberBox = edit(p, u"findNumberBox"_s, QString(), u"发票查询单号"_s, 72, 20, 97);
    findButton = new QPushButton(u"大写"_s, p);
    findButton->setObjectName(u"findButton"_s);
    findButton->setGeometry(176, 16, 49, 25);
    // Enter in the find box also reaches findRequested, because headerKeyPress clicks this button.
    connect(findButton, &QPushButton::clicked, this, &InvoiceForm::findRequested);
    dateLabel = label(p, u"dateLabel"_s, u"开票日期："_s, 256, 20);
    invoiceDateBox = new QDateTimeEdit(p);
    invoiceDateBox->setObjectName(u"invoiceDateBox"_s);
    invoiceDateBox->setDisplayFormat(ValueTypes::ShortDateFormat);
    // The design width holds the date only without spin or drop-down buttons; the keys edit it.
    invoiceDateBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    invoiceDateBox->setStyleSheet(u"QDateTimeEdit { padding: 0px; }"_s);
    invoiceDateBox->setFont(gridFont());
    invoiceDateBox->setGeometry(320, 16, 65, 21);
    numberLabel = label(p, u"numberLabel"_s, u"发票号码："_s, 392, 20);
    numberBox = edit(p, u"numberBox"_s, u"11111111111"_s, u"不能有重复"_s, 456, 20, 113);
    partyLabel = label(p, u"partyLabel"_s, u"承  租 方："_s, 18, 49);
    partyBox = edit(p, u"partyBox"_s, u"上海地方税务局"_s, QString(), 72, 49, 233);
    customerNameLabel = label(p, u"customerNameLabel"_s, u"客户名称："_s, 316, 53);
    customerNameBox =
        edit(p, u"customerNameBox"_s, u"地方税务局开票管理系统"_s, u"客户的公司名称"_s, 384, 49, 185);
    customerCodeLabel = label(p, u"customerCodeLabel"_s, u"客户编码："_s, 10, 81);
    customerCodeBox = edit(p, u"customerCodeBox"_s, u"11111"_s, u"客户编码为五位"_s, 72, 77, 233);
    // Five characters at most; headerKeyPress keeps them to digits.
    customerCodeBox->setMaxLength(5);
    otherLabel = label(p, u"otherLabel"_s, u"客户编码："_s, 316, 77);
    otherBox = edit(p, u"otherBox"_s, QString(), QString(), 384, 77, 185);
    // Each of these boxes goes through eventFilter; otherBox is not in the list and gets no key
    // rules.
    for (const auto box : {HeaderBox::FindNumber, HeaderBox::Number, HeaderBox::Party,
                           HeaderBox::CustomerName, HeaderBox::CustomerCode, HeaderBox::Date})
        boxOf(box)->installEventFilter(this);
    // The date box's keys reach its inner line edit, so that child is watched too; headerBoxOf
    // maps it back to the date box.
    if (auto* dateLine = invoiceDateBox->findChild<QLineEdit*>())
        dateLine->installEventFilter(this);
    // No room for a drop-down arrow: the keys and a double click open the calendar.
    CalendarPopup::attach(invoiceDateBox, true);
}

void InvoiceForm::buildGrid() {
    invoiceTable = new QTableView(this);
    invoiceTable->setObjectName(u"invoiceTable"_s);
    invoiceTable->setGeometry(0, 120, 585, 313);
    invoiceTable->horizontalHeader()->hide();
    invoiceTable->verticalHeader()->hide();
    invoiceTable->horizontalHeader()->setMinimumSectionSize(1);
    invoiceTable->verticalHeader()->setMinimumSectionSize(1);
    invoiceTable->setWordWrap(false);
    invoiceTable->setFont(gridFont());
    invoiceTable->setTabKeyNavigation(true);
    invoiceTable->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // With AnyKeyPressed, typing on a cell opens its editor with that key.
    invoiceTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    model_ = new InvoiceGridModel(grid_, this);
    // The model asks this form before every edit, so the current kind and lock state decide each
    // time.
    model_->setEditPermission([this](int col, int row) { return mayEditCell(col, row); });
    invoiceTable->setModel(model_);
    delegate_ = new InvoiceGridDelegate(
        grid_, [this] { return currentKind(); }, this);
    // In an open editor Enter also ends the editing, and the end of editing recomputes the same totals once.
    delegate_->keyFilter = [this](QChar key, const QString& text) {
        const Kind* kind = currentKind();
        // Without a kind every key passes. The selection used is the recorded base cell, not the
        // index being edited.
        return !kind || EditingRules::keyPress(*kind, selectedCell(), text, key).accept;
    };
    // Connected before the view's own connection, so the end of editing sees the selection it ended in.
    connect(delegate_, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        // An editor closes once; a late close of one the view has already released is not an end of editing.
        if (editor && delegate_->takeOpenEditor(editor))
            cellEditingDone();
    });
    invoiceTable->setItemDelegate(delegate_);
    // Every move of the current index records the base cell of its area, which the rules treat as
    // the selection.
    connect(invoiceTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    recordSelection(current.column(), current.row());
            });
    // The table's filter handles Ctrl+Tab and keys typed while no editor is open.
    invoiceTable->installEventFilter(this);

    noticeLabel = new QLabel(invoiceTable->viewport());
    noticeLabel->setObjectName(u"noticeLabel"_s);
    noticeLabel->setWordWrap(true);
    QFont noticeFont;
    noticeFont.setFamilies({u"AR PL UMing CN"_s, u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s});
    noticeFont.setPixelSize(12);
    noticeLabel->setFont(noticeFont);
    noticeLabel->setGeometry(40, 252, 504, 65);
    // The notice lies over the viewport but lets clicks reach the cells beneath it.
    noticeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    noticeLabel->hide();
}

InvoiceForm::~InvoiceForm() = default;

const Kind* InvoiceForm::currentKind() const {
    return kindByCode(state_.currentKind);
}

bool InvoiceForm::endCellEditing() {
    const QModelIndex current = invoiceTable->currentIndex();
    // Only an editor open on the current cell can be ended; without one the editing counts as
    // done.
    QWidget* editor = current.isValid() ? invoiceTable->indexWidget(current) : nullptr;
    if (!editor)
        return true;
    QAbstractItemDelegate* delegate = invoiceTable->itemDelegateForIndex(current);
    // While collecting, promptLater stores prompts instead of queueing them, so any refusal raised
    // by the commit or the close shows up here.
    collectingPrompts_ = true;
    collectedPrompts_.clear();
    emit delegate->commitData(editor);
    // These are the delegate's own signals, so the text goes into the model and then the editor
    // closes and cellEditingDone runs, as when the view ends an edit.
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    collectingPrompts_ = false;
    // std::exchange leaves the list empty for the next call.
    const auto refusals = std::exchange(collectedPrompts_, {});
    if (refusals.isEmpty())
        return true;
    for (const auto& [box, text] : refusals)
        prompt(box, text);
    // Back to the cell that was refused, its editor open, so the operator corrects it at once.
    invoiceTable->setCurrentIndex(current);
    invoiceTable->setFocus();
    invoiceTable->edit(current);
    return false;
}

void InvoiceForm::gridChanged() {
    model_->reload();
    // Spans are rebuilt from scratch because the layout may have changed which cells are merged.
    invoiceTable->clearSpans();
    for (int row = 0; row < grid_.rowCount(); ++row) {
        invoiceTable->setRowHeight(row, grid_.rowHeight(row));
        for (int col = 0; col < InvoiceGrid::ColumnCount; ++col) {
            const QRect area = grid_.area(col, row);
            // Areas are column/row rectangles, so height and width swap places in setSpan's
            // row-first arguments; a 1×1 area gets no span.
            if (grid_.isBase(col, row) && (area.width() > 1 || area.height() > 1))
                invoiceTable->setSpan(row, col, area.height(), area.width());
        }
    }
    for (int col = 0; col < InvoiceGrid::ColumnCount; ++col)
        invoiceTable->setColumnWidth(col, grid_.columnWidth(col));
    // A grid without a valid line colour falls back to a fixed grey.
    const QColor lines = grid_.gridLineColour().isValid() ? grid_.gridLineColour() : QColor(0x84, 0x82, 0x84);
    invoiceTable->setStyleSheet(u"QTableView#invoiceTable { gridline-color: %1; }"_s.arg(lines.name()));
}

Invoice InvoiceForm::invoice() const {
    const Kind* kind = currentKind();
    Q_ASSERT(kind);
    // Without a kind this gives a default Invoice once Q_ASSERT is compiled out.
    return kind ? invoiceFromGrid(*kind, header(), grid_) : Invoice{};
}

void InvoiceForm::showInvoice(const Invoice& invoice) {
    // The party box is overwritten only when the kind stores a party; otherwise it keeps its text.
    showHeader(invoice.header, kindOf(invoice.kind).storesParty());
    ::showInvoice(invoice, grid_);
    gridChanged();
}

void InvoiceForm::applyKindLayout(const Kind& kind) {
    setCaption(otherLabel, u"其它内容："_s);
    setCaption(dateLabel, u"开票日期："_s);
    setCaption(numberLabel, u"发票号码："_s);
    setCaption(partyLabel, kind.partyCaption);
    setCaption(customerNameLabel, u"客户名称："_s);
    setCaption(customerCodeLabel, u"客户编码："_s);
    otherBox->setEnabled(false);
    partyLabel->move(10, partyLabel->y());
    noticeLabel->setText(Layouts::NoticeText);
    noticeLabel->show();

    // The layout rewrites grid_, so gridChanged() must run before the notice is moved to the
    // layout's top.
    Layouts::apply(kind.id, grid_);
    gridChanged();
    noticeLabel->move(40, Layouts::layout(kind.id).noticeTop);
}

void InvoiceForm::layOutCurrentKind() {
    if (const Kind* kind = currentKind())
        applyKindLayout(*kind);
    else
        gridChanged();
}

void InvoiceForm::clearGrid() {
    grid_.setDefaultRowHeight(InvoiceGrid::DefaultRowHeight);
    grid_.setDefaultColumnWidth(InvoiceGrid::DefaultColumnWidth);
    grid_.clear();
}

InvoiceHeader InvoiceForm::header() const {
    // The date box is read as a date-time; its display format shows only the date.
    return InvoiceHeader{numberBox->text(), partyBox->text(), customerNameBox->text(),
                         customerCodeBox->text(), invoiceDateBox->dateTime()};
}

void InvoiceForm::showHeader(const InvoiceHeader& header, bool withParty) {
    invoiceDateBox->setDateTime(header.date);
    numberBox->setText(header.number);
    if (withParty)
        partyBox->setText(header.party);
    customerNameBox->setText(header.customerName);
    customerCodeBox->setText(header.customerCode);
}

void InvoiceForm::setInvoiceDate(const QDateTime& date) {
    invoiceDateBox->setDateTime(date);
}

QString InvoiceForm::partyCaption() const {
    return partyLabel->text();
}

QString InvoiceForm::noticeText() const {
    return noticeLabel->text();
}

QString InvoiceForm::findNumber() const {
    return findNumberBox->text();
}

void InvoiceForm::setFindNumber(const QString& number) {
    findNumberBox->setText(number);
}

void InvoiceForm::offerNumber(const QString& number) {
    numberBox->setText(number);
    // The offered number is selected, so typing replaces it.
    numberBox->selectAll();
}

void InvoiceForm::rejectFindNumber() {
    findNumberBox->clear();
    findNumberBox->setFocus();
}

void InvoiceForm::rejectNumber() {
    numberBox->clear();
    numberBox->setFocus();
}

void InvoiceForm::focusBox(HeaderBox box) {
    boxOf(box)->setFocus();
}

void InvoiceForm::clearHeaderBoxes() {
    for (QLineEdit* box : {findNumberBox, numberBox, partyBox, customerNameBox, customerCodeBox, otherBox}) {
        box->clear();
        box->setReadOnly(false);
    }
}

void InvoiceForm::lockHeaderBoxes() {
    for (QLineEdit* box : {numberBox, partyBox, customerNameBox, customerCodeBox, otherBox})
        box->setReadOnly(true);
    // The find box stays writable, so another invoice can still be looked up while the rest is
    // locked.
    findNumberBox->setReadOnly(false);
}

void InvoiceForm::openHeaderBoxesButNumber() {
    for (QLineEdit* box : {findNumberBox, partyBox, customerNameBox, customerCodeBox, otherBox})
        box->setReadOnly(false);
    numberBox->setReadOnly(true);
}

void InvoiceForm::setCurrentCell(int col, int row) {
    // The model takes the row first.
    invoiceTable->setCurrentIndex(model_->index(row, col));
}

void InvoiceForm::recordSelection(int col, int row) {
    // Any cell of an area records that area's base cell.
    selected_ = grid_.baseCell(col, row);
}

bool InvoiceForm::mayEditCell(int col, int row) const {
    const Kind* kind = currentKind();
    // A missing kind forbids editing; the lock comes from the entry mode in AppState.
    return kind && EditingRules::mayEditCell(*kind, grid_, col, row, gridLocked(state_.entryMode));
}

bool InvoiceForm::acceptsGridKey(QChar key, const QString& cellText) {
    const Kind* kind = currentKind();
    if (!kind)
        return true;
    const auto decision = EditingRules::keyPress(*kind, selectedCell(), cellText, key);
    // Only an accepted key triggers a recompute.
    if (decision.accept && decision.recompute)
        recomputeTotals();
    return decision.accept;
}

void InvoiceForm::cellEditingDone() {
    const Kind* kind = currentKind();
    if (!kind)
        return;
    const auto done = EditingRules::editingDone(*kind, grid_, selectedCell());
    // editingDone may have rewritten a date cell, so the view is told even when nothing is
    // recomputed.
    model_->textsChanged();
    if (done.dateError)
        promptLater(Box::Warning, EditingRules::DateErrorText);
    if (done.recompute)
        recomputeTotals();
}

bool InvoiceForm::recomputeTotals() {
    const Kind* kind = currentKind();
    if (!kind)
        return false;
    const auto result = EditingRules::recomputeFormTotals(*kind, grid_);
    model_->textsChanged();
    // The error is not shown at once, because this runs inside key and editor handling.
    if (!result.ok)
        promptLater(Box::Error, result.error);
    return result.ok;
}

void InvoiceForm::promptLater(Box box, const QString& text) {
    // Inside endCellEditing the prompt is kept for that method to show, and it counts as a
    // refusal.
    if (collectingPrompts_) {
        collectedPrompts_.append({box, text});
        return;
    }
    // A text already waiting to be shown is not queued again; once its prompt has run it can be
    // queued anew.
    if (pendingPrompts_.contains(text))
        return;
    pendingPrompts_ << text;
    // Queued, so the message appears after the current key or editor event has finished.
    QMetaObject::invokeMethod(
        this,
        [this, box, text] {
            prompt(box, text);
            // The text is freed only after prompt() returns, so the same text raised before then
            // is dropped.
            pendingPrompts_.removeOne(text);
        },
        Qt::QueuedConnection);
}

void InvoiceForm::prompt(Box box, const QString& text) {
    if (box == Box::Warning)
        prompter_.warn(text);
    else
        prompter_.fail(text);
}

QWidget* InvoiceForm::boxOf(HeaderBox box) const {
    switch (box) {
    case HeaderBox::FindNumber:
        return findNumberBox;
    case HeaderBox::Number:
        return numberBox;
    case HeaderBox::Party:
        return partyBox;
    case HeaderBox::CustomerName:
        return customerNameBox;
    case HeaderBox::CustomerCode:
        return customerCodeBox;
    case HeaderBox::Date:
        return invoiceDateBox;
    }
    // Reached only for a value outside the enum.
    return numberBox;
}

std::optional<HeaderBox> InvoiceForm::headerBoxOf(QObject* object) const {
    // The date box's inner line edit has the date box as its parent, so its events count as the
    // date box's.
    if (object && object->parent() == invoiceDateBox)
        object = invoiceDateBox;
    for (const auto box : {HeaderBox::FindNumber, HeaderBox::Number, HeaderBox::Party,
                           HeaderBox::CustomerName, HeaderBox::CustomerCode, HeaderBox::Date})
        if (boxOf(box) == object)
            return box;
    return std::nullopt;
}

bool InvoiceForm::headerKeyPress(HeaderBox which, QKeyEvent* event) {
    const QChar typed = EditingRules::typedCharacter(*event);
    // Keys that type nothing, such as the arrows, go on to the box untouched.
    if (typed.isNull())
        return false;
    const auto decision = EditingRules::headerKeyPress(which, typed);
    // A refused key is swallowed here.
    if (!decision.accept)
        return true;
    using Action = EditingRules::HeaderKeyDecision::Action;
    switch (decision.action) {
    case Action::None:
        // An accepted key with no action is left for the box itself to handle.
        return false;
    case Action::PressFind:
        findButton->click();
        return true;
    case Action::MoveFocus:
        boxOf(decision.focusTo)->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

void InvoiceForm::focusBeside(QWidget* from, bool forward) {
    // Walks the focus chain in the chosen direction until it comes back to from.
    for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        // from's own children, such as the table's viewport or an open editor, are skipped, as is
        // any control that Tab could not reach.
        if (!from->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool InvoiceForm::eventFilter(QObject* watched, QEvent* event) {
    // The box is left for another control of this window; losing the focus because another window (a
    // message box, another program) became active or a popup opened is no leaving.
    if (watched == numberBox && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit numberBoxLeft();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab moves from cell to cell in the grid; Ctrl+Tab (Ctrl+Shift+Tab) leaves it for the next
        // (previous) control.
        if (watched == invoiceTable && (key->modifiers() & Qt::ControlModifier) &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Only a plain Ctrl+Tab counts as forward; Backtab or a held Shift moves backward.
            focusBeside(invoiceTable, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        // While the delegate has an editor open, a key on the table is neither a grid key nor a
        // header key, so it passes.
        if (watched == invoiceTable && !delegate_->editing()) {
            // A key on the grid without an open editor. An editor's keys go through the delegate; the ones it
            // does not take (Enter) come on to the view and are not the rule's a second time.
            const QChar typed = EditingRules::typedCharacter(*key);
            // A refused key is swallowed; an accepted one goes on to the view, which may open an
            // editor with it.
            if (!typed.isNull() && !acceptsGridKey(typed, grid_.text(selectedCell())))
                return true;
        } else if (const auto box = headerBoxOf(watched)) {
            // The header rule decides alone: true swallows the key, false lets the box have it.
            return headerKeyPress(*box, key);
        }
    } else if (event->type() == QEvent::InputMethod) {
        // Text from an input method is held to the box's characters as typed keys are.
        if (const auto box = headerBoxOf(watched)) {
            const HeaderBox which = *box;
            // Before is left empty, because the header rules look only at the character itself.
            return EditingRules::filterCommittedText(
                watched, *static_cast<QInputMethodEvent*>(event), QString(),
                [which](QChar c, const QString&) { return EditingRules::headerKeyPress(which, c).accept; });
        }
    }
    return QWidget::eventFilter(watched, event);
}
