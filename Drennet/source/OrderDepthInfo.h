#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// One side (bid or ask) of a futures order book as received order by order, summed by price
// and, within a price, by order-size bucket.
//
// Containers keep their entries in the order their keys first arrived, which is the order of
// the records in the market-data list; prices and buckets are compared as texts.
//
// The order-depth server sends the whole book on every update while only a few orders in it
// change, so a side is kept from update to update: applyBook matches the new book's orders by
// id with those the side holds and touches only the ones filled, cancelled, moved or added.

// Hash and equality of texts that accept a view, so a record read from a line is looked up
// without a copy.
struct TDepthTextHash {
    using is_transparent = void;
    size_t operator()(QStringView text) const { return qHash(text); }
};
struct TDepthTextEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
};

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
    friend class TOrderDepthInfo;
    template <class T>
    friend class TOwnedHashList;
    QString m_orderID, m_qty, m_price;
    int m_orderType;
    // Place in the last book applied (see TOrderDepthInfo::applyBook).
    quint32 m_rank = 0;
};

// An insertion-ordered, string-keyed table that owns what it holds. Entries keep their
// addresses while they stay in the table.
template <class T>
class TOwnedHashList {
public:
    T* find(QStringView key) const {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : it->second;
    }
    T* find(const QString& key) const { return find(QStringView(key)); }
    template <class... Args>
    T* add(const QString& key, Args&&... args) {
        T* raw = m_items.emplace_back(std::make_unique<T>(std::forward<Args>(args)...)).get();
        m_index.emplace(key, raw);
        return raw;
    }
    int Count() const { return int(m_items.size()); }
    T* GetByIndex(int index) const { return m_items.at(size_t(index)).get(); }

private:
    friend class TOrderDepthInfo;
    void remove(const QString& key, const T* item) {
        m_index.erase(key);
        const auto at =
            std::find_if(m_items.begin(), m_items.end(),
                         [item](const std::unique_ptr<T>& p) { return p.get() == item; });
        if (at != m_items.end())
            m_items.erase(at);
    }
    // Puts the entries in the order of their ranks, as arrival in the last book gave them.
    void arrange() {
        const auto byRank = [](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
            return a->m_rank < b->m_rank;
        };
        if (!std::is_sorted(m_items.begin(), m_items.end(), byRank))
            std::stable_sort(m_items.begin(), m_items.end(), byRank);
    }
    void clear() {
        m_index.clear();
        m_items.clear();
    }

    std::unordered_map<QString, T*, TDepthTextHash, TDepthTextEqual> m_index;
    std::vector<std::unique_ptr<T>> m_items;
};

// One size bucket within a price: every distinct order id counted once.
class TQtyEntry {
public:
    explicit TQtyEntry(const QString& level) : m_level(level) {}

    // The same with the quantity already converted; the order added, or null for a repeated id.
    TSpreadInfo* addCounted(const QString& orderID, const QString& qty, const QString& price,
                            int orderType, int q);

    const TOwnedHashList<TSpreadInfo>& SpreadInfoHashList() const { return m_orders; }
    int OrderSum() const { return m_orderSum; }
    int ComboSum() const { return m_comboSum; }
    int QtySum() const { return m_qtySum; }
    const QString& Level() const { return m_level; }

private:
    friend class TOrderDepthInfo;
    template <class T>
    friend class TOwnedHashList;
    TOwnedHashList<TSpreadInfo> m_orders;
    int m_orderSum = 0, m_comboSum = 0, m_qtySum = 0;
    QString m_level;
    quint32 m_rank = 0, m_seen = 0;
};

// One price level: every record counted, repeated order ids included.
class TPriceEntry {
public:
    explicit TPriceEntry(const QString& price) : m_price(price) {}

    // The order added to its bucket, or null for an id the bucket already holds.
    TSpreadInfo* addCounted(const QString& orderID, const QString& qty, const QString& price,
                            const QString& level, int orderType, int q);

    const TOwnedHashList<TQtyEntry>& QtyLevelHashList() const { return m_levels; }
    int OrderSum() const { return m_orderSum; }
    int ComboSum() const { return m_comboSum; }
    int QtySum() const { return m_qtySum; }
    const QString& Price() const { return m_price; }

private:
    friend class TOrderDepthInfo;
    template <class T>
    friend class TOwnedHashList;
    TOwnedHashList<TQtyEntry> m_levels;
    int m_orderSum = 0, m_comboSum = 0, m_qtySum = 0;
    QString m_price;
    quint32 m_rank = 0, m_seen = 0;
};

// One record of a book as applyBook takes it: views into the book's text, the quantity
// already converted and its bucket chosen.
struct TDepthOrder {
    QStringView orderID, qty, price, level;
    int quantity = 0;
    int orderType = 0;
};

class TOrderDepthInfo {
public:
    // Adds one order record. A quantity that is not a decimal integer throws
    // rt::EConvertError; the model is then not to be used further.
    void addPriceEnty(const QString& orderID, const QString& qty, const QString& price,
                      const QString& level, int orderType);

    // Makes the side what adding the records of `book` in order to an empty side gives. Orders
    // are matched by id with the ones the side holds: an order whose quantity, price, bucket
    // or type differs is taken out and put in again, one no longer in the book is taken out,
    // a new one is added, and the rest stay as they are. A book, or a side, holding an order
    // id twice is built again whole, as a repeated id counts apart in a price and its bucket.
    void applyBook(const std::vector<TDepthOrder>& book);

    const TOwnedHashList<TPriceEntry>& PriceEntry() const { return m_prices; }

private:
    // Where one order of the side stands.
    struct Slot {
        TPriceEntry* price = nullptr;
        TQtyEntry* bucket = nullptr;
        TSpreadInfo* order = nullptr;
        int quantity = 0;
        quint32 seen = 0;
    };
    void addRecord(const QString& orderID, const QString& qty, const QString& price,
                   const QString& level, int orderType, int q);
    void clear();
    void rebuild(const std::vector<TDepthOrder>& book);
    void place(Slot& slot, const QString& orderID, const TDepthOrder& record);
    void takeOut(const Slot& slot);
    static bool same(const Slot& slot, const TDepthOrder& record);

    TOwnedHashList<TPriceEntry> m_prices;
    // Every order of the side by id, while no id came twice.
    std::unordered_map<QString, Slot, TDepthTextHash, TDepthTextEqual> m_byId;
    bool m_repeated = false;
    quint32 m_stamp = 0;
};
