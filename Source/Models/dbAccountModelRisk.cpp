// The DB-Mode account model's risk flags, margin class and day-trade margin status,
// regulatory identifiers and bank accounts. Every user list is bound, one parameter per id.
#include "dbAccountModel.h"
#include "dbRowReader.h"

#include "ChangeNotifier.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "rtDatabase.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QTime>

namespace {

using dbrow::errorText;
using dbrow::present;
using dbrow::text;

// Local wall-clock time to the second, appended to the start and end log lines so the length of a
// load can be read from the log.
QString clockText() {
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

// The row's whole number, when the column holds one.
std::optional<int> wholeOf(const rt::TDataSet& row, const char* name) {
    // A null column gives no value, which callers keep apart from a real 0.
    const QVariant value = dbrow::valueOf(row, name);
    if (value.isNull())
        return std::nullopt;
    int n = 0;
    if (rt::TryStrToInt(value.toString().trimmed(), n))
        return n;
    // Second try for numbers that arrive with a fraction part: 3.0 equals int(3.0) and gives 3,
    // while 2.5 differs from 2 and gives no value. Text that is no number leaves ok false and
    // gives no value either.
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && d == int(d) ? std::optional<int>(int(d)) : std::nullopt;
}

}  // namespace

// --- riskman flags of every account ---

void TDBAccountModel::loadRiskmanAttribute(
    const QString& attribute, const QString& system, const char* startText, const char* endText,
    zubLogLevel level, const char* failure,
    const std::function<void(TAccount&, const QString&)>& apply) {
    // Shared reader behind the four riskman lists: it fetches the rows of one attribute and system
    // for the member users' accounts and hands each matched account and its trimmed Value to
    // apply. Without a database it returns before anything is logged.
    rt::TDatabase* db = database();
    if (!db)
        return;
    zubLogMsg(QLatin1String(startText) + clockText(), level);
    int rows = 0;
    try {
        rt::TQuery query(db);
        // The order matters: these three values fill :p0, :p1 and :p2, and boundList then extends
        // the same list with the user ids. Adding a fixed parameter means putting it here, before
        // the boundList call.
        QVariantList values{attribute, system, QStringLiteral("10")};
        const QString users = boundList(MemberUserIds(), values);
        query.setSQL(QStringLiteral("select * from riskman_file where Attribute = :p0 and"
                                    " TargetSystem = :p1 and ReceiverType = :p2 and ReceiverID"
                                    " in (select Account from customer_file where user_no in ") +
                     users + u')');
        dbrow::bind(query, values);
        // A row whose ReceiverID is not among the loaded accounts is skipped and left out of the
        // count.
        for (query.Open(); !query.Eof(); query.Next())
            if (TAccount* account = Accounts.Get(text(query, "ReceiverID").trimmed())) {
                apply(*account, text(query, "Value").trimmed());
                ++rows;
            }
    } catch (const std::exception& error) {
        // A failed query is logged and not passed on. Accounts already handled keep what apply
        // gave them, and the closing log lines below are still written.
        zubLogMsg(QLatin1String(failure) + errorText(error), zubLogError);
    }
    zubLogMsg(QLatin1String(endText) + clockText(), level);
    zubLogMsg(QStringLiteral("Riskman %1 (%2): %3 accounts").arg(attribute, system).arg(rows),
              zubLogInfo);
}

// The existence of a row is what sets the flag; its Value is ignored. Nothing here resets the
// flag, so an account without a row keeps the state it had.
void TDBAccountModel::LoadMarginFreezeAccounts() {
    loadRiskmanAttribute(
        QStringLiteral("MarginFreeze"), QStringLiteral("ORD"),
        "Start Synchronize Margin Freeze Acct:", "End Synchronize Margin Freeze Acct:", zubLogDump,
        "Open Query Riskman Margin Freeze failed: ", [](TAccount& a, const QString&) {
            a.IsMarginFreezeAcct = true;
        });
}

// Works like the margin freeze list: a row for the account is enough, whatever its Value says.
void TDBAccountModel::LoadCutLossTriggerAccounts() {
    loadRiskmanAttribute(QStringLiteral("CutLossTrigger"), QStringLiteral("ORD"),
                         "Start Synchronize CutLossTrigger Acct:",
                         "End Synchronize CutLossTrigger Acct:", zubLogInfo,
                         "Open Query Riskman CutLossTrigger failed: ",
                         [](TAccount& a, const QString&) { a.IsCutLossTrigger = true; });
}

void TDBAccountModel::LoadAccountsCreditLimit() {
    loadRiskmanAttribute(QStringLiteral("CreditLimit"), QStringLiteral("MAM"),
                         "Start Loading Riskman_file to get all accounts creditLimit2:",
                         "End Loading Riskman_file to get all accounts creditLimit2:", zubLogInfo,
                         "Open Query Riskman_file to get account creditLimit2 failed: ",
                         [](TAccount& a, const QString& value) {
                             // Text that does not parse as a number leaves the account's present
                             // limit alone instead of setting it to 0.
                             double n = 0;
                             if (rt::TryStrToFloat(value, n))
                                 a.SetCreditLimit2(n);
                         });
}

void TDBAccountModel::LoadAccountsMaxMargin() {
    loadRiskmanAttribute(QStringLiteral("MaxMargin"), QStringLiteral("MAM"),
                         "Start Loading Riskman_file to get all accounts MaxMargin:",
                         "End Loading Riskman_file to get all accounts MaxMargin:", zubLogInfo,
                         "Open Query Riskman_file to get account MaxMargin failed: ",
                         [](TAccount& a, const QString& value) {
                             // As with the credit limit, an unreadable Value keeps the present
                             // maximum.
                             double n = 0;
                             if (rt::TryStrToFloat(value, n))
                                 a.SetMaxMargin(n);
                         });
}

// Runs the lists that were asked for and not yet read. The two Request methods call it when the
// accounts are already in, so it has to be harmless to call again.
void TDBAccountModel::LoadPendingRiskLists() {
    // Marks a request as done before its load runs, so a list is read once even if the load fails.
    // Requested but not done gives true and sets done; the next call gives false. A list nobody
    // asked for stays not done and can still be requested later.
    const auto due = [](TRiskListRequest& request) {
        const bool run = request.requested && !request.done;
        request.done = request.done || run;
        return run;
    };
    if (due(RiskLists.MarginFreeze))
        LoadMarginFreezeAccounts();
    if (due(RiskLists.MarginClass))
        LoadAccountMarginClass();
    if (due(RiskLists.MarginRatio)) {
        // The rows come first and the default second, because the default goes just to accounts
        // whose status is still unset after the load.
        LoadAccountMarginRatio();
        ApplyDefaultMarginRatio();
    }
    if (due(RiskLists.CutLossTrigger))
        LoadCutLossTriggerAccounts();
    if (due(RiskLists.CreditLimit)) {
        LoadAccountsCreditLimit();
        // Raised after the load has returned, so the limits are in place by the time the flag is
        // set.
        SetCreditLimitUpdateFlag(true);
    }
    if (due(RiskLists.MaxMargin)) {
        LoadAccountsMaxMargin();
        SetMaxMarginUpdateFlag(true);
    }
}

// --- margin class ---

void TDBAccountModel::LoadAccountMarginClass() {
    // Reads the margin classes of the member users' accounts and rebuilds the list of known
    // groups. Without a database it returns early and the old groups stay.
    rt::TDatabase* db = database();
    if (!db)
        return;
    MarginClassGroups.clear();
    try {
        rt::TQuery query(db);
        QVariantList values;
        const QString users = boundList(MemberUserIds(), values);
        // The condition on c.User_No also drops members that have no customer row, since their
        // joined User_No is null.
        query.setSQL(QStringLiteral("select g.*, c.User_No from zub_GroupMembers g left join"
                                    " Customer_File c on g.MemberID = c.Account where"
                                    " g.GroupType = 'MARC' and c.User_No in ") +
                     users);
        dbrow::bind(query, values);
        for (query.Open(); !query.Eof(); query.Next()) {
            // A member row with a blank group marks the account as N/A but adds nothing to the
            // group list. An account without any row keeps the class it had.
            const QString group = text(query, "GroupID").trimmed();
            if (TAccount* account = Accounts.Get(text(query, "MemberID").trimmed()))
                account->AcctMarginClass = group.isEmpty() ? QStringLiteral("N/A") : group;
            // Keeps each group once, in the order first met. Groups are collected even when the
            // member is not among the loaded accounts.
            if (!group.isEmpty() && !MarginClassGroups.contains(group))
                MarginClassGroups << group;
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error found in query account margin class type form "
                                 "zub_GroupMembers: ") +
                      errorText(error),
                  zubLogError);
    }
    zubLogMsg(QStringLiteral("Margin classes loaded: %1 groups").arg(MarginClassGroups.size()),
              zubLogInfo);
    // Fired after a failed query too, so listeners must cope with an empty or partial list. They
    // get a pointer to the model's own list, not a copy.
    FireChannelizedEvent(QStringLiteral(CID_ACCOUNTMARGINCLASSLOADED), &MarginClassGroups);
}

