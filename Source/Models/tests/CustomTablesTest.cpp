// The in-memory custom account-balance table: loaded once from the broker's database for
// the logged-in user's accounts, or merged from order-server rows.
#include "AttrObject.h"
#include "DatabaseAccess.h"
#include "LogCapture.h"
#include "OrderEnvironment.h"
#include "TestDatabase.h"
#include "UserProfile.h"
#include "ZUBCustomTables.h"
#include "rtDatabase.h"

#include <gtest/gtest.h>

namespace {

// Builds a message from text in which field numbers and values alternate, each closed by a bar:
// "10|ACC1|23|HKD|" sets field 10 to ACC1 and field 23 to HKD.
std::unique_ptr<TAttrObject> row(const QByteArray& pairs) {
    auto attrs = std::make_unique<TAttrObject>();
    attrs->processCommand("image|1|" + pairs);
    return attrs;
}

class CustomTables : public ::testing::Test {
protected:
    // The logged-in user is U1 with U2 as member, so accounts of these two users count as the
    // desk's own. The table manager is reset last, so that no table held from an earlier test is
    // read.
    void SetUp() override {
        aliasFile = env.dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(env.dir.filePath("zub.db"));
        db->writeAlias(aliasFile, QStringLiteral("zubdata"));
        auto profile = std::make_unique<TiUserProfile>("U1", "pw");
        profile->SetMemberList("U2");
        TUserProfile::setInstance(std::move(profile));
        TZUBCustomTableMgr::ResetInstance();
    }
    // The manager, profile, data module and session are process-wide and outlive the fixture;
    // without these resets the next test would start with this one's state.
    void TearDown() override {
        TZUBCustomTableMgr::ResetInstance();
        TUserProfile::setInstance(nullptr);
        db.reset();
        TZubDM::ResetInstance();
        rt::TSession::Default().setConfigFile(QString());
    }
    void addBalance(const QString& account, const QString& currency, const QVariantMap& limits) {
        QVariantMap columns = limits;
        columns.insert("AccountID", account);
        columns.insert("Currency", currency);
        db->addRow("zub_CustomAccountBalance", columns);
    }
    // Asks the manager on each call, so it follows a reset. A reference kept across ResetInstance
    // would not.
    TZUBCustomAccountBalance& table() { return *TZUBCustomTableMgr::GetInstance().AccountBalance; }

    // Declared first and so destroyed last: the alias file and the database lie in its directory.
    ordertest::OrderEnvironment env;
    kx2test::LogCapture log;
    QString aliasFile;
    std::unique_ptr<testpeer::TestDatabase> db;
};

}  // namespace

TEST_F(CustomTables, LoadsTheUsersRowsOnceAndNullColumnsReadAsZero) {
    db->addCustomer("A1", "U1");
    db->addCustomer("B2", "U2");
    db->addCustomer("C9", "U9");
    addBalance("A1", "HKD", {{"Limit01", 1.5}, {"Limit05", 500}, {"Limit20", 20}});
    addBalance("B2", "USD", {{"Limit05", 7}});
    addBalance("C9", "HKD", {{"Limit05", 9}});  // another user's account
    table().Load();
    ASSERT_TRUE(table().Loaded);
    EXPECT_EQ(table().Count(), 2);
    // The key is account, underscore, currency.
    const TZUBCustomAccountBalanceItem* a1 = table().GetItem("A1_HKD");
    ASSERT_NE(a1, nullptr);
    EXPECT_DOUBLE_EQ(a1->Limit(1), 1.5);
    EXPECT_DOUBLE_EQ(a1->Limit05(), 500);
    EXPECT_DOUBLE_EQ(a1->Limit(7), 0);  // null column
    EXPECT_DOUBLE_EQ(a1->Limit(20), 20);
    EXPECT_EQ(table().GetItem("C9_HKD"), nullptr);
    EXPECT_EQ(table().GetItem(""), nullptr);
    // The user ids are bound, never part of the text.
    EXPECT_FALSE(table().SelectText.contains("U1"));

    // A second load without clearing the flag reads nothing; a cleared flag reloads and
    // overwrites the held rows.
    addBalance("A1", "HKD", {{"Limit05", 600}});
    // Loaded is still true, so the stored 600 goes unseen and the held 500 stays.
    table().Load();
    EXPECT_DOUBLE_EQ(table().GetItem("A1_HKD")->Limit05(), 500);
    table().Loaded = false;
    table().Load();
    EXPECT_DOUBLE_EQ(table().GetItem("A1_HKD")->Limit05(), 600);
    EXPECT_EQ(log.count("Error found while loading zub_CustomAccountBalance: "), 0);
}

TEST_F(CustomTables, AFailedLoadIsLoggedAndStaysMarkedLoaded) {
    db->exec("DROP TABLE zub_CustomAccountBalance");
    table().Load();
    EXPECT_TRUE(table().Loaded);
    EXPECT_EQ(table().Count(), 0);
    EXPECT_EQ(log.count("Error found while loading zub_CustomAccountBalance: "), 1);
    // The failed load has set Loaded, so this call asks nothing and the count stays at 1. A caller
    // that wants another try must clear the flag.
    table().Load();
    EXPECT_EQ(log.count("Error found while loading zub_CustomAccountBalance: "), 1);
}

TEST_F(CustomTables, ServerRowsMergeByCaseFreeKey) {
    struct Case {
        QByteArray pairs;
        bool stored;
    } cases[] = {
        {"10|ACC1|200|3|", false},  // no currency
        {"23|HKD|200|3|", false},   // no account
        {"10|ACC1|23|HKD|200|11|204|55|", true},
    };
    // The cases share one table, so the count of 1 after the loop also shows that the refused rows
    // left nothing behind.
    for (const Case& c : cases) {
        auto message = row(c.pairs);
        EXPECT_EQ(table().UpdateFromAttributes(message.get()) != nullptr, c.stored) << c.pairs.constData();
    }
    EXPECT_EQ(table().UpdateFromAttributes(nullptr), nullptr);
    EXPECT_EQ(table().Count(), 1);
    const TZUBCustomAccountBalanceItem* item = table().GetItem("acc1_hkd");
    ASSERT_NE(item, nullptr);
    // Limit n comes from field 199 + n: 200 gives Limit(1) = 11 and 204 gives Limit(5) = 55.
    // Fields absent from the message read as 0.
    for (int n = 1; n <= 20; ++n)
        EXPECT_DOUBLE_EQ(item->Limit(n), n == 1 ? 11 : n == 5 ? 55 : 0) << n;
    // A later row for the same key overwrites every limit; a value that is no number is 0.
    auto later = row("10|acc1|23|hkd|204|x|219|9|");
    // The same pointer comes back, so the row is updated in place and item stays usable. Field 200
    // is absent and 204 is "x", so both limits fall to 0, while 219 sets Limit(20) to 9.
    EXPECT_EQ(table().UpdateFromAttributes(later.get()), item);
    EXPECT_DOUBLE_EQ(item->Limit(1), 0);
    EXPECT_DOUBLE_EQ(item->Limit05(), 0);
    EXPECT_DOUBLE_EQ(item->Limit(20), 9);
}
