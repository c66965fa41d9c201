#include "FrozenClock.h"
#include "TempDir.h"
#include "rtCodePage.h"
#include "zubUtilities.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(Utilities, isDigitTakesOneSignAndOneDot) {
    const struct {
        const char* text;
        bool digit;
    } cases[] = {{" -12.5 ", true}, {"+7", true}, {"1.2.3", false}, {"", false},   {"  ", false},
                 {"-", true},       {".", true},  {"1-2", false},   {"12a", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isDigit(QString::fromLatin1(c.text)), c.digit) << c.text;
}

TEST(Utilities, FormatSymbolAndVolume) {
    EXPECT_EQ(FormatSymbol("5", 5), "00005");
    EXPECT_EQ(FormatSymbol("700", 3), "700");
    EXPECT_EQ(FormatSymbol("123456", 5), "123456");
    EXPECT_EQ(FormatSymbol("+0042", 5), "00042");
    EXPECT_EQ(FormatSymbol("HSI", 5), "HSI");

    const struct {
        int n;
        const char* text;
    } volumes[] = {{999, "999"},      {12345, "12K"},       {1234567, "1.2M"},
                   {25000000, "25M"}, {2000000000, "2.0B"}, {0, ""},
                   {-5, ""},          {10000, "10K"},       {9999, "9999"}};
    for (const auto& v : volumes)
        EXPECT_EQ(FormatVolume(v.n), v.text) << v.n;
}

TEST(Utilities, ParseDateReadsTheOrdersItCanTellApart) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    const struct {
        const char* text;
        int y, m, d;  // 0: not a date
    } cases[] = {{"2023/05/06", 2023, 5, 6},
                 {"05/06/2023", 2023, 5, 6},
                 {"25/12/2023", 2023, 12, 25},
                 {"12-25", 2024, 12, 25},
                 {"2023 5 6", 2023, 5, 6},
                 {"13/40", 0, 0, 0},
                 {"1/2/3/4", 0, 0, 0},
                 {"5", 0, 0, 0},
                 {"a/b/c", 0, 0, 0},
                 {"5/6/23", 5, 6, 23}};  // a small first number reads as the year
    for (const auto& c : cases) {
        const rt::TDateTime want = c.y ? rt::EncodeDate(c.y, c.m, c.d) : 0.0;
        EXPECT_EQ(ParseDate(QString::fromLatin1(c.text)), want) << c.text;
    }
    EXPECT_THROW(ParseDate("31/02/2023"), rt::EConvertError);
}

TEST(Utilities, HexTextsAndDoubles) {
    EXPECT_EQ(HexToInt("1f"), 31);
    EXPECT_EQ(HexToInt("x1-f"), 31);
    EXPECT_EQ(HexToInt(""), 0);
    EXPECT_EQ(HexToInt("FFFFFFFF"), -1);
    EXPECT_EQ(IntToHex2(255), "000000FF");
    EXPECT_EQ(IntToHex2(-1), "FFFFFFFF");
    EXPECT_EQ(ConvertStringToHex(QStringLiteral("A") + QChar(5) + QChar(0x4E2D)), "41054E2D");

    EXPECT_EQ(CompareDouble(1.000000001, 1), 0);
    EXPECT_EQ(CompareDouble(2, 1), 1);
    EXPECT_EQ(CompareDouble(1, 2), -1);
    EXPECT_EQ(CompareDouble(std::nan(""), 1), 0);
}

TEST(Utilities, ChineseSpacesAndDelimiters) {
    const QString wide = QString(QChar(0xA1)) + QLatin1Char('@');
    EXPECT_EQ(TrimChineseChar(wide + " HK" + wide + "SE " + wide), "HK" + wide + "SE");
    EXPECT_EQ(TrimChineseChar(wide + "  " + wide), "");
    EXPECT_EQ(TrimChineseChar(QStringLiteral("@x")), "@x");  // "@" alone is no space
    EXPECT_FALSE(isChineseSpace(QString(QChar(0xA1)), 1));   // nothing after it
    EXPECT_TRUE(IsAnsiDelimiter("|#", "a#b", 2));
    EXPECT_FALSE(IsAnsiDelimiter("|#", "a#b", 4));
}

TEST(Utilities, DumpFilesAppend) {
    kx2test::TempDir dir;
    const QString file = dir.filePath("dump.txt");
    DumpToFile(file, "one", true);
    DumpToFile(file, "two", false);
    DumpToBinaryFile(file, "3");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "one\r\ntwo3");
    EXPECT_THROW(DumpToFile(dir.filePath("no/such/folder/x"), "a", true), rt::Exception);
}
