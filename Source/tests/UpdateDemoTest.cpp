// Help > "Check Update" in each mode against the demo's update server: the demo installs the
// version the build stamps and the server's index names that version, so the user who asks is
// told the program is current, and the check the main window runs at start-up shows nothing.
#include "ClickWhenShown.h"
#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "ProgramVersionInfo.h"
#include "UpdateForms.h"
#include "UpdateFunc.h"
#include "UpdateInfo.h"
#include "UpdateServer.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "rtIniFile.h"
#include "zubIni.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class UpdateDemoTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(day.ok);
        day.writeConfig(GetParam());
        // The day's configuration renames the demo's server sections out of the way; this
        // test is the one that asks the demo's update section, on the day's HTTP port.
        QFile ini(day.dir.filePath("zub.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        ini.close();
        ASSERT_TRUE(text.contains("\n[DEMO_ZUB_UPDATE]"));
        text.replace("\n[DEMO_ZUB_UPDATE]", "\n[ZUB_UPDATE]");
        day.dir.write("zub.ini", text);
        ASSERT_TRUE(QFile::copy(day.demoFile("installationinfo"), day.dir.filePath("installationinfo")));
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(day.dir.path());
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(day.dir.filePath("user")));
        TUpdateInfo::ResetInstance();
        // The index is fetched into a folder of the test's own: other test programs running
        // at the same time fetch theirs too.
        TUpdateInfo::SetAppParentPath(day.dir.path());
    }
    void TearDown() override {
        TUpdateFunc::OnTerminateApplication = nullptr;
        if (!m_stubUpdater.isEmpty())
            QFile::remove(m_stubUpdater);
        TUpdateInfo::SetAppParentPath({});
        TUpdateInfo::ResetInstance();
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }

    // The demo switch: the update section asks the newer index; the updater is a stand-in
    // that notes its arguments (the updater's own run is its package's test).
    void useNewerIndex() {
        testpeer::bindUpdateServer(day.http, day.demoFile("updateserver/newer"), "/update/newer/");
        QFile ini(day.dir.filePath("zub.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        ini.close();
        ASSERT_TRUE(text.contains("/update/\n"));
        ASSERT_TRUE(text.contains("\nUpdateProgram=updater\n"));
        text.replace("/update/\n", "/update/newer/\n");
        text.replace("\nUpdateProgram=updater\n", "\nUpdateProgram=kx2updater-demotest.sh\n");
        day.dir.write("zub.ini", text);
        zubIniReset();
        TUpdateInfo::ResetInstance();
        const QString updateFolder = TUpdateInfo::getAppParentPath() + "update/";
        QDir().mkpath(updateFolder);
        m_stubUpdater = updateFolder + "kx2updater-demotest.sh";
        QFile stub(m_stubUpdater);
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stub.write(QString("#!/bin/sh\necho \"$@\" > '%1'\n").arg(day.dir.filePath("updater-args")).toUtf8());
        stub.close();
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    kx2startup::DemoDay day;
    QString m_oldCurrent;
    QString m_stubUpdater;
};

QStringList visibleWindows() {
    QStringList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w->metaObject()->className();
    return shown;
}

}  // namespace

TEST_P(UpdateDemoTest, CurrentVersionIsToldOnlyWhenAskedAndTheStartUpCheckShowsNothing) {
    // The demo installs what the build is, and the server's index names the same version.
    const QString built = TProgramVersionInfo().GetVersionString(TProgramVersionInfo::ProductVersion);
    EXPECT_EQ(readVersion(), built);
    EXPECT_EQ(rt::TMemIniFile(day.demoFile("updateserver/update.ini"))
                  .ReadString("Update", "latestVersion", QString()),
              built);

    TUpdateFunc func;
    EXPECT_TRUE(func.GetIsVisible());  // Help offers "Check Update"
    const QStringList before = visibleWindows();
    {
        kx2test::DialogAnswerer answers({1});
        EXPECT_TRUE(func.CheckForUpdate(true));
        EXPECT_EQ(answers.texts(), QStringList{"Your version is latest, no need to update!"});
    }
    ASSERT_GE(day.http.requestCount(), 1);
    EXPECT_EQ(day.http.lastRequest().path, "/update/update.ini");

    // As the main window runs it after login: nothing asked, no window left behind.
    func.SetupParam({"IsManualUpdate=n"});
    kx2test::DialogAnswerer none;
    day.http.clearRequests();
    EXPECT_TRUE(func.CheckForUpdate(func.Manual()));
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(day.http.requestCount(), 1);
    EXPECT_EQ(visibleWindows(), before);
}

TEST_P(UpdateDemoTest, NewerIndexOffersTheStandInSetupAndStartsTheUpdater) {
    useNewerIndex();
    int terminated = 0;
    TUpdateFunc::OnTerminateApplication = [&] { ++terminated; };
    QString note;
    kx2test::whenShown("UCForm", [&](QWidget* form) {
        note = form->findChild<QPlainTextEdit*>("memoNote")->toPlainText();
        QTest::mouseClick(form->findChild<QPushButton*>("btnContinue"), Qt::LeftButton);
    });
    TUpdateFunc func;
    kx2test::DialogAnswerer none;
    EXPECT_TRUE(func.CheckForUpdate(true));
    EXPECT_EQ(none.count(), 0) << none.texts().join('\n').toStdString();
    EXPECT_TRUE(note.startsWith("Release Note:\nThe demo build 9.0.0.0")) << note.toStdString();
    EXPECT_EQ(terminated, 1) << "the desk makes way for the updater";
    QFile args(day.dir.filePath("updater-args"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return args.exists() && args.size() > 0; }, 5000));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll().trimmed(), "ZUB_UPDATE /0");
    QStringList paths;
    for (const auto& r : day.http.requests())
        paths << r.path;
    EXPECT_TRUE(paths.contains("/update/newer/update.ini")) << paths.join(' ').toStdString();
    EXPECT_TRUE(paths.contains("/update/newer/releasenote_en.txt"));
}

INSTANTIATE_TEST_SUITE_P(Modes, UpdateDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string m = info.param;
                             return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
                         });
