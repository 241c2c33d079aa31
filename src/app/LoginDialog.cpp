#include "app/LoginDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QResource>
#include <QTimer>

#include "admin/Login.h"
#include "app/ConnectionDialog.h"
#include "common/Prompter.h"
#include "data/ConfigFile.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "print/PageFonts.h"

using namespace Qt::StringLiterals;

namespace {
// Client heights with the set-up row cut off and shown.
constexpr int ShortHeight = 184;
constexpr int TallHeight = 222;
const QString PasswordMask = u"******"_s;
const QString EditColour = u"QLineEdit { background: #F0D7AC; }"_s;
const QString IdleColour = u"QLineEdit { background: #C8C8C8; }"_s; // the system scroll-bar grey

// The banner picture, kept in the program as bare pixels (rows of red, green and blue), at its size and at
// twice its size for screens of higher density.
QPixmap bannerPicture(qreal density) {
    const int scale = density > 1 ? 2 : 1;
    const QSize size = LoginDialog::BannerSize * scale;
    const QResource pixels(scale == 1 ? u":/login/banner.rgb"_s : u":/login/banner@2x.rgb"_s);
    if (pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != qint64(size.width()) * size.height() * 3)
        return {};
    QImage picture(pixels.data(), size.width(), size.height(), size.width() * 3, QImage::Format_RGB888);
    picture.setDevicePixelRatio(scale);
    return QPixmap::fromImage(picture); // a copy: the image only borrows the program's bytes
}

QPushButton* button(const QString& caption, QWidget* parent, QRect place) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(place);
    b->setAutoDefault(false); // Enter means what the two boxes say it means, nothing else
    return b;
}
} // namespace

LoginDialog::LoginDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent)
    : QDialog(parent), state_(state), data_(data), prompter_(prompter) {
    setWindowTitle(title());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    const QFont song = windowFont();
    setFont(song);
    setFixedSize(299, ShortHeight);

    // A picture, drawn once: the title's bold face at its size would otherwise be opened, emboldened and
    // rendered glyph by glyph before the window can stand.
    banner = new QLabel(this);
    banner->setObjectName(u"banner"_s);
    banner->setGeometry(QRect(QPoint(1, 0), BannerSize));
    banner->setPixmap(bannerPicture(devicePixelRatio()));
    banner->setAccessibleName(title());

    operatorGroup = new QGroupBox(u"操作员"_s, this);
    operatorGroup->setObjectName(u"operatorGroup"_s);
    operatorGroup->setGeometry(6, 84, 287, 96);
    operatorLabel = new QLabel(u"操作员:"_s, operatorGroup);
    operatorLabel->setObjectName(u"operatorLabel"_s);
    operatorLabel->move(12, 24);
    operatorBox = new QComboBox(operatorGroup);
    operatorBox->setObjectName(u"operatorBox"_s);
    operatorBox->setEditable(true);
    operatorBox->setInsertPolicy(QComboBox::NoInsert);
    operatorBox->setGeometry(64, 19, 124, 22);
    operatorBox->setEditText(u"admin"_s);
    passwordLabel = new QLabel(u"密  码:"_s, operatorGroup);
    passwordLabel->setObjectName(u"passwordLabel"_s);
    passwordLabel->move(12, 50);
    passwordBox = new QLineEdit(operatorGroup);
    passwordBox->setObjectName(u"passwordBox"_s);
    passwordBox->setEchoMode(QLineEdit::Password);
    passwordBox->setGeometry(64, 46, 124, 21);
    passwordBox->setText(ConfigFile::readSettings(state_.appDir).loginPassword);
    logInButton = button(u"登 陆"_s, operatorGroup, {200, 17, 75, 25});
    logInButton->setObjectName(u"logInButton"_s);
    exitButton = button(u"退 出"_s, operatorGroup, {200, 45, 75, 25});
    exitButton->setObjectName(u"exitButton"_s);
    setupBox = new QCheckBox(u"配置数据库,不正确本程序将无法运行"_s, operatorGroup);
    setupBox->setObjectName(u"setupBox"_s);
    setupBox->move(12, 72);

    connectionBox = new QLineEdit(this);
    connectionBox->setObjectName(u"connectionBox"_s);
    connectionBox->setGeometry(6, 190, 180, 23); // coloured when the row first opens
    configureButton = button(u"配置"_s, this, {190, 189, 48, 25});
    configureButton->setObjectName(u"configureButton"_s);
    saveConnectionButton = button(u"保 存"_s, this, {242, 189, 52, 25});
    saveConnectionButton->setObjectName(u"saveConnectionButton"_s);

    // Keyboard order: the group first, then the set-up row.
    setTabOrder(operatorBox, passwordBox);
    setTabOrder(passwordBox, logInButton);
    setTabOrder(logInButton, exitButton);
    setTabOrder(exitButton, setupBox);
    setTabOrder(setupBox, connectionBox);
    setTabOrder(connectionBox, configureButton);
    setTabOrder(configureButton, saveConnectionButton);

    operatorBox->installEventFilter(this);
    if (operatorBox->lineEdit())
        operatorBox->lineEdit()->installEventFilter(this);
    passwordBox->installEventFilter(this);
    connectionBox->installEventFilter(this);

    connect(logInButton, &QPushButton::clicked, this, &LoginDialog::logIn);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(setupBox, &QCheckBox::toggled, this, &LoginDialog::toggleSetupRow);
    connect(configureButton, &QPushButton::clicked, this, &LoginDialog::editConnection);
    connect(saveConnectionButton, &QPushButton::clicked, this, &LoginDialog::saveConnectionAndRestart);
    toggleSetupRow();

    restartProgram = [this] {
        if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
            prompter_.fail(u"无法重新启动程序，请手动启动。"_s, QCoreApplication::applicationFilePath());
    };
    operatorBox->setFocus();
}

