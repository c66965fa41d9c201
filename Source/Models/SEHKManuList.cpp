/*
 * Keeps manual trades and their exchange orders in two maps keyed by number, and relays trade and
 * exchange-order events to its own listeners. Records enter through the load functions or through
 * ReceiveManuTrade, and both ways end in AddTrade or AddExch, which merge a known number into the
 * record already kept. Pointers handed out by the lookups therefore survive updates and end when
 * the lists are cleared. The order-server variant replaces the database load with callbacks that
 * feed the same load functions.
 */
#include "SEHKManuList.h"

#include "exchOrder.h"
#include "orderDB.h"
#include "orderITS.h"
#include "zubOrder.h"
#include "zubTrade.h"

namespace {
TZUBSEHKManuBaseList* g_instance = nullptr;
}

TzubSEHKManuTrade* AsManualTrade(TObjectRef object) {
    if (auto* manual = object.as<TzubSEHKManuTrade>())
        return manual;
    if (auto* trade = object.as<TzubTrade>())
        return dynamic_cast<TzubSEHKManuTrade*>(trade);
    return nullptr;
}

// The second attempt covers a reference that travelled as the manual type; the result is then
// handed back as its base.
TzubTrade* AsAnyTrade(TObjectRef object) {
    if (auto* trade = object.as<TzubTrade>())
        return trade;
    return object.as<TzubSEHKManuTrade>();
}

TexchOrder* AsExchOnly(TObjectRef object) {
    TexchOrder* exch = object.as<TexchOrder>();
    if (exch && !dynamic_cast<TzubOrder*>(exch))
        return exch;
    return nullptr;
}

TZUBSEHKManuBaseList::TZUBSEHKManuBaseList() = default;

TZUBSEHKManuBaseList::~TZUBSEHKManuBaseList() {
    if (g_instance == this)
        g_instance = nullptr;
}

TZUBSEHKManuBaseList* TZUBSEHKManuBaseList::GetInstance() { return g_instance; }
void TZUBSEHKManuBaseList::SetInstance(TZUBSEHKManuBaseList* list) { g_instance = list; }

TZUBSEHKManuList::TZUBSEHKManuList() = default;

TZUBSEHKManuList::~TZUBSEHKManuList() {
    clearTrades();
    clearExches();
}

int TZUBSEHKManuList::getTradeCount() const { return int(m_trades.size()); }

TzubSEHKManuTrade* TZUBSEHKManuList::getTradeByIndex(int index) const {
    if (index < 0 || index >= int(m_trades.size()))
        return nullptr;
    // The index counts in key order, not arrival order, and is reached by walking the map. Adding
    // "A2" after "A3" puts "A2" at index 0 and moves "A3" to 1, so an index holds only until the
    // next change.
    return std::next(m_trades.begin(), index)->second.get();
}

TzubSEHKManuTrade* TZUBSEHKManuList::getTradeByTradeNum(const QString& tradeNo) const {
    auto it = m_trades.find(tradeNo);
    return it == m_trades.end() ? nullptr : it->second.get();
}

TexchOrder* TZUBSEHKManuList::getExchByTradeNum(const QString& exchOrderNo) const {
    auto it = m_exches.find(exchOrderNo);
    return it == m_exches.end() ? nullptr : it->second.get();
}

void TZUBSEHKManuList::recoverFromDB() {
    clearTrades();
    clearExches();
    orderLoadManuExches([this](std::unique_ptr<TexchOrder> e) { loadExch(std::move(e)); });
    orderLoadManuTrades([this](std::unique_ptr<TzubSEHKManuTrade> t) { loadTrade(std::move(t)); });
}

void TZUBSEHKManuList::loadTrade(std::unique_ptr<TzubSEHKManuTrade> trade) {
    AddTrade(std::unique_ptr<TzubTrade>(std::move(trade)));
}

void TZUBSEHKManuList::loadExch(std::unique_ptr<TexchOrder> exch) { AddExch(exch.get()); }

