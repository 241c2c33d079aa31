/*
 * A preview window that shows one page image at one screen pixel per page pixel and can save or
 * print it. setPage shows a finished image as given. setInvoice keeps the invoice and redraws it
 * through InvoicePrintJob whenever the printer bar reports a change. Saving writes page_. Printing
 * goes through PrinterJob when an invoice is held and through printPageImage otherwise. Most menu
 * entries and tool buttons are built disabled or unconnected.
 */
#include "print/PrintPreviewDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/AppState.h"
#include "common/Prompter.h"
#include "print/InvoicePrintJob.h"
#include "print/PageCanvas.h"
#include "print/PagePrinting.h"
#include "print/PreviewPrinterBar.h"
#include "print/PrinterJob.h"
#include "print/SavePage.h"

using namespace Qt::StringLiterals;

namespace {

// The page plus the scroll area's 2-pixel frame on each side: 684 + 2 × 2 = 688 wide, and likewise
// 386 + 4 = 390 high.
constexpr int ClientWidth = 688;
constexpr int ToolBarHeight = 25;
constexpr int PageAreaHeight = 390;
constexpr int StatusBarHeight = 19;

// A small glyph for the buttons the style has no picture for: a sign drawn in a rounded square.
QIcon glyph(const QString& sign) {
    // The rounded square sits at half-pixel coordinates so its one-pixel antialiased outline falls
    // on whole pixels of the 16 × 16 icon.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(QColor(0xF4, 0xF4, 0xF4));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, sign);
    return QIcon(pixmap);
}

} // namespace

