#pragma once

#include <QString>

#include <functional>
#include <vector>

// The arithmetic of allocating a combined order's fills back to its client orders: the
// fills merged into price levels, the clients in priority order, the proposal of each
// client's share of every level, and the check of an edited allocation before it is sent.
// Pure functions over plain values, so the allocation view and its tests share one routine.
namespace TradeAllocation {

// One price level: the first fill seen at the price, with the quantity of every fill there.
struct TPriceLevel {
    QString tradeNo;
    QString symbol;
    int side = 0;
    long double price = 0;
    double qty = 0;
};

// A client order taking part in the allocation.
struct TClientOrder {
    QString orderNo;
    double qty = 0;
    int status = 0;
    // Whether its combined order is known.
    bool hasParent = true;
};

// One share of a client at one level's price; the level (its position) names the symbol.
struct TShare {
    int level = 0;
    int side = 0;
    long double price = 0;
    double qty = 0;
};

// The proposal of one client order: its shares in level order.
struct TAutoAllocationData {
    QString orderNo;
    std::vector<TShare> shares;
    double Allocated() const;
};

// Prices within this distance are one level.
constexpr long double kLevelTolerance = 1e-8L;
// Prices within this distance count as one price when an allocation is checked.
constexpr double kCheckTolerance = 1e-6;

// Merges a fill into the levels (the first level within the tolerance takes its quantity).
void AddPriceLevel(std::vector<TPriceLevel>& levels, const TPriceLevel& fill);
// Priority order: quantity descending, equal quantities by order number ascending.
void SortClientOrders(std::vector<TClientOrder>& clients);
// The lot size of a symbol; the caller's reading of the symbol's static data.
using TLotSizeOf = std::function<int(const QString& symbol)>;
// The proposal for the clients (in priority order) of a combined order of combinedQty.
// Only clients in status 1 with a combined order take part. A lot size below 1 counts as 1.
std::vector<TAutoAllocationData> AutoAllocate(const std::vector<TPriceLevel>& levels,
                                              const std::vector<TClientOrder>& clients,
                                              double combinedQty, const TLotSizeOf& lotOf);

// One allocated row of a client: the quantity given and the price of its fill.
struct TAllocRow {
    double qty = 0;
    double price = 0;
};
struct TClientRows {
    double orderQty = 0;
    std::vector<TAllocRow> rows;
};
// The first error of an edited allocation, empty when it may be sent.
QString CheckAllocation(const std::vector<TClientRows>& clients,
                        const std::vector<TPriceLevel>& levels);

}  // namespace TradeAllocation
