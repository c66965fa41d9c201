/*
 * Keeps a price ladder for one symbol: levels in rising price order, each with its depth
 * quantities, own order totals and a kind that says which zone it lies in. Price depth and order
 * depth images first store their raw quantities and end prices; reconcile then derives Kind and
 * Qty for the whole ladder from them. Own orders are gathered through the callbacks and summed
 * onto existing levels. UIRefreshForOneList finally copies the result to the grid and clears
 * RefreshPending, which the other steps set when there is something to redraw.
 */
#include "LadderDepthModel.h"

#include "AttrObject.h"
#include "OrderDepthEntries.h"
#include "RapidTradeFrame.h"
#include "SpreadTable.h"
#include "rtSysUtils.h"
#include "zubOrder.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

// Prices closer than this count as the same level, so it must stay well below the smallest tick.
constexpr double kEpsilon = 1e-6;

// Blank text, infinity and NaN are refused. On false the value may already have been overwritten,
// so the caller must not use it.
bool readNumber(const QString& text, double& value) {
    const QString t = text.trimmed();
    return !t.isEmpty() && rt::TryStrToFloat(t, value) && std::isfinite(value);
}

double numberOr(const QString& text, double fallback) {
    double value = 0;
    return readNumber(text, value) ? value : fallback;
}

// A depth quantity that is no whole number counts as none.
double depthQty(const QString& text) {
    qint64 value = 0;
    return rt::TryStrToInt64(text.trimmed(), value) ? double(value) : 0.0;
}

}  // namespace

TLadderDepthModel::TLadderDepthModel() = default;
TLadderDepthModel::~TLadderDepthModel() = default;

QString TLadderDepthModel::myFormatFloat(double price) {
    return rt::FormatFloat(QStringLiteral("#0.#########"), price);
}

// The model owns the level. Levels are separate heap objects, so the pointer survives the
// insertion of other levels but not Reset; an index shifts when a lower price is inserted.
const TPriceObject* TLadderDepthModel::Level(int index) const {
    return index >= 0 && index < Count() ? m_levels[size_t(index)].get() : nullptr;
}

int TLadderDepthModel::IndexOf(double price) const {
    // The levels stay in rising order: a binary search finds a price within the tolerance.
    auto it = std::lower_bound(m_levels.begin(), m_levels.end(), price - kEpsilon,
                               [](const std::unique_ptr<TPriceObject>& level, double p) {
                                   return level->Price < p;
                               });
    if (it != m_levels.end() && std::fabs((*it)->Price - price) <= kEpsilon)
        return int(it - m_levels.begin());
    return -1;
}

const TPriceObject* TLadderDepthModel::Find(double price) const {
    return Level(IndexOf(price));
}

TPriceObject* TLadderDepthModel::levelAt(double price, bool create) {
    // Depth lists come in price order, several entries a price: the last level found, or
    // its neighbour, is most often the one asked for.
    const size_t n = m_levels.size();
    // m_hint is only a guess that insertions or Reset may have outdated, so each use checks both
    // the range and the price.
    auto at = [&](size_t i) { return i < n && std::fabs(m_levels[i]->Price - price) <= kEpsilon; };
    if (at(m_hint))
        return m_levels[m_hint].get();
    // The test for zero comes first because m_hint is unsigned and would wrap around when lowered.
    if (m_hint > 0 && at(m_hint - 1))
        return m_levels[--m_hint].get();
    if (at(m_hint + 1))
        return m_levels[++m_hint].get();
    // The search result serves twice: as the match to test, and as the insertion point that keeps
    // the levels in rising order.
    auto it = std::lower_bound(m_levels.begin(), m_levels.end(), price - kEpsilon,
                               [](const std::unique_ptr<TPriceObject>& level, double p) {
                                   return level->Price < p;
                               });
    if (it != m_levels.end() && std::fabs((*it)->Price - price) <= kEpsilon) {
        m_hint = size_t(it - m_levels.begin());
        return it->get();
    }
    // A price of zero or less never becomes a level, so callers must be ready for null even with
    // create set.
    if (!create || price <= 0)
        return nullptr;
    auto level = std::make_unique<TPriceObject>();
    level->Price = price;
    level->PriceText = myFormatFloat(price);
    TPriceObject* raw = level.get();
    // The index is taken before the insert, which invalidates the iterator; the new level ends up
    // at exactly this index.
    m_hint = size_t(it - m_levels.begin());
    m_levels.insert(it, std::move(level));
    return raw;
}

