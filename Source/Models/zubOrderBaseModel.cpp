/*
 * Keeps the orders, exchange orders, trades and company trades in hash tables by number, owns
 * those records, and tells registered listeners about changes. An order lists its exchange orders
 * and an exchange order lists its trades, and either side may arrive first, so a child whose
 * parent is absent waits under the parent's number until that parent is added. Moving, adding or
 * deleting a fill makes the order concerned work out its average price again. The Add methods do
 * not fire events; the Fire methods are called separately, some over the inherited channels and
 * some over a second set of listeners that also receive the original object. Cross references pair
 * a buy and a sell order and reject the surviving side when the other fails.
 */
#include "zubOrderBaseModel.h"

#include "OrderReconcile.h"

#include "RecordServices.h"
#include "rtException.h"
#include "rtSysUtils.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <utility>

namespace {

// A plain pointer that owns nothing: SetInstance sets it, and the destructor clears it only when
// it still points at the list being destroyed.
TZUBOrderBaseList* g_instance = nullptr;

const QString kAllTrade = QStringLiteral("ALLTRADE");
const QString kAllExch = QStringLiteral("ALLEXCH");
const QString kClearOrder = QStringLiteral("CID_CLEARORDER");
const QString kCmpTrade = QStringLiteral("CMPTRADE");
const QString kTakeOwner = QStringLiteral("TAKEOWNER");
const QString kTransferTrader = QStringLiteral("TRANSFERTRADER");
const QString kNewOrder = QStringLiteral("NEWORDER");
const QString kUpdateParent = QStringLiteral("UPDATEPARENTORDER");
const QString kManualTrade = QStringLiteral("CID_ManualTrade");
const QString kMultipleApprove = QStringLiteral("MULTIPLEAPPROVEORDER");
const QString kReload = QStringLiteral("CID_Reload");
const QString kSuperModeOrder = QStringLiteral("CID_SuperModeOrder");

// The tables hold untyped pointers, so the caller must name the type that was stored. The table
// itself survives, empty and ready for reuse, and a null table is accepted because some tables are
// created on first use.
template <class T>
void freeAll(TElHashList* table) {
    if (!table)
        return;
    for (int i = 0; i < table->Count(); ++i)
        delete static_cast<T*>(table->GetByIndex(i));
    table->Clear();
}

// Only the value is converted to upper case, so the letter passed in must already be a capital:
// "gold" matches 'G', but nothing would match 'g'.
bool startsWithLetter(const QString& value, char upper) {
    return !value.isEmpty() && value[0].toUpper() == QLatin1Char(upper);
}

}  // namespace

// --- TCrossRefItem ---

void TCrossRefItem::SetBuyState(int state) {
    // An unchanged state ends here, so the same failure reported twice does not start a second
    // rejection.
    if (state == buyState)
        return;
    buyState = state;
    CheckState();
}

void TCrossRefItem::SetSellState(int state) {
    if (state == sellState)
        return;
    sellState = state;
    CheckState();
}

// Both orders are looked up afresh on each call, so one that has been deleted or has left status 1
// makes the pair not ready.
bool TCrossRefItem::ReadyCross() const {
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!ValidItem() || !list)
        return false;
    const TzubOrder* buy = list->getOrderByOrderNum(buyOrderNo);
    const TzubOrder* sell = list->getOrderByOrderNum(sellOrderNo);
    return buy && sell && buy->status == 1 && sell->status == 1;
}

// Acts only when one side is negative and the other positive, and then picks the positive side.
// With buyState -1 and sellState 1 the sell order is the candidate; a zero on either side means
// nothing is decided yet.
void TCrossRefItem::CheckState() {
    QString candidate;
    if (buyState < 0 && sellState > 0) {
        candidate = sellOrderNo;
    } else if (buyState > 0 && sellState < 0) {
        candidate = buyOrderNo;
    } else {
        return;
    }
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    TzubOrder* order = list ? list->getOrderByOrderNum(candidate) : nullptr;
    if (!order)
        return;
    // In any other status the surviving order is left as it is.
    if (order->status == 1 || order->status == 2 || order->status == 5) {
        // The message is set first so that the order already carries it when it is handed to
        // RejectOrder.
        order->message = QStringLiteral("Auto reject the failed cross order");
        TRecordServices::Instance().RejectOrder(order, true);
    }
}

// --- TZUBOrderBaseList ---

TZUBOrderBaseList::TZUBOrderBaseList()
    : m_orders(std::make_unique<TElHashList>()),
      m_exchOrders(std::make_unique<TElHashList>()),
      m_trades(std::make_unique<TElHashList>()),
      m_cmpTrades(std::make_unique<TElHashList>()),
      m_users(std::make_unique<TElHashList>()) {
    // A user id is one user however it is spelt: the session gives the login in capitals
    // ("DEMO"), a member list as the user was entered ("demo"), and the records carry
    // either.
    m_users->htlSetIgnoreCase(true);
    const TRecordServices& services = TRecordServices::Instance();
    SubscribeCMPTrade = IsSwitchOn(services.ClientApp("SubscribeCMPTrade"));
    SafeOrderMode = IsSwitchOn(services.ClientApp("SafeOrderMode"));
    CustomerType = startsWithLetter(services.ClientApp("CustomerType"), 'G');
    // Falls back to 0 when the setting is not a number.
    ReceiveOrderMode = rt::StrToIntDef(services.ClientApp("ReceiveOrderMode"), 0);
    autoCross = IsSwitchOn(services.ClientApp("AutoCrossTrade"));
}

