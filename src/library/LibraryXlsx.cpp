/*
 * Writes the rows a search lists for a kind into an Excel workbook: a bold header row, one row per
 * listed row, then a closing row with the invoice count and total. writeXlsx reserves a scratch
 * name beside the target and runs the forward-only listing. It streams each row through Workbook,
 * which turns every stored value into a number, date or text cell according to its column's value
 * type. The invoice figures are counted on the way with InvoiceRuns. Only after the workbook
 * closes without error is the scratch file renamed over the target; any earlier return leaves the
 * target untouched.
 */
#include "library/LibraryXlsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>
#include <vector>

#include "data/Database.h"
#include "invoice/ValueTypes.h"
#include "library/LibraryCells.h"

using namespace Qt::StringLiterals;

namespace Library {

namespace {

// Progress is reported each time the written row count reaches a multiple of this, and once more
// at the end.
constexpr qint64 ProgressEveryRows = 4096;

// Names are compared without case because the database may report a column in another case; -1
// means the record has no such column, and the figures then count no number or no total.
int fieldIndex(const QSqlRecord& record, const QString& name) {
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString xlsxError(lxw_error code) {
    return QString::fromUtf8(lxw_strerror(code));
}

// The workbook being written; freed (without writing anything more) unless closed.
class Workbook {
public:
    // In libxlsxwriter's constant-memory mode a row is flushed once a later row is started, so
    // cells must be written in increasing row order, as writeXlsx does.
    bool open(const QString& path) {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        encodedPath_ = QFile::encodeName(path);
        book_ = workbook_new_opt(encodedPath_.constData(), &options);
        if (!book_)
            return false;
        sheet_ = workbook_add_worksheet(book_, nullptr);
        amount_ = workbook_add_format(book_);
        format_set_num_format(amount_, "0.00");
        date_ = workbook_add_format(book_);
        format_set_num_format(date_, "yyyy-mm-dd");
        dateTime_ = workbook_add_format(book_);
        format_set_num_format(dateTime_, "yyyy-mm-dd hh:mm:ss");
        heading_ = workbook_add_format(book_);
        format_set_bold(heading_);
        // On failure the destructor still frees whatever was created.
        return sheet_ != nullptr;
    }
    ~Workbook() {
        if (book_)
            lxw_workbook_free(book_);
    }
    // book_ is cleared first because workbook_close frees the workbook itself, so the destructor
    // must not free it again.
    lxw_error close() {
        lxw_workbook* book = book_;
        book_ = nullptr;
        return workbook_close(book);
    }

    lxw_error text(lxw_row_t row, lxw_col_t col, const QString& value, lxw_format* format = nullptr) {
        const QByteArray bytes = value.toUtf8();
        return worksheet_write_string(sheet_, row, col, bytes.constData(), format);
    }
    lxw_error number(lxw_row_t row, lxw_col_t col, double value, lxw_format* format = nullptr) {
        return worksheet_write_number(sheet_, row, col, value, format);
    }
    // Milliseconds become a fraction of a second, e.g. 12:30:05.250 gives 5.25 seconds; a time of
    // exactly midnight takes the date-only format.
    lxw_error when(lxw_row_t row, lxw_col_t col, const QDateTime& value) {
        const QDate d = value.date();
        const QTime t = value.time();
        lxw_datetime stamp{d.year(), d.month(),  d.day(),
                           t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
        return worksheet_write_datetime(sheet_, row, col, &stamp, t == QTime(0, 0) ? date_ : dateTime_);
    }
    // One listed value in the cell, by its column's type; a null leaves the cell empty.
    lxw_error cell(lxw_row_t row, lxw_col_t col, ValueType type, const QVariant& stored) {
        if (stored.isNull())
            return LXW_NO_ERROR;
        switch (type) {
        case ValueType::Integer: {
            bool ok = false;
            const qlonglong value = stored.toLongLong(&ok);
            // A value in an integer column that does not read as an integer is written as its
            // display text instead.
            return ok ? number(row, col, double(value)) : text(row, col, displayText(type, stored));
        }
        case ValueType::Currency:
            if (const std::optional<Money> amount = moneyOf(stored))
                return number(row, col, amountValue(*amount), amount_);
            return text(row, col, displayText(type, stored));
        case ValueType::DateTime: {
            const QDateTime value = ValueTypes::toDateTime(stored);
            // Excel's calendar starts in 1900; an earlier or unreadable date is shown as its text.
            if (value.isValid() && value.date().year() >= 1900 && value.date().year() <= 9999)
                return when(row, col, value);
            return text(row, col, displayText(type, stored));
        }
        case ValueType::Text:
            return text(row, col, displayText(type, stored));
        }
        return LXW_NO_ERROR;
    }
    // The fixed-point units divided by Money::Scale, so the cell holds the amount as a plain
    // double.
    static double amountValue(Money amount) { return double(amount.units()) / double(Money::Scale); }

    lxw_format* heading() const { return heading_; }
    lxw_format* amount() const { return amount_; }

private:
    QByteArray encodedPath_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* amount_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* dateTime_ = nullptr;
    lxw_format* heading_ = nullptr;
};

} // namespace

bool wantsXlsx(const QString& path) {
    return path.endsWith(u".xlsx"_s, Qt::CaseInsensitive);
}

bool writeXlsx(const QString& path, Database& db, const Kind& kind, const LibrarySearch& search,
               LibraryFigures& figures, QString& error, const ExportProgress& progress) {
    // Reset first, so a failed or cancelled export never reports figures from an earlier run.
    figures = {};
    const QFileInfo target(path);
    if (!target.absoluteDir().exists()) {
        error = u"目录不存在：%1"_s.arg(QDir::toNativeSeparators(target.absolutePath()));
        return false;
    }
    // A name of our own beside the target, removed again unless the finished workbook is renamed over it.
    // The workbook writer creates the file itself, so that it gets the permissions a new file gets.
    QTemporaryFile scratch(target.absoluteDir().filePath(target.fileName() + u".part-XXXXXX"_s));
    if (!scratch.open()) {
        error = u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), scratch.errorString());
        return false;
    }
    // Only the unique name is kept: the file is closed and removed so that the workbook writer can
    // create it anew.
    scratch.close();
    QFile::remove(scratch.fileName());

