#pragma once

#include <QString>
#include <QStringList>

class TDataModule1;

// The operator login without its window: the list of operators and the check of a name and password
// against the table Admin. Both throw DbError when the database cannot answer.
namespace Login {

// Every operator name in the order the database returns them.
QStringList operatorNames(TDataModule1& db);

// True when password holds nothing but blanks and control characters.
bool isBlank(const QString& password);

enum class Outcome {
    BlankPassword, // refused before any query
    Refused,       // no operator with that name and password (the same for a wrong name)
    Accepted,
};
struct Result {
    Outcome outcome = Outcome::Refused;
    bool isAdministrator = false; // the row's 管理员 is exactly "是"
    bool rehashed = false;        // the row held a clear password and now holds its hash
    QString rehashError;          // the database's reason when that replacement failed (the login stands)
};

// Looks up the rows named name (the database's own comparison of names) and takes the first whose stored
// password matches, untrimmed: a salted hash is verified; a clear password left by an older program is
// compared as it stands and, on a match, replaced by its hash (the update is bound to the name and the old
// value, so a row changed meanwhile is left alone).
Result check(TDataModule1& db, const QString& name, const QString& password);

} // namespace Login
