#pragma once

#include "AccountModel.h"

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
    int PendingCurrencyDatasets() const { return int(m_pendingCurrencies.size()); }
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
    void EnumAccountByUser(const QString& user, bool notifyLast, bool batch, bool loadCurrencies,
                           bool forceReload, const TAccountEnumCallback& callback) override;
    void EnumAccountByUserNMember(bool notifyLast, bool forceReload, bool batch,
                                  bool loadCurrencies,
                                  const TAccountEnumCallback& callback) override;
    void FsetFutureAcct(bool on) override { IsFutureAcct = on; }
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
    void GetAccountIdByShortcut(const QString& user, const QString& shortcut,
                                QString& accountId) override;
    void GetShortcutbyAccountId(const QString& user, const QString& accountId,
                                QString& shortcut) override;
    // The first acprefix row whose code starts the id replaces that code by its prefix.
    void PrefixReplacement(const QString& accountId, QString& result) override;
    bool UpdateAccountShortcut(const QString& user, const QString& accountId,
                               const QString& shortcut) override;
    void RemoveAccountShortcut(const QString& user, const QString& accountId) override;
    void InitialMultiplyBalance() override {}
    void LoadAccountSetting(const QString& accountId) override;
    void LoadCustomerPSL(const QString& accountId) override;
    void LoadCustomerInvesID(const QString& accountId) override;
    void LoadCustomerLimit(const QString& accountId) override;
    // The FieldClientID columns of zub_CustomAccountInfo for every account, once. Only names
    // that are columns of the table are asked for; the others are dropped with a warning.
    void LoadCustomAccountInfo() override;
    // Configured statements (CLIENT QUERY) are taken only as one SELECT without comments
    // or a second statement; "%s" in one becomes the bound account id.
    static bool AcceptConfiguredSelect(const QString& text, QString& statement);
    // The BOD reload notice: the intraday refresh of every account.
    void ReloadRefreshData() override { RefreshAccounts(); }
    void ReloadRefreshMarginClassData(const QString& /*accountId*/) override {}
    // The new-account notice.
    void HandleRefreshIntradayAccount(const QString& accountId, const QString& userId,
                                      const QString& time) override {
        AddNewAccount(accountId, userId, time);
    }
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

    QString m_alias;
    QStringList m_subscribed;
    QHash<QString, TCode> m_codes;  // user "__" code
    bool m_shortcutsLoaded = false;
    std::vector<TPending> m_pendingAccounts, m_pendingCurrencies;
    std::unique_ptr<rt::ClockTimer> m_batchTimer;
};
