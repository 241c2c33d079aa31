/*
 * Builds and runs the invoice library window: a search row, a grid over a LibraryModel, and a
 * management row of date range, figures and command buttons. Every query goes through list(),
 * which stops any count under way, forgets the clicked row and opens the model on the listed
 * kind's table. On success the columns are sized from the first page and a LibraryCounter is
 * started on its own connection (or the window counts on its own connection when the database is
 * not open); its progress and finished signals add rows to the model and fill the count and total
 * boxes. A refused query falls back once to the whole table. The clicked row is kept by grid row
 * and by ID, so voiding, printing and re-listing keep to it as more rows arrive.
 */
#include "library/InvoiceLibraryDialog.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableView>

#include "common/Prompter.h"
#include "data/Database.h"
#include "invoice/CalendarPopup.h"
#include "invoice/ValueTypes.h"
#include "library/LibraryBatchPrint.h"
#include "library/LibraryChanges.h"
#include "library/LibraryCounter.h"
#include "library/LibraryExport.h"
#include "library/LibraryModel.h"
#include "library/LibraryPrint.h"
#include "library/VoidReasonDialog.h"
#include "library/VoidedInvoicesDialog.h"
#include "storage/VoidArchive.h"

using namespace Qt::StringLiterals;

namespace {
const QString EditCaption = u"修  改"_s;
const QString ReadOnlyCaption = u"只  读"_s;
// The date editors' minimum date, shown blank, is their empty state: an editor holding it reports
// an invalid value(), which leaves that end of a date range open.
const QDate EmptyDate(1899, 12, 30);
// Colours the search boxes while they have focus.
const QString FocusColour = u"QLineEdit:focus { background-color: #FCDAA0; }"_s;

// The label is parented, so the window deletes it; adjustSize is needed because only a position is
// given.
QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// Every button is 75×25 and not auto-default, so Enter in the window is left to the search boxes'
// filter and the grid and does not press a focused button.
QPushButton* addButton(QWidget* parent, const QString& name, const QString& text, int x, int y) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, 75, 25);
    button->setAutoDefault(false);
    return button;
}
} // namespace

// The minimum is set before the start date, and the special value text makes that minimum show as
// a blank, so the editor starts empty.
LibraryDateEdit::LibraryDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(ValueTypes::ShortDateFormat);
    setCalendarPopup(true);             // the drop-down arrow's calendar
    CalendarPopup::attach(this, false); // the same from the keyboard
    setMinimumDate(EmptyDate);
    setSpecialValueText(u" "_s);
    setDate(EmptyDate);
}

// Delete empties the editor and is consumed. A digit typed into an empty editor first fills in
// today and selects it all, so the base handler types the digit over the whole date. For example,
// pressing "2" on a blank editor leaves "2" in the year section being typed, not a blank with a
// digit in it.
void LibraryDateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        setDate(minimumDate());
        return;
    }
    if (isEmpty() && !event->text().isEmpty() && event->text().front().isDigit()) {
        setDate(QDate::currentDate());
        selectAll();
    }
    QDateEdit::keyPressEvent(event);
}

// Filled before the base handler runs, so the calendar and the sections start from today rather
// than from the empty minimum.
void LibraryDateEdit::mousePressEvent(QMouseEvent* event) {
    if (isEmpty())
        setDate(QDate::currentDate());
    QDateEdit::mousePressEvent(event);
}

// A step on an empty editor (arrow key or wheel) only fills in today; the next step moves from
// there.
void LibraryDateEdit::stepBy(int steps) {
    if (isEmpty()) {
        setDate(QDate::currentDate());
        return;
    }
    QDateEdit::stepBy(steps);
}

