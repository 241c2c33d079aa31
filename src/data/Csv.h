#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// CSV for the accountant's spreadsheet: UTF-8 with a byte-order mark, CRLF line ends, a field quoted only
// where it must be.
namespace Csv {

// One CSV field, quoted when it holds a comma, quote, line break or leading/trailing blank.
QString field(const QString& text);
// A field of free text: one a spreadsheet would run as a formula (starting with "=", "+", "-", "@", a tab
// or a carriage return) gets a leading apostrophe so that it is shown as the text it is.
QString textField(const QString& text);

// Writes rows of fields already made with field() or textField(); the first line starts with the
// byte-order mark.
class Writer {
public:
    explicit Writer(QIODevice& out) : out_(out) {}
    // False with error set when the output cannot be written.
    bool writeRow(const QStringList& fields, QString& error);

private:
    QIODevice& out_;
    bool first_ = true;
};

} // namespace Csv