TZUBOrderBaseList::~TZUBOrderBaseList() {
    // A list that has already been replaced as the instance must not clear its successor.
    if (g_instance == this)
        g_instance = nullptr;
    ClearAllCallback();
    ClearAllChanelCallback();
    ClearRecords();
    freeAll<TCrossRefItem>(m_crossRefs.get());
    // Approval tables own their order objects. An order that also sat in m_orders would be deleted
    // twice, since ClearRecords has run by now.
    for (TElHashList* table : std::as_const(m_approvals))
        freeAll<TzubOrder>(table);
    qDeleteAll(m_approvals);
}

TZUBOrderBaseList* TZUBOrderBaseList::GetInstance() {
    return g_instance;
}

void TZUBOrderBaseList::SetInstance(TZUBOrderBaseList* list) {
    g_instance = list;
}

TzubOrder* TZUBOrderBaseList::getOrderByOrderNum(const QString& orderNo) const {
    return static_cast<TzubOrder*>(m_orders->GetItem(orderNo));
}

TexchOrder* TZUBOrderBaseList::getExchOrder(const QString& exchOrderNo) const {
    return static_cast<TexchOrder*>(m_exchOrders->GetItem(exchOrderNo));
}

TzubTrade* TZUBOrderBaseList::getTradeByTradeNum(const QString& tradeNo) const {
    return static_cast<TzubTrade*>(m_trades->GetItem(tradeNo));
}

int TZUBOrderBaseList::getOrderCount() const {
    return m_orders->Count();
}

TzubOrder* TZUBOrderBaseList::getOrderByIndex(int index) const {
    return static_cast<TzubOrder*>(m_orders->GetByIndex(index));
}

int TZUBOrderBaseList::getExchOrderCount() const {
    return m_exchOrders->Count();
}

TexchOrder* TZUBOrderBaseList::getExchOrderByIndex(int index) const {
    return static_cast<TexchOrder*>(m_exchOrders->GetByIndex(index));
}

int TZUBOrderBaseList::getTradeCount() const {
    return m_trades->Count();
}
int TZUBOrderBaseList::getCMPTradeCount() const {
    return m_cmpTrades->Count();
}

TzubTrade* TZUBOrderBaseList::getTradeByIndex(int index) const {
    return static_cast<TzubTrade*>(m_trades->GetByIndex(index));
}

TzubTrade* TZUBOrderBaseList::getCMPTradeByIndex(int index) const {
    return static_cast<TzubTrade*>(m_cmpTrades->GetByIndex(index));
}

TCrossRefItem* TZUBOrderBaseList::getCrossRefItem(const QString& reference) const {
    // The table exists only after the first UpdateCrossRef, so a null table simply means that
    // there are no pairs.
    if (reference.isEmpty() || !m_crossRefs || m_crossRefs->Count() == 0)
        return nullptr;
    return static_cast<TCrossRefItem*>(m_crossRefs->GetItem(reference));
}

// Finds or creates the pair and fills in only the sides given: an empty order number leaves that
// side's number and state alone. The two sides can therefore arrive in separate calls. Returns
// null only for an empty reference.
TCrossRefItem* TZUBOrderBaseList::UpdateCrossRef(const QString& reference,
                                                 const QString& buyOrderNo,
                                                 const QString& sellOrderNo) {
    if (reference.isEmpty())
        return nullptr;
    if (!m_crossRefs)
        m_crossRefs = std::make_unique<TElHashList>();
    auto* item = static_cast<TCrossRefItem*>(m_crossRefs->GetItem(reference));
    if (!item) {
        item = new TCrossRefItem;
        item->reference = reference;
        m_crossRefs->AddItem(reference, item);
    }
    if (!buyOrderNo.isEmpty()) {
        // The number goes in before the state, because SetBuyState may run CheckState, which reads
        // it. If sellState is already -1, moving buyState to 1 rejects this very order at once.
        item->buyOrderNo = buyOrderNo;
        item->SetBuyState(1);
    }
    if (!sellOrderNo.isEmpty()) {
        item->sellOrderNo = sellOrderNo;
        item->SetSellState(1);
    }
    return item;
}

TElHashList* TZUBOrderBaseList::GetMultipleApproveOrderList(const QString& orderNo) const {
    return m_approvals.value(orderNo, nullptr);
}

// Without create, an order that has no approvals gives null and no empty table is left behind.
TElHashList* TZUBOrderBaseList::ApprovalTable(const QString& orderNo, bool create) {
    TElHashList* table = m_approvals.value(orderNo, nullptr);
    if (!table && create) {
        table = new TElHashList;
        m_approvals.insert(orderNo, table);
    }
    return table;
}

void TZUBOrderBaseList::AddUser(const QString& userId) {
    // The table is a set: the key is the value.
    if (!m_users->GetItem(userId)) {
        // The table's own address serves as a non-null marker and is never used as an object, so
        // this table must not go through freeAll. The list beside it keeps the first spelling and
        // the order of arrival: "DEMO" followed by "demo" leaves just "DEMO".
        m_users->AddItem(userId, m_users.get());
        m_userIds << userId;
    }
}

