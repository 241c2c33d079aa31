#include "library/InvoiceLibraryDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

#include "common/AppState.h"
#include "common/Prompter.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "invoice/ValueTypes.h"
#include "library/LibraryCounter.h"
#include "library/LibraryModel.h"
#include "library/LibraryPrint.h"

using namespace Qt::StringLiterals;

namespace {
const QString EditCaption = u"修  改"_s;
const QString ReadOnlyCaption = u"只  读"_s;
const QDate EmptyDate(1899, 12, 30);
} // namespace

LibraryDateEdit::LibraryDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(ValueTypes::ShortDateFormat);
    setCalendarPopup(true);
    setMinimumDate(EmptyDate);
    setSpecialValueText(u" "_s);
    setDate(EmptyDate);
}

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

void LibraryDateEdit::mousePressEvent(QMouseEvent* event) {
    if (isEmpty())
        setDate(QDate::currentDate());
    QDateEdit::mousePressEvent(event);
}

void LibraryDateEdit::stepBy(int steps) {
    if (isEmpty()) {
        setDate(QDate::currentDate());
        return;
    }
    QDateEdit::stepBy(steps);
}

InvoiceLibraryDialog::InvoiceLibraryDialog(AppState& state, Database& data, Prompter& prompter,
                                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      state_(state), data_(data), prompter_(prompter) {
    setObjectName(u"GenLibrary"_s);
    setWindowTitle(u"发票总库"_s);
    setFixedSize(734, 499);
    QFont windowFont(u"MS Sans Serif"_s);
    windowFont.setPointSize(8);
    setFont(windowFont);

    auto label = [](QWidget* parent, const QString& name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    auto button = [this](QWidget* parent, const QString& name, const QString& text, int x, int y,
                         void (InvoiceLibraryDialog::*handler)()) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(name);
        b->setGeometry(x, y, 75, 25);
        b->setAutoDefault(false);
        if (handler)
            connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    const QString focusColour = u"QLineEdit:focus { background-color: #FCDAA0; }"_s;

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    GroupBox1->setGeometry(0, 0, 729, 41);
    Label1 = label(GroupBox1, u"Label1"_s, u"发票种类  "_s, 8, 16);
    AdvComboBox1 = new QComboBox(GroupBox1);
    AdvComboBox1->setObjectName(u"AdvComboBox1"_s);
    AdvComboBox1->setGeometry(64, 16, 129, 21);
    AdvComboBox1->setEditable(false);
    for (const Kind& kind : kinds()) // filled once: every showing only selects the first entry
        AdvComboBox1->addItem(kind.name);
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, &InvoiceLibraryDialog::AdvComboBox1Change);
    Label2 = label(GroupBox1, u"Label2"_s, u"发票号码   "_s, 200, 16);
    AdvEdit1 = new QLineEdit(GroupBox1);
    AdvEdit1->setObjectName(u"AdvEdit1"_s);
    AdvEdit1->setGeometry(264, 16, 121, 21);
    AdvEdit1->setPlaceholderText(u" 发票号码进行查询"_s);
    AdvEdit1->setStyleSheet(focusColour);
    AdvEdit1->setAttribute(Qt::WA_InputMethodEnabled, false); // digits only
    AdvEdit1->installEventFilter(this);
    CheckBox1 = new QCheckBox(u"模糊查询"_s, GroupBox1);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    CheckBox1->setGeometry(392, 16, 73, 17);
    CheckBox1->setChecked(true);
    CheckBox1->setToolTip(u"勾选：单位名称包含所输入的文字；不勾选：单位名称与所输入的文字完全相同"_s);
    Label3 = label(GroupBox1, u"Label3"_s, u"单位名称  "_s, 472, 16);
    AdvEdit2 = new QLineEdit(GroupBox1);
    AdvEdit2->setObjectName(u"AdvEdit2"_s);
    AdvEdit2->setGeometry(528, 16, 185, 21);
    AdvEdit2->setPlaceholderText(u"以单位名称进行查询"_s);
    AdvEdit2->setStyleSheet(focusColour);
    AdvEdit2->installEventFilter(this);

    model_ = new LibraryModel(this);
    DBAdvGrid1 = new QTableView(this);
    DBAdvGrid1->setObjectName(u"DBAdvGrid1"_s);
    DBAdvGrid1->setGeometry(0, 40, 729, 361);
    DBAdvGrid1->setModel(model_);
    DBAdvGrid1->setAlternatingRowColors(true);
    DBAdvGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBAdvGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBAdvGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvGrid1->verticalHeader()->setFixedWidth(20);
    DBAdvGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBAdvGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBAdvGrid1->horizontalHeader()->setFixedHeight(22);
    DBAdvGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBAdvGrid1->horizontalHeader()->setSectionsClickable(true);
    DBAdvGrid1->setWordWrap(false);
    DBAdvGrid1->horizontalHeader()->setResizeContentsPrecision(LibraryModel::PageSize);
    connect(DBAdvGrid1, &QTableView::clicked, this,
            [this](const QModelIndex& index) { DBAdvGrid1ClickCell(index.row() + 1, index.column() + 1); });
    connect(DBAdvGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { DBAdvGrid1ClickCell(0, section + 1); });
    connect(DBAdvGrid1->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { DBAdvGrid1ClickCell(section + 1, 0); }); // the indicator column
    connect(model_, &LibraryModel::editRefused, this,
            [this](const QString& message) { prompter_.warn(message); });
    connect(model_, &LibraryModel::fetchFailed, this,
            [this](const QString& message) { prompter_.warn(u"读取发票库失败："_s + message); });
    connect(model_, &LibraryModel::searchWidened, this, &InvoiceLibraryDialog::countAgain);
    connect(model_, &LibraryModel::rowsChanged, this, &InvoiceLibraryDialog::listAgain);

    GroupBox2 = new QGroupBox(u"发票库管理"_s, this);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    GroupBox2->setGeometry(0, 400, 729, 97);
    Label4 = label(GroupBox2, u"Label4"_s, u"查询日期"_s, 24, 24);
    cxDateEdit1 = new LibraryDateEdit(GroupBox2);
    cxDateEdit1->setObjectName(u"cxDateEdit1"_s);
    cxDateEdit1->setGeometry(80, 24, 89, 21);
    Label5 = label(GroupBox2, u"Label5"_s, u"------至-------"_s, 176, 24);
    cxDateEdit2 = new LibraryDateEdit(GroupBox2);
    cxDateEdit2->setObjectName(u"cxDateEdit2"_s);
    cxDateEdit2->setGeometry(232, 24, 121, 21);
    Label6 = label(GroupBox2, u"Label6"_s, u"总共金额"_s, 24, 56);
    cxTextEdit1 = new QLineEdit(GroupBox2);
    cxTextEdit1->setObjectName(u"cxTextEdit1"_s);
    cxTextEdit1->setGeometry(80, 56, 89, 21);
    cxTextEdit1->setReadOnly(true);
    Label7 = label(GroupBox2, u"Label7"_s, u"发票份数"_s, 176, 56);
    cxTextEdit2 = new QLineEdit(GroupBox2);
    cxTextEdit2->setObjectName(u"cxTextEdit2"_s);
    cxTextEdit2->setGeometry(232, 56, 121, 21);
    cxTextEdit2->setReadOnly(true);
    cxButton19 =
        button(GroupBox2, u"cxButton19"_s, u"查  询"_s, 371, 17, &InvoiceLibraryDialog::cxButton19Click);
    cxButton7 =
        button(GroupBox2, u"cxButton7"_s, u"刷  新"_s, 465, 17, &InvoiceLibraryDialog::cxButton7Click);
    cxButton3 =
        button(GroupBox2, u"cxButton3"_s, u"打  印"_s, 556, 17, &InvoiceLibraryDialog::cxButton3Click);
    cxButton21 =
        button(GroupBox2, u"cxButton21"_s, u"关  闭"_s, 646, 17, &InvoiceLibraryDialog::cxButton21Click);
    cxButton2 =
        button(GroupBox2, u"cxButton2"_s, EditCaption, 371, 52, &InvoiceLibraryDialog::cxButton2Click);
    cxButton9 =
        button(GroupBox2, u"cxButton9"_s, u"作  废"_s, 465, 52, &InvoiceLibraryDialog::cxButton9Click);
    cxButton4 = button(GroupBox2, u"cxButton4"_s, u"查看废票"_s, 556, 52, nullptr);
    cxButton4->setEnabled(false);
    cxButton6 = button(GroupBox2, u"cxButton6"_s, u"关  于"_s, 647, 52, nullptr);
    ProgressBar1 = new QProgressBar(GroupBox2);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setGeometry(371, 81, 351, 10);
    ProgressBar1->setRange(0, 0); // busy: the number of rows is known only at the end
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setToolTip(u"正在统计发票份数和总共金额"_s);
    ProgressBar1->hide();

    counter_ = new LibraryCounter(this);
    connect(counter_, &LibraryCounter::progress, this, &InvoiceLibraryDialog::countProgress);
    connect(counter_, &LibraryCounter::finished, this, &InvoiceLibraryDialog::countFinished);
    connect(counter_, &LibraryCounter::failed, this, &InvoiceLibraryDialog::countFailed);

    LibraryTable = kinds().front().table;
    showFigures({}, false);
}

InvoiceLibraryDialog::~InvoiceLibraryDialog() {
    counter_->stop();
}

bool InvoiceLibraryDialog::isCounting() const {
    return counter_->isBusy();
}

const Kind& InvoiceLibraryDialog::libraryKind() const {
    const Kind* kind = kindByTable(LibraryTable);
    return kind ? *kind : kinds().front();
}

void InvoiceLibraryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void InvoiceLibraryDialog::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        counter_->stop();
    QDialog::hideEvent(event);
}

