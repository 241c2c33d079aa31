#pragma once

#include <QString>

// The navigation pane's links address the program by a command word after an "@" in their address.
namespace Navigation {

// The text after the first "@" of address; empty when there is none or "@" ends it.
QString ExtractNavigationCommand(const QString& address);

enum class Action { None, Close, SwitchKind, UserManager, GenManager, CompactDB, DataBackup, DataRestore };
struct Command {
    Action action = Action::None;
    QString kindCode; // Action::SwitchKind: the kind to switch to
};

// The command words in the order they are tested: TaxClose, the five kinds' words, then the windows.
QStringList commandWords();

// The action of a command: its ASCII letters compared in upper case with each word; at most one matches.
// An empty or unknown command is Action::None.
Command matchCommand(const QString& command);

// Whether the pane loads the start page today: the date written as yyyy-MM-dd is compared byte by byte
// with "2009-11-25" and must be greater (a longer text beginning with the other counts as greater).
bool shouldLoadStartPage(const QString& today);

} // namespace Navigation
