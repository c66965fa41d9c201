#pragma once

#include "iPortfolioList.h"

// The account executive's portfolio list: the accounts of the member users, whose BOD rows
// are asked for per user or per account.
class TAEPortfolioList : public TOrderServerPortfolioList {
public:
    TAEPortfolioList();

    void LoadUserBODPositions(const QString& user) override { RequestUserBOD(user); }
    void LoadForAllAccounts(void*) override { LoadUsersBODPositions(); }
    // The LME views sum every member account's BOD rows: they are all asked for at once.
    void LoadAllBODPositions(int) override { LoadUsersBODPositions(); }
    void LoadUsersBODPositions() override;
    void Refresh() override;

    void ReloadAccountBOD(const QString& account) override;
    void OnBODPositionRow(const TAttrObject* row, bool last) override;
    void RequestUserBOD(const QString& user);
    TPortfolioClass* CreatePortfolio(const QString& account);

    bool AllUsersLoaded = false;
    // User ids whose BOD rows were asked for per user, with whether each is a member user.
    QHash<QString, bool> LoadedUsers;
    QStringList LoadedUserOrder;

    // The member users' accounts are loaded with the account model's user loader; bound by
    // the model set (the AE account model).
    static inline std::function<void(const QString& user)> LoadUserAccounts;
};
