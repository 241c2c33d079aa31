// Pictures of the printed pages and of the preview window for the documentation (scripts/screenshots):
//   shots_print [OUTDIR]   (default docs/screenshots) writes page_fp01.png .. page_fp05.png and preview.png.
#include <QApplication>
#include <QDir>
#include <QTextStream>

#include "../../tests/print/PrintSamples.h"
#include "ShotSupport.h"
#include "common/Prompter.h"
#include "print/InvoicePage.h"
#include "print/PageCanvas.h"
#include "print/PageFonts.h"
#include "print/PrintPreviewDialog.h"

using namespace Qt::StringLiterals;

namespace {

using Shots::SilentPrompter;

// A sample invoice, printed as the print command prints it.
QImage samplePage(const Kind& kind) {
    // Draws the kind's sample invoice onto a blank page image through an image canvas, so the
    // picture is the page as the print command draws it.
    QImage page = blankPageImage();
    ImagePageCanvas canvas(page);
    drawInvoicePage(canvas, PrintSamples::invoice(kind.id));
    return page;
}

} // namespace

int main(int argc, char* argv[]) {
    // The offscreen platform is set only when none is given, so a caller can choose another
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installPageFonts();
    const QStringList args = app.arguments();
    // Without an argument the pictures go to docs/screenshots.
    const QDir out(args.size() > 1 ? args[1] : u"docs/screenshots"_s);
    if (!out.exists() && !QDir().mkpath(out.path())) {
        QTextStream(stderr) << "cannot create " << out.path() << "\n";
        return 1;
    }
    QTextStream log(stdout);
    for (const Kind& kind : kinds()) {
        // The file name comes from the kind's code in lower case, giving page_fp01.png and so on.
        const QString file = out.filePath(u"page_%1.png"_s.arg(kind.code.toLower()));
        // The first failed write stops the tool with 1.
        if (!samplePage(kind).save(file, "PNG")) {
            QTextStream(stderr) << "cannot write " << file << "\n";
            return 1;
        }
        log << file << "\n";
    }
    SilentPrompter prompter;
    auto* preview = new PrintPreviewDialog(prompter);
    preview->setPage(samplePage(kindOf(InvoiceKind::Rental)));
    preview->show();
    // Handling events after show lets the preview lay out and paint before it is grabbed; the same
    // call after close lets the close be handled before the tool returns.
    app.processEvents();
    const QString file = out.filePath(u"preview.png"_s);
    if (!preview->grab().save(file, "PNG")) {
        QTextStream(stderr) << "cannot write " << file << "\n";
        return 1;
    }
    log << file << "\n";
    preview->close();
    app.processEvents();
    return 0;
}
