/*
 * Builds one side of an order book as a tree of prices, size buckets and orders, with running sums
 * on the prices and buckets, and updates it from successive full books. Records added singly go
 * through addRecord and down both addCounted methods, while applyBook edits individual orders
 * through takeOut and place. Both paths keep m_byId pointing into the tree, so tree and index must
 * change together. Once an id repeats, the index is dropped and the next applyBook goes through
 * rebuild.
 */
#include "OrderDepthInfo.h"

#include "rtSysUtils.h"

TSpreadInfo::TSpreadInfo(const QString& orderID, const QString& qty, const QString& price,
                         int orderType)
    : m_orderID(orderID), m_qty(qty), m_price(price), m_orderType(orderType) {}

TSpreadInfo* TQtyEntry::addCounted(const QString& orderID, const QString& qty, const QString& price,
                                   int orderType, int q) {
    // A repeated id leaves all three bucket sums unchanged.
    if (m_orders.find(orderID))
        return nullptr;
    TSpreadInfo* order = m_orders.add(orderID, orderID, qty, price, orderType);
    m_orderSum += 1;
    m_qtySum += q;
    if (orderType != 0)
        m_comboSum += q;
    return order;
}

TSpreadInfo* TPriceEntry::addCounted(const QString& orderID, const QString& qty,
                                     const QString& price, const QString& level, int orderType,
                                     int q) {
    TQtyEntry* bucket = m_levels.find(level);
    if (!bucket)
        bucket = m_levels.add(level, level);
    // Two records with the same id and quantity 5 in one bucket leave the bucket at 1 order and
    // quantity 5, but the price at 2 orders and quantity 10.
    TSpreadInfo* order = bucket->addCounted(orderID, qty, price, orderType, q);
    // The price level counts every record, a repeated order id included.
    m_orderSum += 1;
    m_qtySum += q;
    if (orderType != 0)
        m_comboSum += q;
    return order;
}

void TOrderDepthInfo::addPriceEnty(const QString& orderID, const QString& qty, const QString& price,
                                   const QString& level, int orderType) {
    addRecord(orderID, qty, price, level, orderType, rt::StrToInt(qty));
}

void TOrderDepthInfo::addRecord(const QString& orderID, const QString& qty, const QString& price,
                                const QString& level, int orderType, int q) {
    TPriceEntry* entry = m_prices.find(price);
    if (!entry)
        entry = m_prices.add(price, price);
    TSpreadInfo* order = entry->addCounted(orderID, qty, entry->Price(), level, orderType, q);
    if (m_repeated)
        return;
    const auto [at, added] = m_byId.try_emplace(orderID);
    if (!added) {
        // From here on an order no longer stands for one record: the next book is built whole.
        m_repeated = true;
        m_byId.clear();
        return;
    }
    // The order is not null here: an id already in the bucket would also be in m_byId and have
    // returned above. The next applyBook raises m_stamp first, so this slot then counts as not yet
    // seen.
    at->second = Slot{entry, entry->m_levels.find(level), order, q, m_stamp};
}

// The slots point into the tables being destroyed, so both go together. m_stamp keeps running.
void TOrderDepthInfo::clear() {
    m_prices.clear();
    m_byId.clear();
    m_repeated = false;
}

void TOrderDepthInfo::rebuild(const std::vector<TDepthOrder>& book) {
    clear();
    for (const TDepthOrder& r : book)
        addRecord(r.orderID.toString(), r.qty.toString(), r.price.toString(), r.level.toString(),
                  r.orderType, r.quantity);
}

// Texts are compared besides the number, so "07" replacing "7" counts as a change although both
// convert to 7.
bool TOrderDepthInfo::same(const Slot& slot, const TDepthOrder& record) {
    return slot.quantity == record.quantity && slot.order->m_orderType == record.orderType &&
           slot.order->m_qty == record.qty && slot.price->m_price == record.price &&
           slot.bucket->m_level == record.level;
}

