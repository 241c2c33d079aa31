// The JSON invoice import. Input: the file's bytes.
//  - A file that is refused names the offending field and the cause.
//  - An invoice that is read, written as JSON and read again gives the same invoice (header, fields, lines,
//    totals) and the same JSON: what export writes, import reads unchanged.
#include "FuzzCheck.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

#include "data/Database.h"
#include "storage/InvoiceJson.h"

using namespace Qt::StringLiterals;

namespace {

QString show(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void checkInvoice(const QJsonObject& object) {
    QString field, error;
    const std::optional<Invoice> invoice = InvoiceJson::fromJson(object, field, error);
    if (!invoice) {
        FUZZ_CHECK(!field.isEmpty() && !error.isEmpty(), show(object));
        return;
    }
    const QJsonObject written = InvoiceJson::toJson(*invoice);
    const std::optional<Invoice> again = InvoiceJson::fromJson(written, field, error);
    FUZZ_CHECK(again && again->kind == invoice->kind,
               show(object) + u"\n-> "_s + show(written) + u"\n"_s + field + u": "_s + error);
    FUZZ_CHECK(*again == *invoice, show(object) + u"\n-> "_s + show(written));
    const QJsonObject rewritten = InvoiceJson::toJson(*again);
    FUZZ_CHECK(rewritten == written, show(written) + u"\n-> "_s + show(rewritten));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(fuzzBytes(data, size), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return 0;
    // A file holds one invoice, or an array of invoices.
    if (document.isObject()) {
        checkInvoice(document.object());
    } else {
        const QJsonArray invoices = document.array();
        for (const QJsonValue& invoice : invoices)
            if (invoice.isObject())
                checkInvoice(invoice.toObject());
    }
    return 0;
}
