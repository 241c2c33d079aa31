#include "invoice/InvoiceForm.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "invoice/InvoiceGridModel.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace {
QLabel* label(QWidget* parent, const QString& text, int left, int top) {
    auto* l = new QLabel(text, parent);
    l->move(left, top);
    l->adjustSize();
    return l;
}
QLineEdit* edit(QWidget* parent, const QString& text, const QString& hint, int left, int top, int width) {
    auto* e = new QLineEdit(text, parent);
    e->setPlaceholderText(hint);
    e->setGeometry(left, top, width, 21);
    return e;
}
} // namespace

InvoiceForm::InvoiceForm(QWidget* parent) : QWidget(parent) {
    setFixedSize(585, 120 + 313);
    EditPan = new QFrame(this);
    EditPan->setGeometry(0, 0, 584, 120);
    EditPan->setFrameShape(QFrame::Panel);
    EditPan->setFrameShadow(QFrame::Raised);
    EditPan->setAutoFillBackground(true);
    EditPan->setStyleSheet(
        u"QFrame#EditPan { background: #F0FFF0; } QLineEdit:focus { background: #FCDAA0; }"_s);
    EditPan->setObjectName(u"EditPan"_s);

    Label1 = label(EditPan, u"发票号码："_s, 10, 20);
    AdvEdit1 = edit(EditPan, QString(), u"发票查询单号"_s, 72, 20, 97);
    cxButton5 = new QPushButton(u"大写"_s, EditPan);
    cxButton5->setGeometry(176, 16, 49, 25);
    Label2 = label(EditPan, u"开票日期："_s, 256, 20);
    cxDateEdit1 = new QDateTimeEdit(EditPan);
    cxDateEdit1->setDisplayFormat(ValueTypes::ShortDateFormat);
    cxDateEdit1->setCalendarPopup(true);
    cxDateEdit1->setGeometry(320, 16, 65, 21);
    Label3 = label(EditPan, u"发票号码："_s, 392, 20);
    AdvEdit3 = edit(EditPan, u"11111111111"_s, u"不能有重复"_s, 456, 20, 113);
    Label9 = label(EditPan, u"承  租 方："_s, 18, 49);
    AdvEdit4 = edit(EditPan, u"上海地方税务局"_s, QString(), 72, 49, 233);
    Label6 = label(EditPan, u"客户名称："_s, 316, 53);
    AdvEdit5 = edit(EditPan, u"地方税务局开票管理系统"_s, u"客户的公司名称"_s, 384, 49, 185);
    Label8 = label(EditPan, u"客户编码："_s, 10, 81);
    AdvEdit6 = edit(EditPan, u"11111"_s, u"客户编码为五位"_s, 72, 77, 233);
    AdvEdit6->setMaxLength(5);
    Label4 = label(EditPan, u"客户编码："_s, 316, 77);
    AdvEdit7 = edit(EditPan, QString(), QString(), 384, 77, 185);
    AdvEdit3->installEventFilter(this);

    InVoiceTable = new QTableView(this);
    InVoiceTable->setGeometry(0, 120, 585, 313);
    InVoiceTable->horizontalHeader()->hide();
    InVoiceTable->verticalHeader()->hide();
    model_ = new InvoiceGridModel(grid_, this);
    InVoiceTable->setModel(model_);

    Label10 = new QLabel(InVoiceTable->viewport());
    Label10->setWordWrap(true);
    Label10->setGeometry(40, 252, 504, 65);
    Label10->hide();
    gridChanged();
}

InvoiceForm::~InvoiceForm() = default;

void InvoiceForm::gridChanged() {
    model_->reload();
    InVoiceTable->clearSpans();
    for (int row = 0; row < grid_.rowCount(); ++row) {
        InVoiceTable->setRowHeight(row, grid_.rowHeight(row));
        for (int col = 0; col < InvoiceGrid::ColumnCount; ++col) {
            const QRect area = grid_.area(col, row);
            if (grid_.isBase(col, row) && (area.width() > 1 || area.height() > 1))
                InVoiceTable->setSpan(row, col, area.height(), area.width());
        }
    }
    for (int col = 0; col < InvoiceGrid::ColumnCount; ++col)
        InVoiceTable->setColumnWidth(col, grid_.columnWidth(col));
}

InvoiceHeader InvoiceForm::header() const {
    return InvoiceHeader{AdvEdit3->text(), AdvEdit4->text(), AdvEdit5->text(), AdvEdit6->text(),
                         cxDateEdit1->dateTime()};
}

bool InvoiceForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AdvEdit3 && event->type() == QEvent::FocusOut)
        emit numberBoxLeft();
    return QWidget::eventFilter(watched, event);
}
