#pragma once

#include <QDialog>
#include <QSize>

#include <functional>

#include "app/LoginWatch.h"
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
// The window opens the database connection once it first stands drawn on screen.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent = nullptr);
    ~LoginDialog() override;

    // Start-up: AppDir from the executable's directory and the connection string from its Config.Ini.
    // Returns false with error set when the stored value is malformed (start-up then ends).
    static bool readConfig(AppState& state, QString& error);
    // Shows the window modally; true once an operator has logged in (OperatorName and IsAdministrator set,
    // the connection open). watch: what a start-up measurement watches.
    static bool run(AppState& state, Database& data, Prompter& prompter, const LoginWatch& watch = {});

    // The face and size of the window's texts.
    static QFont windowFont();
    // The window's caption, which its banner picture also shows.
    static QString title();
    // The banner picture at the top of the window (resources/login/, drawn by tools/banner).
    static constexpr QSize BannerSize{297, 81};

    // Whether the connection step that follows the first paint is done.
    bool isReady() const { return ready_; }

    // The connection string the set-up row stands for: its text, with the real password in place of the
    // mask that hides it.
    QString connectionText() const;

    // Starts a new instance of the program after a saved configuration (a test replaces it).
    std::function<void()> restartProgram;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void logIn();
    void toggleSetupRow();
    void editConnection(); // our connection dialog
    void saveConnectionAndRestart();

private:
    void connectToDatabase(); // runs once, after the window's first paint
    void fillOperatorList();
    void showConnection(const QString& connection);
    // Writes connectionText() to Config.Ini; false when the file cannot be written (error says why).
    bool writeConfig(QString& error);

    AppState& state_;
    Database& data_;
    Prompter& prompter_;
    bool connectionStepQueued_ = false;
    bool ready_ = false;
    QString hiddenPassword_; // the password that the set-up row shows as a mask
    LoginWatch watch_;

    QLabel* banner = nullptr;
    QGroupBox* operatorGroup = nullptr;
    QLabel* operatorLabel = nullptr;
    QComboBox* operatorBox = nullptr;
    QLabel* passwordLabel = nullptr;
    QLineEdit* passwordBox = nullptr;
    QPushButton* logInButton = nullptr; // 登 陆
    QPushButton* exitButton = nullptr;  // 退 出
    QCheckBox* setupBox = nullptr;      // shows the set-up row
    // The set-up row.
    QLineEdit* connectionBox = nullptr;          // the connection string, its password masked
    QPushButton* configureButton = nullptr;      // 配置
    QPushButton* saveConnectionButton = nullptr; // 保 存
};
