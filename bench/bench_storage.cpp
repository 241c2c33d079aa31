// Saving a three-line rental invoice and finding an invoice by number, on tables of a thousand and of a
// million rows, on SQLite and on the PostgreSQL server named by $TAX_TEST_PG. With the index on the invoice
// number and the ID key, the times at a million rows should stay within twice those at a thousand.
//
// The save runs with the audit trail (trail:1, the trail holding as many entries as the table has rows) and
// without it (trail:0: the database discards the trail's row, by a trigger on SQLite and a rule on
// PostgreSQL, so the difference is what keeping the entry costs). BM_TrailPage reads a page of the trail
// from its middle and the newest page of one operator, as the trail window pages.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <tuple>

#include "data/AuditTrail.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "storage/InvoiceStore.h"
#include "storage/Schema.h"

using namespace Qt::StringLiterals;

namespace {

enum Provider { SQLite = 0, PostgreSQL = 1 };

const Kind& rental() {
    return *kindByCode(u"FP01"_s);
}

// One database per provider and table size, filled once: rows of three per invoice numbered B00000000 ...
struct BenchDb {
    std::unique_ptr<Database> db;
    QString error;
    QString pgName; // a database this program created on the server, dropped at exit
};

QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

std::map<std::tuple<int, int, int>, BenchDb>& databases() {
    static std::map<std::tuple<int, int, int>, BenchDb> all;
    return all;
}

// rows entries of the audit trail, from 20 operators.
void fillTrail(Database& db, int rows) {
    const QString columns = u"at, operator_name, action, kind_code, invoice_number, detail"_s;
    if (db.isSQLite())
        db.run(
            u"INSERT INTO AuditTrail (%1) WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq "
            u"WHERE n < ?) SELECT '2009-11-26 09:00:00', 'op' || (n % 20), '保存发票', 'FP01', "
            u"printf('B%08d', n), '3 行' FROM seq"_s.arg(columns),
            {rows});
    else
        db.run(u"INSERT INTO AuditTrail (%1) SELECT '2009-11-26 09:00:00', 'op' || (n % 20), '保存发票', "
               u"'FP01', "
               u"'B' || lpad(n::text, 8, '0'), '3 行' FROM generate_series(1, ?) AS n"_s.arg(columns),
               {rows});
    db.run(db.isSQLite() ? u"ANALYZE"_s : u"ANALYZE AuditTrail"_s);
}

// The database itself drops every row written to the trail (on PostgreSQL by a row trigger: a rule cannot
// apply to the entry written in one statement with the invoice's rows).
void discardTrail(Database& db) {
    if (db.isSQLite()) {
        db.run(u"CREATE TRIGGER discard_trail BEFORE INSERT ON AuditTrail BEGIN SELECT RAISE(IGNORE); END"_s);
    } else {
        db.run(
            u"CREATE FUNCTION discard_trail() RETURNS trigger AS $$ BEGIN RETURN NULL; END $$ LANGUAGE plpgsql"_s);
        db.run(
            u"CREATE TRIGGER discard_trail BEFORE INSERT ON AuditTrail FOR EACH ROW EXECUTE FUNCTION discard_trail()"_s);
    }
}

void fill(Database& db, int rows) {
    const QString columns =
        u"ID, 发票号码, 承租方, 客户名称, 客户编码, 开票日期, 租赁项目, 数量, 金额, 金额大写, 金额合计"_s;
    if (db.isSQLite()) {
        db.run(u"INSERT INTO TaxZly (%1) WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq "
               u"WHERE n < ?) SELECT n, printf('B%08d', (n - 1) / 3), '甲方', '客户', '12345', "
               u"'2009-11-26 00:00:00', '项目', 2, 100, '壹佰元', 300 FROM seq"_s.arg(columns),
               {rows});
        db.run(u"ANALYZE"_s);
    } else {
        db.run(
            u"INSERT INTO TaxZly (%1) SELECT n, 'B' || lpad(((n - 1) / 3)::text, 8, '0'), '甲方', '客户', "
            u"'12345', '2009-11-26 00:00:00', '项目', 2, 100, '壹佰元', 300 FROM generate_series(1, ?) AS n"_s
                .arg(columns),
            {rows});
        db.run(u"ANALYZE TaxZly"_s);
    }
}

Database* database(int provider, int rows, QString& error, bool trail = true) {
    BenchDb& entry = databases()[{provider, rows, trail ? 1 : 0}];
    if (entry.db || !entry.error.isEmpty()) {
        error = entry.error;
        return entry.db.get();
    }
    auto db = std::make_unique<Database>();
    QString connection;
    if (provider == SQLite) {
        const QString file = tempDir().filePath(u"bench-%1-%2.db"_s.arg(rows).arg(trail ? 1 : 0));
        if (!Schema::createSQLiteFile(file, u"admin"_s, u"admin-password"_s, entry.error)) {
            error = entry.error;
            return nullptr;
        }
        connection = ConnectionSpec{ConnectionSpec::Provider::SQLite, file, 0, {}, {}, {}}.toString();
    } else {
        const QString server = qEnvironmentVariable("TAX_TEST_PG");
        ConnectionSpec target;
        if (server.isEmpty() || !ConnectionSpec::parse(server, target, entry.error)) {
            entry.error = server.isEmpty() ? u"TAX_TEST_PG is not set"_s : entry.error;
            error = entry.error;
            return nullptr;
        }
        entry.pgName =
            u"bench_storage_%1_%2_%3"_s.arg(QCoreApplication::applicationPid()).arg(rows).arg(trail ? 1 : 0);
        Database admin;
        if (!admin.open(server, QString(), entry.error)) {
            error = entry.error;
            return nullptr;
        }
        try {
            admin.run(u"CREATE DATABASE %1"_s.arg(entry.pgName)); // a name of digits, made here
        } catch (const DbError& e) {
            entry.error = error = e.message();
            entry.pgName.clear();
            return nullptr;
        }
        target.database = entry.pgName;
        connection = target.toString();
        Database schema;
        if (!schema.open(connection, QString(), entry.error) ||
            !Schema::create(schema, u"admin"_s, u"admin-password"_s, entry.error)) {
            error = entry.error;
            return nullptr;
        }
    }
    if (!db->open(connection, tempDir().path(), entry.error)) {
        error = entry.error;
        return nullptr;
    }
    try {
        fill(*db, rows);
        if (trail)
            fillTrail(*db, rows);
        else
            discardTrail(*db);
        db->setOperatorName(u"张三"_s);
        // One save before timing, so the first timed commit does not also flush the generated rows.
        Invoice warmUp;
        warmUp.kind = rental().id;
        warmUp.header = InvoiceHeader{u"W00000000"_s, u"甲方"_s, u"客户"_s, u"12345"_s,
                                      QDateTime(QDate(2009, 11, 26), QTime(9, 0))};
        warmUp.lines = {{{u"租赁项目"_s, u"预热"_s}}};
        InvoiceStore::SaveInvoice(*db, warmUp);
    } catch (const DbError& e) {
        entry.error = error = e.message();
        return nullptr;
    }
    entry.db = std::move(db);
    return entry.db.get();
}

void dropServerDatabases() {
    const QString server = qEnvironmentVariable("TAX_TEST_PG");
    QStringList names;
    for (auto& [key, entry] : databases()) {
        entry.db.reset();
        if (!entry.pgName.isEmpty())
            names << entry.pgName;
    }
    if (names.isEmpty())
        return;
    Database admin;
    QString error;
    if (!admin.open(server, QString(), error))
        return;
    for (const QString& name : names) {
        try {
            admin.run(u"DROP DATABASE IF EXISTS %1"_s.arg(name));
        } catch (const DbError&) {
        }
    }
}

Invoice threeLines() {
    Invoice invoice;
    invoice.kind = rental().id;
    invoice.header = InvoiceHeader{
        {}, u"上海某公司"_s, u"客户甲"_s, u"12345"_s, QDateTime(QDate(2009, 11, 26), QTime(9, 0))};
    const FieldValues line{{u"租赁项目"_s, u"房屋租赁"_s},
                           {u"开始日期"_s, u"2009-01-01"_s},
                           {u"停止日期"_s, u"2009-12-31"_s},
                           {u"天数"_s, u"365"_s},
                           {u"单位"_s, u"间"_s},
                           {u"数量"_s, u"1"_s},
                           {u"收费标准"_s, u"1250"_s},
                           {u"金额"_s, u"1250.00"_s}};
    invoice.lines.assign(rental().lineRows.size(), line);
    invoice.capitals = u"叁仟柒佰伍拾元整"_s;
    invoice.total = u"3750"_s;
    invoice.fields = {{u"开票人"_s, u"张三"_s}, {u"收款人"_s, u"李四"_s}};
    return invoice;
}

void BM_SaveInvoice(benchmark::State& state) {
    QString error;
    Database* db = database(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), error,
                            state.range(2) != 0);
    if (!db) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    Invoice invoice = threeLines();
    static int serial = 0;
    for (auto _ : state) {
        invoice.header.number = u"S%1"_s.arg(++serial, 8, 10, QChar(u'0'));
        const auto result = InvoiceStore::SaveInvoice(*db, invoice);
        if (!result.stored()) {
            state.SkipWithError(result.error.toStdString().c_str());
            break;
        }
    }
}

