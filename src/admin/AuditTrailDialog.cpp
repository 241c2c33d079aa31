/*
 * Builds the audit trail window: a row of filter controls, a read-only table backed by a
 * PagedListModel, and buttons for CSV export and closing. Each search reads the boxes into an
 * AuditTrail::Filter and gives the model a fetch function that turns AuditTrail::page results into
 * rows, so the model can pull further pages on its own. A show that the program requests fills the
 * operator names once and then searches. Search and export both check the administrator flag of
 * the shared AppState before reading the database. Database errors reach the operator through the
 * Prompter.
 */
#include "admin/AuditTrailDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "admin/Login.h"
#include "common/AppState.h"
#include "common/PagedListModel.h"
#include "common/Prompter.h"
#include "data/Database.h"
#include "data/WholeFile.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace {

// Each date box starts at today and disabled. The check box beside it enables it, and filter()
// takes its date only while that box is checked.
QDateEdit* dateEdit(QWidget* parent, const QString& name) {
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(ValueTypes::ShortDateFormat);
    edit->setCalendarPopup(true);
    edit->setEnabled(false);
    return edit;
}

} // namespace

AuditTrailDialog::AuditTrailDialog(const AppState& state, Database& data, Prompter& prompter, QWidget* parent)
    : QDialog(parent), state_(state), data_(data), prompter_(prompter) {
    setObjectName(u"auditTrailDialog"_s);
    setWindowTitle(u"操作日志"_s);
    resize(860, 520);

    auto* filters = new QHBoxLayout;
    fromBox = new QCheckBox(u"从"_s, this);
    fromBox->setObjectName(u"fromBox"_s);
    fromDate = dateEdit(this, u"fromDate"_s);
    toBox = new QCheckBox(u"至"_s, this);
    toBox->setObjectName(u"toBox"_s);
    toDate = dateEdit(this, u"toDate"_s);
    connect(fromBox, &QCheckBox::toggled, fromDate, &QDateEdit::setEnabled);
    connect(toBox, &QCheckBox::toggled, toDate, &QDateEdit::setEnabled);
    operatorBox = new QComboBox(this);
    operatorBox->setObjectName(u"operatorBox"_s);
    operatorBox->setEditable(true);
    operatorBox->setMinimumWidth(100);
    actionBox = new QComboBox(this);
    actionBox->setObjectName(u"actionBox"_s);
    // The empty first item is the combo's initial current text, so until an action is picked
    // filter() passes an empty action.
    actionBox->addItem(QString());
    using namespace AuditTrail::Action;
    actionBox->addItems({Save, Replace, Void, LibraryEdit, LoginAccepted, LoginRefused, OperatorAdded,
                         OperatorChanged, OperatorDeleted, Backup, Restore, Compact});
    numberBox = new QLineEdit(this);
    numberBox->setObjectName(u"numberBox"_s);
    numberBox->setPlaceholderText(u"发票号码"_s);
    auto* searchButton = new QPushButton(u"查  询"_s, this);
    searchButton->setObjectName(u"searchButton"_s);
    filters->addWidget(fromBox);
    filters->addWidget(fromDate);
    filters->addWidget(toBox);
    filters->addWidget(toDate);
    filters->addWidget(new QLabel(u"操作员"_s, this));
    filters->addWidget(operatorBox);
    filters->addWidget(new QLabel(u"操作"_s, this));
    filters->addWidget(actionBox);
    filters->addWidget(numberBox);
    filters->addWidget(searchButton);

    model_ = new PagedListModel(AuditTrail::headings(), this);
    listView = new QTableView(this);
    listView->setObjectName(u"listView"_s);
    listView->setModel(model_);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView->setAlternatingRowColors(true);
    listView->verticalHeader()->setDefaultSectionSize(22);
    listView->horizontalHeader()->setStretchLastSection(true);
    listView->setWordWrap(false);

    auto* buttons = new QHBoxLayout;
    auto* csvButton = new QPushButton(u"导出CSV"_s, this);
    csvButton->setObjectName(u"csvButton"_s);
    auto* closeButton = new QPushButton(u"关  闭"_s, this);
    closeButton->setObjectName(u"closeButton"_s);
    buttons->addStretch();
    buttons->addWidget(csvButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(listView);
    layout->addLayout(buttons);

    connect(searchButton, &QPushButton::clicked, this, &AuditTrailDialog::search);
    connect(numberBox, &QLineEdit::returnPressed, this, &AuditTrailDialog::search);
    connect(csvButton, &QPushButton::clicked, this, &AuditTrailDialog::chooseCsvFile);
    connect(closeButton, &QPushButton::clicked, this, &AuditTrailDialog::close);
    // Errors from fetches the model makes later arrive through this signal rather than as a
    // DbError in search(), and are shown with the same wording.
    connect(model_, &PagedListModel::fetchFailed, this,
            [this](const QString& message) { prompter_.warn(u"读取操作日志失败："_s + message); });
}

void AuditTrailDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; only a show requested by the program refills the names or searches again.
    if (event->spontaneous())
        return;
    // The count check fills the names only on the first show. Non-administrators get no names, and
    // a failed lookup leaves just the empty item.
    if (state_.isAdministrator && operatorBox->count() == 0) {
        operatorBox->addItem(QString());
        try {
            operatorBox->addItems(Login::operatorNames(data_));
        } catch (const DbError&) {
            // The names are only a help for typing; the box still takes any name.
        }
    }
    search();
}