bool TZUBOrderBaseList::HasUser(const QString& userId) const {
    return m_users->GetItem(userId) != nullptr;
}

// --- records and their links ---

QStringList TZUBOrderBaseList::Users() const {
    return m_userIds;
}

bool TZUBOrderBaseList::DeleteCMPTrade(const QString& tradeNo) {
    auto* trade = static_cast<TzubTrade*>(m_cmpTrades->GetItem(tradeNo));
    if (!trade)
        return false;
    // Whatever its market, the exchange order that lists it lets it go.
    if (trade->m_cmpFiled) {
        // The exchange order has to drop its pointer before the trade is deleted below, or its
        // list would point at freed memory.
        if (TexchOrder* exchOrder = getExchOrder(trade->cmpFiledUnder()))
            exchOrder->removeCMPTrade(trade);
        trade->m_cmpFiled = false;
        trade->setCmpFiledUnder(QString());
    }
    m_cmpTrades->DeleteItem(tradeNo);
    delete trade;
    return true;
}

// Returns null for a null exchange order, for one without an order number, and for one whose order
// has not arrived. Callers pass lookup results straight in and rely on this.
TzubOrder* TZUBOrderBaseList::ParentOrderOf(const TexchOrder* exchOrder) const {
    if (!exchOrder || exchOrder->zubOrderNo.isEmpty())
        return nullptr;
    // The order that lists it, while the two still carry the same number: the orders table
    // is large and mostly cold, and every trade's add asks for the order again.
    if (const TzubOrder* listedIn = exchOrder->m_listedIn;
        listedIn && listedIn->zubOrderNo == exchOrder->zubOrderNo)
        return exchOrder->m_listedIn;
    return getOrderByOrderNum(exchOrder->zubOrderNo);
}

// Sets both directions of the link, the order's list and m_listedIn, which must agree. Pass
// recount as false only when the caller recalculates the order itself afterwards.
void TZUBOrderBaseList::listExchOrderIn(TexchOrder* exchOrder, TzubOrder* order, bool recount) {
    // An exchange order counts for one order: one that lists it under a number it no
    // longer carries lets it go, or its fills would count twice.
    if (TzubOrder* before = exchOrder->m_listedIn; before && before != order)
        unlistExchOrder(exchOrder, before);
    // Whether the order took this record is checked by identity afterwards, so m_listedIn is never
    // set to an order that lists a different one.
    order->addExchOrder(exchOrder);
    // An order that lists another record under the same number keeps that one.
    if (order->exchOrderList()->GetItem(exchOrder->orderNo) != exchOrder)
        return;
    exchOrder->m_listedIn = order;
    // Fills it brings along count for the order now.
    if (const TElHashList* trades = exchOrder->tradeList();
        recount && trades && trades->Count() > 0)
        order->calAveragePrice();
}

// The back pointer is cleared even if the order's list does not hold the record. The list entry
// goes only when it is this very object, so another record under the same number stays.
void TZUBOrderBaseList::unlistExchOrder(TexchOrder* exchOrder, TzubOrder* order) {
    if (exchOrder->m_listedIn == order)
        exchOrder->m_listedIn = nullptr;
    TElHashList* list = order->exchOrderList();
    if (!list || list->GetItem(exchOrder->orderNo) != exchOrder)
        return;
    list->DeleteItem(exchOrder->orderNo);
    // Its fills no longer count for the order.
    if (const TElHashList* trades = exchOrder->tradeList(); trades && trades->Count() > 0)
        order->calAveragePrice();
}

// Lists the record under its order, or makes it wait when the order is not there. An exchange
// order without an order number does neither. A record that was linked before must go through
// unlinkExchOrder first, since a wait under an old number is not ended here when the new order is
// found.
TzubOrder* TZUBOrderBaseList::linkExchOrder(TexchOrder* exchOrder) {
    TzubOrder* order = ParentOrderOf(exchOrder);
    if (order)
        listExchOrderIn(exchOrder, order, true);
    else if (!exchOrder->zubOrderNo.isEmpty())
        awaitOrder(exchOrder->zubOrderNo, exchOrder);
    return order;
}

// Has to run while the record still carries its old order number, so AddExchOrder calls it before
// assign. It is harmless for a record that neither waits nor is listed.
void TZUBOrderBaseList::unlinkExchOrder(TexchOrder* exchOrder) {
    stopAwaitingOrder(exchOrder);
    if (TzubOrder* order = ParentOrderOf(exchOrder))
        unlistExchOrder(exchOrder, order);
    // Whatever its number says by now, it is no longer the listing order's.
    if (TzubOrder* listedIn = exchOrder->m_listedIn)
        unlistExchOrder(exchOrder, listedIn);
}

// Use the returned pointer from here on: when the number is already held, the listed order is
// updated and the object passed in is destroyed.
TzubOrder* TZUBOrderBaseList::AddOrder(std::unique_ptr<TzubOrder> order, bool* isNew) {
    TzubOrder* listed = getOrderByOrderNum(order->zubOrderNo);
    if (isNew)
        *isNew = listed == nullptr;
    return AddOrderListed(std::move(order), listed);
}

