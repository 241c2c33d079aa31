// The invoice library on a large table: the time from running the listing query to both figures shown (the
// first page of the list and one streaming pass over the rows), next to the database's own command-line
// client selecting 发票号码 and 金额合计 over every row of the same table, and their ratio.
//
// LIBRARY_BENCH_SQLITE: a SQLite file holding a filled TaxZly (bench/library.sh makes one).
// LIBRARY_BENCH_PG: optional, a PostgreSQL connection string of a database holding a filled TaxZly.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "data/ConnectionString.h"
#include "data/Database.h"
#include "library/LibraryFigures.h"
#include "library/LibraryModel.h"
#include "library/LibrarySearch.h"

using namespace Qt::StringLiterals;

namespace {

const Kind& rental() {
    return kindOf(InvoiceKind::Rental);
}

// What the window does for a full listing: its first page, then the figures' pass (which also gives the list
// every row's page), then the two texts.
void listingToFigures(benchmark::State& state, const QString& connection) {
    Database db;
    QString error;
    if (!db.open(connection, QString(), error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    LibraryFigures figures;
    for (auto _ : state) {
        LibraryModel model;
        model.open(db, rental(), LibrarySearch::all());
        figures = Library::countFigures(db, rental(), LibrarySearch::all(), LibraryModel::PageSize);
        model.addRows(figures);
        benchmark::DoNotOptimize(Library::countText(figures));
        benchmark::DoNotOptimize(Library::totalText(figures));
    }
    state.counters["rows"] = double(figures.rows);
    state.counters["invoices"] = double(figures.invoices);
    state.SetLabel(
        (u"发票份数 "_s + Library::countText(figures) + u" 总共金额 "_s + Library::totalText(figures))
            .toStdString());
}

// The first page alone: how soon the list shows rows.
void firstPage(benchmark::State& state, const QString& connection) {
    Database db;
    QString error;
    if (!db.open(connection, QString(), error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        LibraryModel model;
        model.open(db, rental(), LibrarySearch::all());
        benchmark::DoNotOptimize(model.text(0, 1));
    }
}

void client(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
    }
}

std::string quoted(const QString& text) {
    QString q = text;
    q.replace(u"'"_s, u"'\\''"_s);
    return (u"'"_s + q + u"'"_s).toStdString();
}

// Keeps each benchmark's mean real time so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString sqliteFile = qEnvironmentVariable("LIBRARY_BENCH_SQLITE");
    const QString pg = qEnvironmentVariable("LIBRARY_BENCH_PG");
    const std::string query = "SELECT 发票号码, 金额合计 FROM TaxZly";
    if (!sqliteFile.isEmpty()) {
        const QString connection =
            ConnectionSpec{ConnectionSpec::Provider::SQLite, sqliteFile, 0, {}, {}, {}}.toString();
        benchmark::RegisterBenchmark("sqlite/library_listing_to_figures", listingToFigures, connection)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark("sqlite/sqlite3_cli_select", client,
                                     "sqlite3 " + quoted(sqliteFile) + " \"" + query + "\" > /dev/null")
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark("sqlite/library_first_page", firstPage, connection)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    if (!pg.isEmpty()) {
        ConnectionSpec server;
        QString error;
        if (!ConnectionSpec::parse(pg, server, error)) {
            std::fprintf(stderr, "LIBRARY_BENCH_PG: %s\n", qPrintable(error));
            return 2;
        }
        const QString conninfo = u"host=%1 port=%2 dbname=%3 user=%4"_s.arg(server.dataSource)
                                     .arg(server.port > 0 ? server.port : 5432)
                                     .arg(server.database, server.user);
        qputenv("PGPASSWORD", server.password.toUtf8());
        benchmark::RegisterBenchmark("postgresql/library_listing_to_figures", listingToFigures, pg)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark("postgresql/psql_select", client,
                                     "psql -X -q " + quoted(conninfo) + " -c \"" + query + "\" > /dev/null")
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark("postgresql/library_first_page", firstPage, pg)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    if (sqliteFile.isEmpty() && pg.isEmpty()) {
        std::fprintf(stderr, "set LIBRARY_BENCH_SQLITE (and LIBRARY_BENCH_PG); bench/library.sh does\n");
        return 2;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const std::string& ours, const std::string& theirs) {
        if (reporter.times.count(ours) && reporter.times.count(theirs) && reporter.times[theirs] > 0)
            std::printf("%-40s %.2fx of %s\n", ours.c_str(), reporter.times[ours] / reporter.times[theirs],
                        theirs.c_str());
    };
    ratio("sqlite/library_listing_to_figures", "sqlite/sqlite3_cli_select");
    ratio("postgresql/library_listing_to_figures", "postgresql/psql_select");
    benchmark::Shutdown();
    return 0;
}
