/*
 * Implements two containers that map keys to untyped pointers. TElHashList adds positions to the
 * mapping: it starts with a few entries inside the object, moves them to a heap block when they
 * outgrow that or need a separate order, and builds an open-addressed index over the block once a
 * linear search would be long. While no separate order list exists, the entries themselves are the
 * order, so a step that would move an entry must first call keepOwnOrder. TQuickHash is a plain
 * open-addressed table for string and integer keys, with deleted marks, growth and shrinking
 * through rebuild, and optional ownership of its data through callbacks. Its lookups and
 * insertions go through probe, whose result insertAt uses to place a new entry.
 */
#include "zubContainers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

const QString kKeyNotFound = QStringLiteral("Hash table: Could not find key to delete");

[[noreturn]] void listIndexError(int index) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// 53 slots take 35 entries; the 36th makes 3 * 36 = 108 exceed 2 * 53 = 106, and insertAt grows
// the table.
constexpr int kInitialSlots = 53;
constexpr int kMinSlots = 11;
// Must itself be prime: zubHashTableSize dereferences a lower_bound over the primes up to this
// limit, and a request just below it needs a prime to land on. Its square, 16801801, still fits an
// int.
constexpr int kPrimeLimit = 4099;
constexpr int kTrialLimit = kPrimeLimit * kPrimeLimit;

// Sieve of the primes up to kPrimeLimit, run on the first call and kept for the process.
const std::vector<int>& smallPrimes() {
    static const std::vector<int> primes = [] {
        std::vector<bool> composite(kPrimeLimit + 1, false);
        std::vector<int> result;
        for (int i = 2; i <= kPrimeLimit; ++i) {
            if (composite[i])
                continue;
            result.push_back(i);
            // Smaller multiples of i have a smaller prime factor and are crossed out already, so
            // the sieve may start at the square.
            for (int j = i * i; j <= kPrimeLimit; j += i)
                composite[j] = true;
        }
        return result;
    }();
    return primes;
}

// Holds for n up to kTrialLimit: a composite number in that range has a prime factor no greater
// than kPrimeLimit, so running out of primes proves n prime.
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

// The day's numbers (orders, exchange orders, trades) are mostly a few letters around a
// running number: "O1234", "T1234a". Their hash keeps ten numbers in a row side by side: it
// hashes the key without its last digit, which picks a run of sixteen slots, and the last
// digit picks the slot in the run. A large table is mostly cold, and a record filed after
// the one before it then finds its slot in the cache line that one just read; the runs
// themselves are spread over the table as any hash spreads keys. A key without a digit is
// hashed whole.
quint32 TElHashList::hashOf(const QString& normalizedKey) {
    const char16_t* text = reinterpret_cast<const char16_t*>(normalizedKey.constData());
    const qsizetype size = normalizedKey.size();
    qsizetype last = size - 1;
    // The cast to 16 bits turns characters below '0' into large values, so one comparison rejects
    // both sides of the digit range.
    while (last >= 0 && quint16(text[last] - u'0') > 9)
        --last;
    if (last < 0) {
        const size_t h = qHash(normalizedKey, QHashSeed::globalSeed());
        return quint32(h ^ (quint64(h) >> 32));
    }
    quint64 h = qHash(QStringView(text, last), QHashSeed::globalSeed());
    // The letters after the number (usually none or one), and that a digit stood before them.
    h = (h ^ 0x10000u) * 0x100000001b3ull;
    for (qsizetype i = last + 1; i < size; ++i)
        h = (h ^ text[i]) * 0x100000001b3ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    // For "O1234" the prefix "O123" is hashed and the low four bits become 4, so "O1230" to
    // "O1239" have ten adjacent home slots. In "T1234a" the trailing "a" is mixed into the run's
    // choice, which keeps it apart from "T1234".
    return (quint32(h) & ~quint32(15)) | quint32(text[last] - u'0');
}

