/*
 * Keeps price alerts in two owning lists, active and fired, and moves an alert from the first to
 * the second when a market-data update reaches its threshold. Adding, updating or running an alert
 * puts a listener on its symbol's live item, and each update then enters OnSymbolData, which tests
 * the symbol's alerts before it moves or announces one. The id maps and per-symbol lists hold raw
 * pointers into the owning lists, so all of them must change together. The alert file is read
 * before the first save, and a fired alert's action is queued for the event loop.
 */
#include "KX2PriceAlertModel.h"

#include "rtCodePage.h"
#include "rtDateUtils.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVarLengthArray>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

// --- the record ---

namespace {

const char* const kActionCodes[] = {"PopUpMsg", "ActiveOrd", "PopMsgNActOrd"};

QString boolText(bool on) {
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

// Any number other than 0 is on, so "-1" and "1" read alike. Other text is on only when it spells
// "true" in any case, and an empty value is off.
bool readBool(const QString& text) {
    double number = 0;
    if (rt::TryStrToFloat(text.trimmed(), number))
        return number != 0;
    return text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// A parsed infinity or NaN falls back as well; a NaN threshold would make both comparisons in
// CheckTrigger false for good.
double readDouble(const QString& text, double fallback) {
    double value = 0;
    return rt::TryStrToFloat(text.trimmed(), value) && std::isfinite(value) ? value : fallback;
}

int readInt(const QString& text, int fallback) {
    int value = 0;
    return rt::TryStrToInt(text.trimmed(), value) ? value : fallback;
}

// A line break would end the file's line in the middle of a record.
QString oneLine(QString text) {
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text.trimmed();
}

}  // namespace

// The whole record is copied and the id put back, because the model's hashes are keyed by it.
// LastPrice and the alerted state do come along from the source.
void TPriceAlertObj::Assign(const TPriceAlertObj& s) {
    const QString id = Id;
    *this = s;
    Id = id;
}

// Codes outside 0 to 2 give empty text, which Encode leaves out of the record.
QString TPriceAlertObj::ActionCode(int action) {
    return action >= 0 && action < 3 ? QString::fromLatin1(kActionCodes[action]) : QString();
}

// Id and LastPrice are not part of the text: SaveToFile writes the id in front of it, and a record
// read back starts with a last price of 0. An action of 3, an empty order number and an empty
// remark leave no item.
QString TPriceAlertObj::Encode() const {
    QStringList items;
    const auto add = [&items](const char* name, const QString& value) {
        if (!value.isEmpty())
            items << QLatin1String(name) + u'=' + value;
    };
    // Always named, even empty: a record without its symbol item is no record to the
    // reader, and an alert still being filled in would lose its thresholds.
    items << QStringLiteral("Symbol=") + Symbol;
    add("PrcDspRatio", rt::FloatToStr(PrcDspRatio));
    add("AbovePrice", rt::FloatToStr(AbovePrice));
    add("BelowPrice", rt::FloatToStr(BelowPrice));
    add("Side", QString::number(Side));
    add("Action", ActionCode(Action));
    add("OrderNumber", OrderNumber);
    add("IsMonitor", boolText(IsMonitor));
    add("TriggerPrice", rt::FloatToStr(TriggerPrice));
    add("AlertedTime", rt::FloatToStr(AlertedTime));
    add("IsAlerted", boolText(IsAlerted));
    add("IsCheckAbvPrc", boolText(IsCheckAbvPrc));
    add("IsCheckBlwPrc", boolText(IsCheckBlwPrc));
    add("IsBondFormat", boolText(IsBondFormat));
    add("Denominator", QString::number(Denominator));
    add("Remark", Remark);
    return rt::joinCommaText(items);
}

// Works in two steps: all items are collected first, and the fields are assigned only once the
// symbol and a threshold were seen, so a refused text changes nothing.
void TPriceAlertObj::Decode(const QString& text) {
    if (text.isEmpty())
        return;
    // Names compare without regard to case, and the first of a name counts, as a string
    // list's values do.
    static const char* const names[] = {
        "Symbol",       "PrcDspRatio", "AbovePrice", "BelowPrice",    "Side",
        "Action",       "OrderNumber", "IsMonitor",  "TriggerPrice",  "AlertedTime",
        "IsAlerted",    "IsCheckAbvPrc", "IsCheckBlwPrc", "IsBondFormat", "Denominator",
        "Remark"};
    constexpr int kNames = int(std::size(names));
    QString values[kNames];
    // Kept apart from the values because an item may be named and still empty: "Symbol=" counts as
    // seen, while a missing symbol item does not.
    bool seen[kNames] = {};
    for (const QString& item : rt::splitCommaText(text)) {
        const qsizetype eq = item.indexOf(u'=');
        // Skips items without an equals sign and items with nothing in front of it.
        if (eq <= 0)
            continue;
        const QStringView name = QStringView(item).left(eq);
        for (int n = 0; n < kNames; ++n)
            if (!seen[n] && name.compare(QLatin1String(names[n]), Qt::CaseInsensitive) == 0) {
                seen[n] = true;
                // Only the first equals sign separates, so a remark such as "a=b" comes through
                // whole.
                values[n] = item.mid(eq + 1);
                break;
            }
    }
    // These serve as indexes into values and seen, so their order must stay that of the names
    // above.
    enum {
        nSymbol, nPrcDspRatio, nAbovePrice, nBelowPrice, nSide, nAction, nOrderNumber,
        nIsMonitor, nTriggerPrice, nAlertedTime, nIsAlerted, nIsCheckAbvPrc, nIsCheckBlwPrc,
        nIsBondFormat, nDenominator, nRemark
    };
    if (!seen[nSymbol] || !(seen[nAbovePrice] || seen[nBelowPrice]))
        return;
    Symbol = values[nSymbol];
    PrcDspRatio = readDouble(values[nPrcDspRatio], 1.0);
    // A ratio of 0 is replaced by the neutral 1, just as a missing or unreadable one is.
    if (PrcDspRatio == 0)
        PrcDspRatio = 1.0;
    AbovePrice = readDouble(values[nAbovePrice], 0);
    BelowPrice = readDouble(values[nBelowPrice], 0);
    // A missing side becomes -1, which CheckTrigger refuses, so such an alert does not fire.
    Side = readInt(values[nSide], -1);
    const QString action = values[nAction];
    // Unlike the item names, the action codes must match in case; an unknown code keeps the
    // record's action.
    for (int code = 0; code < 3; ++code)
        if (action == QLatin1String(kActionCodes[code]))
            Action = code;
    OrderNumber = values[nOrderNumber];
    IsMonitor = readBool(values[nIsMonitor]);
    TriggerPrice = readDouble(values[nTriggerPrice], 0);
    // The clock is read only for a time that is not a number.
    if (!rt::TryStrToFloat(values[nAlertedTime].trimmed(), AlertedTime))
        AlertedTime = rt::Now();
    IsAlerted = readBool(values[nIsAlerted]);
    IsCheckAbvPrc = readBool(values[nIsCheckAbvPrc]);
    IsCheckBlwPrc = readBool(values[nIsCheckBlwPrc]);
    IsBondFormat = readBool(values[nIsBondFormat]);
    Denominator = readInt(values[nDenominator], 0);
    Remark = values[nRemark];
}

// --- the model ---

namespace {

// The holder is built on first use and handed out by reference, so GetInstance can fill it and
// ResetInstance can empty it. After a reset the next GetInstance makes a new model.
std::unique_ptr<TKX2PriceAlertModel>& instance() {
    static std::unique_ptr<TKX2PriceAlertModel> model;
    return model;
}

}  // namespace

TKX2PriceAlertModel::TKX2PriceAlertModel() : m_context(std::make_unique<QObject>()) {}

// The listeners come off first, or a live item would call into a destroyed model. An item whose
// manager is gone is left alone, since its pointer may no longer be valid. Destroying the context
// object then discards the actions still queued on it.
TKX2PriceAlertModel::~TKX2PriceAlertModel() {
    for (const QString& symbol : m_watchOrder) {
        const Watch watch = m_watched.value(symbol);
        if (watch.item && watch.itemAlive())
            watch.item->DeleteOnData(this, &TKX2PriceAlertModel::OnSymbolData);
    }
    m_context.reset();
    m_notifier.ClearAllChanelCallback();
}

TKX2PriceAlertModel* TKX2PriceAlertModel::GetInstance() {
    if (!instance())
        instance() = std::make_unique<TKX2PriceAlertModel>();
    return instance().get();
}

void TKX2PriceAlertModel::ResetInstance() {
    instance().reset();
}

// The pointer belongs to the model. It survives the alert's firing, which hands over ownership
// without moving the record, but not its deletion.
TPriceAlertObj* TKX2PriceAlertModel::FindAlert(const QString& id) const {
    if (TPriceAlertObj* r = m_activeById.value(id))
        return r;
    return m_alertedById.value(id);
}

QList<TPriceAlertObj*> TKX2PriceAlertModel::ActiveAlerts() const {
    QList<TPriceAlertObj*> out;
    for (const auto& r : m_active)
        out << r.get();
    return out;
}

QList<TPriceAlertObj*> TKX2PriceAlertModel::AlertedAlerts() const {
    QList<TPriceAlertObj*> out;
    for (const auto& r : m_alerted)
        out << r.get();
    return out;
}

// The count is what OnSymbolData found on the symbol's last update; a symbol just listened to
// shows 0.
QStringList TKX2PriceAlertModel::WatchedSymbols() const {
    QStringList out;
    for (const QString& symbol : m_watchOrder)
        out << symbol + u'=' + QString::number(m_watched.value(symbol).count);
    return out;
}

// Ids are unique over both lists, so an alert keeps its id when it fires. The counter only rises,
// so a deleted id does not come back: after 1, 2 and 3, deleting 3 makes the next one 4.
QString TKX2PriceAlertModel::nextId() {
    QString id;
    do
        id = QString::number(++m_counter);
    while (m_activeById.contains(id) || m_alertedById.contains(id));
    return id;
}

// Files the record in all three active containers. Id and Symbol must be final here, because
// takeActive finds the record again through them.
void TKX2PriceAlertModel::insertActive(std::unique_ptr<TPriceAlertObj> record) {
    TPriceAlertObj* r = record.get();
    m_activeById.insert(r->Id, r);
    m_bySymbol[r->Symbol].push_back(r);
    m_active.push_back(std::move(record));
}

// Undoes insertActive and hands the ownership to the caller; dropping the result destroys the
// record. An unknown id gives nullptr.
std::unique_ptr<TPriceAlertObj> TKX2PriceAlertModel::takeActive(const QString& id) {
    TPriceAlertObj* r = m_activeById.take(id);
    if (!r)
        return nullptr;
    auto bySymbol = m_bySymbol.find(r->Symbol);
    if (bySymbol != m_bySymbol.end()) {
        std::erase(*bySymbol, r);
        // Empty per-symbol lists are removed so that the hash does not grow with symbols that have
        // no alerts left.
        if (bySymbol->empty())
            m_bySymbol.erase(bySymbol);
    }
    const auto at = std::find_if(m_active.begin(), m_active.end(),
                                 [r](const auto& p) { return p.get() == r; });
    // A record found by id is also in m_active, as the two are filled and emptied together, so the
    // search result needs no test for the end.
    std::unique_ptr<TPriceAlertObj> out = std::move(*at);
    m_active.erase(at);
    return out;
}

// Rewrites the whole file. With AutoSave off nothing is written until SaveToFile is called.
void TKX2PriceAlertModel::changed() {
    if (AutoSave)
        SaveToFile();
}

// The alert is filed, announced and saved before its symbol is watched, so listeners hear of it on
// the add channel before an update for it can arrive. The returned record may already have fired.
TPriceAlertObj* TKX2PriceAlertModel::AddAlert(const TPriceAlertObj* record) {
    if (!record)
        return nullptr;
    // The earlier sessions' alerts come first and keep the numbers below the new one's.
    if (AutoSave)
        LoadFromFile();
    auto copy = std::make_unique<TPriceAlertObj>();
    copy->Assign(*record);
    copy->Symbol = copy->Symbol.trimmed();
    copy->Remark = oneLine(copy->Remark);
    copy->Id = nextId();
    TPriceAlertObj* r = copy.get();
    insertActive(std::move(copy));
    m_notifier.FireChannelizedEvent(AddChannel, r);
    changed();
    // A running alert on a live item is tested at once and may fire here.
    WatchSymbol(r);
    return r;
}

// Looks the alert up by id among the active ones; a fired or unknown alert is left untouched.
void TKX2PriceAlertModel::UpdateAlert(const TPriceAlertObj* record) {
    if (!record)
        return;
    TPriceAlertObj* r = m_activeById.value(record->Id);
    if (!r)
        return;
    // Read before Assign overwrites it, because the record is still filed under this symbol.
    // Callers should therefore pass an edited copy, not the model's own record with its symbol
    // already changed.
    const QString oldSymbol = r->Symbol;
    r->Assign(*record);
    r->Symbol = r->Symbol.trimmed();
    r->Remark = oneLine(r->Remark);
    if (r->Symbol != oldSymbol) {
        // The per-symbol list follows, keeping the list order of the new symbol.
        auto old = m_bySymbol.find(oldSymbol);
        if (old != m_bySymbol.end()) {
            std::erase(*old, r);
            if (old->empty())
                m_bySymbol.erase(old);
        }
        // Rebuilt from m_active, not appended to. With A and C on one symbol and B between them in
        // the list, moving B to that symbol gives A, B, C, where appending would give A, C, B.
        std::vector<TPriceAlertObj*>& list = m_bySymbol[r->Symbol];
        list.clear();
        for (const auto& p : m_active)
            if (p->Symbol == r->Symbol)
                list.push_back(p.get());
    }
    m_notifier.FireChannelizedEvent(UpdateChannel, r);
    changed();
    // The old symbol's listener is not removed here; its next update finds no running alert and
    // drops it.
    WatchSymbol(r);
}

void TKX2PriceAlertModel::DeleteAlerts(const TPriceAlertObj* record) {
    if (record && !record->Id.isEmpty())
        DeleteAlerts(QStringList{record->Id});
}

// Compares addresses only and never reads through the pointer, so it may be asked about a record
// that was already destroyed.
bool TKX2PriceAlertModel::owns(const TPriceAlertObj* record) const {
    for (const auto* list : {&m_active, &m_alerted})
        for (const auto& r : *list)
            if (r.get() == record)
                return true;
    return false;
}

// Takes ids of both lists and saves once for the whole batch. Neither channel fires for a
// deletion.
void TKX2PriceAlertModel::DeleteAlerts(const QStringList& ids) {
    // Raised before anything is destroyed; OnSymbolData compares this number to learn that its
    // collected pointers may be stale.
    ++m_deletions;
    bool any = false;
    for (const QString& id : ids) {
        if (id.isEmpty())
            continue;
        if (takeActive(id))
            any = true;
        if (TPriceAlertObj* r = m_alertedById.take(id)) {
            // Taking the id only removed the lookup entry; the record itself is destroyed here.
            std::erase_if(m_alerted, [r](const auto& p) { return p.get() == r; });
            any = true;
        }
    }
    if (any)
        changed();
}

// Restarts a stopped alert; one that has fired is no longer active and is ignored. The flag is set
// on the object passed in, so it must be the model's record, as FindAlert returns it, and not a
// copy.
void TKX2PriceAlertModel::RunAlert(TPriceAlertObj* record) {
    if (!record || record->IsMonitor || !m_activeById.contains(record->Id))
        return;
    record->IsMonitor = true;
    m_notifier.FireChannelizedEvent(UpdateChannel, record);
    changed();
    WatchSymbol(record);
}

// The symbol's listener stays until the next update, which counts the running alerts and removes
// it when there are none.
void TKX2PriceAlertModel::StopAlert(TPriceAlertObj* record) {
    if (!record || !record->IsMonitor)
        return;
    record->IsMonitor = false;
    m_notifier.FireChannelizedEvent(UpdateChannel, record);
    changed();
}

// Sets all the flags first and gathers each symbol once. Three stopped alerts on two symbols thus
// cost one save and at most two walks through OnSymbolData.
void TKX2PriceAlertModel::RunAll() {
    QStringList symbols;
    const QList<TPriceAlertObj*> list = ActiveAlerts();
    for (TPriceAlertObj* r : list) {
        if (r->IsMonitor)
            continue;
        r->IsMonitor = true;
        m_notifier.FireChannelizedEvent(UpdateChannel, r);
        if (!symbols.contains(r->Symbol))
            symbols << r->Symbol;
    }
    if (symbols.isEmpty())
        return;
    changed();
    // Goes by symbol and not by record, because a walk can fire several alerts and move them out
    // of the active list.
    for (const QString& symbol : symbols) {
        TsubItem* item = liveItem(symbol);
        if (!item)
            continue;
        if (!watching(symbol, item))
            listen(symbol, item);
        // Without this call an alert whose threshold is already passed would wait for the item's
        // next update.
        if (item->state == 1)
            OnSymbolData(item);
    }
}

void TKX2PriceAlertModel::StopAll() {
    bool any = false;
    for (TPriceAlertObj* r : ActiveAlerts())
        if (r->IsMonitor) {
            r->IsMonitor = false;
            m_notifier.FireChannelizedEvent(UpdateChannel, r);
            any = true;
        }
    if (any)
        changed();
}

// Answers nullptr without a manager or for an empty symbol. The alert then stays marked as
// running, but no listener is placed for it.
TsubItem* TKX2PriceAlertModel::liveItem(const QString& symbol) const {
    TsubMgr* manager = Subscriptions ? Subscriptions() : TsubMgr::last();
    if (!manager || symbol.isEmpty())
        return nullptr;
    return manager->symbolOf(symbol);
}

void TKX2PriceAlertModel::listen(const QString& symbol, TsubItem* item) {
    item->AddOnData(this, &TKX2PriceAlertModel::OnSymbolData,
                    QStringLiteral("TKX2PriceAlertModel"));
    // The count starts at 0 and is filled in by OnSymbolData. An item without a manager has no
    // lifetime to follow and is treated as alive.
    Watch watch{item, 0, {}, item->manager != nullptr};
    if (item->manager)
        watch.lifetime = item->manager->lifetime();
    m_watched.insert(symbol, watch);
    // Must name the same symbols as m_watched; the destructor and WatchedSymbols walk this list to
    // find the entries.
    m_watchOrder << symbol;
}

// The entry is copied out before it is removed. For a symbol that is not watched the copy holds no
// item, and nothing happens.
void TKX2PriceAlertModel::unlisten(const QString& symbol) {
    const Watch watch = m_watched.take(symbol);
    m_watchOrder.removeAll(symbol);
    if (watch.item && watch.itemAlive())
        watch.item->DeleteOnData(this, &TKX2PriceAlertModel::OnSymbolData);
}

// To be asked before the stored item pointer is used, because the item goes away with its manager.
bool TKX2PriceAlertModel::Watch::itemAlive() const {
    return !managed || TsubMgr::alive(lifetime);
}

bool TKX2PriceAlertModel::watching(const QString& symbol, TsubItem* item) {
    const auto it = m_watched.constFind(symbol);
    if (it == m_watched.constEnd())
        return false;
    // The same address is not proof enough: a new manager's item may lie where a freed one was, so
    // the old lifetime is checked too.
    if (it->item == item && it->itemAlive())
        return true;
    unlisten(symbol);
    return false;
}

// May be called repeatedly for the same symbol: an existing listener on the live item is kept and
// no second one is added.
void TKX2PriceAlertModel::WatchSymbol(TPriceAlertObj* record) {
    if (!record || !record->IsMonitor)
        return;
    TsubItem* item = liveItem(record->Symbol);
    if (!item)
        return;
    if (!watching(record->Symbol, item))
        listen(record->Symbol, item);
    if (item->state == 1)
        OnSymbolData(item);
}

// Both thresholds include their own value, so an upper threshold of 100 fires at exactly 100. A
// threshold counts only while its check flag is set. The side test also keeps the index within the
// price arrays.
bool TKX2PriceAlertModel::CheckTrigger(TPriceAlertObj* r, const Prices& prices) const {
    if (!prices.live || r->Side < 1 || r->Side > 3)
        return false;
    // A price the item does not carry (yet) is no price: comparing it as 0 would fire every
    // lower threshold on an empty bid and release stored orders on nothing.
    if (!prices.have[r->Side])
        return false;
    const double price = prices.value[r->Side];
    const bool upper = r->IsCheckAbvPrc && price >= r->AbovePrice;
    const bool lower = r->IsCheckBlwPrc && price <= r->BelowPrice;
    if (upper || lower)
        r->TriggerPrice = price;
    return upper || lower;
}

// Runs in two passes: the first only marks and collects the symbol's alerts, the second moves the
// fired ones and notifies. Calling listeners inside the first pass would let them change the list
// being walked.
void TKX2PriceAlertModel::OnSymbolData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item)
        return;
    const QString symbol = item->key;
    const auto watched = m_watched.constFind(symbol);
    // Only the items this model listens to are market data it knows.
    if (watched == m_watched.constEnd() || watched->item != item)
        return;
    int running = 0;
    // The changed alerts stay where they are until the walk is over.
    QVarLengthArray<TPriceAlertObj*, 16> changedAlerts;
    // Bid, ask and last are read once for all the symbol's alerts.
    Prices prices;
    // An item in state 0 or with a negative error code fires nothing, though its last price is
    // still taken over below.
    prices.live = item->state != 0 && item->errorCode >= 0;
    // The attribute numbers equal the Side values, so CheckTrigger can index with Side directly;
    // slot 0 stays unused.
    for (int a = 1; a <= 3; ++a)
        prices.have[a] = rt::TryStrToFloat(item->getValue(a).trimmed(), prices.value[a]);
    const bool haveLast = prices.have[3];
    const double last = prices.value[3];
    const auto list = m_bySymbol.constFind(symbol);
    // Nothing below changes the per-symbol list: fired alerts move after the walk.
    const qsizetype count = list == m_bySymbol.constEnd() ? 0 : qsizetype(list->size());
    for (qsizetype i = 0; i < count; ++i) {
        TPriceAlertObj* r = (*list)[size_t(i)];
        if (!r->IsMonitor || r->IsAlerted)
            continue;
        ++running;
        bool change = false;
        // Followed for each running alert, including those that test the bid or the ask, so that
        // listeners can show the current price.
        if (haveLast && last != r->LastPrice) {
            r->LastPrice = last;
            change = true;
        }
        if (CheckTrigger(r, prices)) {
            // Only a mark for the second pass; the record stays in the active list until
            // MarkAlerted moves it.
            r->IsAlerted = true;
            --running;
            change = true;
        }
        if (change)
            changedAlerts.append(r);
    }
    bool fired = false;
    // Remembered so that the search in owns is needed only if a listener really deleted something
    // during the notifications.
    const quint64 deletions = m_deletions;
    for (TPriceAlertObj* r : changedAlerts) {
        // A listener that deleted alerts may have taken one of these with it.
        if (m_deletions != deletions && !owns(r))
            continue;
        // The move comes before the event, so a handler that asks IsActive about a fired alert
        // gets false.
        if (r->IsAlerted) {
            MarkAlerted(r);
            fired = true;
        }
        m_notifier.FireChannelizedEvent(UpdateChannel, r);
    }
    if (running > 0) {
        // Looked up afresh, because a listener may have changed m_watched since the first lookup.
        // With two running alerts of which one fires, the count becomes 1 and the listener stays;
        // when the second fires too, it reaches 0 and the listener goes.
        if (const auto w = m_watched.find(symbol); w != m_watched.end())
            w->count = running;
    } else {
        unlisten(symbol);
    }
    if (fired)
        changed();
}

