/*
 * Keeps the recorded ranges of paper invoice numbers for each kind, and measures them against the
 * numbers used in the kind's table and, when the archive table exists, against the voided ones. A
 * range is a pair of equal-width digit strings, and holds() compares numbers as text only at that
 * width, so text order matches number order. ranges() returns the recorded ranges narrowest first.
 * nextNumber() offers the number after the highest spent one in the first range that still has
 * room. outsideRecordedRanges() tells whether a number falls outside every range. report() counts
 * used, voided, missing and unused numbers per range, which reportTexts() lays out under
 * reportHeadings().
 */
#include "storage/InvoiceStock.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

#include "data/Database.h"
#include "storage/HeaderCheck.h"

using namespace Qt::StringLiterals;

namespace InvoiceStock {

namespace {

constexpr int MaxDigits = 18; // every such number fits a qint64

// Only ASCII 0–9 count, and an empty text is refused.
bool allDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

qint64 valueOf(const QString& digits) {
    return digits.toLongLong();
}

// Pads back to the range's width so the text compares with the range's bounds, e.g. 42 at width 9
// gives "000000042".
QString numberText(qint64 value, qsizetype width) {
    return QString::number(value).rightJustified(width, u'0');
}

// The distinct numbers of the kind's table that the range holds, ascending.
std::vector<QString> usedNumbers(Database& db, const Kind& kind, const Range& range) {
    // The bounds narrow the read through the index on 发票号码; holds() then keeps the numbers of the
    // range's width alone.
    QSqlQuery query =
        db.run(u"SELECT DISTINCT 发票号码 FROM %1 WHERE 发票号码 >= ? AND 发票号码 <= ?"_s.arg(kind.table),
               {range.first, range.last});
    std::vector<QString> numbers;
    while (query.next()) {
        const QString number = query.value(0).toString();
        if (range.holds(number))
            numbers.push_back(number);
    }
    // The rows come back in no set order; sorting makes them ascending, as report()'s gap scan
    // needs.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// The numbers used or voided, ascending, each once.
std::vector<QString> spentNumbers(const std::vector<QString>& used,
                                  const std::optional<std::vector<QString>>& voided) {
    // A number that is both stored and voided is kept once, so report() counts it as used.
    std::vector<QString> spent = used;
    if (voided)
        spent.insert(spent.end(), voided->begin(), voided->end());
    std::sort(spent.begin(), spent.end());
    spent.erase(std::unique(spent.begin(), spent.end()), spent.end());
    return spent;
}

// Gives one number alone or a run as "first-last", e.g. 3 to 4 at width 3 gives "003-004".
QString runText(qint64 from, qint64 to, qsizetype width) {
    return from == to ? numberText(from, width) : numberText(from, width) + u'-' + numberText(to, width);
}

} // namespace

bool Range::holds(const QString& number) const {
    // The width test keeps text order equal to number order. In the range 100–199, "1000" lies
    // between the bounds as text but has four digits, so it is refused.
    return number.size() == first.size() && allDigits(number) && number >= first && number <= last;
}

Range makeRange(const Kind& kind, const QString& first, const QString& last) {
    // Both bounds are padded to the wider one before they are compared, e.g. "5" and "120" become
    // "005" and "120".
    const QString a = first.trimmed(), b = last.trimmed();
    if (!allDigits(a) || !allDigits(b))
        throw RangeRefused{u"发票号段的起止号码只能由数字组成"_s};
    const qsizetype width = std::max(a.size(), b.size());
    if (width > MaxDigits)
        throw RangeRefused{u"发票号码最多 %1 位"_s.arg(MaxDigits)};
    Range range{kind.code, a.rightJustified(width, u'0'), b.rightJustified(width, u'0')};
    if (range.first > range.last)
        throw RangeRefused{u"起始号码 %1 大于终止号码 %2"_s.arg(range.first, range.last)};
    return range;
}

std::vector<Range> ranges(Database& db, const Kind& kind) {
    if (!db.hasOwnTables())
        return {}; // a database where the program may not add its tables records no ranges
    QSqlQuery query =
        db.run(u"SELECT first_number, last_number FROM InvoiceStock WHERE kind = ?"_s, {kind.code});
    std::vector<Range> found;
    while (query.next())
        found.push_back({kind.code, query.value(0).toString(), query.value(1).toString()});
    // By value, then by width: ranges of different widths do not overlap.
    std::sort(found.begin(), found.end(), [](const Range& x, const Range& y) {
        // Narrower ranges come first, and within one width the lower range comes first;
        // nextNumber() goes through them in this order.
        return x.first.size() != y.first.size() ? x.first.size() < y.first.size() : x.first < y.first;
    });
    return found;
}

void addRange(Database& db, const Range& range, const QString& addedBy) {
    const Kind* kind = kindByCode(range.kindCode);
    if (!kind)
        throw RangeRefused{u"未知的发票种类：%1"_s.arg(range.kindCode)};
    // Reading the existing ranges and inserting the new one share one transaction, and any refusal
    // is thrown before the insert.
    DbTransaction transaction(db);
    for (const Range& other : ranges(db, *kind))
        if (other.first.size() == range.first.size() && other.first <= range.last &&
            range.first <= other.last)
            throw RangeRefused{u"号段 %1-%2 与已登记的号段 %3-%4 重叠"_s.arg(range.first, range.last,
                                                                             other.first, other.last)};
    db.run(
        u"INSERT INTO InvoiceStock (kind, first_number, last_number, added_by, added_at) VALUES (?, ?, ?, ?, ?)"_s,
        {range.kindCode, range.first, range.last, addedBy,
         QDateTime::currentDateTime().toString(SqlDateTimeFormat)});
    transaction.commit();
}

std::optional<QString> nextNumber(Database& db, const Kind& kind) {
    for (const Range& range : ranges(db, kind)) {
        // The highest number used, read downwards through the index until one of the range's width comes.
        std::optional<QString> highest;
        QSqlQuery query = db.run(
            u"SELECT 发票号码 FROM %1 WHERE 发票号码 >= ? AND 发票号码 <= ? ORDER BY 发票号码 DESC"_s.arg(
                kind.table),
            {range.first, range.last});
        // Rows come highest first, so the scan stops at the first number of the range's width;
        // numbers of another width that lie between the bounds are passed over.
        while (!highest && query.next())
            if (range.holds(query.value(0).toString()))
                highest = query.value(0).toString();
        // A voided number above the highest stored one counts as spent, so it is not offered
        // again.
        if (const std::optional<std::vector<QString>> voided = voidedNumbers(db, kind, range))
            for (const QString& number : *voided)
                if (!highest || number > *highest)
                    highest = number;
        // With nothing spent, the range's first number is offered. Otherwise only the number after
        // the highest is offered, never a skipped one below it: a highest of 100000037 in
        // 100000001–100000100 gives 100000038. A full range falls through to the next one.
        if (!highest)
            return range.first;
        if (*highest < range.last)
            return numberText(valueOf(*highest) + 1, range.first.size());
    }
    return std::nullopt;
}

bool outsideRecordedRanges(Database& db, const Kind& kind, const QString& number) {
    const std::vector<Range> recorded = ranges(db, kind);
    const QString stored = HeaderText::trimmed(number);
    // When no range is recorded, every number counts as inside, so no question is asked. The
    // number is trimmed as it will be stored.
    return !recorded.empty() &&
           std::none_of(recorded.begin(), recorded.end(), [&](const Range& r) { return r.holds(stored); });
}

std::vector<RangeReport> report(Database& db, const Kind& kind) {
    std::vector<RangeReport> lines;
    for (const Range& range : ranges(db, kind)) {
        RangeReport line{range, 0, std::nullopt, 0, 0, {}};
        const std::vector<QString> used = usedNumbers(db, kind, range);
        const std::optional<std::vector<QString>> voided = voidedNumbers(db, kind, range);
        const std::vector<QString> spent = spentNumbers(used, voided);
        line.used = qint64(used.size());
        // Voided counts only the voided numbers that are not also used. Without the archive it
        // stays empty and is shown as "—".
        if (voided) // a number voided and then stored again counts as used
            line.voided = qint64(spent.size() - used.size());
        const qsizetype width = range.first.size();
        qint64 expected = valueOf(range.first); // the next number a run of spent numbers would go on with
        // Example: range 001–010 with 001, 002, 005 and 006 spent. At 005 the gap "003-004" (2
        // numbers) is noted, and expected ends at 7.
        for (const QString& number : spent) {
            const qint64 value = valueOf(number);
            if (value > expected) {
                line.gaps << runText(expected, value - 1, width);
                line.gapCount += value - expected;
            }
            expected = value + 1;
        }
        // Unused counts only the numbers above the highest spent one, 010 − 7 + 1 = 4 in the
        // example; numbers below it are gaps. A range with nothing spent is all unused.
        line.unused = valueOf(range.last) - expected + 1;
        lines.push_back(line);
    }
    return lines;
}

// The headings are in the order reportTexts() fills each row.
QStringList reportHeadings() {
    return {u"发票种类"_s, u"起始号码"_s, u"终止号码"_s, u"已用"_s,
            u"作废"_s,     u"未用"_s,     u"缺号数"_s,   u"缺号"_s};
}

QStringList reportTexts(const RangeReport& line) {
    const Kind* kind = kindByCode(line.range.kindCode);
    // An unknown kind code is shown as the code itself.
    return {kind ? kind->name : line.range.kindCode,
            line.range.first,
            line.range.last,
            QString::number(line.used),
            line.voided ? QString::number(*line.voided) : u"—"_s,
            QString::number(line.unused),
            QString::number(line.gapCount),
            line.gaps.join(u' ')};
}

std::optional<std::vector<QString>> voidedNumbers(Database& db, const Kind& kind, const Range& range) {
    // Voided invoices count once they are kept: the archive holds one entry per void, by kind code and
    // number. A database without it counts a voided number as a gap.
    static const QString archive = u"VoidedInvoices"_s;
    // Without the archive table the result is nothing rather than an empty list; report() relies
    // on this to tell "not counted" apart from "none voided".
    if (!db.connection().tables(QSql::Tables).contains(archive, Qt::CaseInsensitive))
        return std::nullopt;
    QSqlQuery query =
        db.run(u"SELECT DISTINCT invoice_number FROM %1 WHERE kind_code = ? AND invoice_number >= ? "
               u"AND invoice_number <= ?"_s.arg(archive),
               {kind.code, range.first, range.last});
    std::vector<QString> numbers;
    while (query.next())
        if (range.holds(query.value(0).toString()))
            numbers.push_back(query.value(0).toString());
    return numbers;
}

QString outsideQuestion(const QString& number) {
    // The number is shown trimmed, as it would be stored.
    return u"发票号码“%1”不在已登记的发票号段内，是否仍然保存？"_s.arg(HeaderText::trimmed(number));
}

} // namespace InvoiceStock
