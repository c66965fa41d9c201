/*
 * Drives TzubOrder through records built by hand and checks what it derives from them: filled and
 * queued quantity, average price, display status, side text, extra attributes and the composed
 * remark. Tests set public fields directly, link exchange orders and trades as plain pointers,
 * then call a getter, or calAveragePrice first where a stored total is needed. Settings and
 * localised texts come from a FakeRecordServices whose maps a test can change between two calls to
 * reach the other branch.
 */
#include "FakeRecordServices.h"
#include "zubContainers.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"
#include "rtLanguageModule.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An order with its exchange orders and trades, built the way the order list links them.
class OrderFixture : public ::testing::Test {
protected:
    // Copies the parent's number and side as they are at the call, so a test sets zubOrderNo and
    // side first. The order receives a plain pointer while the fixture's vector owns the record;
    // the pointer is returned for fill to hang trades on.
    TexchOrder* exch(TzubOrder& parent, const QString& no, int status, double q) {
        auto e = std::make_unique<TexchOrder>();
        e->orderNo = no;
        e->zubOrderNo = parent.zubOrderNo;
        e->side = parent.side;
        e->status = status;
        e->qty = q;
        exchOrders.push_back(std::move(e));
        return parent.addExchOrder(exchOrders.back().get());
    }
    // Files one trade under an exchange order. The default status 3 is the one calAveragePrice
    // counts, so another value gives a trade that is linked but adds no quantity or money.
    void fill(TexchOrder* e, const QString& no, const QString& symbol, int side, double q, double p,
              int status = 3) {
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = no;
        t->symbol = symbol;
        t->side = side;
        t->fillQty = q;
        t->fillPrice = p;
        t->status = status;
        trades.push_back(std::move(t));
        e->addTrade(trades.back().get());
    }
    FakeRecordServices services;
    TzubOrder order;
    // Held by unique_ptr so that a record keeps its address when the vector grows; the order's
    // lists point straight at it.
    std::vector<std::unique_ptr<TexchOrder>> exchOrders;
    std::vector<std::unique_ptr<TzubTrade>> trades;
};

// Two completed trades give 400 x 10 + 100 x 11 = 5100 over a quantity of 500, hence 10.2. T3 has
// status 1 and is skipped; counting it would give 8700 / 800 = 10.875. The unfilled 500 of 1000 is
// then both the remainder and the quantity in queue.
TEST_F(OrderFixture, AveragePriceFromSameSideCompletedTrades) {
    order.zubOrderNo = "O1";
    order.side = 0;
    order.qty = 1000;
    order.status = 2;
    TexchOrder* e = exch(order, "E1", 2, 1000);
    e->symbol = "A";
    fill(e, "T1", "A", 0, 400, 10.0);
    fill(e, "T2", "A", 0, 100, 11.0);
    fill(e, "T3", "A", 0, 300, 12.0, 1);  // not completed
    order.calAveragePrice();
    EXPECT_EQ(order.fillQty, 500);
    EXPECT_DOUBLE_EQ(order.getAveragePrice(), 10.2);
    EXPECT_EQ(order.GetRemainingQty(), 500);
    EXPECT_EQ(order.CalculateQueuQty(), 500);

    // With the setting off the server's figures stay.
    services.clientApp["CalAvgPriceByUI"] = "N";
    // Values unlike the trades' 500 and 10.2, so a recalculation that wrote them back would show.
    order.fillQty = 7;
    order.avgPrice = 9.9;
    order.calAveragePrice();
    EXPECT_EQ(order.fillQty, 7);
    EXPECT_DOUBLE_EQ(order.getAveragePrice(), 9.9);
}

// LEG1 is on the order's side and adds 100 x 10 = 1000; LEG2 is on the other side and takes off
// 100 x 4 = 400. The 600 left is divided by LEG1's 100 alone, giving a net price of 6.
TEST_F(OrderFixture, OtherSideLegLowersTurnoverButNotQuantity) {
    order.zubOrderNo = "O1";
    order.side = 0;
    TexchOrder* e = exch(order, "E1", 2, 100);
    fill(e, "T1", "LEG1", 0, 100, 10.0);
    fill(e, "T2", "LEG2", 1, 100, 4.0);
    order.calAveragePrice();
    EXPECT_EQ(order.fillQty, 100);
    EXPECT_DOUBLE_EQ(order.turnover, 600);
    EXPECT_DOUBLE_EQ(order.getAveragePrice(), 6.0);
}

