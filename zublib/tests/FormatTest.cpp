#include "zubFormat.h"

#include <gtest/gtest.h>

namespace {

struct Formatting : ::testing::Test {
    void TearDown() override {
        IsFullMarketPriceStyle = false;
        BondPriceStyle = 0;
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

TEST_F(Formatting, MyFormatfloat) {
    struct Case {
        double value;
        int decimals;
        bool blankZero, asFraction, freeFormat;
        QString expected;
    };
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
    IsFullMarketPriceStyle = true;
    EXPECT_EQ(myFormatfloat(12.5, 3, false, false, false), "12.500");
    IsFullMarketPriceStyle = false;
    EXPECT_EQ(myFormatfloat(QString(" 1,234.5 "), 2, false, false, false), "1,234.5 ");
    EXPECT_EQ(myFormatfloat(QString("abc"), 2, false, false, false), "");
    EXPECT_EQ(myFormatfloat(QString(""), 2, false, false, false), "");
}

TEST_F(Formatting, BondFormatPrice) {
    EXPECT_EQ(BondFormatPrice(101.515625, 32, false), "101-16 1/2");
    EXPECT_EQ(BondFormatPrice(101.5, 32, false), "101-16 ");
    EXPECT_EQ(BondFormatPrice(101.5234375, 32, false), "101-16 3/4");
    EXPECT_EQ(BondFormatPrice(101.51953125, 32, false), "101-16 ");    // 16.625: no mark
    EXPECT_EQ(BondFormatPrice(101.51953125, 32, true), "101-16 1/2");  // truncated to a half
    EXPECT_EQ(BondFormatPrice(-99.25, 32, false), "-99-8 ");
    EXPECT_EQ(BondFormatPrice(101.5, 0, false), "101.50");
    EXPECT_EQ(BondFormatPrice(QString("1,01.5"), 32, false), "101-16 ");
    EXPECT_EQ(BondFormatPrice(QString("n/a"), 32, false), "n/a");

    BondPriceStyle = 1;
    EXPECT_EQ(BondFormatPrice(101.515625, 16, false), "101 825/1600");
    EXPECT_EQ(BondFormatPrice(101.515625, 16, true), "101 8/16");
    EXPECT_EQ(BondFormatPrice(101.5, 16, false), "101 8/16");
    EXPECT_EQ(BondFormatPrice(101.0, 16, false), "101");
    EXPECT_EQ(BondFormatPrice(-2.5, 4, false), "-2 2/4");
}

TEST(Format, DeCodeChinese) {
    EXPECT_EQ(DeCodeChinese(QByteArray("\xA4\xA4\xA4\xE5\0junk", 9), 950),
              QString::fromUtf8("中文"));
    EXPECT_EQ(DeCodeChinese(QByteArray("\xD6\xD0\xCE\xC4", 4), 936), QString::fromUtf8("中文"));
    EXPECT_EQ(DeCodeChinese(QByteArray(), 950), "");
}