// Moves the inline entries, in order, to the heap block on first use; later calls just return the
// block. The move leaves m_inlineCount at 0, and since Clear keeps the block, a list does not go
// back to inline storage. The keys list is not filled here, which works because a list that
// ignores case already has its block.
TElHashList::Spill& TElHashList::spill() {
    if (!m_spill) {
        auto block = std::make_unique<Spill>();
        block->entries.reserve(size_t(InlineMax) * 2);
        for (qsizetype i = 0; i < m_inlineCount; ++i)
            block->entries.push_back(std::exchange(m_inline[i], Entry{}));
        m_inlineCount = 0;
        m_spill = std::move(block);
    }
    return *m_spill;
}

qsizetype TElHashList::findInline(const QString& key) const {
    for (qsizetype i = 0; i < m_inlineCount; ++i) {
        if (m_inline[i].normalizedKey == key)
            return i;
    }
    return -1;
}

// Shifts the later entries down so the inline order survives, then resets the vacated last one to
// release its key.
void TElHashList::removeInline(qsizetype e) {
    for (qsizetype i = e + 1; i < m_inlineCount; ++i)
        m_inline[i - 1] = std::move(m_inline[i]);
    m_inline[--m_inlineCount] = Entry{};
}

// Returns either the slot of the key or the empty slot where it would be inserted; the caller
// tells them apart by the sign of entry. The table size must be a power of two for the mask to
// work, and one slot must be empty or the search for an absent key would not end.
qsizetype TElHashList::slotOf(const QString& normalizedKey, quint32 hash) const {
    const std::vector<Slot>& table = m_spill->table;
    const qsizetype mask = qsizetype(table.size()) - 1;
    qsizetype i = qsizetype(hash) & mask;
    for (;; i = (i + 1) & mask) {
        const Slot& s = table[size_t(i)];
        // Comparing the stored hash first avoids reading the entry, and its string, for most slots
        // that belong to other keys.
        if (s.entry < 0 ||
            (s.hash == hash && m_spill->entries[size_t(s.entry)].normalizedKey == normalizedKey))
            return i;
    }
}

// Needs the heap block and a key already normalized. An empty slot's entry is negative, so the
// indexed branch reports an absent key just as the linear search does.
qsizetype TElHashList::findEntry(const QString& normalizedKey) const {
    if (indexed())
        return m_spill->table[size_t(slotOf(normalizedKey, hashOf(normalizedKey)))].entry;
    const std::vector<Entry>& entries = m_spill->entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].normalizedKey == normalizedKey)
            return qsizetype(i);
    }
    return -1;
}

// Splits the order from the entries by copying the items into a list of their own. Call it while
// the entries still stand in order: after removeEntry has moved one into a gap, the copy would
// preserve the wrong order.
void TElHashList::keepOwnOrder() {
    if (m_ownOrder)
        return;
    Spill& s = spill();
    s.order.clear();
    s.order.reserve(qsizetype(s.entries.size()));
    for (const Entry& e : s.entries)
        s.order.append(e.item);
    m_ownOrder = true;
}

// Builds the table or resizes it. With an existing table the stored hashes are reused and no key
// is read; with none, each entry's key is hashed. slotCount must be a power of two and larger than
// the number of entries. Keys are not compared, as the entries are already distinct.
void TElHashList::buildIndex(qsizetype slotCount) {
    std::vector<Slot>& table = m_spill->table;
    std::vector<Slot> old;
    old.swap(table);
    table.resize(size_t(slotCount));
    const qsizetype mask = slotCount - 1;
    const auto place = [&](quint32 hash, qint32 entry) {
        qsizetype i = qsizetype(hash) & mask;
        while (table[size_t(i)].entry >= 0)
            i = (i + 1) & mask;
        table[size_t(i)] = Slot{hash, entry};
    };
    if (old.empty()) {
        const std::vector<Entry>& entries = m_spill->entries;
        for (size_t e = 0; e < entries.size(); ++e)
            place(hashOf(entries[e].normalizedKey), qint32(e));
        return;
    }
    for (const Slot& s : old) {
        if (s.entry >= 0)
            place(s.hash, s.entry);
    }
}

