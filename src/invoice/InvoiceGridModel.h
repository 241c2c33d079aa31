#pragma once

#include <QAbstractTableModel>

class InvoiceGrid;

// Shows an InvoiceGrid in a QTableView.
class InvoiceGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit InvoiceGridModel(InvoiceGrid& grid, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The grid changed underneath: rows, texts, merges, sizes.
    void reload();

private:
    InvoiceGrid& grid_;
};
