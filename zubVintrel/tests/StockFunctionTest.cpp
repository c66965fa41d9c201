#include "StockFunction.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Eight days (high, low, close, volume), one day apart:
//   day   1   2   3   4   5   6   7   8
//   H    11  12  12  11  13  14  13  15
//   L     9  10  10   8  10  11  10  11
//   C    10  11  11  10  12  13  11  14
//   V   100  50  70  30  40  60  20  80
// and a second symbol's closes 20 21 23 22 22 25 24 27 on the same days.
//
// The expected values were worked in a spreadsheet from the formulas as the chart defines
// them, rounded to six decimals; for example:
// - MA 3 at day 3: (10 + 11 + 11) / 3 = 10.666667; at day 1 the mean of one close, 10.
// - RSI 2: changes +1, 0 fill the ring (values 0 at days 2, 3); day 4 seeds AG = 1/2,
//   AL = 0 -> 100; day 7 (-2): AG = (1 * 1 + 0) / 2 ... -> 36; with the window from day 5
//   the warm-up starts at day 2, so day 5 is the first value after the ring fills (0).
// - Bollinger 3,2 at day 2: mean 10.5, variance ((0.5)^2 * 2) / 3 (divided by N, not by the
//   two closes held), w = 2 * 0.408248 -> 11.316497 / 9.683503.
// - Stochastic 3,2 at day 1: HH 11, LL 0 (unwritten slots) -> %K = 10/11*100 = 90.909091,
//   %D = (90.909091 + 0) / 2.
// - MACD 2,3,2: days 1-3 seed EMA1 = 10.5, EMA2 = 10.666667; day 4: EMA1 = 10*2/3 +
//   10.5/3 = 10.166667, EMA2 = 10/2 + 10.666667/2 = 10.333333 -> diff -0.166667.
// - Momentum 2 at day 3: 11 / 10 * 100 = 110; rate of change (11/10 - 1) * 100 = 10.
// - Volatility 3 at day 3: returns 0, ln(11/10), ln(11/11); n = 3, variance
//   Q/(n-2) - S^2/((n-1)(n-2)), times sqrt(252 / 1 day) * 100 -> 106.985411.
// - Correlation with the other symbol over 2: returns are previous / current - 1, windows
//   of N + 1 paired records.
// - DMI 2 at day 2: +DM 1, -DM 0, TR 2, smoothed by E = 1/2 -> +DI 50, -DI 0, DX 1,
//   ADX = 0.5 -> 50, 0, 50.
// - SAR 2,20: day 1 is the low 9; day 2: 9 + 0.02 * (11 - 9) = 9.04; day 4 reverses to
//   the extreme point 12.
// - OBV: 100, +50, 0 (close unchanged), -30 -> 100 150 150 120 ...
// - KDJ 3,3,3 at day 2: RSV = (11 - 9) / (12 - 9) * 100 = 66.667; K = 2/3 * 50 + 66.667/3 =
//   55.555556; D = 2/3 * 50 + K/3 = 51.851852; J = 3D - 2K = 44.444444.
// - DPO 4 (M = 3): at record 4 the close 3 records back (day 1, 10) minus the mean
//   (10 + 11 + 11 + 10) / 4 = -0.5, delivered at index 4 - 3 = 1.
// - %R 3 at day 2: (12 - 11) / (12 - 9) * 100 = 33.333333.
// - CCI 3 at day 2: TP 10, 11; sma 10.5, md 0.5 -> (11 - 10.5) / (0.015 * 0.5) = 66.666667.
// - Range indicator 2,2: day 1 ratio TR 11 (no stochastic), day 2 seeds RI with day 1's
//   stochastic 0.
struct Case {
    const char* cls;
    const char* param;
    int start;  // days before the window; the store enumerates warm-up records from them
    std::vector<std::pair<int, std::vector<double>>> values;  // index -> values in curve order
};

