#include "subMgr.h"

#include "LineParser.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtSocket.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "zubLineBuilder.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubServiceClient.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

TsubMgr*& lastManager() {
    static TsubMgr* manager = nullptr;
    return manager;
}

const QSet<int>& defaultVendorClearIds() {
    static const QSet<int> ids = [] {
        QSet<int> s;
        auto range = [&](int a, int b) {
            for (int i = a; i <= b; ++i)
                s.insert(i);
        };
        range(51, 59);
        range(61, 69);
        range(110, 114);
        s << 120 << 121 << 200 << 201;
        range(3136, 3140);
        range(3146, 3150);
        range(3155, 3159);
        range(3165, 3169);
        return s;
    }();
    return ids;
}

qint64 highResolutionCounter() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.nsecsElapsed();
}

// The local time of day of an accepted update, in ms after midnight. Reading the local time
// makes the C library check the time zone file every call, which updates handed over one by
// one would pay per line: the time is kept for the millisecond it names (told by the update's
// receive counter, in nanoseconds, which the caller has read already), and the zone's offset
// from UTC is read once a second, a zone changing its offset only on a whole second.
int updateTimeOfDay(qint64 counter) {
    if (rt::Clock::isFrozen())
        return rt::Clock::now().time().msecsSinceStartOfDay();
    static qint64 tick = -1;
    static int timeOfDay = 0;
    const qint64 now = counter / 1000000;
    if (now != tick) {
        tick = now;
        static qint64 offsetSecond = std::numeric_limits<qint64>::min();
        static qint64 offsetMs = 0;
        const qint64 utc = QDateTime::currentMSecsSinceEpoch();
        if (utc / 1000 != offsetSecond) {
            const QDateTime local = rt::Clock::now();
            offsetSecond = local.toMSecsSinceEpoch() / 1000;
            offsetMs = qint64(local.offsetFromUtc()) * 1000;
        }
        constexpr qint64 day = 24 * 3600 * 1000;
        timeOfDay = int(((utc + offsetMs) % day + day) % day);
    }
    return timeOfDay;
}

bool isNumber(const QString& s) {
    int n;
    return !s.isEmpty() && rt::TryStrToInt(s, n);
}

// Runs the work with the item's secondary routing switched off, as for lines from a
// secondary server.
template <class T, class F>
void withoutRouting(T* object, bool off, F&& work) {
    const bool saved = object->routeSecondary;
    if (off)
        object->routeSecondary = false;
    work();
    object->routeSecondary = saved;
}

}  // namespace

TsubMgr::TsubMgr(zubServiceClient* client) : priceClient(client) {
    vendorClearIds = defaultVendorClearIds();
    if (priceClient) {
        priceClient->OnMessage = messageHandler();
        chainedOnConnect = priceClient->OnConnect;
        // Once we are gone, the owner's own handler still hears of the link.
        priceClient->OnConnect = [alive = m_alive, chained = chainedOnConnect](QObject* s,
                                                                               bool up) {
            if (*alive)
                (*alive)->processConnect(s, up);
            else if (chained)
                chained(s, up);
        };
    }
    lastManager() = this;
}

TsubMgr::~TsubMgr() {
    if (lastManager() == this)
        lastManager() = nullptr;
    // The clients outlive us: their handlers find the manager gone from now on.
    *m_alive = nullptr;
    for (int i = 0; i < items.Count(); ++i)
        delete static_cast<TsubItem*>(items.GetByIndex(i));
    for (int i = 0; i < lists.Count(); ++i) {
        auto* list = static_cast<TsubList*>(lists.GetByIndex(i));
        delete list;  // virtual: list-data subscriptions free their rows
    }
    for (int i = 0; i < rules.Count(); ++i)
        delete static_cast<TPriceDDSRule*>(rules.GetByIndex(i));
}

TMessageLotEvent TsubMgr::messageHandler() {
    // The lines of a read event where the client's reader holds them, lent while they are
    // processed: no copy and no shared text per line. Whatever keeps a part of one copies
    // that part (the items copy their values, the logs their texts).
    return [alive = m_alive](QObject* s, zubLineLot& lines) {
        if (*alive)
            (*alive)->processDDSLines(s, lines);
    };
}

void TsubMgr::processDDSLines(QObject* sender, zubLineLot& lines) {
    // A listener may free us, or the client and with it the handler that holds our lifetime.
    const std::shared_ptr<TsubMgr*> alive = m_alive;
    TReceiveStamp stamp;
    TAhead ahead[3];
    // What was cut of this line's head while the line before it was processed, and of the
    // next line's while this one is.
    TAhead cut, following;
    for (QByteArrayView l = lines.next(); !l.isEmpty(); l = lines.next()) {
        // Asked once the line is cut: a NUL blanked or a read made on the way shows in the mark.
        const bool cutHeld = cutHolds(cut, l, lines.mark());
        prefetchAhead(lines, ahead, following);
        const QByteArray line = QByteArray::fromRawData(l.data(), l.size());
        if (cutHeld)
            processCutLine(sender, line, cut, stamp);
        else
            processLine(sender, line, stamp);
        if (!*alive)
            return;
        cut = following;
    }
}

void TsubMgr::processDDSMessage(QObject* sender, const QByteArray& line) {
    TReceiveStamp stamp;
    processLine(sender, line, stamp);
}

