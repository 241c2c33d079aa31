#include "app/LoginDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include "admin/Login.h"
#include "app/ConnectionDialog.h"
#include "common/Prompter.h"
#include "data/ConfigFile.h"
#include "data/ConnectionString.h"
#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace {
// Client heights with the set-up row cut off and shown.
constexpr int ShortHeight = 184;
constexpr int TallHeight = 222;
const QString PasswordMask = u"******"_s;
const QString EditColour = u"QLineEdit { background: #F0D7AC; }"_s;
const QString IdleColour = u"QLineEdit { background: #C8C8C8; }"_s; // the system scroll-bar grey

QPushButton* button(const QString& caption, QWidget* parent, QRect place) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(place);
    b->setAutoDefault(false); // Enter means what the two boxes say it means, nothing else
    return b;
}
} // namespace

LoginDialog::LoginDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent)
    : QDialog(parent), state_(state), data_(data), prompter_(prompter) {
    setWindowTitle(u"地税发票打印系统"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont song(u"宋体"_s);
    song.setPixelSize(13);
    setFont(song);
    setFixedSize(299, ShortHeight);

    Image1 = new QLabel(u"地税发票打印系统"_s, this);
    Image1->setGeometry(1, 0, 297, 81);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(u"QLabel { color: white; font-size: 22px; font-weight: bold; background: "
                          "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1B5E20, stop:1 #66BB6A); }"_s);

    GroupBox1 = new QGroupBox(u"操作员"_s, this);
    GroupBox1->setGeometry(6, 84, 287, 96);
    Label1 = new QLabel(u"操作员:"_s, GroupBox1);
    Label1->move(12, 24);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(64, 19, 124, 22);
    ComboBox1->setEditText(u"admin"_s);
    Label2 = new QLabel(u"密  码:"_s, GroupBox1);
    Label2->move(12, 50);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setGeometry(64, 46, 124, 21);
    Edit1->setText(ConfigFile::readSettings(state_.appDir).loginPassword);
    cxButton4 = button(u"登 陆"_s, GroupBox1, {200, 17, 75, 25});
    cxButton5 = button(u"退 出"_s, GroupBox1, {200, 45, 75, 25});
    CheckBox1 = new QCheckBox(u"配置数据库,不正确本程序将无法运行"_s, GroupBox1);
    CheckBox1->move(12, 72);

    DataPathEdt = new QLineEdit(this);
    DataPathEdt->setGeometry(6, 190, 180, 23);
    DataPathEdt->setStyleSheet(EditColour);
    BitBtn1 = button(u"配置"_s, this, {190, 189, 48, 25});
    cxButton1 = button(u"保 存"_s, this, {242, 189, 52, 25});

    // Keyboard order: the group first, then the set-up row.
    setTabOrder(ComboBox1, Edit1);
    setTabOrder(Edit1, cxButton4);
    setTabOrder(cxButton4, cxButton5);
    setTabOrder(cxButton5, CheckBox1);
    setTabOrder(CheckBox1, DataPathEdt);
    setTabOrder(DataPathEdt, BitBtn1);
    setTabOrder(BitBtn1, cxButton1);

    ComboBox1->installEventFilter(this);
    if (ComboBox1->lineEdit())
        ComboBox1->lineEdit()->installEventFilter(this);
    Edit1->installEventFilter(this);
    DataPathEdt->installEventFilter(this);

    connect(cxButton4, &QPushButton::clicked, this, &LoginDialog::cxButton4Click);
    connect(cxButton5, &QPushButton::clicked, this, &LoginDialog::cxButton5Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &LoginDialog::CheckBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &LoginDialog::BitBtn1Click);
    connect(cxButton1, &QPushButton::clicked, this, &LoginDialog::cxButton1Click);
    CheckBox1Click();

    restartProgram = [this] {
        if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
            prompter_.fail(u"无法重新启动程序，请手动启动。"_s, QCoreApplication::applicationFilePath());
    };
    ComboBox1->setFocus();
}

LoginDialog::~LoginDialog() = default;

bool LoginDialog::ReadConfig(AppState& state, QString& error) {
    state.appDir = QCoreApplication::applicationDirPath() + u'/';
    return ConfigFile::readConnectionString(state.appDir, state.connectionString, error);
}

bool LoginDialog::ExecuteLogin(AppState& state, Database& data, Prompter& prompter,
                               const std::function<void(LoginDialog&)>& whenShown) {
    LoginDialog login(state, data, prompter);
    login.whenShown_ = whenShown;
    return login.exec() == QDialog::Accepted;
}

bool LoginDialog::WriteConfig(QString& error) {
    return ConfigFile::writeConnectionString(state_.appDir, connectionText(), error);
}

void LoginDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // After the window is on screen, so that the boxes of the connection step stand over it.
    QTimer::singleShot(0, this, [this] {
        FormShow();
        if (whenShown_)
            whenShown_(*this);
    });
}

