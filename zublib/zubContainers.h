#pragma once

#include "rtException.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The keyed containers every package keeps its collections in. Both hold untyped
// references the caller owns; TQuickHash can be told to dispose of them.

// Raised by the containers for a missing key or an impossible copy.
class EContainerError : public rt::Exception {
public:
    using rt::Exception::Exception;
};

// Raised for a position outside the order list.
class EListError : public rt::Exception {
public:
    using rt::Exception::Exception;
};

// String-keyed table that also keeps its items in insertion order, so callers look items
// up by key and walk them by position.
class TElHashList {
public:
    TElHashList() = default;
    TElHashList(const TElHashList&) = delete;
    TElHashList& operator=(const TElHashList&) = delete;

    // A present key keeps its first item; nothing is stored twice.
    void AddItem(const QString& key, void* item);
    // AddItem that tells what it found: the item the key already held (nothing stored), or
    // nullptr once the item is stored. One probe where a GetItem and an AddItem made two.
    void* AddItemOrGet(const QString& key, void* item);
    void InsertItem(int index, const QString& key, void* item);
    void* GetItem(const QString& key) const;
    int GetIndex(const QString& key) const;
    void* GetByIndex(int index) const;
    // Removes the key and the first order position that holds the same item.
    void DeleteItem(const QString& key);
    void Clear();
    int Count() const { return m_spill ? int(m_spill->entries.size()) : m_inlineCount; }
    bool QuickHash() const { return m_quickHash; }

    // Operations of the table underneath.
    void htlSetIgnoreCase(bool on);
    // Removes the key from the table only: the order keeps the item.
    void Delete(const QString& key);

private:
    // The key as stored and looked up: the key itself when case counts, so a lookup makes no
    // copy (and touches no reference count), else its upper case, made in `upper`.
    const QString& normalized(const QString& key, QString& upper) const {
        return m_ignoreCase ? (upper = key.toUpper()) : key;
    }

    struct Entry {
        QString normalizedKey;
        void* item = nullptr;
    };
    // Most tables are small (a record's children: one sub-order, a few trades), and every
    // record that has children makes one, so the first InlineMax entries live in the table
    // itself: a record's table is one block of memory, written once. Past them, or for
    // anything a short list of entries cannot answer alone (its own order, an index, keys
    // whose case does not count), the table moves into a block of its own (Spill) and stays
    // there. Up to SmallMax keys that block's entries are searched in order; past that an
    // index over them finds a key: open addressing with linear probing, each slot holding the
    // key's hash beside its entry, so a probe reads no key text unless the hashes agree and
    // growing never reads one. A large table (the day's orders or trades) is mostly cold, and
    // reading the text of every key it probes or rehashes cost more than the rest of filing a
    // record.
    static constexpr int InlineMax = 2;
    static constexpr int SmallMax = 8;
    struct Slot {
        quint32 hash = 0;
        qint32 entry = -1;  // -1: empty
    };
    struct Spill {
        std::vector<Entry> entries;
        // While case does not count, the keys as given, one an entry, so switching it off
        // again finds every key in its own case; where case counts the entry's key is the key
        // as given, and a record filed in a large table costs one text and no copy of it.
        std::vector<QString> keys;
        std::vector<Slot> table;
        QList<void*> order;  // the order, while m_ownOrder
    };
    // Moves the inline entries into the table's own block, made on first use.
    Spill& spill();
    qsizetype findInline(const QString& key) const;
    void removeInline(qsizetype e);

    static quint32 hashOf(const QString& normalizedKey);
    bool indexed() const { return m_spill && !m_spill->table.empty(); }
    // The slot holding the key, or the empty slot where it would go.
    qsizetype slotOf(const QString& normalizedKey, quint32 hash) const;
    // The position of the key's entry in the spilled entries, or -1.
    qsizetype findEntry(const QString& normalizedKey) const;
    // Add an entry for a key known to be absent; placeEntry into the empty slot that
    // slotOf gave for it.
    void appendEntry(const QString& normalizedKey, const QString& key, void* item);
    void placeEntry(qsizetype slot, quint32 hash, const QString& normalizedKey, const QString& key,
                    void* item);
    void buildIndex(qsizetype slotCount);
    // A table keeps its order in its entries (a short one removes in place, an indexed one
    // adds at the end) and makes no list of its own; the list is made when the two part: a
    // key other than the last removed from an indexed table (its last entry fills the gap),
    // a place in the middle, a key removed from the table alone, an item stored under two
    // keys, or a change of case-insensitivity. A day's large table (orders, trades) mostly
    // only grows, and a list beside its entries was one more block to write and grow.
    void keepOwnOrder();
    qsizetype orderSize() const {
        if (!m_spill)
            return m_inlineCount;
        return m_ownOrder ? m_spill->order.size() : qsizetype(m_spill->entries.size());
    }
    bool removeEntry(const QString& normalizedKey);
    // InsertItem at the index (or the end), the item the key held already in `held`.
    void insertAt(int index, bool atEnd, const QString& key, void* item, void** held);
    void removeSlot(qsizetype slot);

