#include "app/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/AboutDialog.h"
#include "app/Navigation.h"
#include "app/NavigationPane.h"
#include "common/Prompter.h"
#include "invoice/InvoiceForm.h"
#include "invoice/Kinds.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace {
const QString ExitQuestion = u"你是否真的要退出"_s;
} // namespace

MainWindow::MainWindow(AppState& state, Database& data, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), state_(state), data_(data), prompter_(prompter) {
    setWindowTitle(u"地方税务局发票管理系统免费版"_s);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildToolBar();
    buildMenu();

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* pane = new NavigationPane(central);
    navigationBrowser = pane;
    navigationBrowser->setFixedWidth(200);
    navigationBrowser->setOpenExternalLinks(false);
    row->addWidget(navigationBrowser);
    form_ = new InvoiceForm(state_, prompter_, central);
    row->addWidget(form_);
    setCentralWidget(central);
    connect(pane, &NavigationPane::beforeNavigate, this, &MainWindow::MainBrowerBeforeNavigate2);
    connect(form_->cxButton5, &QAbstractButton::clicked, this, &MainWindow::cxButton5Click);
    connect(form_, &InvoiceForm::numberBoxLeft, this, &MainWindow::AdvEdit3Exit);

    buildStatusBar();
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1Timer);
    Timer1->start();
    setFixedSize(sizeHint());
}

MainWindow::~MainWindow() {
    // The number box loses the focus while the children are destroyed; that is no leaving of the box.
    disconnect(form_, nullptr, this, nullptr);
}

void MainWindow::buildToolBar() {
    auto* toolBar = addToolBar(u"ToolBar1"_s);
    toolBar->setObjectName(u"ToolBar1"_s);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setFixedHeight(49);
    toolBar->setIconSize(QSize(20, 20));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto button = [&](const QString& name, const QString& caption, QStyle::StandardPixmap glyph) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(style()->standardIcon(glyph));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedHeight(40);
        b->setMinimumWidth(44);
        toolBar->addWidget(b);
        return b;
    };
    SpeedButton10 = button(u"SpeedButton10"_s, u"用户"_s, QStyle::SP_DirHomeIcon);
    SpeedButton2 = button(u"SpeedButton2"_s, u"签到"_s, QStyle::SP_DialogApplyButton);
    toolBar->addSeparator();
    SpeedButton1 = button(u"SpeedButton1"_s, u"发票库"_s, QStyle::SP_DirOpenIcon);
    toolBar->addSeparator();
    SpeedButton4 = button(u"SpeedButton4"_s, u"新建"_s, QStyle::SP_FileIcon);
    SpeedButton15 = button(u"SpeedButton15"_s, u"保存"_s, QStyle::SP_DialogSaveButton);
    SpeedButton20 = button(u"SpeedButton20"_s, u"修改"_s, QStyle::SP_FileDialogContentsView);
    SpeedButton6 = button(u"SpeedButton6"_s, u"打印"_s, QStyle::SP_ComputerIcon);
    toolBar->addSeparator();
    SpeedButton3 = button(u"SpeedButton3"_s, u"数据库"_s, QStyle::SP_DriveHDIcon);
    toolBar->addSeparator();
    SpeedButton19 = button(u"SpeedButton19"_s, u"说明"_s, QStyle::SP_MessageBoxInformation);
    SpeedButton12 = button(u"SpeedButton12"_s, u"关于"_s, QStyle::SP_FileDialogInfoView);
    toolBar->addSeparator();
    SpeedButton11 = button(u"SpeedButton11"_s, u"退出"_s, QStyle::SP_DialogCloseButton);
    SpeedButton20->setEnabled(false); // until a stored invoice is on screen

    connect(SpeedButton10, &QToolButton::clicked, this, &MainWindow::SpeedButton10Click);
    // SpeedButton2 (签到) has no action.
    connect(SpeedButton1, &QToolButton::clicked, this, &MainWindow::SpeedButton1Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &MainWindow::SpeedButton4Click);
    connect(SpeedButton15, &QToolButton::clicked, this, &MainWindow::SpeedButton15Click);
    connect(SpeedButton20, &QToolButton::clicked, this, &MainWindow::SpeedButton20Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &MainWindow::SpeedButton6Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &MainWindow::SpeedButton3Click);
    connect(SpeedButton19, &QToolButton::clicked, this, &MainWindow::SpeedButton19Click);
    connect(SpeedButton12, &QToolButton::clicked, this, &MainWindow::SpeedButton12Click);
    connect(SpeedButton11, &QToolButton::clicked, this, &QWidget::close);
}

