// The connection string. Input: the text (UTF-8).
//  - A text that parses is written by toString() in a form that parses to the same connection (a SQLite
//    connection keeps only its file), and that form is a fixed point of parse and write.
//  - The written form survives the way to Config.Ini and back: GBK bytes, the settings cipher with the
//  default
//    key, hexadecimal text, and back.
//  - A text that does not parse says why.
#include "FuzzCheck.h"

#include "data/ConfigFile.h"
#include "data/ConnectionString.h"
#include "data/Gbk.h"
#include "data/SettingsCipher.h"

using namespace Qt::StringLiterals;

namespace {

QString show(const ConnectionSpec& s) {
    return u"provider %1 source %2 port %3 database %4 user %5 password %6"_s.arg(
        int(s.provider) == 0 ? u"SQLite"_s : u"PostgreSQL"_s, fuzzShow(s.dataSource), QString::number(s.port),
        fuzzShow(s.database), fuzzShow(s.user), fuzzShow(s.password));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    ConnectionSpec first;
    QString error;
    if (!ConnectionSpec::parse(text, first, error)) {
        FUZZ_CHECK(!error.isEmpty(), fuzzShow(text));
        return 0;
    }
    const QString written = first.toString();
    ConnectionSpec second;
    FUZZ_CHECK(ConnectionSpec::parse(written, second, error),
               fuzzShow(text) + u"\n-> "_s + fuzzShow(written) + u"\n"_s + error);
    ConnectionSpec expected = first;
    if (first.provider == ConnectionSpec::Provider::SQLite) {
        expected = ConnectionSpec();
        expected.dataSource = first.dataSource;
    }
    FUZZ_CHECK(second == expected, fuzzShow(text) + u"\n-> "_s + fuzzShow(written) + u"\n"_s + show(first) +
                                       u"\n"_s + show(second));
    FUZZ_CHECK(second.toString() == written, fuzzShow(written) + u"\n-> "_s + fuzzShow(second.toString()));

    const QByteArray bytes = Gbk::encode(written);
    if (bytes.endsWith('\0'))
        return 0; // refused by the cipher, and so by the writer, with a message
    const QString hex = SettingsCipher::EncryptToHex(bytes, ConfigFile::DefaultCipherKey);
    const QString back = Gbk::decode(SettingsCipher::DecryptFromHex(hex, ConfigFile::DefaultCipherKey));
    FUZZ_CHECK(back == written, fuzzShow(written) + u"\n-> "_s + fuzzShow(back));
    return 0;
}