TEST_F(OrderFixture, QueuedOrderShowsQueu) {
    order.zubOrderNo = "O1";
    order.side = 1;
    order.qty = 1000;
    order.status = 1;
    exch(order, "E1", 1, 1000);
    EXPECT_EQ(order.statusNumber(), 9);
    EXPECT_EQ(order.statusMessage(), "Queu");
    EXPECT_EQ(order.RawStatus(QStringLiteral("Queu")), 1);
    // With this setting off the server's queue figure decides. It is zero here, so the plain
    // status 1 comes back although the exchange order still holds 1000.
    services.clientApp["CalcORDQueQtyByUI"] = "n";
    order.serverQueueQty = 0;
    EXPECT_EQ(order.statusNumber(), 1);
}

// child1 is finished with status 4 and commits the 100 it filled, while child2 is open and commits
// its whole 200: 300 is out and 700 is available. The queue comes from exchange orders, which
// child2 alone has, so it is 200 less the 50 filled.
TEST_F(OrderFixture, ParentWorkOrderSumsItsChildren) {
    order.zubOrderNo = "P";
    order.flags1 = 0x1 | 0x10000000;
    order.qty = 1000;
    order.status = 1;
    order.side = 0;
    TzubOrder child1, child2;
    child1.zubOrderNo = "C1";
    child2.zubOrderNo = "C2";
    for (TzubOrder* c : {&child1, &child2}) {
        c->flags1 = 0x20000000;
        c->side = 0;
    }
    child1.qty = 300;
    child1.status = 4;
    child1.fillQty = 100;
    child2.qty = 200;
    child2.status = 1;
    TexchOrder* e = exch(child2, "E2", 1, 200);
    fill(e, "T1", "A", 0, 50, 10);
    order.AddChildWorkOrder(&child1);
    order.AddChildWorkOrder(&child2);
    order.AddChildWorkOrder(&child2);  // listed again under its number, not twice
    EXPECT_EQ(order.GetChildWorkOrderList()->Count(), 2);
    EXPECT_EQ(order.getAvailableQty(), 1000 - 100 - 200);
    EXPECT_EQ(order.GetWorkOrderOutQty(), 300);
    EXPECT_EQ(order.CalculateQueuQty(), 150);
    // A changed child makes AddChildWorkOrder recalculate the parent. The result is 50, from the
    // trade T1; child1's fillQty of 100 has no trade behind it and is not counted.
    child2.changed = true;
    order.AddChildWorkOrder(&child2);
    EXPECT_EQ(order.fillQty, 50);
}

// The average runs over both sources: (50 x 10 + 200 x 12) / 250 = 11.6. The open child commits
// its full 300 rather than its 50 filled, so 300 + 200 is out and 500 stays available, while the
// remainder counts fills alone: 1000 - 250 = 750.
TEST_F(OrderFixture, FillsMovedOntoAParentCountWithItsChildrensFills) {
    order.zubOrderNo = "P";
    order.flags1 = 0x1 | 0x10000000;
    order.qty = 1000;
    order.status = 2;
    order.side = 0;
    TzubOrder child;
    child.zubOrderNo = "C1";
    child.flags1 = 0x20000000;
    child.side = 0;
    child.qty = 300;
    child.status = 2;
    fill(exch(child, "E1", 2, 300), "T1", "A", 0, 50, 10);
    order.AddChildWorkOrder(&child);
    // A trade movement puts the moved fills on an exchange order of the parent itself.
    TexchOrder* moved = exch(order, "E9", 3, 200);
    // Set by hand because the committed quantity is read from this field, while calAveragePrice
    // reads the trade linked on the next line.
    moved->fillQty = 200;
    fill(moved, "T9", "A", 0, 200, 12);
    order.calAveragePrice();
    EXPECT_EQ(order.fillQty, 250);
    EXPECT_DOUBLE_EQ(order.getAveragePrice(), (50 * 10 + 200 * 12) / 250.0);
    EXPECT_EQ(order.GetRemainingQty(), 750);
    // The moved fills are spent: the parent may work only what neither they nor the child hold.
    EXPECT_EQ(order.GetWorkOrderOutQty(), 300 + 200);
    EXPECT_EQ(order.getAvailableQty(), 1000 - 300 - 200);
}