void TDBAccountModel::RequestMarginClasses() {
    // A repeated request does nothing. Fresh data after the first read comes through
    // RefreshMarginClass instead.
    if (RiskLists.MarginClass.requested)
        return;
    RiskLists.MarginClass.requested = true;
    // Asked after the accounts are in: read at once (otherwise with the other lists once the
    // load ends).
    if (m_pendingAccounts.empty() && Accounts.Count() > 0)
        LoadPendingRiskLists();
}

void TDBAccountModel::RequestRiskAttributes(const TRiskAttributeLoad& load) {
    bool asked = false;
    // Counts just the wishes that are new. A false wish does not withdraw an earlier request, and
    // a repeated one does not start another load.
    const auto ask = [&asked](bool wanted, TRiskListRequest& request) {
        if (wanted && !request.requested) {
            request.requested = true;
            asked = true;
        }
    };
    ask(load.MarginFreeze, RiskLists.MarginFreeze);
    // The DayTradeMargin wish is served by the MarginRatio list, which also applies the default
    // status.
    ask(load.DayTradeMargin, RiskLists.MarginRatio);
    ask(load.CutLossTrigger, RiskLists.CutLossTrigger);
    ask(load.CreditLimit, RiskLists.CreditLimit);
    ask(load.MaxMargin, RiskLists.MaxMargin);
    // Asked after the accounts are in: read at once (otherwise once the load ends).
    if (asked && m_pendingAccounts.empty() && Accounts.Count() > 0)
        LoadPendingRiskLists();
}

