// The demo's manual trades (Dealing > Manual Trade) are in instruments the price server
// serves, so every row shows its English and Chinese names, and each was done at a time of the
// market's day.

#include "DemoMarket.h"
#include "MdsSimulator.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(DemoMarket, EveryManualTradeIsInAnInstrumentWithItsNames) {
    testpeer::MdsSimulator prices(QStringLiteral(KX2_REPO_DIR "/demo/instruments.txt"));
    QFile definition(QStringLiteral(KX2_REPO_DIR "/demo/market.txt"));
    ASSERT_TRUE(definition.open(QIODevice::ReadOnly));
    testpeer::DemoMarket market;
    QString error;
    ASSERT_TRUE(market.loadText(definition.readAll(), prices, &error)) << error.toStdString();
    QFile trades(QStringLiteral(KX2_REPO_DIR "/demo/manualtrades.txt"));
    ASSERT_TRUE(trades.open(QIODevice::ReadOnly));
    int seen = 0;
    for (const QByteArray& line : trades.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> pairs = line.split('|');
        ASSERT_GE(pairs.size(), 2) << line.constData();
        ASSERT_EQ(pairs[0], "0") << line.constData();
        const QString symbol = QString::fromLatin1(pairs[1]);
        ++seen;
        EXPECT_FALSE(prices.currentValue(symbol, 21).isEmpty()) << symbol.toStdString();
        EXPECT_FALSE(prices.currentValue(symbol, 36).isEmpty()) << symbol.toStdString();
        // Reported by the market's start, each at the exchange's time it was done: a trade
        // without one would be stamped when the server reads the file, the machine's clock.
        const int at = pairs.indexOf("33");
        const QTime done = at > 0 && at % 2 == 0 && at + 1 < pairs.size()
                               ? QTime::fromString(QString::fromLatin1(pairs[at + 1]), QStringLiteral("HH:mm:ss"))
                               : QTime();
        EXPECT_TRUE(done.isValid()) << line.constData();
        EXPECT_LE(done, market.startTime) << line.constData();
    }
    EXPECT_GT(seen, 0);
}
