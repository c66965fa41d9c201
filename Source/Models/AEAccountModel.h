#pragma once

#include "iAccountModel.h"

#define CID_ITSQUERYBACK "CID_ITSQUERYBACK"
#define CID_RISKMANACCTSTATUSUPDATE "CID_RISKMANACCTSTATUSUPDATE"

// The account executive's account model: the accounts of the member users, loaded per user
// or one by one from the order server, with their shortcuts, custom information, bank
// accounts and customer records.
class TAEAccountModel : public TOrderServerAccountModel {
public:
    TAEAccountModel();
    ~TAEAccountModel() override;

    void setCurrentUserID(const QString& user) override;
    void QueryAccountShortCut(const QString& user) override;
    void LoadAcctID() override { LoadAcctIDList(); }
    void EnumAccountByUser(const QString& user, bool notifyLast, bool batch, bool loadCurrencies,
                           bool forceReload, const TAccountEnumCallback& callback) override;
    void EnumAccountByUserNMember(bool notifyLast, bool forceReload, bool batch,
                                  bool loadCurrencies,
                                  const TAccountEnumCallback& callback) override;
    TAccount* GetAccountInfo(const QString& accountId) override;
    void GetAccountIdByShortcut(const QString& user, const QString& shortcut,
                                QString& accountId) override;
    bool UpdateAccountShortcut(const QString& user, const QString& accountId,
                               const QString& shortcut) override;
    void RemoveAccountShortcut(const QString& user, const QString& accountId) override;
    // Only the ids the order server listed for the user (its session reply and the
    // account id list query) are accessible.
    bool CanAccessAccount(const QString& accountId) const override;
    void LoadInitialAccount() override { LoadAccounts(); }
    void RefreshMarginClass(const QString& accountId) override;
    void LoadCustomerPSL(const QString& accountId) override;
    void LoadCustomerInvesID(const QString& accountId) override;
    void LoadCustomerOpenMultiplyBalanceList(const QString& accountId) override;
    void OnCustomerOpenMultiplyBalanceRow(const TAttrObject* row, bool last);
    void OnCurrencyBalRow(const TAttrObject* row, bool last) override;
    void OnRiskManAcctStatusRow(const TAttrObject* row) override;
    void OnCurrencyAdded(const QString& currency) override;
    void OnMasterCurrencyAdded(const QString& currency) override;
    void SubscribeAcctInfo(const QString& prefix) override;

    // Risk values and margin class of every member user's accounts.
    void LoadMarginFreezeAccounts();
    void LoadCutLossTriggerAccounts();
    void LoadAccountsCreditLimit();
    void LoadAccountsMaxMargin();
    void LoadAccountMarginClass();
    void RequestMarginClasses() override;
    void RequestRiskAttributes(const TRiskAttributeLoad& load) override;
    void LoadAccountMarginRatio();
    void OnMarginFreezeRow(const TAttrObject* row);
    void OnRiskManAttrValueRow(const TAttrObject* row);

    // Full subscription for the views that show every account live; calls pair up, and
    // only the first begin and the last end switch the mode.
    void BeginMonitorAllAccounts(bool withSessionMonitors, bool cutLoss);
    void EndMonitorAllAccounts(bool keepSelected, bool withSessionMonitors, bool clearCutLoss);
    void UnsubscribeAllAccounts(bool keepSelected);
    // The member users' online state, counted per user so overlapping views share it.
    void SubscribeSessionMonitors();
    void UnsubscribeSessionMonitors();
    void SubscribeSessionMonitor(const QString& user);
    void UnsubscribeSessionMonitor(const QString& user);

    // The loads a view asks for before it begins full subscription; each runs once.
    struct TLoadRequest {
        bool Requested = false, Done = false;
    };
    // Loads every list asked for and not loaded yet.
    void serveRiskLists();
    TLoadRequest MarginFreezeRequest, MarginClassRequest, MarginRatioRequest, CutLossTriggerRequest,
        CreditLimitRequest, MaxMarginRequest;
    bool CutLossSubscription = false;

    void LoadAccounts();
    void LoadAcctIDList();
    // Adds the comma list of account ids (the session reply's attribute 406).
    void SetAccountIdList(const QString& commaText);
    void LoadUserAccounts(const QString& user, bool markLast, bool loadCurrency, bool force,
                          const TAccountEnumCallback& callback);
    void LoadAllUserAccounts(bool markLast, bool loadCurrency,
                             const TAccountEnumCallback& callback);
    void LoadCustomAcctInfo(const QString& users);
    void RequestAccount(const QString& accountId);
    void RefreshAccounts();
    void RemoveShortcut(const QString& user, const QString& accountId, const QString& shortcut);
    QString GetShortcutAccount(const QString& user, const QString& shortcut,
                               bool allowShared) const;
    void LoadBankAccounts(const QString& accountId);
    // Bank accounts whose binding changes during the day ("bindstat").
    void SubscribeBindStatus();
    void OnBindStatusData(void* item);

    void OnUserAccountsRow(const TAttrObject* row, const QByteArray& raw);
    void OnUserAccountsEnd(const TAttrObject* row);
    void OnAcctIDListRow(const TAttrObject* row);
    void OnAcctShortCutRow(const TAttrObject* row, bool last);
    void OnCustomAcctInfoRow(const TAttrObject* row);
    void OnBankAccountRow(const TAttrObject* row, bool last);
    void OnCustomerPSLRow(const TAttrObject* row);
    void OnCustomerInvesIDRow(const TAttrObject* row, bool last);

    // Requested account ids: whether each exists and is still awaited.
    TKeyedList<TAccountLoadedInfo> RequestedAccounts;
    // key user + "__" + shortcut -> (current account, first account).
    struct TShortcutKey {
        QString Current, First;
    };
    QHash<QString, TShortcutKey> ShortcutKeys;
    bool ShortcutsLoaded = false;
    QString FieldClientID;

protected:
    TAccount* messageAccount(const TAttrObject* message) override;
    void selectAccount(const QString& accountId) override;
    bool trimMasterItem() const override { return false; }
    void StartMonitorAllAccount() override { BeginMonitorAllAccounts(true, false); }
    void StopMonitorAllAccount() override { EndMonitorAllAccounts(true, true, false); }

private:
    // Files one bank-account row; the bank code is in `codeAttr`.
    void fileBankAccount(const TAttrObject* row, int codeAttr);
    TsubItem* m_bindStatus = nullptr;
    int m_monitorAll = 0;
    bool m_savedSelectionMode = true;
    void watchSessionLists(const QString& user, bool on, bool stopAtEmpty);
    bool isMemberUser(const QString& user) const;
    QStringList memberUsers() const;
    // Sends the shortcut change; a removal under "***" only for an administrator.
    void sendShortcut(const QString& user, const QString& accountId, const QString& shortcut);
};
