/*
 * Runs a loopback session manager for each test and keeps the answers the session model fires in
 * one list, in order of arrival. SetUp listens and moves into a temporary directory; the test then
 * calls start, which writes the configuration there and makes the model. Until start has run the
 * model is null, so logging in must come after it. TearDown undoes the process-wide state, so a
 * test inherits none of it from the one before.
 */
#pragma once

// The session manager simulated on loopback, a configuration that points the session model
// at it, and a model whose channel answers are recorded. Shared by the session tests.

#include "EnvVar.h"
#include "FrozenClock.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2TestingSessionModel.h"
#include "LogCapture.h"
#include "ResourceMan.h"
#include "SsmSimulator.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "VendorDDSNetworkModel.h"
#include "WaitUntil.h"
#include "zubIni.h"
#include "zubLog.h"
#include "zubServiceClient.h"

#include <QDir>

#include <gtest/gtest.h>

namespace sessiontest {

inline QString usersFixture() {
    return QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/ssm_users.ini");
}

struct Fired {
    QString channel;
    TResponceObject response;
};

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ssm.listen());
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
    }

    void TearDown() override {
        // The model goes first, while the stores and the answer list its callbacks write to still
        // exist.
        model.reset();
        TKx2BaseSessionModel::SetInstance(nullptr);
        // These are static and outlive the model, so they are put back by hand.
        TKx2BaseSessionModel::PasswordChangeDemanded = false;
        TKx2BaseSessionModel::ChallengeReceived = false;
        TKx2BaseSessionModel::ChangePasswordMode = false;
        TKx2BaseSessionModel::SecondaryTokenChosen = false;
        TKx2BaseSessionModel::LastResponse.reset();
        TVendorDDSNetworkModel::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TResourceMan::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }

    // Writes zub.ini (the session manager's section, CLIENT APP lines given) and makes the
    // stores and the model.
    void start(const QByteArray& clientApp = QByteArray(), int ssmPort = -1) {
        // Any negative port means the simulator's own; a test can pass another to point the model
        // elsewhere.
        const int port = ssmPort < 0 ? ssm.port() : ssmPort;
        // The extra lines land inside the CLIENT APP section. Several need line breaks between
        // them, but the last needs none, as the next section starts with one.
        dir.write("zub.ini", "[CLIENT APP]\nApplicationID= KX2TEST \n" + clientApp +
                                 "\n[ZUB_SSM]\nhost=127.0.0.1\nport=" + QByteArray::number(port) +
                                 "\n[ZUB_SVR]\nhost=127.0.0.1\nport=9900\n");
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TVendorDDSNetworkModel::SetInstance(std::make_unique<TVendorDDSNetworkModel>());
        model = std::make_unique<TKx2TestingSessionModel>();
        for (const QString& channel : {QStringLiteral("Login"), QStringLiteral("ChangePassword"),
                                       QStringLiteral("Verify")}) {
            model->RegisterChannelizeCallback(
                channel,
                [this, channel](TObjectRef event, TObjectRef) {
                    // An event of another type is dropped and does not count towards waitFired.
                    if (const TResponceObject* r = event.as<TResponceObject>())
                        fired.append({channel, *r});
                },
                this);
        }
        model->OnConnectionError = [this](const TResponceObject& r) {
            fired.append({QStringLiteral("ConnectionError"), r});
        };
    }

    // Waits for the count of answers fired so far to reach n.
    bool waitFired(int n) {
        // The count runs from the start of the test, so with two answers already in, waiting for 2
        // returns at once.
        return kx2test::waitUntil([&] { return fired.size() >= n; });
    }
    // The requests the simulator received, keep-alive lines left out.
    QList<QByteArray> sent() const {
        QList<QByteArray> lines;
        for (const QByteArray& line : ssm.requests())
            if (!line.startsWith("PING"))
                lines << line;
        return lines;
    }
    bool waitRequests(int n) {
        return kx2test::waitUntil([&] { return sent().size() >= n; });
    }
    // With nothing sent the index is -1, and value gives an empty array.
    QByteArray lastRequest() const { return sent().value(sent().size() - 1); }

    // Logs in and waits for the first answer; true when it came.
    bool loginAndWait(const QString& user, const QString& password, quint8 type = 1) {
        // With three answers in, this waits for a fourth. A refusal or connection error counts
        // too, so true does not mean the login was accepted.
        const int before = fired.size();
        model->Login(user, password, type);
        return waitFired(before + 1);
    }

    QString logText() const { return log.texts().join(QLatin1Char('\n')); }

    kx2test::FrozenClock clock;
    kx2test::TempDir dir;
    // Must stay declared after dir, whose path it uses.
    kx2test::EnvVar registry{"KX2_REGISTRY_DIR", dir.filePath("registry").toLocal8Bit()};
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    kx2test::LogCapture log;
    testpeer::SsmSimulator ssm{usersFixture()};
    std::unique_ptr<TKx2TestingSessionModel> model;
    QList<Fired> fired;

private:
    QString m_oldCurrent;
};

}  // namespace sessiontest
