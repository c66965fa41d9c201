#include "CabrosyINT.h"
#include "DateTimeList.h"
#include "optAnalyer.h"

#include "FrozenClock.h"

#include "rtDateUtils.h"

#include <gtest/gtest.h>

#include <QDate>

#include <vector>

using namespace Ostwel;

namespace {

rt::TDateTime day(int y, int m, int d) {
    return rt::EncodeDate(y, m, d);
}

// What the library received in the last call, through a stand-in for its exports.
struct Received {
    std::vector<RateListPoint> dividends, rates, discounts;
    int dividendCount = -1, rateCount = -1, discountCount = -1;
    bool rateItems = false;
    double years = -1;
};
Received received;

void keep(const RateList* list, std::vector<RateListPoint>& points, int& count) {
    count = list->count;
    points.assign(list->items, list->items + std::max(0, list->count));
}

int32_t fakePrice(double, double, double* price, double years, int32_t, int32_t, int32_t,
                  int32_t, double, const RateList* dividends, const RateList* rates,
                  const RateList* discounts, double, double* delta) {
    keep(dividends, received.dividends, received.dividendCount);
    keep(rates, received.rates, received.rateCount);
    keep(discounts, received.discounts, received.discountCount);
    received.rateItems = rates->items != nullptr;
    received.years = years;
    *price = 1.5;
    *delta = 0.5;
    return 0;
}

int32_t fakeImplied(double, double, double, double years, int32_t, int32_t, int32_t, int32_t,
                    double, const RateList* dividends, const RateList* rates,
                    const RateList* discounts, double* vol, double* delta) {
    keep(dividends, received.dividends, received.dividendCount);
    keep(rates, received.rates, received.rateCount);
    keep(discounts, received.discounts, received.discountCount);
    received.rateItems = rates->items != nullptr;
    received.years = years;
    *vol = 0.25;
    *delta = 0.5;
    return 0;
}

// Puts the stand-in in place of the library's exports for one test.
class FakeLibrary {
public:
    FakeLibrary()
        : m_price(CabrosyINT::instance().GetOptionPrice),
          m_implied(CabrosyINT::instance().Cabrosyulator) {
        received = Received();
        CabrosyINT::instance().GetOptionPrice = &fakePrice;
        CabrosyINT::instance().Cabrosyulator = &fakeImplied;
    }
    ~FakeLibrary() {
        CabrosyINT::instance().GetOptionPrice = m_price;
        CabrosyINT::instance().Cabrosyulator = m_implied;
    }

private:
    GetOptionPriceFn m_price;
    CabrosyulatorFn m_implied;
};

// The textbook's option (S 42, K 40, 10 % on both schedules) half a year from settlement.
void textbook(TOption& o, udt_callPut_type callPut) {
    o.setSettlement(day(2026, 1, 5));
    o.setExpiration(day(2026, 1, 5) + 182.5);
    o.callPut = callPut;
    o.underlierPrice = 42;
    o.strike = 40;
    for (TRate* r : {&o.underlyingRate, &o.discountRate}) {
        r->setRateSize(1);
        r->list.items[0] = {0.5, 0.10};
    }
    o.valuesReady = true;
}

}  // namespace

TEST(OstwelTimeRemaining, YearsToExpiryOnTheYearOfTheDates) {
    struct Case {
        QDate settlement, expiry;
        int holidaysInYear, holidaysToExpiry;
        int daysInYear;
        double years;
    };
    const Case cases[] = {
        {{2024, 1, 1}, {2024, 12, 31}, 0, 0, 366, 365.0 / 366},
        {{2023, 12, 31}, {2024, 12, 30}, 0, 0, 365, 1},
        {{2025, 3, 1}, {2025, 5, 13}, 0, 0, 365, 73.0 / 365},
        {{2025, 3, 1}, {2025, 5, 13}, 5, 3, 360, 70.0 / 360},
        {{2025, 3, 1}, {2025, 3, 1}, 0, 0, 365, 0},
        {{2025, 3, 2}, {2025, 3, 1}, 0, 0, 365, 0},
        {{2025, 3, 1}, {2025, 3, 3}, 0, 5, 365, 0},  // more holidays than days
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settlement.toString().toStdString() + " " + c.expiry.toString().toStdString());
        udt_TimeRemaining t;
        t.settlement = rt::fromQDateTime(c.settlement.startOfDay());
        t.expiration = rt::fromQDateTime(c.expiry.startOfDay());
        t.holidaysInYear = c.holidaysInYear;
        t.holidaysToExpiry = c.holidaysToExpiry;
        t.time_calc();
        EXPECT_EQ(t.daysInYear, c.daysInYear);
        EXPECT_NEAR(t.timeRemain, c.years, 1e-15);
    }
    TRate rate;
    rate.setRateSize(3);
    EXPECT_EQ(rate.getRateSize(), 3);
    EXPECT_EQ(rate.list.items[2].rate, 0);
    rate.setRateSize(0);
    TDivRate dividends;
    dividends.setDivElements(0);
    EXPECT_EQ(rate.getRateSize(), 0);
    EXPECT_TRUE(rate.list.items.isEmpty());
    EXPECT_EQ(dividends.getDivElements(), 0);
    EXPECT_TRUE(dividends.list.items.isEmpty());
}

