#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

class QSaveFile;

// Files that are either written whole or left as they were. A QSaveFile writes beside its file and puts the
// new one in place on commit(); but a write that fails only when its buffer is flushed (a full disk, a file
// size limit) does not stop commit() from putting a short file in place. These routines flush and check the
// file, and make sure it reached the disk, before it replaces the old one.
namespace WholeFile {

// Finishes a QSaveFile opened for writing: flushes it, checks that every byte was written and reached the
// disk, and puts it in place. On failure the new file is discarded (the old one, if any, stays as it was),
// and cause is set to what went wrong.
bool finish(QSaveFile& file, QString& cause);

// Writes the whole content of path through a QSaveFile: produce writes it (false with cause set when it
// cannot), then finish(). A failure of the file itself sets cause to "无法写入文件 PATH：reason"; a failure
// of produce leaves its own cause. Either way the old file, if any, stays as it was. What produce throws
// passes through, the new file discarded.
bool writeStream(const QString& path, const std::function<bool(QIODevice& out, QString& cause)>& produce,
                 QString& cause);

// How write() goes about its file.
struct WriteOptions {
    // When the folder allows no new file beside an existing, writable one, the file is overwritten in place
    // (overwriteInPlace).
    bool inPlace = false;
    // A file that does not exist yet is created readable and writable by its owner only (it holds a
    // secret); an existing file keeps its permissions.
    bool ownerOnlyWhenNew = false;
};

// Writes bytes as the whole content of path through a QSaveFile and finish().
bool write(const QString& path, const QByteArray& bytes, QString& cause, WriteOptions options = {});

// Overwrites the existing file path with bytes in place, without first emptying it: should a write fail, the
// file's old bytes are written back over the blocks it already had and its old length restored, so that it
// is left as it was. Sets cause and returns false on failure.
bool overwriteInPlace(const QString& path, const QByteArray& bytes, QString& cause);

} // namespace WholeFile
