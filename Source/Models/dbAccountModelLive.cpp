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

namespace {

const QByteArray kAccountProc("TDBAccountModel.OnAccountData");
const QByteArray kCurrencyProc("TDBAccountModel.OnCurrencyData");
const QByteArray kCutLossProc("TDBAccountModel.OnCutLossData");
const QByteArray kSessionProc("TDBAccountModel.OnSessionMonitorData");
const QByteArray kBankProc("TDBAccountModel.OnBankBalanceData");
const QByteArray kBindProc("TDBAccountModel.OnBindStatusData");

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
    item->DeleteOnData(procedure, owner);
    item->AddOnData(procedure, owner,
                    [onData](void* sender) { onData(static_cast<TsubItem*>(sender)); });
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
    const auto* feed = dynamic_cast<const TsubItem*>(item);
    return !item || (feed && feed->errorCode < 0);
}

void logItem(const char* prefix, const TAttrObject* item, zubLogLevel level) {
    zubLogMsg(QLatin1String(prefix) + zubMaskLine(item->getAttrValueList()), level);
}

QString tickText() {
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

}  // namespace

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
            if (manager && !managers.contains(manager))
                managers << manager;
        }
    }
    return managers;
}

// --- following accounts ---

void TDBAccountModel::SubscribeAcctInfo(const QString& prefixOrAccount) {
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
    if (!account || IsSyntheticAccountNode(account->AccountID) ||
        account->AccountID.startsWith(QLatin1String("Master_")))
        return;
    const QString id = account->AccountID.trimmed();
    TsubMgr* orders = ManagerOf(id, "ORDDDS");
    if (!orders)
        return;  // tried again on the next request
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
    if (!suffix.isEmpty() && !id.endsWith(suffix) && Accounts.Get(id + suffix) &&
        !IsSubscribed(id + suffix)) {
        follow(orders, ItemPrefix + id + suffix, kAccountProc, this,
               [this](const TAttrObject* item) { AccountUpdate(item); });
        m_subscribed << id + suffix;
    }
}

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
    m_waitingCurrencies.removeAll(id);
    m_subscribed.removeAll(id);
}

bool TDBAccountModel::keepSubscribed(const QString& accountId) const {
    const TGlobalSelection& selection = TGlobalSelection::GetInstance();
    return selection.getValue(10) == accountId || selection.IsInDataList(10, accountId);
}

void TDBAccountModel::UnsubscribeAcctInfo(bool all) {
    const QStringList followed = m_subscribed;
    for (const QString& id : followed)
        if (all || !keepSubscribed(id))
            UnsubscribeAccount(id);
    if (all)
        m_waitingCurrencies.clear();
}

void TDBAccountModel::SubscribeAcctCutLossInfo(void* manager, const QString& accountId) {
    if (SubscribeCutLoss && manager)
        follow(static_cast<TsubMgr*>(manager), QStringLiteral("cutloss_") + accountId, kCutLossProc,
               this, [this](const TAttrObject* item) { AccountCutLossInfoUpdate(item); });
}

void TDBAccountModel::SubscribeAcctMultiCurrencyInfo(void* manager, const QString& accountId) {
    if (!IsMultiCurrencyMode() || !manager)
        return;
    if (TCurrencyProcessor::GetInstance().CurrencyCount() == 0) {
        // The currency list is still on its way: the account waits for it.
        if (!m_waitingCurrencies.contains(accountId))
            m_waitingCurrencies << accountId;
        return;
    }
    subscribeCurrencies(static_cast<TsubMgr*>(manager), accountId);
}

void TDBAccountModel::SubscribePendingAcctMultiCurrencyInfo() {
    const QStringList waiting = m_waitingCurrencies;
    m_waitingCurrencies.clear();
    for (const QString& id : waiting)
        if (TsubMgr* manager = ManagerOf(id, "ACCTDDS"))
            SubscribeAcctMultiCurrencyInfo(manager, id);
}

