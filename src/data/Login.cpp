/*
 * Reads operator names and checks a login against the table Admin. The password comparison is left
 * to PasswordHash; when a clear password matches, this code writes that password's hash back in
 * the same row.
 */
#include "data/Login.h"

#include "admin/PasswordHash.h"
#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace Login {

QStringList operatorNames(TDataModule1& db) {
    QStringList names;
    QSqlQuery query = db.run(u"SELECT 用户名 FROM Admin"_s);
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// Any character whose code is at most that of a space counts as blank, so an empty password is
// blank as well.
bool isBlank(const QString& password) {
    for (const QChar c : password)
        if (c.unicode() > u' ')
            return false;
    return true;
}

Result check(TDataModule1& db, const QString& name, const QString& password) {
    Result result;
    if (isBlank(password)) {
        result.outcome = Outcome::BlankPassword;
        return result;
    }
    QSqlQuery query = db.run(u"SELECT 密码, 管理员 FROM Admin WHERE 用户名 = ?"_s, {name});
    // Several rows may share a name. A row whose password does not match is skipped, not refused,
    // so a later row can still accept the login.
    while (query.next()) {
        const QString stored = query.value(0).toString();
        const PasswordHash::Match match = PasswordHash::verify(password, stored);
        if (match == PasswordHash::Match::No)
            continue;
        result.outcome = Outcome::Accepted;
        result.isAdministrator = query.value(1).toString() == u"是"_s;
        // Ends the read of this result before the update is sent on the same connection.
        query.finish();
        if (match == PasswordHash::Match::YesLegacyClear) {
            try {
                db.run(u"UPDATE Admin SET 密码 = ? WHERE 用户名 = ? AND 密码 = ?"_s,
                       {PasswordHash::hash(password), name, stored});
                result.rehashed = true;
            } catch (const DbError& e) {
                // A column too narrow for the hash, a read-only database: the operator still logs in.
                result.rehashError = e.message();
            }
        }
        return result;
    }
    return result;
}

} // namespace Login
