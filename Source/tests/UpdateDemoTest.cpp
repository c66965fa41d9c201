// Help > "Check Update" in each mode against the demo's update server: the demo installs the
// version the build stamps and the server's index names that version, so the user who asks is
// told the program is current, and the check the main window runs at start-up shows nothing.
#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "ProgramVersionInfo.h"
#include "UpdateForms.h"
#include "UpdateFunc.h"
#include "UpdateInfo.h"
#include "UserConfigMgr.h"
#include "rtIniFile.h"
#include "zubIni.h"

#include <QApplication>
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
    }
    void TearDown() override {
        TUpdateInfo::ResetInstance();
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }

    kx2startup::DemoDay day;
    QString m_oldCurrent;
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

INSTANTIATE_TEST_SUITE_P(Modes, UpdateDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string m = info.param;
                             return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
                         });
