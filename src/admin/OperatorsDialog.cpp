/*
 * Builds the operators window by hand with fixed geometry and keeps three parts in step: the
 * OperatorTableModel with its rows and pending edit, the OperatorButtons state that sets captions
 * and enabled buttons, and the edit panel above the grid that shows the current row. Each button
 * handler changes the model first, then applies the matching OperatorButtons transition, calls
 * applyButtons, and refills the edits with showCurrentRow. While the edits are being filled, the
 * filling_ flag stops their change signals from writing back into the model. Every time the dialog
 * is shown, the rows are read again and the buttons reset.
 */
#include "admin/OperatorsDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "admin/OperatorTableModel.h"
#include "common/Prompter.h"
#include "data/Database.h"
#include "invoice/ValueTypes.h"
#include "print/PageFonts.h"

using namespace Qt::StringLiterals;

namespace {
// The date edit shows its minimum as an empty date.
const QDate NoDate(1900, 1, 1);
} // namespace

OperatorsDialog::OperatorsDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent)
    : QDialog(parent), state_(state), data_(data), prompter_(prompter) {
    setWindowTitle(u"用户管理"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(483, 379);
    setFont(songFont(13));

    editPanel = new QFrame(this);
    editPanel->setObjectName(u"editPanel"_s);
    editPanel->setGeometry(0, 0, 393, 113);
    editPanel->setFrameShape(QFrame::StyledPanel);
    editPanel->setAutoFillBackground(true);
    QPalette green = editPanel->palette();
    green.setColor(QPalette::Window, QColor(0xF0, 0xFF, 0xF0));
    editPanel->setPalette(green);
    editPanel->setFont(songFont(12));

    titleLabel = new QLabel(u"注册税务人员账号"_s, editPanel);
    titleLabel->setObjectName(u"titleLabel"_s);
    titleLabel->setGeometry(8, 8, 200, 20);
    titleLabel->setFont(songFont(16));
    QPalette red = titleLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    titleLabel->setPalette(red);

    auto label = [&](const QString& text, int x, int y) {
        auto* l = new QLabel(text, editPanel);
        l->setGeometry(x, y, 56, 21);
    };
    label(u"用户名称"_s, 40, 40);
    label(u"密    码"_s, 40, 64);
    label(u"性    别"_s, 40, 88);
    label(u"注册日期"_s, 208, 40);
    label(u"身份证号"_s, 208, 64);
    label(u"备    注"_s, 208, 88);

    nameBox = new QLineEdit(editPanel);
    nameBox->setObjectName(u"nameBox"_s);
    nameBox->setGeometry(96, 40, 105, 21);
    passwordBox = new QLineEdit(editPanel);
    passwordBox->setObjectName(u"passwordBox"_s);
    passwordBox->setGeometry(96, 64, 105, 21);
    passwordBox->setEchoMode(QLineEdit::Password);
    passwordBox->setStyleSheet(u"lineedit-password-character: 42"_s); // '*'
    sexBox = new QComboBox(editPanel);
    sexBox->setObjectName(u"sexBox"_s);
    sexBox->setGeometry(96, 88, 105, 21);
    sexBox->setEditable(true);
    // Typed text is not added to the list. It reaches the model only through currentTextChanged.
    sexBox->setInsertPolicy(QComboBox::NoInsert);
    dateBox = new QDateEdit(editPanel);
    dateBox->setObjectName(u"dateBox"_s);
    dateBox->setGeometry(264, 40, 113, 21);
    dateBox->setDisplayFormat(ValueTypes::ShortDateFormat);
    dateBox->setCalendarPopup(true);
    dateBox->setMinimumDate(NoDate);
    // The blank special text is displayed whenever the date equals the minimum, NoDate. An empty
    // date is shown that way and read back from it.
    dateBox->setSpecialValueText(u" "_s);
    idCardBox = new QLineEdit(editPanel);
    idCardBox->setObjectName(u"idCardBox"_s);
    idCardBox->setGeometry(264, 64, 113, 21);
    remarkBox = new QLineEdit(editPanel);
    remarkBox->setObjectName(u"remarkBox"_s);
    remarkBox->setGeometry(264, 88, 113, 21);

    buttonPanel = new QFrame(this);
    buttonPanel->setObjectName(u"buttonPanel"_s);
    buttonPanel->setGeometry(393, 0, 91, 113);
    buttonPanel->setFrameShape(QFrame::StyledPanel);
    buttonPanel->setFont(songFont(12));
    auto button = [&](const QString& name, const QString& caption, int y,
                      void (OperatorsDialog::*handler)()) {
        auto* b = new QPushButton(caption, buttonPanel);
        b->setObjectName(name);
        b->setGeometry(4, y, 83, 23);
        // Without this, pressing Enter in an edit could press one of these buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    newButton = button(u"newButton"_s, OperatorButtons::NewCaption, 5, &OperatorsDialog::addOrCancel);
    saveButton = button(u"saveButton"_s, OperatorButtons::SaveCaption, 29, &OperatorsDialog::saveOperator);
    modifyButton =
        button(u"modifyButton"_s, OperatorButtons::ModifyCaption, 53, &OperatorsDialog::modifyOrCancel);
    deleteButton =
        button(u"deleteButton"_s, OperatorButtons::DeleteCaption, 78, &OperatorsDialog::deleteOperator);

    model_ = new OperatorTableModel(this);
    operatorGrid = new QTableView(this);
    operatorGrid->setObjectName(u"operatorGrid"_s);
    operatorGrid->setGeometry(0, 120, 481, 257);
    operatorGrid->setModel(model_);
    operatorGrid->horizontalHeader()->setFont(songFont(12));
    // 70 pixels as designed, or what a whole date needs in the font at hand (the cell's margins included).
    operatorGrid->setColumnWidth(
        OperatorTableModel::Date,
        std::max(70, operatorGrid->fontMetrics().horizontalAdvance(u"0000-00-00"_s) + 10));
    operatorGrid->setColumnWidth(OperatorTableModel::Remark, 100);
    operatorGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    operatorGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key can open an editor, but flags() makes only the pending row editable, so other rows
    // ignore typing.
    operatorGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    // The filter catches Ctrl+Delete on the grid. See eventFilter.
    operatorGrid->installEventFilter(this);

    // While a row is pending the grid stays on it; otherwise the edits follow the grid.
    connect(operatorGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const int pending = model_->pendingRow();
                // While row 2 is pending, clicking row 0 moves the current row straight back to
                // row 2, and the edits are not refilled.
                if (pending >= 0 && current.row() != pending) {
                    selectRow(pending);
                    return;
                }
                showCurrentRow();
            });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        // The dialog's own edits set filling_, so only changes made elsewhere, such as in the
        // grid's editors, refill the panel. The typed password is kept through the refill.
        if (!filling_ && topLeft.row() == currentRow())
            showCurrentRow(true);
    });

    connect(nameBox, &QLineEdit::textEdited, this,
            [this](const QString& text) { editField(OperatorTableModel::Name, text); });
    connect(idCardBox, &QLineEdit::textEdited, this,
            [this](const QString& text) { editField(OperatorTableModel::IdCard, text); });
    connect(remarkBox, &QLineEdit::textEdited, this,
            [this](const QString& text) { editField(OperatorTableModel::Remark, text); });
    connect(sexBox, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { editField(OperatorTableModel::Sex, text); });
    connect(dateBox, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        // The blank minimum date stands for no date, so it is passed to the model as an invalid
        // QDate.
        editField(OperatorTableModel::Date, date == NoDate ? QDate() : date);
    });
    connect(passwordBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The password is kept only while a row is pending. At other times typing in the edit goes
        // nowhere.
        if (model_->pendingRow() >= 0)
            model_->setPendingPassword(text);
    });
    // Until the first show the buttons carry OperatorButtons' defaults. showEvent replaces them.
    applyButtons();
}

