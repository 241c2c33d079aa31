/*
 * Table model that reads its rows in pages through a caller-supplied fetch function, continuing
 * from the key of the last row held. open resets the list and reads the first page. Views then
 * call canFetchMore and fetchMore to append pages until one comes back short or a read fails.
 */
#include "common/PagedListModel.h"

#include "data/Database.h"

PagedListModel::PagedListModel(const QStringList& headings, QObject* parent)
    : QAbstractTableModel(parent), headings_(headings) {}

void PagedListModel::open(Fetch fetch) {
    beginResetModel();
    rows_.clear();
    fetch_ = std::move(fetch);
    complete_ = false;
    // If the first read throws, the model is left empty, complete and without a fetch function,
    // the reset is closed so views stay consistent, and the error goes on to the caller.
    try {
        rows_ = fetch_(std::nullopt, PageSize);
        // A page shorter than PageSize ends the list. A page of exactly 200 leaves it open, so the
        // next fetchMore may read nothing and only then mark it complete.
        complete_ = static_cast<int>(rows_.size()) < PageSize;
    } catch (...) {
        rows_.clear();
        complete_ = true;
        fetch_ = nullptr;
        endResetModel();
        throw;
    }
    endResetModel();
}

void PagedListModel::clear() {
    beginResetModel();
    rows_.clear();
    fetch_ = nullptr;
    complete_ = true;
    endResetModel();
}

qint64 PagedListModel::key(int row) const {
    // Out of range gives -1.
    return row >= 0 && row < rowCount() ? rows_[static_cast<size_t>(row)].key : -1;
}

QString PagedListModel::text(int row, int column) const {
    if (row < 0 || row >= rowCount())
        return {};
    // A column past the row's texts gives an empty text.
    return rows_[static_cast<size_t>(row)].texts.value(column);
}

int PagedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PagedListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant PagedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return text(index.row(), index.column());
}

QVariant PagedListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return headings_.value(section);
    // Rows are numbered from 1 down the side.
    return section + 1;
}

bool PagedListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_ && fetch_;
}

void PagedListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    std::vector<Row> more;
    try {
        // The last row held gives the key to read below; with no rows held the read starts from
        // the top.
        more = fetch_(rows_.empty() ? std::nullopt : std::optional<qint64>(rows_.back().key), PageSize);
    } catch (const DbError& e) {
        complete_ = true; // asked again only when listed again
        emit fetchFailed(e.message());
        return;
    }
    // Set before the empty check, so an empty page also ends the list.
    complete_ = static_cast<int>(more.size()) < PageSize;
    if (more.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    for (Row& row : more)
        rows_.push_back(std::move(row));
    endInsertRows();
}
