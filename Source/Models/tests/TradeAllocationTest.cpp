// Allocating a combined order's fills back to its client orders: price levels, priority,
// the proposal and the check of an edited allocation.

#include "TradeAllocation.h"

#include <gtest/gtest.h>

#include <map>

using namespace TradeAllocation;

namespace {

TPriceLevel fill(const char* no, long double price, double qty) {
    return {QString::fromLatin1(no), QStringLiteral("00005"), 0, price, qty};
}

// Each client's quantity per price, as the proposal gives it.
std::map<QString, std::vector<double>> sharesOf(const std::vector<TAutoAllocationData>& p) {
    std::map<QString, std::vector<double>> out;
    for (const TAutoAllocationData& d : p)
        for (const TShare& s : d.shares)
            out[d.orderNo].push_back(s.qty);
    return out;
}

TClientRows client(double orderQty, std::vector<TAllocRow> rows) {
    return {orderQty, std::move(rows)};
}

}  // namespace

TEST(TradeAllocation, FillsWithinAHairOfAPriceMakeOneLevel) {
    std::vector<TPriceLevel> levels;
    AddPriceLevel(levels, fill("T1", 10.5L, 100));
    AddPriceLevel(levels, fill("T2", 10.500000001L, 200));
    AddPriceLevel(levels, fill("T3", 10.51L, 300));
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].tradeNo, "T1");
    EXPECT_EQ(levels[0].qty, 300);
    EXPECT_EQ(levels[1].qty, 300);
}

TEST(TradeAllocation, ProposalsMatchTheHandWorkedSplits) {
    const auto lotOf = [](int lot) { return [lot](const QString&) { return lot; }; };
    struct Case {
        const char* name;
        std::vector<TPriceLevel> levels;
        std::vector<TClientOrder> clients;
        double combined;
        int lot;
        std::map<QString, std::vector<double>> expected;
    } cases[] = {
        // 15/21 x 21 falls just below 15 in extended precision: the lot pass tops it up.
        {"15 and 6", {fill("T1", 10, 21)}, {{"C1", 15, 1}, {"C2", 6, 1}}, 21, 1,
         {{"C1", {15}}, {"C2", {6}}}},
        // 300 and 100 in whole lots at each price; the two 50s no lot fits go round to the
        // client with room.
        {"600 and 300 at two prices",
         {fill("T1", 10, 450), fill("T2", 10.1L, 450)},
         {{"C1", 600, 1}, {"C2", 300, 1}}, 900, 100,
         {{"C1", {300, 300}}, {"C2", {150, 150}}}},
        // Equal quantities: the smaller order number is served first.
        {"ties", {fill("T1", 10, 3)}, {{"C1", 2, 1}, {"C2", 2, 1}}, 4, 1,
         {{"C1", {2}}, {"C2", {1}}}},
        // A cancelled client takes no part, its quantity still in the combined one.
        {"cancelled client", {fill("T1", 10, 600)}, {{"C1", 300, 1}, {"C2", 300, 4}}, 600, 100,
         {{"C1", {300}}}},
        // A symbol without a lot size allocates single units and the passes end.
        {"no lot size", {fill("T1", 10, 7)}, {{"C1", 4, 1}, {"C2", 3, 1}}, 7, 0,
         {{"C1", {4}}, {"C2", {3}}}},
    };
    for (Case& c : cases) {
        SortClientOrders(c.clients);
        EXPECT_EQ(sharesOf(AutoAllocate(c.levels, c.clients, c.combined, lotOf(c.lot))),
                  c.expected)
            << c.name;
    }
}

TEST(TradeAllocation, PriorityIsQuantityThenOrderNumber) {
    std::vector<TClientOrder> clients = {{"C3", 100, 1}, {"C1", 100, 1}, {"C2", 500, 1}};
    SortClientOrders(clients);
    EXPECT_EQ(clients[0].orderNo, "C2");
    EXPECT_EQ(clients[1].orderNo, "C1");
    EXPECT_EQ(clients[2].orderNo, "C3");
}

TEST(TradeAllocation, CheckFindsTheFirstWrongTotal) {
    const std::vector<TPriceLevel> levels = {fill("T1", 0.123L, 100), fill("T2", 0.124L, 100)};
    struct Case {
        std::vector<TClientRows> clients;
        const char* error;
    } cases[] = {
        // A correct split over two prices a cent apart passes.
        {{client(100, {{100, 0.123}}), client(100, {{100, 0.124}})}, ""},
        {{client(100, {{150, 0.123}}), client(100, {{50, 0.123}, {100, 0.124}})},
         "The trade quantity is greater than order's quantity!"},
        {{client(100, {{90, 0.123}}), client(100, {{100, 0.124}})},
         "The allocated quantity is less than parent's quantity!"},
        {{client(100, {{100, 0.123}}), client(200, {{10, 0.123}, {100, 0.124}})},
         "The allocated quantity is greater than parent's quantity!"},
        {{client(100, {{100, 0.123}})}, "The allocated quantity is less than parent's quantity!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAllocation(c.clients, levels), QString::fromLatin1(c.error)) << c.error;
}