// Two tables mirror each other: order number to waiting exchange orders, and exchange order to the
// number it waits under. A record waits under one number at most, so any earlier wait ends first.
// The second table lets the wait be found even after the record's own order number has changed.
void TZUBOrderBaseList::awaitOrder(const QString& orderNo, TexchOrder* exchOrder) {
    stopAwaitingOrder(exchOrder);
    m_exchAwaitingOrder.insert(orderNo, exchOrder);
    m_exchAwaitingUnder.insert(exchOrder, orderNo);
}

void TZUBOrderBaseList::stopAwaitingOrder(const TexchOrder* exchOrder) {
    // Most lists have nothing waiting: an empty table is not asked.
    if (m_exchAwaitingUnder.isEmpty())
        return;
    const auto under = m_exchAwaitingUnder.constFind(exchOrder);
    if (under == m_exchAwaitingUnder.cend())
        return;
    // The number is read through the iterator, so the reverse entry can be erased only after this.
    // The cast merely forms the key and changes nothing in the record.
    m_exchAwaitingOrder.remove(under.value(), const_cast<TexchOrder*>(exchOrder));
    m_exchAwaitingUnder.erase(under);
}

QList<TexchOrder*> TZUBOrderBaseList::takeAwaitingOrder(const QString& orderNo) {
    QList<TexchOrder*> found;
    // Each probe of a large table is a cache miss, so an empty table is not asked at all
    // and a full one once.
    if (m_exchAwaitingOrder.isEmpty())
        return found;
    // Entries with equal keys sit next to each other, so the walk can stop at the first different
    // key.
    auto it = m_exchAwaitingOrder.find(orderNo);
    while (it != m_exchAwaitingOrder.end() && it.key() == orderNo) {
        found.append(it.value());
        m_exchAwaitingUnder.remove(it.value());
        it = m_exchAwaitingOrder.erase(it);
    }
    return found;
}

// The caller must pass the order now held under the same number, or null if there is none. Taking
// it as an argument saves a second lookup in the orders table.
TzubOrder* TZUBOrderBaseList::AddOrderListed(std::unique_ptr<TzubOrder> order, TzubOrder* listed) {
    if (listed) {
        listed->assignNoMarket(*order);
        return listed;
    }
    // From here the table holds the only pointer, and the list must delete the order itself.
    TzubOrder* stored = order.release();
    m_orders->AddItem(stored->zubOrderNo, stored);
    // Exchange orders that came before their order, latest first.
    const QList<TexchOrder*> waiting = takeAwaitingOrder(stored->zubOrderNo);
    for (auto it = waiting.crbegin(); it != waiting.crend(); ++it)
        listExchOrderIn(*it, stored, false);
    // One calculation covers all of them, which is why they were listed without a recount: three
    // waiting exchange orders cost one pass, not three.
    if (!waiting.isEmpty())
        stored->calAveragePrice();
    return stored;
}

TexchOrder* TZUBOrderBaseList::AddExchOrder(std::unique_ptr<TexchOrder> exchOrder, bool* isNew) {
    // Filed under its number at once unless the number is held: one probe of the large table.
    if (auto* listed = static_cast<TexchOrder*>(
            m_exchOrders->AddItemOrGet(exchOrder->orderNo, exchOrder.get()))) {
        if (isNew)
            *isNew = false;
        // Must come before either assign below, which overwrites the listed record with the
        // incoming one.
        TOrderReconcile::GetInstance().keepAdvancedState(*listed, *exchOrder, exchOrder->symbol);
        // When the order number changes, the links follow it. Going from order A to order B,
        // unlinking takes the fills off A while the old number is still there, and linking after
        // the copy counts them for B.
        if (listed->zubOrderNo != exchOrder->zubOrderNo) {
            unlinkExchOrder(listed);
            listed->assign(*exchOrder);
            linkExchOrder(listed);
        } else {
            listed->assign(*exchOrder);
        }
        return listed;
    }
    if (isNew)
        *isNew = true;
    // The table has held this pointer since AddItemOrGet, so ownership must be given up here;
    // otherwise the record would be deleted on return and leave the table pointing at it.
    TexchOrder* stored = exchOrder.release();
    TzubOrder* order = linkExchOrder(stored);
    const QList<TzubTrade*> waiting = takeAwaitingExch(stored->orderNo);
    // The newest trade heads the waiting chain, so walking backwards restores arrival order.
    // Trades that came as T1, T2, T3 are taken as T3, T2, T1 and added as T1, T2, T3.
    for (auto it = waiting.crbegin(); it != waiting.crend(); ++it)
        stored->addTrade(*it);
    if (!waiting.isEmpty() && order)
        order->calAveragePrice();
    return stored;
}

