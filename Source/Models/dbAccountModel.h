#pragma once

#include "AccountModel.h"

#include <QStringList>

namespace rt {
class TDatabase;
class TDataSet;
}  // namespace rt
class TsubMgr;

// The DB-Mode account model: the accounts of the session's users come from the customer
// table of the order database ("zubdata"), their currency rows from the currency balance
// table, and the live balances from the "ACCT_" items of every server instance's "ORDDDS"
// and "ACCTDDS" subscription managers. Every id list of a statement is bound, one
// parameter per id.
class TDBAccountModel : public TAccountModel {
public:
    explicit TDBAccountModel(const QString& alias = QStringLiteral("ZUBDATA"));
    ~TDBAccountModel() override;

    // The item prefix of the account distribution.
    QString ItemPrefix = QStringLiteral("ACCT_");
    // The users whose accounts the session holds: the current user first, then the member
    // users the login reported.
    QStringList UserIDs;
    void SetMemberUsers(const QStringList& users);

    void setCurrentUserID(const QString& user) override;
    void LoadInitialAccount() override;
    void LoadInitialMultiCurrencyInfo(bool all) override;
    TAccount* GetAccountInfo(const QString& accountId) override;
    void EnumAccountByUser(const QString& user, bool notifyLast, bool batch, bool loadCurrencies,
                           bool forceReload, const TAccountEnumCallback& callback) override;
    void EnumAccountByUserNMember(bool notifyLast, bool forceReload, bool batch,
                                  bool loadCurrencies,
                                  const TAccountEnumCallback& callback) override;
    void FsetFutureAcct(bool on) override { IsFutureAcct = on; }
    void GetMoreAcctInfo() override {}
    void GetAccountIdByShortcut(const QString& user, const QString& shortcut,
                                QString& accountId) override;
    void GetShortcutbyAccountId(const QString& user, const QString& accountId,
                                QString& shortcut) override;
    void PrefixReplacement(const QString& accountId, QString& result) override {
        result = accountId;
    }
    bool UpdateAccountShortcut(const QString& user, const QString& accountId,
                               const QString& shortcut) override;
    void RemoveAccountShortcut(const QString& user, const QString& accountId) override;
    void InitialMultiplyBalance() override {}
    void LoadAccountSetting(const QString& accountId) override;
    void LoadCustomAccountInfo() override {}
    void ReloadRefreshData() override;
    void ReloadRefreshMarginClassData(const QString& /*accountId*/) override {}
    int LoadRiskManAcctStatus(const QString& accountId) override;

    // Subscribes "ACCT_" + id of every known account (or of the one account given) on every
    // instance's "ORDDDS" and "ACCTDDS" managers.
    void SubscribeAcctInfo(const QString& accountOrPrefix) override;
    void UnsubscribeAcctInfo(bool all) override;
    // An "ACCT_" item: each pair of its last line lands through UpdateField, the account
    // keeps its live balances from then on (bit 5 of LoadFlags), the group and total rows
    // are rebuilt and the account's change is announced.
    void AccountUpdate(const TAttrObject* item) override;
    // The "BankBalance" item: attribute 469 of the account named by attribute 10.
    void BankBalanceUpdate(const TAttrObject* item) override;

    // The managers the account items are subscribed on (tests and the program's model set
    // add them as the instances' sockets are opened).
    QList<TsubMgr*> AccountManagers() const;

private:
    rt::TDatabase* database() const;
    // Loads the customer rows of a where part with its bound values; returns the accounts.
    QList<TAccount*> loadAccounts(const QString& where, const QVariantList& values);
    void applyRow(const rt::TDataSet& row, TAccount& account);
    void loadCurrencyRows(const QString& where, const QVariantList& values);
    // "(:u0,:u1,...)" for the users, their values appended to `values`.
    QString boundList(const QStringList& ids, QVariantList& values) const;

    QString m_alias;
    QStringList m_subscribed;
};
