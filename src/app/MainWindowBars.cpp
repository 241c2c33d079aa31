// The main window's tool bar, menu and status bar: what they show and which command each item runs.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <vector>

#include "app/MainWindow.h"
#include "invoice/InvoiceForm.h"
#include "invoice/Kinds.h"
#include "print/PrintCommand.h"
#include "storage/InvoiceDesk.h"

using namespace Qt::StringLiterals;

void MainWindow::buildToolBar() {
    // The title is what the tool bar's context menu lists.
    auto* toolBar = addToolBar(u"ToolBar1"_s);
    toolBar->setObjectName(u"toolBar"_s);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setFixedHeight(49);
    toolBar->setIconSize(QSize(20, 20));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Each button answers a key as well (the README lists them), shown in its tip. Save and Print take the
    // keys the menu shows beside its items of the same name, which do nothing themselves.
    auto button = [&](const QString& name, const QString& caption, QStyle::StandardPixmap glyph,
                      std::function<void()> command, QKeySequence key = {}) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(name);
        b->setText(caption);
        if (!key.isEmpty()) {
            b->setShortcut(key);
            b->setToolTip(caption + u" ("_s + key.toString(QKeySequence::NativeText) + u')');
        }
        b->setIcon(style()->standardIcon(glyph));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedHeight(40);
        b->setMinimumWidth(44);
        toolBar->addWidget(b);
        if (command)
            connect(b, &QToolButton::clicked, this, std::move(command));
        return b;
    };
    // The invoice commands reach the desk, made after the tool bar, when they run.
    button(
        u"operatorsButton"_s, u"用户"_s, QStyle::SP_DirHomeIcon, [this] { showOperators(); }, Qt::Key_F11);
    button(u"signInButton"_s, u"签到"_s, QStyle::SP_DialogApplyButton, {}); // no command of its own
    toolBar->addSeparator();
    button(
        u"libraryButton"_s, u"发票库"_s, QStyle::SP_DirOpenIcon, [this] { showLibrary(); }, Qt::Key_F8);
    toolBar->addSeparator();
    button(
        u"newButton"_s, u"新建"_s, QStyle::SP_FileIcon, [this] { desk_->newInvoice(); }, Qt::Key_F3);
    saveButton = button(
        u"saveButton"_s, u"保存"_s, QStyle::SP_DialogSaveButton, [this] { desk_->saveInvoice(); },
        QKeySequence(Qt::CTRL | Qt::Key_S));
    // Tab reaches Save after the grid.
    saveButton->setFocusPolicy(Qt::TabFocus);
    modifyButton = button(
        u"modifyButton"_s, u"修改"_s, QStyle::SP_FileDialogContentsView, [this] { desk_->modifyInvoice(); },
        Qt::Key_F6);
    button(
        u"printButton"_s, u"打印"_s, QStyle::SP_ComputerIcon,
        [this] {
            printInvoice(*form_, prompter_, this, state_.appDir, state_.entryMode == EntryMode::Voided);
        },
        QKeySequence(Qt::CTRL | Qt::Key_P));
    toolBar->addSeparator();
    button(
        u"databaseButton"_s, u"数据库"_s, QStyle::SP_DriveHDIcon, [this] { showNewBackupWindow(); },
        Qt::Key_F9);
    toolBar->addSeparator();
    button(
        u"helpButton"_s, u"说明"_s, QStyle::SP_MessageBoxInformation, [this] { showNote(); }, Qt::Key_F1);
    button(u"aboutButton"_s, u"关于"_s, QStyle::SP_FileDialogInfoView, [this] { showAbout(); });
    toolBar->addSeparator();
    button(u"exitButton"_s, u"退出"_s, QStyle::SP_DialogCloseButton, [this] { close(); });
    followEntryMode(state_.entryMode);
}

