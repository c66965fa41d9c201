// Watching strategies against quotes: distances, depth, the OAO rule over formulas, and the
// marks their orders carry.
#include "StrategyEngine.h"

#include "subItem.h"

#include <gtest/gtest.h>

#include <map>

using namespace strategy;

namespace {

struct Market {
    std::map<QString, std::unique_ptr<TsubItem>> items;
    TsubItem& quote(const QString& symbol, double bid, double ask, double bidQty = 10000,
                    double askQty = 10000, const QString& exchange = "HKFE") {
        auto& item = items[symbol];
        if (!item)
            item = std::make_unique<TsubItem>();
        item->key = symbol;
        item->state = 1;
        item->setValue(1, QString::number(bid));
        item->setValue(2, QString::number(ask));
        item->setValue(16, QString::number(bidQty));
        item->setValue(19, QString::number(askQty));
        item->setValue(20, exchange);
        return *item;
    }
    TStrategyEngine engine() {
        TStrategyEngine e;
        e.itemOf = [this](const QString& s) {
            auto it = items.find(s);
            return it == items.end() ? nullptr : it->second.get();
        };
        return e;
    }
};

std::unique_ptr<TGroupOrderInfo> makeOrder(const QString& key, const QString& symbol, int side,
                                           int qty, const QString& formula, double price = 0) {
    auto o = std::make_unique<TGroupOrderInfo>();
    o->key = key;
    o->account = "C001";
    o->symbol = symbol;
    o->orderType = side;
    o->quantity = qty;
    o->aFormula = formula;
    o->price = price;
    o->checkOrderInfoCom();
    return o;
}

// Builds the watched copy of an edited tree as the view does when "Monitor" is pressed.
std::unique_ptr<TStrategyOrderInfo> watch(const std::vector<TEditNode>& nodes) {
    TStrategyInfo info("S");
    QString error;
    EXPECT_TRUE(SaveStrategyInfo(info, nodes, false, nullptr, error));
    auto so = std::make_unique<TStrategyOrderInfo>();
    so->TakeTree(info);
    return so;
}

}  // namespace

TEST(StrategyEngine, AFixedBuyPriceSaysHowFarTheAskStillHasToMove) {
    Market m;
    m.quote("00005", 10.00, 10.05);
    auto buy = makeOrder("1", "00005", 0, 100, "", 10.00);
    auto so = watch({{"OAO-Order", buy.get(), {}}});
    TStrategyEngine e = m.engine();
    TOutcome out = e.Evaluate(*so, "00005");
    EXPECT_FALSE(out.holds);
    EXPECT_EQ(out.remark, "00005: 0.05");

    m.quote("00005", 9.95, 10.00);
    out = e.Evaluate(*so, "00005");
    EXPECT_TRUE(out.holds);
    ASSERT_EQ(so->sendList.size(), 1);
    EXPECT_DOUBLE_EQ(so->sendList[0]->price, 10.00);
}

TEST(StrategyEngine, DepthMustCoverTheQuantity) {
    struct Case {
        double level2;
        bool holds;
        const char* remark;
    } cases[] = {{10.10, true, ""}, {10.15, false, "HSIZ4 qty can not fill!"}};
    for (const Case& c : cases) {
        Market m;
        TsubItem& q = m.quote("HSIZ4", 10.00, 10.05, 0, 500);
        q.setValue(91, QString::number(c.level2));
        q.setValue(61, "800");
        auto buy = makeOrder("1", "HSIZ4", 0, 1000, "", 10.10);
        auto so = watch({{"OAO-Order", buy.get(), {}}});
        TStrategyEngine e = m.engine();
        const TOutcome out = e.Evaluate(*so, "HSIZ4");
        EXPECT_EQ(out.holds, c.holds) << c.level2;
        EXPECT_EQ(out.remark, c.remark) << c.level2;
        if (c.holds) {
            ASSERT_EQ(so->sendList.size(), 1);
            EXPECT_DOUBLE_EQ(so->sendList[0]->price, 10.10);  // the level that covers it
        }
    }
}

