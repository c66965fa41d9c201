/*
 * Checks the number and text routines of rtSysUtils, mostly by tables of inputs and expected
 * results that one loop runs through, so a new case is a new row. ShortDecimalText and the
 * bit-exact reading test have a library routine as reference instead, std::to_chars and strtod_l,
 * and take edge values plus numbers from generators with fixed seeds. Where a reading or rounding
 * can fail, the Try form returns false, the Def form gives back its default and the plain form
 * throws EConvertError.
 */
#include "rtSysUtils.h"

#include "CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

using namespace rt;

namespace {

struct MaskCase {
    const char* mask;
    double value;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MaskCase; without it a failing case would be shown as raw bytes.
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.mask << " / " << c.value;
}

class FormatFloatTest : public ::testing::TestWithParam<MaskCase> {};

}  // namespace

TEST_P(FormatFloatTest, Mask) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFloatTest,
    ::testing::Values(
        // thousands and forced digits
        MaskCase{"#,##0.00", 1234567.891, "1,234,567.89"}, MaskCase{"#,##0.00", 0, "0.00"},
        MaskCase{"#,##0.00", -1234.5, "-1,234.50"}, MaskCase{"#,###", 0, ""},
        MaskCase{"#,###", 1000, "1,000"}, MaskCase{"#,###", 999, "999"},
        MaskCase{"0,000", 5, "0,005"}, MaskCase{"#,###.0000", 0.5, ".5000"},
        MaskCase{"#,##0", 123456789, "123,456,789"}, MaskCase{"###,#", 1234567, "1,234,567"},
        MaskCase{"000", 12345, "12345"}, MaskCase{"00-00", 1234, "12-34"},
        // optional decimals
        MaskCase{"0.##", 1, "1"}, MaskCase{"0.##", 1.5, "1.5"}, MaskCase{"#.######", 0.25, ".25"},
        MaskCase{"0.#######", 1.0 / 3, "0.3333333"}, MaskCase{"0.0#", 2, "2.0"},
        MaskCase{"#,###.#########", 1234.000000001, "1,234.000000001"},
        // masks of digit places only, as order lines and the ladder use them
        MaskCase{"0.#######", 0.00000005, "0.0000001"}, MaskCase{"0.#######", 0.00000004, "0"},
        MaskCase{"0.#######", -61.55, "-61.55"}, MaskCase{"0.#######", 0.0012, "0.0012"},
        MaskCase{"0.#######", 123456789012345.6, "123456789012346"},
        MaskCase{"#0.#########", 19999, "19999"}, MaskCase{"#.##", 0, ""},
        MaskCase{"00.0#", 0.5, "00.5"}, MaskCase{"0.##", 1e17, "100000000000000000"},
        MaskCase{"#", 0.4, ""}, MaskCase{"0.", 7.25, "7"}, MaskCase{".00", 0.015, ".02"},
        // rounding half away from zero on the decimal digits
        MaskCase{"0.00", 1.005, "1.01"}, MaskCase{"0.00", 2.675, "2.68"},
        MaskCase{"0.00", -2.675, "-2.68"}, MaskCase{"0", 0.5, "1"}, MaskCase{"0", 2.5, "3"},
        MaskCase{"0", -0.5, "-1"}, MaskCase{"0.0", 9.96, "10.0"},
        MaskCase{"#,##0.00", 999999.995, "1,000,000.00"},
        // sections
        MaskCase{"0.00;(0.00);'zero'", 5, "5.00"}, MaskCase{"0.00;(0.00);'zero'", -5, "(5.00)"},
        MaskCase{"0.00;(0.00);'zero'", 0, "zero"}, MaskCase{"0.00;;'zero'", -5, "-5.00"},
        MaskCase{"0.00;(0.00);", 0, "0.00"},
        // values that round to zero print as zero, never "-0"
        MaskCase{"0.00", -0.001, "0.00"}, MaskCase{"0.00;(0.00);nil", -0.001, "nil"},
        MaskCase{"0.0;(0.0)", -0.04, "0.0"}, MaskCase{"0.00", -0.0, "0.00"},
        // quoted and plain literals, semicolon inside quotes
        MaskCase{"'$'#,##0.00", 1234.5, "$1,234.50"}, MaskCase{"\"a;b\"0", 7, "a;b7"},
        MaskCase{"0 'HKD'", 12, "12 HKD"}, MaskCase{"$0.00", -3, "-$3.00"},
        MaskCase{"0%", 50, "50%"},
        // exponent
        MaskCase{"0.00E+00", 1234, "1.23E+03"}, MaskCase{"0.00E-00", 1234, "1.23E03"},
        MaskCase{"0.00E-00", 0.00123, "1.23E-03"}, MaskCase{"0.###e+0", 0.5, "5e-1"},
        MaskCase{"00.0E+0", 1234, "12.3E+2"}, MaskCase{"0.00E+00", 0, "0.00E+00"},
        MaskCase{"0.0E+0", 9.96, "1.0E+1"},
        // no mask
        MaskCase{"", 1.5, "1.5"}));

