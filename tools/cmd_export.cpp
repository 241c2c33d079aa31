// export KIND NUMBER [--voided]: a stored invoice, or the last voided one of that number, as JSON on standard
// output.
#include "ToolCommand.h"

#include <QJsonDocument>

#include "data/Database.h"
#include "storage/InvoiceJson.h"
#include "storage/InvoiceStore.h"
#include "storage/VoidArchive.h"

using namespace Qt::StringLiterals;

namespace {

int exportInvoice(QStringList args) {
    QString connection, dir, error;
    if (!ToolIo::takeConnection(args, connection, dir, error)) {
        ToolIo::err(error);
        return 2;
    }
    // --voided: the invoice as the archive keeps it (its latest void), in the JSON it had before the void.
    const bool voided = args.removeAll(u"--voided"_s) > 0;
    if (args.size() != 2) {
        ToolIo::err(u"usage: taxinvoice-tool export KIND NUMBER [--voided] [--db CONNECTION] [--dir DIR]"_s);
        return 2;
    }
    const Kind* kind = kindByCode(args.at(0).toUpper());
    if (!kind) {
        ToolIo::err(u"unknown invoice kind %1: use FP01, FP02, FP03, FP04 or FP05"_s.arg(args.at(0)));
        return 2;
    }
    Database db;
    if (!db.open(connection, dir, error)) {
        ToolIo::err(u"连接数据库错误：%1"_s.arg(error));
        return 1;
    }
    std::optional<Invoice> invoice;
    try {
        if (!voided) {
            invoice = InvoiceStore::LoadInvoice(db, *kind, args.at(1));
        } else if (const auto entry = VoidArchive::latestVoid(db, *kind, args.at(1))) {
            invoice = VoidArchive::archivedInvoice(db, entry->id);
        } else {
            ToolIo::err(u"%1 %2: 废票库中无此发票"_s.arg(kind->code, args.at(1)));
            return 1;
        }
    } catch (const DbError& e) {
        ToolIo::err(e.message());
        return 1;
    }
    if (!invoice) {
        ToolIo::err(u"%1 %2: %3"_s.arg(kind->code, args.at(1), InvoiceStore::Text::NotFound.trimmed()));
        return 1;
    }
    const QByteArray json = QJsonDocument(InvoiceJson::toJson(*invoice)).toJson();
    ToolIo::out(QString::fromUtf8(json).trimmed());
    return 0;
}

const bool registered = registerToolCommand(
    {u"export"_s,
     u"export KIND NUMBER [--voided] [--db CONNECTION] [--dir DIR]   a stored (or voided) invoice as JSON"_s,
     exportInvoice});

} // namespace
