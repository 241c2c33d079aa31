/*
 * Runs a private CUPS scheduler for the tests and reads its printed PDFs back as images. start()
 * builds a temporary tree with etc, spool, cache, state and log folders, writes cupsd.conf and
 * cups-files.conf there, launches cupsd and polls lpstat until the scheduler answers on its
 * socket. It must succeed before the queue helpers are used: they go through run(), and commands
 * reach this scheduler through the CUPS_SERVER variable that start() sets. waitForOutput and
 * anyOutput first wait until lpstat lists no unfinished jobs, then look in the backend's folder
 * for a PDF whose name holds a token. The PrintedPdf functions rasterise a PDF with Ghostscript
 * and measure the ink on the grey pages.
 */
#include "support/CupsServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString Cupsd = u"/usr/sbin/cupsd"_s;
const QString Lpadmin = u"/usr/sbin/lpadmin"_s;
const QString PdfPpd = u"/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"_s;
// Shared by the polling loops and by run()'s wait on each child, so a hung command or scheduler
// fails after 90 seconds rather than blocking the test.
constexpr int WaitMs = 90000; // a bound for failures only; a working run takes far less

// Succeeds only when the file opens and every byte of the UTF-8 text is written; a short write
// counts as failure.
bool writeFile(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

CupsServer::CupsServer() = default;

// Asks cupsd to end with SIGTERM and gives it 10 seconds, then kills it; the last wait gives the
// killed process up to 5 more seconds to finish.
CupsServer::~CupsServer() {
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000))
            cupsd_.kill();
        cupsd_.waitForFinished(5000);
    }
}

// Empty before start() has created the folder; afterwards it is the same path as the Listen line
// written into cupsd.conf.
QString CupsServer::socket() const {
    return dir_ ? dir_->filePath(u"cups.sock"_s) : QString();
}

// When getpwuid finds no entry for the current user, the home is taken as /root, so the result is
// then /root/PDF.
QString CupsServer::outputFolder() {
    const passwd* user = getpwuid(getuid());
    return QDir(QString::fromLocal8Bit(user ? user->pw_dir : "/root")).filePath(u"PDF"_s);
}

