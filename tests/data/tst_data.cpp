// The data layer: connection strings, opening the connection and its failures, the schema.
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include "admin/Login.h"
#include "data/ConfigFile.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "data/Gbk.h"
#include "storage/Schema.h"
#include "support/TestDb.h"
#include "support/ToolRunner.h"

using namespace Qt::StringLiterals;

// Each private slot runs as a test, and a slot ending in _data supplies the rows for the test of
// the same name without that suffix.
class TestData : public QObject {
    Q_OBJECT
private slots:
    // In failing rows, the third column is a fragment the error text must contain. For example,
    // "SQLOLEDB" for the unknown provider and "Data Source" for an unterminated quote.
    void parseConnection_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("roundTrip"); // toString() of the parsed link, or a part of the error
        QTest::newRow("sqlite") << u"Provider=SQLite;Data Source=data/BKdata.mdb"_s << true
                                << u"Provider=SQLite;Data Source=data/BKdata.mdb"_s;
        // Keys match in any case. Blanks around keys and values and a trailing ';' are dropped,
        // and toString() writes the keys in their canonical spelling.
        QTest::newRow("keys any case, blanks") << u" provider = sqlite ; DATA SOURCE = x.db ;"_s << true
                                               << u"Provider=SQLite;Data Source=x.db"_s;
        QTest::newRow("postgres")
            << u"Provider=PostgreSQL;Data Source=127.0.0.1;Port=5433;Initial Catalog=tax;User ID=tax;Password=p"_s
            << true
            << u"Provider=PostgreSQL;Data Source=127.0.0.1;Port=5433;Initial Catalog=tax;User ID=tax;Password=p"_s;
        // Inside double quotes, ';' and '=' are literal and "" stands for one quote, so the
        // password is a;b="c". toString() must quote it again to give back the same text.
        QTest::newRow("quoted password")
            << u"Provider=PostgreSQL;Data Source=h;Initial Catalog=d;Password=\"a;b=\"\"c\"\"\""_s << true
            << u"Provider=PostgreSQL;Data Source=h;Initial Catalog=d;Password=\"a;b=\"\"c\"\"\""_s;
        QTest::newRow("unknown provider") << u"Provider=SQLOLEDB;Data Source=x"_s << false << u"SQLOLEDB"_s;
        QTest::newRow("no provider") << u"Data Source=x"_s << false << u"Provider"_s;
        QTest::newRow("no file") << u"Provider=SQLite"_s << false << u"Data Source"_s;
        QTest::newRow("pg without database")
            << u"Provider=PostgreSQL;Data Source=h"_s << false << u"Initial Catalog"_s;
        QTest::newRow("bad port") << u"Provider=PostgreSQL;Data Source=h;Port=x;Initial Catalog=d"_s << false
                                  << u"x"_s;
        QTest::newRow("part without =") << u"Provider=SQLite;junk"_s << false << u"junk"_s;
        QTest::newRow("open quote") << u"Provider=SQLite;Data Source=\"abc"_s << false << u"Data Source"_s;
    }
    // On success the test checks the canonical text and that parsing that text again gives an
    // equal spec, which keeps parse and toString() inverse to each other. On failure it checks
    // only that the error names the cause.
    void parseConnection() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, roundTrip);
        ConnectionSpec link;
        QString error;
        QCOMPARE(ConnectionSpec::parse(text, link, error), ok);
        if (ok) {
            QCOMPARE(link.toString(), roundTrip);
            ConnectionSpec again;
            QVERIFY(ConnectionSpec::parse(link.toString(), again, error));
            QCOMPARE(again, link);
        } else {
            QVERIFY2(error.contains(roundTrip), qPrintable(error));
        }
    }

    void openFailures_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("cause");
        QTest::newRow("unknown provider") << u"Provider=Jet;Data Source=x.mdb"_s << u"Jet"_s;
        QTest::newRow("missing sqlite file")
            << u"Provider=SQLite;Data Source=data/none.mdb"_s << u"none.mdb"_s;
        QTest::newRow("unreachable server")
            << u"Provider=PostgreSQL;Data Source=127.0.0.1;Port=1;Initial Catalog=x;User ID=u"_s
            << u"127.0.0.1"_s;
    }
    // Each row must fail to open, leave the Database closed, and mention the cause in the error.
    void openFailures() {
        QFETCH(QString, connection);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        Database db;
        QString error;
        // The temporary directory is the base that the relative SQLite path data/none.mdb is
        // checked against below.
        QVERIFY(!db.open(connection, dir.path(), error));
        QVERIFY2(error.contains(cause), qPrintable(error));
        QVERIFY(!db.isOpen());
        // A failed open must not leave behind a new empty SQLite file.
        QVERIFY(!QFile::exists(dir.filePath(u"data/none.mdb"_s))); // never created silently
    }

    // The file exists but holds 4096 bytes of 'x' and no database header, so open must report an
    // error rather than accept it.
    void notADatabase() {
        QTemporaryDir dir;
        QFile file(dir.filePath(u"x.mdb"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        Database db;
        QString error;
        QVERIFY(!db.open(u"Provider=SQLite;Data Source=x.mdb"_s, dir.path(), error));
        QVERIFY(!error.isEmpty());
    }

    void refusedPassword() {
        ConnectionSpec link;
        QString error;
        // TAX_TEST_PG must hold a PostgreSQL connection string; without it the test fails instead
        // of skipping.
        QVERIFY2(ConnectionSpec::parse(qEnvironmentVariable("TAX_TEST_PG"), link, error),
                 "TAX_TEST_PG not set");
        link.password = u"certainly-wrong"_s;
        link.user = u"no_such_user"_s;
        Database db;
        // No base directory is given because a server connection has no file to resolve.
        QVERIFY(!db.open(link.toString(), QString(), error));
        // Either form of refusal is accepted: the error may name the user or mention the password.
        QVERIFY2(error.contains(u"no_such_user"_s) || error.contains(u"password"_s), qPrintable(error));
    }

    void schema_data() { addProviderRows(); }
    void schema() {
        QFETCH(QString, provider);
        // The expected column names of each table are space-separated, in table order. They are
        // compared with the field names of an empty SELECT * result.
        const QList<QPair<QString, QString>> tables{
            {u"Admin"_s, u"ID 用户名 密码 性别 日期 身份证号 管理员 备注"_s},
            {u"TaxZly"_s,
             u"ID 发票号码 承租方 客户名称 客户编码 开票日期 租赁项目 开始日期 停止日期 天数 单位 数量 "
             "收费标准 金额 金额大写 金额合计 开票人 收款人 备注"_s},
            {u"TaxJzy"_s,
             u"ID 发票号码 付款单位 客户名称 客户编码 开票日期 工程名称 工程类别 施工地点 工程项目 单位 "
             "数量 单价 金额 金额大写 金额合计 开票人 收款人 备注"_s},
            {u"TaxGdzc"_s,
             u"ID 发票号码 买方名称 客户名称 客户编码 开票日期 卖方名称 座落地点 项目 建筑面积 单价 "
             "金额 金额大写 金额合计 开票人 收款人 备注"_s},
            {u"TaxFwhy"_s,
             u"ID 发票号码 制票单位 客户名称 客户编码 开票日期 项目 单位 数量 收费标准 金额 金额大写 "
             "金额合计 开票人 收款人 备注"_s},
            {u"TaxWxzc"_s,
             u"ID 发票号码 客户名称 客户编码 开票日期 付款单位 收款单位 合同号 项目 名称 金额 金额大写 "
             "金额合计 开票人 收款人 备注"_s},
        };
        QTemporaryDir dir;
        QString error;
        const QString connection = TestDb::fresh(provider, dir.path(), error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY2(db.open(connection, dir.path(), error), qPrintable(error));
        // The fresh database must have all of the schema's tables and no other table.
        QCOMPARE(Schema::existingTables(db), Schema::tableNames());
        // Every table has its columns under their names and in their order.
        for (const auto& [table, columns] : tables) {
            const QSqlRecord record = db.run(u"SELECT * FROM "_s + table).record();
            QStringList names;
            for (int i = 0; i < record.count(); ++i)
                names << (i == 0 ? record.fieldName(i).toUpper() : record.fieldName(i));
            QCOMPARE(names.join(u' '), columns);
        }
        // The fresh database holds exactly one operator, TestDb::AdminName, flagged "是" as an
        // administrator.
        QCOMPARE(db.scalar(u"SELECT 管理员 FROM Admin WHERE 用户名 = ?"_s, {TestDb::AdminName}).toString(),
                 u"是"_s);
        // A second run touches nothing.
        QVERIFY(!Schema::create(db, u"x"_s, u"y"_s, error));
        QVERIFY(error.contains(u"Admin"_s));
        QCOMPARE(db.scalar(u"SELECT count(*) FROM Admin"_s).toInt(), 1);
    }

    // The companion's initdb: creates the tables and the first administrator once, with the password the
    // login window starts with; refuses what exists and what it cannot read.
    void toolInitdb_data() { addProviderRows(); }
    void toolInitdb() {
        QFETCH(QString, provider);
        QTemporaryDir dir;
        QString error;
        // For SQLite the tool must create data/BKdata.mdb itself under --dir. For the other
        // providers, TestDb::fresh supplies the connection.
        QString connection = u"Provider=SQLite;Data Source=data/BKdata.mdb"_s;
        if (provider != u"sqlite"_s) {
            connection = TestDb::fresh(provider, dir.path(), error, false);
            QVERIFY2(!connection.isEmpty(), qPrintable(error));
        }
        // Runs the companion with "initdb" as its first argument, returns its exit code, and, when
        // text is given, its error output.
        const auto run = [&](const QStringList& args, QString* text = nullptr) {
            const ToolRunner::Result tool = ToolRunner::run(QStringList{u"initdb"_s} + args);
            if (text)
                *text = tool.err;
            return tool.code;
        };
        // The exit codes are 0 when the tables are made, 1 when refused (existing schema or
        // unknown provider), and 2 for the usage message with no arguments.
        QCOMPARE(run({connection, u"--dir"_s, dir.path()}), 0);
        Database db;
        QVERIFY2(db.open(connection, dir.path(), error), qPrintable(error));
        QCOMPARE(Schema::existingTables(db), Schema::tableNames());
        // The first administrator accepts the default login password from ConfigFile.
        const Login::Result admin = Login::check(db, u"admin"_s, ConfigFile::DefaultLoginPassword);
        QCOMPARE(admin.outcome, Login::Outcome::Accepted);
        QVERIFY(admin.isAdministrator);
        db.close();

        QString text;
        QCOMPARE(run({connection, u"--dir"_s, dir.path()}, &text), 1); // a second time touches nothing
        // SQLite refuses by naming the existing file, and the other providers by naming the Admin
        // table.
        QVERIFY2(text.contains(provider == u"sqlite"_s ? u"BKdata.mdb"_s : u"Admin"_s), qPrintable(text));
        QCOMPARE(run({u"Provider=Jet;Data Source=x"_s, u"--dir"_s, dir.path()}, &text), 1);
        QVERIFY2(text.contains(u"Jet"_s), qPrintable(text));
        QCOMPARE(run({}, &text), 2);
        QVERIFY2(text.contains(u"usage"_s), qPrintable(text));
    }

    void boundValuesAreLiteral_data() { addProviderRows(); }
    void boundValuesAreLiteral() {
        QFETCH(QString, provider);
        QTemporaryDir dir;
        QString error;
        const QString connection = TestDb::fresh(provider, dir.path(), error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        Database db;
        QVERIFY(db.open(connection, dir.path(), error));
        // The value is bound as a parameter, so the quote and the DELETE are stored as text. A
        // count of 2 afterwards shows nothing was deleted.
        const QString evil = u"x'); DELETE FROM Admin; --"_s;
        db.run(u"INSERT INTO Admin (用户名) VALUES (?)"_s, {evil});
        QCOMPARE(db.scalar(u"SELECT count(*) FROM Admin"_s).toInt(), 2);
        QCOMPARE(db.scalar(u"SELECT 用户名 FROM Admin WHERE 用户名 = ?"_s, {evil}).toString(), evil);
        // Database::run throws DbError for a statement the server rejects, and the message
        // includes the unknown column's name.
        try {
            db.run(u"SELECT nonsense FROM Admin"_s);
            QFAIL("a bad statement must throw");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(u"nonsense"_s));
        }
        {
            // The DbTransaction is destroyed without a commit, so the DELETE is rolled back and
            // both rows remain.
            DbTransaction transaction(db);
            db.run(u"DELETE FROM Admin"_s);
        } // not committed: rolled back
        QCOMPARE(db.scalar(u"SELECT count(*) FROM Admin"_s).toInt(), 2);
    }

    void gbkLengths() {
        // Two Han characters at 2 bytes each plus two ASCII digits at 1 byte each gives 6 bytes.
        QCOMPARE(Gbk::byteLength(u"发票12"_s), 6);
        QVERIFY(Gbk::encodable(u"发票"_s));
        QVERIFY(!Gbk::encodable(u"😀"_s));
        // The emoji is not encodable, yet byteLength still counts 4 bytes for it.
        QCOMPARE(Gbk::byteLength(u"😀"_s), 4);
        QCOMPARE(Gbk::decode(Gbk::encode(u"地方税务局"_s)), u"地方税务局"_s);
    }
};

// No widgets are used, so the test runs with a core application and no display.
QTEST_GUILESS_MAIN(TestData)
#include "tst_data.moc"