TzubTrade* TZUBSEHKManuList::AddTrade(std::unique_ptr<TzubTrade> trade) {
    // A null trade also fails this cast, so it ends in nullptr like a trade of another type. The
    // argument still owns the rejected object and frees it on return.
    auto* manual = dynamic_cast<TzubSEHKManuTrade*>(trade.get());
    if (!manual)
        return nullptr;
    if (manual->exchange.isEmpty())
        manual->exchange = QStringLiteral("SEHK");
    auto it = m_trades.find(manual->tradeNo);
    if (it != m_trades.end()) {
        // Assigning into the kept object leaves its address and its registered callback in place;
        // the incoming object is freed on return.
        it->second->assign(*manual);
        return it->second.get();
    }
    manual->RegisterCallback(
        [this](TObjectRef event, TObjectRef key) {
            if (OnTradeUpdate)
                OnTradeUpdate(event, key);
        },
        this);
    // Ownership moves from the base-typed pointer to one of the derived type, so the first must
    // let go before the map entry takes over, or the trade would be deleted twice.
    trade.release();
    m_trades.emplace(manual->tradeNo, std::unique_ptr<TzubSEHKManuTrade>(manual));
    return manual;
}

TexchOrder* TZUBSEHKManuList::AddExch(TexchOrder* exch) {
    if (!exch)
        return nullptr;
    auto it = m_exches.find(exch->orderNo);
    if (it != m_exches.end()) {
        // A caller may pass back the very object this list keeps; copying it onto itself is
        // skipped.
        if (it->second.get() != exch)
            it->second->assign(*exch);
        return it->second.get();
    }
    auto copy = std::make_unique<TexchOrder>();
    copy->assign(*exch);
    m_exches.emplace(exch->orderNo, std::move(copy));
    return exch;
}

void TZUBSEHKManuList::ReceiveManuTrade(TObjectRef event, TObjectRef) {
    if (TzubTrade* trade = AsAnyTrade(event)) {
        if (trade->tradeType == 0) {
            FireEvent(trade);
            return;
        }
        // The event's trade stays with its sender, so the list works on a copy.
        auto copy = std::make_unique<TzubSEHKManuTrade>();
        copy->assign(*trade);
        if (TzubSEHKManuTrade* kept = getTradeByTradeNum(trade->tradeNo)) {
            if (copy->exchange.isEmpty())
                copy->exchange = QStringLiteral("SEHK");
            kept->assign(*copy);
            // Listeners get the kept record: it is the one every row and lookup holds.
            FireEvent(kept);
            return;
        }
        TzubTrade* kept = AddTrade(std::unique_ptr<TzubTrade>(std::move(copy)));
        // AddTrade cannot return null here because the copy is of the manual type. The cast makes
        // the event carry that type.
        FireEvent(static_cast<TzubSEHKManuTrade*>(kept));
        return;
    }
    if (TexchOrder* exch = AsExchOnly(event)) {
        // An exchange order belongs here when it is manual itself or names a kept manual
        // trade; the lookup is by the trade of that exchange-order number.
        bool keep = exch->tradeType != 0;
        if (!keep)
            for (const auto& [no, trade] : m_trades)
                if (trade->exchNo == exch->orderNo && trade->tradeType != 0) {
                    keep = true;
                    break;
                }
        // Keeping and relaying are separate: listeners receive the incoming order even when it is
        // not stored. With tradeType 0 and orderNo "E7", it is stored if a kept trade with a
        // nonzero type has exchNo "E7".
        if (keep)
            AddExch(exch);
        FireEvent(exch);
    }
}

void TZUBSEHKManuList::clearTrades() {
    // The callbacks are registered under this list as owner, so they are withdrawn under the same
    // owner before the trades are freed.
    for (auto& [no, trade] : m_trades)
        trade->RemoveCallback(this);
    m_trades.clear();
}

void TZUBSEHKManuList::clearExches() { m_exches.clear(); }

void TAEZUBSEHKManuList::recoverFromDB() {
    orderITS* its = orderITS::GetInstance();
    if (!its)
        return;
    its->OnManualExchOrder = [this](std::unique_ptr<TexchOrder> e) { OnManualSubOrder(std::move(e)); };
    its->OnManualTrade = [this](std::unique_ptr<TzubSEHKManuTrade> t) { OnManualTrade(std::move(t)); };
    its->OnManualExchOrderEnd = [this](void*) {
        if (OnRowsLoaded)
            OnRowsLoaded();
    };
    its->OnManualTradeEnd = its->OnManualExchOrderEnd;
    // The query comes last so that the handlers are in place before a row or an end signal can
    // arrive. Both end signals share one handler, so OnRowsLoaded can run once per reply.
    its->CustomQueryManualTrades();
}

void TAEZUBSEHKManuList::OnManualSubOrder(std::unique_ptr<TexchOrder> exch) {
    if (exch && !dynamic_cast<TzubOrder*>(exch.get()))
        loadExch(std::move(exch));
}

void TAEZUBSEHKManuList::OnManualTrade(std::unique_ptr<TzubSEHKManuTrade> trade) {
    if (trade)
        loadTrade(std::move(trade));
}
