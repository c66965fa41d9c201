#pragma once

#include "zubContainers.h"

#include <QString>

#include <deque>
#include <utility>

// One side (bid or ask) of a futures order book as received order by order, summed by price
// and, within a price, by order-size bucket. It is a plain aggregate: the frames build a new
// one from every update of the book, so nothing here is ever removed or moved.
//
// Containers keep their entries in the order their keys first arrived, which is the order of
// the records in the market-data list; prices and buckets are compared as texts.

// One order.
class TSpreadInfo {
public:
    TSpreadInfo(const QString& orderID, const QString& qty, const QString& price, int orderType);

    const QString& OrderID() const { return m_orderID; }
    const QString& Qty() const { return m_qty; }
    const QString& Price() const { return m_price; }
    // 0 a plain order; any other value an order of a combination (spread) order.
    int OrderType() const { return m_orderType; }

private:
    QString m_orderID, m_qty, m_price;
    int m_orderType;
};

// An insertion-ordered, string-keyed table that owns what it holds. Entries live in one
// deque, which keeps their addresses as it grows and allocates in blocks: a busy book is
// built anew on every update.
template <class T>
class TOwnedHashList {
public:
    T* find(const QString& key) const { return static_cast<T*>(m_index.GetItem(key)); }
    template <class... Args>
    T* add(const QString& key, Args&&... args) {
        T* raw = &m_items.emplace_back(std::forward<Args>(args)...);
        m_index.AddItem(key, raw);
        return raw;
    }
    int Count() const { return int(m_items.size()); }
    T* GetByIndex(int index) const { return const_cast<T*>(&m_items.at(size_t(index))); }

private:
    TElHashList m_index;
    std::deque<T> m_items;
};

// One size bucket within a price: every distinct order id counted once.
class TQtyEntry {
public:
    explicit TQtyEntry(const QString& level) : m_level(level) {}

    // A repeated order id adds nothing. Throws rt::EConvertError for a quantity that is not a
    // decimal integer.
    void addSpreadInfo(const QString& orderID, const QString& qty, const QString& price,
                       int orderType);
    // The same with the quantity already converted.
    void addCounted(const QString& orderID, const QString& qty, const QString& price, int orderType,
                    int q);

    const TOwnedHashList<TSpreadInfo>& SpreadInfoHashList() const { return m_orders; }
    int OrderSum() const { return m_orderSum; }
    int ComboSum() const { return m_comboSum; }
    int QtySum() const { return m_qtySum; }
    const QString& Level() const { return m_level; }

private:
    TOwnedHashList<TSpreadInfo> m_orders;
    int m_orderSum = 0, m_comboSum = 0, m_qtySum = 0;
    QString m_level;
};

// One price level: every record counted, repeated order ids included.
class TPriceEntry {
public:
    explicit TPriceEntry(const QString& price) : m_price(price) {}

    void addQtyLevel(const QString& orderID, const QString& qty, const QString& price,
                     const QString& level, int orderType);
    void addCounted(const QString& orderID, const QString& qty, const QString& price,
                    const QString& level, int orderType, int q);

    const TOwnedHashList<TQtyEntry>& QtyLevelHashList() const { return m_levels; }
    int OrderSum() const { return m_orderSum; }
    int ComboSum() const { return m_comboSum; }
    int QtySum() const { return m_qtySum; }
    const QString& Price() const { return m_price; }

private:
    TOwnedHashList<TQtyEntry> m_levels;
    int m_orderSum = 0, m_comboSum = 0, m_qtySum = 0;
    QString m_price;
};

class TOrderDepthInfo {
public:
    // Adds one order record. A quantity that is not a decimal integer throws
    // rt::EConvertError; the model is then not to be used further.
    void addPriceEnty(const QString& orderID, const QString& qty, const QString& price,
                      const QString& level, int orderType);

    const TOwnedHashList<TPriceEntry>& PriceEntry() const { return m_prices; }

private:
    TOwnedHashList<TPriceEntry> m_prices;
};