// Stamps the time and passes the owning pointer from the active to the fired list. The record
// keeps its address, so OnSymbolData can still announce it afterwards.
void TKX2PriceAlertModel::MarkAlerted(TPriceAlertObj* record) {
    record->IsMonitor = false;
    record->IsAlerted = true;
    record->AlertedTime = rt::Now();
    std::unique_ptr<TPriceAlertObj> owned = takeActive(record->Id);
    if (owned && !m_alertedById.contains(record->Id)) {
        m_alertedById.insert(record->Id, record);
        m_alerted.push_back(std::move(owned));
    }
    if (!OnAlerted)
        return;
    // The action (a modal message, an order activation that may ask) runs once the update
    // that fired it is done, never inside a market-data dispatch.
    const TPriceAlertObj copy = *record;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, copy] {
            // Tested again because the handler may have been removed while the call was waiting.
            if (OnAlerted)
                OnAlerted(copy);
        },
        Qt::QueuedConnection);
}

// --- the file ---

namespace {

// A byte order mark selects UTF-8 or UTF-16 and is cut off, or it would end up in the first line.
// Text without a mark is read as ANSI, the form SaveToFile writes.
QString decodeFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                                   : QStringDecoder::Utf16BE);
        return decoder(bytes.mid(2));
    }
    return rt::ansiToString(bytes);
}

}  // namespace

