/*
 * Checks how the client profile turns the [CLIENT APP] section of zub.ini into settings, log paths
 * and a product code. The fixture makes a temporary folder the working folder, and load() writes
 * an ini there and then installs a user configuration and a profile as global instances.
 * Expectations read the profile that load() returns. Log names are also tested without a fixture,
 * from a pattern and a fixed date.
 */
#include "Kx2ApplicationProfile.h"
#include "PriceFrameFont.h"
#include "colList.h"

#include "EnvVar.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "zubIni.h"
#include "zubLog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFileInfo>

namespace {

// The ini cache, the log, both instances and the working folder are process-wide, so what a test
// changes here is put back in TearDown.
class Kx2ApplicationProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
    }
    void TearDown() override {
        // The log file may lie inside the temporary folder, so it is closed and the working folder
        // restored here, before the fixture's destructor destroys dir.
        zubLogClose();
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    // The order matters: the profile's constructor takes no arguments, so the ini and the user
    // configuration must be in place before it runs. The reference belongs to the installed
    // instance, so take a new one after each call.
    TKx2ApplicationProfile& load(const QByteArray& clientApp) {
        dir.write("zub.ini", "[CLIENT APP]\n" + clientApp);
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        return TKx2ApplicationProfile::GetInstance();
    }

    kx2test::TempDir dir;
    // Being a member, this is constructed before SetUp and before any profile.
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    QString m_oldCurrent;
};

TEST(GenerateLogfileNameTest, DatePartsOrWeekday) {
    // A Wednesday, which explains the _3 added to names that hold no date parts.
    const rt::TDateTime wednesday = rt::EncodeDate(2026, 12, 16);
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"D:/logs/run%YYYY%%MM%%DD%.TXT", "D:/logs/run20261216.txt"},
        {"run%YYYY%.log", "run2026"},
        {"client.log", "client_3.log"},
        {"client", "client_3.log"},
        {"CLIENT.TXT", "CLIENT.TXT_3.log"},
        {"trace.txt", "trace_3.txt"},
        {"  ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKx2ApplicationProfile::GenerateLogfileName(c.pattern, wednesday), c.expected)
            << c.pattern;
}

TEST_F(Kx2ApplicationProfileTest, ConnectionModeAndLoginTypeGiveProductCode) {
    struct Case {
        const char* mode;
        int userType;
        int expectedMode;
        bool pureIMode, master;
        int pCode;
    } cases[] = {
        {"M", 9, 1, false, true, 2003},
        {"I", 9, 1, true, false, 2004},
        {"A", 0, 2, false, false, 2002},
        {"", 9, 0, false, false, 2001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TKx2ApplicationProfile& profile =
            load(QByteArray("ConnectionMode=") + c.mode + "\nPreferenceOff=Y\n");
        profile.SetAccountLoginType(c.userType);
        EXPECT_EQ(profile.Mode, c.expectedMode);
        EXPECT_EQ(profile.GetIsPureIMode(), c.pureIMode);
        EXPECT_EQ(profile.GetIsMasterLogin(), c.master);
        EXPECT_EQ(profile.ProductCode(), c.pCode);
        EXPECT_EQ(profile.PreferenceOff, c.expectedMode != 0);
    }
}

TEST_F(Kx2ApplicationProfileTest, SwitchesAndListsFromClientApp) {
    TKx2ApplicationProfile& profile = load(
        "SummaryIDList= 1,2 \nStatusbarSummaryIDList=2, 3\nAllowCustomFont=no\n"
        "BtnResponseInterval=abc\nMaxManualBookCount=\nT1Market=SEHK,SZSE\n");
    // The two lists are merged, trimmed and freed of duplicates: "1,2" and "2, 3" give 1, 2, 3.
    EXPECT_EQ(profile.SummaryIDList, QStringList({"1", "2", "3"}));
    EXPECT_FALSE(profile.AllowCustomFont);
    // Not in the ini, so the default shows; PTAAvgPriceRange below is the same.
    EXPECT_TRUE(profile.LoadOnDemand);
    // Text that is no number falls back to 1000, and the empty count on the next line to -1.
    EXPECT_EQ(profile.BtnResponseInterval, 1000);
    EXPECT_EQ(profile.MaxManualBookCount, -1);
    EXPECT_EQ(profile.PTAAvgPriceRange, "0.1,0.1");
    EXPECT_EQ(profile.T1Market, QStringList({"SEHK", "SZSE"}));
    EXPECT_TRUE(profile.LogFileName.isEmpty());  // no logfile: no log opened
}

TEST_F(Kx2ApplicationProfileTest, LogFileWithoutFolderGoesUnderTheUserFolder) {
    TKx2ApplicationProfile& profile = load("logfile=client%YYYY%.txt\ndumpfile=dump.txt\n");
    const QString folder = dir.filePath("user/logfile/");
    // The name holds the current year, so just its start and end are compared.
    EXPECT_TRUE(profile.LogFileName.startsWith(folder)) << profile.LogFileName.toStdString();
    EXPECT_TRUE(profile.LogFileName.endsWith(".txt"));
    EXPECT_EQ(profile.DumpFileName, folder + "dump.txt");
    EXPECT_EQ(zubLogFileName(), profile.LogFileName);
    EXPECT_TRUE(QFileInfo::exists(profile.LogFileName));
}

}  // namespace

// The program's price grids are a little taller than the package's default: a 12-point font
// gives 22-pixel rows (12 x 1.8 = 21.6, rounded up), from before any frame exists.
TEST(PriceFrameFontRatio, TheProgramSetsItsOwnRatio) {
    EXPECT_DOUBLE_EQ(PriceFrame_Default_Font_Ratio, 1.8);
    QFont font;
    font.setPointSize(12);
    EXPECT_EQ(PriceFrameRowHeight(font), 22);
}
