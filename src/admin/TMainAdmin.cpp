// The main window's administration commands: operator management and the backup window.
#include <QRadioButton>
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
    // Backup and restore both live on the embedded database's page, told apart by its radio buttons: the
    // server page beside it has no behaviour, so a restore command must not land there.
    if (page == 0 || page == 1) {
        Backup->AdvPageControl1->setCurrentWidget(Backup->AdvTabSheet1);
        (page == 0 ? Backup->RadioButton3 : Backup->RadioButton4)->setChecked(true);
    } else if (page == 2) {
        Backup->AdvPageControl1->setCurrentWidget(Backup->AdvTabSheet3);
    }
    Backup->exec();
}
