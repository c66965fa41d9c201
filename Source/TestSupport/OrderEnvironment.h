#pragma once

// The stores the order models read (profile, preferences), a session model logged in as a
// given user and a clean connection manager, for the order list and order-server tests.

#include "DatabaseAccess.h"
#include "EnvVar.h"
#include "FakeRecordServices.h"
#include "FakeSessionModel.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "LogCapture.h"
#include "MsgSenderControl.h"
#include "OrderConfirmations.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "zubIni.h"

#include <QDir>
#include <QList>
#include <QMap>
#include <QSet>

#include <memory>

namespace ordertest {

class OrderEnvironment {
public:
    // mode: 0 DB-Mode, 1 i-Mode, 2 AE-Mode.
    explicit OrderEnvironment(int mode = 0, const QString& user = QStringLiteral("U1")) {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        dir.write("zub.ini", "[CLIENT APP]\nApplicationID=KX2TEST\n");
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        auto model = std::make_unique<FakeSessionModel>();
        session = model.get();
        session->setLogin(user, "pw");
        session->setSession("SID42", user, "TOKEN");
        TKx2BaseSessionModel::SetInstance(std::move(model));
        TKx2ConnectionManager::SetInstance(std::make_unique<TKx2ConnectionManager>());
        TMsgSenderControl::ResetInstance();
        TOrderConfirmations::ResetInstance();
    }
    ~OrderEnvironment() {
        // A model may have asked for the order database; its connection goes with the test.
        TZubDM::ResetInstance();
        TOrderConfirmations::ResetInstance();
        TMsgSenderControl::ResetInstance();
        TKx2ConnectionManager::SetInstance(nullptr);
        TKx2BaseSessionModel::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    OrderEnvironment(const OrderEnvironment&) = delete;
    OrderEnvironment& operator=(const OrderEnvironment&) = delete;

    kx2test::TempDir dir;
    kx2test::EnvVar iniHost{"KX2_INI_HOST", "127.0.0.1:9"};
    kx2test::EnvVar registry{"KX2_REGISTRY_DIR", dir.filePath("registry").toLocal8Bit()};
    FakeRecordServices services;
    FakeSessionModel* session = nullptr;

private:
    QString m_oldCurrent;
};

// How a burst of new orders ended, by their references (74): how often the server read each,
// and which were reported as not sent or not confirmed.
struct BurstOutcome {
    QMap<QString, int> processed;
    QSet<QString> reported;
};

inline BurstOutcome burstOutcome(const QList<QByteArray>& commands,
                                 const kx2test::LogCapture& log) {
    const auto refOf = [](const QString& line) {
        return line.section(QStringLiteral("|74|"), 1).section(u'|', 0, 0);
    };
    BurstOutcome outcome;
    for (const QByteArray& c : commands)
        ++outcome.processed[refOf(QString::fromLatin1(c))];
    for (const auto& entry : log.entries()) {
        if (entry.level == zubLogError &&
            (entry.text.startsWith(QLatin1String("Order command not sent, link lost|")) ||
             entry.text.startsWith(QLatin1String("Order not confirmed after reconnecting|"))))
            outcome.reported.insert(refOf(entry.text));
    }
    return outcome;
}

}  // namespace ordertest
