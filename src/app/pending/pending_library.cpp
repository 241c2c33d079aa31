// Placeholder until the invoice library exists.
#include "app/Prompter.h"
#include "app/TMain.h"

void TMain::SpeedButton1Click() {
    prompter().warn(QStringLiteral(u"发票库尚未提供"));
}
