#pragma once

#include "PortfolioList.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

namespace rt {
class TDatabase;
class TQuery;
}  // namespace rt

// The dealing desk's portfolio model: start-of-day positions from bod_position_file (with
// the custom price of zub_CustomAccountPosition when configured), unavailable stock and loan
// contracts, all read from the order database. Rows of an account's suffixed twin (the CNY
// account) land in the plain account's portfolio, where their quantities add up.
class TDBPortfolioList : public TPortfolioList {
public:
    explicit TDBPortfolioList(const QString& alias = QStringLiteral("ZUBDATA"));
    ~TDBPortfolioList() override;

    void LoadUnavailableStock(const QString& account) override;
    void SubscribeAccountPrices(const QString& account, bool release) override;
    void LoadLoanContracts(const QString& account) override;
    void AddPortfolios(const QStringList& accounts) override;
    void LoadAllBODPositions(int number) override;
    TPortfolioClass* AddPortfolio(const QString& account) override;
    void LoadUserBODPositions(const QString& user) override;
    void LoadForAllAccounts(void* argument) override;
    void LoadUsersBODPositions() override;
    void Refresh() override;

    void ReloadAccountBOD(const QString& account);
    void LoadAccountBOD(const QString& account);
    void LoadUsersBOD();
    void LoadNewPortfoliosBOD(const QStringList& accounts);

    // Runs the start-up load that the profile's InitialAcctModel names.
    void LoadAtStart(int initialAcctModel, const QString& loginUser);

    bool AllUsersLoaded = false;
    bool LoadCustomAccountData = false;
    bool BODFilter = false;
    // Users loaded one by one; the value is whether the user is a member user.
    QHash<QString, bool> LoadedUsers;

protected:
    std::unique_ptr<TPortfolioClass> createPortfolio() override;

private:
    enum class Existing { Update, Keep };
    enum class Missing { Create, Skip };
    struct Walk {
        Existing existing = Existing::Update;
        Missing missing = Missing::Create;
        bool upperCase = true;
        bool trimSymbol = true;
        bool apply = false;  // the refresh form: combined rows follow the BOD change
        const QSet<QString>* only = nullptr;
        QString errorText = QStringLiteral("Query bod_position_file failed: ");
    };
    // Walks the rows of a BOD statement; returns the number of rows applied.
    int walk(const QString& sql, const QVariantList& values, const Walk& how);
    QString bodSelect() const;
    // "c.user_no in (...)" over the account model's users, their values appended.
    QString usersWhere(QVariantList& values) const;
    QString accountId(const QString& raw, bool upperCase) const;
    TPortfolioClass* makePortfolio(const QString& account, bool withCallback);
    rt::TDatabase* database() const;

    QString m_alias;
};
