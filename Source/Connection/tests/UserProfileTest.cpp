/*
 * Exercises user profiles, profile lists and the settings they read, against a real test database
 * and INI files in a temporary directory. SetUp fills the database, points the process at the
 * directory and logs dealer1 in; each test then calls configure before it makes a profile, because
 * the constructor already reads the settings and, for the session user, the database. The currency
 * rows of that load do not stay in the profile but end up in the shared TUserConfigMgr. Session,
 * profile, list and settings are process-wide instances, so TearDown clears them for the next
 * test.
 */
#include "UserProfile.h"

#include "DatabaseAccess.h"
#include "EnvVar.h"
#include "Kx2ApplicationProfile.h"
#include "FakeSessionModel.h"
#include "Kx2BaseSessionModel.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "UserConfigMgr.h"
#include "rtDatabase.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// The broker's database with the session user dealer1, two members, an outsider and the
// order system's routing and currency settings.
class UserProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current directory belongs to the whole process, so the old one is kept for TearDown
        // to put back.
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        aliasFile = dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        database = std::make_unique<testpeer::TestDatabase>(dir.filePath("broker.db"));
        database->writeAlias(aliasFile, "ZUBDATA");
        // The member text is untidy on purpose: a blank line, spaces round dealer3, dealer2 twice
        // and dealer1 himself. Read correctly it gives three keys in first-seen order. The other
        // values come back as AdminUser 1, UserGroup G1, DummyAccount D001 and Active.
        database->addUser("dealer1", "Dealer One", 1, "G1",
                          "dealer2\r\n\r\n dealer3 \r\ndealer2\r\ndealer1", "D001", true);
        database->addUser("dealer2", "Dealer Two");
        database->addUser("dealer3", "Dealer Three");
        // This user has a row but stands in nobody's member text, which makes him the outsider of
        // the list test.
        database->addUser("other1", "Other One");
        database->addRoutingDestination("SEHK");
        database->addRoutingDestination("HKFE");
        database->addRiskAttribute("ORD", "0", "***", "ZUBBaseCurrency", "USD");
        database->addRiskAttribute("ORD", "0", "***", "TradeAbleCur", "HKD,USD");
        // The only row for a single account. CNY therefore counts while UnconvertCurrencyByAccount
        // is not set, and must be left out once it is "y".
        database->addRiskAttribute("ORD", "1", "C1", "UnConvertCur", "CNY");
        // A row of another system with the same attribute name; if the query did not filter by
        // system, JPY could replace USD.
        database->addRiskAttribute("ITS", "0", "***", "ZUBBaseCurrency", "JPY");
        // Two of the entitlements name markets; Sales is there to show that others add none.
        login("dealer1", {"SEHKTrade", "HKFETrade", "Sales"});
    }
    // The list goes before the profile, because a list built for the session user holds that same
    // profile object as its first entry. The database object goes only after TZubDM has been
    // reset.
    void TearDown() override {
        TUserProfileList::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TKx2BaseSessionModel::SetInstance(nullptr);
        TZubDM::ResetInstance();
        database.reset();
        rt::TSession::Default().setConfigFile(QString());
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    // Writes zub.ini first and makes the two settings objects afterwards, so that they start from
    // the new text. The second argument follows the CLIENT APP keys and may open sections of its
    // own. A test may call this again to change settings midway; the new TUserConfigMgr then holds
    // nothing loaded earlier.
    void configure(const QByteArray& clientApp, const QByteArray& more = QByteArray()) {
        dir.write("zub.ini", "[CLIENT APP]\n" + clientApp + more);
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    }
    // Replaces the whole session, so a second call changes the entitlements seen from then on
    // without touching profiles that already exist.
    void login(const QString& user, const QStringList& entitlements) {
        auto session = std::make_unique<FakeSessionModel>();
        session->setLogin(user, QString());
        session->grant(entitlements);
        TKx2BaseSessionModel::SetInstance(std::move(session));
    }

    // Declared first and so destroyed last, after the database object whose file lies in it.
    kx2test::TempDir dir;
    kx2test::EnvVar iniHost{"KX2_INI_HOST", "127.0.0.1:9"};
    QString aliasFile;
    std::unique_ptr<testpeer::TestDatabase> database;
    QString m_oldCurrent;
};

}  // namespace

