// The settings cipher and Config.Ini: DES known answers, the cipher's edge cases, and a file that keeps
// every byte the program does not own.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "admin/DatabaseMaintenance.h"
#include "admin/Login.h"
#include "data/ConfigFile.h"
#include "data/Database.h"
#include "data/Gbk.h"
#include "data/SettingsCipher.h"
#include "data/WholeFile.h"
#include "storage/Schema.h"
#include "support/FileSizeLimit.h"
#include "support/ToolRunner.h"

using namespace Qt::StringLiterals;
using namespace SettingsCipher;

namespace {
// Converts the hex digit strings of the tables into raw bytes. QByteArray::fromHex skips
// characters that are not hex digits, so a mistyped literal gives a shorter block rather than an
// error.
QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}
// Returns the whole file, or the marker "<unreadable>" when it cannot be opened. That way a
// comparison with expected bytes, even empty ones, fails visibly instead of passing on a missing
// file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
// WriteOnly truncates an existing file. The QFile destructor closes and flushes it, so the bytes
// are on disk before the caller reads the file or hands its folder to ConfigFile.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
// Returns the message of the CipherError the call throws, or an empty string when the call returns
// normally. Callers compare it with LastCharNullError or NotHexError. Exceptions of other types
// pass through to the test framework.
QString cipherError(const std::function<void()>& call) {
    try {
        call();
    } catch (const CipherError& e) {
        return e.message();
    }
    return {};
}
} // namespace

