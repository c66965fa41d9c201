#include "FakeRecordServices.h"
#include "Kx2OrderUtils.h"
#include "rtClock.h"
#include "rtDateUtils.h"
#include "zubOrder.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(OrderUtils, SymbolPadding) {
    const QList<QPair<QString, QString>> cases = {
        {"5", "00005"}, {"700", "00700"}, {"123456", "123456"}, {"HSI", "HSI"}, {"", ""}};
    for (const auto& [in, out] : cases) {
        QString result;
        IsValidSymbol(in, result);
        EXPECT_EQ(result, out) << in.toStdString();
    }
}

TEST(OrderUtils, SplitOptionSymbolText) {
    FakeRecordServices services;
    rt::Clock::freeze();
    rt::Clock::setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    int callPut = -1, month = 0, year = 0;
    double strike = 0;
    QString week;
    SplitOptionSymbolDirectly("HSI", "HSI12345D4", callPut, week, strike, month, year);
    EXPECT_EQ(strike, 12345);
    EXPECT_EQ(month, 4);
    EXPECT_EQ(callPut, 0);
    EXPECT_EQ(year, 2034);  // digit 4 below this year's 6: the next decade
    SplitOptionSymbolDirectly("HSI", "HSI12345P6W12", callPut, week, strike, month, year);
    EXPECT_EQ(strike, 12345);
    EXPECT_EQ(month, 4);
    EXPECT_EQ(callPut, 1);
    EXPECT_EQ(week, "W12");
    EXPECT_EQ(year, 2026);
    rt::Clock::reset();
}

TEST(OrderUtils, DerivativeInfoFromStaticData) {
    FakeRecordServices services;
    TAttrObject& item = services.item("HSI20000C5");
    item.setValue(28, "C");
    item.setValue(29, "20250627");
    item.setValue(22, "3");
    item.setValue(27, "20000");
    int callPut = 0, month = 0, year = 0;
    double strike = 0;
    QString week;
    EXPECT_TRUE(
        GetDerivativeSymbolInfo("HSI", "HSI20000C5", callPut, nullptr, week, strike, month, year));
    EXPECT_EQ(callPut, 0);
    EXPECT_EQ(month, 6);
    EXPECT_EQ(year, 2025);
    EXPECT_EQ(strike, 20000);
    item.setValue(27, "n/a");
    EXPECT_FALSE(
        GetDerivativeSymbolInfo("HSI", "HSI20000C5", callPut, nullptr, week, strike, month, year));
    const QList<QPair<QString, int>> codes = {{"6", 0},    {"65", 1}, {"3", -1},
                                              {"call", 0}, {"P", 1},  {"x", -1}};
    for (const auto& [text, code] : codes)
        EXPECT_EQ(CallPutOf(text), code) << text.toStdString();
}

TEST(OrderUtils, CnyAccounts) {
    FakeRecordServices services;
    services.preference["CNYAcctSuffix"] = "C";
    QString out;
    GetCNYMainAccountID("1234C", out);
    EXPECT_EQ(out, "1234C");  // feature off
    services.preference["CNYAcctMapExchList"] = "SZSE";
    GetCNYMainAccountID("1234C", out);
    EXPECT_EQ(out, "1234");
    GetCNYMainAccountID("C", out);
    EXPECT_EQ(out, "C");  // must be longer than the suffix
    GetAcctIDWithCNYSuffix("1234", out);
    EXPECT_EQ(out, "1234C");
    GetAcctIDWithCNYSuffix("1234C", out);
    EXPECT_EQ(out, "1234C");
}

TEST(OrderUtils, SidesFlagsAndCodes) {
    EXPECT_EQ(GetOrderSideViaFlags(2 | 4), 0);
    EXPECT_EQ(GetOrderSideViaFlags(4 | 1), 1);
    EXPECT_EQ(GetOrderSideViaFlags(1), -1);
    EXPECT_EQ(GetMajorCode(-60008), -6);
    EXPECT_EQ(GetMajorCode(-60015), -6);
    QString text;
    MappingAcctStatus(2, "o", text);
    EXPECT_EQ(text, "Close Only");
    MappingAcctStatus(2, "S", text);
    EXPECT_EQ(text, "Sell Only");
    MappingAcctStatus(3, "S", text);
    EXPECT_EQ(text, "Suspend");
    MappingSpeculateHedge(" G ", text);
    EXPECT_EQ(text, "Hedge");

    TzubOrder order;
    EXPECT_FALSE(IsAlgoOrder(nullptr));
    order.flags1 = 0x8000000;
    order.setAlgoCommand("BBO:BBOGroup=1");
    EXPECT_TRUE(IsBBOOrder(&order));
    EXPECT_FALSE(IsTTSOrder(&order));
    order.flags2 = 0x1;
    order.side = 0;
    EXPECT_EQ(GetDWFlag(&order), 2);
    order.flags2 = 0;
    order.instruction = 0x8000;
    order.side = 1;
    order.qty = 1;
    order.price = 3;
    EXPECT_EQ(GetDWFlag(&order), 1);
}

