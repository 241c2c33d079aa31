/*
 * Builds the fixed-size backup window with three tabs: backup and restore of the embedded database
 * file, an SQL tab whose buttons only close the window, and compaction. OK on the embedded tab
 * runs a backup or restore through a DatabaseMaintenance built from the shared connection string
 * and program directory. The compaction tab releases the connection, compacts the file, then
 * reopens the connection. runWithProgress wraps each long operation in a cancellable progress
 * dialog, either on this thread with events pumped from the progress callback or on a worker
 * thread that a timer polls. Successful operations are recorded in the audit trail, and every
 * action ends by closing the window with accept().
 */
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
#include <QTimer>

#include <atomic>

#include "admin/DatabaseMaintenance.h"
#include "admin/MaintenanceTrail.h"
#include "common/Prompter.h"
#include "data/AuditTrail.h"
#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace {
// The caption used by every prompt of the compaction tab.
const QString CompactCaption = u"提示信息"_s;
// Restore and compaction are for administrators; a backup anybody may make.
const QString RestoreRefused = u"只有管理员才能还原数据库！"_s;
const QString CompactRefused = u"只有管理员才能压缩数据库！"_s;

// One tab of the file kind: notes, backup/restore choice, path box with its "......" button, OK and exit.
// Its parts are named prefix + what they are ("embeddedNotes", "serverOkButton").
struct FileTab {
    QTextEdit* notes;
    QRadioButton* backupChoice;
    QRadioButton* restoreChoice;
    QLineEdit* pathBox;
    QPushButton* chooseButton;
    QPushButton* okButton;
    QPushButton* exitButton;
};

template <class W> W* named(W* widget, const QString& prefix, const QString& role) {
    widget->setObjectName(prefix + role);
    return widget;
}

// Every widget is a child of page, placed at fixed coordinates, and only the backup choice starts
// checked. The choose and exit buttons are not auto-default, so Enter goes to the tab's OK button.
FileTab makeFileTab(QWidget* page, const QString& prefix) {
    FileTab tab{};
    tab.notes = named(new QTextEdit(page), prefix, u"Notes"_s);
    tab.notes->setGeometry(8, 8, 305, 64);
    tab.notes->setReadOnly(true);
    QPalette grey = tab.notes->palette();
    grey.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    tab.notes->setPalette(grey);
    tab.notes->setPlainText(u"说明:"_s);
    tab.backupChoice = named(new QRadioButton(u"备份"_s, page), prefix, u"BackupChoice"_s);
    tab.backupChoice->setGeometry(16, 80, 60, 20);
    tab.backupChoice->setChecked(true);
    tab.restoreChoice = named(new QRadioButton(u"还原"_s, page), prefix, u"RestoreChoice"_s);
    tab.restoreChoice->setGeometry(96, 80, 60, 20);
    // The label is not returned; page owns it as a child widget.
    auto* pathLabel = named(new QLabel(u"选择备："_s, page), prefix, u"PathLabel"_s);
    pathLabel->setGeometry(8, 112, 64, 21);
    tab.pathBox = named(new QLineEdit(page), prefix, u"PathBox"_s);
    tab.pathBox->setGeometry(72, 112, 212, 21);
    tab.chooseButton = named(new QPushButton(u"......"_s, page), prefix, u"ChooseButton"_s);
    tab.chooseButton->setGeometry(284, 112, 29, 21);
    tab.chooseButton->setAutoDefault(false);
    tab.okButton = named(new QPushButton(u"确定"_s, page), prefix, u"OkButton"_s);
    tab.okButton->setGeometry(150, 168, 75, 25);
    tab.exitButton = named(new QPushButton(u"退出"_s, page), prefix, u"ExitButton"_s);
    tab.exitButton->setGeometry(238, 168, 75, 25);
    tab.exitButton->setAutoDefault(false);
    return tab;
}
} // namespace