PrintPreviewDialog::PrintPreviewDialog(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setWindowTitle(u"打印预览"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Every way of closing frees the window.
    setAttribute(Qt::WA_DeleteOnClose);
    page_ = blankPageImage();

    QStyle* st = style();
    // These helpers are only called inside the constructor; each gives the new item the object
    // name passed as Latin-1 text, and an empty key sequence sets no shortcut.
    auto action = [&](QMenu* menu, const char* name, const QString& caption,
                      const QKeySequence& shortcut = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        return a;
    };
    auto menu = [&](QMenuBar* bar, const char* name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    // Main menu. Only Save as and Exit act; the page has one page at one zoom.
    auto* mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(u"mainMenu"_s);
    QMenu* fileMenu = menu(mainMenu, "fileMenu", u"文件"_s);
    action(fileMenu, "openAction", u"打开"_s, QKeySequence(Qt::CTRL | Qt::Key_O))->setEnabled(false);
    QAction* saveAsAction = action(fileMenu, "saveAsAction", u"保存为"_s, QKeySequence(Qt::CTRL | Qt::Key_S));
    action(fileMenu, "printAction", u"打印"_s, QKeySequence(Qt::CTRL | Qt::Key_P)); // no action
    fileMenu->addSeparator();
    QAction* exitAction = action(fileMenu, "exitAction", u"退出"_s);
    QMenu* pageNavigationMenu = menu(mainMenu, "pageNavigationMenu", u"页面"_s);
    action(pageNavigationMenu, "firstPageAction", u"第一页"_s, QKeySequence(Qt::CTRL | Qt::Key_Home));
    action(pageNavigationMenu, "previousPageAction", u"上一页"_s, QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    action(pageNavigationMenu, "nextPageAction", u"下一页"_s, QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    action(pageNavigationMenu, "lastPageAction", u"最后一页"_s, QKeySequence(Qt::CTRL | Qt::Key_End));
    pageNavigationMenu->addSeparator();
    action(pageNavigationMenu, "goToPageAction", u"转到页面"_s, QKeySequence(Qt::CTRL | Qt::Key_G));
    QMenu* zoomMenu = menu(mainMenu, "zoomMenu", u"缩放"_s);
    action(zoomMenu, "zoomOutAction", u"缩小"_s);
    action(zoomMenu, "zoomInAction", u"放大"_s);
    zoomMenu->addSeparator();
    action(zoomMenu, "fitPageAction", u"适应到页面"_s, QKeySequence(Qt::CTRL | Qt::Key_F));
    action(zoomMenu, "fitWidthAction", u"适应到宽度"_s, QKeySequence(Qt::CTRL | Qt::Key_W));

    // Tool bar.
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(u"toolBar"_s);
    toolBar->setFixedHeight(ToolBarHeight);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setMovable(false);
    // With no hint the tooltip repeats the caption, as for every button but print. The caption is
    // not drawn, since buttons show only their icon.
    auto button = [&](const char* name, const QString& caption, const QIcon& icon, bool enabled,
                      const QString& hint = {}) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint.isEmpty() ? caption : hint);
        b->setIcon(icon);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setEnabled(enabled);
        toolBar->addWidget(b);
        return b;
    };
    auto panel = [&](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, toolBar);
        l->setObjectName(QString::fromLatin1(name));
        l->setContentsMargins(4, 0, 4, 0);
        toolBar->addWidget(l);
        return l;
    };
    auto box = [&](const char* name, const QString& text, bool enabled) {
        auto* e = new QLineEdit(text, toolBar);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(49);
        e->setEnabled(enabled);
        toolBar->addWidget(e);
        return e;
    };
    // Only save, print and exit are created enabled; the navigation and zoom buttons are created
    // disabled and nothing here enables them.
    button("openButton", u"打开"_s, st->standardIcon(QStyle::SP_DialogOpenButton), false);
    saveButton = button("saveButton", u"保存为..."_s, st->standardIcon(QStyle::SP_DialogSaveButton), true);
    QToolButton* printButton = button("printButton", u"打印"_s, glyph(u"印"_s), true, u"打印报表"_s);
    toolBar->addSeparator();
    button("firstPageButton", u"第一页"_s, st->standardIcon(QStyle::SP_MediaSkipBackward), false);
    button("previousPageButton", u"上一页"_s, st->standardIcon(QStyle::SP_MediaSeekBackward), false);
    button("nextPageButton", u"下一页"_s, st->standardIcon(QStyle::SP_MediaSeekForward), false);
    button("lastPageButton", u"最后一页"_s, st->standardIcon(QStyle::SP_MediaSkipForward), false);
    panel("pageCaption", u"页面"_s);
    box("pageBox", QString(), true); // nothing reads it
    panel("pageCountLabel", u"of 3000"_s)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    toolBar->addSeparator();
    button("zoomOutButton", u"缩小"_s, glyph(u"−"_s), false);
    button("zoomInButton", u"放大"_s, glyph(u"+"_s), false);
    button("fitWidthButton", u"适应到宽度"_s, glyph(u"↔"_s), false);
    button("fitPageButton", u"适应到页面"_s, glyph(u"□"_s), false);
    panel("zoomCaption", u"缩放"_s);
    box("zoomBox", u"100.0"_s, false);
    panel("percentLabel", u"%"_s);
    toolBar->addSeparator();
    QToolButton* exitButton =
        button("exitButton", u"退出"_s, st->standardIcon(QStyle::SP_DialogCloseButton), true);

    // The page, at one screen pixel per page pixel inside a 2-pixel border.
    pageArea = new QScrollArea(this);
    pageArea->setObjectName(u"pageArea"_s);
    pageArea->setFixedSize(ClientWidth, PageAreaHeight);
    pageArea->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pageArea->setLineWidth(2);
    pageArea->setBackgroundRole(QPalette::Dark);
    pageArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Created without a parent; setWidget makes the scroll area its owner. The fixed 684 × 386
    // size keeps one screen pixel per page pixel.
    pageView = new QLabel;
    pageView->setObjectName(u"pageView"_s);
    pageView->setFixedSize(PageCanvas::Width, PageCanvas::Height);
    pageView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pageArea->setWidget(pageView);
    pageMenu = new QMenu(this);
    pageMenu->setObjectName(u"pageMenu"_s);
    pageMenu->addAction(u"缩小"_s)->setObjectName(u"pageMenuZoomOut"_s); // no action
    pageMenu->addAction(u"放大"_s)->setObjectName(u"pageMenuZoomIn"_s);  // no action
    pageArea->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area gives the place of a context-menu request in its viewport's coordinates.
    connect(pageArea, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pageMenu->popup(pageArea->viewport()->mapToGlobal(at)); });

    auto* statusBar = new QStatusBar(this); // nothing is written to it
    statusBar->setObjectName(u"statusBar"_s);
    statusBar->setFixedHeight(StatusBarHeight);
    statusBar->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mainMenu);
    layout->addWidget(toolBar);
    // Hidden until setInvoice; a page given through setPage has no printer row.
    printerBar = new PreviewPrinterBar(prompter_, this);
    printerBar->setVisible(false); // shown with an invoice
    layout->addWidget(printerBar);
    layout->addWidget(pageArea);
    layout->addWidget(statusBar);
    // The dialog is sized to its layout's hint and cannot be resized by hand; it grows by the
    // printer row's height when setInvoice shows it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(saveButton, &QToolButton::clicked, this, &PrintPreviewDialog::savePageAs);
    connect(printButton, &QToolButton::clicked, this, &PrintPreviewDialog::printPage);
    connect(exitButton, &QToolButton::clicked, this, &QWidget::close);
    // Save as clicks the save button, so both reach savePageAs through the one button connection.
    connect(saveAsAction, &QAction::triggered, saveButton, &QToolButton::click);
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    // The steps that open system dialogs or query printers are held in callables, which savePageAs
    // and printPage call. The save dialog is deleted at once instead of staying a child of this
    // window; cancelling it yields an empty name.
    chooseSaveFile = [this]() -> QString {
        QFileDialog* dialog = makeSaveDialog();
        QString file;
        if (dialog->exec() == QDialog::Accepted)
            file = dialog->selectedFiles().value(0);
        delete dialog;
        return file;
    };
    hasPrinter = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
    // QPrintDialog writes the chosen printer and options into printer, which printPage then prints
    // on.
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };

    pageChanged();
}

