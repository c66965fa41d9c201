#pragma once

#include "AccountModel.h"
#include "zubLog.h"

#include <functional>

#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

namespace rt {
class ClockTimer;
class TDatabase;
class TDataSet;
class TQuery;
}  // namespace rt
class TsubMgr;
struct TListObject;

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
    // The users whose rows the session may read: the user and his member users.
    QStringList MemberUserIds() const { return UserIDs; }
    // The same users as quoted text ("'U1','U2'", "''" for none), for display and logs:
    // statements bind MemberUserIds() one parameter per id instead.
    QString GetUserIdList() const;
    bool IsMemberUser(const QString& user) const;

    // --- start-up, per-user and batch loads ---
    // The start-up load that InitialAcctModel names: 1 accounts with trades, 2 with
    // positions, 3 every member user's accounts, 4 the user's own; anything else loads none.
    void LoadAccounts();
    // Loads one user's accounts; with batch the rows are queued for the batch timer.
    void LoadUserAccounts(const QString& user, bool batch, bool force);
    // Loads every member user's accounts (once, or again with force).
    void LoadAllUserAccounts(bool batch, bool force);
    // The batch timer's step: up to AcctBatchCount rows of the queued account datasets,
    // then of the queued currency datasets with what is left of the budget.
    void ProcessAccountBatch();
    // The intraday refresh of BOD data: every account is marked and its users reloaded in
    // batches; an account nobody looks at is reloaded when it is next asked for.
    void RefreshAccounts();
    // An account opened during the day: known at once, loaded on first use.
    void AddNewAccount(const QString& account, const QString& user, const QString& time);
    int PendingAccountDatasets() const { return int(m_pendingAccounts.size()); }
    bool BatchTimerActive() const;
    // The select list and from part that every account load restricts.
    QString AccountQueryText() const { return accountSelect(); }

    int AcctBatchInterval = 1000;
    int AcctBatchCount = 1000;
    bool BatchMode = true;
    bool BatchFinished = false;
    bool AllUsersLoaded = false;
    bool NotifyDuringBatch = false;
    QSet<QString> PendingRefresh;
    // Users whose accounts were asked for.
    QSet<QString> LoadedUsers;
    // Loaded accounts are subscribed at the end of each load (all of them unless only the
    // selected account is followed).
    bool LiveSubscription = false;
    bool SubscribeCurrentOnly = false;

    void setCurrentUserID(const QString& user) override;
    void LoadInitialAccount() override;
    void LoadInitialMultiCurrencyInfo(bool all) override;
    TAccount* GetAccountInfo(const QString& accountId) override;
    // Loads each listed account not in yet (bound to the member users), then keeps only the
    // ids of accounts that are known and belong to one of the member users.
    void LoadHotListAccounts(QStringList& list) override;
    void EnumAccountByUser(const QString& user, bool notifyLast, bool batch, bool loadCurrencies,
                           bool forceReload, const TAccountEnumCallback& callback) override;
    void EnumAccountByUserNMember(bool notifyLast, bool forceReload, bool batch,
                                  bool loadCurrencies,
                                  const TAccountEnumCallback& callback) override;
    // Every member user's account id, sorted (the supervisor's exchange-wide lists).
    void LoadAcctID() override;
    void GetMoreAcctInfo() override {}
    // Loads one user's shortcuts from acshortcut (the first setCurrentUserID loads the
    // user's and the global ones, stored under "***").
    void QueryAccountShortCut(const QString& user) override;
    // The account a user's code points to, falling back to the global code.
    QString GetShortcutAccount(const QString& user, const QString& shortcut,
                               bool allowGlobal) const;
    // Forgets the account's shortcut of the user; a global code ("***") only for an
    // administrator.
    void RemoveShortcutOfAccount(const QString& user, const QString& accountId);
    // Forgets a shortcut by account or by code (the account then is the one the code points
    // to); a code of no loaded account is cleared by its code.
    void RemoveShortcut(const QString& user, const QString& accountId, const QString& shortcut);
    void GetAccountIdByShortcut(const QString& user, const QString& shortcut,
                                QString& accountId) override;
    // The first acprefix row whose code starts the id replaces that code by its prefix.
    void PrefixReplacement(const QString& accountId, QString& result) override;
    bool ReadPrefixTable(TAccountPrefixTable& rows) override;
    bool UpdateAccountShortcut(const QString& user, const QString& accountId,
                               const QString& shortcut) override;
    void RemoveAccountShortcut(const QString& user, const QString& accountId) override;
    void LoadAccountSetting(const QString& accountId) override;
    void LoadCustomerPSL(const QString& accountId) override;
    void LoadCustomerInvesID(const QString& accountId) override;
    void LoadCustomerLimit(const QString& accountId) override;
    // BOD balances with their rates, by currency (only when the account summary shows them).
    void LoadMultiplyBalanceList(const QString& accountId) override;
    void LoadAccrueInterest(const QString& accountId);
    void LoadCustomerOpenMultiplyBalanceList(const QString& accountId) override;
    void LoadCustomerMultiBalanceList(const QString& accountId) override;
    // Cash balance and trading limit read again from the customer row; kind 1 and 4 keep the
    // live cash out, 2 and 4 the live limit.
    void LoadAccountInfo4CBTL(const QString& accountId, int kind) override;
    // The FieldClientID columns of zub_CustomAccountInfo for every account, once. Only names
    // that are columns of the table are asked for; the others are dropped with a warning.
    void LoadCustomAccountInfo() override;
    // Configured statements (CLIENT QUERY) are taken only as one SELECT without comments
    // or a second statement; "%s" in one becomes the bound account id.
    static bool AcceptConfiguredSelect(const QString& text, QString& statement);
    // The BOD reload notice: the intraday refresh of every account.
    void ReloadRefreshData() override { RefreshAccounts(); }
    // The new-account notice.
    void HandleRefreshIntradayAccount(const QString& accountId, const QString& userId,
                                      const QString& time) override {
        AddNewAccount(accountId, userId, time);
    }
    int LoadRiskManAcctStatus(const QString& accountId) override;

    // --- live account items ---
    // Subscribes every loaded account that is not yet followed ("ACCT_" is the default
    // prefix); a known account id subscribes that one account.
    void SubscribeAcctInfo(const QString& prefixOrAccount) override;
    // Lets go of every followed account (all: also the selected and viewed ones, whatever
    // LiveSubscription says; the model's own end).
    void UnsubscribeAcctInfo(bool all) override;
    // With live subscription: lets go of the member users' followed accounts; exceptSelected
    // keeps the selected one, those views hold and, shown combined, the "F" sub-accounts
    // of a held or selected master.
    void UnsubscribeAllAccounts(bool exceptSelected);
    // The same for the accounts of a comma list; exceptSelected keeps the selected and held
    // ones.
    void UnsubscribeAccounts(const QString& commaList, bool exceptSelected);
    // Follows one account on the managers of the instance that serves it: its account item
    // and cut-loss item on "ORDDDS", its currency items on "ACCTDDS"; the CNY twin's account
    // item too.
    void SubscribeAccount(TAccount* account);
    void UnsubscribeAccount(const QString& accountId);
    void SubscribeAcctMultiCurrencyInfo(void* manager, const QString& accountId) override;
    void SubscribePendingAcctMultiCurrencyInfo() override;
    // The combined "ACCT_M*_" currency items of an "F" master; before the currency list is
    // known the master waits in a list of its own.
    void SubscribeMasterCurrencyInfo(TsubMgr* manager, const QString& accountId);
    void SubscribePendingMasterCurrencyInfo();
    void UnsubscribeMasterCurrencyInfo(TsubMgr* manager, const QString& accountId);
    void SubscribeAcctCutLossInfo(void* manager, const QString& accountId) override;
    // The session monitors of every member user. The references are counted per user on
    // global-selection tag 4005, so overlapping views share one listener.
    void SubscribeAcctOnlineInfo() override;
    void UnsubscribeSessionMonitors();
    // One user's session monitors, without a reference: a user the counted monitors already
    // follow is left to them.
    void SubscribeSessionMonitor(const QString& user);
    void UnsubscribeSessionMonitor(const QString& user);
    // Views that show every account live: the first begin follows every account (and the
    // session monitors), the last end returns to following the selected account. Cut-loss
    // items are followed while subscribeCutLoss is set; each begin with no batch pending
    // runs the requested risk lists.
    void BeginMonitorAllAccounts(bool withSessionMonitors, bool subscribeCutLoss);
    void EndMonitorAllAccounts(bool exceptSelected, bool withSessionMonitors, bool clearCutLoss);
    void SubscribeBankBalance() override;
    void SubscribeBindStatus();
    // An account item: every pair lands on the account, which keeps its live balances from
    // then on; without a net equity (1503) the account's P/L plus its cash stands in.
    void AccountUpdate(const TAttrObject* item) override;
    void AccountCurrencyUpdate(const TAttrObject* item) override;
    void AccountCutLossInfoUpdate(const TAttrObject* item) override;
    void AccountOnLineStatusUpdate(const TAttrObject* item) override;
    // The "BankBalance" item: attribute 469 of the account named by attribute 10.
    void BankBalanceUpdate(const TAttrObject* item) override;
    void BindStatusUpdate(const TAttrObject* item);
    bool SubscribeCutLoss = false;
    // Only the selected account and the accounts views hold are followed (JustSubscribeCurrentAcct,
    // on unless it starts with N): selecting another account lets the previous one go.
    void OnAccountSelected(TObjectRef event);
    void OnAccountInUse(const TListObject& entry);
    // An "F" master shown combined: a 10 master follows its combined item into the
    // "Master_" copy, a 9 master its sub-accounts.
    void MonitorMasterAccount(const QString& accountId, bool on) override;
    QString CurrentAccountID;
    // Selecting an account also reads its accrued interest (CLIENT APP LoadCustomAccountData).
    bool LoadCustomAccountData = false;
    // The instance managers that serve an account ("ORDDDS" or "ACCTDDS").
    static TsubMgr* ManagerOf(const QString& accountId, const char* service);
    // Every instance's account managers (tests and logs).
    QList<TsubMgr*> AccountManagers() const;
    bool IsSubscribed(const QString& accountId) const { return m_subscribed.contains(accountId); }
    QStringList WaitingForCurrencies() const { return m_waitingCurrencies; }
    QStringList MastersWaitingForCurrencies() const { return m_waitingMasterCurrencies; }

    // --- risk flags, margin class and ratio, identifiers, bank accounts ---
    struct TRiskListRequest {
        bool requested = false, done = false;
    };
    // The all-account risk loads views ask for (the margin monitor by its columns); run
    // after a batch load or when following every account starts.
    struct {
        TRiskListRequest MarginFreeze, MarginClass, MarginRatio, CutLossTrigger, CreditLimit,
            MaxMargin;
    } RiskLists;
    void LoadPendingRiskLists();
    void LoadMarginFreezeAccounts();
    void LoadCutLossTriggerAccounts();
    void LoadAccountsCreditLimit();
    void LoadAccountsMaxMargin();
    // Every member user's MARC group; fires CID_ACCOUNTMARGINCLASSLOADED with the groups.
    void LoadAccountMarginClass();
    QStringList MarginClassGroups;
    void RequestMarginClasses() override;
    void RequestRiskAttributes(const TRiskAttributeLoad& load) override;
    QStringList MarginClasses() const override { return MarginClassGroups; }
    void LoadZUBGroupMembersSingleAcctMarginClass(const QString& accountId,
                                                  QString& group) override;
    // An account's margin class and day-trade status again; "***" reloads every account.
    void RefreshMarginClass(const QString& accountId);
    void ReloadRefreshMarginClassData(const QString& accountId) override;
    // The day-trade status of every member user's account, then the "***" default.
    void LoadMarginClassAcctDayTradeStatus() override;
    void LoadAccountMarginRatio() { LoadMarginClassAcctDayTradeStatus(); }
    void ApplyDefaultMarginRatio();
    int LoadDayTradeStatusByAcct(const QString& accountId) override;
    int DefaultDayTradeStatus = -2;
    void LoadCCOGInvestorID(const QString& accountId, QString& id) override;
    // Investor ids and professional flags; an empty id reads every account.
    void LoadZUBCustomAccountInfo(const QString& accountId);
    void LoadICA() override;
    void LoadBCAN() override;
    void LoadBCANByID(const QString& accountId) override;
    // The member users as comma lists that each stay within `limit` characters.
    static QStringList BCANUserChunks(const QStringList& users, int limit);
    void LoadZUBBankAccount(const QString& accountId) override;
    // A configured account statement (CLIENT QUERY CustomAccountQuery) in place of the
    // standard one; refused unless it is one SELECT.
    void SetCustomAccountQuery(bool on);
    bool CustomAccountQuery = false;