bool CupsServer::start(QString& error) {
    // Checked first, so an unprivileged run fails with a clear reason before anything is created.
    if (getuid() != 0) {
        error = u"the CUPS tests start cupsd with the CUPS-PDF backend, which needs root"_s;
        return false;
    }
    // The scheduler, lpadmin, the PDF printer's PPD and the cups-pdf backend must all exist; the
    // first one found missing is named in the error.
    for (const QString& needed : {Cupsd, Lpadmin, PdfPpd, u"/usr/lib/cups/backend/cups-pdf"_s})
        if (!QFile::exists(needed)) {
            error = u"%1 is missing: install cups and printer-driver-cups-pdf (scripts/deps)"_s.arg(needed);
            return false;
        }
    // Under /tmp, short enough for a socket's path.
    dir_ = std::make_unique<QTemporaryDir>(u"/tmp/taxcups-XXXXXX"_s);
    if (!dir_->isValid()) {
        error = u"cannot create the scheduler's folder"_s;
        return false;
    }
    const QString d = dir_->path();
    for (const QString& sub : {u"etc/ppd"_s, u"spool/tmp"_s, u"cache"_s, u"state"_s, u"log"_s})
        QDir(d).mkpath(sub);
    // The scheduler runs its filters as lp: they pass through the folder and use the spool.
    QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // etc is opened the same way (0755), so lp can read the configuration and the PPDs stored
    // under it.
    QFile::setPermissions(d + u"/etc"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                             QFile::ExeOther);
    // The spool belongs to root with group lp. Mode 0710 lets lp only pass through it, and 1770 on
    // spool/tmp lets lp create files there while the sticky bit stops users from removing each
    // other's files. The chain stops at the first failing command, and run() has already put its
    // message in error.
    if (!run(u"chown"_s, {u"root:lp"_s, d + u"/spool"_s, d + u"/spool/tmp"_s}, error) ||
        !run(u"chmod"_s, {u"0710"_s, d + u"/spool"_s}, error) ||
        !run(u"chmod"_s, {u"1770"_s, d + u"/spool/tmp"_s}, error))
        return false;
    // Listen names only the socket under d, so no network port is opened; browsing and the web
    // interface are off, and authentication is None.
    const QString cupsdConf =
        u"LogLevel warn\n"
        "Listen %1/cups.sock\n"
        "Browsing No\n"
        "DefaultAuthType None\n"
        "WebInterface No\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"_s.arg(d);
    // Every folder the scheduler writes to lies under d. DataDir and ServerBin stay on the system
    // install so the filters and backends are found, and User lp matches the ownership set up
    // above.
    const QString filesConf = u"ServerRoot %1/etc\n"
                              "RequestRoot %1/spool\n"
                              "TempDir %1/spool/tmp\n"
                              "CacheDir %1/cache\n"
                              "StateDir %1/state\n"
                              "DataDir /usr/share/cups\n"
                              "ServerBin /usr/lib/cups\n"
                              "Printcap %1/printcap\n"
                              "AccessLog %1/log/access_log\n"
                              "ErrorLog %1/log/error_log\n"
                              "PageLog %1/log/page_log\n"
                              "User lp\nGroup lp\nSystemGroup root\n"_s.arg(d);
    if (!writeFile(d + u"/etc/cupsd.conf"_s, cupsdConf) ||
        !writeFile(d + u"/etc/cups-files.conf"_s, filesConf)) {
        error = u"cannot write the scheduler's configuration"_s;
        return false;
    }
    // cupsd's standard error reaches the test's own output, while its standard output is
    // discarded.
    cupsd_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cupsd_.setStandardOutputFile(QProcess::nullDevice());
    // -f keeps cupsd in the foreground, so this QProcess tracks it and the destructor can stop it;
    // -c and -s point at the two files just written.
    cupsd_.start(Cupsd, {u"-f"_s, u"-c"_s, d + u"/etc/cupsd.conf"_s, u"-s"_s, d + u"/etc/cups-files.conf"_s});
    if (!cupsd_.waitForStarted(10000)) {
        error = u"cupsd did not start: %1"_s.arg(cupsd_.errorString());
        return false;
    }
    // Set in this process's environment, so lpadmin, lpstat and any program started later inherit
    // it and reach this scheduler instead of the system one.
    qputenv("CUPS_SERVER", socket().toLocal8Bit());
    // A printer named by the environment would win over the server's default.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    // Polls every 100 ms and gives up when the bound passes or cupsd has already exited, quoting
    // the last command error and lpstat's words.
    QDeadlineTimer deadline(WaitMs);
    QString why, status;
    // lpstat -r succeeds either way; its words say whether the scheduler answers.
    while (!run(u"lpstat"_s, {u"-r"_s}, why, &status) || !status.contains(u"scheduler is running"_s)) {
        if (deadline.hasExpired() || cupsd_.state() == QProcess::NotRunning) {
            error = u"cupsd does not answer on %1: %2 %3"_s.arg(socket(), why, status.trimmed());
            return false;
        }
        QThread::msleep(100);
    }
    QDir().mkpath(outputFolder());
    return true;
}

