// The fixture's day fitted under the market's clock: no record stands later than the clock the
// servers start on, and the records keep their order.
#include "DayStamps.h"
#include "OrderServerSimulator.h"

#include <gtest/gtest.h>

TEST(DayStamps, TimesLaterThanTheClockMoveUnderItInTheirOrder) {
    const auto t = [](const char* text) {
        return QTime::fromString(QLatin1String(text), QStringLiteral("HH:mm:ss"));
    };
    const QList<QTime> fitted = testpeer::fitUnderClock(
        {t("09:30:00"), t("11:00:00"), t("10:00:00"), QTime(), t("10:30:00")}, t("10:15:00"));
    // Those the clock has passed stand; the later ones follow the last of them, the latest at
    // the clock; an invalid time stands.
    EXPECT_EQ(fitted.at(0), t("09:30:00"));
    EXPECT_EQ(fitted.at(2), t("10:00:00"));
    EXPECT_FALSE(fitted.at(3).isValid());
    EXPECT_GT(fitted.at(4), t("10:00:00"));
    EXPECT_LT(fitted.at(4), fitted.at(1));
    EXPECT_EQ(fitted.at(1), t("10:15:00"));
    // A clock before every time: all of them between 09:00 (or the clock, if earlier) and it.
    const QList<QTime> early =
        testpeer::fitUnderClock({t("09:30:00"), t("09:40:00")}, t("09:20:00"));
    EXPECT_GE(early.at(0), t("09:00:00"));
    EXPECT_LT(early.at(0), early.at(1));
    EXPECT_EQ(early.at(1), t("09:20:00"));
}

TEST(DayStamps, TheServersDayStandsUnderTheClockItStartsOn) {
    testpeer::OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user demo A1\n"
        "order "
        "6|O1|0|00005|10|A1|11|0|5|3|4|100|3|61|13|demo|20|SEHK|34|100|33|10:40:00|501|10:40:00|\n"
        "trade 8|T1|6|O1|0|00005|10|A1|11|0|5|3|4|100|3|61|13|demo|20|SEHK|33|10:41:05|\n"
        "generate P 3 demo 00005:61.50:SEHK:HKD HSIZ4:19814:HKFE:HKD\n"));
    const QTime clock(9, 29, 30);
    server.fitDayUnderClock(clock);
    const auto at = [](const testpeer::OrderServerSimulator::Record& r) {
        return QTime::fromString(r.value(33), QStringLiteral("HH:mm:ss"));
    };
    // The generated accounts' opening fills are the day's first, from 09:15.
    int opening = 0;
    for (const auto& trade : server.trades()) {
        SCOPED_TRACE(trade.value(8).toStdString());
        EXPECT_LE(at(trade), clock);
        if (trade.value(10).startsWith(u'P')) {
            EXPECT_GE(at(trade), QTime(9, 15));
            ++opening;
        }
    }
    EXPECT_EQ(opening, 6);
    EXPECT_LE(at(server.order(QStringLiteral("O1"))), at(server.trades().first()));
    EXPECT_LE(at(server.order(QStringLiteral("O1"))), clock);
}
