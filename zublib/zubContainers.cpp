#include "zubContainers.h"

#include <algorithm>
#include <array>

namespace {

const QString kKeyNotFound = QStringLiteral("Hash table: Could not find key to delete");

[[noreturn]] void listIndexError(int index) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

constexpr int kInitialSlots = 53;
constexpr int kMinSlots = 11;
constexpr int kPrimeLimit = 4099;
constexpr int kTrialLimit = kPrimeLimit * kPrimeLimit;

const std::vector<int>& smallPrimes() {
    static const std::vector<int> primes = [] {
        std::vector<bool> composite(kPrimeLimit + 1, false);
        std::vector<int> result;
        for (int i = 2; i <= kPrimeLimit; ++i) {
            if (composite[i])
                continue;
            result.push_back(i);
            for (int j = i * i; j <= kPrimeLimit; j += i)
                composite[j] = true;
        }
        return result;
    }();
    return primes;
}

bool isPrimeByTrial(int n) {
    for (int p : smallPrimes()) {
        if (p * p > n)
            return true;
        if (n % p == 0)
            return false;
    }
    return true;
}

}  // namespace

// ---- TElHashList -------------------------------------------------------------------

const TElHashList::Entry* TElHashList::findEntry(const QString& normalizedKey) const {
    if (m_hashed) {
        const auto it = m_table.constFind(normalizedKey);
        return it == m_table.constEnd() ? nullptr : &it.value();
    }
    for (const SmallEntry& e : m_small) {
        if (e.normalizedKey == normalizedKey)
            return &e.entry;
    }
    return nullptr;
}

void TElHashList::insertEntry(const QString& normalizedKey, const Entry& entry) {
    if (!m_hashed && m_small.size() < SmallMax) {
        m_small.append(SmallEntry{normalizedKey, entry});
        return;
    }
    if (!m_hashed) {
        m_table.reserve(m_small.size() + 1);
        for (const SmallEntry& e : std::as_const(m_small))
            m_table.insert(e.normalizedKey, e.entry);
        m_small.clear();
        m_small.squeeze();
        m_hashed = true;
    }
    m_table.insert(normalizedKey, entry);
}

bool TElHashList::removeEntry(const QString& normalizedKey) {
    if (m_hashed)
        return m_table.remove(normalizedKey) > 0;
    for (qsizetype i = 0; i < m_small.size(); ++i) {
        if (m_small.at(i).normalizedKey == normalizedKey) {
            m_small.removeAt(i);
            return true;
        }
    }
    return false;
}

void TElHashList::AddItem(const QString& key, void* item) {
    InsertItem(int(m_order.size()), key, item);
}

void TElHashList::InsertItem(int index, const QString& key, void* item) {
    const QString k = normalized(key);
    if (m_hashed) {
        // One probe both finds a present key and makes room for a new one: a large table
        // (the day's orders or trades) pays for every probe with cache misses.
        const qsizetype before = m_table.size();
        Entry& entry = m_table[k];
        if (m_table.size() == before)
            return;
        if (index < 0 || index > m_order.size()) {
            m_table.remove(k);
            listIndexError(index);
        }
        entry = Entry{key, item};
        m_order.insert(index, item);
        return;
    }
    if (findEntry(k))
        return;
    if (index < 0 || index > m_order.size())
        listIndexError(index);
    m_order.insert(index, item);
    insertEntry(k, Entry{key, item});
}

void* TElHashList::GetItem(const QString& key) const {
    const Entry* e = findEntry(normalized(key));
    return e ? e->item : nullptr;
}

int TElHashList::GetIndex(const QString& key) const {
    const Entry* e = findEntry(normalized(key));
    return e ? int(m_order.indexOf(e->item)) : -1;
}

void* TElHashList::GetByIndex(int index) const {
    if (index < 0 || index >= m_order.size())
        listIndexError(index);
    return m_order.at(index);
}

void TElHashList::DeleteItem(const QString& key) {
    const QString k = normalized(key);
    const Entry* e = findEntry(k);
    if (!e)
        throw EContainerError(kKeyNotFound);
    const qsizetype pos = m_order.indexOf(e->item);
    if (pos >= 0)
        m_order.removeAt(pos);
    removeEntry(k);
}

void TElHashList::Clear() {
    // Keeps the room of both: the lists that are cleared are mostly refilled at once.
    m_order.clear();
    m_small.clear();
    m_table.removeIf([](const auto&) { return true; });
}

void TElHashList::htlSetIgnoreCase(bool on) {
    if (on == m_ignoreCase)
        return;
    m_ignoreCase = on;
    // Rebuilt in order, so of keys that differ only in case the first stored stays.
    QHash<void*, qsizetype> firstPosition;
    for (qsizetype i = m_order.size() - 1; i >= 0; --i)
        firstPosition.insert(m_order[i], i);
    QList<Entry> entries;
    if (m_hashed) {
        entries = m_table.values();
    } else {
        for (const SmallEntry& e : std::as_const(m_small))
            entries << e.entry;
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        return firstPosition.value(a.item, -1) < firstPosition.value(b.item, -1);
    });
    m_small.clear();
    m_table.clear();
    m_hashed = false;
    for (const Entry& e : entries) {
        const QString k = normalized(e.key);
        if (!findEntry(k))
            insertEntry(k, e);
    }
}

