#include "admin/BackupDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>

#include "admin/DatabaseMaintenance.h"
#include "common/Prompter.h"
#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace {
const QString CompactCaption = u"提示信息"_s;
// Restore and compaction are for administrators; a backup anybody may make.
const QString RestoreRefused = u"只有管理员才能还原数据库！"_s;
const QString CompactRefused = u"只有管理员才能压缩数据库！"_s;

// One tab of the file kind: heading, backup/restore choice, file box with its "......" button, OK and exit.
struct FileTab {
    QTextEdit* heading;
    QRadioButton* backup;
    QRadioButton* restore;
    QLabel* label;
    QLineEdit* file;
    QPushButton* choose;
    QPushButton* ok;
    QPushButton* exit;
};

FileTab makeFileTab(QWidget* page) {
    FileTab tab{};
    tab.heading = new QTextEdit(page);
    tab.heading->setGeometry(8, 8, 305, 64);
    tab.heading->setReadOnly(true);
    QPalette grey = tab.heading->palette();
    grey.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    tab.heading->setPalette(grey);
    tab.heading->setPlainText(u"说明:"_s);
    tab.backup = new QRadioButton(u"备份"_s, page);
    tab.backup->setGeometry(16, 80, 60, 20);
    tab.backup->setChecked(true);
    tab.restore = new QRadioButton(u"还原"_s, page);
    tab.restore->setGeometry(96, 80, 60, 20);
    tab.label = new QLabel(u"选择备："_s, page);
    tab.label->setGeometry(8, 112, 64, 21);
    tab.file = new QLineEdit(page);
    tab.file->setGeometry(72, 112, 212, 21);
    tab.choose = new QPushButton(u"......"_s, page);
    tab.choose->setGeometry(284, 112, 29, 21);
    tab.choose->setAutoDefault(false);
    tab.ok = new QPushButton(u"确定"_s, page);
    tab.ok->setGeometry(150, 168, 75, 25);
    tab.exit = new QPushButton(u"退出"_s, page);
    tab.exit->setGeometry(238, 168, 75, 25);
    tab.exit->setAutoDefault(false);
    return tab;
}
} // namespace

BackupDialog::BackupDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent)
    : QDialog(parent), state_(state), data_(data), prompter_(prompter) {
    setWindowTitle(u"数据备份"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(329, 242);

    AdvPageControl1 = new QTabWidget(this);
    AdvPageControl1->setGeometry(0, 0, 329, 242);

    AdvTabSheet1 = new QWidget;
    const FileTab access = makeFileTab(AdvTabSheet1);
    RichEdit2 = access.heading;
    RadioButton3 = access.backup;
    RadioButton4 = access.restore;
    Label3 = access.label;
    Edit2 = access.file;
    Edit2->setReadOnly(true);
    QPalette grey = Edit2->palette();
    grey.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    Edit2->setPalette(grey);
    Button2 = access.choose;
    BitBtn6 = access.ok;
    BitBtn5 = access.exit;
    AdvPageControl1->addTab(AdvTabSheet1, u"Access数据库"_s);

    AdvTabSheet2 = new QWidget;
    const FileTab server = makeFileTab(AdvTabSheet2);
    RichEdit1 = server.heading;
    RadioButton1 = server.backup;
    RadioButton2 = server.restore;
    Label1 = server.label;
    Edit1 = server.file;
    Button1 = server.choose;
    BitBtn1 = server.ok;
    BitBtn2 = server.exit;
    AdvPageControl1->addTab(AdvTabSheet2, u"SQL数据库"_s);

    AdvTabSheet3 = new QWidget;
    Label2 = new QLabel(u"正在进行数据压缩......"_s, AdvTabSheet3);
    Label2->setGeometry(72, 48, 200, 21);
    embeddedNote = new QLabel(AdvTabSheet3);
    embeddedNote->setGeometry(8, 80, 305, 56);
    embeddedNote->setWordWrap(true);
    BitBtn3 = new QPushButton(u"压    缩"_s, AdvTabSheet3);
    BitBtn3->setGeometry(64, 150, 85, 25);
    BitBtn4 = new QPushButton(u"退    出"_s, AdvTabSheet3);
    BitBtn4->setGeometry(176, 150, 85, 25);
    BitBtn4->setAutoDefault(false);
    AdvPageControl1->addTab(AdvTabSheet3, u"数据库压缩(Access)"_s);
    AdvPageControl1->setCurrentWidget(AdvTabSheet3);

    connect(Button2, &QPushButton::clicked, this, &BackupDialog::Button2Click);
    connect(BitBtn6, &QPushButton::clicked, this, &BackupDialog::BitBtn6Click);
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
    // The SQL tab only closes the window.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &BackupDialog::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &BackupDialog::BitBtn4Click);
    // Each tab's OK button is the default one while its tab is in front.
    auto defaults = [this] {
        BitBtn6->setDefault(AdvPageControl1->currentWidget() == AdvTabSheet1);
        BitBtn1->setDefault(AdvPageControl1->currentWidget() == AdvTabSheet2);
        BitBtn3->setDefault(AdvPageControl1->currentWidget() == AdvTabSheet3);
    };
    connect(AdvPageControl1, &QTabWidget::currentChanged, this, defaults);
    defaults();

    chooseFile = [this](bool save, const QString& current) {
        // The overwrite question concerns the name with ".MDB" appended, so the dialog asks none.
        return save ? QFileDialog::getSaveFileName(this, QString(), current, QString(), nullptr,
                                                   QFileDialog::DontConfirmOverwrite)
                    : QFileDialog::getOpenFileName(this, QString(), current);
    };
}

BackupDialog::~BackupDialog() = default;

void BackupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const bool server = !data_.isSQLite();
    const QString note =
        server
            ? u"当前连接的是 PostgreSQL 数据库：备份只作用于程序目录下的内置数据库文件 data/BKdata.mdb；还原和压缩只作用于程序连接的数据库，此时不可用。"_s
            : QString();
    embeddedNote->setText(note);
    embeddedNote->setVisible(server);
    RichEdit2->setPlainText(server ? u"说明:\n"_s + note : u"说明:"_s);
}