void InvoiceLibraryDialog::FormShow() {
    {
        const QSignalBlocker quiet(AdvComboBox1);
        AdvComboBox1->setCurrentIndex(0);
    }
    LibraryTable = kinds().front().table;
    RunLibraryQuery(LibrarySearch::all());
}

void InvoiceLibraryDialog::AdvComboBox1Change(int index) {
    if (index < 0 || static_cast<size_t>(index) >= kinds().size())
        return;
    LibraryTable = kinds()[static_cast<size_t>(index)].table;
    RunLibraryQuery(LibrarySearch::all());
}

bool InvoiceLibraryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != AdvEdit1 && watched != AdvEdit2))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == AdvEdit1) {
        // The number box takes digits, backspace, tab, Enter, Ctrl+V and Ctrl+X; keys without text (arrows,
        // Delete, Home...) move and delete as usual.
        const QString text = key->text();
        if (!enter && text.size() == 1) {
            const char16_t c = text.front().unicode();
            const bool allowed = (c >= u'0' && c <= u'9') || c == 8 || c == 9 || c == 22 || c == 24;
            if (!allowed)
                return true;
        }
        if (enter) {
            AdvEdit1Enter();
            return true;
        }
    } else if (enter) {
        AdvEdit2Enter();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void InvoiceLibraryDialog::AdvEdit1Enter() {
    RunLibraryQuery(LibrarySearch::number(AdvEdit1->text()));
}

void InvoiceLibraryDialog::AdvEdit2Enter() {
    RunLibraryQuery(LibrarySearch::name(AdvEdit2->text(), CheckBox1->isChecked()));
}

void InvoiceLibraryDialog::cxButton19Click() {
    RunLibraryQuery(LibrarySearch::dates(cxDateEdit1->value(), cxDateEdit2->value()));
}

void InvoiceLibraryDialog::cxButton7Click() {
    RunLibraryQuery(LibrarySearch::all());
}

void InvoiceLibraryDialog::cxButton21Click() {
    close();
}

void InvoiceLibraryDialog::RunLibraryQuery(const LibrarySearch& search) {
    counter_->stop();
    forgetSelection();
    QString error;
    if (openListing(search, error))
        return;
    // Once: the full listing in place of a failed search; a failing full listing is not repeated.
    if (!search.isAll() && openListing(LibrarySearch::all(), error))
        return;
    listingFailed(error);
}

bool InvoiceLibraryDialog::openListing(const LibrarySearch& search, QString& error) {
    try {
        model_->open(data_, libraryKind(), search);
    } catch (const DbError& e) {
        error = e.message();
        model_->clear();
        return false;
    }
    // Widths from the first page's rows: the rest are not read for it.
    DBAdvGrid1->resizeColumnsToContents();
    figures_ = {};
    showFigures(figures_, true);
    const QString connection = countingConnection();
    if (!connection.isEmpty())
        counter_->start(connection, state_.appDir, libraryKind(), search, LibraryModel::PageSize);
    else
        countHere();
    return true;
}

QString InvoiceLibraryDialog::countingConnection() {
    // The counting thread opens a connection of its own to the very database the window's connection uses.
    if (!data_.isOpen())
        return {};
    if (data_.isSQLite())
        return ConnectionSpec{ConnectionSpec::Provider::SQLite, data_.sqliteFile(), 0, {}, {}, {}}.toString();
    const QSqlDatabase& con = data_.connection();
    return ConnectionSpec{ConnectionSpec::Provider::PostgreSQL,
                          con.hostName(),
                          qMax(0, con.port()),
                          con.databaseName(),
                          con.userName(),
                          con.password()}
        .toString();
}

void InvoiceLibraryDialog::countHere() {
    // Counting on the window's own connection (no second connection to be had): the window waits for it.
    try {
        countFinished(Library::countFigures(data_, libraryKind(), model_->search(), LibraryModel::PageSize));
    } catch (const DbError& e) {
        countFailed(e.message(), false);
    }
}

void InvoiceLibraryDialog::countProgress(const LibraryFigures& soFar) {
    model_->addRows(soFar);
    showFigures(soFar, true);
    followSelection();
}

void InvoiceLibraryDialog::countFinished(const LibraryFigures& figures) {
    model_->addRows(figures);
    figures_ = figures;
    showFigures(figures_, false);
    followSelection();
}

void InvoiceLibraryDialog::countAgain() {
    // An edit kept a row in the list that the search no longer finds. A count under way may have passed it
    // by, and the pages it marks out would then leave a row out: count the list as it now stands.
    if (!counter_->isBusy())
        return;
    const QString connection = countingConnection();
    if (connection.isEmpty()) {
        counter_->stop();
        countHere();
        return;
    }
    counter_->start(connection, state_.appDir, libraryKind(), model_->search(), LibraryModel::PageSize);
}

void InvoiceLibraryDialog::listAgain() {
    // The stored rows changed under the list: list the same rows again, and keep to the clicked one.
    const qint64 id = selectedId_;
    RunLibraryQuery(model_->search());
    selectedId_ = id;
    followSelection();
}

void InvoiceLibraryDialog::forgetSelection() {
    SelectedRow = 0;
    selectedId_ = -1;
}

void InvoiceLibraryDialog::followSelection() {
    if (selectedId_ < 0) {
        SelectedRow = 0;
        return;
    }
    if (SelectedRow > 0 && model_->rowId(SelectedRow - 1) == selectedId_)
        return;
    const int row = model_->rowOfId(selectedId_);
    if (row < 0) {
        // Not among the rows known so far; a count under way may still reach it.
        SelectedRow = 0;
        if (!counter_->isBusy())
            selectedId_ = -1;
        return;
    }
    SelectedRow = row + 1;
    const int column = qMax(0, DBAdvGrid1->currentIndex().column());
    DBAdvGrid1->setCurrentIndex(model_->index(row, column));
}

void InvoiceLibraryDialog::countFailed(const QString& message, bool noConnection) {
    if (noConnection) {
        countHere();
        return;
    }
    if (!model_->search().isAll()) {
        const LibrarySearch all = LibrarySearch::all();
        counter_->stop();
        forgetSelection();
        QString error;
        if (openListing(all, error))
            return;
        listingFailed(error);
        return;
    }
    listingFailed(message);
}

void InvoiceLibraryDialog::listingFailed(const QString& message) {
    counter_->stop();
    model_->clear();
    forgetSelection();
    figures_ = {};
    showFigures(figures_, false);
    prompter_.warn(u"发票库查询失败，列表为空。"_s, message);
}

void InvoiceLibraryDialog::showFigures(const LibraryFigures& figures, bool counting) {
    cxTextEdit2->setText(Library::countText(figures));
    cxTextEdit1->setText(Library::totalText(figures));
    ProgressBar1->setVisible(counting);
    ProgressBar1->setToolTip(u"正在统计：已读 %1 行"_s.arg(figures.rows));
}

void InvoiceLibraryDialog::DBAdvGrid1ClickCell(int row, int /*column*/) {
    forgetSelection();
    if (model_->isOpen() && model_->fieldName(0).compare(u"ID"_s, Qt::CaseInsensitive) == 0 && row > 0 &&
        row <= model_->rowCount()) {
        selectedId_ = model_->rowId(row - 1);
        if (selectedId_ >= 0)
            SelectedRow = row;
    }
}

void InvoiceLibraryDialog::cxButton9Click() {
    // The void acts on the row clicked, wherever it now stands in the list, and on nothing else.
    followSelection();
    if (SelectedRow <= 0 && selectedId_ >= 0 && counter_->isBusy()) {
        counter_->stop(); // the row is further down than counted yet: count the rest here
        countHere();
    }
    if (SelectedRow <= 0 || !model_->isOpen() || SelectedRow > model_->rowCount()) {
        prompter_.warn(u"没有选中要删除的数据！"_s);
        return;
    }
    const QString number = model_->text(SelectedRow - 1, 1);
    counter_->stop(); // the count's reading connection must not hold the table while it changes
    QString cause;
    try {
        if (Library::voidInvoice(data_, libraryKind(), number) == 0)
            cause = u"发票“%1”已不在发票库中"_s.arg(number);
    } catch (const DbError& e) {
        cause = e.message();
    }
    RunLibraryQuery(LibrarySearch::all());
    if (cause.isEmpty())
        prompter_.warn(u"作废成功！    "_s);
    else
        prompter_.warn(u"作废失败！    "_s, cause);
}

void InvoiceLibraryDialog::cxButton2Click() {
    if (cxButton2->text() == EditCaption) {
        model_->setEditable(true);
        DBAdvGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        cxButton2->setText(ReadOnlyCaption);
    } else {
        model_->setEditable(false);
        DBAdvGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        cxButton2->setText(EditCaption);
    }
}

int InvoiceLibraryDialog::printList(QPagedPaintDevice& device) {
    if (counter_->isBusy()) {
        // Every row is printed: finish the count here so the list knows them all.
        counter_->stop();
        countHere();
    }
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

void InvoiceLibraryDialog::cxButton3Click() {
    QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (printers.isEmpty()) {
            prompter_.warn(u"请首先安装打印机"_s);
            return;
        }
        target = printers.first();
    }
    QPrinter printer(target, QPrinter::HighResolution);
    printer.setDocName(u"发票总库"_s);
    printer.setPageOrientation(QPageLayout::Landscape);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int pages = printList(printer);
    QApplication::restoreOverrideCursor();
    if (pages == 0)
        prompter_.warn(u"打印失败：无法使用打印机“%1”"_s.arg(target.printerName()));
}
