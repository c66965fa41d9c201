#pragma once

#include "Account.h"
#include "ChangeNotifier.h"
#include "NameDecoding.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TAttrObject;
class TRiskManRecord;

// Channels of the account model's own notifier.
#define CID_ACCOUNT_InvestorID_UPDATE "CID_ACCOUNT_InvestorID_UPDATE"
#define CID_ACCOUNT_BCAN_UPDATE "CID_ACCOUNT_BCAN_UPDATE"
#define CID_ACCOUNTGROUPCHANGED "CID_ACCOUNTGROUPCHANGED"
#define CID_ACCOUNTGROUPACCOUNTCHANGED "CID_ACCOUNTGROUPACCOUNTCHANGED"
#define CID_NEWACCOUNTLOADED "CID_NEWACCOUNTLOADED"
#define CID_ACCOUNTMARGINCLASSLOADED "CID_ACCOUNTMARGINCLASSLOADED"
#define CID_MULTICURRENCYINFORECEIVED "CID_MULTICURRENCYINFORECEIVED"

using TAccountEnumCallback = std::function<void(TAccount* account, bool isLast)>;
using TAccountInvestorInfoFunction = std::function<QString(const QString& accountNum)>;

// The broker's prefix rule as its rows (code, prefix), in the table's order: the first row
// whose code starts an id replaces that code by its prefix; an id no row starts stays as it is.
using TAccountPrefixTable = QList<std::pair<QString, QString>>;
QString ApplyAccountPrefixTable(const TAccountPrefixTable& rows, const QString& accountId);

// Every account of the session and every question about accounts. A base: the connection
// mode's model fills the accounts and implements the loads; this class holds the lists, the
// lazy-load contract, the field updates, the group and total rows and the master aggregates.
class TAccountModel : public TChangeNotifier {
public:
    TAccountModel();
    ~TAccountModel() override;

    static TAccountModel* GetInstance();
    static void SetInstance(TAccountModel* model);

    // --- fields ---
    QString CurrentUserID;
    TKeyedList<TAccount> Accounts;
    TKeyedList<TRefList<TAccount>> UserAccounts;
    std::unique_ptr<TKeyedList<TRefList<TAccount>>> MasterSubAccounts;
    TKeyedList<TCustomAccountInfo> CustomAccountInfos;
    QString AcctMode;
    bool IsFutureAcct = false;
    bool StaffAcct = false;
    bool ShowMultiCurrInAS = false;
    bool NewLimitCode = false;
    QString ClientIDFields;
    int CBTLSource = 0;
    bool LoadAcctStatus = false;
    bool AccountSearch = false;
    QStringList AcctIDList;
    TKeyedList<TAccountShortCut> ShortCuts;
    bool SupportMultiLang = false;
    int InitialAcctModel = 0;
    int CodePage = 950;
    bool NeedAggregated = false;
    int AggregatedCount = 0;
    bool PVAllowAggregatedSubAcct = false;
    QStringList OnlineAppIDs;
    TKeyedList<TAcctOnlineInfo> OnlineInfos;
    TKeyedList<TCustomAccountGroup> AccountGroups;
    bool PreLoadAcctID = false;
    TKeyedList<TBCANInfo> BCANs{true};
    QStringList BCANSortList;
    QHash<QString, QString> ICAs;
    bool UnconvertCurrencyByAccount = false;
    TRefList<TAccount> ReloadAccounts;
    TKeyedList<TNewOpenAccount> NewOpenAccounts;
    bool ShowBankAcct = false;
    TKeyedList<TBCANInfo> HKBCANs{true};
    TAccountInvestorInfoFunction OnGetInvestorInfo;

    bool IsQuxMode() const { return AcctMode == QLatin1String("Qux"); }
    // The user preference's multi-currency state.
    static bool IsMultiCurrencyMode();

    // --- non-virtual operations ---
    bool SetNeedAggregated(bool on);
    void SetAcctLoadMultiCurFlagByAcct(TAccount* account);
    void SetAcctLoadMultiCurFlagByAcct(const QString& accountId);
    void SetAcctLoadMultiCurFlagByUser(const QString& userList);
    TCustomAccountInfo* GetCustomAccountInfo(const QString& accountId) const;
    void AccountInvestorIDUpdate(const TAttrObject* item);
    void HandleBCANUpdate(const TAttrObject* item);
    void AddAccountToGroup(const QString& group, TAccount* account);
    void AddCustomAccountGroup(const QString& group);
    void ChangeGroupName(const QString& oldName, const QString& newName);
    void ClearAccountGroupAccounts(const QString& group);
    void ClearAllAccountGroups();
    void DeleteAccountFromAccountGroup(const QString& group, const QString& accountId);
    void DeleteAccountGroup(const QString& group);
    TCustomAccountGroup* GetAccountGroupByID(const QString& group) const;
    TCustomAccountGroup* GetAccountGroupByIndex(int index) const;
    int GetAccountGroupCount() const { return AccountGroups.Count(); }
    void AddSubAcctToMasterHash(TAccount* account);
    TNewOpenAccount* GetNewOpenAccountByIndex(int index) const;
    int GetNewOpenAccountCount() const { return NewOpenAccounts.Count(); }
    static QString getSuspStock(const QString& text);

