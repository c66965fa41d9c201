#pragma once

#include "AccountModel.h"

#include <QSet>

#define CID_MASTERREADY "CID_MASTERREADY"
#define CID_MULTIPLYCURRENCY "CID_MULTIPLYCURRENCY"
#define CID_CUSTOMQUERYEND "CID_CUSTOMQUERYEND"

class TsubItem;
struct TListObject;

// What the account models of the internet and AE clients share: every value comes from the
// order server (custom-query replies, the "queryaccount" reply, the ACCT_ items), and the
// reply rows of balances, groups, margin ratios, risk status and investor ids are read
// alike.
class TOrderServerAccountModel : public TAccountModel {
public:
    TOrderServerAccountModel();
    ~TOrderServerAccountModel() override;

    void EnumAccountByUser(const QString& user, bool notifyLast, bool batch, bool loadCurrencies,
                           bool forceReload, const TAccountEnumCallback& callback) override;
    void GetMoreAcctInfo() override {}
    void PrefixReplacement(const QString& accountId, QString& result) override {
        result = accountId;
    }
    void LoadInitialAccount() override {}
    void LoadInitialMultiCurrencyInfo(bool) override {}
    void LoadAccountSetting(const QString&) override {}
    void LoadCustomAccountInfo() override {}
    void ReloadRefreshData() override {}
    void ReloadRefreshMarginClassData(const QString& accountId) override {
        RefreshMarginClass(accountId);
    }
    void LoadMultiplyBalanceList(const QString& accountId) override;
    int LoadRiskManAcctStatus(const QString& accountId) override;

    void LoadZUBGroupMembers(const QString& accountId);
    int LoadZUBAccountMarginRatio(const QString& accountId);
    void LoadCCOGCustomerInvestorID(const QString& accountId);
    // The ids known so far; the server's answer comes later, with CID_CUSTOMQUERYEND.
    void LoadCCOGInvestorID(const QString& accountId, QString& text) override;
    void SubscribeCurrencyInfo(const QString& accountId);
    void UnsubscribeCurrencyInfo(const QString& accountId);
    // The combined items of a master ("ACCT_M*_" + master and its currencies).
    void SubscribeMasterCurrencyInfo(const QString& master);
    void UnsubscribeMasterCurrencyInfo(const QString& master);
    void SubscribeAccountData(const QString& accountId);
    virtual void UnsubscribeAccountData(const QString& accountId);
    // Follows the accounts of the master's views: the combined items of a master that
    // aggregates itself, or the items of every sub-account.
    virtual void SubscribeMasterAccount(const QString& master, bool on);
    void SubscribeCutLoss(const QString& accountId);
    void UnsubscribeCutLoss(const QString& accountId);
    void SubscribeSessionMonitors();
    virtual void RefreshMarginClass(const QString& accountId) = 0;
    void RefreshAccountMarginClass(const QString& accountId);

    void ApplyAccountInfo(const TAttrObject* message);
    void OnAccountCurrencyUpdate(const TAttrObject* message);
    void OnAccountSelected(const TAttrObject* values);
    void OnAccountInUse(const TListObject* entry);
    void OnAccountViewInUse(const TListObject* entry);
    virtual void OnCurrencyBalRow(const TAttrObject* row, bool last);
    void OnMultiplyCurrencyRow(const TAttrObject* row, bool last);
    void OnGroupMembersRow(const TAttrObject* row, bool last);
    void OnAccountMarginRatioRow(const TAttrObject* row, bool last);
    virtual void OnRiskManAcctStatusRow(const TAttrObject* row);
    void OnCCOGCustomerInvestorIDRow(const TAttrObject* row);
    void OnCutLossData(void* item);
    void OnSessionMonitorData(void* row);

    // The raw bytes of a name field of a reply line: those between the field's "|id|" and the
    // next field's "|id|" when the line has both in that order, so a name holding "|" stays
    // whole; otherwise the decoded value with trailing blanks removed.
    static QByteArray RawField(const TAttrObject* row, const QByteArray& raw, int id, int nextId);
    QString decodeName(const QByteArray& raw) const;

