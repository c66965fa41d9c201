/*
 * Keeps the attributes, state and listeners of subscribed symbols, symbol lists and list rows. A
 * message passes through a process method into the attributes or members, and for list pages, rows
 * and errors the same method goes on to call the listeners; subscribing and closing are left to
 * the manager. Registrations lie in TEventList, where a removal during a dispatch is a mark
 * because the listener may be running.
 */
#include "subItem.h"

#include "LineParser.h"
#include "rtCodePage.h"
#include "rtSysUtils.h"
#include "subMgr.h"
#include "zubLog.h"

#include <QTime>

std::function<QByteArray(const QString& symbol)> TsubItem::bodDefaults;

TListenerCall* TEventList::slot(int index) {
    // Block b starts at FirstBlock * (2^b - 1) after the calls held inline.
    index -= InlineCalls;
    int start = 0;
    int size = FirstBlock;
    size_t b = 0;
    // For index 7 the offset past the inline calls is 5; block 0 holds offsets 0 to 3 and block 1
    // holds 4 to 11, so the result is entry 1 of block 1.
    while (index >= start + size) {
        start += size;
        size *= 2;
        ++b;
    }
    return &m_blocks[b][size_t(index - start)];
}

TListenerCall& TEventList::append(const QByteArray& procedure, const void* owner,
                                  const QString& ownerClassName) {
    if (m_count == m_capacity) {
        // Capacity grows 2, 6, 14, 30. Blocks stay allocated when entries are removed, so their
        // number alone gives the next size, and references to existing calls stay valid.
        const int size = FirstBlock << m_blocks.size();
        m_blocks.push_back(std::make_unique<TListenerCall[]>(size_t(size)));
        m_capacity += size;
    }
    m_items.push_back(TEventListItem{owner, procedure, ownerClassName, nullptr});
    TListenerCall& c = call(m_count++);
    c = TListenerCall();
    return c;
}

void TEventList::add(const QByteArray& procedure, const void* owner, TsubEvent callback,
                     const QString& ownerClassName) {
    TListenerCall& c = append(procedure, owner, ownerClassName);
    std::unique_ptr<TsubEvent>& kept = m_items.back().callback;
    // The callback gets a heap object of its own because m_items may reallocate: target points at
    // that object, which stays put when its owning pointer moves.
    kept = std::make_unique<TsubEvent>(std::move(callback));
    c.target = kept.get();
    c.call = [](const TListenerCall& self, void* sender) {
        (*static_cast<const TsubEvent*>(self.target))(sender);
    };
}

int TEventList::find(const QByteArray& procedure, const void* owner) const {
    for (int i = 0; i < m_count; ++i) {
        const TEventListItem& r = at(i);
        // Marked entries are passed over, so removing the same pair twice during one dispatch
        // reaches a second registration of it, not the first again.
        if (!call(i).deleted && r.owner == owner && r.procedure == procedure)
            return i;
    }
    return -1;
}

// Only outside a dispatch: the entries after it move down a place.
void TEventList::removeAt(int index) {
    for (int i = index; i + 1 < m_count; ++i)
        call(i) = std::move(call(i + 1));
    call(--m_count) = TListenerCall();
    m_items.erase(m_items.begin() + index);
}

// Closes the gaps in one pass and keeps registration order. With A, a marked B and C, C moves to
// place 1 in both the calls and m_items, and the count becomes 2. Overwriting or dropping an item
// frees its callback, so no listener of the list may be running.
void TEventList::compact() {
    int kept = 0;
    for (int i = 0; i < m_count; ++i) {
        if (call(i).deleted)
            continue;
        if (kept != i) {
            call(kept) = std::move(call(i));
            m_items[size_t(kept)] = std::move(m_items[size_t(i)]);
        }
        ++kept;
    }
    for (int i = kept; i < m_count; ++i)
        call(i) = TListenerCall();
    m_items.resize(size_t(kept));
    m_count = kept;
}

