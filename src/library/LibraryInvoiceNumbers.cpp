/*
 * Lists the invoice numbers a library search finds, once each, in the order of their first rows by
 * ID. A row whose trimmed number is empty is skipped.
 */
#include "library/LibraryInvoiceNumbers.h"

#include <QSet>
#include <QSqlQuery>

#include "data/Database.h"

using namespace Qt::StringLiterals;

QStringList libraryInvoiceNumbers(Database& db, const Kind& kind, const LibrarySearch& search) {
    const SqlStatement filter = LibrarySql::where(search);
    QSqlQuery query =
        db.run(u"SELECT 发票号码 FROM "_s + kind.table + filter.sql + u" ORDER BY ID"_s, filter.values);
    QStringList numbers;
    QSet<QString> seen;
    while (query.next()) {
        // Trimming makes numbers that differ only by surrounding spaces count as one invoice.
        const QString number = query.value(0).toString().trimmed();
        if (!number.isEmpty() && !seen.contains(number)) {
            seen.insert(number);
            numbers << number;
        }
    }
    return numbers;
}
