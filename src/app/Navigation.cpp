/*
 * Turns the navigation pane's link addresses into program commands. ExtractNavigationCommand takes
 * the word after the "@", and matchCommand compares it with a fixed word table that words() builds
 * once. The table holds TaxClose, one word per invoice kind and then the window commands, and
 * commandWords lists it in that order.
 */
#include "app/Navigation.h"

#include <QStringList>

#include "invoice/Kinds.h"

using namespace Qt::StringLiterals;

namespace Navigation {

namespace {

// Only the 26 ASCII letters change: accented, full-width or other letters are left as they are, so
// the match does not depend on the locale.
QString asciiUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}

struct Word {
    QString word;
    Command command;
};

const std::vector<Word>& words() {
    // Built on the first call and kept for the process; the kinds' words are read from kinds()
    // only at that moment.
    static const std::vector<Word> all = [] {
        std::vector<Word> list{{u"TaxClose"_s, {Action::Close, {}}}};
        for (const Kind& kind : kinds())
            list.push_back({kind.commandWord, {Action::SwitchKind, kind.code}});
        list.push_back({u"UserManager"_s, {Action::UserManager, {}}});
        list.push_back({u"GenManager"_s, {Action::GenManager, {}}});
        list.push_back({u"CompactDB"_s, {Action::CompactDB, {}}});
        list.push_back({u"DataBackup"_s, {Action::DataBackup, {}}});
        list.push_back({u"DataRestore"_s, {Action::DataRestore, {}}});
        return list;
    }();
    return all;
}

} // namespace

QString ExtractNavigationCommand(const QString& address) {
    // Only the first "@" counts: "page@Open@x" gives "Open@x".
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? QString() : address.mid(at + 1);
}

QStringList commandWords() {
    QStringList list;
    for (const Word& w : words())
        list << w.word;
    return list;
}

Command matchCommand(const QString& command) {
    if (command.isEmpty())
        return {};
    const QString upper = asciiUpper(command);
    Command found;
    // Every word is tested and a later match replaces an earlier one, so if two words matched, the
    // last in the table would win.
    for (const Word& w : words())
        if (asciiUpper(w.word) == upper)
            found = w.command;
    return found;
}

bool shouldLoadStartPage(const QString& today) {
    // The comparison is between UTF-8 bytes, not dates: "2010-01-01" is greater because its fourth
    // byte is "0" against "9".
    return today.toUtf8() > QByteArrayLiteral("2009-11-25");
}

} // namespace Navigation
