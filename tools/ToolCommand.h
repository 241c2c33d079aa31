#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct Kind;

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
class QDate;
class QIODevice;

namespace ToolIo {
void out(const QString& line); // a line on standard output (UTF-8)
void err(const QString& line); // a line on standard error (UTF-8)
// The program's directory: --dir DIR when given (removed from args), else the tool's own directory. A --dir
// that ends the arguments is left in args for the command to refuse.
QString takeDir(QStringList& args);
// The value of --name VALUE when present (both removed from args); empty otherwise. ok=false on a
// missing value.
QString takeOption(QStringList& args, const QString& name, bool* ok = nullptr);
// A secret (a password, a connection string holding one) kept off the command line, where every user of
// the machine can read it: the first line of the file named by source, or of standard input for "-".
// Returns false with error set when it cannot be read or is empty.
bool readSecret(const QString& source, QString& secret, QString& error);
// Takes the secret given as --name VALUE or as --name-file FILE|- (read with readSecret) from args; both at
// once, or a missing value, is an error. secret stays empty when neither is given.
bool takeSecret(QStringList& args, const QString& name, QString& secret, QString& error);
// Takes --dir DIR and --db CONNECTION (or --db-file FILE|-) from args. The connection is the one given,
// else the one in DIR's Config.Ini. Returns false with error set when there is none or it cannot be read.
bool takeConnection(QStringList& args, QString& connection, QString& dir, QString& error);
// Writes the file at path whole through write (beside it, then renamed into place): a failed write leaves no
// half-written file. Prints why on standard error and returns false when it cannot be written.
bool writeWholeFile(const QString& path, const std::function<bool(QIODevice& out, QString& error)>& write);
// The dates of --from and --to (yyyy-MM-dd; an empty text is no date). Prints which one is not a date on
// standard error and returns false.
bool parseDates(const QString& from, const QString& to, QDate& first, QDate& last);
// The kind named by its code (FP01, any case), its table or its name; null for none.
const Kind* findKind(const QString& text);
// A progress line for long work, rewritten in place on standard error when that is a terminal (and never
// written otherwise): "label  42%". done() ends the line.
class TerminalProgress {
public:
    explicit TerminalProgress(QString label);
    void show(int percent);
    void done();

private:
    QString label_;
    int shown_ = -1;
    bool terminal_ = false;
};
// The operator the command acts as, for the audit trail: --operator NAME when given (removed from args),
// else the name of the system user running the tool. False with error set on a missing or blank name.
bool takeOperator(QStringList& args, QString& name, QString& error);
} // namespace ToolIo
