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

#include <array>
#include <optional>
#include <utility>

#include "common/AppState.h"
#include "common/Prompter.h"
#include "invoice/EditingRules.h"
#include "invoice/InvoiceGridConversion.h"
#include "invoice/InvoiceGridDelegate.h"
#include "invoice/InvoiceGridModel.h"
#include "invoice/Layouts.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace {
QLabel* label(QWidget* parent, const QString& text, int left, int top) {
    auto* l = new QLabel(text, parent);
    l->move(left, top);
    l->adjustSize();
    return l;
}
QLineEdit* edit(QWidget* parent, const QString& text, const QString& hint, int left, int top, int width) {
    auto* e = new QLineEdit(text, parent);
    e->setPlaceholderText(hint);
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
    setFixedSize(585, 120 + 313);
    EditPan = new QFrame(this);
    EditPan->setGeometry(0, 0, 584, 120);
    EditPan->setFrameShape(QFrame::Panel);
    EditPan->setFrameShadow(QFrame::Raised);
    EditPan->setAutoFillBackground(true);
    EditPan->setStyleSheet(
        u"QFrame#EditPan { background: #F0FFF0; } QLineEdit:focus { background: #FCDAA0; }"_s);
    EditPan->setObjectName(u"EditPan"_s);

    Label1 = label(EditPan, u"发票号码："_s, 10, 20);
    AdvEdit1 = edit(EditPan, QString(), u"发票查询单号"_s, 72, 20, 97);
    cxButton5 = new QPushButton(u"大写"_s, EditPan);
    cxButton5->setGeometry(176, 16, 49, 25);
    Label2 = label(EditPan, u"开票日期："_s, 256, 20);
    cxDateEdit1 = new QDateTimeEdit(EditPan);
    cxDateEdit1->setDisplayFormat(ValueTypes::ShortDateFormat);
    // The design width holds the date only without spin or drop-down buttons; the keys edit it.
    cxDateEdit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
    cxDateEdit1->setStyleSheet(u"QDateTimeEdit { padding: 0px; }"_s);
    cxDateEdit1->setFont(gridFont());
    cxDateEdit1->setGeometry(320, 16, 65, 21);
    Label3 = label(EditPan, u"发票号码："_s, 392, 20);
    AdvEdit3 = edit(EditPan, u"11111111111"_s, u"不能有重复"_s, 456, 20, 113);
    Label9 = label(EditPan, u"承  租 方："_s, 18, 49);
    AdvEdit4 = edit(EditPan, u"上海地方税务局"_s, QString(), 72, 49, 233);
    Label6 = label(EditPan, u"客户名称："_s, 316, 53);
    AdvEdit5 = edit(EditPan, u"地方税务局开票管理系统"_s, u"客户的公司名称"_s, 384, 49, 185);
    Label8 = label(EditPan, u"客户编码："_s, 10, 81);
    AdvEdit6 = edit(EditPan, u"11111"_s, u"客户编码为五位"_s, 72, 77, 233);
    AdvEdit6->setMaxLength(5);
    Label4 = label(EditPan, u"客户编码："_s, 316, 77);
    AdvEdit7 = edit(EditPan, QString(), QString(), 384, 77, 185);
    for (QObject* box : {static_cast<QObject*>(AdvEdit1), static_cast<QObject*>(AdvEdit3),
                         static_cast<QObject*>(AdvEdit4), static_cast<QObject*>(AdvEdit5),
                         static_cast<QObject*>(AdvEdit6), static_cast<QObject*>(cxDateEdit1)})
        box->installEventFilter(this);
    if (auto* dateLine = cxDateEdit1->findChild<QLineEdit*>())
        dateLine->installEventFilter(this);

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
    invoiceTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    model_ = new InvoiceGridModel(grid_, this);
    model_->setEditPermission([this](int col, int row) { return InVoiceTableCanEditCell(col, row); });
    invoiceTable->setModel(model_);
    delegate_ = new InvoiceGridDelegate(
        grid_, [this] { return currentKind(); }, this);
    // In an open editor Enter also ends the editing, and the end of editing recomputes the same totals once.
    delegate_->keyFilter = [this](QChar key, const QString& text) {
        const Kind* kind = currentKind();
        return !kind || EditingRules::keyPress(*kind, selectedCell(), text, key).accept;
    };
    // Connected before the view's own connection, so the end of editing sees the selection it ended in.
    connect(delegate_, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        // An editor closes once; a late close of one the view has already released is not an end of editing.
        if (editor && delegate_->takeOpenEditor(editor))
            InVoiceTableEditingDone();
    });
    invoiceTable->setItemDelegate(delegate_);
    connect(invoiceTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    InVoiceTableSelectCell(current.column(), current.row());
            });
    invoiceTable->installEventFilter(this);

    Label10 = new QLabel(invoiceTable->viewport());
    Label10->setWordWrap(true);
    QFont noticeFont;
    noticeFont.setFamilies({u"AR PL UMing CN"_s, u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s});
    noticeFont.setPixelSize(12);
    Label10->setFont(noticeFont);
    Label10->setGeometry(40, 252, 504, 65);
    Label10->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label10->hide();

    // The main window lays the grid out when it is first shown; until then it is the design grid.
    gridChanged();
}

