/*
 * Puts objects owned by the fixture behind the process-wide instances that account code looks up,
 * and withdraws them before they are destroyed. SetUp runs the base first because A1's entry
 * borrows the portfolio made there, and TearDown runs the base last for the same reason.
 */
#pragma once

#include "AccountTestSupport.h"
#include "PositionsTestSupport.h"

#include "AccountModel.h"
#include "GlobalSelection.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"

#include <QHash>

#include <memory>

// Portfolios the test holds, found by account.
class HeldPortfolios : public TRecordPortfolioList {
public:
    QHash<QString, TPortfolioClass*> held;
    // An account that was not inserted yields null and adds no entry: with only A1 held, asking
    // for "A2" returns null.
    TPortfolioClass* GetPortfolio(const QString& account) const override { return held.value(account); }
};

// The trading day of PositionsTest with the dealer's accounts A1 to A3 known to the account
// model, A1's portfolio installed and a fresh global selection.
class AccountViewsTest : public PositionsTest {
protected:
    void SetUp() override {
        PositionsTest::SetUp();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        auto profile = std::make_unique<TiUserProfile>("DEALER", "pw");
        // The same user ID is given to the three accounts below, in place of add's default U1.
        profile->SetMemberList("DEALER");
        TUserProfile::setInstance(std::move(profile));
        accounts = std::make_unique<accounttest::TestAccountModel>();
        TAccountModel::SetInstance(accounts.get());
        for (const char* id : {"A1", "A2", "A3"})
            accounts->add(QString::fromLatin1(id), QStringLiteral("DEALER"));
        portfolios.held.insert(QStringLiteral("A1"), portfolio.get());
        TPortfolioList::SetInstance(&portfolios);
    }
    void TearDown() override {
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        accounts.reset();
        TUserProfile::setInstance(nullptr);
        // A new selection replaces the used one, so callbacks registered on that object do not
        // carry over into the next test.
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        PositionsTest::TearDown();
    }
    void setting(const char* key, const char* value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QString::fromLatin1(key),
                                                    QString::fromLatin1(value));
    }

    std::unique_ptr<accounttest::TestAccountModel> accounts;
    // Holds borrowed pointers only, and is itself installed by address, so the instance must be
    // cleared before the fixture goes.
    HeldPortfolios portfolios;
};
