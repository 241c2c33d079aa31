#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A CUPS scheduler of the tests' own, as the PostgreSQL server is theirs: cupsd with its configuration,
// spool and logs in a temporary folder, reached only through a socket in that folder (no network port), so
// that test runs side by side never meet. start() points CUPS_SERVER at it, so this process and the programs
// it starts print there. Queues are CUPS-PDF printers: each job comes out as a PDF in cups-pdf's folder
// (~/PDF of the job's user), named after the job's title. cupsd and the CUPS-PDF backend need root.
class CupsServer {
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Starts the scheduler; false with error set when it cannot (not root, cupsd or cups-pdf missing).
    bool start(QString& error);
    QString socket() const;

    // Adds a CUPS-PDF queue (A4), the default printer when asked.
    bool addPdfQueue(const QString& name, bool makeDefault, QString& error);
    bool removeQueue(const QString& name, QString& error);
    // Stops a queue: jobs are taken and kept, not printed.
    bool stopQueue(const QString& name, QString& error);

    // Waits until every job has been processed, then gives the PDF whose name holds token (a job title's
    // unique part); empty with error set when none came (within a generous bound).
    QString waitForOutput(const QString& token, QString& error);
    // Whether some job's PDF holding token has come out, after every job has been processed.
    bool anyOutput(const QString& token);
    // The folder the CUPS-PDF backend writes to.
    static QString outputFolder();

private:
    bool run(const QString& program, const QStringList& args, QString& error, QString* out = nullptr);
    bool waitForIdle(QString& error);

    std::unique_ptr<QTemporaryDir> dir_;
    QProcess cupsd_;
};

// A printed PDF looked at as paper: each page rasterised (Ghostscript) at 100 dots per inch, where one dot is
// one page pixel (0.254 mm).
namespace PrintedPdf {

inline constexpr int DotsPerInch = 100;

// The pages of pdf as grey images; empty with error set when it cannot be read.
QList<QImage> pages(const QString& pdf, QString& error);

// The smallest rectangle holding every inked (darker than a light grey) pixel of image; null when blank.
QRect inkBounds(const QImage& image);
// The rows of image holding an unbroken inked run of at least length pixels (a frame line).
int rowsWithRun(const QImage& image, int length);

} // namespace PrintedPdf