// Returns the trade as listed, which is the earlier object when the number was already held. The
// parent result is the order that was recalculated, and stays null when the exchange order or its
// order is not there yet.
TzubTrade* TZUBOrderBaseList::AddTrade(std::unique_ptr<TzubTrade> trade, bool* isNew,
                                       TzubOrder** parent) {
    if (parent)
        *parent = nullptr;
    // Filed under its number at once unless the number is held, as for an exchange order.
    auto* stored = static_cast<TzubTrade*>(m_trades->AddItemOrGet(trade->tradeNo, trade.get()));
    TexchOrder* exchOrder = nullptr;
    if (stored) {
        if (isNew)
            *isNew = false;
        // Needs the listed trade as it was before the new values are copied over it.
        TOrderReconcile::GetInstance().checkRepeatedTrade(
            *stored, *trade, ParentOrderOf(getExchOrder(stored->exchNo)));
        // Compares with the number the trade was actually filed under, which is tracked apart from
        // its exchNo field.
        if (stored->m_filedUnder != trade->exchNo) {
            // Filed again under another exchange order: it leaves the old one's list, whose
            // order no longer counts it, and joins the new one.
            TexchOrder* former = unfileTrade(stored);
            stored->assign(*trade);
            exchOrder = fileTrade(stored);
            // The former order is recalculated here only if it differs from the new one. A move
            // between two exchange orders of the same order is covered by the calculation at the
            // end, and with no new exchange order the former order is still corrected.
            TzubOrder* formerOrder = ParentOrderOf(former);
            if (formerOrder && formerOrder != ParentOrderOf(exchOrder))
                formerOrder->calAveragePrice();
            if (!exchOrder)
                return stored;
        } else {
            stored->assign(*trade);
            exchOrder = getExchOrder(stored->exchNo);
        }
    } else {
        if (isNew)
            *isNew = true;
        stored = trade.release();
        exchOrder = fileTrade(stored);
        if (!exchOrder)
            return stored;
    }
    // A new or changed fill moves the order's filled quantity and average price.
    TzubOrder* order = ParentOrderOf(exchOrder);
    if (order)
        order->calAveragePrice();
    if (parent)
        *parent = order;
    return stored;
}

// Gives the exchange order that now lists the trade, or null if the trade has to wait or has no
// exchange number.
TexchOrder* TZUBOrderBaseList::fileTrade(TzubTrade* trade) {
    if (trade->exchNo.isEmpty())
        return nullptr;
    // Set even when the trade only waits, so that unfileTrade and a repeated AddTrade know where
    // it belongs.
    trade->m_filedUnder = trade->exchNo;
    TexchOrder* exchOrder = getExchOrder(trade->exchNo);
    if (exchOrder)
        exchOrder->addTrade(trade);
    else
        awaitExch(trade->exchNo, trade);
    return exchOrder;
}

// Takes the trade out of its exchange order's list or out of the waiting chain, whichever applies.
// It does not recalculate the order; the exchange order is returned so that the caller can do so
// once its other changes are made.
TexchOrder* TZUBOrderBaseList::unfileTrade(TzubTrade* trade) {
    if (trade->m_filedUnder.isEmpty())
        return nullptr;
    const QString exchNo = std::exchange(trade->m_filedUnder, QString());
    stopAwaiting(trade);
    TexchOrder* exchOrder = getExchOrder(exchNo);
    TElHashList* list = exchOrder ? exchOrder->tradeList() : nullptr;
    if (list && list->GetItem(trade->tradeNo) == trade)
        list->DeleteItem(trade->tradeNo);
    return exchOrder;
}

// The waiting table is keyed by hash, not by the number itself, so two numbers can share a key and
// each waiting trade carries its own number. The global seed must stay the same while trades wait,
// or their chains would no longer be found.
size_t TZUBOrderBaseList::awaitKey(const QString& exchNo) {
    return qHash(exchNo, QHashSeed::globalSeed());
}

void TZUBOrderBaseList::awaitExch(const QString& exchNo, TzubTrade* trade) {
    // Must come before the reference to the head is taken, because it may erase an entry of the
    // same table.
    stopAwaiting(trade);
    // A key not seen before starts with a null head. The trade goes in front and points at the
    // former head, so the chain needs no storage beyond the trades' own waiting records.
    TzubTrade*& head = m_tradesAwaitingExch[awaitKey(exchNo)];
    trade->m_waiting = std::make_unique<TzubTrade::Waiting>(TzubTrade::Waiting{exchNo, head});
    head = trade;
}

void TZUBOrderBaseList::stopAwaiting(TzubTrade* trade) {
    if (!trade->m_waiting)
        return;
    const auto head = m_tradesAwaitingExch.find(awaitKey(trade->m_waiting->exchNo));
    if (head != m_tradesAwaitingExch.end()) {
        // Walks by the address of each link, so the head and a later trade are removed in the same
        // way. Every trade in a chain must have its waiting record, since the next pointer lives
        // there.
        TzubTrade** link = &head.value();
        while (*link && *link != trade)
            link = &(*link)->m_waiting->next;
        if (*link)
            *link = trade->m_waiting->next;
        // No empty chain is left behind, so an empty table really means that nothing waits.
        if (!head.value())
            m_tradesAwaitingExch.erase(head);
    }
    // Last, because the next pointer and the number were read from this record.
    trade->m_waiting.reset();
}

QList<TzubTrade*> TZUBOrderBaseList::takeAwaitingExch(const QString& exchNo) {
    QList<TzubTrade*> found;
    // Each probe of a large table is a cache miss, so an empty table is not asked at all.
    if (m_tradesAwaitingExch.isEmpty())
        return found;
    const auto head = m_tradesAwaitingExch.find(awaitKey(exchNo));
    if (head == m_tradesAwaitingExch.end())
        return found;
    // The trades of this number leave the chain in their order; those of another number
    // of the same hash stay in theirs.
    TzubTrade** link = &head.value();
    // With a chain of T3 for X, T2 for Y and T1 for X, taking X returns T3 and T1 and leaves T2 as
    // the head.
    while (TzubTrade* trade = *link) {
        if (trade->m_waiting->exchNo != exchNo) {
            link = &trade->m_waiting->next;
            continue;
        }
        *link = trade->m_waiting->next;
        // Freed only after its next pointer has moved into the link above.
        trade->m_waiting.reset();
        found.append(trade);
    }
    if (!head.value())
        m_tradesAwaitingExch.erase(head);
    return found;
}

