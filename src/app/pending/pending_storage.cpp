// Placeholders until the storage handlers exist: each says so instead of pretending to work.
#include "app/Prompter.h"
#include "app/TMain.h"

void TMain::SpeedButton15Click() {
    prompter().warn(QStringLiteral(u"保存功能尚未提供"));
}
void TMain::SpeedButton20Click() {
    prompter().warn(QStringLiteral(u"修改功能尚未提供"));
}
void TMain::cxButton5Click() {
    prompter().warn(QStringLiteral(u"查询功能尚未提供"));
}
void TMain::AdvEdit3Exit() {}