TEST(StrategyEngine, AChildPricedOffTheParentsAskWaitsForItsBid) {
    Market m;
    m.quote("X", 9.95, 10.00);
    m.quote("Y", 10.25, 10.30);
    auto x = makeOrder("1", "X", 0, 100, "A");
    auto y = makeOrder("2", "Y", 1, 100, "A+0.5");
    TEditNode top{"OAO-Order", x.get(), {}};
    top.children.push_back({"Order", y.get(), {}});
    auto so = watch({top});
    TStrategyEngine e = m.engine();
    EXPECT_TRUE(TStrategyEngine::checkParameterIsValid(*so));

    TOutcome out = e.Evaluate(*so, "X");
    EXPECT_FALSE(out.holds);
    EXPECT_EQ(out.remark, "Y: 0.25");  // Y's bid is 0.25 short of A+0.5

    m.quote("Y", 10.50, 10.55);
    out = e.Evaluate(*so, "X");
    ASSERT_TRUE(out.holds);
    ASSERT_EQ(so->sendList.size(), 2);
    EXPECT_DOUBLE_EQ(so->sendList[0]->price, 10.00);  // X at its ask
    EXPECT_DOUBLE_EQ(so->sendList[1]->price, 10.50);  // Y at its bid

    const QList<TGroupMarkedOrder> marked = TriggeredSendList(*so, "G1", false);
    ASSERT_EQ(marked.size(), 2);
    EXPECT_EQ(marked[0].mark, "OAO:OAOGroup=G1,SEQ=1");
    EXPECT_EQ(marked[1].mark, "OAO:OAOGroup=G1,SEQ=2");
}

TEST(StrategyEngine, FormulaFaultsAndMissingPricesAreRemarksOrErrorsNotCrashes) {
    Market m;
    m.quote("X", 9.95, 10.00);
    m.quote("Z", 0, 0);
    auto x = makeOrder("1", "X", 0, 100, "A");
    auto z = makeOrder("2", "Z", 0, 100, "B");
    auto y = makeOrder("3", "X", 1, 100, "A/B");
    TEditNode top{"OAO-Order", x.get(), {}};
    top.children.push_back({"Order", z.get(), {}});
    top.children.push_back({"Order", y.get(), {}});
    auto so = watch({top});
    TStrategyEngine e = m.engine();
    // B is defined below the OAO group but never above X's branch: X's update has no B yet.
    TOutcome out = e.Evaluate(*so, "X");
    EXPECT_FALSE(out.holds);

    auto w = makeOrder("1", "W", 0, 100, "", 5);
    auto so2 = watch({{"OAO-Order", w.get(), {}}});
    out = e.Evaluate(*so2, "W");
    EXPECT_EQ(out.remark, "W: NA");
}

TEST(StrategyEngine, VariableUseRule) {
    auto a1 = makeOrder("1", "X", 0, 1, "A");
    auto a2 = makeOrder("2", "Y", 1, 1, "A");
    TEditNode twice{"OAO-Order", a1.get(), {}};
    twice.children.push_back({"Order", a2.get(), {}});
    EXPECT_FALSE(TStrategyEngine::checkParameterIsValid(*watch({twice})));

    auto lone = makeOrder("1", "X", 0, 1, "A+1");
    EXPECT_FALSE(TStrategyEngine::checkParameterIsValid(*watch({{"OCO-Order", lone.get(), {}}})));
}

TEST(StrategyEngine, FixedPriceGroupsMarkEveryOrderAndChildrenFollowTheirParent) {
    auto a = makeOrder("1", "00005", 0, 400, "", 60);
    auto b = makeOrder("2", "00005", 1, 400, "", 61);
    auto c = makeOrder("3", "00005", 1, 400, "", 62);
    TEditNode top{"OAO-Order", a.get(), {}};
    top.children.push_back({"OCO-Order", b.get(), {}});
    top.children.push_back({"OCO-Order", c.get(), {}});
    auto so = watch({top});
    int n = 0;
    const QList<TGroupMarkedOrder> list =
        DirectSendList(*so->rootGroup, [&n] { return QStringLiteral("ID%1").arg(++n); });
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].mark, "OAO:OAOGroup=ID1,SEQ=1");
    EXPECT_EQ(list[1].mark, "OAO:OAOGroup=ID1;OCO:OCOGroup=ID2,SEQ=1");
    EXPECT_EQ(list[2].mark, "OAO:OAOGroup=ID1;OCO:OCOGroup=ID3,SEQ=1");

    QString id;
    int seq = 0;
    ASSERT_TRUE(ParseGroupMark(list[1].mark, id, seq));
    EXPECT_EQ(id, "ID1");
    EXPECT_EQ(seq, -1);
    ASSERT_TRUE(ParseGroupMark("OAO:OAOGroup=G,SEQ=1;TWAP:X=1", id, seq));
    EXPECT_EQ(seq, 1);
    EXPECT_EQ(GetGroupId().size(), 32);
}
