// Drawing one printed invoice page into an image.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "../tests/print/PrintSamples.h"
#include "print/InvoicePage.h"
#include "print/PageCanvas.h"
#include "print/PageFonts.h"

namespace {

void drawPage(benchmark::State& state) {
    // The argument runs 0 to 4 (DenseRange below), so each of the five invoice kinds gets its own
    // run.
    const auto kind = static_cast<InvoiceKind>(state.range(0));
    const Invoice invoice = PrintSamples::invoice(kind);
    const PageTexts texts = PrintSamples::texts();
    for (auto _ : state) {
        // A new blank page each iteration, so every pass draws onto an untouched image.
        QImage page = blankPageImage();
        {
            // The canvas lives only in this block and is gone before the page's bits are read
            // below.
            ImagePageCanvas canvas(page);
            drawInvoicePage(canvas, invoice, texts);
        }
        benchmark::DoNotOptimize(page.constBits());
    }
    state.SetLabel(kindOf(kind).code.toStdString());
}
// Five kinds, nine repetitions each, reporting only the mean, median and spread.
BENCHMARK(drawPage)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // Runs without a display unless a platform is already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Fonts are installed once, before any page is drawn.
    installPageFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
