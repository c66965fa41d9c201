/*
 * Pins the exact text that the price formatters produce, trailing blanks included, and the numbers
 * they take from a symbol's static image. The formatters read process-wide settings (price style,
 * denominator list, precision handler), so a test that changes one uses a fixture whose TearDown
 * puts the defaults back. The plain tests pass values straight in. The image tests first feed
 * items to an offline manager, then ask by symbol, so a result depends on the fed pairs, the
 * current style and the caller's arguments together.
 */
#include "zubFormat.h"

#include "LogCapture.h"
#include "OfflineManager.h"

#include "rtException.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The settings are globals that outlive a test, so a value left behind would change the expected
// texts of whichever test runs next. TearDown runs even after a failed ASSERT, which a reset at
// the end of a test body would not.
struct Formatting : ::testing::Test {
    void TearDown() override {
        IsFullMarketPriceStyle = false;
        BondPriceStyle = 0;
        BondDenominatorList.reset();
        FOnGetPrecisionBySpread = nullptr;
    }
};

}  // namespace

TEST(Format, Convertsymbol) {
    const std::pair<QString, QString> cases[] = {
        {"5", "00005"}, {"0005", "00005"}, {" 5", "00005"},    {"00005", "00005"}, {"HSI", "HSI"},
        {"5 ", "5 "},   {"", ""},          {"12345", "12345"}, {"1a", "1a"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Convertsymbol(in), out) << in.toStdString();
    EXPECT_TRUE(IsNum(" 12"));
    EXPECT_FALSE(IsNum(""));
    EXPECT_FALSE(IsNum("1.5"));
}

// The free format of up to nine decimals is written without the mask engine: it must give
// the engine's text, with the zero a value below 1 gets in front of its point, for every
// value (edges of rounding and grouping, tiny and huge values, and random ones).
TEST(Format, FreeFormatMatchesTheMaskEngine) {
    // The reference result, built the slow way. The mask has no digit forced before the point, so
    // 0.5 comes out as ".5" and zero as an empty text; both are patched here.
    auto engine = [](double v) {
        QString t = rt::FormatFloat(QStringLiteral("#,###.#########"), v);
        if (std::fabs(v) < 1) {
            const qsizetype point = t.indexOf(u'.');
            // Inserting at the point rather than at the start keeps a sign in front: "-.5" has its
            // point at index 1 and becomes "-0.5".
            if (point >= 0)
                t.insert(point, u'0');
        }
        return t.isEmpty() ? QStringLiteral("0") : t;
    };
    std::vector<double> values = {0,           -0.0,        0.5,         -0.5,        1e-10,
                                  -1e-10,      4e-10,       5e-10,       -5e-10,      0.9999999995,
                                  -0.9999999995, 0.123456789, 0.1234567895, 999.9999999995,
                                  1000,        1234567.891, -9876543.21, 123456789012.345,
                                  1e15,        9.99999e17,  1e18,        -1e18,       1e20,
                                  0.1 + 0.2,   19.98,       60.55,       0.001,       1e-9,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    // A fixed seed and unsigned arithmetic that wraps at 64 bits give the same values in every
    // run, so a failure can be repeated.
    quint64 seed = 977;
    for (int i = 0; i < 50000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves 53 bits, as many as a double holds exactly, so unit lies in 0 up to but
        // not including 1.
        const double unit = double(seed >> 11) / double(1ull << 53);
        const int scale = int((seed >> 3) % 17) - 8;  // 1e-8 .. 1e8
        // Subtracting 0.3 moves the range to -0.3 .. 0.7, so roughly three values in ten are
        // negative.
        values.push_back((unit - 0.3) * std::pow(10.0, scale));
    }
    // ASSERT rather than EXPECT: the first mismatch ends the test instead of printing up to 50,000
    // of them.
    for (double v : values)
        ASSERT_EQ(myFormatfloat(v, -1, false, false, true), engine(v)) << v;
}

TEST_F(Formatting, MyFormatfloat) {
    struct Case {
        double value;
        int decimals;
        bool blankZero, asFraction, freeFormat;
        QString expected;
    };
    // With a fixed number of decimals, trailing zeros turn into blanks so that columns stay
    // aligned: 12.5 with three decimals is "12.500" and shows as "12.5" plus two blanks, and 12.0
    // with two loses its point as well, giving three blanks. With -1 nothing is padded, and
    // 1234.5678 is rounded to three decimals.
    const Case cases[] = {
        {0.01, 2, false, true, false, "1/100"},
        {0, 2, true, false, false, ""},
        {12.5, 3, false, false, false, "12.5  "},
        {12.0, 2, false, false, false, "12   "},
        {2500000, 2, false, false, false, "2.5  M"},
        {250000000, 2, false, false, false, "250M"},
        {1234.5678, -1, false, false, false, "1,234.568"},
        {12.5, -1, false, false, false, "12.5"},
        {150.25, -1, false, false, false, "150.25"},
        {0.5, -1, false, false, true, "0.5"},
        {-0.5, -1, false, false, true, "-0.5"},
        {0, -1, false, false, true, "0"},
        {1234567.891, -1, false, false, true, "1,234,567.891"},
        {0, 2, false, true, false, "0   "},  // no reciprocal of zero
        {-0.01, 2, false, true, false, "-0.01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(myFormatfloat(c.value, c.decimals, c.blankZero, c.asFraction, c.freeFormat),
                  c.expected)
            << c.value << " " << c.decimals;
    }
    // The full style keeps the zeros that are otherwise blanked. It is switched back at once
    // because the text cases below expect blanks.
    IsFullMarketPriceStyle = true;
    EXPECT_EQ(myFormatfloat(12.5, 3, false, false, false), "12.500");
    IsFullMarketPriceStyle = false;
    // The text overload parses first and then formats, so the blank at the end is not the input's
    // own: it stands for the last zero of "1,234.50". Text that is no number gives an empty
    // result.
    EXPECT_EQ(myFormatfloat(QString(" 1,234.5 "), 2, false, false, false), "1,234.5 ");
    EXPECT_EQ(myFormatfloat(QString("abc"), 2, false, false, false), "");
    EXPECT_EQ(myFormatfloat(QString(""), 2, false, false, false), "");
}

TEST_F(Formatting, BondFormatPrice) {
    // The part after the dash is the fraction times the denominator: 0.515625 * 32 = 16.5, hence
    // "16 1/2", and 0.5234375 * 32 = 16.75, hence "16 3/4". Where no mark applies a blank still
    // follows the number.
    EXPECT_EQ(BondFormatPrice(101.515625, 32, false), "101-16 1/2");
    EXPECT_EQ(BondFormatPrice(101.5, 32, false), "101-16 ");
    EXPECT_EQ(BondFormatPrice(101.5234375, 32, false), "101-16 3/4");
    EXPECT_EQ(BondFormatPrice(101.51953125, 32, false), "101-16 ");    // 16.625: no mark
    EXPECT_EQ(BondFormatPrice(101.51953125, 32, true), "101-16 1/2");  // truncated to a half
    EXPECT_EQ(BondFormatPrice(-99.25, 32, false), "-99-8 ");
    // A denominator of 0 cannot split the fraction, so the price falls back to two plain decimals.
    EXPECT_EQ(BondFormatPrice(101.5, 0, false), "101.50");
    // Commas are dropped wherever they stand, so "1,01.5" reads as 101.5. Text that still is no
    // number is returned unchanged rather than blanked.
    EXPECT_EQ(BondFormatPrice(QString("1,01.5"), 32, false), "101-16 ");
    EXPECT_EQ(BondFormatPrice(QString("n/a"), 32, false), "n/a");

    // In this style the fraction is written out and never reduced. 0.515625 * 16 = 8.25 is no
    // whole number, so both sides are scaled by 100 to 825/1600; with truncation the 8.25 becomes
    // 8. A whole price has no fraction part at all.
    BondPriceStyle = 1;
    EXPECT_EQ(BondFormatPrice(101.515625, 16, false), "101 825/1600");
    EXPECT_EQ(BondFormatPrice(101.515625, 16, true), "101 8/16");
    EXPECT_EQ(BondFormatPrice(101.5, 16, false), "101 8/16");
    EXPECT_EQ(BondFormatPrice(101.0, 16, false), "101");
    EXPECT_EQ(BondFormatPrice(-2.5, 4, false), "-2 2/4");
}

TEST_F(Formatting, ValuesBeyondAnyIntegerAreShownAsTheyAreNotAsWrongPrices) {
    // "1e300" once came out as "-9223372036854775808-0".
    EXPECT_EQ(BondFormatPrice(QString("1e300"), 8, false), "1E300");
    // The whole part of -1e19 does not fit a signed 64-bit integer, whose limit is about 9.2e18,
    // so the value must be caught before any conversion.
    EXPECT_EQ(BondFormatPrice(-1e19, 32, false), "-1E19");
    EXPECT_EQ(BondFormatPrice(std::nan(""), 32, false), "NAN");
    BondPriceStyle = 1;
    EXPECT_EQ(BondFormatPrice(1e300, 16, false), "1E300");
    // A tick whose reciprocal has no integer is shown with decimals, not as "1/<garbage>".
    EXPECT_EQ(myFormatfloat(5e-324, 3, false, true, false),
              myFormatfloat(0.0, 3, false, false, false));
    EXPECT_EQ(myFormatfloat(0.01, 3, false, true, false), "1/100");
}

TEST(Format, DeCodeChinese) {
    // The length is passed explicitly because the data holds a NUL. Decoding stops there: the four
    // Big5 bytes give two characters and "junk" is ignored.
    EXPECT_EQ(DeCodeChinese(QByteArray("\xA4\xA4\xA4\xE5\0junk", 9), 950),
              QString::fromUtf8("中文"));
    EXPECT_EQ(DeCodeChinese(QByteArray("\xD6\xD0\xCE\xC4", 4), 936), QString::fromUtf8("中文"));
    EXPECT_EQ(DeCodeChinese(QByteArray(), 950), "");
}

// Formatting that looks at the instrument's static image: denominators, market keys and the
// price multiplier.
struct StaticFormatting : Formatting {
    // DisplayFormat and GetSpreadPrecision take just a symbol and no manager, so having this
    // member alive is what makes the images reachable for them. Tests for the case without a
    // manager use the base fixture instead.
    OfflineManager feed;

    // Images are id|value| pairs. The bad values are deliberate: "x" is no integer, 0 is no usable
    // denominator, and BAD names a market whose list entry is 0.
    void SetUp() override {
        feed.item("BND32", "1500|32|");
        feed.item("BNDX", "1500|x|");
        feed.item("BND0", "1500|0|");
        feed.item("MUL", "1504|10|");
        feed.item("HKB01", "1500|32|141|HKQ|");
        feed.item("HKB02", "1500|32|");
        feed.item("HKB03", "1500|32|141|BAD|");
    }
    // Sets the style and the list together, as the list cases need both; the base TearDown undoes
    // both. HKQ is reached through a market key, HKB through the start of a symbol.
    void useDenominatorList() {
        BondPriceStyle = 1;
        BondDenominatorList = std::make_unique<rt::TStringList>();
        BondDenominatorList->SetValue("HKQ", "16");
        BondDenominatorList->SetValue("HKB", "4");
        BondDenominatorList->SetValue("BAD", "0");
    }
};

TEST_F(StaticFormatting, DisplayFormatUsesTheImage) {
    struct Case {
        const char* symbol;
        int denominator;
        const char* expected;
    };
    // A denominator of -1 means the caller gives none. For BND32 the caller's 16 yields 0.515625 *
    // 16 = 8.25, so "8 1/4". MUL shows 101.515625 * 10 = 1015.15625, rounded to three decimals.
    const Case quarterStyle[] = {
        {"BND32", -1, "101-16 1/2"},  // the image's denominator
        {"BND32", 16, "101-8 1/4"},   // the caller's one wins in this style
        {"BNDX", 16, "101.516"},      // no integer denominator: no bond format at all
        {"BND0", -1, "101.516"},     {"MUL", -1, "1,015.156"},  // multiplied, then plain decimals
        {"NEW", -1, "101.516"},                                 // unknown symbol: an empty image
    };
    for (const Case& c : quarterStyle) {
        EXPECT_EQ(DisplayFormat(c.symbol, 101.515625, 3, false, false, false, c.denominator),
                  c.expected)
            << c.symbol;
    }

    useDenominatorList();
    // The scale grows with the digits needed: 0.515625 * 4 = 2.0625 takes a factor of 10000,
    // giving 20625/40000, while 0.515625 * 32 = 16.5 takes just 10, giving 165/320.
    const Case listStyle[] = {
        {"HKB01", 8, "101 825/1600"},      // market key 141 -> 16; the argument is ignored
        {"HKB02", -1, "101 20625/40000"},  // no key: the first three letters of the symbol
        {"HKB03", -1, "101 165/320"},      // a list value of 0 leaves the image's 32
    };
    for (const Case& c : listStyle) {
        EXPECT_EQ(DisplayFormat(c.symbol, 101.515625, 3, false, false, false, c.denominator),
                  c.expected)
            << c.symbol;
    }
    EXPECT_EQ(DisplayFormat(QString("HKB02"), QString("101.5"), 3, false, false, false, -1),
              "101 2/4");
    // Stricter than BondFormatPrice, which reads the same text as 101.5: here the misplaced comma
    // makes the price unreadable and the result empty.
    EXPECT_EQ(DisplayFormat(QString("HKB02"), QString("1,01.5"), 3, false, false, false, -1), "");
}

// The denominator of 32 has no effect here, since without a manager there is no image to say that
// the symbol is a bond.
TEST_F(Formatting, DisplayFormatWithoutManagerIsPlain) {
    EXPECT_EQ(DisplayFormat("BND32", 12.5, 3, false, false, false, 32), "12.5  ");
    EXPECT_EQ(DisplayFormat("", 0.0, 2, true, false, false, 32), "");
}

// An image without an integer denominator gives -1 even when the caller offers 8. The expectations
// before useDenominatorList belong to the default style, where the caller's value wins; after it
// the list decides, and its unusable 0 falls back to the image's 32, not to the caller's 8.
TEST_F(StaticFormatting, GetDenominator) {
    TsubMgr& m = feed.manager;
    EXPECT_EQ(GetDenominator(nullptr, 8), -1);
    EXPECT_EQ(GetDenominator(m.findItem("BNDX"), 8), -1);
    EXPECT_EQ(GetDenominator(m.findItem("BND32"), -1), 32);
    EXPECT_EQ(GetDenominator(m.findItem("BND32"), 8), 8);
    useDenominatorList();
    EXPECT_EQ(GetDenominator(m.findItem("HKB01"), 8), 16);
    EXPECT_EQ(GetDenominator(m.findItem("HKB02"), 8), 4);
    EXPECT_EQ(GetDenominator(m.findItem("HKB03"), 8), 32);
}

TEST_F(StaticFormatting, GetSpreadPrecision) {
    feed.item("LAD", "73|HKSE|");
    feed.item("LADM", "73|HKSE|1504|100|");
    feed.item("LADBAD", "73|HKSE|1504|x|");
    QStringList ladders;
    int decimals = 3;
    // The handler refers to locals, so changing decimals later changes its answer, and ladders
    // records whether it was asked. It must not be called after the test body ends; it is replaced
    // below.
    FOnGetPrecisionBySpread = [&](const QString& ladder, double) {
        ladders << ladder;
        return decimals;
    };
    EXPECT_EQ(GetSpreadPrecision("", 1), -1);
    EXPECT_EQ(GetSpreadPrecision("BND32", 1), -1);  // no ladder: the handler is not asked
    EXPECT_TRUE(ladders.isEmpty());
    EXPECT_EQ(GetSpreadPrecision("LAD", 1), 3);
    // A multiplier of 100 uses up two decimals: 3 - 2 = 1.
    EXPECT_EQ(GetSpreadPrecision("LADM", 1), 1);    // two decimals go into the multiplier
    EXPECT_EQ(GetSpreadPrecision("LADBAD", 1), 3);  // unreadable multiplier counts as 1
    EXPECT_EQ(ladders, QStringList({"HKSE", "HKSE", "HKSE"}));
    // A result of zero or less is reported as -1: first 0 from the handler itself, then 2 - 2 = 0
    // through the multiplier.
    decimals = 0;
    EXPECT_EQ(GetSpreadPrecision("LAD", 1), -1);
    decimals = 2;
    EXPECT_EQ(GetSpreadPrecision("LADM", 1), -1);

    kx2test::LogCapture log;
    // An exception from the handler must not reach the caller: it ends as a logged error and the
    // answer -1.
    FOnGetPrecisionBySpread = [](const QString&, double) -> int {
        throw rt::Exception("ladder unknown");
    };
    EXPECT_EQ(GetSpreadPrecision("LAD", 1), -1);
    EXPECT_TRUE(
        log.contains("Error found on getting spread precision: ladder unknown", zubLogError));
}

TEST_F(Formatting, GetSpreadPrecisionWithoutManager) {
    FOnGetPrecisionBySpread = [](const QString&, double) { return 3; };
    EXPECT_EQ(GetSpreadPrecision("LAD", 1), -1);
}
