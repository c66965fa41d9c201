/*
 * Exercises the account model and its records, first in memory and then against a test database.
 * Both fixtures own an AccountEnvironment whose model the tests work on; some tests install a
 * counting model through TAccountModel::SetInstance and put the environment's model back before
 * their local one goes out of scope. Changes reach the model as direct calls or attribute objects,
 * and the results are checked through getters, event channels and written files. The database
 * tests get their accounts from table rows, either in bulk through LoadInitialAccount or singly
 * when GetAccountInfo meets an id that is not loaded yet.
 */
#include "AccountTestSupport.h"
#include "AttrObject.h"
#include "Kx2EventMgr.h"
#include "LogCapture.h"
#include "TestDatabase.h"
#include "rtCodePage.h"
#include "rtDatabase.h"
#include "rtIniFile.h"

#include <gtest/gtest.h>

using accounttest::AccountEnvironment;
using accounttest::TestAccountModel;

namespace {

// Puts a fixed "image|X|" head in front of the key and value pairs, so a test spells out just the
// fields it cares about. The caller owns the result; a temporary passed on with .get() lives until
// the end of that full expression, which covers the handler call but no later use of the pointer.
std::unique_ptr<TAttrObject> attrs(const QByteArray& pairs) {
    auto item = std::make_unique<TAttrObject>();
    item->processCommand("image|X|" + pairs);
    return item;
}

// Answers the lazy loads of the records with fixed values and counts the questions.
class AnsweringModel : public accounttest::TestAccountModel {
public:
    // A getter that asks again on each call shows up here as a count above 1, even when the value
    // it returns is right.
    int statusAsked = 0, classAsked = 0, dayTradeAsked = 0, bcanLoads = 0;
    // The day trade answer is negative on purpose: it lets a test tell the loaded value apart from
    // the -1 that the record reports.
    int status = 3, dayTrade = -7;
    QString marginClass;
    std::function<void(const QString&)> onLoadBCAN;
    int LoadRiskManAcctStatus(const QString&) override {
        ++statusAsked;
        return status;
    }
    void LoadZUBGroupMembersSingleAcctMarginClass(const QString&, QString& text) override {
        ++classAsked;
        text = marginClass;
    }
    int LoadDayTradeStatusByAcct(const QString&) override {
        ++dayTradeAsked;
        return dayTrade;
    }
    void LoadBCANByID(const QString& id) override {
        ++bcanLoads;
        // Calling an empty std::function throws, so tests that set no callback still get their
        // load counted and nothing else.
        if (onLoadBCAN)
            onLoadBCAN(id);
    }
};

class AccountModelTest : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last, after the log capture has gone.
    AccountEnvironment env;
    kx2test::LogCapture log;
};

}  // namespace

TEST_F(AccountModelTest, LazyPartsAskTheModelOnceAndKeepTheirDefaults) {
    // With no model installed there is nobody to ask, so the record must answer from its own
    // defaults: 0, -1, "N/A" and a null pointer.
    TAccountModel::SetInstance(nullptr);
    TAccount loose;
    EXPECT_EQ(loose.GetAcctStatus(), 0);
    EXPECT_EQ(loose.AcctStatus, 0);
    EXPECT_EQ(loose.GetAcctDayTradeStatus(), -1);
    EXPECT_EQ(loose.GetAcctMarginClass(), "N/A");
    EXPECT_EQ(loose.GetCustomerPSL(), nullptr);

    AnsweringModel model;
    TAccountModel::SetInstance(&model);
    TAccount* a = model.add(QStringLiteral("A1"));
    EXPECT_EQ(a->GetAcctStatus(), 3);
    EXPECT_EQ(a->GetAcctStatus(), 3);
    EXPECT_EQ(model.statusAsked, 1);
    // The model answers -7, yet the record reports -1, and the second call does not ask again. An
    // unusable answer therefore counts as loaded; if it did not, each read of such an account
    // would go back to the model.
    EXPECT_EQ(a->GetAcctDayTradeStatus(), -1);
    EXPECT_EQ(a->GetAcctDayTradeStatus(), -1);
    EXPECT_EQ(model.dayTradeAsked, 1);
    // The same holds for text: the empty margin class becomes "N/A" and is remembered after one
    // question.
    EXPECT_EQ(a->GetAcctMarginClass(), "N/A");
    EXPECT_EQ(a->GetAcctMarginClass(), "N/A");
    EXPECT_EQ(model.classAsked, 1);
    EXPECT_EQ(a->GetCustomerPSL(), nullptr);
    // A load that finds nothing still sets the flag, which keeps a null result apart from one not
    // asked for yet.
    EXPECT_TRUE(a->CustomerPSLLoaded);
    EXPECT_NE(a->GetCustomerMultiBalanceList(), nullptr);
    EXPECT_EQ(a->GetFieldValue(afClientID), "");
    EXPECT_EQ(a->GetFieldValue(afHotList), "");
    // The instance is a raw pointer to a local object, so it has to be moved off before the
    // function returns.
    TAccountModel::SetInstance(env.model.get());
}

