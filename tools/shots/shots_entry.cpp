// Renders the main window with each invoice kind laid out and filled with a sample invoice and its totals.
// Usage: shots_entry OUTDIR (run on the offscreen platform by scripts/screenshots).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>

#include <map>

#include "ShotSupport.h"
#include "app/MainWindow.h"
#include "common/AppState.h"
#include "common/Prompter.h"
#include "data/Database.h"
#include "invoice/InvoiceForm.h"
#include "invoice/Kinds.h"
#include "storage/Schema.h"

using namespace Qt::StringLiterals;

namespace {

using Shots::SilentPrompter;

// Sample texts by column name; line columns have one text per line row.
const std::map<QString, QStringList>& samples() {
    // Built once on the first call and returned by reference. Lists may be longer than a kind's
    // line rows: fillSample uses only as many texts as there are rows, so a column with four texts
    // on a kind with three line rows gets the first three. Every list holds at least one text.
    static const std::map<QString, QStringList> texts{
        {u"租赁项目"_s, {u"办公用房"_s, u"仓库"_s, u"停车位"_s}},
        {u"开始日期"_s, {u"2009-01-01"_s, u"2009-01-01"_s, u"2009-02-01"_s}},
        {u"停止日期"_s, {u"2009-12-31"_s, u"2009-06-30"_s, u"2009-02-28"_s}},
        {u"天数"_s, {u"365"_s, u"181"_s, u"28"_s}},
        {u"单位"_s, {u"平方米"_s, u"平方米"_s, u"个"_s, u"项"_s}},
        {u"数量"_s, {u"120"_s, u"300"_s, u"2"_s, u"1"_s}},
        {u"收费标准"_s, {u"100"_s, u"20"_s, u"150"_s}},
        {u"单价"_s, {u"3500"_s, u"80"_s, u"1200"_s, u"600"_s}},
        {u"金额"_s, {u"12000"_s, u"6000"_s, u"300.5"_s, u"600"_s}},
        {u"备注"_s, {u"见合同"_s}},
        {u"开票人"_s, {u"王丽"_s}},
        {u"收款人"_s, {u"李强"_s}},
        {u"工程名称"_s, {u"城东小学教学楼"_s}},
        {u"工程类别"_s, {u"土建"_s}},
        {u"施工地点"_s, {u"城东路18号"_s}},
        {u"工程项目"_s, {u"基础工程"_s, u"主体结构"_s, u"门窗安装"_s, u"外墙涂料"_s}},
        {u"卖方名称"_s, {u"上海申达置业有限公司"_s}},
        {u"座落地点"_s, {u"浦东新区世纪大道100号"_s}},
        {u"项目"_s, {u"商业用房"_s, u"车库"_s, u"设备间"_s}},
        {u"建筑面积"_s, {u"85"_s, u"30"_s, u"12"_s}},
        {u"付款单位"_s, {u"上海华星贸易有限公司"_s}},
        {u"收款单位"_s, {u"上海明达软件有限公司"_s}},
        {u"合同号"_s, {u"2009-0815"_s, u"2009-0816"_s, u"2009-0817"_s}},
        {u"名称"_s, {u"财务软件著作权"_s, u"商标使用权"_s, u"技术咨询"_s}},
    };
    return texts;
}

// Fills the form as a user would: a find number, a header, then each of the kind's columns that
// has a sample text; columns without one are left as they are. Totals are recomputed once at the
// end, after all cells are set.
void fillSample(InvoiceForm& form, const Kind& kind) {
    form.setFindNumber(u"100000001"_s);
    // The form's own date is kept, so the date New put in from the start-up moment survives the
    // header change.
    const InvoiceHeader header{u"0900012345"_s, u"上海华星贸易有限公司"_s, u"上海华星贸易有限公司"_s,
                               u"10086"_s, form.header().date};
    form.showHeader(header, kind.storesParty());
    InvoiceGrid& grid = form.grid();
    for (const Column& column : kind.columns) {
        const auto found = samples().find(column.name);
        if (found == samples().end())
            continue;
        const QStringList& texts = found->second;
        // A single-cell column takes the first text; line columns take one text per line row.
        if (column.source == Column::Source::Cell) {
            grid.setText(column.cell, texts.first());
        } else if (column.source == Column::Source::LineCell) {
            // Bounded by both sizes, e.g. three line rows and four texts fill three rows, and one
            // text fills only the first row.
            for (size_t i = 0; i < kind.lineRows.size() && i < static_cast<size_t>(texts.size()); ++i)
                grid.setText(column.cell.col, kind.lineRows[i], texts.at(static_cast<qsizetype>(i)));
        }
    }
    form.recomputeTotals();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Without an argument the default folder is used; a failed mkpath is not checked here and
    // shows up later as a failed save.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"docs/screenshots"_s);
    QDir().mkpath(out.path());
    AppState state;
    state.operatorName = u"admin"_s;
    // A fresh embedded database, so the window's start-up look-up runs as on a new desk.
    QTemporaryDir dataDir;
    // The file is made by Schema::createSQLiteFile and opened with a SQLite connection string,
    // whatever its extension.
    const QString file = dataDir.filePath(u"BKdata.mdb"_s);
    QString error;
    Database data;
    if (!dataDir.isValid() || !Schema::createSQLiteFile(file, u"admin"_s, u"admin"_s, error) ||
        !data.open(u"Provider=SQLite;Data Source="_s + file, dataDir.path() + u'/', error)) {
        qWarning("cannot make a database: %s", qUtf8Printable(error));
        return 1;
    }
    SilentPrompter prompter;
    MainWindow window(state, data, prompter);
    window.show();
    // Lets the window's queued start-up work run before the start time is fixed and the kinds are
    // switched.
    QApplication::processEvents();
    // A fixed invoice date for every picture: New puts the start-up moment into the date box.
    state.startTime = QDateTime(QDate(2009, 11, 26), QTime(9, 30));

    // The names follow the order of kinds(): picture i is saved under the name at index i.
    const QStringList files{u"entry-fp01-rental.png"_s, u"entry-fp02-construction.png"_s,
                            u"entry-fp03-real-estate.png"_s, u"entry-fp04-service.png"_s,
                            u"entry-fp05-intangible.png"_s};
    int failures = 0;
    for (size_t i = 0; i < kinds().size(); ++i) {
        const Kind& kind = kinds()[i];
        // The form is laid out for the kind before it is filled; gridChanged is sent because the
        // grid was edited directly, and processing events lets the window repaint before it is
        // grabbed.
        window.switchKind(kind.code);
        fillSample(*window.form(), kind);
        window.form()->gridChanged();
        QApplication::processEvents();
        const QString file = out.filePath(files.at(static_cast<qsizetype>(i)));
        // A failed save is counted and the loop goes on, so the remaining kinds are still drawn;
        // any failure gives exit code 1.
        if (!window.grab().save(file)) {
            qWarning("cannot write %s", qUtf8Printable(file));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
