#pragma once

#include <QMainWindow>

#include "common/AppState.h"

class AboutDialog;
class AuditTrailDialog;
class BackupDialog;
class Database;
class InvoiceDesk;
class InvoiceForm;
class InvoiceLibraryDialog;
class OperatorsDialog;
class Prompter;
class StockDialog;
class QAction;
class QLabel;
class QTextBrowser;
class QToolButton;
class QUrl;

// The main window: tool bar, menu, navigation pane, the invoice form and the status bar. The invoice desk
// runs the invoice commands and print/ the print command; the main window wires them to its buttons, opens
// the other windows and keeps them.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppState& state, Database& data, Prompter& prompter, QWidget* parent = nullptr);
    ~MainWindow() override;

    InvoiceForm* form() { return form_; }
    InvoiceDesk* desk() { return desk_; }

    // Runs the navigation command carried by an address (the text after its first "@").
    void navigate(const QString& address);
    // A menu item by its object name: fileMenu ... helpMenu for the menus, operatorsAction, rentalAction ...
    // for their items (see MainWindowBars.cpp).
    QAction* menuItem(const QString& name) const;
    // True once the main window has initialised itself (on its first showing).
    bool isInitialised() const { return initialised_; }

    // The windows opened from here: each is made on first use and kept for the life of the main window
    // (null until then); the database button makes a new backup window that replaces the kept one.
    OperatorsDialog* operatorsWindow() const { return operatorsWindow_; }
    InvoiceLibraryDialog* libraryWindow() const { return libraryWindow_; }
    BackupDialog* backupWindow() const { return backupWindow_; }
    AboutDialog* aboutWindow() const { return aboutWindow_; }
    AuditTrailDialog* auditTrailWindow() const { return auditTrailWindow_; }
    StockDialog* stockWindow() const { return stockWindow_; }

    // Sets currentKind and starts a new invoice of that kind.
    void switchKind(const QString& kindCode);
    // Shows the kept backup window on page 0 (Access数据库), 1 (SQL数据库) or 2 (数据库压缩).
    void showBackupPage(int page);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void initialise();
    void showTime();
    void showNote();
    void showAbout();
    void showOperators();
    void showLibrary();
    // The audit trail, for administrators; anyone else is told it is not for him.
    void showAuditTrail();
    void showNewBackupWindow();
    void showStock();
    // Save and Modify are available as the entry mode says.
    void followEntryMode(EntryMode mode);
    void buildToolBar();
    void buildMenu();
    void buildStatusBar();

    AppState& state_;
    Database& data_;
    Prompter& prompter_;
    InvoiceForm* form_ = nullptr;
    InvoiceDesk* desk_ = nullptr;
    bool initialised_ = false;
    bool terminating_ = false; // "TaxClose" answered Yes: close without the close question

    // The widgets used after construction, each with its member name as object name.
    QToolButton* saveButton = nullptr;
    QToolButton* modifyButton = nullptr;
    QTextBrowser* navigationBrowser = nullptr;
    QLabel* operatorPanel = nullptr;
    QLabel* clockPanel = nullptr;

    OperatorsDialog* operatorsWindow_ = nullptr;
    InvoiceLibraryDialog* libraryWindow_ = nullptr;
    BackupDialog* backupWindow_ = nullptr;
    AboutDialog* aboutWindow_ = nullptr;
    AuditTrailDialog* auditTrailWindow_ = nullptr;
    StockDialog* stockWindow_ = nullptr;
};