TEST_F(UserProfileTest, SessionUserIsReadFromTheDatabase) {
    configure("ConnectionMode=\n");
    // The id equals the session's login, so the constructor alone does the whole load.
    TUserProfile profile("dealer1", "pw");
    EXPECT_TRUE(profile.Loaded);
    EXPECT_EQ(profile.ProfileKind, u'C');
    EXPECT_EQ(profile.StatusText, "Normal");
    EXPECT_EQ(profile.Password, "pw");
    EXPECT_EQ(profile.FullName, "Dealer One");
    EXPECT_EQ(profile.AdminUser, 1);
    EXPECT_EQ(profile.UserGroup, "G1");
    EXPECT_EQ(profile.DummyAccount, "D001");
    EXPECT_TRUE(profile.Active);
    EXPECT_EQ(profile.RoutingDestinations, QStringList({"SEHK", "HKFE"}));
    ASSERT_NE(profile.ConfigFile, nullptr);
    // Blank lines and repeats give each member once; the user is a member of his own list.
    EXPECT_EQ(profile.GetAccessableUser().Keys(), QStringList({"dealer2", "dealer3", "dealer1"}));
    EXPECT_TRUE(profile.isAccessableUser("dealer3"));
    EXPECT_FALSE(profile.isAccessableUser("other1"));
    EXPECT_EQ(profile.GetAccessableUser().GetItem("dealer3")->Text, "dealer3");

    // Only the order system's currency rows count.
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    EXPECT_EQ(config.BaseCurrency, "USD");
    EXPECT_EQ(config.GetMultiCurrencyList(), "HKD,USD");
    EXPECT_TRUE(config.IsMultiCurrency());
    // CNY comes from the row of account C1, which counts here because UnconvertCurrencyByAccount
    // is absent.
    EXPECT_TRUE(config.IsAloneCurrency("CNY"));
}

TEST_F(UserProfileTest, CurrencyRowsOfTheWholeSystemOnlyWhenUnconvertibleCurrencyIsByAccount) {
    configure("UnconvertCurrencyByAccount=y\n");
    // Same key as the USD row of SetUp, with a null value. The expected HKD shows that the null
    // takes effect and does not leave USD standing.
    database->addRiskAttribute("ORD", "0", "***", "ZUBBaseCurrency", QVariant());
    TUserProfile profile("dealer1", "pw");
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    EXPECT_EQ(config.BaseCurrency, "HKD");  // an empty base currency is HKD
    EXPECT_EQ(config.GetMultiCurrencyList(), "HKD,USD");
    EXPECT_FALSE(config.IsAloneCurrency("CNY"));  // that row is an account's
}

TEST_F(UserProfileTest, OtherUserRunsNoQueryAndHasNoMembers) {
    configure("");
    // dealer2 has a row in the database, yet his profile stays empty because the session belongs
    // to dealer1.
    TUserProfile profile("dealer2", "");
    EXPECT_FALSE(profile.Loaded);
    EXPECT_EQ(profile.FullName, "");
    EXPECT_TRUE(profile.RoutingDestinations.isEmpty());
    EXPECT_EQ(profile.GetAccessableUser().Count(), 0);
    // The session user's load would have put HKD,USD here, so an empty list shows that the
    // currency rows were not read either.
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetMultiCurrencyList(), "");
}

TEST_F(UserProfileTest, DatabaseFailuresAreLoggedAndLeaveTheUserIdAsName) {
    configure("");
    // Without the alias section no connection can be made. It has to go before the profile is
    // constructed, since that is when the queries run.
    rt::TIniFile(aliasFile).EraseSection("ZUBDATA");
    kx2test::LogCapture log;
    TUserProfile profile("dealer1", "secretpw");
    EXPECT_FALSE(profile.Loaded);
    EXPECT_EQ(profile.FullName, "dealer1");
    EXPECT_TRUE(profile.RoutingDestinations.isEmpty());
    // The member text could not be read, but the user still counts as a member of his own list.
    EXPECT_EQ(profile.GetAccessableUser().Keys(), QStringList({"dealer1"}));
    // One failed query does not stop the next: the user, the destinations and the risk attributes
    // each leave their own error.
    const QStringList errors = log.texts(zubLogError);
    EXPECT_TRUE(
        errors.contains("Query user_file[dealer1] failed: Cannot connect to database zubdata"))
        << errors.join('\n').toStdString();
    EXPECT_TRUE(
        errors.contains("Query orsconfig[dealer1] failed: Cannot connect to database zubdata"));
    EXPECT_TRUE(errors.contains("Query RiskMan_file failed"));
    // Looks at the texts of all log levels, not just the errors, for the password.
    for (const QString& text : log.texts())
        EXPECT_FALSE(text.contains("secretpw"));
}

