// The DB-Mode account model's live side: which distribution items it follows for which
// accounts, and how their attributes land on the accounts and their currency rows.
#include "dbAccountModel.h"

#include "AttrObject.h"
#include "CurrencyProcessor.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "RecordServices.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubLogMask.h"

#include <QDateTime>

#include <utility>

namespace {

// A handler is registered under its procedure name together with the owner pointer, so following
// and unfollowing an item must pass the same constant. Plain accounts, CNY twins and combined
// masters share kAccountProc without clashing, because each has an item name of its own.
const QByteArray kAccountProc("TDBAccountModel.OnAccountData");
const QByteArray kCurrencyProc("TDBAccountModel.OnCurrencyData");
const QByteArray kCutLossProc("TDBAccountModel.OnCutLossData");
const QByteArray kSessionProc("TDBAccountModel.OnSessionMonitorData");
const QByteArray kBankProc("TDBAccountModel.OnBankBalanceData");
const QByteArray kBindProc("TDBAccountModel.OnBindStatusData");

// Gives an empty string when no exchange list is mapped, even if a suffix is set, and callers read
// empty as "there are no twins". They test for empty before calling endsWith, since every string
// ends with an empty one.
QString twinSuffix() {
    TRecordServices& services = TRecordServices::Instance();
    if (services.Preference(QStringLiteral("CNYAcctMapExchList")).isEmpty())
        return QString();
    return services.Preference(QStringLiteral("CNYAcctSuffix")).trimmed();
}

// Subscribes an item; one that already holds data is handed over at once.
void follow(TsubMgr* manager, const QString& name, const QByteArray& procedure, const void* owner,
            const std::function<void(const TAttrObject*)>& onData, bool liveOnly = false) {
    TsubItem* item = manager->symbolOf(name);
    // The old handler goes first, so following an item again replaces the handler instead of
    // adding a second one that would apply each update twice.
    item->DeleteOnData(procedure, owner);
    item->AddOnData(procedure, owner,
                    [onData](void* sender) { onData(static_cast<TsubItem*>(sender)); });
    // The hand-over is synchronous: onData can run before follow returns, and so before the caller
    // has added the account to m_subscribed. With liveOnly the state must be exactly 1, otherwise
    // any state but 0 will do.
    if (liveOnly ? item->state == 1 : item->state != 0)
        onData(item);
}

void unfollow(TsubMgr* manager, const QString& name, const QByteArray& procedure,
              const void* owner) {
    if (TsubItem* item = manager ? manager->findItem(name) : nullptr)
        item->DeleteOnData(procedure, owner);
}

// An item in error, or not yet live, is not applied.
bool failed(const TAttrObject* item) {
    // A null item fails, and so does a feed item with a negative errorCode. An attribute object
    // that is not a TsubItem has no error code and passes. The item's state is not looked at here.
    const auto* feed = dynamic_cast<const TsubItem*>(item);
    return !item || (feed && feed->errorCode < 0);
}

// The values go through zubMaskLine before they reach the log. A new log line for item data should
// take the same route.
void logItem(const char* prefix, const TAttrObject* item, zubLogLevel level) {
    zubLogMsg(QLatin1String(prefix) + zubMaskLine(item->getAttrValueList()), level);
}

QString tickText() {
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

}  // namespace

// The manager's name is the account's instance ID, an underscore and the service: instance "A1"
// with "ORDDDS" asks for "A1_ORDDDS". The service is passed here without its underscore, unlike in
// AccountManagers. The result is null when the account has no instance, so callers test it.
TsubMgr* TDBAccountModel::ManagerOf(const QString& accountId, const char* service) {
    TServerInstance* instance =
        TKx2ConnectionManager::GetInstance()->GetServerInstanceByID(accountId, true);
    if (!instance)
        return nullptr;
    return TMsgSenderControl::GetInstance()->GetSubMgr(instance->instanceId + u'_' +
                                                       QLatin1String(service));
}

QList<TsubMgr*> TDBAccountModel::AccountManagers() const {
    QList<TsubMgr*> managers;
    TMsgSenderControl* sender = TMsgSenderControl::GetInstance();
    for (const QString& instance : TKx2ConnectionManager::GetInstance()->InstanceIDs()) {
        for (const char* service : {"_ORDDDS", "_ACCTDDS"}) {
            TsubMgr* manager = sender->GetSubMgr(instance + QLatin1String(service));
            // Two names may lead to the same manager, which is listed once so that a caller
            // looping over the result does not handle it twice.
            if (manager && !managers.contains(manager))
                managers << manager;
        }
    }
    return managers;
}

// --- following accounts ---

void TDBAccountModel::SubscribeAcctInfo(const QString& prefixOrAccount) {
    // The argument is tried as a loaded account first, and a hit follows that account alone and
    // leaves ItemPrefix as it is. Any other text becomes the new prefix. Item names are rebuilt
    // from ItemPrefix when an account is let go, so it has to match the prefix the items were
    // followed with.
    if (TAccount* one = Accounts.Get(prefixOrAccount)) {
        SubscribeAccount(one);
        return;
    }
    ItemPrefix = prefixOrAccount.isEmpty() ? QStringLiteral("ACCT_") : prefixOrAccount;
    zubLogMsg(QStringLiteral("Begin subscribe account info:") + tickText(), zubLogInfo);
    int followed = 0;
    for (int i = 0; i < Accounts.Count(); ++i) {
        TAccount* account = Accounts.At(i);
        if (!account->AccountID.isEmpty() && !IsSubscribed(account->AccountID)) {
            SubscribeAccount(account);
            // SubscribeAccount returns without a word for synthetic nodes, "Master_" copies and
            // accounts that have no manager yet. The count therefore asks again and adds 1 or 0.
            followed += IsSubscribed(account->AccountID);
        }
    }
    zubLogMsg(QStringLiteral("End subscribe account info:") + tickText(), zubLogInfo);
    zubLogMsg(QStringLiteral("Account items: %1 accounts followed, %2 in all")
                  .arg(followed)
                  .arg(m_subscribed.size()),
              zubLogInfo);
}

void TDBAccountModel::SubscribeAccount(TAccount* account) {
    // "Master_" copies have no plain item of their own; they are followed through
    // MonitorMasterAccount.
    if (!account || IsSyntheticAccountNode(account->AccountID) ||
        account->AccountID.startsWith(QLatin1String("Master_")))
        return;
    const QString id = account->AccountID.trimmed();
    TsubMgr* orders = ManagerOf(id, "ORDDDS");
    if (!orders)
        return;  // tried again on the next request
    // Calling this again for a followed account skips this block but still reaches the twin below.
    // followIfShown relies on that to add a twin that was loaded later.
    if (!IsSubscribed(id)) {
        follow(orders, ItemPrefix + id, kAccountProc, this,
               [this](const TAttrObject* item) { AccountUpdate(item); });
        SubscribeAcctCutLossInfo(orders, id);
        if (TsubMgr* currencies = ManagerOf(id, "ACCTDDS"))
            SubscribeAcctMultiCurrencyInfo(currencies, id);
        m_subscribed << id;
    }
    // The CNY twin shares the account's item stream; its currencies are the account's.
    const QString suffix = twinSuffix();
    // With the suffix "_C", account "100" also follows "ACCT_100_C" once "100_C" is loaded. An ID
    // that already ends in the suffix looks for no further twin.
    if (!suffix.isEmpty() && !id.endsWith(suffix) && Accounts.Get(id + suffix) &&
        !IsSubscribed(id + suffix)) {
        follow(orders, ItemPrefix + id + suffix, kAccountProc, this,
               [this](const TAttrObject* item) { AccountUpdate(item); });
        m_subscribed << id + suffix;
    }
}

// Undoes SubscribeAccount by building the same item names again. The bookkeeping at the end runs
// even when no manager is found, so the account does not stay marked as followed.
void TDBAccountModel::UnsubscribeAccount(const QString& accountId) {
    const QString id = accountId.trimmed();
    TsubMgr* orders = ManagerOf(id, "ORDDDS");
    if (orders) {
        unfollow(orders, ItemPrefix + id, kAccountProc, this);
        const QString suffix = twinSuffix();
        if (!suffix.isEmpty() && Accounts.Get(id)) {
            unfollow(orders, ItemPrefix + id + suffix, kAccountProc, this);
            m_subscribed.removeAll(id + suffix);
        }
        if (SubscribeCutLoss)
            unfollow(orders, QStringLiteral("cutloss_") + id, kCutLossProc, this);
    }
    if (TsubMgr* currencies = ManagerOf(id, "ACCTDDS"))
        unsubscribeCurrencies(currencies, id);
    // An account let go while the currency list is still on its way must leave the queue too, or
    // the arrival of the list would follow its currencies after all.
    m_waitingCurrencies.removeAll(id);
    m_subscribed.removeAll(id);
}

// An account is kept when it is the selected one or when it is in the selection's list of accounts
// in use.
bool TDBAccountModel::keepSubscribed(const QString& accountId) const {
    const TGlobalSelection& selection = TGlobalSelection::GetInstance();
    return selection.getValue(10) == accountId || selection.IsInDataList(10, accountId);
}

// An "F" account that is no sub-account, or names no master, is kept whatever is selected.
// UnsubscribeAllAccounts therefore checks for a sub-account with a master before it asks, while
// the selection handlers ask for any account.
bool TDBAccountModel::keptForMaster(const TAccount& account, const QString& selected) const {
    if (!NeedAggregated || account.ClientClass != QLatin1String("F"))
        return false;
    if (!account.GetIsSubAcct() || account.MasterAccount.isEmpty())
        return true;
    // A combined 9 master is the sum of its sub-accounts: while it is on screen they stay.
    const TAccount* master = Accounts.Get(account.MasterAccount);
    return master && master->RoleType == 9 &&
           (master->AccountID == selected ||
            TGlobalSelection::GetInstance().IsInDataList(10, master->AccountID));
}

QStringList TDBAccountModel::followedAccounts() const {
    // The plain accounts: combined copies and CNY twins are followed through their own.
    const QString suffix = twinSuffix();
    // The result is a separate list, so callers can loop over it while UnsubscribeAccount shrinks
    // m_subscribed. With the suffix "_C", "100_C" is left out if "100" is loaded, and otherwise
    // counts as a plain account.
    QStringList plain;
    for (const QString& id : m_subscribed)
        if (!id.startsWith(QLatin1String("Master_")) &&
            !(!suffix.isEmpty() && id.endsWith(suffix) &&
              Accounts.Contains(id.chopped(suffix.size()))))
            plain << id;
    return plain;
}

void TDBAccountModel::UnsubscribeAcctInfo(bool all) {
    if (!all) {
        UnsubscribeAllAccounts(true);
        return;
    }
    for (const QString& id : followedAccounts())
        UnsubscribeAccount(id);
    // The loop runs over a copy because MonitorMasterAccount removes entries from m_subscribed.
    // mid(7) cuts off "Master_", so "Master_100" is passed on as "100".
    for (const QString& id : QStringList(m_subscribed))
        if (id.startsWith(QLatin1String("Master_")))
            MonitorMasterAccount(id.mid(7), false);
    m_subscribed.clear();
    m_waitingCurrencies.clear();
    m_waitingMasterCurrencies.clear();
}

void TDBAccountModel::UnsubscribeAllAccounts(bool exceptSelected) {
    if (!LiveSubscription)
        return;
    const QString selected = TGlobalSelection::GetInstance().getValue(10);
    int released = 0;
    for (const QString& id : followedAccounts()) {
        const TAccount* account = Accounts.Get(id);
        // Accounts that are no longer loaded, or whose user is not a member user, are passed over
        // and stay followed.
        if (!account || !IsMemberUser(account->UserID))
            continue;
        if (exceptSelected &&
            (keepSubscribed(id) || (account->GetIsSubAcct() && !account->MasterAccount.isEmpty() &&
                                    keptForMaster(*account, selected))))
            continue;
        UnsubscribeAccount(id);
        ++released;
    }
    zubLogMsg(QStringLiteral("Account items: %1 accounts let go, %2 still followed")
                  .arg(released)
                  .arg(m_subscribed.size()),
              zubLogInfo);
}

void TDBAccountModel::UnsubscribeAccounts(const QString& commaList, bool exceptSelected) {
    if (!LiveSubscription)
        return;
    // Entries are trimmed and empty parts skipped, so "100, 200,," names two accounts. Those not
    // loaded or not followed are ignored.
    for (const QString& entry : commaList.split(u',', Qt::SkipEmptyParts)) {
        const QString id = entry.trimmed();
        if (!Accounts.Contains(id) || !IsSubscribed(id) || (exceptSelected && keepSubscribed(id)))
            continue;
        UnsubscribeAccount(id);
    }
}

// The untyped pointer must be a TsubMgr, as it is cast without a check. The flag is read at this
// moment: turning SubscribeCutLoss on later adds no cut-loss item to an account that is already
// followed.
void TDBAccountModel::SubscribeAcctCutLossInfo(void* manager, const QString& accountId) {
    if (SubscribeCutLoss && manager)
        follow(static_cast<TsubMgr*>(manager), QStringLiteral("cutloss_") + accountId, kCutLossProc,
               this, [this](const TAttrObject* item) { AccountCutLossInfoUpdate(item); });
}

void TDBAccountModel::SubscribeAcctMultiCurrencyInfo(void* manager, const QString& accountId) {
    subscribeOrWait(static_cast<TsubMgr*>(manager), accountId, false);
}

void TDBAccountModel::SubscribeMasterCurrencyInfo(TsubMgr* manager, const QString& accountId) {
    subscribeOrWait(manager, accountId, true);
}

bool TDBAccountModel::currencyListKnown() {
    // The preset codes are known from the start; the server's list names the rest.
    return !TCurrencyProcessor::GetInstance().CurrencyList.isEmpty();
}

void TDBAccountModel::subscribeOrWait(TsubMgr* manager, const QString& accountId, bool combined) {
    if (!IsMultiCurrencyMode() || !manager)
        return;
    // Plain accounts and combined masters wait in separate lists because their currency items have
    // different names. Outside multi-currency mode, or without a manager, nothing is queued.
    QStringList& waiting = combined ? m_waitingMasterCurrencies : m_waitingCurrencies;
    if (!currencyListKnown()) {
        // The currency list is still on its way: the account waits for it.
        if (!waiting.contains(accountId))
            waiting << accountId;
        return;
    }
    followCurrencies(manager, accountId, combined);
}

void TDBAccountModel::SubscribePendingAcctMultiCurrencyInfo() {
    // The queue is emptied before the loop because subscribeOrWait may put an account back into it
    // if the list is still unknown. Looping over the member itself would change it underfoot.
    const QStringList waiting = std::exchange(m_waitingCurrencies, QStringList());
    // Counted now for the log line, since SubscribePendingMasterCurrencyInfo empties this queue.
    const int masters = int(m_waitingMasterCurrencies.size());
    for (const QString& id : waiting)
        subscribeOrWait(ManagerOf(id, "ACCTDDS"), id, false);
    // The currency processor tells the model once, when its list is complete: the combined
    // masters waited for the same list.
    SubscribePendingMasterCurrencyInfo();
    if (!waiting.isEmpty() || masters > 0)
        zubLogMsg(QStringLiteral("Currency items: %1 waiting accounts and %2 combined masters"
                                 " followed in %3 currencies")
                      .arg(waiting.size())
                      .arg(masters)
                      .arg(TCurrencyProcessor::GetInstance().CurrencyCount()),
                  zubLogInfo);
}

void TDBAccountModel::SubscribePendingMasterCurrencyInfo() {
    const QStringList waiting = std::exchange(m_waitingMasterCurrencies, QStringList());
    for (const QString& id : waiting)
        subscribeOrWait(ManagerOf(id, "ACCTDDS"), id, true);
}

void TDBAccountModel::UnsubscribeMasterCurrencyInfo(TsubMgr* manager, const QString& accountId) {
    // Leaves the queue before the manager is tested, so a waiting master is forgotten even when
    // there is no manager.
    m_waitingMasterCurrencies.removeAll(accountId);
    if (IsMultiCurrencyMode() && manager)
        for (const QString& name : currencyItemNames(accountId, true))
            unfollow(manager, name, kCurrencyProc, this);
}

// Both following and unfollowing take their names from here, so the two cannot drift apart. With
// prefix "ACCT_", account "100" and code "USD", a plain account gives "ACCT_100_USD" and
// "ACCTX_100_USD", a combined one "ACCT_M*_100_USD". Three codes thus make six names or three.
// Names whose item was not followed do no harm in unfollow.
QStringList TDBAccountModel::currencyItemNames(const QString& accountId, bool combined) const {
    const TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    QStringList names;
    for (int i = 0; i < currencies.CurrencyCount(); ++i) {
        const QString code = currencies.CurrencyAt(i)->Code.trimmed();
        if (code.isEmpty())
            continue;
        if (combined)
            names << QStringLiteral("ACCT_M*_") + accountId + u'_' + code;
        else
            names << ItemPrefix + accountId + u'_' + code
                  << QStringLiteral("ACCTX_") + accountId + u'_' + code;
    }
    return names;
}

void TDBAccountModel::followCurrencies(TsubMgr* manager, const QString& accountId, bool combined) {
    for (const QString& name : currencyItemNames(accountId, combined))
        follow(manager, name, kCurrencyProc, this,
               [this](const TAttrObject* item) { AccountCurrencyUpdate(item); });
}

void TDBAccountModel::unsubscribeCurrencies(TsubMgr* manager, const QString& accountId) {
    if (IsMultiCurrencyMode())
        for (const QString& name : currencyItemNames(accountId, false))
            unfollow(manager, name, kCurrencyProc, this);
}

// --- following every account ---

void TDBAccountModel::BeginMonitorAllAccounts(bool withSessionMonitors, bool subscribeCutLoss) {
    // Set before any account is followed, because SubscribeAccount reads it to decide on the
    // cut-loss item. The wish for session monitors travels in m_beginSessions, as
    // StartMonitorAllAccount takes no arguments, and is cleared again afterwards.
    SubscribeCutLoss = subscribeCutLoss;
    m_beginSessions = withSessionMonitors;
    MonitorAllAccount();
    m_beginSessions = false;
    // A later view may ask for risk lists the first one did not need.
    if (m_pendingAccounts.empty())
        LoadPendingRiskLists();
    zubLogMsg(QStringLiteral("Monitoring all accounts (%1 views): %2 accounts followed")
                  .arg(MonitorAllCount())
                  .arg(m_subscribed.size()),
              zubLogInfo);
}

void TDBAccountModel::EndMonitorAllAccounts(bool exceptSelected, bool withSessionMonitors,
                                            bool clearCutLoss) {
    // An end without a matching begin does nothing.
    if (MonitorAllCount() == 0)
        return;
    m_endExceptSelected = exceptSelected;
    m_endClearCutLoss = clearCutLoss;
    UnMonitorAllAccount();
    // Back to the resting values: selected accounts are spared and cut-loss following stays on. A
    // later stop that does not come through this method then finds the mild choice.
    m_endExceptSelected = true;
    m_endClearCutLoss = false;
    // Session monitors are given up once the last view has ended, not while another still counts.
    if (MonitorAllCount() == 0 && withSessionMonitors)
        UnsubscribeSessionMonitors();
}

void TDBAccountModel::StartMonitorAllAccount() {
    // While all accounts are monitored, SubscribeCurrentOnly is off, so a change of selection
    // neither follows nor releases anything. Start and stop must come in pairs: a second start
    // without a stop would save false and lose the real setting.
    m_savedSubscribeCurrentOnly = SubscribeCurrentOnly;
    SubscribeCurrentOnly = false;
    SubscribeAcctInfo(QStringLiteral("ACCT_"));
    if (m_beginSessions)
        SubscribeAcctOnlineInfo();
    if (m_pendingAccounts.empty())
        LoadPendingRiskLists();
}

void TDBAccountModel::StopMonitorAllAccount() {
    SubscribeCurrentOnly = m_savedSubscribeCurrentOnly;
    // If the model followed more than the current account before monitoring began, everything
    // stays followed.
    if (!SubscribeCurrentOnly)
        return;
    // The accounts are released before the flag is cleared, because UnsubscribeAccount drops the
    // cut-loss items only while SubscribeCutLoss is set.
    UnsubscribeAllAccounts(m_endExceptSelected);
    if (m_endClearCutLoss)
        SubscribeCutLoss = false;
}

// --- session monitors, bank balance and binding ---

namespace {
// The users whose session monitors are followed, one reference per counted request.
constexpr int kMonitoredUserTag = 4005;
}  // namespace

void TDBAccountModel::watchSessionLists(const QString& user, bool on) {
    // The manager is that of the current user, not of the user being watched. One list exists per
    // application: "web" and user "U1" give "sessionmon_WEB_U1".
    TsubMgr* manager = ManagerOf(CurrentUserID, "ORDDDS");
    if (!manager || user.isEmpty())
        return;
    for (const QString& app : std::as_const(OnlineAppIDs)) {
        if (app.trimmed().isEmpty())
            continue;
        TsubListData* list = manager->listDataOf(
            QStringLiteral("sessionmon_%1_%2").arg(app.trimmed().toUpper(), user), on);
        if (!list)
            continue;
        list->DeleteOnData(kSessionProc, this);
        if (!on)
            continue;
        list->AddOnData(kSessionProc, this, [this](void* row) {
            AccountOnLineStatusUpdate(static_cast<TsubItem*>(row));
        });
        // Rows that are already in the list are applied at once, as follow does for single items;
        // the handler sees those that arrive later.
        for (int i = 0; i < list->getDataCount(); ++i)
            AccountOnLineStatusUpdate(list->rowAt(i));
    }
}

void TDBAccountModel::SubscribeAcctOnlineInfo() {
    if (OnlineAppIDs.isEmpty())
        return;
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    for (const QString& user : MemberUserIds()) {
        // Asked before the reference is added, since afterwards the user would be found every
        // time. Two requests leave two references but watch the lists once, and
        // UnsubscribeSessionMonitors stops watching when the last reference is gone.
        const bool followed = selection.IsInDataList(kMonitoredUserTag, user);
        selection.AddListValue(kMonitoredUserTag, user);
        if (!followed)
            watchSessionLists(user, true);
    }
}

void TDBAccountModel::UnsubscribeSessionMonitors() {
    if (OnlineAppIDs.isEmpty())
        return;
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    for (const QString& user : MemberUserIds()) {
        // A user followed only on his own (SubscribeSessionMonitor) holds no reference.
        if (!selection.IsInDataList(kMonitoredUserTag, user))
            continue;
        selection.RemoveListValue(kMonitoredUserTag, user);
        if (!selection.IsInDataList(kMonitoredUserTag, user))
            watchSessionLists(user, false);
    }
}

// Follows one user without taking a reference. A user who holds one is already watched, so nothing
// is done, and UnsubscribeSessionMonitor leaves such a user alone for the same reason.
void TDBAccountModel::SubscribeSessionMonitor(const QString& user) {
    if (!OnlineAppIDs.isEmpty() &&
        !TGlobalSelection::GetInstance().IsInDataList(kMonitoredUserTag, user))
        watchSessionLists(user, true);
}

void TDBAccountModel::UnsubscribeSessionMonitor(const QString& user) {
    if (!OnlineAppIDs.isEmpty() &&
        !TGlobalSelection::GetInstance().IsInDataList(kMonitoredUserTag, user))
        watchSessionLists(user, false);
}

void TDBAccountModel::SubscribeBankBalance() {
    // Asks for live data: a balance held in any state but 1 is not handed over on subscribing.
    // Later updates reach the handler either way.
    if (TsubMgr* manager = ManagerOf(CurrentUserID, "ACCTDDS"))
        follow(
            manager, QStringLiteral("BankBalance"), kBankProc, this,
            [this](const TAttrObject* item) { BankBalanceUpdate(item); }, true);
}

void TDBAccountModel::SubscribeBindStatus() {
    if (!ShowBankAcct)
        return;
    if (TsubMgr* manager = TsubMgr::last())
        follow(manager, QStringLiteral("bindstat"), kBindProc, this,
               [this](const TAttrObject* item) { BindStatusUpdate(item); });
}

// --- item data ---

void TDBAccountModel::AccountUpdate(const TAttrObject* item) {
    if (failed(item))
        return;
    logItem("DDS>|", item, zubLogDump);
    QString id = item->getValue(10).trimmed();
    // An item without an account field is identified by its key: with prefix "ACCT_", the key
    // "ACCT_100" gives "100".
    if (id.isEmpty() && item->key.startsWith(ItemPrefix))
        id = item->key.mid(ItemPrefix.size());
    TAccount* account = combinedTarget(Accounts.Get(id), item, QString());
    if (!account)
        return;
    // The snapshot has to be taken before UpdateFields writes into the account, or the comparison
    // below would find no change.
    const TAccountItemFigures before = AccountItemFiguresOf(*account);
    UpdateFields(*item, account);
    double netEquity = 0;
    const bool netEquityGiven = rt::TryStrToFloat(item->getValue(1503).trimmed(), netEquity);
    // A net equity sent by the server wins; if it is missing or unreadable it is computed, for
    // example 150 of PL and 1000 of cash balance make 1150. This runs on every update, so an old
    // value from the server is not carried over.
    account->NetEquity = netEquityGiven ? netEquity : account->PL + account->CashBalance;
    // Set before the early return, so an account counts as loaded from the subscription even when
    // its figures did not move.
    account->LoadFlags |= lfFromSubscription;
    // The server sends an account's item again when nothing of it moved (a refresh of its
    // margin figures at an unmoved market): the account stands as it was, no one is told.
    if (AccountItemFiguresOf(*account) == before)
        return;
    // Totals are brought up to date before the event is fired, so listeners read figures that
    // agree with the account.
    UpdateAccountTotalInfo(account->AccountID);
    zubLogMsg(QStringLiteral("Account %1 live: cash balance %2, trading limit %3")
                  .arg(account->AccountID)
                  .arg(account->CashBalance, 0, 'f', 2)
                  .arg(account->TradeLimit, 0, 'f', 2),
              zubLogInfo);
    FireEvent(account);
}

void TDBAccountModel::AccountCurrencyUpdate(const TAttrObject* item) {
    if (failed(item))
        return;
    logItem("DDS>|", item, zubLogDump);
    const QString currency = item->getValue(23).trimmed();
    // The tail lets combinedTarget recognise a combined currency item: account "100" with "USD" is
    // matched against "ACCT_M*_100_USD".
    TAccount* account =
        combinedTarget(Accounts.Get(item->getValue(10).trimmed()), item, u'_' + currency);
    if (!account || currency.isEmpty())
        return;
    TMultiCurrencyData* row = account->CurrencyList.Get(currency);
    // The first item in a currency creates its row. The list takes ownership, so the pointer that
    // Add returns is used from here on; fresh is empty after the move.
    if (!row) {
        auto fresh = std::make_unique<TMultiCurrencyData>(currency);
        fresh->AccountID = account->AccountID;
        fresh->Unconverted = IsUnconvertCurrency(account->AccountID, currency);
        row = account->CurrencyList.Add(currency, std::move(fresh));
    }
    UpdateFields(*item, row);
    UpdateAccountTotalInfo(account->AccountID);
    FireEvent(account);
}

void TDBAccountModel::AccountCutLossInfoUpdate(const TAttrObject* item) {
    if (failed(item))
        return;
    logItem("DDS>|", item, zubLogInfo);
    TAccount* account = Accounts.Get(item->getValue(10).trimmed());
    if (!account)
        return;
    account->CutLossTime = item->getValue(33);
    double price = 0;
    // Text that does not parse leaves the earlier price or status in place, while the time above
    // is taken over as it comes, even when empty.
    if (rt::TryStrToFloat(item->getValue(3).trimmed(), price))
        account->CutLossValue = price;
    int status = 0;
    if (rt::TryStrToInt(item->getValue(5).trimmed(), status))
        account->CutLossStatus = status;
    FireEvent(account);
}

void TDBAccountModel::AccountOnLineStatusUpdate(const TAttrObject* item) {
    if (failed(item))
        return;
    logItem("DDS>|", item, zubLogInfo);
    const QString user = item->getValue(13).trimmed();
    if (user.isEmpty())
        return;
    int online = 0;
    // Unlike the cut-loss fields, a status that is missing or unreadable counts as offline. The
    // account is looked up by the user's ID, so it is the account of the same name that is marked.
    const bool on = rt::TryStrToInt(item->getValue(5).trimmed(), online) && online == 1;
    if (TAccount* account = Accounts.Get(user)) {
        account->Online = on;
        FireEvent(account);
    }
}

void TDBAccountModel::BankBalanceUpdate(const TAttrObject* item) {
    if (failed(item))
        return;
    logItem("ORDDDS>|", item, zubLogDump);
    TAccount* account = Accounts.Get(item->getValue(10).trimmed());
    double value = 0;
    if (account && rt::TryStrToFloat(item->getValue(469).trimmed(), value)) {
        account->BankBalance = value;
        FireEvent(account);
    }
}

void TDBAccountModel::BindStatusUpdate(const TAttrObject* item) {
    if (failed(item))
        return;
    TAccount* account = Accounts.Get(item->getValue(10).trimmed());
    if (!account)
        return;
    int status = 0;
    rt::TryStrToInt(item->getValue(5).trimmed(), status);
    storeBankAccount(*account, status, item->getValue(200).trimmed(), item->getValue(454).trimmed(),
                     item->getValue(23).trimmed(), item->getValue(452).trimmed(),
                     item->getValue(21).trimmed());
}

// --- the selected account ---

void TDBAccountModel::OnAccountSelected(TObjectRef event) {
    // Two kinds of event arrive here: a list entry tells that an account came into or went out of
    // use, an attribute object that the selection changed. Entries are ignored while all accounts
    // are followed.
    if (const TListObject* entry = event.as<TListObject>()) {
        if (SubscribeCurrentOnly)
            OnAccountInUse(*entry);
        return;
    }
    const TAttrObject* values = event.as<TAttrObject>();
    if (!values)
        return;
    const QString id = values->getValue(10).trimmed();
    // Done before the checks below, so it also happens for an account that is not loaded or while
    // all accounts are followed.
    if (LoadCustomAccountData)
        LoadAccrueInterest(id);
    TAccount* account = Accounts.Get(id);
    if (!SubscribeCurrentOnly || !account)
        return;
    if (id != CurrentAccountID) {
        const TAccount* previous = Accounts.Get(CurrentAccountID);
        // The previous account is released unless it is still in use or is a sub-account that the
        // new selection needs. The new ID is passed as the selected one: moving from a sub-account
        // to its combined 9 master keeps the sub-account followed.
        if (!CurrentAccountID.isEmpty() &&
            !TGlobalSelection::GetInstance().IsInDataList(10, CurrentAccountID) &&
            !(previous && keptForMaster(*previous, id)))
            UnsubscribeAccount(CurrentAccountID);
        SubscribeAccount(account);
        CurrentAccountID = id;
    }
    LoadZUBBankAccount(CurrentAccountID);
}

void TDBAccountModel::OnAccountInUse(const TListObject& entry) {
    // State 0 follows the account and state 1 releases it; other states are ignored. The current
    // account is not released here, as OnAccountSelected does that when the selection moves on.
    if (entry.state == 0) {
        SubscribeAccount(Accounts.Get(entry.value));
    } else if (entry.state == 1 && entry.value != CurrentAccountID) {
        const TAccount* account = Accounts.Get(entry.value);
        if (!(account && keptForMaster(*account, CurrentAccountID)))
            UnsubscribeAccount(entry.value);
    }
}

void TDBAccountModel::followIfShown(TAccount* account) {
    if (!SubscribeCurrentOnly || !account)
        return;
    const TGlobalSelection& selection = TGlobalSelection::GetInstance();
    const QString id = account->AccountID;
    if (id == selection.getValue(10) && !IsSubscribed(id)) {
        // Selected before it was loaded: the selection follows it now.
        TAttrObject message;
        // The selection is replayed because OnAccountSelected returned early while the account was
        // missing, without touching CurrentAccountID. This time it finds the account and makes the
        // switch.
        message.setValue(10, id);
        OnAccountSelected(&message);
    }
    const QString suffix = twinSuffix();
    if (suffix.isEmpty() || !id.endsWith(suffix) || IsSubscribed(id))
        return;
    // A CNY twin loaded after its account went on screen joins the account's items.
    TAccount* plain = Accounts.Get(id.chopped(suffix.size()));
    if (plain && keepSubscribed(plain->AccountID))
        SubscribeAccount(plain);
}

// --- combined "F" masters ---

TAccount* TDBAccountModel::combinedTarget(TAccount* account, const TAttrObject* item,
                                          const QString& tail) {
    // There are three outcomes. An ordinary item goes to the account itself, the item
    // "ACCT_M*_100" goes to the copy "Master_100", and null tells the caller to drop the item, so
    // that combined figures do not overwrite the master's own.
    if (!account || !PVAllowAggregatedSubAcct || account->ClientClass != QLatin1String("F"))
        return account;
    if (item->key != QStringLiteral("ACCT_M*_") + account->AccountID + tail)
        return account;
    // The combined item belongs to the "Master_" copy, only while a view shows it combined.
    TAccount* combined = Accounts.Get(QStringLiteral("Master_") + account->AccountID);
    return NeedAggregated ? combined : nullptr;
}

TAccount* TDBAccountModel::combinedAccountOf(TAccount& master) {
    const QString id = QStringLiteral("Master_") + master.AccountID;
    if (TAccount* combined = Accounts.Get(id))
        return combined;
    auto copy = std::make_unique<TAccount>();
    copy->assign(master);
    // Set after assign, so that the copy ends up with its own ID whatever assign writes. The copy
    // is made once: later calls return it as it is and do not refresh it from the master.
    copy->AccountID = id;
    return Accounts.Add(id, std::move(copy));
}

void TDBAccountModel::MonitorMasterAccount(const QString& accountId, bool on) {
    TAccount* master = Accounts.Get(accountId);
    if (!master || master->ClientClass != QLatin1String("F") || !master->GetIsMasterAcct())
        return;
    TAccount* combined = combinedAccountOf(*master);
    // A 10 master has a combined item of its own on the server. It is marked in m_subscribed under
    // the ID of the copy, so the plain account can be followed and released independently.
    if (master->RoleType == 10) {
        TsubMgr* orders = ManagerOf(accountId, "ORDDDS");
        if (!orders)
            return;
        TsubMgr* currencies = ManagerOf(accountId, "ACCTDDS");
        const QString name = QStringLiteral("ACCT_M*_") + accountId;
        if (on && !IsSubscribed(combined->AccountID)) {
            follow(orders, name, kAccountProc, this,
                   [this](const TAttrObject* item) { AccountUpdate(item); });
            SubscribeMasterCurrencyInfo(currencies, accountId);
            m_subscribed << combined->AccountID;
        } else if (!on) {
            unfollow(orders, name, kAccountProc, this);
            m_subscribed.removeAll(combined->AccountID);
            UnsubscribeMasterCurrencyInfo(currencies, accountId);
        }
        return;
    }
    // A 9 master is the sum of its sub-accounts: they are what is followed.
    if (!SubscribeCurrentOnly && !on)
        return;
    // The list is made with the first sub-account read: a master without any has none.
    const TRefList<TAccount>* subs = MasterSubAccounts ? MasterSubAccounts->Get(accountId) : nullptr;
    for (int i = 0; subs && i < subs->Count(); ++i) {
        TAccount* sub = subs->At(i);
        // Sub-accounts already followed are not subscribed twice, as SubscribeAccount checks. On
        // the way out, a sub-account that is current, selected or in use elsewhere stays.
        if (on)
            SubscribeAccount(sub);
        else if (sub->AccountID != CurrentAccountID && !keepSubscribed(sub->AccountID))
            UnsubscribeAccount(sub->AccountID);
    }
}
