#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken property stops the fuzzer: the message and the values go to stderr, abort() leaves the input as
// a crash artifact.
using namespace Qt::StringLiterals;

[[noreturn]] inline void fuzzFailure(const char* what, const QString& detail) {
    std::fprintf(stderr, "PROPERTY FAILED: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            fuzzFailure(#condition, detail);                                                                 \
    } while (0)

// The fuzzer's bytes as a byte array (copied: the program's parsers get their own storage, as a file's
// content would be).
inline QByteArray fuzzBytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A text shown with its code points, so invisible characters are seen in a report.
inline QString fuzzShow(const QString& text) {
    QString out = u'"' + text + u"\" ["_s;
    for (const QChar c : text)
        out += QString::number(c.unicode(), 16) + u' ';
    return out + u']';
}
