#pragma once

// What the benchmarks of the desk's views set up alike: the account model they fill, and a
// desk folder of their own with its settings.

#include "UserConfigMgr.h"
#include "dbAccountModel.h"
#include "zubIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace kx2bench {

class BenchAccounts : public TDBAccountModel {
public:
    using TAccountModel::AddAccount;
    TAccount* add(const QString& id, const QString& user = QString()) {
        auto account = std::make_unique<TAccount>();
        account->AccountID = id;
        account->UserID = user;
        return AddAccount(std::move(account));
    }
};

// Works in the folder: its zub.ini holds these CLIENT APP lines, the user's settings sit
// beside it.
inline void UseDeskFolder(const QTemporaryDir& dir, const QByteArray& clientAppLines) {
    QDir::setCurrent(dir.path());
    QFile ini(dir.filePath("zub.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[CLIENT APP]\n" + clientAppLines);
    ini.close();
    zubIniReset();
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
}

}  // namespace kx2bench