OperatorsDialog::~OperatorsDialog() = default;

void OperatorsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each show starts over from the database, so whatever was pending when the window last closed
    // is dropped.
    startBrowsing();
}

void OperatorsDialog::startBrowsing() {
    // The reload drops any pending row before the buttons are reset to browsing, so the two agree.
    reloadOperators();
    buttons_.show(state_.isAdministrator);
    applyButtons();
    // The first row becomes current, or none when the list is empty.
    selectRow(model_->rowCount() > 0 ? 0 : -1);
    showCurrentRow();
}

void OperatorsDialog::reloadOperators() {
    try {
        model_->reload(data_, {state_.isAdministrator, state_.operatorName});
    } catch (const DbError& e) {
        // After a failed read the model is already empty, so the dialog goes on showing an empty
        // list.
        prompter_.fail(e.message());
    }
}

int OperatorsDialog::currentRow() const {
    const QModelIndex current = operatorGrid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void OperatorsDialog::selectRow(int row) {
    if (row < 0) {
        operatorGrid->setCurrentIndex({});
        return;
    }
    // An invalid current index has column -1, so the first column is used. Otherwise the column
    // under the cursor is kept.
    const int column = std::max(0, operatorGrid->currentIndex().column());
    operatorGrid->setCurrentIndex(model_->index(row, column));
}

void OperatorsDialog::applyButtons() {
    newButton->setText(buttons_.newCaption);
    modifyButton->setText(buttons_.modifyCaption);
    newButton->setEnabled(buttons_.newEnabled);
    saveButton->setEnabled(buttons_.saveEnabled);
    modifyButton->setEnabled(buttons_.modifyEnabled);
    deleteButton->setEnabled(buttons_.deleteEnabled);
}

void OperatorsDialog::showCurrentRow(bool keepPassword) {
    const int row = currentRow();
    const bool editable = row >= 0 && row == model_->pendingRow();
    filling_ = true;
    const Operators::OperatorRow empty;
    // With no current row an empty row is shown, which clears every edit.
    const Operators::OperatorRow& r = row >= 0 ? model_->row(row) : empty;
    nameBox->setText(r.name);
    sexBox->setEditText(r.sex);
    dateBox->setDate(r.date.isValid() ? r.date : NoDate);
    idCardBox->setText(r.idCard);
    remarkBox->setText(r.remark);
    if (!keepPassword)
        passwordBox->clear();
    // On a change, an empty password edit keeps the stored password.
    passwordBox->setPlaceholderText(editable && !model_->isAdding() ? u"不改则留空"_s : QString());
    // Only the pending row can be typed into. All other rows are shown read-only.
    for (QLineEdit* edit : {nameBox, passwordBox, idCardBox, remarkBox})
        edit->setReadOnly(!editable);
    sexBox->setEnabled(editable);
    dateBox->setEnabled(editable);
    filling_ = false;
}

void OperatorsDialog::editField(int column, const QVariant& value) {
    if (filling_)
        return;
    const int row = currentRow();
    if (row >= 0 && row == model_->pendingRow()) {
        filling_ = true; // the model's change notice must not refill the edit being typed into
        model_->setField(row, OperatorTableModel::Column(column), value);
        filling_ = false;
    }
}

void OperatorsDialog::addOrCancel() {
    if (!buttons_.newEnabled)
        return;
    // beginAdd returns -1 while something is pending or for a non-administrator. The buttons are
    // then left untouched.
    if (buttons_.newCaption == OperatorButtons::NewCaption) {
        const int row = model_->beginAdd();
        if (row < 0)
            return;
        buttons_.pressNew();
        // Selecting the new row goes through currentRowChanged. The row is already pending, so the
        // edits are filled for it.
        selectRow(row);
    } else {
        // Cancel removes the added row, and the grid's current row moves with the removal.
        model_->cancel();
        buttons_.pressNew();
    }
    applyButtons();
    // The sex list is filled afresh each time, so it never holds a choice twice.
    filling_ = true;
    // Clearing the box would otherwise send an empty sex into a pending row through
    // currentTextChanged. The showCurrentRow call below puts the row's own sex back.
    sexBox->clearEditText();
    sexBox->clear();
    sexBox->addItems({u"男"_s, u"女"_s});
    filling_ = false;
    showCurrentRow();
}

void OperatorsDialog::saveOperator() {
    if (!buttons_.saveEnabled || model_->pendingRow() < 0)
        return;
    try {
        model_->save(data_);
    } catch (const Operators::Refused& e) {
        prompter_.warn(e.message());
        return;
    } catch (const DbError& e) {
        prompter_.fail(e.message());
        return;
    } catch (const std::exception& e) {
        // Any other standard exception is shown with its what() text read as local 8-bit.
        prompter_.fail(QString::fromLocal8Bit(e.what()));
        return;
    }
    // The buttons change only after a successful save. After a failure both the row and the
    // buttons stay in their pending state.
    buttons_.saved();
    applyButtons();
    showCurrentRow();
}

void OperatorsDialog::modifyOrCancel() {
    if (!buttons_.modifyEnabled)
        return;
    if (buttons_.modifyCaption == OperatorButtons::ModifyCaption) {
        // With no current row, currentRow() gives -1 and beginModify refuses it.
        if (!model_->beginModify(currentRow())) {
            prompter_.warn(u"没有可修改的记录。"_s);
            return;
        }
    } else {
        model_->cancel();
    }
    // The transition runs in both branches, switching between Modify and Cancel.
    buttons_.pressModify();
    applyButtons();
    showCurrentRow();
}

void OperatorsDialog::deleteOperator() {
    if (!buttons_.deleteEnabled)
        return;
    deleteCurrentRow();
}

void OperatorsDialog::deleteCurrentRow() {
    const int row = currentRow();
    // The same refusal as removeRow, checked here so that it shows as a warning instead of a
    // thrown error.
    if (row < 0 || model_->pendingRow() >= 0) {
        prompter_.warn(u"没有可删除的记录。"_s);
        return;
    }
    try {
        model_->removeRow(data_, row);
    } catch (const Operators::Refused& e) {
        prompter_.warn(e.message());
    } catch (const DbError& e) {
        prompter_.fail(e.message());
    }
    // The selection is reset even after a failure. Deleting index 2 of 3 rows selects min(2, 1) =
    // 1. Deleting the only row gives -1, which selects nothing.
    selectRow(std::min(row, model_->rowCount() - 1));
    showCurrentRow();
}

bool OperatorsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == operatorGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Delete deletes the current row after a question, like the Delete button without one.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            // Only an administrator is asked: anybody else is refused at once.
            if (currentRow() >= 0 && model_->pendingRow() < 0 &&
                (!state_.isAdministrator || prompter_.ask(u"删除当前记录吗？"_s, AppText::PromptCaption)))
                deleteCurrentRow();
            // The key press is consumed even when nothing is deleted, so the grid never receives
            // Ctrl+Delete.
            return true;
        }
    }
    // Every other event takes the normal path.
    return QDialog::eventFilter(watched, event);
}
