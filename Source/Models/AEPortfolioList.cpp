/*
 * Asks the order server for BOD positions by user or by account and files the returned rows into
 * portfolios. Requests by user are remembered in LoadedUsers and LoadedUserOrder, and Refresh
 * repeats them after clearing the data. Rows come back separately through OnBODPositionRow, which
 * makes a portfolio when the first row of an account arrives.
 */
#include "AEPortfolioList.h"

#include "Account.h"
#include "AccountModel.h"
#include "AttrObject.h"
#include "GlobalSelection.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubTrade.h"
#include "orderITS.h"
#include "zubLog.h"

namespace {

constexpr int kAEAccountTag = 10;

bool isMemberUser(const QString& user) {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile && profile->isAccessableUser(user);
}

QStringList memberUsers() {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->GetAccessableUser().Keys() : QStringList();
}

const TAccount* knownAccount(const QString& id) {
    TAccountModel* model = TAccountModel::GetInstance();
    return model ? model->Accounts.Get(id) : nullptr;
}

}  // namespace

TAEPortfolioList::TAEPortfolioList() = default;

TPortfolioClass* TAEPortfolioList::CreatePortfolio(const QString& account) {
    if (account.isEmpty())
        return nullptr;
    TPortfolioClass* portfolio = newPortfolio(account);
    portfolio->UnavailableStocks = std::make_unique<TPositionListClass>();
    portfolio->LoanContracts = std::make_unique<TKeyedList<TLoanContractData>>();
    return portfolio;
}

void TAEPortfolioList::ReloadAccountBOD(const QString& account) {
    // The old rows go before the query, so positions missing from the new reply do not linger. The
    // portfolio object itself stays.
    if (TPortfolioClass* portfolio = Portfolios.Get(account))
        portfolio->BODPositions.ClearAndFree();
    if (orderITS* server = orderITS::GetInstance())
        server->QueryBODPositionByAccount(account);
}

void TAEPortfolioList::RequestUserBOD(const QString& user) {
    // A repeated request still queries the server but is recorded once, with the membership found
    // the first time.
    if (!LoadedUsers.contains(user)) {
        LoadedUsers.insert(user, isMemberUser(user));
        LoadedUserOrder << user;
    }
    if (orderITS* server = orderITS::GetInstance())
        server->QueryBODPositionByUser(user);
}

void TAEPortfolioList::LoadUsersBODPositions() {
    if (AllUsersLoaded)
        return;
    // Set before the loop, so a nested call made while the users load returns at once.
    AllUsersLoaded = true;
    for (const QString& user : memberUsers()) {
        if (LoadUserAccounts)
            LoadUserAccounts(user);
        LoadUserBODPositions(user);
    }
}

void TAEPortfolioList::OnBODPositionRow(const TAttrObject* row, bool last) {
    if (!row)
        return;
    const QString account = row->getValue(10);
    // Only an account known to belong to a non-member is dropped. An unknown account passes, since
    // its rows may come before its record.
    if (const TAccount* known = knownAccount(account); known && !isMemberUser(known->UserID))
        return;
    TPortfolioClass* portfolio = Portfolios.Get(account);
    bool freshPortfolio = false;
    if (!portfolio) {
        portfolio = CreatePortfolio(account);
        freshPortfolio = portfolio != nullptr;
    }
    const QString symbol = row->getValue(0);
    if (!portfolio || ExcludedSymbols.contains(symbol))
        return;
    // applyBODRow stands first so that it runs for every row that gets here; a new portfolio is
    // then recalculated even if it returns false.
    if (applyBODRow(portfolio, row, true) || freshPortfolio)
        portfolio->RecalcPosition(symbol);
    portfolio->SetDirty(true);
    FirePortfolioChange(portfolio);
    if (last)
        FireBODPortfolioChange();
}

void TAEPortfolioList::Refresh() {
    zubLogMsg(QStringLiteral("Refreshing AEPositionModel...."), zubLogInfo);
    try {
        ResetData();
        // Once all users were loaded, the current member list is used, so members added since are
        // included. Otherwise the earlier requests are repeated in their first order.
        const QStringList users = AllUsersLoaded ? memberUsers() : LoadedUserOrder;
        for (const QString& user : users)
            RequestUserBOD(user);
        if (!AllUsersLoaded) {
            const TGlobalSelection& selection = TGlobalSelection::GetInstance();
            for (int i = 0; i < Portfolios.Count(); ++i) {
                const QString id = Portfolios.At(i)->AccountID;
                const TAccount* account = knownAccount(id);
                // The user queries above already bring the rows of these accounts. Of the rest,
                // the current account and those in the selection list are reloaded singly.
                if (!account || LoadedUsers.contains(account->UserID))
                    continue;
                if (id == CurrentAccount || selection.IsInDataList(kAEAccountTag, id))
                    ReloadAccountBOD(id);
            }
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error found in AEPositionModel refreshing: ") +
                      QString::fromLocal8Bit(error.what()),
                  zubLogError);
    }
    zubLogMsg(QStringLiteral("Refresh AEPositionModel done"), zubLogInfo);
}
