/*
 * Loads customer accounts and their balances by currency from the database into the account
 * objects that the base model's lists hold. A direct load reads its rows at once; a batch load
 * queues an open dataset, which a timer then reads in portions, accounts before currencies. Both
 * paths use the same select and the same row mapping. A refresh only marks accounts in
 * PendingRefresh, and the next row read for an account clears its mark. Shortcuts are cached
 * beside the accounts, and further details of one account are read separately, with flags on the
 * account telling what has been loaded.
 */
#include "dbAccountModel.h"
#include "dbRowReader.h"

#include "AttrObject.h"
#include "CurrencyProcessor.h"
#include "DatabaseAccess.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "MsgSenderControl.h"
#include "RecordServices.h"
#include "RiskManModel.h"
#include "UserProfile.h"
#include "ZUBCustomTables.h"
#include "GlobalSelection.h"
#include "rtClock.h"
#include "rtDatabase.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"

#include <QRegularExpression>
#include <QSet>

namespace {

using dbrow::bind;
using dbrow::errorText;
using dbrow::hasField;
using dbrow::number;
using dbrow::present;
using dbrow::text;
using dbrow::valueOf;

// Gives a column as raw bytes for the Chinese names and addresses, whose encoding is settled later
// by AutoDecodeChinese. A driver may hand such a column over as text; Latin-1 then turns each
// character up to 0xFF back into one byte, where UTF-8 would make two of those above 0x7F. NULL
// gives an empty array.
QByteArray bytes(const rt::TDataSet& row, const char* name) {
    const QVariant value = valueOf(row, name);
    if (value.isNull())
        return QByteArray();
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                   : value.toString().toLatin1();
}

// The conversion to int drops the fraction instead of rounding, so a column value of 2.9 gives 2.
int whole(const rt::TDataSet& row, const char* name) {
    return int(number(row, name));
}

// Cuts blanks and control bytes from the right end only. The comparison is unsigned on purpose:
// the byte 0xA4 of a multi-byte character is 164 here, but as a signed char it would be -92, count
// as less than a space and be cut off the name.
QByteArray rightTrimmed(QByteArray value) {
    while (!value.isEmpty() && quint8(value.back()) <= ' ')
        value.chop(1);
    return value;
}

}  // namespace

// The switches are read before the channels are joined, because SubscribeCurrentOnly decides
// whether the account selection is listened to. Nothing is queried here, and the timer is only
// prepared; queue() starts it when the first dataset waits.
TDBAccountModel::TDBAccountModel(const QString& alias) : m_alias(alias) {
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    AcctMode = profile.getValue(QStringLiteral("CLIENT APP"), QStringLiteral("AcctMode"));
    UnconvertCurrencyByAccount = IsSwitchOn(profile.getValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("UnconvertCurrencyByAccount")));
    // Accepts positive whole numbers only: an empty text, "abc", "0" and "-5" all give the
    // fallback. A row budget of 0 would keep ProcessAccountBatch from ever advancing a dataset
    // that still has rows.
    const auto setting = [&](const char* key, int fallback) {
        const QString value =
            profile.getValue(QStringLiteral("CLIENT APP"), QLatin1String(key)).trimmed();
        int n = 0;
        return rt::TryStrToInt(value, n) && n > 0 ? n : fallback;
    };
    // On unless the setting begins with N or n: "No" and "n" switch it off, while an empty value
    // or any other text leaves it on.
    SubscribeCurrentOnly =
        !profile.getValue(QStringLiteral("CLIENT APP"), QStringLiteral("JustSubscribeCurrentAcct"))
             .trimmed()
             .startsWith(u'N', Qt::CaseInsensitive);
    LoadCustomAccountData = IsSwitchOn(
        profile.getValue(QStringLiteral("CLIENT APP"), QStringLiteral("LoadCustomAccountData")));
    if (SubscribeCurrentOnly)
        m_selectionHandle = TGlobalSelection::GetInstance().ListenChannel(
            QStringLiteral("10"),
            [this](TObjectRef event, TObjectRef) { OnAccountSelected(event); }, this);
    // A view that shows an "F" master combined holds it on 4004: its combined items are
    // followed while it does, whether the desk follows every account or only the current
    // one (following every account follows no combined item).
    m_viewInUseHandle = TGlobalSelection::GetInstance().ListenChannel(
            QStringLiteral("4004"),
            [this](TObjectRef event, TObjectRef) {
                // State 0 starts following the master account in the entry and state 1 ends it;
                // other states and events that are no list object are ignored.
                if (const TListObject* entry = event.as<TListObject>())
                    if (entry->state == 0 || entry->state == 1)
                        MonitorMasterAccount(entry->value, entry->state == 0);
            },
            this);
    // The first setting is the number of rows one timer tick may read, accounts and currency rows
    // together; the second is the time between two ticks.
    AcctBatchCount = setting("AcctBatchCount", 1000);
    AcctBatchInterval = setting("AcctBatchInterval", 1000);
    m_batchTimer = std::make_unique<rt::ClockTimer>();
    m_batchTimer->setInterval(AcctBatchInterval);
    m_batchTimer->OnTimer = [this] { ProcessAccountBatch(); };
}

// The timer stops first, so that no tick can run on the lists while they are emptied. The queued
// datasets are closed with their entries before the item subscriptions are given up.
TDBAccountModel::~TDBAccountModel() {
    m_batchTimer->stop();
    m_pendingAccounts.clear();
    m_pendingCurrencies.clear();
    UnsubscribeAcctInfo(true);
}

bool TDBAccountModel::BatchTimerActive() const {
    return m_batchTimer->isActive();
}

// Builds the inside of an SQL "in" list as literal text, without the parentheses. A quote within
// an id is doubled, so a'b becomes 'a''b', and an empty list gives '' because "in ()" is no valid
// SQL. The loads in this class use boundList instead, which binds the ids.
QString TDBAccountModel::GetUserIdList() const {
    QStringList quoted;
    for (const QString& user : UserIDs)
        quoted << u'\'' + QString(user).replace(u'\'', QLatin1String("''")) + u'\'';
    return quoted.isEmpty() ? QStringLiteral("''") : quoted.join(u',');
}

// Case does not matter: with a member "ABC" the id "abc" passes. Loads, new accounts and hot list
// entries are checked with this before they are accepted.
bool TDBAccountModel::IsMemberUser(const QString& user) const {
    return UserIDs.contains(user, Qt::CaseInsensitive);
}

// Returns the select list and the from part only. openAccounts adds the where part and "order by
// c.Account", so whichever select is used, the customer table must carry the alias c that all
// those conditions name.
QString TDBAccountModel::accountSelect() const {
    if (CustomAccountQuery && !m_customSelect.isEmpty())
        return m_customSelect;
    // The BOD, info and PSL rows are optional: a customer without them still loads.
    QString sql = QStringLiteral(
        "select distinct c.*, b.\"limit\" as bodlimit, b.cash_Bal as bodCashBal,"
        " d.margin_type, d.Customer_Type, d.Client_Title, d.Client_class, d.status,"
        " d.Address1, d.Address2, d.Address3");
    if (!IsQuxMode())
        sql += QStringLiteral(", e.hkid");
    if (UnconvertCurrencyByAccount)
        sql += QStringLiteral(", r.Value as UnConvertCur");
    // The staff variant: the account's nature from the custom account information.
    if (StaffAcct)
        sql += QStringLiteral(", f.field04 as AcctNature");
    // These are left joins, with the conditions on the joined tables in the on clause. Moved into
    // the where part, a condition such as the riskman_file attribute would drop each customer who
    // has no matching row.
    sql += QStringLiteral(
        " from customer_file c left join bod_customer_file b on b.account = c.account"
        " left join customer_info d on d.account = c.account");
    // An optional join must stand under the same condition as its column in the select list above.
    // With only one of the two changed, the statement would name an alias such as e that is not
    // joined, and no account would load at all.
    if (!IsQuxMode())
        sql += QStringLiteral(" left join zub_customaccountpsl e on e.accountid = c.account");
    if (StaffAcct)
        sql += QStringLiteral(" left join zub_customAccountInfo f on f.accountid = c.account");
    // Each account's own currencies that are never converted.
    if (UnconvertCurrencyByAccount)
        sql += QStringLiteral(" left join riskman_file r on c.account = r.ReceiverID and"
                              " r.Attribute = 'UnConvertCur'");
    return sql;
}

// Looked up by alias at each call instead of being kept, so the result reflects what the data
// module holds at that moment. It can be null, and the methods here test for that before they use
// it.
rt::TDatabase* TDBAccountModel::database() const {
    return TZubDM::GetInstance().GetDatabase(m_alias);
}

// Puts the user at the front of UserIDs, taking out an earlier entry first so that the id stands
// there once. The shortcuts are read at the first call that finds a database; without one the mark
// stays off and a later call tries again. The user's own codes are read before those of "***",
// because QueryAccountShortCut keeps the first code it meets for an account.
void TDBAccountModel::setCurrentUserID(const QString& user) {
    TAccountModel::setCurrentUserID(user);
    UserIDs.removeAll(user);
    UserIDs.prepend(user);
    if (!m_shortcutsLoaded && database()) {
        m_shortcutsLoaded = true;
        QueryAccountShortCut(user);
        QueryAccountShortCut(QStringLiteral("***"));
    }
}

// Only appends, so the current user stays in front. Blank ids and ids already listed are skipped,
// which keeps the bound lists free of repeats.
void TDBAccountModel::SetMemberUsers(const QStringList& users) {
    for (const QString& user : users)
        if (!user.isEmpty() && !UserIDs.contains(user))
            UserIDs << user;
}

