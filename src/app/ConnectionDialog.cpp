/*
 * Turns a connection string into separate form rows and back. The constructor parses the initial
 * string with ConnectionSpec::parse and fills either the SQLite file row or the server rows from
 * it; showProviderRows hides the rows of the provider not chosen. connectionString() rebuilds a
 * string from the rows the chosen provider uses. The OK button and testConnection both work from
 * that string, and OK closes the dialog only when the string parses again.
 */
#include "app/ConnectionDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "common/Prompter.h"
#include "data/ConnectionString.h"
#include "data/Database.h"

using namespace Qt::StringLiterals;

ConnectionDialog::ConnectionDialog(const QString& initial, const QString& appDir, Prompter& prompter,
                                   QWidget* parent)
    : QDialog(parent), appDir_(appDir), prompter_(prompter) {
    setWindowTitle(u"数据库连接"_s);
    auto* form = new QFormLayout;
    providerBox = new QComboBox;
    providerBox->setObjectName(u"providerBox"_s);
    providerBox->addItem(u"SQLite（本机数据库文件）"_s, u"SQLite"_s);
    providerBox->addItem(u"PostgreSQL（数据库服务器）"_s, u"PostgreSQL"_s);
    form->addRow(u"数据库类型："_s, providerBox);

    auto* fileRow = new QWidget;
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileBox = new QLineEdit;
    fileBox->setObjectName(u"fileBox"_s);
    fileBox->setPlaceholderText(u"data/BKdata.mdb"_s);
    browseButton = new QToolButton;
    browseButton->setObjectName(u"browseButton"_s);
    browseButton->setText(u"..."_s);
    fileLayout->addWidget(fileBox);
    fileLayout->addWidget(browseButton);
    form->addRow(u"数据库文件："_s, fileRow);

    hostBox = new QLineEdit;
    hostBox->setObjectName(u"hostBox"_s);
    hostBox->setPlaceholderText(u"127.0.0.1"_s);
    form->addRow(u"服务器："_s, hostBox);
    portBox = new QSpinBox;
    portBox->setObjectName(u"portBox"_s);
    portBox->setRange(0, 65535);
    portBox->setSpecialValueText(u"默认 (5432)"_s);
    form->addRow(u"端口："_s, portBox);
    databaseBox = new QLineEdit;
    databaseBox->setObjectName(u"databaseBox"_s);
    form->addRow(u"数据库："_s, databaseBox);
    userBox = new QLineEdit;
    userBox->setObjectName(u"userBox"_s);
    form->addRow(u"用户名："_s, userBox);
    passwordBox = new QLineEdit;
    passwordBox->setObjectName(u"passwordBox"_s);
    passwordBox->setEchoMode(QLineEdit::Password);
    form->addRow(u"密码："_s, passwordBox);
    // These two lists decide which form rows showProviderRows shows. The file row is registered by
    // its container widget, the server rows by their fields.
    sqliteRows_ = {fileRow};
    serverRows_ = {hostBox, portBox, databaseBox, userBox, passwordBox};

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    testButton = buttons->addButton(u"测试连接"_s, QDialogButtonBox::ActionRole);
    testButton->setObjectName(u"testButton"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    ConnectionSpec link;
    // This default file is kept when the initial string is blank or unreadable.
    link.dataSource = u"data/BKdata.mdb"_s;
    QString error;
    if (!initial.trimmed().isEmpty())
        ConnectionSpec::parse(initial, link, error); // an unreadable string leaves the defaults
    // Any provider other than SQLite selects the PostgreSQL entry.
    providerBox->setCurrentIndex(link.provider == ConnectionSpec::Provider::SQLite ? 0 : 1);
    if (link.provider == ConnectionSpec::Provider::SQLite) {
        fileBox->setText(link.dataSource);
    } else {
        hostBox->setText(link.dataSource);
        portBox->setValue(link.port);
        databaseBox->setText(link.database);
        userBox->setText(link.user);
        passwordBox->setText(link.password);
    }
    // Called directly here because the combo's signal is connected only afterwards.
    showProviderRows();

    connect(providerBox, &QComboBox::currentIndexChanged, this, &ConnectionDialog::showProviderRows);
    connect(browseButton, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, u"选择数据库文件"_s, appDir_, u"数据库文件 (*.mdb *.db *.sqlite);;所有文件 (*)"_s);
        if (file.isEmpty())
            return;
        // A file inside the program's directory is kept relative, so the folder can move as a whole.
        const QString relative = QDir(appDir_).relativeFilePath(file);
        // Example: appDir /opt/tax/ with file /opt/tax/data/b.db gives data/b.db. The file
        // /home/b.db gives ../../home/b.db, which starts with "..", so the absolute path is kept.
        fileBox->setText(appDir_.isEmpty() || relative.startsWith(u".."_s) ? file : relative);
    });
    connect(testButton, &QPushButton::clicked, this, &ConnectionDialog::testConnection);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        ConnectionSpec checked;
        QString error;
        // A string that ConnectionSpec::parse refuses keeps the dialog open after a warning, so
        // the caller never receives it.
        if (!ConnectionSpec::parse(connectionString(), checked, error)) {
            prompter_.warn(error);
            return;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ConnectionDialog::showProviderRows() {
    const bool sqlite = providerBox->currentIndex() == 0;
    // The form is item 0 of the top-level layout because the constructor adds it before the button
    // box.
    auto* form = qobject_cast<QFormLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    for (QWidget* w : sqliteRows_)
        form->setRowVisible(w, sqlite);
    for (QWidget* w : serverRows_)
        form->setRowVisible(w, !sqlite);
    // The dialog grows or shrinks to fit the rows now visible.
    adjustSize();
}

QString ConnectionDialog::connectionString() const {
    ConnectionSpec link;
    if (providerBox->currentIndex() == 0) {
        link.provider = ConnectionSpec::Provider::SQLite;
        // Only the chosen provider's rows are read. All fields but the password are trimmed, so
        // spaces in a password survive.
        link.dataSource = fileBox->text().trimmed();
    } else {
        link.provider = ConnectionSpec::Provider::PostgreSQL;
        link.dataSource = hostBox->text().trimmed();
        // A value of 0, shown with the default text, is passed on as it stands.
        link.port = portBox->value();
        link.database = databaseBox->text().trimmed();
        link.user = userBox->text().trimmed();
        link.password = passwordBox->text();
    }
    return link.toString();
}

bool ConnectionDialog::testConnection() {
    // This local Database is opened only for the probe and is separate from the program's own
    // connection object.
    Database probe;
    QString error;
    if (!probe.open(connectionString(), appDir_, error)) {
        prompter_.warn(u"连接数据库错误！  "_s, error);
        return false;
    }
    prompter_.inform(u"连接成功！  "_s);
    return true;
}