// Stores or updates the company trade without filing it anywhere; LinkCMPTrade does that as a
// separate step.
void TZUBOrderBaseList::AddCMPTrade(std::unique_ptr<TzubTrade> trade) {
    if (auto* listed = static_cast<TzubTrade*>(m_cmpTrades->GetItem(trade->tradeNo))) {
        listed->assign(*trade);
        return;
    }
    TzubTrade* stored = trade.release();
    m_cmpTrades->AddItem(stored->tradeNo, stored);
}

void TZUBOrderBaseList::LinkCMPTrade(TzubTrade* trade, TexchOrder* exchOrder) {
    exchOrder->addCMPTrade(trade);
    // The flag and the number let DeleteCMPTrade find the exchange order again, and let
    // DeleteExchOrder release the trade.
    trade->m_cmpFiled = true;
    trade->setCmpFiledUnder(exchOrder->orderNo);
}

// Spaces alone count as no number. This only tests and logs, so the caller has to drop the record
// when it returns false.
bool TZUBOrderBaseList::Numbered(const char* what, const QString& number) {
    if (!number.trimmed().isEmpty())
        return true;
    zubLogMsg(QStringLiteral("Refused a %1 without a number").arg(QLatin1String(what)),
              zubLogWarning);
    return false;
}

bool TZUBOrderBaseList::DeleteTrade(const QString& tradeNo) {
    TzubTrade* trade = getTradeByTradeNum(tradeNo);
    if (!trade)
        return false;
    TexchOrder* exchOrder = unfileTrade(trade);
    m_trades->DeleteItem(tradeNo);
    delete trade;
    // Runs after the trade has left the list, so its fill is no longer counted. The exchange order
    // itself is still there.
    if (TzubOrder* order = ParentOrderOf(exchOrder))
        order->calAveragePrice();
    return true;
}

bool TZUBOrderBaseList::DeleteExchOrder(const QString& exchOrderNo) {
    TexchOrder* exchOrder = getExchOrder(exchOrderNo);
    if (!exchOrder)
        return false;
    // Done while the trades are still in the record's list, because unlistExchOrder recalculates
    // the order only when there are any.
    unlinkExchOrder(exchOrder);
    // Its trades stay listed and wait for an exchange order of that number again.
    if (const TElHashList* trades = exchOrder->tradeList()) {
        for (int i = 0; i < trades->Count(); ++i) {
            // Waiting does not alter the list being walked. The trades keep the number they are
            // filed under, so a new exchange order with that number picks them up again in the
            // same order.
            awaitExch(exchOrderNo, static_cast<TzubTrade*>(trades->GetByIndex(i)));
        }
    }
    // Its company trades stay the list's; they are no longer listed anywhere.
    for (TzubTrade* trade : exchOrder->cmpTradeList()) {
        // A company trade that has since been filed under another number keeps its mark.
        if (trade->m_cmpFiled && trade->cmpFiledUnder() == exchOrderNo) {
            trade->m_cmpFiled = false;
            trade->setCmpFiledUnder(QString());
        }
    }
    m_exchOrders->DeleteItem(exchOrderNo);
    delete exchOrder;
    return true;
}

bool TZUBOrderBaseList::DeleteOrder(const QString& orderNo) {
    TzubOrder* order = getOrderByOrderNum(orderNo);
    if (!order)
        return false;
    if (const TElHashList* exchOrders = order->exchOrderList()) {
        for (int i = 0; i < exchOrders->Count(); ++i) {
            auto* exchOrder = static_cast<TexchOrder*>(exchOrders->GetByIndex(i));
            // Left in place, this pointer would make ParentOrderOf read the deleted order.
            if (exchOrder->m_listedIn == order)
                exchOrder->m_listedIn = nullptr;
            awaitOrder(orderNo, exchOrder);
        }
    }
    // Parents keep references to their children: drop this one from every parent.
    for (int i = 0; i < m_orders->Count(); ++i) {
        auto* other = static_cast<TzubOrder*>(m_orders->GetByIndex(i));
        TElHashList* children = other->GetChildWorkOrderList();
        // Compares the object, not just the number, so a different child under the same number
        // stays. Every order is visited, so a deletion costs time in proportion to the whole
        // table.
        if (children && children->GetItem(orderNo) == order)
            children->DeleteItem(orderNo);
    }
    m_orders->DeleteItem(orderNo);
    delete order;
    return true;
}

// Waiting tables go first because they point at records freed below. No links are undone one by
// one and no listener is told. Users, cross references and approvals are kept.
void TZUBOrderBaseList::ClearRecords() {
    m_exchAwaitingOrder.clear();
    m_exchAwaitingUnder.clear();
    m_tradesAwaitingExch.clear();
    freeAll<TzubTrade>(m_trades.get());
    freeAll<TzubTrade>(m_cmpTrades.get());
    freeAll<TexchOrder>(m_exchOrders.get());
    freeAll<TzubOrder>(m_orders.get());
}

// --- last listeners ---

