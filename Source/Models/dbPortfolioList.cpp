/*
 * Fills portfolios with start-of-day (BOD) positions, unavailable stock and loan contracts from
 * database rows. The BOD loaders differ mainly in their where clause and their Walk options; walk
 * then maps each row to a portfolio, adds up twin accounts and brings the positions up to date.
 * AllUsersLoaded and LoadedUsers record what was loaded, and Refresh uses them to decide which
 * statements to repeat. Portfolios of other users are flagged with BODReloadPending there and read
 * again when selected or next subscribed. Database errors in the row loops are logged and not
 * passed on.
 */
#include "dbPortfolioList.h"

#include "AccountModel.h"
#include "ClientPortfolioClass.h"
#include "DatabaseAccess.h"
#include "GlobalSelection.h"
#include "Kx2OrderUtils.h"
#include "RecordServices.h"
#include "dbAccountModel.h"
#include "dbRowReader.h"
#include "rtDatabase.h"
#include "rtSysUtils.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubTrade.h"
#include "exchOrder.h"

#include <QSet>

namespace {

constexpr int kAccountTag = 10;

using dbrow::bind;
using dbrow::errorText;
using dbrow::number;
using dbrow::optionalNumber;
using dbrow::text;

// One BOD row as the database gave it, for one of the (up to two) twin accounts of a
// portfolio.
struct TBODRowValues {
    double qty = 0, shortQty = 0;
    std::optional<double> avgPrice, sPrice, coveredQty, customPrice;
};

}  // namespace

TDBPortfolioList::TDBPortfolioList(const QString& alias) : m_alias(alias) {
    // The switch rules two places that must agree: bodSelect adds the price01 column only when it
    // is on, and walk reads that column only then.
    LoadCustomAccountData = IsSwitchOn(
        TRecordServices::Instance().ClientApp(QStringLiteral("LoadCustomAccountData")).trimmed());
}

TDBPortfolioList::~TDBPortfolioList() = default;

std::unique_ptr<TPortfolioClass> TDBPortfolioList::createPortfolio() {
    return std::make_unique<TClientPortfolioClass>();
}

rt::TDatabase* TDBPortfolioList::database() const {
    return TZubDM::GetInstance().GetDatabase(m_alias);
}

QString TDBPortfolioList::bodSelect() const {
    if (LoadCustomAccountData)
        return QStringLiteral(
            "select b.*,cp.price01 from bod_position_file b left join customer_file c on "
            "c.account=b.account left join zub_CustomAccountPosition cp on "
            "cp.AccountID=c.Account and cp.Symbol=b.Symbol");
    return QStringLiteral(
        "select b.* from bod_position_file b left join customer_file c on b.account = c.account");
}

// Each marker is numbered by the index its value gets in values: two users on an empty list give
// in (:u0,:u1), with the users at 0 and 1. The clause and the list therefore have to be passed on
// together.
QString TDBPortfolioList::usersWhere(QVariantList& values) const {
    QStringList users;
    if (auto* model = dynamic_cast<TDBAccountModel*>(TAccountModel::GetInstance()))
        users = model->MemberUserIds();
    QStringList marks;
    for (const QString& user : users) {
        marks << QStringLiteral(":u%1").arg(values.size());
        values << user;
    }
    // SQL does not accept an empty in (), so without users one marker is still written, bound to a
    // null string.
    if (marks.isEmpty()) {
        marks << QStringLiteral(":u%1").arg(values.size());
        values << QString();
    }
    return QStringLiteral(" where c.user_no in (") + marks.join(u',') + u')';
}

QString TDBPortfolioList::accountId(const QString& raw, bool upperCase) const {
    QString id = raw.trimmed();
    if (upperCase)
        id = id.toUpper();
    QString main;
    GetCNYMainAccountID(id, main);
    return main;
}

