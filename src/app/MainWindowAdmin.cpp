// The main window's administration commands: operator management and the backup window.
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
    using Page = BackupDialog::Page;
    const Page pages[] = {Page::EmbeddedFile, Page::ServerDatabase, Page::Compaction};
    if (page >= 0 && page < 3)
        Backup->showPage(pages[page]);
    Backup->exec();
}
