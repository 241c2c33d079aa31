// The main window shell: navigation commands and the start page, tool bar, menu and its shortcuts, status
// bar, start-up initialisation and the two exit questions.
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <QCalendarWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "admin/BackupDialog.h"
#include "admin/StockDialog.h"
#include "app/AboutDialog.h"
#include "app/MainWindow.h"
#include "app/Navigation.h"
#include "app/NavigationPane.h"
#include "app/QtPrompter.h"
#include "data/Database.h"
#include "invoice/InvoiceForm.h"
#include "library/InvoiceLibraryDialog.h"
#include "storage/InvoiceDesk.h"
#include "support/RecordingPrompter.h"
#include "support/TestDb.h"
#include "support/Widgets.h"

using namespace Qt::StringLiterals;
using Navigation::Action;
using TestUi::child;

// QTest::addColumn and QFETCH need their column types known to the meta-type system, so both enums
// are declared as meta-types here.
Q_DECLARE_METATYPE(Navigation::Action)
Q_DECLARE_METATYPE(PromptKind)

namespace {

// Closes the modal windows that the handlers of other areas may open, while context lives.
QTimer* closeModals(QObject* context) {
    // The timer is a child of context, so it is deleted with it and its slot stops firing then.
    // Every 30 ms it rejects whatever QDialog is the active modal widget. A modal widget that is
    // not a QDialog is left open.
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    timer->start(30);
    return timer;
}

// A fresh SQLite database in a temporary directory, the application state pointing at it, and a
// main window built on that state, that database and the recording prompter. Members are destroyed
// in reverse order, so the window goes before the prompter, database and state it was given, and
// the directory goes last.
struct MainFixture {
    QTemporaryDir dir;
    AppState state;
    Database data;
    RecordingPrompter prompter;
    std::unique_ptr<MainWindow> main;
    // Parented to the main window by closeModals, so the window deletes it. It stays null until
    // make() succeeds.
    QTimer* closer = nullptr; // closes the modal windows the handlers open

    // On failure it warns with the error text and returns false, and the window is not built.
    // appDir gets a trailing '/', while the connection string comes from TestDb::fresh unchanged.
    bool make() {
        QString error;
        const QString connection = TestDb::fresh(u"sqlite"_s, dir.path(), error);
        if (connection.isEmpty() || !data.open(connection, dir.path(), error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        state.appDir = dir.path() + u'/';
        state.connectionString = connection;
        state.operatorName = u"张三"_s;
        main = std::make_unique<MainWindow>(state, data, prompter);
        closer = closeModals(main.get());
        return true;
    }
    // qWaitFor gives up after its default timeout and returns false. The caller's QVERIFY then
    // fails instead of hanging. The window is activated so that later key clicks reach it.
    bool showAndInitialise() {
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            return false;
        main->activateWindow();
        // Initialising ends with the look-up of invoice 100000001, which an empty database does not hold.
        return QTest::qWaitFor([&] { return main->isInitialised() && !prompter.prompts.isEmpty(); });
    }
};

} // namespace

// Each slot runs as its own test case. Every window test builds a fresh MainFixture, so no window,
// database or recorded prompt carries over from one test to the next.
class TestApp : public QObject {
    Q_OBJECT
private slots:
    // The command is the text after the first '@'. It is empty when there is no '@' or nothing
    // follows it. For "a@b@TaxClose" the split comes at the first '@', which leaves "b@TaxClose".
    void extractCommand_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("command");
        QTest::newRow("no @") << u"qrc:/start/start.html"_s << QString();
        QTest::newRow("@ at the end") << u"http://host/page@"_s << QString();
        QTest::newRow("word") << u"qrc:/start/start.html#@TaxClose"_s << u"TaxClose"_s;
        QTest::newRow("first @ wins") << u"a@b@TaxClose"_s << u"b@TaxClose"_s;
        QTest::newRow("only @") << u"@"_s << QString();
    }
    void extractCommand() {
        QFETCH(QString, address);
        QFETCH(QString, command);
        QCOMPARE(Navigation::ExtractNavigationCommand(address), command);
    }