// In the empty mode the text comes from the loaded bits, so 3 gives "Suspend" and 2 gives "Sell
// Only", and switching LoadAcctStatus off gives "Normal" even for 3. In mode Qux the record's
// Status field decides between "Inactive" and "Active", although bits 3 and 1 would be on offer.
TEST_F(AccountModelTest, StatusTextFollowsTheModeAndTheStatusSwitch) {
    AnsweringModel model;
    TAccountModel::SetInstance(&model);
    struct Case {
        const char* mode;
        bool loadStatus;
        int statusBits;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"", true, 3, 0, "Suspend"}, {"", true, 2, 0, "Sell Only"},   {"", true, 0, 0, "Normal"},
        {"", false, 3, 0, "Normal"}, {"Qux", true, 3, 1, "Inactive"}, {"Qux", true, 1, 0, "Active"},
    };
    int n = 0;
    for (const Case& c : cases) {
        model.AcctMode = QString::fromLatin1(c.mode);
        model.LoadAcctStatus = c.loadStatus;
        model.status = c.statusBits;
        // A new id per case, S1 to S6, because a record keeps the status it loaded first; a reused
        // account would carry the previous case's bits along.
        TAccount* a = model.add(QStringLiteral("S%1").arg(++n));
        a->Status = c.status;
        EXPECT_EQ(a->DisplayAcctStatus(), c.text) << n;
    }
    TAccountModel::SetInstance(env.model.get());
}

TEST_F(AccountModelTest, FloatingRatioNeedsAUsableCustomBase) {
    TestAccountModel& m = *env.model;
    TAccount* a = m.add(QStringLiteral("A1"));
    a->SetCashBalance(100);
    EXPECT_DOUBLE_EQ(a->FloatingRatio, 0);
    auto info = std::make_unique<TCustomAccountInfo>();
    // Ownership moves into the list with std::move, so the returned pointer is the way to reach
    // the info from here on.
    TCustomAccountInfo* kept = m.CustomAccountInfos.Add(QStringLiteral("A1"), std::move(info));
    // Empty text, text that is no number and a base almost at zero are all refused and leave the
    // ratio at 0, where a plain division would give infinity or a huge figure.
    for (const char* base : {"", "abc", "0.00000000001"}) {
        kept->SetValue(QStringLiteral("field12"), QString::fromLatin1(base));
        // The setter is what recalculates the ratio, so it is called again after each change of
        // the base.
        a->SetMarketValue(50);
        EXPECT_DOUBLE_EQ(a->FloatingRatio, 0) << base;
    }
    kept->SetValue(QStringLiteral("field12"), QStringLiteral("300"));
    a->SetMarketValue(50);
    // (100 cash + 50 market value) / 300 = 0.5.
    EXPECT_DOUBLE_EQ(a->FloatingRatio, 0.5);
    // The views' synthetic nodes keep the ratio they were given.
    TMultiCurrencyData node(QStringLiteral("TOTAL"));
    node.AccountID = QStringLiteral("GroupNode_1");
    node.FloatingRatio = 9;
    node.SetCashBalance(1);
    // Without a RatioBase the setter leaves the 9 alone. Once the base is 4, the next setter call
    // replaces it with (1 + 1) / 4 = 0.5.
    EXPECT_DOUBLE_EQ(node.FloatingRatio, 9);
    node.RatioBase = 4;
    node.SetMarketValue(1);
    EXPECT_DOUBLE_EQ(node.FloatingRatio, 0.5);
}

