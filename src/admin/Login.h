#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Database;

// The operator login without its window: the list of operators and the check of a name and password
// against the table Admin. Both throw DbError when the database cannot answer.
namespace Login {

// Every operator name in the order the database returns them.
QStringList operatorNames(Database& db);

// True when password holds nothing but blanks and control characters.
bool isBlank(const QString& password);

enum class Outcome {
    BlankPassword, // refused before any query
    Refused,       // no operator with that name and password (the same for a wrong name)
    Throttled,     // too many wrong passwords for this name: not checked, try again in waitSeconds
    Accepted,
};
struct Result {
    Outcome outcome = Outcome::Refused;
    qint64 waitSeconds = 0;       // Throttled: how long until the next attempt is checked
    bool isAdministrator = false; // the row's 管理员 is exactly "是"
    bool rehashed = false;        // the row held a clear password and now holds its hash
    QString rehashError;          // the database's reason when that replacement failed (the login stands)
};

// Looks up the rows named name (the database's own comparison of names) and takes the first whose stored
// password matches, untrimmed: a salted hash is verified; a clear password left by an older program is
// compared as it stands and, on a match, replaced by its hash (the update is bound to the name and the old
// value, so a row changed meanwhile is left alone).
//
// Wrong passwords are counted per typed name, whether an operator has it or not: from the
// FreeFailures-th on, the name's next attempt waits FirstWait seconds, doubling with every further failure up
// to LongestWait. A right password clears the count. The count is kept in the database, so a restart does
// not clear it. now is the time in seconds since 1970 (the clock, unless a test sets it).
Result check(Database& db, const QString& name, const QString& password,
             qint64 now = QDateTime::currentSecsSinceEpoch());

inline constexpr int FreeFailures = 5;
inline constexpr qint64 FirstWait = 30;
inline constexpr qint64 LongestWait = 15 * 60;
// The wait after the given number of consecutive failures (0 while fewer than FreeFailures).
qint64 waitAfter(int failures);
namespace Text {
// What the operator is told of a wait: "登录失败次数过多，请 30 秒后再试。", "… 1 分 30 秒后 …", "… 15 分钟后
// …".
QString waitNotice(qint64 seconds);
} // namespace Text

} // namespace Login