    // --- virtual operations ---
    virtual void setCurrentUserID(const QString& user) { CurrentUserID = user; }
    virtual void SetStaffAcct(bool on) { StaffAcct = on; }
    virtual void BankBalanceUpdate(const TAttrObject* /*item*/) {}
    virtual void UpdateAccountTotalInfo(const TKeyedList<TAccount>& accounts);
    virtual void QueryAccountShortCut(const QString& /*user*/) {}
    virtual void AutoDecodeChinese(const QString& accountId, const QByteArray& raw,
                                   QString& display, bool address);
    virtual void MonitorMasterAccount(const QString& /*accountId*/, bool /*on*/) {}
    virtual void CalcNCOMAcctTotalInfo(const QString& masterId);
    virtual TRefList<TAccount>* GetUserAcctList(const QString& user) const;
    virtual bool CheckDBMode(int kind) const;
    virtual void LoadAcctID() {}
    // The account holder's first and family names, joined by a blank and trimmed; empty for
    // an account the model does not know.
    QString GetAccountFullName(const QString& accountId);
    virtual void GetBCAN(const QString& accountId, QString& text);
    virtual void GetHKBCAN(const QString& accountId, QString& text);
    virtual void HandleLoadBCAN(const TAttrObject* row);
    virtual void LoadBCANByID(const QString& /*accountId*/) {}
    virtual void HandleLoadBCANByID(const TAttrObject* row, bool notify);
    virtual void GetICA(const QString& accountId, QString& text) const;
    // Whether the user may place orders for the account; the mode models narrow it.
    virtual bool CanAccessAccount(const QString& /*accountId*/) const { return true; }
    virtual void handleLoadICA(const TAttrObject* row);
    virtual void EnumAccountByUser(const QString& user, bool notifyLast, bool batch,
                                   bool loadCurrencies, bool forceReload,
                                   const TAccountEnumCallback& callback) = 0;
    virtual void EnumAccountByUserNMember(bool notifyLast, bool forceReload, bool batch,
                                          bool loadCurrencies,
                                          const TAccountEnumCallback& callback) = 0;
    // Makes the accounts of a hot list available and drops from it the ids this session may
    // not show; only DB-Mode keeps a hot list, so elsewhere the list is left as it is.
    virtual void LoadHotListAccounts(QStringList& /*list*/) {}
    // Loads every account the user may see (the modes whose accounts come on demand); the
    // accounts held already stay.
    virtual void LoadAllAccounts() {}
    // The account held now, without loading it; nullptr when the model does not hold it.
    TAccount* GetAccount(const QString& accountId) const { return Accounts.Get(accountId); }
    virtual void GetMoreAcctInfo() = 0;
    virtual TAccount* GetAccountInfo(const QString& accountId) = 0;
    virtual TAccount* GetMasterAcctInfo(const QString& accountId, bool recalc);
    virtual void GetAccountIdByShortcut(const QString& user, const QString& shortcut,
                                        QString& accountId) = 0;
    virtual void PrefixReplacement(const QString& accountId, QString& result) = 0;
    // The rows PrefixReplacement applies, read now, for an action that rewrites many ids
    // with one reading. False where the rule is no table, or it could not be read: each id
    // is then asked of PrefixReplacement.
    virtual bool ReadPrefixTable(TAccountPrefixTable& /*rows*/) { return false; }
    virtual bool UpdateAccountShortcut(const QString& user, const QString& accountId,
                                       const QString& shortcut) = 0;
    virtual void RemoveAccountShortcut(const QString& user, const QString& accountId) = 0;
    virtual void SubscribeAcctInfo(const QString& /*accountOrPrefix*/) {}
    virtual void SubscribeAcctMultiCurrencyInfo(void* /*manager*/, const QString& /*accountId*/) {}
    virtual void SubscribePendingAcctMultiCurrencyInfo() {}
    // A currency joined the server's currency list (i-Mode, AE-Mode).
    virtual void OnCurrencyAdded(const QString& /*currency*/) {}
    virtual void OnMasterCurrencyAdded(const QString& /*currency*/) {}
    virtual void SubscribeAcctOnlineInfo() {}
    virtual void SubscribeAcctCutLossInfo(void* /*manager*/, const QString& /*accountId*/) {}
    virtual void UnsubscribeAcctInfo(bool /*all*/) {}
    virtual void SubscribeBankBalance() {}
    virtual void AccountUpdate(const TAttrObject* /*item*/) {}
    virtual void AccountCurrencyUpdate(const TAttrObject* /*item*/) {}
    virtual void AccountOnLineStatusUpdate(const TAttrObject* /*item*/) {}
    virtual void AccountCutLossInfoUpdate(const TAttrObject* /*item*/) {}
    virtual void AccountStatusUpdate(TAccount* account) { FireEvent(account); }
    virtual void LoadInitialAccount() = 0;
    virtual void LoadInitialMultiCurrencyInfo(bool all) = 0;
    virtual void LoadAccountSetting(const QString& accountId) = 0;
    virtual void LoadCustomerOpenMultiplyBalanceList(const QString& accountId);
    virtual void LoadCustomerMultiBalanceList(const QString& accountId);
    virtual void LoadCustomerPSL(const QString& accountId);
    virtual void LoadCustomerInvesID(const QString& accountId);
    virtual void LoadCustomerLimit(const QString& accountId);
    virtual void LoadMultiplyBalanceList(const QString& accountId);
    virtual void LoadCustomAccountInfo() = 0;
    virtual void LoadAccountInfo4CBTL(const QString& /*accountId*/, int /*kind*/) {}
    virtual void EncodingUpdate(const QString& accountId, int field, int codePage);
    virtual int LoadRiskManAcctStatus(const QString& /*accountId*/) { return 0; }
    virtual void LoadZUBGroupMembersSingleAcctMarginClass(const QString& /*accountId*/,
                                                          QString& text) {
        text.clear();
    }
    virtual int LoadDayTradeStatusByAcct(const QString& /*accountId*/) { return -1; }
    virtual void LoadCCOGInvestorID(const QString& /*accountId*/, QString& text) { text.clear(); }
    virtual bool isValidateAcctID(const QString& /*accountId*/) { return true; }
    virtual void ReloadRefreshData() = 0;
    // Applies one attribute to an account, or to a currency row (a pair that cannot be read
    // is logged and skipped).
    virtual void UpdateField(const QString& tag, const QString& value, TAccount* account);
    virtual void UpdateField(const QString& tag, const QString& value, TMultiCurrencyData* row);
    // The same with the tag already read as a number, as the feeds' items hold it.
    void UpdateField(int id, const QString& value, TAccount* account);
    void UpdateField(int id, const QString& value, TMultiCurrencyData* row);
    // Applies the pairs of the item's last message (its updated ids) in their order.
    void UpdateFields(const TAttrObject& item, TAccount* account);
    void UpdateFields(const TAttrObject& item, TMultiCurrencyData* row);
    virtual void HandleAttributeUpdate(const TRiskManRecord* record);
    virtual void ReloadRefreshMarginClassData(const QString& accountId) = 0;
    virtual void ReloadMarginClassAcctDayTradeStatus();
    virtual void LoadMarginClassAcctDayTradeStatus() {}
    virtual void SetCreditLimitUpdateFlag(bool on);
    virtual void SetMaxMarginUpdateFlag(bool on);
    virtual void UpdateAccountTotalInfo(const QString& accountId);
    virtual void LoadBCAN() {}
    virtual void LoadICA() {}
    virtual bool IsUnconvertCurrency(const QString& accountId, const QString& currency) const;
    virtual QStringList GetAloneCurrencyList(const QString& accountId) const;
    virtual void HandleRefreshIntradayAccount(const QString& /*accountId*/,
                                              const QString& /*userId*/, const QString& /*time*/) {}
    virtual void LoadZUBBankAccount(const QString& /*accountId*/) {}
    // The margin classes (MARC groups) of the accounts: a view that filters by class asks for
    // them once; the list holds every class read so far, and CID_ACCOUNTMARGINCLASSLOADED
    // tells when a load ended.
    virtual void RequestMarginClasses() {}
    // (A model without a list of its own gives the classes its accounts hold.)
    virtual QStringList MarginClasses() const;
    // The account-level risk attributes a view shows, loaded for every account once asked
    // for: margin-frozen accounts, day-trade margin, cut-loss triggers, credit limits and
    // maximum margins (the margin classes are asked for above).
    struct TRiskAttributeLoad {
        bool MarginFreeze = false, DayTradeMargin = false, CutLossTrigger = false,
             CreditLimit = false, MaxMargin = false;
    };
    virtual void RequestRiskAttributes(const TRiskAttributeLoad& /*load*/) {}