InvoiceForm::~InvoiceForm() = default;

const Kind* InvoiceForm::currentKind() const {
    return kindByCode(state_.CurrentKind);
}

bool InvoiceForm::endCellEditing() {
    const QModelIndex current = invoiceTable->currentIndex();
    QWidget* editor = current.isValid() ? invoiceTable->indexWidget(current) : nullptr;
    if (!editor)
        return true;
    QAbstractItemDelegate* delegate = invoiceTable->itemDelegateForIndex(current);
    collectingPrompts_ = true;
    collectedPrompts_.clear();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    collectingPrompts_ = false;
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
    invoiceTable->clearSpans();
    for (int row = 0; row < grid_.rowCount(); ++row) {
        invoiceTable->setRowHeight(row, grid_.rowHeight(row));
        for (int col = 0; col < InvoiceGrid::ColumnCount; ++col) {
            const QRect area = grid_.area(col, row);
            if (grid_.isBase(col, row) && (area.width() > 1 || area.height() > 1))
                invoiceTable->setSpan(row, col, area.height(), area.width());
        }
    }
    for (int col = 0; col < InvoiceGrid::ColumnCount; ++col)
        invoiceTable->setColumnWidth(col, grid_.columnWidth(col));
    const QColor lines = grid_.gridLineColour().isValid() ? grid_.gridLineColour() : QColor(0x84, 0x82, 0x84);
    invoiceTable->setStyleSheet(u"QTableView#invoiceTable { gridline-color: %1; }"_s.arg(lines.name()));
}

InvoiceHeader InvoiceForm::header() const {
    return InvoiceHeader{AdvEdit3->text(), AdvEdit4->text(), AdvEdit5->text(), AdvEdit6->text(),
                         cxDateEdit1->dateTime()};
}

Invoice InvoiceForm::invoice() const {
    const Kind* kind = currentKind();
    Q_ASSERT(kind);
    return kind ? invoiceFromGrid(*kind, header(), grid_) : Invoice{};
}

void InvoiceForm::showInvoice(const Invoice& invoice) {
    const InvoiceHeader& found = invoice.header;
    cxDateEdit1->setDateTime(found.date);
    AdvEdit3->setText(found.number);
    if (kindOf(invoice.kind).storesParty())
        AdvEdit4->setText(found.party);
    AdvEdit5->setText(found.customerName);
    AdvEdit6->setText(found.customerCode);
    ::showInvoice(invoice, grid_);
    gridChanged();
}

void InvoiceForm::applyKindLayout(const Kind& kind) {
    setCaption(Label4, u"其它内容："_s);
    setCaption(Label2, u"开票日期："_s);
    setCaption(Label3, u"发票号码："_s);
    setCaption(Label9, kind.partyCaption);
    setCaption(Label6, u"客户名称："_s);
    setCaption(Label8, u"客户编码："_s);
    AdvEdit7->setEnabled(false);
    Label9->move(10, Label9->y());
    Label10->setText(Layouts::NoticeText);
    Label10->show();

    Layouts::apply(kind.id, grid_);
    gridChanged();
    Label10->move(40, Layouts::layout(kind.id).noticeTop);
}

void InvoiceForm::clearHeaderBoxes() {
    for (QLineEdit* box : {AdvEdit1, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7}) {
        box->clear();
        box->setReadOnly(false);
    }
}

void InvoiceForm::InVoiceTableSelectCell(int col, int row) {
    const CellRef base = grid_.baseCell(col, row);
    SelectedCellCol = base.col;
    SelectedCellRow = base.row;
}

bool InvoiceForm::InVoiceTableCanEditCell(int col, int row) const {
    const Kind* kind = currentKind();
    return kind && EditingRules::mayEditCell(*kind, grid_, col, row, state_.GridLocked);
}