void TElHashList::Delete(const QString& key) {
    if (!removeEntry(normalized(key)))
        throw EContainerError(kKeyNotFound);
}

// ---- hash functions ----------------------------------------------------------------

quint32 HashBKDR(const QString& key) {
    quint32 h = 0;
    for (QChar c : key)
        h = h * 31 + c.unicode();
    return h;
}

quint32 HashPJW(const QString& key) {
    quint32 h = 0;
    for (QChar c : key) {
        h = (h << 4) + c.unicode();
        const quint32 g = h & 0xF0000000u;
        if (g != 0)
            h = (h ^ (g >> 24)) ^ g;
    }
    return h;
}

quint32 HashELF(const QString& key) {
    quint32 h = 0;
    for (QChar c : key) {
        h = (h << 4) + c.unicode();
        const quint32 g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

int zubHashTableSize(int requested) {
    int n = requested;
    if (n % 2 == 0)
        ++n;
    if (n <= kPrimeLimit) {
        const auto& primes = smallPrimes();
        n = *std::lower_bound(primes.begin(), primes.end(), n);
    } else if (n <= kTrialLimit) {
        while (!isPrimeByTrial(n))
            n += 2;
    }
    return std::max(n, kMinSlots);
}

// ---- TQuickHash --------------------------------------------------------------------

TQuickHash::TQuickHash(bool dataOwner) : m_slots(kInitialSlots), m_dataOwner(dataOwner) {}

TQuickHash::TQuickHash(const TAbstractContainer& source, bool dataOwner, TCompareFunc compare)
    : m_dataOwner(dataOwner) {
    const auto* other = dynamic_cast<const TQuickHash*>(&source);
    if (!other)
        throw EContainerError(QStringLiteral("Incompatible source for Clone operation"));
    m_hash = other->m_hash;
    m_ignoreCase = other->m_ignoreCase;
    DupData = other->DupData;
    DisposeData = other->DisposeData;
    Compare = compare ? compare : other->Compare;
    // An owner frees what it holds; without copies both tables would free the same data.
    if (m_dataOwner && !DupData && other->m_count > 0)
        throw EContainerError(QStringLiteral("No DupData function has been supplied"));
    m_slots.resize(other->m_slots.size());
    for (const Slot& slot : other->m_slots) {
        if (slot.state != SlotInUse || slot.intKey)
            continue;
        void* data = slot.data;
        if (m_dataOwner)
            data = DupData(data);
        try {
            if (!AddItem(slot.skey, data))
                throw EContainerError(kKeyNotFound);
        } catch (...) {
            if (m_dataOwner && DisposeData)
                DisposeData(data);
            throw;
        }
    }
}

TQuickHash::~TQuickHash() {
    try {
        Clear();
    } catch (const EContainerError&) {
        // An owner without a dispose callback cannot free its data; leave it.
    }
}

int TQuickHash::homeSlot(const QString& key) const {
    const int size = int(m_slots.size());
    const qint32 h = qint32(m_hash(m_ignoreCase ? key.toUpper() : key));
    int slot = h % size;
    if (slot < 0)
        slot += size;
    return slot;
}

int TQuickHash::homeSlot(int key) const {
    const int size = int(m_slots.size());
    int slot = qint32(quint32(key) ^ 0x55555555u) % size;
    if (slot < 0)
        slot += size;
    return slot;
}

TQuickHash::Probe TQuickHash::probe(const QString& key) const {
    Probe result;
    const int size = int(m_slots.size());
    int slot = homeSlot(key);
    const Qt::CaseSensitivity cs = m_ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int step = 0; step < size; ++step, slot = (slot + 1) % size) {
        const Slot& s = m_slots[slot];
        if (s.state == SlotEmpty) {
            if (result.free < 0)
                result.free = slot;
            return result;
        }
        if (s.state == SlotDeleted) {
            if (result.free < 0)
                result.free = slot;
            continue;
        }
        if (!s.intKey && s.skey.compare(key, cs) == 0) {
            result.found = slot;
            return result;
        }
    }
    return result;
}

TQuickHash::Probe TQuickHash::probe(int key) const {
    Probe result;
    const int size = int(m_slots.size());
    int slot = homeSlot(key);
    for (int step = 0; step < size; ++step, slot = (slot + 1) % size) {
        const Slot& s = m_slots[slot];
        if (s.state == SlotEmpty) {
            if (result.free < 0)
                result.free = slot;
            return result;
        }
        if (s.state == SlotDeleted) {
            if (result.free < 0)
                result.free = slot;
            continue;
        }
        if (s.intKey && s.ikey == key) {
            result.found = slot;
            return result;
        }
    }
    return result;
}

bool TQuickHash::insertAt(const Probe& p, const QString& skey, int ikey, bool intKey, void* data) {
    if (p.found >= 0 || p.free < 0)
        return false;
    Slot& s = m_slots[p.free];
    s.skey = skey;
    s.ikey = ikey;
    s.intKey = intKey;
    s.data = data;
    s.state = SlotInUse;
    ++m_count;
    if (3 * m_count > 2 * int(m_slots.size()))
        rebuild(2 * int(m_slots.size()));
    return true;
}

bool TQuickHash::AddItem(const QString& key, void* data) {
    return insertAt(probe(key), key, 0, false, data);
}

bool TQuickHash::AddItem(int key, void* data) {
    return insertAt(probe(key), QString(), key, true, data);
}

void* TQuickHash::Examine(const QString& key) const {
    const Probe p = probe(key);
    return p.found >= 0 ? m_slots[p.found].data : nullptr;
}

void* TQuickHash::Examine(int key) const {
    const Probe p = probe(key);
    return p.found >= 0 ? m_slots[p.found].data : nullptr;
}

bool TQuickHash::Search(const QString& key, void*& data) const {
    const Probe p = probe(key);
    data = p.found >= 0 ? m_slots[p.found].data : nullptr;
    return p.found >= 0;
}

bool TQuickHash::Search(int key, void*& data) const {
    const Probe p = probe(key);
    data = p.found >= 0 ? m_slots[p.found].data : nullptr;
    return p.found >= 0;
}

bool TQuickHash::UpdateItem(const QString& key, void* data) {
    const Probe p = probe(key);
    if (p.found >= 0) {
        m_slots[p.found].data = data;
    } else {
        insertAt(p, key, 0, false, data);
    }
    return true;
}

bool TQuickHash::UpdateItem(int key, void* data) {
    const Probe p = probe(key);
    if (p.found >= 0) {
        m_slots[p.found].data = data;
    } else {
        insertAt(p, QString(), key, true, data);
    }
    return true;
}

void TQuickHash::removeAt(int slot) {
    Slot& s = m_slots[slot];
    s.state = SlotDeleted;
    s.skey.clear();
    s.data = nullptr;
    --m_count;
    if (m_count == 0) {
        // An empty table forgets its deleted marks, so the next insert lands at home.
        for (Slot& each : m_slots)
            each = Slot();
    } else if (m_slots.size() > kMinSlots && 6 * m_count < int(m_slots.size())) {
        rebuild(int(m_slots.size()) / 2);
    }
}

bool TQuickHash::DeleteItem(const QString& key) {
    const Probe p = probe(key);
    if (p.found < 0)
        return false;
    removeAt(p.found);
    return true;
}

bool TQuickHash::DeleteItem(int key) {
    const Probe p = probe(key);
    if (p.found < 0)
        return false;
    removeAt(p.found);
    return true;
}

void TQuickHash::disposeAll() {
    if (!m_dataOwner || m_count == 0)
        return;
    if (!DisposeData) {
        throw EContainerError(QStringLiteral("No DisposeData function has been supplied"));
    }
    for (Slot& s : m_slots) {
        if (s.state == SlotInUse)
            DisposeData(s.data);
    }
}

void TQuickHash::Clear() {
    disposeAll();
    for (Slot& s : m_slots)
        s = Slot();
    m_count = 0;
}

bool TQuickHash::NextItem(void*& data, int& cursor) const {
    for (int i = std::max(cursor, 0); i < int(m_slots.size()); ++i) {
        if (m_slots[i].state == SlotInUse) {
            data = m_slots[i].data;
            cursor = i + 1;
            return true;
        }
    }
    data = nullptr;
    return false;
}

void TQuickHash::rebuild(int requestedSize) {
    int size = zubHashTableSize(requestedSize);
    // A size asked for by a caller never drops entries: keep the load at two thirds.
    while (3 * m_count > 2 * size)
        size = zubHashTableSize(2 * size);
    if (size == int(m_slots.size()))
        return;
    rehash(size);
}

void TQuickHash::rehash(int size) {
    std::vector<Slot> old(size);
    old.swap(m_slots);
    m_count = 0;
    for (Slot& s : old) {
        if (s.state != SlotInUse)
            continue;
        const Probe p = s.intKey ? probe(s.ikey) : probe(s.skey);
        m_slots[p.free] = std::move(s);
        ++m_count;
    }
}

void TQuickHash::htlSetHashFunction(THashFunction function) {
    if (!function)
        return;
    m_hash = function;
    rehash(int(m_slots.size()));
}

void TQuickHash::htlSetIgnoreCase(bool on) {
    if (on == m_ignoreCase)
        return;
    m_ignoreCase = on;
    rehash(int(m_slots.size()));
}

void TQuickHash::htlSetTableSize(int size) {
    rebuild(size);
}