PrintPreviewDialog::~PrintPreviewDialog() = default;

void PrintPreviewDialog::setPage(const QImage& page) {
    page_ = page;
    pageChanged();
}

void PrintPreviewDialog::setInvoice(const Invoice& invoice, const PageTexts& texts, const QString& appDir) {
    invoice_ = invoice;
    texts_ = texts;
    appDir_ = appDir;
    printerBar->setVisible(true);
    {
        // Blocked so that the changed signal load emits does not reach a connection left by an
        // earlier setInvoice; the call at the end draws once.
        const QSignalBlocker quiet(printerBar);
        printerBar->setAppDir(appDir);
    }
    // UniqueConnection keeps a repeated setInvoice from connecting drawInvoice twice.
    connect(printerBar, &PreviewPrinterBar::changed, this, &PrintPreviewDialog::drawInvoice,
            Qt::UniqueConnection);
    drawInvoice();
}

void PrintPreviewDialog::drawInvoice() {
    if (!invoice_)
        return;
    try {
        // page_ gets the job's page image, which Save as writes, while the view shows the separate
        // preview image; both use the bar's current calibration. On an amount error the view keeps
        // its last picture. page_ is already replaced if only the preview image fails.
        page_ = InvoicePrintJob::pageImage(*invoice_, texts_, printerBar->calibration());
        pageView->setPixmap(
            QPixmap::fromImage(InvoicePrintJob::previewImage(*invoice_, texts_, printerBar->calibration())));
    } catch (const PageAmountError& error) {
        prompter_.warn(error.message());
    }
}

// Shows page_ without any calibration; used for the blank start page and for setPage.
void PrintPreviewDialog::pageChanged() {
    pageView->setPixmap(QPixmap::fromImage(page_));
}

// A new dialog for each call, parented to this window; the caller deletes it. The suffix "ndr" is
// added to a name typed without one, and overwriting asks for confirmation.
QFileDialog* PrintPreviewDialog::makeSaveDialog() {
    auto* dialog = new QFileDialog(this, u"Save File"_s);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({u"Picture(Jpg,Bmp) (*.jpg *.bmp)"_s, u"All Files (*)"_s});
    dialog->setDefaultSuffix(u"ndr"_s);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog->setSizeGripEnabled(true);
    return dialog;
}

// An empty name means the choice was cancelled and nothing is written.
void PrintPreviewDialog::savePageAs() {
    const QString file = chooseSaveFile();
    if (file.isEmpty())
        return;
    QString error;
    if (!savePageImage(page_, file, error))
        prompter_.fail(error);
}

void PrintPreviewDialog::printPage() {
    if (!hasPrinter()) {
        prompter_.show(u"请首先安装打印机"_s, AppText::ApplicationTitle, PromptKind::Plain);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Preselects the bar's printer in the print dialog when an invoice is shown; a page from
    // setPage starts at QPrinter's default printer.
    if (invoice_ && !printerBar->printer().isEmpty())
        printer.setPrinterName(printerBar->printer());
    if (!choosePrinter(printer))
        return;
    if (invoice_) {
        // The printer chosen in the dialog prints with its own calibration and mode.
        PrinterJob::Request request;
        request.invoices = {*invoice_};
        request.texts = texts_;
        const PrinterJob::Result result = PrinterJob::print(printer, appDir_, request);
        if (!result.ok)
            prompter_.fail(result.error);
        return;
    }
    QString error;
    // A page from setPage prints as an image. It is scaled by the printer's density against this
    // window's logical density.
    if (!printPageImage(printer, page_, logicalDpiX(), logicalDpiY(), error))
        prompter_.fail(error);
}
