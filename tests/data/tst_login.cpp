// Operator login: the check against Admin on both databases, and the login window with its connection
// set-up row.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "admin/Login.h"
#include "app/ConnectionDialog.h"
#include "app/LoginDialog.h"
#include "data/ConfigFile.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "data/PasswordHash.h"
#include "print/PageFonts.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingPrompter.h"
#include "support/TestDb.h"
#include "support/Widgets.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Login::Outcome)

namespace {

// Operators beside the schema's administrator: names and passwords with quotes, blanks, a clear password
// left by an older program, and administrator flags that are not exactly "是".
void addOperators(Database& db) {
    const auto add = [&](const QString& name, const QString& stored, const QString& admin) {
        db.run(u"INSERT INTO Admin (用户名, 密码, 管理员) VALUES (?, ?, ?)"_s, {name, stored, admin});
    };
    add(u"o'brien"_s, PasswordHash::hash(u"pa'ss"_s), u"否"_s);
    add(u"clerk"_s, PasswordHash::hash(u" pw "_s), QString());
    add(u"legacy"_s, u"clear'pw"_s, u"是"_s);
    add(u"almost"_s, PasswordHash::hash(u"x"_s), u"是 "_s);
}

// Closes the next modal window that opens (while context lives).
void closeNextModal(QObject* context, QString* title = nullptr) {
    QTimer::singleShot(50, context, [title] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (title)
                *title = dialog->windowTitle();
            dialog->reject();
        }
    });
}

struct LoginFixture {
    QTemporaryDir dir;
    AppState state;
    Database data;
    RecordingPrompter prompter;
    std::unique_ptr<LoginDialog> login;
    int restarts = 0;

    // A login window over a fresh database of provider (empty: no connection configured); shown, with its
    // connection step done.
    bool open(const QString& provider, const QString& connection = {}) {
        state.appDir = dir.path() + u'/';
        state.connectionString = connection;
        if (!provider.isEmpty()) {
            QString error;
            state.connectionString = TestDb::fresh(provider, dir.path(), error);
            if (state.connectionString.isEmpty()) {
                qWarning("%s", qPrintable(error));
                return false;
            }
        }
        login = std::make_unique<LoginDialog>(state, data, prompter);
        login->restartProgram = [this] { ++restarts; };
        login->show();
        if (!QTest::qWaitForWindowExposed(login.get()))
            return false;
        login->activateWindow();
        // The connection step runs once the window's first paint is done.
        return QTest::qWaitFor([this] { return login->isReady(); });
    }