TEST(OstwelAnalyser, ResetTakesTodayFromTheClockAndAtExpiryGivesTheIntrinsicValue) {
    const kx2test::FrozenClock clock(QDateTime(QDate(2026, 3, 9), QTime(15, 45)));
    TOption o;
    EXPECT_EQ(o.getSettlement(), day(2026, 3, 9));
    EXPECT_EQ(o.getExpiration(), day(2026, 3, 9));
    EXPECT_EQ(o.nPeriod, 40);
    EXPECT_EQ(o.maxIter, 40);
    EXPECT_EQ(o.accuracy, 1e-9);
    struct Case {
        udt_callPut_type callPut;
        double spot, price, delta;
    };
    const FakeLibrary fake;  // must not be called
    for (const Case& c : {Case{opCall, 105, 5, 1}, Case{opCall, 95, 0, 0},
                          Case{opPut, 95, 5, -1}, Case{opPut, 105, 0, 0}}) {
        o.callPut = c.callPut;
        o.underlierPrice = c.spot;
        o.strike = 100;
        o.valuesReady = true;
        EXPECT_EQ(o.computeOptionPrice(), c.price) << c.spot;
        EXPECT_EQ(o.getDelta(), c.delta) << c.spot;
        EXPECT_EQ(o.errorCode, 0);
    }
    EXPECT_EQ(received.years, -1);
    // Not ready: the strike comes back and nothing moves.
    o.valuesReady = false;
    o.optionPrice = 7;
    EXPECT_EQ(o.computeOptionPrice(), 100);
    EXPECT_EQ(o.optionPrice, 7);
    EXPECT_EQ(o.getTheta(), 0);
    EXPECT_EQ(o.getGamma(), 0);
    EXPECT_EQ(o.getVega(), 0);
    EXPECT_EQ(o.getRho(), 0);
    EXPECT_EQ(o.Option_Calculator(QStringLiteral("any")), 10);
}

