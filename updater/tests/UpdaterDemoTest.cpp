// The demo's "newer" index as the testpeer serves it: the updater, with the public key the
// build made beside the demo's updater, fetches the stand-in set-up and the signature the
// build made, checks it and runs it; the set-up leaves its mark in the run folder. A set-up
// changed on the way is refused.
#include "AutoupdateInfo.h"
#include "DialogAnswerer.h"
#include "HttpServer.h"
#include "Main.h"
#include "TempDir.h"
#include "UpdateServer.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

class UpdaterDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        buildFolder = QDir(QCoreApplication::applicationDirPath() + "/..").absolutePath();
        ASSERT_TRUE(QFile::exists(buildFolder + "/update/setup_public.pem"));
        ASSERT_TRUE(QFile::exists(buildFolder + "/demo-update/kx2setup.sh.sig"));
        // The run folder, with the demo's update section on this server's newer index, and
        // the installation's update folder with the key installed there.
        QDir().mkpath(root.filePath("run"));
        QDir().mkpath(root.filePath("update"));
        ASSERT_TRUE(QFile::copy(buildFolder + "/update/setup_public.pem",
                                root.filePath("update/setup_public.pem")));
        root.write("run/zub.ini", "[ZUB_UPDATE]\nUpdateServer=" +
                                      server.url("/update/newer/").toString().toUtf8() +
                                      "\nindex=update.ini\nUpdateProgram=updater\n"
                                      "SetupPublicKey=setup_public.pem\n");
        // The installation's version, below the one the newer index offers.
        root.write("run/installationinfo", "[Package]\nversion=1.0.0.0\n");
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(root.filePath("run"));
        testpeer::bindUpdateServer(server, QStringLiteral(KX2_REPO_DIR "/demo/updateserver/newer"),
                                   "/update/newer/");
        testpeer::bindUpdateServer(server, buildFolder + "/demo-update", "/update/newer/");
    }
    void TearDown() override { QDir::setCurrent(m_oldCurrent); }

    QString mark() const { return root.filePath("run/update-installed.txt"); }

    kx2test::TempDir root;
    testpeer::HttpServer server;
    QString buildFolder;
    QString m_oldCurrent;
};

}  // namespace

TEST_F(UpdaterDemoTest, NewerIndexLetsTheSignedStandInSetupRun) {
    TAutoupdateInfo info({"ZUB_UPDATE", "/0"}, root.filePath("update"));
    TMainForm form(info);
    kx2test::DialogAnswerer dialogs;
    EXPECT_TRUE(form.DoUpdate());
    EXPECT_EQ(dialogs.count(), 0) << dialogs.texts().join('\n').toStdString();
    ASSERT_TRUE(kx2test::waitUntil([&] { return QFile::exists(mark()); }, 5000));
    QFile installed(mark());
    ASSERT_TRUE(kx2test::waitUntil([&] { return installed.size() > 0; }, 5000));
    installed.open(QIODevice::ReadOnly);
    EXPECT_EQ(installed.readAll().trimmed(), "installed 9.0.0.0");
    QStringList paths;
    for (const testpeer::Request& r : server.requests())
        paths << r.path;
    EXPECT_TRUE(paths.contains("/update/newer/kx2setup.sh.sig"));
}

TEST_F(UpdaterDemoTest, ASetupChangedOnTheWayIsNotRun) {
    server.setRoute("/update/newer/kx2setup.sh", [](const testpeer::Request&) {
        return testpeer::Response::text(
            "#!/bin/sh\necho \"installed 9.0.0.0\" > \"$PWD/update-installed.txt\"\necho x\n");
    });
    TAutoupdateInfo info({"ZUB_UPDATE", "/0"}, root.filePath("update"));
    TMainForm form(info);
    kx2test::DialogAnswerer dialogs({rt::mrOk});
    EXPECT_FALSE(form.DoUpdate());
    EXPECT_EQ(dialogs.texts(), QStringList{"The set-up's signature does not verify for version 9.0.0.0; it was not run."});
    EXPECT_FALSE(QFile::exists(mark()));
}

// The copy the build installs in its update folder, started as the desk starts it: from the
// run folder, with the update section and "/0". It finds its libraries in the program folder
// beside its own and its key in its own folder, and runs the set-up from there. The copy runs
// from an installation of the test's own, so no other test's index is in its way.
TEST_F(UpdaterDemoTest, TheInstalledUpdaterRunsTheSetupFromItsOwnFolder) {
    const QString installed = root.filePath("update/updater");
    ASSERT_TRUE(QFile::copy(buildFolder + "/update/updater", installed));
    QFile::setPermissions(installed, QFile::permissions(installed) | QFile::ExeOwner);
    ASSERT_TRUE(QFile::link(buildFolder + "/bin", root.filePath("bin")));
    QProcess updater;
    updater.setWorkingDirectory(root.filePath("run"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    updater.setProcessEnvironment(env);
    updater.start(installed, {"ZUB_UPDATE", "/0"});
    ASSERT_TRUE(updater.waitForStarted());
    // The loop keeps running meanwhile: this test's server answers the updater.
    const bool ran = kx2test::waitUntil([&] { return QFile::exists(mark()); }, 20000);
    const bool ended =
        kx2test::waitUntil([&] { return updater.state() == QProcess::NotRunning; }, 10000);
    if (!ended)
        updater.kill();
    EXPECT_TRUE(ran) << updater.readAllStandardError().toStdString();
    EXPECT_TRUE(ended);
    EXPECT_EQ(updater.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(root.filePath("update/kx2setup.sh")));
}
