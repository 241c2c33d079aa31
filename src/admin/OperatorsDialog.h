#pragma once

#include <QDialog>

#include "admin/OperatorButtons.h"
#include "common/AppState.h"

class Prompter;
class Database;
class OperatorTableModel;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Operator management ("用户管理"): an administrator lists, adds, changes and deletes operators; any other
// operator sees and changes his own row. The edits show the grid's current row; nothing can be typed into
// them until New or Modify has made a row pending. The password edit never shows a stored password: it is
// empty on every row, and what is typed into it is stored as a salted hash.
class OperatorsDialog : public QDialog {
    Q_OBJECT
public:
    OperatorsDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent = nullptr);
    ~OperatorsDialog() override;

    OperatorTableModel* model() const { return model_; }
    const OperatorButtons& buttons() const { return buttons_; }

    QFrame* EditPan = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* cxDBTextEdit1 = nullptr; // 用户名
    QLineEdit* cxDBTextEdit2 = nullptr; // 密码 (a new password only)
    QComboBox* cxDBComboBox1 = nullptr; // 性别
    QDateEdit* cxDBDateEdit1 = nullptr; // 日期
    QLineEdit* cxDBTextEdit3 = nullptr; // 身份证号
    QLineEdit* cxDBTextEdit4 = nullptr; // 备注
    QFrame* Pan = nullptr;
    QPushButton* cxButton3 = nullptr; // New / Cancel
    QPushButton* cxButton5 = nullptr; // Save
    QPushButton* cxButton1 = nullptr; // Modify / Cancel
    QPushButton* cxButton2 = nullptr; // Delete
    QTableView* DBGrid1 = nullptr;

public slots:
    void FormShow();
    // Reads the rows the logged-in operator may see again; drops anything pending.
    void RefreshOperators();
    void cxButton3Click(); // New / Cancel
    void cxButton5Click(); // Save
    void cxButton1Click(); // Modify / Cancel
    void cxButton2Click(); // Delete

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int currentRow() const;
    void selectRow(int row);
    void applyButtons();
    // Fills the edits from the current row; the password edit is emptied unless keepPassword.
    void showCurrentRow(bool keepPassword = false);
    void editField(int column, const QVariant& value);
    void deleteCurrentRow();

    AppState& state_;
    Database& data_;
    Prompter& prompter_;
    OperatorTableModel* model_ = nullptr;
    OperatorButtons buttons_;
    bool filling_ = false;
};