// Builds a parenthesised list of markers and appends the matching values. Each marker is numbered
// by the place its value takes, so the list can follow values bound earlier: with one value
// present, the users A and B give "(:p1,:p2)". An empty list still gets one marker, since "in ()"
// is no valid SQL.
QString TDBAccountModel::boundList(const QStringList& ids, QVariantList& values) const {
    QStringList marks;
    for (const QString& id : ids) {
        marks << QStringLiteral(":p%1").arg(values.size());
        values << id;
    }
    if (marks.isEmpty()) {
        // No user: a list that matches nothing.
        marks << QStringLiteral(":p%1").arg(values.size());
        values << QString();
    }
    return u'(' + marks.join(u',') + u')';
}

// Copies one dataset row onto an account, new or already known; loadAccounts and batchRow both
// come through here. Columns that a row may lack are tested with present first, and when the test
// fails the account keeps the value it had, which matters when a known account is refreshed.
void TDBAccountModel::applyRow(const rt::TDataSet& row, TAccount& a) {
    a.AccountID = text(row, "Account");
    a.UserID = text(row, "User_no");
    if (present(row, "RoleType"))
        a.RoleType = whole(row, "RoleType");
    if (present(row, "Master"))
        a.MasterAccount = text(row, "Master").trimmed();
    if (present(row, "Client_Nature"))
        a.ClientNature = whole(row, "Client_Nature");
    a.FirstName = rt::TrimRight(text(row, "First_Name"));
    a.LastName = rt::TrimRight(text(row, "Family_Name"));
    a.ChineseNameRaw = rightTrimmed(bytes(row, "Chn_Name"));
    a.AcctNameRaw = rightTrimmed(bytes(row, "Account_Name"));
    a.Address = bytes(row, "Address1").trimmed() + bytes(row, "Address2").trimmed() +
                bytes(row, "Address3").trimmed();
    // Both decodes read the raw bytes and the account id set above, so those assignments have to
    // come first.
    AutoDecodeChinese(a.AccountID, a.ChineseNameRaw, a.DisplayChineseName, false);
    AutoDecodeChinese(a.AccountID, a.AcctNameRaw, a.DisplayAcctName, false);
    a.DayPhone = text(row, "Day_Tel_1");
    a.HomePhone = text(row, "Home_Tel");
    a.Mobile = text(row, "Mobile");
    // The country code goes in front of the number: "852" and "5550100" give "852-5550100". Mobile
    // was set afresh from its own column just before, so a second read of the same account does
    // not add the prefix twice.
    const QString code = rt::TrimRight(text(row, "MobileCCode"));
    if (!code.isEmpty())
        a.Mobile = QStringLiteral("%1-%2").arg(code, a.Mobile);
    if (StaffAcct && present(row, "AcctNature"))
        a.AcctNature = text(row, "AcctNature");
    // The identity card number is an identifier, never a fax number: it fills the national
    // id when the customer table has no column of its own for that.
    a.Fax = text(row, "Fax");
    a.Email = text(row, "E_Mail");
    // The code comes from the shortcut cache and not from the customer row. An account loaded
    // after the shortcuts gets its code here; one loaded before them gets it in
    // QueryAccountShortCut.
    if (const TAccountShortCut* shortcut = ShortCuts.Get(a.AccountID))
        a.ShortCut = shortcut->ShortCut;
    a.NationalID = hasField(row, QStringLiteral("National_ID")) ? text(row, "National_ID")
                                                                : text(row, "HKID").trimmed();
    a.Gender = text(row, "Gender");
    // Once the account items have delivered balances the database's are older.
    if (!(a.LoadFlags & lfFromSubscription)) {
        a.BodTradeLimit = number(row, "bodlimit");
        a.TradeLimit = number(row, "limit");
        a.SetCashBalance(number(row, "Cash_Bal"));
        a.BodCashBalance = number(row, "bodCashBal");
    }
    a.MarginType = whole(row, "margin_type");
    a.ClientTitle = text(row, "Client_Title");
    a.ClientClass = text(row, "Client_Class");
    if (present(row, "Customer_Type"))
        a.CustomerType = text(row, "Customer_Type").trimmed().toUpper();
    // The column is text. " 3 " gives 3, while something like "A" does not parse and leaves the
    // account's Status as it was.
    int status = 0;
    if (present(row, "status") && rt::TryStrToInt(text(row, "status").trimmed(), status))
        a.Status = status;
    if (present(row, "HoldAmount"))
        a.HoldAmount = number(row, "HoldAmount");
    if (present(row, "ClientFeature"))
        a.ClientFeature = whole(row, "ClientFeature");
    // Outside Qux mode Margin and MarginType come from the same column, margin_type; in Qux mode
    // Margin has a column of its own.
    a.Margin = IsQuxMode() ? whole(row, "margin") : whole(row, "margin_type");
    if (present(row, "CCOGInvestorID"))
        a.CCOGInvestorID = text(row, "CCOGInvestorID").trimmed();
    if (present(row, "ProfessionalInvestor"))
        a.ProfessionalInvestor = whole(row, "ProfessionalInvestor") > 0;
    // The column holds a comma-separated list, so "HKD,USD" makes two calls. It is present only
    // when accountSelect joined riskman_file, or when a configured select supplies it.
    if (present(row, "UnConvertCur"))
        for (const QString& currency : text(row, "UnConvertCur").split(u','))
            a.AddUnconvertCurrency(currency);
}

// Opens the account select with the given condition and hands the dataset to the caller, placed on
// its first row. The condition is fixed text with :pN markers, and the ids travel in values. A
// missing database or a failed open gives null, the latter with a log entry, so callers need to
// handle only null.
std::unique_ptr<rt::TQuery> TDBAccountModel::openAccounts(const QString& where,
                                                          const QVariantList& values) {
    rt::TDatabase* db = database();
    if (!db)
        return nullptr;
    auto query = std::make_unique<rt::TQuery>(db);
    try {
        query->setSQL(accountSelect() + QStringLiteral(" where ") + where +
                      QStringLiteral(" order by c.Account"));
        bind(*query, values);
        query->Open();
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("OpenAccountQuery failed: ") + errorText(error), zubLogError);
        return nullptr;
    }
    return query;
}

// The direct path: reads every matching row now and returns the accounts it filled. An error in
// the middle ends the reading, but the accounts read until then are still returned and completed
// below. The pointers stay owned by the model; the list only refers to them.
QList<TAccount*> TDBAccountModel::loadAccounts(const QString& where, const QVariantList& values) {
    QList<TAccount*> loaded;
    std::unique_ptr<rt::TQuery> query = openAccounts(where, values);
    if (!query)
        return loaded;
    try {
        const dbrow::TColumnScope columns(*query);
        for (; !query->Eof(); query->Next()) {
            const QString id = text(*query, "Account");
            TAccount* account = Accounts.Get(id);
            // The mark goes as soon as a row for the id has arrived. If it stayed, GetAccountInfo
            // would query the database again each time the account is asked for.
            PendingRefresh.remove(id);
            if (!account) {
                auto fresh = std::make_unique<TAccount>();
                // The row is applied before the account is handed over, so AddAccount receives an
                // object whose account and user ids are already set.
                applyRow(*query, *fresh);
                account = AddAccount(std::move(fresh));
            } else {
                applyRow(*query, *account);
            }
            loaded << account;
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("OpenAccountQuery failed: ") + errorText(error), zubLogError);
    }
    // Investor ids and professional flags of what was read: one account, or all at once.
    if (!loaded.isEmpty())
        LoadZUBCustomAccountInfo(loaded.size() == 1 ? loaded.first()->AccountID : QString());
    // Runs after the whole dataset and the custom account information have been read, so whatever
    // followIfShown starts for an account finds its database values in place.
    for (TAccount* account : std::as_const(loaded))
        followIfShown(account);
    return loaded;
}

// Opens the balance rows, one for each account and currency. The customer table is joined so that
// the condition may name c.user_no as well as b.Account; only columns of b are selected. As with
// openAccounts, null stands for a missing database or a failed open.
std::unique_ptr<rt::TQuery> TDBAccountModel::openCurrencies(const QString& where,
                                                            const QVariantList& values) {
    rt::TDatabase* db = database();
    if (!db)
        return nullptr;
    auto query = std::make_unique<rt::TQuery>(db);
    try {
        query->setSQL(QStringLiteral("select b.* from zub_CurrencyBalance b left join"
                                     " Customer_File c on c.Account = b.Account where ") +
                      where + QStringLiteral(" order by b.Account, b.Currency"));
        bind(*query, values);
        query->Open();
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading Multi-Currency info: ") + errorText(error),
                  zubLogError);
        return nullptr;
    }
    return query;
}

