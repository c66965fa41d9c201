#pragma once

#include "AccountModel.h"

#include <QSet>
#include <QString>
#include <QStringList>

class TAttrObject;
class TsubItem;
class TsubMgr;

// The margin-simulation account model: one simulated account per account, filled from the
// risk server's "ACCTSIM_<account>" item (and "ACCTSIM_<account>_<ccy>" per currency), each
// starting from a copy of the live account. In just-current mode (CLIENT APP
// "JustSubscribeCurrentAcct" not N) only the account asked for last is subscribed. It exists
// only for sessions entitled to "MarginSim".
class TSimAccountModel : public TAccountModel {
public:
    TSimAccountModel();
    ~TSimAccountModel() override;

    static TSimAccountModel* GetInstance();
    // Also gives the currency model the simulation's share of its calls.
    static void SetInstance(TSimAccountModel* model);

    // The simulated account: null for "" or an id with "%", and for one the live model does
    // not know; made from the live account on first ask.
    TAccount* GetAccountInfo(const QString& accountId) override;
    void SubscribeAcctInfo(const QString& prefix) override;
    void SubscribeAcctMultiCurrencyInfo(void* manager, const QString& accountId) override;
    void SubscribePendingAcctMultiCurrencyInfo() override;
    void UnsubscribeAcctInfo(bool all) override;
    virtual void UnsubscribeCurrencyInfo(TsubMgr* manager, const QString& accountId);
    virtual void OnAccountSelected(TAccount* account);
    void OnAccountData(void* sender);
    void OnCurrencyData(void* sender);

    bool IsSubscribed(const QString& accountId) const { return m_subscribed.contains(accountId); }
    QStringList PendingAccounts() const { return m_pending; }
    QString CurrentAccount() const { return m_current; }
    bool JustCurrent() const { return m_justCurrent; }
    // The account's "ACCTDDS" manager (its server instance's); null when there is none.
    virtual TsubMgr* ManagerOf(const QString& accountId) const;

    QString ItemPrefix = QStringLiteral("ACCTSIM_");

    // What the live model does that a simulation has no part in.
    void EnumAccountByUser(const QString&, bool, bool, bool, bool,
                           const TAccountEnumCallback&) override {}
    void EnumAccountByUserNMember(bool, bool, bool, bool, const TAccountEnumCallback&) override {}
    void GetMoreAcctInfo() override {}
    void GetAccountIdByShortcut(const QString&, const QString&, QString& accountId) override {
        accountId.clear();
    }
    void PrefixReplacement(const QString&, QString& result) override { result.clear(); }
    bool UpdateAccountShortcut(const QString&, const QString&, const QString&) override {
        return false;
    }
    void RemoveAccountShortcut(const QString&, const QString&) override {}
    void LoadInitialAccount() override {}
    void LoadInitialMultiCurrencyInfo(bool) override {}
    void LoadAccountSetting(const QString&) override {}
    void LoadCustomAccountInfo() override {}
    void ReloadRefreshData() override {}
    void ReloadRefreshMarginClassData(const QString&) override {}

protected:
    // One delivery of simulated figures: the account's own, or those of one currency.
    void applyAccountData(const TAttrObject& item);
    void applyCurrencyData(const TAttrObject& item);

    QSet<QString> m_subscribed;
    QStringList m_pending;
    QString m_current;

private:
    QString itemName(const QString& accountId) const { return ItemPrefix + accountId.trimmed(); }
    bool subscribeAccount(TAccount* account);
    void listen(TsubItem* item, bool currency);

    bool m_justCurrent = true;
};
