/*
 * Checks the rule objects that translate between an order's packed instruction bits and separate
 * switches, and the factory that picks one by exchange. A rule object reads its order when it is
 * made, and after that the two drift apart until syncOut() writes the switches or syncIn() reads
 * them again. It works on the order it was given and does not own it, so the tests declare the
 * order first and let it outlive the object.
 */
#include "MarketInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

std::unique_ptr<TzubOrder> marketOrder(const char* exchange, int flags, int side = 0) {
    auto order = std::make_unique<TzubOrder>();
    order->exchange = exchange;
    order->instruction = flags;
    order->side = side;
    return order;
}

TEST(MarketInfo, FactoryChoosesByExchange) {
    struct Row {
        const char* exchange;
        int flags;
        // A reference, because type_info cannot be copied.
        const std::type_info& kind;
    } rows[] = {
        {"SEHK", 0x20003, typeid(SEHKOddLotTradeInfo)},
        {"SEHK", 0x3, typeid(SEHKinfo)},
        {"SEHK", 0x20001, typeid(SEHKinfo)},
        {"HKFE", 0, typeid(HKFEinfo)},
        {"sehk", 0x3, typeid(DefaultInfo)},
        {"", 0, typeid(DefaultInfo)},
    };
    for (const Row& row : rows) {
        auto order = marketOrder(row.exchange, row.flags);
        // The factory returns a new object that the caller has to delete.
        std::unique_ptr<TmarketInfo> info(MarketInfoFactory(order.get()));
        EXPECT_EQ(typeid(*info), row.kind) << row.exchange << " " << row.flags;
    }
    auto oddLot = marketOrder("SEHK", 0x3);
    std::unique_ptr<TmarketInfo> info(MarketInfoFactory(oddLot.get()));
    EXPECT_TRUE(static_cast<SEHKinfo*>(info.get())->WOddlot);
}

TEST(MarketInfo, SyncOutSetsAndClearsEachInstruction) {
    auto order = marketOrder("SEHK", 0x100);
    SEHKinfo info(order.get());
    EXPECT_TRUE(info.WFOK);
    info.WMarketorder = true;
    info.syncOut();
    // The switch read from the order at the start is kept: 0x100 with market order 1 gives 0x101.
    EXPECT_EQ(order->instruction, 0x101);
    // The kind is replaced, never mixed: market then odd lot gives 3, not 1 | 3.
    info.WMarketorder = false;
    info.WOddlot = true;
    info.WFOK = false;
    info.WAO = true;
    info.syncOut();
    // Kind 3 with 0x200 for WAO; the 0x100 is gone because WFOK was switched off.
    EXPECT_EQ(order->instruction, 0x203);
    // Switched off in the ticket, off in the order; and the order's change is read back.
    info.WOddlot = false;
    info.syncOut();
    EXPECT_EQ(order->instruction, 0x200);
    order->instruction = 0x80;
    info.syncIn();
    // Reading back replaces the switches rather than adding to them: 0x80 sets WFAK and clears the
    // WAO left from before.
    EXPECT_FALSE(info.WAO);
    EXPECT_TRUE(info.WFAK);
}

TEST(MarketInfo, ShortSellCodeFollowsTheSide) {
    // Side 0 gives code 3 and side 1 gives code 1; side 2 has no code and stays 0 even with the
    // switch on.
    for (const auto& [side, code] : {std::pair{0, 3}, std::pair{1, 1}, std::pair{2, 0}}) {
        auto order = marketOrder("SEHK", 0, side);
        SEHKinfo info(order.get());
        info.WShort_Sell = true;
        info.syncOut();
        EXPECT_EQ(order->shortSell, code) << side;
        info.WShort_Sell = false;
        info.syncOut();
        EXPECT_EQ(order->shortSell, 0) << side;
    }
}