const Case cases[] = {
        {"TMovingAverageFunction", "3", 0, {{1, {10.0}}, {2, {10.5}}, {3, {10.666667}}, {4, {10.666667}}, {5, {11.0}}, {6, {11.666667}}, {7, {12.0}}, {8, {12.666667}}}},
        {"TRelativeStrengthFunction", "2", 0, {{2, {0}}, {3, {0}}, {4, {100.0}}, {5, {100.0}}, {6, {100.0}}, {7, {36.0}}, {8, {78.082192}}}},
        {"TBollingersBandFunction", "3,2", 0, {{1, {10.0, 10.0}}, {2, {11.316497, 9.683503}}, {3, {11.609476, 9.723858}}, {4, {11.609476, 9.723858}}, {5, {12.632993, 9.367007}}, {6, {14.161105, 9.172228}}, {7, {13.632993, 10.367007}}, {8, {15.161105, 10.172228}}}},
        {"TStochasticFunction", "3,2", 0, {{1, {90.909091, 45.454545}}, {2, {91.666667, 91.287879}}, {3, {66.666667, 79.166667}}, {4, {50.0, 58.333333}}, {5, {80.0, 65.0}}, {6, {83.333333, 81.666667}}, {7, {25.0, 54.166667}}, {8, {80.0, 52.5}}}},
        {"TMACDFunction", "2,3,2", 0, {{4, {-0.166667, -0.166667, 0.0}}, {5, {0.222222, 0.027778, 0.194444}}, {6, {0.37963, 0.300926, 0.078704}}, {7, {-0.054012, 0.162809, -0.216821}}, {8, {0.391718, 0.168853, 0.222865}}}},
        {"TMomentumFunction", "2", 0, {{1, {0}}, {2, {0}}, {3, {110.0}}, {4, {90.909091}}, {5, {109.090909}}, {6, {130.0}}, {7, {91.666667}}, {8, {107.692308}}}},
        {"TPriceRateOfChangeFunction", "2", 0, {{1, {0}}, {2, {0}}, {3, {10.0}}, {4, {-9.090909}}, {5, {9.090909}}, {6, {30.0}}, {7, {-8.333333}}, {8, {7.692308}}}},
        {"THistoricalVolatilityFunction", "3", 0, {{3, {106.985411}}, {4, {213.970823}}, {5, {311.640851}}, {6, {296.043535}}, {7, {398.48821}}, {8, {450.656628}}}},
        {"THistoricalCorrelationFunction", "OTHER,2", 0, {{2, {100.0}}, {3, {5.490281}}, {4, {70.415889}}, {5, {19.987274}}, {6, {44.00624}}, {7, {50.019184}}, {8, {92.206416}}}},
        {"TDirectionalMovementIndexFunction", "2", 0, {{2, {50.0, 0.0, 50.0}}, {3, {16.666667, 0.0, 75.0}}, {4, {5.555556, 44.444444, 76.388889}}, {5, {40.47619, 19.047619, 56.194444}}, {6, {36.666667, 8.888889, 58.585027}}, {7, {17.741935, 21.505376, 34.087034}}, {8, {36.425339, 9.049774, 47.14302}}}},
        {"TDirectionalMovementSystemFunction", "2", 0, {{2, {100.0}}, {3, {100.0}}, {4, {77.777778}}, {5, {36.0}}, {6, {60.97561}}, {7, {9.589041}}, {8, {60.199005}}}},
        {"TParabolicSARFunction", "2,20", 0, {{1, {9}}, {2, {9.04}}, {3, {9.1584}}, {4, {12}}, {5, {8}}, {6, {8.1}}, {7, {8.336}}, {8, {8.56256}}}},
        {"TOnBalanceVolumeFunction", "", 0, {{1, {100}}, {2, {150}}, {3, {150}}, {4, {120}}, {5, {160}}, {6, {220}}, {7, {200}}, {8, {280}}}},
        {"TKDJFunction", "3,3,3", 0, {{1, {50.0, 50.0, 50.0}}, {2, {55.555556, 51.851852, 44.444444}}, {3, {59.259259, 54.320988, 44.444444}}, {4, {56.17284, 54.938272, 52.469136}}, {5, {64.115226, 57.997257, 45.761317}}, {6, {70.521262, 62.171925, 45.473251}}, {7, {55.347508, 59.897119, 68.996342}}, {8, {63.565005, 61.119748, 56.229233}}}},
        {"TDetrendedPriceOscillatorFunction", "4", 0, {{1, {-0.5}}, {2, {0.0}}, {3, {-0.5}}, {4, {-1.5}}, {5, {-0.5}}}},
        // M reaches N: the close 1 (2) records back less the mean of the last 1 (2) closes.
        {"TDetrendedPriceOscillatorFunction", "1", 0,
         {{1, {-1}}, {2, {0}}, {3, {1}}, {4, {-2}}, {5, {-1}}, {6, {2}}, {7, {-3}}}},
        {"TDetrendedPriceOscillatorFunction", "2", 0,
         {{1, {-1}}, {2, {0.5}}, {3, {0}}, {4, {-2.5}}, {5, {0}}, {6, {0.5}}}},
        {"TWalliamsPercentRFunction", "3", 0, {{1, {50.0}}, {2, {33.333333}}, {3, {33.333333}}, {4, {50.0}}, {5, {20.0}}, {6, {16.666667}}, {7, {75.0}}, {8, {20.0}}}},
        {"TCommodityChannelIndexFunction", "3", 0, {{2, {66.666667}}, {3, {50.0}}, {4, {-100.0}}, {5, {80.0}}, {6, {80.0}}, {7, {-71.428571}}, {8, {80.0}}}},
        {"TRangeIndicatorFunction", "2,2", 0, {{2, {0.0}}, {3, {66.666667}}, {4, {88.888889}}, {5, {29.62963}}, {6, {76.54321}}, {7, {92.18107}}, {8, {30.727023}}}},
        {"TMovingAverageFunction", "3", 4, {{1, {11.0}}, {2, {11.666667}}, {3, {12.0}}, {4, {12.666667}}}},
        {"TRelativeStrengthFunction", "2", 4, {{1, {0.0}}, {2, {66.666667}}, {3, {18.181818}}, {4, {74.285714}}}},
        {"TBollingersBandFunction", "3,2", 4, {{1, {12.632993, 9.367007}}, {2, {14.161105, 9.172228}}, {3, {13.632993, 10.367007}}, {4, {15.161105, 10.172228}}}},
        {"TStochasticFunction", "3,2", 4, {{1, {80.0, 65.0}}, {2, {83.333333, 81.666667}}, {3, {25.0, 54.166667}}, {4, {80.0, 52.5}}}},
        {"TMACDFunction", "2,3,2", 4, {{1, {0.222222, 0.027778, 0.194444}}, {2, {0.37963, 0.300926, 0.078704}}, {3, {-0.054012, 0.162809, -0.216821}}, {4, {0.391718, 0.168853, 0.222865}}}},
        {"TMomentumFunction", "2", 4, {{1, {109.090909}}, {2, {130.0}}, {3, {91.666667}}, {4, {107.692308}}}},
        {"TPriceRateOfChangeFunction", "2", 4, {{1, {9.090909}}, {2, {30.0}}, {3, {-8.333333}}, {4, {7.692308}}}},
        {"THistoricalVolatilityFunction", "3", 4, {{1, {311.640851}}, {2, {296.043535}}, {3, {398.48821}}, {4, {450.656628}}}},
        {"THistoricalCorrelationFunction", "OTHER,2", 4, {{1, {19.987274}}, {2, {44.00624}}, {3, {50.019184}}, {4, {92.206416}}}},
        {"TDirectionalMovementIndexFunction", "2", 4, {{1, {40.47619, 19.047619, 56.194444}}, {2, {36.666667, 8.888889, 58.585027}}, {3, {17.741935, 21.505376, 34.087034}}, {4, {36.425339, 9.049774, 47.14302}}}},
        {"TDirectionalMovementSystemFunction", "2", 4, {{1, {36.0}}, {2, {60.97561}}, {3, {9.589041}}, {4, {60.199005}}}},
        {"TParabolicSARFunction", "2,20", 4, {{1, {10}}, {2, {10.06}}, {3, {14}}, {4, {10}}}},
        {"TOnBalanceVolumeFunction", "", 4, {{1, {40}}, {2, {100}}, {3, {80}}, {4, {160}}}},
        {"TKDJFunction", "3,3,3", 4, {{1, {60.0, 53.333333, 40.0}}, {2, {67.777778, 58.148148, 38.888889}}, {3, {53.518519, 56.604938, 62.777778}}, {4, {62.345679, 58.518519, 50.864198}}}},
        {"TDetrendedPriceOscillatorFunction", "4", 4, {{1, {-0.5}}}},
        {"TWalliamsPercentRFunction", "3", 4, {{1, {33.333333}}, {2, {25.0}}, {3, {75.0}}, {4, {20.0}}}},
        {"TCommodityChannelIndexFunction", "3", 4, {{2, {66.666667}}, {3, {-71.428571}}, {4, {80.0}}}},
        {"TRangeIndicatorFunction", "2,2", 4, {{1, {100.0}}, {2, {100.0}}, {3, {100.0}}, {4, {33.333333}}}},
};