// Portfolios owns the new object and the caller gets a plain pointer to it. Without the callback
// OnChange stays unset, and the caller has to attach it once loading is done.
TPortfolioClass* TDBPortfolioList::makePortfolio(const QString& account, bool withCallback) {
    std::unique_ptr<TPortfolioClass> made = createPortfolio();
    if (withCallback)
        made->OnChange = [this](TPortfolioClass* portfolio, TPositionDataClass*) {
            OnPortfolioChanged(portfolio);
        };
    made->SetAccount(account);
    return Portfolios.Add(account, std::move(made));
}

// Returns how many rows were applied, not counting those that a filter or option skips. A failure
// midway is logged, and both the positions already written and their count stand. Zero can also
// mean that there is no database.
int TDBPortfolioList::walk(const QString& sql, const QVariantList& values, const Walk& how) {
    rt::TDatabase* db = database();
    if (!db)
        return 0;
    // The twin accounts' latest rows of each portfolio and symbol in this walk: the BOD row
    // is their sum, so a CNY twin adds to the plain account instead of replacing it.
    QHash<QString, QHash<QString, TBODRowValues>> twins;
    QHash<QString, double> oldBOD;  // BOD quantity of a row before this walk
    QSet<QString> madeHere;         // rows this walk created
    QSet<TPortfolioClass*> newPortfolios;
    int applied = 0;
    rt::TQuery query(db);
    try {
        query.setSQL(sql);
        bind(query, values);
        query.Open();
        const dbrow::TColumnScope columns(query);
        for (; !query.Eof(); query.Next()) {
            const QString raw = text(query, "Account").trimmed();
            const QString account = accountId(raw, how.upperCase);
            if (how.only && !how.only->contains(account))
                continue;
            TPortfolioClass* portfolio = Portfolios.Get(account);
            if (!portfolio) {
                if (how.missing == Missing::Skip)
                    continue;
                portfolio = makePortfolio(account, true);
                newPortfolios.insert(portfolio);
            }
            // Settled by the first row of the account, even one whose symbol is excluded below, so
            // ReloadAccountBOD will not query again for it.
            portfolio->BODReloadPending = false;
            QString symbol = text(query, "Symbol");
            if (ExcludedSymbols.contains(symbol.trimmed()))
                continue;
            if (how.trimSymbol)
                symbol = symbol.trimmed();
            // The separator keeps pairs apart: account A1 with symbol 2 and account A with symbol
            // 12 would otherwise both give A12.
            const QString key = account + QChar(1) + symbol;
            TPositionDataClass* row = portfolio->BODPositions.Get(symbol);
            // A row created earlier in this walk does not count as existing. Under Existing::Keep
            // the second twin would otherwise be skipped and its quantity lost from the sum.
            const bool existed = row && !madeHere.contains(key);
            if (existed && how.existing == Existing::Keep)
                continue;
            if (!row) {
                auto fresh = std::make_unique<TPositionDataClass>();
                fresh->SetSymbol(symbol);
                fresh->Key = symbol;
                row = portfolio->BODPositions.Add(symbol, std::move(fresh));
                madeHere.insert(key);
            }
            // Noted only on the first visit, before BODQty is overwritten below; a row new to this
            // walk starts from zero.
            if (!oldBOD.contains(key))
                oldBOD.insert(key, existed ? row->BODQty : 0);

            TBODRowValues v;
            v.qty = number(query, "long_quantity");
            v.shortQty = number(query, "short_quantity");
            v.avgPrice = optionalNumber(query, "Ave_price");
            v.sPrice = optionalNumber(query, "s_price");
            v.coveredQty = optionalNumber(query, "covered_quantity");
            if (LoadCustomAccountData)
                v.customPrice = optionalNumber(query, "price01");
            // Keyed by the raw account, so a row that a join returns twice replaces itself instead
            // of being added again, while account and twin stay separate parts.
            QHash<QString, TBODRowValues>& parts = twins[key];
            parts.insert(raw.toUpper(), v);

            // Sum of the twins; prices weighted by their long quantities (a plain mean when
            // both are flat).
            double qty = 0, shortQty = 0, weighted = 0, weight = 0, plain = 0;
            int priced = 0;
            std::optional<double> sPrice, covered, custom;
            // Everything is summed afresh from the parts seen so far, which is why the totals are
            // assigned to the row and not added. Long 100 at 10 and 300 at 12 give 4600 / 400 =
            // 11.5; two flat parts at 10 and 12 give 22 / 2 = 11.
            for (const TBODRowValues& part : std::as_const(parts)) {
                qty += part.qty;
                shortQty += part.shortQty;
                if (part.avgPrice) {
                    weighted += *part.avgPrice * part.qty;
                    weight += part.qty;
                    plain += *part.avgPrice;
                    ++priced;
                }
                if (part.sPrice)
                    sPrice = part.sPrice;
                // Stays empty until some part has a value, so a wholly missing quantity does not
                // overwrite CoveredQty with zero.
                if (part.coveredQty)
                    covered = covered.value_or(0) + *part.coveredQty;
                if (part.customPrice)
                    custom = part.customPrice;
            }
            row->Qty = qty;
            row->ShortQty = shortQty;
            if (priced > 0)
                row->AvgPrice = weight != 0 ? weighted / weight : plain / priced;
            if (sPrice)
                row->SPrice = *sPrice;
            if (covered)
                row->CoveredQty = *covered;
            if (custom)
                row->CustomPrice = *custom;
            row->BODQty = row->OpeningQty = row->OwnEntryQty = row->Qty;

            const bool oldPortfolio = !newPortfolios.contains(portfolio);
            // Only a refresh of a row that was there before corrects the combined position in
            // place; new rows and ordinary loads go through RecalcPosition.
            if (how.apply && existed && oldPortfolio) {
                if (TPositionDataClass* combined = portfolio->Positions.Get(symbol)) {
                    // Swaps the old BOD share for the new one and keeps the rest of Qty. With Qty
                    // 150 and BOD 100, a plain row of 80 gives 130; the twin's 20 then raises
                    // BODQty to 100 and gives 130 - 80 + 100 = 150. That second step needs oldBOD
                    // moved on to 80.
                    combined->Qty = combined->Qty - oldBOD.value(key) + row->BODQty;
                    combined->BODQty = row->BODQty;
                    oldBOD.insert(key, row->BODQty);
                }
            } else {
                portfolio->RecalcPosition(symbol);
            }
            portfolio->BODPositionChanged(symbol);
            if (how.apply) {
                portfolio->SetDirty(true);
                FirePortfolioChange(portfolio);
            }
            ++applied;
        }
    } catch (const std::exception& error) {
        zubLogMsg(how.errorText + errorText(error), zubLogError);
    }
    query.Close();
    return applied;
}

