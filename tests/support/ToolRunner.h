#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

class QProcess;

// The companion, taxinvoice-tool, run by the tests as a script runs it: the program built beside them.
namespace ToolRunner {

// What a run is given besides its arguments.
struct Setup {
    QByteArray input;                           // written to standard input, which is then closed
    QList<QPair<QString, QString>> environment; // variables set on top of the test's own environment
    rlim_t fileSizeLimit = 0;                   // above 0: no file the run writes grows beyond this
    QString outputFile;                         // standard output goes there (/dev/full, say), unread
    int timeoutMs = 60000;
};

// How a run ended: its exit code (-1 when it crashed or did not end in time) and what it wrote.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

QString path();

// Runs the companion with args and waits for it.
Result run(const QStringList& args, const Setup& setup = {});

// For runs side by side: starts the companion with args in process, and later waits for it.
void start(QProcess& process, const QStringList& args, const Setup& setup = {});
Result finish(QProcess& process, int timeoutMs = 60000);

} // namespace ToolRunner