// -1 marks a price as not known, and the rest of the code tests for it with > 0. The levels stay;
// the dirty flag makes the next full reconcile gather the own orders again.
void TLadderDepthModel::ResetRanges() {
    BestBid = LowBid = HighAsk = BestAsk = -1;
    OrderLowBid = OrderHighAsk = OrderBestAsk = -1;
    BidEdge = AskEdge = -1;
    OwnOrdersDirty = true;
}

// Clearing LevelsBuilt lets the next price depth image seed a new ladder around its own reference
// price.
void TLadderDepthModel::Reset() {
    ResetRanges();
    m_levels.clear();
    m_ownOrders.clear();
    LevelsBuilt = PriceDepthSeen = OrderDepthSeen = false;
    RefreshPending = true;
}

// Returning early leaves LevelsBuilt false, so the next price depth image tries again. With
// reference 10, a tick of 0.5 and a counter of 3, it places 8.5, 9 and 9.5 as kind 1, then 10,
// 10.5 and 11 as kind 4.
void TLadderDepthModel::InitSampleOneListData(double reference) {
    if (!Spread || reference <= 0)
        return;
    const int n = std::max(0, InitDepthCounter);
    // n ticks below the reference up to one tick below it, then n from it upwards. The table
    // stops at its lowest price, so the run below may hold a price more than once.
    for (int k = n; k >= 1; --k) {
        const double p = Spread->GetNextPrice(-k, reference);
        // myCompareFloat is positive when its second argument is the greater one, so this admits
        // only prices below the reference. Levels that already hold a quantity keep their kind.
        if (p >= 0 && myCompareFloat(p, reference) > 0)
            if (TPriceObject* level = levelAt(p, true); level && level->Qty <= 0)
                level->Kind = 1;
    }
    double price;
    price = reference;
    for (int i = 0; i < n; ++i) {
        if (TPriceObject* level = levelAt(price, true); level && level->Qty <= 0)
            level->Kind = 4;
        const double next = Spread->GetNextPrice(1, price);
        // A next price that is not higher means the spread table has ended; going on would only
        // visit the same level again.
        if (myCompareFloat(price, next) <= 0)
            break;
        price = next;
    }
    LevelsBuilt = true;
}

// ---- price depth ------------------------------------------------------------------------

