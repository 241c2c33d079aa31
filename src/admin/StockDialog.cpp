/*
 * Shows, for the invoice kind picked in a combo box, a read-only table of stock report rows, and
 * lets an administrator record a new number range. The constructor fills the combo from kinds()
 * and the table headings from InvoiceStock::reportHeadings(), then calls showKind(0) to fill the
 * first table. Changing the combo runs showKind again. addRange hands the two typed numbers to
 * InvoiceStock::makeRange and InvoiceStock::addRange; on success it clears the edits and runs
 * showKind for the same kind, so the counts include the new range. Database errors and refused
 * ranges end in a warning box.
 */
#include "admin/StockDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include "common/Prompter.h"
#include "data/Database.h"
#include "invoice/Kinds.h"
#include "storage/InvoiceStock.h"

using namespace Qt::StringLiterals;

StockDialog::StockDialog(Database& data, Prompter& prompter, const QString& operatorName, bool administrator,
                         QWidget* parent)
    : QDialog(parent), data_(data), prompter_(prompter), operatorName_(operatorName) {
    setObjectName(u"stockDialog"_s);
    setWindowTitle(u"发票号段"_s);
    resize(680, 360);
    auto* grid = new QGridLayout(this);

    auto* kindLabel = new QLabel(u"发票种类(&K)"_s, this);
    kindBox = new QComboBox(this);
    kindBox->setObjectName(u"kindBox"_s);
    for (const Kind& kind : kinds())
        kindBox->addItem(kind.name);
    kindLabel->setBuddy(kindBox);
    grid->addWidget(kindLabel, 0, 0);
    grid->addWidget(kindBox, 0, 1, 1, 2);

    reportTable = new QTableWidget(0, int(InvoiceStock::reportHeadings().size()), this);
    reportTable->setObjectName(u"reportTable"_s);
    reportTable->setHorizontalHeaderLabels(InvoiceStock::reportHeadings());
    reportTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    reportTable->verticalHeader()->hide();
    reportTable->horizontalHeader()->setStretchLastSection(true);
    reportTable->setWordWrap(false);
    grid->addWidget(reportTable, 1, 0, 1, 6);

    // Numbers only: the ranges are digit strings.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(u"[0-9]{1,18}"_s), this);
    auto* firstLabel = new QLabel(u"起始号码(&F)"_s, this);
    firstNumberBox = new QLineEdit(this);
    firstNumberBox->setObjectName(u"firstNumberBox"_s);
    // Both boxes share one validator that allows at most 18 digits, so any accepted number is
    // below 10^18. An empty box still counts as intermediate input, so addRange can receive empty
    // text.
    firstNumberBox->setValidator(digits);
    firstLabel->setBuddy(firstNumberBox);
    auto* lastLabel = new QLabel(u"终止号码(&L)"_s, this);
    lastNumberBox = new QLineEdit(this);
    lastNumberBox->setObjectName(u"lastNumberBox"_s);
    lastNumberBox->setValidator(digits);
    lastLabel->setBuddy(lastNumberBox);
    addButton = new QPushButton(u"登  记(&A)"_s, this);
    addButton->setObjectName(u"addButton"_s);
    // Operators who are not administrators still see the report, but they cannot type a range or
    // press the button; the tooltip tells them why.
    addButton->setEnabled(administrator);
    addButton->setToolTip(administrator ? u"登记收到的一段发票号码"_s : u"只有管理员才能登记发票号段"_s);
    auto* closeButton = new QPushButton(u"关  闭"_s, this);
    closeButton->setObjectName(u"closeButton"_s);
    grid->addWidget(firstLabel, 2, 0);
    grid->addWidget(firstNumberBox, 2, 1);
    grid->addWidget(lastLabel, 2, 2);
    grid->addWidget(lastNumberBox, 2, 3);
    grid->addWidget(addButton, 2, 4);
    grid->addWidget(closeButton, 2, 5);
    firstNumberBox->setEnabled(administrator);
    lastNumberBox->setEnabled(administrator);

    connect(kindBox, &QComboBox::currentIndexChanged, this, &StockDialog::showKind);
    connect(addButton, &QPushButton::clicked, this, &StockDialog::addRange);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Adding the first item already made index 0 current before the signal was connected, so no
    // signal has filled the table yet. With no kinds, the range check in showKind returns at once.
    showKind(0);
}

void StockDialog::showKind(int index) {
    if (index < 0 || size_t(index) >= kinds().size())
        return;
    if (kindBox->currentIndex() != index)
        kindBox->setCurrentIndex(index); // shows it through the signal
    // If reading fails, lines stays empty, and after the warning the table is cleared to zero
    // rows.
    std::vector<InvoiceStock::RangeReport> lines;
    try {
        lines = InvoiceStock::report(data_, kinds()[size_t(index)]);
    } catch (const DbError& e) {
        prompter_.warn(u"读取发票号段失败"_s, e.message());
    }
    reportTable->setRowCount(int(lines.size()));
    for (int row = 0; row < int(lines.size()); ++row) {
        const QStringList texts = InvoiceStock::reportTexts(lines[size_t(row)]);
        for (int col = 0; col < texts.size(); ++col) {
            auto* item = new QTableWidgetItem(texts[col]);
            // Word wrap is off, so a cell that is cut off shows its whole text as a tooltip.
            item->setToolTip(texts[col]);
            reportTable->setItem(row, col, item);
        }
    }
    reportTable->resizeColumnsToContents();
}

void StockDialog::addRange() {
    const int index = kindBox->currentIndex();
    // Only an empty combo has index -1.
    if (index < 0)
        return;
    try {
        InvoiceStock::addRange(
            data_,
            InvoiceStock::makeRange(kinds()[size_t(index)], firstNumberBox->text(), lastNumberBox->text()),
            operatorName_);
    } catch (const InvoiceStock::RangeRefused& refused) {
        prompter_.warn(refused.message);
        // Returning before the clears keeps the typed numbers so they can be corrected.
        return;
    } catch (const DbError& e) {
        prompter_.warn(u"登记发票号段失败"_s, e.message());
        return;
    }
    firstNumberBox->clear();
    lastNumberBox->clear();
    showKind(index);
}
