// An outside check of the pricing library against QuantLib, built only where QuantLib is
// installed. Our formulas are our own (a rational erfc, a cosh-centred tree on escrowed
// forwards with a control variate, separate interest and discount curves), so the figures
// agree to the tolerance each method allows, not to the digit.

#include "../CabrosyTestSupport.h"

#include <ql/exercise.hpp>
#include <ql/instruments/dividendvanillaoption.hpp>
#include <ql/instruments/vanillaoption.hpp>
#include <ql/pricingengines/vanilla/analyticdividendeuropeanengine.hpp>
#include <ql/pricingengines/vanilla/analyticeuropeanengine.hpp>
#include <ql/pricingengines/vanilla/binomialengine.hpp>
#include <ql/processes/blackscholesprocess.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ql = QuantLib;

namespace {

struct GridPoint {
    double strike, years, vol, rate;
    int days;  // the years as whole days of a 365-day year, as QuantLib's dates count them
};

std::vector<GridPoint> grid() {
    std::vector<GridPoint> points;
    for (double strike : {80.0, 100.0, 120.0})
        for (int days : {37, 365, 1095})
            for (double vol : {0.1, 0.3, 0.8})
                for (double rate : {0.0, 0.05})
                    points.push_back({strike, days / 365.0, vol, rate, days});
    return points;
}

class QuantLibMarket {
public:
    QuantLibMarket(double rate, double vol) {
        ql::Settings::instance().evaluationDate() = today;
        const ql::DayCounter dc = ql::Actual365Fixed();
        const ql::Handle<ql::YieldTermStructure> curve(
            ql::ext::make_shared<ql::FlatForward>(today, rate, dc, ql::Continuous));
        const ql::Handle<ql::YieldTermStructure> noYield(
            ql::ext::make_shared<ql::FlatForward>(today, 0.0, dc, ql::Continuous));
        const ql::Handle<ql::BlackVolTermStructure> vols(
            ql::ext::make_shared<ql::BlackConstantVol>(today, ql::NullCalendar(), vol, dc));
        process = ql::ext::make_shared<ql::BlackScholesMertonProcess>(
            ql::Handle<ql::Quote>(ql::ext::make_shared<ql::SimpleQuote>(100.0)), noYield, curve,
            vols);
    }
    const ql::Date today{15, ql::March, 2024};
    ql::ext::shared_ptr<ql::BlackScholesMertonProcess> process;
};

cabrosytest::Market ours(const GridPoint& g, int32_t callPut, int32_t style) {
    cabrosytest::Market m;
    m.spot = 100;
    m.strike = g.strike;
    m.years = g.years;
    m.callPut = callPut;
    m.style = style;
    m.rates = cabrosytest::Curve{{g.years, g.rate}};
    m.discounts = cabrosytest::Curve{{g.years, g.rate}};
    return m;
}

ql::Option::Type typeOf(int32_t callPut) {
    return callPut == 0 ? ql::Option::Call : ql::Option::Put;
}

}  // namespace

TEST(CabrosyQuantLib, EuropeanAndImpliedVolatilityAgainstTheAnalyticEngine) {
    for (const GridPoint& g : grid()) {
        const QuantLibMarket market(g.rate, g.vol);
        for (int32_t callPut : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "K " << g.strike << " T " << g.years << " vol "
                                            << g.vol << " r " << g.rate << " cp " << callPut);
            ql::VanillaOption option(
                ql::ext::make_shared<ql::PlainVanillaPayoff>(typeOf(callPut), g.strike),
                ql::ext::make_shared<ql::EuropeanExercise>(market.today + g.days));
            option.setPricingEngine(
                ql::ext::make_shared<ql::AnalyticEuropeanEngine>(market.process));
            const cabrosytest::Market m = ours(g, callPut, 0);
            const auto v = cabrosytest::price(m, g.vol);
            EXPECT_EQ(v.result, 0);
            EXPECT_NEAR(v.price, option.NPV(), 1e-4);
            EXPECT_NEAR(v.delta, option.delta(), 1e-4);
            // Both ways round where the price says enough of the volatility.
            if (option.vega() >= 1) {
                const auto iv = cabrosytest::implied(m, option.NPV());
                EXPECT_EQ(iv.result, 0);
                EXPECT_NEAR(iv.vol, g.vol, 1e-4);
                EXPECT_NEAR(option.impliedVolatility(v.price, market.process, 1e-10), g.vol,
                            1e-4);
            }
        }
    }
}

TEST(CabrosyQuantLib, ACashDividendAgainstTheEscrowedDividendEngine) {
    for (const GridPoint& g : grid()) {
        const QuantLibMarket market(g.rate, g.vol);
        const int exDays = g.days / 2;
        for (int32_t callPut : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "K " << g.strike << " T " << g.years << " vol "
                                            << g.vol << " r " << g.rate << " cp " << callPut);
            QL_DEPRECATED_DISABLE_WARNING
            ql::DividendVanillaOption option(
                ql::ext::make_shared<ql::PlainVanillaPayoff>(typeOf(callPut), g.strike),
                ql::ext::make_shared<ql::EuropeanExercise>(market.today + g.days),
                {market.today + exDays}, {3.0});
            option.setPricingEngine(
                ql::ext::make_shared<ql::AnalyticDividendEuropeanEngine>(market.process));
            QL_DEPRECATED_ENABLE_WARNING
            cabrosytest::Market m = ours(g, callPut, 0);
            m.dividends = cabrosytest::Curve{{exDays / 365.0, 3.0}};
            const auto v = cabrosytest::price(m, g.vol);
            EXPECT_EQ(v.result, 0);
            EXPECT_NEAR(v.price, option.NPV(), 1e-4);
        }
    }
}

TEST(CabrosyQuantLib, AmericanAgainstAFineBinomialEngine) {
    for (const GridPoint& g : grid()) {
        const QuantLibMarket market(g.rate, g.vol);
        for (int32_t callPut : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "K " << g.strike << " T " << g.years << " vol "
                                            << g.vol << " r " << g.rate << " cp " << callPut);
            ql::VanillaOption option(
                ql::ext::make_shared<ql::PlainVanillaPayoff>(typeOf(callPut), g.strike),
                ql::ext::make_shared<ql::AmericanExercise>(market.today, market.today + g.days));
            option.setPricingEngine(
                ql::ext::make_shared<ql::BinomialVanillaEngine<ql::CoxRossRubinstein>>(
                    market.process, 2000));
            const double reference = option.NPV();
            // 200 steps: at the calculator's 40 an at-the-money put of low volatility, whose
            // early exercise is most of its value, is still 1-2 % below the converged value.
            cabrosytest::Market m = ours(g, callPut, 1);
            m.steps = 200;
            const auto v = cabrosytest::price(m, g.vol);
            EXPECT_EQ(v.result, 0);
            EXPECT_NEAR(v.price, reference, std::max(0.01, 0.005 * reference));
        }
    }
}
