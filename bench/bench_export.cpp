// The library's export of a large listing: the same rows written as CSV and as an Excel workbook (in the
// workbook writer's constant-memory mode), and the peak memory of the process after each.
//
// EXPORT_ROWS: rows of the generated rental table (default 200000), three rows per invoice.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdlib>

#include "data/Database.h"
#include "library/LibraryExport.h"
#include "storage/Schema.h"

using namespace Qt::StringLiterals;

namespace {

QTemporaryDir* workDir = nullptr;
QString connection;

// A fresh embedded database with rows rental rows, made once for every benchmark.
bool makeTable(qint64 rows) {
    QString error;
    const QString file = workDir->filePath(u"bench.mdb"_s);
    if (!Schema::createSQLiteFile(file, u"admin"_s, u"bench-password"_s, error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    connection = u"Provider=SQLite;Data Source="_s + file;
    Database db;
    if (!db.open(connection, QString(), error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    db.run(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
           u"INSERT INTO TaxZly (ID, 发票号码, 客户名称, 开票日期, 租赁项目, 金额, 金额合计) "
           u"SELECT i, printf('%08d', (i + 2) / 3), '上海明达软件有限公司', '2026-12-13 09:30:00', '办公楼', "
           u"1200.5, 3601.5 FROM n"_s,
           {rows});
    return true;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void exportAs(benchmark::State& state, const QString& name) {
    Database db;
    QString error;
    if (!db.open(connection, QString(), error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const QString path = workDir->filePath(name);
    LibraryFigures figures;
    for (auto _ : state) {
        if (!Library::exportList(path, db, kindOf(InvoiceKind::Rental), LibrarySearch::all(), figures,
                                 error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.counters["rows"] = double(figures.rows);
    state.counters["rows/s"] =
        benchmark::Counter(double(figures.rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file MB"] = double(QFile(path).size()) / 1e6;
    state.counters["peak RSS MB"] = double(peakKilobytes()) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    const char* rows = std::getenv("EXPORT_ROWS");
    if (!makeTable(rows ? std::atoll(rows) : 200000))
        return 1;
    benchmark::RegisterBenchmark("export/csv", exportAs, u"list.csv"_s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("export/xlsx", exportAs, u"list.xlsx"_s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
