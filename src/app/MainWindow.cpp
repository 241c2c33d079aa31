/*
 * Builds the main window in a fixed order: tool bar and menu, then a row with the navigation pane
 * and the invoice form, then the invoice desk over that form, the status bar and a one-second
 * clock. Addresses followed in the pane reach navigate(), which turns their command into a kind
 * switch, a kept window, a backup page or the exit question. The desk reports each entry-mode
 * change, and that sets whether Save and Modify are enabled. The rest of the set-up waits for the
 * first showing and runs from a zero-delay timer. Closing asks first unless the exit command has
 * already asked.
 */
#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "admin/AuditTrailDialog.h"
#include "admin/BackupDialog.h"
#include "admin/OperatorsDialog.h"
#include "admin/StockDialog.h"
#include "app/AboutDialog.h"
#include "app/Navigation.h"
#include "app/NavigationPane.h"
#include "common/Prompter.h"
#include "invoice/InvoiceForm.h"
#include "invoice/ValueTypes.h"
#include "library/InvoiceLibraryDialog.h"
#include "storage/InvoiceDesk.h"

using namespace Qt::StringLiterals;

namespace {
const QString ExitQuestion = u"你是否真的要退出"_s;
} // namespace

MainWindow::MainWindow(AppState& state, Database& data, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), state_(state), data_(data), prompter_(prompter) {
    setWindowTitle(u"地方税务局发票管理系统免费版"_s);
    // The flags include no maximise button; with the fixed size set at the end, the window keeps
    // the size it was built at.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Built in this order, which is also the order of the focus chain.
    buildToolBar();
    buildMenu();

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The pane is kept under two types: as a NavigationPane to connect its beforeNavigate signal,
    // and in navigationBrowser for the browser calls.
    auto* pane = new NavigationPane(central);
    navigationBrowser = pane;
    navigationBrowser->setObjectName(u"navigationBrowser"_s);
    navigationBrowser->setFixedWidth(200);
    // Links are not opened outside the program; beforeNavigate hands each address to navigate()
    // instead.
    navigationBrowser->setOpenExternalLinks(false);
    row->addWidget(navigationBrowser);
    form_ = new InvoiceForm(state_, prompter_, central);
    form_->setObjectName(u"invoiceForm"_s);
    row->addWidget(form_);
    setCentralWidget(central);
    connect(pane, &NavigationPane::beforeNavigate, this,
            [this](const QUrl& address) { navigate(address.toString()); });

    // Made after the form, because the desk takes the form by reference.
    desk_ = new InvoiceDesk(state_, data_, prompter_, *form_, this);
    connect(desk_, &InvoiceDesk::modeChanged, this, &MainWindow::followEntryMode);
    // The keyboard's way through an invoice: the header boxes, the grid (Tab moves from cell to cell there,
    // Ctrl+Tab leaves it), then Save.
    QWidget* previous = nullptr;
    // A name the form does not have is skipped, and the chain goes on from the last box found. If
    // otherBox were missing, customerCodeBox would lead straight to invoiceTable.
    for (const char* name : {"invoiceDateBox", "numberBox", "partyBox", "customerNameBox", "customerCodeBox",
                             "otherBox", "invoiceTable"}) {
        QWidget* next = form_->findChild<QWidget*>(QString::fromLatin1(name));
        if (previous && next)
            setTabOrder(previous, next);
        previous = next ? next : previous;
    }
    setTabOrder(previous, saveButton);

    buildStatusBar();
    auto* clockTimer = new QTimer(this);
    clockTimer->setObjectName(u"clockTimer"_s);
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, &MainWindow::showTime);
    clockTimer->start();
    // Called last, so that the hint covers the bars and the central row.
    setFixedSize(sizeHint());
}

MainWindow::~MainWindow() {
    // The number box loses the focus while the children are destroyed; that is no leaving of the box.
    disconnect(form_, nullptr, desk_, nullptr);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Later showings, such as after a minimise, skip the set-up.
    if (initialised_)
        return;
    initialised_ = true;
    // Once the window stands on screen, so that the find's message comes after it.
    QTimer::singleShot(0, this, &MainWindow::initialise);
}

void MainWindow::initialise() {
    if (state_.appDir.isEmpty())
        state_.appDir = QCoreApplication::applicationDirPath() + u'/';
    // Navigation decides from today's date, in the short format, whether to load the start page.
    if (Navigation::shouldLoadStartPage(QDate::currentDate().toString(ValueTypes::ShortDateFormat)))
        navigationBrowser->setSource(QUrl(AppText::StartPageUrl));
    // Pending events, such as the first paint, are handled before the desk's start-up can show its
    // messages.
    QCoreApplication::processEvents();
    // Replaces the "admin" placeholder that the status bar is built with.
    operatorPanel->setText(state_.operatorName);
    desk_->startUp();
}

