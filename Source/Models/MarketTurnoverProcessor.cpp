/*
 * Collects turnover and quota figures per trading route from a subscribed list and passes each
 * updated route to registered callbacks. AddUser and RemoveUser count the open views: the first
 * starts listening and the last stops it, while the collected items remain. ProcessRow does the
 * merging both for rows found at the start and for rows delivered later, and m_firing decides
 * whether a merge is announced.
 */
#include "MarketTurnoverProcessor.h"

#include "OrderServerLists.h"
#include "subItem.h"
#include "subMgr.h"

namespace mktturnover {

TMarketTurnoverProc*& turnoverInstalled() {
    static TMarketTurnoverProc* processor = nullptr;
    return processor;
}

const QByteArray kTurnoverRowProcedure = QByteArrayLiteral("TMarketTurnoverProc.ProcessRow");

// "." decimals, no grouping; anything else counts as nothing.
double turnoverAmount(const QString& text) {
    bool ok = false;
    // " 1234.5 " gives 1234.5, while "1,234.5" fails to convert and gives 0.
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

}  // namespace mktturnover

using namespace mktturnover;

TMarketTurnoverProc::TMarketTurnoverProc(std::function<TsubListData*()> source) : m_source(std::move(source)) {}

TMarketTurnoverProc::~TMarketTurnoverProc() {
    // The handler captures this, so it has to leave the list before the object goes.
    if (m_list && m_listening)
        m_list->DeleteOnData(kTurnoverRowProcedure, this);
    if (turnoverInstalled() == this)
        turnoverInstalled() = nullptr;
}

TMarketTurnoverProc* TMarketTurnoverProc::GetInstance() {
    if (turnoverInstalled())
        return turnoverInstalled();
    // Kept to the end of the program: the routes' figures are the day's, whoever opens the view.
    static TMarketTurnoverProc* program =
        new TMarketTurnoverProc([] { return OpenOrderServerList(QStringLiteral("SCINFO")); });
    return program;
}

void TMarketTurnoverProc::SetInstance(TMarketTurnoverProc* processor) {
    turnoverInstalled() = processor;
}

void TMarketTurnoverProc::AddUser() {
    // Start runs only on the step from 0 to 1. If the source gave no list then, later users do not
    // ask again until the count has been back at 0.
    if (m_users == 0)
        Start();
    ++m_users;
}

void TMarketTurnoverProc::RemoveUser() {
    // Held at 0, so a surplus call cannot go negative and make the next AddUser miss its start;
    // Stop does nothing when not listening.
    m_users = qMax(0, m_users - 1);
    if (m_users > 0)
        return;
    m_firing = false;
    Stop();
}

void TMarketTurnoverProc::Start() {
    // The list pointer outlives Stop, so a view opened again reuses it and the source is not asked
    // twice.
    if (!m_list && m_source)
        m_list = m_source();
    if (!m_list)
        return;
    // The rows already there are merged quietly: the opening view loads every item itself.
    if (m_list->state == 1 || m_list->state == 3)
        for (int i = 0; i < m_list->getDataCount(); ++i)
            ProcessRow(m_list->rowAt(i));
    // Set only after the loop above, because ProcessRow reads it to decide whether to announce,
    // and before the handler is added, so delivered rows are announced.
    m_firing = true;
    m_listening = true;
    m_list->AddOnData(kTurnoverRowProcedure, this, [this](void* row) { ProcessRow(row); },
                      QStringLiteral("TMarketTurnoverProc"));
}

void TMarketTurnoverProc::Stop() {
    if (m_list && m_listening)
        m_list->DeleteOnData(kTurnoverRowProcedure, this);
    m_listening = false;
}

void TMarketTurnoverProc::ProcessRow(void* sender) {
    auto* row = static_cast<TsubItem*>(sender);
    if (!row || (row->state != 1 && row->state != 3))
        return;
    // The stored key keeps its first spelling while the index uses upper case, so "hkex2sse" later
    // updates the item made for "HKEX2SSE".
    const QString key = row->getValue(0).trimmed();
    if (key.isEmpty())
        return;
    TMarketTurnoverItem* item = Find(key);
    if (!item) {
        // Each item has its own allocation, so the pointers in m_byKey and those handed to
        // callbacks survive growth of the vector.
        m_items.push_back(std::make_unique<TMarketTurnoverItem>());
        item = m_items.back().get();
        item->Key = key;
        // A route keyed by its two markets joined with "2" ("HKEX2SSE") until it names them.
        item->Name = QString(key).replace(u'2', QStringLiteral(" -> "));
        m_byKey.insert(key.toUpper(), item);
    }
    item->Currency = row->getValue(23);
    item->Time = row->getValue(33);
    item->RouteFrom = row->getValue(78);
    item->RouteTo = row->getValue(45);
    // "HKEX" and "SSE" give "HKEX -> SSE". A row without a from-market leaves the name as it was,
    // though RouteFrom and RouteTo are overwritten.
    if (!item->RouteFrom.isEmpty())
        item->Name = item->RouteFrom + QStringLiteral(" -> ") + item->RouteTo;
    item->Direction = row->getValue(3518);
    item->TotalTurnover = turnoverAmount(row->getValue(38));
    item->BuyTurnover = turnoverAmount(row->getValue(3520));
    item->SellTurnover = turnoverAmount(row->getValue(3521));
    item->QuotaBalance = turnoverAmount(row->getValue(3519));
    if (m_firing)
        FireTurnoverUpdate(item);
}

void TMarketTurnoverProc::FireTurnoverUpdate(TMarketTurnoverItem* item) {
    m_notifier.FireChannelizedEvent(CID_MKTTURNOVERUPDATE, item);
}

TNotifyHandle TMarketTurnoverProc::RegisterTurnoverCallback(TObjectRef owner,
                                                            std::function<void(TMarketTurnoverItem*)> callback) {
    return m_notifier.ListenChannel(
        CID_MKTTURNOVERUPDATE,
        [callback = std::move(callback)](TObjectRef event, TObjectRef) {
            // An event that does not hold a turnover item is dropped, so the callback never
            // receives null.
            if (TMarketTurnoverItem* item = event.as<TMarketTurnoverItem>())
                callback(item);
        },
        owner);
}

void TMarketTurnoverProc::RemoveTurnoverCallback(TObjectRef owner) {
    m_notifier.RemoveChannelizedCallback(CID_MKTTURNOVERUPDATE, owner);
}
