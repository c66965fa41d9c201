/*
 * Turns rows pushed by order servers, and records from the local order store, into orders,
 * exchange orders and trades held by the base order list. One list follows a bounded set of
 * recently selected accounts, the other follows whole exchanges on all known instances. Rows
 * arrive through listeners registered on named lists and items of a manager, and the handlers pass
 * them to the base class inside dispatchAccepted, which widens the user check for that call. For
 * the on-demand list, AddAccount is the hub: selection, a new connection and the exchange list all
 * lead to it, and an account waits until its socket is connected and exchanges are known.
 */
#include "sZUBOrderList.h"

#include "AccountModel.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "PortfolioList.h"
#include "kxSubMgr.h"
#include "orderDB.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "AttrObject.h"
#include "exchOrder.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubOrder.h"
#include "zubTrade.h"

namespace {

// A listener is identified by its procedure name together with its owner, so the name used to
// remove it must be the one it was added under.
const QByteArray kUserOrderProc("TsZUBOrderList.OnUserOrder");
const QByteArray kApprovalProc("TsZUBOrderList.OnOrderData");
const QByteArray kSubOrderProc("TsZUBOrderList.OnSubOrderData");
const QByteArray kTradeProc("TsZUBOrderList.OnTradeData");
const QByteArray kEApprovalProc("TEZUBOrderList.OnOrderData");
const QByteArray kESubOrderProc("TEZUBOrderList.OnSubOrderData");
const QByteArray kETradeProc("TEZUBOrderList.OnTradeData");

TsubMgr* managerOf(const QString& key) {
    return TMsgSenderControl::GetInstance()->GetSubMgr(key);
}

// Adds a row listener to a list and runs it on the rows already there.
void followList(TsubListData* list, const QByteArray& procedure, const void* owner,
                const std::function<void(void*)>& onRow) {
    if (!list)
        return;
    // Removing first keeps a repeated call, for example after a reconnect, from stacking a second
    // listener that would handle each row twice.
    list->DeleteOnData(procedure, owner);
    list->AddOnData(procedure, owner, onRow);
    for (int i = 0; i < list->getDataCount(); ++i)
        onRow(list->rowAt(i));
}

// Unlike followList, this does not replay data already present. The manager must not be null; the
// callers check that beforehand.
void followItem(TsubMgr* manager, const QString& name, const QByteArray& procedure,
                const void* owner, const std::function<void(void*)>& onData) {
    TsubItem* item = manager->symbolOf(name);
    item->DeleteOnData(procedure, owner);
    item->AddOnData(procedure, owner, onData);
}

// A live row without an error, as a feed item.
TsubItem* liveRow(void* row) {
    // The listener hands over an untyped pointer, so this is only valid for rows that really are
    // TsubItem objects. An error code of 0 or more counts as live; a negative one makes the row
    // null for the caller.
    auto* item = static_cast<TsubItem*>(row);
    return item && item->errorCode >= 0 ? item : nullptr;
}

std::unique_ptr<TzubOrder> orderOfRow(const TsubItem& row) {
    const QString values = row.getAttrValueList();
    zubLogMsg(QStringLiteral("DDS>|") + zubMaskLine(values), zubLogInfo);
    return TzubOrder::CreateFromCommand(values);
}

// Returns null when the account has no instance, leaving instanceId untouched. instanceId is also
// filled when the instance exists but has no such socket, so test the returned pointer, not the
// id.
TSocketInstance* orderSocketOf(const QString& account, QString& instanceId) {
    TKx2ConnectionManager* connections = TKx2ConnectionManager::GetInstance();
    TServerInstance* instance = connections->GetServerInstanceByID(account, true);
    if (!instance)
        return nullptr;
    instanceId = instance->instanceId;
    return instance->GetSocketInstance(QStringLiteral("ORDDDS"));
}

}  // namespace

// --- rows taken for the supervisor ---

QString TDBSupervisorOrderList::OrderManagerKey(const QString& instanceId) {
    return instanceId + QStringLiteral("_ORDDDS");
}