// Adds an entry for a key the caller knows to be absent; it does not touch the separate order. The
// index is created as soon as the entries exceed SmallMax.
void TElHashList::appendEntry(const QString& normalizedKey, const QString& key, void* item) {
    if (indexed()) {
        const quint32 hash = hashOf(normalizedKey);
        placeEntry(slotOf(normalizedKey, hash), hash, normalizedKey, key, item);
        return;
    }
    Spill& s = spill();
    s.entries.push_back(Entry{normalizedKey, item});
    if (m_ignoreCase)
        s.keys.push_back(key);
    if (s.entries.size() > size_t(SmallMax))
        buildIndex(32);
}

// slot must come from slotOf for this same hash and key, with no change to the table in between.
void TElHashList::placeEntry(qsizetype slot, quint32 hash, const QString& normalizedKey,
                             const QString& key, void* item) {
    Spill& s = *m_spill;
    // At most half the table in use keeps the probe runs short.
    if (2 * (s.entries.size() + 1) > s.table.size()) {
        // With 32 slots the 17th entry triggers this, since 2 * 17 = 34. Doubling gives every
        // entry a new place, so the slot passed in is void and must be looked up again.
        buildIndex(2 * qsizetype(s.table.size()));
        slot = slotOf(normalizedKey, hash);
    }
    // The entry's index is the size before the push_back below, so this line has to come first.
    s.table[size_t(slot)] = Slot{hash, qint32(s.entries.size())};
    s.entries.push_back(Entry{normalizedKey, item});
    if (m_ignoreCase)
        s.keys.push_back(key);
}

// Empties a slot and moves up the entries of the probe run behind it that may stand there,
// so a run never has a hole and a search may stop at the first empty slot.
void TElHashList::removeSlot(qsizetype slot) {
    std::vector<Slot>& table = m_spill->table;
    const qsizetype mask = qsizetype(table.size()) - 1;
    qsizetype hole = slot;
    for (qsizetype i = (slot + 1) & mask; table[size_t(i)].entry >= 0; i = (i + 1) & mask) {
        // Example with 32 slots: the hole is 5 and slot 6 holds an entry with home 5. It cannot
        // stay, because a search from 5 would stop at the hole, so it moves to 5 and the hole
        // becomes 6. An entry in slot 7 with home 7 stays. The second form of the test below
        // serves runs that wrap past the last slot.
        const qsizetype home = qsizetype(table[size_t(i)].hash) & mask;
        // The entry stays when its home lies after the hole, up to its own slot.
        const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (!stays) {
            table[size_t(hole)] = table[size_t(i)];
            hole = i;
        }
    }
    table[size_t(hole)] = Slot{};
}

// Removes the key's entry but leaves the separate order alone; callers adjust that themselves.
// Without an index the later entries shift down and stay in order.
bool TElHashList::removeEntry(const QString& normalizedKey) {
    Spill& s = spill();
    if (!indexed()) {
        const qsizetype e = findEntry(normalizedKey);
        if (e < 0)
            return false;
        s.entries.erase(s.entries.begin() + e);
        if (m_ignoreCase)
            s.keys.erase(s.keys.begin() + e);
        return true;
    }
    const qsizetype slot = slotOf(normalizedKey, hashOf(normalizedKey));
    const qint32 e = s.table[size_t(slot)].entry;
    if (e < 0)
        return false;
    // Has to precede the search for the last entry's slot below, because closing the hole may move
    // that slot.
    removeSlot(slot);
    // The last entry fills the gap; its slot is told the new place. The callers keep the
    // order apart first (the entries no longer read in order after the move).
    const qint32 last = qint32(s.entries.size()) - 1;
    if (e != last) {
        s.entries[size_t(e)] = std::move(s.entries[size_t(last)]);
        if (m_ignoreCase)
            s.keys[size_t(e)] = std::move(s.keys[size_t(last)]);
        const quint32 hash = hashOf(s.entries[size_t(e)].normalizedKey);
        const qsizetype mask = qsizetype(s.table.size()) - 1;
        qsizetype i = qsizetype(hash) & mask;
        // Matches the entry number, not the key: the slot still says last although the entry has
        // already moved to e. It ends because the last entry is still in its probe run.
        while (s.table[size_t(i)].entry != last)
            i = (i + 1) & mask;
        s.table[size_t(i)].entry = e;
    }
    s.entries.pop_back();
    if (m_ignoreCase)
        s.keys.pop_back();
    return true;
}

