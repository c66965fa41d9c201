// The about box, the contact page and the browser frame they stand on.
#include "BrowserFrame.h"
#include "ContactUsFrm.h"
#include "FormChild.h"
#include "Kx2FunctionBase.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainControl.h"
#include "KX2AppInfoSettings.h"
#include "UserConfigMgr.h"
#include "iAboutFrm.h"

#include "HttpServer.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// Every test runs inside its own temporary folder, and the singletons that configure installs are
// dropped again in TearDown, so no test starts with the settings of another.
class HelpViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
    }
    // Runs before the members are destroyed, so the old working directory is back before the
    // temporary folder goes away.
    void TearDown() override {
        TKx2ApplicationProfile::SetInstance(nullptr);
        TKX2AppInfoSettings::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    // Writes clientApp as the body of the [CLIENT APP] section, so each line in it must bring its
    // own newline. The three singletons are built anew on each call, which lets one test switch
    // settings halfway through.
    void configure(const QByteArray& clientApp, int mode = 0) {
        dir.write("zub.ini", "[CLIENT APP]\n" + clientApp);
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        auto profile = std::make_unique<TKx2ApplicationProfile>();
        profile->Mode = mode;
        TKx2ApplicationProfile::SetInstance(std::move(profile));
        TKX2AppInfoSettings::SetInstance(
            std::make_unique<TKX2AppInfoSettings>(dir.filePath("ApplicationInfo.txt")));
    }

    kx2test::TempDir dir;
    QString m_oldCurrent;
};

}  // namespace

TEST_F(HelpViewsTest, AboutTitleFollowsBrandingElseTheConnectionMode) {
    const std::pair<int, const char*> modes[] = {
        {0, "About Tessaline"}, {1, "About iTessaline"}, {2, "About Tessaline AE"}};
    for (const auto& [mode, title] : modes) {
        configure("", mode);
        EXPECT_EQ(TiAboutFrm().GetTitleCaption(), title);
    }
    // The branding file is written before configure, which builds the settings object on it. Mode
    // 2 alone would give "About Tessaline AE", so the expected caption shows that branding wins
    // over the mode.
    dir.write("ApplicationInfo.txt", "[AppInfo]\nAboutFormCaption=About Our Broker\n");
    configure("", 2);
    EXPECT_EQ(TiAboutFrm().GetTitleCaption(), "About Our Broker");
}

TEST_F(HelpViewsTest, AboutFillsFromTheVersionAndPutsTheCopyrightWhereTheSettingSays) {
    configure("");
    kx2test::LogCapture log;
    TiAboutFrm prototype;
    // Clone hands back a separate view through the base type, and the unique_ptr makes the test
    // its owner.
    std::unique_ptr<TFrameKx2Base> opened(prototype.Clone());
    auto* about = static_cast<TiAboutFrm*>(opened.get());
    EXPECT_EQ(about->lbl_AppName->text(), "kx2");
    EXPECT_TRUE(about->lb_version->text().startsWith("Version "));
    EXPECT_TRUE(about->lb_build->text().startsWith("Build "));
    // No expiry date to show: no caption waiting for a value.
    EXPECT_TRUE(about->lbl_ExpireDate->isHidden());
    const QStringList lines = about->lb_Copyright->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 3);
    // The resource's own "Copyright" is not said twice.
    EXPECT_EQ(lines[2], "Copyright (C) Valdrin Systems Ltd");
    EXPECT_TRUE(about->lbl_Copyright->text().isEmpty());
    EXPECT_TRUE(log.texts().isEmpty());  // no logo file: nothing to say

    configure("SmallCopyrightFont=yes\n");
    std::unique_ptr<TFrameKx2Base> small(prototype.Clone());
    auto* smallAbout = static_cast<TiAboutFrm*>(small.get());
    EXPECT_EQ(smallAbout->lb_Copyright->toPlainText().split('\n').size(), 2);
    EXPECT_TRUE(smallAbout->lbl_Copyright->text().startsWith("Copyright "));

    // The file is there but holds no image. Only this case logs; a missing logo stayed silent
    // above.
    dir.write("picture/Logo.bmp", "not a picture");
    std::unique_ptr<TFrameKx2Base> broken(prototype.Clone());
    EXPECT_TRUE(log.texts().contains("Load logo file failed.use default logo"));
}

TEST_F(HelpViewsTest, ContactUsSizeAndVisibilityComeFromTheSettings) {
    // A width that is not a number falls back to 800, while the valid height of 480 is still
    // taken: one bad value does not discard the other.
    configure("aboutFormWidth=abc\naboutFormHeight=480\n");
    TContactUsFrm contact;
    EXPECT_EQ(contact.GetDefaultSize(), QRect(0, 0, 800, 480));
    EXPECT_FALSE(contact.GetIsVisible());
    // The contact object is the one made before this call, so visibility is worked out from the
    // current settings when asked, not fixed at construction.
    configure("ContactUS_URL=http://127.0.0.1:9/contact\n");
    EXPECT_TRUE(contact.GetIsVisible());
}

TEST_F(HelpViewsTest, HelpViewsAreRegisteredUnderTheirIds) {
    configure("");
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    // An assertion rather than an expectation, because the next line dereferences the result.
    ASSERT_NE(registry.GetFunctionByName("aboutFrame"), nullptr);
    EXPECT_EQ(registry.GetFunctionByName("aboutFrame")->GetFunctionCategory(), 11);
    ASSERT_NE(registry.GetFunctionByName("contactus"), nullptr);
    EXPECT_NE(registry.GetFunctionByName("CheckUpdate"), nullptr);
    EXPECT_NE(registry.GetFunctionByName("ChangePWD"), nullptr);
}

TEST_F(HelpViewsTest, BrowserFrameStartsOnceAndKeepsItsPageWhenMovedToAnotherWindow) {
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    server.setRoute("/a", [](const testpeer::Request&) {
        return testpeer::Response::text("<html><title>A</title></html>", 200, "text/html");
    });
    server.setRoute("/b", [](const testpeer::Request&) {
        return testpeer::Response::text("<html><title>B</title></html>", 200, "text/html");
    });
    // The flag is global to the process, so its old value is kept and put back at the end for
    // later tests.
    const bool enabled = FChromeEnabled;
    FChromeEnabled = false;  // the plain view: no engine start in this test
    QWidget first, second;
    auto* frame = new TBrowserFrame(&first);
    EXPECT_FALSE(frame->BrowserStarted());
    int created = 0;
    // Hooked up before the first LoadURL, so the creation that loading brings about is counted.
    // Two loads must still give a count of one.
    frame->Browser()->OnBrowserCreated = [&](TChromeView*) { ++created; };
    frame->LoadURL(server.url("/a").toString());
    frame->LoadURL(server.url("/b").toString());
    EXPECT_EQ(created, 1);
    // CurrentURL gives the last address asked for at once; the view's own location follows only
    // when the page has loaded, hence the wait below.
    EXPECT_EQ(frame->CurrentURL(), server.url("/b").toString());
    ASSERT_TRUE(kx2test::waitUntil(
        [&] { return frame->Browser()->GetLocationURL() == server.url("/b").toString(); }, 5000));

    TChromeView* browser = frame->Browser();
    // Reparenting also moves ownership to the second window. The unchanged view pointer, address
    // and count together show that the browser was carried over and not built again.
    frame->setParent(&second);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->Browser(), browser);
    EXPECT_EQ(browser->GetLocationURL(), server.url("/b").toString());
    EXPECT_EQ(created, 1);
    FChromeEnabled = enabled;
}