void MainWindow::buildMenu() {
    struct Item {
        const char* name;
        QString caption; // "-" for a separator
        bool enabled;
        QKeySequence shortcut;
        std::function<void()> run; // empty: the item does nothing
    };
    struct Menu {
        const char* name;
        QString caption;
        std::vector<Item> items;
    };
    auto adminMan = [this] { SpeedButton10Click(); };
    // The kind items take their captions and codes from the kinds table, in its order.
    auto kind = [this](const char* name, InvoiceKind id) {
        const Kind& k = kindOf(id);
        return Item{name, k.name, true, {}, [this, code = k.code] { SwitchKind(code); }};
    };
    const QKeySequence ctrlN(Qt::CTRL | Qt::Key_N), ctrlS(Qt::CTRL | Qt::Key_S), ctrlP(Qt::CTRL | Qt::Key_P);
    const std::vector<Menu> menus{
        {"F1",
         u"【文件】&F"_s,
         {{"N1", u"用户管理"_s, true, ctrlN, adminMan},
          {"N2", u"-"_s, true, {}, {}},
          {"N4", u"新建发票"_s, false, ctrlN, {}},
          {"N5", u"保存发票"_s, false, ctrlS, {}},
          {"N6", u"修改发票"_s, false, {}, {}},
          {"N7", u"-"_s, true, {}, {}},
          {"N8", u"打印发票"_s, false, ctrlP, {}},
          {"N9", u"-"_s, true, {}, {}},
          {"N10", u"退出软件(&X)"_s, true, {}, [this] { close(); }}}},
        {"T1",
         u"【发票】&T"_s,
         {kind("N11", InvoiceKind::Rental),
          {"N34", u"-"_s, true, {}, {}},
          kind("N12", InvoiceKind::Construction),
          {"N35", u"-"_s, true, {}, {}},
          kind("N13", InvoiceKind::RealEstateTransfer),
          {"N36", u"-"_s, true, {}, {}},
          kind("N14", InvoiceKind::ServiceTrade),
          {"N37", u"-"_s, true, {}, {}},
          kind("N3", InvoiceKind::IntangibleAssets)}},
        {"S1",
         u"【系统】&S"_s,
         {{"N15", u"修改操作员密码"_s, true, {}, adminMan},
          {"N16", u"-"_s, true, {}, {}},
          {"N17", u"用户信息(&A)"_s, false, {}, {}},
          {"N18", u"操作员信息(&U)"_s, false, {}, {}},
          {"N19", u"-"_s, true, {}, {}},
          {"N20", u"系统设置(&O)"_s, false, {}, {}},
          {"N22", u"-"_s, true, {}, {}},
          {"N21", u"系统日志(&R)"_s, false, {}, {}}}},
        {"W1",
         u"【窗口】&W"_s,
         {{"N23", u"工具栏(&T)"_s, false, {}, {}},
          {"N24", u"状态栏(&S)"_s, false, {}, {}},
          {"N25", u"-"_s, true, {}, {}},
          {"N26", u"层叠(&C)"_s, false, {}, {}},
          {"N27", u"横向平铺(&H)"_s, false, {}, {}},
          {"N28", u"纵向平铺(&V)"_s, false, {}, {}},
          {"N29", u"排列图标(&A)"_s, false, {}, {}}}},
        {"H1",
         u"【帮助】&H"_s,
         {{"N30", u"帮助文件(&H)"_s, true, {}, {}},
          {"N31", u"-"_s, true, {}, {}},
          {"N33", u"软件信息(&P)"_s, true, {}, {}},
          {"N32", u"关于软件(&A)"_s, true, {}, [this] { ShowAbout(); }}}},
    };
    // A shortcut belongs to the first item in menu order that carries it; a later item shows the keys but
    // does not answer them (so Ctrl+N opens operator management, never a new invoice).
    QList<QKeySequence> taken;
    for (const Menu& m : menus) {
        QMenu* menu = menuBar()->addMenu(m.caption);
        menu->menuAction()->setObjectName(QString::fromLatin1(m.name));
        for (const Item& item : m.items) {
            QAction* action = item.caption == u"-"_s ? menu->addSeparator() : menu->addAction(item.caption);
            action->setObjectName(QString::fromLatin1(item.name));
            action->setEnabled(item.enabled);
            if (!item.shortcut.isEmpty()) {
                if (taken.contains(item.shortcut)) {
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

void MainWindow::buildStatusBar() {
    auto* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(20);
    const int widths[6] = {110, 400, 50, 50, 50, 50};
    const QString texts[6] = {u"欢迎使用启明软件"_s,
                              u"启明科技制作  技术支持：请与本地税务局信息中心联系"_s,
                              u"操作员:"_s,
                              u"admin"_s,
                              u"时间"_s,
                              QString()};
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(texts[i], bar);
        panel->setObjectName(u"StatusPanel%1"_s.arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i == 4)
            panel->setAlignment(Qt::AlignCenter);
        bar->addWidget(panel, i == 5 ? 1 : 0);
        statusPanels[i] = panel;
    }
}

QAction* MainWindow::menuItem(const QString& name) const {
    return findChild<QAction*>(name);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (initialised_)
        return;
    initialised_ = true;
    // Once the window stands on screen, so that the find's message comes after it.
    QTimer::singleShot(0, this, &MainWindow::InitialiseMainWindow);
}

void MainWindow::InitialiseMainWindow() {
    state_.entryMode = EntryMode::NewInvoice;
    if (state_.appDir.isEmpty())
        state_.appDir = QCoreApplication::applicationDirPath() + u'/';
    if (Navigation::shouldLoadStartPage(QDate::currentDate().toString(ValueTypes::ShortDateFormat)))
        navigationBrowser->setSource(QUrl(AppText::StartPageUrl));
    QCoreApplication::processEvents();
    state_.currentKind = u"FP01"_s;
    state_.startTime = QDateTime::currentDateTime();
    form_->cxDateEdit1->setDateTime(state_.startTime);
    SpeedButton4->setEnabled(true);
    SpeedButton6->setEnabled(true);
    SpeedButton15->setEnabled(true);
    statusPanels[3]->setText(state_.operatorName);
    LayoutCurrentKind();
    // Column 5, row 5 is the current cell (set once the layout has made the rows).
    if (form_->invoiceTable->model())
        form_->invoiceTable->setCurrentIndex(form_->invoiceTable->model()->index(5, 5));
    form_->AdvEdit1->setText(u"100000001"_s);
    cxButton5Click();
}

void MainWindow::Timer1Timer() {
    statusPanels[5]->setText(QTime::currentTime().toString(ValueTypes::LongTimeFormat));
}

void MainWindow::SpeedButton19Click() {
    prompter_.show(form_->grid().text(10, 7), AppText::ApplicationTitle, PromptKind::Plain);
}

void MainWindow::SpeedButton12Click() {
    // A new About window each time, owned by this window; it becomes the shared one.
    delete About;
    About = new AboutDialog(this);
    About->exec();
}

void MainWindow::ShowAbout() {
    if (!About)
        About = new AboutDialog(this);
    About->exec();
}

void MainWindow::SwitchKind(const QString& kindCode) {
    state_.currentKind = kindCode;
    SpeedButton4Click();
}

void MainWindow::MainBrowerBeforeNavigate2(const QUrl& address) {
    navigate(address.toString());
}

void MainWindow::navigate(const QString& address) {
    const Navigation::Command command =
        Navigation::matchCommand(Navigation::ExtractNavigationCommand(address));
    switch (command.action) {
    case Navigation::Action::None:
        return;
    case Navigation::Action::Close:
        if (prompter_.ask(ExitQuestion, AppText::PromptCaption)) {
            terminating_ = true;
            close();
            QCoreApplication::quit();
        }
        return;
    case Navigation::Action::SwitchKind:
        SwitchKind(command.kindCode);
        return;
    case Navigation::Action::UserManager:
        SpeedButton10Click();
        return;
    case Navigation::Action::GenManager:
        SpeedButton1Click();
        return;
    case Navigation::Action::DataBackup:
        ShowBackupPage(0);
        return;
    case Navigation::Action::DataRestore:
        ShowBackupPage(1);
        return;
    case Navigation::Action::CompactDB:
        ShowBackupPage(2);
        return;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (terminating_) {
        event->accept();
        return;
    }
    if (!prompter_.ask(ExitQuestion, u"提示"_s)) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}
