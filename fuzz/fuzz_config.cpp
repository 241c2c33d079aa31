// Config.Ini's reader and writer. Input: one byte n, n % 40 bytes whose upper-case hexadecimal form is the
// connection value to write (the writer only ever writes such a value), then the file's content.
//  - Read the three settings, write the connection value, read again: the connection value reads back as
//    written and the two settings of [Settings] read as before.
//  - Writing the same value a second time changes nothing.
//  - Writing back the value that was read (as the program does when it saves the connection it read) and
//    reading again gives the same three values.
#include "FuzzCheck.h"

#include "data/ConfigFile.h"

using namespace Qt::StringLiterals;
using namespace ConfigFile;

namespace {

struct Values {
    std::optional<QByteArray> connection, cipherKey, loginPassword;
    bool operator==(const Values&) const = default;
};

Values read(const QByteArray& content) {
    return {iniValue(content, ConnectionSection, ConnectionKey),
            iniValue(content, SettingsSection, CipherKeyKey),
            iniValue(content, SettingsSection, LoginPasswordKey)};
}

QString show(const Values& v) {
    auto one = [](const std::optional<QByteArray>& value) {
        return value ? u'"' + QString::fromLatin1(*value) + u'"' : u"(none)"_s;
    };
    return one(v.connection) + u' ' + one(v.cipherKey) + u' ' + one(v.loginPassword);
}

QString show(const QByteArray& content) {
    return QString::fromLatin1(content.toPercentEncoding(" =[];\"'"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray input = fuzzBytes(data, size);
    const qsizetype valueBytes = qMin<qsizetype>(static_cast<unsigned char>(input[0]) % 40, input.size() - 1);
    const QByteArray value = input.mid(1, valueBytes).toHex().toUpper();
    const QByteArray content = input.mid(1 + valueBytes);

    const Values before = read(content);
    const QByteArray written = withIniValue(content, ConnectionSection, ConnectionKey, value);
    const Values after = read(written);
    FUZZ_CHECK(after.connection == value, show(content) + u"\n-> "_s + show(written) + u"\n"_s + show(after));
    FUZZ_CHECK(after.cipherKey == before.cipherKey && after.loginPassword == before.loginPassword,
               show(content) + u"\n-> "_s + show(written) + u"\n"_s + show(before) + u"\n"_s + show(after));
    FUZZ_CHECK(withIniValue(written, ConnectionSection, ConnectionKey, value) == written,
               show(content) + u"\n-> "_s + show(written));

    // A value that reads as itself once more: what the program writes back when it saves what it read.
    if (before.connection && iniValue("[s]\nk=" + *before.connection + "\n", "s", "k") == before.connection) {
        const QByteArray same = withIniValue(content, ConnectionSection, ConnectionKey, *before.connection);
        FUZZ_CHECK(read(same) == before, show(content) + u"\n-> "_s + show(same) + u"\n"_s + show(before) +
                                             u"\n"_s + show(read(same)));
    }
    return 0;
}
