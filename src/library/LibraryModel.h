#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QStringList>

#include <vector>

#include "library/LibraryFigures.h"
#include "library/LibrarySearch.h"

class Database;

// The library's list: the rows of one listing, fetched a page at a time by their ID (keyset paging), with
// only a bounded number of pages kept in memory, so a table of a million rows costs no more than a small
// one. The rows beyond the first page become known as the counting pass reports them (addRows): it hands
// over the ID of every PageSize-th row, from which any page can be fetched directly; a page holds the rows
// from its own anchor up to the next one.
//
// A row edited in place stays in the list even when the edit takes it out of the search (the search keeps
// its ID). When a page read again no longer holds the rows it held (another desk removed or changed rows),
// the list does not make up rows or shift them under the operator: it reports rowsChanged so that the
// listing is run again.
class LibraryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageSize = 200;
    static constexpr int CachedPages = 40;

    explicit LibraryModel(QObject* parent = nullptr);

    // Lists the rows of search: runs the first page at once and takes the columns from it. Throws DbError
    // when the database refuses the query; the model is then empty.
    void open(Database& db, const Kind& kind, const LibrarySearch& search);
    // No listing: no rows, no columns.
    void clear();
    // The counting pass has seen soFar.rows rows: they (and their anchors) become part of the list.
    void addRows(const LibraryFigures& soFar);

    bool isOpen() const { return kind_ != nullptr; }
    const Kind* kind() const { return kind_; }
    const LibrarySearch& search() const { return search_; }
    void setEditable(bool editable);
    bool isEditable() const { return editable_; }

    QString fieldName(int column) const { return fields_.value(column); }
    // The text the list shows in a cell.
    QString text(int row, int column) const;
    // The ID of a listed row; -1 when it cannot be read.
    qint64 rowId(int row) const;
    // The list row of the row whose ID is id, among the rows known so far; -1 when it is not listed.
    int rowOfId(qint64 id) const;

    // Pages held in memory now (at most CachedPages).
    int cachedPages() const { return static_cast<int>(pages_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes an edited cell back to its row by ID with the column's value type; a value the column cannot
    // take is refused (editRefused) and the row keeps its stored value.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void editRefused(const QString& message);
    void fetchFailed(const QString& message);
    // An edit kept a row in the list that the search no longer finds: search() now names it.
    void searchWidened();
    // A page read again differs from the rows listed: the listing should be run again. Sent once per
    // listing, after the call that found it has returned.
    void rowsChanged();

private:
    using Page = std::vector<QVariantList>;
    const QVariantList* rowValues(int row) const;
    Page* fetchPage(int page) const;

    Database* db_ = nullptr;
    const Kind* kind_ = nullptr;
    LibrarySearch search_;
    QStringList fields_;
    std::vector<ValueType> types_;
    std::vector<qint64> anchors_;
    int rows_ = 0;
    bool editable_ = false;
    mutable QCache<int, Page> pages_;
    mutable bool fetchFailedShown_ = false;
    mutable bool rowsChangedSent_ = false;
    int listing_ = 0; // counts listings, so that a late report of an earlier one is dropped
};
