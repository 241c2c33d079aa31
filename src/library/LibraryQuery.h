#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

#include "invoice/Kinds.h"
#include "invoice/Money.h"

class Database;
class QIODevice;

// What the invoice library lists: the whole table of a kind, or the rows matching one search.
struct LibrarySearch {
    enum class By { All, Number, Name, Dates };
    By by = By::All;
    QString text;             // By::Number: the invoice number (exact); By::Name: the customer name text
    bool nameContains = true; // By::Name: rows whose customer name contains text (else equals it)
    QDate from, to;           // By::Dates: first and last invoice day; an invalid date leaves that end open
    // Rows listed whatever the search says: rows edited while listed stay in the list they were found in,
    // even when the edit takes them out of the search.
    std::vector<qint64> keptIds;

    static LibrarySearch all() { return {}; }
    static LibrarySearch number(const QString& number) { return {By::Number, number, true, {}, {}, {}}; }
    static LibrarySearch name(const QString& text, bool contains = true) {
        return {By::Name, text, contains, {}, {}, {}};
    }
    static LibrarySearch dates(const QDate& from, const QDate& to) {
        return {By::Dates, {}, true, from, to, {}};
    }
    bool isAll() const { return by == By::All; }
    // Keeps the row id in the list (nothing to do when every row is listed anyway); false when it already
    // was.
    bool keep(qint64 id);
};

// A statement with its values for the '?' placeholders, in order.
struct SqlStatement {
    QString sql;
    QVariantList values;
};

// The library's statements. Table and column names come only from the kinds table; every value is bound.
// Rows are always ordered by ID, so the rows of one invoice (stored with consecutive IDs) stay together.
namespace LibrarySql {
// The text with "\", "%" and "_" escaped by "\", so that LIKE ... ESCAPE '\' matches them literally.
QString escapeLike(const QString& text);
// " WHERE ..." (or empty) for the search.
SqlStatement where(const LibrarySearch& search);
// Every column of the listed rows.
SqlStatement listing(const Kind& kind, const LibrarySearch& search);
// The columns the figures need: ID, 发票号码, 金额合计.
SqlStatement figures(const Kind& kind, const LibrarySearch& search);
// At most limit listed rows, from the row whose ID is fromId on (no lower bound when fromId is empty) and
// before the row whose ID is beforeId (no upper bound when beforeId is empty).
SqlStatement page(const Kind& kind, const LibrarySearch& search, std::optional<qint64> fromId,
                  std::optional<qint64> beforeId, int limit);
} // namespace LibrarySql

// The run-counting rule of the library: rows of one invoice follow each other and share 发票号码, and each
// carries the invoice total. Each run of consecutive rows with one number is one invoice, whose total is
// taken once, from its first row. A row without a number belongs to no invoice and does not end a run. Key is
// the type that keeps the previous number (QString, or std::string for UTF-8 bytes).
template <typename Key> class BasicInvoiceRuns {
public:
    // True when the row with this number begins an invoice, which is then counted; the caller adds the row's
    // total with addTotal().
    template <typename Number> bool begins(const Number& number) {
        if (number.size() == 0 || number == previous_)
            return false;
        previous_ = number;
        ++invoices_;
        return true;
    }
    void addTotal(Money invoiceTotal) { total_ += invoiceTotal; }
    template <typename Number> void add(const Number& number, Money invoiceTotal) {
        if (begins(number))
            addTotal(invoiceTotal);
    }
    qint64 invoices() const { return invoices_; }
    Money total() const { return total_; }

private:
    Key previous_;
    qint64 invoices_ = 0;
    Money total_;
};
using InvoiceRuns = BasicInvoiceRuns<QString>;

// The two figures of a listing, with what the paged list needs: the number of rows and the ID of every
// PageSize-th row (anchors[k] is the ID of row k * pageSize).
struct LibraryFigures {
    qint64 rows = 0;
    qint64 invoices = 0;
    Money total;
    std::vector<qint64> anchors;
    bool cancelled = false;
};

namespace Library {

inline const QString NumberColumn = QStringLiteral(u"发票号码");
inline const QString TotalColumn = QStringLiteral(u"金额合计");
inline const QString NameColumn = QStringLiteral(u"客户名称");
inline const QString DateColumn = QStringLiteral(u"开票日期");

// A currency value as the database returns it (double, integer or decimal text); null gives 0.
std::optional<Money> moneyOf(const QVariant& stored);

// The value type of a listed column (ID is an integer); Text for a name the kind does not know.
ValueType columnType(const Kind& kind, const QString& fieldName);
// The text the list shows for a stored value: currency with two decimals, dates as yyyy-MM-dd (with the time
// of day when there is one), nulls empty.
QString displayText(ValueType type, const QVariant& stored);
// The text an editor starts from: like displayText, but currency in its shortest form.
QString editText(ValueType type, const QVariant& stored);

// Called every batch of rows with the figures so far; return false to stop the pass.
using Progress = std::function<bool(const LibraryFigures& soFar)>;

// One forward-only pass over the listing's ID, 发票号码 and 金额合计. Throws DbError.
LibraryFigures countFigures(Database& db, const Kind& kind, const LibrarySearch& search, int pageSize,
                            const Progress& progress = {}, int batchRows = 16384);

// Deletes every row of the invoice numbered number (the whole invoice) in one transaction; returns the number
// of rows deleted. Throws DbError.
int voidInvoice(Database& db, const Kind& kind, const QString& number);

// Writes text into the column fieldName of the row whose ID is id, converted by the column's value type.
// Returns false with error set when the column cannot take the text (the row is left as it was), when the
// column is ID or unknown, or when the database refuses the update.
bool writeCell(Database& db, const Kind& kind, const QString& fieldName, qint64 id, const QString& text,
               QString& error);

// The figures of a listing as the window shows them.
inline QString countText(const LibraryFigures& f) {
    return QString::number(f.invoices);
}
inline QString totalText(const LibraryFigures& f) {
    return f.total.toText();
}

// Writes the listed rows as CSV (UTF-8 with a byte-order mark, a header row of column names, every field
// quoted where needed, CRLF line ends) in one forward-only pass, counting the figures on the way.
// Throws DbError; returns false with error set when the output cannot be written.
bool writeCsv(QIODevice& out, Database& db, const Kind& kind, const LibrarySearch& search,
              LibraryFigures& figures, QString& error);
// One CSV field, quoted when it holds a comma, quote, line break or leading/trailing blank.
QString csvField(const QString& text);
// The CSV field of a listed cell of a column of type: a cell a spreadsheet would run as a formula (one that
// starts with "=", "+", "-", "@", a tab or a carriage return) gets a leading apostrophe so that it is shown
// as the text it is; a number in a number column (a negative amount, say) stays as it is.
QString csvCell(ValueType type, const QString& text);

} // namespace Library