// Adds the file's alerts behind those already in the lists, without events and without saving.
void TKX2PriceAlertModel::LoadFromFile() {
    if (m_fileLoaded)
        return;
    QFile file(FileName);
    if (!file.exists())
        return;
    // Set before opening, so a file that cannot be opened is reported once and not tried again. A
    // missing file leaves the flag unset.
    m_fileLoaded = true;
    if (!file.open(QIODevice::ReadOnly)) {
        zubLogMsg(QStringLiteral("Load KX2Alert.alt file failed:") + file.errorString(),
                  zubLogError);
        return;
    }
    const QString text = decodeFile(file.readAll());
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& line : lines) {
        // The part before the first equals sign is the id of an earlier session and is ignored:
        // "7=Symbol=5,AbovePrice=60" is decoded from "Symbol=5" on and gets a new id.
        const qsizetype eq = line.indexOf(u'=');
        const QString comma = eq < 0 ? QString() : line.mid(eq + 1);
        if (comma.isEmpty())
            continue;
        auto r = std::make_unique<TPriceAlertObj>();
        r->Decode(comma);
        // Alerts come back stopped whatever the file says; RunAlert or RunAll starts them.
        r->IsMonitor = false;
        r->Remark = oneLine(r->Remark);
        r->Id = nextId();
        if (r->IsAlerted) {
            m_alertedById.insert(r->Id, r.get());
            m_alerted.push_back(std::move(r));
        } else {
            insertActive(std::move(r));
        }
    }
}