TEST_F(AccountModelTest, SmallRecordRules) {
    TCustomerMultiplyOpenAccountBal open;
    open.Limit06 = 10;
    open.Limit07 = 7;
    struct Case {
        int marginType;
        const char* plan;
        double expected;
    };
    // Margin type and plan together pick the limit: type 1 with plan A reads Limit06, type 0 with
    // A and type 5 with P read Limit07, and the pairs that fit no rule give 0 instead of falling
    // back to a limit.
    for (const Case& c :
         {Case{1, "A", 10}, Case{0, "A", 7}, Case{5, "P", 7}, Case{0, "X", 0}, Case{2, "A", 0}}) {
        open.MarginType = c.marginType;
        open.Plan = QString::fromLatin1(c.plan);
        EXPECT_DOUBLE_EQ(open.getOpenAvalBal(), c.expected) << c.marginType << c.plan;
    }
    // Whole numbers come first in numeric order, so 9 precedes 10 and 100, and the rest follows by
    // character code, which puts "B" before "a". Blanks around an entry are dropped.
    EXPECT_EQ(SortedBCANText(QStringLiteral("10, 9,B,a,100")), "9,10,100,B,a");
    EXPECT_LT(SortBCAN({QStringLiteral("9"), QStringLiteral("10")}, 0, 1), 0);
    // "10x" is no number, so the pair is compared as text and "9" sorts after "1".
    EXPECT_GT(SortBCAN({QStringLiteral("9"), QStringLiteral("10x")}, 0, 1), 0);
    // The value ends at the next comma or at the end of the text, and stays text, so the leading
    // zeros survive.
    EXPECT_EQ(TAccountModel::getSuspStock(QStringLiteral("X=1,SSL=0005,Y=2")), "0005");
    EXPECT_EQ(TAccountModel::getSuspStock(QStringLiteral("SSL=0005")), "0005");
    EXPECT_EQ(TAccountModel::getSuspStock(QStringLiteral("X=1")), "");
    EXPECT_EQ(TBankAccount::MakeKey("HSBC", "004", "HKD"), "HSBC_004_HKD");
}

TEST_F(AccountModelTest, ClientAppSettingsFromARealIni) {
    env.configure(
        "FieldClientID=3,12,ab\nCodePage=abc\nSupportMultiLang=Y\n"
        "OnlineAppIDList=APP1, APP2\nInitialAcctModel=x\nShowBankAcct=yes\n"
        "isStaffAccountWarning=Y\nAcctMode=Qux\nUnconvertCurrencyByAccount=Y\n");
    TestAccountModel& m = *env.model;
    // Numbers are padded to two digits behind "field", so 3 becomes field03, while an entry that
    // is no number passes through unchanged.
    EXPECT_EQ(m.ClientIDFields, "field03\nfield12\nab");
    // An unreadable code page does not fail the load: with SupportMultiLang on the result is
    // 54936, while the empty ini further down ends at 950.
    EXPECT_EQ(m.CodePage, 54936);
    EXPECT_TRUE(m.SupportMultiLang);
    // ACCOUNTSYSTEM is appended to whatever the ini lists, and is there even when the ini lists
    // nothing.
    EXPECT_EQ(m.OnlineAppIDs, QStringList({"APP1", "APP2", "ACCOUNTSYSTEM"}));
    EXPECT_EQ(m.InitialAcctModel, 0);
    EXPECT_TRUE(m.ShowBankAcct);
    EXPECT_TRUE(m.StaffAcct);
    EXPECT_TRUE(m.NewLimitCode);
    EXPECT_EQ(m.AcctMode, "Qux");
    EXPECT_TRUE(m.UnconvertCurrencyByAccount);
    // The order-server client reads the same decoding settings.
    EXPECT_EQ(TNameDecoding::Get().CodePage, 54936);

    env.configure("CodePage=936\n");
    // Read through env.model again and not through m, so the check holds even if configure builds
    // a new model.
    EXPECT_EQ(env.model->CodePage, 936);
    EXPECT_FALSE(env.model->SupportMultiLang);
    env.configure("");
    EXPECT_EQ(env.model->CodePage, 950);
    EXPECT_EQ(env.model->OnlineAppIDs, QStringList({"ACCOUNTSYSTEM"}));
}

