#include "storage/HeaderCheck.h"

#include <algorithm>

#include "data/Gbk.h"

using namespace Qt::StringLiterals;

namespace HeaderText {

QString partyMissing(const QString& partyCaption) {
    return u"请输入"_s + partyCaption + u" !   "_s;
}

QString trimmed(const QString& text) {
    // Blanks and control characters are the characters up to and including the space; a full-width
    // blank is a character like any other.
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace HeaderText

std::optional<HeaderProblem> ValidateHeader(const InvoiceHeader& header, const QString& partyCaption) {
    auto bytes = [](const QString& text) { return Gbk::byteLength(HeaderText::trimmed(text)); };
    if (bytes(header.number) < 8)
        return HeaderProblem{HeaderField::Number, HeaderText::NumberTooShort};
    // A character that shows nothing would make a number that looks like a stored one and is not.
    const QString number = HeaderText::trimmed(header.number);
    if (std::any_of(number.begin(), number.end(), [](QChar c) {
            return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        }))
        return HeaderProblem{HeaderField::Number, HeaderText::NumberHasControlCharacter};
    if (bytes(header.party) == 0)
        return HeaderProblem{HeaderField::Party, HeaderText::partyMissing(partyCaption)};
    if (bytes(header.customerName) == 0)
        return HeaderProblem{HeaderField::CustomerName, HeaderText::CustomerNameMissing};
    if (bytes(header.customerCode) != 5)
        return HeaderProblem{HeaderField::CustomerCode, HeaderText::CustomerCodeLength};
    return std::nullopt;
}
