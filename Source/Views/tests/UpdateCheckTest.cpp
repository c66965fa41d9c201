// The update check: version comparison, the index download, the confirmation and the start
// of the updater, against an update server on 127.0.0.1.
#include "UpdateForms.h"
#include "UpdateFunc.h"
#include "UpdateInfo.h"
#include "UserConfigMgr.h"

#include "ClickWhenShown.h"
#include "DialogAnswerer.h"
#include "HttpServer.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

TEST(UpdateVersion, ComparesPartByPart) {
    const struct {
        const char* latest;
        const char* installed;
        bool newer;
    } cases[] = {
        {"2.1.10", "2.1.9", true}, {"2.1", "2.1.0", false}, {"2.1.1", "2.1", true},
        {"2.0.5", "2.1", false},   {"1a.3", "9.2", true},   {"1.0", "1.0", false},
        {"3", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewVersion(c.latest, c.installed), c.newer)
            << c.latest << " vs " << c.installed;
}

namespace {

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        dir.write("zub.ini", QString("[ZUB_UPDATE]\nUpdateServer=%1\nindex=update.ini\n"
                                     "UpdateProgram=kx2updater-test.sh\n")
                                 .arg(server.url("/upd/").toString())
                                 .toUtf8());
        dir.write("installationinfo", "[Package]\nversion=2.1.9\n");
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TUpdateInfo::ResetInstance();
        TUpdateInfo::SetAppParentPath(dir.path());
        updateFolder = TUpdateInfo::getAppParentPath() + "update/";
        QDir().mkpath(updateFolder);
        QFile::remove(updateFolder + "kx2updater-test.sh");
        TUpdateFunc::OnTerminateApplication = [this] { ++terminated; };
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TUpdateFunc::OnTerminateApplication = nullptr;
        QFile::remove(updateFolder + "kx2updater-test.sh");
        TUpdateInfo::SetAppParentPath({});
        TUpdateInfo::ResetInstance();
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    void serveIndex(const QByteArray& latest) {
        server.setRoute("/upd/update.ini", [latest](const testpeer::Request&) {
            return testpeer::Response::text("[Update]\nlatestVersion=" + latest +
                                            "\nSetupFile=setup.bin\nreleaseNote_EN=note.txt\n");
        });
        server.setRoute("/upd/setup.bin", [](const testpeer::Request&) {
            return testpeer::Response::text(QByteArray(1500 * 1024, 'x'));
        });
        server.setRoute("/upd/note.txt", [](const testpeer::Request&) {
            return testpeer::Response::text("Faster order book");
        });
    }
    // An updater that writes the arguments it was given next to the test's files.
    void installUpdater() {
        const QString script = updateFolder + "kx2updater-test.sh";
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString("#!/bin/sh\necho \"$@\" > '%1'\n").arg(dir.filePath("args")).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    testpeer::HttpServer server;
    kx2test::TempDir dir;
    QString updateFolder;
    QString m_oldCurrent;
    int terminated = 0;
};

}  // namespace

TEST_F(UpdateCheckTest, ManualCheckShowsTheNoteAndSizeThenStartsTheUpdater) {
    serveIndex("2.1.10");
    installUpdater();
    QString shownNote;
    kx2test::whenShown("UCForm", [&](QWidget* form) {
        shownNote = form->findChild<QPlainTextEdit*>("memoNote")->toPlainText();
        QTest::mouseClick(form->findChild<QPushButton*>("btnContinue"), Qt::LeftButton);
    });
    TUpdateFunc func;
    EXPECT_TRUE(func.CheckForUpdate(true));
    EXPECT_EQ(shownNote,
              "Release Note:\nFaster order book\n\nThe size of updating files is 1500 KB!\n"
              "The update process may take you several mins!");
    EXPECT_EQ(terminated, 1);
    ASSERT_TRUE(kx2test::waitUntil([&] { return QFile::exists(dir.filePath("args")); }, 5000));
    QFile args(dir.filePath("args"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return args.size() > 0; }, 5000));
    args.open(QIODevice::ReadOnly);
    EXPECT_EQ(args.readAll().trimmed(), "ZUB_UPDATE /0");
    EXPECT_EQ(server.requests().first().method, "GET");
}

TEST_F(UpdateCheckTest, UpToDateIsToldOnlyWhenAskedByTheUser) {
    serveIndex("2.1.9");
    kx2test::DialogAnswerer answers({1});
    TUpdateFunc func;
    EXPECT_TRUE(func.CheckForUpdate(true));
    EXPECT_EQ(answers.lastText(), "Your version is latest, no need to update!");
    EXPECT_TRUE(func.CheckForUpdate(false));
    EXPECT_EQ(answers.count(), 1);
}

TEST_F(UpdateCheckTest, AutomaticCheckAsksFirstUnlessAutoCheckUpdateIsOn) {
    serveIndex("3.0");
    TUpdateFunc func;
    func.SetupParam({"IsManualUpdate=n"});
    ASSERT_FALSE(func.Manual());

    bool confirmationShown = false;
    kx2test::whenShown("UpdateAlertFm", [&](QWidget* alert) {
        QTest::mouseClick(alert->findChild<QCheckBox*>("cbxNeverShow"), Qt::LeftButton);
        QTest::mouseClick(alert->findChild<QPushButton*>("btCancel"), Qt::LeftButton);
    });
    func.Execute(nullptr);
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "NeverShowUpdateAlert"), "Y");

    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "AutoCheckUpdate", "Y");
    kx2test::whenShown("UCForm", [&](QWidget* form) {
        confirmationShown = !kx2test::shownWindow("UpdateAlertFm");
        QTest::mouseClick(form->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(func.CheckForUpdate(false));
    EXPECT_TRUE(confirmationShown);
    EXPECT_EQ(terminated, 0);
}

TEST_F(UpdateCheckTest, FailedIndexAndMissingUpdaterAreLoggedInAutomaticMode) {
    kx2test::LogCapture log;
    TUpdateFunc func;
    EXPECT_FALSE(func.CheckForUpdate(false));  // 404: the emptied index has no version
    EXPECT_TRUE(log.texts().join('\n').contains("Download Update file error: "));
    EXPECT_TRUE(log.texts().contains("Update failed, please try again!"));

    serveIndex("9.9");
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "AutoCheckUpdate", "Y");
    kx2test::clickWhenShown("UCForm", "btnContinue");
    EXPECT_FALSE(func.CheckForUpdate(false));
    EXPECT_EQ(log.texts().count("Update failed, please try again!"), 2);
    EXPECT_EQ(terminated, 0);
}

TEST_F(UpdateCheckTest, CancelOnTheProgressFormEndsTheDownload) {
    server.setRoute("/upd/update.ini", [](const testpeer::Request&) {
        testpeer::Response slow = testpeer::Response::text("[Update]\nlatestVersion=9\n");
        slow.delayMs = 20000;
        return slow;
    });
    kx2test::LogCapture log;
    kx2test::clickWhenShown("CancelUpdateForm", "Button1");
    // Should the cancel be missed, the index comes after 20 s and its confirmation is refused,
    // so the test fails on its time rather than waits on the question.
    const QPointer<QTimer> refusal = kx2test::clickWhenShown("UCForm", "btnCancel", 30000);
    TUpdateFunc func;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(func.CheckForUpdate(true));
    delete refusal.data();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(log.texts().contains("Download Update file error: Cancelled"));
    EXPECT_FALSE(func.ProgressForm()->isVisible());
}
