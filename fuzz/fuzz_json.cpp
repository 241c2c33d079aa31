// The JSON invoice import. Input: the file's bytes.
//  - A file that is refused names the offending field and the cause.
//  - An invoice that is read, written as JSON and read again gives the same header, the same texts in every
//    cell of the grid and the same JSON: what export writes, import reads unchanged.
#include "FuzzCheck.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "data/Database.h"
#include "storage/InvoiceJson.h"

using namespace Qt::StringLiterals;

namespace {

QString show(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void checkInvoice(const QJsonObject& invoice) {
    InvoiceHeader header;
    InvoiceGrid grid;
    QString field, error;
    const Kind* kind = InvoiceJson::fromJson(invoice, header, grid, field, error);
    if (!kind) {
        FUZZ_CHECK(!field.isEmpty() && !error.isEmpty(), show(invoice));
        return;
    }
    const int lines = static_cast<int>(invoice.value(u"lines"_s).toArray().size());
    const QJsonObject written = InvoiceJson::toJson(*kind, header, grid, lines);

    InvoiceHeader header2;
    InvoiceGrid grid2;
    const Kind* kind2 = InvoiceJson::fromJson(written, header2, grid2, field, error);
    FUZZ_CHECK(kind2 == kind, show(invoice) + u"\n-> "_s + show(written) + u"\n"_s + field + u": "_s + error);
    FUZZ_CHECK(header2.number == header.number && header2.party == header.party &&
                   header2.customerName == header.customerName &&
                   header2.customerCode == header.customerCode && header2.date == header.date,
               show(invoice) + u"\n-> "_s + show(written));
    FUZZ_CHECK(grid2.rowCount() == grid.rowCount(), show(invoice));
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int col = 0; col < InvoiceGrid::ColumnCount; ++col)
            FUZZ_CHECK(grid2.text(col, row) == grid.text(col, row),
                       show(invoice) + u"\n-> "_s + show(written) + u"\ncell %1,%2: "_s.arg(col).arg(row) +
                           fuzzShow(grid.text(col, row)) + u" / "_s + fuzzShow(grid2.text(col, row)));
    const QJsonObject rewritten = InvoiceJson::toJson(*kind2, header2, grid2, lines);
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