    // A counted period in which the model follows the account items of every account: only
    // the first begin and the last end act, so overlapping users share one subscription.
    void MonitorAllAccount();
    void UnMonitorAllAccount();
    int MonitorAllCount() const { return m_monitorAllCount; }

protected:
    // Adds an account the loader made, indexed by id, by user and under its master.
    TAccount* AddAccount(std::unique_ptr<TAccount> account);
    // What the mode's model does at the first begin and the last end of monitoring.
    virtual void StartMonitorAllAccount() {}
    virtual void StopMonitorAllAccount() {}

private:
    int m_monitorAllCount = 0;
    void readClientApp();
    // A rate's move converts every account's TOTAL row again at the new rate, so the views
    // that read it agree with those converting at the rate of the moment; it announces
    // nothing, as each converting view follows the rate on its own.
    void followRate(const QString& currency);
    TNotifyHandle m_rateHandle;
    // Lists over 5000 characters already reloaded, as they were after the reload.
    QHash<QString, QString> m_bcanReloaded, m_hkbcanReloaded;
    void storeBCAN(TKeyedList<TBCANInfo>& list, const QString& accountId, const QString& ids,
                   bool append);
    static TMultiCurrencyData* rowOf(TAccount& account, const QString& currency,
                                     const QString& owner);
};

