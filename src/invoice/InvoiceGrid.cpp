/*
 * Keeps the invoice grid as rows of cells plus a height per row and a width per column, where 0
 * means the current default. A merge writes the base coordinates into every covered cell and the
 * spans only into the base, so text reads and writes go through baseCell to reach the base. Colour
 * and alignment setters write the addressed cell itself, while their getters read the base.
 * Setting a default zeroes every individual size.
 */
#include "invoice/InvoiceGrid.h"

#include <algorithm>

// The widths are sized once because the column count is fixed; the rows and their heights come
// from setRowCount.
InvoiceGrid::InvoiceGrid() : columnWidths_(ColumnCount, 0) {
    setRowCount(DesignRowCount);
}

void InvoiceGrid::setRowCount(int rows) {
    // A negative count becomes zero; added rows get empty cells and height 0, so they take the
    // default height.
    rows = std::max(rows, 0);
    cells_.resize(static_cast<size_t>(rows), std::vector<Cell>(ColumnCount));
    rowHeights_.resize(static_cast<size_t>(rows), 0);
    // Areas that reached beyond the last row are cut at it.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < ColumnCount; ++c)
            if (isBase(c, r))
                at(c, r)->spanRows = std::min(at(c, r)->spanRows, rows - r);
}

InvoiceGrid::Cell* InvoiceGrid::at(int col, int row) {
    return contains(col, row) ? &cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] : nullptr;
}
const InvoiceGrid::Cell* InvoiceGrid::at(int col, int row) const {
    return contains(col, row) ? &cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] : nullptr;
}

CellRef InvoiceGrid::baseCell(int col, int row) const {
    const Cell* cell = at(col, row);
    // A cell outside the grid, or one whose base column is -1, is its own base.
    if (!cell || cell->base.col < 0)
        return {col, row};
    return cell->base;
}

InvoiceGrid::Cell* InvoiceGrid::baseOf(int col, int row) {
    const CellRef base = baseCell(col, row);
    return at(base.col, base.row);
}
const InvoiceGrid::Cell* InvoiceGrid::baseOf(int col, int row) const {
    const CellRef base = baseCell(col, row);
    return at(base.col, base.row);
}

bool InvoiceGrid::isBase(int col, int row) const {
    const CellRef base = baseCell(col, row);
    return base.col == col && base.row == row;
}

QRect InvoiceGrid::area(int col, int row) const {
    const CellRef base = baseCell(col, row);
    const Cell* cell = at(base.col, base.row);
    // Outside the grid the result is a 1x1 area at the requested position.
    if (!cell)
        return QRect(col, row, 1, 1);
    if (cell->base.col < 0)
        return QRect(base.col, base.row, 1, 1);
    return QRect(base.col, base.row, cell->spanCols, cell->spanRows);
}

QString InvoiceGrid::text(int col, int row) const {
    const Cell* cell = baseOf(col, row);
    return cell ? cell->text : QString();
}

void InvoiceGrid::setText(int col, int row, const QString& value) {
    if (Cell* cell = baseOf(col, row)) {
        cell->text = value;
        // A plain write clears the HTML flag, so rich text is not kept under plain text.
        cell->richText = false;
    }
}

bool InvoiceGrid::isRichText(int col, int row) const {
    const Cell* cell = baseOf(col, row);
    return cell && cell->richText;
}

void InvoiceGrid::setRichText(int col, int row, const QString& html) {
    if (Cell* cell = baseOf(col, row)) {
        cell->text = html;
        cell->richText = true;
    }
}

void InvoiceGrid::merge(int col, int row, int cols, int rows) {
    if (!contains(col, row) || cols < 1 || rows < 1)
        return;
    // The size is clipped to the grid: merge(11, 0, 4, 1) with 13 columns gives cols = 2.
    cols = std::min(cols, ColumnCount - col);
    rows = std::min(rows, rowCount() - row);
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c) {
            Cell* cell = at(c, r);
            cell->base = {col, row};
            // Every covered cell, the base included, loses any span it had as the base of an
            // earlier area; the spans are then set on the base alone.
            cell->spanCols = cell->spanRows = 1;
        }
    Cell* base = at(col, row);
    base->spanCols = cols;
    base->spanRows = rows;
}

QColor InvoiceGrid::colour(int col, int row) const {
    const Cell* cell = baseOf(col, row);
    return cell ? cell->colour : QColor();
}

void InvoiceGrid::setColour(int col, int row, const QColor& colour) {
    // Only a colour set on the base cell shows, because colour() reads the base.
    if (Cell* cell = at(col, row))
        cell->colour = colour;
}

Qt::Alignment InvoiceGrid::alignment(int col, int row) const {
    const Cell* cell = baseOf(col, row);
    return cell ? cell->alignment : Qt::AlignLeft;
}

void InvoiceGrid::setAlignment(int col, int row, Qt::Alignment alignment) {
    if (Cell* cell = at(col, row))
        cell->alignment = alignment;
}

int InvoiceGrid::rowHeight(int row) const {
    // Out-of-range rows and heights of 0 fall back to the current default.
    if (row < 0 || row >= rowCount() || rowHeights_[static_cast<size_t>(row)] == 0)
        return defaultRowHeight_;
    return rowHeights_[static_cast<size_t>(row)];
}

void InvoiceGrid::setRowHeight(int row, int height) {
    if (row >= 0 && row < rowCount())
        rowHeights_[static_cast<size_t>(row)] = height;
}

int InvoiceGrid::columnWidth(int col) const {
    if (col < 0 || col >= ColumnCount || columnWidths_[static_cast<size_t>(col)] == 0)
        return defaultColumnWidth_;
    return columnWidths_[static_cast<size_t>(col)];
}

void InvoiceGrid::setColumnWidth(int col, int width) {
    if (col >= 0 && col < ColumnCount)
        columnWidths_[static_cast<size_t>(col)] = width;
}

void InvoiceGrid::setDefaultRowHeight(int height) {
    defaultRowHeight_ = height;
    std::fill(rowHeights_.begin(), rowHeights_.end(), 0);
}

void InvoiceGrid::setDefaultColumnWidth(int width) {
    defaultColumnWidth_ = width;
    std::fill(columnWidths_.begin(), columnWidths_.end(), 0);
}

void InvoiceGrid::clear() {
    // The row count, heights and widths stay; each cell's base returns to (-1,-1), so all merges
    // are gone.
    for (auto& row : cells_)
        for (Cell& cell : row)
            cell = Cell{};
}
