#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "admin/Operators.h"

// The operators the window lists, with at most one pending add or change. Only the pending row can be
// edited, and its 管理员 cell only by an administrator. The password is not a column: a password typed for
// the pending row is kept aside until it is saved, and nothing reads a stored one.
class OperatorTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Grid columns, left to right.
    enum Column { Name, Sex, Date, IdCard, Administrator, Remark, ColumnCount };

    explicit OperatorTableModel(QObject* parent = nullptr);

    // Reads the rows the operator may see again; drops anything pending. When the rows cannot be read, the
    // list is left empty and the DbError is thrown on.
    void reload(Database& db, const Operators::Access& access);
    const Operators::Access& access() const { return access_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const Operators::OperatorRow& row(int r) const { return rows_.at(r); }
    // Sets one field of the pending row (what typing into an edit does); false when not allowed.
    bool setField(int r, Column column, const QVariant& value);

    // The pending row, or -1.
    int pendingRow() const { return pending_; }
    bool isAdding() const { return pending_ >= 0 && adding_; }
    // Appends an empty row and makes it pending (administrators only); returns its index or -1.
    int beginAdd();
    // Makes row r pending; false when something is pending already or r is no row.
    bool beginModify(int r);
    // Drops the pending add, or puts the pending row back as it was stored.
    void cancel();
    // The password typed for the pending row; empty keeps the stored one.
    void setPendingPassword(const QString& password) { password_ = password; }
    // Stores the pending row. Throws DbError (Operators::Refused for a refused write); the row stays
    // pending then.
    void save(Database& db);
    // Deletes row r from the database and the list (administrators only). Throws DbError.
    void removeRow(Database& db, int r);

private:
    QList<Operators::OperatorRow> rows_;
    Operators::Access access_;
    int pending_ = -1;
    bool adding_ = false;
    Operators::OperatorRow original_;
    QString password_;
};
