#include "StatData.h"

#include "PositionsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using StatData = PositionsTest;

TEST_F(StatData, NetAmountsDebitsAndCredits) {
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
    struct {
        const char* name;
        int side;
        const char* currency;
        double net, debit, credit, hkdNet;
    } cases[] = {
        {"buy", 0, "HKD", -10112.34, 10112.34, 0, -10112.34},
        {"sell", 1, "HKD", 9887.66, 0, 9887.66, 9887.66},
        {"no side", 2, "HKD", 0, 0, 0, 0},
        // Fees are in HKD: a USD sale takes them off at the rate.
        {"USD sell", 1, "USD", 10000 - 112.34 / 7.8, 0, 10000 - 112.34 / 7.8, 78000 - 112.34},
    };
    for (const auto& c : cases) {
        TzubOrder order;
        order.symbol = "00005";
        order.side = c.side;
        order.currency = c.currency;
        order.fillQty = 1000;
        order.price2 = 10;
        TOrderStatData record;
        record.LoadFromOrder(order);
        EXPECT_DOUBLE_EQ(record.TradeValue, 10000) << c.name;
        record.SingleCommission = 100;
        record.TransCost = 12.34;
        EXPECT_NEAR(record.NetAmount(), c.net, 1e-9) << c.name;
        EXPECT_NEAR(record.Debit(), c.debit, 1e-9) << c.name;
        EXPECT_NEAR(record.Credit(), c.credit, 1e-9) << c.name;
        EXPECT_NEAR(record.HKDNetAmount(), c.hkdNet, 1e-9) << c.name;
        if (c.side == 2) {
            EXPECT_EQ(record.totalNetAmt(), 0);
        }
    }
}

TEST_F(StatData, RateMovesBelowTheTickChangeNothing) {
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.80);
    TzubOrder order;
    order.symbol = "00005";
    order.side = 1;
    order.currency = "USD";
    order.fillQty = 100;
    order.price2 = 10;
    TOrderStatData record;
    int updates = 0;
    record.OnUpdateEvent = [&](TOrderStatData*) { ++updates; };
    record.LoadFromOrder(order);
    record.TotalQuantity = 100;
    record.TotalValue = 1000;
    record.RecalcTotals();
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.8000000001);
    EXPECT_EQ(updates, 0);
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.81);
    EXPECT_EQ(updates, 1);
    EXPECT_NEAR(record.totalHKDTradeValue(), 7810, 1e-9);
}

TEST_F(StatData, PositionQuantities) {
    TPositionStatData row;
    row.DepositQty = 1000;
    row.WithdrawQty = 200;
    row.BODQuantity = 5000;
    row.BuyQty = 300;
    row.SellQty = 100;
    row.PendingSellQty = 50;
    EXPECT_EQ(row.GetNetDepositQty(), 800);
    EXPECT_EQ(row.GetNetTradeQty(), 150);
    EXPECT_EQ(row.GetTotalQty(), 5950);
}

}  // namespace