void TDBAccountModel::LoadZUBGroupMembersSingleAcctMarginClass(const QString& accountId,
                                                               QString& group) {
    // Cleared first so the caller never sees a leftover group. The lookup goes through a cache of
    // the whole table, filled on first use, so refreshing many accounts costs one query.
    group.clear();
    rt::TDatabase* db = database();
    if (!m_marginClassCacheLoaded && db) {
        // Set before the query runs, so a failed read is not repeated for each account;
        // ReloadRefreshMarginClassData lowers the flag to allow a new read.
        m_marginClassCacheLoaded = true;
        m_marginClassCache.remove(accountId.toUpper());
        try {
            rt::TQuery query(db);
            query.setSQL(QStringLiteral("select * from zub_GroupMembers where GroupType='MARC'"));
            // Keys are trimmed and upper-cased, which makes the lookup independent of case. If a
            // member has several rows, the last one read wins.
            for (query.Open(); !query.Eof(); query.Next())
                m_marginClassCache.insert(text(query, "MemberID").trimmed().toUpper(),
                                          text(query, "GroupID").trimmed());
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("Error found in Query Margin Class Data form "
                                     "zub_GroupMembers: ") +
                          errorText(error),
                      zubLogError);
        }
    }
    // An id that is not in the cache gives an empty group, which the caller shows as N/A. The id
    // is upper-cased but not trimmed here, so it must arrive without spaces around it.
    group = m_marginClassCache.value(accountId.toUpper());
}