// Applies one balance row to the currency entry of its account, creating the entry if needed. Rows
// of accounts that are not in the model are skipped, so accounts must be loaded before their
// currencies. The account is only noted in touched: the caller works out the totals once per
// account after the rows, instead of once per currency.
void TDBAccountModel::readCurrencyRow(const rt::TDataSet& query, QSet<TAccount*>& touched,
                                      bool batch) {
    TAccount* account = Accounts.Get(text(query, "Account"));
    const QString currency = text(query, "Currency").trimmed();
    if (!account || currency.isEmpty())
        return;
    TMultiCurrencyData* row = account->CurrencyList.Get(currency);
    const bool fresh = !row;
    if (fresh) {
        auto made = std::make_unique<TMultiCurrencyData>(currency);
        made->AccountID = account->AccountID;
        row = account->CurrencyList.Add(currency, std::move(made));
    }
    // Worked out anew on each read, because the account's own list of unconverted currencies may
    // have grown through applyRow since the last one.
    row->Unconverted = IsUnconvertCurrency(account->AccountID, currency);
    // The opening balance follows the database on every read, while the running balance depends on
    // the path. If the entry stands at 900 and CurrentBalance says 1000, a direct reload leaves
    // 900 and a batch sets 1000. A new entry read directly starts from CurrentBalance, or from
    // BODBalance when that is not present.
    row->BodCashBalance = number(query, "BODBalance");
    // A direct reload keeps the balance the day has moved; the batch refresh takes the
    // database's current one.
    if (batch)
        row->SetCashBalance(number(query, "CurrentBalance"));
    else if (fresh)
        row->SetCashBalance(present(query, "CurrentBalance") ? number(query, "CurrentBalance")
                                                             : number(query, "BODBalance"));
    if (present(query, "HoldAmount"))
        row->HoldAmount = number(query, "HoldAmount");
    row->BodTradeLimit = number(query, "BODLimit");
    if (present(query, "WebTradeLimit")) {
        // WebTradeLimit takes the figure of each read. Its beginning-of-day counterpart is set
        // only for a new entry or by the batch, so a direct reload during the day leaves it alone.
        const double limit = number(query, "WebTradeLimit");
        row->WebTradeLimit = limit;
        if (fresh || batch)
            row->BodWebTradeLimit = limit;
    }
    if (present(query, "AvailableBalance"))
        row->LoadedAvailableBalance = row->AvailableBalance = number(query, "AvailableBalance");
    if (present(query, "GrossTradeLimit"))
        row->GrossTradeLimit = number(query, "GrossTradeLimit");
    if (present(query, "CreditInterest"))
        row->CreditInterest = number(query, "CreditInterest");
    if (present(query, "DebitInterest"))
        row->DebitInterest = number(query, "DebitInterest");
    if (present(query, "CreditLimit"))
        row->CreditLimit = number(query, "CreditLimit");
    // Relies on the custom balance table having been loaded; both callers run Load() on it before
    // the first row. When the table has no item for this account and currency, CustomBalance keeps
    // its value.
    if (const TZUBCustomAccountBalanceItem* custom =
            TZUBCustomTableMgr::GetInstance().AccountBalance->GetItem(account->AccountID, currency))
        row->CustomBalance = custom->Limit05();
    touched.insert(account);
}

// The direct counterpart of the batch's currency part. It expects the accounts of the condition to
// be loaded already, since readCurrencyRow passes over the others.
void TDBAccountModel::loadCurrencyRows(const QString& where, const QVariantList& values) {
    QSet<TAccount*> touched;
    // The custom balance table gives each currency row its Limit05.
    TZUBCustomTableMgr::GetInstance().AccountBalance->Load();
    std::unique_ptr<rt::TQuery> query = openCurrencies(where, values);
    int rows = 0;
    try {
        for (; query && !query->Eof(); query->Next(), ++rows)
            readCurrencyRow(*query, touched, false);
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading Multi-Currency info: ") + errorText(error),
                  zubLogError);
    }
    // The totals need all currency rows of an account, so they are formed after the loop. This
    // also runs when reading broke off, for the accounts whose rows had arrived by then.
    for (TAccount* account : touched) {
        account->LoadFlags |= lfCurrencyLoaded;
        UpdateAccountTotalInfo(account->AccountID);
    }
    if (rows > 1)
        zubLogMsg(QStringLiteral("Currency balances loaded: %1 rows of %2 accounts")
                      .arg(rows)
                      .arg(touched.size()),
                  zubLogInfo);
}

// --- start-up, per-user and batch loads ---

void TDBAccountModel::queue(std::vector<TPending>& list, const QString& name,
                            std::unique_ptr<rt::TQuery> query, bool addToUserLists) {
    // Callers pass the result of openAccounts or openCurrencies straight in; a null means that the
    // open did not succeed, and then neither the list nor the timer is touched.
    if (!query)
        return;
    // A new dataset of the same name replaces the waiting one, so asking twice for the same user
    // leaves one entry, with the newer data, at the end of the list. The loop must stop at the
    // erase, which makes the iterator invalid.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->name == name) {
            list.erase(it);
            break;
        }
    list.push_back(TPending{name, std::move(query), addToUserLists});
    // While this is false, GetAccountInfo still asks the database about unknown ids, since an
    // account may be waiting in a dataset that has not been read.
    BatchFinished = false;
    // A running timer is left alone. Restarting it for each queued dataset would push the next
    // tick back every time.
    if (!m_batchTimer->isActive())
        m_batchTimer->start(AcctBatchInterval);
}

// Reads the ids alone, without building accounts. m_acctIdsLoaded then tells LoadAccounts to leave
// the list as it is, because the accounts loaded at start may be just a part of those the users
// have.
void TDBAccountModel::LoadAcctID() {
    rt::TDatabase* db = database();
    if (!db)
        return;
    AcctIDList.clear();
    try {
        rt::TQuery query(db);
        QVariantList values;
        query.setSQL(QStringLiteral("select Account from customer_file where user_no in ") +
                     boundList(UserIDs, values));
        bind(query, values);
        for (query.Open(); !query.Eof(); query.Next())
            AcctIDList << text(query, "Account").trimmed();
    } catch (const std::exception& error) {
        zubLogMsg(
            QStringLiteral("Error while loading account ID in DBAccountModel: ") + errorText(error),
            zubLogError);
    }
    AcctIDList.sort();
    m_acctIdsLoaded = true;
    zubLogMsg(QStringLiteral("Account ids: %1 listed").arg(AcctIDList.size()), zubLogInfo);
}

// The start-up load. InitialAcctModel picks the accounts: 1 those with trades, 2 those with
// positions, 3 all accounts of the member users, 4 those of the current user. Any other value
// loads none and returns early, which also skips the id list, the currencies and the subscription
// at the end.
void TDBAccountModel::LoadAccounts() {
    // A supervisor that follows whole exchanges needs every account id up front.
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const bool supervisor = session && session->CheckEntitlement(QStringLiteral("SupervisorMode"));
    const bool onDemand = IsSwitchNotOff(TKx2ApplicationProfile::GetInstance().getValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("LoadOnDemand")));
    if (AccountSearch || PreLoadAcctID || (!onDemand && supervisor))
        LoadAcctID();
    SubscribeBankBalance();
    SubscribeBindStatus();
    LoadBCAN();
    LoadICA();
    QVariantList values;
    const QString users = boundList(UserIDs, values);
    QString where;
    switch (InitialAcctModel) {
        // Models 1 and 2 load only some accounts of each user. The users are therefore not entered
        // in LoadedUsers, and a later LoadUserAccounts still reads the rest.
        case 1:
            where = QStringLiteral("c.user_no in ") + users +
                    QStringLiteral(
                        " and exists (select 1 from zubtrade_file T where T.Account ="
                        " c.Account)");
            break;
        case 2:
            where = QStringLiteral("c.user_no in ") + users +
                    QStringLiteral(
                        " and exists (select 1 from position_file P where P.Account ="
                        " c.Account)");
            break;
        case 3:
            where = QStringLiteral("c.user_no in ") + users;
            for (const QString& user : std::as_const(UserIDs))
                LoadedUsers.insert(user);
            // From here on an id that is not in the model counts as unknown: once no batch is
            // open, GetAccountInfo answers null for it without a query.
            AllUsersLoaded = true;
            break;
        case 4:
            values = {CurrentUserID};
            where = QStringLiteral("c.user_no = :p0");
            LoadedUsers.insert(CurrentUserID);
            // The current user is himself in UserIDs, so with one entry there his accounts are all
            // there is. With two or more, the other users are still to be loaded.
            AllUsersLoaded = UserIDs.size() <= 1;
            break;
        default:
            zubLogMsg(QStringLiteral("Accounts load on demand (InitialAcctModel %1)")
                          .arg(InitialAcctModel),
                      zubLogInfo);
            return;
    }
    const QList<TAccount*> loaded = loadAccounts(where, values);
    // Without a separate id list the ids come from the accounts just loaded, so under models 1 and
    // 2 they cover only the accounts with trades or positions.
    if (!m_acctIdsLoaded) {
        AcctIDList.clear();
        for (const TAccount* account : loaded)
            AcctIDList << account->AccountID;
        AcctIDList.sort();
    }
    // The condition is built again with its own value list. Under models 1 and 2 it reaches more
    // accounts than were loaded; readCurrencyRow skips the balance rows of the others.
    if (IsMultiCurrencyMode()) {
        QVariantList again;
        // The comma operator first appends the user to the value list and then yields the
        // condition text, so that :p0 has its value when the query is bound.
        const QString where2 = InitialAcctModel == 4
                                   ? (again << CurrentUserID, QStringLiteral("c.user_no = :p0"))
                                   : QStringLiteral("c.user_no in ") + boundList(UserIDs, again);
        loadCurrencyRows(where2, again);
    }
    zubLogMsg(QStringLiteral("Accounts loaded at start: %1 accounts of %2 users")
                  .arg(loaded.size())
                  .arg(UserIDs.size()),
              zubLogInfo);
    if (LiveSubscription && !SubscribeCurrentOnly)
        SubscribeAcctInfo(ItemPrefix);
}

// Loads the accounts of one member user, either at once or as queued datasets. The queue is used
// only when the caller asks for it and BatchMode is on. The user is marked as loaded before the
// rows arrive, so a second request made while the batch still runs does not by that mark count him
// as missing.
void TDBAccountModel::LoadUserAccounts(const QString& user, bool batch, bool force) {
    if (!IsMemberUser(user))
        return;
    // Two signs are needed to skip the load: the mark in LoadedUsers and a list in UserAccounts. A
    // user who is marked but has no list is read again, and force reads in any case.
    if (!force && LoadedUsers.contains(user) && UserAccounts.Contains(user))
        return;
    LoadedUsers.insert(user);
    AllUsersLoaded = std::all_of(UserIDs.begin(), UserIDs.end(),
                                 [this](const QString& u) { return LoadedUsers.contains(u); });
    const QString name = QStringLiteral("ALLUSER_") + user;
    if (batch && BatchMode) {
        // Accounts and currencies go into separate lists under the same name. ProcessAccountBatch
        // empties the account list first, so the currency rows find their accounts when their turn
        // comes.
        queue(m_pendingAccounts, name, openAccounts(QStringLiteral("c.user_no = :p0"), {user}));
        if (IsMultiCurrencyMode())
            queue(m_pendingCurrencies, name,
                  openCurrencies(QStringLiteral("c.user_no = :p0"), {user}));
        return;
    }
    const QList<TAccount*> loaded = loadAccounts(QStringLiteral("c.user_no = :p0"), {user});
    if (IsMultiCurrencyMode())
        loadCurrencyRows(QStringLiteral("c.user_no = :p0"), {user});
    zubLogMsg(QStringLiteral("Accounts of user %1 loaded: %2").arg(user).arg(loaded.size()),
              zubLogInfo);
}