BackupDialog::BackupDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent)
    : QDialog(parent), state_(state), data_(data), prompter_(prompter) {
    setWindowTitle(u"数据备份"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(329, 242);

    pages = new QTabWidget(this);
    pages->setObjectName(u"pages"_s);
    pages->setGeometry(0, 0, 329, 242);

    // The page is created without a parent; addTab reparents it to the tab widget, which then owns
    // it.
    embeddedFilePage = new QWidget;
    embeddedFilePage->setObjectName(u"embeddedFilePage"_s);
    const FileTab embedded = makeFileTab(embeddedFilePage, u"embedded"_s);
    embeddedNotes = embedded.notes;
    embeddedBackupChoice = embedded.backupChoice;
    embeddedRestoreChoice = embedded.restoreChoice;
    embeddedPathBox = embedded.pathBox;
    // The embedded path box is read-only, so a path can only come from the "......" button through
    // selectFile.
    embeddedPathBox->setReadOnly(true);
    QPalette grey = embeddedPathBox->palette();
    grey.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    embeddedPathBox->setPalette(grey);
    embeddedOkButton = embedded.okButton;
    pages->addTab(embeddedFilePage, u"Access数据库"_s);

    serverDatabasePage = new QWidget;
    serverDatabasePage->setObjectName(u"serverDatabasePage"_s);
    const FileTab server = makeFileTab(serverDatabasePage, u"server"_s);
    // Only the server tab's OK button is kept as a member, for the default-button switching below.
    serverOkButton = server.okButton;
    pages->addTab(serverDatabasePage, u"SQL数据库"_s);

    compactionPage = new QWidget;
    compactionPage->setObjectName(u"compactionPage"_s);
    auto* compactionLabel = new QLabel(u"正在进行数据压缩......"_s, compactionPage);
    compactionLabel->setObjectName(u"compactionLabel"_s);
    compactionLabel->setGeometry(72, 48, 200, 21);
    serverConnectionNote = new QLabel(compactionPage);
    serverConnectionNote->setObjectName(u"serverConnectionNote"_s);
    serverConnectionNote->setGeometry(8, 80, 305, 56);
    serverConnectionNote->setWordWrap(true);
    compactButton = new QPushButton(u"压    缩"_s, compactionPage);
    compactButton->setObjectName(u"compactButton"_s);
    compactButton->setGeometry(64, 150, 85, 25);
    auto* compactionExitButton = new QPushButton(u"退    出"_s, compactionPage);
    compactionExitButton->setObjectName(u"compactionExitButton"_s);
    compactionExitButton->setGeometry(176, 150, 85, 25);
    compactionExitButton->setAutoDefault(false);
    pages->addTab(compactionPage, u"数据库压缩(Access)"_s);
    // The window opens on the compaction tab. This happens before currentChanged is connected,
    // which is why defaults() is also called once by hand below.
    showPage(Page::Compaction);

    connect(embedded.chooseButton, &QPushButton::clicked, this, &BackupDialog::selectFile);
    connect(embeddedOkButton, &QPushButton::clicked, this, &BackupDialog::runBackupOrRestore);
    connect(embedded.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // The SQL tab only closes the window.
    connect(serverOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(server.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(compactButton, &QPushButton::clicked, this, &BackupDialog::compactDatabase);
    connect(compactionExitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Each tab's OK button is the default one while its tab is in front.
    auto defaults = [this] {
        embeddedOkButton->setDefault(pages->currentWidget() == embeddedFilePage);
        serverOkButton->setDefault(pages->currentWidget() == serverDatabasePage);
        compactButton->setDefault(pages->currentWidget() == compactionPage);
    };
    connect(pages, &QTabWidget::currentChanged, this, defaults);
    defaults();

    // With save set, this asks for a name to write, without the overwrite question. Otherwise it
    // asks for an existing file. current seeds the dialog with the last path.
    chooseFile = [this](bool save, const QString& current) {
        // The overwrite question concerns the name with ".MDB" appended, so the dialog asks none.
        return save ? QFileDialog::getSaveFileName(this, QString(), current, QString(), nullptr,
                                                   QFileDialog::DontConfirmOverwrite)
                    : QFileDialog::getOpenFileName(this, QString(), current);
    };
}

BackupDialog::~BackupDialog() = default;

void BackupDialog::showPage(Page page) {
    switch (page) {
    case Page::EmbeddedFile:
        pages->setCurrentWidget(embeddedFilePage);
        return;
    case Page::ServerDatabase:
        pages->setCurrentWidget(serverDatabasePage);
        return;
    case Page::Compaction:
        pages->setCurrentWidget(compactionPage);
        return;
    }
}

void BackupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A connection that is not SQLite is treated as a server database, and the note explains the
    // limits that follow.
    const bool server = !data_.isSQLite();
    const QString note =
        server
            ? u"当前连接的是 PostgreSQL 数据库：备份只作用于程序目录下的内置数据库文件 data/BKdata.mdb；还原和压缩只作用于程序连接的数据库，此时不可用。"_s
            : QString();
    serverConnectionNote->setText(note);
    serverConnectionNote->setVisible(server);
    // On the embedded tab the same note is appended under the "说明:" heading, so it is visible from
    // both tabs.
    embeddedNotes->setPlainText(server ? u"说明:\n"_s + note : u"说明:"_s);
}

// Backup and restore each remember their own path. A cancelled dialog returns empty and keeps the
// earlier path, which is then shown again.
void BackupDialog::selectFile() {
    if (embeddedBackupChoice->isChecked()) {
        const QString chosen = chooseFile(true, backupFile_);
        if (!chosen.isEmpty())
            backupFile_ = chosen;
        if (!backupFile_.isEmpty())
            embeddedPathBox->setText(QDir::toNativeSeparators(backupFile_));
    } else if (embeddedRestoreChoice->isChecked()) {
        const QString chosen = chooseFile(false, restoreFile_);
        if (!chosen.isEmpty())
            restoreFile_ = chosen;
        if (!restoreFile_.isEmpty())
            embeddedPathBox->setText(QDir::toNativeSeparators(restoreFile_));
    }
}

// Only a Yes answer counts as permission to overwrite.
bool BackupDialog::askOverwrite() {
    return prompter_.show(u"存在数据库重名，是否覆盖？"_s, u"存盘选项"_s, PromptKind::Question) ==
           PromptAnswer::Yes;
}

void BackupDialog::runBackupOrRestore() {
    // Built fresh on each click, so it always uses the current connection string and program
    // directory.
    DatabaseMaintenance maintenance(data_, state_.connectionString, state_.appDir);
    QString error;
    // Besides a non-empty box, the remembered file for the chosen mode must be set. If it is not,
    // nothing runs and the window simply closes.
    if (embeddedPathBox->text().isEmpty()) {
        prompter_.warn(u"请选择路径！    "_s);
    } else if (embeddedBackupChoice->isChecked() && !backupFile_.isEmpty()) {
        // ".MDB" is always appended: the name x.mdb gives x.mdb.MDB.
        const QString target = backupFile_ + u".MDB"_s;
        // The question is asked only when the .MDB target already exists; answering No skips the
        // backup silently.
        if (!QFileInfo::exists(target) || askOverwrite()) {
            // Backups run on this thread, with the progress callback pumping events so that Cancel
            // is seen.
            const bool ok = runWithProgress(u"正在备份数据库……"_s, maintenance, false,
                                            [&] { return maintenance.backup(target, error); });
            // The trail note is empty when recording worked. Either way it goes along with the
            // success message.
            if (ok)
                prompter_.warn(u"备份成功！   "_s,
                               recordInTrail(AuditTrail::Action::Backup, QDir::toNativeSeparators(target)));
            else if (maintenance.cancelled())
                prompter_.warn(u"备份已取消，没有写入备份文件。"_s);
            else
                prompter_.fail(u"备份失败！\n%1"_s.arg(error));
        }
    } else if (embeddedRestoreChoice->isChecked() && !restoreFile_.isEmpty()) {
        // Restoring replaces every operator with those of the file, administrators included.
        if (!state_.isAdministrator) {
            prompter_.warn(RestoreRefused);
        } else if (!maintenance.connectedToFile(error)) {
            prompter_.fail(u"恢复失败！\n%1"_s.arg(error));
        } else if (!QFileInfo::exists(maintenance.databaseFile()) || askOverwrite()) {
            const bool ok = runWithProgress(u"正在还原数据库……"_s, maintenance, false,
                                            [&] { return maintenance.restore(restoreFile_, error); });
            if (ok)
                prompter_.warn(u"恢复成功！   "_s, recordInTrail(AuditTrail::Action::Restore,
                                                                 QDir::toNativeSeparators(restoreFile_)));
            else if (maintenance.cancelled())
                prompter_.warn(u"还原已取消，数据库没有改动。"_s);
            else
                prompter_.fail(u"恢复失败！\n%1"_s.arg(error));
        }
    }
    // Every branch, refused, declined, failed or done, closes the window.
    accept();
}

void BackupDialog::compactDatabase() {
    DatabaseMaintenance maintenance(data_, state_.connectionString, state_.appDir);
    QString refusal;
    // The administrator check comes before the connection check, so non-administrators never learn
    // which kind of database is in use.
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
    // The connection is released before the question, and the reopen below runs on every path from
    // here, including a No answer.
    maintenance.release();
    QString compactedSize; // the sizes before and after, once the compaction has succeeded
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (prompter_.show(u"确定数据库压缩吗？"_s, CompactCaption, PromptKind::Question) == PromptAnswer::Yes) {
        const QString path = maintenance.databaseFile();
        QString error;
        qint64 kb = 0;
        // The size before compaction is copied into before, because the second measurement
        // overwrites kb.
        bool ok = DatabaseMaintenance::fileKilobytes(path, kb, error);
        const qint64 before = kb;
        if (ok) {
            prompter_.show(u"数据库未压缩时大小:%1 KB"_s.arg(kb), CompactCaption, PromptKind::Information);
            // Compaction runs on a worker thread, and the size after is read only if compact
            // returned true. For example, 2048 KB before and 512 KB after give the trail detail
            // "2048 KB → 512 KB".
            ok = runWithProgress(u"正在进行数据压缩......"_s, maintenance, true,
                                 [&] { return maintenance.compact(error); }) &&
                 DatabaseMaintenance::fileKilobytes(path, kb, error);
        }
        // A cancelled compaction is never recorded, even if the work itself returned true.
        if (ok && !maintenance.cancelled())
            compactedSize = u"%1 KB → %2 KB"_s.arg(before).arg(kb);
        if (maintenance.cancelled())
            prompter_.show(u"数据库压缩已取消，数据库没有改动。"_s, CompactCaption, PromptKind::Information);
        else if (ok)
            prompter_.show(u"数据库压缩完毕！\n数据库压缩后大小:%1 KB"_s.arg(kb), CompactCaption,
                           PromptKind::Information);
        else
            prompter_.show(u"数据库压缩失败！"_s, CompactCaption, PromptKind::Information, error);
    }
    QString reopenError;
    // The wait cursor stays until the reopen attempt has finished.
    const bool reopened = maintenance.reopen(reopenError);
    QApplication::restoreOverrideCursor();
    if (!reopened)
        prompter_.fail(u"连接数据库错误：%1"_s.arg(reopenError));
    else if (!compactedSize.isEmpty())
        if (const QString note = recordInTrail(AuditTrail::Action::Compact, compactedSize); !note.isEmpty())
            prompter_.warn(note);
    accept();
}

// MaintenanceTrail::record returns an empty error on success; otherwise the error is wrapped in a
// note for the operator.
QString BackupDialog::recordInTrail(const QString& action, const QString& detail) {
    const QString error = MaintenanceTrail::record(data_, action, detail);
    return error.isEmpty() ? QString() : u"未能记入操作日志：%1"_s.arg(error);
}

bool BackupDialog::runWithProgress(const QString& label, DatabaseMaintenance& maintenance, bool background,
                                   const std::function<bool()>& work) {
    // The range is 0 to 100. Auto reset and auto close are off so that reaching 100 neither hides
    // nor resets the dialog before work returns.
    QProgressDialog progress(label, u"取消"_s, 0, 100, this);
    progress.setObjectName(u"maintenanceProgress"_s);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // Shown at once: while it is up, it alone takes the operator's input.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    bool result = false;
    if (!background) {
        // The callback updates the bar and processes events so that a click on Cancel is seen. Its
        // false return is what tells the work to stop.
        maintenance.setProgress([&progress](int percent) {
            progress.setValue(percent);
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
        result = work();
        // The callback is cleared before returning, since it refers to the local progress dialog.
        maintenance.setProgress({});
        return result;
    }
    // The worker reports into these; the bar reads them a few times a second.
    std::atomic<int> percent{0};
    std::atomic<bool> cancel{false};
    // The worker must not touch widgets, so its callback only writes to and reads from atomics.
    maintenance.setProgress([&](int done) {
        percent = done;
        return !cancel.load();
    });
    // canceled is emitted on this thread; the worker sees the flag the next time it reports
    // progress.
    connect(&progress, &QProgressDialog::canceled, &progress, [&] { cancel = true; });
    QTimer poll;
    connect(&poll, &QTimer::timeout, &progress, [&] {
        // Once cancelled, the timer stops moving the bar.
        if (!cancel)
            progress.setValue(percent.load());
    });
    poll.start(100);
    // work runs on the new thread and writes result there; result is read only after wait().
    QThread* thread = QThread::create([&] { result = work(); });
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // If the thread has already finished, exec is skipped, because the loop would otherwise wait
    // for a quit that may never come.
    if (!thread->isFinished())
        loop.exec();
    // wait() guarantees the thread has fully stopped before it is deleted and result is returned.
    thread->wait();
    delete thread;
    // The callback refers to local atomics, so it is cleared before they go out of scope.
    maintenance.setProgress({});
    return result;
}
