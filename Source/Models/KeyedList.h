#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

// One count for every keyed list, so no two changes anywhere give the same stamp.
inline std::atomic<quint64>& KeyedListStamps() {
    static std::atomic<quint64> stamps{0};
    return stamps;
}

// A string-keyed list that keeps its items in insertion order, as the account lists are
// walked in the order their rows arrived. `Holder` is std::unique_ptr<T> for a list that
// owns its items and T* for one that only refers to them. A present key keeps its first
// item. Case-insensitive lists compare keys upper-cased and keep each key as given.
// Stamp() changes with every item added, taken or cleared away (never to a value another list
// had), so a reader that kept indices or pointers into the list knows whether they still hold.
template <class T, class Holder = std::unique_ptr<T>>
class TKeyedList {
public:
    explicit TKeyedList(bool ignoreCase = false) : m_ignoreCase(ignoreCase) {}
    TKeyedList(const TKeyedList&) = delete;
    TKeyedList& operator=(const TKeyedList&) = delete;

    int Count() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    T* At(int index) const {
        return index >= 0 && index < Count() ? get(m_entries[size_t(index)].item) : nullptr;
    }
    const QString& KeyAt(int index) const { return m_entries[size_t(index)].key; }
    int IndexOf(const QString& key) const { return m_index.value(norm(key), -1); }
    T* Get(const QString& key) const { return At(IndexOf(key)); }
    bool Contains(const QString& key) const { return m_index.contains(norm(key)); }
    quint64 Stamp() const { return m_stamp; }

    // Adds the item under the key and returns it; a present key keeps its item and the new
    // one is dropped (freed when owned), so the caller gets the one the list holds.
    T* Add(const QString& key, Holder item) {
        const int at = IndexOf(key);
        if (at >= 0)
            return At(at);
        T* raw = get(item);
        m_index.insert(norm(key), Count());
        m_entries.push_back(Entry{key, std::move(item)});
        restamp();
        return raw;
    }
    // Removes the key; the item comes back to the caller (null when absent).
    Holder Take(const QString& key) {
        const int at = IndexOf(key);
        if (at < 0)
            return Holder{};
        Holder item = std::move(m_entries[size_t(at)].item);
        m_entries.erase(m_entries.begin() + at);
        m_index.remove(norm(key));
        for (auto it = m_index.begin(); it != m_index.end(); ++it)
            if (it.value() > at)
                --it.value();
        restamp();
        return item;
    }
    void Remove(const QString& key) { Take(key); }
    // Puts the item at the index (the end when past it); a present key keeps its item.
    T* Insert(int index, const QString& key, Holder item) {
        if (Contains(key))
            return Get(key);
        index = std::clamp(index, 0, Count());
        T* raw = get(item);
        m_entries.insert(m_entries.begin() + index, Entry{key, std::move(item)});
        for (auto it = m_index.begin(); it != m_index.end(); ++it)
            if (it.value() >= index)
                ++it.value();
        m_index.insert(norm(key), index);
        restamp();
        return raw;
    }
    // Keys compared upper-cased from now on (or exactly again); the items stay where they
    // are, and of two keys that now match the earlier one is found.
    void SetIgnoreCase(bool on) {
        m_ignoreCase = on;
        m_index.clear();
        for (int i = Count() - 1; i >= 0; --i)
            m_index.insert(norm(m_entries[size_t(i)].key), i);
    }
    void Clear() {
        m_index.clear();
        m_entries.clear();
        restamp();
    }

private:
    struct Entry {
        QString key;
        Holder item;
    };
    static T* get(const std::unique_ptr<T>& p) { return p.get(); }
    static T* get(T* p) { return p; }
    QString norm(const QString& key) const { return m_ignoreCase ? key.toUpper() : key; }
    void restamp() { m_stamp = KeyedListStamps().fetch_add(1, std::memory_order_relaxed) + 1; }

    std::vector<Entry> m_entries;
    QHash<QString, int> m_index;
    bool m_ignoreCase;
    quint64 m_stamp = 0;
};

template <class T>
using TRefList = TKeyedList<T, T*>;