TEST(OstwelAnalyser, TheLibraryGetsTheDividendsStillToComeInYearsOf365Days) {
    const FakeLibrary fake;
    TOption o;
    o.setSettlement(day(2025, 3, 1));
    o.setExpiration(day(2025, 9, 1));
    o.underlierPrice = 100;
    o.strike = 100;
    o.volatility = 0.3;
    o.valuesReady = true;
    struct Case {
        const char* what;
        std::vector<DividendPoint> dividends;
        std::vector<RateListPoint> sent;
    };
    const Case cases[] = {
        {"past, future, future",
         {{day(2025, 2, 1), 1}, {day(2025, 5, 13), 2}, {day(2025, 7, 25), 3}},
         {{0.2, 2}, {0.4, 3}}},
        {"all past", {{day(2025, 2, 1), 1}, {day(2025, 2, 28), 2}}, {}},
        {"on the settlement date", {{day(2025, 3, 1), 4}}, {{0, 4}}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        o.dividendRate.setDivElements(int(c.dividends.size()));
        for (std::size_t i = 0; i < c.dividends.size(); ++i)
            o.dividendRate.list.items[int(i)] = c.dividends[i];
        for (bool implied : {false, true}) {
            if (implied)
                o.computeImpVol();
            else
                o.computeOptionPrice();
            ASSERT_EQ(received.dividendCount, int(c.sent.size()));
            for (std::size_t i = 0; i < c.sent.size(); ++i) {
                EXPECT_NEAR(received.dividends[i].time, c.sent[i].time, 1e-15);
                EXPECT_EQ(received.dividends[i].value, c.sent[i].value);
            }
            // Empty rate schedules go with count 0; the solver's call still has a point.
            EXPECT_EQ(received.rateCount, 0);
            EXPECT_EQ(received.rateItems, implied);
            EXPECT_NEAR(received.years, 184.0 / 365, 1e-15);
        }
    }
    // Rate points go in order, term and rate.
    o.discountRate.setRateSize(2);
    o.discountRate.list.items[0] = {1, 0.05};
    o.discountRate.list.items[1] = {0.25, 0.03};
    o.computeOptionPrice();
    ASSERT_EQ(received.discountCount, 2);
    EXPECT_EQ(received.discounts[0].time, 1);
    EXPECT_EQ(received.discounts[1].value, 0.03);
}

TEST(OstwelAnalyser, PricesAndSolvesThroughTheLoadedLibrary) {
    ASSERT_TRUE(CabrosyINT::instance().bound()) << CabrosyINT::instance().error().toStdString();
    TOption call;
    textbook(call, opCall);
    call.volatility = 0.2;
    EXPECT_NEAR(call.computeOptionPrice(), 4.76, 0.005);
    EXPECT_EQ(call.errorCode, 0);
    EXPECT_NEAR(call.getDelta(), 0.7791, 1e-3);
    call.optionPrice = 4.76;
    EXPECT_NEAR(call.computeImpVol(), 0.2, 0.002);
    EXPECT_EQ(call.errorCode, 0);
    EXPECT_TRUE(call.errorText.isEmpty());
    EXPECT_NEAR(call.getDelta(), 0.7791, 2e-3);

    // American put on the tree, worth at least its intrinsic value.
    TOption put;
    textbook(put, opPut);
    put.style = american;
    put.strike = 50;
    put.volatility = 0.2;
    EXPECT_GE(put.computeOptionPrice(), 8);
    EXPECT_EQ(put.errorCode, 0);
    EXPECT_LT(put.getDelta(), -0.5);

    // A premium no volatility gives: -1 stays, with a code, a text and no made-up delta.
    call.optionPrice = 50;
    EXPECT_EQ(call.computeImpVol(), -1);
    EXPECT_EQ(call.errorCode, kErrorNoImpliedVol);
    EXPECT_FALSE(call.errorText.isEmpty());
    EXPECT_EQ(call.getDelta(), 0);
}

TEST(OstwelAnalyser, AMissingLibraryIsAnErrorOfTheAnalyserNotACrash) {
    CabrosyINT::rebind(QStringLiteral("NoSuchCabrosy"));
    EXPECT_FALSE(CabrosyINT::instance().bound());
    TOption o;
    textbook(o, opCall);
    o.volatility = 0.2;
    o.computeOptionPrice();
    EXPECT_EQ(o.errorCode, kErrorNoLibrary);
    EXPECT_TRUE(o.errorText.contains(QLatin1String("NoSuchCabrosy"))) << o.errorText.toStdString();
    EXPECT_EQ(o.getDelta(), 0);
    o.optionPrice = 4.76;
    o.computeImpVol();
    EXPECT_EQ(o.errorCode, kErrorNoLibrary);
    CabrosyINT::rebind(QStringLiteral("Cabrosy"));
    ASSERT_TRUE(CabrosyINT::instance().bound());
    o.computeImpVol();
    EXPECT_EQ(o.errorCode, 0);
    EXPECT_NEAR(o.volatility, 0.2, 0.002);
}

TEST(OstwelAnalyser, SolvingLeavesTheProcessDateFormatAlone) {
    const FakeLibrary fake;
    const rt::TDateTime date = day(2026, 2, 3);
    const QString before = rt::FormatDateTime(QString(), date);
    TOption o;
    o.valuesReady = true;
    o.computeImpVol();
    EXPECT_EQ(o.dateSeparator, QLatin1Char('/'));
    EXPECT_EQ(o.dateFormat, QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(o.savedDateFormat, rt::DefaultFormatSettings().ShortDateFormat);
    EXPECT_EQ(rt::FormatDateTime(QString(), date), before);
    const rt::TFormatSettings frames = o.dateSettings();
    EXPECT_EQ(rt::FormatDateTime(frames.ShortDateFormat, date, frames), QStringLiteral("2026/02/03"));
}
