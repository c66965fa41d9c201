#include "AttrObject.h"
#include "OptionsPayOffCalc.h"

#include <gtest/gtest.h>

namespace {

PayOff::SeriesTerms option(double strike, int callPut, double size) {
    PayOff::SeriesTerms t;
    t.productType = QStringLiteral("3");
    t.strike = strike;
    t.strikeIsNumber = true;
    t.callPut = callPut;
    t.contractSize = size;
    return t;
}

TEST(OptionsPayOff, SampledPricesClampTheLastToUpAndCapTheirNumber) {
    struct Case {
        double down, up, interval;
        QList<double> prices;
    } cases[] = {{100, 120, 7, {100, 107, 114, 120}},
                 {100, 120, 5, {100, 105, 110, 115, 120}},
                 {100, 100, 5, {100}}};
    for (const Case& c : cases) {
        const PayOff::Samples s = PayOff::SamplePoints(c.down, c.up, c.interval);
        EXPECT_EQ(s.prices, c.prices) << c.interval;
        EXPECT_FALSE(s.raised);
    }
    // A tiny interval no longer fills millions of rows: the step is raised to fit.
    const PayOff::Samples fine = PayOff::SamplePoints(0, 30000, 0.0001);
    EXPECT_TRUE(fine.raised);
    EXPECT_EQ(fine.prices.size(), PayOff::MaxPoints);
    EXPECT_EQ(fine.prices.first(), 0);
    EXPECT_EQ(fine.prices.last(), 30000);
    EXPECT_TRUE(PayOff::SamplePoints(100, 120, 0).prices.isEmpty());
}

TEST(OptionsPayOff, LegResultsAtExpiryAgainstTheirLedger) {
    // A bought call of strike 110, premium 3, size 1000, two contracts: the premium paid
    // (2 x 1000 x 3 = 6000) until the strike, then 2000 a point above it.
    const TCalcData boughtCall{QStringLiteral("C110"), 0, 3, 2};
    const PayOff::SeriesTerms call = option(110, 0, 1000);
    struct Case {
        double x, pl;
    } cases[] = {{105, -6000}, {110, -6000}, {115, -2 * 1000 * 3 + 2 * 1000 * 5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PayOff::LegPayOff(boughtCall, call, c.x), c.pl) << c.x;

    // A sold put of strike 100, premium 2: just above the strike it keeps the premium.
    const TCalcData soldPut{QStringLiteral("P100"), 1, 2, 1};
    EXPECT_DOUBLE_EQ(PayOff::LegPayOff(soldPut, option(100, 1, 1), 100.0000005), 2);
    EXPECT_DOUBLE_EQ(PayOff::LegPayOff(soldPut, option(100, 1, 1), 95), 2 - 5);

    // A futures bought at 25,000: a point a point, by the contract size.
    PayOff::SeriesTerms future;
    future.productType = QStringLiteral("2");
    future.contractSize = 50;
    EXPECT_DOUBLE_EQ(PayOff::LegPayOff({QStringLiteral("F"), 0, 25000, 1}, future, 25100),
                     50 * 100);
    EXPECT_DOUBLE_EQ(PayOff::LegPayOff({QStringLiteral("F"), 1, 25000, 2}, future, 25100),
                     -2 * 50 * 100);

    // No contract size, no type, or a stock: nothing.
    EXPECT_EQ(PayOff::LegPayOff(boughtCall, option(110, 0, 0), 200), 0);
    EXPECT_EQ(PayOff::LegPayOff(boughtCall, option(110, -1, 1000), 200), 0);
    PayOff::SeriesTerms stock = call;
    stock.productType = QStringLiteral("1");
    EXPECT_EQ(PayOff::LegPayOff(boughtCall, stock, 200), 0);
}

TEST(OptionsPayOff, SeriesTermsFromMarketData) {
    TAttrObject item;
    item.processCommand("image|HHI6800A7|22|3|27|6800|28|1|23|HKD|504|50|");
    const PayOff::SeriesTerms t = PayOff::termsOf(&item);
    EXPECT_EQ(t.productType, "3");
    EXPECT_DOUBLE_EQ(t.strike, 6800);
    EXPECT_EQ(t.callPut, 0);
    EXPECT_DOUBLE_EQ(t.contractSize, 50);
    EXPECT_EQ(t.currency, "HKD");
    struct Case {
        const char* code;
        int callPut;
    } codes[] = {{"1", 0}, {"64", 0}, {"2", 1}, {"65", 1}, {"3", -1},
                 {"c", 0}, {"Put", 1}, {"", -1}, {"x", -1}};
    for (const Case& c : codes)
        EXPECT_EQ(PayOff::GetCallPut(QString::fromLatin1(c.code)), c.callPut) << c.code;
}

TEST(OptionsPayOff, ProposedRangeOfAMonth) {
    using PayOff::Member;
    // Four strikes of 100 points, listed as calls and puts: their span and spacing.
    QList<Member> chain{{"HHIF7", "2", 0, false, 6813}};
    for (double k : {6700.0, 6800.0, 6900.0, 7000.0})
        chain << Member{QStringLiteral("C%1").arg(k), "3", k, true, 0}
              << Member{QStringLiteral("P%1").arg(k), "3", k, true, 0};
    chain << Member{"HHIF7/G7", "3", 1, true, 0};  // a spread is no option of the chain
    const auto range = PayOff::ProposeRange(chain);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->down, 6700);
    EXPECT_EQ(range->up, 7000);
    EXPECT_EQ(range->interval, 100);

    struct Case {
        QList<Member> month;
        double down, up, interval;
    } cases[] = {
        {{{"F", "2", 0, false, 25000}}, 20000, 30000, 1000},
        {{{"F", "2", 0, false, 10}}, 8, 12, 1},
        // Two options (one strike) give no spacing: the futures rule on the futures price.
        {{{"F", "2", 0, false, 25000}, {"C", "3", 25000, true, 0}, {"P", "3", 25000, true, 0}},
         20000, 30000, 1000},
    };
    for (const Case& c : cases) {
        const auto r = PayOff::ProposeRange(c.month);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->down, c.down);
        EXPECT_EQ(r->up, c.up);
        EXPECT_EQ(r->interval, c.interval);
    }
    EXPECT_FALSE(PayOff::ProposeRange({}));
}

}  // namespace