// Reads all member users with one query. It returns without a query only if every user was marked
// before and force is off; with A loaded and B not, the accounts of both are read.
void TDBAccountModel::LoadAllUserAccounts(bool batch, bool force) {
    bool needed = force;
    for (const QString& user : std::as_const(UserIDs))
        if (!LoadedUsers.contains(user)) {
            LoadedUsers.insert(user);
            needed = true;
        }
    AllUsersLoaded = true;
    if (!needed)
        return;
    QVariantList values;
    const QString where = QStringLiteral("c.user_no in ") + boundList(UserIDs, values);
    if (batch && BatchMode) {
        // One dataset of every user replaces the per-user ones still queued.
        m_pendingAccounts.clear();
        // The currency list below is emptied in the same way before its new dataset is queued.
        // Left in place, the per-user datasets would bring rows that the combined dataset holds as
        // well.
        queue(m_pendingAccounts, QStringLiteral("ALLUSER"), openAccounts(where, values));
        if (IsMultiCurrencyMode()) {
            m_pendingCurrencies.clear();
            queue(m_pendingCurrencies, QStringLiteral("ALLUSER"), openCurrencies(where, values));
        }
        return;
    }
    const QList<TAccount*> loaded = loadAccounts(where, values);
    if (IsMultiCurrencyMode())
        loadCurrencyRows(where, values);
    zubLogMsg(QStringLiteral("Accounts of all users loaded: %1").arg(loaded.size()), zubLogInfo);
}

// Takes one row of a queued dataset. It returns the account if the row was applied, that is for a
// new account or one marked for refresh, and null if the account was already current. The caller
// counts a null as merely listed and fires no event for it.
TAccount* TDBAccountModel::batchRow(const rt::TDataSet& row, bool addToUserLists) {
    const QString id = text(row, "Account");
    TAccount* account = Accounts.Get(id);
    if (account && !PendingRefresh.contains(id)) {
        // Known and current: only its user's list may still lack it.
        if (addToUserLists)
            if (TRefList<TAccount>* list = UserAccounts.Get(account->UserID))
                if (!list->Contains(id))
                    list->Add(id, account);
        return nullptr;
    }
    PendingRefresh.remove(id);
    if (!account) {
        auto fresh = std::make_unique<TAccount>();
        applyRow(row, *fresh);
        return AddAccount(std::move(fresh));
    }
    applyRow(row, *account);
    return account;
}

// One timer tick. Accounts and currency rows share the budget, accounts first. With a budget of
// 1000, 2500 accounts and 300 currency rows take 1000, 1000, and then 500 accounts plus the 300
// rows in the third tick; the fourth finds both lists empty and ends the batch.
void TDBAccountModel::ProcessAccountBatch() {
    if (m_pendingAccounts.empty() && m_pendingCurrencies.empty()) {
        endBatch();
        return;
    }
    int budget = AcctBatchCount;
    int applied = 0, listed = 0;
    const TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // The entries of channel 10 are compared with account ids further down: the selected account
    // and those in its data list are the ones on screen.
    const QString selected = selection.getValue(10);
    // A dataset at its end leaves its list even when the budget is spent, so the tick
    // after the last row ends the batch.
    while (!m_pendingAccounts.empty() && (budget > 0 || m_pendingAccounts.front().query->Eof())) {
        TPending& pending = m_pendingAccounts.front();
        bool done = false;
        try {
            const dbrow::TColumnScope columns(*pending.query);
            // Each row costs one unit of the budget, even if its account was current and nothing
            // was applied. When the budget runs out the dataset keeps its position, and the next
            // tick goes on from the following row.
            for (; budget > 0 && !pending.query->Eof(); pending.query->Next(), --budget) {
                TAccount* account = batchRow(*pending.query, pending.addToUserLists);
                if (!account) {
                    ++listed;
                    continue;
                }
                ++applied;
                followIfShown(account);
                FireChannelizedEvent(QStringLiteral(CID_NEWACCOUNTLOADED), account);
                // Plain events are fired only while NotifyDuringBatch is set, as RefreshAccounts
                // does, and only for accounts on screen. The channelized event above goes out for
                // each applied account, new or refreshed.
                if (NotifyDuringBatch && (account->AccountID == selected ||
                                          selection.IsInDataList(10, account->AccountID)))
                    FireEvent(account);
            }
            done = pending.query->Eof();
        } catch (const std::exception& error) {
            // A dataset that cannot be read is dropped, or the timer would retry it forever.
            zubLogMsg(QStringLiteral("Error while Batch loading accounts: ") + errorText(error),
                      zubLogError);
            done = true;
        }
        // Erasing the entry closes its dataset and ends the life of the reference taken above, so
        // it has to be the last step of the pass.
        if (done)
            m_pendingAccounts.erase(m_pendingAccounts.begin());
    }
    int currencyRows = 0;
    QSet<TAccount*> touched;
    if (!m_pendingCurrencies.empty())
        TZUBCustomTableMgr::GetInstance().AccountBalance->Load();
    // The loop follows the same rule as the one for accounts: a dataset that has reached its end
    // is removed even with the budget spent. Currency rows get only what the accounts left over,
    // so in a long account load they wait for later ticks.
    while (!m_pendingCurrencies.empty() &&
           (budget > 0 || m_pendingCurrencies.front().query->Eof())) {
        TPending& pending = m_pendingCurrencies.front();
        bool done = false;
        try {
            const dbrow::TColumnScope columns(*pending.query);
            for (; budget > 0 && !pending.query->Eof();
                 pending.query->Next(), --budget, ++currencyRows)
                readCurrencyRow(*pending.query, touched, true);
            done = pending.query->Eof();
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("Error while Batch loading Multi-Currency info: ") +
                          errorText(error),
                      zubLogError);
            done = true;
        }
        if (done)
            m_pendingCurrencies.erase(m_pendingCurrencies.begin());
    }
    // Totals are formed for the accounts touched in this tick. If the currencies of an account are
    // split between two ticks, its totals are worked out in both, and the second time includes all
    // rows.
    for (TAccount* account : std::as_const(touched)) {
        account->LoadFlags |= lfCurrencyLoaded;
        UpdateAccountTotalInfo(account->AccountID);
    }
    zubLogMsg(QStringLiteral("Account batch: %1 accounts applied, %2 listed, %3 currency rows;"
                             " %4 account and %5 currency datasets left")
                  .arg(applied)
                  .arg(listed)
                  .arg(currencyRows)
                  .arg(m_pendingAccounts.size())
                  .arg(m_pendingCurrencies.size()),
              zubLogInfo);
}

// Runs on the tick that finds both lists empty. The flags are reset and the timer is stopped
// before the event goes out: a listener may start another load, and its queue() call must be able
// to set BatchFinished back and start the timer without that being undone here.
void TDBAccountModel::endBatch() {
    BatchFinished = true;
    m_batchTimer->stop();
    NotifyDuringBatch = false;
    FireChannelizedEvent(QStringLiteral("CID_BATCHPROCESSEND"), nullptr);
    zubLogMsg(QStringLiteral("Account batch done: %1 accounts").arg(Accounts.Count()), zubLogInfo);
    // Following every account waits for the end of the batch, when the accounts are in the model.
    // If only the current account is followed, this step is left out.
    if (LiveSubscription && !SubscribeCurrentOnly)
        SubscribeAcctInfo(ItemPrefix);
    if (MonitorAllCount() > 0)
        LoadPendingRiskLists();
    // An empty id asks for the information of all accounts, as loadAccounts does when it has read
    // more than one.
    LoadZUBCustomAccountInfo(QString());
}

// Reads nothing itself. It clears the marks of the details loaded on demand and puts every account
// in PendingRefresh, so each is read again by the next load that reaches it. The bit 0x10 is the
// one LoadAccrueInterest sets. lfFromSubscription is left standing, so applyRow goes on preferring
// delivered balances to those of the database.
void TDBAccountModel::markAllForRefresh() {
    for (int i = 0; i < Accounts.Count(); ++i) {
        TAccount* account = Accounts.At(i);
        account->LoadFlags &= ~quint32(lfCurrencyLoaded | 0x10);
        account->MultiplyBalanceLoaded = false;
        account->SettingsLoaded = false;
        account->CustomerOpenMultiplyBalanceLoaded = false;
        account->CustomerPSLLoaded = false;
        account->CustomerInvesIDLoaded = false;
        account->CustomerLimitLoaded = false;
        account->CustomerMultiBalanceLoaded = false;
        PendingRefresh.insert(account->AccountID);
    }
}