bool TDBSupervisorOrderList::isMyUser(const QString& userId) const {
    // While a row is being dispatched, any non-empty user id passes. An empty id still goes to the
    // base class check.
    return (m_accepting && !userId.isEmpty()) || TZUBOrderList::isMyUser(userId);
}

void TDBSupervisorOrderList::dispatchAccepted(const std::function<void()>& handler) {
    // The earlier value is restored instead of false, so a dispatch nested in another one does not
    // end the outer one's acceptance. The handler runs once, before this returns, which is why
    // callers can capture locals by reference and move from them.
    const bool before = m_accepting;
    m_accepting = true;
    handler();
    m_accepting = before;
}

// --- on demand ---

TsZUBOrderList::TsZUBOrderList() {
    const QString count =
        TKx2ApplicationProfile::GetInstance()
            .getValue(QStringLiteral("CLIENT APP"), QStringLiteral("RecentListCount"))
            .trimmed();
    int limit = 0;
    // Text that does not parse as an integer gives a limit of 10. The limit is set before the
    // first AddAccount below, which already compares against it.
    m_limit = rt::TryStrToInt(count, limit) ? limit : 10;
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    const QString selected = selection.getValue(10);
    if (!selected.isEmpty())
        AddAccount(selected);
    m_selection = selection.ListenChannel(
        QStringLiteral("10"), [this](TObjectRef event, TObjectRef) { OnAccountSelected(event); },
        this);
}

TsZUBOrderList::~TsZUBOrderList() = default;

void TsZUBOrderList::OnAccountSelected(TObjectRef event) {
    // An event carrying another type of object is ignored, and an empty account is turned away by
    // AddAccount.
    if (const TAttrObject* values = event.as<TAttrObject>())
        AddAccount(values->getValue(10));
}

void TsZUBOrderList::subscribeUpdate(const QString& instanceId) {
    TServerInstance* instance = TKx2ConnectionManager::GetInstance()->GetServerInstance(instanceId);
    if (instance)
        SubscribeAll(instance->GetSocketInstance(QStringLiteral("ORDDDS")));
}

void TsZUBOrderList::SubscribeAll(TSocketInstance* connection) {
    if (!connection)
        return;
    const QString key = OrderManagerKey(connection->instanceId);
    TsubMgr* manager = managerOf(key);
    // Without a manager the user lists and accounts are skipped, but the exchange request below is
    // still made.
    if (manager)
        subscribeUserOrders(manager);
    SubscribeExchangeOrderTrade();
    if (!manager)
        return;
    // Accounts that waited for this connection, and those it served before it dropped.
    const QStringList accounts = m_managerAccounts.value(key) + m_waiting;
    // The loop walks a separate combined list, because AddAccount changes both m_waiting and
    // m_managerAccounts.
    for (const QString& account : accounts)
        AddAccount(account);
}

void TsZUBOrderList::subscribeUserOrders(TsubMgr* manager) {
    const QString prefix = ORDN ? QStringLiteral("ORDN_") : QStringLiteral("ORD_");
    for (const QString& user : Users()) {
        zubLogMsg(QStringLiteral("DDS>|") + prefix + user, zubLogInfo);
        followList(manager->listDataOf(prefix + user, true), kUserOrderProc, this,
                   [this](void* row) { onUserOrder(row); });
    }
}

void TsZUBOrderList::onUserOrder(void* row) {
    const TsubItem* item = liveRow(row);
    if (!item)
        return;
    if (!ORDN) {
        // The plain lists carry every change; only finished or flagged orders are wanted
        // here, the rest come through the accounts the user follows.
        zubLogMsg(QStringLiteral("DDS>|") + zubMaskLine(item->getAttrValueList()), zubLogInfo);
        int status = 0, flags = 0;
        // A status that is not a number drops the row, whereas an unreadable flags field does not
        // by itself. Status 5 passes with any flags; status 2 passes with flags 65, since 65 &
        // 0x40 is 64, but not with flags 1.
        if (!rt::TryStrToInt(item->getValue(5).trimmed(), status))
            return;
        rt::TryStrToInt(item->getValue(40).trimmed(), flags);
        if (status != 5 && !(flags & 0x40))
            return;
    }
    auto order = orderOfRow(*item);
    dispatchAccepted([&] { ProcessZUBOrderReceived(std::move(order)); });
}