void TZUBOrderBaseList::removeLastKey(std::vector<TLastNotifyRecord>& list, TObjectRef key,
                                      bool mark) {
    if (mark) {
        // While a pass is running the records are only marked, since erasing would shift the
        // positions the pass counts by.
        for (TLastNotifyRecord& record : list) {
            if (record.key == key)
                record.removed = true;
        }
        return;
    }
    // Removes every registration made with this key, not just one.
    std::erase_if(list, [&](const TLastNotifyRecord& record) { return record.key == key; });
}

TZUBOrderBaseList::LastChannel* TZUBOrderBaseList::findLastChannel(const QString& name) const {
    if (!m_lastChannels)
        return nullptr;
    for (const auto& channel : *m_lastChannels) {
        // Case is ignored, so "alltrade" and "ALLTRADE" name one channel.
        if (channel->name.compare(name, Qt::CaseInsensitive) == 0)
            return channel.get();
    }
    return nullptr;
}

void TZUBOrderBaseList::RegisterLastCallback(TObjectRef key, TLastNotifyEvent method) {
    if (!m_last)
        m_last = std::make_unique<std::vector<TLastNotifyRecord>>();
    // Registering the same key twice makes two records and two calls. A listener added during a
    // pass is still reached by that pass, which reads the list's size anew each time round.
    m_last->push_back({std::make_shared<const TLastNotifyEvent>(std::move(method)), key, false});
}

void TZUBOrderBaseList::RemoveLastCallback(TObjectRef key) {
    if (m_last)
        removeLastKey(*m_last, key, m_lastPass > 0);
}

void TZUBOrderBaseList::RegisterLastChannelizedCallback(const QString& channel, TObjectRef key,
                                                        TLastNotifyEvent method) {
    if (!m_lastChannels) {
        m_lastChannels = std::make_unique<std::vector<std::unique_ptr<LastChannel>>>();
    }
    LastChannel* entry = findLastChannel(channel);
    if (!entry) {
        // Each channel is allocated on its own, so its address holds when a callback registers
        // another channel and the outer list grows during a pass.
        m_lastChannels->push_back(std::make_unique<LastChannel>());
        entry = m_lastChannels->back().get();
        entry->name = channel;
    }
    entry->records.push_back(
        {std::make_shared<const TLastNotifyEvent>(std::move(method)), key, false});
}

void TZUBOrderBaseList::RemoveLastChannelizedCallback(const QString& channel, TObjectRef key) {
    if (LastChannel* entry = findLastChannel(channel)) {
        // All channels share one depth counter. A removal from channel B while channel A is firing
        // is therefore only marked, and the record is dropped by a later outermost pass over B.
        removeLastKey(entry->records, key, m_lastChannelPass > 0);
    }
}

void TZUBOrderBaseList::runLastPass(std::vector<TLastNotifyRecord>& list, int& depth,
                                    TObjectRef object, TObjectRef original, const char* what) {
    // Lowers the depth again however the pass ends, even by an exception that is not caught below.
    // A depth stuck above zero would keep marked records from ever being dropped.
    struct PassMark {
        int& depth;
        explicit PassMark(int& d) : depth(d) { ++depth; }
        ~PassMark() { --depth; }
    } mark(depth);
    // Only the outermost pass drops marked records, so a nested pass never shifts the
    // list under the pass that called it.
    const bool outermost = depth == 1;
    std::size_t position = 0;
    while (position < list.size()) {
        if (list[position].removed) {
            if (outermost) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
            } else {
                ++position;
            }
            continue;
        }
        // Copies are taken because the callback may register or remove listeners, which can move
        // the records in memory. The shared pointer keeps the function alive while it runs.
        const std::shared_ptr<const TLastNotifyEvent> callback = list[position].callback;
        const TObjectRef key = list[position].key;
        // Advanced before the call, so a listener that throws is not called again in this pass.
        ++position;
        try {
            if (*callback)
                (*callback)(object, original, key);
        } catch (const rt::Exception& error) {
            // One failing listener is logged and the rest still run. Only rt::Exception is handled
            // this way; other exceptions end the pass and reach the caller.
            const QString text = QStringLiteral("Exception when %1, destination: %2")
                                     .arg(QLatin1String(what), key.className());
            zubLogMsg(text, zubLogError);
            zubLogTrace(error, text);
        }
    }
}

void TZUBOrderBaseList::FireWithOriginal(TObjectRef object, TObjectRef original) {
    // An event fired while disabled is dropped, not kept for later.
    if (!Enabled() || !m_last)
        return;
    runLastPass(*m_last, m_lastPass, object, original, "FireWithOriginal");
}

void TZUBOrderBaseList::FireWithOriginalChannelized(const QString& channel, TObjectRef object,
                                                    TObjectRef original) {
    if (!Enabled())
        return;
    LastChannel* entry = findLastChannel(channel);
    if (!entry)
        return;
    runLastPass(entry->records, m_lastChannelPass, object, original, "FireWithOriginalChannelized");
}

// --- named channels ---

void TZUBOrderBaseList::FireClearOrder() {
    // Listeners receive the list itself as the object, since no single order is meant.
    FireChannelizedEvent(kClearOrder, this);
}

void TZUBOrderBaseList::RegisterClearOrder(TObjectRef key, TChangeNotifyEvent method) {
    // These wrappers take the key first, while the channel call beneath takes the method first.
    RegisterChannelizedCallback(kClearOrder, std::move(method), key);
}