void TLadderDepthModel::OnPriceDepthData(const TAttrObject& item) {
    PriceDepthSeen = true;
    // The ladder is seeded once, from the first field in this order that is above zero. Fields 1
    // and 2 are the ones read as best bid and best ask below.
    if (!LevelsBuilt && Spread) {
        double reference = item.getDoubleValue(3);
        if (reference <= 0)
            reference = item.getDoubleValue(1);
        if (reference <= 0)
            reference = item.getDoubleValue(2);
        if (reference <= 0)
            reference = item.getDoubleValue(1110);
        InitSampleOneListData(reference);
    }
    High = numberOr(item.getValue(37), 0);
    Low = numberOr(item.getValue(32), 0);
    PrevClose = numberOr(item.getValue(31), 0);

    struct Quote {
        double price = 0, qty = 0;
    };
    const double b1 = numberOr(item.getValue(1), 0);
    const double a1 = numberOr(item.getValue(2), 0);
    // Levels 1 to 5 of a side; a deeper level without a price but with a quantity (or a
    // quantity field at all) stands the ticks of its depth from the best price.
    auto side = [&](int priceBase, int qtyBase, int bestQtyId, double best, int direction) {
        std::vector<Quote> quotes;
        quotes.push_back({best, depthQty(item.getValue(bestQtyId))});
        for (int level = 2; level <= 5; ++level) {
            // For bids, level 2 reads price field 81 and quantity field 51, and level 5 reads 84
            // and 54. With a best bid of 10 and a tick of 0.5, a level 3 that has a quantity but
            // no price is placed two ticks down, at 9.
            const int priceId = priceBase + level - 2, qtyId = qtyBase + level - 2;
            const QString qtyText = item.getValue(qtyId);
            Quote q{0, depthQty(qtyText)};
            if (!readNumber(item.getValue(priceId), q.price)) {
                // A refused text may have left a number in q.price, and later steps take any price
                // above zero as real.
                q.price = 0;
                if (Spread && best > 0 && (q.qty >= 1 || !qtyText.isNull()))
                    q.price = Spread->GetNextPrice(direction * (level - 1), best);
            }
            quotes.push_back(q);
        }
        return quotes;
    };
    const std::vector<Quote> bids = side(81, 51, 16, b1, -1);
    const std::vector<Quote> asks = side(91, 61, 19, a1, 1);

    // 999999 stands for no ask, high enough for a real ask price to replace it. Later code tests
    // for the same number.
    double low = 0, high = 0, bestBid = b1 > 0 ? b1 : 0, bestAsk = a1 > 0 ? a1 : 999999;
    for (const Quote& q : bids)
        if (q.price > 0) {
            low = low > 0 ? std::min(low, q.price) : q.price;
            // A deeper level with a quantity may beat the first one: with field 1 at 10 and a
            // filled level at 10.5, the best bid becomes 10.5 and the difference is logged below.
            if (q.qty > 0 && myCompareFloat(bestBid, q.price) > 0)
                bestBid = q.price;
        }
    for (const Quote& q : asks)
        if (q.price > 0) {
            high = std::max(high, q.price);
            if (q.qty > 0 && myCompareFloat(q.price, bestAsk) > 0)
                bestAsk = q.price;
        }
    // Marks and quantities belong to one image. Without this, a price that has left the depth
    // would keep its old quantity.
    for (auto& level : m_levels) {
        level->InDepth = false;
        level->Crossed = false;
        level->DepthBidQty = level->DepthAskQty = 0;
    }
    if (low <= 0 && high <= 0) {
        // No depth at all: the quoted levels empty, the ranges stay.
        for (auto& level : m_levels)
            if (level->Kind == 0 || level->Kind == 3)
                level->Qty = 0;
        reconcile();
        return;
    }
    LowBid = low;
    HighAsk = high;
    BestBid = bestBid;
    BestAsk = bestAsk;
    // Bids must be stored before asks, because the crossed test reads DepthBidQty of this image.
    // Quantities are assigned, not added, so for a price given twice on one side the last one
    // counts.
    for (const Quote& q : bids)
        if (TPriceObject* level = q.price > 0 ? levelAt(q.price, true) : nullptr) {
            level->DepthBidQty = q.qty;
            level->InDepth = true;
        }
    for (const Quote& q : asks)
        if (TPriceObject* level = q.price > 0 ? levelAt(q.price, true) : nullptr) {
            // Quoted as a bid in this same image: the price is crossed.
            level->Crossed = level->InDepth && level->DepthBidQty > 0;
            level->DepthAskQty = q.qty;
            level->InDepth = true;
        }
    if (BestBid <= 0)
        LowBid = BestBid = BestAsk;
    if (HighAsk <= 0)
        HighAsk = BestAsk = BestBid;
    // Logs an image that is crossed, lacks a first price on either side, or has a best price other
    // than its first level. The values are already stored and are used all the same.
    if (BestBid > BestAsk || myCompareFloat(BestBid, b1) != 0 ||
        myCompareFloat(BestAsk, a1) != 0 || b1 <= 0 || a1 <= 0) {
        QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                       QStringLiteral(" AIO PriceDepth unexpectant data:  ") + Symbol +
                       QStringLiteral(" Bid: Price/Qty: ");
        // These are the ids that the two calls of side read, listed level by level; a change there
        // has to be made here too.
        const int bidPrice[] = {1, 81, 82, 83, 84}, bidQty[] = {16, 51, 52, 53, 54};
        const int askPrice[] = {2, 91, 92, 93, 94}, askQty[] = {19, 61, 62, 63, 64};
        for (int i = 0; i < 5; ++i)
            line += item.getValue(bidPrice[i]).trimmed() + QLatin1Char('/') +
                    item.getValue(bidQty[i]).trimmed() + QLatin1Char(' ');
        line += QStringLiteral(" Ask : ");
        for (int i = 0; i < 5; ++i)
            line += item.getValue(askPrice[i]).trimmed() + QLatin1Char('/') +
                    item.getValue(askQty[i]).trimmed() + QLatin1Char(' ');
        if (OnLog)
            OnLog(line);
    }
    reconcile();
}

