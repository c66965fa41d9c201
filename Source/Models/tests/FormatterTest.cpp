#include "Formatter.h"
#include "rtGroupedFixed.h"
#include "MarketTestSupport.h"
#include "SpreadCollection.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include "rtDateUtils.h"
#include "rtSysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <functional>
#include <vector>

namespace {

struct FormatterNumberCase {
    int precision;
    bool trim;
    double value;
    bool minimum;
    const char* expected;
};

TEST(Formatter, NumberCoreRoundsTheDecimalText) {
    const FormatterNumberCase cases[] = {
        {2, false, 1.005, false, "1.01"},
        {2, false, -1.005, false, "-1.01"},
        {0, false, 2.5, false, "3"},
        {0, false, -2.5, false, "-3"},
        {2, false, 0.00000001, false, "0.00"},
        {2, false, 1234567.125, false, "1,234,567.13"},
        {-1, true, 12.5, false, "12.5  "},
        {-1, true, 12, false, "12    "},
        {3, false, 1.5, true, "1.500"},
        {3, false, 1.23456, true, "1.23456"},
        {-1, false, 0.1 + 0.2, false, "0.3"},
        {8, false, 0.123456789, false, "0.12345679"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFormatter::FormatNumber(c.precision, c.trim, c.value, c.minimum), c.expected)
            << c.precision << " " << c.value;
}

TEST(Formatter, HugeValuesSkipTheRoundingStep) {
    // 1e11 and above: formatted with the pattern as they are.
    EXPECT_EQ(TFormatter::FormatNumber(2, false, 123456789012.345), "123,456,789,012.35");
    EXPECT_EQ(TFormatter::FormatNumber(0, false, 2e11), "200,000,000,000");
}

TEST(Formatter, AlignedAndAveragePrices) {
    EXPECT_EQ(TFormatter::FormatFloatAligned(12.125), "12.125");
    EXPECT_EQ(TFormatter::FormatFloatAligned(12.25), "12.25 ");
    EXPECT_EQ(TFormatter::FormatFloatAligned(12), "12    ");
    EXPECT_EQ(TFormatter::FormatAvgPrice(3, 2, true, 1.231), "1.24 ");
    EXPECT_EQ(TFormatter::FormatAvgPrice(3, 2, false, 1.239), "1.23 ");
    EXPECT_EQ(TFormatter::FormatAvgPrice(0, 2, true, 1.235), "1.24 ");
    EXPECT_EQ(TFormatter::FormatAvgPrice(2, 2, true, 1.239), "1.24 ");
    EXPECT_EQ(TFormatter::FormatAvgPrice(1, 2, false, 1.239), "1.24 ");
    // A value with no more decimals than asked is not raised.
    EXPECT_EQ(TFormatter::FormatRoundedUp(2, 1.23), "1.23 ");
}

TEST(Formatter, QuantitiesAbbreviationsAndTexts) {
    EXPECT_EQ(TFormatter::FormatQuantity(0), "");
    EXPECT_EQ(TFormatter::FormatQuantity(-1234), "-1,234");
    EXPECT_EQ(TFormatter::FormatQuantityText("12x"), "");
    EXPECT_EQ(TFormatter::FormatQuantityText("1234567"), "1,234,567");
    EXPECT_EQ(TFormatter::FormatAbbreviated(999), "999");
    EXPECT_EQ(TFormatter::FormatAbbreviated(0), "");
    EXPECT_EQ(TFormatter::FormatAbbreviated(1500), "1.5K");
    EXPECT_EQ(TFormatter::FormatAbbreviated(2000000), "2M");
    EXPECT_EQ(TFormatter::FormatAbbreviated(3200000000LL), "3.2B");
    EXPECT_EQ(TFormatter::FormatNumberText("abc", 2), "");
    EXPECT_EQ(TFormatter::FormatNumberText("1.005", 2), "1.01");
    EXPECT_DOUBLE_EQ(TFormatter::ExtractNumber("HKD -1,234.5"), -1234.5);
    EXPECT_DOUBLE_EQ(TFormatter::ExtractNumber(""), 0);
    EXPECT_EQ(TFormatter::ParseQuantity(" 1,200 "), 1200);
    EXPECT_EQ(TFormatter::ParseQuantity("lots"), 0);
}

TEST(Formatter, ValueKinds) {
    TFormatter f;
    EXPECT_EQ(f.FormatValue(TFormatter::kAmount, 1234.567), "1,234.57");
    EXPECT_EQ(f.FormatValue(TFormatter::kQuantity, 1500.4), "1,500");
    EXPECT_EQ(f.FormatValue(TFormatter::kRate, 7.8), "7.80");
    EXPECT_EQ(f.FormatValue(TFormatter::kRate, 7.81234), "7.81234");
    EXPECT_EQ(f.FormatValue(99, 1.123456789), "1.1234568");
    // Without a symbol the tick precision is unknown (-1): up to seven decimals.
    EXPECT_EQ(f.FormatValue(TFormatter::kTickPrice, 1.5), "1.5");
}

TEST(Formatter, DatesUseTheirOwnSeparators) {
    const double day = rt::EncodeDate(2026, 3, 7) + rt::EncodeTime(9, 5, 1, 0);
    EXPECT_EQ(TFormatter::FormatDateSlash(day), "2026/03/07");
    EXPECT_EQ(TFormatter::FormatDateDash(day), "2026-03-07");
    EXPECT_EQ(TFormatter::FormatDateTimeDash(day), "2026-03-07 09:05:01");
    EXPECT_EQ(TFormatter::FormatTimeOfDay(day), "09:05:01");
    EXPECT_DOUBLE_EQ(TFormatter::ParseDateSlash("2026/3/7"), rt::EncodeDate(2026, 3, 7));
    // A missing part, a part that is no number and a day that does not exist all fail:
    // none of them may turn into today.
    for (const char* bad : {"2026/03", "", "2026//07", "2026/x/07", "2026/02/30"})
        EXPECT_THROW(TFormatter::ParseDateSlash(bad), rt::EConvertError) << bad;
}

// Symbols whose static images name a tick ladder of three decimals, a price factor and a
// bond denominator.
class FormatterSymbolTest : public ::testing::Test {
protected:
    void SetUp() override {
        TSpreadCollection::ResetInstance();
        // Asked for first, as a ticket would: the ladder's image then makes the table.
        EXPECT_EQ(TSpreadCollection::GetInstance().GetSpreadTable("SPREAD_T3"), nullptr);
        feed.image("SPREAD_T3", "73|0.25,0.001,10,0.01,20,0.02|");
        feed.staticImage("00005", "73|SPREAD_T3|");
        feed.staticImage("FACT", "1504|100|");
        feed.staticImage("BOND", "1500|32|");
    }
    void TearDown() override { TSpreadCollection::ResetInstance(); }
    OfflineMarketFeed feed;
};

TEST_F(FormatterSymbolTest, AveragePriceUsesOneMoreThanTheTickDecimals) {
    TFormatter f;
    // Tick 0.001 below 0.25: four decimals, one trailing zero dropped.
    EXPECT_EQ(f.FormatSymbolValue("00005", TFormatter::kAvgPrice, 0, 0, 0.1234), "0.1234");
    EXPECT_EQ(f.FormatSymbolValue("00005", TFormatter::kAvgPrice, 0, 0, 0.123), "0.123");
    EXPECT_EQ(f.FormatSymbolValue("00005", TFormatter::kTickPrice, 0, 0, 0.1234), "0.123");
    EXPECT_EQ(f.FormatSymbolValue("00005", TFormatter::kTickPrice, 0, 0, 12.345), "12.35");
}

TEST_F(FormatterSymbolTest, PriceFactorAndBondFractions) {
    TFormatter f;
    f.BondPriceDenominator = -1;
    EXPECT_EQ(f.FormatSymbolValue("FACT", TFormatter::kPrice, 0, 0, 1.5), "150");
    EXPECT_EQ(f.FormatSymbolNumber("BOND", 0, 0, 2, 101.5), "101-16 ");
    // Explicit-denominator operations ask for fractions only when told to.
    EXPECT_EQ(f.FormatSymbolPrice("BOND", 2, 101.5, false, -1, false), "101.50");
    EXPECT_EQ(f.FormatSymbolPrice("BOND", 2, 101.5, false, 4, true), "101-2 ");
    EXPECT_EQ(f.FormatSymbolPriceText("BOND", "n/a", 2, -1, true), "");
}

// The ladder's decimals of an average price are kept on the static item for the price last
// asked: a table that loads later, another price, and the tables' owner gone must each show
// in the next text.
TEST_F(FormatterSymbolTest, KeptAveragePriceDecimalsFollowTheTableAndThePrice) {
    TFormatter f;
    feed.staticImage("LATE", "73|SPREAD_T4|");
    const auto text = [&](double v) {
        return f.FormatSymbolValue("LATE", TFormatter::kAvgPrice, 0, 0, v);
    };
    EXPECT_EQ(text(0.123456), "0.123456");  // no table yet: the plain decimals
    EXPECT_EQ(text(0.123456), "0.123456");
    ASSERT_EQ(TSpreadCollection::GetInstance().GetSpreadTable("SPREAD_T4"), nullptr);
    feed.image("SPREAD_T4", "73|0.25,0.001,10,0.01,20,0.02|");
    EXPECT_EQ(text(0.123456), "0.1235");  // tick 0.001: four decimals
    EXPECT_EQ(text(12.3456), "12.346");   // tick 0.01 above 10: three
    EXPECT_EQ(text(0.123456), "0.1235");
    TSpreadCollection::ResetInstance();  // no tables: no ladder decimals
    EXPECT_EQ(text(0.123456), "0.123456");
}

// What a static item shows is read once per change of its attributes: every way there is to
// write one of them - the feed's image and update, a defaults line, setValue, and the close
// and clear that empty the table - must show in the next formatted text.
TEST_F(FormatterSymbolTest, EveryWriteToAStaticItemShowsInTheNextText) {
    ASSERT_EQ(TSpreadCollection::GetInstance().GetSpreadTable("SPREAD_T1"), nullptr);
    feed.image("SPREAD_T1", "73|1,0.1|");
    ASSERT_NE(TSpreadCollection::GetInstance().GetSpreadTable("SPREAD_T1"), nullptr);
    TFormatter f;
    f.BondPriceDenominator = -1;

    struct Attribute {
        int id;
        const char* value;
        std::function<QString()> text;
        const char *without, *with;
    };
    const Attribute attributes[] = {
        {73, "SPREAD_T1",
         [&] { return f.FormatSymbolValue("SYM", TFormatter::kAvgPrice, 0, 0, 0.12345); },
         "0.12345", "0.12"},
        {1504, "100", [&] { return f.FormatSymbolValue("SYM", TFormatter::kPrice, 0, 0, 1.5); },
         "1.5", "150"},
        {1500, "32", [&] { return f.FormatSymbolNumber("SYM", 0, 0, 2, 101.5); }, "101.50",
         "101-16 "},
    };
    using Write = std::function<void(TsubItem&, const Attribute&)>;
    const auto pair = [](const Attribute& a) {
        return QByteArray::number(a.id) + '|' + QByteArray(a.value) + '|';
    };
    struct Path {
        const char* name;
        bool sets;  // false: the write takes the attribute away
        Write write;
    };
    const Path paths[] = {
        {"image", true,
         [&](TsubItem&, const Attribute& a) { feed.deliver("image|SYM_STATICIMAGE|" + pair(a)); }},
        {"update", true,
         [&](TsubItem&, const Attribute& a) { feed.deliver("update|SYM_STATICIMAGE|" + pair(a)); }},
        {"default", true,
         [&](TsubItem& item, const Attribute& a) {
             const QByteArray line = "default|SYM|" + pair(a);
             item.processBodData(&line);
         }},
        {"setValue", true,
         [](TsubItem& item, const Attribute& a) { item.setValue(a.id, a.value); }},
        {"image without it", false,
         [&](TsubItem&, const Attribute&) { feed.deliver("image|SYM_STATICIMAGE|36|NAME|"); }},
        {"close", false,
         [](TsubItem& item, const Attribute&) { item.processCommand("close|SYM|"); }},
        {"clear", false, [](TsubItem& item, const Attribute&) { item.clear(); }},
    };
    for (const Attribute& a : attributes) {
        for (const Path& path : paths) {
            TsubItem* item = feed.staticImage("SYM", path.sets ? "36|NAME|" : pair(a));
            const char* before = path.sets ? a.without : a.with;
            const char* after = path.sets ? a.with : a.without;
            EXPECT_EQ(a.text(), before) << a.id << " before " << path.name;
            path.write(*item, a);
            EXPECT_EQ(a.text(), after) << a.id << " after " << path.name;
        }
    }
}

TEST(Formatter, RecordFieldsByProperty) {
    TFormatter f;
    TzubOrder order;
    order.symbol = "00005";
    order.qty = 12000;
    order.account = "ACC1";
    order.user = "U1";
    TexchOrder exch;
    exch.user = "U1";
    EXPECT_EQ(f.FormatRecordField(&order, "RAccount"), "ACC1");
    EXPECT_EQ(f.FormatExchOrderField(&exch, "RUser"), "");
    EXPECT_EQ(f.FormatRecordField(&exch, "RUser"), "");
    EXPECT_EQ(f.FormatRecordField(&order, "NoSuchField"), "");
    EXPECT_TRUE(f.FormatRecordField(&order, "RRemark").endsWith(u' '));
    TzubTrade trade;
    trade.user = "U1";
    EXPECT_EQ(f.FormatTradeRecordField(&trade, "RUser"), "");
}

}  // namespace

// The grouped writer stands in for the mask engine: it must give the engine's text for
// every mask of its kind, over edge values and a spread of ordinary ones.
TEST(FormatterGroupedText, MatchesTheMaskEngine) {
    const double edges[] = {0.0,       -0.0,       1e-9,        -1e-9,       0.5,
                            -0.5,      0.005,      0.0049999,   1.005,       2.675,
                            9.995,     99.9999999, 999.5,       -999.5,      1000,
                            12345.678, 999999.995, 1234567.891, -9876543.21, 123456789012.345,
                            1e15,      9.99999e17, 1e18,        -1e18,       1e-3,
                            0.000125,  -0.000125,  0.1 + 0.2,   5e-8,        -5e-8};
    quint64 seed = 12345;
    std::vector<double> values(std::begin(edges), std::end(edges));
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = double(seed >> 11) / double(1ull << 53);
        const int scale = int((seed >> 3) % 13) - 4;  // 1e-4 .. 1e8
        values.push_back((unit - 0.3) * std::pow(10.0, scale));
    }
    for (int decimals = 0; decimals <= 10; ++decimals)
        for (int minimum = 0; minimum <= decimals; ++minimum) {
            const QString mask = decimals == 0 ? QStringLiteral("#,##0")
                                               : QStringLiteral("#,##0.") + QString(minimum, '0') +
                                                     QString(decimals - minimum, '#');
            for (double v : values) {
                const QString text = rt::FormatFloat(mask, v);
                ASSERT_EQ(rt::FormatGroupedFixed(v, decimals, minimum), text)
                    << mask.toStdString() << " " << v;
                if (minimum == 0) {
                    const qsizetype point = text.indexOf(u'.');
                    ASSERT_EQ(rt::GroupedFixedDecimals(v, decimals),
                              point < 0 ? 0 : text.size() - point - 1)
                        << mask.toStdString() << " " << v;
                }
            }
        }
}

