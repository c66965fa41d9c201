/*
 * Maintains simulated accounts by copying live accounts and laying the figures from simulation
 * items over the copies. Asking for an account creates the copy and subscribes its items;
 * deliveries then pass through the data handlers to the apply methods, which update the fields and
 * fire the account to listeners. Currency items need the currency codes, so accounts subscribed
 * before these are known wait in a pending list until the currency processor reports completion.
 * In just-current mode, selecting another account moves the subscription instead of adding one.
 */
#include "SimAccountModel.h"

#include "Account.h"
#include "CurrencyProcessor.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "RecordServices.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"

namespace {

TSimAccountModel* g_sim = nullptr;

// Handlers are removed by this name together with the owner, so adding and deleting must use the
// same constant.
const QByteArray kAccountProcedure = QByteArrayLiteral("TSimAccountModel.OnAccountData");
const QByteArray kCurrencyProcedure = QByteArrayLiteral("TSimAccountModel.OnCurrencyData");

// The currency figures of a simulation item, by attribute id.
const int kCurrencyIds[] = {607, 446,  996, 185, 155, 467, 468, 186, 156,  997, 998, 991,
                            990, 443,  444, 503, 469, 700, 604, 606, 895,  894, 200, 450,
                            899, 1503, 445, 196, 195, 194, 432, 431, 1502, 1120};

// The codes are read afresh on each call, leaving out blank ones. An empty result is what sends an
// account to the pending list.
QStringList currencyCodes() {
    QStringList codes;
    TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    for (int i = 0; i < currencies.CurrencyCount(); ++i)
        if (!currencies.CurrencyAt(i)->Code.isEmpty())
            codes << currencies.CurrencyAt(i)->Code;
    return codes;
}

bool multiCurrency() {
    return TUserConfigMgr::GetInstance().IsMultiCurrency();
}

}  // namespace

TSimAccountModel::TSimAccountModel() {
    m_justCurrent = IsSwitchNotOff(TKx2ApplicationProfile::GetInstance().getValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("JustSubscribeCurrentAcct")));
}

TSimAccountModel::~TSimAccountModel() {
    // The item handlers capture this object, so they are detached while its accounts and the
    // manager lookup still work.
    UnsubscribeAcctInfo(true);
    if (g_sim == this)
        SetInstance(nullptr);
}

TSimAccountModel* TSimAccountModel::GetInstance() {
    return g_sim;
}

void TSimAccountModel::SetInstance(TSimAccountModel* model) {
    g_sim = model;
    // Clearing the model when no currency processor exists stops here: there are no callbacks to
    // take back, and GetInstance need not be called for it.
    if (!TCurrencyProcessor::HasInstance() && !model)
        return;
    TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    currencies.OnSimCurrencyListComplete = nullptr;
    currencies.OnSimCurrencyAdded = nullptr;
    if (model) {
        // The callbacks go through g_sim instead of capturing the model, so they reach whichever
        // model is installed when they fire and do nothing when there is none.
        currencies.OnSimCurrencyListComplete = [] {
            if (g_sim)
                g_sim->SubscribePendingAcctMultiCurrencyInfo();
        };
        currencies.OnSimCurrencyAdded = [](const QString& code) {
            if (g_sim)
                g_sim->OnCurrencyAdded(code);
        };
    }
}

TsubMgr* TSimAccountModel::ManagerOf(const QString& accountId) const {
    TKx2ConnectionManager* connections = TKx2ConnectionManager::GetInstance();
    TMsgSenderControl* sender = TMsgSenderControl::GetInstance();
    if (!connections || !sender)
        return nullptr;
    // The account leads to its server instance, and the instance names the manager: instanceId
    // "S1" gives "S1_ACCTDDS". Callers treat null as "cannot subscribe now" and leave the account
    // out.
    TServerInstance* instance = connections->GetServerInstanceByID(accountId, true);
    return instance ? sender->GetSubMgr(instance->instanceId + QStringLiteral("_ACCTDDS"))
                    : nullptr;
}

TAccount* TSimAccountModel::GetAccountInfo(const QString& accountId) {
    if (accountId.isEmpty() || accountId.contains(u'%'))
        return nullptr;
    if (TAccount* held = Accounts.Get(accountId)) {
        // A plain lookup has a side effect in just-current mode: it makes this account the
        // subscribed one, and the previous one stops receiving data.
        if (m_justCurrent)
            OnAccountSelected(held);
        return held;
    }
    TAccountModel* live = TAccountModel::GetInstance();
    // The comparison with this prevents endless recursion should the simulation itself be
    // installed as the live model.
    TAccount* source = live && live != this ? live->GetAccountInfo(accountId) : nullptr;
    if (!source)
        return nullptr;
    auto account = std::make_unique<TAccount>();
    account->assign(*source);
    TAccount* held = AddAccount(std::move(account));
    // Outside just-current mode the call below walks the whole account list, so it also retries
    // held accounts whose earlier subscription found no manager. It sets ItemPrefix back to
    // "ACCTSIM_" as well.
    if (m_justCurrent)
        OnAccountSelected(held);
    else
        SubscribeAcctInfo(QStringLiteral("ACCTSIM_"));
    return held;
}

