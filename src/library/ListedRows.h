#pragma once

#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/Kinds.h"
#include "invoice/Money.h"
#include "library/LibrarySearch.h"

class Database;

namespace Library {

// The listed rows of a search in one forward-only pass, for the exports of the list (CSV, spreadsheets):
// every cell read once, as the UTF-8 text the list shows (displayText), and a currency cell's amount with
// it. Only the current row is held, in buffers reused from row to row, so a million rows cost what one
// does. The rows are read in place on the connection's own handle: SQLite's interface, or libpq on a
// server (one query, so one snapshot, streamed row by row). A cell out of the ordinary (a number in a text
// column, a date in another form, bytes that are no UTF-8) becomes the value the driver would have made of
// it and is shown by displayText itself, so both ways give the same texts.
class ListedRows {
public:
    enum class Reader {
        Fastest, // as above
        Driver,  // every row through the driver as the window's list reads it (the reference of tests)
    };

    // Runs the listing. Throws DbError.
    ListedRows(Database& db, const Kind& kind, const LibrarySearch& search, Reader reader = Reader::Fastest);
    ~ListedRows();
    ListedRows(const ListedRows&) = delete;
    ListedRows& operator=(const ListedRows&) = delete;

    // The listed columns as the table spells them (ID in capitals on every database) and their value types.
    const QStringList& columnNames() const { return names_; }
    const std::vector<ValueType>& columnTypes() const { return types_; }
    int columnCount() const { return static_cast<int>(names_.size()); }
    // The column of a name (any case), -1 when it is not listed.
    int columnOf(const QString& name) const;

    // Moves to the next row; false after the last. Throws DbError.
    bool next();
    // The current row's cell as the list shows it, valid until next(); empty for a null.
    std::string_view text(int column) const {
        const size_t c = static_cast<size_t>(column);
        return std::string_view(bytes_).substr(starts_[c], starts_[c + 1] - starts_[c]);
    }
    bool isNull(int column) const { return nulls_[static_cast<size_t>(column)] != 0; }
    // The amount of a currency cell by the one rule of moneyOf() (a null is 0, a text that is no amount
    // nothing); nothing for a column of another type.
    std::optional<Money> amount(int column) const { return amounts_[static_cast<size_t>(column)]; }

    class Source; // where the rows come from (SQLite's interface, libpq or the driver)

private:
    std::unique_ptr<Source> source_;
    QStringList names_;
    std::vector<ValueType> types_;
    std::string bytes_;          // the current row's texts, one after the other
    std::vector<size_t> starts_; // where each cell's text starts in bytes_ (and, last, where the row ends)
    std::vector<char> nulls_;
    std::vector<std::optional<Money>> amounts_;
};

} // namespace Library