void TDBPortfolioList::LoadUsersBOD() {
    QVariantList values;
    const QString where = usersWhere(values);
    const int rows = walk(bodSelect() + where, values, Walk{});
    zubLogMsg(QStringLiteral("BOD positions loaded: %1 rows, %2 portfolios")
                  .arg(rows)
                  .arg(Portfolios.Count()),
              zubLogInfo);
}

// Reads again on every call, unlike the two loads below that return once AllUsersLoaded is set.
// Setting it here turns them off and makes Refresh repeat the query for all users.
void TDBPortfolioList::LoadAllBODPositions(int) {
    AllUsersLoaded = true;
    LoadUsersBOD();
}

void TDBPortfolioList::LoadForAllAccounts(void*) {
    if (AllUsersLoaded)
        return;
    AllUsersLoaded = true;
    QVariantList values;
    QString sql = bodSelect();
    // The join is spliced in by exact text, so this fragment must stay identical in both
    // statements of bodSelect; a change in spacing there would make the replace do nothing.
    sql.replace(QStringLiteral(" from bod_position_file b "),
                QStringLiteral(" from bod_position_file b left join zubtrade_file o on "
                               "o.account = b.account "));
    const QString where = usersWhere(values);
    // The join repeats a BOD row for each matching row of zubtrade_file. With three matches the
    // row is applied three times; its quantity is not tripled because walk keeps one part per raw
    // account, but the count includes the repeats.
    const int rows = walk(sql + where, values, Walk{});
    zubLogMsg(QStringLiteral("BOD positions of traded accounts loaded: %1 rows").arg(rows),
              zubLogInfo);
}

