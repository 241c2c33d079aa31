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
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/AppState.h"
#include "common/Prompter.h"
#include "print/PageCanvas.h"
#include "print/PagePrinting.h"
#include "print/SavePage.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int ClientWidth = 688;
constexpr int ToolBarHeight = 25;
constexpr int ScrollBoxHeight = 390;
constexpr int StatusBarHeight = 19;

// A small glyph for the buttons the style has no picture for: a sign drawn in a rounded square.
QIcon glyph(const QString& sign) {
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
    auto action = [&](QMenu* menu, const QString& caption, const QKeySequence& shortcut = {}) {
        QAction* a = menu->addAction(caption);
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        return a;
    };

    // Main menu.
    MainMenu1 = new QMenuBar(this);
    File1 = MainMenu1->addMenu(u"文件"_s);
    Open1 = action(File1, u"打开"_s, QKeySequence(Qt::CTRL | Qt::Key_O));
    Open1->setEnabled(false);
    SaveAs1 = action(File1, u"保存为"_s, QKeySequence(Qt::CTRL | Qt::Key_S));
    Print1 = action(File1, u"打印"_s, QKeySequence(Qt::CTRL | Qt::Key_P)); // no action
    File1->addSeparator();
    Exit1 = action(File1, u"退出"_s);
    Page1 = MainMenu1->addMenu(u"页面"_s);
    First1 = action(Page1, u"第一页"_s, QKeySequence(Qt::CTRL | Qt::Key_Home));
    Previous1 = action(Page1, u"上一页"_s, QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    Next1 = action(Page1, u"下一页"_s, QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    Last1 = action(Page1, u"最后一页"_s, QKeySequence(Qt::CTRL | Qt::Key_End));
    Page1->addSeparator();
    GotoPage1 = action(Page1, u"转到页面"_s, QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = MainMenu1->addMenu(u"缩放"_s);
    In1 = action(Zoom1, u"缩小"_s);
    Out1 = action(Zoom1, u"放大"_s);
    Zoom1->addSeparator();
    Page2 = action(Zoom1, u"适应到页面"_s, QKeySequence(Qt::CTRL | Qt::Key_F));
    PageWidth1 = action(Zoom1, u"适应到宽度"_s, QKeySequence(Qt::CTRL | Qt::Key_W));

    // Tool bar.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setFixedHeight(ToolBarHeight);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    auto button = [&](const QString& caption, const QIcon& icon, bool enabled, const QString& hint = {}) {
        auto* b = new QToolButton(ToolBar1);
        b->setText(caption);
        b->setToolTip(hint.isEmpty() ? caption : hint);
        b->setIcon(icon);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setEnabled(enabled);
        ToolBar1->addWidget(b);
        return b;
    };
    auto panel = [&](const QString& caption) {
        auto* l = new QLabel(caption, ToolBar1);
        l->setContentsMargins(4, 0, 4, 0);
        ToolBar1->addWidget(l);
        return l;
    };
    ToolButton1 = button(u"打开"_s, st->standardIcon(QStyle::SP_DialogOpenButton), false);
    ToolButton2 = button(u"保存为..."_s, st->standardIcon(QStyle::SP_DialogSaveButton), true);
    ToolButton3 = button(u"打印"_s, glyph(u"印"_s), true, u"打印报表"_s);
    ToolBar1->addSeparator(); // ToolButton4
    ToolButton5 = button(u"第一页"_s, st->standardIcon(QStyle::SP_MediaSkipBackward), false);
    ToolButton6 = button(u"上一页"_s, st->standardIcon(QStyle::SP_MediaSeekBackward), false);
    ToolButton7 = button(u"下一页"_s, st->standardIcon(QStyle::SP_MediaSeekForward), false);
    ToolButton8 = button(u"最后一页"_s, st->standardIcon(QStyle::SP_MediaSkipForward), false);
    Panel1 = panel(u"页面"_s);
    PageEdit = new QLineEdit(ToolBar1);
    PageEdit->setFixedWidth(49);
    ToolBar1->addWidget(PageEdit);
    PageLabel = panel(u"of 3000"_s);
    PageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ToolBar1->addSeparator(); // ToolButton10
    ToolButton11 = button(u"缩小"_s, glyph(u"−"_s), false);
    ToolButton12 = button(u"放大"_s, glyph(u"+"_s), false);
    ToolButton13 = button(u"适应到宽度"_s, glyph(u"↔"_s), false);
    ToolButton14 = button(u"适应到页面"_s, glyph(u"□"_s), false);
    Panel3 = panel(u"缩放"_s);
    ZoomEdit = new QLineEdit(u"100.0"_s, ToolBar1);
    ZoomEdit->setFixedWidth(49);
    ZoomEdit->setEnabled(false);
    ToolBar1->addWidget(ZoomEdit);
    Panel2 = panel(u"%"_s);
    ToolBar1->addSeparator(); // ToolButton9
    ToolButton15 = button(u"退出"_s, st->standardIcon(QStyle::SP_DialogCloseButton), true);

    // The page, at one screen pixel per page pixel inside a 2-pixel border.
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setFixedSize(ClientWidth, ScrollBoxHeight);
    ScrollBox1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ScrollBox1->setLineWidth(2);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1 = new QLabel;
    Image1->setFixedSize(PageCanvas::Width, PageCanvas::Height);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setWidget(Image1);
    PopupMenu1 = new QMenu(this);
    In2 = PopupMenu1->addAction(u"缩小"_s);
    Out2 = PopupMenu1->addAction(u"放大"_s);
    ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area gives the place of a context-menu request in its viewport's coordinates.
    connect(ScrollBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ScrollBox1->viewport()->mapToGlobal(at)); });

    sbarMain = new QStatusBar(this);
    sbarMain->setFixedHeight(StatusBarHeight);
    sbarMain->setSizeGripEnabled(false);

    PreviewTimer = new QTimer(this);
    PreviewTimer->setInterval(100);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(ToolBar1);
    layout->addWidget(ScrollBox1);
    layout->addWidget(sbarMain);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ToolButton2, &QToolButton::clicked, this, &PrintPreviewDialog::SavePageAs);
    connect(ToolButton3, &QToolButton::clicked, this, &PrintPreviewDialog::PrintPage);
    connect(ToolButton15, &QToolButton::clicked, this, &PrintPreviewDialog::ToolButton15Click);
    connect(SaveAs1, &QAction::triggered, this, &PrintPreviewDialog::SaveAs1Click);
    connect(Exit1, &QAction::triggered, this, &PrintPreviewDialog::Exit1Click);

    chooseSaveFile = [this]() -> QString {
        QFileDialog* dialog = makeSaveDialog();
        QString file;
        if (dialog->exec() == QDialog::Accepted)
            file = dialog->selectedFiles().value(0);
        delete dialog;
        return file;
    };
    hasPrinter = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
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

void PrintPreviewDialog::pageChanged() {
    Image1->setPixmap(QPixmap::fromImage(page_));
}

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

void PrintPreviewDialog::SavePageAs() {
    const QString file = chooseSaveFile();
    if (file.isEmpty())
        return;
    QString error;
    if (!savePageImage(page_, file, error))
        prompter_.fail(error);
}

void PrintPreviewDialog::SaveAs1Click() {
    ToolButton2->click();
}

void PrintPreviewDialog::PrintPage() {
    if (!hasPrinter()) {
        prompter_.show(u"请首先安装打印机"_s, AppText::ApplicationTitle, PromptKind::Plain);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer))
        return;
    QString error;
    if (!printPageImage(printer, page_, logicalDpiX(), logicalDpiY(), error))
        prompter_.fail(error);
}

void PrintPreviewDialog::ToolButton15Click() {
    close();
}

void PrintPreviewDialog::Exit1Click() {
    close();
}