void BM_FindInvoice(benchmark::State& state) {
    QString error;
    const int rows = static_cast<int>(state.range(1));
    Database* db = database(static_cast<int>(state.range(0)), rows, error);
    if (!db) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const QString number = u"B%1"_s.arg(rows / 3 / 2, 8, 10, QChar(u'0'));
    for (auto _ : state) {
        std::optional<Invoice> found = InvoiceStore::LoadInvoice(*db, rental(), number);
        if (!found) {
            state.SkipWithError("invoice not found");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_TrailPage(benchmark::State& state) {
    QString error;
    const int rows = static_cast<int>(state.range(1));
    Database* db = database(static_cast<int>(state.range(0)), rows, error);
    if (!db) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    AuditTrail::Filter oneOperator;
    oneOperator.operatorName = u"op7"_s;
    for (auto _ : state) {
        const auto middle = AuditTrail::page(*db, {}, qint64(rows / 2), 200);
        const auto newest = AuditTrail::page(*db, oneOperator, std::nullopt, 200);
        if (middle.size() != 200 || newest.empty()) {
            state.SkipWithError("short page");
            break;
        }
        benchmark::DoNotOptimize(newest);
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    for (const int provider : {SQLite, PostgreSQL})
        for (const int rows : {1000, 1000000})
            b->Args({provider, rows});
    b->ArgNames({"pg", "rows"})->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

void sizesWithTrail(benchmark::internal::Benchmark* b) {
    for (const int provider : {SQLite, PostgreSQL})
        for (const int rows : {1000, 1000000})
            for (const int trail : {0, 1})
                b->Args({provider, rows, trail});
    b->ArgNames({"pg", "rows", "trail"})
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_SaveInvoice)->Apply(sizesWithTrail);
BENCHMARK(BM_TrailPage)->Apply(sizes);
BENCHMARK(BM_FindInvoice)->Apply(sizes);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dropServerDatabases();
    return 0;
}
