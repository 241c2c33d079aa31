#pragma once

#include <QDialog>

#include <functional>

#include "common/AppState.h"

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
    BackupDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent = nullptr);
    ~BackupDialog() override;

    QTabWidget* AdvPageControl1 = nullptr;
    QWidget* AdvTabSheet1 = nullptr; // "Access数据库"
    QTextEdit* RichEdit2 = nullptr;
    QRadioButton* RadioButton3 = nullptr; // 备份
    QRadioButton* RadioButton4 = nullptr; // 还原
    QLabel* Label3 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* BitBtn6 = nullptr; // 确定
    QPushButton* BitBtn5 = nullptr; // 退出

    QWidget* AdvTabSheet2 = nullptr; // "SQL数据库"
    QTextEdit* RichEdit1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    QWidget* AdvTabSheet3 = nullptr; // "数据库压缩(Access)"
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn3 = nullptr; // 压缩
    QPushButton* BitBtn4 = nullptr; // 退出
    // Shown when the connection is a server: these operations concern the embedded file only.
    QLabel* embeddedNote = nullptr;

    // The file dialogs' last confirmed names (SaveDialog1: the backup, OpenDialog1: the file to restore).
    QString saveDialogFile;
    QString openDialogFile;
    // Runs the file dialog (save: SaveDialog1, else OpenDialog1) starting at current; returns the confirmed
    // name, or an empty text when the dialog was cancelled. Tests replace it.
    std::function<QString(bool save, const QString& current)> chooseFile;

public slots:
    void Button2Click(); // choose the file
    void BitBtn6Click(); // backup or restore
    void BitBtn3Click(); // compact
    void BitBtn4Click(); // close

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool askOverwrite();
    // Runs work on a worker thread while this window keeps painting; returns its result.
    bool runInBackground(const QString& label, const std::function<bool()>& work);

    AppState& state_;
    Database& data_;
    Prompter& prompter_;
};
