#pragma once

#include <QMainWindow>

#include "common/AppState.h"

class Prompter;
class Database;
class InvoiceForm;
class QAction;
class QLabel;
class QTimer;
class QToolButton;
class QTextBrowser;
class QUrl;
class AboutDialog;
class OperatorsDialog;
class BackupDialog;
class InvoiceLibraryDialog;

// The main window: tool bar, menu, navigation pane, the invoice form and the status bar. Its handlers switch
// the invoice kind and hand the work to the areas that do it. Each area defines its own handlers in a file
// of its own (src/<area>/MainWindow<Area>.cpp), so this class is the one meeting point.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppState& state, Database& data, Prompter& prompter, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppState& state() { return state_; }
    Database& data() { return data_; }
    Prompter& prompter() { return prompter_; }
    InvoiceForm* form() { return form_; }

    // Runs the navigation command carried by an address (the text after its first "@").
    void navigate(const QString& address);
    // A menu item by its name (N1 .. N37, F1, T1, S1, W1, H1 for the menus' own actions).
    QAction* menuItem(const QString& name) const;
    // True once InitialiseMainWindow has run (on the first showing).
    bool isInitialised() const { return initialised_; }

    // Tool-bar buttons, left to right.
    QToolButton* SpeedButton10 = nullptr; // 用户
    QToolButton* SpeedButton2 = nullptr;  // 签到
    QToolButton* SpeedButton1 = nullptr;  // 发票库
    QToolButton* SpeedButton4 = nullptr;  // 新建
    QToolButton* SpeedButton15 = nullptr; // 保存
    QToolButton* SpeedButton20 = nullptr; // 修改
    QToolButton* SpeedButton6 = nullptr;  // 打印
    QToolButton* SpeedButton3 = nullptr;  // 数据库
    QToolButton* SpeedButton19 = nullptr; // 说明
    QToolButton* SpeedButton12 = nullptr; // 关于
    QToolButton* SpeedButton11 = nullptr; // 退出
    QTextBrowser* navigationBrowser = nullptr;
    QLabel* statusPanels[6] = {};
    QTimer* Timer1 = nullptr;

    // The windows opened from here, created once on first use and kept for the life of the main window.
    OperatorsDialog* AdminMan = nullptr;
    InvoiceLibraryDialog* GenLibrary = nullptr;
    BackupDialog* Backup = nullptr;
    AboutDialog* About = nullptr;

public slots:
    // Application core (src/app).
    void InitialiseMainWindow();
    void Timer1Timer();
    void SpeedButton19Click(); // 说明
    void SpeedButton12Click(); // 关于
    void SwitchKind(const QString& kindCode);
    void MainBrowerBeforeNavigate2(const QUrl& address);
    void ShowAbout(); // the shared About window, created on first use

    // Invoice entry (src/app/MainWindowEntry.cpp).
    void SpeedButton4Click(); // New
    // Runs the layout routine of currentKind alone (start-up).
    void LayoutCurrentKind();

    // Invoice storage (src/app/MainWindowStorage.cpp).
    void SpeedButton15Click(); // Save
    void SpeedButton20Click(); // Modify
    void cxButton5Click();     // Find the invoice numbered in AdvEdit1
    void AdvEdit3Exit();       // duplicate check on leaving the number box

    // Printing (src/app/MainWindowPrint.cpp).
    void SpeedButton6Click(); // Print

    // Library (src/app/MainWindowLibrary.cpp).
    void SpeedButton1Click(); // show the invoice library

    // Administration (src/app/MainWindowAdmin.cpp).
    void SpeedButton10Click(); // show operator management
    void SpeedButton3Click();  // a new backup window on its design page
    // Shows the shared backup window on page 0 (Access数据库), 1 (SQL数据库) or 2 (数据库压缩).
    void ShowBackupPage(int page);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    AppState& state_;
    Database& data_;
    Prompter& prompter_;
    InvoiceForm* form_ = nullptr;
    bool initialised_ = false;
    bool terminating_ = false; // "TaxClose" answered Yes: close without the close question
    void buildToolBar();
    void buildMenu();
    void buildStatusBar();
};