// The parameterised cases run as Cases/FormatFloatTest, so this plain test can use the same suite
// name without sharing their fixture. The mask has no effect on these values, and infinity keeps
// its sign.
TEST(FormatFloatTest, NonFiniteValuesHaveNames) {
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

// The short road to a number's digits (prices and quantities of every order line and
// question) against the C library's shortest form: the same text whenever that has few enough
// decimals and at most fifteen digits, and none otherwise, for decimals of every length and
// size, their binary neighbours and random bit patterns.
TEST(ShortDecimalTextTest, GivesTheShortestFormWhereItHasFewDecimals) {
    // Chosen around both limits: 99999999999999.5 has fifteen digits and is taken,
    // 999999999999999.9 has sixteen and is not. 1e15 is refused too, because its trailing zeros
    // count as digits. 5e-8 needs eight decimals, so it passes only with the largest maxDecimals
    // below.
    std::vector<double> values = {61.5, -61.45, 0.05, 0.1 + 0.2, 1.0 / 3, 1e-7, 5e-8, 1e-8,
                                  9.99999995, 999999999999999.9, 99999999999999.5, 1e15, 1500,
                                  -0.0000001, 2.675, 1e-300, 123456789.123456};
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        const double places = std::pow(10.0, int(random() % 10));
        // Up to sixteen digits divided by at most 10^9 and then 10^7, which gives lengths on both
        // sides of the fifteen-digit and the decimals limits.
        const double v = double(random() % 10000000000000000ull) / places /
                         std::pow(10.0, int(random() % 8));
        values.push_back(i % 2 ? -v : v);
        // A neighbour of a short decimal often needs some seventeen digits; it must be refused,
        // not rounded to the short text beside it.
        values.push_back(std::nextafter(v, 0.0));
        values.push_back(std::bit_cast<double>(quint64(random())));
    }
    for (double v : values) {
        // Random bit patterns include NaN and infinities, whose text has no digits to count.
        if (!std::isfinite(v))
            continue;
        for (int maxDecimals : {2, 7, 8}) {
            // Fixed notation writes out every zero: the largest double has 309 digits and the
            // smallest ones need more than 320 characters.
            char shortest[400];
            const auto end = std::to_chars(shortest, shortest + sizeof shortest, v,
                                           std::chars_format::fixed).ptr;
            int decimals = 0, significant = 0;
            bool point = false, leading = true;
            for (const char* p = shortest; p < end; ++p) {
                if (*p == '.') {
                    point = true;
                } else if (*p >= '0' && *p <= '9') {
                    // Zeros before the first other digit are not significant, but those after the
                    // point still count as decimals: 0.05 has one significant digit and two
                    // decimals.
                    leading = leading && *p == '0';
                    significant += !leading;
                    decimals += point;
                }
            }
            // Zero has no significant digit and is expected to be refused, so a caller has to
            // handle it apart.
            const bool fits = v != 0 && decimals <= maxDecimals && significant <= 15;
            // Room enough: an accepted text has at most fifteen digits, a sign and a point.
            char ours[32];
            const int size = ShortDecimalText(v, maxDecimals, ours);
            // Stops at the first mismatch, as one fault could otherwise be reported for hundreds
            // of thousands of values.
            ASSERT_EQ(size > 0, fits) << std::string(shortest, end) << " / " << maxDecimals;
            if (fits) {
                ASSERT_EQ(std::string(ours, size), std::string(shortest, end)) << maxDecimals;
            }
        }
    }
}

