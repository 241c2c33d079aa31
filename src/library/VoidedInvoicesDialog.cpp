/*
 * Lists the voided invoices of one kind through a paged list model whose fetch callback reads
 * pages from VoidArchive. The operator can narrow the list by invoice number or by a date range,
 * open the selected entry, or export the list to CSV. Every search path (number, dates, refresh
 * and a change of kind) goes through list, which stores the search in listed_ and reopens the
 * model. listedKind and listed_ are then the state the CSV export reuses, so an export writes what
 * was last listed, not what the boxes hold now. Database errors are shown through the prompter.
 */
#include "library/VoidedInvoicesDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include "common/PagedListModel.h"
#include "common/Prompter.h"
#include "data/Database.h"
#include "data/WholeFile.h"
#include "library/InvoiceLibraryDialog.h"

using namespace Qt::StringLiterals;

namespace {
// The button is not auto-default, so it never becomes the dialog's default button and Enter in the
// number box is not also taken as a click on it.
QPushButton* addButton(QWidget* parent, QHBoxLayout* row, const QString& name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}
} // namespace

VoidedInvoicesDialog::VoidedInvoicesDialog(Database& data, Prompter& prompter, QWidget* parent)
    : QDialog(parent), data_(data), prompter_(prompter) {
    setObjectName(u"voidedInvoicesDialog"_s);
    setWindowTitle(u"查看废票"_s);
    resize(800, 480);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(u"发票种类"_s, this));
    kindBox = new QComboBox(this);
    kindBox->setObjectName(u"kindBox"_s);
    // Items go in the order of kinds(), so a combo index is also an index into kinds(); listKind
    // further relies on a kind's id being its position.
    for (const Kind& kind : kinds())
        kindBox->addItem(kind.name);
    searchRow->addWidget(kindBox);
    searchRow->addWidget(new QLabel(u"发票号码"_s, this));
    numberBox = new QLineEdit(this);
    numberBox->setObjectName(u"numberBox"_s);
    numberBox->setPlaceholderText(u" 发票号码进行查询"_s);
    searchRow->addWidget(numberBox);
    searchRow->addWidget(new QLabel(u"开票日期"_s, this));
    fromDateBox = new LibraryDateEdit(this);
    fromDateBox->setObjectName(u"fromDateBox"_s);
    searchRow->addWidget(fromDateBox);
    searchRow->addWidget(new QLabel(u"至"_s, this));
    toDateBox = new LibraryDateEdit(this);
    toDateBox->setObjectName(u"toDateBox"_s);
    searchRow->addWidget(toDateBox);
    connect(addButton(this, searchRow, u"findDatesButton"_s, u"查  询"_s), &QPushButton::clicked, this,
            &VoidedInvoicesDialog::findByDates);

    model_ = new PagedListModel(VoidArchive::headings(), this);
    listView = new QTableView(this);
    listView->setObjectName(u"listView"_s);
    listView->setModel(model_);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView->setSelectionMode(QAbstractItemView::SingleSelection);
    listView->setAlternatingRowColors(true);
    listView->verticalHeader()->setDefaultSectionSize(22);
    listView->horizontalHeader()->setStretchLastSection(true);
    listView->setWordWrap(false);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    connect(addButton(this, buttonRow, u"refreshButton"_s, u"刷  新"_s), &QPushButton::clicked, this,
            &VoidedInvoicesDialog::listAll);
    connect(addButton(this, buttonRow, u"showButton"_s, u"显示发票"_s), &QPushButton::clicked, this,
            &VoidedInvoicesDialog::showSelected);
    connect(addButton(this, buttonRow, u"csvButton"_s, u"导出CSV"_s), &QPushButton::clicked, this,
            &VoidedInvoicesDialog::chooseCsvFile);
    connect(addButton(this, buttonRow, u"closeButton"_s, u"关  闭"_s), &QPushButton::clicked, this,
            &VoidedInvoicesDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(listView);
    layout->addLayout(buttonRow);

    // Changing the kind drops any number or date search and lists every void of the new kind.
    connect(kindBox, &QComboBox::currentIndexChanged, this, [this] { listAll(); });
    connect(numberBox, &QLineEdit::returnPressed, this, &VoidedInvoicesDialog::findByNumber);
    connect(listView, &QTableView::doubleClicked, this, &VoidedInvoicesDialog::showSelected);
    // Errors the model reports through this signal get the same wording as the ones list catches.
    connect(model_, &PagedListModel::fetchFailed, this,
            [this](const QString& message) { prompter_.warn(u"读取废票库失败："_s + message); });
}

