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

using namespace Qt::StringLiterals;

namespace {
// The date edit shows its minimum as an empty date.
const QDate NoDate(1900, 1, 1);

QFont songFont(int pixels) {
    QFont font(u"宋体"_s);
    font.setPixelSize(pixels);
    return font;
}
} // namespace

OperatorsDialog::OperatorsDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent)
    : QDialog(parent), state_(state), data_(data), prompter_(prompter) {
    setWindowTitle(u"用户管理"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(483, 379);
    setFont(songFont(13));

    EditPan = new QFrame(this);
    EditPan->setObjectName(u"EditPan"_s);
    EditPan->setGeometry(0, 0, 393, 113);
    EditPan->setFrameShape(QFrame::StyledPanel);
    EditPan->setAutoFillBackground(true);
    QPalette green = EditPan->palette();
    green.setColor(QPalette::Window, QColor(0xF0, 0xFF, 0xF0));
    EditPan->setPalette(green);
    EditPan->setFont(songFont(12));

    Label1 = new QLabel(u"注册税务人员账号"_s, EditPan);
    Label1->setGeometry(8, 8, 200, 20);
    Label1->setFont(songFont(16));
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(red);

    auto label = [&](const QString& text, int x, int y) {
        auto* l = new QLabel(text, EditPan);
        l->setGeometry(x, y, 56, 21);
    };
    label(u"用户名称"_s, 40, 40);
    label(u"密    码"_s, 40, 64);
    label(u"性    别"_s, 40, 88);
    label(u"注册日期"_s, 208, 40);
    label(u"身份证号"_s, 208, 64);
    label(u"备    注"_s, 208, 88);

    cxDBTextEdit1 = new QLineEdit(EditPan);
    cxDBTextEdit1->setGeometry(96, 40, 105, 21);
    cxDBTextEdit2 = new QLineEdit(EditPan);
    cxDBTextEdit2->setGeometry(96, 64, 105, 21);
    cxDBTextEdit2->setEchoMode(QLineEdit::Password);
    cxDBTextEdit2->setStyleSheet(u"lineedit-password-character: 42"_s); // '*'
    cxDBComboBox1 = new QComboBox(EditPan);
    cxDBComboBox1->setGeometry(96, 88, 105, 21);
    cxDBComboBox1->setEditable(true);
    cxDBComboBox1->setInsertPolicy(QComboBox::NoInsert);
    cxDBDateEdit1 = new QDateEdit(EditPan);
    cxDBDateEdit1->setGeometry(264, 40, 113, 21);
    cxDBDateEdit1->setDisplayFormat(ValueTypes::ShortDateFormat);
    cxDBDateEdit1->setCalendarPopup(true);
    cxDBDateEdit1->setMinimumDate(NoDate);
    cxDBDateEdit1->setSpecialValueText(u" "_s);
    cxDBTextEdit3 = new QLineEdit(EditPan);
    cxDBTextEdit3->setGeometry(264, 64, 113, 21);
    cxDBTextEdit4 = new QLineEdit(EditPan);
    cxDBTextEdit4->setGeometry(264, 88, 113, 21);

    Pan = new QFrame(this);
    Pan->setObjectName(u"Pan"_s);
    Pan->setGeometry(393, 0, 91, 113);
    Pan->setFrameShape(QFrame::StyledPanel);
    Pan->setFont(songFont(12));
    auto button = [&](const QString& caption, int y, void (OperatorsDialog::*handler)()) {
        auto* b = new QPushButton(caption, Pan);
        b->setGeometry(4, y, 83, 23);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    cxButton3 = button(OperatorButtons::NewCaption, 5, &OperatorsDialog::cxButton3Click);
    cxButton5 = button(OperatorButtons::SaveCaption, 29, &OperatorsDialog::cxButton5Click);
    cxButton1 = button(OperatorButtons::ModifyCaption, 53, &OperatorsDialog::cxButton1Click);
    cxButton2 = button(OperatorButtons::DeleteCaption, 78, &OperatorsDialog::cxButton2Click);

    model_ = new OperatorTableModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setGeometry(0, 120, 481, 257);
    DBGrid1->setModel(model_);
    DBGrid1->horizontalHeader()->setFont(songFont(12));
    // 70 pixels as designed, or what a whole date needs in the font at hand (the cell's margins included).
    DBGrid1->setColumnWidth(OperatorTableModel::Date,
                            std::max(70, DBGrid1->fontMetrics().horizontalAdvance(u"0000-00-00"_s) + 10));
    DBGrid1->setColumnWidth(OperatorTableModel::Remark, 100);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->installEventFilter(this);

    // While a row is pending the grid stays on it; otherwise the edits follow the grid.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const int pending = model_->pendingRow();
                if (pending >= 0 && current.row() != pending) {
                    selectRow(pending);
                    return;
                }
                showCurrentRow();
            });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        if (!filling_ && topLeft.row() == currentRow())
            showCurrentRow(true);
    });

    connect(cxDBTextEdit1, &QLineEdit::textEdited, this,
            [this](const QString& text) { editField(OperatorTableModel::Name, text); });
    connect(cxDBTextEdit3, &QLineEdit::textEdited, this,
            [this](const QString& text) { editField(OperatorTableModel::IdCard, text); });
    connect(cxDBTextEdit4, &QLineEdit::textEdited, this,
            [this](const QString& text) { editField(OperatorTableModel::Remark, text); });
    connect(cxDBComboBox1, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { editField(OperatorTableModel::Sex, text); });
    connect(cxDBDateEdit1, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        editField(OperatorTableModel::Date, date == NoDate ? QDate() : date);
    });
    connect(cxDBTextEdit2, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (model_->pendingRow() >= 0)
            model_->setPendingPassword(text);
    });
    applyButtons();
}