struct QtyCase {
    int status;
    double qty, filled;
    double remaining;
};

class RemainingQty : public ::testing::TestWithParam<QtyCase> {};

TEST_P(RemainingQty, NeverBelowZeroAndZeroWhenFinished) {
    TzubOrder order;
    order.status = GetParam().status;
    order.qty = GetParam().qty;
    order.fillQty = GetParam().filled;
    EXPECT_EQ(order.GetRemainingQty(), GetParam().remaining);
}

// Statuses 4, -1 and 7 end an order, so its unfilled part no longer counts. An overfill of 1200 on
// 1000 would give -200 and is raised to 0; the last row is the plain case, 1000 - 400 = 600.
INSTANTIATE_TEST_SUITE_P(Orders, RemainingQty,
                         ::testing::Values(QtyCase{4, 1000, 200, 0}, QtyCase{-1, 1000, 0, 0},
                                           QtyCase{7, 1000, 0, 0}, QtyCase{1, 1000, 1200, 0},
                                           QtyCase{2, 1000, 400, 600}));

// The flag 0x800000 lets a fully filled order that still has status 2 show as completed, but only
// when the caller asks with true. The stored status is not changed, so false still returns 2.
TEST(Order, DisplayStatusRules) {
    FakeRecordServices services;
    TzubOrder order;
    order.status = 2;
    order.qty = order.fillQty = 100;
    order.flags1 = 0x800000;
    EXPECT_EQ(order.GetDisplayStatusNumber(true), 3);
    EXPECT_EQ(order.GetDisplayStatusMessage(true), "Comp");
    EXPECT_EQ(order.GetDisplayStatusNumber(false), 2);
    order.statusFlags = 9;
    EXPECT_EQ(order.GetDisplayStatusNumber(true), 14);
    EXPECT_EQ(order.GetDisplayStatusMessage(true), "Done");
    // 3 is 0x1 with 0x2. The text for 0x2 is applied after the one for 0x1, so Alloc replaces
    // Conf.
    order.statusFlags = 3;
    EXPECT_EQ(order.GetDisplayStatusMessage(false), "Alloc");
    services.statusTexts["Alloc"] = QStringLiteral("Allocated");
    EXPECT_EQ(order.GetDisplayStatusMessage(false), "Allocated");
}

TEST(Order, ResetAndCopies) {
    TzubOrder order;
    EXPECT_EQ(order.ccassFee(), "");
    EXPECT_EQ(order.commission(), "");
    order.setOtherCharges("9");
    order.setNetProceeds(5);
    order.currency = "HKD";
    order.gtcOriginal = {"a", "1"};
    order.reset();
    EXPECT_EQ(order.ccassFee(), "0");
    EXPECT_EQ(order.commission(), "0");
    EXPECT_EQ(order.otherCharges(), "9");  // kept by a reset
    EXPECT_TRUE(order.gtcOriginal.isEmpty());
    EXPECT_EQ(order.side, -1);

    TzubOrder source;
    source.zubOrderNo = "O1";
    source.setNetProceeds(5);
    source.currency = "USD";
    source.avgPrice = 3.5;
    source.extraAttrs = {"DLR=A"};
    TzubOrder copy;
    copy.assign(source);
    EXPECT_EQ(copy.zubOrderNo, "O1");
    EXPECT_EQ(copy.currency, "USD");
    EXPECT_EQ(copy.avgPrice, 3.5);
    EXPECT_EQ(copy.netProceeds(), 5);  // every field is copied
    EXPECT_EQ(copy.GetDealer(), "A");

    // The trade and settlement types and the gateway go with a reset; field 35 is copied.
    TexchOrder exch;
    exch.tradeType = 2;
    exch.settleType = 1;
    exch.setGateway("GW1");
    exch.tag35 = 7;
    TexchOrder exchCopy;
    exchCopy.assign(exch);
    EXPECT_EQ(exchCopy.tag35, 7);
    EXPECT_EQ(exchCopy.gateway(), "GW1");
    exch.reset();
    EXPECT_EQ(exch.tradeType, 0);
    EXPECT_EQ(exch.settleType, 0);
    EXPECT_TRUE(exch.gateway().isEmpty());
    EXPECT_EQ(exch.tag35, 0);
}

