/*
 * Adapts an InvoiceGrid to a QTableView. Row count comes from the grid and column count is the
 * fixed InvoiceGrid::ColumnCount. Each role reads the grid's text, rich-text flag, colour or
 * alignment for the cell. setData writes through to the grid and signals the change at the area's
 * base cell, flags consult the optional mayEdit_ callback, and reload and textsChanged tell the
 * view how much of the grid changed underneath.
 */
#include "invoice/InvoiceGridModel.h"

#include "invoice/InvoiceGrid.h"

InvoiceGridModel::InvoiceGridModel(InvoiceGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

int InvoiceGridModel::rowCount(const QModelIndex& parent) const {
    // This is a flat table: a valid parent has no rows.
    return parent.isValid() ? 0 : grid_.rowCount();
}

int InvoiceGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : InvoiceGrid::ColumnCount;
}

QVariant InvoiceGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int col = index.column(), row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        QString text = grid_.text(col, row);
        // HTML is left as it is for the delegate. EditRole returns the raw text, so an editor
        // round trip keeps each '\r'.
        if (!grid_.isRichText(col, row))
            text.replace(u'\r', u'\n');
        return text;
    }
    case Qt::EditRole:
        return grid_.text(col, row);
    case RichTextRole:
        return grid_.isRichText(col, row);
    case Qt::BackgroundRole: {
        const QColor colour = grid_.colour(col, row);
        // An invalid colour yields an empty variant, so the delegate falls back to the palette.
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(grid_.alignment(col, row) | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool InvoiceGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    grid_.setText(index.column(), index.row(), value.toString());
    // The grid writes a covered cell's text into its area, so the change is signalled at the base;
    // index() takes (row, column).
    const CellRef base = grid_.baseCell(index.column(), index.row());
    const QModelIndex baseIndex = this->index(base.row, base.col);
    emit dataChanged(baseIndex, baseIndex);
    return true;
}

Qt::ItemFlags InvoiceGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // With no callback set, every cell is editable.
    if (!mayEdit_ || mayEdit_(index.column(), index.row()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

void InvoiceGridModel::reload() {
    beginResetModel();
    endResetModel();
}

void InvoiceGridModel::textsChanged() {
    // With an empty grid, index(-1, …) would be invalid, so no signal is sent.
    if (grid_.rowCount() > 0)
        emit dataChanged(index(0, 0), index(grid_.rowCount() - 1, InvoiceGrid::ColumnCount - 1));
}
