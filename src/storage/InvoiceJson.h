#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

#include "invoice/Invoice.h"
#include "invoice/Kinds.h"
#include "storage/InvoiceStore.h"

// An invoice as JSON, for the export and import commands. Keys are the kind's column names:
//   { "kind": "FP01",
//     "header": { "发票号码": ..., "承租方": ..., "客户名称": ..., "客户编码": ...,
//                 "开票日期": "2009-11-26 09:30:15",
//                 and the kind's other invoice-level fields ("开票人", "收款人", "备注", ...) },
//     "lines":  [ { "租赁项目": ..., "开始日期": "2009-02-01", ... }, ... ],
//     "totals": { "金额合计": "3750.5", "金额大写": "..." } }
// Every value is the text of its box or cell.
namespace InvoiceJson {

// The invoice with each of its lines.
QJsonObject toJson(const Invoice& invoice);

// Reads an invoice. On a fault returns nothing with field set to the path of the offending value
// ("lines[1].单价", "header.开票日期") and error to the cause.
std::optional<Invoice> fromJson(const QJsonObject& invoice, QString& field, QString& error);

// Where a column's value sits in the JSON: "header.客户编码", "totals.金额合计", "lines[2].数量".
QString fieldPath(const Kind& kind, const QString& column, int line);

// Validates and stores one invoice read from JSON as Save does, with the checks of the form: the header's,
// each value's conversion, the amounts the money columns can print, and the totals, which are those the
// form's totals rule gives for the lines (a file stating other totals is refused; one stating none gets
// them). On a refusal returns false with field and error set. Nothing of the invoice is stored then.
bool store(Database& db, const Invoice& invoice, QString& field, QString& error, QList<int>* ids = nullptr);
// The same within a batch of a bulk import: stored once the batch commits. Throws DbError when the batch's
// transaction is lost.
bool store(InvoiceStore::SaveBatch& batch, const Invoice& invoice, QString& field, QString& error,
           QList<int>* ids = nullptr);

} // namespace InvoiceJson