OperatorsDialog::~OperatorsDialog() = default;

void OperatorsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void OperatorsDialog::FormShow() {
    RefreshOperators();
    buttons_.show(state_.isAdministrator);
    applyButtons();
    selectRow(model_->rowCount() > 0 ? 0 : -1);
    showCurrentRow();
}

void OperatorsDialog::RefreshOperators() {
    try {
        model_->reload(data_, {state_.isAdministrator, state_.operatorName});
    } catch (const DbError& e) {
        prompter_.fail(e.message());
    }
}

int OperatorsDialog::currentRow() const {
    const QModelIndex current = DBGrid1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void OperatorsDialog::selectRow(int row) {
    if (row < 0) {
        DBGrid1->setCurrentIndex({});
        return;
    }
    const int column = std::max(0, DBGrid1->currentIndex().column());
    DBGrid1->setCurrentIndex(model_->index(row, column));
}

void OperatorsDialog::applyButtons() {
    cxButton3->setText(buttons_.newCaption);
    cxButton1->setText(buttons_.modifyCaption);
    cxButton3->setEnabled(buttons_.newEnabled);
    cxButton5->setEnabled(buttons_.saveEnabled);
    cxButton1->setEnabled(buttons_.modifyEnabled);
    cxButton2->setEnabled(buttons_.deleteEnabled);
}

void OperatorsDialog::showCurrentRow(bool keepPassword) {
    const int row = currentRow();
    const bool editable = row >= 0 && row == model_->pendingRow();
    filling_ = true;
    const Operators::OperatorRow empty;
    const Operators::OperatorRow& r = row >= 0 ? model_->row(row) : empty;
    cxDBTextEdit1->setText(r.name);
    cxDBComboBox1->setEditText(r.sex);
    cxDBDateEdit1->setDate(r.date.isValid() ? r.date : NoDate);
    cxDBTextEdit3->setText(r.idCard);
    cxDBTextEdit4->setText(r.remark);
    if (!keepPassword)
        cxDBTextEdit2->clear();
    // On a change, an empty password edit keeps the stored password.
    cxDBTextEdit2->setPlaceholderText(editable && !model_->isAdding() ? u"不改则留空"_s : QString());
    for (QLineEdit* edit : {cxDBTextEdit1, cxDBTextEdit2, cxDBTextEdit3, cxDBTextEdit4})
        edit->setReadOnly(!editable);
    cxDBComboBox1->setEnabled(editable);
    cxDBDateEdit1->setEnabled(editable);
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

void OperatorsDialog::cxButton3Click() {
    if (!buttons_.newEnabled)
        return;
    if (buttons_.newCaption == OperatorButtons::NewCaption) {
        const int row = model_->beginAdd();
        if (row < 0)
            return;
        buttons_.pressNew();
        selectRow(row);
    } else {
        model_->cancel();
        buttons_.pressNew();
    }
    applyButtons();
    // The sex list is filled afresh each time, so it never holds a choice twice.
    filling_ = true;
    cxDBComboBox1->clearEditText();
    cxDBComboBox1->clear();
    cxDBComboBox1->addItems({u"男"_s, u"女"_s});
    filling_ = false;
    showCurrentRow();
}

void OperatorsDialog::cxButton5Click() {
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
        prompter_.fail(QString::fromLocal8Bit(e.what()));
        return;
    }
    buttons_.saved();
    applyButtons();
    showCurrentRow();
}

void OperatorsDialog::cxButton1Click() {
    if (!buttons_.modifyEnabled)
        return;
    if (buttons_.modifyCaption == OperatorButtons::ModifyCaption) {
        if (!model_->beginModify(currentRow())) {
            prompter_.warn(u"没有可修改的记录。"_s);
            return;
        }
    } else {
        model_->cancel();
    }
    buttons_.pressModify();
    applyButtons();
    showCurrentRow();
}

void OperatorsDialog::cxButton2Click() {
    if (!buttons_.deleteEnabled)
        return;
    deleteCurrentRow();
}

void OperatorsDialog::deleteCurrentRow() {
    const int row = currentRow();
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
    selectRow(std::min(row, model_->rowCount() - 1));
    showCurrentRow();
}

bool OperatorsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Delete deletes the current row after a question, like the Delete button without one.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            // Only an administrator is asked: anybody else is refused at once.
            if (currentRow() >= 0 && model_->pendingRow() < 0 &&
                (!state_.isAdministrator || prompter_.ask(u"删除当前记录吗？"_s, AppText::PromptCaption)))
                deleteCurrentRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