void BackupDialog::Button2Click() {
    if (RadioButton3->isChecked()) {
        const QString chosen = chooseFile(true, saveDialogFile);
        if (!chosen.isEmpty())
            saveDialogFile = chosen;
        if (!saveDialogFile.isEmpty())
            Edit2->setText(QDir::toNativeSeparators(saveDialogFile));
    } else if (RadioButton4->isChecked()) {
        const QString chosen = chooseFile(false, openDialogFile);
        if (!chosen.isEmpty())
            openDialogFile = chosen;
        if (!openDialogFile.isEmpty())
            Edit2->setText(QDir::toNativeSeparators(openDialogFile));
    }
}

bool BackupDialog::askOverwrite() {
    return prompter_.show(u"存在数据库重名，是否覆盖？"_s, u"存盘选项"_s, PromptKind::Question) ==
           PromptAnswer::Yes;
}

void BackupDialog::BitBtn6Click() {
    DatabaseMaintenance maintenance(data_, state_.connectionString, state_.appDir);
    QString error;
    if (Edit2->text().isEmpty()) {
        prompter_.warn(u"请选择路径！    "_s);
    } else if (RadioButton3->isChecked() && !saveDialogFile.isEmpty()) {
        // ".MDB" is always appended: the name x.mdb gives x.mdb.MDB.
        const QString target = saveDialogFile + u".MDB"_s;
        if (!QFileInfo::exists(target) || askOverwrite()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const bool ok = maintenance.backup(target, error);
            QApplication::restoreOverrideCursor();
            if (ok)
                prompter_.warn(u"备份成功！   "_s);
            else
                prompter_.fail(u"备份失败！\n%1"_s.arg(error));
        }
    } else if (RadioButton4->isChecked() && !openDialogFile.isEmpty()) {
        // Restoring replaces every operator with those of the file, administrators included.
        if (!state_.isAdministrator) {
            prompter_.warn(RestoreRefused);
        } else if (!maintenance.connectedToFile(error)) {
            prompter_.fail(u"恢复失败！\n%1"_s.arg(error));
        } else if (!QFileInfo::exists(maintenance.databaseFile()) || askOverwrite()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const bool ok = maintenance.restore(openDialogFile, error);
            QApplication::restoreOverrideCursor();
            if (ok)
                prompter_.warn(u"恢复成功！   "_s);
            else
                prompter_.fail(u"恢复失败！\n%1"_s.arg(error));
        }
    }
    accept();
}

void BackupDialog::BitBtn3Click() {
    DatabaseMaintenance maintenance(data_, state_.connectionString, state_.appDir);
    QString refusal;
    if (!state_.isAdministrator) {
        prompter_.warn(CompactRefused);
        accept();
        return;
    }
    if (!maintenance.connectedToFile(refusal)) {
        prompter_.show(u"数据库压缩失败！\n%1"_s.arg(refusal), CompactCaption, PromptKind::Information);
        accept();
        return;
    }
    maintenance.release();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (prompter_.show(u"确定数据库压缩吗？"_s, CompactCaption, PromptKind::Question) == PromptAnswer::Yes) {
        const QString path = maintenance.databaseFile();
        QString error;
        qint64 kb = 0;
        bool ok = DatabaseMaintenance::fileKilobytes(path, kb, error);
        if (ok) {
            prompter_.show(u"数据库未压缩时大小:%1 KB"_s.arg(kb), CompactCaption, PromptKind::Information);
            ok = runInBackground(u"正在进行数据压缩......"_s, [&] { return maintenance.compact(error); }) &&
                 DatabaseMaintenance::fileKilobytes(path, kb, error);
        }
        if (ok)
            prompter_.show(u"数据库压缩完毕！\n数据库压缩后大小:%1 KB"_s.arg(kb), CompactCaption,
                           PromptKind::Information);
        else
            prompter_.show(u"数据库压缩失败！"_s, CompactCaption, PromptKind::Information, error);
    }
    QString reopenError;
    const bool reopened = maintenance.reopen(reopenError);
    QApplication::restoreOverrideCursor();
    if (!reopened)
        prompter_.fail(u"连接数据库错误：%1"_s.arg(reopenError));
    accept();
}

void BackupDialog::BitBtn4Click() {
    reject();
}

bool BackupDialog::runInBackground(const QString& label, const std::function<bool()>& work) {
    bool result = false;
    QThread* thread = QThread::create([&] { result = work(); });
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QProgressDialog progress(label, QString(), 0, 0, this);
    progress.setWindowTitle(windowTitle());
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(500);
    progress.setWindowModality(Qt::WindowModal);
    thread->start();
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    return result;
}
