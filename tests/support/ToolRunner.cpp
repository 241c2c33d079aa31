/*
 * Starts the taxinvoice-tool program that lies beside the test binary, applying a Setup, and
 * collects how it ended. run() is start() followed by finish() on a local QProcess; callers that
 * run several at once call the two themselves on their own QProcess objects.
 */
#include "support/ToolRunner.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "support/FileSizeLimit.h"

using namespace Qt::StringLiterals;

namespace ToolRunner {

QString path() {
    return QCoreApplication::applicationDirPath() + u"/taxinvoice-tool"_s;
}

void start(QProcess& process, const QStringList& args, const Setup& setup) {
    // Installed before start() because the limit is set in the child between fork and exec.
    if (setup.fileSizeLimit > 0)
        FileSizeLimit::apply(process, setup.fileSizeLimit);
    if (!setup.outputFile.isEmpty())
        process.setStandardOutputFile(setup.outputFile);
    if (!setup.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : setup.environment)
            environment.insert(name, value);
        process.setProcessEnvironment(environment);
    }
    process.start(path(), args);
    // Input is written only once the process has started. The write channel is closed in every
    // case, so the tool reads end of input instead of waiting.
    if (!setup.input.isEmpty() && process.waitForStarted())
        process.write(setup.input);
    process.closeWriteChannel();
}

Result finish(QProcess& process, int timeoutMs) {
    Result result;
    const bool ended = process.waitForFinished(timeoutMs);
    // A timeout or crash leaves code at -1, but whatever output was produced is still collected.
    if (ended && process.exitStatus() == QProcess::NormalExit)
        result.code = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

Result run(const QStringList& args, const Setup& setup) {
    QProcess process;
    start(process, args, setup);
    return finish(process, setup.timeoutMs);
}

} // namespace ToolRunner
