// The preview window, printing and saving from it, and the main window's print command.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "PrintSamples.h"
#include "app/MainWindow.h"
#include "common/AppState.h"
#include "data/Database.h"
#include "invoice/InvoiceForm.h"
#include "invoice/Layouts.h"
#include "print/InvoicePage.h"
#include "print/PageFonts.h"
#include "print/PrintPreviewDialog.h"
#include "support/RecordingPrompter.h"
#include "support/Widgets.h"

using namespace Qt::StringLiterals;

// Registering InvoiceKind as a metatype lets it be a QTest data column, which
// printCommandShowsPreview_data fills and QFETCH reads back.
Q_DECLARE_METATYPE(InvoiceKind)

namespace {

// Renders the sample invoice of one kind, with the sample texts, onto a fresh blank page image.
// Tests hand it to setPage, then compare what the window shows or writes against a second render
// of the same kind.
QImage samplePage(InvoiceKind kind) {
    QImage page = blankPageImage();
    ImagePageCanvas canvas(page);
    drawInvoicePage(canvas, PrintSamples::invoice(kind), PrintSamples::texts());
    return page;
}

// Returns an empty array when the file cannot be opened, so a missing output file fails the later
// comparisons instead of throwing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts page objects in the raw PDF bytes. The negative lookahead skips "/Pages", the page tree
// node, so a one-page file counts 1 rather than 2. Latin-1 maps each byte to one character, so
// binary streams cannot break the scan.
int pdfPageCount(const QByteArray& pdf) {
    static const QRegularExpression page(u"/Type\\s*/Page(?![a-zA-Z])"_s);
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// Delivers pending deleteLater events at once, so a window that deletes itself on closing is
// really gone before a QPointer or previewWindows checks it. processEvents then handles whatever
// those deletions posted.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Counts every live preview dialog in the application, whatever its parent. Tests use it to prove
// that closing or refusing a print leaves none behind.
int previewWindows() {
    int count = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<PrintPreviewDialog*>(w))
            ++count;
    return count;
}

// What pressing the main window's Print showed: the page of the modal preview (null when none opened), which
// is then closed.
struct Printed {
    // Stays a null image when no preview appeared, so tests read isNull() as "the print command
    // refused".
    QImage page;
    bool modal = false;
    // The preview's parent while it was open; the test expects the main window here.
    QWidget* owner = nullptr;
    QRect frame; // where the preview stood
};
// Clicking Print runs the modal preview's own event loop, and click() does not return until that
// loop ends. So the check runs from a timer serviced inside that loop. The timer fires every 10
// ms, records the preview's state, then closes it, and only then does click() return.
Printed pressPrint(MainWindow& main) {
    Printed printed;
    QTimer watch; // looks for the modal window while the command runs
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Any modal widget found is closed, even one that is not a preview, so a stray dialog
        // cannot hang the test. Only a preview fills in the fields; any other modal leaves them at
        // their defaults.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // The timer stops before closing, so it cannot fire again while the window closes or a
            // later modal opens.
            watch.stop();
            if (auto* w = qobject_cast<PrintPreviewDialog*>(modal)) {
                printed.page = w->page();
                printed.modal = w->isModal();
                printed.owner = w->parentWidget();
                printed.frame = w->frameGeometry();
            }
            modal->close();
        }
    });
    watch.start();
    TestUi::child<QToolButton>(&main, "printButton")->click();
    // Destroys the closed preview now, so a previewWindows() check right after pressPrint sees it
    // freed.
    flushDeletes();
    return printed;
}