    Entry m_inline[InlineMax];
    std::unique_ptr<Spill> m_spill;
    quint8 m_inlineCount = 0;
    bool m_ownOrder = false;
    bool m_ignoreCase = false;
    bool m_quickHash = false;
};

using THashFunction = quint32 (*)(const QString& key);

quint32 HashBKDR(const QString& key);
quint32 HashPJW(const QString& key);
quint32 HashELF(const QString& key);

// The callbacks every container carries; TQuickHash uses dispose and dup.
class TAbstractContainer {
public:
    using TDisposeDataProc = std::function<void(void*)>;
    using TDupDataFunc = std::function<void*(void*)>;
    using TCompareFunc = std::function<int(void*, void*)>;

    virtual ~TAbstractContainer() = default;

    TDisposeDataProc DisposeData;
    TDupDataFunc DupData;
    TCompareFunc Compare;
};

// Open-addressing hash table with linear probing, keyed by text or by integer (one kind
// per table). Its load stays between a sixth and two thirds; sizes are primes.
class TQuickHash : public TAbstractContainer {
public:
    explicit TQuickHash(bool dataOwner = false);
    // Copies the string-keyed entries of another TQuickHash; data is duplicated with
    // DupData when the new table owns its data.
    TQuickHash(const TAbstractContainer& source, bool dataOwner, TCompareFunc compare = {});
    ~TQuickHash() override;
    TQuickHash(const TQuickHash&) = delete;
    TQuickHash& operator=(const TQuickHash&) = delete;

    bool AddItem(const QString& key, void* data);
    bool AddItem(int key, void* data);
    void* Examine(const QString& key) const;
    void* Examine(int key) const;
    bool Search(const QString& key, void*& data) const;
    bool Search(int key, void*& data) const;
    bool UpdateItem(const QString& key, void* data);
    bool UpdateItem(int key, void* data);
    bool DeleteItem(const QString& key);
    bool DeleteItem(int key);
    void Clear();
    void Empty() { Clear(); }
    bool NextItem(void*& data, int& cursor) const;

    void htlSetHashFunction(THashFunction function);
    void htlSetIgnoreCase(bool on);
    void htlSetTableSize(int size);

    int Count() const { return m_count; }
    int TableSize() const { return int(m_slots.size()); }
    bool IgnoreCase() const { return m_ignoreCase; }
    THashFunction HashFunction() const { return m_hash; }

private:
    enum SlotState : quint8 { SlotEmpty = 0, SlotDeleted = 1, SlotInUse = 2 };
    struct Slot {
        QString skey;
        int ikey = 0;
        void* data = nullptr;
        SlotState state = SlotEmpty;
        bool intKey = false;
    };
    struct Probe {
        int found = -1;
        int free = -1;
    };

    int homeSlot(const QString& key) const;
    int homeSlot(int key) const;
    Probe probe(const QString& key) const;
    Probe probe(int key) const;
    bool insertAt(const Probe& p, const QString& skey, int ikey, bool intKey, void* data);
    void removeAt(int slot);
    void rebuild(int requestedSize);
    void rehash(int size);
    void disposeAll();

    std::vector<Slot> m_slots;
    int m_count = 0;
    THashFunction m_hash = HashBKDR;
    bool m_ignoreCase = false;
    bool m_dataOwner = false;
};

// A TQuickHash behind a lock; callers bracket every use between AcquireAccess and
// ReleaseAccess.
class TThreadsafeQuickHash {
public:
    explicit TThreadsafeQuickHash(bool dataOwner = false) : m_table(dataOwner) {}

    TQuickHash& AcquireAccess() {
        m_lock.lock();
        return m_table;
    }
    void ReleaseAccess() { m_lock.unlock(); }

private:
    TQuickHash m_table;
    std::mutex m_lock;
};

// Size of a rebuilt TQuickHash for a requested slot count: odd, then the next prime.
int zubHashTableSize(int requested);
