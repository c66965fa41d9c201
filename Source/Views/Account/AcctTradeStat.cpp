/*
 * Gathers one account's filled orders into rows and keeps running quantity, value and charge sums
 * on them. Rebuild starts from nothing and walks the order list, so SetOrderList must come first;
 * Update then applies a single order event against the snapshot of what that order last put in.
 * Both filter with CountsOrder, and the next difference is right only while the snapshot matches
 * what was counted. RecalcTotals must follow a change to a row's raw sums before Sum reads them.
 */
#include "AcctTradeStat.h"

#include "StatData.h"
#include "comfeeCalculator.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include "zubLog.h"

#include <functional>

namespace {

// The first three are tested in flags1, the last one in flags2.
constexpr int kVoidBit = 1 << 8;
constexpr int kHiddenBit = 1 << 28;
constexpr int kWorkChildBit = 1 << 29;
constexpr int kHiddenBit2 = 1 << 18;

// The average fill price the order list keeps on each order (worked out from its trades on
// every update), or the server's average in attribute 42.
double averageOf(const TzubOrder& order) {
    return double(order.price2) != 0 ? double(order.price2) : order.getAveragePrice();
}

// Adds (sign 1) or takes back (-1) what the server charged an order to its row.
void addCharged(TOrderStatData& row, const TzubOrder& order, double sign) {
    // An order without a server charge changes nothing here, whichever the sign.
    if (const auto charged = TcomfeeCalculator::ServerChargeOf(order)) {
        row.OrdersCommission += sign * charged->commission;
        row.OrdersTransCost += sign * charged->transCost;
    }
}

}  // namespace

TAcctTradeStat::TAcctTradeStat() = default;

TAcctTradeStat::~TAcctTradeStat() {
    Clear();
}

void TAcctTradeStat::Clear() {
    // The callbacks hold this object, so they are cut before the rows are freed and a row on its
    // way out cannot report a change.
    for (auto& [key, row] : m_rows)
        row->OnUpdateEvent = nullptr;
    m_rows.clear();
    m_snapshots.clear();
}

// A child order is counted under its parent's channel, so all children of one parent share it.
// When the parent is not found, or no list is set, the order's own source serves instead.
QString TAcctTradeStat::channelOf(const TzubOrder& order) const {
    if (!(order.flags1 & kWorkChildBit))
        return order.ROrder_Source();
    const TzubOrder* parent = m_orders ? m_orders->getOrderByOrderNum(order.RBASKET_ID()) : nullptr;
    if (!parent) {
        zubLogMsg(QStringLiteral("%1 can not find parent order, so can not get parent order operatorFlag!")
                      .arg(order.zubOrderNo),
                  zubLogInfo);
        return order.ROrder_Source();
    }
    return parent->ROrder_Source();
}

QString TAcctTradeStat::KeyOf(const TzubOrder& order) const {
    if (order.side != 0 && order.side != 1)
        return {};
    return channelOf(order) + u':' + order.symbol + (order.side == 0 ? QStringLiteral(":B") : QStringLiteral(":S"));
}

bool TAcctTradeStat::CountsOrder(const TzubOrder& order, bool update) const {
    if (order.account != m_account || m_account.isEmpty())
        return false;
    // An update with no fill still passes when the order was counted before, because its earlier
    // part has to be taken out of the row.
    if (double(order.fillQty) == 0 && !(update && m_snapshots.count(order.zubOrderNo)))
        return false;
    if (order.orderSource == QLatin1String("S"))
        return false;
    if (order.flags1 & kHiddenBit)
        return false;
    // Void orders stay out of a rebuild but pass on an update, where Update uses them to take the
    // order back out.
    if (!update && ((order.flags1 & kVoidBit) || (order.flags2 & kHiddenBit2)))
        return false;
    return true;
}

TOrderStatData* TAcctTradeStat::Row(const QString& key) const {
    auto it = m_rows.find(key);
    return it == m_rows.end() ? nullptr : it->second.get();
}

// The place follows the map's sorted keys, the same order as a walk through Rows(). Adding or
// removing a row shifts the places of those behind it, so an index must not be kept across
// updates.
int TAcctTradeStat::IndexOf(const QString& key) const {
    auto it = m_rows.find(key);
    return it == m_rows.end() ? -1 : int(std::distance(m_rows.begin(), it));
}

