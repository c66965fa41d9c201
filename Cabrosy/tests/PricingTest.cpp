#include "CabrosyTestSupport.h"

#include "BinomialTree.h"
#include "BlackScholes.h"
#include "ImpliedVol.h"
#include "Rate.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <string>

using namespace cabrosy;
using cabrosytest::Curve;
using cabrosytest::Market;

namespace {

Rate rateOf(std::initializer_list<_ratePair> points) {
    Rate r;
    for (const _ratePair& p : points)
        r.addPoint(p.time, p.value);
    return r;
}

// The textbook's example: S 42, K 40, 10 % on both curves, half a year, 20 %.
Market textbook(int32_t callPut) {
    Market m;
    m.spot = 42;
    m.strike = 40;
    m.years = 0.5;
    m.callPut = callPut;
    m.rates = Curve{{0.5, 0.10}};
    m.discounts = Curve{{0.5, 0.10}};
    return m;
}

PricingArgs argsOf(const Market& market, double vol) {
    Market m = market;
    PricingArgs a;
    a.spot = m.spot;
    a.strike = m.strike;
    a.years = m.years;
    a.callPut = m.callPut;
    a.style = m.style;
    a.volatility = vol;
    a.steps = m.steps;
    for (const RatePoint& p : m.rates.points)
        a.rates.addPoint(p.time, p.value);
    for (const RatePoint& p : m.discounts.points)
        a.discounts.addPoint(p.time, p.value);
    for (const RatePoint& p : m.dividends.points)
        a.dividends.addPoint(p.time, p.value);
    return a;
}

}  // namespace

TEST(CabrosyNormal, TheRationalApproximationKeepsItsOwnDigits) {
    EXPECT_NEAR(erfcApprox(0), 1.00000003, 1e-9);
    EXPECT_NEAR(normalCdf(0), 0.500000015, 1e-10);
    EXPECT_NEAR(normalCdf(1), 0.84134474, 5e-9);
    for (double x : {-6.0, -2.5, -1.0, -0.1, 0.3, 1.7, 4.0, 40.0}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(normalCdf(x) + normalCdf(-x), 1.0, 3e-7);
        EXPECT_NEAR(normalCdf(x), 0.5 * std::erfc(-x / std::sqrt(2.0)), 1.2e-7);
    }
    // Far in the tail the value is 0 without a range error left behind.
    errno = 0;
    EXPECT_EQ(normalCdf(-60), 0.0);
    EXPECT_EQ(errno, 0);
}

TEST(CabrosyRate, LookupsSortOnceAndInterpolateInTime) {
    // Added out of order, with two points at one year: the lower value comes first.
    Rate r = rateOf({{1, 0.05}, {0.25, 0.02}, {1, 0.04}, {2, 0.06}});
    EXPECT_FALSE(r.sorted);
    struct Case {
        double t, value;
    };
    const Case cases[] = {{-1, 0.02}, {0, 0.02},     {0.25, 0.02}, {0.625, 0.03},
                          {1, 0.04},  {1.5, 0.055}, {2, 0.06},    {9, 0.06}};
    for (const Case& c : cases)
        EXPECT_NEAR(r.valueAt(c.t), c.value, 1e-15) << c.t;
    EXPECT_TRUE(r.sorted);
    ASSERT_EQ(r.points.size(), 4u);
    EXPECT_EQ(r.points[1].value, 0.04);
    EXPECT_EQ(r.points[2].value, 0.05);
    // A point added later clears the flag and sorts again on the next lookup.
    r.addPoint(0.5, 0.01);
    EXPECT_FALSE(r.sorted);
    EXPECT_NEAR(r.valueAt(0.5), 0.01, 1e-15);

    Rate empty, one = rateOf({{3, 0.07}});
    for (double t : {-1.0, 0.0, 3.0, 10.0}) {
        EXPECT_EQ(empty.valueAt(t), 0.0);
        EXPECT_EQ(one.valueAt(t), 0.07);
    }
}

