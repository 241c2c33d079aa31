#include "library/LibraryExport.h"

#include <QDir>
#include <QSaveFile>

#include "data/WholeFile.h"
#include "library/LibraryCsv.h"

using namespace Qt::StringLiterals;

namespace Library {

namespace {

constexpr qint64 ProgressEveryRows = 4096;

// Passes every write on to the file and counts the rows written by their line ends; refuses to write on once
// progress asks to stop, which ends the CSV writer's pass.
class CountingDevice : public QIODevice {
public:
    CountingDevice(QIODevice& file, const ExportProgress& progress) : file_(file), progress_(progress) {
        open(QIODevice::WriteOnly);
    }
    bool stopped() const { return stopped_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (stopped_)
            return -1;
        const qint64 written = file_.write(data, size);
        if (written != size) {
            setErrorString(file_.errorString());
            return -1;
        }
        // Rows end in CRLF; the header row is counted too, which a progress bar does not mind.
        for (qint64 i = 0; i < size; ++i)
            if (data[i] == '\n' && ++lines_ % ProgressEveryRows == 0 && progress_ && !progress_(lines_)) {
                stopped_ = true;
                setErrorString(u"导出已取消"_s);
                break;
            }
        return size;
    }

private:
    QIODevice& file_;
    const ExportProgress& progress_;
    qint64 lines_ = 0;
    bool stopped_ = false;
};

} // namespace

bool exportList(const QString& path, Database& db, const Kind& kind, const LibrarySearch& search,
                LibraryFigures& figures, QString& error, const ExportProgress& progress) {
    if (wantsXlsx(path))
        return writeXlsx(path, db, kind, search, figures, error, progress);
    // Written beside and renamed into place: a failed or cancelled export leaves no half-written file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    CountingDevice counting(file, progress);
    const bool written = writeCsv(counting, db, kind, search, figures, error);
    if (counting.stopped() || (written && progress && !progress(figures.rows))) {
        file.cancelWriting();
        figures.cancelled = true;
        error = u"导出已取消"_s;
        return false;
    }
    if (!written) {
        file.cancelWriting();
        return false;
    }
    if (!WholeFile::finish(file, error)) {
        error = u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), error);
        return false;
    }
    return true;
}

} // namespace Library