// Marks all accounts and then starts the reload. If all users are loaded, one forced load covers
// everything; otherwise each loaded user is forced on his own, and the remaining accounts are read
// only if they are on screen. The old values stay visible until the new rows are applied.
void TDBAccountModel::RefreshAccounts() {
    zubLogMsg(QStringLiteral("Refreshing DBAccountModel..."), zubLogInfo);
    TZUBCustomTableMgr::GetInstance().AccountBalance->Loaded = false;
    try {
        markAllForRefresh();
        if (AllUsersLoaded) {
            // Must be set before the load starts, so that the batch ticks report accounts on
            // screen as they are refreshed. endBatch clears it again.
            NotifyDuringBatch = true;
            LoadAllUserAccounts(true, true);
        } else {
            // The loop runs over a copy because LoadUserAccounts inserts into LoadedUsers while it
            // works.
            const QSet<QString> users = LoadedUsers;
            for (const QString& user : users) {
                NotifyDuringBatch = true;
                LoadUserAccounts(user, true, true);
            }
            // Accounts of users not loaded whole: those on screen are reloaded now, the
            // others when they are next asked for.
            const TGlobalSelection& selection = TGlobalSelection::GetInstance();
            const QString selected = selection.getValue(10);
            QStringList now;
            // The ids are collected first and loaded in a second loop. GetAccountInfo can add
            // accounts to the model, which would change the list this loop is walking through.
            for (int i = 0; i < Accounts.Count(); ++i) {
                const TAccount* account = Accounts.At(i);
                if (IsMemberUser(account->UserID) && !users.contains(account->UserID) &&
                    (account->AccountID == selected ||
                     selection.IsInDataList(10, account->AccountID)))
                    now << account->AccountID;
            }
            // Each of these accounts still has its refresh mark, so GetAccountInfo goes to the
            // database instead of returning the copy it holds. The event then tells the views
            // about the new values.
            for (const QString& id : std::as_const(now))
                if (TAccount* account = GetAccountInfo(id))
                    FireEvent(account);
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error found when refreshing DBAccountModel: ") + errorText(error),
                  zubLogInfo);
    }
    zubLogMsg(QStringLiteral("Refreshing DBAccountModel done: %1 accounts marked")
                  .arg(PendingRefresh.size()),
              zubLogInfo);
}

// Takes in an account opened during the day. Only the two ids are known, so a bare account is
// added and marked in PendingRefresh; the first GetAccountInfo for it reads the real row. Blank
// ids, users who are no members and accounts already in the model are ignored, so a repeated
// message changes nothing.
void TDBAccountModel::AddNewAccount(const QString& id, const QString& user, const QString& time) {
    if (id.isEmpty() || user.isEmpty() || !IsMemberUser(user) || Accounts.Contains(id))
        return;
    auto fresh = std::make_unique<TAccount>();
    fresh->AccountID = id;
    fresh->UserID = user;
    TAccount* account = AddAccount(std::move(fresh));
    PendingRefresh.insert(id);
    try {
        FireChannelizedEvent(QStringLiteral(CID_NEWACCOUNTLOADED), account);
        if (MonitorAllCount() > 0) {
            // Every account is on screen: the new one is read and followed at once.
            if (TAccount* loaded = GetAccountInfo(id))
                account = loaded;
            SubscribeAccount(account);
            FireEvent(account);
        } else if (LoadedUsers.contains(user)) {
            LoadedUsers.remove(user);  // his accounts are read again on the next request
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("New account %1: ").arg(id) + errorText(error), zubLogError);
    }
    if (account) {
        // The record is kept in NewOpenAccounts and passed to the event manager when there is one.
        // It refers to the account, which remains owned by the model.
        auto record = std::make_unique<TNewOpenAccount>();
        record->Time = time;
        record->Account = account;
        TNewOpenAccount* kept = NewOpenAccounts.Add(id, std::move(record));
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchNewAccountOpen(kept);
    }
    zubLogMsg(QStringLiteral("New account %1 of user %2 opened at %3").arg(id, user, time),
              zubLogInfo);
}

// Loads all member users at once, whatever InitialAcctModel says, and rebuilds the sorted id list
// from the result. The currencies come last because their rows need the accounts.
void TDBAccountModel::LoadInitialAccount() {
    QVariantList values;
    const QString users = boundList(UserIDs, values);
    const QList<TAccount*> loaded = loadAccounts(QStringLiteral("c.user_no in ") + users, values);
    AcctIDList.clear();
    for (const TAccount* account : loaded)
        AcctIDList << account->AccountID;
    AcctIDList.sort();
    if (IsMultiCurrencyMode())
        LoadInitialMultiCurrencyInfo(true);
}

void TDBAccountModel::LoadInitialMultiCurrencyInfo(bool /*all*/) {
    QVariantList values;
    const QString users = boundList(UserIDs, values);
    loadCurrencyRows(QStringLiteral("c.user_no in ") + users, values);
}

// Replaces the list by the ids of accounts that exist and belong to a member user, in their
// original order. If the account is AB1, the entries " ab1 ", "AB1" and an empty one leave the
// single entry "AB1". An entry that is not in the model may cost a query.
void TDBAccountModel::LoadHotListAccounts(QStringList& list) {
    QStringList kept;
    QSet<QString> seen;  // a list of thousands is checked for repeats in one pass
    kept.reserve(list.size());
    seen.reserve(list.size());
    for (const QString& entry : std::as_const(list)) {
        // A file edited by hand may hold an id in another case or with spaces around it.
        const QString id = entry.trimmed();
        if (id.isEmpty())
            continue;
        const TAccount* account = GetAccountInfo(id);
        // The upper-case form is tried only if it differs from the entry, which avoids repeating
        // the same lookup.
        if (!account && id != id.toUpper())
            account = GetAccountInfo(id.toUpper());
        // Repeats are recognised by the account's own id and not by the text of the entry, so two
        // spellings of one account count as one. The stored id is also what goes into the list.
        if (account && IsMemberUser(account->UserID.trimmed()) && !seen.contains(account->AccountID)) {
            seen.insert(account->AccountID);
            kept << account->AccountID;
        }
    }
    list = kept;
}

// Returns an account from memory if it is current, and otherwise reads it from the database
// together with its currencies. Blank ids and texts with a % sign, the SQL wildcard, are no
// account ids and give null. This is also where accounts marked by a refresh are brought up to
// date when somebody asks for them.
TAccount* TDBAccountModel::GetAccountInfo(const QString& accountId) {
    if (accountId.isEmpty() || accountId.contains(u'%'))
        return nullptr;
    TAccount* known = Accounts.Get(accountId);
    if (known && !PendingRefresh.contains(accountId))
        return known;
    // Every member user's accounts are here once the last batch is applied: an unknown id
    // is then no account of this session.
    if (!known && AllUsersLoaded && BatchFinished)
        return nullptr;
    if (known)
        zubLogMsg(QStringLiteral("Load intraday refresh account detail info:") + accountId,
                  zubLogInfo);
    // The account id takes :p0, and boundList numbers the users from :p1 on because the value list
    // already has one entry. The condition on the users keeps accounts of anyone else out of the
    // model.
    const auto loadOne = [this](const QString& id) {
        QVariantList values{id};
        const QString users = boundList(UserIDs, values);
        return loadAccounts(QStringLiteral("c.Account = :p0 and c.user_no in ") + users, values);
    };
    // With both preferences set, the companion account is loaded as well: for the suffix "R",
    // asking for "123" first reads "123R" and then "123". An id that already ends in the suffix
    // has no companion. The companion only goes into the model; the result is the account that was
    // asked for.
    const QString suffix = TRecordServices::Instance().Preference(QStringLiteral("CNYAcctSuffix"));
    if (!TRecordServices::Instance().Preference(QStringLiteral("CNYAcctMapExchList")).isEmpty() &&
        !suffix.isEmpty() && !accountId.endsWith(suffix))
        loadOne(accountId + suffix);
    const QList<TAccount*> loaded = loadOne(accountId);
    // No row was found or the read failed. A known account is returned with its older values and
    // keeps its refresh mark, so the next request tries again; an unknown one gives null.
    if (loaded.isEmpty())
        return known;
    if (IsMultiCurrencyMode())
        loadCurrencyRows(QStringLiteral("b.Account = :p0"), {accountId});
    // Announced only if the account is new to the model; a refreshed one was announced when it was
    // first added.
    if (!known)
        FireChannelizedEvent(QStringLiteral(CID_NEWACCOUNTLOADED), loaded.first());
    return loaded.first();
}

// Calls back for each account of the user, after a direct load if the user has no list yet or
// forceReload is set. The rows are read before the first callback. Without a callback the method
// serves as a plain load.
void TDBAccountModel::EnumAccountByUser(const QString& user, bool notifyLast, bool /*batch*/,
                                        bool loadCurrencies, bool forceReload,
                                        const TAccountEnumCallback& callback) {
    if (forceReload || !UserAccounts.Contains(user)) {
        QVariantList values{user};
        loadAccounts(QStringLiteral("c.user_no = :p0"), values);
        if (loadCurrencies && IsMultiCurrencyMode()) {
            QVariantList again{user};
            loadCurrencyRows(QStringLiteral("c.user_no = :p0"), again);
        }
    }
    if (!callback)
        return;
    // The count is taken before the first callback. With notifyLast and three accounts the flag is
    // false, false, true; a user without accounts gets no callback at all.
    const TRefList<TAccount>* list = UserAccounts.Get(user);
    const int count = list ? list->Count() : 0;
    for (int i = 0; i < count; ++i)
        callback(list->At(i), notifyLast && i == count - 1);
}

// Goes through the member users in the order of UserIDs, the current one first. notifyLast is
// passed on only for the last user, so the callback sees a true flag at most once in the whole
// run.
void TDBAccountModel::EnumAccountByUserNMember(bool notifyLast, bool forceReload, bool batch,
                                               bool loadCurrencies,
                                               const TAccountEnumCallback& callback) {
    for (int u = 0; u < UserIDs.size(); ++u) {
        const bool lastUser = u == UserIDs.size() - 1;
        EnumAccountByUser(UserIDs.at(u), notifyLast && lastUser, batch, loadCurrencies, forceReload,
                          callback);
    }
}

// --- shortcuts and prefixes ---

