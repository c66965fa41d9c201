/*
 * Keeps order statistics in rows by symbol, side and account, and by source too when asked. Order,
 * trade and currency events come in through Update; orders are queued by number, and
 * ProcessPending moves them between groups on a one-second timer. RecalcRow then rebuilds a
 * touched row from all orders of its group, instead of adding differences, and tells the
 * listeners. Groups and rows share one key, so either leads to the other. The order pointers in
 * groups and queue are not owned here, so the list's clear event leads to Reload, which drops them
 * and starts anew.
 */
#include "OrderStatModel.h"

#include "comfeeCalculator.h"

#include "ContractSize.h"
#include "CurrencyProcessor.h"
#include "PriceClass.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "rtClock.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <algorithm>

namespace orderstatmodel {

namespace {

std::unique_ptr<TOrderStatModel> g_orderStatModel;
// The rows' sort order splits by source when the model does.
bool g_sortBySource = false;

QString statResource(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// "700_N" and "700" both give "700"; each of the endings is two characters long, hence the fixed
// chop.
QString symbolStem(const QString& symbol) {
    for (const char* ending : {"_N", "_L", "_S"})
        if (symbol.endsWith(QLatin1String(ending)))
            return symbol.chopped(2);
    return symbol;
}

bool voided(const TzubOrder& order) {
    return order.flags1 & 0x100;
}

bool childWorkOrder(const TzubOrder& order) {
    return order.flags1 & 0x20000000;
}

}  // namespace

void TTradeStatData::Reset() {
    Source.clear();
    FillQty = Price = BrokerageAmt = TransCost = DR = CR = NetAmt = Value = 0;
}

QString TTradeStatData::GetSideText() const {
    return statResource(Side == 0 ? "BUY" : Side == 1 ? "SELL" : "UNKNOWN");
}

// Symbol, Side, Account and Currency are not cleared; RecalcRow sets them from the group's first
// order. A row whose last order has left its group thus keeps them while its figures go to zero.
void TOrderStatData::Reset() {
    TTradeStatData::Reset();
    Key.clear();
    VWAP = OrderQty = LeaveQty = CancelledQty = TradeValue = 0;
    ContractSize = 1;
    OrderCount = 0;
    ServerCommission = ServerTransCost = 0;
    ServerCharged = PerOrderCharges = false;
    m_levels.clear();
}

// An index out of range gives null, so the -1 of IndexOfPrice can be passed straight in, as
// collectTradeLevels does.
TTradeStatData* TOrderStatData::GetLevel(int index) const {
    return index >= 0 && index < GetLevelCount() ? m_levels[size_t(index)].get() : nullptr;
}

// Prices are matched exactly, without a tolerance, so two fills share a level only when their
// doubles are equal.
int TOrderStatData::IndexOfPrice(double price) const {
    for (int i = 0; i < GetLevelCount(); ++i)
        if (m_levels[size_t(i)]->Price == price)
            return i;
    return -1;
}

// A null level or one at a price already held is dropped, not merged: the caller has to add its
// figures to the existing level first.
void TOrderStatData::AddLevel(std::unique_ptr<TTradeStatData> level) {
    if (!level || IndexOfPrice(level->Price) >= 0)
        return;
    // Prices compare as numbers, the highest first: 10.5 stands above 9.8.
    const auto at = std::find_if(m_levels.begin(), m_levels.end(),
                                 [&](const auto& l) { return l->Price < level->Price; });
    m_levels.insert(at, std::move(level));
}

// Numeric symbols stand before others and compare as numbers, so "5" comes before "10". Equal
// numbers written differently, such as "0700" and "700", fall through to the text comparison.
// "700_N" and "700" share a stem and compare as equal.
int CompareSymbol(const QString& a, const QString& b) {
    const QString x = symbolStem(a), y = symbolStem(b);
    bool xNumber = false, yNumber = false;
    const qlonglong xn = x.toLongLong(&xNumber), yn = y.toLongLong(&yNumber);
    if (xNumber && yNumber && xn != yn)
        return xn < yn ? -1 : 1;
    if (xNumber != yNumber)
        return xNumber ? -1 : 1;
    return x.compare(y);
}

// Source, when the model splits by it, then symbol, then side with buys (0) before sells (1), then
// account; the first difference decides.
int CompareStatRows(const TOrderStatData& a, const TOrderStatData& b) {
    if (g_sortBySource)
        if (const int c = a.Source.localeAwareCompare(b.Source))
            return c;
    if (const int c = CompareSymbol(a.Symbol, b.Symbol))
        return c;
    if (a.Side != b.Side)
        return a.Side - b.Side;
    return a.Account.localeAwareCompare(b.Account);
}

// ---- the model ------------------------------------------------------------------------

TOrderStatModel::TOrderStatModel() : m_timer(std::make_unique<rt::ClockTimer>()) {
    m_timer->setInterval(1000);
    m_timer->OnTimer = [this] { ProcessPending(); };
}

TOrderStatModel::~TOrderStatModel() {
    m_timer->stop();
    // The handlers hooked on the items capture this model, so they have to be gone before it is.
    forgetAwaited();
}

// Together with the model's address this names the handler on an item, so DeleteOnData has to be
// given the same pair as AddOnData.
const QByteArray kContractSizeArrived = QByteArrayLiteral("TOrderStatModel.ContractSizeArrived");

void TOrderStatModel::forgetAwaited() {
    // The items go with their manager: only a manager still there holds them.
    if (TsubMgr::alive(m_awaitedManager))
        for (TsubItem* item : std::as_const(m_awaited))
            item->DeleteOnData(kContractSizeArrived, this);
    m_awaited.clear();
}

// A row may be worked out before its symbol's static data is there. This hooks one handler for
// each symbol, which recalculates the symbol's rows when the data comes.
void TOrderStatModel::awaitContractSize(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager || symbol.isEmpty())
        return;
    // A later session's manager: the earlier one's items are gone with it.
    if (m_awaitedManager.lock().get() != manager->lifetime().lock().get()) {
        // An expired earlier manager locks to null and so differs from the live one; forgetAwaited
        // then clears the item pointers without following them.
        forgetAwaited();
        m_awaitedManager = manager->lifetime();
    }
    if (m_awaited.contains(symbol))
        return;
    TsubItem* item = manager->SymbolOfStatic(symbol, true);
    // States 1 and 3 end the waiting: an item already in one gets no handler, and the handler
    // ignores data that leaves it in another.
    if (!item || item->state == 1 || item->state == 3)
        return;
    m_awaited.insert(symbol, item);
    item->AddOnData(kContractSizeArrived, this, [this, symbol](void* sender) {
        auto* arrived = static_cast<TsubItem*>(sender);
        if (!arrived || (arrived->state != 1 && arrived->state != 3))
            return;
        // Unhooked and taken out of m_awaited before the recalculation, which calls
        // awaitContractSize for the same symbol again and now finds an item that needs no waiting.
        arrived->DeleteOnData(kContractSizeArrived, this);
        m_awaited.remove(symbol);
        contractSizeArrived(symbol);
    });
}

// Gathers the groups first and recalculates after the loop, so that m_rows is not being walked
// while RecalcRow looks up its slot and tells listeners. The gathered pointers rely on m_groups
// staying unchanged meanwhile.
void TOrderStatModel::contractSizeArrived(const QString& symbol) {
    QList<const TOrderList*> groups;
    for (const auto& [key, row] : m_rows)
        if (row->Symbol == symbol)
            if (const auto group = m_groups.constFind(key); group != m_groups.constEnd())
                groups << &group.value();
    for (const TOrderList* group : std::as_const(groups))
        RecalcRow(group, true);
}

TOrderStatModel* TOrderStatModel::GetInstance() {
    return g_orderStatModel.get();
}

void TOrderStatModel::SetInstance(std::unique_ptr<TOrderStatModel> model) {
    g_orderStatModel = std::move(model);
}

// The old registrations are dropped before the list changes, so no event of the former list
// arrives for the new one. With listen false only the clear event is heard. Rows are not rebuilt
// here; FollowOrderList calls Reload for that.
void TOrderStatModel::SetOrderList(TZUBOrderList* list, bool listen) {
    m_clearOrder.reset();
    m_orderUpdates.reset();
    m_rates.reset();
    m_list = list;
    if (!m_list)
        return;
    m_clearOrder = m_list->ListenChannel(QStringLiteral("CID_CLEARORDER"),
                                         [this](TObjectRef, TObjectRef) { Reload(); }, this);
    if (!listen)
        return;
    m_orderUpdates = m_list->Listen([this](TObjectRef event, TObjectRef key) { Update(event, key); }, this);
    m_rates = TCurrencyProcessor::GetInstance().RegisterRatioCallback(
        this, [this](TCurrencyData* record) { Update(record, nullptr); });
}

void TOrderStatModel::FollowOrderList(TZUBOrderList* list) {
    if (!list || list == m_list)
        return;
    SetOrderList(list, true);
    Reload();
}

// Existing groups and rows keep the keys built under the former setting, so a Reload has to follow
// for them to be regrouped.
void TOrderStatModel::SetBySource(bool on) {
    m_bySource = on;
    g_sortBySource = on;
}

TNotifyHandle TOrderStatModel::RegisterStatListener(TObjectRef owner, TChangeNotifyEvent method) {
    return ListenChannel(QStringLiteral(CID_ORDERSTATDATA), std::move(method), owner);
}

// Serves positions from a cached vector in the order of m_rows, refilled only after a row was
// added or all were cleared. A recalculation changes a row in place, so the cached pointers stay
// good.
TOrderStatData* TOrderStatModel::GetRow(int index) const {
    if (index < 0 || index >= GetRowCount())
        return nullptr;
    if (m_rowOrderStale) {
        m_rowOrder.clear();
        m_rowOrder.reserve(m_rows.size());
        for (const auto& [key, row] : m_rows)
            m_rowOrder.push_back(row.get());
        m_rowOrderStale = false;
    }
    return m_rowOrder[size_t(index)];
}

TOrderStatData* TOrderStatModel::RowOf(const QString& key) const {
    const auto found = m_rows.find(key);
    return found == m_rows.end() ? nullptr : found->second.get();
}

// The account an order counts under, before (fromSide) or after a PTA move. For account A9,
// "A1->B2" gives A1 and B2, while a bare "B2" gives A9 and B2. A side left empty, as in "->B2",
// falls back to the order's own account.
QString TOrderStatModel::GetStatAccount(const TzubOrder& order, bool fromSide) {
    QString result = order.account;
    const QString pta = order.ExtraAttr(QStringLiteral("PTA"));
    QString from, to;
    const qsizetype arrow = pta.indexOf(u'>');
    if (arrow >= 0) {
        // "A1->B2" and "A1>B2" both move from A1: the dash belongs to the arrow.
        from = pta.left(arrow);
        if (from.endsWith(u'-'))
            from.chop(1);
        to = pta.mid(arrow + 1);
    } else if (!pta.isEmpty()) {
        from = order.account;
        to = pta;
    }
    const QString& side = fromSide ? from : to;
    return side.isEmpty() ? result : side;
}

// A buy of 700 for A1 has the key "700:B:A1", with its source and a colon in front when split by
// source. Any other side gives an empty key, which addToGroup and removeFromGroup ignore.
QString TOrderStatModel::GetStatKey(const TzubOrder& order, bool fromSide) const {
    if (order.side != 0 && order.side != 1)
        return {};
    const QString side = order.side == 0 ? QStringLiteral(":B:") : QStringLiteral(":S:");
    const QString key = order.symbol + side + GetStatAccount(order, fromSide);
    return m_bySource ? order.orderSource + u':' + key : key;
}

void TOrderStatModel::Update(TObjectRef event, TObjectRef) {
    if (auto* order = event.as<TzubOrder>()) {
        QueueOrder(order);
        return;
    }
    if (auto* trade = event.as<TzubTrade>()) {
        if (!m_list)
            return;
        // A trade names only its exchange order, so its order is found through that; a trade whose
        // order is not in the list changes nothing.
        TexchOrder* exchOrder = m_list->getExchOrder(trade->exchNo);
        TzubOrder* order = exchOrder ? m_list->getOrderByOrderNum(exchOrder->zubOrderNo) : nullptr;
        if (order)
            QueueOrder(order);
        return;
    }
    if (auto* currency = event.as<TCurrencyData>())
        CurrencyChanged(*currency);
}

void TOrderStatModel::QueueOrder(TzubOrder* order) {
    if (!order)
        return;
    // A child work order is counted through its parent, found by the basket id, so the parent is
    // queued in its place; without a parent in the list the event is dropped.
    if (childWorkOrder(*order)) {
        order = m_list ? m_list->getOrderByOrderNum(order->basketId()) : nullptr;
        if (!order)
            return;
    }
    // m_pendingOrder holds each number once, in order of arrival, and m_pending its latest
    // pointer: an order that changes five times between two ticks is worked once.
    const QString number = order->zubOrderNo;
    if (!m_pending.contains(number))
        m_pendingOrder << number;
    m_pending.insert(number, order);
    // The order that starts the timer is worked at once; those that come while it runs wait for a
    // tick.
    if (!m_timer->isActive()) {
        m_timer->start();
        ProcessPending();
    }
}

// True only when the order was there, so the caller recalculates only rows that lost something. An
// emptied group is kept, since RecalcRow needs it to bring the row to zero.
bool TOrderStatModel::removeFromGroup(const QString& key, const QString& orderNo) {
    auto group = m_groups.find(key);
    if (key.isEmpty() || group == m_groups.end() || !group->orders.remove(orderNo))
        return false;
    group->numbers.removeOne(orderNo);
    return true;
}

// The number is added once and keeps its place, while the pointer is renewed each time. The first
// number matters: RecalcRow takes the row's currency and symbol from it.
void TOrderStatModel::addToGroup(const QString& key, TzubOrder* order) {
    if (key.isEmpty())
        return;
    TOrderList& group = m_groups[key];
    group.Key = key;
    if (!group.orders.contains(order->zubOrderNo))
        group.numbers << order->zubOrderNo;
    group.orders.insert(order->zubOrderNo, order);
}

void TOrderStatModel::ProcessPending() {
    // Listeners told by RecalcRow can queue orders and come back in here; the flag makes such a
    // call return at once.
    if (m_pending.isEmpty() || m_processing)
        return;
    m_processing = true;
    QStringList changed;
    const QStringList numbers = m_pendingOrder;
    for (const QString& number : numbers) {
        TzubOrder* order = m_pending.value(number);
        if (!order || childWorkOrder(*order))
            continue;
        const bool hasPta = !order->ExtraAttr(QStringLiteral("PTA")).isEmpty();
        const QString from = GetStatKey(*order, true), to = GetStatKey(*order, false);
        // An order given a PTA leaves the group it was counted in before. If an order of A9 gets
        // PTA "B2", the A9 row loses it, the B2 row gains it below, and both are recalculated.
        if (hasPta || voided(*order)) {
            if (removeFromGroup(from, number))
                changed << from;
        }
        // A voided order that had already moved sits in the target group, so it has to be taken
        // out there too.
        if (hasPta && voided(*order) && to != from) {
            if (removeFromGroup(to, number))
                changed << to;
        }
        if (!voided(*order) && !to.isEmpty()) {
            addToGroup(to, order);
            changed << to;
        }
    }
    // Emptied before the rows are recalculated, so that orders queued by a listener during that
    // step are kept for the next tick.
    m_pending.clear();
    m_pendingOrder.clear();
    for (const QString& key : std::as_const(changed)) {
        const auto group = m_groups.constFind(key);
        if (group != m_groups.constEnd())
            RecalcRow(&group.value(), true);
    }
    m_processing = false;
}

// Adds an order's trades of status 3 to the row's price levels. Fills of 100 and 200 at price 10
// make one level with quantity 300 and, at rate 1 and size 1, value 3000. A new level takes side
// and symbol from its first trade.
void TOrderStatModel::collectTradeLevels(TOrderStatData& row, const TzubOrder& order,
                                         double rate, double contractSize) {
    TElHashList* exchOrders = order.exchOrderList();
    for (int i = 0; exchOrders && i < exchOrders->Count(); ++i) {
        auto* exchOrder = static_cast<TexchOrder*>(exchOrders->GetByIndex(i));
        TElHashList* trades = exchOrder ? exchOrder->tradeList() : nullptr;
        for (int j = 0; trades && j < trades->Count(); ++j) {
            auto* trade = static_cast<TzubTrade*>(trades->GetByIndex(j));
            if (!trade || trade->status != 3)
                continue;
            const double value =
                ContractSize::Amount(trade->fillPrice, trade->fillQty, contractSize).value_or(0) * rate;
            if (TTradeStatData* level = row.GetLevel(row.IndexOfPrice(trade->fillPrice))) {
                level->FillQty += trade->fillQty;
                level->Value += value;
                continue;
            }
            auto level = std::make_unique<TTradeStatData>();
            level->Price = trade->fillPrice;
            level->FillQty = trade->fillQty;
            level->Value = value;
            level->Side = trade->side;
            level->Symbol = trade->symbol;
            row.AddLevel(std::move(level));
        }
    }
}

// The returned row stays owned by m_rows, and later calls refill the same object, so its pointer
// holds until clear().
TOrderStatData* TOrderStatModel::RecalcRow(const TOrderList* group, bool notify) {
    if (!group)
        return nullptr;
    std::unique_ptr<TOrderStatData>& slot = m_rows[group->Key];
    if (!slot) {
        slot = std::make_unique<TOrderStatData>();
        m_rowOrderStale = true;
    }
    TOrderStatData& row = *slot;
    row.Reset();
    row.Key = group->Key;
    row.OrderCount = int(group->numbers.size());
    double rate = 1, contractSize = 1;
    // ServerCharged holds while every filled order so far states its charges.
    bool firstFill = true;
    for (int i = 0; i < group->numbers.size(); ++i) {
        const TzubOrder* order = group->orders.value(group->numbers.at(i));
        if (!order)
            continue;
        // The first order speaks for the group: the key makes symbol, side and account common to
        // all, and its currency's rate is applied to every order.
        if (i == 0) {
            row.Currency = order->currency;
            // An order that names no currency (a future's, as some servers send it) is in its
            // contract's, the one its price item trades in.
            if (row.Currency.isEmpty())
                if (TPriceClass* item = TPriceClass::GetPrice(order->symbol))
                    row.Currency = item->Currency;
            // An unknown currency counts at rate 1, as the currency model answers it.
            rate = row.Currency.isEmpty()
                       ? 1.0
                       : TCurrencyProcessor::RateOf(row.Currency);
            // A future's or an option's value is its price times contracts times the size.
            contractSize = ContractSize::OfSymbol(order->symbol);
            row.ContractSize = contractSize;
            awaitContractSize(order->symbol);
            row.Account = GetStatAccount(*order, false);
            row.Symbol = order->symbol;
            row.Side = order->side;
            if (m_bySource)
                row.Source = order->orderSource;
        }
        // An average price of 20.5, 2 contracts, size 50 and rate 1 add 2050; an amount that
        // cannot be given counts as 0.
        row.TradeValue +=
            ContractSize::Amount(order->getAveragePrice(), order->fillQty, contractSize).value_or(0) * rate;
        row.OrderQty += order->qty;
        row.LeaveQty += order->GetRemainingQty();
        row.FillQty += order->fillQty;
        if (double(order->fillQty) > 0) {
            const auto charged = TcomfeeCalculator::ServerChargeOf(*order);
            // One filled order without charges makes this false for good: charged, not charged,
            // charged gives true, false, false. The sums below still take in the charged ones, so
            // they are complete only while the flag holds. Unfilled orders have no say.
            row.ServerCharged = (firstFill || row.ServerCharged) && charged;
            firstFill = false;
            if (charged) {
                row.ServerCommission += charged->commission;
                row.ServerTransCost += charged->transCost;
            }
        }
        // What such an order did not fill counts as cancelled: 1000 ordered and 300 filled add
        // 700.
        if (order->status == 4 || order->status == -1 || order->status == 7)
            row.CancelledQty += order->qty - order->fillQty;
        // A parent's quantities come from the parent itself, but its price levels from the trades
        // of its children.
        if (order->IsParentWorkOrder()) {
            if (TElHashList* children = order->GetChildWorkOrderList())
                for (int c = 0; c < children->Count(); ++c)
                    if (auto* child = static_cast<TzubOrder*>(children->GetByIndex(c)))
                        collectTradeLevels(row, *child, rate, contractSize);
        } else {
            collectTradeLevels(row, *order, rate, contractSize);
        }
    }
    if (notify)
        FireChannelizedEvent(QStringLiteral(CID_ORDERSTATDATA), &row);
    return &row;
}

// Expects clear() to have run, as it only adds. All groups are filled before the first row is
// calculated, so each row is worked out once, and silently.
void TOrderStatModel::LoadAllOrders() {
    if (!m_list)
        return;
    // A late trade's order counts here as it does when it changes later.
    for (int i = 0; i < m_list->getOrderCount(); ++i) {
        TzubOrder* order = m_list->getOrderByIndex(i);
        if (order && !childWorkOrder(*order) && !voided(*order))
            addToGroup(GetStatKey(*order, false), order);
    }
    for (const TOrderList& group : std::as_const(m_groups))
        RecalcRow(&group, false);
}

// Destroys the rows, so pointers got from GetRow or RowOf must not be used afterwards. The
// contract size handlers stay hooked.
void TOrderStatModel::clear() {
    m_rows.clear();
    m_rowOrderStale = true;
    m_groups.clear();
    m_pending.clear();
    m_pendingOrder.clear();
}

// Listeners are told only when all rows stand, so one that reads other rows finds them complete.
// Rows that do not come back get no event.
void TOrderStatModel::Reload() {
    clear();
    LoadAllOrders();
    for (const auto& [key, row] : m_rows)
        FireChannelizedEvent(QStringLiteral(CID_ORDERSTATDATA), row.get());
}

// Only rows in the changed currency are rebuilt, and RecalcRow fetches the new rate itself. The
// groups are gathered first, as in contractSizeArrived.
void TOrderStatModel::CurrencyChanged(const TCurrencyData& currency) {
    QList<const TOrderList*> groups;
    for (const auto& [key, row] : m_rows)
        if (row->Currency == currency.Code)
            if (const auto group = m_groups.constFind(key); group != m_groups.constEnd())
                groups << &group.value();
    for (const TOrderList* group : std::as_const(groups))
        RecalcRow(group, true);
}

}  // namespace orderstatmodel