bool InvoiceForm::InVoiceTableKeyPress(QChar key, const QString& cellText) {
    const Kind* kind = currentKind();
    if (!kind)
        return true;
    const auto decision = EditingRules::keyPress(*kind, selectedCell(), cellText, key);
    if (decision.accept && decision.recompute)
        RecomputeInvoiceTotal();
    return decision.accept;
}

void InvoiceForm::InVoiceTableEditingDone() {
    const Kind* kind = currentKind();
    if (!kind)
        return;
    const auto done = EditingRules::editingDone(*kind, grid_, selectedCell());
    model_->textsChanged();
    if (done.dateError)
        promptLater(Box::Warning, EditingRules::DateErrorText);
    if (done.recompute)
        RecomputeInvoiceTotal();
}

bool InvoiceForm::RecomputeInvoiceTotal() {
    const Kind* kind = currentKind();
    if (!kind)
        return false;
    const auto result = EditingRules::RecomputeInvoiceTotal(*kind, grid_);
    model_->textsChanged();
    if (!result.ok)
        promptLater(Box::Error, result.error);
    return result.ok;
}

void InvoiceForm::promptLater(Box box, const QString& text) {
    if (collectingPrompts_) {
        collectedPrompts_.append({box, text});
        return;
    }
    if (pendingPrompts_.contains(text))
        return;
    pendingPrompts_ << text;
    QMetaObject::invokeMethod(
        this,
        [this, box, text] {
            prompt(box, text);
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

namespace {
// The header boxes whose typed keys the rules decide, with their names in the rules.
std::array<std::pair<EditingRules::HeaderBox, QWidget*>, 6> headerBoxes(const InvoiceForm& f) {
    using B = EditingRules::HeaderBox;
    return {{{B::AdvEdit1, f.AdvEdit1},
             {B::AdvEdit3, f.AdvEdit3},
             {B::AdvEdit4, f.AdvEdit4},
             {B::AdvEdit5, f.AdvEdit5},
             {B::AdvEdit6, f.AdvEdit6},
             {B::cxDateEdit1, f.cxDateEdit1}}};
}
// The header box that an object is or belongs to (the date editor's inner line edit is the date editor's).
std::optional<std::pair<EditingRules::HeaderBox, QWidget*>> headerBoxOf(const InvoiceForm& f,
                                                                        QObject* object) {
    if (object && object->parent() == f.cxDateEdit1)
        object = f.cxDateEdit1;
    for (const auto& entry : headerBoxes(f))
        if (entry.second == object)
            return entry;
    return std::nullopt;
}
} // namespace

bool InvoiceForm::headerKeyPress(EditingRules::HeaderBox which, QKeyEvent* event) {
    const QChar typed = EditingRules::typedCharacter(*event);
    if (typed.isNull())
        return false;
    const auto decision = EditingRules::headerKeyPress(which, typed);
    if (!decision.accept)
        return true;
    using Action = EditingRules::HeaderKeyDecision::Action;
    switch (decision.action) {
    case Action::None:
        return false;
    case Action::PressFind:
        cxButton5->click();
        return true;
    case Action::MoveFocus:
        for (const auto& [box, widget] : headerBoxes(*this))
            if (box == decision.focusTo)
                widget->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool InvoiceForm::eventFilter(QObject* watched, QEvent* event) {
    // The box is left for another control of this window; losing the focus because another window (a
    // message box, another program) became active or a popup opened is no leaving.
    if (watched == AdvEdit3 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit numberBoxLeft();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == invoiceTable && !delegate_->editing()) {
            // A key on the grid without an open editor. An editor's keys go through the delegate; the ones it
            // does not take (Enter) come on to the view and are not the rule's a second time.
            const QChar typed = EditingRules::typedCharacter(*key);
            if (!typed.isNull() && !InVoiceTableKeyPress(typed, grid_.text(selectedCell())))
                return true;
        } else if (const auto box = headerBoxOf(*this, watched)) {
            return headerKeyPress(box->first, key);
        }
    } else if (event->type() == QEvent::InputMethod) {
        // Text from an input method is held to the box's characters as typed keys are.
        if (const auto box = headerBoxOf(*this, watched)) {
            const EditingRules::HeaderBox which = box->first;
            return EditingRules::filterCommittedText(
                watched, *static_cast<QInputMethodEvent*>(event), QString(),
                [which](QChar c, const QString&) { return EditingRules::headerKeyPress(which, c).accept; });
        }
    }
    return QWidget::eventFilter(watched, event);
}