TEST_F(AccountModelTest, GroupsAndTheirChannels) {
    TestAccountModel& m = *env.model;
    TAccount* a = m.add(QStringLiteral("A1"));
    // Declared before the handles, so it outlives them; the callbacks hold it by reference.
    QStringList events;
    TNotifyHandle h1 = m.ListenChannel(
        CID_ACCOUNTGROUPCHANGED,
        [&](TObjectRef e, TObjectRef) {
            // The event object is a group when one group changed and is no group when the list as
            // a whole did, so the cast has to be tested before the name is read.
            events << (e.as<TCustomAccountGroup>()
                           ? "group:" + e.as<TCustomAccountGroup>()->GroupName
                           : QStringLiteral("list"));
        },
        this);
    TNotifyHandle h2 = m.ListenChannel(
        CID_ACCOUNTGROUPACCOUNTCHANGED,
        [&](TObjectRef e, TObjectRef) {
            events << "accounts:" + e.as<TCustomAccountGroup>()->GroupName;
        },
        this);
    // Adding to an unknown group creates it first, hence "group:G" and then "accounts:G". Adding G
    // again, renaming a group that does not exist and removing B9, which is no member, raise no
    // event at all.
    m.AddAccountToGroup(QStringLiteral("G"), a);
    m.AddCustomAccountGroup(QStringLiteral("G"));
    m.ChangeGroupName(QStringLiteral("G"), QStringLiteral("H"));
    m.ChangeGroupName(QStringLiteral("none"), QStringLiteral("X"));
    m.DeleteAccountFromAccountGroup(QStringLiteral("H"), QStringLiteral("B9"));
    m.DeleteAccountFromAccountGroup(QStringLiteral("H"), QStringLiteral("A1"));
    m.AddAccountToGroup(QStringLiteral("K"), a);
    m.ClearAccountGroupAccounts(QStringLiteral("K"));
    m.DeleteAccountGroup(QStringLiteral("H"));
    EXPECT_EQ(m.GetAccountGroupCount(), 1);
    // Only K is left, at index 0; an index past the end yields null.
    EXPECT_EQ(m.GetAccountGroupByIndex(1), nullptr);
    m.ClearAllAccountGroups();
    EXPECT_EQ(events, QStringList({"group:G", "accounts:G", "group:H", "accounts:H", "group:K",
                                   "accounts:K", "accounts:K", "list", "list"}));
    EXPECT_EQ(m.GetAccountGroupCount(), 0);

    // Requests are counted: a release with none open leaves the count at 0 instead of going
    // negative, so the following request and its release still balance.
    EXPECT_FALSE(m.SetNeedAggregated(false));
    EXPECT_EQ(m.AggregatedCount, 0);
    EXPECT_TRUE(m.SetNeedAggregated(true));
    EXPECT_FALSE(m.SetNeedAggregated(false));
}

TEST_F(AccountModelTest, BCANListsAreSortedAndLongOnesReloadOnceUntilTheyChange) {
    AnsweringModel model;
    TAccountModel::SetInstance(&model);
    int fired = 0;
    TNotifyHandle h = model.ListenChannel(
        CID_ACCOUNT_BCAN_UPDATE, [&](TObjectRef, TObjectRef) { ++fired; }, this);
    // Field 10 carries the account, 200 the list and 11 the kind. An empty kind updates the plain
    // list, HKBCAN the other one, and OTHER is ignored without an event, which is why three
    // updates fire twice.
    model.HandleBCANUpdate(attrs("10|A1|200|10,9,2|11||").get());
    QString text;
    // The lookup ignores case: the update was stored for A1.
    model.GetBCAN(QStringLiteral("a1"), text);
    EXPECT_EQ(text, "2,9,10");
    model.HandleBCANUpdate(attrs("10|A1|200|5|11|OTHER|").get());
    model.HandleBCANUpdate(attrs("10|A1|200|7,6|11|HKBCAN|").get());
    model.GetHKBCAN(QStringLiteral("A1"), text);
    EXPECT_EQ(text, "6,7");
    EXPECT_EQ(fired, 2);

    QStringList many;
    // 1200 six-digit ids and their commas come to 8399 characters, long enough for the model to
    // fetch the list itself instead of relying on the update.
    for (int i = 0; i < 1200; ++i)
        many << QString::number(100000 + i);
    model.HandleBCANUpdate(attrs("10|A2|200|" + many.join(',').toLatin1() + "|11|BCAN|").get());
    // The load delivers nothing, yet it is not repeated by the next two reads: having asked is
    // what counts, not having received.
    model.onLoadBCAN = [&](const QString&) {};
    for (int i = 0; i < 3; ++i)
        model.GetBCAN(QStringLiteral("A2"), text);
    EXPECT_EQ(model.bcanLoads, 1);
    many << QStringLiteral("200000");
    model.HandleBCANUpdate(attrs("10|A2|200|" + many.join(',').toLatin1() + "|11|BCAN|").get());
    model.GetBCAN(QStringLiteral("A2"), text);
    model.GetBCAN(QStringLiteral("A2"), text);
    EXPECT_EQ(model.bcanLoads, 2);
    // text still holds the long list from the previous call, so this also shows that an empty id
    // clears the output.
    model.GetBCAN(QString(), text);
    EXPECT_TRUE(text.isEmpty());
    TAccountModel::SetInstance(env.model.get());
}

