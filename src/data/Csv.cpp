/*
 * Builds CSV text. field() quotes a value and doubles its quotes, and textField() also defuses
 * text that looks like a formula. Writer joins each row's fields with commas, ends the row with
 * CRLF and writes it as UTF-8.
 */
#include "data/Csv.h"

#include <QIODevice>

using namespace Qt::StringLiterals;

namespace Csv {

QString field(const QString& text) {
    const bool quote = text.contains(u',') || text.contains(u'"') || text.contains(u'\n') ||
                       text.contains(u'\r') ||
                       (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString textField(const QString& text) {
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    const bool formula =
        first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
    // For example, -5 becomes '-5, so the spreadsheet shows text instead of a negative number.
    return field(formula ? u'\'' + text : text);
}

bool Writer::writeRow(const QStringList& fields, QString& error) {
    QString line = fields.join(u',') + u"\r\n"_s;
    if (first_)
        line.prepend(u'\uFEFF');
    // Cleared before the write, so even after a failed first row the later rows carry no mark.
    first_ = false;
    const QByteArray bytes = line.toUtf8();
    if (out_.write(bytes) != bytes.size()) {
        error = u"无法写入文件：%1"_s.arg(out_.errorString());
        return false;
    }
    return true;
}

} // namespace Csv
