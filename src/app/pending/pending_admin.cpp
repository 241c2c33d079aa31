// Placeholders until operator management and the backup window exist.
#include "app/Prompter.h"
#include "app/TMain.h"

void TMain::SpeedButton10Click() {
    prompter().warn(QStringLiteral(u"用户管理尚未提供"));
}
void TMain::SpeedButton3Click() {
    prompter().warn(QStringLiteral(u"数据库维护尚未提供"));
}
void TMain::ShowBackupPage(int) {
    SpeedButton3Click();
}