void TSimAccountModel::listen(TsubItem* item, bool currency) {
    const QByteArray& procedure = currency ? kCurrencyProcedure : kAccountProcedure;
    // Removing the handler first keeps one registration per item and procedure, so subscribing the
    // same item again does not deliver its data twice.
    item->DeleteOnData(procedure, this);
    item->AddOnData(
        procedure, this,
        [this, currency](void* sender) {
            currency ? OnCurrencyData(sender) : OnAccountData(sender);
        },
        QStringLiteral("TSimAccountModel"));
    // An item that already left state 0 may not deliver again soon, so its handler is run at once.
    // The handlers themselves accept state 1 and ignore other values.
    if (item->state != 0)
        currency ? OnCurrencyData(item) : OnAccountData(item);
}

bool TSimAccountModel::subscribeAccount(TAccount* account) {
    TsubMgr* manager = ManagerOf(account->AccountID);
    if (!manager)
        return false;
    listen(manager->symbolOf(itemName(account->AccountID)), false);
    SubscribeAcctMultiCurrencyInfo(manager, account->AccountID);
    // The account is marked after a manager was found. A failed attempt leaves it unmarked, and
    // the next SubscribeAcctInfo tries it again.
    m_subscribed.insert(account->AccountID);
    return true;
}

void TSimAccountModel::SubscribeAcctInfo(const QString& prefix) {
    ItemPrefix = prefix.isEmpty() ? QStringLiteral("ACCTSIM_") : prefix;
    for (int i = 0; i < Accounts.Count(); ++i) {
        TAccount* account = Accounts.At(i);
        if (!account->AccountID.isEmpty() && !m_subscribed.contains(account->AccountID))
            subscribeAccount(account);
    }
}

void TSimAccountModel::SubscribeAcctMultiCurrencyInfo(void* manager, const QString& accountId) {
    if (!multiCurrency())
        return;
    const QStringList codes = currencyCodes();
    // Without codes no item names can be built, so the account waits in m_pending, listed once
    // however often this is called.
    if (codes.isEmpty()) {
        if (!m_pending.contains(accountId))
            m_pending << accountId;
        return;
    }
    auto* feed = static_cast<TsubMgr*>(manager);
    if (!feed)
        return;
    // Account "A1" with code "USD" listens to "ACCTSIM_A1_USD" under the default prefix.
    for (const QString& code : codes)
        listen(feed->symbolOf(itemName(accountId) + u'_' + code), true);
}

void TSimAccountModel::SubscribePendingAcctMultiCurrencyInfo() {
    const QStringList codes = currencyCodes();
    // Accounts stay in the pending list after this; UnsubscribeCurrencyInfo takes them out.
    // Running it again is harmless because listen replaces an existing handler.
    for (const QString& accountId : m_pending) {
        TsubMgr* manager = ManagerOf(accountId);
        if (!manager)
            continue;
        for (const QString& code : codes)
            listen(manager->symbolOf(itemName(accountId) + u'_' + code), true);
    }
}

void TSimAccountModel::UnsubscribeCurrencyInfo(TsubMgr* manager, const QString& accountId) {
    // findItem is used here rather than symbolOf because there is nothing to detach from an item
    // that was not found.
    if (multiCurrency() && manager)
        for (const QString& code : currencyCodes())
            if (TsubItem* item = manager->findItem(itemName(accountId) + u'_' + code))
                item->DeleteOnData(kCurrencyProcedure, this);
    // This runs even without a manager or in single-currency mode, so an account that was given up
    // is not subscribed later when the currency list completes.
    m_pending.removeAll(accountId);
}

void TSimAccountModel::UnsubscribeAcctInfo(bool) {
    for (int i = 0; i < Accounts.Count(); ++i) {
        const QString id = Accounts.At(i)->AccountID;
        TsubMgr* manager = ManagerOf(id);
        if (!manager)
            continue;
        if (TsubItem* item = manager->findItem(itemName(id)))
            item->DeleteOnData(kAccountProcedure, this);
        UnsubscribeCurrencyInfo(manager, id);
        m_subscribed.remove(id);
    }
}