InvoiceLibraryDialog::InvoiceLibraryDialog(Database& data, Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      data_(data), prompter_(prompter) {
    setObjectName(u"invoiceLibraryDialog"_s);
    setWindowTitle(u"发票总库"_s);
    setFixedSize(734, 499);
    QFont windowFont(u"MS Sans Serif"_s);
    windowFont.setPointSize(8);
    setFont(windowFont);

    // Built in the order the keyboard's Tab goes through them.
    buildSearchRow();
    buildList();
    buildManagementRow();

    // Connected before anything is listed, so the first count's progress reaches the model.
    counter_ = new LibraryCounter(this);
    connect(counter_, &LibraryCounter::progress, this, &InvoiceLibraryDialog::countProgress);
    connect(counter_, &LibraryCounter::finished, this, &InvoiceLibraryDialog::countFinished);
    connect(counter_, &LibraryCounter::failed, this, &InvoiceLibraryDialog::countFailed);

    // Set so listedKind() has a table before the first showing; showFigures then shows empty
    // figures with the busy bar hidden.
    listedTable_ = kinds().front().table;
    showFigures({}, false);

    // Keys for the commands beyond Tab and Space (the README lists them).
    auto key = [this](QKeySequence keys, const char* name, std::function<void()> run) {
        // Each shortcut belongs to the dialog, so it works whichever child has focus, and is named
        // so it can be found by object name.
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setObjectName(QString::fromLatin1(name));
        connect(shortcut, &QShortcut::activated, this, std::move(run));
    };
    // F5 does what the refresh button does: the whole table of the listed kind.
    key(Qt::Key_F5, "refreshKey", [this] { listWholeTable(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_E), "exportKey", [this] { exportToChosenFile(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_P), "printKey", [this] { printToDefaultPrinter(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_F), "findNumberKey",
        [this] { findNumberBox->setFocus(Qt::ShortcutFocusReason); });
    key(QKeySequence(Qt::CTRL | Qt::Key_N), "findNameKey",
        [this] { findNameBox->setFocus(Qt::ShortcutFocusReason); });
    key(QKeySequence(Qt::CTRL | Qt::Key_D), "datesKey",
        [this] { fromDateBox->setFocus(Qt::ShortcutFocusReason); });
    key(QKeySequence(Qt::CTRL | Qt::Key_L), "listKey",
        [this] { listView->setFocus(Qt::ShortcutFocusReason); });

    // Suggests a file named after the listed kind; an empty result means the dialog was cancelled,
    // and exportToChosenFile then does nothing.
    chooseExportFile = [this] {
        return QFileDialog::getSaveFileName(this, u"导出发票库"_s, listedKind().name + u".xlsx"_s,
                                            u"Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)"_s);
    };
}

void InvoiceLibraryDialog::buildSearchRow() {
    auto* searchRow = new QGroupBox(this);
    searchRow->setObjectName(u"searchRow"_s);
    searchRow->setGeometry(0, 0, 729, 41);
    addLabel(searchRow, u"kindLabel"_s, u"发票种类  "_s, 8, 16);
    kindBox = new QComboBox(searchRow);
    kindBox->setObjectName(u"kindBox"_s);
    kindBox->setGeometry(64, 16, 129, 21);
    kindBox->setEditable(false);
    for (const Kind& kind : kinds()) // filled once: every showing only selects the first entry
        kindBox->addItem(kind.name);
    // Choosing a kind lists that kind's whole table; listFirstKind blocks this signal while it
    // resets the box.
    connect(kindBox, &QComboBox::currentIndexChanged, this, &InvoiceLibraryDialog::listKind);
    addLabel(searchRow, u"findNumberLabel"_s, u"发票号码   "_s, 200, 16);
    findNumberBox = new QLineEdit(searchRow);
    findNumberBox->setObjectName(u"findNumberBox"_s);
    findNumberBox->setGeometry(264, 16, 121, 21);
    findNumberBox->setPlaceholderText(u" 发票号码进行查询"_s);
    findNumberBox->setStyleSheet(FocusColour);
    // Text committed by an input method arrives as an input method event, not a key press, so
    // without this it would get past the digit check in eventFilter.
    findNumberBox->setAttribute(Qt::WA_InputMethodEnabled, false); // digits only
    // eventFilter takes Enter in both boxes as the search command and filters the number box's
    // keys.
    findNumberBox->installEventFilter(this);
    nameContainsBox = new QCheckBox(u"模糊查询"_s, searchRow);
    nameContainsBox->setObjectName(u"nameContainsBox"_s);
    nameContainsBox->setGeometry(392, 16, 73, 17);
    // Checked by default, so a name search starts as a search for names that contain the text.
    nameContainsBox->setChecked(true);
    nameContainsBox->setToolTip(u"勾选：单位名称包含所输入的文字；不勾选：单位名称与所输入的文字完全相同"_s);
    addLabel(searchRow, u"findNameLabel"_s, u"单位名称  "_s, 472, 16);
    findNameBox = new QLineEdit(searchRow);
    findNameBox->setObjectName(u"findNameBox"_s);
    findNameBox->setGeometry(528, 16, 185, 21);
    findNameBox->setPlaceholderText(u"以单位名称进行查询"_s);
    findNameBox->setStyleSheet(FocusColour);
    findNameBox->installEventFilter(this);
}

void InvoiceLibraryDialog::buildList() {
    // The model and view belong to the dialog; the grid stays read-only until switchEditing turns
    // editing on.
    model_ = new LibraryModel(this);
    listView = new QTableView(this);
    listView->setObjectName(u"listView"_s);
    listView->setGeometry(0, 40, 729, 361);
    listView->setModel(model_);
    listView->setAlternatingRowColors(true);
    listView->setSelectionBehavior(QAbstractItemView::SelectItems);
    listView->setSelectionMode(QAbstractItemView::SingleSelection);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->verticalHeader()->setFixedWidth(20);
    listView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    listView->verticalHeader()->setDefaultSectionSize(22);
    listView->horizontalHeader()->setFixedHeight(22);
    listView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    listView->horizontalHeader()->setSectionsClickable(true);
    listView->setWordWrap(false);
    // resizeColumnsToContents looks at no more than one page of rows, the rows the first page has
    // read.
    listView->horizontalHeader()->setResizeContentsPrecision(LibraryModel::PageSize);
    // Model rows are 0-based and rememberClickedRow takes grid rows, where 1 is the first data
    // row: clicking model row 4 remembers row 5.
    connect(listView, &QTableView::clicked, this,
            [this](const QModelIndex& index) { rememberClickedRow(index.row() + 1); });
    // Enter on the current row is the keyboard's click.
    connect(listView, &QTableView::activated, this,
            [this](const QModelIndex& index) { rememberClickedRow(index.row() + 1); });
    // A click on a column heading is grid row 0, which forgets the clicked row.
    connect(listView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int) { rememberClickedRow(0); });
    connect(listView->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { rememberClickedRow(section + 1); }); // the indicator column
    connect(model_, &LibraryModel::editRefused, this,
            [this](const QString& message) { prompter_.warn(message); });
    connect(model_, &LibraryModel::fetchFailed, this,
            [this](const QString& message) { prompter_.warn(u"读取发票库失败："_s + message); });
    // An edit that took a row out of the search while keeping it listed may change the count, so a
    // count under way starts over.
    connect(model_, &LibraryModel::searchWidened, this, &InvoiceLibraryDialog::countAgain);
    // Stored rows that changed under the list make the same search run again, keeping to the
    // clicked row.
    connect(model_, &LibraryModel::rowsChanged, this, &InvoiceLibraryDialog::listAgain);
    // The kind and the search are passed as functions, so batch printing reads the ones listed
    // when it runs, not the ones at construction.
    batchPrint_ = new LibraryBatchPrint(
        listView, data_, prompter_, [this]() -> const Kind& { return listedKind(); },
        [this] { return model_->search(); });
}

void InvoiceLibraryDialog::buildManagementRow() {
    auto* management = new QGroupBox(u"发票库管理"_s, this);
    management->setObjectName(u"managementRow"_s);
    management->setGeometry(0, 400, 729, 97);
    addLabel(management, u"datesLabel"_s, u"查询日期"_s, 24, 24);
    fromDateBox = new LibraryDateEdit(management);
    fromDateBox->setObjectName(u"fromDateBox"_s);
    fromDateBox->setGeometry(80, 24, 89, 21);
    addLabel(management, u"toDateLabel"_s, u"------至-------"_s, 176, 24);
    toDateBox = new LibraryDateEdit(management);
    toDateBox->setObjectName(u"toDateBox"_s);
    toDateBox->setGeometry(232, 24, 121, 21);
    addLabel(management, u"totalLabel"_s, u"总共金额"_s, 24, 56);
    totalBox = new QLineEdit(management);
    totalBox->setObjectName(u"totalBox"_s);
    totalBox->setGeometry(80, 56, 89, 21);
    totalBox->setReadOnly(true);
    addLabel(management, u"countLabel"_s, u"发票份数"_s, 176, 56);
    countBox = new QLineEdit(management);
    countBox->setObjectName(u"countBox"_s);
    countBox->setGeometry(232, 56, 121, 21);
    countBox->setReadOnly(true);
    connect(addButton(management, u"findDatesButton"_s, u"查  询"_s, 371, 17), &QPushButton::clicked, this,
            &InvoiceLibraryDialog::findByDates);
    connect(addButton(management, u"refreshButton"_s, u"刷  新"_s, 465, 17), &QPushButton::clicked, this,
            &InvoiceLibraryDialog::listWholeTable);
    connect(addButton(management, u"printButton"_s, u"打  印"_s, 556, 17), &QPushButton::clicked, this,
            &InvoiceLibraryDialog::printToDefaultPrinter);
    connect(addButton(management, u"closeButton"_s, u"关  闭"_s, 646, 17), &QPushButton::clicked, this,
            &InvoiceLibraryDialog::close);
    editButton = addButton(management, u"editButton"_s, EditCaption, 371, 52);
    connect(editButton, &QPushButton::clicked, this, &InvoiceLibraryDialog::switchEditing);
    connect(addButton(management, u"voidButton"_s, u"作  废"_s, 465, 52), &QPushButton::clicked, this,
            &InvoiceLibraryDialog::voidClickedInvoice);
    connect(addButton(management, u"voidedInvoicesButton"_s, u"查看废票"_s, 556, 52), &QPushButton::clicked,
            this, &InvoiceLibraryDialog::showVoidedInvoices);
    // A button of the window as operators know it, with nothing behind it: the program's about window is
    // the main window's.
    addButton(management, u"aboutButton"_s, u"关  于"_s, 647, 52);
    // Below the button rows, in the little room the window has.
    auto* exportButton = new QPushButton(u"导  出"_s, management);
    exportButton->setObjectName(u"exportButton"_s);
    exportButton->setGeometry(371, 79, 75, 16);
    exportButton->setAutoDefault(false);
    exportButton->setToolTip(u"把当前列表导出为 Excel (.xlsx) 或 CSV 文件"_s);
    connect(exportButton, &QPushButton::clicked, this, &InvoiceLibraryDialog::exportToChosenFile);
    countingBar = new QProgressBar(management);
    countingBar->setObjectName(u"countingBar"_s);
    countingBar->setGeometry(465, 83, 257, 10);
    countingBar->setRange(0, 0); // busy: the number of rows is known only at the end
    countingBar->setTextVisible(false);
    countingBar->setToolTip(u"正在统计发票份数和总共金额"_s);
    // Hidden until showFigures is called with counting true.
    countingBar->hide();
}

InvoiceLibraryDialog::~InvoiceLibraryDialog() {
    // Stops any count under way before the dialog and the counter it owns are destroyed.
    counter_->stop();
}

bool InvoiceLibraryDialog::isCounting() const {
    return counter_->isBusy();
}

// Falls back to the first kind when listedTable_ names no kind's table, so a Kind is always
// returned.
const Kind& InvoiceLibraryDialog::listedKind() const {
    const Kind* kind = kindByTable(listedTable_);
    return kind ? *kind : kinds().front();
}

// Only a show made by the program (show or exec) starts over at the first kind's whole table; a
// show from the window system, such as restoring from minimized, keeps the list as it was.
void InvoiceLibraryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        listFirstKind();
}

// Likewise, only a hide made by the program stops the count; minimizing lets it go on.
void InvoiceLibraryDialog::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        counter_->stop();
    QDialog::hideEvent(event);
}

void InvoiceLibraryDialog::listFirstKind() {
    {
        // The blocker ends with this scope, before list(). Without it, changing the index would
        // run listKind, and the table would be listed twice.
        const QSignalBlocker quiet(kindBox);
        kindBox->setCurrentIndex(0);
    }
    listedTable_ = kinds().front().table;
    list(LibrarySearch::all());
}

void InvoiceLibraryDialog::listKind(int index) {
    // The combo box reports -1 when it has no current item.
    if (index < 0 || static_cast<size_t>(index) >= kinds().size())
        return;
    listedTable_ = kinds()[static_cast<size_t>(index)].table;
    list(LibrarySearch::all());
}

bool InvoiceLibraryDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the two search boxes are handled here; returning true swallows a key.
    if (event->type() != QEvent::KeyPress || (watched != findNumberBox && watched != findNameBox))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == findNumberBox) {
        // The number box takes digits, backspace, tab, Enter, Ctrl+V and Ctrl+X; keys without text (arrows,
        // Delete, Home...) move and delete as usual.
        const QString text = key->text();
        // Enter is tested first because its text is a single character. Keys with more than one
        // character of text, or none, pass through unchecked. With a single character, "7" passes
        // and "a" is swallowed.
        if (!enter && text.size() == 1) {
            const char16_t c = text.front().unicode();
            const bool allowed = (c >= u'0' && c <= u'9') || c == 8 || c == 9 || c == 22 || c == 24;
            if (!allowed)
                return true;
        }
        if (enter) {
            findByNumber();
            return true;
        }
    } else if (enter) {
        // In the name box only Enter is taken; every other key types as usual.
        findByName();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void InvoiceLibraryDialog::findByNumber() {
    list(LibrarySearch::number(findNumberBox->text()));
}

void InvoiceLibraryDialog::findByName() {
    list(LibrarySearch::name(findNameBox->text(), nameContainsBox->isChecked()));
}

// An empty editor gives an invalid date, which leaves that end of the range open.
void InvoiceLibraryDialog::findByDates() {
    list(LibrarySearch::dates(fromDateBox->value(), toDateBox->value()));
}

void InvoiceLibraryDialog::listWholeTable() {
    list(LibrarySearch::all());
}

void InvoiceLibraryDialog::list(const LibrarySearch& search) {
    // The count is stopped first, so progress from the previous search cannot add rows to the new
    // listing; the clicked row is forgotten, so a void acts only on a row clicked in the new list.
    counter_->stop();
    forgetSelection();
    QString error;
    if (!openListing(search, error))
        fallBackToWholeTable(search, error);
}

void InvoiceLibraryDialog::fallBackToWholeTable(const LibrarySearch& failed, const QString& error) {
    // A search the database refused (its listing or its count) gives the full listing in its place, once; a
    // failing full listing is not repeated.
    if (failed.isAll()) {
        // When the whole-table listing itself failed, there is nothing further to fall back to.
        listingFailed(error);
        return;
    }
    counter_->stop();
    forgetSelection();
    QString wholeTableError;
    if (!openListing(LibrarySearch::all(), wholeTableError))
        listingFailed(wholeTableError);
}

bool InvoiceLibraryDialog::openListing(const LibrarySearch& search, QString& error) {
    try {
        model_->open(data_, listedKind(), search);
    } catch (const DbError& e) {
        error = e.message();
        // The model is cleared, so no rows of the earlier listing stay shown under a failed query.
        model_->clear();
        return false;
    }
    // Widths from the first page's rows: the rest are not read for it.
    listView->resizeColumnsToContents();
    // The boxes show empty figures and the busy bar shows until the count reports.
    showFigures({}, true);
    startCount(search);
    return true;
}

void InvoiceLibraryDialog::startCount(const LibrarySearch& search) {
    // The counting thread opens a connection of its own to the very database the window's connection uses;
    // without one to copy, the window counts on its own.
    if (!data_.isOpen()) {
        counter_->stop();
        countHere();
        return;
    }
    // The counter is given the connection's spec to open its own connection, and the page size, so
    // its figures line up with the model's pages.
    counter_->start(data_.connectionSpec(), listedKind(), search, LibraryModel::PageSize);
}

void InvoiceLibraryDialog::countHere() {
    // Counting on the window's own connection (no second connection to be had): the window waits for it.
    try {
        // Runs synchronously on the model's current search. An error goes to countFailed with
        // noConnection false, so it falls back to the whole table rather than coming back here.
        countFinished(Library::countFigures(data_, listedKind(), model_->search(), LibraryModel::PageSize));
    } catch (const DbError& e) {
        countFailed(e.message(), false);
    }
}

// Each partial count adds the rows known so far and tries again to locate the clicked row, which
// may have been beyond the rows counted before.
void InvoiceLibraryDialog::countProgress(const LibraryFigures& soFar) {
    model_->addRows(soFar);
    showFigures(soFar, true);
    followSelection();
}

void InvoiceLibraryDialog::countFinished(const LibraryFigures& figures) {
    model_->addRows(figures);
    showFigures(figures, false);
    followSelection();
}

void InvoiceLibraryDialog::countAgain() {
    // An edit kept a row in the list that the search no longer finds. A count under way may have passed it
    // by, and the pages it marks out would then leave a row out: count the list as it now stands.
    if (counter_->isBusy())
        startCount(model_->search());
}

void InvoiceLibraryDialog::listAgain() {
    // The stored rows changed under the list: list the same rows again, and keep to the clicked one.
    const qint64 id = selectedId_;
    // list() forgets the clicked row, so its ID is saved before the call and restored after it,
    // and followSelection then finds the row's new position.
    list(model_->search());
    selectedId_ = id;
    followSelection();
}

void InvoiceLibraryDialog::forgetSelection() {
    selectedRow_ = 0;
    selectedId_ = -1;
}

void InvoiceLibraryDialog::followSelection() {
    if (selectedId_ < 0) {
        selectedRow_ = 0;
        return;
    }
    // Quick path: the remembered grid row still holds the remembered ID.
    if (selectedRow_ > 0 && model_->rowId(selectedRow_ - 1) == selectedId_)
        return;
    const int row = model_->rowOfId(selectedId_);
    if (row < 0) {
        // Not among the rows known so far; a count under way may still reach it.
        selectedRow_ = 0;
        // The ID is dropped only when no count is running that could still bring its row in.
        if (!counter_->isBusy())
            selectedId_ = -1;
        return;
    }
    // rowOfId is 0-based; the grid row is one more.
    selectedRow_ = row + 1;
    // Keeps the current column; the current index's column is -1 when nothing is current, hence
    // the clamp to 0.
    const int column = qMax(0, listView->currentIndex().column());
    listView->setCurrentIndex(model_->index(row, column));
}

void InvoiceLibraryDialog::countFailed(const QString& message, bool noConnection) {
    // When the counter could not get a connection of its own, the window counts on its own
    // connection; any other failure is treated like a refused query.
    if (noConnection)
        countHere();
    else
        fallBackToWholeTable(model_->search(), message);
}

// Leaves the window empty: no rows, no clicked row, empty figures, no busy bar.
void InvoiceLibraryDialog::listingFailed(const QString& message) {
    counter_->stop();
    model_->clear();
    forgetSelection();
    showFigures({}, false);
    prompter_.warn(u"发票库查询失败，列表为空。"_s, message);
}

void InvoiceLibraryDialog::showFigures(const LibraryFigures& figures, bool counting) {
    countBox->setText(Library::countText(figures));
    totalBox->setText(Library::totalText(figures));
    countingBar->setVisible(counting);
    // The tooltip tracks how many rows the count has read so far.
    countingBar->setToolTip(u"正在统计：已读 %1 行"_s.arg(figures.rows));
}

void InvoiceLibraryDialog::rememberClickedRow(int row) {
    forgetSelection();
    // A row is remembered only when the first column is the ID column (in any letter case) and the
    // row lies within the rows loaded; otherwise the clicked row stays forgotten. A negative ID
    // from rowId counts as none.
    if (model_->isOpen() && model_->fieldName(0).compare(u"ID"_s, Qt::CaseInsensitive) == 0 && row > 0 &&
        row <= model_->rowCount()) {
        selectedId_ = model_->rowId(row - 1);
        if (selectedId_ >= 0)
            selectedRow_ = row;
    }
}

void InvoiceLibraryDialog::voidClickedInvoice() {
    // The void acts on the row clicked, wherever it now stands in the list, and on nothing else.
    followSelection();
    // The clicked row lies beyond the rows counted so far: the count is finished here, and
    // countFinished calls followSelection again, which places the row.
    if (selectedRow_ <= 0 && selectedId_ >= 0 && counter_->isBusy()) {
        counter_->stop(); // the row is further down than counted yet: count the rest here
        countHere();
    }
    // Still no row to act on, whether none was clicked or it is no longer in the list.
    if (selectedRow_ <= 0 || !model_->isOpen() || selectedRow_ > model_->rowCount()) {
        prompter_.warn(u"没有选中要删除的数据！"_s);
        return;
    }
    // The second column's text is taken as the invoice number, both to ask for the reason and to
    // void the invoice.
    const QString number = model_->text(selectedRow_ - 1, 1);
    const std::optional<QString> reason = VoidReasonDialog::ask(number, this);
    // A cancelled reason dialog voids nothing.
    if (!reason)
        return;
    counter_->stop(); // the count's reading connection must not hold the table while it changes
    const VoidArchive::VoidResult result = VoidArchive::voidInvoice(data_, listedKind(), number, *reason);
    QString cause = result.error;
    // A number no longer stored gets a message naming it in place of the archive's own error.
    if (result.outcome == VoidArchive::VoidResult::Outcome::NotStored)
        cause = u"发票“%1”已不在发票库中"_s.arg(number);
    // The whole table is listed again whatever the outcome; this also forgets the clicked row, so
    // the next void needs a new click.
    list(LibrarySearch::all());
    if (result.outcome == VoidArchive::VoidResult::Outcome::Voided)
        prompter_.warn(u"作废成功！    "_s);
    else
        prompter_.warn(u"作废失败！    "_s, cause);
}

void InvoiceLibraryDialog::showVoidedInvoices() {
    // The voided-invoices window is made once and reused on each later opening.
    if (!voidedWindow_) {
        voidedWindow_ = new VoidedInvoicesDialog(data_, prompter_, this);
        connect(voidedWindow_, &VoidedInvoicesDialog::showRequested, this, [this](const Invoice& invoice) {
            emit voidedInvoiceChosen(invoice);
            // The voided invoice is handed on and this dialog closes.
            accept(); // the main window's form shows it
        });
    }
    // Each opening shows the voided invoices of the kind now listed.
    voidedWindow_->listKind(listedKind());
    voidedWindow_->exec();
}

void InvoiceLibraryDialog::switchEditing() {
    // The button's caption is the editing state: with the edit caption showing, the list is
    // read-only.
    if (editButton->text() == EditCaption) {
        model_->setEditable(true);
        listView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        editButton->setText(ReadOnlyCaption);
    } else {
        model_->setEditable(false);
        listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        editButton->setText(EditCaption);
    }
}

int InvoiceLibraryDialog::printList(QPagedPaintDevice& device) {
    // printList prints every row of the list, so the list must first know all of them.
    if (counter_->isBusy()) {
        // Every row is printed: finish the count here so the list knows them all.
        counter_->stop();
        countHere();
    }
    // Headers come from the model's field names; each row's texts are read from the model as the
    // printer asks for them, and today's date goes on the pages.
    QStringList headers;
    for (int c = 0; c < model_->columnCount(); ++c)
        headers << model_->fieldName(c);
    const int rows = model_->rowCount();
    return LibraryPrint::print(
        device, headers, rows,
        [this, &headers](qint64 row) {
            QStringList texts;
            for (int c = 0; c < headers.size(); ++c)
                texts << model_->text(static_cast<int>(row), c);
            return texts;
        },
        QDate::currentDate());
}

void InvoiceLibraryDialog::printToDefaultPrinter() {
    // The default printer is used, else the first installed one; with none installed the operator
    // is told to install one.
    QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (printers.isEmpty()) {
            prompter_.warn(u"请首先安装打印机"_s);
            return;
        }
        target = printers.first();
    }
    // Prints at high resolution in landscape, under a wait cursor that is restored once printList
    // returns.
    QPrinter printer(target, QPrinter::HighResolution);
    printer.setDocName(u"发票总库"_s);
    printer.setPageOrientation(QPageLayout::Landscape);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int pages = printList(printer);
    QApplication::restoreOverrideCursor();
    // Zero pages is treated as the printer failing.
    if (pages == 0)
        prompter_.warn(u"打印失败：无法使用打印机“%1”"_s.arg(target.printerName()));
}