TEST(CabrosyRate, ForwardsLoseTheDividendsPaidByThenAndGrowAtTheCurve) {
    // A dividend at 0 never counts; one at 0.5 counts from the step at 0.5 on; 0.9 not by 0.75.
    const Rate dividends = rateOf({{0, 5}, {0.5, 2}, {0.9, 1}});
    struct Case {
        double rate;
    };
    for (double r : {0.0, 0.04}) {
        Rate rates = r == 0 ? Rate() : rateOf({{1, r}});
        double out[4] = {};
        ASSERT_EQ(forwardPrices(100, 3, 0.25, dividends, rates, out), 1);
        const double pv = 2 * std::exp(-r * 0.5);
        const double expected[4] = {100, 100 * std::exp(r * 0.25), (100 - pv) * std::exp(r * 0.5),
                                    (100 - pv) * std::exp(r * 0.75)};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], expected[i], 1e-12) << "rate " << r << " step " << i;
    }
    // The caller's schedule keeps its amounts.
    EXPECT_EQ(dividends.points[1].value, 2);
}

TEST(CabrosyTextbook, EuropeanValuesDeltasAndImpliedVolatility) {
    struct Case {
        int32_t callPut;
        double price, delta;
    };
    for (const Case& c : {Case{0, 4.76, 0.7791}, Case{1, 0.81, -0.2209}}) {
        SCOPED_TRACE(c.callPut);
        const Market m = textbook(c.callPut);
        const auto closed = cabrosytest::price(m, 0.2);
        EXPECT_EQ(closed.result, 0);
        EXPECT_NEAR(closed.price, c.price, 0.005);
        EXPECT_NEAR(closed.delta, c.delta, 1e-3);
        double tree = 0;
        PricingArgs args = argsOf(m, 0.2);
        args.price = &tree;
        ASSERT_EQ(priceBinomial(args), 1);
        EXPECT_NEAR(tree, c.price, 0.03);
    }
    Market m;
    m.spot = 21;
    m.strike = 20;
    m.years = 0.25;
    m.rates = Curve{{0.25, 0.10}};
    m.discounts = Curve{{0.25, 0.10}};
    const auto iv = cabrosytest::implied(m, 1.875);
    EXPECT_EQ(iv.result, 0);
    EXPECT_NEAR(iv.vol, 0.235, 0.001);
    // The price at that volatility is the target, within the search's accuracy.
    EXPECT_NEAR(cabrosytest::price(m, iv.vol).price, 1.875, 1e-8);
    // maxIter 0 or below is taken as 40.
    for (int32_t maxIter : {0, -5}) {
        const auto again = cabrosytest::implied(m, 1.875, maxIter);
        EXPECT_EQ(again.result, 0);
        EXPECT_EQ(again.vol, iv.vol);
    }
}