void TDBAccountModel::QueryAccountShortCut(const QString& user) {
    // Fills two caches from one user's rows: ShortCuts gives the code of an account, and m_codes
    // gives the account for an owner and code. Entries already there are kept, so the user read
    // first wins. If an account has the code A1 of its user and B2 of "***", ShortCuts holds A1,
    // while both codes can be looked up in m_codes.
    rt::TDatabase* db = database();
    if (!db)
        return;
    int rows = 0;
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral("select * \nfrom acshortcut where \nuser_no = :UserId"));
        query.ParamByName(QStringLiteral("UserId")).setValue(user);
        for (query.Open(); !query.Eof(); query.Next(), ++rows) {
            const QString account = text(query, "ACCOUNT").trimmed();
            const QString owner = text(query, "User_no").trimmed();
            const QString code = text(query, "Short_Cut");
            if (!ShortCuts.Contains(account)) {
                auto entry = std::make_unique<TAccountShortCut>();
                entry->Account = account;
                entry->ShortCut = code;
                ShortCuts.Add(account, std::move(entry));
            }
            const QString key = codeKey(owner, code.trimmed());
            if (!m_codes.contains(key))
                m_codes.insert(key, TCode{account, account});
            // An account loaded before its shortcut row gets the cached code, which need not be
            // the one in this row if an earlier row supplied it.
            if (TAccount* loaded = Accounts.Get(account))
                loaded->ShortCut = ShortCuts.Get(account)->ShortCut;
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("QueryAccountShortCut failed: ") + errorText(error), zubLogError);
    }
    zubLogMsg(QStringLiteral("Account shortcuts of %1: %2").arg(user).arg(rows), zubLogInfo);
}

// The user's own code comes first, and the one of "***" is looked up only if the caller allows it.
// A code that was removed remains in m_codes with an empty current account, so it counts as not
// found and lets the global one through. No match gives an empty text.
QString TDBAccountModel::GetShortcutAccount(const QString& user, const QString& shortcut,
                                            bool allowGlobal) const {
    const QString own = m_codes.value(codeKey(user, shortcut)).current;
    if (!own.isEmpty() || !allowGlobal)
        return own;
    return m_codes.value(codeKey(QStringLiteral("***"), shortcut)).current;
}

// A blank user stands for the current one. Global codes are included, and accountId becomes empty
// if neither has the code.
void TDBAccountModel::GetAccountIdByShortcut(const QString& user, const QString& shortcut,
                                             QString& accountId) {
    accountId = GetShortcutAccount(user.isEmpty() ? CurrentUserID : user, shortcut, true);
}

// Stores or removes a shortcut through the stored procedure; the two removal methods pass a null
// string as the code. It returns false if there is no database or the call fails, and in the
// second case logs the error behind the given text.
bool TDBAccountModel::updateShortcutProc(const QString& user, const QString& account,
                                         const QVariant& code, const char* failure) {
    rt::TDatabase* db = database();
    if (!db)
        return false;
    try {
        rt::TStoredProc proc(db);
        proc.StoredProcName = QStringLiteral("sp_acshortcut_update");
        proc.CreateParam(rt::ftString, QStringLiteral("@userId"), rt::ptInput).setValue(user);
        proc.CreateParam(rt::ftString, QStringLiteral("@account"), rt::ptInput).setValue(account);
        proc.CreateParam(rt::ftString, QStringLiteral("@shortcut"), rt::ptInput).setValue(code);
        proc.ExecProc();
        return true;
    } catch (const std::exception& error) {
        zubLogMsg(QLatin1String(failure) + errorText(error), zubLogError);
        return false;
    }
}

// Gives the account a new code, first in the database and then in the caches, so a failed write
// leaves the caches as they were. A code held by another account of the same user is refused. One
// already held by this account needs no write, and only the caches are set again.
bool TDBAccountModel::UpdateAccountShortcut(const QString& user, const QString& accountId,
                                            const QString& shortcut) {
    if (accountId.isEmpty())
        return false;
    // Global codes are left out of this check, so a user may take a code for himself that "***"
    // uses for another account.
    const QString holder = GetShortcutAccount(user, shortcut, false);
    if (!holder.isEmpty() && holder != accountId)
        return false;  // the code is taken
    // A code the database did not take is not the account's: the caller hears of it.
    if (holder.isEmpty() && !updateShortcutProc(user, accountId, shortcut, "UpdateAccountShortcut failed: "))
        return false;
    // The old code is released before the new one is entered. If both are the same, the entry is
    // emptied here and filled again below; in the reverse order the account would lose its code.
    // When it changes from X to Y, X ends with no current account and Y with this one.
    if (TAccount* account = Accounts.Get(accountId)) {
        const QString oldKey = codeKey(user, account->ShortCut);
        if (m_codes.contains(oldKey))
            m_codes[oldKey].current.clear();
        account->ShortCut = shortcut;
    }
    TCode& code = m_codes[codeKey(user, shortcut)];
    code.current = accountId;
    // The creator is the first account that had the code and is not changed when another takes it
    // over. removalOwner goes by the creator.
    if (code.creator.isEmpty())
        code.creator = accountId;
    TAccountShortCut* entry = ShortCuts.Get(accountId);
    if (!entry) {
        auto fresh = std::make_unique<TAccountShortCut>();
        fresh->Account = accountId;
        entry = ShortCuts.Add(accountId, std::move(fresh));
    }
    entry->ShortCut = shortcut;
    return true;
}

void TDBAccountModel::RemoveAccountShortcut(const QString& user, const QString& accountId) {
    RemoveShortcutOfAccount(user, accountId);
}

// Decides under whose name a shortcut is removed. The user's own name is used if the account
// created the code there, or if it did not create the global code either. If only the global code
// is the account's, the owner becomes "***", and that takes an administrator; for others, or
// without a user profile, the result is false and the shortcut stays.
bool TDBAccountModel::removalOwner(const QString& user, const QString& accountId,
                                   const QString& shortcut, QString& owner) const {
    owner = user;
    const TCode own = m_codes.value(codeKey(user, shortcut));
    if (!own.creator.isEmpty() && own.creator == accountId)
        return true;
    const TCode global = m_codes.value(codeKey(QStringLiteral("***"), shortcut));
    if (global.creator != accountId)
        return true;
    // Everyone's code: only an administrator takes it away.
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (!profile || profile->AdminUser == 0) {
        zubLogMsg(QStringLiteral("RemoveAccountShortcut: the global shortcut %1 of %2 is "
                                 "kept, %3 is no administrator")
                      .arg(shortcut, accountId, user),
                  zubLogWarning);
        return false;
    }
    owner = QStringLiteral("***");
    return true;
}

// Accepts the account, the code or both. Without an account it is found through the code, global
// codes included; if that finds none, nothing happens.
void TDBAccountModel::RemoveShortcut(const QString& user, const QString& accountId,
                                     const QString& shortcut) {
    if (accountId.isEmpty() && shortcut.isEmpty())
        return;
    const QString account = accountId.isEmpty() ? GetShortcutAccount(user, shortcut, true) : accountId;
    if (account.isEmpty())
        return;
    // A loaded account carries its own code, and that is the one removed, whatever code was passed
    // in. The steps below serve accounts that are not in the model, where the passed code is all
    // there is to go by.
    if (Accounts.Get(account)) {
        RemoveShortcutOfAccount(user, account);
        return;
    }
    QString owner;
    if (!removalOwner(user, account, shortcut, owner))
        return;
    updateShortcutProc(owner, account, QVariant(QMetaType(QMetaType::QString)),
                       "RemoveAccountShortcut failed: ");
    const QString key = codeKey(owner, shortcut);
    if (m_codes.contains(key))
        m_codes[key].current.clear();
}

// Removes the code that the loaded account has at present. An account outside the model is
// ignored, as is a global code that the user may not remove.
void TDBAccountModel::RemoveShortcutOfAccount(const QString& user, const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    if (!account)
        return;
    QString owner;
    if (!removalOwner(user, accountId, account->ShortCut, owner))
        return;
    updateShortcutProc(owner, accountId, QVariant(QMetaType(QMetaType::QString)),
                       "RemoveAccountShortcut failed: ");
    // The key has to be formed before the account's ShortCut is cleared below, since it is built
    // from that text. The entry itself stays in m_codes with its creator.
    const QString key = codeKey(owner, account->ShortCut);
    if (m_codes.contains(key))
        m_codes[key].current.clear();
    account->ShortCut.clear();
    if (TAccountShortCut* entry = ShortCuts.Get(accountId))
        entry->ShortCut.clear();
}

// The prefix table is read from the database on each call, so changes to it take effect at once.
// If it cannot be read, the id comes back unchanged.
void TDBAccountModel::PrefixReplacement(const QString& accountId, QString& result) {
    TAccountPrefixTable rows;
    result = ReadPrefixTable(rows) ? ApplyAccountPrefixTable(rows, accountId) : accountId;
}

// The result tells an empty table, which is true with no rows, from one that could not be read.
// After an error the rows read so far are dropped, so that prefixes are not applied from half a
// table.
bool TDBAccountModel::ReadPrefixTable(TAccountPrefixTable& rows) {
    rows.clear();
    rt::TDatabase* db = database();
    if (!db)
        return false;
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral("select * from acprefix"));
        for (query.Open(); !query.Eof(); query.Next())
            rows.append({text(query, "code").trimmed(), text(query, "prefix").trimmed()});
        return true;
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("PrefixReplacement failed: ") + errorText(error), zubLogError);
        rows.clear();
        return false;
    }
}

