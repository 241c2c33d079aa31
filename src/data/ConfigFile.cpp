/*
 * Reads and edits an INI text as raw bytes, line by line, so that setting a value changes nothing
 * else in the file. splitLines records each line's offset, length and line end; findSection and
 * keyEquals use those spans to find a section's lines and a key's '='. iniValue reads through
 * them, and withIniValue splices a value into a copy of the bytes. readSettings,
 * readConnectionString and writeConnectionString load the file through readFile and take the
 * cipher key from the Settings section, or its default. The last two then decipher or encipher the
 * Defaults/DataConfig value, and writeConnectionString writes the result back through
 * WholeFile::write.
 */
#include "data/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include "data/Gbk.h"
#include "data/SettingsCipher.h"
#include "data/WholeFile.h"

using namespace Qt::StringLiterals;

namespace ConfigFile {

namespace {

// A line is kept as a span of the content rather than a copy, so withIniValue can splice at exact
// byte offsets and keep each line's own end.
struct Line {
    qsizetype start = 0;  // offset of the line in the text
    qsizetype length = 0; // without its line end
    QByteArray end;       // "\r\n", "\n" or empty for a last line without one
};

// Cuts at each '\n', and a '\r' just before it counts as part of the line end. An empty content
// gives no lines, and text after the last '\n' becomes a final line with an empty end; "a\r\nb"
// gives {0,1,"\r\n"} and {3,1,""}.
QList<Line> splitLines(const QByteArray& content) {
    QList<Line> lines;
    qsizetype pos = 0;
    while (pos < content.size()) {
        const qsizetype nl = content.indexOf('\n', pos);
        Line line;
        line.start = pos;
        if (nl < 0) {
            line.length = content.size() - pos;
            pos = content.size();
        } else {
            const bool cr = nl > pos && content[nl - 1] == '\r';
            line.length = nl - pos - (cr ? 1 : 0);
            line.end = cr ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
            pos = nl + 1;
        }
        lines.append(line);
    }
    return lines;
}

// Only the very first line can carry these marker bytes at the start of a file; dropping them
// keeps them out of a section name or key written on that line.
QByteArray lineText(const QByteArray& content, const Line& line) {
    QByteArray text = content.mid(line.start, line.length);
    if (line.start == 0 && text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    return text;
}

// Only a is trimmed, because callers pass b already trimmed (a constant or a sectionName result);
// case is ignored, so [defaults] matches Defaults.
bool sameName(const QByteArray& a, const QByteArray& b) {
    return a.trimmed().compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a "[name]" line.
std::optional<QByteArray> sectionName(const QByteArray& text) {
    const QByteArray t = text.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return std::nullopt;
    // Text after the closing bracket is ignored, so "[Defaults] ; note" names Defaults; a line
    // with '[' but no ']' is not a header.
    return t.mid(1, close - 1).trimmed();
}

// Position of the '=' of a "key=value" line for key, or -1.
qsizetype keyEquals(const QByteArray& text, const QByteArray& key) {
    const QByteArray t = text.trimmed();
    // Lines that start with ';' or '#' after leading blanks never match a key.
    if (t.startsWith(';') || t.startsWith('#'))
        return -1;
    // The first '=' splits the line, so a value may itself hold '='. The position is taken in the
    // untrimmed line because withIniValue uses it as an offset into that line.
    const qsizetype eq = text.indexOf('=');
    if (eq < 0 || !sameName(text.left(eq), key))
        return -1;
    return eq;
}

// Index range [first, last] of the lines of section (after its header); first = -1 when missing.
struct SectionRange {
    // Index of the section's header line, or -1 when the section is missing; the section's lines
    // run from header + 1 up to end.
    qsizetype header = -1;
    qsizetype end = -1; // one past its last line
};

// Only the first section with that name counts: once its header is found, the next header of any
// name ends it, so a later repeat of the section is neither read nor changed.
SectionRange findSection(const QByteArray& content, const QList<Line>& lines, const QByteArray& section) {
    SectionRange range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lineText(content, lines[i]));
        if (!name)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(*name, section))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = lines.size();
    return range;
}

QByteArray unquoted(QByteArray value) {
    value = value.trimmed();
    // Quotes are stripped only when the same quote opens and closes the trimmed value: "abc" in
    // quotes gives abc, while a value with only an opening quote stays as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// A missing file is no error: the result is true with exists false and content untouched, so
// callers can tell a missing file from one that can't be read.
bool readFile(const QString& appDir, QByteArray& content, bool& exists, QString& error) {
    QFile file(filePath(appDir));
    exists = file.exists();
    if (!exists)
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = u"无法读取 %1：%2"_s.arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        return false;
    }
    content = file.readAll();
    return true;
}

} // namespace

QString filePath(const QString& appDir) {
    return QDir(appDir).filePath(FileName);
}

std::optional<QByteArray> iniValue(const QByteArray& content, const QByteArray& section,
                                   const QByteArray& key) {
    const QList<Line> lines = splitLines(content);
    const SectionRange range = findSection(content, lines, section);
    if (range.header < 0)
        return std::nullopt;
    // The first line of the section that holds the key wins.
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const QByteArray text = lineText(content, lines[i]);
        const qsizetype eq = keyEquals(text, key);
        if (eq >= 0)
            return unquoted(text.mid(eq + 1));
    }
    return std::nullopt;
}