protected:
    void StartMonitorAllAccount() override;
    void StopMonitorAllAccount() override;

private:
    // The user whose code a removal clears ("***" for a global one); false when the user may
    // not take a global code away.
    bool removalOwner(const QString& user, const QString& accountId, const QString& shortcut,
                      QString& owner) const;
    struct TPending {
        QString name;
        std::unique_ptr<rt::TQuery> query;
        bool addToUserLists = true;
    };
    rt::TDatabase* database() const;
    // The account statement: customer_file with its BOD, info and PSL rows.
    QString accountSelect() const;
    std::unique_ptr<rt::TQuery> openAccounts(const QString& where, const QVariantList& values);
    std::unique_ptr<rt::TQuery> openCurrencies(const QString& where, const QVariantList& values);
    // One queued row: returns the account when it was applied (not only listed).
    TAccount* batchRow(const rt::TDataSet& row, bool addToUserLists);
    void readCurrencyRow(const rt::TDataSet& row, QSet<TAccount*>& touched, bool batch);
    void queue(std::vector<TPending>& list, const QString& name, std::unique_ptr<rt::TQuery> q,
               bool addToUserLists = true);
    void endBatch();
    void markAllForRefresh();
    // Loads the customer rows of a where part with its bound values; returns the accounts.
    QList<TAccount*> loadAccounts(const QString& where, const QVariantList& values);
    void applyRow(const rt::TDataSet& row, TAccount& account);
    void loadCurrencyRows(const QString& where, const QVariantList& values);
    // "(:u0,:u1,...)" for the users, their values appended to `values`.
    QString boundList(const QStringList& ids, QVariantList& values) const;

    struct TCode {
        QString current, creator;
    };
    // Runs sp_acshortcut_update; a null shortcut removes the user's code of the account.
    bool updateShortcutProc(const QString& user, const QString& account, const QVariant& code,
                            const char* failure);
    static QString codeKey(const QString& user, const QString& code) {
        return user + QStringLiteral("__") + code;
    }

    void loadRiskmanAttribute(const QString& attribute, const QString& system,
                              const char* startText, const char* endText, zubLogLevel level,
                              const char* failure,
                              const std::function<void(TAccount&, const QString&)>& apply);
    QString memberUserText() const;
    static void storeIdList(TKeyedList<TBCANInfo>& list, const QString& account,
                            const QString& ids);
    void storeBankAccount(TAccount& account, int status, const QString& bank,
                          const QString& bankCode, const QString& currency, const QString& number,
                          const QString& name);
    // The currency items of an account (combined: of its "ACCT_M*_" master item), one per
    // known currency.
    QStringList currencyItemNames(const QString& accountId, bool combined) const;
    void followCurrencies(TsubMgr* manager, const QString& accountId, bool combined);
    void unsubscribeCurrencies(TsubMgr* manager, const QString& accountId);
    bool keepSubscribed(const QString& accountId) const;
    // Shown combined, an "F" account stays followed for its master (see OnAccountSelected).
    bool keptForMaster(const TAccount& account, const QString& selected) const;
    // A loaded account on screen is followed at once when only those are followed; a CNY
    // twin is followed with its account.
    void followIfShown(TAccount* account);
    void watchSessionLists(const QString& user, bool on);
    QStringList followedAccounts() const;
    // Whether the server's currency list has arrived; until then currency items wait.
    static bool currencyListKnown();
    void subscribeOrWait(TsubMgr* manager, const QString& accountId, bool combined);
    TAccount* combinedTarget(TAccount* account, const TAttrObject* item, const QString& tail);
    TAccount* combinedAccountOf(TAccount& master);

    QString m_alias;
    QStringList m_subscribed;
    QStringList m_waitingCurrencies, m_waitingMasterCurrencies;
    bool m_savedSubscribeCurrentOnly = false;
    // The arguments of the begin or end in progress; a plain MonitorAllAccount call of the
    // base takes these defaults.
    bool m_beginSessions = false, m_endExceptSelected = true, m_endClearCutLoss = false;
    QHash<QString, QString> m_marginClassCache;
    QHash<QString, int> m_dayTradeCache;
    bool m_marginClassCacheLoaded = false, m_dayTradeCacheLoaded = false;
    bool m_icaLoaded = false, m_bcanLoaded = false, m_acctIdsLoaded = false;
    QString m_customSelect;
    QHash<QString, TCode> m_codes;  // user "__" code
    bool m_shortcutsLoaded = false;
    std::vector<TPending> m_pendingAccounts, m_pendingCurrencies;
    std::unique_ptr<rt::ClockTimer> m_batchTimer;
    TNotifyHandle m_selectionHandle, m_viewInUseHandle;
};