rt::TDateTime day(int i) { return rt::EncodeDate(2024, 5, 1) + i; }

struct Stores {
    TStockData own, other;
    Stores() {
        const double H[] = {11, 12, 12, 11, 13, 14, 13, 15}, L[] = {9, 10, 10, 8, 10, 11, 10, 11},
                     C[] = {10, 11, 11, 10, 12, 13, 11, 14}, C2[] = {20, 21, 23, 22, 22, 25, 24, 27};
        const qint64 V[] = {100, 50, 70, 30, 40, 60, 20, 80};
        for (int i = 0; i < 8; ++i) {
            own.Add(day(i), H[i], L[i], C[i], C[i], V[i]);
            other.Add(day(i), C2[i], C2[i], C2[i], C2[i], 1);
        }
    }
};

std::map<int, std::vector<double>> run(TStockFunction& f, int start) {
    std::map<int, std::vector<double>> got;
    int context = 0;
    f.OnValue = [&](int index, void* ctx, double value, rt::TDateTime) {
        EXPECT_EQ(ctx, &context);
        got[index].push_back(value);
    };
    f.EnumFunctionValue(day(start), day(7), &context);
    return got;
}

TEST(StockFunction, EveryIndicatorAtTheStartAndAfterWarmUp) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " from day " + std::to_string(c.start + 1));
        Stores s;
        std::unique_ptr<TStockFunction> f = CreateStockFunction(c.cls, &s.own);
        ASSERT_TRUE(f);
        f->SetParam(c.param);
        f->OnDataRequire = [&](TStockFunction*, const QString& name) {
            return name == "OTHER" ? &s.other : nullptr;
        };
        const auto got = run(*f, c.start);
        ASSERT_EQ(got.size(), c.values.size());
        for (const auto& [index, values] : c.values) {
            ASSERT_EQ(got.count(index), 1u) << "index " << index;
            const std::vector<double>& g = got.at(index);
            ASSERT_EQ(g.size(), values.size()) << "index " << index;
            for (size_t k = 0; k < values.size(); ++k)
                EXPECT_NEAR(g[k], values[k], 1e-5) << "index " << index << " curve " << k;
        }
        // The same enumeration again gives the same values.
        EXPECT_EQ(run(*f, c.start), got);
    }
}

