#pragma once

#include <QString>

#include <optional>
#include <vector>

// Every per-kind fact lives in the one table of kinds() below; routines read it and repeat no per-kind
// number.

enum class InvoiceKind { Rental, Construction, RealEstateTransfer, ServiceTrade, IntangibleAssets };

// How a column's value travels between the grid's text and the database.
enum class ValueType { Text, Integer, Currency, DateTime };

// A grid cell address (column, row), both from 0.
struct CellRef {
    int col = 0;
    int row = 0;
    bool operator==(const CellRef&) const = default;
};

// A rectangle of grid cells, inclusive at both ends; it contains an area when it contains the area's base
// cell.
struct CellRange {
    int firstCol = 0;
    int lastCol = -1;
    int firstRow = 0;
    int lastRow = -1;
    bool contains(int col, int row) const {
        return col >= firstCol && col <= lastCol && row >= firstRow && row <= lastRow;
    }
    bool contains(CellRef cell) const { return contains(cell.col, cell.row); }
};

// The header boxes of the main window whose values are stored.
enum class HeaderField { Number, Party, CustomerName, CustomerCode, Date };

// A column of the kind's table is a field of its invoices: the column name is the field name, and the source
// says where the form holds the field.
struct Column {
    enum class Source { Header, Cell, LineCell };
    QString name;
    ValueType type = ValueType::Text;
    Source source = Source::Cell;
    HeaderField field = HeaderField::Number; // Source::Header
    CellRef cell; // Source::Cell: that cell; Source::LineCell: cell.col of the line row
};

// The fields every kind has by these names: the line amount and the two totals.
namespace FieldName {
inline const QString Amount = QStringLiteral(u"金额");
inline const QString Total = QStringLiteral(u"金额合计");
inline const QString Capitals = QStringLiteral(u"金额大写");
} // namespace FieldName

// Which lines of an invoice become rows of the table.
enum class LineStorage {
    FilledLines,      // each line whose first field (the form's first column) is not empty
    AllLinesIfHeader, // every line, provided every field of requiredFields is not empty; otherwise none
};

struct Kind {
    InvoiceKind id;
    QString code;         // FP01 .. FP05
    QString name;         // menu item and library list text
    QString table;        // database table
    QString title;        // printed title
    QString commandWord;  // navigation command word
    QString partyCaption; // caption of the counter-party label
    std::vector<int> lineRows;
    LineStorage storage = LineStorage::FilledLines;
    std::vector<QString> requiredFields; // LineStorage::AllLinesIfHeader, invoice-level fields
    std::vector<Column> columns;         // after ID, in the order a save writes them
    // The cells of the invoice total (金额合计) and of the total in capitals (金额大写), taken from their
    // columns.
    CellRef totalCell = {};
    CellRef capitalsCell = {};
    // Editing: once the text of a cell in this range holds a point, only digits, Tab and Enter are typed.
    CellRange decimalFilterRange;
    // Editing: Enter in this range, or the end of editing in it, recomputes the total.
    CellRange enterRange;
    // Drawing: the area over the amounts that carries the digit-position headings.
    CellRef headingArea;
    // Drawing: areas with a base cell in this range show their amount digit by digit.
    CellRange amountRange;
    // The money columns of the printed form, 分 and leftwards: an amount prints one character per column,
    // written with two decimals and the point left out (a minus sign takes a column of its own). An amount
    // with more characters cannot be printed, so the form takes none.
    int moneyColumns = 0;

    const Column* column(const QString& name) const;
    bool storesParty() const; // FP05 has no counter-party column
    // The column of a header box; null when the kind stores no such box (FP05's counter-party).
    const Column* headerColumn(HeaderField field) const;
    // The line's first field, in the form's first column: a line counts as written when it is filled.
    const Column* firstLineColumn() const;
    int lineCount() const { return static_cast<int>(lineRows.size()); }
};

// The five kinds in the order FP01 .. FP05 (menu order, library list order, dispatch order).
const std::vector<Kind>& kinds();
const Kind* kindByCode(const QString& code);
const Kind* kindByTable(const QString& table);
const Kind& kindOf(InvoiceKind id);

// The operators table and its columns, in table order.
inline const QString AdminTable = QStringLiteral("Admin");
