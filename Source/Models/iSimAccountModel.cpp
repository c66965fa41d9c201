/*
 * Opens and closes margin-simulation items per account, and per currency when multi-currency is
 * on, and passes the figures from two channels to the base model. m_subscribed records which
 * accounts are open, so repeated calls open nothing twice and closing touches only what was
 * opened. Accounts opened before any currency is known wait in m_pending until OnCurrencyAdded
 * supplies one.
 */
#include "iSimAccountModel.h"

#include "Account.h"
#include "AttrObject.h"
#include "CurrencyProcessor.h"
#include "UserConfigMgr.h"
#include "orderITS.h"

namespace {

// Currencies without a code are left out, so an empty result means that none can be subscribed
// yet.
QStringList simCurrencyCodes() {
    QStringList codes;
    TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    for (int i = 0; i < currencies.CurrencyCount(); ++i)
        if (!currencies.CurrencyAt(i)->Code.isEmpty())
            codes << currencies.CurrencyAt(i)->Code;
    return codes;
}

bool simMultiCurrency() {
    return TUserConfigMgr::GetInstance().IsMultiCurrency();
}

}  // namespace

TiSimAccountModel::TiSimAccountModel() {
    if (orderITS* server = orderITS::GetInstance()) {
        m_accountHandle = server->ListenChannel(
            QStringLiteral("CID_ACCOUNTSIMUPDATE"),
            [this](TObjectRef event, TObjectRef) { OnSimAccountUpdate(event.as<TAttrObject>()); },
            this);
        m_currencyHandle = server->ListenChannel(
            QStringLiteral("CID_ACCOUNTCURRENCYSIMUPDATE"),
            [this](TObjectRef event, TObjectRef) { OnSimCurrencyUpdate(event.as<TAttrObject>()); },
            this);
    }
}

TiSimAccountModel::~TiSimAccountModel() {
    // The channels are released first, so no figures are delivered to this model while its
    // accounts are being closed.
    m_accountHandle.reset();
    m_currencyHandle.reset();
    UnsubscribeAcctInfo(true);
}

void TiSimAccountModel::SubscribeAcctInfo(const QString&) {
    orderITS* server = orderITS::GetInstance();
    if (!server)
        return;
    for (int i = 0; i < Accounts.Count(); ++i) {
        const QString id = Accounts.At(i)->AccountID;
        // Skips accounts without an id, accounts the user may not access and those already open.
        if (id.isEmpty() || !CanAccessAccount(id) || m_subscribed.contains(id))
            continue;
        server->SubscribeAccountSimInfo(id);
        SubscribeAcctMultiCurrencyInfo(nullptr, id);
        m_subscribed.insert(id);
    }
}

void TiSimAccountModel::SubscribeAcctMultiCurrencyInfo(void*, const QString& accountId) {
    orderITS* server = orderITS::GetInstance();
    if (!simMultiCurrency() || !server)
        return;
    const QStringList codes = simCurrencyCodes();
    if (codes.isEmpty()) {
        // An account is queued once; a second entry would subscribe each later currency twice for
        // it.
        if (!m_pending.contains(accountId))
            m_pending << accountId;
        return;
    }
    for (const QString& code : codes)
        server->SubscribeAccountSimCurrency(accountId.trimmed(), code);
}

void TiSimAccountModel::OnCurrencyAdded(const QString& currency) {
    orderITS* server = orderITS::GetInstance();
    if (!simMultiCurrency() || !server || currency.isEmpty())
        return;
    // The queue keeps its accounts: each later currency opens its items for them too.
    for (const QString& accountId : m_pending)
        server->SubscribeAccountSimCurrency(accountId.trimmed(), currency);
}

void TiSimAccountModel::UnsubscribeCurrencyInfo(TsubMgr*, const QString& accountId) {
    orderITS* server = orderITS::GetInstance();
    if (simMultiCurrency() && server)
        for (const QString& code : simCurrencyCodes())
            server->UnSubscribeAccountSimCurrency(accountId.trimmed(), code);
    // Runs even without a server or multi-currency, so a closed account gets no items for
    // currencies added later.
    m_pending.removeAll(accountId);
}

void TiSimAccountModel::unsubscribeAccount(const QString& accountId) {
    if (orderITS* server = orderITS::GetInstance())
        server->UnSubscribeAccountSimInfo(accountId);
    UnsubscribeCurrencyInfo(nullptr, accountId);
    m_subscribed.remove(accountId);
}

void TiSimAccountModel::UnsubscribeAcctInfo(bool) {
    if (!orderITS::GetInstance())
        return;
    for (int i = 0; i < Accounts.Count(); ++i) {
        const QString id = Accounts.At(i)->AccountID;
        if (!id.isEmpty() && CanAccessAccount(id) && m_subscribed.contains(id))
            unsubscribeAccount(id);
    }
}

void TiSimAccountModel::OnAccountSelected(TAccount* account) {
    orderITS* server = orderITS::GetInstance();
    // Applies only when the model follows just the selected account. Choosing the current account
    // again, or one this model does not hold, changes nothing.
    if (!JustCurrent() || !server || !account)
        return;
    const QString id = account->AccountID;
    if (!Accounts.Contains(id) || id == m_current)
        return;
    // The previous account is closed before the new one opens, and unsubscribeAccount also takes
    // it out of m_subscribed, so selecting it again later reopens it.
    if (!m_current.isEmpty())
        unsubscribeAccount(m_current);
    if (!m_subscribed.contains(id)) {
        server->SubscribeAccountSimInfo(id);
        SubscribeAcctMultiCurrencyInfo(nullptr, id);
    }
    m_current = id;
    m_subscribed.insert(id);
}

void TiSimAccountModel::OnSimAccountUpdate(const TAttrObject* item) {
    if (item)
        applyAccountData(*item);
}

void TiSimAccountModel::OnSimCurrencyUpdate(const TAttrObject* item) {
    if (item)
        applyCurrencyData(*item);
}
