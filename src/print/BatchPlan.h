#pragma once

#include <QString>
#include <QStringList>

// A batch of invoices of one kind to print, and how far it has got. Pages reach the printer only as whole,
// finished jobs: a cancelled run sends the pages drawn before the cancel, and the plan counts them as
// printed. Printing the same batch again sends only the rest, so no invoice is printed twice; a run that
// failed (the printer gone) sent nothing and counts nothing.
struct BatchPlan {
    QString kindCode;
    QStringList numbers;
    int printed = 0; // numbers[0, printed) are printed

    // Whether this plan is the batch of these invoices (so a new request continues it).
    bool isBatch(const QString& kind, const QStringList& invoiceNumbers) const {
        return kind == kindCode && invoiceNumbers == numbers;
    }
    QStringList remaining() const { return numbers.mid(printed); }
    bool finished() const { return printed >= numbers.size(); }
    void sent(int pages) { printed = std::min<int>(printed + std::max(0, pages), numbers.size()); }
    // "已打印 3 张：00000001 至 00000003", or that none has been printed.
    QString printedText() const;
};