// Reads the account's settings, each a comma-separated list: the content "A1,B2" becomes two
// entries under its SettingID. The first row of a SettingID stands and later ones are skipped. The
// mark is set before the read, so it also holds after an error, until markAllForRefresh clears it.
void TDBAccountModel::LoadAccountSetting(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    rt::TDatabase* db = database();
    if (!account)
        return;
    account->SettingsLoaded = true;
    account->InvestorIDs.clear();
    if (!db)
        return;
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral(
            "select SettingID,SettingContent from AccountSetting where Account = :acct"));
        query.ParamByName(QStringLiteral("acct")).setValue(accountId);
        for (query.Open(); !query.Eof(); query.Next()) {
            const QString id = text(query, "SettingID").trimmed();
            if (!id.isEmpty() && !account->InvestorIDs.count(id))
                account->InvestorIDs[id] = rt::splitCommaText(text(query, "SettingContent"));
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("can not load account setting\r\n") + errorText(error),
                  zubLogInfo);
    }
}

// Replaces the account's PSL record by a new one and fills it from the table. With no row for the
// account the record exists with its initial values; with several rows the last one counts.
void TDBAccountModel::LoadCustomerPSL(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    rt::TDatabase* db = database();
    if (!account)
        return;
    account->CustomerPSLLoaded = true;
    if (!db)
        return;  // nothing to read: the record stays as it was
    account->CustomerPSL = std::make_unique<TCustomerPSL>();
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral(
            "select MVM,SavingPlanBalance,ConsolPSL,ConsolTDB, HKID, ServicePlan, IntAccural, "
            "IntAccuralDate from zub_CustomAccountPSL where AccountID = :acct"));
        query.ParamByName(QStringLiteral("acct")).setValue(accountId);
        for (query.Open(); !query.Eof(); query.Next()) {
            TCustomerPSL& psl = *account->CustomerPSL;
            psl.ConsolPSL = number(query, "ConsolPSL");
            psl.ConsolTDB = number(query, "ConsolTDB");
            psl.HKID = text(query, "HKID");
            psl.ServicePlan = text(query, "ServicePlan");
            // The plan is copied to the account itself because LoadCustomerOpenMultiplyBalanceList
            // takes it from there.
            account->ServicePlan = psl.ServicePlan;
            psl.MVM = number(query, "MVM");
            psl.SavingPlanBalance = number(query, "SavingPlanBalance");
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("can not load default investorID\r\n") + errorText(error),
                  zubLogInfo);
    }
}

// Picks the investor ids of the two exchanges out of the account map. Exchange names are compared
// trimmed and in upper case, so " shse" matches; rows of other exchanges are ignored.
void TDBAccountModel::LoadCustomerInvesID(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    rt::TDatabase* db = database();
    if (!account)
        return;
    account->CustomerInvesIDLoaded = true;
    if (!db)
        return;  // nothing to read: the record stays as it was
    account->CustomerInvesID = std::make_unique<TCustomerInvesID>();
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral(
            "select exchange, destAccount from globalaccountmap where account = :acct"));
        query.ParamByName(QStringLiteral("acct")).setValue(accountId);
        for (query.Open(); !query.Eof(); query.Next()) {
            const QString exchange = text(query, "exchange").trimmed().toUpper();
            if (exchange == QLatin1String("SHSE"))
                account->CustomerInvesID->SHSEInvestorID = text(query, "destAccount");
            else if (exchange == QLatin1String("SZSE"))
                account->CustomerInvesID->SZSEInvestorID = text(query, "destAccount");
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("can not load SHSE and SZSE investorID for the account:") +
                      accountId + QStringLiteral("\r\n") + errorText(error),
                  zubLogInfo);
    }
}

// Checks a select from the configuration and turns its account placeholder into a parameter:
// "select a from t where id='%s';" becomes "select a from t where id=:acct". If the text is
// refused, statement is not touched. Semicolons at the end are dropped, while one further inside,
// or a comment sign, refuses the text even within a quoted literal.
bool TDBAccountModel::AcceptConfiguredSelect(const QString& configured, QString& statement) {
    QString sql = configured.trimmed();
    while (sql.endsWith(u';'))
        sql.chop(1);
    sql = sql.trimmed();
    // A blank must follow the word, so "selected" is refused. The length is tested before position
    // 6 is read, because the text may be just "select".
    if (!sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive) || sql.size() < 7 ||
        !sql.at(6).isSpace())
        return false;
    if (sql.contains(u';') || sql.contains(QLatin1String("--")) ||
        sql.contains(QLatin1String("/*")))
        return false;
    // Quoted literals are the configuration's own text; "%s" stands for the account id
    // wherever it is, quoted or not, and becomes a bound parameter.
    sql.replace(QLatin1String("'%s'"), QLatin1String(":acct"));
    // The quoted forms have to be replaced before the bare one. In the other order '%s' would
    // become ':acct', a literal text that no value could be bound to.
    sql.replace(QLatin1String("\"%s\""), QLatin1String(":acct"));
    sql.replace(QLatin1String("%s"), QLatin1String(":acct"));
    statement = sql;
    return true;
}

// Fills the account's limits from the configured query if there is one, and otherwise from Field03
// of the custom account table, which supplies the credit limit only. A new record is made first,
// so limits that no row supplies have their initial values and not those of an earlier load.
void TDBAccountModel::LoadCustomerLimit(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    rt::TDatabase* db = database();
    if (!account)
        return;
    account->CustomerLimitLoaded = true;
    if (!db)
        return;  // nothing to read: the record stays as it was
    account->CustomerLimit = std::make_unique<TCustomerLimit>();
    // The amounts are read as text and converted; a text that is no number, such as "abc", counts
    // as 0.
    const auto amount = [](const rt::TDataSet& row, const char* name) {
        return rt::StrToFloatDef(text(row, name).trimmed(), 0);
    };
    const QString configured = TKx2ApplicationProfile::GetInstance().getValue(
        QStringLiteral("CLIENT QUERY"), QStringLiteral("zub_CustomAccountInfo"));
    if (!configured.trimmed().isEmpty()) {
        QString sql;
        // A refused query ends the load with the new, unfilled record. The table is not tried
        // instead, so the error in the log is the sign that the configuration needs attention.
        if (!AcceptConfiguredSelect(configured, sql)) {
            zubLogMsg(QStringLiteral("can not load MarginLimit and CreditLimit for the account:") +
                          accountId +
                          QStringLiteral("\r\nthe configured query is not one SELECT statement"),
                      zubLogError);
            return;
        }
        try {
            rt::TQuery query(db);
            query.setSQL(sql);
            // Every parameter of the statement gets the account id, since the placeholder may
            // occur more than once in the configured text.
            for (int i = 0; i < query.ParamCount(); ++i)
                query.Params(i).setValue(accountId);
            for (query.Open(); !query.Eof(); query.Next()) {
                if (present(query, "MarginLimit"))
                    account->CustomerLimit->MarginLimit = amount(query, "MarginLimit");
                if (present(query, "CreditLimit"))
                    account->CustomerLimit->CreditLimit = amount(query, "CreditLimit");
            }
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("can not load MarginLimit and CreditLimit for the account:") +
                          accountId + QStringLiteral("\r\n") + errorText(error),
                      zubLogInfo);
        }
        return;
    }
    try {
        rt::TQuery query(db);
        query.setSQL(
            QStringLiteral("select Field03 from zub_CustomAccountInfo where AccountID = :acct"));
        query.ParamByName(QStringLiteral("acct")).setValue(accountId);
        for (query.Open(); !query.Eof(); query.Next())
            if (present(query, "Field03"))
                account->CustomerLimit->CreditLimit = amount(query, "Field03");
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("can not load Field03(TradeCreditLimit) for the account:") +
                      accountId + QStringLiteral("\r\n") + errorText(error),
                  zubLogInfo);
    }
}

// Reads the configured extra columns for all accounts in one query and files them by account id.
// ClientIDFields holds one column name per line. With no names left or no database it returns at
// once; in the second case the names are kept, so a later call can still do the load.
void TDBAccountModel::LoadCustomAccountInfo() {
    rt::TDatabase* db = database();
    if (ClientIDFields.trimmed().isEmpty() || !db)
        return;
    const QString table = QStringLiteral("zub_CustomAccountInfo");
    QStringList columns;
    try {
        // The connection is opened ahead of the column checks, which ask the database about the
        // table. If it fails, the field list is cleared, so this load is not tried again.
        if (!db->Connected())
            db->Open();
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("can not load zub_CustomAccountInfo for the fields:") +
                      ClientIDFields + QStringLiteral("\r\n") + errorText(error),
                  zubLogInfo);
        ClientIDFields.clear();
        return;
    }
    // The names come from the configuration: each must be a column of the table, and is
    // written as a quoted identifier.
    for (const QString& raw : ClientIDFields.split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed();
        if (db->ColumnExists(table, name))
            columns << u'"' + name + u'"';
        else
            zubLogMsg(QStringLiteral("FieldClientID: \"%1\" is no column of %2, dropped")
                          .arg(name, table),
                      zubLogWarning);
    }
    if (!columns.isEmpty()) {
        try {
            rt::TQuery query(db);
            query.setSQL(QStringLiteral("select AccountID, ") + columns.join(u',') +
                         QStringLiteral(" from zub_CustomAccountInfo"));
            int rows = 0;
            for (query.Open(); !query.Eof(); query.Next(), ++rows) {
                const QString id = text(query, "AccountID").trimmed();
                TCustomAccountInfo* info = CustomAccountInfos.Get(id);
                if (!info)
                    info = CustomAccountInfos.Add(id, std::make_unique<TCustomAccountInfo>());
                // The select holds AccountID and the accepted columns. AccountID is already the
                // key of the entry and is left out of its values, compared without regard to case
                // because databases differ in how they report names.
                for (int f = 0; f < query.FieldCount(); ++f) {
                    const rt::TField field = query.Fields(f);
                    if (field.FieldName().compare(QLatin1String("AccountID"),
                                                  Qt::CaseInsensitive) != 0)
                        info->SetValue(field.FieldName(), field.AsString());
                }
            }
            zubLogMsg(QStringLiteral("Custom account info loaded: %1 rows").arg(rows), zubLogInfo);
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("can not load zub_CustomAccountInfo for the fields:") +
                          ClientIDFields + QStringLiteral("\r\n") + errorText(error),
                      zubLogInfo);
        }
    }
    ClientIDFields.clear();  // the load runs once
}