TOrderStatData* TAcctTradeStat::rowFor(const QString& key, const TzubOrder& order) {
    std::unique_ptr<TOrderStatData>& row = m_rows[key];
    if (!row) {
        row = std::make_unique<TOrderStatData>();
        // The key is captured by value, since the callback lives as long as the row and outlasts
        // the caller's string.
        row->OnUpdateEvent = [this, key](TOrderStatData*) {
            if (OnRowChanged)
                OnRowChanged(key);
        };
    }
    row->LoadFromOrder(order);
    // Set after the load, so the row shows the channel its key was built from, which for a child
    // order is the parent's.
    row->orderSource = channelOf(order);
    return row.get();
}

void TAcctTradeStat::remove(const QString& key) {
    auto it = m_rows.find(key);
    if (it == m_rows.end())
        return;
    it->second->OnUpdateEvent = nullptr;
    m_rows.erase(it);
}

void TAcctTradeStat::Rebuild(const QString& account) {
    Clear();
    m_account = account;
    if (!m_orders || account.isEmpty())
        return;
    for (int i = 0; i < m_orders->getOrderCount(); ++i) {
        TzubOrder* order = m_orders->getOrderByIndex(i);
        if (!order || !CountsOrder(*order, false))
            continue;
        auto& snapshot = m_snapshots[order->zubOrderNo];
        // The snapshot is an object of its own, so later changes to the order in the list do not
        // alter the record of what was counted.
        snapshot = std::make_unique<TzubOrder>();
        snapshot->assign(*order);
        const QString key = KeyOf(*order);
        if (key.isEmpty())
            continue;
        TOrderStatData* row = rowFor(key, *order);
        row->TotalQuantity += double(order->fillQty);
        row->TotalValue += double(order->fillQty) * averageOf(*order);
        addCharged(*row, *order, 1);
    }
    // Totals are worked out once per row, after all its orders are in.
    for (auto& [key, row] : m_rows)
        row->RecalcTotals();
}

TAcctTradeStat::Change TAcctTradeStat::Update(const TzubOrder& source) {
    Change change;
    if (!CountsOrder(source, true))
        return change;
    const TzubOrder& order = source;
    const double fill = double(order.fillQty);
    const double value = fill * averageOf(order);
    auto snap = m_snapshots.find(order.zubOrderNo);
    const TzubOrder* snapshot = snap == m_snapshots.end() ? nullptr : snap->second.get();
    const QString key = KeyOf(order);
    if (key.isEmpty())
        return change;
    change.key = key;
    if (order.flags1 & kVoidBit) {
        TOrderStatData* row = Row(key);
        if (!row)
            return change;
        row->TotalQuantity -= fill;
        row->TotalValue -= value;
        addCharged(*row, snapshot ? *snapshot : order, -1);
        row->RecalcTotals();
        if (row->TotalQuantity == 0) {
            remove(key);
            change.removed = true;
        }
        m_snapshots.erase(order.zubOrderNo);
        return change;
    }
    // Asked before rowFor, which creates the row when it is missing.
    change.added = !Row(key);
    TOrderStatData* row = rowFor(key, order);
    if (snapshot) {
        // Only the difference goes in. An order counted at 300 x 10 that now stands at 500 x 10.4
        // adds 200 to the quantity and 5200 - 3000 = 2200 to the value, which also covers a
        // changed average.
        row->TotalQuantity += fill - double(snapshot->fillQty);
        row->TotalValue += value - double(snapshot->fillQty) * averageOf(*snapshot);
        addCharged(*row, *snapshot, -1);
    } else {
        row->TotalQuantity += fill;
        row->TotalValue += value;
    }
    addCharged(*row, order, 1);
    row->RecalcTotals();
    // A row both created and emptied by this one update is reported as no change at all: added
    // stays true, but the key is cleared and removed stays false.
    if (row->TotalQuantity == 0) {
        remove(key);
        change.removed = !change.added;
        if (change.added)
            change.key.clear();
    }
    if (fill > 0) {
        auto& kept = m_snapshots[order.zubOrderNo];
        // This frees the old snapshot, so the snapshot pointer taken above must not be used from
        // here on.
        kept = std::make_unique<TzubOrder>();
        kept->assign(source);
    } else {
        m_snapshots.erase(order.zubOrderNo);
    }
    return change;
}

TAcctTradeStat::Totals TAcctTradeStat::Sum() const {
    Totals t;
    for (const auto& [key, row] : m_rows) {
        // One row without a known size turns the flag off for the whole sum, while the loop still
        // adds the other rows.
        t.valued = t.valued && row->ContractSize > 0;
        t.charged = t.charged && row->ChargesKnown();
        t.tradeValue += row->totalHKDTradeValue();
        t.commission += row->TotalCommission;
        t.transCost += row->TotalTransCost;
        t.debit += row->totalDebit();
        t.credit += row->totalCredit();
        t.net += row->totalNetAmt();
    }
    return t;
}