bool TKX2PriceAlertModel::SaveToFile() {
    // A save before the file was read would replace the alerts of earlier sessions.
    LoadFromFile();
    // Needed when no file existed: with the flag still unset, the next load would read the file
    // written below and add each alert a second time.
    m_fileLoaded = true;
    QByteArray bytes;
    // Active alerts are written before fired ones, each in list order, so loading restores both
    // orders.
    for (const auto* list : {&m_active, &m_alerted})
        for (const auto& r : *list)
            bytes += rt::stringToAnsi(r->Id + u'=' + r->Encode()) + "\r\n";
    // Written beside the file and renamed over it, so a crash leaves the old file whole.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        zubLogMsg(QStringLiteral("Save KX2Alert.alt file failed:") + file.errorString(),
                  zubLogError);
        return false;
    }
    return true;
}

// The event carries the model's own record, already filed under its new id but not yet saved.
TNotifyHandle TKX2PriceAlertModel::AddAlertListener(TObjectRef key, TChangeNotifyEvent handler) {
    return m_notifier.ListenChannel(AddChannel, std::move(handler), key);
}

// Fires for edits, starts and stops, for a new last price and for a fired alert.
TNotifyHandle TKX2PriceAlertModel::AddUpdateListener(TObjectRef key, TChangeNotifyEvent handler) {
    return m_notifier.ListenChannel(UpdateChannel, std::move(handler), key);
}

