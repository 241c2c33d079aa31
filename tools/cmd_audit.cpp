// audit [--from D --to D] [--operator NAME] [--action A] [--number N] [--csv FILE]: the audit trail, newest
// first.
#include "ToolCommand.h"

#include <QSaveFile>

#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/NewestFirst.h"
#include "data/WholeFile.h"
#include "invoice/ValueTypes.h"

using namespace Qt::StringLiterals;

namespace {

const QString Usage =
    u"usage: taxinvoice-tool audit [--from DATE --to DATE] [--operator NAME] [--action ACTION] [--number N] "
    "[--csv FILE] [--db CONNECTION] [--dir DIR]   (DATE: yyyy-MM-dd)"_s;

// Takes --dir and --db/--db-file first, then every other option, so that whatever is left over is
// an error. Usage errors exit with 2 and database failures exit with 1.
int audit(QStringList args) {
    QString connection, dir, error;
    if (!ToolIo::takeConnection(args, connection, dir, error)) {
        ToolIo::err(error);
        return 2;
    }
    // Each flag goes false when its option is given without a value. All of them are checked
    // together, so any such case prints the one usage line.
    bool okFrom = true, okTo = true, okOperator = true, okAction = true, okNumber = true, okCsv = true;
    AuditTrail::Filter filter;
    const QString from = ToolIo::takeOption(args, u"--from"_s, &okFrom);
    const QString to = ToolIo::takeOption(args, u"--to"_s, &okTo);
    filter.operatorName = ToolIo::takeOption(args, u"--operator"_s, &okOperator);
    filter.action = ToolIo::takeOption(args, u"--action"_s, &okAction);
    filter.invoiceNumber = ToolIo::takeOption(args, u"--number"_s, &okNumber);
    const QString csv = ToolIo::takeOption(args, u"--csv"_s, &okCsv);
    // Anything left in args, such as an unknown option or a stray word, is refused the same way as
    // a missing value.
    if (!okFrom || !okTo || !okOperator || !okAction || !okNumber || !okCsv || !args.isEmpty()) {
        ToolIo::err(Usage);
        return 2;
    }
    // parseDates prints which date is wrong itself, so only the exit code is set here.
    if (!ToolIo::parseDates(from, to, filter.from, filter.to))
        return 2;
    Database db;
    if (!db.open(connection, dir, error)) {
        ToolIo::err(u"连接数据库错误：%1"_s.arg(error));
        return 1;
    }
    // Without its own tables the database has no audit trail to read.
    if (!db.hasOwnTables()) {
        ToolIo::err(u"数据库中没有操作日志（当前用户无权创建该表）"_s);
        return 1;
    }
    try {
        // With --csv the whole listing goes to the file and nothing goes to standard output.
        // writeWholeFile leaves no half-written file when the write fails.
        if (!csv.isEmpty()) {
            if (!ToolIo::writeWholeFile(csv, [&](QIODevice& out, QString& why) {
                    return AuditTrail::writeCsv(out, db, filter, why);
                }))
                return 1;
            return 0;
        }
        ToolIo::out(AuditTrail::headings().join(u'\t'));
        // The first lambda fetches one page through AuditTrail::page, given the before cursor and
        // limit that NewestFirst passes. The second prints each entry as a tab-separated row under
        // the headings and returns true to keep going.
        NewestFirst::forEach([&](std::optional<qint64> before,
                                 int limit) { return AuditTrail::page(db, filter, before, limit); },
                             [](const AuditTrail::Entry& entry) {
                                 ToolIo::out(AuditTrail::texts(entry).join(u'\t'));
                                 return true;
                             });
    } catch (const DbError& e) {
        ToolIo::err(u"查询失败：%1"_s.arg(e.message()));
        return 1;
    }
    return 0;
}

// The command registers itself while statics are initialised; the bool exists only to make that
// call.
const bool registered = registerToolCommand(
    {u"audit"_s,
     u"audit [--from D --to D] [--operator NAME] [--action A] [--number N] [--csv FILE]   the audit trail, newest first"_s,
     audit});

} // namespace
