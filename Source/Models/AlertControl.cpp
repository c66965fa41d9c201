/*
 * Turns server records into alerts for the logged-in user. The base hub takes named items from the
 * subscription managers; the derived hub works through the order-server client and its callbacks.
 * An error record goes from a handler, which filters it and builds an order object, to a Deliver
 * method, which keeps the object and fires the event, while a broadcast goes to the receiver
 * window. The user id may be unknown at creation, so it is fetched again later while it is empty.
 */
#include "AlertControl.h"

#include "Account.h"
#include "AccountModel.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "Kx2OrderUtils.h"
#include "MsgSenderControl.h"
#include "orderITS.h"
#include "rtCodePage.h"
#include "rtStringList.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubOrder.h"

namespace {

TAlertControl* g_hub = nullptr;
const QString kOrvoChannel = QStringLiteral("ORVOERROR");
const QString kOrvoItem = QStringLiteral("ORVO_ERROR");
const QString kAlertAll = QStringLiteral("***");

QString loginId() {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s ? s->GetLoginID().trimmed() : QString();
}

// A missing instance gives a null manager, so lookups can be chained without a check in between.
TsubMgr* alertManagerOf(TServerInstance* instance) {
    return instance ? TMsgSenderControl::GetInstance()->GetSubMgr(instance->instanceId +
                                                                 QStringLiteral("_ORDDDS"))
                    : nullptr;
}

TsubMgr* userManager() {
    TKx2ConnectionManager* connections = TKx2ConnectionManager::GetInstance();
    return alertManagerOf(connections ? connections->GetServerInstanceByID(loginId(), false) : nullptr);
}

// Empty pieces are skipped, so an empty id is never found, not even in a text such as "A,,B".
bool alertListHas(const QString& list, const QString& id) {
    for (const QString& item : rt::splitCommaText(list))
        if (!item.isEmpty() && item.compare(id, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

bool IsBroadcastForMe(const QString& accounts, const QString& users, bool iMode,
                      const QString& ownId, const std::optional<QString>& ownAccountUser) {
    const QString a = accounts.trimmed();
    const QString u = users.trimmed();
    if (a.isEmpty() && u.isEmpty())
        return false;
    // Without an account list only the user list counts, and i-Mode takes no such broadcast. With
    // users "u1,u2" and ownId "U2" the result is true outside i-Mode.
    if (a.isEmpty())
        return !iMode && (u == kAlertAll || alertListHas(u, ownId));
    if (!iMode)
        return false;
    // An empty user list sets no further limit. Otherwise the account's user must be known:
    // accounts "A1,A2", users "U9" and ownId "a2" match when ownAccountUser is "u9", and fail when
    // it has no value.
    const bool userMatches = u.isEmpty() || (ownAccountUser && alertListHas(u, *ownAccountUser));
    if (a == kAlertAll)
        return userMatches;
    return alertListHas(a, ownId) && userMatches;
}

TAlertControl::TAlertControl()
    : Mode(TKx2ApplicationProfile::GetInstance().Mode), m_user(loginId()) {}

TAlertControl::~TAlertControl() {
    // An item may have gone with its manager, so it is touched only while the manager's lifetime
    // token is alive. Without this step a later record would call into the destroyed hub.
    for (const auto& [lifetime, item] : m_managed)
        if (TsubMgr::alive(lifetime))
            item->DeleteOnData(QByteArray("TAlertControl"), this);
    // Destroying an older hub must not clear the pointer once another hub has been set.
    if (g_hub == this)
        g_hub = nullptr;
}

TsubMgr* TAlertControl::UserOrderDepthManager() {
    return userManager();
}

TAlertControl* TAlertControl::GetInstance() {
    return g_hub;
}

void TAlertControl::SetInstance(TAlertControl* hub) {
    g_hub = hub;
}

TNotifyHandle TAlertControl::ListenOrvoError(TChangeNotifyEvent callback, TObjectRef key) {
    return ListenChannel(kOrvoChannel, std::move(callback), key);
}

// Both calls are virtual, so the derived hub subscribes its own way. Replies are not included:
// SubscribeBroadcastReply has to be called separately.
void TAlertControl::SubscribeAll() {
    SubscribeErrors();
    SubscribeBroadcast();
}

QList<TsubMgr*> TAlertControl::managers() const {
    QList<TsubMgr*> out;
    TKx2ConnectionManager* connections = TKx2ConnectionManager::GetInstance();
    if (!connections)
        return out;
    if (TKx2ApplicationProfile::GetInstance().SupervisorMode) {
        for (const QString& id : connections->InstanceIDs())
            if (TsubMgr* manager = alertManagerOf(connections->GetServerInstance(id)))
                out << manager;
    } else if (TsubMgr* manager = userManager()) {
        out << manager;
    }
    return out;
}

// The set holds bare addresses that are compared, never dereferenced. Calling through the member
// pointer still dispatches virtually, so &TAlertControl::OnErrorItem reaches an override.
void TAlertControl::listenOnce(TsubItem* item, void (TAlertControl::*handler)(TsubItem*)) {
    if (m_listened.contains(item))
        return;
    m_listened.insert(item);
    item->AddOnData(QByteArray("TAlertControl"), this,
                    [this, handler](void* sender) { (this->*handler)(static_cast<TsubItem*>(sender)); });
}

// The name is noted even when no listener is added, and just once though several managers may hold
// it. False means either no item or one already listened to.
bool TAlertControl::takeItem(TsubMgr* manager, const QString& name,
                             void (TAlertControl::*handler)(TsubItem*)) {
    TsubItem* item = manager ? manager->symbolOf(name) : nullptr;
    if (!item)
        return false;
    if (!m_items.contains(name))
        m_items << name;
    if (m_listened.contains(item))
        return false;
    m_managed.append({manager->lifetime(), item});
    listenOnce(item, handler);
    return true;
}

void TAlertControl::SubscribeErrors() {
    if (m_user.isEmpty())
        m_user = loginId();
    for (TsubMgr* manager : managers()) {
        for (const QString& name : {QStringLiteral("ERRORD_") + m_user, kOrvoItem}) {
            // An error record already on hand is an alert now, not at its next update.
            if (takeItem(manager, name, &TAlertControl::OnErrorItem)) {
                // takeItem reports only that a listener was added, so the item is looked up again.
                // For an item taken before it gives false, which keeps an old record from being
                // alerted again on a repeated call.
                TsubItem* item = manager->findItem(name);
                if (item && item->state == 1)
                    OnErrorItem(item);
            }
        }
    }
    // The exchange names may come from the last manager when the user has none, but the SUBERROR_
    // items are taken on the user's own manager, so OnExchangeList does nothing without it.
    TsubMgr* own = userManager();
    TsubMgr* manager = own ? own : TsubMgr::last();
    TsubList* exchanges = manager ? manager->listOf(QStringLiteral("EXCHANGE"), true) : nullptr;
    if (!exchanges)
        return;
    if (exchanges->state == 1 || exchanges->Count() > 0) {
        OnExchangeList(exchanges);
        return;
    }
    // Removing the listener before adding it keeps a repeated call from leaving two on the list.
    exchanges->DeleteOnComplete(QByteArray("TAlertControl"), this);
    exchanges->AddOnComplete(QByteArray("TAlertControl"), this,
                             [this](void* sender) { OnExchangeList(static_cast<TsubList*>(sender)); });
}

void TAlertControl::OnExchangeList(TsubList* list) {
    TsubMgr* own = userManager();
    if (!list || !own)
        return;
    // takeItem skips items already listened to, so this can run again for the same list. An entry
    // "X1" takes the item "SUBERROR_X1".
    for (int i = 0; i < list->Count(); ++i)
        if (!list->Strings(i).isEmpty())
            takeItem(own, QStringLiteral("SUBERROR_") + list->Strings(i), &TAlertControl::OnErrorItem);
}

void TAlertControl::OnErrorItem(TsubItem* item) {
    if (!Notifications || !item)
        return;
    // A subscription the server answered with an error has nothing to deliver.
    if (item->state != 1 || item->errorCode < 0) {
        // Clearing the code lets a later good record pass the test above.
        item->errorCode = 0;
        return;
    }
    const QString values = item->getAttrValueList();
    zubLogMsg(QStringLiteral("DDS>|") + zubMaskLine(values), zubLogInfo);
    // The key decides the kind: 9 is the length of "SUBERROR_", and a key that is neither that nor
    // the ORVO item counts as the user's own order error.
    if (item->key.left(9) == QLatin1String("SUBERROR_"))
        DeliverExchError(TexchOrder::CreateFromCommand(values));
    else if (item->key == kOrvoItem)
        DeliverOrvoError(TzubOrder::CreateFromCommand(values));
    else
        DeliverOrderError(TzubOrder::CreateFromCommand(values));
}

void TAlertControl::SubscribeBroadcast() {
    for (TsubMgr* manager : managers())
        takeItem(manager, QStringLiteral("broadcast"), &TAlertControl::OnBroadcast);
}

void TAlertControl::SubscribeBroadcastReply() {
    if (m_replySubscribed)
        return;
    for (TsubMgr* manager : managers())
        takeItem(manager, QStringLiteral("broadcast_reply"), &TAlertControl::OnBroadcastReply);
    m_replySubscribed = true;
}

void TAlertControl::OnBroadcast(TsubItem* item) {
    if (!item || item->state != 1)
        return;
    if (m_user.isEmpty())
        m_user = loginId();
    const bool iMode = Mode == 1;
    std::optional<QString> accountUser;
    if (iMode) {
        // Only i-Mode needs the account's user. A callback that is set replaces the account model,
        // even when it finds nothing; with the value unset, a broadcast that has a user list is
        // not shown.
        if (AccountUserOf) {
            accountUser = AccountUserOf(m_user);
        } else if (TAccountModel* accounts = TAccountModel::GetInstance()) {
            if (const TAccount* account = accounts->Accounts.Get(m_user))
                accountUser = account->UserID;
        }
    }
    if (!IsBroadcastForMe(item->getValue(10), item->getValue(13), iMode, m_user, accountUser))
        return;
    const QString text = DecodeCharCodes(rt::stringToAnsi(item->getValue(25)));
    if (!m_receiver) {
        if (!ReceiverFactory)
            return;
        // Made only once a broadcast has passed the filter. A factory that returns null is asked
        // again at the next one.
        m_receiver = ReceiverFactory();
        if (!m_receiver)
            return;
    }
    m_receiver->SetMessage(text);
    m_receiver->SetMessageId(item->getValue(0).trimmed());
    m_receiver->SetSender(item->getValue(74).trimmed());
    if (!m_receiver->IsShowing())
        m_receiver->SlideIn();
}

void TAlertControl::OnBroadcastReply(TsubItem* item) {
    if (!item || item->state != 1)
        return;
    if (m_user.isEmpty())
        m_user = loginId();
    // Only a reply to a notification this user sent, for the id it was sent with.
    if (m_user.isEmpty() || item->getValue(74).trimmed().compare(m_user, Qt::CaseInsensitive) != 0)
        return;
    TAccountModel* accounts = TAccountModel::GetInstance();
    TAccount* account = accounts ? accounts->Accounts.Get(item->getValue(10).trimmed()) : nullptr;
    const QString id = item->getValue(0).trimmed();
    // An empty id is refused because it would equal an empty RiskNotifyMsgID. Matching the id
    // stored now keeps a late answer to an earlier notification from marking a newer one.
    if (!account || id.isEmpty() || account->RiskNotifyMsgID != id)
        return;
    // The flag is set before the event, so listeners already see the account as replied.
    account->RiskNotifyReplied = true;
    TKx2EventMgr::GetInstance()->DispatchReplyBroadcastMsg(account);
}

// A null order is dropped here, so the handlers pass on the result of CreateFromCommand unchecked.
void TAlertControl::DeliverOrderError(std::unique_ptr<TzubOrder> order) {
    if (!order || !Notifications)
        return;
    order->account = RemoveAccountSuffix(order->account);
    m_lastOrder = std::move(order);
    FireEvent(m_lastOrder.get());
}

// Fires the same event as DeliverOrderError, so a listener has to tell the two kinds of object
// apart.
void TAlertControl::DeliverExchError(std::unique_ptr<TexchOrder> exchOrder) {
    if (!exchOrder || !Notifications)
        return;
    exchOrder->account = RemoveAccountSuffix(exchOrder->account);
    m_lastExch = std::move(exchOrder);
    FireEvent(m_lastExch.get());
}

// The object has its own member, so a routed error does not free the order last given to the
// listeners of the general event.
void TAlertControl::DeliverOrvoError(std::unique_ptr<TzubOrder> order) {
    if (!order || !Notifications)
        return;
    order->account = RemoveAccountSuffix(order->account);
    m_lastOrvo = std::move(order);
    FireChannelizedEvent(kOrvoChannel, m_lastOrvo.get());
}

// --- the internet and AE clients' hub ---

TiAlertControl::TiAlertControl() = default;

void TiAlertControl::SubscribeErrors() {
    orderITS* its = orderITS::GetInstance();
    if (!its)
        return;
    if (m_user.isEmpty())
        m_user = loginId();
    // These callbacks are assigned, not added, so a repeated call replaces them and an error is
    // still delivered once.
    its->OnOrderError = [this](std::unique_ptr<TzubOrder> order) {
        DeliverOrderError(std::move(order));
    };
    its->OnSubOrderError = [this](std::unique_ptr<TexchOrder> exch) {
        DeliverExchError(std::move(exch));
    };
    // The executives' alerter shows the server's error replies; an internet client's
    // replies are answered where they were asked, and shown there.
    if (Mode == 2)
        its->OnGeneralErr = [this](TAttrObject* reply) { OnErrorReply(reply); };
    // The client opens the exchanges' error items with their other items.
    its->ISErrSubOrder = true;
    // The client opens its items again after a reconnect: the user's error item is asked for once.
    if (!m_user.isEmpty() && !m_items.contains(QStringLiteral("ERRORD_") + m_user)) {
        // The name is noted only for a known user, so a call made before login leaves the request
        // to a later one.
        its->SubscribeErrorByUser(m_user);
        m_items << QStringLiteral("ERRORD_") + m_user;
    }
}

void TiAlertControl::OnErrorReply(TAttrObject* reply) {
    if (!reply || !Notifications)
        return;
    // A refused order command is shown by the order-server client itself and a failed query
    // is its asker's: neither is told twice.
    const QString word = reply->getValue(9).trimmed().toLower();
    if (word == QLatin1String("add") || word == QLatin1String("change") || word == QLatin1String("cancel") ||
        word == QLatin1String("customquery"))
        return;
    // The hub does not keep the reply, unlike the order objects: listeners get the caller's own
    // pointer.
    FireEvent(reply);
}

// There is no branch for routed orders because this hub does not take their item.
void TiAlertControl::OnErrorItem(TsubItem* item) {
    if (!Notifications || !item)
        return;
    if (item->errorCode < 0) {
        item->errorCode = 0;
        return;
    }
    const QString values = item->getAttrValueList();
    if (item->key.left(9) == QLatin1String("SUBERROR_"))
        DeliverExchError(TexchOrder::CreateFromCommand(values));
    else
        DeliverOrderError(TzubOrder::CreateFromCommand(values));
}

void TiAlertControl::OnExchangeList(TsubList* list) {
    orderITS* its = orderITS::GetInstance();
    if (!list || !its)
        return;
    list->DeleteOnComplete(QByteArray("TAlertControl"), this);
    // The callback is set before the exchanges are subscribed, so an error that arrives straight
    // away has a receiver.
    its->OnSubOrderError = [this](std::unique_ptr<TexchOrder> exch) {
        DeliverExchError(std::move(exch));
    };
    for (int i = 0; i < list->Count(); ++i)
        if (!list->Strings(i).isEmpty())
            its->subscribeSUBERROR(list->Strings(i));
}

void TiAlertControl::SubscribeBroadcast() {
    orderITS* its = orderITS::GetInstance();
    TsubItem* item = its ? its->SubscribeSymbol(QStringLiteral("broadcast")) : nullptr;
    if (!item)
        return;
    if (!m_items.contains(QStringLiteral("broadcast")))
        m_items << QStringLiteral("broadcast");
    // These items bypass m_listened, so the old listener is removed first to keep a single one
    // after a reconnect.
    item->DeleteOnData(QByteArray("TAlertControl"), this);
    item->AddOnData(QByteArray("TAlertControl"), this,
                    [this](void* sender) { OnBroadcast(static_cast<TsubItem*>(sender)); });
}

// The flag does not stop a repeated call here: the item is asked for each time, and the flag is
// set once one was obtained.
void TiAlertControl::SubscribeBroadcastReply() {
    orderITS* its = orderITS::GetInstance();
    TsubItem* item = its ? its->SubscribeSymbol(QStringLiteral("broadcast_reply")) : nullptr;
    if (!item)
        return;
    item->DeleteOnData(QByteArray("TAlertControl"), this);
    item->AddOnData(QByteArray("TAlertControl"), this,
                    [this](void* sender) { OnBroadcastReply(static_cast<TsubItem*>(sender)); });
    m_replySubscribed = true;
}