LoginDialog::~LoginDialog() = default;

bool LoginDialog::readConfig(AppState& state, QString& error) {
    state.appDir = QCoreApplication::applicationDirPath() + u'/';
    return ConfigFile::readConnectionString(state.appDir, state.connectionString, error);
}

QString LoginDialog::title() {
    return u"地税发票打印系统"_s;
}

QFont LoginDialog::windowFont() {
    const QString family = installedSongFamily();
    if (family.isEmpty())
        return songFont(13);
    // The installed face by its own name alone: a list with 宋体 after it has the first text look that name
    // up among the system's aliases and match fonts for it. Unhinted: the system's light hinting runs the
    // automatic hinter, which studies the whole face, tens of thousands of glyphs, before the first text is
    // drawn; at this size the glyphs differ from hinted ones by shades of grey only.
    QFont font(family);
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool LoginDialog::run(AppState& state, Database& data, Prompter& prompter, const LoginWatch& watch) {
    LoginDialog login(state, data, prompter);
    login.watch_ = watch;
    return login.exec() == QDialog::Accepted;
}

bool LoginDialog::writeConfig(QString& error) {
    return ConfigFile::writeConnectionString(state_.appDir, connectionText(), error);
}

void LoginDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (connectionStepQueued_)
        return;
    connectionStepQueued_ = true;
    // After the first paint: the window stands drawn while the connection is made, and the boxes of the
    // connection step stand over it.
    QTimer::singleShot(0, this, [this] {
        if (watch_.shown)
            watch_.shown(*this);
        connectToDatabase();
        ready_ = true;
        if (watch_.ready)
            watch_.ready(*this);
    });
}

void LoginDialog::connectToDatabase() {
    state_.isAdministrator = false;
    if (state_.connectionString.isEmpty()) {
        prompter_.warn(u"请选择配置数据库！  "_s);
        setupBox->setChecked(true);
        return;
    }
    showConnection(state_.connectionString);
    try {
        QString error;
        if (!data_.open(state_.connectionString, state_.appDir, error))
            throw DbError(error);
        fillOperatorList();
    } catch (const DbError& e) {
        prompter_.warn(u"连接数据库错误！  "_s, e.message());
    }
}

void LoginDialog::fillOperatorList() {
    operatorBox->clear();
    operatorBox->clearEditText();
    operatorBox->addItems(Login::operatorNames(data_));
    operatorBox->setCurrentIndex(-1);
    operatorBox->clearEditText();
}

void LoginDialog::logIn() {
    try {
        const Login::Result result = Login::check(data_, operatorBox->currentText(), passwordBox->text());
        switch (result.outcome) {
        case Login::Outcome::BlankPassword:
            prompter_.warn(u"密码不能为空！  "_s);
            passwordBox->setFocus();
            return;
        case Login::Outcome::Refused:
            // After too many wrong passwords the operator learns how long the next attempt waits.
            prompter_.warn(u"密码错误！  "_s,
                           result.waitSeconds > 0 ? Login::Text::waitNotice(result.waitSeconds) : QString());
            passwordBox->clear();
            passwordBox->setFocus();
            return;
        case Login::Outcome::Throttled:
            prompter_.warn(Login::Text::waitNotice(result.waitSeconds));
            passwordBox->clear();
            passwordBox->setFocus();
            return;
        case Login::Outcome::Accepted:
            if (!result.rehashError.isEmpty())
                prompter_.warn(u"密码仍以明文保存，未能改为加密保存，请通知管理员。  "_s, result.rehashError);
            state_.isAdministrator = result.isAdministrator;
            state_.operatorName = operatorBox->currentText();
            data_.setOperatorName(state_.operatorName); // what the connection changes is done by him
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

void LoginDialog::toggleSetupRow() {
    const bool open = setupBox->isChecked();
    if (open && connectionBox->styleSheet().isEmpty())
        connectionBox->setStyleSheet(EditColour); // until the box first loses the focus
    connectionBox->setVisible(open);
    configureButton->setVisible(open);
    saveConnectionButton->setVisible(open);
    setFixedSize(299, open ? TallHeight : ShortHeight);
}

void LoginDialog::editConnection() {
    ConnectionDialog dialog(connectionText(), state_.appDir, prompter_, this);
    if (dialog.exec() == QDialog::Accepted)
        showConnection(dialog.connectionString());
}

void LoginDialog::saveConnectionAndRestart() {
    if (connectionBox->text().isEmpty()) {
        editConnection();
        return;
    }
    QString error;
    if (!writeConfig(error)) {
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
        connectionBox->setText(link.toString());
        return;
    }
    connectionBox->setText(connection);
}

QString LoginDialog::connectionText() const {
    const QString text = connectionBox->text();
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
        if (enter && (watched == operatorBox || watched == operatorBox->lineEdit())) {
            passwordBox->setFocus();
            return true;
        }
        if (enter && watched == passwordBox) {
            logInButton->click();
            return true;
        }
    } else if (watched == connectionBox && event->type() == QEvent::FocusIn) {
        connectionBox->setStyleSheet(EditColour);
    } else if (watched == connectionBox && event->type() == QEvent::FocusOut) {
        connectionBox->setStyleSheet(IdleColour);
    }
    return QDialog::eventFilter(watched, event);
}