TEST_F(UserProfileTest, TradeMarketsComeFromTheTradeEntitlements) {
    configure("");
    TUserProfile profile("dealer1", "pw");
    // The market is what stands before "Trade": SEHKTrade gives SEHK. The order is that of the
    // entitlements.
    EXPECT_EQ(profile.GetExchageTradeList(), QStringList({"SEHK", "HKFE"}));
    // Built once: entitlements of a later session do not change it.
    login("dealer1", {"SEHKTrade", "HKFETrade", "SZSETrade"});
    EXPECT_EQ(profile.GetExchageTradeList(), QStringList({"SEHK", "HKFE"}));
    // The rights of functions that hold the word name no market.
    login("dealer1", {"Rpt.VornClientTrade", "PostTradeAllocation", "BookTradeEntry",
                      "TradeStatistics", "USTrade", "TradeMultiCurrency"});
    // A new profile is needed here because the first one keeps its list. Rpt.VornClientTrade also
    // ends in "Trade", so the ending alone does not make a market; of the six only USTrade does.
    TUserProfile other("dealer1", "pw");
    EXPECT_EQ(other.GetExchageTradeList(), QStringList({"US"}));
}

TEST_F(UserProfileTest, WhoseOrdersAreMine) {
    struct Case {
        const char* mode;
        bool iProfile;
        const char* user;
        const char* account;
        bool mine;
    } cases[] = {
        {"", false, "dealer1", "X", true},
        {"", false, "DEALER1", "dealer1", false},  // exact comparison
        {"I", true, "someone", "dealer1", true},   // i-Mode: the account is the login
        {"I", true, "dealer1", "C001", false},
        {"A", true, "dealer1", "C001", true},  // AE-Mode: the user
        {"A", true, "someone", "dealer1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.user + " " + c.account);
        // The mode is written before the profile is made, so each row runs with its own settings.
        configure(QByteArray("ConnectionMode=") + c.mode + "\n");
        // Held as the base type, so isMine is reached through TUserProfile for both kinds.
        std::unique_ptr<TUserProfile> profile;
        if (c.iProfile)
            profile = std::make_unique<TiUserProfile>("dealer1", "pw");
        else
            profile = std::make_unique<TUserProfile>("dealer1", "pw");
        EXPECT_EQ(profile->isMine(c.user, c.account), c.mine);
    }
}

TEST_F(UserProfileTest, SoundsFallBackToTheDefaultSoundSection) {
    configure("sound=Quiet\n",
              "[Quiet]\nOrderFilled=soft.wav\n"
              "[DefaultSound]\nOrderFilled=loud.wav\nOrderRejected=reject.wav\n");
    // Not the session user: sounds come from the INI file and need no database load.
    TUserProfile profile("dealer2", "");
    EXPECT_EQ(profile.getCurrentSoundProfile(), "Quiet");
    QString file;
    profile.getCustomSound("OrderFilled", file);
    EXPECT_EQ(file, "soft.wav");
    // Quiet has no OrderRejected, so the value is taken from DefaultSound. The fallback works key
    // by key, as OrderFilled still came from Quiet.
    profile.getCustomSound("OrderRejected", file);
    EXPECT_EQ(file, "reject.wav");
    profile.getSetting("Quiet", "OrderFilled", file);
    EXPECT_EQ(file, "soft.wav");

    // The same profile object now answers differently, so the sound section is looked up at each
    // call and not kept from construction. Without a sound key the name is DefaultSound.
    configure("");
    EXPECT_EQ(profile.getCurrentSoundProfile(), "DefaultSound");
}

TEST_F(UserProfileTest, CustomSettingsOfZubProfileIni) {
    configure("");
    dir.write("zubProfile.ini", "[MISC]\nSymbolCharacters=ABC\n[Custom]\nA=1\nB=two\n");
    TUserProfile profile("dealer2", "");
    // The path lies in the current directory, which SetUp moved to the temporary one.
    EXPECT_EQ(TUserProfile::GetProfilePath("zubProfile.ini"), dir.filePath("zubProfile.ini"));
    // The section is written [Custom] in the file, so the lookup ignores case.
    std::unique_ptr<QStringList> lines = profile.LoadCustomSetting("custom");
    EXPECT_EQ(*lines, QStringList({"A=1", "B=two"}));
    EXPECT_EQ(profile.ProfileSections, QStringList({"MISC", "Custom"}));
    // An unknown section gives an empty list and not a null pointer, so the result can be
    // dereferenced.
    EXPECT_EQ(*profile.LoadCustomSetting("none"), QStringList());
}

TEST_F(UserProfileTest, RegisteredProfileAndTheMissingOne) {
    configure("");
    {
        kx2test::LogCapture log;
        // With nothing registered the call returns null and logs one error, so a caller has to be
        // ready for null.
        EXPECT_EQ(TUserProfile::GetInstance(), nullptr);
        EXPECT_EQ(log.texts(zubLogError),
                  QStringList({"No CustomLogin defined. Application quited"}));
    }
    auto owned = std::make_unique<TUserProfile>("dealer1", "pw");
    // setInstance takes ownership, so the plain pointer is kept beforehand for the comparison.
    TUserProfile* profile = owned.get();
    TUserProfile::setInstance(std::move(owned));
    EXPECT_EQ(TUserProfile::GetInstance(), profile);
}

TEST_F(UserProfileTest, ProfileListHoldsTheMembersAndNamesOtherUsersOnDemand) {
    for (bool loadNonMember : {false, true}) {
        SCOPED_TRACE(loadNonMember);
        configure(loadNonMember ? "LoadNonMemberUser=Y\n" : "LoadNonMemberUser=N\n");
        // Registered before the list is built, as the list takes its members from the registered
        // profile.
        TUserProfile::setInstance(std::make_unique<TUserProfile>("dealer1", "pw"));
        TUserProfile* own = TUserProfile::GetInstance();
        TUserProfileList list;
        EXPECT_EQ(list.LoadNonMemberUser, loadNonMember);
        ASSERT_EQ(list.GetUserProfileCount(), 3);
        // The user's own profile comes first and is the registered object itself, not a copy,
        // although dealer1 is the last key of his member list.
        EXPECT_EQ(list.GetUserProfileByIndex(0), own);
        // Members are read from the database when the list is built, without a password of their
        // own.
        TUserProfile* member = list.GetUserProfile("dealer2");
        EXPECT_EQ(member, list.GetUserProfileByIndex(1));
        EXPECT_EQ(member->FullName, "Dealer Two");
        EXPECT_TRUE(member->Loaded);
        EXPECT_EQ(member->Password, "");
        // Valid indexes run from 0 to 2 here; one past the end gives null.
        EXPECT_EQ(list.GetUserProfileByIndex(3), nullptr);

        // Asking for an unknown id adds an entry, so the count goes from 3 to 4. LoadNonMemberUser
        // decides only whether the name is looked up; Loaded stays false either way.
        TUserProfile* outsider = list.GetUserProfile("other1");
        EXPECT_EQ(list.GetUserProfileCount(), 4);
        EXPECT_EQ(outsider->FullName, loadNonMember ? "Other One" : "");
        EXPECT_FALSE(outsider->Loaded);
        // A second request finds the entry made by the first, so the pointer is the same and no
        // duplicate appears.
        EXPECT_EQ(list.GetUserProfile("other1"), outsider);
        // Ends this pass with no profile registered; the next one registers its own after
        // configure has written the other setting.
        TUserProfile::setInstance(nullptr);
    }
}

TEST_F(UserProfileTest, OrderServerProfileTakesMembersAndDummyAccountFromTheServer) {
    configure("ConnectionMode=I\n");
    TiUserProfile profile("C001", "pw");
    EXPECT_EQ(profile.ProfileKind, u'I');
    EXPECT_FALSE(profile.Loaded);
    EXPECT_EQ(profile.FullName, "");  // no database in this mode
    // Until the server sends members, the user is the only one in his list.
    EXPECT_EQ(profile.GetAccessableUser().Keys(), QStringList({"C001"}));
    profile.setDummyAccount("D9");
    // An empty value does not overwrite: D9 from the call before stays.
    profile.setDummyAccount("");
    EXPECT_EQ(profile.DummyAccount, "D9");
    // The text does not name C001, yet he stays first in the list; the new members are added after
    // him, while MemberText keeps the text as received.
    profile.SetMemberList("C002\nC003\n");
    EXPECT_EQ(profile.MemberText, "C002\nC003\n");
    EXPECT_EQ(profile.GetAccessableUser().Keys(), QStringList({"C001", "C002", "C003"}));

    // Unlike the database list, this one starts empty and makes its profiles on request, each of
    // the server kind.
    TiUserProfileList list;
    EXPECT_EQ(list.GetUserProfileCount(), 0);
    TUserProfile* other = list.GetUserProfile("C002");
    ASSERT_NE(dynamic_cast<TiUserProfile*>(other), nullptr);
    EXPECT_EQ(list.GetUserProfile("C002"), other);
    EXPECT_EQ(list.GetUserProfileCount(), 1);
}

// A plain TEST, since neither database nor session is needed. The list is compared whole, so a
// second log line at this level would fail it.
TEST(SessionTimerExport, OnlyLogsTheInterval) {
    kx2test::LogCapture log;
    setZubSessionTimer1(1800);
    EXPECT_EQ(log.texts(zubLogInfo), QStringList({"set SSM timeout to 1800"}));
}