    bool SelectionMode = true;
    bool SubscribeOnLoad = false;
    std::function<void(const TAttrObject* row)> OnRiskManAcctStatus;
    QStringList GroupNames;
    QStringList MarginClasses() const override { return GroupNames; }
    QStringList PendingCurrencyAccounts;
    QStringList PendingMasterCurrencyAccounts;
    QString PreviousAccount;
    // Accounts that received a currency-balance row.
    QSet<QString> CurrencyLoaded;
    // The accounts whose items are open.
    QSet<QString> Subscribed;

protected:
    // The account a live message fills, or nullptr when it is to be dropped.
    virtual TAccount* messageAccount(const TAttrObject* message);
    // The record a message of the item fills: the account, or the master's aggregate for
    // the combined items of a master that aggregates its sub-accounts; nullptr drops it.
    TAccount* messageTarget(TAccount* account, const QString& itemName,
                            const QString& combinedName) const;
    // Subscribes the newly selected account.
    virtual void selectAccount(const QString& accountId) { SubscribeAccountData(accountId); }
    // Whether master aggregation keeps the account's items open: a class "F" account while
    // aggregated views are shown, unless it is a sub-account whose role-9 master is neither
    // in use nor `other`.
    bool keptForMaster(const QString& accountId, const QString& other) const;
    // The "Master_" aggregate of a master, made on first need from its static fields.
    TAccount* masterAggregate(TAccount* master);
    virtual bool trimMasterItem() const { return true; }
    // Files one "LoadCurrencyBal" row; the AE rows also carry the hold amount.
    TAccount* applyCurrencyBalRow(const TAttrObject* row, bool withHold);
    void recalcCurrencyLoaded();
    TMultiCurrencyData* currencyRow(TAccount* account, const QString& currency, bool* created);
    // The account the own items never open for (the i-Mode own account).
    virtual bool isOwnAccount(const QString& accountId) const {
        Q_UNUSED(accountId);
        return false;
    }
    std::vector<TNotifyHandle> m_handles;
};

// The internet client's account model: the client's own account (its id is the session's
// user id) and, for a master user, the master's sub-accounts.
class TiAccountModel : public TOrderServerAccountModel {
public:
    TiAccountModel();

    void EnumAccountByUserNMember(bool notifyLast, bool forceReload, bool batch,
                                  bool loadCurrencies,
                                  const TAccountEnumCallback& callback) override;
    TAccount* GetAccountInfo(const QString& accountId) override;
    // Account shortcuts do not exist for internet clients.
    void GetAccountIdByShortcut(const QString&, const QString&, QString& accountId) override {
        accountId.clear();
    }
    bool UpdateAccountShortcut(const QString&, const QString&, const QString&) override {
        return false;
    }
    void RemoveAccountShortcut(const QString&, const QString&) override {}
    void LoadInitialMultiCurrencyInfo(bool) override { LoadCurrencyBalances(); }
    void OnCurrencyAdded(const QString& currency) override;
    void SubscribePendingAcctMultiCurrencyInfo() override;
    void RefreshMarginClass(const QString& accountId) override;
    void UnsubscribeAccountData(const QString& accountId) override;

    void EnsureOwnAccount(bool force);
    void LoadAccountDetails(const QString& accountId);
    void LoadSubAccounts(const QString& master);
    void LoadCurrencyBalances();
    void OnCurrencyInfoReceived();
    void OnMoreAcctInfoRow(const TAttrObject* row, const QByteArray& raw);
    void OnMasterAccountsRow(const TAttrObject* row, const QByteArray& raw);
    void OnCurrencyBalRow(const TAttrObject* row, bool last) override;
    void OnCustomAccountBalanceRow(const TAttrObject* row);

    static QByteArray RawAccountName(const TAttrObject* row, const QByteArray& raw) {
        return RawField(row, raw, 201, 11);
    }

protected:
    bool isOwnAccount(const QString& accountId) const override {
        return accountId == CurrentUserID;
    }
    TAccount* messageAccount(const TAttrObject* message) override;

private:
    TAccount* ownAccount(const QString& id);
    void applyDetails(TAccount* account, const TAttrObject* row, const QByteArray& rawName);
    void bindDetailEvents();
};
