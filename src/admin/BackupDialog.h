#pragma once

#include <QDialog>

#include <functional>

#include "common/AppState.h"

class DatabaseMaintenance;
class Prompter;
class Database;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;

// Backup ("数据备份"): copies the embedded database file data/BKdata.mdb to a chosen file, restores it from
// one, and compacts it. Any operator may make a backup; restore and compaction are for administrators, and
// only while the program is connected to that file. The SQL tab has the same controls and does nothing but
// close the window.
class BackupDialog : public QDialog {
    Q_OBJECT
public:
    // The tabs, left to right; a new window shows Compaction.
    enum class Page { EmbeddedFile, ServerDatabase, Compaction };

    BackupDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent = nullptr);
    ~BackupDialog() override;

    // Brings the tab of page to the front.
    void showPage(Page page);

    // Runs the file dialog (save: the backup's, else the one of the file to restore) starting at current;
    // returns the confirmed name, or an empty text when the dialog was cancelled. Tests replace it.
    std::function<QString(bool save, const QString& current)> chooseFile;

public slots:
    void selectFile();         // "......": the file to back up to or to restore from
    void runBackupOrRestore(); // 确定
    void compactDatabase();    // 压    缩

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool askOverwrite();
    // Runs work (an operation of maintenance) under a progress bar with a Cancel button that cancels the
    // operation; returns its result. In the background, work runs on a worker thread while this window keeps
    // painting (the compaction, which has released the program's connection first); otherwise here, the bar
    // taking its turn between the steps of the copy (backup and restore, which may close and reopen the
    // program's connection, which only its own thread may do).
    bool runWithProgress(const QString& label, DatabaseMaintenance& maintenance, bool background,
                         const std::function<bool()>& work);
    // Records a finished backup, restore or compaction in the audit trail; empty, or a note of the failure.
    QString recordInTrail(const QString& action, const QString& detail);

    AppState& state_;
    Database& data_;
    Prompter& prompter_;
    // The file dialogs' last confirmed names: the operations act on these, not on the text of the path box.
    QString backupFile_;
    QString restoreFile_;

    QTabWidget* pages = nullptr;
    QWidget* embeddedFilePage = nullptr;   // "Access数据库"
    QWidget* serverDatabasePage = nullptr; // "SQL数据库"
    QWidget* compactionPage = nullptr;     // "数据库压缩(Access)"
    QTextEdit* embeddedNotes = nullptr;    // "说明:"
    QRadioButton* embeddedBackupChoice = nullptr;
    QRadioButton* embeddedRestoreChoice = nullptr;
    QLineEdit* embeddedPathBox = nullptr;
    QPushButton* embeddedOkButton = nullptr;
    QPushButton* serverOkButton = nullptr;
    QPushButton* compactButton = nullptr;
    // Shown when the connection is a server: these operations concern the embedded file only.
    QLabel* serverConnectionNote = nullptr;
};