    const SqlStatement listing = LibrarySql::listing(kind, search);
    QSqlQuery query = db.run(listing.sql, listing.values); // forward-only
    const QSqlRecord record = query.record();
    // Both indexes are looked up once from the record of the first query, because every row has
    // the same columns.
    const int numberAt = fieldIndex(record, NumberColumn);
    const int totalAt = fieldIndex(record, TotalColumn);

    Workbook book;
    if (!book.open(scratch.fileName())) {
        error = u"无法创建 Excel 文件：%1"_s.arg(QDir::toNativeSeparators(path));
        return false;
    }
    lxw_error failed = LXW_NO_ERROR;
    // Only the first write error is kept; the row loop stops as soon as one is recorded, and the
    // error is reported after the loop.
    auto keep = [&failed](lxw_error code) {
        if (failed == LXW_NO_ERROR)
            failed = code;
    };
    std::vector<ValueType> types;
    for (int i = 0; i < record.count(); ++i) {
        // PostgreSQL folds ID to lower case; the header keeps the table's own spelling.
        const QString name =
            record.fieldName(i).compare(u"ID"_s, Qt::CaseInsensitive) == 0 ? u"ID"_s : record.fieldName(i);
        types.push_back(columnType(kind, name));
        keep(book.text(0, lxw_col_t(i), name, book.heading()));
    }
    InvoiceRuns runs;
    while (failed == LXW_NO_ERROR && query.next()) {
        // Checked before a row is written; the header takes row 0, so listed row n goes to sheet
        // row n + 1.
        if (figures.rows >= MaxXlsxRows) {
            error =
                u"列表超过 Excel 工作表的行数上限（%1 行），请缩小查询范围或导出为 CSV"_s.arg(MaxXlsxRows);
            return false;
        }
        const auto row = lxw_row_t(figures.rows + 1);
        for (int i = 0; i < record.count(); ++i)
            keep(book.cell(row, lxw_col_t(i), types[size_t(i)], query.value(i)));
        ++figures.rows;
        // A row without a number joins no invoice; a total that is missing or cannot be read
        // counts as zero.
        if (numberAt >= 0 && !query.value(numberAt).isNull())
            runs.add(query.value(numberAt).toString(),
                     totalAt >= 0 ? moneyOf(query.value(totalAt)).value_or(Money()) : Money());
        if (progress && figures.rows % ProgressEveryRows == 0 && !progress(figures.rows)) {
            figures.cancelled = true;
            error = u"导出已取消"_s;
            return false;
        }
    }
    // A failed fetch also ends next(), so this check separates a database error from the normal
    // end of the rows.
    if (query.lastError().isValid())
        throw DbError(query.lastError().text());
    figures.invoices = runs.invoices();
    figures.total = runs.total();
    // The summary row sits directly under the last listed row: the count in column 1 and the total
    // in column 3, each after a bold label.
    const auto last = lxw_row_t(figures.rows + 1);
    keep(book.text(last, 0, u"发票份数"_s, book.heading()));
    keep(book.number(last, 1, double(figures.invoices)));
    keep(book.text(last, 2, u"总共金额"_s, book.heading()));
    keep(book.number(last, 3, Workbook::amountValue(figures.total), book.amount()));
    // The final call lets a listing shorter than ProgressEveryRows still be cancelled before
    // anything is closed or renamed.
    if (progress && !progress(figures.rows)) {
        figures.cancelled = true;
        error = u"导出已取消"_s;
        return false;
    }
    // A workbook that already had a write error is not closed; the destructor frees it instead,
    // without writing anything.
    if (failed == LXW_NO_ERROR)
        failed = book.close();
    if (failed != LXW_NO_ERROR) {
        error = u"无法写入 Excel 文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), xlsxError(failed));
        return false;
    }
    // Renamed over the target in one step: readers see the old file or the whole new one.
    if (std::rename(QFile::encodeName(scratch.fileName()).constData(), QFile::encodeName(path).constData()) !=
        0) {
        error = u"无法写入文件 %1"_s.arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Cleared only after a successful rename, so that the destructor does not try to remove the
    // name that now belongs to the target.
    scratch.setAutoRemove(false);
    return true;
}

} // namespace Library
