// Placeholder until printing exists.
#include "app/Prompter.h"
#include "app/TMain.h"

void TMain::SpeedButton6Click() {
    prompter().warn(QStringLiteral(u"打印功能尚未提供"));
}