// What an account item can write into an account (every figure of the item's tags, the texts
// and flags beside them), to tell an item that moves something from one that repeats them.
struct TAccountItemFigures {
    std::vector<double> Amounts;
    std::array<QString, 3> Texts;
    std::array<bool, 4> Flags{};
    quint32 LoadFlags = 0;
    bool operator==(const TAccountItemFigures&) const = default;
};
TAccountItemFigures AccountItemFiguresOf(const TAccount& account);
// The amount an account, or one of its currency rows, holds for a numeric account attribute
// tag (0 for a tag that carries no amount): the views name their rows by these tags.
double AccountAmountOf(const TAccount& account, int tag);
double CurrencyAmountOf(const TMultiCurrencyData& row, int tag);
// A cash figure of the cash views: an account tag of the currency row when there is one,
// else of the account, and the figures derived from them (5001 net buy/sell, 5003 total
// asset, 5007 margin call when not positive, 5009 the row's credit limit, 6001 today's
// in/out, 6002 transactions, 6003 the pending withdrawal requests). 0 without row and
// account, or for an id without a value.
double CashFigureOf(const TAccount* account, const TMultiCurrencyData* row, int id);
// The cash the account's withdrawal requests still wait for (side 0, pending or inactive,
// tag-490 bit 0, in the order list): for a currency row in that currency; for the GROUP
// row the convertible currencies and for the TOTAL row or the account all of them,
// converted into the base currency at the current rates.
double PendingWithdrawalOf(const TAccount* account, const TMultiCurrencyData* row);
// The all-accounts record of the cash summary: tags 607, 996, 185, 155, 467, 468, 186, 156,
// 997, 998, 991, 990 and 1120 summed over the parts (a part's currency record when it has
// one, else the account's own figures), and the accounts' credit limits; every other value
// stays 0.
void SumCashTotals(TMultiCurrencyData& total,
                   const QList<QPair<TAccount*, const TMultiCurrencyData*>>& parts);
// What one part adds to that record: the summed tags' figures and the account's credit
// limit. A view that keeps the total over many accounts takes one account's part out and
// puts its new one in as that account moves, rather than summing every account again.
struct TCashTotalsPart {
    static constexpr int kTags = 13;
    double Values[kTags] = {};
    double CreditLimit = 0;
};
TCashTotalsPart CashTotalsPartOf(TAccount* account, const TMultiCurrencyData* record);
// The same record from parts already worked out, in their order.
void SumCashTotals(TMultiCurrencyData& total, const QList<TCashTotalsPart>& parts);
// Adds a part to the all-accounts record, or takes it out (sign -1).
void AddCashTotalsPart(TMultiCurrencyData& total, const TCashTotalsPart& part, double sign);

// Adds an amount to a currency row's figure of a numeric account tag (group and total rows
// sum their members this way); a tag that carries no amount is left alone.
void AddCurrencyAmount(TMultiCurrencyData& row, int tag, double amount);