void TDBAccountModel::RefreshMarginClass(const QString& accountId) {
    // The id *** stands for all accounts and takes the bulk path below; any other id refreshes one
    // account, and an unknown one is ignored without an event.
    if (accountId != QLatin1String("***")) {
        TAccount* account = Accounts.Get(accountId);
        if (!account)
            return;
        zubLogMsg(QStringLiteral("Refreshing account %1 margin class data ...").arg(accountId),
                  zubLogInfo);
        QString group;
        LoadZUBGroupMembersSingleAcctMarginClass(accountId, group);
        account->AcctMarginClass = group.isEmpty() ? QStringLiteral("N/A") : group;
        // Class and status are both set before the event goes out, so listeners see the two new
        // values together.
        const int status = LoadDayTradeStatusByAcct(accountId);
        account->AcctDayTradeStatus = status < 0 ? -1 : status;
        if (!group.isEmpty() && !MarginClassGroups.contains(group))
            MarginClassGroups << group;
        FireEvent(account);
        zubLogMsg(QStringLiteral("Refreshing account margin class data done"), zubLogInfo);
        return;
    }
    zubLogMsg(QStringLiteral("Refreshing account *** margin class data ..."), zubLogInfo);
    LoadAccountMarginClass();
    ReloadMarginClassAcctDayTradeStatus();
    // Sent last, after classes and statuses have both been reloaded, so that receivers do not read
    // a half-updated model.
    if (TKx2EventMgr* events = TKx2EventMgr::GetInstance())
        events->DispatchAcctModelReloadData();
    zubLogMsg(QStringLiteral("Refreshing account margin class data done"), zubLogInfo);
}

void TDBAccountModel::ReloadRefreshMarginClassData(const QString& accountId) {
    // The notice says the tables changed: both caches are read again on next use.
    m_marginClassCacheLoaded = false;
    // The flags decide whether a cache is read again; emptying the maps alone would make each
    // lookup come back empty.
    m_dayTradeCacheLoaded = false;
    m_marginClassCache.clear();
    m_dayTradeCache.clear();
    // A blank id means all accounts: "  " becomes ***, while " A1 " becomes A1. The trimming
    // matters because the cache lookups do not trim.
    RefreshMarginClass(accountId.trimmed().isEmpty() ? QStringLiteral("***") : accountId.trimmed());
}

// --- day-trade margin status ---

void TDBAccountModel::LoadMarginClassAcctDayTradeStatus() {
    // Reads the status rows of the member users' accounts together with the default row, then
    // fills in the accounts that had none. Below -1 means not yet set; -1 and above are settled
    // values.
    rt::TDatabase* db = database();
    if (!db)
        return;
    int rows = 0;
    try {
        rt::TQuery query(db);
        QVariantList values;
        const QString users = boundList(MemberUserIds(), values);
        // The default row *** is asked for by name because the user filter would drop it when no
        // customer carries that id.
        query.setSQL(
            QStringLiteral("select a.* from zub_AccountMarginRatio a left join"
                           " Customer_File c on a.Account = c.Account where c.User_No in ") +
            users + QStringLiteral(" or a.Account = '***'"));
        dbrow::bind(query, values);
        for (query.Open(); !query.Eof(); query.Next()) {
            // A row without a status says nothing about its account.
            const std::optional<int> status = wholeOf(query, "DayTradeStatus");
            const QString id = text(query, "Account").trimmed();
            if (id.isEmpty() || !status)
                continue;
            ++rows;
            // An account's own status is kept from -1 upwards and raised to -1 below that: 1 stays
            // 1, -5 becomes -1. An account with its own row therefore never looks unset and is not
            // overwritten by the default.
            if (id == QLatin1String("***"))
                DefaultDayTradeStatus = *status;
            else if (TAccount* account = Accounts.Get(id))
                account->AcctDayTradeStatus = *status > -2 ? *status : -1;
        }
    } catch (const std::exception& error) {
        zubLogMsg(
            QStringLiteral("Load account day trade margin ratio failed: %1").arg(errorText(error)),
            zubLogError);
    }
    // With no usable default, -2 becomes -1. That lets the next call pass its guard and settle the
    // remaining accounts at -1. This also happens after a failed query.
    if (DefaultDayTradeStatus < -1)
        DefaultDayTradeStatus = -1;
    // Left until the loop has ended, because the default row can come anywhere in the result.
    ApplyDefaultMarginRatio();
    zubLogMsg(QStringLiteral("Day-trade margin status loaded: %1 rows").arg(rows), zubLogInfo);
}

