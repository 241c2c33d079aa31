#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "ToolCommand.h"
#include "data/ConfigFile.h"

using namespace Qt::StringLiterals;

namespace {
std::map<QString, ToolCommand>& registry() {
    static std::map<QString, ToolCommand> commands;
    return commands;
}

// The first failure to write standard output (errno's value then), 0 while every write went through.
int outputError = 0;

// Standard output is buffered: its last bytes are written here, and a result that could not be written all
// (a full disk, a closed pipe) makes the run fail.
int finishOutput(int code) {
    if (std::fflush(stdout) != 0 && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    if (outputError == 0)
        return code;
    ToolIo::err(
        u"cannot write to standard output: %1"_s.arg(QString::fromLocal8Bit(std::strerror(outputError))));
    return code == 0 ? 1 : code;
}
} // namespace

bool registerToolCommand(ToolCommand command) {
    const QString name = command.name;
    registry().emplace(name, std::move(command));
    return true;
}

namespace ToolIo {
void out(const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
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
QString takeDir(QStringList& args) {
    // A trailing --dir without its folder stays in args, so the command refuses it instead of quietly
    // working in the tool's own folder.
    const qsizetype at = args.indexOf(u"--dir"_s);
    const QString dir = at >= 0 && at + 1 < args.size() ? takeOption(args, u"--dir"_s) : QString();
    return QDir(dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir).absolutePath() + u'/';
}
bool takeConnection(QStringList& args, QString& connection, QString& dir, QString& error) {
    dir = takeDir(args);
    bool ok = true;
    connection = takeOption(args, u"--db"_s, &ok);
    if (!ok) {
        error = u"--db needs a connection string"_s;
        return false;
    }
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
} // namespace ToolIo

int main(int argc, char* argv[]) {
    // A GUI application object (on the offscreen platform unless told otherwise) so that rendering pages and
    // measuring fonts work without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s) {
        ToolIo::out(u"usage: taxinvoice-tool COMMAND [ARGUMENTS]"_s);
        for (const auto& [name, command] : registry())
            ToolIo::out(u"  "_s + command.usage);
        return finishOutput(args.isEmpty() ? 2 : 0);
    }
    const QString name = args.takeFirst();
    const auto found = registry().find(name);
    if (found == registry().end()) {
        ToolIo::err(u"unknown command: %1 (taxinvoice-tool --help lists the commands)"_s.arg(name));
        return 2;
    }
    return finishOutput(found->second.run(args));
}