TEST(Order, SideTextsOfSettlementAndTransferOrders) {
    // The 0x1 and 0x2 bits of flags2 read the side in opposite ways. Under instruction 0x8000 the
    // text depends on quantity and price together: 1 with a price, or another quantity without
    // one. A quantity of 7 at price 5 fits neither, so that row falls back to BUY.
    struct Case {
        int flags2, instruction, side;
        double qty, price;
        const char* text;
    } cases[] = {
        {0x1, 0, 0, 10, 1, "WITHDRAW"},   {0x1, 0, 1, 10, 1, "DEPOSIT"},
        {0x2, 0, 1, 10, 1, "WITHDRAW"},   {0x2, 0, 0, 10, 1, "DEPOSIT"},
        {0, 0x8000, 1, 1, 5, "DEPOSIT"},  {0, 0x8000, 0, 7, 0, "DEPOSIT"},
        {0, 0x8000, 0, 1, 5, "WITHDRAW"}, {0, 0x8000, 1, 7, 0, "WITHDRAW"},
        {0, 0x8000, 0, 7, 5, "BUY"},      {0, 0, 1, 7, 5, "SELL"},
    };
    for (const Case& c : cases) {
        TzubOrder order;
        order.flags2 = c.flags2;
        order.instruction = c.instruction;
        order.side = c.side;
        order.qty = c.qty;
        order.price = c.price;
        EXPECT_EQ(order.GetBuySellText(), c.text) << c.flags2 << " " << c.side;
    }
}

TEST(Order, ExtraAttributeGetters) {
    FakeRecordServices services;
    TzubOrder order;
    // BBAction holds up to three parts divided by #. With a single part the remark and UUID
    // getters return empty text instead of failing.
    order.extraAttrs = {"BBAction=act", "BCAN=B1", "origPrice=12.50", "xq=300"};
    EXPECT_EQ(order.GetBBAction(), "act");
    EXPECT_EQ(order.GetCDMRemark(), "");
    EXPECT_EQ(order.GetUUID(), "");
    EXPECT_EQ(order.GetHKIDR(), "");
    order.exchange = "SEHK";
    EXPECT_EQ(order.GetHKIDR(), "B1");
    EXPECT_EQ(order.GetOrigPrice(), "12.5");
    int qty = 0;
    EXPECT_FALSE(order.GetChangeDownQty(qty));
    order.flags1 = 0x40000000 | 0x10000000;
    EXPECT_TRUE(order.GetChangeDownQty(qty));
    EXPECT_EQ(qty, 300);
    // A further # belongs to the third part, so the text must not be cut after u-1.
    order.extraAttrs = {"BBAction=a#cd#u-1#x"};
    EXPECT_EQ(order.GetCDMRemark(), "cd");
    EXPECT_EQ(order.GetUUID(), "u-1#x");
}

// --- remark ---

class Remark : public ::testing::Test {
protected:
    FakeRecordServices services;
    TzubOrder order;
};

// GetRemark trims the message, ends it with a semicolon and stores the result in the order. The
// second call runs on the stored "abc;" and must give the same remark, without a second semicolon.
TEST_F(Remark, AuctionOrderAndMessageNormalisedInPlace) {
    order.instruction = 0x200;
    order.message = " abc ";
    EXPECT_EQ(order.GetRemark(), "AO;abc;");
    EXPECT_EQ(order.message, "abc;");
    EXPECT_EQ(order.GetRemark(), "AO;abc;");
}

// A row of the remark table: setup fills a fresh order and remark is the UTF-8 text expected. The
// name becomes part of the test's name, so it must be unique and made of characters an identifier
// can hold.
struct RemarkCase {
    const char* name;
    std::function<void(TzubOrder&)> setup;
    const char* remark;
};

class RemarkCases : public ::testing::TestWithParam<RemarkCase> {};