TEST(CabrosyEuropean, AtAndPastExpiry) {
    struct Case {
        double spot, years;
        int32_t callPut;
        double price, delta;
    };
    const Case cases[] = {
        // At the money the spot is not above the strike: the call's delta is 0, the put's -1.
        {105, 0, 0, 5, 1},        {95, 0, 0, 0, 0},       {100, 0, 0, 0, 0},
        {95, 0, 1, 5, -1},        {105, 0, 1, 0, 0},      {100, 0, 1, 0, -1},
        {105, 0.00009, 0, 5, 1},  {95, 0.00009, 1, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spot << " " << c.years << " " << c.callPut);
        double price = -1, delta = -1;
        blackScholes(c.spot, 100, c.years, c.callPut, 0.05, 0.01, 0.3, price, delta);
        EXPECT_NEAR(price, c.price, 1e-12);
        EXPECT_EQ(delta, c.delta);
        Market m;
        m.spot = c.spot;
        m.years = c.years;
        m.callPut = c.callPut;
        EXPECT_NEAR(cabrosytest::price(m, 0.3).price, c.price, 1e-12);
    }
    // Past expiry: no value, and one line on the standard error.
    Market m;
    m.years = -0.1;
    testing::internal::CaptureStderr();
    const auto expired = cabrosytest::price(m, 0.3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(expired.result, 0);
    EXPECT_EQ(expired.price, 0);
    EXPECT_NE(err.find("expired option, x=100.000000, p/c=CALL, t: -0.100000\n"),
              std::string::npos)
        << err;
    // No value without a spot, or with a negative strike; empty curves give zero rates.
    double price = -1, delta = -1;
    blackScholes(0, 100, 1, 0, 0, 0, 0.3, price, delta);
    EXPECT_EQ(price, 0);
    blackScholes(100, -5, 1, 1, 0, 0, 0.3, price, delta);
    EXPECT_EQ(price, 0);
    Market plain;
    plain.strike = 110;
    EXPECT_NEAR(cabrosytest::price(plain, 0.25).price,
                cabrosytest::referenceBlackScholes(true, 100, 110, 1, 0, 0, 0.25), 1e-5);
}

TEST(CabrosyExports, SpotZeroBumpsToAFixedStep) {
    Market m;
    m.spot = 0;
    m.strike = 2e-8;
    const auto v = cabrosytest::price(m, 0.2);
    EXPECT_EQ(v.result, 0);
    EXPECT_EQ(v.price, 0);
    double bumped = 0, unused = 0;
    blackScholes(1e-7, 2e-8, 1, 0, 0, 0, 0.2, bumped, unused);
    EXPECT_NEAR(v.delta, bumped / 1e-7, 1e-9);
    EXPECT_GT(v.delta, 0.7);
}

TEST(CabrosyTree, StepsStylesAndTheVolatilityGuard) {
    Market m;
    m.spot = 100;
    m.strike = 95;
    m.rates = Curve{{1, 0.03}};
    m.discounts = Curve{{1, 0.05}};
    // One step, worked out by hand: the row is centred on the forward with cosh moves.
    {
        m.steps = 1;
        const double vol = 0.3, f = 100 * std::exp(0.03), centre = f / std::cosh(vol);
        const double up = centre * std::exp(vol), down = centre * std::exp(-vol);
        const double expected =
            0.5 * (std::max(up - 95, 0.0) + std::max(down - 95, 0.0)) * std::exp(-0.05);
        double p = 0;
        PricingArgs args = argsOf(m, vol);
        args.price = &p;
        ASSERT_EQ(priceBinomial(args), 1);
        EXPECT_NEAR(p, expected, 1e-12);
    }
    // Failures write nothing: steps 0, negative years, style 2, a callPut of 2.
    struct Failure {
        int32_t steps, style, callPut;
        double years;
    };
    for (const Failure& f : {Failure{0, 0, 0, 1}, Failure{-1, 1, 0, 1}, Failure{40, 0, 0, -0.5},
                             Failure{40, 2, 0, 1}, Failure{40, 1, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << f.steps << " " << f.style << " " << f.callPut);
        m.steps = f.steps;
        m.style = f.style;
        m.callPut = f.callPut;
        m.years = f.years;
        double p = -7;
        PricingArgs args = argsOf(m, 0.3);
        args.price = &p;
        EXPECT_EQ(priceBinomial(args), 0);
        EXPECT_EQ(p, -7);
        if (f.style == 1) {
            // The American routine fails with its tree; the export reports it with price 0.
            PricingArgs american = argsOf(m, 0.3);
            american.price = &p;
            EXPECT_EQ(priceAmerican(american), 0);
            EXPECT_EQ(p, -7);
            const auto exported = cabrosytest::price(m, 0.3);
            EXPECT_NE(exported.result, 0);
            EXPECT_EQ(exported.price, 0);
            EXPECT_EQ(exported.delta, 0);
        }
        if (f.style == 2) {
            const auto exported = cabrosytest::price(m, 0.3);
            EXPECT_NE(exported.result, 0);
            EXPECT_EQ(exported.price, 0);
        }
    }
    // Years 1 and 40 steps: the moves of a volatility above about 1948 fail the tree.
    m.steps = 40;
    m.style = 0;
    m.callPut = 0;
    m.years = 1;
    for (double vol : {1947.0, 1949.0}) {
        double p = 0;
        PricingArgs args = argsOf(m, vol);
        args.price = &p;
        const int ok = priceBinomial(args);
        EXPECT_EQ(ok, vol < 1948 ? 1 : 0) << vol;
        if (!ok) {
            EXPECT_EQ(errno, 1);
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    m.style = 1;
    const auto guarded = cabrosytest::price(m, 1949);
    EXPECT_EQ(guarded.result, 1);
    EXPECT_EQ(guarded.price, 0);
}

TEST(CabrosyAmerican, EarlyExerciseAndTheControlVariate) {
    Market m;
    m.style = 1;
    m.rates = Curve{{1, 0.06}};
    m.discounts = Curve{{1, 0.06}};
    for (double strike : {80.0, 100.0, 130.0, 200.0}) {
        SCOPED_TRACE(strike);
        m.strike = strike;
        m.callPut = 1;
        const auto put = cabrosytest::price(m, 0.25);
        EXPECT_EQ(put.result, 0);
        EXPECT_GE(put.price, std::max(0.0, strike - 100) - 1e-12);
        Market european = m;
        european.style = 0;
        EXPECT_GT(put.price + 1e-12, cabrosytest::price(european, 0.25).price);
        // Without dividends a call is never exercised early: the closed form comes back.
        m.callPut = 0;
        european.callPut = 0;
        EXPECT_NEAR(cabrosytest::price(m, 0.25).price, cabrosytest::price(european, 0.25).price,
                    1e-9);
    }
    // At expiry both trees give the intrinsic value.
    m.years = 0;
    m.strike = 90;
    EXPECT_NEAR(cabrosytest::price(m, 0.25).price, 10, 1e-12);
    m.callPut = 1;
    m.strike = 110;
    EXPECT_NEAR(cabrosytest::price(m, 0.25).price, 10, 1e-12);
}

TEST(CabrosyImplied, TargetsOutsideThePricesAnOptionCanHave) {
    Market call;
    call.strike = 90;
    call.years = 0.5;
    call.discounts = Curve{{1, 0.05}};
    // Below the value at a volatility of the accuracy (the discounted intrinsic value).
    const double floor = cabrosytest::price(call, 1e-9).price;
    Market put = call;
    put.callPut = 1;
    struct Case {
        const char* what;
        Market m;
        double target;
    };
    const Case cases[] = {
        {"call below its floor", call, floor - 0.01},
        {"call above the spot", call, 100.5},
        {"put above the discounted strike", put, 90 * std::exp(-0.05 * 0.5) + 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto iv = cabrosytest::implied(c.m, c.target);
        EXPECT_EQ(iv.result, 0);
        EXPECT_EQ(iv.vol, -1);
        EXPECT_EQ(iv.delta, 0);  // not a delta at volatility -1
    }
    // A call on a stock that pays a third of its price before expiry levels off at the
    // forward less the dividend (70), below the bound of the spot (100) that the target
    // passed: the search gives up at its volatility ceiling instead of doubling for ever.
    Market dividend;
    dividend.years = 0.5;
    dividend.dividends = Curve{{0.25, 30}};
    const auto levelled = cabrosytest::implied(dividend, 80);
    EXPECT_EQ(levelled.result, 0);
    EXPECT_EQ(levelled.vol, -1);
    EXPECT_EQ(levelled.delta, 0);
    // An American put so deep in the money that exercising at once beats the discounted
    // strike: its price stays at its intrinsic value (90) over the volatilities a market
    // quotes. It may be exercised at once, so it can be worth up to the strike itself: a
    // target above the discounted strike (81.87) but below the strike is a price of it at
    // some volatility; a target above the strike is none.
    Market deep;
    deep.style = 1;
    deep.callPut = 1;
    deep.spot = 10;
    deep.rates = Curve{{1, 0.2}};
    deep.discounts = Curve{{1, 0.2}};
    for (double vol : {1e-9, 0.2, 0.4})
        EXPECT_NEAR(cabrosytest::price(deep, vol).price, 90, 1e-6) << vol;
    const auto beyond = cabrosytest::implied(deep, 100.01);
    EXPECT_EQ(beyond.result, 0);
    EXPECT_EQ(beyond.vol, -1);
    // At the money, five per cent a year, one year: an American put quoted at 97 lies above
    // the discounted strike (95.12) and below the strike; a volatility of about 527 % prices
    // it (QuantLib's figure), and the European one of the same quote stays refused.
    Market atTheMoney;
    atTheMoney.style = 1;
    atTheMoney.callPut = 1;
    atTheMoney.rates = Curve{{1, 0.05}};
    atTheMoney.discounts = Curve{{1, 0.05}};
    const auto american = cabrosytest::implied(atTheMoney, 97);
    EXPECT_EQ(american.result, 0);
    EXPECT_NEAR(american.vol, 5.27, 0.3);
    EXPECT_NEAR(cabrosytest::price(atTheMoney, american.vol).price, 97, 0.01);
    Market european = atTheMoney;
    european.style = 0;
    EXPECT_EQ(cabrosytest::implied(european, 97).vol, -1);
}

TEST(CabrosyImplied, ShortCutsAndTheirLines) {
    struct Case {
        double spot, strike, premium;
    };
    for (const Case& c : {Case{0, 100, 5}, Case{100, 100, 0}, Case{100, 100, 100}}) {
        SCOPED_TRACE(testing::Message() << c.spot << " " << c.strike << " " << c.premium);
        Market m;
        m.spot = c.spot;
        m.strike = c.strike;
        testing::internal::CaptureStdout();
        const auto iv = cabrosytest::implied(m, c.premium);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
        EXPECT_EQ(iv.result, 1);
        EXPECT_EQ(iv.vol, 0);
        EXPECT_EQ(iv.delta, 0);
    }
}

namespace {

// Stand-in routines whose price is a plain function of the volatility.
int flatBelowThirty(PricingArgs args) {
    *args.price = 10 * std::max(args.volatility, 0.3);
    return 1;
}
int levelsOffAtSix(PricingArgs args) {
    *args.price = 10 * std::min(std::max(args.volatility, 0.01), 0.6);
    return 1;
}

}  // namespace

TEST(CabrosyImplied, AFlatVegaHandsOverToBracketingWhichStopsAtItsCeiling) {
    PricingArgs args;
    args.spot = 100;
    args.strike = 100;
    args.years = 1;
    std::feclearexcept(FE_ALL_EXCEPT);
    double vol = 0;
    // Newton starts at 0, where the price is flat: bracketing finds 0.5.
    EXPECT_EQ(impliedVolNewton(args, 5, &flatBelowThirty, 40, 1e-9, &vol), 0);
    EXPECT_EQ(impliedVolSearch(args, 5, &flatBelowThirty, 40, 1e-9, &vol), 1);
    EXPECT_NEAR(vol, 0.5, 1e-9);
    // A price that levels off below the target: not found, and no fault on the way.
    EXPECT_EQ(impliedVolSearch(args, 7, &levelsOffAtSix, 40, 1e-9, &vol), 0);
    EXPECT_EQ(vol, -1);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0);
    // At the money without carry Newton would start at a volatility of 0, where the closed
    // form divides by zero: bracketing finds it instead.
    Market atm;
    const double premium = cabrosytest::referenceBlackScholes(true, 100, 100, 1, 0, 0, 0.3);
    const auto iv = cabrosytest::implied(atm, premium);
    EXPECT_EQ(iv.result, 0);
    EXPECT_NEAR(iv.vol, 0.3, 1e-5);
}

TEST(CabrosyExports, AFloatingPointFaultFailsTheCallWithZeroedOutputs) {
    // A strike of 0 divides by zero in the closed form.
    Market m;
    m.strike = 0;
    const auto v = cabrosytest::price(m, 0.2);
    EXPECT_EQ(v.result, 1);
    EXPECT_EQ(v.price, 0);
    EXPECT_EQ(v.delta, 0);
    // A forward beyond any double: the range error's number comes back, with price 0.
    m.strike = 100;
    m.rates = Curve{{1, 1000}};
    const auto range = cabrosytest::price(m, 0.2);
    EXPECT_EQ(range.result, ERANGE);
    EXPECT_EQ(range.price, 0);
    // Tree moves whose powers overflow a double: the line that says so, and price 0.
    Market wild;
    wild.style = 1;
    testing::internal::CaptureStdout();
    const auto overflow = cabrosytest::price(wild, 1947);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Price : Overflow\n");
    EXPECT_EQ(overflow.result, 1);
    EXPECT_EQ(overflow.price, 0);
    EXPECT_EQ(overflow.delta, 0);
    // A style outside the routine table is refused, not looked up.
    for (int32_t style : {-1, 3}) {
        Market odd;
        odd.style = style;
        const auto v = cabrosytest::price(odd, 0.2);
        EXPECT_EQ(v.result, 1);
        EXPECT_EQ(v.price, 0);
        EXPECT_EQ(v.delta, 0);
        const auto iv = cabrosytest::implied(odd, 10);
        EXPECT_EQ(iv.result, 1);
        EXPECT_EQ(iv.vol, 0);
    }
    // The next call starts clean.
    EXPECT_EQ(cabrosytest::price(Market(), 0.2).result, 0);
}
