// Every stock the desk database's accounts hold is one the demo's price server serves, so the
// position summary and the position views show its name and exchange, not an empty cell.

#include "MdsSimulator.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

TEST(DemoMarket, EveryHeldStockOfTheDeskDatabaseHasItsNameAndExchange) {
    testpeer::MdsSimulator prices(QStringLiteral(KX2_REPO_DIR "/demo/instruments.txt"));
    QSet<QString> held;
    for (const char* file : {"bod_position_file.txt", "position_file.txt"}) {
        QFile positions(QStringLiteral(KX2_REPO_DIR "/demo/zubdata/") + QLatin1String(file));
        ASSERT_TRUE(positions.open(QIODevice::ReadOnly)) << file;
        for (const QByteArray& line : positions.readAll().split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split('|');
            // account|symbol|long|short|price; the heading names its columns.
            if (line.startsWith('#') || fields.size() < 5 || fields[0] == "account")
                continue;
            // Only the stocks: a plain five-digit code.
            const QString symbol = QString::fromLatin1(fields[1]);
            if (symbol.size() == 5 && symbol.toInt() > 0)
                held.insert(symbol);
        }
    }
    EXPECT_TRUE(held.contains(QStringLiteral("00941")));
    for (const QString& symbol : held) {
        EXPECT_FALSE(prices.currentValue(symbol, 21).isEmpty()) << symbol.toStdString();
        EXPECT_EQ(prices.currentValue(symbol, 20), QStringLiteral("SEHK")) << symbol.toStdString();
    }
}

// Every futures and options contract of the futures exchange the demo's price server serves
// names its expiry, so the position summary and the tickets show when it ends (a spread's two
// legs name theirs).
TEST(DemoMarket, EveryFuturesExchangeContractHasItsExpiry) {
    testpeer::MdsSimulator prices(QStringLiteral(KX2_REPO_DIR "/demo/instruments.txt"));
    int contracts = 0;
    for (const QString& symbol : prices.symbols()) {
        const QString type = prices.currentValue(symbol, 22);
        if (prices.currentValue(symbol, 20) != QLatin1String("HKFE") ||
            (type != QLatin1String("2") && type != QLatin1String("3")) || symbol.contains(u'/'))
            continue;
        ++contracts;
        EXPECT_FALSE(prices.currentValue(symbol, 29).isEmpty()) << symbol.toStdString();
    }
    EXPECT_GT(contracts, 5);
}
