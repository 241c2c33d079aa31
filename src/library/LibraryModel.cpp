/*
 * Serves the library list to Qt views from pages of rows read by ID range, with at most
 * CachedPages pages held in a QCache. open() reads the first page and the columns; addRows() then
 * extends the row count and the anchors (the ID of each PageSize-th row) as the counting pass
 * reports them. fetchPage() reads any page between its anchor and the next one on demand, and
 * rowValues(), text(), rowId(), rowOfId() and data() all go through it. Fetch failures and pages
 * that no longer match are sent as queued signals, at most once per listing. setData() writes
 * through Library::writeCell and then reads the edited page again.
 */
#include "library/LibraryModel.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <climits>
#include <memory>

#include "data/Database.h"
#include "library/LibraryCells.h"
#include "library/LibraryChanges.h"

using namespace Qt::StringLiterals;

// The cache's maximum cost is CachedPages; each insert costs 1, so at most that many pages stay
// held, and the cache deletes the pages it evicts.
LibraryModel::LibraryModel(QObject* parent) : QAbstractTableModel(parent), pages_(CachedPages) {}

void LibraryModel::clear() {
    beginResetModel();
    db_ = nullptr;
    kind_ = nullptr;
    search_ = {};
    fields_.clear();
    types_.clear();
    anchors_.clear();
    rows_ = 0;
    pages_.clear();
    fetchFailedShown_ = false;
    rowsChangedSent_ = false;
    // A new listing number makes queued rowsChanged reports from the listing just cleared find a
    // stale number and be dropped.
    ++listing_;
    endResetModel();
}

void LibraryModel::open(Database& db, const Kind& kind, const LibrarySearch& search) {
    clear();
    // The query runs before any state is set: when db.run throws, the model stays as clear() left
    // it, with no rows and no columns.
    QSqlQuery query = [&] {
        const SqlStatement first = LibrarySql::page(kind, search, std::nullopt, std::nullopt, PageSize);
        return db.run(first.sql, first.values);
    }();
    const QSqlRecord record = query.record();
    QStringList fields;
    std::vector<ValueType> types;
    for (int i = 0; i < record.count(); ++i) {
        // PostgreSQL folds ID to lower case; show the table's own spelling.
        QString name = record.fieldName(i);
        if (name.compare(u"ID"_s, Qt::CaseInsensitive) == 0)
            name = u"ID"_s;
        fields << name;
        types.push_back(Library::columnType(kind, name));
    }
    auto* first = new Page;
    while (query.next()) {
        QVariantList values;
        values.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            values << query.value(i);
        first->push_back(std::move(values));
    }
    beginResetModel();
    db_ = &db;
    kind_ = &kind;
    search_ = search;
    fields_ = fields;
    types_ = std::move(types);
    // Only the first page's rows are listed at first, at most PageSize; rows beyond it come
    // through addRows().
    rows_ = static_cast<int>(first->size());
    // Column 0 is read as the row's ID here, as in rowId(), rowOfId() and setData().
    if (!first->empty())
        anchors_.push_back(first->front().value(0).toLongLong());
    pages_.insert(0, first);
    endResetModel();
}

void LibraryModel::addRows(const LibraryFigures& soFar) {
    if (!isOpen())
        return;
    // The anchor list only grows; a report with fewer anchors than already known leaves them as
    // they are.
    if (soFar.anchors.size() > anchors_.size())
        anchors_ = soFar.anchors;
    // Qt models count rows in int, so a larger count is capped at INT_MAX.
    const int known = static_cast<int>(std::min<qint64>(soFar.rows, INT_MAX));
    // A page can only be fetched once its anchor is known.
    const int reachable = static_cast<int>(std::min<qint64>(known, qint64(anchors_.size()) * PageSize));
    if (reachable <= rows_)
        return;
    // Rows only ever grow here; a report that adds nothing returns above without telling the
    // views.
    beginInsertRows({}, rows_, reachable - 1);
    rows_ = reachable;
    endInsertRows();
}

void LibraryModel::setEditable(bool editable) {
    editable_ = editable;
    // An empty roles list marks every role of every cell as changed, so views ask flags() again
    // and pick up the new editable state.
    if (rows_ > 0 && !fields_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(fields_.size()) - 1), {});
}

