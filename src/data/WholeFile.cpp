/*
 * Writes files so that the old content is either replaced whole or kept. finish() is the shared
 * last step: it flushes, syncs with fsync on Unix and commits a QSaveFile. writeStream() and
 * write() each open a QSaveFile, fill it and hand it to finish(). When write() cannot open its
 * QSaveFile and options.inPlace allows, it falls back to overwriteInPlace(), which keeps a copy of
 * the old bytes and writes them back if the new ones cannot be written and synced.
 */
#include "data/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace WholeFile {

namespace {

// Waits until what was written to the file is on the disk; some file systems report a full disk only here.
bool syncToDisk(QFileDevice& file, QString& cause) {
#ifdef Q_OS_UNIX
    const int fd = file.handle();
    // A handle below zero skips the sync. EINVAL and EROFS are taken as a file that cannot be
    // synced rather than a lost write, so they pass.
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        cause = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
#else
    Q_UNUSED(file);
    Q_UNUSED(cause);
#endif
    return true;
}

bool writeAll(QFileDevice& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
}

QString errorOf(const QFileDevice& file) {
    const QString text = file.errorString();
    // The fixed message stands in when Qt gives no error text or reports no error, as after a
    // short write that set none.
    return text.isEmpty() || file.error() == QFileDevice::NoError ? u"写入不完整"_s : text;
}

} // namespace

bool finish(QSaveFile& file, QString& cause) {
    if (!file.isOpen()) {
        cause = errorOf(file);
        return false;
    }
    // Flushing here brings out a full disk or a size limit before commit() could put a short file
    // in place.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        cause = errorOf(file);
        file.cancelWriting(); // the new file is removed with the QSaveFile
        return false;
    }
    // syncToDisk sets cause itself, so only the new file is discarded here.
    if (!syncToDisk(file, cause)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        cause = errorOf(file);
        return false;
    }
    return true;
}

bool writeStream(const QString& path, const std::function<bool(QIODevice& out, QString& cause)>& produce,
                 QString& cause) {
    auto fileFailed = [&](const QString& reason) {
        cause = u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fileFailed(file.errorString());
    if (!produce(file, cause)) {
        file.cancelWriting();
        return false;
    }
    QString reason;
    // finish() writes into reason, which fileFailed wraps with the path; fileFailed runs only when
    // finish() fails.
    return finish(file, reason) || fileFailed(reason);
}

bool write(const QString& path, const QByteArray& bytes, QString& cause, WriteOptions options) {
    // Checked before the QSaveFile exists, so ownerOnlyWhenNew touches only a path that had no
    // file.
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        cause = file.errorString();
        // Opening fails when no temporary file can be made beside the target; an existing regular
        // file can then still be overwritten in place, and overwriteInPlace sets cause anew.
        if (options.inPlace && QFileInfo(path).isFile())
            return overwriteInPlace(path, bytes, cause);
        return false;
    }
    // Before the first byte: the new file never holds the secret with wider permissions.
    if (isNew && options.ownerOnlyWhenNew &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        cause = file.errorString();
        file.cancelWriting();
        return false;
    }
    // A buffered write can still come up short on flush; finish() catches that case.
    if (file.write(bytes) != bytes.size()) {
        cause = errorOf(file);
        file.cancelWriting();
        return false;
    }
    return finish(file, cause);
}

bool overwriteInPlace(const QString& path, const QByteArray& bytes, QString& cause) {
    cause.clear();
    QByteArray old;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) { // not emptied: the old bytes stay until overwritten
            cause = file.errorString();
            return false;
        }
        old = file.readAll();
        // Without the complete old content there would be nothing whole to restore, so the file is
        // left untouched.
        if (file.error() != QFileDevice::NoError || old.size() != file.size()) {
            cause = errorOf(file);
            return false;
        }
        bool written = file.seek(0) && writeAll(file, bytes);
        // Only shorter content needs the file cut; longer content has already extended it.
        if (written && bytes.size() < old.size())
            written = file.resize(bytes.size());
        if (written && syncToDisk(file, cause))
            return true;
        // syncToDisk may already have set cause; otherwise the file's own error is used.
        if (cause.isEmpty())
            cause = errorOf(file);
    }
    // The old bytes fit in the blocks the file already holds.
    QFile file(path);
    // The restore's own sync error is dropped, so cause keeps the first failure and only gains the
    // note that restoring failed.
    QString ignored;
    const bool restored = file.open(QIODevice::ReadWrite) && writeAll(file, old) && file.resize(old.size()) &&
                          syncToDisk(file, ignored);
    if (!restored)
        cause += u"；原文件未能恢复"_s;
    return false;
}

} // namespace WholeFile
