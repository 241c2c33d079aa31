#pragma once

#include <QString>

#include <optional>

#include "invoice/InvoiceHeader.h"
#include "invoice/Kinds.h"

// The checks the header boxes must pass before an invoice is stored.
struct HeaderProblem {
    HeaderField field; // the box that gets the focus
    QString message;   // the warning to show
};

namespace HeaderText {
inline const QString NumberTooShort = QStringLiteral(u"发票号码不能小于八位 !   ");
inline const QString NumberHasControlCharacter = QStringLiteral(u"发票号码不能含有控制字符 !   ");
inline const QString CustomerNameMissing = QStringLiteral(u"请输入客户名称 !   ");
inline const QString CustomerCodeLength = QStringLiteral(u"客户编码为五位 !   ");
// "请输入" + the counter-party caption shown at that moment + " !   ".
QString partyMissing(const QString& partyCaption);
// The text without leading and trailing blanks and control characters.
QString trimmed(const QString& text);
} // namespace HeaderText

// Runs the checks in order (number at least 8 GBK bytes and, once trimmed, free of control and other
// invisible format characters; counter-party not empty, customer name not empty, customer code exactly 5 GBK
// bytes; every length taken after trimming) and returns the first that fails, or nothing when the header may
// be stored. partyCaption is the counter-party label's caption. The number is stored trimmed (InvoiceStore).
std::optional<HeaderProblem> ValidateHeader(const InvoiceHeader& header, const QString& partyCaption);