void TDBPortfolioList::LoadUsersBODPositions() {
    if (AllUsersLoaded)
        return;
    AllUsersLoaded = true;
    // Only portfolios this run creates take rows, so the walk first finds the accounts.
    QSet<QString> created;
    if (rt::TDatabase* db = database()) {
        QVariantList values;
        const QString where = usersWhere(values);
        try {
            rt::TQuery query(db);
            query.setSQL(QStringLiteral("select distinct b.Account from bod_position_file b left "
                                        "join customer_file c on b.account = c.account") +
                         where);
            bind(query, values);
            for (query.Open(); !query.Eof(); query.Next()) {
                // Mapped with the same upper-casing that walk uses by default, or the ids in
                // created would not match its filter.
                const QString account = accountId(text(query, "Account"), true);
                if (!Portfolios.Contains(account)) {
                    makePortfolio(account, true);
                    created.insert(account);
                }
            }
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("Query bod_position_file failed: ") + errorText(error),
                      zubLogError);
        }
        Walk how;
        // An empty set still filters: with nothing created, every row is skipped. The set is only
        // pointed to and must outlive the walk.
        how.only = &created;
        walk(bodSelect() + where, values, how);
    }
    for (const QString& account : std::as_const(created))
        ReplayOtherAccount(account);
}

void TDBPortfolioList::LoadUserBODPositions(const QString& user) {
    if (!LoadedUsers.contains(user)) {
        auto* model = dynamic_cast<TDBAccountModel*>(TAccountModel::GetInstance());
        // Recorded before the read, so Refresh queries this user again even if the read below
        // fails.
        LoadedUsers.insert(user, model && model->IsMemberUser(user));
    }
    Walk how;
    how.errorText = QStringLiteral("Query  customer_file failed: ");
    const int rows = walk(
        bodSelect() + QStringLiteral(" where c.user_no = :userid order by b.account"), {user}, how);
    zubLogMsg(QStringLiteral("BOD positions of user %1 loaded: %2 rows").arg(user).arg(rows),
              zubLogInfo);
}

// Fills a portfolio that must already exist, as Missing::Skip creates none, and leaves the rows it
// held before as they are.
void TDBPortfolioList::LoadAccountBOD(const QString& account) {
    if (account.isEmpty())
        return;
    Walk how;
    how.existing = Existing::Keep;
    how.missing = Missing::Skip;
    how.upperCase = false;
    how.trimSymbol = false;
    if (!TRecordServices::Instance().Preference(QStringLiteral("CNYAcctMapExchList")).isEmpty()) {
        // The twin's rows have to be fetched by their own suffixed name; accountId then leads them
        // to the plain account's portfolio, where walk adds them up.
        const QString twin =
            account + TRecordServices::Instance().Preference(QStringLiteral("CNYAcctSuffix"));
        walk(bodSelect() + QStringLiteral(" where b.account in (:a0, :a1)"), {account, twin}, how);
    } else {
        walk(bodSelect() + QStringLiteral(" where b.account = :a0"), {account}, how);
    }
}

// One statement covers all the model's users instead of one per account. The list is only tested
// for being empty; which portfolios take rows follows from Missing::Skip, and Existing::Keep
// shields positions held before.
void TDBPortfolioList::LoadNewPortfoliosBOD(const QStringList& accounts) {
    if (accounts.isEmpty())
        return;
    Walk how;
    how.existing = Existing::Keep;
    how.missing = Missing::Skip;
    how.upperCase = false;
    how.trimSymbol = false;
    QVariantList values;
    const QString where = usersWhere(values);
    walk(bodSelect() + where, values, how);
}

