#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <vector>

#include "invoice/Kinds.h"

// The plain model of the main window's 13-column invoice grid: texts, merged areas, colours, alignments,
// row heights and column widths. Layouts are applied to it and the view shows it; an Invoice is read from it
// and written into it by InvoiceGridConversion.h. Reading or writing any cell inside a merged area reaches
// the area's base (top-left) cell.
class InvoiceGrid {
public:
    static constexpr int ColumnCount = 13;
    static constexpr int DesignRowCount = 11;
    static constexpr int DefaultRowHeight = 21;
    static constexpr int DefaultColumnWidth = 44;

    InvoiceGrid();

    int rowCount() const { return static_cast<int>(cells_.size()); }
    void setRowCount(int rows);
    bool contains(int col, int row) const {
        return col >= 0 && col < ColumnCount && row >= 0 && row < rowCount();
    }

    // Text of the cell, or of the area that covers it; empty outside the grid.
    QString text(int col, int row) const;
    QString text(CellRef cell) const { return text(cell.col, cell.row); }
    void setText(int col, int row, const QString& text);
    void setText(CellRef cell, const QString& value) { setText(cell.col, cell.row, value); }

    // Merges cols x rows cells with (col, row) as base. A later merge overwrites the cells it covers.
    void merge(int col, int row, int cols, int rows);
    // The base cell of the area that covers (col, row); the cell itself when it is not merged.
    CellRef baseCell(int col, int row) const;
    // The area (in cells) whose base is the base of (col, row).
    QRect area(int col, int row) const;
    bool isBase(int col, int row) const;

    // Background colour; invalid means the grid's own window colour.
    QColor colour(int col, int row) const;
    void setColour(int col, int row, const QColor& colour);
    Qt::Alignment alignment(int col, int row) const;
    void setAlignment(int col, int row, Qt::Alignment alignment);
    // Rich text in a cell (the credit row): the text is HTML.
    bool isRichText(int col, int row) const;
    void setRichText(int col, int row, const QString& html);

    int rowHeight(int row) const;
    void setRowHeight(int row, int height);
    int columnWidth(int col) const;
    void setColumnWidth(int col, int width);
    // Setting a default discards every individual height (or width).
    void setDefaultRowHeight(int height);
    void setDefaultColumnWidth(int width);

    QColor gridLineColour() const { return gridLineColour_; }
    void setGridLineColour(const QColor& colour) { gridLineColour_ = colour; }

    // Empties the text of every cell of the present rows and drops their merges, colours and alignments.
    void clear();

private:
    struct Cell {
        QString text;
        QColor colour;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool richText = false;
        CellRef base{-1, -1}; // base of the covering area; (-1,-1) when not merged
        int spanCols = 1;     // for a base cell
        int spanRows = 1;
    };
    Cell* at(int col, int row);
    const Cell* at(int col, int row) const;
    Cell* baseOf(int col, int row);
    const Cell* baseOf(int col, int row) const;

    std::vector<std::vector<Cell>> cells_;
    std::vector<int> rowHeights_; // 0: default
    std::vector<int> columnWidths_;
    int defaultRowHeight_ = DefaultRowHeight;
    int defaultColumnWidth_ = DefaultColumnWidth;
    QColor gridLineColour_;
};
