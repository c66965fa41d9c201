// The routines every order ticket shares: maximum buy, stop direction, good-till dates,
// the auction level text and the web statement's address.
#include "OrderEntryShared.h"

#include "subItem.h"

#include <gtest/gtest.h>

using namespace OrderEntryShared;

// The helpers divide buying power by price and cut the result to lots, so a nought price, lot or
// power has to be answered with 0 before any division.
TEST(OrderEntrySharedTest, MaximumBuyTakesWholeLotsAndFallsBackToTheQuote) {
    TsubItem item;
    item.processCommand("image|00005|1|61.45|2|61.5|3|61.4|");
    // A typed price wins over the quote. With 0 typed, the third argument picks the quote field:
    // -1 takes field 3 (61.4), 0 takes field 2 (61.5) and 1 takes field 1 (61.45). With neither
    // price nor item the answer is 0.
    EXPECT_DOUBLE_EQ(MaxBuyPrice(60, &item, 0), 60);
    EXPECT_DOUBLE_EQ(MaxBuyPrice(0, &item, -1), 61.4);
    EXPECT_DOUBLE_EQ(MaxBuyPrice(0, &item, 0), 61.5);
    EXPECT_DOUBLE_EQ(MaxBuyPrice(0, &item, 1), 61.45);
    EXPECT_DOUBLE_EQ(MaxBuyPrice(0, nullptr, 0), 0);
    const struct {
        double power, price;
        int lot;
        double expected;
    } cases[] = {
        {1000000, 61.5, 400, 16000},  // 16260 shares: 40 whole lots
        {24600, 61.5, 400, 400},      // exactly one lot, kept by the epsilon
        {24599, 61.5, 400, 0},
        {0, 61.5, 400, 0},
        {1000, 0, 400, 0},
        {1000, 10, 0, 0},
        {1e12, 0.01, 1, MaxEditQuantity},
    };
    // The last row shows the upper bound: 1e12 at 0.01 would be 1e14 shares and is held to
    // MaxEditQuantity. The row of 24599 is one dollar short of 400 x 61.5 = 24600 and buys
    // nothing.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(MaxBuyQuantity(c.power, c.price, c.lot), c.expected)
            << c.power << " at " << c.price;
}

TEST(OrderEntrySharedTest, StopDirectionAgainstTheLastOrThePreviousClose) {
    TsubItem item;
    item.processCommand("image|00005|3|10.0|31|9.0|");
    // Field 3 is preferred and field 31 serves when it is missing. The same stop of 9.5 is
    // therefore below the reference 10.0 in the first item but above 9.0 in the second.
    EXPECT_EQ(StopReferenceText(&item), "10.0");
    EXPECT_EQ(StopDirectionFlags(10.5, StopReferenceText(&item)), StopUpFlag);
    EXPECT_EQ(StopDirectionFlags(10.0, StopReferenceText(&item)), StopEqualFlag);
    EXPECT_EQ(StopDirectionFlags(9.5, StopReferenceText(&item)), StopDownFlag);
    TsubItem closed;
    closed.processCommand("image|00005|31|9.0|");
    EXPECT_EQ(StopReferenceText(&closed), "9.0");
    EXPECT_EQ(StopDirectionFlags(9.5, StopReferenceText(&closed)), StopUpFlag);
    // A reference that is empty or not a number gives no direction flag at all, rather than being
    // read as 0, which would make the stop an up trigger.
    EXPECT_EQ(StopDirectionFlags(9.5, QString()), 0);
    EXPECT_EQ(StopDirectionFlags(9.5, QStringLiteral("n/a")), 0);
}