QByteArray withIniValue(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                        const QByteArray& value) {
    const QList<Line> lines = splitLines(content);
    QByteArray eol = QByteArrayLiteral("\r\n"); // a new file gets the line ends of a Windows profile file
    // The first line end found in the text is reused, so an added line matches the file's own
    // style.
    for (const Line& line : lines)
        if (!line.end.isEmpty()) {
            eol = line.end;
            break;
        }
    const SectionRange range = findSection(content, lines, section);
    QByteArray out = content;
    if (range.header < 0) {
        // A last line without an end gets one first, so the new header starts a line: "[A]\nx=1"
        // becomes "[A]\nx=1\n[Defaults]\nDataConfig=v\n".
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += eol;
        out += '[' + section + ']' + eol + key + '=' + value + eol;
        return out;
    }
    qsizetype lastFilled = range.header;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const Line& line = lines[i];
        const QByteArray text = content.mid(line.start, line.length);
        const qsizetype eq = keyEquals(text, key);
        if (eq >= 0) {
            // Keep the key as written, with its spacing; replace what follows the '='.
            out.replace(line.start + eq + 1, line.length - eq - 1, value);
            return out;
        }
        if (!text.trimmed().isEmpty())
            lastFilled = i;
    }
    const Line& after = lines[lastFilled];
    const qsizetype at = after.start + after.length + after.end.size();
    QByteArray insert = key + '=' + value + eol;
    // When that line is the last of the text and has no end, the insert starts with one so the key
    // gets its own line.
    if (after.end.isEmpty())
        insert.prepend(eol);
    out.insert(at, insert);
    return out;
}

Settings readSettings(const QString& appDir) {
    Settings settings;
    QByteArray content;
    bool exists = false;
    QString error;
    // An unreadable file is treated like a missing one: the settings keep their defaults and the
    // error is dropped.
    if (!readFile(appDir, content, exists, error) || !exists)
        return settings;
    if (const auto key = iniValue(content, SettingsSection, CipherKeyKey))
        settings.cipherKey = *key;
    if (const auto password = iniValue(content, SettingsSection, LoginPasswordKey))
        settings.loginPassword = Gbk::decode(*password);
    return settings;
}

bool readConnectionString(const QString& appDir, QString& connection, QString& error) {
    connection.clear();
    QByteArray content;
    bool exists = false;
    if (!readFile(appDir, content, exists, error))
        return false;
    if (!exists)
        return true;
    const auto value = iniValue(content, ConnectionSection, ConnectionKey);
    if (!value)
        return true;
    // The key comes from the same Settings entry that writeConnectionString enciphers under, so
    // what one writes the other can read.
    const QByteArray cipherKey = iniValue(content, SettingsSection, CipherKeyKey).value_or(DefaultCipherKey);
    try {
        // The stored value is hexadecimal text, so it is read as Latin-1; the deciphered bytes
        // then go through Gbk::decode.
        connection = Gbk::decode(SettingsCipher::DecryptFromHex(QString::fromLatin1(*value), cipherKey));
    } catch (const SettingsCipher::CipherError& e) {
        error = u"%1 中 [Defaults] DataConfig 的值无效（%2）。请删除该行或重新保存数据库配置。"_s.arg(
            QDir::toNativeSeparators(filePath(appDir)), e.message());
        return false;
    }
    return true;
}

bool writeConnectionString(const QString& appDir, const QString& connection, QString& error) {
    QByteArray content;
    bool exists = false;
    if (!readFile(appDir, content, exists, error))
        return false;
    const QByteArray cipherKey = iniValue(content, SettingsSection, CipherKeyKey).value_or(DefaultCipherKey);
    QByteArray value;
    try {
        value = SettingsCipher::EncryptToHex(Gbk::encode(connection), cipherKey).toLatin1();
    } catch (const SettingsCipher::CipherError& e) {
        error = e.message();
        return false;
    }
    const QString path = filePath(appDir);
    // Only an existing file is checked; a missing file is created by the write, and withIniValue
    // on empty content gives just the new section and key.
    if (exists && !QFileInfo(path).isWritable()) {
        error = u"%1 是只读文件"_s.arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Written in full beside the file and then put in place, so a full disk never leaves half a file; where
    // the folder allows no new file, the existing file is overwritten in place, and put back as it was when
    // that fails.
    const QByteArray updated = withIniValue(content, ConnectionSection, ConnectionKey, value);
    QString cause;
    // It holds the server's password (and the cipher's key is no secret): a new file is its owner's alone.
    if (!WholeFile::write(path, updated, cause, {.inPlace = true, .ownerOnlyWhenNew = true})) {
        error = u"无法写入 %1：%2"_s.arg(QDir::toNativeSeparators(path), cause);
        return false;
    }
    return true;
}

} // namespace ConfigFile