// Runs a command to completion under LC_ALL=C, so callers can match lpstat's English words. A
// timeout, a crash or a non-zero exit is a failure, and error then holds the program, its
// arguments and its trimmed standard error. out is filled only on success.
bool CupsServer::run(const QString& program, const QStringList& args, QString& error, QString* out) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C"_s); // the words read from lpstat
    process.setProcessEnvironment(environment);
    process.start(program, args);
    if (!process.waitForFinished(WaitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error = u"%1 %2 failed: %3"_s.arg(program, args.join(u' '),
                                          QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    if (out)
        *out = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

bool CupsServer::addPdfQueue(const QString& name, bool makeDefault, QString& error) {
    // -E enables the queue and lets it accept jobs, cups-pdf:/ selects the backend and PageSize=A4
    // sets the default page size. The default printer is set only after the queue exists, and only
    // when makeDefault is true.
    if (!run(Lpadmin,
             {u"-p"_s, name, u"-v"_s, u"cups-pdf:/"_s, u"-E"_s, u"-P"_s, PdfPpd, u"-o"_s, u"PageSize=A4"_s},
             error))
        return false;
    return !makeDefault || run(Lpadmin, {u"-d"_s, name}, error);
}

bool CupsServer::removeQueue(const QString& name, QString& error) {
    return run(Lpadmin, {u"-x"_s, name}, error);
}

bool CupsServer::stopQueue(const QString& name, QString& error) {
    return run(u"/usr/sbin/cupsdisable"_s, {name}, error);
}

// Lists the not-yet-completed jobs of every queue, and empty output means idle. Jobs held by a
// stopped queue stay pending, so in that case this keeps polling until the bound and then fails,
// listing them.
bool CupsServer::waitForIdle(QString& error) {
    QDeadlineTimer deadline(WaitMs);
    for (;;) {
        QString pending;
        if (!run(u"lpstat"_s, {u"-W"_s, u"not-completed"_s, u"-o"_s}, error, &pending))
            return false;
        if (pending.trimmed().isEmpty())
            return true;
        if (deadline.hasExpired()) {
            error = u"jobs still pending: %1"_s.arg(pending.trimmed());
            return false;
        }
        QThread::msleep(100);
    }
}

// Uses the same *token*.pdf pattern as waitForOutput; any number of matches counts, so token abc
// finds job-abc-1.pdf even when other matches exist.
bool CupsServer::anyOutput(const QString& token) {
    QString error;
    waitForIdle(error);
    return !QDir(outputFolder()).entryList({u"*"_s + token + u"*.pdf"_s}, QDir::Files).isEmpty();
}

QString CupsServer::waitForOutput(const QString& token, QString& error) {
    if (!waitForIdle(error))
        return {};
    // The backend writes the file as the job ends; it is there once the job is no longer pending.
    QDeadlineTimer deadline(WaitMs);
    // Re-lists the glob every 100 ms. Exactly one match is the answer, and two or more fail at
    // once because the token no longer picks out one job. No match by the deadline fails with the
    // scheduler's error log attached.
    for (;;) {
        const QStringList found = QDir(outputFolder()).entryList({u"*"_s + token + u"*.pdf"_s}, QDir::Files);
        if (found.size() == 1)
            return QDir(outputFolder()).filePath(found.first());
        if (found.size() > 1) {
            error = u"more than one PDF for %1: %2"_s.arg(token, found.join(u", "_s));
            return {};
        }
        if (deadline.hasExpired()) {
            QFile log(dir_->filePath(u"log/error_log"_s));
            log.open(QIODevice::ReadOnly);
            error = u"no PDF for %1 in %2; scheduler log: %3"_s.arg(token, outputFolder(),
                                                                    QString::fromLocal8Bit(log.readAll()));
            return {};
        }
        QThread::msleep(100);
    }
}

namespace PrintedPdf {

namespace {
// Darker than this is ink. The page's thin orange strokes, printed a fraction of a dot off the raster, come
// out as two lighter dots: a light threshold keeps them ink on paper as on the page image.
constexpr int InkBelow = 240;
} // namespace

// Ghostscript writes one 8-bit grey PGM per page into a temporary folder as page-001.pgm and so
// on. The three-digit numbering keeps the name-sorted listing in page order up to 999 pages. The
// images are loaded into memory before out removes the files.
QList<QImage> pages(const QString& pdf, QString& error) {
    QTemporaryDir out;
    QProcess gs;
    gs.start(u"gs"_s, {u"-q"_s, u"-dSAFER"_s, u"-dBATCH"_s, u"-dNOPAUSE"_s, u"-sDEVICE=pgmraw"_s,
                       u"-r%1"_s.arg(DotsPerInch), u"-sOutputFile=%1/page-%03d.pgm"_s.arg(out.path()), pdf});
    if (!gs.waitForFinished(WaitMs) || gs.exitCode() != 0) {
        error = u"gs cannot read %1: %2"_s.arg(pdf, QString::fromLocal8Bit(gs.readAllStandardError()));
        return {};
    }
    QList<QImage> images;
    for (const QString& name : QDir(out.path()).entryList({u"page-*.pgm"_s}, QDir::Files, QDir::Name))
        images << QImage(out.filePath(name)).convertToFormat(QImage::Format_Grayscale8);
    return images;
}

QRect inkBounds(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The bounds start inverted, so the first inked pixel sets all four; right still -1 at the end
    // means no ink and gives a null QRect. A QRect built from two points includes both corners, so
    // a single inked pixel at (3,5) gives a 1×1 rectangle.
    int left = grey.width(), top = grey.height(), right = -1, bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (row[x] < InkBelow) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Counts each row at most once, judged by its longest run of consecutive inked pixels. With length
// 4, a row that reads ink, ink, paper, ink, ink, ink, ink has a longest run of 4 and counts, while
// three inked pixels, paper and three more does not.
int rowsWithRun(const QImage& image, int length) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int rows = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        int run = 0, longest = 0;
        for (int x = 0; x < grey.width(); ++x) {
            run = row[x] < InkBelow ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= length)
            ++rows;
    }
    return rows;
}

} // namespace PrintedPdf
