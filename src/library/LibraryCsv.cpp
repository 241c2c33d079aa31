#include "library/LibraryCsv.h"

#include <QIODevice>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <vector>

#include "data/Csv.h"
#include "data/Database.h"
#include "library/LibraryCells.h"

using namespace Qt::StringLiterals;

namespace Library {

namespace {

int fieldIndex(const QSqlRecord& record, const QString& name) {
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QString csvField(const QString& text) {
    return Csv::field(text);
}

QString csvCell(ValueType type, const QString& text) {
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    const bool formula =
        first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
    if (!formula)
        return csvField(text);
    if (type == ValueType::Integer || type == ValueType::Currency) {
        bool number = false;
        text.toDouble(&number);
        if (number)
            return csvField(text);
    }
    return csvField(u'\'' + text);
}

bool writeCsv(QIODevice& out, Database& db, const Kind& kind, const LibrarySearch& search,
              LibraryFigures& figures, QString& error) {
    figures = {};
    const SqlStatement listing = LibrarySql::listing(kind, search);
    QSqlQuery query = db.run(listing.sql, listing.values); // forward-only
    const QSqlRecord record = query.record();
    std::vector<ValueType> types;
    QStringList header;
    for (int i = 0; i < record.count(); ++i) {
        // PostgreSQL folds ID to lower case; the header keeps the table's own spelling.
        const QString name =
            record.fieldName(i).compare(u"ID"_s, Qt::CaseInsensitive) == 0 ? u"ID"_s : record.fieldName(i);
        header << csvField(name);
        types.push_back(columnType(kind, name));
    }
    const int numberAt = fieldIndex(record, NumberColumn);
    const int totalAt = fieldIndex(record, TotalColumn);
    auto write = [&](const QString& line) {
        const QByteArray bytes = line.toUtf8();
        if (out.write(bytes) != bytes.size()) {
            error = u"无法写入文件：%1"_s.arg(out.errorString());
            return false;
        }
        return true;
    };
    if (!write(u"\uFEFF"_s + header.join(u',') + u"\r\n"_s))
        return false;
    InvoiceRuns runs;
    QStringList fields;
    QString line;
    while (query.next()) {
        fields.clear();
        for (int i = 0; i < record.count(); ++i)
            fields << csvCell(types[static_cast<size_t>(i)],
                              displayText(types[static_cast<size_t>(i)], query.value(i)));
        line = fields.join(u',');
        line += u"\r\n"_s;
        if (!write(line))
            return false;
        ++figures.rows;
        if (numberAt >= 0 && !query.value(numberAt).isNull())
            runs.add(query.value(numberAt).toString(),
                     totalAt >= 0 ? moneyOf(query.value(totalAt)).value_or(Money()) : Money());
    }
    if (query.lastError().isValid())
        throw DbError(query.lastError().text());
    figures.invoices = runs.invoices();
    figures.total = runs.total();
    return true;
}

} // namespace Library