void LoginDialog::FormShow() {
    state_.isAdministrator = false;
    if (state_.connectionString.isEmpty()) {
        prompter_.warn(u"请选择配置数据库！  "_s);
        CheckBox1->setChecked(true);
        return;
    }
    showConnection(state_.connectionString);
    try {
        QString error;
        if (!data_.open(state_.connectionString, state_.appDir, &error))
            throw DbError(error);
        FillOperatorList();
    } catch (const DbError& e) {
        prompter_.warn(u"连接数据库错误！  "_s, e.message());
    }
}

void LoginDialog::FillOperatorList() {
    ComboBox1->clear();
    ComboBox1->clearEditText();
    ComboBox1->addItems(Login::operatorNames(data_));
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->clearEditText();
}

void LoginDialog::cxButton4Click() {
    try {
        const Login::Result result = Login::check(data_, ComboBox1->currentText(), Edit1->text());
        switch (result.outcome) {
        case Login::Outcome::BlankPassword:
            prompter_.warn(u"密码不能为空！  "_s);
            Edit1->setFocus();
            return;
        case Login::Outcome::Refused:
            // After too many wrong passwords the operator learns how long the next attempt waits.
            prompter_.warn(u"密码错误！  "_s,
                           result.waitSeconds > 0 ? Login::Text::waitNotice(result.waitSeconds) : QString());
            Edit1->clear();
            Edit1->setFocus();
            return;
        case Login::Outcome::Throttled:
            prompter_.warn(Login::Text::waitNotice(result.waitSeconds));
            Edit1->clear();
            Edit1->setFocus();
            return;
        case Login::Outcome::Accepted:
            if (!result.rehashError.isEmpty())
                prompter_.warn(u"密码仍以明文保存，未能改为加密保存，请通知管理员。  "_s, result.rehashError);
            state_.isAdministrator = result.isAdministrator;
            state_.operatorName = ComboBox1->currentText();
            accept();
            return;
        }
    } catch (const std::exception& e) {
        // Not the login's to handle: shown with its own text, and the window stays open.
        const auto* db = dynamic_cast<const DbError*>(&e);
        prompter_.show(db ? db->message() : QString::fromLocal8Bit(e.what()), windowTitle(),
                       PromptKind::Error);
    }
}

void LoginDialog::cxButton5Click() {
    reject();
}

void LoginDialog::CheckBox1Click() {
    const bool open = CheckBox1->isChecked();
    DataPathEdt->setVisible(open);
    BitBtn1->setVisible(open);
    cxButton1->setVisible(open);
    setFixedSize(299, open ? TallHeight : ShortHeight);
}

void LoginDialog::BitBtn1Click() {
    ConnectionDialog dialog(connectionText(), state_.appDir, prompter_, this);
    if (dialog.exec() == QDialog::Accepted)
        showConnection(dialog.connectionString());
}

void LoginDialog::cxButton1Click() {
    if (DataPathEdt->text().isEmpty()) {
        BitBtn1Click();
        return;
    }
    QString error;
    if (!WriteConfig(error)) {
        prompter_.fail(u"配置失败！   "_s, error);
        return;
    }
    // The new setting takes effect in a new instance; this one never switches its connection over.
    prompter_.warn(u"配置成功！\r\n\r\n现在重启程序！"_s);
    if (restartProgram)
        restartProgram();
    reject();
}

void LoginDialog::showConnection(const QString& connection) {
    // The password stays out of sight: anybody at the login window can open the set-up row.
    ConnectionSpec link;
    QString error;
    hiddenPassword_.clear();
    if (ConnectionSpec::parse(connection, link, error) && !link.password.isEmpty()) {
        hiddenPassword_ = link.password;
        link.password = PasswordMask;
        DataPathEdt->setText(link.toString());
        return;
    }
    DataPathEdt->setText(connection);
}

QString LoginDialog::connectionText() const {
    const QString text = DataPathEdt->text();
    ConnectionSpec link;
    QString error;
    if (hiddenPassword_.isEmpty() || !ConnectionSpec::parse(text, link, error) ||
        link.password != PasswordMask)
        return text;
    link.password = hiddenPassword_;
    return link.toString();
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (watched == ComboBox1 || watched == ComboBox1->lineEdit())) {
            Edit1->setFocus();
            return true;
        }
        if (enter && watched == Edit1) {
            cxButton4->click();
            return true;
        }
    } else if (watched == DataPathEdt && event->type() == QEvent::FocusIn) {
        DataPathEdt->setStyleSheet(EditColour);
    } else if (watched == DataPathEdt && event->type() == QEvent::FocusOut) {
        DataPathEdt->setStyleSheet(IdleColour);
    }
    return QDialog::eventFilter(watched, event);
}
