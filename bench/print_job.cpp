// A batch of 1,000 invoices sent to a CUPS queue as one job, next to drawing the same pages alone: pages per
// second, and the slowest and fastest hundred pages, which show whether the rate holds through the batch.
// The queue (CUPS-PDF, on a scheduler the benchmark starts as the tests do) is stopped, so the job is
// measured until the scheduler has it, not through Ghostscript. Compiled into bench_print.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/print/PrintSamples.h"
#include "../tests/support/CupsServer.h"
#include "print/InvoicePrintJob.h"
#include "print/PrinterJob.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int BatchSize = 1000;
constexpr int Block = 100;
const QString Queue = u"BenchPDF"_s;

std::unique_ptr<CupsServer> server;
QString serverError;

CupsServer* cups() {
    if (!server && serverError.isEmpty()) {
        server = std::make_unique<CupsServer>();
        if (!server->start(serverError) || !server->addPdfQueue(Queue, false, serverError) ||
            !server->stopQueue(Queue, serverError))
            server.reset();
        else
            qAddPostRoutine([] { server.reset(); });
    }
    return server.get();
}

std::vector<Invoice> batch() {
    std::vector<Invoice> invoices;
    for (int i = 0; i < BatchSize; ++i) {
        Invoice invoice = PrintSamples::invoice(static_cast<InvoiceKind>(i % 5));
        invoice.header.number = u"%1"_s.arg(20260000 + i);
        invoices.push_back(std::move(invoice));
    }
    return invoices;
}

// Pages per second over the whole batch (wall clock) and over its slowest and fastest block of a hundred
// pages while they are drawn into the job; handing the finished job to the scheduler is timed on its own.
struct Rates {
    QElapsedTimer clock;
    qint64 blockStart = 0, lastPage = 0, total = 0, handover = 0;
    double slowest = 1e300, fastest = 0;
    int batches = 0;
    void page(int done) {
        if (done == 0) {
            clock.start();
            blockStart = 0;
        } else if (done % Block == 0) {
            const qint64 now = clock.nsecsElapsed();
            const double rate = Block / ((now - blockStart) / 1e9);
            slowest = std::min(slowest, rate);
            fastest = std::max(fastest, rate);
            blockStart = now;
        }
        lastPage = clock.nsecsElapsed();
    }
    void end() {
        const qint64 now = clock.nsecsElapsed();
        handover += now - lastPage;
        total += now;
        ++batches;
    }
    void report(benchmark::State& state) const {
        state.counters["pages_per_s"] = double(BatchSize) * batches / (total / 1e9);
        state.counters["slowest_100_per_s"] = slowest;
        state.counters["fastest_100_per_s"] = fastest;
        state.counters["last_page_and_handover_ms"] = handover / 1e6 / std::max(1, batches);
    }
};

void drawingAlone(benchmark::State& state) {
    const std::vector<Invoice> invoices = batch();
    const PageTexts texts = PrintSamples::texts();
    Rates rates;
    for (auto _ : state) {
        for (int i = 0; i < BatchSize; ++i) {
            rates.page(i);
            benchmark::DoNotOptimize(InvoicePrintJob::pageImage(invoices[size_t(i)], texts, {}).constBits());
        }
        rates.page(BatchSize);
        rates.end();
    }
    rates.report(state);
}
BENCHMARK(drawingAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void batchToCupsQueue(benchmark::State& state) {
    if (!cups()) {
        state.SkipWithError(serverError.toStdString().c_str());
        return;
    }
    QTemporaryDir appDir; // no calibration: the whole form at the printable area's corner
    PrinterJob::Request request;
    request.invoices = batch();
    request.texts = PrintSamples::texts();
    Rates rates;
    request.beforePage = [&](int done, QString&) {
        rates.page(done);
        return InvoicePrintJob::Step::Go;
    };
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        QString error;
        if (!PrinterJob::choosePrinter(printer, Queue, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const PrinterJob::Result result = PrinterJob::print(printer, appDir.path() + u'/', request);
        rates.end(); // the batch ends when the scheduler has the job
        if (!result.ok || result.pages != BatchSize) {
            state.SkipWithError(result.error.toStdString().c_str());
            return;
        }
    }
    rates.report(state);
}
BENCHMARK(batchToCupsQueue)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