// ---- order depth ------------------------------------------------------------------------

bool TLadderDepthModel::OnOrderDepthData(const TAttrObject& item) {
    // Returns false when an entry could not be read properly; the entries that were delivered are
    // still used.
    OrderDepthSeen = true;
    // Until a price depth image arrives the best prices are borrowed from the order depth, so the
    // ones from the previous order image are dropped and derived again.
    if (!PriceDepthSeen)
        BestBid = LowBid = HighAsk = BestAsk = -1;
    for (auto& level : m_levels)
        level->OrderBidQty = level->OrderAskQty = 0;
    // Several entries at one price add up on its level. The lowest and highest cover every price
    // delivered, while the best needs a quantity above zero.
    auto read = [&](int id, bool bid, double& lowest, double& highest, double& best) {
        return ReadOrderDepthEntries(item.getValue(id), [&](double price, qint64 qty) {
            lowest = lowest > 0 ? std::min(lowest, price) : price;
            highest = std::max(highest, price);
            if (qty > 0 && (bid ? price > best : price < best))
                best = price;
            if (TPriceObject* level = levelAt(price, true))
                (bid ? level->OrderBidQty : level->OrderAskQty) += double(qty);
        });
    };
    double bidLow = 0, bidHigh = 0, bestBid = 0;
    double askLow = 0, askHigh = 0, bestAsk = 999999;
    bool clean = read(416, true, bidLow, bidHigh, bestBid);
    // read stands before clean so that the ask side is read even when the bid side was bad; the
    // other way round, && would skip it.
    clean = read(417, false, askLow, askHigh, bestAsk) && clean;
    if (!clean && OnLog)
        OnLog(QStringLiteral("AIO OrderDepth bad quantity: ") + Symbol);
    // Without any order prices the quantities are already zero, and the earlier order ranges stay
    // in force.
    if (bidLow <= 0 && askHigh <= 0) {
        reconcile();
        return clean;
    }
    // A side without entries borrows its end from the price depth, or from the other side's best
    // price.
    OrderLowBid = bidLow > 0 ? bidLow : (LowBid > 0 ? LowBid : BestAsk);
    OrderHighAsk = askHigh > 0 ? askHigh : (HighAsk > 0 ? HighAsk : BestBid);
    OrderBestAsk = bestAsk < 999999 ? bestAsk : bestBid;
    OrderBestBid = bestBid > 0 ? bestBid : (bestAsk < 999999 ? bestAsk : 0);
    // Applies when no price depth has set the range. Order bids at 9.5 and 10 with asks at 10.5
    // and 11 make 10 both LowBid and BestBid, and 10.5 both BestAsk and HighAsk; reconcile reaches
    // 9.5 and 11 through the order range.
    if (LowBid <= 0)
        LowBid = BestBid = OrderBestBid;
    if (BestAsk <= 0)
        BestAsk = HighAsk = OrderBestAsk;
    reconcile();
    return clean;
}