void InvoiceLibraryDialog::exportToChosenFile() {
    const QString path = chooseExportFile();
    if (!path.isEmpty())
        exportList(path);
}

bool InvoiceLibraryDialog::exportList(const QString& path) {
    // The rows to come are known once the count has finished; until then the bar only shows it is busy.
    const qint64 expected = counter_->isBusy() ? 0 : model_->rowCount();
    // While a count runs, the row total is not known: expected is 0, which gives a 0-to-0 busy
    // range. Otherwise the range is the row count, held to INT_MAX because the dialog takes an
    // int.
    QProgressDialog progress(u"正在导出发票库……"_s, u"取消"_s, 0, int(std::min<qint64>(expected, INT_MAX)),
                             this);
    progress.setObjectName(u"exportProgress"_s);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    // Neither resets nor closes by itself on reaching the maximum; it is closed explicitly after
    // the export.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // Shown at once: while it is up, the list takes no clicks (another export, another kind) meanwhile.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    LibraryFigures figures;
    QString error;
    bool written = false;
    try {
        // The callback updates the bar, or the label while the total is not known, and processes
        // events so the window repaints and the Cancel click is seen. Returning false asks the
        // export to stop.
        written = Library::exportList(
            path, data_, listedKind(), model_->search(), figures, error, [&progress, expected](qint64 rows) {
                if (expected > 0)
                    progress.setValue(int(std::min(rows, expected)));
                else
                    progress.setLabelText(u"正在导出发票库：已写 %1 行"_s.arg(rows));
                QApplication::processEvents();
                return !progress.wasCanceled();
            });
    } catch (const DbError& e) {
        // A database error leaves written false, and the message is shown with the failure.
        error = e.message();
    }
    progress.close();
    // A cancel is reported apart from a failure; success reports the invoice count and the number
    // of rows written.
    if (figures.cancelled)
        prompter_.warn(u"导出已取消，没有写入文件。"_s);
    else if (!written)
        prompter_.warn(u"导出失败！"_s, error);
    else
        prompter_.inform(
            u"导出完毕：%1 份发票，%2 行。"_s.arg(Library::countText(figures)).arg(figures.rows));
    return written;
}