// At most fifteen significant digits are written, so 0.1 + 0.2 reads "0.3". The exponent form
// starts at 1E15 and below 0.0001, and its exponent has no plus sign or padding.
TEST(FloatToStrTest, FifteenDigitsAndExponentLimits) {
    const struct {
        double v;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.25e-7, "-1.25E-7"},
        {100, "100"},
        // more than fifteen digits to read back, and the ends of the range
        {0.1 + 0.7, "0.8"},
        {1234567.1234567891, "1234567.12345679"},
        {std::numeric_limits<double>::min(), "2.2250738585072E-308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.v), QLatin1String(c.expected)) << c.v;
}

// An index also moves the position for the directives after it: "%1:s %0:s %s" takes b, a and then
// b again. A star takes its width or precision from the arguments before the value itself.
// Precision means least digits for %d, most characters for %s, decimals for %f, and all
// significant digits for %e, so "%.3e" prints 1.23. Hex and unsigned output follow the argument's
// width: -1 as an int is 4294967295, as a qint64 sixteen F's.
TEST(FormatTest, Directives) {
    const struct {
        const char* fmt;
        QVariantList args;
        const char* expected;
    } cases[] = {
        {"%d|%5d|%-5d|%.3d", {42, 42, 42, -7}, "42|   42|42   |-007"},
        {"%u %x %.4x", {-1, 255, 10}, "4294967295 FF 000A"},
        {"%x", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%d", {qint64(9000000000LL)}, "9000000000"},
        {"[%s] [%6s] [%-6s] [%.2s]", {"abc", "abc", "abc", "abc"}, "[abc] [   abc] [abc   ] [ab]"},
        {"%f %.0f %.3f", {1.5, 2.5, -0.0004}, "1.50 3 0.000"},
        {"%8.2f|%-8.2f|", {3.14159, 3.14159}, "    3.14|3.14    |"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-1234.5}, "-1,235"},
        {"%m %m", {1234.5, -2.0}, "$1,234.50 -$2.00"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {-0.000123456}, "-1.23E-004"},
        {"%g %g", {0.5, 1.5e20}, "0.5 1.5E20"},
        {"%*d|%-*d|%.*f", {4, 7, 3, 7, 1, 2.25}, "   7|7  |2.3"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%1:d %d %0:d", {1, 2, 3}, "2 3 1"},
        {"100%%", {}, "100%"},
        {"%S %D", {"up", 5}, "up 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.expected)) << c.fmt;
}

// Format 2 puts a blank between symbol and amount, negative format 0 uses brackets without one.
// CurrencyDecimals holds only where the directive has no precision of its own, hence 12.3 but
// 3.00.
TEST(FormatTest, CurrencyFollowsSettings) {
    TFormatSettings fs;
    fs.CurrencyString = "HK$";
    fs.CurrencyFormat = 2;
    fs.NegCurrFormat = 0;
    fs.CurrencyDecimals = 1;
    EXPECT_EQ(Format("%m|%m|%.2m", {12.25, -12.25, 3.0}, fs), "HK$ 12.3|(HK$12.3)|HK$ 3.00");
}

// The type held by the QVariant decides, with no conversion between kinds: %f refuses the integer
// 1 just as %d refuses 1.5 and true. Running out of arguments has a message of its own.
TEST(FormatTest, MismatchedOrMissingArgumentsRaise) {
    const struct {
        const char* fmt;
        QVariantList args;
        const char* message;
    } cases[] = {
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%s", {7}, "Format '%s' invalid or incompatible with argument"},
        {"%d", {true}, "Format '%d' invalid or incompatible with argument"},
        {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
        {"abc %", {}, "Format 'abc %' invalid or incompatible with argument"},
        {"%*d", {"x", 1}, "Format '%*d' invalid or incompatible with argument"},
        {"%d %d", {1}, "No argument for format '%d %d'"},
        {"%3:d", {1}, "No argument for format '%3:d'"},
    };
    for (const auto& c : cases) {
        try {
            Format(QString::fromUtf8(c.fmt), c.args);
            // Records the failure and goes on with the next row; an exception of another type
            // would end the whole test.
            ADD_FAILURE() << c.fmt << " did not raise";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// Leading blanks are skipped but trailing ones refused. Hex digits fill the 32-bit pattern, so
// $FFFFFFFF is -1 and $100000000 is too long, while decimal text must lie in the signed range.
TEST(StrToIntTest, ValRules) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"123", true, 123},
        {"  -42", true, -42},
        {"+7", true, 7},
        {"$FF", true, 255},
        {"0x1f", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"12 ", false, 0},
        {"1.0", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"1e3", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -999, so a success that never wrote its result is noticed.
        int v = -999;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.text), -999), c.ok ? c.value : -999);
    }
}

// The magnitude 9223372036854775808 is valid only with a minus sign. 18446744073709551616 is 2^64,
// which would wrap to 0 in an unsigned 64-bit sum and pass for a number if overflow went
// unnoticed.
TEST(StrToIntTest, Int64RangeAndErrors) {
    EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
    // Just past each limit, and past the unsigned width while multiplying.
    for (const char* beyond : {"-9223372036854775809", "$10000000000000000", "18446744073709551616",
                               "99999999999999999999"})
        EXPECT_EQ(StrToInt64Def(beyond, 5), 5) << beyond;
    try {
        StrToInt("12a");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "'12a' is not a valid integer value");
    }
    EXPECT_THROW(StrToInt64("x"), EConvertError);
}

// Unlike the integer routines, this accepts blanks on both sides. Forms that strtod would take,
// such as "inf", "nan" and "0x10", are refused. Overflow is an error, underflow gives 0.
TEST(StrToFloatTest, DotOnlyWithOptionalExponent) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},
        {"  -2.25 ", true, -2.25},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"1e3", true, 1000},
        {"1.5E-2", true, 0.015},
        {"+3", true, 3},
        {"1,5", false, 0},
        {"1,000.5", false, 0},
        {"1e", false, 0},
        {"e3", false, 0},
        {".", false, 0},
        {"", false, 0},
        {"1.5x", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"1e999", false, 0},
        {"0x10", false, 0},
        // Below the double range the C library's reading decides, as it always did.
        {"1e-400", true, 0},
        // Longer than the fast path takes.
        {"0.00000000000000000000000000000000000000000000000000000000000000000000015", true,
         1.5e-70},
    };
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            // Allows a difference of a few units in the last place; the exact bits are compared in
            // ShortReadingMatchesTheCLibraryBitForBit.
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_DOUBLE_EQ(StrToFloatDef("abc", 2.5), 2.5);
    try {
        StrToFloat("1,5");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "'1,5' is not a valid floating point value");
    }
}