void TSimAccountModel::OnAccountSelected(TAccount* account) {
    if (!m_justCurrent || !account)
        return;
    const QString id = account->AccountID;
    if (!Accounts.Contains(id) || id == m_current)
        return;
    // The new account's manager is looked up before the old account is touched. If there is none,
    // the current subscription stays as it was.
    TsubMgr* manager = ManagerOf(id);
    if (!manager)
        return;
    if (!m_current.isEmpty()) {
        if (TsubMgr* old = ManagerOf(m_current)) {
            if (TsubItem* item = old->findItem(itemName(m_current)))
                item->DeleteOnData(kAccountProcedure, this);
            UnsubscribeCurrencyInfo(old, m_current);
        }
        m_subscribed.remove(m_current);
    }
    // The account may already be subscribed through SubscribeAcctInfo; then just the current
    // marker moves.
    if (!m_subscribed.contains(id)) {
        listen(manager->symbolOf(itemName(id)), false);
        SubscribeAcctMultiCurrencyInfo(manager, id);
    }
    m_current = id;
    m_subscribed.insert(id);
}

void TSimAccountModel::OnAccountData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item->state != 1)
        return;
    zubLogMsg(QStringLiteral("DDS>|") + item->getAttrValueList(), zubLogDump);
    applyAccountData(*item);
}

void TSimAccountModel::applyAccountData(const TAttrObject& data) {
    const TAttrObject* item = &data;
    const QString id = item->getValue(10);
    TAccountModel* live = TAccountModel::GetInstance();
    TAccount* source = id.isEmpty() || !live || live == this ? nullptr : live->GetAccountInfo(id);
    if (!source)
        return;
    // Every delivery starts from the live account: the simulation is its hypothetical state.
    TAccount* account = Accounts.Get(id);
    // Assigning into the held account keeps its address valid for those who hold it.
    if (account) {
        account->assign(*source);
    } else {
        auto fresh = std::make_unique<TAccount>();
        fresh->assign(*source);
        account = AddAccount(std::move(fresh));
    }
    for (int i = 0; i < item->attrCount(); ++i) {
        const attrValue* pair = item->attrAt(i);
        UpdateField(pair->id, pair->value, account);
    }
    bool ok = false;
    // This follows the field loop because the fallback needs the delivered PL and CashBalance. If
    // attribute 1503 is blank or not a number, PL 200 and CashBalance 1000 give 1200; a delivered
    // "0" is a valid number and is kept as 0.
    const double netEquity = item->getValue(1503).trimmed().toDouble(&ok);
    account->NetEquity = ok ? netEquity : account->PL + account->CashBalance;
    account->SimUserID = item->getValue(13);
    account->SimBasketID = item->getValue(455);
    FireEvent(account);
}

void TSimAccountModel::OnCurrencyData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item->state != 1)
        return;
    zubLogMsg(QStringLiteral("DDS>|") + item->getAttrValueList(), zubLogDump);
    applyCurrencyData(*item);
}

void TSimAccountModel::applyCurrencyData(const TAttrObject& data) {
    const TAttrObject* item = &data;
    const QString id = item->getValue(10);
    // Unlike account data, currency data does not create an account: figures for one not held here
    // are dropped.
    TAccount* account = id.isEmpty() ? nullptr : Accounts.Get(id);
    const QString currency = item->getValue(23);
    if (!account || currency.isEmpty())
        return;
    TMultiCurrencyData* row = account->CurrencyList.Get(currency);
    if (!row) {
        auto fresh = std::make_unique<TMultiCurrencyData>(currency);
        TAccountModel* live = TAccountModel::GetInstance();
        fresh->Unconverted = live && live->IsUnconvertCurrency(id, currency);
        fresh->AccountID = id;
        account->AddAcctCurrencyData(std::move(fresh));
        // Ownership of the new row was passed on in the call above, so the row is fetched again by
        // its currency code.
        row = account->CurrencyList.Get(currency);
    }
    if (!row)
        return;
    for (const int attribute : kCurrencyIds) {
        const QString value = item->getValue(attribute);
        // A blank figure is written as "0", so a value from an earlier delivery does not linger.
        // Attribute 200 is the exception: when blank, the row keeps what it had.
        if (attribute == 200 && value.isEmpty())
            continue;
        UpdateField(attribute, value.isEmpty() ? QStringLiteral("0") : value, row);
    }
    row->UserID = item->getValue(13);
    row->BasketID = item->getValue(455);
    // The account's totals are updated before the event is fired, so listeners are called after
    // that step.
    UpdateAccountTotalInfo(id);
    FireEvent(account);
}
