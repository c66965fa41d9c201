#include "LogCapture.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "rtDatabase.h"
#include "zubProfile.h"

#include <gtest/gtest.h>

namespace {

// The broker's risk table in a SQLite file, reached through the alias "RISKDB", with rows of
// every receiver kind and some that must never be read (other target systems, other kinds).
struct ProfileFixture : ::testing::Test {
    kx2test::TempDir dir;
    testpeer::TestDatabase data{dir.filePath("broker.db")};
    rt::TDatabase db;
    QList<double> ratios;
    QList<QPair<QString, QString>> margins;

    void SetUp() override {
        const QString aliases = dir.filePath("dbalias.ini");
        data.writeAlias(aliases, "RISKDB");
        rt::TSession::Default().setConfigFile(aliases);
        db.AliasName = "RISKDB";

        data.addRiskAttribute("ORD", "10", "AC1", "MaxQty", 5000);
        data.addRiskAttribute("ORD", "10", "AC1", "Blocked", QVariant());
        data.addRiskAttribute("ORD", "10", "AC2", "MaxQty", 10);
        data.addRiskAttribute("ORD", "0", "AC1", "Symbol", "not an account");
        data.addRiskAttribute("BOS", "10", "AC1", "Foreign", "x");
        data.addRiskAttribute("ORD", "0", "700", "Lot", 100);
        data.addRiskAttribute("ORD", "13", "U1", "Limit", 3);
        data.addRiskAttribute("ORD", "20", "HKEX", "Open", "Y");
        data.addRiskAttribute("ORD", "ALL", "ALL", "Credit", "1e6");
        data.addRiskAttribute("ORD", "SYS", "SYS", "Credit", "2");

        setAllCode("ALL");
        initializeProfile(
            &db, [this](double r) { ratios << r; },
            [this](const QString& id, const QString& v) { margins << qMakePair(id, v); });
    }

    void TearDown() override {
        initializeProfile(nullptr, {}, {});
        setAllCode("ALL");
        rt::TSession::Default().setConfigFile(QString());
    }

    static QStringList lines(const zubProfileRec* p) { return p->toStringList(); }
};

}  // namespace

TEST(ProfileSetup, RequestsBeforeInitializationRaise) {
    initializeProfile(nullptr, {}, {});
    const std::function<void()> requests[] = {
        [] { getClientProfile("A"); }, [] { getSecurityProfile("A"); },
        [] { getUserProfile("A"); },   [] { getExchProfile("A"); },
        [] { getOMProfile(); },        [] { processProfile("set", "X|1|ORD|10|A|"); }};
    for (const auto& request : requests) {
        try {
            request();
            ADD_FAILURE() << "no error";
        } catch (const EProfileError& e) {
            EXPECT_EQ(e.message(), "initializeProfile must be called before using zubProfile.");
        }
    }
}

TEST_F(ProfileFixture, EachKindReadsItsOwnRowsOnceAndAgainAfterRefresh) {
    EXPECT_EQ(lines(getClientProfile("AC1")), QStringList({"Blocked=", "MaxQty=5000"}));
    EXPECT_EQ(getClientProfile("AC1")->key, "AC1");
    EXPECT_EQ(lines(getSecurityProfile("700")), QStringList({"Lot=100"}));
    EXPECT_EQ(lines(getUserProfile("U1")), QStringList({"Limit=3"}));
    EXPECT_EQ(lines(getExchProfile("HKEX")), QStringList({"Open=Y"}));
    EXPECT_EQ(lines(getOMProfile()), QStringList({"Credit=1e6"}));
    EXPECT_EQ(lines(getClientProfile("NONE")), QStringList());

    QString value;
    zubClientProfile* ac1 = getClientProfile("AC1");
    EXPECT_EQ(ac1->getValue("MaxQty", value), 2);
    EXPECT_EQ(value, "5000");
    EXPECT_EQ(ac1->getValue("maxqty", value), -1);  // names keep their letter case
    EXPECT_EQ(value, "");
    EXPECT_EQ(ac1->getValue("Blocked", value), 2);
    EXPECT_EQ(value, "");

    // Cached: a change in the table is not seen until the cache is dropped.
    data.addRiskAttribute("ORD", "10", "AC1", "MaxQty", 1);
    EXPECT_EQ(getClientProfile("AC1"), ac1);
    EXPECT_EQ(ac1->Values("MaxQty"), "5000");
    profileRefresh();
    EXPECT_EQ(getClientProfile("AC1")->Values("MaxQty"), "1");
}

