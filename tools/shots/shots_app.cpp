// Renders the login window (on a fresh embedded database, its set-up row open) and the About window.
// Usage: shots_app OUTDIR (run on the offscreen platform by scripts/screenshots).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>

#include "../../tests/support/Widgets.h"
#include "ShotSupport.h"
#include "app/AboutDialog.h"
#include "app/LoginDialog.h"
#include "common/AppState.h"
#include "common/Prompter.h"
#include "data/Database.h"
#include "print/PageFonts.h"

using namespace Qt::StringLiterals;

using Shots::SilentPrompter;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: shots_app OUTDIR");
        return 2;
    }
    installPageFonts(); // as the program does at start-up
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    AppState state;
    if (!Shots::makeProgramDir(dir.path(), state))
        return 1;
    Database data;
    SilentPrompter prompter;
    int failures = 0;
    {
        LoginDialog login(state, data, prompter);
        failures += !Shots::grab(login, out.filePath(u"login.png"_s));
        TestUi::child<QCheckBox>(&login, "setupBox")->click();
        Shots::settle();
        failures += !Shots::grab(login, out.filePath(u"login-setup.png"_s));
    }
    {
        AboutDialog about;
        failures += !Shots::grab(about, out.filePath(u"about.png"_s));
    }
    return failures == 0 ? 0 : 1;
}
