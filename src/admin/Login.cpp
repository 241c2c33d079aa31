/*
 * Checks an operator's name and password against the Admin table, with per-name throttling kept in
 * LoginThrottle. check() refuses a blank password first. It then reads the name's throttle and
 * refuses while a wait is still running. Otherwise it tries each matching Admin row in turn. A
 * match clears the failure count and upgrades a clear-text password to its hash. A miss records
 * the failure and the next wait. Each path through check() that ends in refusal by blankness or
 * throttle, or in acceptance, writes an audit entry.
 */
#include "admin/Login.h"

#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/PasswordHash.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace Login {

QStringList operatorNames(Database& db) {
    QStringList names;
    QSqlQuery query = db.run(u"SELECT 用户名 FROM Admin"_s);
    while (query.next())
        names << query.value(0).toString();
    return names;
}

bool isBlank(const QString& password) {
    for (const QChar c : password)
        if (c.unicode() > u' ')
            return false;
    return true;
}

// Doubles from FirstWait once per failure past FreeFailures and stops early once LongestWait is
// reached. For example, 4 failures give 0, 5 give 30 and 7 give 120, while 10 reach 960 and are
// cut to 900.
qint64 waitAfter(int failures) {
    if (failures < FreeFailures)
        return 0;
    qint64 wait = FirstWait;
    for (int i = FreeFailures; i < failures && wait < LongestWait; ++i)
        wait *= 2;
    return std::min(wait, LongestWait);
}

// 45 gives "45 秒", 120 gives "2 分钟" and 90 gives "1 分 30 秒".
QString Text::waitNotice(qint64 seconds) {
    const QString wait = seconds < 60        ? u"%1 秒"_s.arg(seconds)
                         : seconds % 60 == 0 ? u"%1 分钟"_s.arg(seconds / 60)
                                             : u"%1 分 %2 秒"_s.arg(seconds / 60).arg(seconds % 60);
    return u"登录失败次数过多，请 %1后再试。"_s.arg(wait);
}

namespace {

// The failures counted for name and the moment until which its attempts wait; nullopt when the database
// has no throttle table (a user who may not create it).
struct Throttle {
    int failures = 0;
    qint64 blockedUntil = 0;
};
// A name with no row yields a zero throttle: no failures and no block.
std::optional<Throttle> throttleOf(Database& db, const QString& name) {
    if (!db.hasOwnTables())
        return std::nullopt;
    Throttle throttle;
    QSqlQuery query =
        db.run(u"SELECT failures, blocked_until FROM LoginThrottle WHERE operator_name = ?"_s, {name});
    if (query.next()) {
        throttle.failures = query.value(0).toInt();
        throttle.blockedUntil = query.value(1).toLongLong();
    }
    return throttle;
}

// The old row is deleted and a new one inserted, and the audit entry is written in the same
// transaction. A blocked_until of 0 means the next attempt is checked at once.
void recordFailure(Database& db, const QString& name, const Throttle& before, qint64 now) {
    const int failures = before.failures + 1;
    const qint64 wait = waitAfter(failures);
    DbTransaction transaction(db);
    db.run(u"DELETE FROM LoginThrottle WHERE operator_name = ?"_s, {name});
    db.run(u"INSERT INTO LoginThrottle (operator_name, failures, blocked_until) VALUES (?, ?, ?)"_s,
           {name, failures, wait > 0 ? now + wait : qint64(0)});
    AuditTrail::recordAs(db, name, AuditTrail::Action::LoginRefused, {}, {},
                         u"密码错误（连续第 %1 次）"_s.arg(failures));
    transaction.commit();
}

} // namespace

Result check(Database& db, const QString& name, const QString& password, qint64 now) {
    Result result;
    if (isBlank(password)) {
        result.outcome = Outcome::BlankPassword;
        AuditTrail::recordAs(db, name, AuditTrail::Action::LoginRefused, {}, {}, u"密码为空"_s);
        return result;
    }
    const std::optional<Throttle> throttle = throttleOf(db, name);
    // The check is strict, so an attempt made exactly at blockedUntil is checked again.
    if (throttle && throttle->blockedUntil > now) {
        result.outcome = Outcome::Throttled;
        result.waitSeconds = throttle->blockedUntil - now;
        AuditTrail::recordAs(db, name, AuditTrail::Action::LoginRefused, {}, {},
                             u"失败次数过多，尚需等待 %1 秒，未核对密码"_s.arg(result.waitSeconds));
        return result;
    }
    QSqlQuery query = db.run(u"SELECT 密码, 管理员 FROM Admin WHERE 用户名 = ?"_s, {name});
    while (query.next()) {
        const QString stored = query.value(0).toString();
        const PasswordHash::Match match = PasswordHash::verify(password, stored);
        if (match == PasswordHash::Match::No)
            continue;
        result.outcome = Outcome::Accepted;
        result.isAdministrator = query.value(1).toString() == u"是"_s;
        // This ends the SELECT before the delete and the update below write to the database.
        query.finish();
        // The delete is skipped when there is nothing to clear, so a routine login writes no
        // throttle row.
        if (throttle && throttle->failures > 0)
            db.run(u"DELETE FROM LoginThrottle WHERE operator_name = ?"_s, {name});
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
        AuditTrail::recordAs(db, name, AuditTrail::Action::LoginAccepted, {}, {},
                             result.isAdministrator ? u"管理员"_s : QString());
        return result;
    }
    query.finish();
    // Without a throttle table, failures are neither counted nor delayed, and the outcome stays
    // Refused.
    if (throttle) {
        recordFailure(db, name, *throttle, now);
        // The wait is reported even though the outcome stays Refused, so the caller can show
        // waitNotice() at once.
        if (const qint64 wait = waitAfter(throttle->failures + 1); wait > 0)
            result.waitSeconds = wait;
    }
    return result;
}

} // namespace Login