namespace {

// The remove of a listener: a mark while a dispatch runs, a shift otherwise.
void removeFrom(TEventList& list, const QByteArray& procedure, const void* owner, bool dispatching,
                bool& compactPending) {
    const int i = list.find(procedure, owner);
    if (i < 0)
        return;
    if (dispatching) {
        list.call(i).deleted = true;
        compactPending = true;
    } else {
        list.removeAt(i);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TsubItem

TsubItem::~TsubItem() = default;

void TsubItem::AddOnData(const QByteArray& procedure, const void* owner, TsubEvent callback,
                         const QString& ownerClassName) {
    m_listeners.add(procedure, owner, std::move(callback), ownerClassName);
}

void TsubItem::DeleteOnData(const QByteArray& procedure, const void* owner) {
    removeFrom(m_listeners, procedure, owner, dispatching, compactPending);
}

void TsubItem::DispatchData(const QByteArray& line) {
    // A listener may dispatch again (a nested refresh): the outer dispatch keeps its flag.
    const bool outer = !dispatching;
    dispatching = true;
    // The count is taken before the first call, so a listener registered by another one waits for
    // a later dispatch, which may be a nested one.
    const int n = m_listeners.count();
    for (int i = 0; i < n && i < m_listeners.count(); ++i) {
        // Removal waits for the end of the dispatch, so the call stays where it is.
        TListenerCall& entry = m_listeners.call(i);
        if (entry.deleted)
            continue;
        try {
            entry(this);
        } catch (const std::exception& e) {
            dumpTrace(e, line);
            // A listener that throws is dropped for good and those after it still run, whereas
            // TsubList::dispatch keeps the listener and ends the round.
            entry.deleted = true;
            compactPending = true;
            zubLogMsg(
                QStringLiteral("Dispatch data error,symbol: %1, Event from: %2, Event Index: %3")
                    .arg(key, m_listeners.at(i).ownerClassName)
                    .arg(i),
                zubLogError);
        }
    }
    // Compacting is left to the outermost dispatch, as an inner one returns into a loop that still
    // relies on its indexes. The item is used after the calls, so a listener must not delete it.
    if (outer) {
        if (compactPending) {
            m_listeners.compact();
            compactPending = false;
        }
        dispatching = false;
    }
}

QString TsubItem::lastUpdateTime() const {
    if (receiveTimeOfDay < 0)
        return QString();
    return QTime::fromMSecsSinceStartOfDay(receiveTimeOfDay)
        .toString(QStringLiteral("hh:mm:ss.zzz"));
}

void TsubItem::invalidate() {
    state = -1;
    DispatchData(QByteArray());
}

const TsubItem::TPriceFigures& TsubItem::priceFigures() const {
    // The attributes are parsed again only after the change count has moved. Assigning a fresh
    // struct also drops the kept decimals answer, which belonged to the old ladder.
    if (m_figuresAt != changeCount()) {
        TPriceFigures f;
        f.ladder = getValue(73);
        f.hasFactor = rt::TryStrToFloat(getValue(1504), f.factor);
        if (!f.hasFactor)
            f.factor = 1;
        f.hasDenominator = rt::TryStrToInt(rt::Trim(getValue(1500)), f.denominator);
        if (!f.hasDenominator)
            f.denominator = 0;
        m_figures = std::move(f);
        m_figuresAt = changeCount();
    }
    return m_figures;
}

void TsubItem::processCommand(const QByteArray& line) {
    TAttrObject::processCommand(line);
    ExtSubscribe();
}

void TsubItem::ExtSubscribe() {
    // Runs after each processed line but does nothing once state is 1, so whoever sets that state
    // has to do it after processCommand for the routing to take place.
    if (!routeSecondary || state == 1 || staticImage || !manager || !manager->hasSecondary())
        return;
    manager->SubscribeSymbolUpdate(this);
    if (manager->GetDDSServerByProduct(this))
        manager->CloseSymbol(this, true);
}

void TsubItem::processBodData(const QByteArray* defaults) {
    QByteArray line;
    if (defaults)
        line = *defaults;
    else if (bodDefaults)
        line = bodDefaults(key);
    if (line.isEmpty())
        return;
    // processCommand ends in ExtSubscribe, and default values must not start a subscription, so
    // routing is off while they are applied and then put back as it was.
    const bool route = routeSecondary;
    routeSecondary = false;
    // The stored defaults complete the image just processed, and its listeners are told of
    // both at once: they must still read an image. Defaults handed over later (the file came
    // after the image) are a message of their own.
    if (defaults)
        processCommand(line);
    else
        processJoiningCommand(line);
    routeSecondary = route;
}

void TsubItem::processError(const QByteArray& pairs) {
    LineParser parser(pairs, "|", true);
    QByteArray id, value;
    // 25|Unknown|39|7 gives errorText Unknown, errorCode 7 and state -2. The value is read before
    // the id is checked, so a bad id skips its whole pair and the next one stays aligned; an id
    // without a value ends the loop.
    while (parser.Next(id) && parser.Next(value)) {
        int number = 0;
        if (!rt::TryStrToInt(rt::ansiToString(id), number)) {
            zubLogMsg(QStringLiteral("Invalid attribute id: ") + rt::ansiToString(id), zubLogInfo);
            continue;
        }
        if (number == 25)
            errorText = rt::ansiToString(value);
        if (number == 39)
            errorCode = rt::StrToIntDef(rt::ansiToString(value), 0);
        state = -2;
    }
    DispatchData(QByteArray());
}

void TsubItem::CloseSubscription() {
    if (manager)
        manager->CloseSymbol(this, false);
}

// ---------------------------------------------------------------------------------------
// TsubList

TsubList::~TsubList() = default;

void TsubList::AddOnComplete(const QByteArray& procedure, const void* owner, TsubEvent callback,
                             const QString& ownerClassName) {
    m_complete.add(procedure, owner, std::move(callback), ownerClassName);
}

void TsubList::DeleteOnComplete(const QByteArray& procedure, const void* owner) {
    removeFrom(m_complete, procedure, owner, dispatching, compactPending);
}

void TsubList::dispatch(TEventList& list, void* sender, const QByteArray& line) {
    const bool outer = !dispatching;
    dispatching = true;
    const int n = list.count();
    try {
        for (int i = 0; i < n && i < list.count(); ++i) {
            TListenerCall& entry = list.call(i);
            if (!entry.deleted)
                entry(sender);
        }
    } catch (const std::exception& e) {
        // The failing listener stays; the later ones wait for the next dispatch.
        dumpTrace(e, line);
    }
    if (outer) {
        if (compactPending) {
            list.compact();
            compactPending = false;
        }
        dispatching = false;
    }
}

void TsubList::DispatchComplete() {
    dispatch(m_complete, this, QByteArray());
}

void TsubList::processDDSMessage(const QByteArray& line) {
    TAttrObject page;
    page.processCommand(line);
    // A page carries up to twenty members, in 1400 to 1419, and empty ones are skipped. They join
    // those of earlier pages, since the list is not emptied here.
    for (int id = 1400; id <= 1419; ++id) {
        const QString member = page.getValue(id);
        if (!member.isEmpty())
            Add(member);
    }
    continuationKey = page.getValue(1420);
    // A key in 1420 means that more pages follow, so state 1 and the completion call wait for the
    // page without one.
    if (continuationKey.isEmpty()) {
        state = 1;
        DispatchComplete();
    }
    // Otherwise the manager asks for the next page.
}

void TsubList::CloseSubscription() {
    if (manager)
        manager->CloseList(this);
}

// ---------------------------------------------------------------------------------------
// TsubListData

TsubListData::~TsubListData() {
    // The list owns its rows, so pointers got from getData, rowAt or a dispatch end with it.
    qDeleteAll(m_rows);
}

void TsubListData::AddOnData(const QByteArray& procedure, const void* owner, TsubEvent callback,
                             const QString& ownerClassName) {
    m_rowListeners.add(procedure, owner, std::move(callback), ownerClassName);
}

void TsubListData::DeleteOnData(const QByteArray& procedure, const void* owner) {
    removeFrom(m_rowListeners, procedure, owner, dispatching, compactPending);
}

void TsubListData::DispatchData(TsubItem* row, const QByteArray& line) {
    dispatch(m_rowListeners, row, line);
}

TsubItem* TsubListData::getDataByKey(const QString& rowKey) const {
    return m_rows.value(rowKey, nullptr);
}

TsubItem* TsubListData::getData(int row) const {
    // Looks the number up as key text, whereas rowAt counts places in text order: with rows 1, 2
    // and 10, getData(2) is row 2 but rowAt(1) is row 10.
    return getDataByKey(QString::number(row));
}

TsubItem* TsubListData::rowAt(int index) const {
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    return std::next(m_rows.begin(), index).value();
}

void TsubListData::processDDSMessage(const QString& replyKey, const QByteArray& line) {
    // The row key is the text after the last underscore: A_B_12 gives 12. Without an underscore
    // lastIndexOf returns -1, and the whole key is used.
    const QString rowKey = replyKey.mid(replyKey.lastIndexOf(QLatin1Char('_')) + 1);
    TsubItem*& row = m_rows[rowKey];
    if (!row)
        row = new TsubItem;
    row->processCommand(line);
    // Has to come before state is set below, because state 1 turns it off: routing is tried only
    // up to the first image or update.
    if (routeSecondary && state != 1 && manager && manager->hasSecondary()) {
        manager->SubscribeListUpdate(this);
        if (manager->GetDDSServerByProduct(this))
            manager->CloseListData(this, true);
    }
    const QByteArray command = line.left(line.indexOf('|'));
    // Other commands still reach the row and its listeners but leave both states as they were.
    if (command == "image" || command == "update") {
        row->state = 1;
        state = 1;
    }
    DispatchData(row, line);
}

void TsubListData::CloseSubscription() {
    if (manager)
        manager->CloseListData(this, false);
}

int GetSubItemProdType(const TsubItem* item) {
    // A result of 0 stands for a null item as well as for an attribute 22 that is not a number.
    return item ? rt::StrToIntDef(item->getValue(22), 0) : 0;
}

