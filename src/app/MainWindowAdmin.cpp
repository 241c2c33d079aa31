// The main window's administration commands: operator management and the backup window.
#include <QTabWidget>

#include "admin/BackupDialog.h"
#include "admin/OperatorsDialog.h"
#include "app/MainWindow.h"

void MainWindow::SpeedButton10Click() {
    if (!AdminMan)
        AdminMan = new OperatorsDialog(state(), data(), prompter(), this);
    AdminMan->exec();
}

void MainWindow::SpeedButton3Click() {
    // A new window each time, on its design page (compaction); it becomes the shared one and frees the last.
    delete Backup;
    Backup = new BackupDialog(state(), data(), prompter(), this);
    Backup->exec();
}

void MainWindow::ShowBackupPage(int page) {
    if (!Backup)
        Backup = new BackupDialog(state(), data(), prompter(), this);
    QWidget* const pages[] = {Backup->AdvTabSheet1, Backup->AdvTabSheet2, Backup->AdvTabSheet3};
    if (page >= 0 && page < 3)
        Backup->AdvPageControl1->setCurrentWidget(pages[page]);
    Backup->exec();
}
