/*
 * Presents the rows from Operators::list as a Qt table model and tracks at most one pending row.
 * beginAdd or beginModify marks the row, setField edits it, and save or cancel ends it. The
 * pending index, the adding flag, the copy taken before a change and the typed password are shared
 * state. reload, save and cancel all reset that state. Writes go through Operators, which applies
 * the access rules; the model itself only refuses edits outside the pending row.
 */
#include "admin/OperatorTableModel.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;
using Operators::OperatorRow;

OperatorTableModel::OperatorTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void OperatorTableModel::reload(Database& db, const Operators::Access& access) {
    QList<OperatorRow> rows;
    try {
        rows = Operators::list(db, access);
    } catch (const DbError&) {
        // Nothing may stay pending or on show from the rows read before.
        beginResetModel();
        access_ = access;
        rows_.clear();
        pending_ = -1;
        adding_ = false;
        password_.clear();
        endResetModel();
        throw;
    }
    beginResetModel();
    // access_ is stored here and used later by flags, setField and every write. A reload under
    // another login therefore changes what may be edited.
    access_ = access;
    rows_ = std::move(rows);
    pending_ = -1;
    adding_ = false;
    password_.clear();
    endResetModel();
}

int OperatorTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int OperatorTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OperatorTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const OperatorRow& r = rows_.at(index.row());
    switch (index.column()) {
    case Name:
        return r.name;
    case Sex:
        return r.sex;
    case Date:
        // The edit role hands out the QDate itself so an editor can work on a date. The display
        // role shows the short format, and an invalid date as empty text.
        if (role == Qt::EditRole)
            return r.date;
        return r.date.isValid() ? r.date.toString(ValueTypes::ShortDateFormat) : QString();
    case IdCard:
        return r.idCard;
    case Administrator:
        return r.administrator;
    case Remark:
        return r.remark;
    default:
        return {};
    }
}

QVariant OperatorTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles follow the order of the Column enum, so titles[Date] is the date header.
    static const QString titles[ColumnCount] = {u"用户名"_s,   u"性别"_s,   u"日期"_s,
                                                u"身份证号"_s, u"管理员"_s, u"备注"_s};
    return section >= 0 && section < ColumnCount ? QVariant(titles[section]) : QVariant();
}

Qt::ItemFlags OperatorTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // These are the same rules setField checks. An edit that does not come through a view is
    // therefore refused as well.
    if (index.isValid() && index.row() == pending_ &&
        (index.column() != Administrator || access_.isAdministrator))
        f |= Qt::ItemIsEditable;
    return f;
}

bool OperatorTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid())
        return false;
    return setField(index.row(), Column(index.column()), value);
}

bool OperatorTableModel::setField(int r, Column column, const QVariant& value) {
    // With nothing pending, pending_ is -1. A call with r = -1 passes the first test and is
    // stopped by r < 0.
    if (r != pending_ || r < 0 || r >= rows_.size())
        return false;
    if (column == Administrator && !access_.isAdministrator)
        return false;
    OperatorRow& row = rows_[r];
    switch (column) {
    case Name:
        row.name = value.toString();
        break;
    case Sex:
        row.sex = value.toString();
        break;
    case Date:
        // A QDate from an editor is taken as it is. Text is trimmed and parsed in the short
        // format, and text that does not parse leaves an invalid date, which Operators writes as
        // empty.
        if (value.metaType().id() == QMetaType::QDate)
            row.date = value.toDate();
        else
            row.date = QDate::fromString(value.toString().trimmed(), ValueTypes::ShortDateFormat);
        break;
    case IdCard:
        row.idCard = value.toString();
        break;
    case Administrator:
        row.administrator = value.toString();
        break;
    case Remark:
        row.remark = value.toString();
        break;
    default:
        return false;
    }
    emit dataChanged(index(r, column), index(r, column));
    return true;
}

int OperatorTableModel::beginAdd() {
    if (pending_ >= 0 || !access_.isAdministrator)
        return -1;
    // The new row goes at the end: with 3 rows it gets index 3.
    const int r = int(rows_.size());
    beginInsertRows({}, r, r);
    rows_.append(OperatorRow{});
    endInsertRows();
    pending_ = r;
    adding_ = true;
    password_.clear();
    return r;
}

bool OperatorTableModel::beginModify(int r) {
    if (pending_ >= 0 || r < 0 || r >= rows_.size())
        return false;
    pending_ = r;
    adding_ = false;
    // original_ is what cancel puts back. It is only taken for a change, because a cancelled add
    // simply removes its row.
    original_ = rows_.at(r);
    password_.clear();
    // The whole row is announced as changed, so the dialog refills its edits and they become
    // writable.
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
    return true;
}

void OperatorTableModel::cancel() {
    if (pending_ < 0)
        return;
    const int r = pending_;
    // pending_ is cleared before the removal or the change notice, so listeners already see
    // nothing pending when they redraw.
    pending_ = -1;
    password_.clear();
    if (adding_) {
        adding_ = false;
        beginRemoveRows({}, r, r);
        rows_.removeAt(r);
        endRemoveRows();
        return;
    }
    rows_[r] = original_;
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
}

void OperatorTableModel::save(Database& db) {
    if (pending_ < 0)
        return;
    OperatorRow& row = rows_[pending_];
    // Only an added row takes its ID from the database; a changed row keeps its own. If either
    // call throws, none of the resets below run.
    if (adding_)
        row.id = Operators::add(db, access_, row, password_);
    else
        Operators::update(db, access_, row, password_);
    const int r = pending_;
    pending_ = -1;
    adding_ = false;
    password_.clear();
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
}

void OperatorTableModel::removeRow(Database& db, int r) {
    // pending_ is not adjusted when a row is removed. Deleting therefore waits until nothing is
    // pending.
    if (r < 0 || r >= rows_.size() || pending_ >= 0)
        throw DbError(u"没有可删除的记录。"_s);
    // The database delete runs first. If it throws, the row stays in the list.
    Operators::remove(db, access_, rows_.at(r).id);
    beginRemoveRows({}, r, r);
    rows_.removeAt(r);
    endRemoveRows();
}
