// The main window's administration commands: operator management and the backup window.
#include <QTabWidget>

#include "admin/TAdminMan.h"
#include "admin/TBackup.h"
#include "app/TMain.h"

void TMain::SpeedButton10Click() {
    if (!AdminMan)
        AdminMan = new TAdminMan(state(), data(), prompter(), this);
    AdminMan->exec();
}

void TMain::SpeedButton3Click() {
    // A new window each time, on its design page (compaction); it becomes the shared one.
    Backup = new TBackup(state(), data(), prompter(), this);
    Backup->exec();
}

void TMain::ShowBackupPage(int page) {
    if (!Backup)
        Backup = new TBackup(state(), data(), prompter(), this);
    QWidget* const pages[] = {Backup->AdvTabSheet1, Backup->AdvTabSheet2, Backup->AdvTabSheet3};
    if (page >= 0 && page < 3)
        Backup->AdvPageControl1->setCurrentWidget(pages[page]);
    Backup->exec();
}
