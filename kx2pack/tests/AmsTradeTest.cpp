/*
 * Feeds attribute pairs to the AMS records through updateField and compares their images with that
 * of a plain exchange order given the same base attribute. The expected text is thus the base
 * image plus a short tail, and the tests need not know the base layout.
 */
#include "amsTrade.h"

#include <gtest/gtest.h>

namespace {

TEST(AmsManualTrade, KeepsTheTradeNumberAndItsTwoIntegers) {
    struct Case {
        const char* number;
        // What remains after the first character is dropped; the one-character and empty numbers
        // must both give an empty text.
        const char* exchTradeNum;
    } cases[] = {{"T123456", "123456"}, {"T", ""}, {"", ""}};
    for (const Case& c : cases) {
        amsManualTrade trade;
        trade.updateField("8", QLatin1String(c.number));
        EXPECT_EQ(trade.tradeNum, QLatin1String(c.number));
        EXPECT_EQ(trade.exchTradeNum(), QLatin1String(c.exchTradeNum)) << c.number;
    }

    amsManualTrade trade;
    TexchOrder plain;
    for (TexchOrder* r : {static_cast<TexchOrder*>(&trade), &plain}) {
        r->updateField("0", "00005");
        r->updateField("43", "12");
        r->updateField("44", "3");
    }
    // Attribute 0 is not handled by the trade itself, so this shows that the base class still
    // receives its pairs.
    EXPECT_EQ(trade.symbol, QStringLiteral("00005"));
    EXPECT_EQ(trade.attr43, 12);
    EXPECT_EQ(trade.attr44, 3);
    // The exchange order's image, then the trade's two integers.
    EXPECT_EQ(trade.DDSImageMessage(), plain.DDSImageMessage() + QStringLiteral("43|12|44|3|"));
}

TEST(AmsOrderHistory, WritesItsTextAsAttributeNine) {
    amsOrderHistory history;
    TexchOrder plain;
    history.updateField("0", "00700");
    plain.updateField("0", "00700");
    history.history = QStringLiteral("amended by dealer");
    EXPECT_EQ(history.DDSImageMessage(), plain.DDSImageMessage() + QStringLiteral("9|amended by dealer|"));
}

}  // namespace