    // The window's parts.
    QComboBox* operatorBox() const { return TestUi::child<QComboBox>(login.get(), "operatorBox"); }
    QLineEdit* passwordBox() const { return TestUi::child<QLineEdit>(login.get(), "passwordBox"); }
    QPushButton* logInButton() const { return TestUi::child<QPushButton>(login.get(), "logInButton"); }
    QPushButton* exitButton() const { return TestUi::child<QPushButton>(login.get(), "exitButton"); }
    QCheckBox* setupBox() const { return TestUi::child<QCheckBox>(login.get(), "setupBox"); }
    QLineEdit* connectionBox() const { return TestUi::child<QLineEdit>(login.get(), "connectionBox"); }
    QPushButton* configureButton() const {
        return TestUi::child<QPushButton>(login.get(), "configureButton");
    }
    QPushButton* saveConnectionButton() const {
        return TestUi::child<QPushButton>(login.get(), "saveConnectionButton");
    }
};

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void check_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<Login::Outcome>("outcome");
        QTest::addColumn<bool>("admin");
        using O = Login::Outcome;
        for (const QString& p : TestDb::providers()) {
            const auto row = [&](const char* label) -> QTestData& {
                return QTest::newRow(qPrintable(p + u": "_s + QString::fromUtf8(label))) << p;
            };
            row("right") << TestDb::AdminName << TestDb::AdminPassword << O::Accepted << true;
            row("wrong") << TestDb::AdminName << u"nope"_s << O::Refused << false;
            row("blank") << TestDb::AdminName << u" \t "_s << O::BlankPassword << false;
            row("empty") << TestDb::AdminName << QString() << O::BlankPassword << false;
            row("unknown name") << u"nobody"_s << TestDb::AdminPassword << O::Refused << false;
            row("quotes") << u"o'brien"_s << u"pa'ss"_s << O::Accepted << false;
            row("sql in the name") << u"admin' --"_s << u"x"_s << O::Refused << false;
            row("sql in both") << u"' OR '1'='1"_s << u"' OR '1'='1"_s << O::Refused << false;
            row("sql in the password") << TestDb::AdminName << u"' OR '1'='1"_s << O::Refused << false;
            row("blanks kept") << u"clerk"_s << u" pw "_s << O::Accepted << false;
            row("blanks not trimmed") << u"clerk"_s << u"pw"_s << O::Refused << false;
            row("flag not exactly 是") << u"almost"_s << u"x"_s << O::Accepted << false;
            row("legacy clear password") << u"legacy"_s << u"clear'pw"_s << O::Accepted << true;
            row("hash is no password") << u"o'brien"_s << u"scrypt$16384"_s << O::Refused << false;
        }
    }
    void check() {
        QFETCH(QString, provider);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(Login::Outcome, outcome);
        QFETCH(bool, admin);
        QTemporaryDir dir;
        QString error;
        const QString connection = TestDb::fresh(provider, dir.path(), error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(connection, dir.path(), error), qPrintable(error));
        addOperators(db);
        const Login::Result result = Login::check(db, name, password);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.isAdministrator, admin);
        QCOMPARE(db.scalar(u"SELECT count(*) FROM Admin"_s).toInt(), 5); // nothing was run as SQL
    }

    // A clear password logs in once and is replaced by its hash; the next login checks the hash.
    void legacyPasswordRehashed_data() { addProviderRows(); }
    void legacyPasswordRehashed() {
        QFETCH(QString, provider);
        QTemporaryDir dir;
        QString error;
        const QString connection = TestDb::fresh(provider, dir.path(), error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY(db.open(connection, dir.path(), error));
        addOperators(db);
        const auto stored = [&] {
            return db.scalar(u"SELECT 密码 FROM Admin WHERE 用户名 = ?"_s, {u"legacy"_s}).toString();
        };
        QCOMPARE(Login::check(db, u"legacy"_s, u"wrong"_s).outcome, Login::Outcome::Refused);
        QCOMPARE(stored(), u"clear'pw"_s);

        Login::Result first = Login::check(db, u"legacy"_s, u"clear'pw"_s);
        QCOMPARE(first.outcome, Login::Outcome::Accepted);
        QVERIFY(first.rehashed);
        QVERIFY(PasswordHash::isHashed(stored()));
        QCOMPARE(PasswordHash::verify(u"clear'pw"_s, stored()), PasswordHash::Match::Yes);

        Login::Result second = Login::check(db, u"legacy"_s, u"clear'pw"_s);
        QCOMPARE(second.outcome, Login::Outcome::Accepted);
        QVERIFY(!second.rehashed);
        QVERIFY(second.isAdministrator);
        // The stored hash itself is no password.
        QCOMPARE(Login::check(db, u"legacy"_s, stored()).outcome, Login::Outcome::Refused);

        // Where the hash cannot be stored, the login still stands and the reason is kept.
        db.run(u"INSERT INTO Admin (用户名, 密码, 管理员) VALUES (?, ?, ?)"_s,
               {u"narrow"_s, u"pw"_s, u"是"_s});
        db.run(
            provider == u"sqlite"_s
                ? u"CREATE TRIGGER keep BEFORE UPDATE ON Admin BEGIN SELECT RAISE(ABORT, 'column too narrow'); END"_s
                : u"ALTER TABLE Admin ADD CONSTRAINT narrow CHECK (用户名 <> 'narrow' OR length(密码) <= 20)"_s);
        const Login::Result narrow = Login::check(db, u"narrow"_s, u"pw"_s);
        QCOMPARE(narrow.outcome, Login::Outcome::Accepted);
        QVERIFY(!narrow.rehashed);
        QVERIFY(!narrow.rehashError.isEmpty());
    }

    // Wrong passwords are counted per typed name, known or not: from the fifth the next attempt waits,
    // doubling to at most 15 minutes, and a right password clears the count. The count outlives the
    // connection, and an older database gains its table when opened.
    void throttling_data() { addProviderRows(); }
    void throttling() {
        QFETCH(QString, provider);
        QTemporaryDir dir;
        QString error;
        const QString connection = TestDb::fresh(provider, dir.path(), error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        auto db = std::make_unique<Database>();
        QVERIFY2(db->open(connection, dir.path(), error), qPrintable(error));
        using O = Login::Outcome;
        const qint64 t0 = 1'800'000'000;
        for (const QString& name : {TestDb::AdminName, u"nobody"_s}) {
            qint64 now = t0;
            for (int i = 1; i <= 4; ++i) {
                const Login::Result r = Login::check(*db, name, u"wrong"_s, now);
                QCOMPARE(r.outcome, O::Refused);
                QCOMPARE(r.waitSeconds, 0);
            }
            // The fifth failure starts the waits: 30 s, then doubling, at most 15 minutes.
            for (const qint64 wait : {30, 60, 120, 240, 480, 900, 900}) {
                const Login::Result r = Login::check(*db, name, u"wrong"_s, now);
                QCOMPARE(r.outcome, O::Refused);
                QCOMPARE(r.waitSeconds, wait);
                // While it lasts, even the right password is not checked, and waiting longer is not counted.
                const Login::Result early = Login::check(*db, name, TestDb::AdminPassword, now + wait - 1);
                QCOMPARE(early.outcome, O::Throttled);
                QCOMPARE(early.waitSeconds, 1);
                now += wait;
            }
        }
        // Kept in the database: another connection sees the wait.
        db = std::make_unique<Database>();
        QVERIFY2(db->open(connection, dir.path(), error), qPrintable(error));
        const qint64 later = t0 + 30 + 60 + 120 + 240 + 480 + 900 + 900 - 1;
        QCOMPARE(Login::check(*db, TestDb::AdminName, TestDb::AdminPassword, later).outcome, O::Throttled);
        // A right password after the wait logs in and clears the count.
        QCOMPARE(Login::check(*db, TestDb::AdminName, TestDb::AdminPassword, later + 1).outcome, O::Accepted);
        QCOMPARE(Login::check(*db, TestDb::AdminName, u"wrong"_s, later + 1).waitSeconds, 0);
        QCOMPARE(Login::check(*db, TestDb::AdminName, TestDb::AdminPassword, later + 1).outcome, O::Accepted);

        // An older database without the table gains it when it is opened, empty.
        db->run(u"DROP TABLE LoginThrottle"_s);
        db = std::make_unique<Database>();
        QVERIFY2(db->open(connection, dir.path(), error), qPrintable(error));
        QCOMPARE(db->scalar(u"SELECT count(*) FROM LoginThrottle"_s).toInt(), 0);
    }

    // The window tells how long the wait is, and the same for a name no operator has.
    void throttledLoginWindow() {
        LoginFixture f;
        QVERIFY(f.open(u"sqlite"_s));
        LoginDialog& w = *f.login;
        for (const QString& name : {TestDb::AdminName, u"nobody"_s}) {
            f.data.run(
                u"INSERT INTO LoginThrottle (operator_name, failures, blocked_until) VALUES (?, 5, ?)"_s,
                {name, QDateTime::currentSecsSinceEpoch() + 10 * 60});
            f.operatorBox()->setEditText(name);
            f.passwordBox()->setText(TestDb::AdminPassword);
            f.logInButton()->click();
            QVERIFY(f.prompter.lastText().startsWith(u"登录失败次数过多，请 "_s));
            QVERIFY(f.prompter.lastText().endsWith(u"后再试。"_s));
            QVERIFY(w.isVisible());
        }
        QCOMPARE(Login::Text::waitNotice(30), u"登录失败次数过多，请 30 秒后再试。"_s);
        QCOMPARE(Login::Text::waitNotice(90), u"登录失败次数过多，请 1 分 30 秒后再试。"_s);
        QCOMPARE(Login::Text::waitNotice(900), u"登录失败次数过多，请 15 分钟后再试。"_s);
    }

    void operatorList() {
        LoginFixture f;
        QVERIFY(f.open(u"sqlite"_s));
        QVERIFY(f.prompter.prompts.isEmpty());
        QCOMPARE(f.operatorBox()->count(), 1);
        QCOMPARE(f.operatorBox()->itemText(0), TestDb::AdminName);
        QCOMPARE(f.operatorBox()->currentText(), QString()); // nothing picked yet
        QCOMPARE(f.connectionBox()->text(), f.state.connectionString);
        QVERIFY(!f.setupBox()->isChecked());
        QVERIFY(!f.connectionBox()->isVisible());
        QCOMPARE(f.passwordBox()->text(), u"tibsolme"_s); // the LoginPassword setting's default
    }

    void noConnectionConfigured() {
        LoginFixture f;
        QVERIFY(f.open(QString()));
        QCOMPARE(f.prompter.texts(), QStringList{u"请选择配置数据库！  "_s});
        QCOMPARE(f.prompter.prompts.first().kind, PromptKind::Warning);
        QCOMPARE(f.prompter.prompts.first().caption, u"晨星提示"_s);
        QVERIFY(f.setupBox()->isChecked());
        QVERIFY(f.connectionBox()->isVisible());
        const int tall = f.login->height();
        // Unticking hides the row again and keeps its text.
        f.connectionBox()->setText(u"Provider=SQLite;Data Source=x.mdb"_s);
        f.setupBox()->click();
        QVERIFY(!f.connectionBox()->isVisible());
        QVERIFY(f.login->height() < tall);
        QCOMPARE(f.connectionBox()->text(), u"Provider=SQLite;Data Source=x.mdb"_s);
        QCOMPARE(f.operatorBox()->count(), 0);
        QCOMPARE(f.operatorBox()->currentText(), u"admin"_s); // the default name stays
    }

    void connectionFailures_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("cause");
        QTest::newRow("unknown provider")
            << u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"_s << u"Microsoft.Jet.OLEDB.4.0"_s;
        QTest::newRow("missing sqlite file")
            << u"Provider=SQLite;Data Source=data/BKdata.mdb"_s << u"BKdata.mdb"_s;
        ConnectionSpec pg;
        QString error;
        ConnectionSpec::parse(qEnvironmentVariable("TAX_TEST_PG"), pg, error);
        pg.password = u"refused-password"_s;
        QTest::newRow("refused password") << pg.toString() << u"password"_s;
        QTest::newRow("unreachable server")
            << u"Provider=PostgreSQL;Data Source=127.0.0.1;Port=1;Initial Catalog=tax;User ID=tax"_s
            << u"127.0.0.1"_s;
    }
    void connectionFailures() {
        QFETCH(QString, connection);
        QFETCH(QString, cause);
        QVERIFY2(!qEnvironmentVariableIsEmpty("TAX_TEST_PG"), "TAX_TEST_PG is not set");
        LoginFixture f;
        QVERIFY(f.open(QString(), connection));
        QCOMPARE(f.prompter.texts(), QStringList{u"连接数据库错误！  "_s});
        QCOMPARE(f.prompter.prompts.first().kind, PromptKind::Warning);
        QVERIFY2(f.prompter.prompts.first().details.contains(cause),
                 qPrintable(f.prompter.prompts.first().details));
        QVERIFY(f.login->isVisible());
        QCOMPARE(f.login->connectionText(), connection);
        QCOMPARE(f.operatorBox()->count(), 0);
        QVERIFY(!QFile::exists(f.dir.filePath(u"data/BKdata.mdb"_s))); // never made silently
        // Logging in now reaches the error display with the cause; the window stays.
        f.passwordBox()->setText(u"x"_s);
        f.logInButton()->click();
        QCOMPARE(f.prompter.prompts.size(), 2);
        QCOMPARE(f.prompter.prompts.last().kind, PromptKind::Error);
        QVERIFY(f.login->isVisible());
    }

    void loginKeys() {
        LoginFixture f;
        QVERIFY(f.open(u"sqlite"_s));
        LoginDialog& w = *f.login;
        f.operatorBox()->setFocus();
        f.operatorBox()->setEditText(TestDb::AdminName);
        QTest::keyClick(f.operatorBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.passwordBox());

        // Blank: refused before any query.
        f.passwordBox()->setText(u"   "_s);
        QTest::keyClick(f.passwordBox(), Qt::Key_Return);
        QCOMPARE(f.prompter.lastText(), u"密码不能为空！  "_s);
        QCOMPARE(QApplication::focusWidget(), f.passwordBox());

        f.passwordBox()->setText(u"wrong"_s);
        QTest::keyClick(f.passwordBox(), Qt::Key_Return);
        QCOMPARE(f.prompter.lastText(), u"密码错误！  "_s);
        QCOMPARE(f.prompter.prompts.last().kind, PromptKind::Warning);
        QCOMPARE(f.passwordBox()->text(), QString());
        QCOMPARE(QApplication::focusWidget(), f.passwordBox());
        QVERIFY(w.isVisible());

        QTest::keyClicks(f.passwordBox(), TestDb::AdminPassword);
        QTest::keyClick(f.passwordBox(), Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        QCOMPARE(f.state.operatorName, TestDb::AdminName);
        QVERIFY(f.state.isAdministrator);
        QCOMPARE(f.prompter.prompts.size(), 2);
    }

    // Tab walks the group first (name, password, log in, exit, the box), then the set-up row when it shows.
    void tabOrder() {
        LoginFixture f;
        QVERIFY(f.open(QString())); // nothing configured: the set-up row is open
        LoginDialog& w = *f.login;
        QCOMPARE(w.windowTitle(), u"地税发票打印系统"_s);
        QCOMPARE(f.logInButton()->text(), u"登 陆"_s);
        QCOMPARE(f.exitButton()->text(), u"退 出"_s);
        QCOMPARE(TestUi::child<QLabel>(&w, "passwordLabel")->text(), u"密  码:"_s);
        f.operatorBox()->setFocus();
        const QList<QWidget*> order{
            f.passwordBox(),   f.logInButton(),     f.exitButton(),           f.setupBox(),
            f.connectionBox(), f.configureButton(), f.saveConnectionButton(), f.operatorBox()};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus == next || focus->focusProxy() == next || focus->parentWidget() == next,
                     qPrintable(focus->objectName()));
        }
    }

    // The window stands drawn before the connection step, which then fills the operator list; what a
    // start-up measurement watches comes in that order.
    void standsBeforeItConnects() {
        QTemporaryDir dir;
        AppState state;
        state.appDir = dir.path() + u'/';
        QString error;
        state.connectionString = TestDb::fresh(u"sqlite"_s, dir.path(), error);
        QVERIFY2(!state.connectionString.isEmpty(), qPrintable(error));
        Database data;
        RecordingPrompter prompter;
        QStringList seen;
        const auto note = [&](const QString& moment, LoginDialog& w) {
            const auto* names = TestUi::child<QComboBox>(&w, "operatorBox");
            seen << u"%1: visible %2, ready %3, open %4, names %5"_s.arg(moment)
                        .arg(w.isVisible())
                        .arg(w.isReady())
                        .arg(data.isOpen())
                        .arg(names->count());
        };
        LoginWatch watch;
        watch.shown = [&](LoginDialog& w) { note(u"shown"_s, w); };
        watch.ready = [&](LoginDialog& w) {
            note(u"ready"_s, w);
            w.reject(); // as 退 出 does
        };
        QVERIFY(!LoginDialog::run(state, data, prompter, watch));
        QCOMPARE(seen, (QStringList{u"shown: visible 1, ready 0, open 0, names 0"_s,
                                    u"ready: visible 1, ready 1, open 1, names 1"_s}));
        QVERIFY(prompter.prompts.isEmpty());
    }

    // The look: the banner picture with the title in white on a green gradient from the top left to the
    // bottom right (named for screen readers by the title), the window's text in the face that "宋体"
    // resolves to, and the connection string's box in its colour while it waits for an edit and in grey
    // once the focus has left it.
    void look() {
        LoginFixture f;
        QVERIFY(f.open(QString())); // nothing configured: the set-up row is open
        LoginDialog& w = *f.login;
        installPageFonts(); // as the program does at start-up
        QCOMPARE(QFontInfo(w.font()).family(), QFontInfo(QFont(u"宋体"_s)).family());
        QCOMPARE(w.font().pixelSize(), 13);

        auto* banner = TestUi::child<QLabel>(&w, "banner");
        QCOMPARE(banner->accessibleName(), u"地税发票打印系统"_s);
        QCOMPARE(banner->geometry(), QRect(1, 0, 297, 81));
        QCOMPARE(banner->pixmap().deviceIndependentSize().toSize(), QSize(297, 81));
        const QImage title = w.grab(banner->geometry()).toImage(); // as it stands in the window
        const auto near = [](QRgb pixel, QColor expected) {
            const QColor got(pixel);
            return qAbs(got.red() - expected.red()) <= 8 && qAbs(got.green() - expected.green()) <= 8 &&
                   qAbs(got.blue() - expected.blue()) <= 8;
        };
        QVERIFY(near(title.pixel(0, 0), QColor(0x1B, 0x5E, 0x20)));
        QVERIFY(near(title.pixel(title.width() - 1, title.height() - 1), QColor(0x66, 0xBB, 0x6A)));
        QVERIFY(near(title.pixel(title.width() - 1, 0), QColor(0x40, 0x8C, 0x45))); // halfway
        int white = 0;
        for (int x = 0; x < title.width(); ++x)
            white += title.pixel(x, title.height() / 2) == qRgb(255, 255, 255) ? 1 : 0;
        QVERIFY2(white > 10, qPrintable(QString::number(white)));

        QLineEdit* box = f.connectionBox();
        const auto colour = [box] {
            const QImage image = box->grab().toImage();
            return QColor(image.pixel(image.width() - 6, image.height() / 2));
        };
        QCOMPARE(colour(), QColor(0xF0, 0xD7, 0xAC));
        box->setFocus();
        f.operatorBox()->setFocus();
        QCOMPARE(colour(), QColor(0xC8, 0xC8, 0xC8));
        box->setFocus();
        QCOMPARE(colour(), QColor(0xF0, 0xD7, 0xAC));
    }

    void exitEndsTheLogin() {
        LoginFixture f;
        QVERIFY(f.open(u"sqlite"_s));
        QTest::keyClick(f.login.get(), Qt::Key_Escape);
        QCOMPARE(f.login->result(), int(QDialog::Rejected));
        QVERIFY(!f.login->isVisible());
        QVERIFY(f.state.operatorName.isEmpty());
        QVERIFY(f.open(u"sqlite"_s));
        f.exitButton()->click();
        QCOMPARE(f.login->result(), int(QDialog::Rejected));
    }

    void saveAndRestart() {
        LoginFixture f;
        QVERIFY(f.open(QString()));
        const QString text = u"Provider=SQLite;Data Source=data/新库.mdb"_s;
        f.connectionBox()->setText(text);
        f.saveConnectionButton()->click();
        QCOMPARE(f.prompter.lastText(), u"配置成功！\r\n\r\n现在重启程序！"_s);
        QCOMPARE(f.prompter.prompts.last().kind, PromptKind::Warning);
        QCOMPARE(f.restarts, 1);
        QCOMPARE(f.login->result(), int(QDialog::Rejected)); // this instance ends; the new one logs in
        QString stored, error;
        QVERIFY(ConfigFile::readConnectionString(f.state.appDir, stored, error));
        QCOMPARE(stored, text);
        QVERIFY(f.state.connectionString.isEmpty()); // never switched over in place
    }

    // The set-up row never shows the database password; saving writes the real one.
    void passwordHidden() {
        LoginFixture f;
        const QString connection =
            u"Provider=PostgreSQL;Data Source=127.0.0.1;Port=1;Initial Catalog=tax;User ID=tax;Password=s3cret"_s;
        QVERIFY(f.open(QString(), connection));
        QCOMPARE(f.prompter.lastText(), u"连接数据库错误！  "_s);
        QVERIFY(!f.connectionBox()->text().contains(u"s3cret"_s));
        QVERIFY(f.connectionBox()->text().contains(u"Password=******"_s));
        QCOMPARE(f.login->connectionText(), connection);
        // Another host typed over the shown text keeps the hidden password.
        f.connectionBox()->setText(f.connectionBox()->text().replace(u"127.0.0.1"_s, u"db.local"_s));
        f.saveConnectionButton()->click();
        QCOMPARE(f.restarts, 1);
        QString stored, error;
        QVERIFY(ConfigFile::readConnectionString(f.state.appDir, stored, error));
        QCOMPARE(stored, QString(connection).replace(u"127.0.0.1"_s, u"db.local"_s));
    }

    void saveFails() {
        LoginFixture f;
        QVERIFY(f.open(QString()));
        f.state.appDir = u"/proc/"_s; // no file can be made there, not even by root
        f.connectionBox()->setText(u"Provider=SQLite;Data Source=x.mdb"_s);
        f.saveConnectionButton()->click();
        QCOMPARE(f.prompter.lastText(), u"配置失败！   "_s);
        QCOMPARE(f.prompter.prompts.last().kind, PromptKind::Error);
        QCOMPARE(f.restarts, 0);
        QVERIFY(f.login->isVisible());
    }

    // The disk fills up while the save writes Config.Ini: the operator is told, the file keeps what it held
    // (the connection and the other sections), and the program is not restarted.
    void saveOnFullDisk() {
        LoginFixture f;
        QVERIFY(f.open(QString()));
        const QString path = ConfigFile::filePath(f.state.appDir);
        QString error;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Settings]\r\nLoginPassword=tibsolme\r\n");
        }
        QVERIFY(ConfigFile::writeConnectionString(f.state.appDir, u"Provider=SQLite;Data Source=old.mdb"_s,
                                                  error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        f.connectionBox()->setText(u"Provider=SQLite;Data Source=new.mdb"_s);
        {
            FileSizeLimit::Scope full(32);
            f.saveConnectionButton()->click();
        }
        QCOMPARE(f.prompter.lastText(), u"配置失败！   "_s);
        QVERIFY(f.prompter.prompts.last().details.contains(u"Config.Ini"_s));
        QCOMPARE(f.restarts, 0);
        QVERIFY(f.login->isVisible());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void saveEmptyOpensTheDialog() {
        LoginFixture f;
        QVERIFY(f.open(QString()));
        QString title;
        closeNextModal(f.login.get(), &title);
        f.saveConnectionButton()->click();
        QCOMPARE(title, u"数据库连接"_s);
        QCOMPARE(f.connectionBox()->text(), QString()); // cancelled: unchanged
        QVERIFY(!QFile::exists(ConfigFile::filePath(f.state.appDir)));
        QCOMPARE(f.restarts, 0);
    }

    void connectionDialog() {
        QTemporaryDir dir;
        RecordingPrompter prompter;
        const QString pg =
            u"Provider=PostgreSQL;Data Source=db.local;Port=5433;Initial Catalog=tax;User ID=u;Password=\"p;w\""_s;
        ConnectionDialog edit(pg, dir.path(), prompter);
        QCOMPARE(TestUi::child<QComboBox>(&edit, "providerBox")->currentIndex(), 1);
        QCOMPARE(TestUi::child<QLineEdit>(&edit, "hostBox")->text(), u"db.local"_s);
        QCOMPARE(TestUi::child<QSpinBox>(&edit, "portBox")->value(), 5433);
        QCOMPARE(TestUi::child<QLineEdit>(&edit, "passwordBox")->text(), u"p;w"_s);
        QCOMPARE(edit.connectionString(), pg); // the whole string, password included

        ConnectionDialog sqlite(QString(), dir.path(), prompter);
        QCOMPARE(sqlite.connectionString(), u"Provider=SQLite;Data Source=data/BKdata.mdb"_s);
        QVERIFY(!sqlite.testConnection());
        QCOMPARE(prompter.lastText(), u"连接数据库错误！  "_s);
        QVERIFY(prompter.prompts.last().details.contains(u"BKdata.mdb"_s));
        QString error;
        const QString file = TestDb::fresh(u"sqlite"_s, dir.path(), error);
        ConnectionDialog working(file, dir.path(), prompter);
        QVERIFY(working.testConnection());
        QCOMPARE(prompter.lastText(), u"连接成功！  "_s);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
