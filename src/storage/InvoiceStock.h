#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "invoice/Kinds.h"

class Database;

// The paper forms the office holds: packs of pre-numbered invoices received by number range, per kind. The
// ranges are kept in the table InvoiceStock; the invoices of a kind's table tell which numbers were used.
//
// A range's numbers are the digit strings of one width (that of its longer end, the shorter one padded with
// leading zeros) from its first to its last number: range 00000001-00000500 holds 00000001 ... 00000500 and
// not "1". Numbers are compared as such strings, so a number typed with another width lies outside.
namespace InvoiceStock {

struct Range {
    QString kindCode; // FP01 .. FP05
    QString first;    // both of the same width, first <= last
    QString last;
    bool holds(const QString& number) const;
};

// What a range's numbers have become. The numbers up to the highest one used or voided are spent: each is
// used, voided (and not stored again) or a gap (a form skipped or lost); the numbers after it are not yet
// used. The four counts add up to the size of the range.
struct RangeReport {
    Range range;
    qint64 used = 0;
    std::optional<qint64> voided; // none while voided invoices are not kept
    qint64 unused = 0;
    qint64 gapCount = 0;
    QStringList gaps; // "00000005" or "00000005-00000007", in order
};

// Why a range cannot be added; thrown by addRange.
struct RangeRefused {
    QString message;
};

// Checks and normalises a range typed by the administrator: both ends digits only (blanks around them are
// dropped), at most 18 digits, first <= last. Throws RangeRefused.
Range makeRange(const Kind& kind, const QString& first, const QString& last);

// The ranges recorded for the kind, by first number.
std::vector<Range> ranges(Database& db, const Kind& kind);
// Records a range received; refused when it overlaps a range of the kind already recorded. addedBy is the
// operator (or "taxinvoice-tool"). Throws RangeRefused and DbError.
void addRange(Database& db, const Range& range, const QString& addedBy);

// The number a new invoice of the kind is offered: the one after the highest number used in the first
// range that still has numbers after it (its first number when none is used); nothing when no range is
// recorded or every range is used up. Throws DbError.
std::optional<QString> nextNumber(Database& db, const Kind& kind);
// Whether the number needs the operator's word before it is stored: ranges are recorded for the kind and
// none holds it. Throws DbError.
bool outsideRecordedRanges(Database& db, const Kind& kind, const QString& number);

// One report line per recorded range of the kind. Throws DbError.
std::vector<RangeReport> report(Database& db, const Kind& kind);
// The column headings of the report, as the window and the CSV show them.
QStringList reportHeadings();
// The texts of one report line under reportHeadings().
QStringList reportTexts(const RangeReport& line);

// The voided numbers of the kind within range, or nothing while voided invoices are not kept. Throws DbError.
std::optional<std::vector<QString>> voidedNumbers(Database& db, const Kind& kind, const Range& range);

// The text for a question before storing a number outside every recorded range.
QString outsideQuestion(const QString& number);

} // namespace InvoiceStock
