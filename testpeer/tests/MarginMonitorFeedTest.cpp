// The order server's margin figures: margin value and net equity from the holdings at the
// live price, a master's sums of its sub-accounts, a margin call that begins at its time and
// follows the market, and definitions that do not read.
#include "MarginMonitorFeed.h"
#include "MdsSimulator.h"
#include "OrderServerSimulator.h"

#include "rtClock.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kAccounts =
    "user U1 A1,A2,M1,M1-1,M1-2\n"
    "item ACCT_A1 10|A1|156|500000.00|\n"
    "item ACCT_A2 10|A2|156|300000.00|\n"
    "item ACCT_M1 10|M1|156|800000.00|\n"
    "item ACCT_M1-1 10|M1-1|156|200000.00|\n"
    "item ACCT_M1-2 10|M1-2|156|150000.00|\n";

const QByteArray kDefinition =
    "# holdings\n"
    "hold A1 00005 5000 0.5\n"
    "hold A1 02888 2000 0.5\n"
    "hold A2 00005 1200 0.5\n"
    "hold A2 00700  100 0.5\n"
    "hold M1-1 00005 300 0.5\n"
    "hold M1-2 00005 -100 0.5\n"
    "master M1 M1-1 M1-2\n"
    "call A2 60820 60000\n"
    "item ACCT_A1_USD 10|A1|23|USD|156|20000.00|\n";

struct Prices {
    double p5, p700, p2888;
};

}  // namespace

TEST(MarginMonitorFeed, FiguresFollowThePricesTheMasterSumsAndTheCallBeginsOnTime) {
    rt::Clock::freeze();
    testpeer::OrderServerSimulator orders;
    ASSERT_TRUE(orders.loadFixtureText(kAccounts));
    testpeer::MdsSimulator prices;
    testpeer::MarginMonitorFeed feed(orders, prices);
    QString error;
    ASSERT_TRUE(feed.loadText(kDefinition, &error)) << error.toStdString();
    QStringList told;
    feed.OnMarginCall = [&told](const QString& account, const QString& amount) {
        told << account + u'=' + amount;
    };
    const auto setPrices = [&prices](const Prices& p) {
        prices.setImage(QStringLiteral("00005"), "3|" + QByteArray::number(p.p5) + "|");
        prices.setImage(QStringLiteral("00700"), "3|" + QByteArray::number(p.p700) + "|");
        prices.setImage(QStringLiteral("02888"), "3|" + QByteArray::number(p.p2888) + "|");
    };
    // The currency record arrived with the definition.
    EXPECT_EQ(orders.recordsOf(QStringLiteral("ACCT_A1_USD")).value(0).value(156), "20000.00");

    struct Step {
        qint64 advanceMs;
        Prices prices;
        const char *a1Margin, *a1Equity, *a2Call, *m1Margin, *m1Equity;
    };
    // Worked out by hand: A1 5000 x p5 x 0.5 + 2000 x p2888 x 0.5, equity 500,000 + the full
    // values; A2 1200 x p5 x 0.5 + 100 x p700 x 0.5 against 60,820 once 60 s have passed;
    // M1 (300 - 100) x p5 x 0.5, equity 350,000 + 200 x p5.
    const Step steps[] = {
        {0, {61.5, 318.4, 38.25}, "192000.00", "884000.00", "0.00", "6150.00", "362300.00"},
        {59999, {61.5, 318.4, 38.25}, "192000.00", "884000.00", "0.00", "6150.00", "362300.00"},
        {1, {61.5, 318.4, 38.25}, "192000.00", "884000.00", "-8000.00", "6150.00", "362300.00"},
        {5000, {60.0, 310.0, 38.0}, "188000.00", "876000.00", "-9320.00", "6000.00", "362000.00"},
        {5000, {80.0, 400.0, 40.0}, "240000.00", "980000.00", "0.00", "8000.00", "366000.00"},
    };
    // The first refresh runs when the feed starts.
    setPrices(steps[0].prices);
    feed.start(5000);
    bool first = true;
    for (const Step& s : steps) {
        if (!first) {
            setPrices(s.prices);
            rt::Clock::advance(s.advanceMs);
            feed.refresh();
        }
        first = false;
        const auto a1 = orders.account(QStringLiteral("A1"));
        const auto a2 = orders.account(QStringLiteral("A2"));
        const auto m1 = orders.account(QStringLiteral("M1"));
        EXPECT_EQ(a1.value(997), s.a1Margin) << s.advanceMs;
        EXPECT_EQ(a1.value(1503), s.a1Equity) << s.advanceMs;
        EXPECT_EQ(a2.value(996), s.a2Call) << s.advanceMs;
        EXPECT_EQ(m1.value(997), s.m1Margin) << s.advanceMs;
        EXPECT_EQ(m1.value(1503), s.m1Equity) << s.advanceMs;
    }
    // M1 had no currency item: it starts from the account's figures and follows them.
    const auto m1Hkd = orders.recordsOf(QStringLiteral("ACCT_M1_HKD")).value(0);
    EXPECT_EQ(m1Hkd.value(156), "800000.00");
    EXPECT_EQ(m1Hkd.value(997), "8000.00");
    // The master's combined item adds up its own record and its sub-accounts'.
    const auto combined = orders.recordsOf(QStringLiteral("ACCT_M*_M1")).value(0);
    EXPECT_EQ(combined.value(156), "1150000.00");
    EXPECT_EQ(combined.value(997), "8000.00");
    EXPECT_EQ(combined.value(1503), "1166000.00");
    // Its account item names no currency (one that did would be read as a currency record of
    // the master itself); its currency item holds the same figures in HKD. The sub-accounts'
    // items carry no initial cash: the day's first cash (800,000 + 200,000 + 150,000) stands
    // for it.
    EXPECT_FALSE(combined.contains(23));
    EXPECT_EQ(combined.value(186), "1150000.00");
    const auto combinedHkd = orders.recordsOf(QStringLiteral("ACCT_M*_M1_HKD")).value(0);
    EXPECT_EQ(combinedHkd.value(23), "HKD");
    EXPECT_EQ(combinedHkd.value(156), "1150000.00");
    EXPECT_EQ(combinedHkd.value(186), "1150000.00");
    // The call is told when it comes, when it moves and when it is met, never while nothing
    // changed.
    EXPECT_EQ(told, (QStringList{"A2=-8000.00", "A2=-9320.00", "A2=0.00"}));
    rt::Clock::reset();
}