void TDBAccountModel::ApplyDefaultMarginRatio() {
    // A default that is itself still unset has nothing to give, so the accounts stay unset for a
    // later call.
    if (DefaultDayTradeStatus < -1)
        return;
    for (int i = 0; i < Accounts.Count(); ++i) {
        TAccount* account = Accounts.At(i);
        // Touches accounts still below -1 that belong to a member user. Running it twice is
        // harmless, since a filled account no longer matches once the default is -1 or more.
        if (account->AcctDayTradeStatus < -1 && IsMemberUser(account->UserID))
            account->AcctDayTradeStatus = DefaultDayTradeStatus;
    }
}

int TDBAccountModel::LoadDayTradeStatusByAcct(const QString& accountId) {
    // Answers for one account from a cache of the whole table, filled on first use like the margin
    // class cache. The result is -1 or higher.
    rt::TDatabase* db = database();
    if (!m_dayTradeCacheLoaded && db) {
        // Raised before the query, so a failed read is not tried again until the cache is reset.
        m_dayTradeCacheLoaded = true;
        m_dayTradeCache.remove(accountId.toUpper());
        try {
            rt::TQuery query(db);
            query.setSQL(QStringLiteral("select * from zub_AccountMarginRatio"));
            for (query.Open(); !query.Eof(); query.Next()) {
                const std::optional<int> status = wholeOf(query, "DayTradeStatus");
                const QString id = text(query, "Account").trimmed().toUpper();
                // A row without a readable status is not cached, so its account falls back to the
                // default below.
                if (status && !id.isEmpty())
                    m_dayTradeCache.insert(id, *status);
            }
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("Load accout day trade margin status failed: %1")
                          .arg(errorText(error)),
                      zubLogError);
        }
    }
    // The account's own row comes first, then ***, then -1. With *** at 2, an account with its own
    // 0 gives 0 and one without a row gives 2. An own status of -3 gives -1 and does not fall back
    // to the default.
    int status = -2;
    const auto own = m_dayTradeCache.constFind(accountId.toUpper());
    if (own != m_dayTradeCache.constEnd())
        status = own.value();
    else if (m_dayTradeCache.value(QStringLiteral("***"), -2) >= -1)
        status = m_dayTradeCache.value(QStringLiteral("***"));
    return status < -1 ? -1 : status;
}

// --- identifiers ---

void TDBAccountModel::LoadCCOGInvestorID(const QString& accountId, QString& id) {
    // Cleared before the checks, so an unknown account or a missing database yields an empty id.
    id.clear();
    rt::TDatabase* db = database();
    if (!db || !Accounts.Get(accountId))
        return;
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral("exec sp_zub_query_CustomAccountInfo :AcctID"));
        query.ParamByName(QStringLiteral("AcctID")).setValue(accountId);
        // If the procedure returns several rows, the last one decides.
        for (query.Open(); !query.Eof(); query.Next())
            id = text(query, "CCOGInvestorID");
    } catch (const std::exception&) {
        // The id is shown when there is one; a failed read shows none.
    }
}

void TDBAccountModel::LoadZUBCustomAccountInfo(const QString& accountId) {
    rt::TDatabase* db = database();
    if (!db)
        return;
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral("exec sp_zub_query_CustomAccountInfo :AcctID"));
        query.ParamByName(QStringLiteral("AcctID")).setValue(accountId);
        query.Open();
        // The columns are looked up once after Open, since the result may come without them. A
        // missing column then leaves the account's field untouched.
        const bool hasCCOG = dbrow::hasField(query, QStringLiteral("CCOGInvestorID"));
        const bool hasProfessional = dbrow::hasField(query, QStringLiteral("ProfessionalInvestor"));
        for (; !query.Eof(); query.Next()) {
            // The account is taken from the row, not from the parameter, so each returned row goes
            // to the account it names.
            TAccount* account = Accounts.Get(text(query, "AccountID").trimmed());
            if (!account)
                continue;
            if (hasCCOG && present(query, "CCOGInvestorID"))
                account->CCOGInvestorID = text(query, "CCOGInvestorID");
            // Any positive number means true, and 0 or less means false. A null or unreadable flag
            // leaves the earlier setting.
            if (hasProfessional)
                if (const std::optional<int> flag = wholeOf(query, "ProfessionalInvestor"))
                    account->ProfessionalInvestor = *flag > 0;
            // Set for each account that came back in a row, even if its id was null. An account
            // without a row does not get the mark.
            account->LoadFlags |= lfCCOGAsked;
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading data from table zub_CustomAccountInfo: ") +
                      errorText(error),
                  zubLogError);
    }
}