void MainWindow::followEntryMode(EntryMode mode) {
    saveButton->setEnabled(maySave(mode));
    modifyButton->setEnabled(mayModify(mode));
}

void MainWindow::showTime() {
    clockPanel->setText(QTime::currentTime().toString(ValueTypes::LongTimeFormat));
}

void MainWindow::showNote() {
    // The text of the area that covers column 10 of row 7 (the rental layout's remarks).
    prompter_.show(form_->grid().text(10, 7), AppText::ApplicationTitle, PromptKind::Plain);
}

void MainWindow::showAbout() {
    // Made on first use with this window as parent, so it lives as long as the main window.
    if (!aboutWindow_)
        aboutWindow_ = new AboutDialog(this);
    aboutWindow_->exec();
}

void MainWindow::showOperators() {
    if (!operatorsWindow_)
        operatorsWindow_ = new OperatorsDialog(state_, data_, prompter_, this);
    operatorsWindow_->exec();
}

void MainWindow::showLibrary() {
    if (!libraryWindow_) {
        libraryWindow_ = new InvoiceLibraryDialog(data_, prompter_, this);
        // Connected only when the window is made, so repeated showings never add a second
        // connection.
        connect(libraryWindow_, &InvoiceLibraryDialog::voidedInvoiceChosen, desk_,
                &InvoiceDesk::showVoidedInvoice);
    }
    libraryWindow_->exec();
}

void MainWindow::showAuditTrail() {
    if (!state_.isAdministrator) {
        prompter_.warn(u"只有管理员可以查看操作日志。"_s);
        return;
    }
    if (!auditTrailWindow_)
        auditTrailWindow_ = new AuditTrailDialog(state_, data_, prompter_, this);
    auditTrailWindow_->exec();
}

void MainWindow::showStock() {
    // Made anew for each showing: it shows the stock as it now is, for the operator now logged in.
    delete stockWindow_;
    stockWindow_ = new StockDialog(data_, prompter_, state_.operatorName, state_.isAdministrator, this);
    stockWindow_->exec();
}

void MainWindow::showNewBackupWindow() {
    // A new window each time, on its design page (compaction); it becomes the kept one, and the one it
    // replaces is freed.
    delete backupWindow_;
    backupWindow_ = new BackupDialog(state_, data_, prompter_, this);
    backupWindow_->exec();
}

void MainWindow::showBackupPage(int page) {
    if (!backupWindow_)
        backupWindow_ = new BackupDialog(state_, data_, prompter_, this);
    using Page = BackupDialog::Page;
    const Page pages[] = {Page::EmbeddedFile, Page::ServerDatabase, Page::Compaction};
    // Index 0, 1 and 2 map to the embedded-file, server-database and compaction pages. Any other
    // index shows the window on whichever page it last had.
    if (page >= 0 && page < 3)
        backupWindow_->showPage(pages[page]);
    backupWindow_->exec();
}

void MainWindow::switchKind(const QString& kindCode) {
    state_.currentKind = kindCode;
    desk_->newInvoice();
}

void MainWindow::navigate(const QString& address) {
    // The command is first extracted from the address and then matched. An address with no
    // recognised command yields None and does nothing.
    const Navigation::Command command =
        Navigation::matchCommand(Navigation::ExtractNavigationCommand(address));
    switch (command.action) {
    case Navigation::Action::None:
        return;
    case Navigation::Action::Close:
        if (prompter_.ask(ExitQuestion, AppText::PromptCaption)) {
            // Set before close() so that closeEvent accepts without asking a second time. quit()
            // then ends the event loop.
            terminating_ = true;
            close();
            QCoreApplication::quit();
        }
        return;
    case Navigation::Action::SwitchKind:
        switchKind(command.kindCode);
        return;
    case Navigation::Action::UserManager:
        showOperators();
        return;
    case Navigation::Action::GenManager:
        showLibrary();
        return;
    case Navigation::Action::DataBackup:
        showBackupPage(0);
        return;
    case Navigation::Action::DataRestore:
        showBackupPage(1);
        return;
    case Navigation::Action::CompactDB:
        showBackupPage(2);
        return;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (terminating_) {
        event->accept();
        return;
    }
    if (!prompter_.ask(ExitQuestion, u"提示"_s)) {
        // Answering No keeps the window open and the program running.
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}