    // The match is on the whole word, ignoring ASCII case only. The kind rows name the five kind
    // codes FP01 to FP05. "x@TaxClose" is passed in whole, because matchCommand does no extraction
    // of its own.
    void matchCommand_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("kind");
        QTest::newRow("TaxClose") << u"TaxClose"_s << Action::Close << QString();
        QTest::newRow("lower case") << u"taxclose"_s << Action::Close << QString();
        QTest::newRow("upper case") << u"TAXCLOSE"_s << Action::Close << QString();
        QTest::newRow("rental") << u"TaxZlyfp"_s << Action::SwitchKind << u"FP01"_s;
        QTest::newRow("construction") << u"taxjzyfp"_s << Action::SwitchKind << u"FP02"_s;
        QTest::newRow("real estate") << u"TaxGdzc"_s << Action::SwitchKind << u"FP03"_s;
        QTest::newRow("service") << u"TAXFWHY"_s << Action::SwitchKind << u"FP04"_s;
        QTest::newRow("intangible") << u"TaxWxzc"_s << Action::SwitchKind << u"FP05"_s;
        QTest::newRow("operators") << u"UserManager"_s << Action::UserManager << QString();
        QTest::newRow("library") << u"genmanager"_s << Action::GenManager << QString();
        QTest::newRow("compact") << u"CompactDB"_s << Action::CompactDB << QString();
        QTest::newRow("backup") << u"DataBackup"_s << Action::DataBackup << QString();
        QTest::newRow("restore") << u"DataRestore"_s << Action::DataRestore << QString();
        QTest::newRow("empty") << QString() << Action::None << QString();
        QTest::newRow("unknown") << u"TaxOpen"_s << Action::None << QString();
        QTest::newRow("second @ in front") << u"x@TaxClose"_s << Action::None << QString();
        QTest::newRow("trailing blank") << u"TaxClose "_s << Action::None << QString();
        // Only ASCII letters change case: the long s is no s although Unicode upper-cases it to S.
        QTest::newRow("non-ASCII case") << u"taxcloſe"_s << Action::None << QString();
        // Every ASCII 'a' in "UserManager" becomes the full-width letter ａ, so two characters
        // differ from the command word.
        QTest::newRow("non-ASCII case 2")
            << u"UserManager"_s.replace(u'a', u'ａ') << Action::None << QString();
    }
    void matchCommand() {
        QFETCH(QString, command);
        QFETCH(Action, action);
        QFETCH(QString, kind);
        const Navigation::Command found = Navigation::matchCommand(command);
        QCOMPARE(found.action, action);
        QCOMPARE(found.kindCode, kind);
    }

