#include "FakeRecordServices.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct PropCase {
    const char* name;
    QVariant expected;
};

// Fields set to distinct values, so that a property wired to the wrong field shows.
void fillExch(TexchOrder& r) {
    r.zubOrderNo = "Z1";
    r.orderNo = "E1";
    r.setRefNo("REF");
    r.symbol = "700";
    r.account = "ACC";
    r.user = "USR";
    r.orderTime = "10:00:01";
    r.createTime = "09:30:00";
    r.setOrderDate("20261215");
    r.exchange = "SEHK";
    r.setDestination("DEST");
    r.setCounterParty("CP");
    r.userRef = "UREF";
    r.setRunner("RUN");
    r.setRiskCtrlLevel("2");
    r.setLastModTime("10:00:02");
    r.setGateway("GW");
    r.price = 12.5;
    r.price1 = 12.0;
    r.qty = 1000;
    r.fillQty = 400;
    r.side = 1;
    r.status = 2;
}

TEST(RecordProperties, ExchangeOrderReadsByName) {
    FakeRecordServices services;
    TexchOrder r;
    fillExch(r);
    const std::vector<PropCase> cases = {
        {"ROrder_No", "E1"},
        {"RZubOrder_No", "Z1"},
        {"ROrder_Time", "10:00:01"},
        {"RBrokerID", "DEST"},
        {"Rref_no", "REF"},
        {"RCounterParty", "CP"},
        {"RUser_Ref", "UREF"},
        {"RLast_MOD_Time", "10:00:02"},
        {"RSide", "SELL"},
        {"RStatus", "Part"},
        {"RQty", 1000.0},
        {"RPrice", 12.5},
        {"RSellQty", 1000.0},
        {"RBuyQty", 0.0},
        {"ROrderType", 1},
        {"RDonePercent", 0.0},
        {"WAccount", "ACC"},
        {"WOrder_Side", 1},
        {"CPrice", 12.5},
        {"CQuantity", 1000.0},
        // The views' column names were never consistent in case.
        {"rsymbol", "700"},
        {"RGATEWAY", "GW"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.GetPropValue(c.name), c.expected) << c.name;
    EXPECT_FALSE(r.GetPropValue("RNoSuchProperty").isValid());
    EXPECT_FALSE(r.GetPropValue("RPrice1").isValid()) << "an order-only property";
    EXPECT_EQ(r.PublishedProperties().size(), 37);
}

TEST(RecordProperties, OrderGivesItsOwnMeaningFirst) {
    FakeRecordServices services;
    TzubOrder r;
    fillExch(r);
    r.setApprovalId("APP");
    r.held = 3.5;
    r.reqStatus = 4;
    r.setLast_MOD_Time("LMT");
    r.extraAttrs = QStringList{"DLR=D9", "BBAction=ACT#CDM#UU"};
    TzubOrder child;
    child.zubOrderNo = "C1";
    child.flags1 = 0x20000000;
    r.AddChildWorkOrder(&child);

    const std::vector<PropCase> cases = {
        {"ROrder_No", "Z1"},
        {"ROrder_Time", "09:30:00"},
        {"RLastOrderTime", "10:00:01"},
        {"ROrder_Date", "20261215"},
        {"RPrice1", 12.0},
        {"RFill_Qty", 400.0},
        {"RRemain", 600.0},
        {"RApproval_ID", "APP"},
        {"RHeld", 3.5},
        {"RReqStatus", 4},
        {"Last_MOD_Time", "LMT"},
        {"RDealer", "D9"},
        {"RBB_ACTION", "ACT"},
        {"RUUID", "UU"},
        {"RDonePercent", 40.0},
        {"RChildWorkOrder", QStringList{"C1"}},
        // Properties of the exchange order stay readable on an order.
        {"RZubOrder_No", "Z1"},
        {"RGateway", "GW"},
        {"RLast_MOD_Time", "10:00:02"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.GetPropValue(c.name), c.expected) << c.name;

    const QStringList names = r.PublishedProperties();
    EXPECT_EQ(names.first(), "RUser");
    EXPECT_EQ(names.at(53), "RHKIDR");
    EXPECT_EQ(names.count("ROrder_No"), 1);
    EXPECT_TRUE(names.contains("WPrice"));
    EXPECT_TRUE(names.contains("RGateway"));
}

TEST(RecordProperties, WritableOnesWriteTheFieldsTheyRead) {
    TzubOrder r;
    EXPECT_TRUE(r.SetPropValue("WAccount", "A1"));
    EXPECT_TRUE(r.SetPropValue("WSymbol", "5"));
    EXPECT_TRUE(r.SetPropValue("WPrice", 1.25));
    EXPECT_TRUE(r.SetPropValue("WQuantity", "2000"));
    EXPECT_TRUE(r.SetPropValue("WOrder_Side", 0));
    EXPECT_EQ(r.account, "A1");
    EXPECT_EQ(r.symbol, "5");
    EXPECT_DOUBLE_EQ(r.price, 1.25);
    EXPECT_DOUBLE_EQ(r.qty, 2000);
    EXPECT_EQ(r.side, 0);
    EXPECT_TRUE(r.SetPropValue("CPrice", 3.0));
    EXPECT_TRUE(r.SetPropValue("CQuantity", 10));
    EXPECT_DOUBLE_EQ(r.WPrice(), 3.0);
    EXPECT_DOUBLE_EQ(r.WQuantity(), 10);

    // Refused: read-only names, values that do not convert; nothing changes.
    EXPECT_FALSE(r.SetPropValue("RPrice", 9.0));
    EXPECT_FALSE(r.SetPropValue("WPrice", "abc"));
    EXPECT_FALSE(r.SetPropValue("WOrder_Side", "x"));
    EXPECT_FALSE(r.SetPropValue("WAccount", QVariant()));
    EXPECT_DOUBLE_EQ(r.price, 3.0);
    EXPECT_EQ(r.side, 0);
    EXPECT_EQ(r.account, "A1");
}

TEST(RecordProperties, TradeReadsByName) {
    FakeRecordServices services;
    TzubSEHKManuTrade t;
    t.tradeNo = "T8";
    t.orderNo = "Z1";
    t.exchNo = "E7";
    t.setBrokerId("B45");
    t.fillQty = 300;
    t.fillPrice = 10.5;
    t.side = 0;
    t.status = 2;
    t.principal = 12;
    t.exeTime = "11:00";
    const std::vector<PropCase> cases = {
        {"ROrder_No", "T8"},   {"RExch_No", "E7"}, {"RBrokerID", "B45"},   {"RFill_Qty", 300.0},
        {"RFill_Price", 10.5}, {"RBuyQty", 300.0}, {"RSellQty", 0.0},      {"RStatus", "Unkn"},
        {"RPrincipal", "H"},   {"RTradeType", ""}, {"REXE_Time", "11:00"}, {"ROrderType", 0},
        {"RSide", "BUY"},      {"RBooked", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.GetPropValue(c.name), c.expected) << c.name;
    EXPECT_FALSE(t.GetPropValue("WPrice").isValid());
    EXPECT_EQ(t.PublishedProperties().size(), 24);
    EXPECT_EQ(static_cast<TzubTrade&>(t).PublishedProperties().last(), "RBooked");
}

}  // namespace
