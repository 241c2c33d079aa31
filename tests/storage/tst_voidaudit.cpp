// Voiding into the archive and the audit trail, on SQLite and PostgreSQL: a voided invoice leaves its table
// and is kept whole, a void that fails anywhere changes nothing, every action lands in the trail under the
// right operator, an older database gains the tables, and the companion's commands.
#include <QBuffer>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

#include "StorageFixture.h"
#include "admin/Login.h"
#include "admin/Operators.h"
#include "data/AuditTrail.h"
#include "data/OwnTables.h"
#include "library/LibraryChanges.h"
#include "storage/InvoiceJson.h"
#include "storage/InvoiceStore.h"
#include "storage/Schema.h"
#include "storage/VoidArchive.h"
#include "support/ToolRunner.h"

using namespace Qt::StringLiterals;
using namespace StorageFixture;
using Outcome = VoidArchive::VoidResult::Outcome;

namespace {

QString exported(Database& db, const Kind& kind, const QString& number) {
    const std::optional<Invoice> invoice = InvoiceStore::LoadInvoice(db, kind, number);
    return invoice ? QString::fromUtf8(QJsonDocument(InvoiceJson::toJson(*invoice)).toJson()) : QString();
}

QString archivedExport(Database& db, const Kind& kind, const QString& number) {
    const auto entry = VoidArchive::latestVoid(db, kind, number);
    if (!entry)
        return {};
    const std::optional<Invoice> invoice = VoidArchive::archivedInvoice(db, entry->id);
    return invoice ? QString::fromUtf8(QJsonDocument(InvoiceJson::toJson(*invoice)).toJson()) : QString();
}

// The trail as "operator|action|kind|number" lines, oldest first (details left out).
QStringList trail(Database& db, const AuditTrail::Filter& filter = {}) {
    QStringList lines;
    const std::vector<AuditTrail::Entry> entries = AuditTrail::page(db, filter, std::nullopt, 1000);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        lines << QStringList{it->operatorName, it->action, it->kindCode, it->invoiceNumber}.join(u'|');
    return lines;
}

QStringList column(Database& db, const QString& sql) {
    QStringList values;
    QSqlQuery query = db.run(sql);
    while (query.next())
        values << query.value(0).toString();
    return values;
}

QString details(Database& db) {
    QStringList all;
    for (const AuditTrail::Entry& entry : AuditTrail::page(db, {}, std::nullopt, 1000))
        all << entry.detail;
    return all.join(u'\n');
}

// Makes the database refuse every delete from table.
void refuseDeletes(Database& db, const QString& table) {
    // The table name comes from the kinds table.
    if (db.isSQLite()) {
        db.run(u"CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END"_s
                   .arg(table));
    } else {
        db.run(
            u"CREATE FUNCTION refuse_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"_s);
        db.run(
            u"CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION refuse_delete()"_s
                .arg(table));
    }
}

QString systemUser() {
    const passwd* user = getpwuid(geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

} // namespace

class TestVoidAudit : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    bool openFresh(const QString& provider, Database& db, QString& connection) {
        QString error;
        connection = TestDb::fresh(provider, dir_.path(), error);
        if (connection.isEmpty() || !db.open(connection, dir_.path(), error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return true;
    }

private slots:
    // Every kind: the voided invoice is gone from its table, the other invoice stays, and the archive holds
    // it whole: its export after the void (in the program and by the companion) is its export before.
    void voidKeepsTheInvoice_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("code");
        for (const QString& provider : TestDb::providers())
            for (const Kind& kind : kinds())
                QTest::newRow(qPrintable(provider + u' ' + kind.code)) << provider << kind.code;
    }
    void voidKeepsTheInvoice() {
        QFETCH(QString, provider);
        QFETCH(QString, code);
        QString connection;
        Database db;
        QVERIFY(openFresh(provider, db, connection));
        const Kind& kind = *kindByCode(code);
        // A line short of full, so empty lines and nulls travel through the archive too.
        Invoice voided = invoice(kind, u"20091126"_s, qMax(1, kind.lineCount() - 1));
        voided.setValue(FieldName::Total, u"3750.55"_s);
        QVERIFY(InvoiceStore::SaveInvoice(db, voided).stored());
        QVERIFY(InvoiceStore::SaveInvoice(db, invoice(kind, u"20091127"_s, 1)).stored());
        const QString before = exported(db, kind, u"20091126"_s);
        QVERIFY(!before.isEmpty());
        const QStringList otherRows = dump(db, kind.table).filter(u"20091127"_s);
        ToolRunner::Result tool = ToolRunner::run({u"export"_s, code, u"20091126"_s, u"--db"_s, connection});
        QCOMPARE(tool.code, 0);
        const QString toolBefore = tool.out;

        db.setOperatorName(u"张三"_s);
        const VoidArchive::VoidResult result =
            VoidArchive::voidInvoice(db, kind, u"20091126"_s, u"开错金额"_s);
        QCOMPARE(result.outcome, Outcome::Voided);
        QCOMPARE(result.rows, kind.storage == LineStorage::AllLinesIfHeader ? kind.lineCount()
                                                                            : qMax(1, kind.lineCount() - 1));
        QCOMPARE(count(db, kind.table, u"WHERE 发票号码 = ?"_s, {u"20091126"_s}), 0);
        QCOMPARE(dump(db, kind.table), otherRows);
        QCOMPARE(archivedExport(db, kind, u"20091126"_s), before);

        const std::vector<VoidArchive::VoidedInvoice> listed =
            VoidArchive::page(db, kind, {}, std::nullopt, 10);
        QCOMPARE(listed.size(), size_t(1));
        QCOMPARE(listed[0].number, u"20091126"_s);
        QCOMPARE(listed[0].customerName, u"客户甲"_s);
        QCOMPARE(listed[0].total, u"3750.55"_s);
        QCOMPARE(listed[0].invoiceDate, QDateTime(QDate(2009, 11, 26), QTime(9, 30, 15)));
        QCOMPARE(listed[0].voidedBy, u"张三"_s);
        QCOMPARE(listed[0].reason, u"开错金额"_s);
        QVERIFY(qAbs(listed[0].voidedAt.secsTo(QDateTime::currentDateTime())) < 3600);
        QCOMPARE(trail(db).last(), u"张三|作废发票|%1|20091126"_s.arg(code));

        tool = ToolRunner::run({u"export"_s, code, u"20091126"_s, u"--voided"_s, u"--db"_s, connection});
        QCOMPARE(tool.code, 0);
        QCOMPARE(tool.out, toolBefore);
        // Still voided only once: a second void finds nothing and changes nothing.
        QCOMPARE(VoidArchive::voidInvoice(db, kind, u"20091126"_s, {}).outcome, Outcome::NotStored);
        QCOMPARE(VoidArchive::page(db, kind, {}, std::nullopt, 10).size(), size_t(1));
    }

    // A void that fails at any step leaves the table, the archive and the trail exactly as they were.
    void failedVoidChangesNothing_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("fault");
        for (const QString& provider : TestDb::providers())
            for (const char* fault : {"archive missing", "delete refused", "trail missing"})
                QTest::newRow(qPrintable(provider + u' ' + QString::fromLatin1(fault)))
                    << provider << QString::fromLatin1(fault);
    }
    void failedVoidChangesNothing() {
        QFETCH(QString, provider);
        QFETCH(QString, fault);
        QString connection;
        Database db;
        QVERIFY(openFresh(provider, db, connection));
        const Kind& kind = kindOf(InvoiceKind::Construction);
        QVERIFY(InvoiceStore::SaveInvoice(db, invoice(kind, u"30000001"_s, kind.lineCount())).stored());
        QVERIFY(InvoiceStore::SaveInvoice(db, invoice(kind, u"30000002"_s, kind.lineCount())).stored());
        const QStringList rows = dump(db, kind.table);
        // Opening found the tables; they go away (or refuse) behind its back.
        if (fault == u"archive missing"_s)
            db.run(u"DROP TABLE VoidedInvoices"_s);
        else if (fault == u"delete refused"_s)
            refuseDeletes(db, kind.table);
        else
            db.run(u"DROP TABLE AuditTrail"_s);
        const QStringList trailBefore = fault == u"trail missing"_s ? QStringList() : trail(db);

        const VoidArchive::VoidResult result = VoidArchive::voidInvoice(db, kind, u"30000001"_s, u"原因"_s);
        QCOMPARE(result.outcome, Outcome::Failed);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(dump(db, kind.table), rows);
        if (fault != u"archive missing"_s)
            QCOMPARE(count(db, u"VoidedInvoices"_s), 0);
        if (fault != u"trail missing"_s)
            QCOMPARE(trail(db), trailBefore);
        // The connection is usable afterwards: the other invoice is read as before.
        QVERIFY(InvoiceStore::LoadInvoice(db, kind, u"30000002"_s).has_value());
    }

    // Each action lands in the trail once, under the operator who did it, with the invoice it concerns; the
    // library edit names the old and the new value; no password appears anywhere.
    void trailRecordsEachAction_data() { addProviderRows(); }
    void trailRecordsEachAction() {
        QFETCH(QString, provider);
        QString connection;
        Database db;
        QVERIFY(openFresh(provider, db, connection));
        const Kind& kind = kindOf(InvoiceKind::Rental);
        db.setOperatorName(u"张三"_s);
        QVERIFY(InvoiceStore::SaveInvoice(db, invoice(kind, u"20091126"_s, 2)).stored());
        Invoice changed = invoice(kind, u"20091126"_s, 1);
        QVERIFY(InvoiceStore::ReplaceInvoice(db, changed).stored());
        // Refused saves record nothing: a duplicate, and an invoice with nothing to store.
        QCOMPARE(InvoiceStore::SaveInvoice(db, invoice(kind, u"20091126"_s, 1)).outcome,
                 InvoiceStore::SaveResult::Outcome::Duplicate);
        const qint64 id = db.scalar(u"SELECT MIN(ID) FROM TaxZly"_s).toLongLong();
        QString error;
        QVERIFY2(Library::writeCell(db, kind, u"客户名称"_s, id, u"客户乙"_s, error), qPrintable(error));
        QVERIFY(!Library::writeCell(db, kind, u"金额合计"_s, id, u"abc"_s, error)); // refused: not recorded
        QCOMPARE(VoidArchive::voidInvoice(db, kind, u"20091126"_s, {}).outcome, Outcome::Voided);

        QCOMPARE(Login::check(db, u"admin"_s, u"wrong-secret"_s).outcome, Login::Outcome::Refused);
        QCOMPARE(Login::check(db, u"admin"_s, TestDb::AdminPassword).outcome, Login::Outcome::Accepted);
        const Operators::Access admin{true, u"admin"_s};
        Operators::OperatorRow row;
        row.name = u"李四"_s;
        const qint64 operatorId = Operators::add(db, admin, row, u"lisi-secret-1"_s);
        row.id = operatorId;
        row.remark = u"新备注"_s;
        Operators::update(db, admin, row, u"lisi-secret-2"_s);
        Operators::remove(db, admin, operatorId);
        // A refused change records nothing.
        QVERIFY_THROWS_EXCEPTION(Operators::Refused, Operators::remove(db, {false, u"张三"_s}, 1));

        QCOMPARE(trail(db),
                 (QStringList{u"张三|保存发票|FP01|20091126"_s, u"张三|修改发票|FP01|20091126"_s,
                              u"张三|发票库修改|FP01|20091126"_s, u"张三|作废发票|FP01|20091126"_s,
                              u"admin|登录失败||"_s, u"admin|登录成功||"_s, u"admin|新增操作员||"_s,
                              u"admin|修改操作员||"_s, u"admin|删除操作员||"_s}));
        const QString all = details(db);
        QVERIFY2(all.contains(u"客户名称：“客户甲” → “客户乙”"_s), qPrintable(all));
        QVERIFY2(all.contains(u"备注：“” → “新备注”；密码已更改"_s), qPrintable(all));
        for (const QString& secret :
             {u"wrong-secret"_s, TestDb::AdminPassword, u"lisi-secret"_s, u"scrypt"_s})
            QVERIFY2(!all.contains(secret), qPrintable(secret));

        // The filters narrow the list; a filter on the number keeps the invoice's history.
        AuditTrail::Filter byNumber;
        byNumber.invoiceNumber = u"20091126"_s;
        QCOMPARE(trail(db, byNumber).size(), 4);
        AuditTrail::Filter byAction;
        byAction.action = AuditTrail::Action::LoginRefused;
        QCOMPARE(trail(db, byAction), QStringList{u"admin|登录失败||"_s});
        AuditTrail::Filter byOperator;
        byOperator.operatorName = u"admin"_s;
        byOperator.from = QDate::currentDate();
        byOperator.to = QDate::currentDate();
        QCOMPARE(trail(db, byOperator).size(), 5);
        byOperator.from = QDate::currentDate().addDays(1);
        byOperator.to = QDate();
        QCOMPARE(trail(db, byOperator).size(), 0);
    }

    // The trail's statement is prepared once per connection: an entry refused inside a failed transaction
    // leaves the next one working, and after the connection is opened on another database the entries go
    // there, not to the first one.
    void trailFollowsTheConnection_data() { addProviderRows(); }
    void trailFollowsTheConnection() {
        QFETCH(QString, provider);
        QString first, second;
        Database db;
        QVERIFY(openFresh(provider, db, second));
        QVERIFY(openFresh(provider, db, first));
        db.setOperatorName(u"张三"_s);
        {
            DbTransaction failed(db);
            QVERIFY_THROWS_EXCEPTION(DbError, db.run(u"SELECT * FROM NoSuchTable"_s));
            if (!db.isSQLite()) // a server refuses anything more in the failed transaction
                QVERIFY_THROWS_EXCEPTION(DbError,
                                         AuditTrail::record(db, AuditTrail::Action::Backup, {}, {}, {}));
        }
        AuditTrail::record(db, AuditTrail::Action::Backup, {}, {}, u"一"_s);
        QVERIFY(
            InvoiceStore::SaveInvoice(db, invoice(kindOf(InvoiceKind::Rental), u"20091126"_s, 1)).stored());
        QString error;
        QVERIFY2(db.open(second, dir_.path(), error), qPrintable(error));
        db.setOperatorName(u"李四"_s);
        AuditTrail::record(db, AuditTrail::Action::Backup, {}, {}, u"二"_s);
        QCOMPARE(trail(db), QStringList{u"李四|备份数据库||"_s});
        QVERIFY2(db.open(first, dir_.path(), error), qPrintable(error));
        QCOMPARE(trail(db), (QStringList{u"张三|备份数据库||"_s, u"张三|保存发票|FP01|20091126"_s}));
    }

    // A database made before the archive and the trail gains them, empty, when it is opened; its six tables
    // are left as they were, and voiding works at once.
    void olderDatabaseGainsTables_data() { addProviderRows(); }
    void olderDatabaseGainsTables() {
        QFETCH(QString, provider);
        QString connection;
        auto db = std::make_unique<Database>();
        QVERIFY(openFresh(provider, *db, connection));
        const Kind& kind = kindOf(InvoiceKind::ServiceTrade);
        QVERIFY(InvoiceStore::SaveInvoice(*db, invoice(kind, u"40000001"_s, 2)).stored());
        db->run(u"DROP TABLE VoidedInvoices"_s);
        db->run(u"DROP TABLE AuditTrail"_s);
        QStringList before;
        for (const QString& table : Schema::tableNames())
            before << dump(*db, table);
        db = std::make_unique<Database>();
        QString error;
        QVERIFY2(db->open(connection, dir_.path(), error), qPrintable(error));
        QVERIFY(db->hasOwnTables());
        QCOMPARE(count(*db, u"VoidedInvoices"_s), 0);
        QCOMPARE(count(*db, u"AuditTrail"_s), 0);
        QStringList after;
        for (const QString& table : Schema::tableNames())
            after << dump(*db, table);
        QCOMPARE(after, before);
        db->setOperatorName(u"王五"_s);
        QCOMPARE(VoidArchive::voidInvoice(*db, kind, u"40000001"_s, {}).outcome, Outcome::Voided);
        QCOMPARE(trail(*db), QStringList{u"王五|作废发票|FP04|40000001"_s});
    }

    // The trail's indexes of before (every save paid for them) are dropped when such a database is opened;
    // the index on the number stays, and the filters they served still answer.
    void retiredTrailIndexesDropped_data() { addProviderRows(); }
    void retiredTrailIndexesDropped() {
        QFETCH(QString, provider);
        QString connection;
        auto db = std::make_unique<Database>();
        QVERIFY(openFresh(provider, *db, connection));
        db->run(u"CREATE INDEX AuditTrail_at ON AuditTrail (at)"_s);
        db->run(u"CREATE INDEX AuditTrail_operator ON AuditTrail (operator_name, id)"_s);
        const QString indexes =
            db->isSQLite() ? u"SELECT lower(name) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                             "'AuditTrail' AND sql IS NOT NULL ORDER BY 1"_s
                           : u"SELECT indexname FROM pg_indexes WHERE tablename = 'audittrail' AND "
                             "indexname <> 'audittrail_pkey' ORDER BY 1"_s;
        QCOMPARE(column(*db, indexes),
                 (QStringList{u"audittrail_at"_s, u"audittrail_number"_s, u"audittrail_operator"_s}));
        db = std::make_unique<Database>();
        QString error;
        QVERIFY2(db->open(connection, dir_.path(), error), qPrintable(error));
        QCOMPARE(column(*db, indexes), QStringList{u"audittrail_number"_s});
        db->setOperatorName(u"王五"_s);
        AuditTrail::record(*db, AuditTrail::Action::Backup);
        AuditTrail::Filter filter;
        filter.operatorName = u"王五"_s;
        filter.from = QDate::currentDate();
        QCOMPARE(trail(*db, filter), QStringList{u"王五|备份数据库||"_s});
    }

    // Pages of a long trail follow each other without gaps or repeats, newest first, and the CSV holds every
    // entry with a text that would run as a formula kept as text.
    void trailPagesAndCsv() {
        QString connection;
        Database db;
        QVERIFY(openFresh(u"sqlite"_s, db, connection));
        constexpr int Entries = 2345;
        {
            DbTransaction transaction(db);
            for (int i = 0; i < Entries; ++i)
                AuditTrail::recordAs(db, i % 2 ? u"甲"_s : u"乙"_s, AuditTrail::Action::Save, u"FP01"_s,
                                     QString::number(10000000 + i), i == 0 ? u"=1+1"_s : QString());
            transaction.commit();
        }
        std::vector<qint64> ids;
        std::optional<qint64> before;
        for (;;) {
            const auto page = AuditTrail::page(db, {}, before, 500);
            for (const AuditTrail::Entry& entry : page)
                ids.push_back(entry.id);
            if (page.size() < 500)
                break;
            before = page.back().id;
        }
        QCOMPARE(ids.size(), size_t(Entries));
        QVERIFY(std::is_sorted(ids.rbegin(), ids.rend()));
        QVERIFY(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
        AuditTrail::Filter odd;
        odd.operatorName = u"甲"_s;
        QCOMPARE(AuditTrail::page(db, odd, std::nullopt, Entries).size(), size_t(Entries / 2));

        QBuffer csv;
        csv.open(QIODevice::WriteOnly);
        QString error;
        QVERIFY(AuditTrail::writeCsv(csv, db, {}, error));
        const QStringList lines = QString::fromUtf8(csv.data()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), Entries + 1);
        QVERIFY(csv.data().startsWith("\xEF\xBB\xBF")); // the byte-order mark spreadsheets look for
        QCOMPARE(lines.first(), u"时间,操作员,操作,发票种类,发票号码,说明"_s);
        QVERIFY2(lines.last().endsWith(u",FP01,10000000,'=1+1"_s), qPrintable(lines.last()));
    }

    // The companion: void under --operator or the system user, the voided list and its CSV, the trail.
    void companion_data() { addProviderRows(); }
    void companion() {
        QFETCH(QString, provider);
        QString connection;
        Database db;
        QVERIFY(openFresh(provider, db, connection));
        const Kind& kind = kindOf(InvoiceKind::IntangibleAssets);
        for (const QString& number : {u"50000001"_s, u"50000002"_s, u"50000003"_s})
            QVERIFY(InvoiceStore::SaveInvoice(db, invoice(kind, number, 1)).stored());
        const QString db_ = connection;
        ToolRunner::Result run = ToolRunner::run({u"void"_s, u"FP05"_s, u"50000001"_s, u"--reason"_s,
                                                  u"重复开具"_s, u"--operator"_s, u"赵六"_s, u"--db"_s, db_});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        run = ToolRunner::run({u"void"_s, u"fp05"_s, u"50000002"_s, u"--db"_s, db_});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        run = ToolRunner::run({u"void"_s, u"FP05"_s, u"59999999"_s, u"--db"_s, db_});
        QCOMPARE(run.code, 1);
        QCOMPARE(count(db, kind.table), 1);

        run = ToolRunner::run({u"voided"_s, u"FP05"_s, u"--db"_s, db_});
        QCOMPARE(run.code, 0);
        QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], VoidArchive::headings().join(u'\t'));
        QVERIFY(lines[1].startsWith(u"50000002\t2009-11-26\t客户甲\t"_s));
        QCOMPARE(lines[1].section(u'\t', 4, 4), systemUser());
        QVERIFY(lines[2].startsWith(u"50000001\t"_s));
        QVERIFY(lines[2].endsWith(u"\t赵六\t"_s + lines[2].section(u'\t', 5, 5) + u"\t重复开具"_s));
        run = ToolRunner::run({u"voided"_s, u"FP05"_s, u"--number"_s, u"50000001"_s, u"--db"_s, db_});
        QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts).size(), 2);
        run = ToolRunner::run({u"voided"_s, u"FP05"_s, u"--from"_s, u"2009-11-27"_s, u"--to"_s,
                               u"2009-12-31"_s, u"--db"_s, db_});
        QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts).size(), 1);
        const QString csv = dir_.filePath(u"voided-%1.csv"_s.arg(provider));
        run = ToolRunner::run({u"voided"_s, u"FP05"_s, u"--csv"_s, csv, u"--db"_s, db_});
        QCOMPARE(run.code, 0);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).count(u"\r\n"_s), 3);

        run = ToolRunner::run({u"audit"_s, u"--operator"_s, u"赵六"_s, u"--db"_s, db_});
        QCOMPARE(run.code, 0);
        lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].section(u'\t', 1), u"赵六\t作废发票\tFP05\t50000001\t1 行；原因：重复开具"_s);
        run = ToolRunner::run({u"audit"_s, u"--number"_s, u"50000002"_s, u"--db"_s, db_});
        lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3); // the heading, the void, the save
        QCOMPARE(lines[1].section(u'\t', 1, 4), u"%1\t作废发票\tFP05\t50000002"_s.arg(systemUser()));
        QCOMPARE(lines[2].section(u'\t', 2, 4), u"保存发票\tFP05\t50000002"_s);
        QCOMPARE(ToolRunner::run({u"audit"_s, u"--from"_s, u"2009-13-01"_s, u"--db"_s, db_}).code, 2);
        QCOMPARE(ToolRunner::run({u"void"_s, u"FP05"_s, u"50000003"_s, u"--operator"_s, u"--db"_s, db_}).code,
                 2);
    }

    // Backup, compaction and restore by the companion are recorded in the database file under --operator;
    // a restore records itself in the restored database.
    void maintenanceInTheTrail() {
        QTemporaryDir programDir;
        const QString dbFile = programDir.filePath(u"data/BKdata.mdb"_s);
        QString error;
        QVERIFY2(Schema::createSQLiteFile(dbFile, u"admin"_s, u"pw"_s, error), qPrintable(error));
        const QString backup = programDir.filePath(u"copy.mdb"_s);
        const QString dirArg = programDir.path();
        auto run = [&](const QStringList& args) {
            const ToolRunner::Result result = ToolRunner::run(args + QStringList{u"--dir"_s, dirArg});
            if (result.code != 0)
                qWarning("%s", qPrintable(result.err));
            return result.code;
        };
        QCOMPARE(run({u"backup"_s, backup, u"--operator"_s, u"甲"_s}), 0);
        QCOMPARE(run({u"compact"_s, u"--operator"_s, u"乙"_s}), 0);
        auto trailOfFile = [&] {
            Database db;
            QString openError;
            if (!db.open(u"Provider=SQLite;Data Source="_s + dbFile, dirArg, openError))
                return QStringList{openError};
            return trail(db);
        };
        QCOMPARE(trailOfFile(), (QStringList{u"甲|备份数据库||"_s, u"乙|压缩数据库||"_s}));
        QCOMPARE(run({u"restore"_s, backup, u"--operator"_s, u"丙"_s}), 0);
        // The backup was made before its own entry; the restored database records the restore.
        QCOMPARE(trailOfFile(), QStringList{u"丙|恢复数据库||"_s});
    }
};

QTEST_GUILESS_MAIN(TestVoidAudit)
#include "tst_voidaudit.moc"
