/*
 * Qt Test cases for turning money amounts into Chinese capitals. The data-driven case parses each
 * amount with Money::parse, requires capitalsInRange to accept it, and compares AmountInCapitals
 * with the expected text. Other cases check that the range stops at CapitalsLimitYuan in both
 * signs, that the largest amount Money::parse takes reads back from each of its text forms, and
 * that the "capitals" command run through ToolRunner prints every amount or refuses all of them.
 */
#include <QCoreApplication>
#include <QtTest>

#include "invoice/AmountInCapitals.h"
#include "support/ToolRunner.h"

using namespace Qt::StringLiterals;

// Qt Test runs the private slots in declaration order, and each *_data slot supplies the rows for
// the slot of the same name without the suffix.
class TestCapitals : public QObject {
    Q_OBJECT
private slots:
    void capitals_data();
    void capitals();
    void refusesTenToTheThirteenth();
    void largestAmountReadsBack();
    void toolPrintsOneLinePerAmount();
    void toolRefusesABadAmount_data();
    void toolRefusesABadAmount();
};

void TestCapitals::capitals_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    const QList<std::pair<QString, QString>> rows{
        // the worked examples
        {u"0"_s, u"零"_s},
        {u"0.001"_s, u"整"_s},
        {u"0.05"_s, u"伍分"_s},
        {u"0.5"_s, u"伍角整"_s},
        {u"0.99"_s, u"玖角玖分"_s},
        {u"1.05"_s, u"壹圆零伍分"_s},
        {u"10"_s, u"壹拾圆整"_s},
        {u"10.05"_s, u"壹拾圆零伍分"_s},
        {u"100.5"_s, u"壹佰圆伍角整"_s},
        {u"101"_s, u"壹佰零壹圆整"_s},
        {u"1005.07"_s, u"壹仟零伍圆零柒分"_s},
        {u"10010"_s, u"壹万零壹拾圆整"_s},
        {u"100000"_s, u"壹拾万圆整"_s},
        {u"1000001"_s, u"壹佰万零壹圆整"_s},
        {u"100000000"_s, u"壹亿圆整"_s},
        {u"100000001"_s, u"壹亿零壹圆整"_s},
        {u"100001000"_s, u"壹亿壹仟圆整"_s},
        {u"100010000"_s, u"壹亿零壹万圆整"_s},
        {u"1000000000000"_s, u"壹万亿圆整"_s},
        {u"1234567890123.45"_s, u"壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁圆肆角伍分"_s},
        // rounding to the cent, half away from zero
        {u"0.004"_s, u"整"_s},
        {u"0.005"_s, u"壹分"_s},
        {u"1.995"_s, u"贰圆整"_s},
        // around 万 and 亿
        {u"9999"_s, u"玖仟玖佰玖拾玖圆整"_s},
        {u"10000"_s, u"壹万圆整"_s},
        {u"99999999"_s, u"玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆整"_s},
        {u"1000010000"_s, u"壹拾亿零壹万圆整"_s},
        {u"20000000.06"_s, u"贰仟万圆零陆分"_s},
        {u"9999999999999.99"_s, u"玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分"_s},
        // negative amounts: 负 and the magnitude
        {u"-5"_s, u"负伍圆整"_s},
        {u"-50"_s, u"负伍拾圆整"_s},
        {u"-0.05"_s, u"负伍分"_s},
    };
    // The row name is the amount text itself, so a failing row is reported by its amount.
    for (const auto& [amount, expected] : rows)
        QTest::newRow(qPrintable(amount)) << amount << expected;
}

void TestCapitals::capitals() {
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    // The parse result is tested for truth and then dereferenced, so every amount in the table
    // must parse; for example "0.005" rounds half away from zero to one cent and gives 壹分.
    const auto money = Money::parse(amount);
    QVERIFY(money);
    // The range check comes before the comparison because AmountInCapitals gives an empty string
    // for amounts outside the range.
    QVERIFY(capitalsInRange(*money));
    QCOMPARE(AmountInCapitals(*money), expected);
}

void TestCapitals::refusesTenToTheThirteenth() {
    const Money limit = Money::fromYuan(CapitalsLimitYuan);
    QVERIFY(!capitalsInRange(limit));
    QVERIFY(!capitalsInRange(-limit));
    // Out of range, AmountInCapitals gives an empty string and not a partial text.
    QVERIFY(AmountInCapitals(limit).isEmpty());
    // 9999999999999.995 rounds up to the limit
    QVERIFY(!capitalsInRange(*Money::parse(u"9999999999999.995"_s)));
}

// The largest amount taken is a whole number of yuan, so each of its written forms reads back as the same
// amount; a ten-thousandth more is refused (92233720368547.9999 would print as 92233720368548.00).
void TestCapitals::largestAmountReadsBack() {
    const auto largest = Money::parse(u"92233720368547"_s);
    QVERIFY(largest);
    // Both signs of the largest amount are checked against each of the three text forms, and each
    // form must parse back to the exact same amount.
    for (const Money amount : {*largest, -*largest})
        for (const QString& text : {amount.toText(), amount.toFixed2(), amount.toSqlText()})
            QVERIFY2(Money::parse(text) == amount, qPrintable(text));
    // Just past the largest magnitude, in either sign, Money::parse fails instead of clamping.
    QVERIFY(!Money::parse(u"92233720368547.0001"_s));
    QVERIFY(!Money::parse(u"-92233720368547.9999"_s));
    QVERIFY(Money::parse(u"92233720368546.99995"_s) == largest); // rounds up to it
}

void TestCapitals::toolPrintsOneLinePerAmount() {
    // ToolRunner::run reports the exit code and the captured stdout and stderr, which the checks
    // below read.
    const ToolRunner::Result tool = ToolRunner::run({u"capitals"_s, u"120.5"_s, u"0"_s, u"1005.07"_s});
    QCOMPARE(tool.code, 0);
    // There is one newline-terminated line per amount, in argument order; zero prints 零 with no 整.
    QCOMPARE(tool.out, u"壹佰贰拾圆伍角整\n零\n壹仟零伍圆零柒分\n"_s);
}

void TestCapitals::toolRefusesABadAmount_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << QStringList{u"12"_s, u"12a"_s} << u"“12a”不是有效的金额"_s;
    QTest::newRow("thousands separator") << QStringList{u"1,000"_s} << u"“1,000”不是有效的金额"_s;
    // The error is matched by substring, so stderr only has to contain the range message.
    QTest::newRow("10^13") << QStringList{u"10000000000000"_s} << u"超出大写金额的范围"_s;
    // With no amount at all, the tool must still exit non-zero and print a message containing
    // "usage".
    QTest::newRow("no amount") << QStringList{} << u"usage"_s;
}

void TestCapitals::toolRefusesABadAmount() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const ToolRunner::Result tool = ToolRunner::run(QStringList{u"capitals"_s} + args);
    // Any positive exit code counts as a refusal.
    QVERIFY(tool.code > 0);
    // nothing half-done: no amount is printed when one of them is bad
    QCOMPARE(tool.out, QString());
    // On failure, the missing message is shown as the QVERIFY2 text.
    QVERIFY2(tool.err.contains(message), qPrintable(message));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCapitals)
#include "tst_capitals.moc"