TPortfolioClass* TDBPortfolioList::AddPortfolio(const QString& account) {
    if (account.isEmpty())
        return nullptr;
    const QString id = account.toUpper();
    if (TPortfolioClass* held = Portfolios.Get(id))
        return held;
    // The portfolio joins the list first because LoadAccountBOD fills only portfolios it finds
    // there. OnChange is attached after the load, so the rows do not pass through
    // OnPortfolioChanged; one FirePortfolioChange reports the finished portfolio.
    TPortfolioClass* portfolio = makePortfolio(id, false);
    LoadAccountBOD(id);
    portfolio->OnChange = [this](TPortfolioClass* p, TPositionDataClass*) {
        OnPortfolioChanged(p);
    };
    FirePortfolioChange(portfolio);
    return portfolio;
}

void TDBPortfolioList::AddPortfolios(const QStringList& accounts) {
    QList<TPortfolioClass*> made;
    for (const QString& account : accounts) {
        const QString id = account.toUpper();
        // An account named twice is made once, since makePortfolio has already added it to
        // Portfolios.
        if (!id.isEmpty() && !Portfolios.Contains(id))
            made << makePortfolio(id, false);
    }
    if (!accounts.isEmpty())
        LoadNewPortfoliosBOD(accounts);
    for (TPortfolioClass* portfolio : made) {
        portfolio->OnChange = [this](TPortfolioClass* p, TPositionDataClass*) {
            OnPortfolioChanged(p);
        };
        FirePortfolioChange(portfolio);
    }
}

void TDBPortfolioList::SubscribeAccountPrices(const QString& account, bool release) {
    TPortfolioList::SubscribeAccountPrices(account, release);
    // Subscribing is the moment a reload put off by Refresh is caught up; a release does not
    // trigger it.
    if (!release)
        ReloadAccountBOD(account);
}

void TDBPortfolioList::ReloadAccountBOD(const QString& account) {
    TPortfolioClass* portfolio = Portfolios.Get(account);
    if (!portfolio || !portfolio->BODReloadPending)
        return;
    // Cleared here as well as in walk: an account without BOD rows does not reach the line there
    // and would be queried again on every subscription.
    portfolio->BODReloadPending = false;
    Walk how;
    how.apply = true;
    how.errorText = QStringLiteral("Error found in refreshing BOD data in DBPositionModelClass: ");
    QVariantList values{account};
    QString where = QStringLiteral(" where b.account = :a0");
    if (!TRecordServices::Instance().Preference(QStringLiteral("CNYAcctMapExchList")).isEmpty()) {
        values << account + TRecordServices::Instance().Preference(QStringLiteral("CNYAcctSuffix"));
        where = QStringLiteral(" where b.account in (:a0, :a1)");
    }
    walk(bodSelect() + where, values, how);
}

void TDBPortfolioList::Refresh() {
    zubLogMsg(QStringLiteral("Start refreshing DBPositionModel..."), zubLogInfo);
    ResetData();
    Walk how;
    how.apply = true;
    how.errorText = QStringLiteral("Error found in refreshing BOD data in DBPositionModelClass: ");
    int rows = 0;
    if (AllUsersLoaded) {
        QVariantList values;
        const QString where = usersWhere(values);
        rows = walk(bodSelect() + where, values, how);
    } else {
        for (auto it = LoadedUsers.cbegin(); it != LoadedUsers.cend(); ++it)
            rows +=
                walk(bodSelect() + QStringLiteral(" where c.user_no = :userid"), {it.key()}, how);
        TAccountModel* accounts = TAccountModel::GetInstance();
        for (int i = 0; accounts && i < Portfolios.Count(); ++i) {
            TPortfolioClass* portfolio = Portfolios.At(i);
            TAccount* account = accounts->GetAccountInfo(portfolio->AccountID);
            if (!account || LoadedUsers.contains(account->UserID))
                continue;
            // Set before the call below, which returns at once without it. Accounts that are
            // neither current nor selected keep the flag until SubscribeAccountPrices asks for
            // them, which spares a query for each of them now.
            portfolio->BODReloadPending = true;
            if (portfolio->AccountID == CurrentAccount ||
                TGlobalSelection::GetInstance().IsInDataList(kAccountTag, portfolio->AccountID))
                ReloadAccountBOD(portfolio->AccountID);
        }
    }
    zubLogMsg(QStringLiteral("Refreshing DBPositionModel done: %1 BOD rows").arg(rows), zubLogInfo);
}