AuditTrail::Filter AuditTrailDialog::filter() const {
    AuditTrail::Filter filter;
    if (fromBox->isChecked())
        filter.from = fromDate->date();
    if (toBox->isChecked())
        filter.to = toDate->date();
    // Operator and invoice number are trimmed. The action comes from a non-editable list and is
    // taken as it is.
    filter.operatorName = operatorBox->currentText().trimmed();
    filter.action = actionBox->currentText();
    filter.invoiceNumber = numberBox->text().trimmed();
    return filter;
}

void AuditTrailDialog::search() {
    if (!state_.isAdministrator) {
        model_->clear();
        prompter_.warn(u"只有管理员可以查看操作日志。"_s);
        return;
    }
    // The filter is copied into the fetch function, so later pages use this search's filter even
    // if the boxes change in the meantime.
    const AuditTrail::Filter current = filter();
    try {
        // before and limit go straight to AuditTrail::page; each entry becomes a row made of its
        // id and its display texts.
        model_->open([this, current](std::optional<qint64> before, int limit) {
            std::vector<PagedListModel::Row> rows;
            for (const AuditTrail::Entry& entry : AuditTrail::page(data_, current, before, limit))
                rows.push_back({entry.id, AuditTrail::texts(entry)});
            return rows;
        });
    } catch (const DbError& e) {
        prompter_.warn(u"读取操作日志失败："_s + e.message());
        return;
    }
    // Column widths follow whatever rows open() has already fetched.
    listView->resizeColumnsToContents();
}

void AuditTrailDialog::chooseCsvFile() {
    const QString path =
        QFileDialog::getSaveFileName(this, u"导出CSV"_s, u"操作日志.csv"_s, u"CSV 文件 (*.csv)"_s);
    // An empty path means the file dialog was cancelled. Only success is reported here, because
    // exportCsv reports its own failures.
    if (!path.isEmpty() && exportCsv(path))
        prompter_.inform(u"导出成功！"_s);
}

bool AuditTrailDialog::exportCsv(const QString& path) {
    // exportCsv is public and can be called without search() having run, so it makes its own
    // administrator check.
    if (!state_.isAdministrator) {
        prompter_.warn(u"只有管理员可以查看操作日志。"_s);
        return false;
    }
    QString error;
    bool written = false;
    try {
        // filter() is read when the file is written, so the export follows the boxes as they are
        // now, not the last search. A cause set by the writer and a DbError thrown from it both
        // end up in error.
        written = WholeFile::writeStream(
            path,
            [&](QIODevice& out, QString& cause) { return AuditTrail::writeCsv(out, data_, filter(), cause); },
            error);
    } catch (const DbError& e) {
        error = e.message();
    }
    if (!written) {
        prompter_.fail(u"导出失败！"_s, error);
        return false;
    }
    return true;
}
