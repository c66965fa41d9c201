#include "TradeAllocation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace TradeAllocation {

double TAutoAllocationData::Allocated() const {
    double sum = 0;
    for (const TShare& s : shares)
        sum += s.qty;
    return sum;
}

void AddPriceLevel(std::vector<TPriceLevel>& levels, const TPriceLevel& fill) {
    for (TPriceLevel& level : levels)
        if (std::fabs(level.price - fill.price) < kLevelTolerance) {
            level.qty += fill.qty;
            return;
        }
    levels.push_back(fill);
}

void SortClientOrders(std::vector<TClientOrder>& clients) {
    std::stable_sort(clients.begin(), clients.end(),
                     [](const TClientOrder& a, const TClientOrder& b) {
                         if (a.qty != b.qty)
                             return a.qty > b.qty;
                         return a.orderNo < b.orderNo;
                     });
}

std::vector<TAutoAllocationData> AutoAllocate(const std::vector<TPriceLevel>& levels,
                                              const std::vector<TClientOrder>& clients,
                                              double combinedQty, const TLotSizeOf& lotOf) {
    std::vector<TAutoAllocationData> proposal;
    if (levels.empty())
        return proposal;
    // A symbol without a usable lot size trades in single units: a lot of 0 would never
    // fill a level and the passes below would not end.
    auto lotSize = [&](const QString& symbol) {
        const int lot = lotOf ? lotOf(symbol) : 1;
        return lot > 0 ? lot : 1;
    };
    std::vector<const TClientOrder*> taking;
    for (const TClientOrder& c : clients)
        if (c.status == 1 && c.hasParent)
            taking.push_back(&c);

    // Shares in proportion, in whole lots. The quotient comes first, in extended precision:
    // 15 of 21 of a level of 21 gives 14, and the lot pass gives the missing unit.
    std::vector<int> lots;
    for (const TPriceLevel& level : levels)
        lots.push_back(lotSize(level.symbol));
    for (const TClientOrder* c : taking) {
        TAutoAllocationData data;
        data.orderNo = c->orderNo;
        data.shares.reserve(levels.size());
        // The client's fraction of the combined order, the same for every level.
        const long double fraction =
            combinedQty > 0
                ? static_cast<long double>(c->qty) / static_cast<long double>(combinedQty)
                : 0.0L;
        for (size_t i = 0; i < levels.size(); ++i) {
            const TPriceLevel& level = levels[i];
            TShare& share = data.shares.emplace_back();
            share.level = int(i);
            share.side = level.side;
            share.price = level.price;
            if (combinedQty > 0) {
                const long double part = fraction * static_cast<long double>(level.qty);
                // Rounded down before it leaves extended precision: 14.99... must stay 14.
                // The part is never negative: truncation is the floor.
                const std::int32_t whole = part > 0 ? static_cast<std::int32_t>(part) : 0;
                share.qty = double(lots[i] == 1 ? whole : whole - whole % lots[i]);
            }
        }
        proposal.push_back(std::move(data));
    }
    if (proposal.empty())
        return proposal;

    // What each level has left. The shares of every client run in level order, so a level's
    // share is the one at its position; each client's total is kept as it grows.
    std::vector<double> remainder;
    for (size_t i = 0; i < levels.size(); ++i) {
        double left = levels[i].qty;
        for (const TAutoAllocationData& d : proposal)
            left -= d.shares[i].qty;
        remainder.push_back(left);
    }
    std::vector<double> allocated;
    for (const TAutoAllocationData& d : proposal)
        allocated.push_back(d.Allocated());

    // Whole lots, one per client in turn, until a pass gives nothing.
    const int lot = lots.front();
    for (bool gave = true; gave;) {
        gave = false;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (lot > remainder[i])
                continue;
            for (size_t k = 0; k < proposal.size(); ++k) {
                if (allocated[k] + lot > taking[k]->qty || remainder[i] - lot < 0)
                    continue;
                proposal[k].shares[i].qty += lot;
                allocated[k] += lot;
                remainder[i] -= lot;
                gave = true;
            }
        }
    }

    // What no lot fits goes round the clients, the turn kept from level to level.
    size_t cursor = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        for (size_t tries = 0; tries < proposal.size() && remainder[i] != 0; ++tries) {
            const double room = std::max(0.0, taking[cursor]->qty - allocated[cursor]);
            const double given = std::min(room, remainder[i]);
            proposal[cursor].shares[i].qty += given;
            allocated[cursor] += given;
            remainder[i] -= given;
            cursor = (cursor + 1) % proposal.size();
        }
    }
    return proposal;
}

QString CheckAllocation(const std::vector<TClientRows>& clients,
                        const std::vector<TPriceLevel>& levels) {
    // Totals by price, prices within the tolerance counting as one: a split over 0.123 and
    // 0.124 is two prices, not one of "0.12".
    struct TPriceTotal {
        double price;
        double qty;
    };
    std::vector<TPriceTotal> totals;
    auto add = [&](double price, double qty) {
        for (TPriceTotal& t : totals)
            if (std::fabs(t.price - price) < kCheckTolerance) {
                t.qty += qty;
                return;
            }
        totals.push_back({price, qty});
    };
    for (const TClientRows& client : clients) {
        double sum = 0;
        for (const TAllocRow& row : client.rows) {
            sum += row.qty;
            add(row.price, row.qty);
        }
        if (sum > client.orderQty)
            return QStringLiteral("The trade quantity is greater than order's quantity!");
    }
    for (const TPriceLevel& level : levels) {
        const TPriceTotal* found = nullptr;
        for (const TPriceTotal& t : totals)
            if (std::fabs(t.price - double(level.price)) < kCheckTolerance)
                found = &t;
        if (!found || found->qty < level.qty)
            return QStringLiteral("The allocated quantity is less than parent's quantity!");
        if (found->qty > level.qty)
            return QStringLiteral("The allocated quantity is greater than parent's quantity!");
    }
    return {};
}

}  // namespace TradeAllocation
