// void KIND NUMBER: voids a stored invoice into the archive, as the library's 作废 does.
// voided KIND [--number N] [--from D --to D] [--csv FILE]: the kind's voided invoices, latest first.
#include "ToolCommand.h"

#include <QSaveFile>

#include "data/Database.h"
#include "data/NewestFirst.h"
#include "data/WholeFile.h"
#include "invoice/ValueTypes.h"
#include "storage/VoidArchive.h"

using namespace Qt::StringLiterals;

namespace {

// Shown when --reason has no value or the args are not exactly KIND NUMBER.
const QString VoidUsage =
    u"usage: taxinvoice-tool void KIND NUMBER [--reason TEXT] [--operator NAME] [--db CONNECTION] [--dir DIR]"_s;
// Shown for a bad option value or when anything besides KIND is left.
const QString VoidedUsage =
    u"usage: taxinvoice-tool voided KIND [--number N] [--from DATE --to DATE] [--csv FILE] [--db CONNECTION] "
    "[--dir DIR]   (DATE: yyyy-MM-dd)"_s;

// Accepts only kind codes, uppercased first, and never a table name. It prints its own message, so
// callers just return 2 on null.
const Kind* kindOrComplain(const QString& code) {
    const Kind* kind = kindByCode(code.toUpper());
    if (!kind)
        ToolIo::err(u"unknown invoice kind %1: use FP01, FP02, FP03, FP04 or FP05"_s.arg(code));
    return kind;
}

// Returns 2 for usage errors and an unknown kind, and 1 when the database cannot be opened or the
// void does not happen.
int voidInvoice(QStringList args) {
    QString connection, dir, error, operatorName;
    if (!ToolIo::takeConnection(args, connection, dir, error) ||
        !ToolIo::takeOperator(args, operatorName, error)) {
        ToolIo::err(error);
        return 2;
    }
    bool okReason = true;
    // Surrounding spaces are removed from the reason; it is empty when --reason is absent.
    const QString reason = ToolIo::takeOption(args, u"--reason"_s, &okReason).trimmed();
    // Exactly KIND and NUMBER must remain after the options are taken.
    if (!okReason || args.size() != 2) {
        ToolIo::err(VoidUsage);
        return 2;
    }
    const Kind* kind = kindOrComplain(args.at(0));
    if (!kind)
        return 2;
    Database db;
    if (!db.open(connection, dir, error)) {
        ToolIo::err(u"连接数据库错误：%1"_s.arg(error));
        return 1;
    }
    // Set before voiding, so the operator name is on the database when voidInvoice runs.
    db.setOperatorName(operatorName);
    const VoidArchive::VoidResult result = VoidArchive::voidInvoice(db, *kind, args.at(1), reason);
    // Voided exits 0 and NotStored exits 1 with its own message. Failed breaks out to print
    // result.error.
    switch (result.outcome) {
    case VoidArchive::VoidResult::Outcome::Voided:
        ToolIo::out(u"作废成功：%1 %2 (%3 rows)"_s.arg(kind->code, args.at(1)).arg(result.rows));
        return 0;
    case VoidArchive::VoidResult::Outcome::NotStored:
        ToolIo::err(u"作废失败：%1 %2 数据库中无此发票"_s.arg(kind->code, args.at(1)));
        return 1;
    case VoidArchive::VoidResult::Outcome::Failed:
        break;
    }
    // Also reached for any outcome the switch does not list.
    ToolIo::err(u"作废失败：%1"_s.arg(result.error));
    return 1;
}

// Returns 2 for usage errors, an unknown kind or bad dates, and 1 for database or CSV failures.
int listVoided(QStringList args) {
    QString connection, dir, error;
    if (!ToolIo::takeConnection(args, connection, dir, error)) {
        ToolIo::err(error);
        return 2;
    }
    bool okNumber = true, okFrom = true, okTo = true, okCsv = true;
    VoidArchive::VoidSearch search;
    // The number goes straight into the search, with no check of its own here.
    search.number = ToolIo::takeOption(args, u"--number"_s, &okNumber);
    const QString from = ToolIo::takeOption(args, u"--from"_s, &okFrom);
    const QString to = ToolIo::takeOption(args, u"--to"_s, &okTo);
    const QString csv = ToolIo::takeOption(args, u"--csv"_s, &okCsv);
    if (!okNumber || !okFrom || !okTo || !okCsv || args.size() != 1) {
        ToolIo::err(VoidedUsage);
        return 2;
    }
    const Kind* kind = kindOrComplain(args.first());
    if (!kind)
        return 2;
    // Called even when neither date is given. On failure it returns 2 without a message of its own
    // here.
    if (!ToolIo::parseDates(from, to, search.from, search.to))
        return 2;
    Database db;
    if (!db.open(connection, dir, error)) {
        ToolIo::err(u"连接数据库错误：%1"_s.arg(error));
        return 1;
    }
    try {
        // The CSV path writes nothing to standard output and returns before the headings line.
        if (!csv.isEmpty()) {
            // Written beside and renamed into place: a failed export leaves no half-written file.
            if (!ToolIo::writeWholeFile(csv, [&](QIODevice& out, QString& why) {
                    return VoidArchive::writeCsv(out, db, *kind, search, why);
                }))
                return 1;
            return 0;
        }
        // Tab-separated lines under a heading line, a page at a time.
        ToolIo::out(VoidArchive::headings().join(u'\t'));
        // The first callback fetches up to limit rows of the kind before the given position, with
        // no position on the first call. The second prints each row tab-separated and returns
        // true.
        NewestFirst::forEach([&](std::optional<qint64> before,
                                 int limit) { return VoidArchive::page(db, *kind, search, before, limit); },
                             [](const VoidArchive::VoidedInvoice& voided) {
                                 ToolIo::out(VoidArchive::texts(voided).join(u'\t'));
                                 return true;
                             });
    } catch (const DbError& e) {
        ToolIo::err(u"查询失败：%1"_s.arg(e.message()));
        return 1;
    }
    return 0;
}

// With &&, "voided" is registered only if registering "void" returned true.
const bool registered =
    registerToolCommand(
        {u"void"_s,
         u"void KIND NUMBER [--reason TEXT] [--operator NAME]   void a stored invoice into the "
         "archive of voided invoices"_s,
         voidInvoice}) &&
    registerToolCommand(
        {u"voided"_s,
         u"voided KIND [--number N] [--from D --to D] [--csv FILE]   the voided invoices of a "
         "kind"_s,
         listVoided});

} // namespace
