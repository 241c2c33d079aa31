#include "library/LibraryCsv.h"

#include <QIODevice>
#include <QStringList>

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

// Whether the character of UTF-8 text whose first byte is at is a blank by QChar::isSpace. Every blank lies
// in the basic plane (one to three bytes), so nothing longer is decoded; no string is built.
bool blankAt(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return isAsciiSpace(lead);
    const size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 0;
    if (length == 0 || at + length > text.size())
        return false;
    char32_t code = lead & (length == 2 ? 0x1F : 0x0F);
    for (size_t i = at + 1; i < at + length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return false;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < 0x80 || (length == 3 && code < 0x800) || (code >= 0xD800 && code <= 0xDFFF))
        return false; // no character (an overlong form or half of a pair): never a blank
    return QChar::isSpace(code);
}

// Whether the first or the last character of UTF-8 text is a blank by QChar::isSpace, as csvField asks.
bool blankAtEnds(std::string_view text) {
    size_t last = text.size() - 1;
    // Back over at most two continuation bytes to the first byte of a character of the basic plane.
    for (int steps = 0; steps < 2 && last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80;
         ++steps)
        --last;
    return blankAt(text, 0) || blankAt(text, last);
}

// Whether a field must be quoted for what it holds: a comma, a quote or a line break.
bool hasSeparator(std::string_view text) {
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    return false;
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
    const bool quote = hasSeparator(text) || blankAtEnds(text);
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