// Leaves the slot's pointers stale, so the caller must either refill the slot with place or erase
// it.
void TOrderDepthInfo::takeOut(const Slot& slot) {
    const int q = slot.quantity;
    const bool combo = slot.order->m_orderType != 0;
    TQtyEntry* bucket = slot.bucket;
    TPriceEntry* entry = slot.price;
    bucket->m_orderSum -= 1;
    bucket->m_qtySum -= q;
    entry->m_orderSum -= 1;
    entry->m_qtySum -= q;
    if (combo) {
        bucket->m_comboSum -= q;
        entry->m_comboSum -= q;
    }
    // The id names the order in its bucket; the texts go with the order.
    const QString id = slot.order->m_orderID;
    bucket->m_orders.remove(id, slot.order);
    if (bucket->m_orders.Count() == 0)
        entry->m_levels.remove(bucket->m_level, bucket);
    if (entry->m_levels.Count() == 0)
        m_prices.remove(entry->m_price, entry);
}

void TOrderDepthInfo::place(Slot& slot, const QString& orderID, const TDepthOrder& record) {
    TPriceEntry* entry = m_prices.find(record.price);
    if (!entry) {
        const QString price = record.price.toString();
        entry = m_prices.add(price, price);
    }
    TQtyEntry* bucket = entry->m_levels.find(record.level);
    if (!bucket) {
        const QString level = record.level.toString();
        bucket = entry->m_levels.add(level, level);
    }
    const int q = record.quantity;
    // This calls the bucket directly, bypassing the price's addCounted, so the price's sums are
    // raised separately below.
    slot.order =
        bucket->addCounted(orderID, record.qty.toString(), entry->m_price, record.orderType, q);
    entry->m_orderSum += 1;
    entry->m_qtySum += q;
    if (record.orderType != 0)
        entry->m_comboSum += q;
    slot.price = entry;
    slot.bucket = bucket;
    slot.quantity = q;
}

void TOrderDepthInfo::applyBook(const std::vector<TDepthOrder>& book) {
    if (m_repeated) {
        rebuild(book);
        return;
    }
    const quint32 stamp = ++m_stamp;
    quint32 rank = 0;
    for (size_t k = 0; k < book.size(); ++k) {
        const TDepthOrder& r = book[k];
        auto at = m_byId.find(r.orderID);
        if (at == m_byId.end()) {
            const QString id = r.orderID.toString();
            at = m_byId.try_emplace(id).first;
            place(at->second, id, r);
        } else if (at->second.seen == stamp) {
            // The side is half updated at this point; rebuild discards it and starts again from
            // the whole book.
            rebuild(book);
            return;
        } else if (!same(at->second, r)) {
            takeOut(at->second);
            place(at->second, at->first, r);
        }
        Slot& slot = at->second;
        slot.seen = stamp;
        // Ranks record the order of first arrival in this book, which the rebuilt side would
        // have; a side whose prices and buckets arrive as before (the usual case) needs no
        // reordering below.
        slot.order->m_rank = quint32(k);
        // Prices and buckets share one counter, so a first record gives its price 0 and its bucket
        // 1. The gaps do no harm, as ranks are compared only within one list.
        if (slot.price->m_seen != stamp) {
            slot.price->m_seen = stamp;
            slot.price->m_rank = rank++;
        }
        if (slot.bucket->m_seen != stamp) {
            slot.bucket->m_seen = stamp;
            slot.bucket->m_rank = rank++;
        }
    }
    // Orders no longer in the book: filled or cancelled. A price or bucket they leave empty
    // goes with them; any other was seen above and so has its rank.
    for (auto it = m_byId.begin(); it != m_byId.end();) {
        if (it->second.seen != stamp) {
            takeOut(it->second);
            it = m_byId.erase(it);
        } else {
            ++it;
        }
    }
    // place appends, so changing A in a bucket holding A, B leaves B, A; if the book still lists A
    // first, sorting by rank restores A, B. This must follow the sweep, which removes entries with
    // outdated ranks.
    m_prices.arrange();
    for (const auto& entry : m_prices.m_items) {
        entry->m_levels.arrange();
        for (const auto& bucket : entry->m_levels.m_items)
            bucket->m_orders.arrange();
    }
}
