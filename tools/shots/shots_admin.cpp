// Renders the operators window (an administrator browsing and adding, an operator changing his own row) and
// the three pages of the backup window, on a fresh embedded database.
// Usage: shots_admin OUTDIR (run on the offscreen platform by scripts/screenshots).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "ShotSupport.h"
#include "admin/BackupDialog.h"
#include "admin/Operators.h"
#include "admin/OperatorsDialog.h"
#include "common/AppState.h"
#include "data/Database.h"
#include "print/PageFonts.h"
#include "storage/Schema.h"

using namespace Qt::StringLiterals;

using Shots::grab;
using Shots::settle;

// Takes the output directory as its one argument and returns 1 if any picture could not be saved.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: shots_admin OUTDIR");
        return 2;
    }
    installPageFonts(); // as the program does at start-up
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // A QTemporaryDir removes its directory when destroyed, so each run starts from a fresh
    // database.
    QTemporaryDir dir;
    AppState state;
    Database data;
    if (!Shots::openProgramDir(dir.path(), state, data))
        return 1;
    // The admin access adds two operators, so the windows show more than the administrator's row;
    // the second has no ID number.
    const Operators::Access admin{true, u"admin"_s};
    Operators::add(data, admin, {0, u"李四"_s, u"男"_s, QDate(2020, 3, 1), u"110101198001010011"_s, {}, {}},
                   u"li-password"_s);
    Operators::add(data, admin, {0, u"王五"_s, u"女"_s, QDate(2021, 7, 15), {}, {}, u"夜班"_s},
                   u"wang-password"_s);
    Shots::SilentPrompter prompter;
    // Counts saves that failed; a failed grab does not stop the remaining shots.
    int failures = 0;
    {
        // Each window lives in its own block and is destroyed before the next one is built on the
        // same state and data.
        state.isAdministrator = true;
        state.operatorName = u"admin"_s;
        OperatorsDialog window(state, data, prompter);
        failures += !grab(window, out.filePath(u"adminman.png"_s));
        // Switches the shown window to adding, and the second picture is taken in that state.
        window.addOrCancel();
        settle();
        failures += !grab(window, out.filePath(u"adminman-adding.png"_s));
    }
    {
        // Switches the state to an ordinary operator who is one of the rows added above.
        state.isAdministrator = false;
        state.operatorName = u"李四"_s;
        OperatorsDialog window(state, data, prompter);
        // Shown and settled before modifyOrCancel, so the window is laid out when editing starts,
        // and the grab comes after.
        window.show();
        settle();
        window.modifyOrCancel();
        failures += !grab(window, out.filePath(u"adminman-operator.png"_s));
    }
    {
        BackupDialog window(state, data, prompter);
        using Page = BackupDialog::Page;
        // Each page of the backup window paired with the file name its picture is saved under.
        const std::pair<Page, const char*> shots[] = {{Page::EmbeddedFile, "backup-access.png"},
                                                      {Page::ServerDatabase, "backup-sql.png"},
                                                      {Page::Compaction, "backup-compact.png"}};
        for (const auto& [page, name] : shots) {
            window.showPage(page);
            failures += !grab(window, out.filePath(QString::fromLatin1(name)));
        }
    }
    // Exit status 0 only when every picture was saved.
    return failures == 0 ? 0 : 1;
}