TEST(StockFunction, RangesAndTheRing) {
    Stores s;
    auto ma = CreateStockFunction("TMovingAverageFunction", &s.own);
    ma->SetParam("3");
    double hi = 0, lo = 0;
    EXPECT_FALSE(ma->GetFunctionRange(day(0), day(7), hi, lo));
    EXPECT_DOUBLE_EQ(hi, 38.0 / 3);
    EXPECT_DOUBLE_EQ(lo, 10);
    double hi2 = 0, lo2 = 0;
    ma->GetFunctionRange(day(0), day(7), hi2, lo2);
    EXPECT_EQ(hi2, hi);
    EXPECT_EQ(lo2, lo);
    // Index 1 starts the range afresh.
    ma->FunctionRangeHandler(0, 5, 1, nullptr);
    EXPECT_EQ(ma->Maximum, 5);
    EXPECT_EQ(ma->Minimum, 5);

    auto rsi = CreateStockFunction("TRelativeStrengthFunction", &s.own);
    EXPECT_TRUE(rsi->GetFunctionRange(day(0), day(7), hi, lo));
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(rsi->GetTicks(0), 30);
    EXPECT_EQ(rsi->GetTicks(1), 70);

    auto* ring = dynamic_cast<THistoricalRelatedFunction*>(ma.get());
    ASSERT_TRUE(ring);
    ring->SetBufferSize(3);
    ring->ResetArray();
    ring->PushValue(4);
    EXPECT_EQ(ring->GetFormerValue(0), 4);
    ring->PushValue(5);
    ring->PushValue(6);
    ring->PushValue(7);
    EXPECT_EQ(ring->GetFormerValue(0), 7);
    EXPECT_EQ(ring->GetFormerValue(2), 5);
    EXPECT_EQ(ring->Count, 3);
}