void TZUBOrderBaseList::RemoveClearOrderCallback(TObjectRef key) {
    RemoveChannelizedCallback(kClearOrder, key);
}

void TZUBOrderBaseList::RegisterManualTrade(TObjectRef key, TChangeNotifyEvent method) {
    RegisterChannelizedCallback(kManualTrade, std::move(method), key);
}

void TZUBOrderBaseList::RemoveManualTradeCallback(TObjectRef key) {
    RemoveChannelizedCallback(kManualTrade, key);
}

void TZUBOrderBaseList::FireManualTrade(TObjectRef trade) {
    FireChannelizedEvent(kManualTrade, trade);
}

void TZUBOrderBaseList::RegisterReload(TObjectRef key, TChangeNotifyEvent method) {
    RegisterChannelizedCallback(kReload, std::move(method), key);
}

void TZUBOrderBaseList::FireReload() {
    // There is no object to pass, so listeners of this channel must cope with null.
    FireChannelizedEvent(kReload, nullptr);
}

void TZUBOrderBaseList::RemoveReloadCallBack(TObjectRef key) {
    RemoveChannelizedCallback(kReload, key);
}

void TZUBOrderBaseList::RegisterAccountOrderCallBack(TObjectRef key, TChangeNotifyEvent method) {
    RegisterChannelizedCallback(kSuperModeOrder, std::move(method), key);
}

void TZUBOrderBaseList::FireAccountOrder() {
    FireChannelizedEvent(kSuperModeOrder, nullptr);
}

void TZUBOrderBaseList::RemoveAccountOrderCallBack(TObjectRef key) {
    RemoveChannelizedCallback(kSuperModeOrder, key);
}

// Each use defines one pair of methods, registering and removing on the same channel, so the two
// cannot drift apart in name.
#define KX2_ORDER_CHANNEL(Register, Remove, name)                                 \
    void TZUBOrderBaseList::Register(TObjectRef key, TChangeNotifyEvent method) { \
        RegisterChannelizedCallback(name, std::move(method), key);                \
    }                                                                             \
    void TZUBOrderBaseList::Remove(TObjectRef key) {                              \
        RemoveChannelizedCallback(name, key);                                     \
    }

KX2_ORDER_CHANNEL(RegisterAllTrade, RemoveAllTradeCallback, kAllTrade)
KX2_ORDER_CHANNEL(RegisterAllExch, RemoveAllExchCallback, kAllExch)
KX2_ORDER_CHANNEL(RegisterCMPTrade, RemoveCMPTradeCallback, kCmpTrade)
KX2_ORDER_CHANNEL(RegisterTakenOwnership, RemoveTakenOwnershipCallback, kTakeOwner)
KX2_ORDER_CHANNEL(RegisterTransferTrader, RemoveTransferTraderCallback, kTransferTrader)
KX2_ORDER_CHANNEL(RegisterUpdateNewOrder, RemoveUpdateNewOrderCallback, kNewOrder)
KX2_ORDER_CHANNEL(RegisterUpdateParentOrder, RemoveUpdateParentOrderCallback, kUpdateParent)
KX2_ORDER_CHANNEL(RegisterMultipleApproveOrderUpdate, RemoveMultipleApproveOrderUpdate,
                  kMultipleApprove)
#undef KX2_ORDER_CHANNEL

void TZUBOrderBaseList::FireAllTrade(TzubTrade* trade) {
    FireChannelizedEvent(kAllTrade, trade);
}

void TZUBOrderBaseList::FireAllTradeWithOriginal(TzubTrade* trade, TzubTrade* original) {
    // Same channel name as FireAllTrade but different listeners: this reaches only those added
    // with RegisterLastChannelizedCallback, not those of RegisterAllTrade.
    FireWithOriginalChannelized(kAllTrade, trade, original);
}

void TZUBOrderBaseList::FireAllExch(TexchOrder* exchOrder) {
    FireChannelizedEvent(kAllExch, exchOrder);
}

void TZUBOrderBaseList::FireAllExchWithOriginal(TexchOrder* exchOrder, TexchOrder* original) {
    // Here too, only listeners added with RegisterLastChannelizedCallback are called.
    FireWithOriginalChannelized(kAllExch, exchOrder, original);
}

void TZUBOrderBaseList::FireCMPTradeForOrder(TzubOrder* order) {
    // Listeners get the order concerned, not the company trade, and must cast accordingly.
    FireChannelizedEvent(kCmpTrade, order);
}

void TZUBOrderBaseList::FireTakeOwnership(TzubOrder* order) {
    FireChannelizedEvent(kTakeOwner, order);
}

void TZUBOrderBaseList::FireTransferTrader(TzubOrder* order) {
    FireChannelizedEvent(kTransferTrader, order);
}

void TZUBOrderBaseList::FireUpdateNewOrder(TzubOrder* order) {
    FireChannelizedEvent(kNewOrder, order);
}

void TZUBOrderBaseList::FireUpdateParentOrder(TzubOrder* order) {
    FireChannelizedEvent(kUpdateParent, order);
}

void TZUBOrderBaseList::FireMultipleApproveOrderUpdate(TObjectRef approvalRecord) {
    FireChannelizedEvent(kMultipleApprove, approvalRecord);
}