void TsZUBOrderList::OnExchangeListReceived(void* groupList) {
    auto* list = static_cast<TsubList*>(groupList);
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        const QString exchange = list->Strings(i).trimmed();
        // Names accumulate over calls in order of arrival, without blanks or duplicates.
        if (!exchange.isEmpty() && !m_exchanges.contains(exchange))
            m_exchanges << exchange;
    }
    // A copy is needed because AddAccount removes an account from m_waiting once it is followed.
    const QStringList waiting = m_waiting;
    for (const QString& account : waiting)
        AddAccount(account);
}

// Ends in one of three ways: nothing happens, the account is parked in m_waiting, or it is
// followed and loaded. An account without a socket or manager is not parked, so it takes another
// call to bring it in.
void TsZUBOrderList::AddAccount(const QString& account) {
    if (account.isEmpty() || isRecent(account))
        return;
    QString instanceId;
    TSocketInstance* socket = orderSocketOf(account, instanceId);
    if (!socket)
        return;
    const QString key = OrderManagerKey(instanceId);
    TsubMgr* manager = managerOf(key);
    if (!manager)
        return;
    // Both conditions matter: with no exchanges known, the subscription loop below would have
    // nothing to go through. SubscribeAll and OnExchangeListReceived retry the parked accounts.
    if (!socket->connected || m_exchanges.isEmpty()) {
        if (!m_waiting.contains(account))
            m_waiting << account;
        return;
    }
    // The account must be registered before followList, which replays existing rows at once;
    // OnOrderData would refuse them if isRecent were still false.
    m_recent.insert(account, TRecentAccountItem{account, key});
    m_recentOrder << account;
    // Recorded before dropOldest runs. If the oldest account is the only other one on this
    // instance, dropOldest then still finds this one served and keeps the shared exchange items.
    QStringList& served = m_managerAccounts[key];
    if (!served.contains(account))
        served << account;
    // With a limit of 10, the eleventh account pushes out the first and the count returns to 10.
    if (m_recentOrder.size() > m_limit)
        dropOldest();

    followList(manager->listDataOf(QStringLiteral("ORDA_") + account, true), kApprovalProc, this,
               [this](void* row) { OnOrderData(row); });
    for (const QString& exchange : std::as_const(m_exchanges)) {
        const QString subscription = key + u'_' + exchange;
        // Exchange items are shared by the accounts of one instance, so each pair of manager key
        // and exchange is followed once. The handlers sort rows by account.
        if (m_exchangeSubscriptions.contains(subscription))
            continue;
        m_exchangeSubscriptions << subscription;
        followItem(manager, QStringLiteral("SUBORDER_") + exchange, kSubOrderProc, this,
                   [this](void* row) { OnSubOrderData(row); });
        followItem(manager, QStringLiteral("TRADE_") + exchange, kTradeProc, this,
                   [this](void* row) { OnTradeData(row); });
    }
    // loading covers only the read from the store. It is cleared and loaded is set before
    // FireAccountOrder, so whatever that triggers sees the finished state.
    loading = true;
    loadAccounts({account}, true);
    loading = false;
    loaded = true;
    FireAccountOrder();
    m_waiting.removeAll(account);
}

