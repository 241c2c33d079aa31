#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

class Database;
class QIODevice;

// Who did what and when, in the table AuditTrail. An entry is written through the connection that makes the
// change it records, inside the change's own transaction where there is one, so the change and its entry
// are committed or rolled back together.
namespace AuditTrail {

// The actions, as the trail shows them.
namespace Action {
inline const QString Save = QStringLiteral(u"保存发票");
inline const QString Replace = QStringLiteral(u"修改发票");
inline const QString Void = QStringLiteral(u"作废发票");
inline const QString LibraryEdit = QStringLiteral(u"发票库修改");
inline const QString LoginAccepted = QStringLiteral(u"登录成功");
inline const QString LoginRefused = QStringLiteral(u"登录失败");
inline const QString OperatorAdded = QStringLiteral(u"新增操作员");
inline const QString OperatorChanged = QStringLiteral(u"修改操作员");
inline const QString OperatorDeleted = QStringLiteral(u"删除操作员");
inline const QString Backup = QStringLiteral(u"备份数据库");
inline const QString Restore = QStringLiteral(u"恢复数据库");
inline const QString Compact = QStringLiteral(u"压缩数据库");
} // namespace Action

struct Entry {
    qint64 id = 0;
    QDateTime at;
    QString operatorName;
    QString action;
    QString kindCode;      // FP01 .. FP05, empty when no invoice is concerned
    QString invoiceNumber; // empty when no invoice is concerned
    QString detail;
};

// Adds an entry at the present moment under the operator of the connection (Database::operatorName()),
// inside whatever transaction is open on it. A database without the program's own tables (a user who may
// not create them) keeps no trail: nothing is written then. Throws DbError.
void record(Database& db, const QString& action, const QString& kindCode = {}, const QString& number = {},
            const QString& detail = {});
// The same under another operator's name (a login names the operator who tries).
void recordAs(Database& db, const QString& operatorName, const QString& action, const QString& kindCode = {},
              const QString& number = {}, const QString& detail = {});

// An entry as the values of insertSql()'s placeholders, for a writer that sends it along with its own
// statement (one round trip to a server for a change and its entry); nothing when the database keeps no
// trail. recordAs writes exactly this.
std::optional<QVariantList> entryValues(Database& db, const QString& operatorName, const QString& action,
                                        const QString& kindCode, const QString& number,
                                        const QString& detail);
// The INSERT of one entry, a placeholder for each of entryValues.
const QString& insertSql();

// What the trail window and the companion list: every condition that is set narrows the list.
struct Filter {
    QDate from, to;       // first and last day; an invalid date leaves that end open
    QString operatorName; // exact
    QString action;       // exact
    QString invoiceNumber;
};

// At most limit entries of the filter, newest first, older than the entry beforeId (from the newest when
// empty). Throws DbError.
std::vector<Entry> page(Database& db, const Filter& filter, std::optional<qint64> beforeId, int limit);

// The column headings of the list and of the CSV, and an entry's texts in that order.
QStringList headings();
QStringList texts(const Entry& entry);

// Writes the filter's entries, newest first, as CSV. Throws DbError; false with error set when the output
// cannot be written.
bool writeCsv(QIODevice& out, Database& db, const Filter& filter, QString& error);

// A short text of a changed value for a detail: long texts cut, line breaks shown as blanks.
QString shortValue(const QString& text);

} // namespace AuditTrail
