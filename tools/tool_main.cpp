/*
 * Runs the command-line tool and holds the helpers its commands share. Each command enters a
 * name-keyed registry through registerToolCommand; main takes the first argument as the command's
 * name and passes the rest to that command's run. The ToolIo helpers take options out of the
 * argument list so that a command sees only what is left, and they read secrets, the connection,
 * the working folder and the operator's name. ToolIo::out records the first failed write to
 * standard output, and finishOutput flushes and turns such a failure into a failing exit code.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include <pwd.h>
#include <unistd.h>

#include "ToolCommand.h"
#include "data/ConfigFile.h"
#include "data/WholeFile.h"
#include "invoice/Kinds.h"
#include "invoice/ValueTypes.h"

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// A function-local static is built on its first call, so registerToolCommand works even when it
// runs before main, for example while another file's statics are initialised, whatever the order
// of initialisation.
std::map<QString, ToolCommand>& registry() {
    static std::map<QString, ToolCommand> commands;
    return commands;
}

// The first failure to write standard output (errno's value then), 0 while every write went through.
int outputError = 0;

// Standard output is buffered: its last bytes are written here, and a result that could not be written all
// (a full disk, a closed pipe) makes the run fail.
int finishOutput(int code) {
    // Only the first failure is kept; when fflush fails without setting errno, EIO stands in so
    // the failure is still seen.
    if (std::fflush(stdout) != 0 && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    if (outputError == 0)
        return code;
    ToolIo::err(
        u"cannot write to standard output: %1"_s.arg(QString::fromLocal8Bit(std::strerror(outputError))));
    // A failing command keeps its own code; a command that returned 0 but whose output was lost
    // exits with 1, e.g. 3 stays 3 and 0 becomes 1.
    return code == 0 ? 1 : code;
}
} // namespace

// emplace leaves an existing entry in place, so a second command of the same name is ignored;
// returning true lets a registration initialise a static variable.
bool registerToolCommand(ToolCommand command) {
    const QString name = command.name;
    registry().emplace(name, std::move(command));
    return true;
}

namespace ToolIo {
// Tries the code upper-cased, so a code typed in lower case still matches; then the table name as
// given; then the kind's name exactly; nullptr when none fits.
const Kind* findKind(const QString& text) {
    if (const Kind* kind = kindByCode(text.toUpper()))
        return kind;
    if (const Kind* kind = kindByTable(text))
        return kind;
    for (const Kind& kind : kinds())
        if (kind.name == text)
            return &kind;
    return nullptr;
}

// Progress is drawn only when standard error is a terminal, so a redirected run gets no
// carriage-return lines in its log.
TerminalProgress::TerminalProgress(QString label)
    : label_(std::move(label)), terminal_(::isatty(STDERR_FILENO) == 1) {}

// Repeats of the shown percent are skipped; each new value overwrites the line after a carriage
// return, the percent right-aligned in three places, e.g. label "export" and 7 give "export
// 7%".
void TerminalProgress::show(int percent) {
    if (!terminal_ || percent == shown_)
        return;
    shown_ = percent;
    const QByteArray bytes = (u"\r%1  %2%"_s.arg(label_).arg(percent, 3)).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// Ends the progress line only if something was drawn, and resets shown_ so a later show prints
// even the same percent again.
void TerminalProgress::done() {
    if (terminal_ && shown_ >= 0)
        std::fputs("\n", stderr);
    shown_ = -1;
}

void out(const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    // errno is cleared first so a stale value is not blamed for a short write; the failure is only
    // recorded here and reported by finishOutput at the end of the run.
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) !=
            static_cast<size_t>(bytes.size()) &&
        outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}
void err(const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}
// Only the first occurrence is taken. An absent option gives an empty value with ok true; a name
// in last place with no value is removed and sets ok false; e.g. ["--dir", "/x", "a"] returns "/x"
// and leaves ["a"].
QString takeOption(QStringList& args, const QString& name, bool* ok) {
    if (ok)
        *ok = true;
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return {};
    if (at + 1 >= args.size()) {
        if (ok)
            *ok = false;
        args.removeAt(at);
        return {};
    }
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}
// The writer's error is printed to standard error here, so callers only check the result.
bool writeWholeFile(const QString& path, const std::function<bool(QIODevice& out, QString& error)>& write) {
    QString error;
    if (!WholeFile::writeStream(path, write, error)) {
        err(error);
        return false;
    }
    return true;
}

// An empty text means no bound (an invalid QDate); when both texts are bad the message names the
// from text.
bool parseDates(const QString& from, const QString& to, QDate& first, QDate& last) {
    first = from.isEmpty() ? QDate() : ValueTypes::parseShortDate(from);
    last = to.isEmpty() ? QDate() : ValueTypes::parseShortDate(to);
    if ((!from.isEmpty() && !first.isValid()) || (!to.isEmpty() && !last.isValid())) {
        err(u"not a date (yyyy-MM-dd): %1"_s.arg(!from.isEmpty() && !first.isValid() ? from : to));
        return false;
    }
    return true;
}

QString takeDir(QStringList& args) {
    // A trailing --dir without its folder stays in args, so the command refuses it instead of quietly
    // working in the tool's own folder.
    const qsizetype at = args.indexOf(u"--dir"_s);
    // The result is always absolute and ends in '/', e.g. "--dir data" gives the absolute path of
    // data followed by '/'.
    const QString dir = at >= 0 && at + 1 < args.size() ? takeOption(args, u"--dir"_s) : QString();
    return QDir(dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir).absolutePath() + u'/';
}
// "-" reads standard input. Only the first line, at most 1 MiB, is read, with its trailing line
// ends stripped; an empty first line is an error.
bool readSecret(const QString& source, QString& secret, QString& error) {
    QFile file;
    const bool opened = source == u"-"_s ? file.open(stdin, QIODevice::ReadOnly)
                                         : (file.setFileName(source), file.open(QIODevice::ReadOnly));
    const QString where = source == u"-"_s ? u"standard input"_s : source;
    if (!opened) {
        error = u"cannot read %1: %2"_s.arg(where, file.errorString());
        return false;
    }
    QByteArray line = file.readLine(1 << 20);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    secret = QString::fromUtf8(line);
    if (secret.isEmpty()) {
        error = u"%1 holds nothing on its first line"_s.arg(where);
        return false;
    }
    return true;
}
bool takeSecret(QStringList& args, const QString& name, QString& secret, QString& error) {
    bool givenOk = true, fileOk = true;
    // Presence is tested before takeOption removes the names, so giving both forms can still be
    // refused. A missing value is reported for the option that lacked it, checked before the
    // both-forms rule.
    const bool given = args.contains(name), inFile = args.contains(name + u"-file"_s);
    secret = takeOption(args, name, &givenOk);
    const QString source = takeOption(args, name + u"-file"_s, &fileOk);
    if (!givenOk || !fileOk) {
        error = u"%1 needs a value"_s.arg(givenOk ? name + u"-file"_s : name);
        return false;
    }
    if (given && inFile) {
        error = u"give %1 or %1-file, not both"_s.arg(name);
        return false;
    }
    // With the file form the secret read from the file replaces the value taken above, which is
    // empty in that case; with neither form the secret stays empty and the call succeeds.
    return !inFile || readSecret(source, secret, error);
}
// The folder is taken first because the configuration is read from it; a --db or --db-file value
// wins over the configured string, and an empty configured string is an error that names the
// folder.
bool takeConnection(QStringList& args, QString& connection, QString& dir, QString& error) {
    dir = takeDir(args);
    if (!takeSecret(args, u"--db"_s, connection, error))
        return false;
    if (!connection.isEmpty())
        return true;
    if (!ConfigFile::readConnectionString(dir, connection, error))
        return false;
    if (connection.isEmpty()) {
        error =
            u"no connection: give --db CONNECTION or set one with: taxinvoice-tool config set STRING --dir %1"_s
                .arg(dir);
        return false;
    }
    return true;
}
// An explicit name is trimmed and must not be empty; otherwise the effective user's account name
// is used, then USER, and failing both the caller must name one.
bool takeOperator(QStringList& args, QString& name, QString& error) {
    bool ok = true;
    const bool given = args.contains(u"--operator"_s);
    name = takeOption(args, u"--operator"_s, &ok).trimmed();
    if (!ok || (given && name.isEmpty())) {
        error = u"--operator needs a name"_s;
        return false;
    }
    if (given)
        return true;
    if (const passwd* user = getpwuid(geteuid()); user && user->pw_name)
        name = QString::fromLocal8Bit(user->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    if (name.isEmpty()) {
        error = u"cannot tell the system user's name: name the operator with --operator NAME"_s;
        return false;
    }
    return true;
}
} // namespace ToolIo

int main(int argc, char* argv[]) {
    // A GUI application object (on the offscreen platform unless told otherwise) so that rendering pages and
    // measuring fonts work without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // No arguments prints the usage and exits 2, while --help or -h exits 0; commands are listed
    // in name order because the registry is a std::map.
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s) {
        ToolIo::out(u"usage: taxinvoice-tool COMMAND [ARGUMENTS]"_s);
        for (const auto& [name, command] : registry())
            ToolIo::out(u"  "_s + command.usage);
        return finishOutput(args.isEmpty() ? 2 : 0);
    }
    // The command name is removed so the command's run sees only its own arguments.
    const QString name = args.takeFirst();
    const auto found = registry().find(name);
    if (found == registry().end()) {
        ToolIo::err(u"unknown command: %1 (taxinvoice-tool --help lists the commands)"_s.arg(name));
        return 2;
    }
    // Passing through finishOutput makes a command that succeeded but could not write all its
    // output fail.
    return finishOutput(found->second.run(args));
}