TEST(MarketInfo, PropertiesAndCopies) {
    auto order = marketOrder("HKFE", 0x80);
    order->price1 = 21000;
    order->origin = 2;
    order->openClose = 1;
    HKFEinfo info(order.get());
    EXPECT_EQ(info.GetPropValue("RFAK").toBool(), info.WFAK);
    // Changes the switch but not the order, since no syncOut() follows; the copy further down
    // depends on that.
    EXPECT_TRUE(info.SetPropValue("RSTOP_LIMIT", true));
    EXPECT_TRUE(info.WSTOP_LIMIT);
    // This property cannot be set by name, and the refusal is reported by the result.
    EXPECT_FALSE(info.SetPropValue("RFAK", false));
    EXPECT_DOUBLE_EQ(info.GetPropValue("RStop_Price").toDouble(), 21000);

    auto target = marketOrder("HKFE", 0);
    // Copies the order's fields to the target first and returns a new object reading that target,
    // owned by the caller. WFAK thus arrives by way of the copied 0x80.
    std::unique_ptr<TmarketInfo> copy(info.deepCopy(&info, target.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(target->price1, 21000);
    EXPECT_EQ(target->origin, 2);
    EXPECT_EQ(target->openClose, 1);
    EXPECT_TRUE(static_cast<HKFEinfo*>(copy.get())->WFAK);
    EXPECT_FALSE(static_cast<HKFEinfo*>(copy.get())->WSTOP_LIMIT);  // taken from its own order
    DefaultInfo other(target.get());
    // A source of another kind is refused with null.
    EXPECT_EQ(info.deepCopy(&other, target.get()), nullptr);

    auto odd = marketOrder("SEHK", 0x20003);
    odd->setCounterParty("B123");
    odd->setRefNo("R9");
    SEHKOddLotTradeInfo trade(odd.get());
    auto oddTarget = marketOrder("SEHK", 0x20003);
    std::unique_ptr<TmarketInfo> tradeCopy(trade.deepCopy(&trade, oddTarget.get()));
    EXPECT_EQ(oddTarget->counterParty(), "B123");
    EXPECT_EQ(oddTarget->refNo(), "R9");
}

TEST(MarketInfo, EntitlementTable) {
    auto order = marketOrder("SEHK", 0);
    SEHKinfo sehk(order.get());
    HKFEinfo hkfe(order.get());
    DefaultInfo other(order.get());
    SEHKOddLotTradeInfo odd(order.get());
    // A name is granted if the list holds its code: OEOpenC opens WOpen_Close for HKFE but not for
    // SEHK, and WFOK is refused because its code is absent. WManual needs none, and the odd-lot
    // trade grants whatever it is asked.
    const QStringList codes{"SEHKTrade", "OEStopL", "OEAO", "OEOpenC"};
    struct Row {
        TmarketInfo* info;
        const char* name;
        bool expected;
    } rows[] = {
        {&sehk, "", true},          {&hkfe, "", false},          {&other, "", false},
        {&sehk, "WManual", true},   {&hkfe, "WManual", true},    {&other, "WManual", true},
        {&sehk, "WSTOP_LIMIT", true}, {&other, "WStop_Price", true}, {&sehk, "WAO", true},
        {&other, "WAO", false},     {&hkfe, "WOpen_Close", true}, {&sehk, "WOpen_Close", false},
        {&sehk, "WFOK", false},     {&hkfe, "WPrincipal_Type", false}, {&sehk, "Unknown", false},
        {&odd, "Anything", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.info->isEntitle(row.name, codes), row.expected)
            << typeid(*row.info).name() << " " << row.name;
}

TEST(MarketInfo, OrdersFromRowsGetTheirRuleObject) {
    // The hook is shared by the whole process, so it is set just for the parsing and cleared right
    // after, before a failed check could leave it behind.
    TzubOrder::MarketInfoMaker() = MarketInfoFactory;
    // Field 20 is the exchange and 40 the instruction: 128 is 0x80, the WFAK bit.
    auto order = TzubOrder::CreateFromCommand(QStringLiteral("o|6|O1|20|HKFE|40|128|"));
    TzubOrder::MarketInfoMaker() = nullptr;
    ASSERT_NE(order->mktinfo, nullptr);
    EXPECT_TRUE(static_cast<HKFEinfo*>(order->mktinfo)->WFAK);
    TzubOrder copy;
    // The hook is already cleared, so the copy's rule object comes from the source's. It must be a
    // separate one, as a shared object would stay tied to the first order.
    copy.assign(*order);
    ASSERT_NE(copy.mktinfo, nullptr);
    EXPECT_NE(copy.mktinfo, order->mktinfo);
}

}  // namespace