TEST_P(RemarkCases, Composes) {
    FakeRecordServices services;
    TzubOrder order;
    GetParam().setup(order);
    EXPECT_EQ(order.GetRemark(), QString::fromUtf8(GetParam().remark));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RemarkCases,
    ::testing::Values(
        RemarkCase{"AonOnce",
                   [](TzubOrder& o) {
                       o.flags1 = 1;
                       o.price = 5;
                       o.flags2 = 4;
                       o.extraAttrs = {"BBAction=x#AON"};
                   },
                   "AON;Work;"},
        RemarkCase{"MoTwice",
                   [](TzubOrder& o) {
                       o.instruction = 1;
                       o.extraAttrs = {"fixOrdType=1"};
                   },
                   "MO;MO;"},
        RemarkCase{"CdOnce",
                   [](TzubOrder& o) {
                       o.flags1 = 1;
                       o.extraAttrs = {"BBAction=a#CD"};
                   },
                   "CD;Work;"},
        RemarkCase{"CdmThenCd",
                   [](TzubOrder& o) {
                       o.flags1 = 1;
                       o.extraAttrs = {"BBAction=a#X"};
                   },
                   "X;CD;Work;"},
        RemarkCase{"CutLoss", [](TzubOrder& o) { o.extraAttrs = {"CutLoss=A@1.5@2.5"}; },
                   "CutLoss:2.5@1.5;"},
        RemarkCase{"CutLossTwoParts", [](TzubOrder& o) { o.extraAttrs = {"CutLoss=A@1.5"}; }, ""},
        RemarkCase{"ManualBook", [](TzubOrder& o) { o.extraAttrs = {"BookType=manualbook"}; },
                   "Manual Book;"},
        RemarkCase{"TradeAmendment",
                   [](TzubOrder& o) {
                       o.flags2 = 0x80000;
                       o.extraAttrs = {"VornRef=R1"};
                   },
                   "Trade amendment,Ref no.:R1;"},
        RemarkCase{"Fractional",
                   [](TzubOrder& o) {
                       o.flags3 = 0x2000000;
                       o.currency = "USD";
                       o.extraAttrs = {"NOTIONALAMT=1234.5"};
                   },
                   "1,234.5 USD, Fractional Trade;"},
        RemarkCase{"GoodTillWithOriginals",
                   [](TzubOrder& o) {
                       o.instruction = 0x100000;
                       o.gtcOriginal = {"x", "12.5", "1000"};
                   },
                   "GTC[12.5 X 1,000];"},
        RemarkCase{"GoodTillDate",
                   [](TzubOrder& o) {
                       o.instruction = 0x100000;
                       o.setExpiryDate("2024/05/31");
                   },
                   "GTD[2024/05/31];"},
        RemarkCase{"StopUp",
                   [](TzubOrder& o) {
                       o.instruction = 0x800 | 0x800000;
                       o.price1 = 101.25;
                       o.origin = 12;
                   },
                   "House;STU:101.25;"},
        RemarkCase{"SpreadRefs",
                   [](TzubOrder& o) {
                       o.userRef = "SPT:1";
                       o.setRefNo("R9");
                       o.openClose = 4;
                   },
                   "Close Today;REV:R9;"},
        RemarkCase{"Alerts",
                   [](TzubOrder& o) {
                       o.statusFlags = 4;
                       o.flags2 = 0x200;
                       o.flags3 = 0x1000000;
                       o.message = "m";
                   },
                   "Order Alert;T+1;m;Aggregated;"},
        RemarkCase{"BboClose",
                   [](TzubOrder& o) {
                       // The stop values are distances from BBOOrigPx: with side 0 the gain is 10
                       // - 1 = 9 and the loss 10 + 2 = 12. TOLER is printed as given.
                       o.flags1 = 0x8000000;
                       o.side = 0;
                       o.setAlgoCommand("BBO:BBOGroup=G1,STOPGAIN=1,STOPLOSS=2,TOLER=0.5");
                       o.extraAttrs = {"BBOOrigPx=10"};
                   },
                   "BBO ID:G1 Close;STOPGAIN:9 STOPLOSS:12 TOLER:0.5;"},
        RemarkCase{"Vwap",
                   [](TzubOrder& o) {
                       o.flags1 = 0x8000000;
                       o.setAlgoCommand("VWAP:AGGR=3,ENDTIME=160000");
                   },
                   "VWAP:AGGR=Level 3,StartTime=,EndTime=16:00:00;"}),
    [](const ::testing::TestParamInfo<RemarkCase>& info) { return info.param.name; });