// A margin call the risk desk sets by hand (the ledger day's -3,000 on A2) stands through the
// feed's refreshes while the feed's own figure does not move; the feed's next change of it
// (A2's call after its first minute) is told over it.
TEST(MarginMonitorFeed, AHandSetCallStandsUntilTheFeedsOwnFigureMoves) {
    rt::Clock::freeze();
    testpeer::OrderServerSimulator orders;
    ASSERT_TRUE(orders.loadFixtureText(kAccounts));
    testpeer::MdsSimulator prices;
    testpeer::MarginMonitorFeed feed(orders, prices);
    QString error;
    ASSERT_TRUE(feed.loadText(kDefinition, &error)) << error.toStdString();
    prices.setImage(QStringLiteral("00005"), "3|61.5|");
    prices.setImage(QStringLiteral("00700"), "3|318.4|");
    prices.setImage(QStringLiteral("02888"), "3|38.25|");
    feed.start(5000);
    const auto call = [&] { return orders.account(QStringLiteral("A2")).value(996); };
    EXPECT_EQ(call(), "0.00");
    orders.setAccountAttribute(QStringLiteral("A2"), 996, QStringLiteral("-3000.00"));
    for (int i = 0; i < 3; ++i) {
        rt::Clock::advance(5000);
        feed.refresh();
        EXPECT_EQ(call(), "-3000.00") << "refresh " << i;
    }
    rt::Clock::advance(60000);
    feed.refresh();
    EXPECT_EQ(call(), "-8000.00");
    rt::Clock::reset();
}

TEST(MarginMonitorFeed, DefinitionsThatDoNotRead) {
    const char* bad[] = {
        "hold A1 00005 many 0.5\n",   // quantity
        "hold A1 00005 100 1.5\n",    // a ratio above one
        "hold A1 00005 100\n",        // no ratio
        "master M1\n",                // no sub-account
        "master M1 M1-1 M1\n",        // its own sub-account
        "call A2 1000\n",             // no time
        "call A2 1000 -5\n",          // a time before the day
        "nonsense line here\n",       // neither ours nor the order server's
    };
    for (const char* text : bad) {
        testpeer::OrderServerSimulator orders;
        testpeer::MdsSimulator prices;
        testpeer::MarginMonitorFeed feed(orders, prices);
        QString error;
        EXPECT_FALSE(feed.loadText(text, &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}
