#pragma once

#include <QDateTime>
#include <QString>

// What the invoice area holds, as the last command left it. The grid's lock, which of Save and Modify are
// available, what Save does and whether leaving the number box checks the number all follow from it.
enum class EntryMode {
    NewInvoice, // a new invoice being typed: the grid open, Save stores it as a new invoice
    Saved,      // the new invoice just stored: the grid locked, neither Save nor Modify available
    Replaced,   // a modified invoice just stored over the old one: the grid locked, Modify opens it again
    Found,      // a stored invoice found and shown: the grid locked, Modify opens it
    Modifying,  // a stored invoice opened by Modify: the grid open, Save replaces it
    Voided,     // a voided invoice from the archive shown: the grid locked, neither Save nor Modify; printed
                // only with the void mark
};

// The grid takes no typing while the invoice on screen is stored and not being modified.
constexpr bool gridLocked(EntryMode mode) {
    return mode == EntryMode::Saved || mode == EntryMode::Replaced || mode == EntryMode::Found ||
           mode == EntryMode::Voided;
}
constexpr bool maySave(EntryMode mode) {
    return !gridLocked(mode);
}
constexpr bool mayModify(EntryMode mode) {
    return mode == EntryMode::Replaced || mode == EntryMode::Found;
}
// A stored invoice is on screen, shown or being modified: Save replaces it, and its number is not checked
// against the stored ones when the number box is left. After a Save the number is checked again, as for a
// new invoice.
constexpr bool showsStoredInvoice(EntryMode mode) {
    return mode == EntryMode::Found || mode == EntryMode::Modifying;
}

// The process-wide state that the windows share. One instance lives in main() and is handed to every
// window, so a test can build windows against its own state and database.
struct AppState {
    QString currentKind = QStringLiteral("FP01");
    QString appDir;           // directory of the executable, with trailing separator
    QString connectionString; // deciphered connection string from Config.Ini
    QDateTime startTime;      // when the main window was first shown
    QString operatorName;
    bool isAdministrator = false;
    EntryMode entryMode = EntryMode::NewInvoice;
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