TEST(StrToFloatTest, ShortReadingMatchesTheCLibraryBitForBit) {
    // Numbers of few digits are read by one exact multiplication or division; the C
    // library's correctly rounded reading is the reference for every one of them.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const auto check = [](const std::string& text) {
        char* end = nullptr;
        const double expected = strtod_l(text.c_str(), &end, cLocale);
        double v = 12345;
        // Inside a lambda this returns from the lambda only, so the loops below still try the
        // remaining texts.
        ASSERT_TRUE(TryStrToFloat(QString::fromStdString(text), v)) << text;
        // Compares bits because 0.0 == -0.0 holds, and a lost sign in "-0" would go unseen.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(expected)) << text;
    };
    // The limits of exact arithmetic lie here: 9007199254740992 is 2^53, after which not every
    // integer has a double, and 1e22 is the largest power of ten a double holds exactly, so 1e23
    // needs another road.
    const char* edges[] = {
        "0",
        "-0",
        "+0",
        "-0.0",
        "0e5",
        "-0e-5",
        "000",
        "007.50",
        "0.1",
        "0.3",
        "-0.3",
        "385.4",
        " 100000.25 ",
        "\t-2.5\r\n",
        "1e22",
        "1e23",
        "1e-22",
        "1e-23",
        "9e22",
        "9007199254740992",
        "9007199254740993",
        "9007199254740991.5",
        "-9007199254740993",
        "1234567890123456789",
        "12345678901234567890",
        "0.000000000000000000001",
        "0.0000000000000000000001",
        "123456789012345678901234567890",
        "4.9e-324",
        "2.2250738585072014e-308",
        "1.7976931348623157e308",
        "0.1e1",
        "100e-2",
        "1.e2",
        ".000123",
        "99999999999999999999e-20",
        "3.14159265358979323846",
        "1E+5",
        "5e-0",
        "0.00000000000000000000000000000000000000000000000000000000000000000000015",
        "1e000000000000000000000000000000001",
    };
    for (const char* text : edges)
        check(text);
    // Prices, quantities and amounts as the feeds write them.
    std::mt19937_64 random(20261217);
    for (int k = 0; k < 20000; ++k) {
        const int whole = int(random() % 17);
        const int fraction = int(random() % 10);
        std::string text = random() % 4 == 0 ? "-" : "";
        for (int d = 0; d < whole; ++d)
            text += char('0' + random() % 10);
        // With no whole digits at least one decimal is written, since an empty text or a lone
        // point is not a number.
        if (fraction > 0 || whole == 0) {
            text += '.';
            for (int d = 0; d < std::max(fraction, 1); ++d)
                text += char('0' + random() % 10);
        }
        // Exponents from -30 to 30 fall on both sides of the exact powers of ten.
        if (random() % 8 == 0)
            text += "e" + std::to_string(int(random() % 61) - 30);
        check(text);
    }
}