TEST(OrderUtils, OrderBookButtons) {
    struct Case {
        int status, statusFlags, flags2, flags3, kind;
        bool disabled;
    } cases[] = {
        {1, 0, 0, 0, 0, false},      {3, 0, 0, 0, 0, true},      {5, 0, 0, 0, 1, true},
        {5, 0, 0, 0, 0, false},      {1, 8, 0, 0, 2, true},      {1, 0, 0, 0x1000, 6, true},
        {1, 0, 0, 0x1000, 2, false}, {1, 0, 0x2000, 0, 5, true}, {1, 0, 0x1, 0, 0, false},
    };
    for (const Case& c : cases) {
        TzubOrder order;
        order.status = c.status;
        order.statusFlags = c.statusFlags;
        order.flags2 = c.flags2;
        order.flags3 = c.flags3;
        QString out;
        GetOrderBookDisableButton(&order, c.kind, out);
        EXPECT_EQ(out == "_FLYBTNDISABLE", c.disabled) << c.status << " kind " << c.kind;
    }
}

TEST(OrderUtils, PositionOrdering) {
    FakeRecordServices services;
    services.item("00700").setValue(20, "SEHK");
    services.item("HSIF").setValue(20, "HKFE_F");
    services.item("AAPL").setValue(20, "NASD");
    EXPECT_LT(ComparePositionSymbol("00700", "HSIF"), 0);
    EXPECT_LT(ComparePositionSymbol("HSIF_N", "AAPL"), 0);
    EXPECT_GT(ComparePositionSymbol("AAPL", "00700"), 0);

    EXPECT_LT(SortPositionView("99999", "100000"), 0);
    EXPECT_LT(SortPositionView("00005", "00700"), 0);
    EXPECT_LT(SortPositionView("00005", "HSI"), 0);
    EXPECT_GT(SortPositionView("HSI", "00005"), 0);

    QStringList options = {"HSI20000C5", "HSI19000C5", "HSI19000C5W12", "HSIxxC5"};
    EXPECT_LT(OptionSortByStrike(options, 1, 0), 0);
    EXPECT_LT(OptionSortByStrike(options, 0, 2), 0);  // monthly before weekly
    EXPECT_EQ(OptionSortByStrike(options, 3, 0), 0);  // no strike: equal
}

// Positions of one account: a sold-out stock and a T+1 settled one.
class SellQuantity : public ::testing::Test {
protected:
    SellQuantity() {
        services.positionList = true;
        TRecordServices::PositionFigures p;
        p.qty = 1000;
        p.pendSellQty = 1200;
        p.exchange = "SEHK";
        services.positions["00700"] = p;
        TRecordServices::PositionFigures t1;
        t1.qty = 900;
        t1.settledQty = 800;
        t1.todaySellQty = 100;
        t1.pendSellQty = 50;
        t1.siInQty = 30;
        t1.siOutQty = 10;
        t1.exchange = "SZSE";
        services.positions["000001"] = t1;
        services.clientApp["T1Market"] = "SZSE,SSE";
    }
    FakeRecordServices services;
};

TEST_F(SellQuantity, NeverNegativeAndT1FromSettledQuantity) {
    EXPECT_EQ(GetMaxSellQuantity("C1", "00700"), 0);
    EXPECT_EQ(GetMaxSellQuantity("C1", "000001"), 650);
    services.clientApp["IncludeStockSIMaxSell"] = "Y";
    EXPECT_EQ(GetMaxSellQuantity("C1", "000001"), 670);
    services.positionList = false;
    EXPECT_EQ(GetMaxSellQuantity("C1", "000001"), 0);
}

TEST_F(SellQuantity, SumUpRoundsToLotsAndSurvivesALotSizeOfZero) {
    services.preference["CopyPriceStyle"] = "S";
    services.clientApp["AMSSumToMaxSell"] = "Y";
    TAttrObject& item = services.item("000001");
    item.setValue(24, "100");
    EXPECT_EQ(GetSumUpQuantity("C1", "000001", 8, 1, 5000), 600);   // 650 down to lots
    EXPECT_EQ(GetSumUpQuantity("C1", "000001", 8, 0, 5000), 5000);  // a buy: unchanged
    EXPECT_EQ(GetSumUpQuantity("C1", "000001", 1, 1, 5000), 5000);
    item.setValue(24, "0");
    EXPECT_EQ(GetSumUpQuantity("C1", "000001", 8, 1, 5000), 650);
    services.preference["CopyPriceStyle"] = "D";
    EXPECT_EQ(GetSumUpQuantity("C1", "000001", 8, 1, 5000), 5000);
}

TEST(OrderUtils, GrossPositionMethod) {
    FakeRecordServices services;
    services.preference["NonNetOffMarket"] = "HKFE,SGX";
    EXPECT_TRUE(IsPositionGross("C1", "SGX", "S", 1));  // method off: by exchange
    EXPECT_FALSE(IsPositionGross("C1", "SEHK", "S", 1));
    services.preference["PositionMarginMethod"] = "1";
    EXPECT_FALSE(IsPositionGross("C1", "SGX", "S", 1));  // not a derivative
    EXPECT_TRUE(IsPositionGross("C1", "SGX", "S", 2));
    EXPECT_TRUE(IsValidDecimal(" 1.5"));
    EXPECT_FALSE(IsValidDecimal("  "));
    EXPECT_EQ(ZUBGetDouble("x"), 0);
}

}  // namespace
