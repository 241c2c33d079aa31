// import FILE.json...: stores invoices from JSON files (as export writes them) through the checks of Save and
// the form (the totals come from the lines). The invoices go into the database in batches (one transaction
// for many invoices of a kind, a savepoint for each); an invoice is reported stored once its batch is
// committed.
#include "ToolCommand.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "data/Database.h"
#include "storage/HeaderCheck.h"
#include "storage/InvoiceJson.h"
#include "storage/InvoiceStore.h"

using namespace Qt::StringLiterals;

namespace {

int importInvoices(QStringList args) {
    QString connection, dir, error, operatorName;
    if (!ToolIo::takeConnection(args, connection, dir, error) ||
        !ToolIo::takeOperator(args, operatorName, error)) {
        ToolIo::err(error);
        return 2;
    }
    if (args.isEmpty()) {
        ToolIo::err(
            u"usage: taxinvoice-tool import FILE.json... [--operator NAME] [--db CONNECTION] [--dir DIR]"_s);
        return 2;
    }
    Database db;
    if (!db.open(connection, dir, error)) {
        ToolIo::err(u"连接数据库错误：%1"_s.arg(error));
        return 1;
    }
    db.setOperatorName(operatorName); // each save is recorded in the audit trail under him
    int failures = 0;
    InvoiceStore::SaveBatch batch(db);
    // The invoices of the open batch: where each came from and its line for standard output.
    struct Pending {
        QString where, stored;
    };
    QList<Pending> pending;
    auto lose = [&](const QString& cause) {
        for (const Pending& invoice : pending)
            ToolIo::err(u"%1: (database): %2 %3"_s.arg(invoice.where, InvoiceStore::Text::SaveError, cause));
        failures += int(pending.size());
        pending.clear();
    };
    auto commit = [&] {
        try {
            batch.commit();
        } catch (const DbError& e) {
            lose(e.message());
            return;
        }
        for (const Pending& invoice : pending)
            ToolIo::out(invoice.stored);
        pending.clear();
    };
    for (const QString& file : args) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            ToolIo::err(u"%1: %2"_s.arg(file, in.errorString()));
            ++failures;
            continue;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            ToolIo::err(u"%1: not JSON at offset %2: %3"_s.arg(file)
                            .arg(parseError.offset)
                            .arg(parseError.errorString()));
            ++failures;
            continue;
        }
        // A file holds one invoice, or an array of invoices each stored on its own.
        QJsonArray invoices;
        if (document.isArray())
            invoices = document.array();
        else
            invoices.append(document.object());
        for (qsizetype i = 0; i < invoices.size(); ++i) {
            const QString at = document.isArray() ? u"[%1]."_s.arg(i) : QString();
            if (!invoices.at(i).isObject()) {
                ToolIo::err(u"%1: %2 must be an invoice object"_s.arg(file, at.isEmpty() ? u"the file"_s
                                                                                         : at.chopped(1)));
                ++failures;
                continue;
            }
            QString field;
            QList<int> ids;
            const std::optional<Invoice> invoice =
                InvoiceJson::fromJson(invoices.at(i).toObject(), field, error);
            if (!invoice) {
                ToolIo::err(u"%1: %2%3: %4"_s.arg(file, at, field, error));
                ++failures;
                continue;
            }
            if (!batch.accepts(invoice->kind))
                commit();
            bool stored = false;
            try {
                stored = InvoiceJson::store(batch, *invoice, field, error, &ids);
            } catch (const DbError& e) {
                lose(e.message());
                field = u"(database)"_s;
                error = InvoiceStore::Text::SaveError + u' ' + e.message();
            }
            if (!stored) {
                ToolIo::err(u"%1: %2%3: %4"_s.arg(file, at, field, error));
                ++failures;
                continue;
            }
            pending << Pending{
                at.isEmpty() ? file : file + u": "_s + at.chopped(1),
                u"%1: stored %2 %3 (%4 rows)"_s
                    .arg(file, kindOf(invoice->kind).code, HeaderText::trimmed(invoice->header.number))
                    .arg(ids.size())};
        }
    }
    commit();
    return failures == 0 ? 0 : 1;
}

const bool registered = registerToolCommand(
    {u"import"_s,
     u"import FILE.json... [--operator NAME] [--db CONNECTION] [--dir DIR]   store invoices through the checks of Save"_s,
     importInvoices});

} // namespace