TEST(StockFunction, ParametersAndFlatSeries) {
    Stores s;
    // A text with the wrong item count keeps the parameters; a period below 1 gives nothing.
    auto macd = CreateStockFunction("TMACDFunction", &s.own);
    macd->SetParam("2,3");
    // Still 12,26,9, whose seed of 26 closes eight days cannot fill.
    EXPECT_TRUE(run(*macd, 0).empty());
    auto ma = CreateStockFunction("TMovingAverageFunction", &s.own);
    ma->SetParam("0");
    EXPECT_TRUE(run(*ma, 0).empty());
    // A period past any history held is bounded, not a ring of that many values: the
    // average stays the mean of the closes so far.
    for (const char* huge : {"2147483647", "100000000"}) {
        ma->SetParam(huge);
        const auto got = run(*ma, 0);
        ASSERT_EQ(got.size(), 8u) << huge;
        EXPECT_DOUBLE_EQ(got.rbegin()->second.front(), 92.0 / 8) << huge;
    }
    auto macdHuge = CreateStockFunction("TMACDFunction", &s.own);
    macdHuge->SetParam("2147483647,2147483647,2147483647");
    EXPECT_TRUE(run(*macdHuge, 0).empty());

    TStockData flat;
    for (int i = 0; i < 6; ++i)
        flat.Add(day(i), 10, 10, 10, 10, 1);
    const auto last = [](TStockFunction& f) { return run(f, 0).rbegin()->second; };
    auto mom = CreateStockFunction("TMomentumFunction", &flat);
    mom->SetParam("2");
    EXPECT_EQ(last(*mom), std::vector<double>{100});
    auto roc = CreateStockFunction("TPriceRateOfChangeFunction", &flat);
    roc->SetParam("2");
    EXPECT_EQ(last(*roc), std::vector<double>{0});
    auto kdj = CreateStockFunction("TKDJFunction", &flat);
    kdj->SetParam("3");
    EXPECT_EQ(last(*kdj), (std::vector<double>{50, 50, 50}));

    // The correlation needs its other store.
    auto corr = CreateStockFunction("THistoricalCorrelationFunction", &s.own);
    corr->SetParam("MISSING,2");
    corr->OnDataRequire = [](TStockFunction*, const QString&) { return nullptr; };
    EXPECT_TRUE(run(*corr, 0).empty());
    EXPECT_EQ(StockFunctionClassNames().size(), 18);
}

}  // namespace