// Needs a non-empty m_recentOrder; AddAccount guarantees it by appending first. The account leaves
// m_recent before anything else, so OnOrderData refuses its rows even when the method returns
// early.
void TsZUBOrderList::dropOldest() {
    const QString account = m_recentOrder.takeFirst();
    const TRecentAccountItem item = m_recent.take(account);
    m_waiting.removeAll(account);
    QString instanceId;
    TsubMgr* manager = managerOf(item.ManagerKey);
    if (!orderSocketOf(account, instanceId) || !manager)
        return;
    // Only a TkxSubMgr can close lists by name. With another kind of manager the listeners are
    // still removed, but nothing is closed.
    auto* closer = dynamic_cast<TkxSubMgr*>(manager);
    const QString approvals = QStringLiteral("ORDA_") + account;
    if (TsubListData* list = manager->listDataOf(approvals, false)) {
        list->DeleteOnData(kApprovalProc, this);
        if (closer)
            closer->CloseListByName(approvals);
    }
    QStringList& served = m_managerAccounts[item.ManagerKey];
    served.removeAll(account);
    // If an instance serves accounts A and B, dropping A stops here because B still needs the
    // exchange items; dropping B later releases them.
    if (!served.isEmpty())
        return;
    // The instance serves no followed account any more: its exchange items are let go.
    for (const QString& exchange : std::as_const(m_exchanges)) {
        for (const auto& [prefix, procedure] :
             {std::pair{QStringLiteral("SUBORDER_"), kSubOrderProc},
              std::pair{QStringLiteral("TRADE_"), kTradeProc}}) {
            if (TsubItem* feed = manager->findItem(prefix + exchange))
                feed->DeleteOnData(procedure, this);
            if (closer)
                closer->CloseListByName(prefix + exchange);
        }
        // Forgetting the key lets a later AddAccount on this instance follow the exchange again;
        // otherwise it would skip it and get no rows.
        m_exchangeSubscriptions.removeAll(item.ManagerKey + u'_' + exchange);
    }
}

void TsZUBOrderList::OnOrderData(void* row) {
    const TsubItem* item = liveRow(row);
    // The account is checked again here because the row may belong to one that has since been
    // dropped.
    if (!item || !isRecent(item->getValue(10).trimmed()))
        return;
    auto order = orderOfRow(*item);
    dispatchAccepted([&] { ProcessZUBOrderReceived(std::move(order)); });
}

void TsZUBOrderList::OnSubOrderData(void* row) {
    auto* item = static_cast<TsubItem*>(row);
    if (!item)
        return;
    // Rows of accounts nobody follows are only wanted when they are not plain ones (43 "0").
    if (isRecent(item->getValue(10).trimmed()) || item->getValue(43).trimmed() != u'0')
        dispatchAccepted([&] { OnEXCHOrderReceived(item); });
}

void TsZUBOrderList::OnTradeData(void* row) {
    auto* item = static_cast<TsubItem*>(row);
    if (!item)
        return;
    if (isRecent(item->getValue(10).trimmed()) || item->getValue(43).trimmed() != u'0')
        dispatchAccepted([&] { OnZUBTradeReceived(item); });
}

void TsZUBOrderList::loadAccounts(const QStringList& accounts, bool fromStore) {
    if (!fromStore)
        return;
    // The whole load runs as one dispatch, so isMyUser accepts stored records of any named user.
    // Orders are read first, then exchange orders, then trades.
    dispatchAccepted([&] {
        orderLoadAccountOrders(
            accounts, [this] { return createOrder(); },
            [this](std::unique_ptr<TzubOrder> o) { addLoadedOrder(std::move(o)); });
        orderLoadAccountExchOrders(
            accounts, [this] { return createExchOrder(); },
            [this](std::unique_ptr<TexchOrder> e) { addLoadedExchOrder(std::move(e)); });
        orderLoadAccountTrades(
            accounts, [this](std::unique_ptr<TzubTrade> t) { addLoadedTrade(std::move(t)); });
    });
}

void TsZUBOrderList::LoadAll() {
    // With no recent accounts the method leaves before clearing, so orders already held stay.
    // Otherwise the list is emptied first and refilled from the store only in SafeOrderMode.
    if (m_recentOrder.isEmpty())
        return;
    loading = true;
    clearOrders();
    if (SafeOrderMode)
        loadAccounts(m_recentOrder, true);
    loading = false;
}