// Builds the expected page on its own path: the invoice comes from the header and grid through
// invoiceFromGrid, with the layout's notice text and credit line. The preview's page is compared
// against this image.
QImage pageOf(InvoiceKind kind, const InvoiceHeader& header, const InvoiceGrid& grid) {
    QImage page = blankPageImage();
    ImagePageCanvas canvas(page);
    drawInvoicePage(canvas, invoiceFromGrid(kindOf(kind), header, grid),
                    PageTexts{Layouts::NoticeText, Layouts::CreditLine});
    return page;
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    // Fonts are installed once, before any test, so every page drawn in any test uses the same
    // fonts.
    void initTestCase() { installPageFonts(); }
    // Runs after each test and frees windows still pending deletion, so each test's count of
    // preview windows starts from zero.
    void cleanup() { flushDeletes(); }

    // The page is 684x386 and the window 688 wide: a 2-pixel frame on each side of the scroll area
    // (688x390). The viewport then holds the page exactly, and neither scroll bar shows.
    void windowShowsThePageAtNaturalSize() {
        RecordingPrompter prompter;
        // A QPointer becomes null once the widget is deleted; the end of this test uses that to
        // prove that closing frees the window.
        QPointer<PrintPreviewDialog> w = new PrintPreviewDialog(prompter);
        QCOMPARE(w->windowTitle(), u"打印预览"_s);
        // Before any setPage, the window already holds a white page at the fixed size.
        QCOMPARE(w->page().size(), QSize(684, 386));
        QCOMPARE(w->page().pixelColor(10, 10), QColor(Qt::white));
        w->setPage(samplePage(InvoiceKind::Rental));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->width(), 688);
        auto* area = TestUi::child<QScrollArea>(w, "pageArea");
        auto* view = TestUi::child<QLabel>(w, "pageView");
        QCOMPARE(area->size(), QSize(688, 390));
        QCOMPARE(area->viewport()->size(), QSize(684, 386));
        QCOMPARE(view->size(), QSize(684, 386));
        QCOMPARE(view->pos(), QPoint(0, 0));
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(!area->verticalScrollBar()->isVisible());
        // Both sides are converted to RGB32, so the comparison checks pixels and ignores the
        // format the pixmap round trip produced.
        QCOMPARE(view->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                 samplePage(InvoiceKind::Rental).convertToFormat(QImage::Format_RGB32));
        QCOMPARE(TestUi::child<QToolBar>(w, "toolBar")->height(), 25);
        QCOMPARE(TestUi::child<QStatusBar>(w, "statusBar")->height(), 19);
        // Equal minimum and maximum sizes mean the window has a fixed size.
        QCOMPARE(w->minimumSize(), w->maximumSize()); // not resizable
        w->close();
        flushDeletes();
        QVERIFY(w.isNull());
    }

    void controls() {
        RecordingPrompter prompter;
        PrintPreviewDialog* w = new PrintPreviewDialog(prompter);
        struct Button {
            const char* name;
            QString caption;
            QString hint;
            bool enabled;
        };
        // Only the save, print and exit buttons are expected enabled. The print button is the only
        // one whose tooltip differs from its caption.
        for (const Button& b : {Button{"openButton", u"打开"_s, u"打开"_s, false},
                                Button{"saveButton", u"保存为..."_s, u"保存为..."_s, true},
                                Button{"printButton", u"打印"_s, u"打印报表"_s, true},
                                Button{"firstPageButton", u"第一页"_s, u"第一页"_s, false},
                                Button{"previousPageButton", u"上一页"_s, u"上一页"_s, false},
                                Button{"nextPageButton", u"下一页"_s, u"下一页"_s, false},
                                Button{"lastPageButton", u"最后一页"_s, u"最后一页"_s, false},
                                Button{"zoomOutButton", u"缩小"_s, u"缩小"_s, false},
                                Button{"zoomInButton", u"放大"_s, u"放大"_s, false},
                                Button{"fitWidthButton", u"适应到宽度"_s, u"适应到宽度"_s, false},
                                Button{"fitPageButton", u"适应到页面"_s, u"适应到页面"_s, false},
                                Button{"exitButton", u"退出"_s, u"退出"_s, true}}) {
            const auto* button = TestUi::child<QToolButton>(w, b.name);
            QCOMPARE(button->text(), b.caption);
            QCOMPARE(button->toolTip(), b.hint);
            QCOMPARE(button->isEnabled(), b.enabled);
        }
        QCOMPARE(TestUi::child<QLabel>(w, "pageCaption")->text(), u"页面"_s);
        QVERIFY(TestUi::child<QLineEdit>(w, "pageBox")->isEnabled());
        QVERIFY(TestUi::child<QLineEdit>(w, "pageBox")->text().isEmpty());
        QCOMPARE(TestUi::child<QLineEdit>(w, "pageBox")->width(), 49);
        // The count label is expected to read this literal text even with no page set.
        QCOMPARE(TestUi::child<QLabel>(w, "pageCountLabel")->text(), u"of 3000"_s);
        QCOMPARE(TestUi::child<QLabel>(w, "zoomCaption")->text(), u"缩放"_s);
        QCOMPARE(TestUi::child<QLineEdit>(w, "zoomBox")->text(), u"100.0"_s);
        QVERIFY(!TestUi::child<QLineEdit>(w, "zoomBox")->isEnabled());
        QCOMPARE(TestUi::child<QLabel>(w, "percentLabel")->text(), u"%"_s);

        struct Item {
            const char* name;
            QString caption;
            bool enabled;
            QKeySequence shortcut;
        };
        // Builds a Ctrl+key sequence. Entries written {} expect no shortcut at all.
        const auto ctrl = [](int key) { return QKeySequence(Qt::CTRL | Qt::Key(key)); };
        // Unlike the toolbar buttons, the navigation and zoom actions are expected enabled; open
        // is the only disabled action.
        for (const Item& i :
             {Item{"openAction", u"打开"_s, false, ctrl(Qt::Key_O)},
              Item{"saveAsAction", u"保存为"_s, true, ctrl(Qt::Key_S)},
              Item{"printAction", u"打印"_s, true, ctrl(Qt::Key_P)}, Item{"exitAction", u"退出"_s, true, {}},
              Item{"firstPageAction", u"第一页"_s, true, ctrl(Qt::Key_Home)},
              Item{"previousPageAction", u"上一页"_s, true, ctrl(Qt::Key_PageUp)},
              Item{"nextPageAction", u"下一页"_s, true, ctrl(Qt::Key_PageDown)},
              Item{"lastPageAction", u"最后一页"_s, true, ctrl(Qt::Key_End)},
              Item{"goToPageAction", u"转到页面"_s, true, ctrl(Qt::Key_G)},
              Item{"zoomOutAction", u"缩小"_s, true, {}}, Item{"zoomInAction", u"放大"_s, true, {}},
              Item{"fitPageAction", u"适应到页面"_s, true, ctrl(Qt::Key_F)},
              Item{"fitWidthAction", u"适应到宽度"_s, true, ctrl(Qt::Key_W)},
              Item{"pageMenuZoomOut", u"缩小"_s, true, {}}, Item{"pageMenuZoomIn", u"放大"_s, true, {}}}) {
            const auto* action = TestUi::child<QAction>(w, i.name);
            QCOMPARE(action->text(), i.caption);
            QCOMPARE(action->isEnabled(), i.enabled);
            QCOMPARE(action->shortcut(), i.shortcut);
        }
        QCOMPARE(TestUi::child<QMenu>(w, "fileMenu")->title(), u"文件"_s);
        QCOMPARE(TestUi::child<QMenu>(w, "pageNavigationMenu")->title(), u"页面"_s);
        QCOMPARE(TestUi::child<QMenu>(w, "zoomMenu")->title(), u"缩放"_s);
        // The page context menu must hold exactly two actions.
        QCOMPARE(TestUi::child<QMenu>(w, "pageMenu")->actions().size(), 2);
        // With CustomContextMenu, the area emits customContextMenuRequested instead of building a
        // default menu, so the dialog decides where its menu appears.
        QCOMPARE(TestUi::child<QScrollArea>(w, "pageArea")->contextMenuPolicy(), Qt::CustomContextMenu);
        delete w;
    }

    // A right click on the page opens the context menu where the mouse is.
    void contextMenuOnThePage() {
        RecordingPrompter prompter;
        QPointer<PrintPreviewDialog> w = new PrintPreviewDialog(prompter);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QPoint at(100, 100);
        auto* view = TestUi::child<QLabel>(w, "pageView");
        auto* menu = TestUi::child<QMenu>(w, "pageMenu");
        const QPoint global = view->mapToGlobal(at);
        // The event carries the point in the label's coordinates together with its screen
        // position, as a real right click would.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, global);
        QApplication::sendEvent(view, &event);
        // QTRY_VERIFY polls, because the menu may only appear once queued events have run.
        QTRY_VERIFY(menu->isVisible());
        // The menu's top-left corner must sit exactly at the clicked screen point.
        QCOMPARE(menu->pos(), global);
        menu->hide();
        w->close();
    }

    void saveDialogSettings() {
        RecordingPrompter prompter;
        PrintPreviewDialog* w = new PrintPreviewDialog(prompter);
        // The dialog is only built and checked here, never shown.
        QFileDialog* dialog = w->makeSaveDialog();
        QCOMPARE(dialog->windowTitle(), u"Save File"_s);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{u"Picture(Jpg,Bmp) (*.jpg *.bmp)"_s, u"All Files (*)"_s}));
        // The default suffix is appended when the typed name has none.
        QCOMPARE(dialog->defaultSuffix(), u"ndr"_s);
        QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite)); // asks before overwriting
        delete w;
    }

    // Ctrl+S saves as the button does; Ctrl+P does nothing.
    void shortcuts() {
        // The three hooks stand in for the file and printer dialogs. The counters record whether
        // the window reaches each one.
        QTemporaryDir dir;
        RecordingPrompter prompter;
        QPointer<PrintPreviewDialog> w = new PrintPreviewDialog(prompter);
        w->setPage(samplePage(InvoiceKind::ServiceTrade));
        int asked = 0;
        int printing = 0;
        const QString path = dir.filePath(u"invoice.ndr"_s);
        w->chooseSaveFile = [&] {
            ++asked;
            return path;
        };
        w->hasPrinter = [&] {
            ++printing;
            return true;
        };
        w->choosePrinter = [&](QPrinter&) {
            ++printing;
            return false;
        };
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        // Ctrl+S must ask for a file once and write it. The file at the .ndr path must start with
        // the BMP signature "BM" and decode as a 684x386 BMP.
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        QCOMPARE(readAll(path).left(2), QByteArray("BM"));
        QCOMPARE(QImage(path, "BMP").size(), QSize(684, 386));
        // Ctrl+P must reach neither printing hook, so the counter stays 0.
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(printing, 0);
        // Triggering the action directly asks again, bringing the count to 2.
        TestUi::child<QAction>(w, "saveAsAction")->trigger();
        QCOMPARE(asked, 2);
        // Successful saves raise no prompt.
        QVERIFY(prompter.prompts.isEmpty());
        w->close();
    }

    void saveCancelledOrFailing() {
        QTemporaryDir dir;
        RecordingPrompter prompter;
        QPointer<PrintPreviewDialog> w = new PrintPreviewDialog(prompter);
        // An empty path from the hook counts as a cancel: no prompt, and the directory stays
        // empty.
        w->chooseSaveFile = [] { return QString(); };
        TestUi::child<QToolButton>(w, "saveButton")->click();
        QVERIFY(prompter.prompts.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());

        // A path inside directories that do not exist makes the write fail. That must give exactly
        // one Error prompt naming the path.
        const QString bad = dir.filePath(u"no/such/dir/page.png"_s);
        w->chooseSaveFile = [&] { return bad; };
        TestUi::child<QToolButton>(w, "saveButton")->click();
        QCOMPARE(prompter.prompts.size(), 1);
        QVERIFY(prompter.lastText().contains(bad));
        QCOMPARE(prompter.prompts[0].kind, PromptKind::Error);
        QVERIFY(!w.isNull()); // the window stays open
        delete w;
    }

    void noPrinterMessage() {
        RecordingPrompter prompter;
        PrintPreviewDialog* w = new PrintPreviewDialog(prompter);
        bool dialogShown = false;
        // When no printer exists, the only result is one plain prompt with this caption.
        // choosePrinter must never be called.
        w->hasPrinter = [] { return false; };
        w->choosePrinter = [&](QPrinter&) {
            dialogShown = true;
            return true;
        };
        TestUi::child<QToolButton>(w, "printButton")->click();
        QCOMPARE(prompter.prompts.size(), 1);
        QCOMPARE(prompter.prompts[0].text, u"请首先安装打印机"_s);
        QCOMPARE(prompter.prompts[0].caption, u"地税发票打印系统"_s);
        QCOMPARE(prompter.prompts[0].kind, PromptKind::Plain); // OK only, no icon
        QVERIFY(!dialogShown);
        delete w;
    }

    // One page per press, with the page on it, also on a printer coarser than the screen.
    void printsOnePageToPdf_data() {
        // The rows cover a 600 dpi printer, a 72 dpi one described as coarser than the screen, and
        // a cancelled dialog.
        QTest::addColumn<int>("resolution");
        QTest::addColumn<bool>("accept");
        QTest::newRow("600 dpi") << 600 << true;
        QTest::newRow("72 dpi: coarser than the screen") << 72 << true;
        QTest::newRow("dialog cancelled") << 600 << false;
    }
    void printsOnePageToPdf() {
        QFETCH(int, resolution);
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"printed.pdf"_s);
        RecordingPrompter prompter;
        PrintPreviewDialog* w = new PrintPreviewDialog(prompter);
        w->setPage(samplePage(InvoiceKind::Construction));
        w->hasPrinter = [] { return true; };
        // Instead of showing a dialog, the hook points the printer at a PDF file at the row's
        // resolution. Returning false stands for the user cancelling.
        w->choosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setResolution(resolution);
            return accept;
        };
        TestUi::child<QToolButton>(w, "printButton")->click();
        QVERIFY(prompter.prompts.isEmpty());
        // A cancelled dialog must leave no file behind.
        if (!accept) {
            QVERIFY(!QFile::exists(path));
        } else {
            const QByteArray pdf = readAll(path);
            // Exactly one page per press, and that page must carry an image object, so an empty
            // page fails.
            QCOMPARE(pdfPageCount(pdf), 1);
            QVERIFY(pdf.contains("/Subtype /Image")); // the page is on it, not an empty page
        }
        delete w;
    }

    void everyWayOfClosingFreesTheWindow_data() {
        // Each number picks one way of closing in the switch below: 0 the exit button, 1 the exit
        // menu item, 2 close(), 3 Escape.
        QTest::addColumn<int>("way");
        QTest::newRow("exit button") << 0;
        QTest::newRow("exit menu item") << 1;
        QTest::newRow("close box") << 2;
        QTest::newRow("escape") << 3;
    }
    void everyWayOfClosingFreesTheWindow() {
        QFETCH(int, way);
        RecordingPrompter prompter;
        QPointer<PrintPreviewDialog> w = new PrintPreviewDialog(prompter);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        switch (way) {
        case 0:
            TestUi::child<QToolButton>(w, "exitButton")->click();
            break;
        case 1:
            TestUi::child<QAction>(w, "exitAction")->trigger();
            break;
        case 2:
            w->close();
            break;
        case 3:
            QTest::keyClick(w, Qt::Key_Escape);
            break;
        }
        flushDeletes();
        // Every way of closing must end with the window deleted once deferred deletes run.
        QVERIFY(w.isNull());
    }

    // The main window's print command, for every kind: a new modal preview, owned by the main window, with
    // the page of the invoice on screen: the header boxes, the grid as the kind's layout shapes it, the
    // notice under the grid and the credit line.
    void printCommandShowsPreview_data() {
        QTest::addColumn<InvoiceKind>("kind");
        // One row per kind, named by its code.
        for (const Kind& kind : kinds())
            QTest::newRow(qPrintable(kind.code)) << kind.id;
    }
    void printCommandShowsPreview() {
        QFETCH(InvoiceKind, kind);
        Database data;
        AppState state;
        RecordingPrompter prompter;
        MainWindow main(state, data, prompter);
        // switchKind lays the grid out for the kind before the sample values are filled in.
        main.switchKind(kindOf(kind).code); // New: the grid laid out for the kind
        PrintSamples::fill(kind, main.form()->grid());
        // The grid was filled directly, so the form is notified afterwards.
        main.form()->gridChanged();
        // The header values are typed into the main window's boxes. The same values then build the
        // expected page.
        const InvoiceHeader typed = PrintSamples::header(kind);
        TestUi::child<QLineEdit>(&main, "numberBox")->setText(typed.number);
        TestUi::child<QLineEdit>(&main, "partyBox")->setText(typed.party);
        TestUi::child<QLineEdit>(&main, "customerNameBox")->setText(typed.customerName);
        TestUi::child<QLineEdit>(&main, "customerCodeBox")->setText(typed.customerCode);
        TestUi::child<QDateTimeEdit>(&main, "invoiceDateBox")->setDateTime(typed.date);

        const Printed printed = pressPrint(main);
        QVERIFY(!printed.page.isNull());
        QVERIFY(printed.modal);
        QCOMPARE(printed.owner, &main);
        QCOMPARE(previewWindows(), 0); // freed on closing
        // The preview's page must equal the reference drawn from the typed header and from the
        // grid as the form holds it after printing.
        QCOMPARE(printed.page, pageOf(kind, typed, main.form()->grid()));
        QVERIFY(prompter.prompts.isEmpty());
    }

    // A cell still being edited when Print is pressed ends its editing first, as leaving it would: the page
    // shows what was typed, and an amount typed there is in the total too.
    void printCommandEndsTheCellBeingEdited_data() {
        // Column 9 is the base cell of the amount area and column 11 a cell it covers. Either way,
        // the value is expected to land in column 9.
        QTest::addColumn<int>("amountCol");
        QTest::newRow("base cell of the amount area") << 9;
        QTest::newRow("covered cell of the amount area") << 11;
    }
    void printCommandEndsTheCellBeingEdited() {
        QFETCH(int, amountCol);
        Database data;
        AppState state;
        RecordingPrompter prompter;
        MainWindow main(state, data, prompter);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The main window must be active so the key clicks reach the focused cell and its editor.
        QApplication::setActiveWindow(&main);
        main.switchKind(u"FP01"_s);
        QCoreApplication::processEvents();
        // Prompts raised while switching kinds are cleared, so only those from printing are
        // counted.
        prompter.prompts.clear();
        auto* view = TestUi::child<QTableView>(&main, "invoiceTable");
        // Makes the cell current, then sends each key to whatever has focus. The first key opens
        // an editor, and the later keys go into that editor.
        auto type = [&](int col, int row, const QString& keys) {
            view->setFocus();
            view->setCurrentIndex(view->model()->index(row, col));
            for (QChar key : keys) {
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
                QTest::keyClick(target, key.toLatin1());
                QCoreApplication::processEvents();
            }
        };
        // The text typed in column 0 of row 3 is committed with Return before the amount cell is
        // typed.
        type(0, 3, u"room"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        type(amountCol, 3, u"25"_s); // the editor is still open
        QVERIFY(view->indexWidget(view->currentIndex()));
        // An open editor and an empty grid cell prove the amount is not yet committed when Print
        // is pressed.
        QVERIFY(main.form()->grid().text(9, 3).isEmpty());

        const Printed printed = pressPrint(main);
        // Placed centred on the main window.
        QVERIFY((printed.frame.center() - main.frameGeometry().center()).manhattanLength() <= 2);
        QCOMPARE(main.form()->grid().text(9, 3), u"25"_s);
        // Row 3 holds the only amount, so the total in row 6 must also be 25.
        QCOMPARE(main.form()->grid().text(9, 6), u"25"_s); // the total
        // The page drawn for FP01 is expected to match the Rental reference.
        QCOMPARE(printed.page, pageOf(InvoiceKind::Rental, main.form()->header(), main.form()->grid()));
        QVERIFY(prompter.prompts.isEmpty());
    }

    void printCommandDoesNothingForUnknownKind() {
        Database data;
        AppState state;
        RecordingPrompter prompter;
        MainWindow main(state, data, prompter);
        // The kind is set straight in the state, bypassing switchKind. Print must then do nothing:
        // no preview and no prompt.
        state.currentKind = u"FP06"_s;
        QVERIFY(pressPrint(main).page.isNull());
        QCOMPARE(previewWindows(), 0);
        QVERIFY(prompter.prompts.isEmpty());
    }

    void printCommandRefusesBadAmount() {
        Database data;
        AppState state;
        RecordingPrompter prompter;
        MainWindow main(state, data, prompter);
        main.switchKind(u"FP01"_s);
        PrintSamples::fill(InvoiceKind::Rental, main.form()->grid());
        // An amount holding a comma and a currency sign is placed in column 9, row 4. Print must
        // then refuse with one Warning quoting that text, and no preview must open.
        main.form()->grid().setText(9, 4, u"12,5元"_s);
        main.form()->gridChanged();
        QVERIFY(pressPrint(main).page.isNull());
        QCOMPARE(previewWindows(), 0); // no hidden window left behind
        QCOMPARE(prompter.prompts.size(), 1);
        QVERIFY(prompter.lastText().contains(u"12,5元"_s));
        QCOMPARE(prompter.prompts[0].kind, PromptKind::Warning);
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot as a test. The moc include is
// needed because the QObject class is declared in this .cpp file.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
