// print KIND NUMBER... [--printer NAME] [--values-only]: stored invoices printed through CUPS as one job, one
// page each, with the printer's calibration from Config.Ini.
#include "PrintedInvoices.h"
#include "ToolCommand.h"

#include <QPrinter>

#include "data/Database.h"
#include "invoice/Layouts.h"
#include "print/PageFonts.h"
#include "print/PrinterJob.h"
#include "storage/InvoiceStore.h"

using namespace Qt::StringLiterals;

namespace PrintedInvoices {

// The name is uppercased first, so "fp01" matches code FP01. Otherwise it is looked up as a table
// name, unchanged.
const Kind* kindNamed(const QString& name) {
    if (const Kind* kind = kindByCode(name.toUpper()))
        return kind;
    return kindByTable(name);
}

// Refuses --printer with no value or an empty one. valuesOnly is left unset unless --values-only
// appears; removeAll drops every copy, so giving it twice is accepted.
bool takePrinterOptions(QStringList& args, QString& printer, std::optional<bool>& valuesOnly,
                        QString& error) {
    bool ok = true;
    const bool given = args.contains(u"--printer"_s);
    printer = ToolIo::takeOption(args, u"--printer"_s, &ok);
    if (!ok || (given && printer.isEmpty())) {
        error = u"--printer needs a printer name"_s;
        return false;
    }
    if (args.removeAll(u"--values-only"_s) > 0)
        valuesOnly = true;
    return true;
}

// Opens its own Database and loads the numbers in the order given. It stops at the first number
// not stored, with that number in the error. A DbError becomes error text, not an exception.
bool load(const QString& connection, const QString& dir, const Kind& kind, const QStringList& numbers,
          std::vector<Invoice>& invoices, QString& error) {
    Database db;
    if (!db.open(connection, dir, error)) {
        error = u"连接数据库错误：%1"_s.arg(error);
        return false;
    }
    try {
        for (const QString& number : numbers) {
            std::optional<Invoice> invoice = InvoiceStore::LoadInvoice(db, kind, number);
            if (!invoice) {
                error = u"数据库中无此发票：%1 %2"_s.arg(kind.code, number);
                return false;
            }
            invoices.push_back(std::move(*invoice));
        }
    } catch (const DbError& e) {
        error = e.message();
        return false;
    }
    return true;
}

} // namespace PrintedInvoices

namespace {

const QString Usage = u"usage: taxinvoice-tool print KIND NUMBER... [--printer NAME] [--values-only] "
                      "[--db CONNECTION] [--dir DIR]"_s;

// Returns 2 for usage errors and an unknown kind, and 1 when the printer, the database or the job
// fails.
int print(QStringList args) {
    QString connection, dir, printerName, error;
    std::optional<bool> valuesOnly;
    if (!PrintedInvoices::takePrinterOptions(args, printerName, valuesOnly, error) ||
        !ToolIo::takeConnection(args, connection, dir, error)) {
        ToolIo::err(error);
        return 2;
    }
    // Needs the kind and at least one number. A leading '-' means an option was left that none of
    // the takers knew.
    if (args.size() < 2 || args.first().startsWith(u'-')) {
        ToolIo::err(Usage);
        return 2;
    }
    const Kind* kind = PrintedInvoices::kindNamed(args.takeFirst());
    if (!kind) {
        ToolIo::err(u"unknown invoice kind (FP01 to FP05)"_s);
        return 2;
    }
    // The printer is chosen before any invoice is loaded, so an unknown printer fails without
    // touching the database.
    QPrinter printer(QPrinter::HighResolution);
    if (!PrinterJob::choosePrinter(printer, printerName, error)) {
        ToolIo::err(error);
        return 1;
    }
    PrinterJob::Request request;
    request.texts = PageTexts{Layouts::NoticeText, Layouts::CreditLine};
    // Passed on unset, not as false, when --values-only is absent.
    request.valuesOnly = valuesOnly;
    if (!PrintedInvoices::load(connection, dir, *kind, args, request.invoices, error)) {
        ToolIo::err(error);
        return 1;
    }
    // Page fonts are installed before the job draws any page.
    installPageFonts();
    const PrinterJob::Result result = PrinterJob::print(printer, dir, request);
    if (!result.ok) {
        ToolIo::err(result.error);
        return 1;
    }
    // The printer's name is read back from the QPrinter that choosePrinter set up.
    ToolIo::out(u"%1 page(s) sent to printer %2"_s.arg(result.pages).arg(printer.printerName()));
    return 0;
}

const bool registered = registerToolCommand(
    {u"print"_s,
     u"print KIND NUMBER... [--printer NAME] [--values-only]   stored invoices printed as one job (CUPS)"_s,
     print});

} // namespace