// Differs from the masks, which round halves away from zero: 2.5 gives 2 here, but "3" under the
// mask "0".
TEST(RoundTest, TiesGoToEven) {
    const struct {
        double v;
        qint64 expected;
    } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},    {-0.5, 0},
                 {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e10 + 0.5, 10000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.v), c.expected) << c.v;
}

// Trimming removes control characters such as \x01 as well as blanks.
TEST(TextRoutinesTest, TrimCaseAndCompare) {
    EXPECT_EQ(Trim(QString::fromUtf8(" \t\r\nab c\x01 ")), "ab c");
    EXPECT_EQ(TrimLeft("  a  "), "a  ");
    EXPECT_EQ(TrimRight("  a  "), "  a");
    // Only ASCII letters change case.
    EXPECT_EQ(UpperCase(QString::fromUtf8("abc\xC3\xA9z")), QString::fromUtf8("ABC\xC3\xA9Z"));
    EXPECT_EQ(LowerCase("HSI Fut"), "hsi fut");
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("abc", "abd"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    // '_' sorts after letters once they are upper-cased.
    EXPECT_LT(CompareText("a", "_"), 0);
    EXPECT_TRUE(SameText("Order", "ORDER"));
    // The same letter in both cases, but outside ASCII, so the two stay different.
    EXPECT_FALSE(SameText(QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("\xC3\x89")));
}

// The second argument is the least number of digits and never cuts. Negative values show the full
// width of the type: eight digits for an int, sixteen for a qint64. A short is widened to int
// first, so -2 gives FFFFFFFE.
TEST(IntToTextTest, DecimalAndHex) {
    EXPECT_EQ(IntToStr(-9000000000LL), "-9000000000");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(qint64(-1), 4), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(qint64(0x1234567890), 1), "1234567890");
    EXPECT_EQ(IntToHex(short(-2), 1), "FFFFFFFE");
    EXPECT_EQ(IntToHex(uint(0xABCDEF01u), 1), "ABCDEF01");
    EXPECT_EQ(IntToHex(qsizetype(-1), 1), "FFFFFFFFFFFFFFFF");
}