TEST_F(AccountModelTest, EncodingUpdateRedecodesTheNameAndRemembersTheChoice) {
    TestAccountModel& m = *env.model;
    TAccount* a = m.add(QStringLiteral("A1"));
    const QString name = QStringLiteral("\u9673\u5927\u6587");
    a->AcctNameRaw = rt::encodeCodePage(name, 950);
    a->ChineseNameRaw = rt::encodeCodePage(QStringLiteral("\u9648\u5927\u6587"), 936);
    int dispatched = 0;
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    TNotifyHandle h = hub->ListenChannel(
        kx2cid::ACCTENCODINGUPDATE,
        [&](TObjectRef e, TObjectRef) { dispatched += e.as<TAccount>() == a; }, this);
    m.EncodingUpdate(QStringLiteral("A1"), afDisplayAcctName, 950);
    m.EncodingUpdate(QStringLiteral("A1"), afDisplayChineseName, 936);
    EXPECT_EQ(a->DisplayAcctName, name);
    EXPECT_EQ(a->DisplayChineseName, QStringLiteral("\u9648\u5927\u6587"));
    const QString file =
        QDir(TUserConfigMgr::GetInstance().GetUserDocumentPath()).filePath("CustomDecode.txt");
    rt::TIniFile ini(file);
    // The choice is stored per account and not per field: the later call, for the Chinese name,
    // has replaced the BIG5 of the first.
    EXPECT_EQ(ini.ReadString("CustomDecode", "A1", "?"), "GBK");
    m.EncodingUpdate(QStringLiteral("A1"), afDisplayAcctName, 950);
    EXPECT_EQ(rt::TIniFile(file).ReadString("CustomDecode", "A1", "?"), "BIG5");
    m.EncodingUpdate(QStringLiteral("A1"), afDisplayAcctName, 1252);
    // A code page other than these two leaves an empty value; the "?" default would show up if
    // there were no entry to read.
    EXPECT_EQ(rt::TIniFile(file).ReadString("CustomDecode", "A1", "?"), "");
    m.EncodingUpdate(QStringLiteral("nobody"), afDisplayAcctName, 950);
    // Four calls named A1; the one for an unknown account dispatches nothing.
    EXPECT_EQ(dispatched, 4);
}

// --- the DB-Mode model on the test database ---

namespace {

class DBAccountModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString aliasFile = env.env.dir.filePath("dbalias.ini");
        // The session has to know the alias file before a model opens ZUBDATA, and the file lies
        // in the environment's own directory, so tests share no database.
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(env.env.dir.filePath("zub.db"));
        db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
    }
    void TearDown() override {
        // The data module goes first, while the database it works on still exists; the alias
        // setting is cleared last so that it does not leak into the next test.
        TZubDM::ResetInstance();
        db.reset();
        rt::TSession::Default().setConfigFile(QString());
    }
    AccountEnvironment env;
    std::unique_ptr<testpeer::TestDatabase> db;
    kx2test::LogCapture log;
};

}  // namespace

