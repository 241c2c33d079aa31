/*
 * Adds two actions to the invoice list's context menu: one prints the invoices of the selected
 * rows, the other prints every invoice the current search finds. Both collect invoice numbers and
 * pass them to printBatch. printBatch keeps one BatchPlan across calls and opens a modal
 * BatchPrintDialog on it. The plan is replaced only when plan_.isBatch rejects the kind and
 * numbers, or when the plan has finished. Otherwise asking again for the same invoices reuses the
 * plan as it stands.
 */
#include "library/LibraryBatchPrint.h"

#include <QCoreApplication>
#include <QMenu>
#include <QTableView>

#include "common/Prompter.h"
#include "data/Database.h"
#include "library/LibraryInvoiceNumbers.h"
#include "print/BatchPrintDialog.h"

using namespace Qt::StringLiterals;

// The list is the QObject parent, so this object is deleted with the list; appDir ends in a slash.
LibraryBatchPrint::LibraryBatchPrint(QTableView* list, Database& db, Prompter& prompter,
                                     std::function<const Kind&()> kind, std::function<LibrarySearch()> search)
    : QObject(list), appDir(QCoreApplication::applicationDirPath() + u'/'), list_(list), db_(db),
      prompter_(prompter), kind_(std::move(kind)), search_(std::move(search)) {
    setObjectName(u"batchPrint"_s);
    auto* selected = new QAction(u"批量打印选中的发票..."_s, list);
    selected->setObjectName(u"printSelectedAction"_s);
    auto* all = new QAction(u"批量打印查询到的全部发票..."_s, list);
    all->setObjectName(u"printSearchAction"_s);
    connect(selected, &QAction::triggered, this, &LibraryBatchPrint::printSelected);
    connect(all, &QAction::triggered, this, &LibraryBatchPrint::printSearch);
    list->addAction(selected);
    list->addAction(all);
    // ActionsContextMenu turns the two actions added above into the list's right-click menu.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    // ExtendedSelection allows the Ctrl/Shift multi-row selection that selectedNumbers reads.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QStringList LibraryBatchPrint::selectedNumbers() const {
    const QAbstractItemModel* model = list_->model();
    // The invoice-number column is found by its header text 发票号码; if several headers match, the
    // last one wins.
    int column = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == u"发票号码"_s)
            column = c;
    // Without that column there are no numbers, and printSelected warns.
    if (column < 0)
        return {};
    QList<int> rows;
    // selectedIndexes has one entry per selected cell, so each row is kept once: cells (3,0),
    // (3,1), (1,2) give rows 3 and 1.
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    // Sorting gives list order rather than click order: rows 3 and 1 become 1 and 3.
    std::sort(rows.begin(), rows.end());
    QStringList numbers;
    for (int row : rows) {
        const QString number = model->index(row, column).data().toString().trimmed();
        // Blank numbers are skipped, and a number shown on two rows is kept once.
        if (!number.isEmpty() && !numbers.contains(number))
            numbers << number;
    }
    return numbers;
}

void LibraryBatchPrint::printSelected() {
    const QStringList numbers = selectedNumbers();
    if (numbers.isEmpty()) {
        prompter_.warn(u"请先在列表中选中要打印的发票（按住 Ctrl 或 Shift 可选多张）。"_s);
        return;
    }
    printBatch(numbers);
}

void LibraryBatchPrint::printSearch() {
    QStringList numbers;
    try {
        numbers = libraryInvoiceNumbers(db_, kind_(), search_());
    } catch (const DbError& e) {
        prompter_.warn(e.message());
        return;
    }
    if (numbers.isEmpty()) {
        prompter_.warn(u"当前查询没有发票可打印。"_s);
        return;
    }
    printBatch(numbers);
}

void LibraryBatchPrint::printBatch(const QStringList& numbers) {
    const QString kind = kind_().code;
    // A new plan starts at position 0 for a different batch or after a finished one.
    if (!plan_.isBatch(kind, numbers) || plan_.finished())
        plan_ = BatchPlan{kind, numbers, 0};
    BatchPrintDialog dialog(db_, prompter_, appDir, plan_, list_->window());
    // The optional showing hook runs before exec.
    if (showing)
        showing(dialog);
    dialog.exec();
}