// ---- kinds by zone ----------------------------------------------------------------------

void TLadderDepthModel::reconcile() {
    // Set before the early return, so the grid is redrawn even when there is no best price to sort
    // the levels by.
    RefreshPending = true;
    if (!(BestBid > 0 || HighAsk > 0))
        return;
    const int n = Count();
    const bool priced = PriceDepthSeen;
    // The live ends: the price depth's, or the order depth's where it reaches further.
    double bottom = LowBid, top = HighAsk;
    if (OrderDepthSeen && OrderLowBid > 0 && (bottom <= 0 || OrderLowBid < bottom))
        bottom = OrderLowBid;
    if (OrderDepthSeen && OrderHighAsk > 0 && OrderHighAsk > top)
        top = OrderHighAsk;
    // Reads the Kind and Qty left by the previous pass, so it tells what a level held before this
    // image. Kinds 5 and 6 are stale bid and ask levels and count as held even when empty.
    auto heldQty = [](const TPriceObject& l, bool bid) {
        const bool live = bid ? (l.Kind == 0 || l.Kind == 1) : (l.Kind == 3 || l.Kind == 4);
        return (live && l.Qty > 0) || l.Kind == (bid ? 5 : 6);
    };
    // The stale edges: the furthest level outside the live ends that held a quantity.
    int edgeB = -1, edgeA = -1;
    // The walk starts at the lowest price and stops at the live end, so its first hit is the
    // furthest one. Both edge searches must finish before the loop below overwrites the kinds.
    for (int i = 0; i < n && myCompareFloat(m_levels[size_t(i)]->Price, bottom) > 0; ++i)
        if (heldQty(*m_levels[size_t(i)], true)) {
            edgeB = i;
            break;
        }
    for (int i = n - 1; i >= 0 && myCompareFloat(m_levels[size_t(i)]->Price, top) < 0; --i)
        if (heldQty(*m_levels[size_t(i)], false)) {
            edgeA = i;
            break;
        }
    for (int i = 0; i < n; ++i) {
        TPriceObject& l = *m_levels[size_t(i)];
        const double p = l.Price;
        const bool belowTop = myCompareFloat(p, top) >= 0;
        // The zones are tested in order, so a price in both ranges becomes a bid. With bids from 9
        // to 10, asks from 11 to 12 and ticks of 0.5, 9 to 10 get kind 0, 10.5 gets kind 2 and 11
        // to 12 get kind 3. Before any price depth the live kinds are 1 and 4, with the order
        // depth quantities.
        if (LowBid > 0 && myCompareFloat(p, LowBid) <= 0 && myCompareFloat(p, BestBid) >= 0) {
            l.Kind = priced ? 0 : 1;
            l.Qty = priced ? l.DepthBidQty : l.OrderBidQty;
        } else if (myCompareFloat(p, BestBid) < 0 && myCompareFloat(p, BestAsk) > 0) {
            l.Kind = 2;
            l.Qty = 0;
        } else if (BestAsk > 0 && myCompareFloat(p, BestAsk) <= 0 &&
                   myCompareFloat(p, HighAsk) >= 0) {
            l.Kind = priced ? 3 : 4;
            l.Qty = priced ? l.DepthAskQty : l.OrderAskQty;
        } else if (myCompareFloat(p, BestBid) > 0) {
            // Below the price depth.
            if (l.OrderBidQty > 0 || myCompareFloat(p, bottom) <= 0) {
                l.Kind = 1;
                l.Qty = l.OrderBidQty > 0 ? l.OrderBidQty : 0;
            } else if (edgeB >= 0 && i >= edgeB) {
                // Qty has to be settled before Kind: once the level is kind 5, heldQty is true for
                // it and a leftover ask quantity would pass as a stale bid. If bids reached 8 and
                // now end at 9, then 8 and 8.5 become kind 5, and levels below 8 become empty kind
                // 1.
                l.Qty = heldQty(l, true) ? l.Qty : 0;
                l.Kind = 5;
            } else {
                l.Kind = 1;
                l.Qty = 0;
            }
        } else if (belowTop || l.OrderAskQty > 0) {
            l.Kind = 4;
            l.Qty = l.OrderAskQty > 0 ? l.OrderAskQty : 0;
        } else if (edgeA >= 0 && i <= edgeA) {
            // The same order matters as on the bid side, here for the levels above the live end up
            // to the furthest one that held an ask.
            l.Qty = heldQty(l, false) ? l.Qty : 0;
            l.Kind = 6;
        } else {
            l.Kind = 4;
            l.Qty = 0;
        }
    }
    // The outermost price still shown as held, or the live end where nothing stale lies beyond it.
    BidEdge = edgeB >= 0 ? m_levels[size_t(edgeB)]->Price : bottom;
    AskEdge = edgeA >= 0 ? m_levels[size_t(edgeA)]->Price : top;
    // Gathering calls back for every order, so it runs only when the set may have changed.
    if (OwnOrdersDirty)
        SetObjectPendQueueQtyForOneList();
}