TEST(StrToFloatTest, ReadsAPointUnderACommaDecimalLocale) {
    // The program takes its locale from the environment; on a German desktop every price,
    // quantity and INI number would otherwise lose its decimals.
    kx2test::CommaDecimalLocale german;
    // A machine without such a locale skips the test instead of failing it.
    if (!german.available())
        GTEST_SKIP() << german.reason();
    const struct {
        const char* text;
        double expected;
    } cases[] = {{"385.4", 385.4}, {".3", 0.3}, {"-1.5e2", -150}, {" 0.001 ", 0.001}};
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_TRUE(TryStrToFloat(QString::fromLatin1(c.text), v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.expected) << c.text;
    }
    double v = 0;
    // The comma stays refused even where the locale uses it.
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("385,4"), v));
    EXPECT_EQ(FloatToStr(385.4), "385.4");
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), "1,234.50");
    EXPECT_EQ(Format(QStringLiteral("%.2f"), {2.5}), "2.50");
}

TEST(FormatTest, WidthsFromArgumentsAreBoundedAsTypedOnes) {
    // A width from data once asked for a text of 2 GiB.
    const QString typed = Format(QStringLiteral("%99999999d"), {1});
    EXPECT_EQ(Format(QStringLiteral("%*d"), {std::numeric_limits<int>::max(), 1}).size(),
              typed.size());
    EXPECT_EQ(Format(QStringLiteral("%.*d"), {std::numeric_limits<int>::max(), 1}).size(),
              typed.size());
    // 2^40 cut to 32 bits would be 0 and give no padding, so the bound must be applied before
    // narrowing.
    EXPECT_EQ(Format(QStringLiteral("%*d"), {qint64(1) << 40, 7}).size(), typed.size());
    // The least int has no positive counterpart in an int, so it cannot simply be negated into a
    // left-aligned width; the value comes out unpadded.
    EXPECT_EQ(Format(QStringLiteral("%*d|"), {std::numeric_limits<int>::min(), 7}), "7|");
}

TEST(RoundTest, ValuesWithoutAnIntegerAreRefused) {
    qint64 r = 5;
    // The last value is 2^63, one more than the largest qint64. That maximum has no exact double,
    // so a comparison against it converted to double would let 2^63 through.
    for (double v : {std::nan(""), 1e19, -1e19, 1e300, HUGE_VAL, 9223372036854775808.0}) {
        EXPECT_FALSE(TryRound(v, r)) << v;
        EXPECT_THROW(Round(v), EConvertError) << v;
    }
    // Refused values must leave the result as it was.
    EXPECT_EQ(r, 5);
    // The lower limit, -2^63, is an exact double and still valid.
    EXPECT_TRUE(TryRound(-9223372036854775808.0, r));
    EXPECT_EQ(r, std::numeric_limits<qint64>::min());
    // The result is a double, so there is no integer range to exceed.
    EXPECT_EQ(RoundHalfEven(1e300), 1e300);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
}