// A key that is already present keeps its old item, and the new one is dropped without notice;
// AddItemOrGet lets the caller see this.
void TElHashList::AddItem(const QString& key, void* item) {
    InsertItem(int(orderSize()), key, item);
}

// Returns null when the item was added, else the item already stored under the key. The 0 passed
// as index is not used, since atEnd replaces it.
void* TElHashList::AddItemOrGet(const QString& key, void* item) {
    void* held = nullptr;
    insertAt(0, true, key, item, &held);
    return held;
}

void TElHashList::InsertItem(int index, const QString& key, void* item) {
    void* held = nullptr;
    insertAt(index, false, key, item, &held);
}

// Common path of the insertions. A present key is detected before the index is checked, so a
// duplicate leaves the list unchanged and does not throw even with a bad index. On such a hit held
// receives the stored item; otherwise it is left as the caller set it.
void TElHashList::insertAt(int index, bool atEnd, const QString& key, void* item, void** held) {
    if (!m_spill) {
        // Inline entries: case counts and the entries are the order.
        if (const qsizetype e = findInline(key); e >= 0) {
            *held = m_inline[e].item;
            return;
        }
        if (atEnd)
            index = m_inlineCount;
        if (index < 0 || index > m_inlineCount)
            listIndexError(index);
        // Only an append with room left stays inline; an insertion in the middle goes on to the
        // block, which can hold a separate order.
        if (index == m_inlineCount && m_inlineCount < InlineMax) {
            m_inline[m_inlineCount++] = Entry{key, item};
            return;
        }
        spill();
    }
    QString upper;
    const QString& k = normalized(key, upper);
    // An indexed table finds a present key and the slot of a new one in one probe.
    qsizetype slot = -1;
    quint32 hash = 0;
    if (indexed()) {
        hash = hashOf(k);
        slot = slotOf(k, hash);
        if (const qint32 e = m_spill->table[size_t(slot)].entry; e >= 0) {
            *held = m_spill->entries[size_t(e)].item;
            return;
        }
    } else if (const qsizetype e = findEntry(k); e >= 0) {
        *held = m_spill->entries[size_t(e)].item;
        return;
    }
    if (atEnd)
        index = int(orderSize());
    if (index < 0 || index > orderSize())
        listIndexError(index);
    // New entries go to the end of the entry list, so any other position can only be expressed in
    // a separate order.
    if (!m_ownOrder && index != orderSize())
        keepOwnOrder();
    if (m_ownOrder)
        m_spill->order.insert(index, item);
    if (slot >= 0)
        placeEntry(slot, hash, k, key, item);
    else
        appendEntry(k, key, item);
}

void* TElHashList::GetItem(const QString& key) const {
    if (!m_spill) {
        const qsizetype e = findInline(key);
        return e < 0 ? nullptr : m_inline[e].item;
    }
    QString upper;
    const qsizetype e = findEntry(normalized(key, upper));
    return e < 0 ? nullptr : m_spill->entries[size_t(e)].item;
}

// Finds the key's item, then that item's first position. If "A" and "B" hold the same item and "A"
// stands first, the index of "B" is 0 too. Returns -1 for an absent key.
int TElHashList::GetIndex(const QString& key) const {
    const Entry* entries = m_inline;
    qsizetype e = -1;
    if (!m_spill) {
        e = findInline(key);
    } else {
        QString upper;
        e = findEntry(normalized(key, upper));
        entries = m_spill->entries.data();
    }
    if (e < 0)
        return -1;
    void* item = entries[e].item;
    if (m_ownOrder)
        return int(m_spill->order.indexOf(item));
    // The first position that holds the item, as the list would tell.
    qsizetype first = 0;
    while (entries[first].item != item)
        ++first;
    return int(first);
}

void* TElHashList::GetByIndex(int index) const {
    if (index < 0 || index >= orderSize())
        listIndexError(index);
    if (!m_spill)
        return m_inline[index].item;
    return m_ownOrder ? m_spill->order.at(index) : m_spill->entries[size_t(index)].item;
}

