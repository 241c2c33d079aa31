#pragma once

// What every screenshot program needs: a prompter that only logs, a pause for the offscreen platform to lay
// the window out, and the grab of a shown window.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

#include "common/AppState.h"
#include "common/Prompter.h"
#include "data/Database.h"
#include "storage/Schema.h"

namespace Shots {

class SilentPrompter : public Prompter {
public:
    PromptAnswer show(const QString& text, const QString&, PromptKind, const QString&) override {
        qWarning("prompt: %s", qUtf8Printable(text));
        return PromptAnswer::Ok;
    }
};

inline void settle() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 100)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Shows the window, lets it settle and saves its picture; false when the file cannot be written.
inline bool grab(QWidget& window, const QString& file) {
    window.show();
    settle();
    return window.grab().save(file);
}

// A program directory in dir holding a fresh embedded database (administrator admin/tibsolme); state's
// appDir and connectionString point at it. Returns false with a warning when it cannot be made.
inline bool makeProgramDir(const QString& dir, AppState& state) {
    QString error;
    if (!Schema::createSQLiteFile(QDir(dir).filePath(QStringLiteral("data/BKdata.mdb")),
                                  QStringLiteral("admin"), QStringLiteral("tibsolme"), error)) {
        qWarning("%s", qUtf8Printable(error));
        return false;
    }
    state.appDir = dir + u'/';
    state.connectionString = QStringLiteral("Provider=SQLite;Data Source=data/BKdata.mdb");
    return true;
}

// makeProgramDir, and data opened on its database. Returns false with a warning when either fails.
inline bool openProgramDir(const QString& dir, AppState& state, Database& data) {
    if (!makeProgramDir(dir, state))
        return false;
    QString error;
    if (!data.open(state.connectionString, state.appDir, error)) {
        qWarning("%s", qUtf8Printable(error));
        return false;
    }
    return true;
}

} // namespace Shots
