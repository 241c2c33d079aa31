#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

#include "invoice/Kinds.h"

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

// The statements that list a search's rows. Table and column names come only from the kinds table; every
// value is bound. Rows are always ordered by ID, so the rows of one invoice (stored with consecutive IDs)
// stay together.
namespace LibrarySql {
// The text with "\", "%" and "_" escaped by "\", so that LIKE ... ESCAPE '\' matches them literally.
QString escapeLike(const QString& text);
// " WHERE ..." (or empty) for the search.
SqlStatement where(const LibrarySearch& search);
// Every column of the listed rows (or the select list given, which names every column).
SqlStatement listing(const Kind& kind, const LibrarySearch& search,
                     const QString& columns = QStringLiteral("*"));
// The columns the figures need: ID, 发票号码, 金额合计.
SqlStatement figures(const Kind& kind, const LibrarySearch& search);
// At most limit listed rows, from the row whose ID is fromId on (no lower bound when fromId is empty) and
// before the row whose ID is beforeId (no upper bound when beforeId is empty).
SqlStatement page(const Kind& kind, const LibrarySearch& search, std::optional<qint64> fromId,
                  std::optional<qint64> beforeId, int limit, const QString& columns = QStringLiteral("*"));
} // namespace LibrarySql