void TDBAccountModel::subscribeCurrencies(TsubMgr* manager, const QString& accountId) {
    const TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    for (int i = 0; i < currencies.CurrencyCount(); ++i) {
        const QString code = currencies.CurrencyAt(i)->Code.trimmed();
        if (code.isEmpty())
            continue;
        for (const QString& name : {ItemPrefix + accountId + u'_' + code,
                                    QStringLiteral("ACCTX_") + accountId + u'_' + code})
            follow(manager, name, kCurrencyProc, this,
                   [this](const TAttrObject* item) { AccountCurrencyUpdate(item); });
    }
}

void TDBAccountModel::unsubscribeCurrencies(TsubMgr* manager, const QString& accountId) {
    if (!IsMultiCurrencyMode())
        return;
    const TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    for (int i = 0; i < currencies.CurrencyCount(); ++i) {
        const QString code = currencies.CurrencyAt(i)->Code.trimmed();
        unfollow(manager, ItemPrefix + accountId + u'_' + code, kCurrencyProc, this);
        unfollow(manager, QStringLiteral("ACCTX_") + accountId + u'_' + code, kCurrencyProc, this);
    }
}

// --- following every account ---

void TDBAccountModel::StartMonitorAllAccount() {
    m_savedSubscribeCurrentOnly = SubscribeCurrentOnly;
    SubscribeCurrentOnly = false;
    SubscribeAcctInfo(QStringLiteral("ACCT_"));
    if (m_pendingAccounts.empty())
        LoadPendingRiskLists();
}

void TDBAccountModel::StopMonitorAllAccount() {
    SubscribeCurrentOnly = m_savedSubscribeCurrentOnly;
    if (SubscribeCurrentOnly)
        UnsubscribeAcctInfo(false);
}

// --- session monitors, bank balance and binding ---

void TDBAccountModel::SubscribeAcctOnlineInfo() {
    TsubMgr* manager = ManagerOf(CurrentUserID, "ORDDDS");
    if (!manager || OnlineAppIDs.isEmpty())
        return;
    for (const QString& user : MemberUserIds()) {
        if (m_sessionMonitorRefs[user]++ > 0)
            continue;
        for (const QString& app : std::as_const(OnlineAppIDs)) {
            TsubListData* list = manager->listDataOf(
                QStringLiteral("sessionmon_%1_%2").arg(app.toUpper(), user), true);
            list->DeleteOnData(kSessionProc, this);
            list->AddOnData(kSessionProc, this, [this](void* row) {
                AccountOnLineStatusUpdate(static_cast<TsubItem*>(row));
            });
            for (int i = 0; i < list->getDataCount(); ++i)
                AccountOnLineStatusUpdate(list->rowAt(i));
        }
    }
}

void TDBAccountModel::UnsubscribeSessionMonitors() {
    TsubMgr* manager = ManagerOf(CurrentUserID, "ORDDDS");
    for (const QString& user : MemberUserIds()) {
        int& refs = m_sessionMonitorRefs[user];
        if (refs == 0 || --refs > 0 || !manager)
            continue;
        for (const QString& app : std::as_const(OnlineAppIDs))
            if (TsubListData* list = manager->listDataOf(
                    QStringLiteral("sessionmon_%1_%2").arg(app.toUpper(), user), false))
                list->DeleteOnData(kSessionProc, this);
    }
}

