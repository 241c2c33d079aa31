#include "library/LibraryCsv.h"

#include <QIODevice>
#include <QStringList>

#include <algorithm>

#include "data/Csv.h"
#include "data/Database.h"
#include "library/LibraryCells.h"

using namespace Qt::StringLiterals;

namespace Library {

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

namespace {

bool isAsciiSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether the first or the last character of UTF-8 text is a blank by QChar::isSpace, as csvField asks.
bool blankAtEnds(std::string_view text) {
    const auto first = static_cast<unsigned char>(text.front());
    const auto last = static_cast<unsigned char>(text.back());
    if (first < 0x80 && last < 0x80)
        return isAsciiSpace(first) || isAsciiSpace(last);
    // A character takes at most four bytes: decode the ends only.
    const size_t edge = std::min<size_t>(4, text.size());
    const QString head = QString::fromUtf8(text.substr(0, edge));
    const QString tail = QString::fromUtf8(text.substr(text.size() - edge));
    return head.front().isSpace() || tail.back().isSpace();
}

} // namespace

void appendCsvCell(std::string& out, ValueType type, std::string_view text) {
    if (text.empty())
        return;
    const char first = text.front();
    if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r') {
        // Rare (a negative amount, a formula): the text rule as it stands.
        const QByteArray field = csvCell(type, QString::fromUtf8(text)).toUtf8();
        out.append(field.constData(), static_cast<size_t>(field.size()));
        return;
    }
    const bool quote = text.find_first_of(",\"\n\r") != std::string_view::npos || blankAtEnds(text);
    if (!quote) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

bool writeCsv(QIODevice& out, Database& db, const Kind& kind, const LibrarySearch& search,
              LibraryFigures& figures, QString& error, ListedRows::Reader reader) {
    figures = {};
    ListedRows rows(db, kind, search, reader);
    std::string buffer; // one reused buffer, written out whenever it holds enough
    constexpr size_t FlushAt = 1 << 16;
    buffer.reserve(FlushAt + 4096);
    auto flush = [&] {
        if (out.write(buffer.data(), qint64(buffer.size())) != qint64(buffer.size())) {
            error = u"无法写入文件：%1"_s.arg(out.errorString());
            return false;
        }
        buffer.clear();
        return true;
    };
    QStringList header;
    for (const QString& name : rows.columnNames())
        header << csvField(name);
    const QByteArray head = (u"\uFEFF"_s + header.join(u',') + u"\r\n"_s).toUtf8();
    buffer.append(head.constData(), static_cast<size_t>(head.size()));

    const std::vector<ValueType>& types = rows.columnTypes();
    const int columns = rows.columnCount();
    const int numberAt = rows.columnOf(NumberColumn);
    const int totalAt = rows.columnOf(TotalColumn);
    BasicInvoiceRuns<std::string> runs;
    while (rows.next()) {
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                buffer += ',';
            appendCsvCell(buffer, types[static_cast<size_t>(i)], rows.text(i));
        }
        buffer += "\r\n";
        if (buffer.size() >= FlushAt && !flush())
            return false;
        ++figures.rows;
        if (numberAt >= 0 && !rows.isNull(numberAt))
            runs.add(rows.text(numberAt), totalAt >= 0 ? rows.amount(totalAt).value_or(Money()) : Money());
    }
    if (!flush())
        return false;
    figures.invoices = runs.invoices();
    figures.total = runs.total();
    return true;
}

} // namespace Library
