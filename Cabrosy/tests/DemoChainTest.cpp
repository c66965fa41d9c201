#include "CabrosyTestSupport.h"

#include "DemoMarket.h"
#include "ExchangeModel.h"
#include "MdsSimulator.h"

#include "FrozenClock.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>

// The demo's option chain is quoted by the simulated exchange with Black-76 on the future at
// a 3 % discount rate. The calculator users see against that chain must agree with it: the
// future as spot, no interest curve (the forward is the future itself) and a flat 3 % discount
// curve give the exchange's premium, and the premium gives back the exchange's volatility.
TEST(CabrosyDemoChain, TheHhiOptionsOfTheDemoPriceAsTheExchangeQuotesThem) {
    const kx2test::FrozenClock clock(QDateTime(QDate(2026, 11, 16), QTime(10, 30)));
    testpeer::MdsSimulator prices(QStringLiteral(KX2_REPO_DIR "/demo/instruments.txt"));
    QFile definition(QStringLiteral(KX2_REPO_DIR "/demo/market.txt"));
    ASSERT_TRUE(definition.open(QIODevice::ReadOnly));
    testpeer::DemoMarket market;
    QString error;
    QByteArray text = definition.readAll();
    text.replace("start       09:29:30", "start       10:30:00");  // in continuous trading
    ASSERT_TRUE(market.loadText(text, prices, &error)) << error.toStdString();
    for (int round = 0; round < 240; ++round)
        market.model().runRound(0.25);

    const QDate today = clock.now().date();
    int checked = 0;
    for (const QString& symbol : prices.groupMembers(QStringLiteral("HHI*"))) {
        const QString future = QString::fromLatin1(prices.currentValue(symbol, 26));
        const double strike = prices.currentValue(symbol, 27).toDouble();
        const int type = prices.currentValue(symbol, 28).toInt();
        const QDate expiry = QDate::fromString(
            QString::fromLatin1(prices.currentValue(symbol, 29)).left(10), "yyyy/MM/dd");
        const double forward = market.model().last(future);
        const double vol = market.model().impliedVolatility(symbol);
        if (!expiry.isValid() || strike <= 0 || forward <= 0 || vol <= 0)
            continue;
        const bool call = type == 1 || type == 6;
        const double years = std::max<qint64>(1, today.daysTo(expiry)) / 365.0;
        const double premium = testpeer::ExchangeModel::black76(call, forward, strike, years, vol);
        SCOPED_TRACE(testing::Message() << symbol.toStdString() << " F " << forward << " K "
                                        << strike << " T " << years << " vol " << vol
                                        << " premium " << premium);
        cabrosytest::Market m;
        m.spot = forward;
        m.strike = strike;
        m.years = years;
        m.callPut = call ? 0 : 1;
        m.discounts = cabrosytest::Curve{{1, 0.03}};
        const auto valued = cabrosytest::price(m, vol);
        EXPECT_EQ(valued.result, 0);
        EXPECT_NEAR(valued.price, premium, 0.01);
        // A premium of a tick or two carries too little of the volatility to give it back.
        if (premium >= 5) {
            const auto iv = cabrosytest::implied(m, premium);
            EXPECT_EQ(iv.result, 0);
            EXPECT_NEAR(iv.vol, vol, 1e-4);
        }
        ++checked;
    }
    EXPECT_GE(checked, 10);
}
