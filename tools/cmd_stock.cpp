// stock add KIND FIRST LAST | stock report KIND [--csv FILE]: the paper invoices received by number range,
// and what became of their numbers.
#include "ToolCommand.h"

#include <QSaveFile>

#include "data/Database.h"
#include "data/WholeFile.h"
#include "library/LibraryCsv.h"
#include "storage/InvoiceStock.h"

using namespace Qt::StringLiterals;

namespace {

// Shown for any command line that fits neither the add form nor the report form.
const QString Usage = u"usage: taxinvoice-tool stock add KIND FIRST LAST | stock report KIND [--csv FILE] "
                      "[--db CONNECTION] [--dir DIR]   (KIND: FP01..FP05)"_s;

// Each field goes through Library::csvCell as text; fields are joined by commas and the row ends
// in CRLF. For example, {"a","b"} gives the cells of a and b, a comma, then "\r\n".
QString csvRow(const QStringList& texts) {
    QStringList fields;
    for (const QString& text : texts)
        fields << Library::csvCell(ValueType::Text, text);
    return fields.join(u',') + u"\r\n"_s;
}

// The report as CSV (UTF-8 with a byte-order mark, CRLF), one row per range, written beside and renamed into
// place.
bool writeCsv(const QString& path, const std::vector<InvoiceStock::RangeReport>& lines, QString& error) {
    // The byte-order mark is written once, before the headings row.
    QString text = u"\uFEFF"_s + csvRow(InvoiceStock::reportHeadings());
    for (const InvoiceStock::RangeReport& line : lines)
        text += csvRow(InvoiceStock::reportTexts(line));
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(path);
    // A short write counts as a failure. QSaveFile writes to a temporary file and replaces path
    // only when committed, which WholeFile::finish does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        error = u"无法写入文件 %1：%2"_s.arg(path, file.errorString());
        return false;
    }
    return WholeFile::finish(file, error);
}

// Returns 2 for usage errors and an unknown kind, and 1 for a refused range, a database error or a
// CSV that cannot be written.
int stock(QStringList args) {
    QString connection, dir, error;
    if (!ToolIo::takeConnection(args, connection, dir, error)) {
        ToolIo::err(error);
        return 2;
    }
    bool okCsv = true;
    const QString csv = ToolIo::takeOption(args, u"--csv"_s, &okCsv);
    const QString action = args.value(0);
    // add needs exactly 4 args and refuses --csv, as in "stock add FP01 100 200". report needs
    // exactly 2, as in "stock report FP01".
    const bool add = action == u"add"_s && args.size() == 4 && csv.isEmpty();
    const bool report = action == u"report"_s && args.size() == 2;
    if (!okCsv || (!add && !report)) {
        ToolIo::err(Usage);
        return 2;
    }
    // Both accepted forms have at least two args, so at(1) is always there.
    const Kind* kind = ToolIo::findKind(args.at(1));
    if (!kind) {
        ToolIo::err(u"unknown invoice kind: %1"_s.arg(args.at(1)));
        return 2;
    }
    Database db;
    if (!db.open(connection, dir, error)) {
        ToolIo::err(u"连接数据库错误：%1"_s.arg(error));
        return 1;
    }
    try {
        if (add) {
            // A range that makeRange or addRange refuses arrives as RangeRefused, which is caught
            // below with its message.
            const InvoiceStock::Range range = InvoiceStock::makeRange(*kind, args.at(2), args.at(3));
            // The range is recorded under the fixed name "taxinvoice-tool".
            InvoiceStock::addRange(db, range, u"taxinvoice-tool"_s);
            // Prints the first and last numbers as makeRange returned them.
            ToolIo::out(u"%1\t%2-%3"_s.arg(kind->code, range.first, range.last));
            return 0;
        }
        const std::vector<InvoiceStock::RangeReport> lines = InvoiceStock::report(db, *kind);
        // With --csv nothing goes to standard output, not even the headings.
        if (!csv.isEmpty()) {
            if (!writeCsv(csv, lines, error)) {
                ToolIo::err(error);
                return 1;
            }
            return 0;
        }
        // Tab-separated, headings first, then one line per range in the order report returned
        // them.
        ToolIo::out(InvoiceStock::reportHeadings().join(u'\t'));
        for (const InvoiceStock::RangeReport& line : lines)
            ToolIo::out(InvoiceStock::reportTexts(line).join(u'\t'));
    } catch (const InvoiceStock::RangeRefused& refused) {
        ToolIo::err(refused.message);
        return 1;
    } catch (const DbError& e) {
        ToolIo::err(u"数据库操作失败：%1"_s.arg(e.message()));
        return 1;
    }
    return 0;
}

const bool registered = registerToolCommand(
    {u"stock"_s,
     u"stock add KIND FIRST LAST | stock report KIND [--csv FILE]   paper invoice ranges, used numbers and gaps"_s,
     stock});

} // namespace
