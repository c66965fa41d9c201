/*
 * Gives an account test one account model of its own and publishes it, with the configuration it
 * reads, through the process-wide instances. Constructing AccountEnvironment runs configure, and a
 * test may call configure again for other settings. Each call destroys the previous model, so a
 * pointer taken from it must not be used afterwards.
 */
#pragma once

// A DB-Mode account model over the order test environment, with the CLIENT APP settings of
// a zub.ini written for the test.

#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "Kx2ApplicationProfile.h"
#include "NameDecoding.h"
#include "OrderEnvironment.h"
#include "UserConfigMgr.h"
#include "dbAccountModel.h"
#include "zubIni.h"

#include <memory>

namespace accounttest {

class TestAccountModel : public TDBAccountModel {
public:
    using TAccountModel::AddAccount;
    TAccount* add(const QString& id, const QString& user = QStringLiteral("U1")) {
        auto account = std::make_unique<TAccount>();
        account->AccountID = id;
        account->UserID = user;
        return AddAccount(std::move(account));
    }
    // The raw pointer is taken before the move, because data is null once ownership has gone to
    // the account.
    TMultiCurrencyData* row(TAccount* account, const QString& currency, bool unconverted = false) {
        auto data = std::make_unique<TMultiCurrencyData>(currency);
        data->AccountID = account->AccountID;
        data->Unconverted = unconverted;
        TMultiCurrencyData* kept = data.get();
        account->AddAcctCurrencyData(std::move(data));
        return kept;
    }
};

class AccountEnvironment {
public:
    explicit AccountEnvironment(const QByteArray& clientApp = QByteArray()) {
        configure(clientApp);
    }
    // The instance is cleared before the model is destroyed, so that no lookup in between can
    // reach a deleted model.
    ~AccountEnvironment() {
        TAccountModel::SetInstance(nullptr);
        model.reset();
        TCurrencyProcessor::ResetInstance();
        TNameDecoding::Reset();
    }

    // Rewrites zub.ini with these CLIENT APP lines and builds a new model over it.
    void configure(const QByteArray& clientApp) {
        TAccountModel::SetInstance(nullptr);
        model.reset();
        // The given lines follow the section header, so "A=1\n" becomes a third line, still under
        // CLIENT APP.
        env.dir.write("zub.ini", "[CLIENT APP]\nApplicationID=KX2TEST\n" + clientApp);
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TNameDecoding::Reset();
        TCurrencyProcessor::ResetInstance();
        model = std::make_unique<TestAccountModel>();
        model->setCurrentUserID(QStringLiteral("U1"));
        TAccountModel::SetInstance(model.get());
    }
    // Writes to the manager installed at the time of the call; since configure installs a new one,
    // call this after it. Omitting alone stores an empty list.
    void multiCurrency(const QString& tradable, const QString& alone = QString()) {
        TUserConfigMgr::GetInstance().SetMultiCurrencyList(tradable);
        TUserConfigMgr::GetInstance().SetAloneCurrencyList(alone);
    }

    ordertest::OrderEnvironment env;
    std::unique_ptr<TestAccountModel> model;
};

}  // namespace accounttest