// Removes both the key and one position of its item, and throws if the key is absent. Compare
// Delete, which leaves the item in the order.
void TElHashList::DeleteItem(const QString& key) {
    if (!m_spill) {
        const qsizetype e = findInline(key);
        if (e < 0)
            throw EContainerError(kKeyNotFound);
        // The order loses the first position that holds the item: the entry's own unless an
        // earlier entry holds the same item, when order and entries part.
        if (e == 0 || m_inline[0].item != m_inline[e].item) {
            removeInline(e);
            return;
        }
        spill();
    }
    QString upper;
    const QString& k = normalized(key, upper);
    const qsizetype e = findEntry(k);
    if (e < 0)
        throw EContainerError(kKeyNotFound);
    const std::vector<Entry>& entries = m_spill->entries;
    // An indexed table fills the gap with its last entry: its order is kept apart first
    // unless the entry is the last.
    if (indexed() && e + 1 != qsizetype(entries.size()))
        keepOwnOrder();
    // Example: A holds x, B holds y, C holds x. Deleting C takes the first x out of the order,
    // leaving y, x, while the entries left read x, y. A separate order is therefore needed once an
    // earlier entry shares the item.
    for (qsizetype i = 0; !m_ownOrder && i < e; ++i) {
        if (entries[size_t(i)].item == entries[size_t(e)].item)
            keepOwnOrder();
    }
    if (m_ownOrder) {
        QList<void*>& order = m_spill->order;
        const qsizetype pos = order.indexOf(entries[size_t(e)].item);
        if (pos >= 0)
            order.removeAt(pos);
    }
    removeEntry(k);
}

// Drops the entries without freeing the items. The case setting survives, and a separate order is
// given up, so entries and order agree again.
void TElHashList::Clear() {
    while (m_inlineCount > 0)
        m_inline[--m_inlineCount] = Entry{};
    if (!m_spill)
        return;
    // Keeps the room of the table's block: the lists that are cleared are mostly refilled
    // at once.
    Spill& s = *m_spill;
    s.order.clear();
    s.entries.clear();
    s.keys.clear();
    std::fill(s.table.begin(), s.table.end(), Slot{});
    m_ownOrder = false;
}

// Rebuilds the entries under the new rule. Turning it on with "ab" and "AB" present keeps one of
// the keys, but the order still lists both items.
void TElHashList::htlSetIgnoreCase(bool on) {
    if (on == m_ignoreCase)
        return;
    // The order stays whole although keys may merge.
    keepOwnOrder();
    Spill& s = *m_spill;
    // The keys as given: kept beside the entries while case did not count, else the entries'.
    struct Given {
        QString key;
        void* item;
    };
    std::vector<Given> given;
    given.reserve(s.entries.size());
    for (size_t i = 0; i < s.entries.size(); ++i)
        given.push_back({m_ignoreCase ? s.keys[i] : s.entries[i].normalizedKey, s.entries[i].item});
    m_ignoreCase = on;
    // Rebuilt in order, so of keys that differ only in case the first stored stays.
    QHash<void*, qsizetype> firstPosition;
    // Walks backwards because insert overwrites: the earliest position of an item is the one that
    // remains.
    for (qsizetype i = s.order.size() - 1; i >= 0; --i)
        firstPosition.insert(s.order[i], i);
    std::stable_sort(given.begin(), given.end(), [&](const Given& a, const Given& b) {
        // Items no longer in the order get -1 and sort first; the stable sort keeps entry order
        // among entries with equal positions.
        return firstPosition.value(a.item, -1) < firstPosition.value(b.item, -1);
    });
    s.entries.clear();
    s.keys.clear();
    // An emptied table makes buildIndex hash the new normalized keys; reusing the old slots'
    // hashes would be wrong after the case rule changed.
    s.table.clear();
    for (const Given& e : given) {
        QString upper;
        const QString& k = normalized(e.key, upper);
        if (findEntry(k) < 0)
            appendEntry(k, e.key, e.item);
    }
}