// ---- extending and ticks ----------------------------------------------------------------

void TLadderDepthModel::HandleAddNewSpread(int direction, double edgePrice) {
    // Directions 1 and 2 add a tick above the edge price, 0 and 3 one below it. Nothing happens
    // when the spread table has no further price or the level already exists.
    if (!Spread)
        return;
    bool added = false;
    if (direction == 1 || direction == 2) {
        const double price = Spread->GetNextPrice(1, edgePrice);
        if (myCompareFloat(edgePrice, price) > 0 && !levelAt(price, false)) {
            levelAt(price, true)->Kind = 4;
            added = true;
        }
    } else if (direction == 0 || direction == 3) {
        const double price = Spread->GetNextPrice(-1, edgePrice);
        if (price > 0 && myCompareFloat(price, edgePrice) > 0 && !levelAt(price, false)) {
            levelAt(price, true)->Kind = 1;
            added = true;
        }
    }
    if (!added)
        return;
    // An own order at the new price was skipped while its level was missing, so the orders must be
    // gathered again to show it.
    OwnOrdersDirty = true;
    reconcile();
}

// The flag changes which rows UIRefreshForOneList hands over, not the levels; reconcile also marks
// the grid for redrawing.
void TLadderDepthModel::OnShowAllTicksChange(bool value) {
    ShowAllTicks = value;
    reconcile();
}

// ---- own orders -------------------------------------------------------------------------

void TLadderDepthModel::addOwn(const TzubOrder& order) {
    // Orders in any status other than 1 or 2 add nothing, so they may stay in m_ownOrders without
    // being counted.
    if (order.status != 1 && order.status != 2)
        return;
    // An own order does not create a level; at a price outside the ladder it is left out.
    TPriceObject* level = levelAt(order.price, false);
    if (!level)
        return;
    const double queued = order.CalculateQueuQty();
    // Of 100 ordered with 30 filled and 50 queued, 20 are unqueued. With 80 queued the sum would
    // be -10 and is held at 0.
    const double unqueued = std::max(0.0, order.qty - order.fillQty - queued);
    if (order.side == 0) {
        level->OwnBuyQueued += queued;
        level->OwnBuyUnqueued += unqueued;
    } else {
        level->OwnSellQueued += queued;
        level->OwnSellUnqueued += unqueued;
    }
}

// Totals are rebuilt from zero rather than adjusted, so an order whose price, quantity or status
// changed leaves nothing behind on its old level.
void TLadderDepthModel::recountOwn() {
    for (auto& level : m_levels)
        level->OwnBuyQueued = level->OwnSellQueued = level->OwnBuyUnqueued =
            level->OwnSellUnqueued = 0;
    for (TzubOrder* order : std::as_const(m_ownOrders))
        addOwn(*order);
}