// Combines two risk records of the account into bits: 1 for SUSPEND and 2 for SELL, so 3 means
// that both are set. The result is 0 if the status is not to be loaded or there is no risk model.
int TDBAccountModel::LoadRiskManAcctStatus(const QString& accountId) {
    if (!LoadAcctStatus)
        return 0;
    TRiskManModel* risk = TRiskManModel::GetInstance();
    if (!risk)
        return 0;
    int bits = 0;
    if (risk->GetRiskmanRecord(QStringLiteral("ORD"), QStringLiteral("10"), accountId,
                               QStringLiteral("SUSPEND"))
            ->Status == rmRecStatusTrue)
        bits |= 1;
    if (risk->GetRiskmanRecord(QStringLiteral("ORD"), QStringLiteral("10"), accountId,
                               QStringLiteral("SELL"))
            ->Status == rmRecStatusTrue)
        bits |= 2;
    return bits;
}

// Switches between the built-in account select and the configured one. Both members are reset
// first, so a refused text leaves accountSelect on the built-in statement.
void TDBAccountModel::SetCustomAccountQuery(bool on) {
    CustomAccountQuery = false;
    m_customSelect.clear();
    if (!on)
        return;
    const QString configured = TKx2ApplicationProfile::GetInstance().getValue(
        QStringLiteral("CLIENT QUERY"), QStringLiteral("CustomAccountQuery"));
    // Each load adds its own where part with bound ids: the configured text is the select
    // list and from part only, one SELECT without a parameter of its own.
    QString statement;
    // A colon is refused because the loads bind their own :pN markers; a "%s" has become :acct by
    // now and is refused with it. The word "where" is looked for as a whole word in any case, so a
    // subquery with a where part is refused too, while a column called "whereabouts" passes.
    if (!AcceptConfiguredSelect(configured, statement) || statement.contains(u':') ||
        QRegularExpression(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption)
            .match(statement)
            .hasMatch()) {
        zubLogMsg(QStringLiteral("CustomAccountQuery refused: only one SELECT without where "
                                 "part, parameters, comments or further statements is taken"),
                  zubLogError);
        return;
    }
    CustomAccountQuery = true;
    m_customSelect = statement;
    zubLogMsg(QStringLiteral("Account query: the configured CustomAccountQuery"), zubLogInfo);
}

// --- balances by currency and the cash and limit re-read ---

void TDBAccountModel::LoadMultiplyBalanceList(const QString& accountId) {
    // Reads the opening balances by currency with their rates for the summary, only if
    // ShowMultiCurrInAS is on. The rate table is joined from the left, so a currency without a
    // rate still gets its entry. If a currency comes twice, the later row replaces the earlier
    // one.
    TAccount* account = Accounts.Get(accountId);
    if (!ShowMultiCurrInAS || !account)
        return;
    account->MultiplyBalanceLoaded = true;
    account->MultiplyBalanceList.clear();
    rt::TDatabase* db = database();
    if (!db)
        return;
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral(
            "Select b.account,b.Currency,b.BODBalance, r.BODRate from zub_CurrencyBalance b LEFT"
            " JOIN  Customer_file c on c.account=b.account LEFT JOIN zub_ExchangeRate r on"
            " r.Currency=b.Currency where b.account = :acctid"));
        query.ParamByName(QStringLiteral("acctid")).setValue(accountId);
        for (query.Open(); !query.Eof(); query.Next()) {
            auto balance = std::make_unique<TMultiplyBalance>();
            balance->Currency = text(query, "Currency").trimmed();
            balance->BodBalance = number(query, "BODBalance");
            balance->BodRate = number(query, "BODRate");
            const QString currency = balance->Currency;
            account->MultiplyBalanceList[currency] = std::move(balance);
        }
    } catch (const std::exception&) {
        // The summary shows the rows read so far.
    }
}

// Reads the accrued interest by currency once between two refreshes; bit 0x10 in LoadFlags records
// that. Unlike the marks of the other detail loads it is not set while there is no database, so a
// later call tries again. The event is fired only if there is interest to show.
void TDBAccountModel::LoadAccrueInterest(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    rt::TDatabase* db = database();
    if (!account || !db || (account->LoadFlags & 0x10))
        return;
    account->LoadFlags |= 0x10;
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral(
            "select Currency,Limit07 from zub_CustomAccountBalance where accountID = :AcctID"));
        query.ParamByName(QStringLiteral("AcctID")).setValue(accountId);
        for (query.Open(); !query.Eof(); query.Next())
            account->AccrueInterest.insert(text(query, "Currency").trimmed(),
                                           number(query, "Limit07"));
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading AccrueInterest: ") + errorText(error),
                  zubLogError);
    }
    if (!account->AccrueInterest.isEmpty())
        FireEvent(account);
}

void TDBAccountModel::LoadCustomerOpenMultiplyBalanceList(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    if (!account)
        return;
    // Marked before the read: a failed load is not retried until the next refresh.
    account->CustomerOpenMultiplyBalanceLoaded = true;
    account->CustomerOpenMultiplyBalanceList.clear();
    rt::TDatabase* db = database();
    if (!db)
        return;
    // The service plan belongs to the PSL record, so that is loaded first if its mark is off. An
    // account without such a record, for example because its load found no database, takes plan
    // "A".
    if (!account->CustomerPSLLoaded)
        LoadCustomerPSL(accountId);
    const QString plan = account->CustomerPSL ? account->ServicePlan : QStringLiteral("A");
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral(
            "select Currency, limit06, limit07 from zub_CustomAccountBalance where AccountID ="
            " :acct"));
        query.ParamByName(QStringLiteral("acct")).setValue(accountId);
        for (query.Open(); !query.Eof(); query.Next()) {
            auto balance = std::make_unique<TCustomerMultiplyOpenAccountBal>();
            balance->Currency = text(query, "Currency").trimmed();
            balance->Limit06 = number(query, "limit06");
            balance->Limit07 = number(query, "limit07");
            // Margin type and plan are copied into each entry as they are now. A later change on
            // the account shows here only after this list is loaded again.
            balance->MarginType = account->MarginType;
            balance->Plan = plan;
            const QString currency = balance->Currency;
            account->CustomerOpenMultiplyBalanceList[currency] = std::move(balance);
        }
    } catch (const std::exception& error) {
        zubLogMsg(
            QStringLiteral("can not load default Customer Open Balance\r\n") + errorText(error),
            zubLogInfo);
    }
}

void TDBAccountModel::LoadCustomerMultiBalanceList(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    if (!account)
        return;
    // Marked before the read: a failed load is not retried until the next refresh.
    account->CustomerMultiBalanceLoaded = true;
    account->CustomerMultiBalanceList.clear();
    rt::TDatabase* db = database();
    if (!db)
        return;
    // Rows without a currency count as base currency. If that is HKD, a blank row and an HKD row
    // stand for the same entry, and the one that comes first is kept.
    const QString fallback = TCurrencyProcessor::BaseCurrency();
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral(
            "select Currency, limit01, limit09 from zub_CustomAccountBalance where AccountID ="
            " :acct"));
        query.ParamByName(QStringLiteral("acct")).setValue(accountId);
        for (query.Open(); !query.Eof(); query.Next()) {
            QString currency = text(query, "Currency").trimmed();
            if (currency.isEmpty())
                currency = fallback;
            if (account->CustomerMultiBalanceList.count(currency))
                continue;  // the first row of a currency stands
            auto balance = std::make_unique<TCustomerMultiAcctBal>();
            balance->Currency = currency;
            balance->Limit01 = number(query, "limit01");
            balance->Limit09 = number(query, "limit09");
            account->CustomerMultiBalanceList[currency] = std::move(balance);
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("can not load default Customer Balance\r\n") + errorText(error),
                  zubLogInfo);
    }
}

// Reads the cash balance and, for kinds 2 and 4, the trade limit directly from the customer table;
// kinds other than 1, 2 and 4 are ignored. The figures replace those in memory even if subscribed
// items delivered them, where applyRow would hold back. CBTLSource keeps the kind of the last
// accepted request.
void TDBAccountModel::LoadAccountInfo4CBTL(const QString& accountId, int kind) {
    TAccount* account = Accounts.Get(accountId);
    rt::TDatabase* db = database();
    if ((kind != 1 && kind != 2 && kind != 4) || !account || !db)
        return;
    CBTLSource = kind;
    try {
        rt::TQuery query(db);
        // "limit" is a keyword of the embedded database: quoted, it is the column on both.
        query.setSQL(
            QStringLiteral("SELECT Cash_Bal, \"limit\" FROM customer_file WHERE Account = :acct"));
        query.ParamByName(QStringLiteral("acct")).setValue(accountId);
        for (query.Open(); !query.Eof(); query.Next()) {
            account->SetCashBalance(number(query, "Cash_Bal"));
            if (kind == 2 || kind == 4)
                account->TradeLimit = number(query, "Limit");
        }
        zubLogMsg(QStringLiteral("Query Acct[%1] : CB[%2]; TL[%3]")
                      .arg(accountId)
                      .arg(account->CashBalance, 0, 'f', 6)
                      .arg(account->TradeLimit, 0, 'f', 6),
                  zubLogInfo);
        // Fired once the read has ended, even if it brought no row; an error skips it.
        FireEvent(account);
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("can not load LoadAccountInfo4CBTL for the fields:") + accountId +
                      QStringLiteral("\r\n") + errorText(error),
                  zubLogInfo);
    }
}
