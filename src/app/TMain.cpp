/*
 * Builds the main window's tool bar and invoice form, and routes the form's Find button and
 * number-box exit to the window's handlers.
 */
#include "app/TMain.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/Prompter.h"
#include "invoice/InvoiceForm.h"

using namespace Qt::StringLiterals;

TMain::TMain(AppState& state, TDataModule1& data, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), state_(state), data_(data), prompter_(prompter) {
    setWindowTitle(u"地方税务局发票管理系统免费版"_s);
    auto* toolBar = addToolBar(u"ToolBar1"_s);
    // Each button is parented to the tool bar and added to it in call order, so the creation order
    // below is the order on screen; each click calls the given member handler on this window.
    auto button = [&](const QString& caption, void (TMain::*handler)()) {
        auto* b = new QToolButton(toolBar);
        b->setText(caption);
        toolBar->addWidget(b);
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    SpeedButton10 = button(u"用户"_s, &TMain::SpeedButton10Click);
    SpeedButton1 = button(u"发票库"_s, &TMain::SpeedButton1Click);
    SpeedButton4 = button(u"新建"_s, &TMain::SpeedButton4Click);
    SpeedButton15 = button(u"保存"_s, &TMain::SpeedButton15Click);
    SpeedButton20 = button(u"修改"_s, &TMain::SpeedButton20Click);
    // Modify starts unavailable and is enabled only by a handler that finds or stores an invoice.
    SpeedButton20->setEnabled(false);
    SpeedButton6 = button(u"打印"_s, &TMain::SpeedButton6Click);
    SpeedButton3 = button(u"数据库"_s, &TMain::SpeedButton3Click);
    // The form shares the window's state and prompter, so its own messages and the window's use
    // the same box implementation.
    form_ = new InvoiceForm(state_, prompter_, this);
    setCentralWidget(form_);
    connect(form_->cxButton5, &QAbstractButton::clicked, this, &TMain::cxButton5Click);
    connect(form_, &InvoiceForm::numberBoxLeft, this, &TMain::AdvEdit3Exit);
}

TMain::~TMain() = default;

void TMain::navigate(const QString&) {}
void TMain::InitialiseMainWindow() {}
void TMain::Timer1Timer() {}
void TMain::SpeedButton19Click() {}
void TMain::SpeedButton12Click() {}
// The kind is changed first, so the SpeedButton4Click that follows starts a new invoice of the new
// kind.
void TMain::SwitchKind(const QString& kindCode) {
    state_.CurrentKind = kindCode;
    SpeedButton4Click();
}
void TMain::closeEvent(QCloseEvent* event) {
    // Closing is always allowed, with no question asked.
    event->accept();
}
