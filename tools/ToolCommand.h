#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The companion's subcommands register themselves here, one file each (tools/cmd_*.cpp).
struct ToolCommand {
    QString name;
    QString usage; // one line: "capitals AMOUNT...   the amount in capitals, one line each"
    // Runs with the arguments after the command name; returns the exit code. Writes results to stdout and
    // one clear line per failure to stderr.
    std::function<int(const QStringList& args)> run;
};

bool registerToolCommand(ToolCommand command);

// Helpers shared by the commands.
namespace ToolIo {
void out(const QString& line); // a line on standard output (UTF-8)
void err(const QString& line); // a line on standard error (UTF-8)
// The program's directory: --dir DIR when given (removed from args), else the tool's own directory. A --dir
// that ends the arguments is left in args for the command to refuse.
QString takeDir(QStringList& args);
// The value of --name VALUE when present (both removed from args); empty otherwise. ok=false on a
// missing value.
QString takeOption(QStringList& args, const QString& name, bool* ok = nullptr);
// Takes --dir DIR and --db CONNECTION from args. The connection is --db when given, else the one in DIR's
// Config.Ini. Returns false with error set when there is none or it cannot be read.
bool takeConnection(QStringList& args, QString& connection, QString& dir, QString& error);
} // namespace ToolIo