TsubMgr* TsubMgr::last() {
    return lastManager();
}

QString TsubMgr::handlePrefix() const {
    return keyPrefix.isEmpty() ? QString() : keyPrefix + QLatin1Char('_');
}

TsubItem* TsubMgr::findItem(const QString& symbol) const {
    return static_cast<TsubItem*>(items.GetItem(symbol));
}

namespace {

constexpr quint64 kEveryByte = 0x0101010101010101ull;
constexpr quint64 kHighBits = 0x8080808080808080ull;

quint64 wordAt(const char* p) {
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

quint32 word32At(const char* p) {
    quint32 word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The high bit of the word's bytes that are above 0x7F or, with `also` set, equal to it. The
// test for a byte equal to another cannot flag a byte where there is none, so the answer
// "none" is exact.
quint64 flaggedBytes(quint64 word, bool also, char c) {
    quint64 flags = word;
    if (also) {
        const quint64 x = word ^ (kEveryByte * uchar(c));
        flags |= (x - kEveryByte) & ~x;
    }
    return flags & kHighBits;
}

// Whether no byte is above 0x7F (and, with `also` set, none is c): eight bytes a step, the
// last step over the view's last eight bytes, so nothing past the view is read. Every line
// of the feed passes here twice (its head looked at ahead, then the line itself).
bool noByteFlagged(QByteArrayView bytes, bool also, char c) {
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    if (n < 8 && n >= 4) {
        const quint64 words = quint64(word32At(p)) << 32 | word32At(p + n - 4);
        return flaggedBytes(words, also, c) == 0;
    }
    if (n < 8) {
        for (qsizetype i = 0; i < n; ++i)
            if (uchar(p[i]) >= 0x80 || (also && p[i] == c))
                return false;
        return true;
    }
    quint64 flags = 0;
    for (qsizetype i = 0; i + 8 <= n; i += 8)
        flags |= flaggedBytes(wordAt(p + i), also, c);
    flags |= flaggedBytes(wordAt(p + n - 8), also, c);
    return flags == 0;
}

bool plainAscii(QByteArrayView bytes) {
    return noByteFlagged(bytes, false, 0);
}

// Whether the n bytes at a and b are the same, for the short runs of a line's head (a
// command, our prefix, a key): words compared in line, the last word over the last bytes, so
// nothing past either run is read.
[[gnu::always_inline]] inline bool sameBytes(const char* a, const char* b, qsizetype n) {
    if (n >= 8) {
        for (qsizetype i = 0; i + 8 <= n; i += 8)
            if (wordAt(a + i) != wordAt(b + i))
                return false;
        return wordAt(a + n - 8) == wordAt(b + n - 8);
    }
    if (n >= 4)
        return word32At(a) == word32At(b) && word32At(a + n - 4) == word32At(b + n - 4);
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The first "|" or byte above 0x7F in [p, end), or null. Eight bytes a step: the lowest
// flagged byte of a word is always a true one (a false flag only follows a true "|").
const char* barOrHighByte(const char* p, const char* end) {
    if (end - p >= 8) {
        const char* const last = end - 8;
        for (;;) {
            const quint64 flags = flaggedBytes(wordAt(p), true, '|');
            if (flags)
                return p + __builtin_ctzll(flags) / 8;
            if (p == last)
                return nullptr;
            // The last step reads the last eight bytes, some of them read already and found
            // plain.
            p = std::min(p + 8, last);
        }
    }
    for (; p < end; ++p)
        if (*p == '|' || uchar(*p) >= 0x80)
            return p;
    return nullptr;
}

}  // namespace

void TsubMgr::indexKey(TsubItem* item) {
    static_assert(ShortKey <= TsubItem::ShortKeyBytes);
    if (item->key.size() > ShortKey)
        return;
    char bytes[ShortKey];
    for (qsizetype i = 0; i < item->key.size(); ++i) {
        const char16_t c = item->key.at(i).unicode();
        if (c >= 0x80)
            return;
        bytes[i] = char(c);
    }
    TKeySlot slot;
    slot.item = item;
    slot.size = quint32(item->key.size());
    std::memcpy(item->m_shortKey, bytes, slot.size);
    slot.hash = shortKeyHash(QByteArrayView(bytes, slot.size));
    // At most half full, so a probe ends soon.
    if (2 * (m_keySlotsUsed + 1) > qsizetype(m_keySlots.size())) {
        const std::vector<TKeySlot> previous = std::exchange(
            m_keySlots, std::vector<TKeySlot>(std::max<size_t>(64, 2 * m_keySlots.size())));
        for (const TKeySlot& s : previous)
            if (s.item)
                placeKey(s);
    }
    placeKey(slot);
    ++m_keySlotsUsed;
}

void TsubMgr::placeKey(const TKeySlot& slot) {
    const size_t mask = m_keySlots.size() - 1;
    size_t i = slot.hash & mask;
    while (m_keySlots[i].item)
        i = (i + 1) & mask;
    m_keySlots[i] = slot;
}

TsubItem* TsubMgr::itemOfKey(QByteArrayView field, const QString& key) const {
    // A key of plain ASCII is its field's last bytes; any other is decoded by the code page.
    if (key.size() > ShortKey || field.size() < key.size() || !plainAscii(field))
        return findItem(key);
    return itemOfShortKey(field.last(key.size()));
}

bool TsubMgr::quoteHead(QByteArrayView line, QByteArrayView& command, QByteArrayView& key,
                        QByteArrayView& pairs) {
    const char* const data = line.data();
    const char* const end = data + line.size();
    // The two commands compared as bytes where they lie, with the "|" after them: neither
    // holds one, so that is the line's first.
    qsizetype commandSize;
    if (line.size() > 6 && data[6] == '|' && sameBytes(data, "update", 6))
        commandSize = 6;
    else if (line.size() > 5 && data[5] == '|' && sameBytes(data, "image", 5))
        commandSize = 5;
    else
        return false;
    command = QByteArrayView(data, commandSize);
    const char* const keyAt = data + commandSize + 1;
    // A byte above 0x7F in the key may lead a character whose trail byte is a "|": such a
    // key is no plain one, wherever its "|" lies.
    const char* const bar = barOrHighByte(keyAt, end);
    if (bar && *bar != '|')
        return false;
    // A key without a "|" after it is the rest of the line, and no pairs follow.
    key = QByteArrayView(keyAt, (bar ? bar : end) - keyAt);
    pairs = bar ? QByteArrayView(bar + 1, end - bar - 1) : QByteArrayView();
    return true;
}

TsubMgr::TAhead TsubMgr::aheadOf(QByteArrayView head, quint64 mark) {
    // Enough of the line for its command and key; the rest is not looked at.
    TAhead line;
    line.at = head.data();
    line.mark = mark;
    head = head.first(std::min<qsizetype>(head.size(), 8 + m_prefixBytes.size() + ShortKey));
    QByteArrayView command, key, pairs, symbol;
    if (quoteHead(head, command, key, pairs) && plainSymbolKey(key, symbol)) {
        line.symbol = true;
        line.hash = shortKeyHash(symbol);
        line.size = quint32(symbol.size());
        line.commandSize = quint8(command.size());
        line.prefix = m_prefixGeneration;
        // The symbol is the key's last bytes; a key cut short by the end of the head is no
        // cut of the line's.
        const char* const keyEnd = key.data() + key.size();
        if (keyEnd < head.data() + head.size())
            line.bar = keyEnd;
    }
    return line;
}

TsubItem* TsubMgr::slotItem(const TAhead& line) const {
    const size_t mask = m_keySlots.size() - 1;
    for (size_t i = line.hash & mask; m_keySlots[i].item; i = (i + 1) & mask) {
        const TKeySlot& s = m_keySlots[i];
        if (s.hash == line.hash && s.size == line.size)
            return s.item;
    }
    return nullptr;
}

void TsubMgr::prefetchAhead(const zubLineLot& lines, TAhead (&ahead)[3], TAhead& following) {
    if (m_keySlots.empty()) {
        following = TAhead();
        return;
    }
    // What was worked out a line ago holds unless a listener took lines of the lot meanwhile
    // or the bytes have moved or changed since.
    const QByteArrayView next = lines.ahead(1);
    const quint64 mark = lines.mark();
    if (ahead[0].at != next.data() || ahead[0].mark != mark) {
        ahead[0] = aheadOf(next, mark);
        ahead[1] = aheadOf(lines.ahead(2), mark);
    }
    ahead[2] = aheadOf(lines.ahead(3), mark);
    if (ahead[2].symbol)
        __builtin_prefetch(&m_keySlots[ahead[2].hash & (m_keySlots.size() - 1)]);
    if (ahead[1].symbol && (ahead[1].item = slotItem(ahead[1])))
        ahead[1].item->prefetchFields();
    if (ahead[0].item)
        ahead[0].item->prefetchTable();
    following = ahead[0];
    // A line on for the next step.
    ahead[0] = ahead[1];
    ahead[1] = ahead[2];
}

quint32 TsubMgr::shortKeyHash(QByteArrayView bytes) {
    // Our own subscriptions fill the slots, so no seed is needed against keys chosen to
    // collide: the bytes as up to three overlapping words, mixed by multiplication, cheaper
    // than the general hash over so few bytes.
    const char* const p = bytes.data();
    const qsizetype n = bytes.size();
    quint64 a = 0, b = 0;
    if (n >= 8) {
        a = wordAt(p);
        b = wordAt(p + n - 8);
        if (n > 16)
            a ^= wordAt(p + 8) * 0xff51afd7ed558ccdull;
    } else if (n >= 4) {
        a = word32At(p);
        b = word32At(p + n - 4);
    } else if (n > 0) {
        a = uchar(p[0]) | uint(uchar(p[n / 2])) << 8 | uint(uchar(p[n - 1])) << 16;
    }
    quint64 h = (a * 0x9e3779b97f4a7c15ull) ^ ((b + quint64(n)) * 0xc2b2ae3d27d4eb4full);
    h ^= h >> 29;
    h *= 0x165667b19e3779f9ull;
    return quint32(h ^ (h >> 32));
}

TsubItem* TsubMgr::itemOfShortKey(QByteArrayView bytes) const {
    return itemOfShortKey(bytes, shortKeyHash(bytes));
}

TsubItem* TsubMgr::itemOfShortKey(QByteArrayView bytes, quint32 hash) const {
    if (m_keySlots.empty())
        return nullptr;
    const size_t mask = m_keySlots.size() - 1;
    for (size_t i = hash & mask; m_keySlots[i].item; i = (i + 1) & mask) {
        const TKeySlot& s = m_keySlots[i];
        if (s.hash != hash || s.size != bytes.size())
            continue;
        // Almost surely the item: what its line reads of it is asked for with its key.
        s.item->prefetchFields();
        if (sameBytes(s.item->m_shortKey, bytes.data(), bytes.size()))
            return s.item;
    }
    return nullptr;
}

TsubItem* TsubMgr::itemAt(int index) const {
    return static_cast<TsubItem*>(items.GetByIndex(index));
}

bool TsubMgr::containSymbol(const QString& symbol) const {
    return findItem(symbol) != nullptr;
}

bool TsubMgr::fromPrice(QObject* sender) const {
    return priceClient && sender == priceClient->GetClientSocket();
}

void TsubMgr::sendDDSMessage(const QByteArray& line, zubServiceClient* client, bool quiet) {
    const zubLogLevel level = quiet ? zubLogDump : zubLogInfo;
    const QString shown = rt::ansiToString(zubMaskLine(line));
    if (!client) {
        if (!priceClient || !priceClient->GetIsConnected())
            return;
        zubLogMsg(QStringLiteral(">DDS|(%1)%2")
                      .arg(priceClient->GetClientSocket()->Socket()->LocalPort())
                      .arg(shown),
                  level);
        priceClient->SendMessage(line);
        return;
    }
    if (!client->GetIsConnected())
        return;
    zubLogMsg(QStringLiteral(">DDS[%1:%2]|%3").arg(client->host).arg(client->port).arg(shown),
              level);
    client->SendMessage(line);
}

void TsubMgr::sendRequest(const QList<QString>& fields, zubServiceClient* client, bool quiet) {
    QByteArray line;
    // A symbol or list name holding "|", CR or LF would forge fields or a second request.
    if (!zubBuildLine(QStringList(fields), line))
        return;
    sendDDSMessage(line, client, quiet);
}

void TsubMgr::sendOpen(TsubItem* item, bool quiet) {
    const QString& symbol = item->key;
    if (item->staticImage)
        sendRequest({"open", handlePrefix() + symbol + "_STATICIMAGE", symbol, "mode", "image"},
                    nullptr, quiet);
    else
        sendRequest({"open", handlePrefix() + symbol, symbol, "mode", "both"}, nullptr, quiet);
}

void TsubMgr::sendListRows(TsubListData* listData, zubServiceClient* client) {
    sendRequest({"list", handlePrefix() + listMark + listData->listName, listData->listName, "mode",
                 "both"},
                client, false);
}

TsubItem* TsubMgr::symbolOf(const QString& symbol, bool quiet) {
    TsubItem* item = findItem(symbol);
    if (!item) {
        item = new TsubItem;
        item->key = symbol;
        item->manager = this;
        item->routeSecondary = secondaryPresent;
        items.AddItem(symbol, item);
        indexKey(item);
        if (!symbol.isEmpty()) {
            item->openPending = true;
            sendOpen(item, quiet);
        }
        return item;
    }
    if (!symbol.isEmpty() && (item->staticImage || (item->closed && item->listenerCount() == 0))) {
        item->closed = false;
        item->openPending = true;
        item->staticImage = false;
        sendOpen(item, quiet);
    }
    return item;
}

TsubItem* TsubMgr::SymbolOfStatic(const QString& symbol, bool quiet) {
    if (TsubItem* item = findItem(symbol))
        return item;
    auto* item = new TsubItem;
    item->key = symbol;
    item->manager = this;
    item->routeSecondary = secondaryPresent;
    item->staticImage = true;
    items.AddItem(symbol, item);
    indexKey(item);
    if (!symbol.isEmpty())
        sendOpen(item, quiet);
    return item;
}

TsubList* TsubMgr::groupEntry(const QString& name) const {
    auto* list = static_cast<TsubList*>(lists.GetItem(name));
    return list && !dynamic_cast<TsubListData*>(list) ? list : nullptr;
}

TsubListData* TsubMgr::listDataEntry(const QString& key) const {
    return dynamic_cast<TsubListData*>(static_cast<TsubList*>(lists.GetItem(key)));
}

TsubList* TsubMgr::listOf(const QString& name, bool request) {
    if (lists.GetItem(name) && !groupEntry(name)) {
        zubLogMsg(QStringLiteral("Group %1 not opened: the name belongs to list data").arg(name),
                  zubLogError);
        if (!m_refusedGroup) {
            m_refusedGroup = std::make_unique<TsubList>();
            m_refusedGroup->manager = this;
            m_refusedGroup->closed = true;
        }
        return m_refusedGroup.get();
    }
    auto* list = groupEntry(name);
    const bool fresh = !list;
    if (fresh) {
        list = new TsubList;
        list->listName = name;
        list->manager = this;
        lists.AddItem(name, list);
    } else if (!(list->closed && list->completeCount() == 0 && request)) {
        return list;
    } else {
        list->Clear();
    }
    if (request && !name.isEmpty()) {
        list->closed = false;
        list->openPending = true;
        sendRequest({"open", handlePrefix() + name + "_GROUP", name, "mode", "image"}, nullptr,
                    false);
    } else {
        list->closed = true;
    }
    return list;
}

TsubListData* TsubMgr::listDataOf(const QString& name, bool request) {
    if (lists.GetItem(listMark + name) && !listDataEntry(listMark + name)) {
        zubLogMsg(QStringLiteral("List %1 not opened: the name belongs to a group").arg(name),
                  zubLogError);
        if (!m_refusedListData) {
            m_refusedListData = std::make_unique<TsubListData>();
            m_refusedListData->manager = this;
            m_refusedListData->listClosed = true;
        }
        return m_refusedListData.get();
    }
    auto* data = listDataEntry(listMark + name);
    if (!data) {
        data = new TsubListData;
        data->listName = name;
        data->manager = this;
        data->routeSecondary = secondaryPresent;
        lists.AddItem(listMark + name, data);
    } else if (!(data->listClosed && data->rowListenerCount() == 0 && request)) {
        return data;
    }
    if (request) {
        data->listClosed = false;
        data->listOpenPending = true;
        sendListRows(data, nullptr);
    } else {
        data->listClosed = true;
    }
    return data;
}

void TsubMgr::CloseSymbol(TsubItem* item, bool mainOnly) {
    const bool open = !item->closed && !item->openPending;
    if (open)
        sendRequest({"close", handlePrefix() + item->key}, nullptr, false);
    if (mainOnly)
        return;
    if (open) {
        if (item->routeSecondary)
            if (zubServiceClient* secondary = GetDDSServerByProduct(item))
                sendRequest({"close", handlePrefix() + item->key}, secondary, false);
        item->closed = true;
    }
    item->state = 3;
}

void TsubMgr::CloseListData(TsubListData* data, bool mainOnly) {
    const bool open = !data->listClosed && !data->listOpenPending;
    if (!mainOnly)
        data->Clear();
    if (open)
        sendRequest({"close", handlePrefix() + listMark + data->listName}, nullptr, false);
    if (mainOnly)
        return;
    if (open) {
        if (data->routeSecondary)
            if (zubServiceClient* secondary = GetDDSServerByProduct(data))
                sendRequest({"close", handlePrefix() + listMark + data->listName}, secondary,
                            false);
        data->listClosed = true;
    }
    data->state = 0;
}

void TsubMgr::CloseList(TsubList* list) {
    list->state = 0;
    list->Clear();
    if (!list->closed && !list->openPending) {
        sendRequest({"close", handlePrefix() + list->listName + "_GROUP"}, nullptr, false);
        list->closed = true;
    }
}

bool TsubMgr::isGroup(QString& key) const {
    int cut = key.lastIndexOf(QLatin1Char('_'));
    if (cut < 0)
        return false;
    QString part = key.mid(cut + 1);
    QString rest = key.left(cut);
    if (isNumber(part)) {
        cut = rest.lastIndexOf(QLatin1Char('_'));
        if (cut < 0)
            return false;
        part = rest.mid(cut + 1);
        rest = rest.left(cut);
    }
    if (!part.startsWith(QLatin1String("GROUP")))
        return false;
    key = rest;
    return true;
}

bool TsubMgr::isGroupData(const QString& key, QString& name) const {
    if (!key.startsWith(listMark))
        return false;
    const int cut = key.lastIndexOf(QLatin1Char('_'));
    if (cut < 0 || !isNumber(key.mid(cut + 1)))
        return false;
    if (!listDataEntry(key.left(cut)))
        return false;
    name = key.left(cut);
    return true;
}

bool TsubMgr::isStaticImage(const QString& key) {
    const int cut = key.lastIndexOf(QLatin1Char('_'));
    return cut >= 0 &&
           key.mid(cut).compare(QLatin1String("_STATICIMAGE"), Qt::CaseInsensitive) == 0;
}

bool TsubMgr::IsNewerUpdate(TsubItem* item, QByteArrayView pairs) {
    if (!item->refreshedByHttp || item->getValue(33).isEmpty())
        return true;
    TAttrObject update;
    update.processCommand(QByteArray("update|x|").append(pairs));
    const QTime mine = QTime::fromString(item->getValue(33), QStringLiteral("H:mm:ss"));
    const QTime theirs = QTime::fromString(update.getValue(33), QStringLiteral("H:mm:ss"));
    if (!mine.isValid() || !theirs.isValid())
        return true;
    if (!(mine < theirs))
        return false;
    item->refreshedByHttp = false;
    return true;
}

void TsubMgr::ClearMktDataVendorData(TsubItem* item) {
    if (vendorDataExchanges.isEmpty() || !vendorDataExchanges.contains(item->getValue(20)))
        return;
    for (int id : vendorClearIds)
        item->setValue(id, QString());
}

bool TsubMgr::plainSymbolKey(QByteArrayView field, QByteArrayView& symbol) {
    // Our prefix as bytes, made again only when the prefix text is another one.
    if (!prefixInForce()) {
        // Read through the kept copy: a walk of the prefix itself would detach it from the
        // copy, and the next line would make the bytes again.
        m_prefixFor = keyPrefix;
        ++m_prefixGeneration;
        m_prefixAscii = true;
        m_prefixBytes = m_prefixFor.toLatin1();
        for (const QChar c : std::as_const(m_prefixFor))
            m_prefixAscii = m_prefixAscii && c.unicode() < 0x80;
    }
    if (!m_prefixAscii || field.size() > qsizetype(m_prefixBytes.size()) + 1 + ShortKey)
        return false;
    // The taking off of the prefix as the key's text has it (stripPrefix below).
    const qsizetype n = m_prefixBytes.size();
    if (n > 0 && field.size() > n && field[n] == '_' &&
        sameBytes(field.data(), m_prefixBytes.constData(), n))
        field = field.sliced(n + 1);
    if (field.size() > ShortKey || !noByteFlagged(field, true, '_'))
        return false;
    symbol = field;
    return true;
}

void TsubMgr::processLine(QObject* sender, const QByteArray& line, TReceiveStamp& stamp) {
    // A symbol's line, the feed's common case, is cut in place and routed on its key's
    // bytes: no parser over the whole line, no text of the key.
    QByteArrayView command, keyField, pairs, symbol;
    const bool price = fromPrice(sender);
    if (quoteHead(line, command, keyField, pairs) && plainSymbolKey(keyField, symbol)) {
        routeSymbolLine(sender, line, command, pairs, itemOfShortKey(symbol), price, stamp);
        return;
    }
    LineParser parser(QByteArrayView(line), '|', true);
    const bool two = parser.Next(command) && parser.Next(keyField);
    // The pairs after the key, as a view of the line.
    pairs = parser.position() < 0 ? QByteArrayView()
                                  : QByteArrayView(line).sliced(parser.position() - 1);
    const bool quote = two && (command == "image" || command == "update");
    // The key's text goes into a buffer kept from line to line; a line that a listener
    // brings in while this one is dispatched takes its own.
    QString nestedKey;
    QString& key = m_keyInUse ? nestedKey : m_keyText;
    const bool outer = !m_keyInUse;
    m_keyInUse = true;
    const auto release = qScopeGuard([&] {
        if (outer)
            m_keyInUse = false;
    });
    assignAnsiText(key, keyField);
    // Only a prefix of our own ("<keyPrefix>_", handlePrefix) is taken off; an empty prefix
    // takes nothing. Compared in place, so no prefix text is made for every line.
    auto stripPrefix = [&] {
        const qsizetype n = keyPrefix.size();
        if (n > 0 && key.size() > n && key.at(n) == QLatin1Char('_') && key.startsWith(keyPrefix))
            key.remove(0, n + 1);
    };

    if (quote) {
        stripPrefix();
        // Groups, list data and static images all name their kind after a "_"; a symbol's
        // key without one goes straight to its item.
        const bool plainKey = !key.contains(QLatin1Char('_'));
        QString name = plainKey ? QString() : key;
        QString dataName;
        if (!plainKey && isGroup(name)) {
            while (isGroup(name)) {
            }
            auto* list = groupEntry(name);
            if (list) {
                list->openPending = false;
                if (list->completeCount() == 0) {
                    CloseList(list);
                } else {
                    list->processDDSMessage(line);
                    if (!list->continuationKey.isEmpty())
                        sendRequest({"open", list->continuationKey, name, "mode", "image"}, nullptr,
                                    false);
                }
            }
        } else if (!plainKey && isGroupData(key, dataName)) {
            auto* data = listDataEntry(dataName);
            data->listOpenPending = false;
            if (data->rowListenerCount() == 0)
                CloseListData(data, false);
            else
                withoutRouting(data, !price, [&] { data->processDDSMessage(key, line); });
        } else if (!plainKey && isStaticImage(key)) {
            TsubItem* item = findItem(key.left(key.lastIndexOf(QLatin1Char('_'))));
            if (item) {
                if (!IsNewerUpdate(item, pairs))
                    return;
                item->errorCode = 0;
                item->state = 3;
                item->processCommand(line);
                ClearMktDataVendorData(item);
                item->DispatchData(line);
            }
        } else if (TsubItem* item = itemOfKey(keyField, key)) {
            if (!applyItemLine(item, command, pairs, line, price, stamp))
                return;
        }
    } else if (two && command == "error") {
        zubLogMsg(rt::ansiToString(zubMaskLine(line)), zubLogError);
        stripPrefix();
        if (isStaticImage(key))
            key = key.left(key.lastIndexOf(QLatin1Char('_')));
        if (TsubItem* item = findItem(key)) {
            item->openPending = false;
            if (item->listenerCount() == 0)
                CloseSymbol(item, false);
            else
                item->processError(pairs.toByteArray());
            if (price)
                item->ExtSubscribe();
        } else {
            processError(pairs.toByteArray());
        }
    } else {
        zubLogMsg(QStringLiteral("DDS>|") + rt::ansiToString(zubMaskLine(line)), zubLogInfo);
    }
    if (OnRawMessage)
        OnRawMessage(sender, line);
}

void TsubMgr::processCutLine(QObject* sender, const QByteArray& line, const TAhead& cut,
                             TReceiveStamp& stamp) {
    const QByteArrayView command(cut.at, cut.commandSize);
    const QByteArrayView pairs(cut.bar + 1, line.constData() + line.size() - cut.bar - 1);
    const QByteArrayView symbol(cut.bar - cut.size, cut.size);
    // The slot's item matched the hash and size when it was looked up; a key of its own is
    // never taken from an item, so its bytes decide. Anything else is looked up again (an
    // item made by a listener since, a hash shared by two keys).
    TsubItem* item = cut.item;
    if (!item || !sameBytes(item->m_shortKey, symbol.data(), symbol.size()))
        item = itemOfShortKey(symbol, cut.hash);
    routeSymbolLine(sender, line, command, pairs, item, fromPrice(sender), stamp);
}

void TsubMgr::routeSymbolLine(QObject* sender, const QByteArray& line, QByteArrayView command,
                              QByteArrayView pairs, TsubItem* item, bool price,
                              TReceiveStamp& stamp) {
    if (item && !applyItemLine(item, command, pairs, line, price, stamp))
        return;
    if (OnRawMessage)
        OnRawMessage(sender, line);
}

bool TsubMgr::applyItemLine(TsubItem* item, QByteArrayView command, QByteArrayView pairs,
                            const QByteArray& line, bool price, TReceiveStamp& stamp) {
    // The item's fields were asked for when its key was found in the slots; not so for a
    // key found by its text.
    item->prefetchForUpdate();
    if (!IsNewerUpdate(item, pairs))
        return false;
    item->openPending = false;
    if (item->listenerCount() == 0) {
        item->errorCode = 0;
        item->state = 3;
        withoutRouting(item, true, [&] { item->processCommand(line); });
        ClearMktDataVendorData(item);
        CloseSymbol(item, false);
    } else {
        item->errorCode = 0;
        if (stamp.counter < 0) {
            stamp.counter = highResolutionCounter();
            stamp.timeOfDay = updateTimeOfDay(stamp.counter);
        }
        item->receiveCounter = stamp.counter;
        item->receiveTimeOfDay = stamp.timeOfDay;
        withoutRouting(item, !price, [&] { item->processCommand(line); });
        // Only "image" and "update" come here.
        if (command.size() == 5)
            item->processBodData();
        ClearMktDataVendorData(item);
        if (price || item->state == -2)
            item->state = 1;
        item->DispatchData(line);
    }
    return true;
}

void TsubMgr::processError(const QByteArray& pairs) {
    LineParser parser(pairs, "|", true);
    QByteArray id, value;
    while (parser.Next(id) && parser.Next(value)) {
        int number = 0;
        if (!rt::TryStrToInt(rt::ansiToString(id), number)) {
            zubLogMsg(QStringLiteral("Invalid attribute id: ") + rt::ansiToString(id), zubLogInfo);
            continue;
        }
        if (number == 25)
            lastErrorText = rt::ansiToString(value);
        if (number == 39)
            lastErrorCode = rt::StrToIntDef(rt::ansiToString(value), 0);
    }
    if (lastErrorCode == 20 && OnServerError)
        OnServerError(this);
}

void TsubMgr::processConnect(QObject* sender, bool connected) {
    if (fromPrice(sender)) {
        if (connected)
            reconnect();
        else
            invalidateSymbols(false);
    } else if (connected && secondaryPresent) {
        SendPendingMessage(sender);
    }
    if (chainedOnConnect)
        chainedOnConnect(sender, connected);
}

void TsubMgr::reconnect() {
    // An item without a symbol was never asked for; the server would only answer it with
    // an error, which would mark it failed and wake its listeners.
    for (int i = 0; i < items.Count(); ++i) {
        if (!itemAt(i)->key.isEmpty())
            sendOpen(itemAt(i), false);
    }
    for (int i = 0; i < lists.Count(); ++i) {
        auto* list = static_cast<TsubList*>(lists.GetByIndex(i));
        if (auto* data = dynamic_cast<TsubListData*>(list))
            sendListRows(data, nullptr);
        else if (!list->listName.isEmpty())
            sendRequest({"open", handlePrefix() + list->listName + "_GROUP", list->listName, "mode",
                         "image"},
                        nullptr, false);
    }
}

void TsubMgr::invalidateSymbols(bool force) {
    if (!force && !invalidateOnDisconnect)
        return;
    for (int i = 0; i < items.Count(); ++i)
        itemAt(i)->invalidate();
    for (int i = 0; i < lists.Count(); ++i)
        if (auto* data = dynamic_cast<TsubListData*>(static_cast<TsubList*>(lists.GetByIndex(i))))
            data->invalidate();
}

bool TsubMgr::AddDDSServer(const QString& name, zubServiceClient* client) {
    if (auto* old = static_cast<zubServiceClient*>(servers.GetItem(name))) {
        old->OnMessage = nullptr;
        old->OnConnect = nullptr;
        servers.DeleteItem(name);
    }
    const bool first = servers.Count() == 0;
    servers.AddItem(name, client);
    client->OnMessage = messageHandler();
    client->OnConnect = [alive = m_alive](QObject* s, bool up) {
        if (*alive)
            (*alive)->processConnect(s, up);
    };
    secondaryPresent = true;
    if (first) {
        for (int i = 0; i < items.Count(); ++i)
            itemAt(i)->routeSecondary = true;
        for (int i = 0; i < lists.Count(); ++i)
            if (auto* d = dynamic_cast<TsubListData*>(static_cast<TsubList*>(lists.GetByIndex(i))))
                d->routeSecondary = true;
    }
    return true;
}

bool TsubMgr::DeleteDDSServer(const QString& name) {
    if (name.isEmpty())
        return false;
    if (auto* client = static_cast<zubServiceClient*>(servers.GetItem(name))) {
        client->OnMessage = nullptr;
        servers.DeleteItem(name);
    }
    if (servers.Count() == 0) {
        secondaryPresent = false;
        for (int i = 0; i < items.Count(); ++i)
            itemAt(i)->routeSecondary = false;
        for (int i = 0; i < lists.Count(); ++i)
            if (auto* d = dynamic_cast<TsubListData*>(static_cast<TsubList*>(lists.GetByIndex(i))))
                d->routeSecondary = false;
    }
    return true;
}

bool TsubMgr::AddDDSRule(const QString& productType, const QString& ids) {
    QStringList idList;
    for (const QString& part : QString(ids).replace(QLatin1Char(','), QLatin1Char('+')).split('+'))
        if (!part.trimmed().isEmpty())
            idList << part.trimmed();
    auto* rule = static_cast<TPriceDDSRule*>(rules.GetItem(productType));
    bool changed = false;
    if (!rule) {
        rule = new TPriceDDSRule{productType, idList};
        rules.AddItem(productType, rule);
        changed = true;
    } else if (rule->idList != idList) {
        rule->idList = idList;
        changed = true;
    }
    const bool isDefault = productType == QLatin1String("*");
    if (changed && (isDefault || isNumber(productType)))
        SendPendingMessage(nullptr, productType, isDefault);
    return true;
}

zubServiceClient* TsubMgr::GetDDSServerByProduct(TsubItem* item) const {
    if (!item)
        return nullptr;
    const int productType = GetSubItemProdType(item);
    QString ruleKey = QString::number(productType);
    auto* rule = static_cast<TPriceDDSRule*>(rules.GetItem(ruleKey));
    if (!rule) {
        ruleKey = QStringLiteral("*");
        rule = static_cast<TPriceDDSRule*>(rules.GetItem(ruleKey));
    }
    if (rule) {
        QString name = ruleKey;
        for (const QString& id : rule->idList) {
            int n = -1;
            if (rt::TryStrToInt(id, n) && n >= 0)
                name += QLatin1Char('_') + item->getValue(n);
        }
        return static_cast<zubServiceClient*>(servers.GetItem(name));
    }
    if (vendorOnly && !vendorExchanges.contains(item->getValue(20)))
        return nullptr;
    const QString name =
        (productType == 2 || productType == 3) ? QStringLiteral("FDDS") : QStringLiteral("SDDS");
    return static_cast<zubServiceClient*>(servers.GetItem(name));
}

zubServiceClient* TsubMgr::GetDDSServerByProduct(TsubListData* data) const {
    return data ? GetDDSServerByProduct(data->rowAt(0)) : nullptr;
}

void TsubMgr::AddVendorExchange(const QString& exchange) {
    vendorExchanges.insert(exchange);
    vendorOnly = true;
}

void TsubMgr::AddMktDataVendorExchange(const QString& exchange) {
    vendorDataExchanges.insert(exchange);
}

void TsubMgr::SubscribeSymbolUpdate(TsubItem* item) {
    if (item->key.isEmpty())
        return;
    zubServiceClient* secondary = GetDDSServerByProduct(item);
    if (!secondary || !secondary->GetIsConnected())
        return;
    sendRequest({"close", handlePrefix() + item->key}, secondary, false);
    sendRequest({"open", handlePrefix() + item->key, item->key, "mode", "both"}, secondary, false);
}

void TsubMgr::SubscribeListUpdate(TsubListData* data) {
    if (data->listName.isEmpty())
        return;
    zubServiceClient* secondary = GetDDSServerByProduct(data);
    if (!secondary)
        return;
    sendRequest({"close", handlePrefix() + listMark + data->listName}, nullptr, false);
    sendListRows(data, secondary);
}

void TsubMgr::SendPendingMessage(QObject* sender) {
    zubServiceClient* server = nullptr;
    for (int i = 0; i < servers.Count() && !server; ++i) {
        auto* c = static_cast<zubServiceClient*>(servers.GetByIndex(i));
        if (c->GetClientSocket() == sender)
            server = c;
    }
    if (!server)
        return;
    for (int i = 0; i < items.Count(); ++i) {
        TsubItem* item = itemAt(i);
        if (item->routeSecondary && !item->staticImage && item->state != 0 &&
            GetDDSServerByProduct(item) == server)
            SubscribeSymbolUpdate(item);
    }
    for (int i = 0; i < lists.Count(); ++i) {
        auto* d = dynamic_cast<TsubListData*>(static_cast<TsubList*>(lists.GetByIndex(i)));
        if (d && d->routeSecondary && d->state != 0 && GetDDSServerByProduct(d) == server)
            SubscribeListUpdate(d);
    }
}

void TsubMgr::SendPendingMessage(QObject*, const QString& productType, bool isDefault) {
    if (!rules.GetItem(isDefault ? QStringLiteral("*") : productType))
        return;
    for (int i = 0; i < items.Count(); ++i) {
        TsubItem* item = itemAt(i);
        zubServiceClient* s = GetDDSServerByProduct(item);
        if (item->routeSecondary && !item->staticImage && item->state != 0 && s &&
            s->GetIsConnected())
            SubscribeSymbolUpdate(item);
    }
    for (int i = 0; i < lists.Count(); ++i) {
        auto* d = dynamic_cast<TsubListData*>(static_cast<TsubList*>(lists.GetByIndex(i)));
        zubServiceClient* s = d ? GetDDSServerByProduct(d) : nullptr;
        if (d && d->routeSecondary && d->state != 0 && s && s->GetIsConnected())
            SubscribeListUpdate(d);
    }
}