LibraryModel::Page* LibraryModel::fetchPage(int page) const {
    // A cached page is served without touching the database.
    if (Page* cached = pages_.object(page))
        return cached;
    // A page without a known anchor, or with no listing open, cannot be read.
    if (!db_ || !kind_ || page < 0 || static_cast<size_t>(page) >= anchors_.size())
        return nullptr;
    // The page's rows run from its anchor up to the next page's anchor, PageSize of them; the last known
    // page has at least as many rows as the list counts for it.
    const size_t at = static_cast<size_t>(page);
    // The next page's anchor bounds this page from above; the last known page has no upper bound.
    const std::optional<qint64> before =
        at + 1 < anchors_.size() ? std::optional<qint64>(anchors_[at + 1]) : std::nullopt;
    // For rows_ = 450 and page 2, expected = min(200, 450 - 400) = 50.
    const int expected = std::min(PageSize, rows_ - page * PageSize);
    auto rows = std::make_unique<Page>();
    try {
        // One row more than a page is asked for, so that rows added between two anchors show as a
        // page of 201 rows.
        const SqlStatement statement = LibrarySql::page(*kind_, search_, anchors_[at], before, PageSize + 1);
        QSqlQuery query = db_->run(statement.sql, statement.values);
        const int columns = query.record().count();
        while (query.next()) {
            QVariantList values;
            values.reserve(columns);
            for (int i = 0; i < columns; ++i)
                values << query.value(i);
            rows->push_back(std::move(values));
        }
    } catch (const DbError& e) {
        // Only the first failure in a listing is reported; clear() resets the flag for the next
        // listing.
        if (!fetchFailedShown_) {
            fetchFailedShown_ = true;
            // Not from inside a paint: the window is told once the view has finished.
            auto* self = const_cast<LibraryModel*>(this);
            QMetaObject::invokeMethod(
                self, [self, message = e.message()] { emit self->fetchFailed(message); },
                Qt::QueuedConnection);
        }
        // Nothing is cached for a failed page, so the next access tries the database again.
        return nullptr;
    }
    const int found = static_cast<int>(rows->size());
    // A bounded page must hold exactly PageSize rows (200 of them between two anchors); the last
    // page may grow, so only fewer rows than listed count as a change there.
    const bool changed = before ? found != PageSize : found < expected;
    if (changed && !rowsChangedSent_) {
        rowsChangedSent_ = true;
        auto* self = const_cast<LibraryModel*>(this);
        QMetaObject::invokeMethod(
            self,
            [self, listing = listing_] {
                // A report queued during a listing that has since been replaced by another is
                // dropped.
                if (listing == self->listing_)
                    emit self->rowsChanged();
            },
            Qt::QueuedConnection);
    }
    // The extra row of the last page is cut off so that row % PageSize always indexes within its
    // page.
    if (found > PageSize)
        rows->resize(PageSize);
    // The cache takes ownership of the page.
    pages_.insert(page, rows.release());
    return pages_.object(page);
}

const QVariantList* LibraryModel::rowValues(int row) const {
    if (row < 0 || row >= rows_)
        return nullptr;
    const Page* page = fetchPage(row / PageSize);
    if (!page)
        return nullptr;
    // A page read again may hold fewer rows than the list counts, so the index is checked against
    // its size.
    const size_t at = static_cast<size_t>(row % PageSize);
    return at < page->size() ? &(*page)[at] : nullptr;
}

QString LibraryModel::text(int row, int column) const {
    const QVariantList* values = rowValues(row);
    // A row that cannot be read, or a column beyond its values, shows as empty text.
    if (!values || column < 0 || column >= values->size())
        return {};
    return Library::displayText(types_[static_cast<size_t>(column)], values->at(column));
}

qint64 LibraryModel::rowId(int row) const {
    const QVariantList* values = rowValues(row);
    if (!values || values->isEmpty())
        return -1;
    bool ok = false;
    const qint64 id = values->front().toLongLong(&ok);
    // A first value that is not a number gives -1, as an unreadable row does.
    return ok ? id : -1;
}

int LibraryModel::rowOfId(qint64 id) const {
    // Anchors rise with the rows' IDs: the row can only be on the last page whose anchor is not above it.
    const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), id);
    if (after == anchors_.begin())
        return -1;
    const int page = static_cast<int>(after - anchors_.begin()) - 1;
    // The anchor's page lies beyond the rows listed so far, so the row is not listed yet.
    if (page * PageSize >= rows_)
        return -1;
    const Page* rows = fetchPage(page);
    if (!rows)
        return -1;
    // Only rows the list counts are searched, even when the page holds more.
    const int count = std::min(static_cast<int>(rows->size()), rows_ - page * PageSize);
    for (int i = 0; i < count; ++i) {
        const QVariantList& values = (*rows)[static_cast<size_t>(i)];
        if (!values.isEmpty() && values.front().toLongLong() == id)
            return page * PageSize + i;
    }
    return -1;
}

int LibraryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int LibraryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant LibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int column = index.column();
    // Alignment comes from the column's type alone, so no page is read for it; integers and
    // currency align right.
    if (role == Qt::TextAlignmentRole) {
        const ValueType type = types_[static_cast<size_t>(column)];
        if (type == ValueType::Integer || type == ValueType::Currency)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariantList* values = rowValues(index.row());
    if (!values || column >= values->size())
        return {};
    const ValueType type = types_[static_cast<size_t>(column)];
    return role == Qt::EditRole ? Library::editText(type, values->at(column))
                                : Library::displayText(type, values->at(column));
}

QVariant LibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return fields_.value(section);
    return QString(); // the narrow indicator column has no numbers
}

Qt::ItemFlags LibraryModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // ID is the key edits are written back by: it stays as stored.
    if (editable_ && index.isValid() && index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool LibraryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // flags() refuses ID (column 0) and any cell while the list is not editable.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QVariantList* values = rowValues(index.row());
    if (!values)
        return false;
    const qint64 id = values->front().toLongLong();
    const QString text = value.toString();
    const ValueType type = types_[static_cast<size_t>(index.column())];
    // Text equal to the stored value's edit text is taken as unchanged and is not written.
    if (text == Library::editText(type, values->at(index.column())))
        return true; // unchanged
    QString error;
    // writeCell fills error with the reason; editRefused hands it on, and the cell keeps its
    // stored value.
    if (!Library::writeCell(*db_, *kind_, fields_.at(index.column()), id, text, error)) {
        emit editRefused(error);
        return false;
    }
    // The row stays in the list whatever the edit did to the search; the counting pass must count it too.
    if (search_.keep(id))
        emit searchWidened();
    // Read the page again, now: the list shows what is stored, and a page that no longer holds the rows it
    // held is found out before the operator acts on them.
    const int page = index.row() / PageSize;
    // Dropping the cached page forces fetchPage() to read it from the database; a mismatch it
    // finds queues rowsChanged.
    pages_.remove(page);
    fetchPage(page);
    // The whole row is marked changed, since the page was read again from the database.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}
