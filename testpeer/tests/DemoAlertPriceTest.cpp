// The price-alert walk-through of demo/README.md: with the demo's seed at ten times the speed,
// 00700 reaches the thresholds the walk-through sets within the first minute of trading.

#include "DemoMarket.h"
#include "MdsSimulator.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

TEST(DemoMarket, The00700AlertOfTheWalkThroughFiresWithinAMinuteAtSpeedTen) {
    testpeer::MdsSimulator prices(QStringLiteral(KX2_REPO_DIR "/demo/instruments.txt"));
    QFile definition(QStringLiteral(KX2_REPO_DIR "/demo/market.txt"));
    ASSERT_TRUE(definition.open(QIODevice::ReadOnly));
    QByteArray text = definition.readAll();
    ASSERT_TRUE(text.contains("seed        46\n"));
    testpeer::DemoMarket market;
    QString error;
    ASSERT_TRUE(market.loadText(text, prices, &error)) << error.toStdString();
    // A round of 250 ms at ten times the speed moves the market 2.5 seconds: a minute of the
    // program clock is 240 rounds.
    double opening = 0, high = 0, low = 1e9;
    for (int round = 0; round < 240; ++round) {
        market.model().runRound(2.5);
        const double last = market.model().last(QStringLiteral("00700"));
        if (last <= 0)
            continue;
        if (opening == 0)
            opening = last;
        high = std::max(high, last);
        low = std::min(low, last);
    }
    // The walk-through's "Above or Equal" 316.4 and "Below or Equal" 315.4 on the last price:
    // neither holds at the opening, both are reached within the minute.
    EXPECT_GT(opening, 315.4) << "opening " << opening;
    EXPECT_LT(opening, 316.4) << "opening " << opening;
    EXPECT_GE(high, 316.4) << "high " << high;
    EXPECT_LE(low, 315.4) << "low " << low;
}