// The aligned writer counts the decimals itself instead of asking the mask engine twice: it
// must still give the engine's text, padding included, and the plain form the same without
// the padding.
TEST(FormatterGroupedText, AlignedMatchesTheMaskEngine) {
    auto engine = [](double v) {
        double whole = 0;
        const QString d = rt::FormatFloat(QStringLiteral("#.#######"), std::modf(std::fabs(v), &whole));
        const QString mask = d.size() <= 3   ? QStringLiteral("#,##0.###")
                             : d.size() <= 6 ? QStringLiteral("#,##0.######")
                                             : QStringLiteral("#,##0.#######");
        QString text = rt::FormatFloat(mask, v);
        if (d.size() <= 3)
            text += QString(4 - d.size(), u' ');
        return text;
    };
    const double edges[] = {0.0,        -0.0,       1,          -1,         1000,        -2500,
                            12.5,       12.125,     12.1234,    12.1234567, 12.12345678, 2.99999999,
                            -2.99999999, 0.99999996, 0.9999999, 5e-8,       -5e-8,       1e-9,
                            0.1 + 0.2,  1234567.5,  1e15 + 0.5, 9.99999e17, 1e18,        -3e19,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> values(std::begin(edges), std::end(edges));
    quint64 seed = 777;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = double(seed >> 11) / double(1ull << 53);
        const int scale = int((seed >> 3) % 13) - 4;  // 1e-4 .. 1e8
        const double v = (unit - 0.3) * std::pow(10.0, scale);
        // Whole numbers and few decimals are what quantities and prices hold.
        values.push_back(i % 3 == 0 ? std::round(v) : i % 3 == 1 ? std::round(v * 100) / 100 : v);
    }
    for (double v : values) {
        const QString expected = engine(v);
        ASSERT_EQ(TFormatter::FormatFloatAligned(v), expected) << v;
        ASSERT_EQ(TFormatter::FormatFloatPlain(v), expected.trimmed()) << v;
    }
}