TEST_F(DBAccountModelTest, LoadsTheUsersAccountsWithTheirCurrencyRows) {
    env.multiCurrency(QStringLiteral("HKD,USD"), QStringLiteral("USD"));
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.8);
    db->addCustomer("A1", "U1",
                    {{"First_Name", "Tai Man  "},
                     {"Account_Name", rt::encodeCodePage(QStringLiteral("\u9673"), 950)},
                     {"Mobile", "9123"},
                     {"MobileCCode", "852"},
                     {"Cash_Bal", 1000.5},
                     {"limit", 5000},
                     {"bodlimit", 4000},
                     {"Customer_Type", " vip "},
                     {"status", 1},
                     {"RoleType", 1},
                     {"Master", "M1"},
                     {"UnConvertCur", "USD, JPY,USD"}});
    db->addCustomer("A2", "U2");
    db->addCustomer("B'1", "U1");
    db->addCurrencyBalance("A1", "HKD", {{"CurrentBalance", 900}, {"AvailableBalance", 300}});
    db->addCurrencyBalance("A1", "USD", {{"CurrentBalance", 10}, {"AvailableBalance", 20}});

    TestAccountModel& m = *env.model;
    m.LoadInitialAccount();
    // A2 belongs to U2 and is left out of the session's list.
    EXPECT_EQ(m.AcctIDList, QStringList({"A1", "B'1"}));
    TAccount* a = m.GetAccountInfo(QStringLiteral("A1"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->FirstName, "Tai Man");
    EXPECT_EQ(a->Mobile, "852-9123");
    EXPECT_DOUBLE_EQ(a->CashBalance, 1000.5);
    EXPECT_DOUBLE_EQ(a->TradeLimit, 5000);
    EXPECT_DOUBLE_EQ(a->BodTradeLimit, 4000);
    EXPECT_EQ(a->CustomerType, "VIP");
    EXPECT_EQ(a->Status, 1);
    // Split at commas, trimmed, and the repeated USD dropped while the first order is kept.
    EXPECT_EQ(a->UnconvertCurrencyList, QStringList({"USD", "JPY"}));
    // Without SupportMultiLang the name is read in the system code page.
    EXPECT_EQ(a->DisplayAcctName, rt::ansiToString(a->AcctNameRaw));
    EXPECT_EQ(a->GetFieldValue(afAcctName), a->DisplayAcctName);
    ASSERT_TRUE(m.MasterSubAccounts);
    EXPECT_TRUE(m.MasterSubAccounts->Get("M1")->Contains("A1"));
    EXPECT_EQ(m.GetUserAcctList("U1")->Count(), 2);

    const TMultiCurrencyData* total = a->CurrencyList.Get("TOTAL");
    ASSERT_TRUE(total);
    EXPECT_DOUBLE_EQ(a->CurrencyList.Get("HKD")->CashBalance, 900);
    EXPECT_TRUE(a->CurrencyList.Get("USD")->Unconverted);
    // The total starts from the account's own Cash_Bal of 1000.5 and not from the 900 in the HKD
    // row, and adds 10 USD at 7.8, which makes 1078.5. USD is marked unconverted but still counts
    // here.
    EXPECT_DOUBLE_EQ(total->CashBalance, 1000.5 + 7.8 * 10);
    // Available money does come from the HKD row: 300 + 156 = 456.
    EXPECT_DOUBLE_EQ(total->AvailableBalance, 300 + 7.8 * 20);

    // Another user's account is not the session's; an id with a quote is only a value.
    EXPECT_EQ(m.GetAccountInfo(QStringLiteral("A2")), nullptr);
    EXPECT_EQ(m.GetAccountInfo(QStringLiteral("x' or '1'='1")), nullptr);
    EXPECT_NE(m.GetAccountInfo(QStringLiteral("B'1")), nullptr);
    // The percent sign is no wildcard; as a pattern it would have matched A1.
    EXPECT_EQ(m.GetAccountInfo(QStringLiteral("A%")), nullptr);
}

TEST_F(DBAccountModelTest, AnAccountOutsideTheFirstLoadArrivesOnDemand) {
    TestAccountModel& m = *env.model;
    m.LoadInitialAccount();
    // Inserted after the initial load, so the model can only learn of it from the lookup below.
    db->addCustomer("N1", "U1", {{"Chn_Name", rt::encodeCodePage(QStringLiteral("\u9673"), 950)}});
    int loaded = 0;
    TNotifyHandle h = m.ListenChannel(
        CID_NEWACCOUNTLOADED, [&](TObjectRef, TObjectRef) { ++loaded; }, this);
    TAccount* a = m.GetAccountInfo(QStringLiteral("N1"));
    ASSERT_TRUE(a);
    // The second lookup returns the same record without another load event, so pointers handed out
    // earlier stay in use.
    EXPECT_EQ(m.GetAccountInfo(QStringLiteral("N1")), a);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(a->ChineseNameRaw, rt::encodeCodePage(QStringLiteral("\u9673"), 950));
}

TEST_F(DBAccountModelTest, NamesAreDecodedWithTheConfiguredCodePage) {
    // Has to come before the load, since the name is decoded while the row is read into the
    // record.
    env.configure("SupportMultiLang=Y\nCodePage=936\n");
    db->addCustomer("A1", "U1", {{"Chn_Name", rt::encodeCodePage(QStringLiteral("\u9648"), 936)}});
    env.model->LoadInitialAccount();
    EXPECT_EQ(env.model->GetAccountInfo("A1")->DisplayChineseName, QStringLiteral("\u9648"));
}