TEST_F(Remark, CrossReferenceNamesTheOtherSide) {
    class List : public TZUBOrderBaseList {
    public:
        int getORVOReqCount() const override { return 0; }
        TzubOrder* getORVOReqByIndex(int) const override { return nullptr; }
        TzubOrder* getORVOReqByOrderNum(const QString&) const override { return nullptr; }
        void orderUpdate(TzubOrder*) override {}
        void SubscribeMultipleApproveUpdate() override {}
        void recoverFromDB() override {}
        void subscribeUpdate(const QString&) override {}
        void recoverFromNetwork() override {}
        void recoverFromWeb() override {}
        void reloadExchTradeFromDB() override {}
        void reloadZubOrder(int) override {}
        void getDisplayCMPOrders(TElHashList*) override {}
    } list;
    TZUBOrderBaseList::SetInstance(&list);
    order.side = 0;
    order.extraAttrs = {"CrossRef=X1"};
    // The pair arrives in two halves. An empty argument leaves the known side as it was: B1
    // survives the second call and is found once the order's side is 1.
    list.UpdateCrossRef("X1", "B1", "");
    EXPECT_EQ(order.GetRemark(), "");  // incomplete pair
    list.UpdateCrossRef("X1", "", "S1");
    EXPECT_EQ(order.GetRemark(), "Cross to:S1;");
    order.side = 1;
    EXPECT_EQ(order.GetRemark(), "Cross to:B1;");
    // The list is a local object, so the shared pointer is cleared before it goes out of scope.
    TZUBOrderBaseList::SetInstance(nullptr);
}

// In the user's language the remark's words read as the desk writes them; the exchanges'
// codes and the server's own message stay as they are, and an open position's "Open" is not
// the market's opening.
TEST_F(Remark, WordsTakeTheUsersLanguageCodesAndTheServersMessageStay) {
    QTemporaryDir dir;
    QFile module(dir.filePath("prog.ZHH"));
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
    module.write("[Texts]\nWork=\xe8\x99\x95\xe7\x90\x86\xe4\xb8\xad\nOpen=\xe9\x96\x8b\xe5\xb8\x82\n"
                 "Open position=\xe9\x96\x8b\xe5\x80\x89\nDealer=\xe4\xba\xa4\xe6\x98\x93\xe5\x93\xa1\n");
    module.close();
    order.flags1 = 0x1;  // an auction limit order worked by the desk
    order.instruction = 0x200;
    order.price = 5;
    order.openClose = 1;
    order.message = QStringLiteral("Price warning");
    const QString english = order.GetRemark();
    ASSERT_TRUE(rt::LoadNewResourceModule(dir.filePath("prog.bin"), 3076));
    const QString chinese = order.GetRemark();
    rt::resetResourceModule();
    EXPECT_EQ(english, "Work;ALO;Open;Price warning;");
    QString expected = english;
    // The expected text is the English one with two words replaced, which makes the test fail if
    // ALO or the message changes as well.
    expected.replace(QLatin1String("Work;"), QString::fromUtf8("\xe8\x99\x95\xe7\x90\x86\xe4\xb8\xad;"))
        .replace(QLatin1String("Open;"), QString::fromUtf8("\xe9\x96\x8b\xe5\x80\x89;"));
    EXPECT_EQ(chinese, expected);
    EXPECT_TRUE(chinese.endsWith(QLatin1String("Price warning;"))) << chinese.toStdString();
}

TEST_F(Remark, FractionalChangeWhileSwitchedOn) {
    order.flags3 = 0x2000000;
    order.extraAttrs = {"NOTIONALAMT=5"};
    {
        // The mode lasts as long as this object. While it is on, the amount 5 is left out of the
        // remark; the check after the block confirms that destruction switches it off.
        ChangeOrderRemarkMode change;
        EXPECT_EQ(order.GetRemark(), "Fractional Trade;");
    }
    EXPECT_FALSE(ChangeOrderRemarkMode::IsOn());
}

}  // namespace
