// library KIND [--number N | --name TEXT | --from DATE --to DATE] [--csv FILE | --xlsx FILE]: the invoice
// library's figures (and its listed rows as CSV or as an Excel workbook) for scripts and the accountant.
#include "ToolCommand.h"

#include <QSaveFile>

#include "data/Database.h"
#include "data/WholeFile.h"
#include "invoice/ValueTypes.h"
#include "library/LibraryCsv.h"
#include "library/LibraryFigures.h"
#include "library/LibrarySearch.h"
#include "library/LibraryXlsx.h"

using namespace Qt::StringLiterals;

namespace {

// Printed for every malformed command line, including a second search or both --csv and --xlsx.
const QString Usage =
    u"usage: taxinvoice-tool library KIND [--number N | --name TEXT | --from DATE --to DATE] [--csv FILE | "
    u"--xlsx FILE] "
    "[--db CONNECTION] [--dir DIR]   (KIND: FP01..FP05, a table name or a kind name; DATE: yyyy-MM-dd)"_s;

// With no search option the default LibrarySearch is used. Standard output only ever gets the
// count and the total; rows go to the CSV or .xlsx file.
int library(QStringList args) {
    QString connection, dir, error;
    if (!ToolIo::takeConnection(args, connection, dir, error)) {
        ToolIo::err(error);
        return 2;
    }
    bool okNumber = true, okName = true, okFrom = true, okTo = true, okCsv = true, okXlsx = true;
    // Presence is recorded before takeOption removes the options, so an option given with an empty
    // value still counts as a search.
    const bool hasNumber = args.contains(u"--number"_s), hasName = args.contains(u"--name"_s);
    const bool hasFrom = args.contains(u"--from"_s), hasTo = args.contains(u"--to"_s);
    const QString number = ToolIo::takeOption(args, u"--number"_s, &okNumber);
    const QString name = ToolIo::takeOption(args, u"--name"_s, &okName);
    const QString from = ToolIo::takeOption(args, u"--from"_s, &okFrom);
    const QString to = ToolIo::takeOption(args, u"--to"_s, &okTo);
    const QString csv = ToolIo::takeOption(args, u"--csv"_s, &okCsv);
    const QString xlsx = ToolIo::takeOption(args, u"--xlsx"_s, &okXlsx);
    // --from and --to together count as one search. For example, "--number 5 --name X" counts two
    // and is refused, while "--from D --to D" counts one.
    const int searches = int(hasNumber) + int(hasName) + int(hasFrom || hasTo);
    // After the options are taken, exactly the KIND must remain.
    if (!okNumber || !okName || !okFrom || !okTo || !okCsv || !okXlsx || args.size() != 1 || searches > 1 ||
        (!csv.isEmpty() && !xlsx.isEmpty())) {
        ToolIo::err(Usage);
        return 2;
    }
    const Kind* kind = ToolIo::findKind(args.first());
    if (!kind) {
        ToolIo::err(u"unknown invoice kind: %1"_s.arg(args.first()));
        return 2;
    }
    LibrarySearch search;
    if (hasNumber) {
        search = LibrarySearch::number(number);
    } else if (hasName) {
        search = LibrarySearch::name(name);
    } else if (hasFrom || hasTo) {
        QDate first;
        QDate last;
        // On bad dates this returns 2 without a message of its own here.
        if (!ToolIo::parseDates(from, to, first, last))
            return 2;
        search = LibrarySearch::dates(first, last);
    }

    Database db;
    if (!db.open(connection, dir, error)) {
        ToolIo::err(u"连接数据库错误：%1"_s.arg(error));
        return 1;
    }
    // Filled by whichever branch runs: the writers fill it while writing rows, and countFigures
    // fills it when there is no file.
    LibraryFigures figures;
    try {
        if (!xlsx.isEmpty()) {
            if (!Library::writeXlsx(xlsx, db, *kind, search, figures, error)) {
                ToolIo::err(error);
                return 1;
            }
        } else if (csv.isEmpty()) {
            // No output file was asked for, so only the figures are computed.
            figures = Library::countFigures(db, *kind, search, 0);
        } else {
            // Written beside and renamed into place: a failed export leaves no half-written file.
            if (!ToolIo::writeWholeFile(csv, [&](QIODevice& out, QString& why) {
                    return Library::writeCsv(out, db, *kind, search, figures, why);
                }))
                return 1;
        }
    } catch (const DbError& e) {
        ToolIo::err(u"查询失败：%1"_s.arg(e.message()));
        return 1;
    }
    // Reached on each successful path, so the count and total are printed whether or not a file
    // was written.
    ToolIo::out(u"发票份数\t"_s + Library::countText(figures));
    ToolIo::out(u"总共金额\t"_s + Library::totalText(figures));
    return 0;
}

const bool registered = registerToolCommand(
    {u"library"_s,
     u"library KIND [--number N|--name T|--from D --to D] [--csv FILE|--xlsx FILE] [--db CONNECTION]   invoice count and total, rows as CSV or .xlsx"_s,
     library});

} // namespace
