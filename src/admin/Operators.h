#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "data/Database.h"

// The operators table Admin: reading the rows an operator may see and writing them back, with the access
// rules enforced here rather than in the window. The password column is never read into a row: a row only
// knows whether a new password was typed for it.
namespace Operators {

// One row of Admin as the window shows it (no password).
struct OperatorRow {
    qint64 id = 0; // 0: not stored yet
    QString name;  // 用户名
    QString sex;   // 性别
    QDate date;    // 日期 (null: empty)
    QString idCard;
    QString administrator; // 管理员: "是" makes the operator an administrator
    QString remark;        // 备注
    bool operator==(const OperatorRow&) const = default;
};

// Who is at the keyboard: the login's operatorName and isAdministrator.
struct Access {
    bool isAdministrator = false;
    QString operatorName;
};

// The administrator flag's one value that counts.
inline const QString AdministratorFlag = QStringLiteral(u"是");

// A refused write: the operator may not do it. Carries the sentence to show.
class Refused : public DbError {
public:
    using DbError::DbError;
};

// The rows the operator may see: every row for an administrator, otherwise the rows whose 用户名 equals
// the login name. In the order of their ID.
QList<OperatorRow> list(Database& db, const Access& access);

// Stores a new operator (administrators only) and returns its ID. A non-empty password is stored as a
// salted hash; an empty one leaves the password empty (such an operator cannot log in).
qint64 add(Database& db, const Access& access, const OperatorRow& row, const QString& password);

// Writes the row with row.id back. An empty password keeps the stored one. An operator who is not an
// administrator may change only a row that carries his own login name and is not an administrator's row,
// never the column 管理员, and may not take a name that another operator's row already has.
void update(Database& db, const Access& access, const OperatorRow& row, const QString& password);

// Deletes the row with this ID (administrators only).
void remove(Database& db, const Access& access, qint64 id);

} // namespace Operators