void MainWindow::buildMenu() {
    struct Item {
        const char* name; // null for a separator
        QString caption;
        bool enabled;
        QKeySequence shortcut;
        std::function<void()> run; // empty: a disabled item of the design, which does nothing
    };
    struct Menu {
        const char* name;
        QString caption;
        std::vector<Item> items;
    };
    const Item separator{nullptr, {}, true, {}, {}};
    auto operators = [this] { showOperators(); };
    auto about = [this] { showAbout(); };
    // The kind items take their captions and codes from the kinds table.
    auto kind = [this](const char* name, InvoiceKind id) {
        const Kind& k = kindOf(id);
        return Item{name, k.name, true, {}, [this, code = k.code] { switchKind(code); }};
    };
    const QKeySequence ctrlN(Qt::CTRL | Qt::Key_N), ctrlS(Qt::CTRL | Qt::Key_S), ctrlP(Qt::CTRL | Qt::Key_P);
    const std::vector<Menu> menus{
        {"fileMenu",
         u"【文件】&F"_s,
         {{"operatorsAction", u"用户管理"_s, true, ctrlN, operators},
          separator,
          {"newInvoiceAction", u"新建发票"_s, false, ctrlN, {}},
          {"saveInvoiceAction", u"保存发票"_s, false, ctrlS, {}},
          {"modifyInvoiceAction", u"修改发票"_s, false, {}, {}},
          separator,
          {"printInvoiceAction", u"打印发票"_s, false, ctrlP, {}},
          separator,
          {"exitAction", u"退出软件(&X)"_s, true, {}, [this] { close(); }}}},
        {"invoiceMenu",
         u"【发票】&T"_s,
         {kind("rentalAction", InvoiceKind::Rental), separator,
          kind("constructionAction", InvoiceKind::Construction), separator,
          kind("realEstateTransferAction", InvoiceKind::RealEstateTransfer), separator,
          kind("serviceTradeAction", InvoiceKind::ServiceTrade), separator,
          kind("intangibleAssetsAction", InvoiceKind::IntangibleAssets)}},
        {"systemMenu",
         u"【系统】&S"_s,
         {{"changePasswordAction", u"修改操作员密码"_s, true, {}, operators},
          separator,
          {"userInfoAction", u"用户信息(&A)"_s, false, {}, {}},
          {"operatorInfoAction", u"操作员信息(&U)"_s, false, {}, {}},
          separator,
          {"settingsAction", u"系统设置(&O)"_s, false, {}, {}},
          separator,
          {"systemLogAction", u"系统日志(&R)"_s, true, {}, [this] { showAuditTrail(); }},
          separator,
          {"stockAction", u"发票号段(&K)"_s, true, QKeySequence(Qt::Key_F12), [this] { showStock(); }}}},
        {"windowMenu",
         u"【窗口】&W"_s,
         {{"toolBarAction", u"工具栏(&T)"_s, false, {}, {}},
          {"statusBarAction", u"状态栏(&S)"_s, false, {}, {}},
          separator,
          {"cascadeAction", u"层叠(&C)"_s, false, {}, {}},
          {"tileHorizontallyAction", u"横向平铺(&H)"_s, false, {}, {}},
          {"tileVerticallyAction", u"纵向平铺(&V)"_s, false, {}, {}},
          {"arrangeIconsAction", u"排列图标(&A)"_s, false, {}, {}}}},
        // There is no help file; the program's information is the About window.
        {"helpMenu",
         u"【帮助】&H"_s,
         {{"softwareInfoAction", u"软件信息(&P)"_s, true, {}, about},
          {"aboutAction", u"关于软件(&A)"_s, true, {}, about}}},
    };
    // A shortcut belongs to the first item in menu order that carries it and does something; another item
    // shows the keys but does not answer them (so Ctrl+N opens operator management, never a new invoice).
    QList<QKeySequence> taken;
    for (const Menu& m : menus) {
        QMenu* menu = menuBar()->addMenu(m.caption);
        menu->menuAction()->setObjectName(QString::fromLatin1(m.name));
        for (const Item& item : m.items) {
            if (!item.name) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.caption);
            action->setObjectName(QString::fromLatin1(item.name));
            action->setEnabled(item.enabled);
            if (!item.shortcut.isEmpty()) {
                // An item that does nothing only shows its keys: they belong to the tool button of the same
                // command (Ctrl+S saves, Ctrl+P prints).
                if (taken.contains(item.shortcut) || !item.run) {
                    action->setText(item.caption + u'\t' + item.shortcut.toString(QKeySequence::NativeText));
                } else {
                    taken << item.shortcut;
                    action->setShortcut(item.shortcut);
                    action->setShortcutContext(Qt::WindowShortcut);
                }
            }
            if (item.run)
                connect(action, &QAction::triggered, this, item.run);
        }
    }
}

QAction* MainWindow::menuItem(const QString& name) const {
    return findChild<QAction*>(name);
}

void MainWindow::buildStatusBar() {
    auto* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(20);
    auto panel = [bar](const QString& name, int width, const QString& text, int stretch = 0) {
        auto* label = new QLabel(text, bar);
        label->setObjectName(name);
        label->setMinimumWidth(width);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addWidget(label, stretch);
        return label;
    };
    panel(u"welcomePanel"_s, 110, u"欢迎使用启明软件"_s);
    panel(u"makerPanel"_s, 400, u"启明科技制作  技术支持：请与本地税务局信息中心联系"_s);
    panel(u"operatorCaptionPanel"_s, 50, u"操作员:"_s);
    operatorPanel = panel(u"operatorPanel"_s, 50, u"admin"_s); // the operator's name once initialised
    panel(u"timeCaptionPanel"_s, 50, u"时间"_s)->setAlignment(Qt::AlignCenter);
    clockPanel = panel(u"clockPanel"_s, 50, QString(), 1); // the time of day from the clock's first tick
}
