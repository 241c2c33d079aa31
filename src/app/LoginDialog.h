#pragma once

#include <QDialog>

#include <functional>

#include "common/AppState.h"

class Prompter;
class Database;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window: an operator picks a name and types the password; below, the connection set-up row
// (the connection string, "配置" for our connection dialog, "保 存" to write Config.Ini and restart).
// The window opens the database connection when it is first shown.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent = nullptr);
    ~LoginDialog() override;

    // Start-up: appDir from the executable's directory and the connection string from its Config.Ini.
    // Returns false with error set when the stored value is malformed (start-up then ends).
    static bool ReadConfig(AppState& state, QString& error);
    // Shows the window modally; true once an operator has logged in (operatorName and isAdministrator set,
    // the connection open). whenShown, when given, runs once the window is shown and its connection step
    // is done (start-up measurements use it).
    static bool ExecuteLogin(AppState& state, Database& data, Prompter& prompter,
                             const std::function<void(LoginDialog&)>& whenShown = {});

    // The connection string DataPathEdt stands for: its text, with the real password in place of the mask
    // that hides it.
    QString connectionText() const;
    // Writes connectionText() to Config.Ini; false when the file cannot be written (error says why).
    bool WriteConfig(QString& error);

    // Starts a new instance of the program after a saved configuration (a test replaces it).
    std::function<void()> restartProgram;

    QLabel* Image1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // operator name
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;       // password
    QPushButton* cxButton4 = nullptr; // 登 陆
    QPushButton* cxButton5 = nullptr; // 退 出
    QCheckBox* CheckBox1 = nullptr;   // shows the set-up row
    QLineEdit* DataPathEdt = nullptr; // the connection string in clear
    QPushButton* BitBtn1 = nullptr;   // 配置
    QPushButton* cxButton1 = nullptr; // 保 存

public slots:
    void FormShow(); // the connection step; runs once, when the window is first shown
    void FillOperatorList();
    void cxButton4Click(); // log in
    void cxButton5Click(); // exit
    void CheckBox1Click();
    void BitBtn1Click();   // our connection dialog
    void cxButton1Click(); // save and restart

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppState& state_;
    Database& data_;
    Prompter& prompter_;
    bool shown_ = false;
    QString hiddenPassword_; // the password that DataPathEdt shows as a mask
    void showConnection(const QString& connection);
    std::function<void(LoginDialog&)> whenShown_;
};