TEST_F(ProfileFixture, TheAllCodeIsBoundWhenTheQueriesAreBuilt) {
    setAllCode("SYS");
    EXPECT_EQ(lines(getOMProfile()), QStringList({"Credit=1e6"}));  // still the old queries
    initializeProfile(&db, {}, {});
    profileRefresh();
    EXPECT_EQ(lines(getOMProfile()), QStringList({"Credit=2"}));

    // A code that would widen a statement built from text matches no row at all.
    setAllCode("ALL' or '1'='1");
    initializeProfile(&db, {}, {});
    profileRefresh();
    EXPECT_EQ(lines(getOMProfile()), QStringList());
}

TEST_F(ProfileFixture, NoticesUpdateTheCacheLoadingFirstWhenNeeded) {
    // Not cached yet: the account is read, then its line replaced.
    processProfile("set", "MaxQty|7|ORD|10|AC2|");
    EXPECT_EQ(lines(getClientProfile("AC2")), QStringList({"MaxQty=7"}));
    processProfile("set", "New|a|ORD|10|AC2|");
    EXPECT_EQ(lines(getClientProfile("AC2")), QStringList({"MaxQty=7", "New=a"}));
    // Any other command only removes.
    processProfile("delete", "MaxQty|9|ORD|10|AC2|");
    EXPECT_EQ(lines(getClientProfile("AC2")), QStringList({"New=a"}));

    processProfile("set", "Lot|500|ORD|0|700|");
    processProfile("set", "Limit|4|ORD|13|U1|");
    processProfile("set", "Open|N|ORD|20|HKEX|");
    EXPECT_EQ(getSecurityProfile("700")->Values("Lot"), "500");
    EXPECT_EQ(getUserProfile("U1")->Values("Limit"), "4");
    EXPECT_EQ(getExchProfile("HKEX")->Values("Open"), "N");

    // Margin of a symbol goes to the callback only; of an account it is a profile line.
    processProfile("set", "MARGIN|0.25|ORD|0|700|");
    EXPECT_EQ(margins, (QList<QPair<QString, QString>>{{"700", "0.25"}}));
    EXPECT_EQ(getSecurityProfile("700")->IndexOfName("MARGIN"), -1);
    processProfile("set", "MARGIN|0.5|ORD|10|AC2|");
    EXPECT_EQ(getClientProfile("AC2")->Values("MARGIN"), "0.5");
    EXPECT_EQ(margins.size(), 1);

    processProfile("set", "MKTRATIO|1.5|ORD|0||");
    EXPECT_EQ(ratios, QList<double>({1.5}));
}

TEST_F(ProfileFixture, UnusableNoticesAreLoggedOrIgnored) {
    kx2test::LogCapture log;
    const struct {
        const char* line;
        bool logged;
    } cases[] = {
        {"MKTRATIO|high|ORD|0||", true}, {"MaxQty|1|ORD|ten|AC1|", true},
        {"MaxQty|1|BOS|10|AC1|", false},  // another system's notice
        {"MaxQty|1|ORD|5|AC1|", false},   // a receiver kind without profiles
        {"MaxQty|1|ORD", false},          // too short: no target system
    };
    for (const auto& c : cases) {
        log.clear();
        processProfile("set", c.line);
        const QString expected = QStringLiteral("Cannot process command:set|") + c.line;
        EXPECT_EQ(log.contains(expected, zubLogError), c.logged) << c.line;
    }
    EXPECT_TRUE(ratios.isEmpty());
    EXPECT_EQ(getClientProfile("AC1")->Values("MaxQty"), "5000");

    const zubProfileMsg split("a|b|c");
    EXPECT_EQ(split.attribute, "a");
    EXPECT_EQ(split.value, "b");
    EXPECT_EQ(split.targetSystem, "");
    EXPECT_EQ(split.receiverId, "");
}

TEST_F(ProfileFixture, DatabaseErrorsReachTheCallerAndNothingIsCached) {
    data.exec("DROP TABLE RiskMan_File");
    EXPECT_THROW(getClientProfile("AC1"), rt::EDatabaseError);
    data.exec(
        "CREATE TABLE RiskMan_File (TargetSystem VARCHAR(10), receiverType VARCHAR(10),"
        " receiverID VARCHAR(40), attribute VARCHAR(40), value VARCHAR(255))");
    data.addRiskAttribute("ORD", "10", "AC1", "MaxQty", 8);
    EXPECT_EQ(lines(getClientProfile("AC1")), QStringList({"MaxQty=8"}));
}