const Kind& VoidedInvoicesDialog::listedKind() const {
    const int index = kindBox->currentIndex();
    // A negative index or one past the end of kinds() falls back to the first kind instead of
    // indexing out of range.
    return index >= 0 && static_cast<size_t>(index) < kinds().size() ? kinds()[static_cast<size_t>(index)]
                                                                     : kinds().front();
}

void VoidedInvoicesDialog::listKind(const Kind& kind) {
    {
        // The blocker keeps currentIndexChanged from starting a listAll of its own, so the change
        // of kind lists once, from the call below.
        const QSignalBlocker quiet(kindBox);
        kindBox->setCurrentIndex(static_cast<int>(kind.id));
    }
    listAll();
}

// Returns the search last listed, not the boxes' current text; a number typed but not yet
// submitted is not in it.
VoidArchive::VoidSearch VoidedInvoicesDialog::search() const {
    return listed_;
}

void VoidedInvoicesDialog::findByNumber() {
    // A number search carries no dates and a date search no number; the two filters are never
    // combined.
    list({numberBox->text().trimmed(), {}, {}});
}

void VoidedInvoicesDialog::findByDates() {
    list({{}, fromDateBox->value(), toDateBox->value()});
}

void VoidedInvoicesDialog::listAll() {
    list({});
}

void VoidedInvoicesDialog::list(const VoidArchive::VoidSearch& search) {
    // listed_ is set before the model opens, so a later CSV export uses this search even if
    // opening it failed.
    listed_ = search;
    // The callback captures the kind and the search as they are now, so every page the model asks
    // for later uses the same filter as the first.
    const Kind* kind = &listedKind();
    try {
        // The model asks for pages as (before, limit), and the callback passes both to
        // VoidArchive::page unchanged. Each voided entry becomes a row keyed by its archive id,
        // which showSelected reads back through model_->key.
        model_->open([this, kind, search](std::optional<qint64> before, int limit) {
            std::vector<PagedListModel::Row> rows;
            for (const VoidArchive::VoidedInvoice& voided :
                 VoidArchive::page(data_, *kind, search, before, limit))
                rows.push_back({voided.id, VoidArchive::texts(voided)});
            return rows;
        });
    } catch (const DbError& e) {
        prompter_.warn(u"读取废票库失败："_s + e.message());
        return;
    }
    // Reached only when open succeeds, so a failed search leaves the column widths as they were.
    listView->resizeColumnsToContents();
}

void VoidedInvoicesDialog::showSelected() {
    const int row = listView->currentIndex().row();
    // Row -1 means nothing is selected; the upper bound also covers an index beyond the rows the
    // model now holds.
    if (row < 0 || row >= model_->rowCount()) {
        prompter_.warn(u"没有选中要显示的废票！"_s);
        return;
    }
    std::optional<Invoice> invoice;
    try {
        // The key is the archive id stored with the row in list, not the invoice number.
        invoice = VoidArchive::archivedInvoice(data_, model_->key(row));
    } catch (const DbError& e) {
        prompter_.fail(u"读取废票失败！"_s, e.message());
        return;
    }
    // The entry can have left the archive since its page was read; that is a warning, not a
    // failure.
    if (!invoice) {
        prompter_.warn(u"废票库中已无此发票。"_s);
        return;
    }
    emit showRequested(*invoice);
    // showRequested is emitted before accept, so the receiver gets the invoice while the dialog is
    // still open.
    accept();
}

void VoidedInvoicesDialog::chooseCsvFile() {
    const QString path = QFileDialog::getSaveFileName(
        this, u"导出CSV"_s, u"废票_%1.csv"_s.arg(listedKind().code), u"CSV 文件 (*.csv)"_s);
    // A cancelled file dialog gives an empty path and nothing is written; exportCsv reports its
    // own failures, so only success is announced here.
    if (!path.isEmpty() && exportCsv(path))
        prompter_.inform(u"导出成功！"_s);
}

bool VoidedInvoicesDialog::exportCsv(const QString& path) {
    QString error;
    bool written = false;
    try {
        // writeStream hands the callback an output device and an error string; the callback
        // streams the last listed search of the listed kind into it.
        written = WholeFile::writeStream(
            path,
            [&](QIODevice& out, QString& cause) {
                return VoidArchive::writeCsv(out, data_, listedKind(), listed_, cause);
            },
            error);
    } catch (const DbError& e) {
        // A database error thrown while writing lands here with written still false, so it is
        // reported by the same failure message below.
        error = e.message();
    }
    if (!written) {
        prompter_.fail(u"导出失败！"_s, error);
        return false;
    }
    return true;
}