QString TDBAccountModel::memberUserText() const {
    // One comma-separated text for procedures that take the users as a single parameter, unlike
    // the statements above that bind one per id.
    return MemberUserIds().join(u',');
}

void TDBAccountModel::LoadICA() {
    rt::TDatabase* db = database();
    if (m_icaLoaded || !db)
        return;
    // Set before the call, so the ids are asked for once per model even when the call fails.
    // Without a database the flag stays down and a later call can still load.
    m_icaLoaded = true;
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral("exec sp_query_AccountICA :@users, :@acctID"));
        query.ParamByName(QStringLiteral("@users")).setValue(memberUserText());
        query.ParamByName(QStringLiteral("@acctID")).setValue(QString());
        for (query.Open(); !query.Eof(); query.Next()) {
            const QString account = text(query, "Account").trimmed();
            const QString id = text(query, "ID").trimmed();
            if (!account.isEmpty() && !id.isEmpty())
                ICAs.insert(account, id);
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading ICA: ") + errorText(error), zubLogError);
    }
    zubLogMsg(QStringLiteral("ICA ids loaded: %1 accounts").arg(ICAs.size()), zubLogInfo);
}

// Joins the users with commas into texts of at most limit characters, without ever splitting a
// user. With limit 7, ab, cd and efg give "ab,cd" and "efg", because 5 + 1 + 3 is above 7.
QStringList TDBAccountModel::BCANUserChunks(const QStringList& users, int limit) {
    QStringList chunks;
    QString chunk;
    for (const QString& user : users) {
        // The 1 is the comma. A single user longer than the limit still goes out whole, as a chunk
        // of its own.
        if (!chunk.isEmpty() && chunk.size() + 1 + user.size() > limit) {
            chunks << chunk;
            chunk.clear();
        }
        chunk += chunk.isEmpty() ? user : u',' + user;
    }
    // An empty user list gives one empty chunk, so the caller still makes one call.
    if (!chunk.isEmpty() || chunks.isEmpty())
        chunks << chunk;
    return chunks;
}

void TDBAccountModel::LoadBCAN() {
    rt::TDatabase* db = database();
    if (m_bcanLoaded || !db || BCANs.Count() > 0)
        return;
    m_bcanLoaded = true;
    int rows = 0;
    // 7999 is the most characters sent in one user text; longer lists are spread over several
    // calls.
    const QStringList chunks = BCANUserChunks(MemberUserIds(), 7999);
    try {
        // An exception ends the whole loop: the remaining chunks are not asked, while lists stored
        // from earlier ones stay.
        for (const QString& chunk : chunks) {
            rt::TQuery query(db);
            query.setSQL(QStringLiteral("exec sp_query_AccountBCAN :@users, :@acctID"));
            query.ParamByName(QStringLiteral("@users")).setValue(chunk);
            query.ParamByName(QStringLiteral("@acctID")).setValue(QString());
            // The row count includes rows of other id types, which are read but not stored.
            for (query.Open(); !query.Eof(); query.Next(), ++rows) {
                const QString type = text(query, "IDType").trimmed();
                const QString account = text(query, "Account").trimmed();
                if (type == QLatin1String("BCAN"))
                    storeIdList(BCANs, account, text(query, "ID"));
                else if (type == QLatin1String("HKBCAN"))
                    storeIdList(HKBCANs, account, text(query, "ID"));
            }
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading BCAN: ") + errorText(error), zubLogError);
    }
    zubLogMsg(QStringLiteral("BCAN loaded: %1 rows in %2 calls").arg(rows).arg(chunks.size()),
              zubLogInfo);
}

void TDBAccountModel::storeIdList(TKeyedList<TBCANInfo>& list, const QString& account,
                                  const QString& ids) {
    // Finds or creates the account's entry and replaces its list. It does not append, so a text
    // that arrives in pieces has to be joined before it is passed in.
    TBCANInfo* info = list.Get(account);
    if (!info) {
        info = list.Add(account, std::make_unique<TBCANInfo>());
        info->AccountID = account;
    }
    info->IDList = SortedBCANText(ids.trimmed());
}

void TDBAccountModel::LoadBCANByID(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    rt::TDatabase* db = database();
    if (!account || !db || (account->LoadFlags & lfBCANLoaded))
        return;
    // Marks the account as asked before the call, so it is read once even if the call fails or
    // returns nothing.
    account->LoadFlags |= lfBCANLoaded;
    QString bcan, hkbcan;
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral("exec sp_query_AccountBCAN_Batch :@acctID"));
        query.ParamByName(QStringLiteral("@acctID")).setValue(accountId);
        // A long list comes back as consecutive pieces of one text.
        for (query.Open(); !query.Eof(); query.Next()) {
            // An exact comparison, including case; rows for other accounts are ignored.
            if (text(query, "Account").trimmed() != accountId)
                continue;
            const QString type = text(query, "IDType").trimmed();
            // The pieces are joined without a separator, because a cut may fall inside an id:
            // "12,3" and "45" make "12,345". The order of the rows therefore matters.
            if (type == QLatin1String("BCAN"))
                bcan += text(query, "ID").trimmed();
            else if (type == QLatin1String("HKBCAN"))
                hkbcan += text(query, "ID").trimmed();
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading BCAN: ") + errorText(error), zubLogError);
    }
    // With no text of this type, the list already stored is left as it was.
    if (!bcan.isEmpty())
        storeIdList(BCANs, accountId, bcan);
    if (!hkbcan.isEmpty())
        storeIdList(HKBCANs, accountId, hkbcan);
}

