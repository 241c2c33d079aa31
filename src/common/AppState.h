#pragma once

#include <QDateTime>
#include <QString>

// The process-wide state that the windows share. One instance lives in main() and is handed to every
// window, so a test can build windows against its own state and database.
struct AppState {
    QString currentKind = QStringLiteral("FP01");
    QString appDir;           // directory of the executable, with trailing separator
    QString connectionString; // deciphered connection string from Config.Ini
    QDateTime startTime;      // when the main window was first shown
    QString operatorName;
    bool isAdministrator = false;
    int EditMode = 1; // 1: a new invoice on screen; 3: a stored invoice on screen or being modified
    bool GridLocked = false;
};

namespace AppText {
// Two-byte digit-position headings over the money columns of the printed page.
inline const QString DigitHeadings = QStringLiteral(u"  亿仟佰十万千百十元角分");
inline const QString MakerLine = QStringLiteral(u"启明科技制作");
// The navigation pane's start page is shipped with the program (resources/start.html).
inline const QString StartPageUrl = QStringLiteral("qrc:/start/start.html");
inline const QString PromptCaption = QStringLiteral(u"晨星提示");
inline const QString ApplicationTitle = QStringLiteral(u"地税发票打印系统");
} // namespace AppText