// Each private slot is one test. A slot ending in _data fills a table, and Qt Test runs the slot
// of the same name without the suffix once per row, handing each column to it through QFETCH.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Single-block known answers of FIPS 81 and NIST SP 800-17 (variable plaintext, variable key, permutation
    // and substitution tests), key and block in the standard's byte order.
    void desKnownAnswers_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("FIPS 81 'Now is t'")
            << hex("0123456789ABCDEF") << hex("4E6F772069732074") << hex("3FA40E8A984D4815");
        QTest::newRow("zero key, zero block")
            << hex("0000000000000000") << hex("0000000000000000") << hex("8CA64DE9C1B123A7");
        QTest::newRow("variable plaintext 1")
            << hex("0101010101010101") << hex("8000000000000000") << hex("95F8A5E5DD31D900");
        QTest::newRow("variable plaintext 2")
            << hex("0101010101010101") << hex("4000000000000000") << hex("DD7F121CA5015619");
        QTest::newRow("variable key 1")
            << hex("8001010101010101") << hex("0000000000000000") << hex("95A8D72813DAA94D");
        QTest::newRow("variable key 2")
            << hex("4001010101010101") << hex("0000000000000000") << hex("0EEC1487DD8C26D5");
        QTest::newRow("permutation") << hex("1046913489980131") << hex("0000000000000000")
                                     << hex("88D55E54F54C97B4");
        QTest::newRow("substitution 1")
            << hex("7CA110454A1A6E57") << hex("01A1D6D039776742") << hex("690F5B0D9A26939B");
        QTest::newRow("substitution 2")
            << hex("0131D9619DC1376E") << hex("5CD54CA83DEF57DA") << hex("7A389D10354BD271");
        QTest::newRow("textbook") << hex("133457799BBCDFF1") << hex("0123456789ABCDEF")
                                  << hex("85E813540F0AB405");
    }
    // Runs each known answer in both directions against the cipher's text entry points, which work
    // on raw bytes rather than hex.
    void desKnownAnswers() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // Deciphering gives the block less its trailing 0x00 bytes; enciphering that pads them back.
        QByteArray stripped = plain;
        while (stripped.endsWith('\0'))
            stripped.chop(1);
        QCOMPARE(DecryptText(cipher, key), stripped);
        // All rows whose plaintext is eight 0x00 bytes strip to an empty block. Empty text
        // enciphers to nothing, as the "empty" row of cipherCases shows, not to the 8-byte answer.
        // So those rows check only deciphering.
        if (!stripped.isEmpty())
            QCOMPARE(EncryptText(stripped, key), cipher);
    }

    // Round trips, lengths and the refusal of a trailing 0x00.
    void cipherCases_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        // Two uppercase digits stand for each ciphertext byte. Text is padded with 0x00 up to a
        // whole number of 8-byte blocks.
        QTest::addColumn<int>("hexDigits"); // -1: refused
        QTest::newRow("empty") << QByteArray() << "quorvil"_ba << 0;
        QTest::newRow("1 byte") << "P"_ba
                                << "quorvil"_ba << 16;
        QTest::newRow("8 bytes") << "Provider"_ba
                                 << "quorvil"_ba << 16;
        // For example, 9 bytes pad to 16, which is two blocks, giving 32 digits. The 16-byte row
        // already fills two blocks exactly and also gives 32, so no extra block is added for
        // padding.
        QTest::newRow("9 bytes") << "Provider="_ba
                                 << "quorvil"_ba << 32;
        QTest::newRow("16 bytes") << "0123456789abcdef"_ba
                                  << "quorvil"_ba << 32;
        QTest::newRow("GBK text") << Gbk::encode(u"源=数据/账簿.mdb"_s) << "quorvil"_ba << 32;
        // A 0x00 inside the text survives the round trip, because deciphering strips only trailing
        // 0x00 bytes.
        QTest::newRow("0x00 inside") << QByteArray("ab\0cd", 5) << "quorvil"_ba << 16;
        // A trailing 0x00 would be indistinguishable from padding and lost on deciphering, so both
        // entry points refuse such text, including text made only of 0x00.
        QTest::newRow("0x00 at the end") << QByteArray("abc\0", 4) << "quorvil"_ba << -1;
        QTest::newRow("only 0x00") << QByteArray(1, '\0') << "quorvil"_ba << -1;
        // An empty key and a key longer than eight bytes are both accepted. keyMaterial shows how
        // the key is cut to eight bytes.
        QTest::newRow("empty key") << "abc"_ba << QByteArray() << 16;
        QTest::newRow("long key") << "abc"_ba
                                  << "a key much longer than eight"_ba << 16;
    }
    void cipherCases() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(int, hexDigits);
        // Refused text must throw from both the hex and the raw entry point, so callers of either
        // get the same message.
        if (hexDigits < 0) {
            QCOMPARE(cipherError([&] { EncryptToHex(text, key); }), LastCharNullError);
            QCOMPARE(cipherError([&] { EncryptText(text, key); }), LastCharNullError);
            return;
        }
        const QString digits = EncryptToHex(text, key);
        QCOMPARE(digits.size(), hexDigits);
        QCOMPARE(digits, digits.toUpper());
        QCOMPARE(DecryptFromHex(digits, key), text);
        // Deciphering accepts lower-case digits even though enciphering always produces upper
        // case.
        QCOMPARE(DecryptFromHex(digits.toLower(), key), text);
        // EncryptText returns the raw ciphertext, half as many bytes as hex digits. For example,
        // 32 digits are 16 bytes.
        QCOMPARE(EncryptText(text, key).size(), qsizetype(hexDigits / 2));
    }

    void keyMaterial() {
        const QByteArray text = "Provider=SQLite;Data Source=data/BKdata.mdb"_ba;
        const QString base = EncryptToHex(text, "quorvil"_ba);
        // A 7-letter key is its letters and one 0x00 byte; only 8 bytes count; parity bits do not.
        QCOMPARE(EncryptToHex(text, QByteArray("quorvil\0", 8)), base);
        QCOMPARE(EncryptToHex(text, "abcdefgh"_ba), EncryptToHex(text, "abcdefghXYZ"_ba));
        // Flipping bit 0 of each byte changes only DES parity bits, for example 'q' 0x71 becomes
        // 0x70. The appended 0x01 is the eighth byte, the implicit 0x00 with its low bit flipped,
        // so the effective key is unchanged.
        QByteArray flipped = "quorvil"_ba;
        for (char& c : flipped)
            c = static_cast<char>(c ^ 1);
        QCOMPARE(EncryptToHex(text, flipped + QByteArray(1, '\1')), base);
        // A wrong key deciphers to other bytes without complaint.
        const QByteArray wrong = DecryptFromHex(base, "another"_ba);
        QVERIFY(wrong != text);
        // Deciphering strips trailing 0x00 bytes, so even wrong-key output never ends with one.
        QVERIFY(!wrong.endsWith('\0'));
    }

    void fromHex_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("refused");
        // Sixteen digits, one enciphered block, which every row below extends or alters.
        const QString eight = EncryptToHex("Provider"_ba, "quorvil"_ba); // one block
        QTest::newRow("empty") << QString() << QByteArray() << false;
        // Digits are taken in pairs. An unpaired 17th digit is dropped without being looked at, as
        // the 'Z' row shows.
        QTest::newRow("odd length drops the last digit") << eight + u'7' << "Provider"_ba << false;
        QTest::newRow("odd last char never examined") << eight + u'Z' << "Provider"_ba << false;
        // The complete pairs "A1B2" are valid hex, but two bytes do not make an 8-byte block, so
        // they add nothing to the output.
        QTest::newRow("partial block ignored") << eight + u"A1B2"_s << "Provider"_ba << false;
        QTest::newRow("lower case") << eight.toLower() << "Provider"_ba << false;
        // Every complete pair is checked, whether it lies inside a full block or in a trailing
        // partial block.
        QTest::newRow("letter G") << eight.left(14) + u"G0"_s << QByteArray() << true;
        QTest::newRow("blank inside") << u" "_s + eight.mid(1) << QByteArray() << true;
        QTest::newRow("bad char in a partial block") << eight + u"0x"_s << QByteArray() << true;
        // The full-width digit is not an ASCII hex digit, so the last pair of the block is
        // refused.
        QTest::newRow("full-width digit") << eight.left(15) + u"１"_s << QByteArray() << true;
    }
    void fromHex() {
        QFETCH(QString, digits);
        QFETCH(QByteArray, expected);
        QFETCH(bool, refused);
        if (refused) {
            QCOMPARE(cipherError([&] { DecryptFromHex(digits, "quorvil"_ba); }), NotHexError);
            return;
        }
        QCOMPARE(DecryptFromHex(digits, "quorvil"_ba), expected);
    }

    // Writing changes only the value of DataConfig in Defaults; every other byte stays.
    void iniWrite_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // With no existing bytes there is no line ending to copy, so the new section and key use
        // CRLF.
        QTest::newRow("new file") << QByteArray() << "[Defaults]\r\nDataConfig=NEW\r\n"_ba;
        QTest::newRow("replace, CRLF and other sections kept")
            << "; note\r\n[Other]\r\nDataConfig=keep\r\n\r\n[Defaults]\r\nX=2\r\nDataConfig=OLD\r\n[Z]\r\nB=3"_ba
            << "; note\r\n[Other]\r\nDataConfig=keep\r\n\r\n[Defaults]\r\nX=2\r\nDataConfig=NEW\r\n[Z]\r\nB=3"_ba;
        // Section and key names match regardless of case and surrounding blanks. The text before
        // '=' is kept verbatim, while the whole old value, including its trailing blank, is
        // replaced.
        QTest::newRow("names in any case, spacing kept") << "[ defaults ]\nX=1\n dataconfig = old \nY=2\n"_ba
                                                         << "[ defaults ]\nX=1\n dataconfig =NEW\nY=2\n"_ba;
        // The appended section copies the file's own line ending, LF here.
        QTest::newRow("missing section, LF file") << "[A]\nk=v\n"_ba
                                                  << "[A]\nk=v\n[Defaults]\nDataConfig=NEW\n"_ba;
        // A file that does not end with a line end gets one of its own kind, CRLF here, before the
        // new section is appended.
        QTest::newRow("missing section, no final line end")
            << "[A]\r\nk=v"_ba
            << "[A]\r\nk=v\r\n[Defaults]\r\nDataConfig=NEW\r\n"_ba;
        // The new key goes after the section's last non-blank line, so the blank line that
        // separates sections stays before the next header.
        QTest::newRow("missing key goes to the end of its section")
            << "[Defaults]\r\nX=1\r\n\r\n[B]\r\nDataConfig=b\r\n"_ba
            << "[Defaults]\r\nX=1\r\nDataConfig=NEW\r\n\r\n[B]\r\nDataConfig=b\r\n"_ba;
        QTest::newRow("missing key in the last section without line end")
            << "[Defaults]\r\nX=1"_ba
            << "[Defaults]\r\nX=1\r\nDataConfig=NEW\r\n"_ba;
        // A line starting with ';' is a comment and never matches the key, so a real key is added
        // after it.
        QTest::newRow("commented key is not the key") << "[Defaults]\n;DataConfig=old\n"_ba
                                                      << "[Defaults]\n;DataConfig=old\nDataConfig=NEW\n"_ba;
        // Bytes outside the changed value are copied as they are, so non-ASCII GBK text in other
        // sections survives unchanged.
        const QByteArray gbk = Gbk::encode(u"[说明]\r\n名称=地税\r\n"_s);
        QTest::newRow("GBK bytes elsewhere")
            << gbk + "[Defaults]\r\nDataConfig=\r\n"_ba << gbk + "[Defaults]\r\nDataConfig=NEW\r\n"_ba;
    }
    void iniWrite() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QByteArray written = ConfigFile::withIniValue(before, ConfigFile::ConnectionSection,
                                                            ConfigFile::ConnectionKey, "NEW"_ba);
        QCOMPARE(written, after);
        // Reading back with differently cased names checks that lookup ignores case.
        QCOMPARE(ConfigFile::iniValue(written, "DEFAULTS"_ba, "dataconfig"_ba).value_or("<none>"_ba),
                 "NEW"_ba);
    }

    void iniRead_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("value"); // "<none>" when missing
        QTest::newRow("empty") << QByteArray() << "<none>"_ba;
        QTest::newRow("other section only") << "[Other]\nDataConfig=X\n"_ba
                                            << "<none>"_ba;
        // The value is trimmed, then one pair of surrounding double quotes is removed, keeping the
        // blank inside the quotes.
        QTest::newRow("trimmed and unquoted") << "[Defaults]\r\nDataConfig = \"AB CD\" \r\n"_ba
                                              << "AB CD"_ba;
        // When a section appears twice, the value from the first one wins.
        QTest::newRow("first of two sections") << "[Defaults]\nDataConfig=1\n[Defaults]\nDataConfig=2\n"_ba
                                               << "1"_ba;
        // A UTF-8 byte order mark before the first header does not hide that section.
        QTest::newRow("BOM before the section") << "\xEF\xBB\xBF[Defaults]\nDataConfig=1\n"_ba
                                                << "1"_ba;
    }
    void iniRead() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, value);
        QCOMPARE(ConfigFile::iniValue(content, "Defaults"_ba, "DataConfig"_ba).value_or("<none>"_ba), value);
    }

    void configFileRoundTrip() {
        QTemporaryDir dir;
        const QString path = ConfigFile::filePath(dir.path());
        // The connection starts non-empty to prove that reading a missing file clears it.
        QString connection = u"stale"_s, error;
        // Missing file: an empty connection, no error, and no file made by reading.
        QVERIFY(ConfigFile::readConnectionString(dir.path(), connection, error));
        QVERIFY(connection.isEmpty());
        QVERIFY(!QFile::exists(path));

        const QString text = u"Provider=SQLite;Data Source=数据/BKdata.mdb"_s;
        QVERIFY2(ConfigFile::writeConnectionString(dir.path(), text, error), qPrintable(error));
        // value() on the std::optional throws if the key is missing, which fails the test.
        const QByteArray value =
            ConfigFile::iniValue(readAll(path), ConfigFile::ConnectionSection, ConfigFile::ConnectionKey)
                .value();
        // The cipher's input is the GBK bytes of the text, under the key "quorvil".
        QCOMPARE(QString::fromLatin1(value), EncryptToHex(Gbk::encode(text), "quorvil"_ba));
        QVERIFY(ConfigFile::readConnectionString(dir.path(), connection, error));
        QCOMPARE(connection, text);

        // A file written in lower case reads the same.
        writeAll(path, "[Defaults]\r\nDataConfig=" + value.toLower() + "\r\n");
        QVERIFY(ConfigFile::readConnectionString(dir.path(), connection, error));
        QCOMPARE(connection, text);
    }

    void malformedValue() {
        QTemporaryDir dir;
        // The value is plain text, not hex. Reading must fail, name both the cause and the file,
        // and leave the connection empty.
        writeAll(ConfigFile::filePath(dir.path()), "[Defaults]\r\nDataConfig=Provider=SQLite\r\n"_ba);
        QString connection, error;
        QVERIFY(!ConfigFile::readConnectionString(dir.path(), connection, error));
        QVERIFY2(error.contains(NotHexError) && error.contains(u"Config.Ini"_s), qPrintable(error));
        QVERIFY(connection.isEmpty());
    }

    // The cipher key and the login window's password are settings with the former built-in values as
    // defaults; a changed key serves reading and writing alike.
    void readOnlySettings() {
        QTemporaryDir dir;
        // With no Config.Ini present, both settings take their defaults.
        ConfigFile::Settings defaults = ConfigFile::readSettings(dir.path());
        QCOMPARE(defaults.cipherKey, "quorvil"_ba);
        QCOMPARE(defaults.loginPassword, u"tibsolme"_s);

        const QString path = ConfigFile::filePath(dir.path());
        // An empty LoginPassword yields an empty password, not the default, so an explicit empty
        // value overrides it.
        writeAll(path, "[Settings]\r\nCipherKey=k3y\r\nLoginPassword=\r\n"_ba);
        const ConfigFile::Settings custom = ConfigFile::readSettings(dir.path());
        QCOMPARE(custom.cipherKey, "k3y"_ba);
        QCOMPARE(custom.loginPassword, QString());
        QString connection, error;
        QVERIFY(ConfigFile::writeConnectionString(dir.path(), u"Provider=SQLite;Data Source=x"_s, error));
        const QByteArray file = readAll(path);
        // Writing the connection keeps the Settings section byte for byte ahead of the Defaults
        // section it appends.
        QVERIFY(
            file.startsWith("[Settings]\r\nCipherKey=k3y\r\nLoginPassword=\r\n[Defaults]\r\nDataConfig="));
        const QByteArray value =
            ConfigFile::iniValue(file, ConfigFile::ConnectionSection, ConfigFile::ConnectionKey).value();
        // The stored value deciphers with the custom key "k3y", so writing already uses the key
        // the file names.
        QCOMPARE(DecryptFromHex(QString::fromLatin1(value), "k3y"_ba), "Provider=SQLite;Data Source=x"_ba);
        QVERIFY(ConfigFile::readConnectionString(dir.path(), connection, error));
        QCOMPARE(connection, u"Provider=SQLite;Data Source=x"_s);
    }

    // The companion's config command reads and writes with the same routines.
    void toolConfig_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // a part of stdout (exit 0) or stderr
        const QString pg =
            u"Provider=PostgreSQL;Data Source=h;Initial Catalog=税务;User ID=u;Password=\"a;b\""_s;
        QTest::newRow("set") << QStringList{u"set"_s, pg} << 0 << u"Config.Ini"_s;
        QTest::newRow("show") << QStringList{u"show"_s} << 0 << pg;
        // An unsupported provider is refused with exit code 1 and an error naming it. The
        // shell-level exit codes are 0 for success, 1 for a failed operation, and 2 for a usage
        // error.
        QTest::newRow("set refuses a bad string")
            << QStringList{u"set"_s, u"Provider=Jet"_s} << 1 << u"Jet"_s;
        QTest::newRow("nothing to show")
            << QStringList{u"show"_s, u"--dir"_s, u"/nonexistent"_s} << 1 << u"no connection"_s;
        QTest::newRow("no subcommand") << QStringList{} << 2 << u"usage"_s;
        // This row already contains --dir, so toolConfig appends no folder and the flag has
        // nothing after it.
        QTest::newRow("--dir without its folder") << QStringList{u"set"_s, pg, u"--dir"_s} << 2 << u"usage"_s;
    }
    void toolConfig() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        // Being static, the folder lives across rows, so "show" reads what the earlier "set" row
        // wrote. The row order therefore matters.
        static QTemporaryDir dir; // shared by the rows: set, then show
        if (!args.contains(u"--dir"_s))
            args << u"--dir"_s << dir.path();
        const ToolRunner::Result run = ToolRunner::run(QStringList{u"config"_s} + args);
        // Success output is looked for on stdout, and failure output on stderr.
        const QString out = exitCode == 0 ? run.out : run.err;
        QCOMPARE(run.code, exitCode);
        QVERIFY2(out.contains(output), qPrintable(out));
    }

    void toolConfigMalformed() {
        QTemporaryDir dir;
        writeAll(ConfigFile::filePath(dir.path()), "[Defaults]\r\nDataConfig=not hex\r\n"_ba);
        // The malformed value makes "config show" exit 1 with the cipher's NotHexError message.
        const ToolRunner::Result run = ToolRunner::run({u"config"_s, u"show"_s, u"--dir"_s, dir.path()});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(NotHexError));
    }

    // Config.Ini, the embedded database and its backups hold secrets: new ones are their owner's alone,
    // whatever the umask; an existing file keeps the permissions it was given.
    void filesHoldingSecretsAreOwnerOnly() {
        // Under umask 022 a file created with default permissions would be readable by group and
        // others. An owner-only result therefore has to come from the code itself, and the old
        // umask is restored afterwards.
        const mode_t previous = ::umask(022);
        QTemporaryDir dir;
        const auto mode = [](const QString& path) {
            // The mask drops QFileDevice's User bits 0x0700, which describe whoever runs the test.
            return QFileInfo(path).permissions() & 0x7077;
        }; // owner, group, others
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QString error;
        const QString config = ConfigFile::filePath(dir.path());
        QVERIFY2(ConfigFile::writeConnectionString(dir.path(), u"Provider=SQLite;Data Source=x.mdb"_s, error),
                 qPrintable(error));
        QCOMPARE(mode(config), ownerOnly);
        // Widening the permissions and writing again shows that an existing file keeps the mode it
        // was given.
        QVERIFY(QFile::setPermissions(config, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY2(ConfigFile::writeConnectionString(dir.path(), u"Provider=SQLite;Data Source=y.mdb"_s, error),
                 qPrintable(error));
        QCOMPARE(mode(config), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);

        const QString database = DatabaseMaintenance::databaseFile(dir.path());
        // The new database file and the backup copy made from it are both checked for owner-only
        // permissions.
        QVERIFY2(Schema::createSQLiteFile(database, u"admin"_s, u"pw"_s, error), qPrintable(error));
        QCOMPARE(mode(database), ownerOnly);
        Database db;
        QVERIFY2(db.open(u"Provider=SQLite;Data Source=data/BKdata.mdb"_s, dir.path(), error),
                 qPrintable(error));
        DatabaseMaintenance maintenance(db, u"Provider=SQLite;Data Source=data/BKdata.mdb"_s, dir.path());
        const QString backup = dir.filePath(u"copy.mdb"_s);
        QVERIFY2(maintenance.backup(backup, error), qPrintable(error));
        QCOMPARE(mode(backup), ownerOnly);
        ::umask(previous);
    }

    // A connection string with a password, and the first administrator's password, can be kept off the
    // command line: read from a file or standard input. config show warns of a Config.Ini that others can
    // read while it holds a password.
    void toolSecretsOffTheCommandLine() {
        QTemporaryDir dir;
        // Appends the test folder to every command, feeds the given bytes to standard input, and
        // returns the exit code with stderr.
        const auto run = [&](const QStringList& args, const QByteArray& input = {}) {
            ToolRunner::Setup setup;
            setup.input = input;
            const ToolRunner::Result result =
                ToolRunner::run(args + QStringList{u"--dir"_s, dir.path()}, setup);
            return std::make_pair(result.code, result.err);
        };
        const QString pg = u"Provider=PostgreSQL;Data Source=h;Initial Catalog=d;User ID=u;Password=s3cret"_s;
        // "-" reads the connection string from standard input. The trailing newline is not kept,
        // since the stored string equals pg.
        QCOMPARE(run({u"config"_s, u"set"_s, u"--db-file"_s, u"-"_s}, pg.toUtf8() + "\n").first, 0);
        QString connection, error;
        QVERIFY(ConfigFile::readConnectionString(dir.path(), connection, error));
        QCOMPARE(connection, pg);
        QVERIFY(!run({u"config"_s, u"show"_s}).second.contains(u"warning"_s));
        // Once others may read the file, "config show" warns, because the stored connection holds
        // a password.
        QFile::setPermissions(ConfigFile::filePath(dir.path()),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QVERIFY(run({u"config"_s, u"show"_s}).second.contains(u"warning"_s));

        // initdb with the connection from a file and the password from standard input.
        const QString connectionFile = dir.filePath(u"conn.txt"_s);
        writeAll(connectionFile, "Provider=SQLite;Data Source=data/BKdata.mdb\r\n");
        QCOMPARE(
            run({u"initdb"_s, u"--db-file"_s, connectionFile, u"--password-file"_s, u"-"_s}, "from stdin\n")
                .first,
            0);
        Database db;
        QVERIFY2(db.open(u"Provider=SQLite;Data Source=data/BKdata.mdb"_s, dir.path(), error),
                 qPrintable(error));
        // "admin" logs in with the password sent on stdin without its newline.
        QCOMPARE(Login::check(db, u"admin"_s, u"from stdin"_s).outcome, Login::Outcome::Accepted);

        // Refused: both from standard input, both forms at once, an empty secret.
        QCOMPARE(run({u"initdb"_s, u"--db-file"_s, u"-"_s, u"--password-file"_s, u"-"_s}).first, 2);
        QCOMPARE(run({u"config"_s, u"set"_s, pg, u"--db-file"_s, connectionFile}).first, 2);
        // A secret that is empty once its newline is removed is refused as a usage error.
        QCOMPARE(run({u"config"_s, u"set"_s, u"--db-file"_s, u"-"_s}, "\n").first, 2);
    }

    // The disk fills up while Config.Ini is written (the routine of the login window's save and of the
    // companion's config set): the file keeps every byte it had, nothing is left beside it, and the failure
    // is reported.
    void fullDisk() {
        QTemporaryDir dir;
        const QString path = ConfigFile::filePath(dir.path());
        // A custom key is already set, so the write below enciphers with "k3y".
        writeAll(path, "[Settings]\r\nCipherKey=k3y\r\nLoginPassword=tibsolme\r\n"_ba);
        QString error;
        QVERIFY(
            ConfigFile::writeConnectionString(dir.path(), u"Provider=SQLite;Data Source=old.mdb"_s, error));
        const QByteArray before = readAll(path);
        // The limit, expressed as a resource limit, caps the size of any file written while the
        // Scope is alive.
        const rlim_t limit = 40; // less than the file, more than nothing
        QVERIFY(before.size() > qsizetype(limit));
        // The listing, hidden files included, is kept to show afterwards that a failed write
        // leaves no temporary file beside Config.Ini.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

        bool written = true;
        {
            // The limit lasts only for this block, so the checks that follow run without it.
            FileSizeLimit::Scope full(limit);
            written = ConfigFile::writeConnectionString(dir.path(), u"Provider=SQLite;Data Source=new.mdb"_s,
                                                        error);
        }
        QVERIFY(!written);
        QVERIFY2(error.contains(u"Config.Ini"_s), qPrintable(error));
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);

        QString connection;
        QVERIFY(ConfigFile::readConnectionString(dir.path(), connection, error));
        QCOMPARE(connection, u"Provider=SQLite;Data Source=old.mdb"_s);

        // Where the folder takes no new file, the file is overwritten in place; when that runs out of room,
        // its old bytes go back over the blocks it had.
        const QByteArray longer = before + "; a longer file than before\r\n";
        {
            // The cap allows the old length plus 8 bytes, too little for the longer content. The
            // in-place overwrite fails partway and must put the old bytes back.
            FileSizeLimit::Scope full(before.size() + 8);
            QVERIFY(!WholeFile::overwriteInPlace(path, longer, error));
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(path), before);
        QVERIFY2(WholeFile::overwriteInPlace(path, longer, error), qPrintable(error));
        QCOMPARE(readAll(path), longer);
        // Writing shorter content must also truncate the file, so no tail of the longer version
        // remains.
        QVERIFY2(WholeFile::overwriteInPlace(path, "[Defaults]\r\n", error), qPrintable(error));
        QCOMPARE(readAll(path), "[Defaults]\r\n"_ba);
    }

    void unwritableFolder() {
        // A folder where no file can be made, whoever runs the test (root ignores mode bits).
        QString error;
        // The kernel refuses new files in /proc regardless of mode bits, so the write fails and
        // reports an error.
        QVERIFY(!ConfigFile::writeConnectionString(u"/proc/"_s, u"Provider=SQLite;Data Source=x"_s, error));
        QVERIFY(!error.isEmpty());
    }
};

// Runs every slot under a QCoreApplication with no GUI. The .moc include after it supplies the
// meta-object code that the Q_OBJECT class defined in this .cpp needs.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