void TLadderDepthModel::SetObjectPendQueueQtyForOneList() {
    // The map holds plain pointers to orders that live elsewhere, keyed by order number, so a
    // repeated number replaces the earlier entry.
    m_ownOrders.clear();
    OwnOrdersDirty = false;
    if (ForEachOrder && IsOwnOrder)
        ForEachOrder([this](TzubOrder* order) {
            if (order && IsOwnOrder(*order))
                m_ownOrders.insert(order->zubOrderNo, order);
        });
    recountOwn();
}

void TLadderDepthModel::UpdateObjectPendQueueQtyForOneList(TzubOrder* order) {
    if (!order || !IsOwnOrder || !IsOwnOrder(*order))
        return;
    // Inserting under the same number replaces the old pointer, which makes this fit for new and
    // changed orders alike.
    m_ownOrders.insert(order->zubOrderNo, order);
    recountOwn();
    RefreshPending = true;
}

// Must run before the order objects go away, because recountOwn reads through the stored pointers.
// The totals on the levels stay until the next gathering.
void TLadderDepthModel::DropOwnOrders() {
    m_ownOrders.clear();
    OwnOrdersDirty = true;
}

// ---- to the grid ------------------------------------------------------------------------

void TLadderDepthModel::UIRefreshForOneList(TFrRapidTrade& grid) {
    grid.Clear();
    // All three sides go through this one call, so price, quantity and own totals reach the grid
    // in the same order.
    auto put = [&](void (TFrRapidTrade::*store)(int, quint8, double, double, double, double,
                                                  double, double),
                   int index, const TPriceObject& l, quint8 kind, double qty) {
        (grid.*store)(index, kind, l.Price, qty, l.OwnBuyQueued, l.OwnSellQueued,
                      l.OwnBuyUnqueued, l.OwnSellUnqueued);
    };
    const int b = BestBid > 0 ? IndexOf(BestBid) : -1;
    // 999999 means no ask, so the search is skipped and the ask side stays empty.
    const int a = BestAsk > 0 && BestAsk < 999999 ? IndexOf(BestAsk) : -1;
    int index = 0;
    // Runs from the best bid downwards. The row number grows only for rows handed over, so with 10
    // filled, 9.5 empty and 9 filled, hiding empty ticks puts 10 in row 0 and 9 in row 1.
    for (int i = b; i >= 0; --i) {
        const TPriceObject& l = *m_levels[size_t(i)];
        if (ShowAllTicks || l.Qty > 0)
            put(&TFrRapidTrade::SetBidPrice, index++, l, l.Kind, l.Qty);
    }
    index = 0;
    for (int i = std::max(a, 0); a >= 0 && i < Count(); ++i) {
        const TPriceObject& l = *m_levels[size_t(i)];
        // A crossed best price shows as a bid on the bid side and as an ask here.
        if (i == a && l.Crossed && l.InDepth)
            put(&TFrRapidTrade::SetAskPrice, index++, l, 3, l.DepthAskQty);
        else if (ShowAllTicks || l.Qty > 0)
            put(&TFrRapidTrade::SetAskPrice, index++, l, l.Kind, l.Qty);
    }
    // The ticks strictly between the two best prices: with the best bid at index 4 and the best
    // ask at 7, levels 5 and 6 become rows 0 and 1. A crossed market has none.
    if (ShowAllTicks && b >= 0 && a > b) {
        index = 0;
        for (int i = b + 1; i < a; ++i)
            put(&TFrRapidTrade::SetMiddlePrice, index++, *m_levels[size_t(i)], 2, 0);
    }
    grid.High = High;
    grid.Low = Low;
    grid.PrevClose = PrevClose;
    grid.Refresh();
    // Cleared last, when the grid holds everything the model had to show.
    RefreshPending = false;
}