// --- bank accounts ---

void TDBAccountModel::LoadZUBBankAccount(const QString& accountId) {
    TAccount* target = Accounts.Get(accountId);
    rt::TDatabase* db = database();
    // The bank accounts are read once per account, and not at all while ShowBankAcct is off. In
    // that case the flag is not set, so a later call can still load them.
    if (!ShowBankAcct || !target || !db || (target->LoadFlags & lfBankLoaded))
        return;
    target->LoadFlags |= lfBankLoaded;
    zubLogMsg(QStringLiteral("Start Loading Bank Account:") + clockText(), zubLogInfo);
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral("exec sp_query_BankAccount :Account"));
        query.ParamByName(QStringLiteral("Account")).setValue(accountId);
        for (query.Open(); !query.Eof(); query.Next()) {
            TAccount* account = Accounts.Get(text(query, "Account").trimmed());
            if (!account)
                continue;
            // A missing or unreadable Status is stored as 0.
            storeBankAccount(*account, wholeOf(query, "Status").value_or(0), text(query, "Bank"),
                             text(query, "BankCode"), text(query, "Currency"),
                             text(query, "BankAC"), text(query, "BankACName"));
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading bank accounts: ") + errorText(error),
                  zubLogError);
    }
    zubLogMsg(QStringLiteral("End Loading Bank Account:") + clockText(), zubLogInfo);
}

void TDBAccountModel::storeBankAccount(TAccount& account, int status, const QString& bank,
                                       const QString& bankCode, const QString& currency,
                                       const QString& number, const QString& name) {
    // Bank, bank code and currency identify an entry. The account number is not part of the key,
    // so a later row with the same three values updates the entry in place.
    const QString key = TBankAccount::MakeKey(bank, bankCode, currency);
    TBankAccount* entry = account.BankAccounts.Get(key);
    if (!entry) {
        auto fresh = std::make_unique<TBankAccount>();
        fresh->Key = key;
        // The plain pointer is taken before the move, since fresh is empty afterwards. The account
        // owns the entry from then on, and the fields below are filled through this pointer.
        entry = fresh.get();
        account.AddBankAccount(std::move(fresh));
    }
    entry->Account = account.AccountID;
    entry->Bank = bank;
    entry->BankCode = bankCode;
    entry->Status = status;
    entry->Currency = currency;
    entry->BankAC = number;
    entry->BankACName = name;
    // Fired once per stored row, after all the fields are set, so listeners do not see a
    // half-filled entry.
    FireEvent(&account);
}