    // The shipped start page carries every command word after an "@".
    void startPageLinks() {
        // The page is read from the Qt resource system. An href with no '@' yields an empty
        // command, which maps to None and fails the check, so every link on the page must carry a
        // command.
        QFile page(u":/start/start.html"_s);
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(QUrl(AppText::StartPageUrl).path(), u"/start/start.html"_s);
        const QString html = QString::fromUtf8(page.readAll());
        QStringList carried;
        const QRegularExpression href(u"href=\"([^\"]*)\""_s);
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString command = Navigation::ExtractNavigationCommand(it.next().captured(1));
            QVERIFY2(Navigation::matchCommand(command).action != Action::None, qPrintable(command));
            carried << command;
        }
        // Both lists are sorted and then compared, so the page must carry each of the 11 words
        // exactly once, spelt with the same case as commandWords.
        QStringList words = Navigation::commandWords();
        QCOMPARE(words.size(), 11);
        words.sort();
        carried.sort();
        QCOMPARE(carried, words);
    }

    // The expected results follow text order against "2009-11-25", not date order. "3/1/2001"
    // loads because '3' sorts after '2', and "12/31/2030" does not because '1' sorts before it. A
    // longer text that begins with the cut-off date counts as later.
    void startPageDate_data() {
        QTest::addColumn<QString>("today");
        QTest::addColumn<bool>("load");
        QTest::newRow("the day itself") << u"2009-11-25"_s << false;
        QTest::newRow("the day after") << u"2009-11-26"_s << true;
        QTest::newRow("earlier") << u"2009-01-31"_s << false;
        QTest::newRow("a later year") << u"2026-12-13"_s << true;
        QTest::newRow("longer text beginning with it") << u"2009-11-25 "_s << true;
        QTest::newRow("shorter prefix") << u"2009-11-2"_s << false;
        QTest::newRow("begins with 3") << u"3/1/2001"_s << true;
        QTest::newRow("begins with 1") << u"12/31/2030"_s << false;
    }
    void startPageDate() {
        QFETCH(QString, today);
        QFETCH(bool, load);
        QCOMPARE(Navigation::shouldLoadStartPage(today), load);
    }

    // Separators become "|" in the caption list. A non-separator action whose widget is not a
    // QToolButton adds nothing to the list.
    void toolBar() {
        MainFixture f;
        QVERIFY(f.make());
        auto* bar = child<QToolBar>(f.main.get(), "toolBar");
        QStringList captions;
        int dividers = 0;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator()) {
                ++dividers;
                captions << u"|"_s;
            } else if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
                captions << button->text();
                QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            }
        }
        QCOMPARE(captions.join(u' '),
                 u"用户 签到 | 发票库 | 新建 保存 修改 打印 | 数据库 | 说明 关于 | 退出"_s);
        QCOMPARE(dividers, 5);
        // Modify stays disabled on a freshly built window, before any invoice has been found.
        QVERIFY(!child<QToolButton>(f.main.get(), "modifyButton")->isEnabled());
        QCOMPARE(f.main->windowTitle(), u"地方税务局发票管理系统免费版"_s);
    }

    // The shortcut column is what QAction::shortcut() holds, with an empty string for none. menu()
    // compares only the caption before any tab, so a caption may display keys the action does not
    // hold.
    void menu_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("shortcut"); // the working shortcut
        const auto row = [](const char* item, const QString& caption, bool enabled, const QString& shortcut) {
            QTest::newRow(item) << QString::fromLatin1(item) << caption << enabled << shortcut;
        };
        row("operatorsAction", u"用户管理"_s, true, u"Ctrl+N"_s);
        row("newInvoiceAction", u"新建发票"_s, false, QString());
        row("saveInvoiceAction", u"保存发票"_s, false, QString()); // Ctrl+S is the Save button's
        row("modifyInvoiceAction", u"修改发票"_s, false, QString());
        row("printInvoiceAction", u"打印发票"_s, false, QString()); // Ctrl+P the Print button's
        row("exitAction", u"退出软件(&X)"_s, true, QString());
        row("rentalAction", u"租赁发票"_s, true, QString());
        row("intangibleAssetsAction", u"无形资产"_s, true, QString());
        row("changePasswordAction", u"修改操作员密码"_s, true, QString());
        row("userInfoAction", u"用户信息(&A)"_s, false, QString());
        row("systemLogAction", u"系统日志(&R)"_s, true, QString());
        row("arrangeIconsAction", u"排列图标(&A)"_s, false, QString());
        row("softwareInfoAction", u"软件信息(&P)"_s, true, QString());
        row("aboutAction", u"关于软件(&A)"_s, true, QString());
    }
    // Each row builds its own window and checks one item. The menu-bar titles are checked again in
    // every row.
    void menu() {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(QString, shortcut);
        MainFixture f;
        QVERIFY(f.make());
        QAction* action = f.main->menuItem(item);
        QVERIFY(action);
        QCOMPARE(action->text().section(u'\t', 0, 0), caption);
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->shortcut().toString(), shortcut);
        QStringList menus;
        for (QAction* m : f.main->menuBar()->actions())
            menus << m->text();
        QCOMPARE(menus, (QStringList{u"【文件】&F"_s, u"【发票】&T"_s, u"【系统】&S"_s, u"【窗口】&W"_s,
                                     u"【帮助】&H"_s}));
        // Every enabled item does something: the help menu holds the two ways to the About window only.
        QStringList help;
        // helpMenu is the menu-bar action whose menu() is the help submenu. A separator would
        // appear as "-" in the list, so the expected list shows it holds none.
        for (QAction* a : f.main->menuItem(u"helpMenu"_s)->menu()->actions())
            help << (a->isSeparator() ? u"-"_s : a->text());
        QCOMPARE(help, (QStringList{u"软件信息(&P)"_s, u"关于软件(&A)"_s}));
    }

    // Ctrl+N reaches the first item that carries it, operator management; New only shows the keys.
    void ctrlNOpensOperators() {
        // The key click goes to the main window itself. The spies count triggers, so the operators
        // item must fire exactly once and New not at all.
        MainFixture f;
        QVERIFY(f.make());
        QVERIFY(f.showAndInitialise());
        QAction* operatorsItem = f.main->menuItem(u"operatorsAction"_s);
        QAction* newItem = f.main->menuItem(u"newInvoiceAction"_s);
        // New shows "Ctrl+N" only in its text, after the tab, without holding the shortcut.
        QVERIFY(newItem->text().endsWith(u"\tCtrl+N"_s));
        QSignalSpy operators(operatorsItem, &QAction::triggered);
        QSignalSpy newInvoice(newItem, &QAction::triggered);
        QTest::keyClick(f.main.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(operators.size(), 1);
        QCOMPARE(newInvoice.size(), 0);
    }

    void initialisation() {
        MainFixture f;
        QVERIFY(f.make());
        // Both fields are set to other values before showing. The assertions below then prove that
        // start-up overwrites them with FP01 and NewInvoice.
        f.state.currentKind = u"FP03"_s;
        f.state.entryMode = EntryMode::Found;
        // One second below the moment before showing. The start time only has to be no earlier
        // than this.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(f.showAndInitialise());
        MainWindow& m = *f.main;
        QCOMPARE(f.state.entryMode, EntryMode::NewInvoice);
        QCOMPARE(f.state.currentKind, u"FP01"_s);
        QVERIFY(f.state.startTime >= before);
        // The invoice date box starts on the date of the recorded start time.
        QCOMPARE(child<QDateTimeEdit>(&m, "invoiceDateBox")->dateTime().date(), f.state.startTime.date());
        // The start-up look-up of 100000001 found nothing: told so, and the number box emptied for the next
        // one.
        QCOMPARE(f.prompter.texts(), QStringList{u"数据库中无此发票！  "_s});
        // findNumberBox is emptied after the failed look-up of 100000001.
        QCOMPARE(child<QLineEdit>(&m, "findNumberBox")->text(), QString());
        for (const char* button : {"newButton", "printButton", "saveButton"})
            QVERIFY2(child<QToolButton>(&m, button)->isEnabled(), button);
        QVERIFY(!child<QToolButton>(&m, "modifyButton")->isEnabled());
        QCOMPARE(child<QLabel>(&m, "operatorPanel")->text(), u"张三"_s);
        QCOMPARE(child<QLabel>(&m, "welcomePanel")->text(), u"欢迎使用启明软件"_s);
        QCOMPARE(child<QLabel>(&m, "operatorCaptionPanel")->text(), u"操作员:"_s);
        QCOMPARE(child<QLabel>(&m, "timeCaptionPanel")->text(), u"时间"_s);
        QCOMPARE(child<QLabel>(&m, "timeCaptionPanel")->alignment(), Qt::AlignCenter);
        // Today is later than the cut-off date, so the start page is shown.
        auto* pane = child<QTextBrowser>(&m, "navigationBrowser");
        QCOMPARE(pane->source(), QUrl(AppText::StartPageUrl));
        QVERIFY(pane->toPlainText().contains(u"租赁发票"_s));
        // Initialised once: showing again changes nothing.
        f.state.currentKind = u"FP02"_s;
        m.hide();
        m.show();
        QTest::qWait(20);
        QCOMPARE(f.state.currentKind, u"FP02"_s);
    }

    // The label stays empty until the timer fires. The timer runs every 1000 ms, and the text it
    // writes is two-digit hours, minutes and seconds.
    void statusTime() {
        MainFixture f;
        QVERIFY(f.make());
        auto* clock = child<QLabel>(f.main.get(), "clockPanel");
        QCOMPARE(clock->text(), QString()); // empty until the first tick
        auto* timer = child<QTimer>(f.main.get(), "clockTimer");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout")); // a tick, without waiting for it
        QVERIFY(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d$"_s).match(clock->text()).hasMatch());
    }

    // A kind command from the pane does what the menu item does.
    void kindCommands() {
        // The word "taxwxzc" in lower case still switches to FP05. "x@y@TaxWxzc" extracts
        // "y@TaxWxzc", which is no command, so the kind stays FP02.
        MainFixture f;
        QVERIFY(f.make());
        f.main->navigate(u"qrc:/start/start.html#@taxwxzc"_s);
        QCOMPARE(f.state.currentKind, u"FP05"_s);
        f.main->menuItem(u"constructionAction"_s)->trigger();
        QCOMPARE(f.state.currentKind, u"FP02"_s);
        f.main->navigate(u"x@y@TaxWxzc"_s); // not a command
        QCOMPARE(f.state.currentKind, u"FP02"_s);
        // Following a link of the pane runs its command; the pane still goes to the address.
        const QUrl link(u"qrc:/start/start.html#@TaxGdzc"_s);
        // setSource on the pane runs the command, and the pane still records the link as its
        // source. No prompt comes from it.
        auto* pane = child<NavigationPane>(f.main.get(), "navigationBrowser");
        pane->setSource(link);
        QCOMPARE(f.state.currentKind, u"FP03"_s);
        QCOMPARE(pane->source(), link);
        QVERIFY(f.prompter.prompts.isEmpty());

        // A link followed with the keyboard runs its command once.
        f.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
        // Showing the window runs initialisation, which sets the kind to FP01. The kind is then
        // set to FP03, so the later FP01 can only come from the followed link.
        QVERIFY(QTest::qWaitFor([&] { return f.main->isInitialised() && f.state.currentKind == u"FP01"_s; }));
        f.state.currentKind = u"FP03"_s;
        // Exactly one beforeNavigate emission is expected, with the fragment "@TaxZlyfp", for one
        // Return on the focused link.
        QSignalSpy navigations(pane, &NavigationPane::beforeNavigate);
        pane->setFocus();
        QTest::keyClick(pane, Qt::Key_Tab); // the first link: 租赁发票
        QTest::keyClick(pane, Qt::Key_Return);
        QCOMPARE(navigations.size(), 1);
        QCOMPARE(navigations.at(0).at(0).toUrl().fragment(), u"@TaxZlyfp"_s);
        QCOMPARE(f.state.currentKind, u"FP01"_s);
    }

    void closeQuestion_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void closeQuestion() {
        QFETCH(bool, yes);
        MainFixture f;
        QVERIFY(f.make());
        f.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
        // Prompts recorded before the click are dropped, so the count covers only the exit
        // question. The single queued answer is the reply to it.
        f.prompter.prompts.clear();
        f.prompter.answers = {yes ? PromptAnswer::Yes : PromptAnswer::No};
        child<QToolButton>(f.main.get(), "exitButton")->click();
        QCOMPARE(f.prompter.prompts.size(), 1);
        QCOMPARE(f.prompter.prompts[0].text, u"你是否真的要退出"_s);
        QCOMPARE(f.prompter.prompts[0].caption, u"提示"_s);
        QCOMPARE(f.prompter.prompts[0].kind, PromptKind::Confirm);
        // The window is hidden on Yes and stays visible on No.
        QCOMPARE(f.main->isVisible(), !yes);
    }

    // "TaxClose" asks under the usual caption and, on Yes, ends without the close question.
    void taxCloseQuestion_data() { closeQuestion_data(); }
    void taxCloseQuestion() {
        QFETCH(bool, yes);
        MainFixture f;
        QVERIFY(f.make());
        f.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
        f.prompter.prompts.clear();
        f.prompter.answers = {yes ? PromptAnswer::Yes : PromptAnswer::No};
        // The word is in upper case after a non-qrc address and still matches. Only one prompt is
        // recorded even on Yes, so no second close question follows.
        f.main->navigate(u"about:blank@TAXCLOSE"_s);
        QCOMPARE(f.prompter.prompts.size(), 1);
        QCOMPARE(f.prompter.prompts[0].text, u"你是否真的要退出"_s);
        QCOMPARE(f.prompter.prompts[0].caption, u"晨星提示"_s);
        QCOMPARE(f.prompter.prompts[0].kind, PromptKind::Confirm);
        QCOMPARE(f.main->isVisible(), !yes);
    }

    // Every tool-bar button, menu item and navigation word that opens a window reaches the real window of
    // its area, modally; the backup commands open it on their own page.
    void commandsReachTheirWindows_data() {
        // "tool:" and "menu:" are followed by an object name. "keys:" always sends Ctrl+N,
        // whatever follows it. Any other value is appended to the start-page address after '#'.
        QTest::addColumn<QString>("command"); // "tool:", "menu:", "keys:" or a navigation word
        QTest::addColumn<QString>("window");  // class name of the modal window, and " page" for the backup
        QTest::newRow("用户") << u"tool:operatorsButton"_s << u"OperatorsDialog"_s;
        QTest::newRow("用户管理") << u"menu:operatorsAction"_s << u"OperatorsDialog"_s;
        QTest::newRow("Ctrl+N") << u"keys:Ctrl+N"_s << u"OperatorsDialog"_s;
        QTest::newRow("修改操作员密码") << u"menu:changePasswordAction"_s << u"OperatorsDialog"_s;
        QTest::newRow("UserManager") << u"@UserManager"_s << u"OperatorsDialog"_s;
        QTest::newRow("发票库") << u"tool:libraryButton"_s << u"InvoiceLibraryDialog"_s;
        QTest::newRow("GenManager") << u"@GenManager"_s << u"InvoiceLibraryDialog"_s;
        QTest::newRow("数据库") << u"tool:databaseButton"_s << u"BackupDialog 数据库压缩(Access)"_s;
        QTest::newRow("DataBackup") << u"@DataBackup"_s << u"BackupDialog Access数据库"_s;
        QTest::newRow("DataRestore") << u"@DataRestore"_s << u"BackupDialog SQL数据库"_s;
        QTest::newRow("CompactDB") << u"@CompactDB"_s << u"BackupDialog 数据库压缩(Access)"_s;
        QTest::newRow("打印") << u"tool:printButton"_s << u"PrintPreviewDialog"_s;
        QTest::newRow("关于") << u"tool:aboutButton"_s << u"AboutDialog"_s;
        QTest::newRow("关于软件") << u"menu:aboutAction"_s << u"AboutDialog"_s;
        QTest::newRow("软件信息") << u"menu:softwareInfoAction"_s << u"AboutDialog"_s;
    }
    // The watch runs every 10 ms. It records the class name of each visible modal dialog, adds the
    // current tab text for a BackupDialog, and rejects the dialog.
    void commandsReachTheirWindows() {
        QFETCH(QString, command);
        QFETCH(QString, window);
        MainFixture f;
        QVERIFY(f.make());
        QVERIFY(f.showAndInitialise());
        QStringList shown;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            QString seen = QString::fromLatin1(dialog->metaObject()->className());
            if (auto* backup = qobject_cast<BackupDialog*>(dialog)) {
                const auto* pages = TestUi::child<QTabWidget>(backup, "pages");
                seen += u' ' + pages->tabText(pages->currentIndex());
            }
            shown << seen;
            dialog->reject();
        });
        // The fixture's closer is stopped so that it cannot reject a dialog before the watch has
        // recorded it.
        f.closer->stop(); // this watch closes them, after looking
        watch.start(10);
        // The backup window last shown is on another page than the one the command asks for.
        if (window.startsWith(u"BackupDialog"_s)) {
            // The window opens first on page 1 when the expected tab is "Access数据库", otherwise on
            // page 0. The 50 ms wait lets the watch record and reject that window, and the list is
            // then cleared.
            f.main->showBackupPage(window.endsWith(u"Access数据库"_s) ? 1 : 0);
            QTest::qWait(50);
            shown.clear();
        }
        if (command.startsWith(u"tool:"_s))
            child<QToolButton>(f.main.get(), command.mid(5).toLatin1().constData())->click();
        else if (command.startsWith(u"menu:"_s))
            f.main->menuItem(command.mid(5))->trigger();
        else if (command.startsWith(u"keys:"_s))
            QTest::keyClick(f.main.get(), Qt::Key_N, Qt::ControlModifier);
        else
            f.main->navigate(u"qrc:/start/start.html#"_s + command);
        // QTRY_COMPARE retries until timeout. The list must equal exactly one window, so a second
        // modal or the same window twice would fail.
        QTRY_COMPARE(shown, QStringList{window});
    }

    // The Qt message boxes: caption, icon and Chinese buttons follow the flags; the answer is the button.
    void qtPrompter_data() {
        // The icon and the answer are carried as ints, and the enums are cast to int for the
        // comparison.
        QTest::addColumn<PromptKind>("kind");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("answer");
        QTest::newRow("question, No")
            << PromptKind::Confirm << u"否(&N)"_s << QStringList{u"是(&Y)"_s, u"否(&N)"_s}
            << int(QMessageBox::Warning) << int(PromptAnswer::No);
        QTest::newRow("question, Yes")
            << PromptKind::Confirm << u"是(&Y)"_s << QStringList{u"是(&Y)"_s, u"否(&N)"_s}
            << int(QMessageBox::Warning) << int(PromptAnswer::Yes);
        QTest::newRow("error") << PromptKind::Error << u"确定"_s << QStringList{u"确定"_s}
                               << int(QMessageBox::Critical) << int(PromptAnswer::Ok);
        QTest::newRow("plain") << PromptKind::Plain << u"确定"_s << QStringList{u"确定"_s}
                               << int(QMessageBox::NoIcon) << int(PromptAnswer::Ok);
    }
    void qtPrompter() {
        QFETCH(PromptKind, kind);
        QFETCH(QString, press);
        QFETCH(QStringList, buttons);
        QFETCH(int, icon);
        QFETCH(int, answer);
        QtPrompter prompter;
        QStringList seen;
        QString caption;
        int seenIcon = -1;
        // The box is modal, so show() blocks. The single-shot timer fires 50 ms later inside its
        // event loop, reads the caption, icon and button texts, and clicks the button whose text
        // matches press.
        QTimer::singleShot(50, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            seenIcon = box->icon();
            QAbstractButton* pressed = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                seen << b->text();
                if (b->text() == press)
                    pressed = b;
            }
            QVERIFY(pressed);
            pressed->click();
        });
        const PromptAnswer result = prompter.show(u"你是否真的要退出"_s, u"晨星提示"_s, kind);
        // Both button lists are sorted, so their display order does not matter.
        seen.sort();
        buttons.sort();
        QCOMPARE(seen, buttons);
        QCOMPARE(caption, u"晨星提示"_s);
        QCOMPARE(seenIcon, icon);
        QCOMPARE(int(result), answer);
    }

    void noteAndAbout() {
        MainFixture f;
        QVERIFY(f.make());
        // On the rental layout, column 10 of row 7 lies inside the remarks area, whose base cell is (2,7).
        f.main->form()->layOutCurrentKind();
        f.main->form()->grid().setText(2, 7, u"备注文字"_s);
        child<QToolButton>(f.main.get(), "helpButton")->click();
        QCOMPARE(f.prompter.lastText(), u"备注文字"_s);
        QCOMPARE(f.prompter.prompts.last().caption, u"地税发票打印系统"_s);
        QCOMPARE(f.prompter.prompts.last().kind, PromptKind::Plain);

        // One About window, made on first use and shown again by the button and both help items.
        child<QToolButton>(f.main.get(), "aboutButton")->click(); // modal; closed by the fixture
        AboutDialog* about = f.main->aboutWindow();
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), u"关于启明科技"_s);
        QCOMPARE(about->size(), QSize(328, 251));
        // Two menu items and a second click must reuse the first About window. The pointer stays
        // the same, and only one AboutDialog child exists.
        f.main->menuItem(u"aboutAction"_s)->trigger();
        f.main->menuItem(u"softwareInfoAction"_s)->trigger();
        child<QToolButton>(f.main.get(), "aboutButton")->click();
        QCOMPARE(f.main->aboutWindow(), about);
        QCOMPARE(f.main->findChildren<AboutDialog*>().size(), 1);
    }

    // Every command of the tool bar answers a function key.
    void functionKeysReachTheCommands_data() {
        // QTest::keySequence sends the whole sequence to the main window. The prompts are cleared
        // first, so that for F1 exactly one new prompt is counted.
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("command");
        QTest::newRow("F8 library") << QKeySequence(Qt::Key_F8) << u"library"_s;
        QTest::newRow("F9 database") << QKeySequence(Qt::Key_F9) << u"database"_s;
        QTest::newRow("F11 operators") << QKeySequence(Qt::Key_F11) << u"operators"_s;
        QTest::newRow("F12 stock") << QKeySequence(Qt::Key_F12) << u"stock"_s;
        QTest::newRow("F1 note") << QKeySequence(Qt::Key_F1) << u"note"_s;
        QTest::newRow("Ctrl+S save") << QKeySequence(Qt::CTRL | Qt::Key_S) << u"save"_s;
    }
    // Each command is checked by its window accessor becoming non-null, or by the prompts it
    // records. The QTRY macros wait for the delayed click.
    void functionKeysReachTheCommands() {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, command);
        MainFixture f;
        QVERIFY(f.make());
        QVERIFY(f.showAndInitialise());
        f.prompter.prompts.clear();
        QTest::keySequence(f.main.get(), keys);
        // A button's key clicks it the way a mouse would, the button shown down for a moment first.
        if (command == u"library"_s)
            QTRY_VERIFY(f.main->libraryWindow());
        else if (command == u"database"_s)
            QTRY_VERIFY(f.main->backupWindow());
        else if (command == u"operators"_s)
            QTRY_VERIFY(f.main->operatorsWindow());
        else if (command == u"stock"_s)
            QTRY_VERIFY(f.main->stockWindow());
        else if (command == u"note"_s)
            QTRY_COMPARE(f.prompter.prompts.size(), 1);
        else if (command == u"save"_s) // an empty invoice: the header check answers
            QTRY_VERIFY(!f.prompter.prompts.isEmpty());
    }

    // Tab goes through the header boxes into the grid; Ctrl+Tab leaves the grid for Save. (In the date box
    // before them Tab goes from day to month to year first.)
    void tabOrderEndsAtSave() {
        MainFixture f;
        QVERIFY(f.make());
        QVERIFY(f.showAndInitialise());
        InvoiceForm* form = f.main->form();
        // Focus starts in the invoice date box on its day section. The six Tabs record the object
        // name of the focused widget after each one, or an empty name when nothing has focus.
        child<QDateTimeEdit>(form, "invoiceDateBox")->setFocus();
        child<QDateTimeEdit>(form, "invoiceDateBox")->setCurrentSection(QDateTimeEdit::DaySection);
        QStringList visited;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            visited << (focus ? focus->objectName() : QString());
        }
        // (The rental invoice has no second customer box; the last Tab moves within the grid.)
        QCOMPARE(visited, (QStringList{u"numberBox"_s, u"partyBox"_s, u"customerNameBox"_s,
                                       u"customerCodeBox"_s, u"invoiceTable"_s, u"invoiceTable"_s}));
        // Ctrl+Tab leaves the grid for Save. Shift+Backtab returns to the grid, and
        // Ctrl+Shift+Backtab leaves the grid backwards to the customer code box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"saveButton"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"invoiceTable"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"customerCodeBox"_s);
    }

    // F4 (or Alt+Down, or a double click) opens a calendar under the invoice date box; the day picked goes
    // into the box with the time of day kept; a date typed by hand still goes in as typed.
    void invoiceDateCalendar() {
        MainFixture f;
        QVERIFY(f.make());
        QVERIFY(f.showAndInitialise());
        auto* box = child<QDateTimeEdit>(f.main->form(), "invoiceDateBox");
        // The time of 08:15 is set so the test can show it is kept after a day is picked from the
        // calendar.
        box->setDateTime(QDateTime(QDate(2026, 12, 13), QTime(8, 15, 0)));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
        auto* calendar = box->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        QVERIFY(calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 13));
        // Left moves the calendar's selection from 13 to 12 December, and Return takes it and
        // closes the calendar.
        QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Left);
        QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
        QVERIFY(!calendar->isVisible());
        QCOMPARE(box->dateTime(), QDateTime(QDate(2026, 12, 12), QTime(8, 15, 0)));
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(calendar->isVisible());
        // Escape closes the calendar again with the date left at 12 December.
        QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Escape);
        QVERIFY(!calendar->isVisible());
        QCOMPARE(box->date(), QDate(2026, 12, 12));
        // Typed by hand.
        box->setFocus();
        // Typing "05" into the day section gives 5 December. The month and year are not touched.
        box->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(box, u"05"_s);
        QCOMPARE(box->date(), QDate(2026, 12, 5));
    }

    // The library's date boxes: the calendar of an empty box starts at today, and the day picked fills it.
    void libraryDateCalendar() {
        MainFixture f;
        QVERIFY(f.make());
        InvoiceLibraryDialog library(f.data, f.prompter);
        library.show();
        QVERIFY(QTest::qWaitForWindowExposed(&library));
        // The calendar is found by the name of its box with "Calendar" appended. On an empty box
        // it starts at today.
        auto* from = library.findChild<LibraryDateEdit*>(u"fromDateBox"_s);
        QVERIFY(from && from->isEmpty());
        from->setFocus();
        QTest::keyClick(from, Qt::Key_F4);
        auto* calendar = from->findChild<QCalendarWidget*>(u"fromDateBoxCalendar"_s);
        QVERIFY(calendar && calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        // The date is set on the calendar, and Return in its view moves it into the box.
        calendar->setSelectedDate(QDate(2009, 5, 1));
        QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
        QCOMPARE(from->value(), QDate(2009, 5, 1));
    }

    // The stock window: an administrator records a range and sees it reported; an operator only reads.
    void stockWindowRecordsRanges() {
        MainFixture f;
        QVERIFY(f.make());
        // The last argument true opens the window with recording allowed. The range 30000001 to
        // 30000100 is inclusive, so column 5 reports 100 numbers, and the first-number box is
        // emptied afterwards.
        StockDialog stock(f.data, f.prompter, u"admin"_s, true);
        stock.show();
        child<QLineEdit>(&stock, "firstNumberBox")->setText(u"30000001"_s);
        child<QLineEdit>(&stock, "lastNumberBox")->setText(u"30000100"_s);
        child<QPushButton>(&stock, "addButton")->click();
        QVERIFY2(f.prompter.prompts.isEmpty(), qPrintable(f.prompter.lastText()));
        auto* table = child<QTableWidget>(&stock, "reportTable");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 1)->text(), u"30000001"_s);
        QCOMPARE(table->item(0, 5)->text(), u"100"_s);
        QCOMPARE(child<QLineEdit>(&stock, "firstNumberBox")->text(), QString());
        // Overlapping: refused with the reason, nothing added.
        child<QLineEdit>(&stock, "firstNumberBox")->setText(u"30000050"_s);
        child<QLineEdit>(&stock, "lastNumberBox")->setText(u"30000200"_s);
        child<QPushButton>(&stock, "addButton")->click();
        QVERIFY(f.prompter.lastText().contains(u"重叠"_s));
        QCOMPARE(table->rowCount(), 1);
        // Another kind has its own ranges.
        stock.showKind(1);
        QCOMPARE(table->rowCount(), 0);

        // Built with false, the window disables Add. It still reads the range stored above, from
        // the same database.
        StockDialog readOnly(f.data, f.prompter, u"li"_s, false);
        QVERIFY(!child<QPushButton>(&readOnly, "addButton")->isEnabled());
        QCOMPARE(child<QTableWidget>(&readOnly, "reportTable")->rowCount(), 1);
    }
};

// QTEST_MAIN, unlike the guiless form used for non-window tests, creates the QApplication that the
// widgets and modal dialogs here need.
QTEST_MAIN(TestApp)
#include "tst_app.moc"