void TDBPortfolioList::LoadUnavailableStock(const QString& account) {
    TPortfolioClass* portfolio = account.isEmpty() ? nullptr : Portfolios.Get(account);
    rt::TDatabase* db = database();
    if (!portfolio || !portfolio->UnavailableStocks || !db)
        return;
    rt::TQuery query(db);
    try {
        query.setSQL(QStringLiteral("select * from unavailablestock where Account=:account"));
        query.ParamByName(QStringLiteral("account")).setValue(account);
        for (query.Open(); !query.Eof(); query.Next()) {
            const QString symbol = text(query, "Stock_code");
            // The first row of a symbol wins, and so does one from an earlier call: a repeated
            // load adds new symbols but does not alter held quantities.
            if (portfolio->UnavailableStocks->Contains(symbol))
                continue;
            auto row = std::make_unique<TPositionDataClass>();
            row->SetSymbol(symbol);
            row->Key = symbol;
            row->Qty = number(query, "Stock_Qty");
            portfolio->UnavailableStocks->Add(symbol, std::move(row));
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("QueryUnavailableStock failed: ") + errorText(error), zubLogError);
    }
    query.Close();
}

void TDBPortfolioList::LoadLoanContracts(const QString& account) {
    TPortfolioClass* portfolio = account.isEmpty() ? nullptr : Portfolios.Get(account);
    rt::TDatabase* db = database();
    if (!portfolio || !portfolio->LoanContracts || !db)
        return;
    rt::TQuery query(db);
    try {
        query.setSQL(QStringLiteral("exec sp_query_LoanContract :AccountID"));
        query.ParamByName(QStringLiteral("AccountID")).setValue(account);
        for (query.Open(); !query.Eof(); query.Next()) {
            const QString key = text(query, "Account") + text(query, "Symbol") +
                                text(query, "PFlag") + text(query, "SFlag");
            // Unlike unavailable stock, a contract already held is refilled in place, so the last
            // row read for a key holds. Contracts absent from the result stay in the list.
            TLoanContractData* c = portfolio->LoanContracts->Get(key);
            if (!c)
                c = portfolio->LoanContracts->Add(key, std::make_unique<TLoanContractData>());
            c->Symbol = text(query, "Symbol");
            c->Account = text(query, "Account");
            c->Status = int(number(query, "Status"));
            c->Currency = text(query, "Currency");
            c->LongQuantity = number(query, "Long_Quantity");
            c->LPrice = number(query, "L_Price");
            c->RefRate = number(query, "RefRate");
            c->PFlag = int(number(query, "PFlag"));
            c->SFlag = int(number(query, "SFlag"));
            c->AvePrice = number(query, "Ave_Price");
            c->ShortQuantity = number(query, "Short_Quantity");
            c->CoveredQuantity = number(query, "Covered_Quantity");
            c->Amount = number(query, "Amount");
            c->ShortAmount = number(query, "Short_Amount");
            c->SPrice = number(query, "S_Price");
            c->CValue = number(query, "C_Value");
            c->Reference = text(query, "Reference");
            c->StartDate = text(query, "StartDate");
            c->ExpireDate = text(query, "ExpireDate");
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("QueryLoanContract failed: ") + errorText(error), zubLogError);
    }
    query.Close();
}

// Models 1, 2 and 3 set AllUsersLoaded, so a later Refresh reads all users; 4 records just the
// login user in LoadedUsers. Model 1 does nothing if an all-user load already ran.
void TDBPortfolioList::LoadAtStart(int initialAcctModel, const QString& loginUser) {
    switch (initialAcctModel) {
        case 1:
            LoadForAllAccounts(nullptr);
            break;
        case 2:
        case 3:
            LoadAllBODPositions(0);
            break;
        case 4:
            LoadUserBODPositions(loginUser);
            break;
        default:
            break;  // portfolios load their rows one account at a time
    }
}