void TsZUBOrderList::addLoadedOrder(std::unique_ptr<TzubOrder> order) {
    // Ownership passes to the list, so the portfolios are given the object it holds. A null result
    // is not forwarded.
    TzubOrder* held = loadOrder(std::move(order));
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance(); portfolios && held)
        portfolios->OnOrder(held);
}

void TsZUBOrderList::addLoadedExchOrder(std::unique_ptr<TexchOrder> exchOrder) {
    // The number is copied before the move, which leaves exchOrder empty, and then serves to find
    // the object the list holds.
    const QString number = exchOrder->orderNo;
    loadExchOrder(std::move(exchOrder));
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        if (TexchOrder* held = getExchOrder(number))
            portfolios->OnExchOrder(held);
}

void TsZUBOrderList::addLoadedTrade(std::unique_ptr<TzubTrade> trade) {
    const QString number = trade->tradeNo;
    loadTrade(std::move(trade));
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        if (TzubTrade* held = getTradeByTradeNum(number))
            portfolios->OnTrade(held);
}

// --- whole exchanges ---

QList<TsubMgr*> TEZUBOrderList::instanceManagers() const {
    QList<TsubMgr*> managers;
    // Instances that have no manager at the moment of the call are left out.
    for (const QString& id : TKx2ConnectionManager::GetInstance()->InstanceIDs())
        if (TsubMgr* manager = managerOf(OrderManagerKey(id)))
            managers << manager;
    return managers;
}

void TEZUBOrderList::subscribeUpdate(const QString& instanceId) {
    if (TServerInstance* instance =
            TKx2ConnectionManager::GetInstance()->GetServerInstance(instanceId))
        SubscribeOrders(instance->GetSocketInstance(QStringLiteral("ORDDDS")));
    // Runs even if the instance was not found.
    SubscribeExchangeOrderTrade();
}

void TEZUBOrderList::SubscribeZUBOrder(const QString& instanceId) {
    subscribeUpdate(instanceId);
}

void TEZUBOrderList::SubscribeOrders(TSocketInstance* connection) {
    TAccountModel* accounts = TAccountModel::GetInstance();
    TsubMgr* manager = connection ? managerOf(OrderManagerKey(connection->instanceId)) : nullptr;
    if (!manager || !accounts)
        return;
    // The lists are requested for all accounts of the model, whichever instance the connection
    // belongs to. Calling this again replaces the listeners.
    for (const QString& account : std::as_const(accounts->AcctIDList))
        followList(manager->listDataOf(QStringLiteral("ORDA_") + account, true), kEApprovalProc,
                   this, [this](void* row) { OnOrderData(row); });
}

// There is no recent-account check as in the on-demand list: any live row is taken, whoever's user
// it names.
void TEZUBOrderList::OnOrderData(void* row) {
    const TsubItem* item = liveRow(row);
    if (!item)
        return;
    auto order = orderOfRow(*item);
    dispatchAccepted([&] { ProcessZUBOrderReceived(std::move(order)); });
}

void TEZUBOrderList::SubscribeSubOrders(const QString& exchange) {
    // Covers the managers that exist now. An instance that gains its manager later is reached only
    // by another call.
    for (TsubMgr* manager : instanceManagers())
        followItem(manager, QStringLiteral("SUBORDER_") + exchange, kESubOrderProc, this,
                   [this](void* row) { dispatchAccepted([&] { OnEXCHOrderReceived(row); }); });
}

void TEZUBOrderList::SubscribeTrades(const QString& exchange) {
    for (TsubMgr* manager : instanceManagers())
        followItem(manager, QStringLiteral("TRADE_") + exchange, kETradeProc, this,
                   [this](void* row) { dispatchAccepted([&] { OnZUBTradeReceived(row); }); });
}

void TEZUBOrderList::SubscribeCmpTrades(const QString& exchange) {
    for (TsubMgr* manager : instanceManagers())
        for (const QString& user : Users())
            followItem(manager, QStringLiteral("CMPTRD_%1_%2").arg(exchange, user), kETradeProc,
                       this,
                       [this](void* row) { dispatchAccepted([&] { OnZUBTradeReceived(row); }); });
}