TEST(OrderEntrySharedTest, GoodTillDatesAndList) {
    // 2026-12-14 is a Monday.
    const QDate monday(2026, 12, 14);
    // Days to add, counted from Monday: a Friday answers itself (0), while Saturday goes on to the
    // next week's Friday (6).
    const int toFriday[] = {4, 3, 2, 1, 0, 6, 5};
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(ComingFriday(monday.addDays(day)), monday.addDays(day + toFriday[day]))
            << monday.addDays(day).toString().toStdString();
    // The date is held between today and today plus the limit: 45 days become 30, yesterday
    // becomes today, and 7 days pass unchanged.
    EXPECT_EQ(ClampGoodTillDate(monday.addDays(45), monday, 30), monday.addDays(30));
    EXPECT_EQ(ClampGoodTillDate(monday.addDays(-1), monday, 30), monday);
    EXPECT_EQ(ClampGoodTillDate(monday.addDays(7), monday, 30), monday.addDays(7));
    EXPECT_EQ(GoodTillList(monday, 12.3456, 2000), "2026/12/14,12.3456,2000,0,0");
    EXPECT_EQ(ReadGoodTillDate(QStringLiteral("2030/01/31")), QDate(2030, 1, 31));
    EXPECT_FALSE(ReadGoodTillDate(QStringLiteral("31/01/2030")).isValid());
}

TEST(OrderEntrySharedTest, AuctionLevelTextAndItsReading) {
    EXPECT_EQ(AuctionLevelAlgo(3), "MO:Level=3");
    // A single digit is read as the level, also behind a stray separator; two digits, a letter or
    // no level at all fall back to 1.
    const struct {
        const char* text;
        int level;
    } cases[] = {{"MO:Level=3", 3}, {"MO:Level=9", 9}, {"MO:Level=12", 1},
                 {"MO:Level=x", 1}, {"MO:;Level=4", 4}, {"MOC:", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadAuctionLevel(QString::fromLatin1(c.text)), c.level) << c.text;
}

TEST(OrderEntrySharedTest, WebStatementFillsTheAccountIntoTheSecondPlaceholder) {
    EXPECT_EQ(WebStatementUrl(QStringLiteral("https://h/s?u=%s&a=%s"), QStringLiteral(" A1 ")),
              "https://h/s?u=%s&a=A1");
    // A typed "%" or "&" stays inside the account's value.
    EXPECT_EQ(WebStatementUrl(QStringLiteral("https://h/s?u=%s&a=%s"), QStringLiteral("%s&x")),
              "https://h/s?u=%s&a=%25s%26x");
    EXPECT_EQ(WebStatementUrl(QString(), QStringLiteral("A1")), "");
}

TEST(OrderEntrySharedTest, SymbolPaddingAndSmartPrice) {
    EXPECT_EQ(PadSymbol("5"), "00005");
    EXPECT_EQ(PadSymbol("00700"), "00700");
    EXPECT_EQ(PadSymbol("HSIZ6"), "HSIZ6");
    EXPECT_EQ(PadSymbol("-5"), "-5");
    // The typed digits replace the end of the last price. From 1234, 99 gives 1199, which is 35
    // away, not 1299, which is 65 away. From 1299.6 the turn lies between 50, which goes up to
    // 1350, and 51, which goes down to 1251.
    const struct {
        const char *last, *digits;
        double price;
    } cases[] = {{"1234", "41", 1241}, {"1234", "99", 1199}, {"1299.6", "50", 1350},
                 {"1299.6", "51", 1251}};
    for (const auto& c : cases) {
        double price = 0;
        EXPECT_TRUE(CompleteSmartPrice(c.last, c.digits, price)) << c.last << " " << c.digits;
        EXPECT_EQ(price, c.price) << c.last << " " << c.digits;
    }
    // A refusal must leave the caller's price as it was, so the 7 has to survive both calls.
    double untouched = 7;
    EXPECT_FALSE(CompleteSmartPrice("", "41", untouched));
    EXPECT_FALSE(CompleteSmartPrice("1234", "", untouched));
    EXPECT_EQ(untouched, 7);
}

// A bar passes just where the caller allows it, and allowing it does not let a tab through. The
// text with a zero byte is built with its length, since a plain literal would end at that byte.
TEST(OrderEntrySharedTest, LayoutFieldsRefuseControlCharacters) {
    struct Case {
        QString text;
        bool barAllowed, usable;
    } cases[] = {
        {"00005", false, true},       {"", false, false},
        {"HSI\x01Z4", false, false},  {"A1\x1B", false, false},
        {QString::fromLatin1("A\0B", 3), false, false}, {"A\x7F", false, false},
        {"A|B", false, false},        {"A|B", true, true},
        {"R\tF", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderEntryShared::LayoutFieldUsable(c.text, c.barAllowed), c.usable)
            << c.text.toStdString();
}