// Forgets the key but keeps its item in the order, so GetByIndex still returns it while GetItem no
// longer does. That is why the order must be separate first.
void TElHashList::Delete(const QString& key) {
    keepOwnOrder();
    QString upper;
    if (!removeEntry(normalized(key, upper)))
        throw EContainerError(kKeyNotFound);
}

// ---- hash functions ----------------------------------------------------------------

quint32 HashBKDR(const QString& key) {
    quint32 h = 0;
    for (QChar c : key)
        h = h * 31 + c.unicode();
    return h;
}

// Shifts in four bits per character and folds the top four back into bits 4 to 7, so the result
// stays below 2^28.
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

// Folds and clears the top bits in two steps but arrives at the same values as HashPJW.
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

// Rounds a request up to a usable table size: 106 becomes 107, and 0 becomes 11. Up to kPrimeLimit
// the prime comes from the list, up to kTrialLimit by trial division; beyond that the number is
// merely made odd. The probing advances one slot at a time and so reaches every slot even if the
// size is not prime.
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

// Copies the source's settings first, as the hash function and case rule decide where AddItem puts
// each entry. Only entries with string keys are carried over. An owning copy duplicates each item
// through DupData; otherwise both tables point to the same data.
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
    // A destructor is noexcept by default, so letting the exception from Clear escape would end
    // the program.
    try {
        Clear();
    } catch (const EContainerError&) {
        // An owner without a dispose callback cannot free its data; leave it.
    }
}

// The hash is taken as signed, so the remainder may be negative: -5 with 53 slots becomes 48.
int TQuickHash::homeSlot(const QString& key) const {
    const int size = int(m_slots.size());
    const qint32 h = qint32(m_hash(m_ignoreCase ? key.toUpper() : key));
    int slot = h % size;
    if (slot < 0)
        slot += size;
    return slot;
}

// With 53 slots, key 0 has its home at 49 and key 1 at 48.
int TQuickHash::homeSlot(int key) const {
    const int size = int(m_slots.size());
    int slot = qint32(quint32(key) ^ 0x55555555u) % size;
    if (slot < 0)
        slot += size;
    return slot;
}

// Finds the key and, failing that, the first slot an insertion may use. A deleted slot is
// remembered but does not end the search, since the key may lie behind it. The step limit ends the
// search even if deleted marks have used up the empty slots.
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
        // String and integer keys share the slots; the intKey flag keeps the string "5" and the
        // number 5 apart.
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

// p must be fresh, from a probe of this key with no change since. A present key is refused and
// keeps its data.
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
    // Comes last because rebuild replaces m_slots and leaves s dangling. 53 slots grow to 107 this
    // way.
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

// Null means either an absent key or a stored null pointer; Search tells the two apart.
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

// Replaces or inserts, using one probe for both. The pointer that is replaced is not passed to
// DisposeData.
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

// Leaves a deleted mark instead of an empty slot, so that probes for keys further along do not
// stop here. The data is not disposed of, even in an owning table.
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
        // Example: 53 slots with 8 entries left, 6 * 8 = 48, shrink to 29. Shrinking below a sixth
        // and growing above two thirds leaves room between, so single additions and deletions do
        // not resize back and forth.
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

// Throws before freeing anything if the callback is missing, so Clear then leaves the table as it
// was. An empty table needs no callback.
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

// Start with cursor 0 and pass it back unchanged; each hit sets it just past the slot returned.
// Items come in slot order, not insertion order. Adding or deleting during the walk may rebuild
// the table, after which the cursor no longer fits.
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

// Asking for 5 slots with 20 entries goes from 11 to 23 to 47, the first size with enough room. If
// the size does not change, nothing is moved and the deleted marks stay.
void TQuickHash::rebuild(int requestedSize) {
    int size = zubHashTableSize(requestedSize);
    // A size asked for by a caller never drops entries: keep the load at two thirds.
    while (3 * m_count > 2 * size)
        size = zubHashTableSize(2 * size);
    if (size == int(m_slots.size()))
        return;
    rehash(size);
}

// Places the live entries into fresh slots, which also drops all deleted marks. The size must
// leave a free slot for every live entry, as probe supplies the place for each.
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
    // Entries were placed by the old function and would not be found from their new home slots, so
    // they are filed again at the same table size.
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
