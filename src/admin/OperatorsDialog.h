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

public slots:
    void addOrCancel();    // 新  增 / 取  消
    void saveOperator();   // 保  存
    void modifyOrCancel(); // 修  改 / 取  消
    void deleteOperator(); // 删  除

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shown: the rows read again, the buttons for the logged-in operator, the first row current.
    void startBrowsing();
    // Reads the rows the logged-in operator may see again; drops anything pending.
    void reloadOperators();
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

    // The edits of the current row.
    QFrame* editPanel = nullptr;
    QLabel* titleLabel = nullptr;
    QLineEdit* nameBox = nullptr;
    QLineEdit* passwordBox = nullptr; // a new password only
    QComboBox* sexBox = nullptr;
    QDateEdit* dateBox = nullptr;
    QLineEdit* idCardBox = nullptr;
    QLineEdit* remarkBox = nullptr;
    // The buttons.
    QFrame* buttonPanel = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* modifyButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QTableView* operatorGrid = nullptr;
};
