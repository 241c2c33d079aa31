#pragma once

#include <QAbstractTableModel>

#include <functional>

class InvoiceGrid;

// Shows an InvoiceGrid in a QTableView. Texts are those of the area that covers a cell; a carriage return
// in a caption starts a new line on the screen.
class InvoiceGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The credit row's text is HTML; this role says so.
    static constexpr int RichTextRole = Qt::UserRole + 1;

    explicit InvoiceGridModel(InvoiceGrid& grid, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Decides which cells open an editor (all when not set).
    void setEditPermission(std::function<bool(int col, int row)> mayEdit) { mayEdit_ = std::move(mayEdit); }

    // The grid changed underneath: rows, texts, merges, sizes. Closes any open editor.
    void reload();
    // Only texts changed: the view repaints, an open editor stays open.
    void textsChanged();

private:
    InvoiceGrid& grid_;
    std::function<bool(int, int)> mayEdit_;
};