void TDBAccountModel::SubscribeBankBalance() {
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
    if (id.isEmpty() && item->key.startsWith(ItemPrefix))
        id = item->key.mid(ItemPrefix.size());
    TAccount* account = combinedTarget(Accounts.Get(id), item, QString());
    if (!account)
        return;
    UpdateFields(*item, account);
    double netEquity = 0;
    const bool netEquityGiven = rt::TryStrToFloat(item->getValue(1503).trimmed(), netEquity);
    account->NetEquity = netEquityGiven ? netEquity : account->PL + account->CashBalance;
    account->LoadFlags |= lfFromSubscription;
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
    TAccount* account =
        combinedTarget(Accounts.Get(item->getValue(10).trimmed()), item, u'_' + currency);
    if (!account || currency.isEmpty())
        return;
    TMultiCurrencyData* row = account->CurrencyList.Get(currency);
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
    if (const TListObject* entry = event.as<TListObject>()) {
        if (SubscribeCurrentOnly)
            OnAccountInUse(*entry);
        return;
    }
    const TAttrObject* values = event.as<TAttrObject>();
    if (!values)
        return;
    const QString id = values->getValue(10).trimmed();
    if (LoadCustomAccountData)
        LoadAccrueInterest(id);
    TAccount* account = Accounts.Get(id);
    if (!SubscribeCurrentOnly || !account)
        return;
    if (id != CurrentAccountID) {
        if (!CurrentAccountID.isEmpty() &&
            !TGlobalSelection::GetInstance().IsInDataList(10, CurrentAccountID))
            UnsubscribeAccount(CurrentAccountID);
        SubscribeAccount(account);
        CurrentAccountID = id;
    }
    LoadZUBBankAccount(CurrentAccountID);
}

void TDBAccountModel::OnAccountInUse(const TListObject& entry) {
    if (entry.state == 0) {
        SubscribeAccount(Accounts.Get(entry.value));
    } else if (entry.state == 1 && entry.value != CurrentAccountID) {
        UnsubscribeAccount(entry.value);
    }
}

// --- combined "F" masters ---

TAccount* TDBAccountModel::combinedTarget(TAccount* account, const TAttrObject* item,
                                          const QString& tail) {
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
    copy->AccountID = id;
    return Accounts.Add(id, std::move(copy));
}

void TDBAccountModel::MonitorMasterAccount(const QString& accountId, bool on) {
    TAccount* master = Accounts.Get(accountId);
    if (!master || master->ClientClass != QLatin1String("F") || !master->GetIsMasterAcct())
        return;
    TAccount* combined = combinedAccountOf(*master);
    if (master->RoleType == 10) {
        TsubMgr* orders = ManagerOf(accountId, "ORDDDS");
        TsubMgr* currencies = ManagerOf(accountId, "ACCTDDS");
        const QString name = QStringLiteral("ACCT_M*_") + accountId;
        if (!orders)
            return;
        if (on && !IsSubscribed(combined->AccountID)) {
            follow(orders, name, kAccountProc, this,
                   [this](const TAttrObject* item) { AccountUpdate(item); });
            if (currencies && IsMultiCurrencyMode()) {
                const TCurrencyProcessor& list = TCurrencyProcessor::GetInstance();
                for (int i = 0; i < list.CurrencyCount(); ++i)
                    follow(currencies, name + u'_' + list.CurrencyAt(i)->Code.trimmed(),
                           kCurrencyProc, this,
                           [this](const TAttrObject* item) { AccountCurrencyUpdate(item); });
            }
            m_subscribed << combined->AccountID;
        } else if (!on) {
            unfollow(orders, name, kAccountProc, this);
            const TCurrencyProcessor& list = TCurrencyProcessor::GetInstance();
            for (int i = 0; currencies && i < list.CurrencyCount(); ++i)
                unfollow(currencies, name + u'_' + list.CurrencyAt(i)->Code.trimmed(),
                         kCurrencyProc, this);
            m_subscribed.removeAll(combined->AccountID);
        }
        return;
    }
    // A 9 master is the sum of its sub-accounts: they are what is followed.
    if (!SubscribeCurrentOnly && !on)
        return;
    const TRefList<TAccount>* subs = MasterSubAccounts->Get(accountId);
    for (int i = 0; subs && i < subs->Count(); ++i) {
        TAccount* sub = subs->At(i);
        if (on)
            SubscribeAccount(sub);
        else if (sub->AccountID != CurrentAccountID && !keepSubscribed(sub->AccountID))
            UnsubscribeAccount(sub->AccountID);
    }
}
