#include "derivativeSymbol.h"

#include "FrozenClock.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// The program clock in the middle of 2024.
struct DerivativeSymbolIn2024 {
    kx2test::FrozenClock clock{QDateTime(QDate(2024, 6, 15), QTime(10, 0))};
};

}  // namespace

TEST(DerivativeSymbol, YearDigitsExpandIntoThisDecadeOrTheNext) {
    DerivativeSymbolIn2024 year;
    EXPECT_EQ(ExpandYearDigit("4"), "2024");
    EXPECT_EQ(ExpandYearDigit("9"), "2029");
    EXPECT_EQ(ExpandYearDigit("3"), "2033");
    EXPECT_EQ(ExpandYearDigit(""), "");
    // No process-wide format is touched on the way.
    const QString before = QLocale().dateFormat(QLocale::ShortFormat);
    ExpandYearDigit("5");
    EXPECT_EQ(QLocale().dateFormat(QLocale::ShortFormat), before);
}

TEST(DerivativeSymbol, OptionsAndFuturesDecode) {
    DerivativeSymbolIn2024 year;
    struct Case {
        const char* symbol;
        bool call;
        int month, year;
        double strike;
        const char* weekly;
    };
    for (const Case& c : {Case{"HSI25000A4", true, 1, 2024, 25000, ""},
                          Case{"HSI25000M5W08", false, 1, 2025, 25000, "W08"},
                          Case{"HSI24800L4", true, 12, 2024, 24800, ""},
                          Case{"HSI25000Y4", false, 0, 2024, 25000, ""}}) {
        SCOPED_TRACE(c.symbol);
        bool call = !c.call;
        quint16 y = 1, m = 1;
        double strike = -1;
        QString weekly = "x";
        ProcessGetOptionSymbol("HSI", c.symbol, call, y, m, strike, weekly);
        EXPECT_EQ(call, c.call);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(y, c.year);
        EXPECT_DOUBLE_EQ(strike, c.strike);
        EXPECT_EQ(weekly, c.weekly);
    }
    quint16 y = 0, m = 0;
    ProcessGetFutureSymbol("HSI", "HSIZ4", y, m);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(y, 2024);
    ProcessGetFutureSymbol("HSI", "HSIF3", y, m);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(y, 2033);
}

TEST(DerivativeSymbol, HookTakesTheDecodingOver) {
    DerivativeSymbolIn2024 year;
    GOnGetDerivativeSymbol = [](int type, const QString&, const QString&, bool& call,
                                quint16& y, quint16& m, double& strike, QString&) {
        if (type != 3)
            return false;
        call = false;
        y = 2030;
        m = 7;
        strike = 1.5;
        return true;
    };
    bool call = true;
    quint16 y = 0, m = 0;
    double strike = 0;
    QString weekly = "old";
    ProcessGetOptionSymbol("HSI", "HSI25000A4", call, y, m, strike, weekly);
    EXPECT_FALSE(call);
    EXPECT_EQ(y, 2030);
    EXPECT_EQ(m, 7);
    EXPECT_EQ(weekly, "");  // cleared before the hook ran
    // The hook declines futures: the pattern decodes them.
    ProcessGetFutureSymbol("HSI", "HSIZ4", y, m);
    EXPECT_EQ(m, 12);
    GOnGetDerivativeSymbol = nullptr;
}

TEST(DerivativeSymbol, SeriesListsSortByYearMonthThenSpreadsAndWeeklies) {
    DerivativeSymbolIn2024 year;
    auto sorted = [](QStringList list, auto compare) {
        QList<int> order(list.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return compare(list, a, b) < 0; });
        QStringList out;
        for (int i : order)
            out << list[i];
        return out;
    };
    EXPECT_EQ(sorted({"HSIH5", "HSIZ4", "HSIF5"}, StringListCompare),
              (QStringList{"HSIZ4", "HSIF5", "HSIH5"}));
    EXPECT_EQ(sorted({"HSIZ4/HSIF5", "HSI25000A5W08", "HSIH5", "HSIZ4"}, StringListCompare),
              (QStringList{"HSIZ4", "HSIH5", "HSIZ4/HSIF5", "HSI25000A5W08"}));
    EXPECT_EQ(sorted({"HSI26000A4", "HSI25000A4"}, StringListCompare),
              (QStringList{"HSI25000A4", "HSI26000A4"}));
    EXPECT_EQ(sorted({"A/B", "B"}, StringListCompareByStr), (QStringList{"B", "A/B"}));
}
