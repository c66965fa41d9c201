/*
 * Exercises the session model from two sides: small helpers called directly, and a live model that
 * logs in to a simulated server and is then asked for what the reply gave it. The fixture supplies
 * the model, the simulator and the list of callbacks fired, and its start() has to run before a
 * login. Some tests let the simulator answer; others silence it and send one hand-written reply,
 * so that a single field decides the result.
 */
#include "SessionFixture.h"

#include "rtCodePage.h"

using sessiontest::SessionFixture;

namespace {

class SessionModelTest : public SessionFixture {};

// Switches the process's ANSI code page for a scope.
class CodePageScope {
public:
    // The old page is read in the initialiser, before the body switches pages; read afterwards, it
    // would be the new page and nothing would be restored.
    explicit CodePageScope(int page) : m_old(rt::ansiCodePage()) { rt::setAnsiCodePage(page); }
    ~CodePageScope() { rt::setAnsiCodePage(m_old); }

private:
    int m_old;
};

}  // namespace

TEST(SessionModelUnits, FullWidthUserTextBecomesPlain) {
    // Stays alive to the end of the test, so each conversion in the loop runs under page 936.
    CodePageScope gbk(936);
    struct Case {
        QString typed, plain;
    } cases[] = {
        {QString::fromUtf8("ＡＢＣ１２３"), "ABC123"},
        {QString::fromUtf8("ab　c"), "ab   c"},
        {QString::fromUtf8("中文x"), QString::fromUtf8("中文x")},
        {"plain", "plain"},
        {"", ""},
    };
    // The result may be longer than the input: one full-width space comes back as three plain
    // ones. Chinese characters, plain text and an empty text come back unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(SBC2DBC(c.typed), c.plain) << c.typed.toStdString();
}

TEST(SessionModelUnits, ServerListsParse) {
    std::vector<TMarketDataSourceDDS> list;
    // Semicolons part the servers and colons part host, port and name. The blank entry and
    // "lonely", which has no colon, are dropped; "x" is no number, so h2 gets port 0.
    ProcessDDSInfo("h1:9000; ;h2:x:Backup;lonely", list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].host, "h1");
    EXPECT_EQ(list[0].port, 9000);
    EXPECT_EQ(list[0].name, "");
    EXPECT_EQ(list[1].host, "h2");
    EXPECT_EQ(list[1].port, 0);
    EXPECT_EQ(list[1].name, "Backup");
    // An empty text adds nothing and does not clear the list either: the two earlier servers
    // remain.
    ProcessDDSInfo("", list);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(SessionModelTest, RegistryMakesTheModelWhenNoneIsRegistered) {
    start();
    // Takes the fixture's model out of the registry, so that GetInstance has to make one itself.
    TKx2BaseSessionModel::SetInstance(nullptr);
    TKx2BaseSessionModel* made = TKx2BaseSessionModel::GetInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<TKx2TestingSessionModel*>(made), nullptr);
    EXPECT_EQ(TKx2BaseSessionModel::GetInstance(), made);
    // Puts the fixture's model back in place of the one made above.
    TKx2BaseSessionModel::SetInstance(model.get());
    EXPECT_EQ(TKx2BaseSessionModel::GetInstance(), model.get());
}

TEST_F(SessionModelTest, EntitlementsAndMarketDataSourcesOfTheSession) {
    start("VendorStockSelected=127.0.0.1:9101\n");
    ASSERT_TRUE(loginAndWait("trader", "trade123"));
    ASSERT_TRUE(fired[0].response.Success);

    EXPECT_TRUE(model->CheckEntitlement("sales"));
    EXPECT_TRUE(model->CheckEntitlement("ORDER"));
    EXPECT_FALSE(model->CheckEntitlement("APPROVE"));
    // A right asked by its two parts reads as the whole code would, in any case; a letter
    // outside ASCII ("\u017f", the long s) goes through the full case mapping.
    const struct {
        QString code, suffix;
        bool held;
    } parts[] = {
        {"Or", "der", true},           {"SAL", "es", true},      {"", "sales", true},
        {"sales", "", true},           {"ORDER", "S", false},    {"APPR", "OVE", false},
        {"\u017fal", "es", true},     {QString(70, u'a'), "", false},
    };
    for (const auto& p : parts)
        EXPECT_EQ(model->CheckEntitlement(p.code, p.suffix), p.held)
            << (p.code + p.suffix).toStdString();
    EXPECT_TRUE(model->IsHighTouchSupervisor());
    EXPECT_FALSE(model->IsHighTouchSales());
    EXPECT_FALSE(model->IsHighTouchTrader());
    EXPECT_EQ(model->GetLastLogonApp(), "kx2");
    EXPECT_EQ(model->GetLastLogonTime(), "2026-12-15 17:30:00");
    EXPECT_EQ(model->GetReminderOptions(), QStringList({"1", "2"}));

    // The repeated SEHK entry is ignored.
    EXPECT_EQ(model->GetDataSourceCount(), 2);
    const TMarketDataSource* sehk = model->GetMktDataSource("SEHK");
    ASSERT_NE(sehk, nullptr);
    EXPECT_EQ(sehk->type, TMarketDataSource::Stream);
    ASSERT_EQ(sehk->dds.size(), 2u);
    EXPECT_EQ(sehk->dds[1].name, "Backup");
    EXPECT_EQ(sehk->url, "http://127.0.0.1/sehk");
    const TMarketDataSource* hkfe = model->GetMktDataSource("HKFE");
    ASSERT_NE(hkfe, nullptr);
    EXPECT_EQ(hkfe->type, TMarketDataSource::PerClick);
    ASSERT_EQ(hkfe->delaydds.size(), 1u);
    EXPECT_EQ(hkfe->delaydds[0].port, 9201);
    EXPECT_EQ(model->GetMktDataSourceMode(), TMarketDataSource::Stream);
    EXPECT_TRUE(model->GetIsMultiplyVendorDDS());
    // Every realtime server went to the vendor choice.
    EXPECT_EQ(TVendorDDSNetworkModel::GetInstance()->Targets().count(), 3);

    QString host;
    int port = 0;
    ASSERT_TRUE(model->GetMktDataDDS("SEHK", host, port));
    EXPECT_EQ(port, 9101);  // the saved choice
    ASSERT_TRUE(model->GetMktDataDDS("HKFE", host, port));
    EXPECT_EQ(port, 9200);
    EXPECT_FALSE(model->GetMktDataDDS("SZSE", host, port));
    // The saved choice is read at each call, not kept from the login. This one matches no server
    // of SEHK, so the answer changes from 9101 to 9100.
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "VendorStockSelected", "nowhere:1");
    ASSERT_TRUE(model->GetMktDataDDS("SEHK", host, port));
    EXPECT_EQ(port, 9100);

    // The verify interval follows the server's time-out of 90 seconds.
    model->SetVerifyInterval(5);
    // Two thirds of the time-out in milliseconds: 90 * 2000 / 3 = 60000. The 5 passed in plays no
    // part.
    EXPECT_EQ(model->VerifyTimer().interval(), 60000);
    EXPECT_TRUE(model->VerifyTimer().isActive());
}

TEST_F(SessionModelTest, VerifyIntervalWithoutTimeOutAndExpiryDays) {
    ssm.answer = false;
    start("ConnectionMode=I\nPWDExpireWarningDay=7\n");
    EXPECT_EQ(model->VerifyTimer().interval(), 300000);
    EXPECT_FALSE(model->VerifyTimer().isActive());
    model->Login("U9", "pw", 2);
    ASSERT_TRUE(waitRequests(1));
    // Field 29 is the expiry and 134 the server's today: 20 less 16 December gives 4 days, within
    // the warning of 7. Field 142 holds the price host and port. There is no time-out field 34, so
    // the interval below stays at five minutes.
    ssm.server().sendLineAll(
        "session|0|S1|13|U9|29|2026/12/20 00:00|134|2026/12/16|142|10.0.0.5:9123|");
    ASSERT_TRUE(waitFired(1));
    EXPECT_EQ(model->GetDaysToExpiry(), 4);
    EXPECT_EQ(model->GetIModePriceHost(), "10.0.0.5");
    EXPECT_EQ(model->GetIModePricePort(), 9123);
    model->SetVerifyInterval(5);
    EXPECT_EQ(model->VerifyTimer().interval(), 300000);
}

TEST_F(SessionModelTest, ExpiryDaysOnlyWithinTheWarningAndForReadableDates) {
    struct Case {
        QByteArray expiry, today;
        // -1 stands for no warning, so 0 remains free to mean that the password expires today.
        int days;
    } cases[] = {
        {"2026/12/16", "2026/12/16", 0},
        {"2026/12/30", "2026/12/16", -1},  // beyond the warning of 7 days
        {"someday", "2026/12/16", -1},
        {"2026/12/18", "", -1},
    };
    ssm.answer = false;
    start("PWDExpireWarningDay=7\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry.toStdString());
        // A fresh model per case: only the first SESSION opens a session.
        model = std::make_unique<TKx2TestingSessionModel>();
        // The new model knows none of the callbacks registered on the old one. The response is
        // copied into the list, so it can be read after the callback returns.
        model->RegisterChannelizeCallback(
            "Login",
            [this](TObjectRef e, TObjectRef) {
                fired.append({"Login", *e.as<TResponceObject>()});
            },
            this);
        fired.clear();
        // Requests of earlier cases stay in the list, so the wait counts from here.
        const int before = sent().size();
        model->Login("U9", "pw", 3);
        ASSERT_TRUE(waitRequests(before + 1));
        // sendLineAll writes to every connection, so the one of the model just replaced must be
        // gone first.
        ASSERT_TRUE(kx2test::waitUntil([&] { return ssm.server().clientCount() == 1; }));
        ssm.server().sendLineAll("session|0|S1|29|" + c.expiry + "|134|" + c.today + "|");
        ASSERT_TRUE(waitFired(1));
        EXPECT_EQ(model->GetDaysToExpiry(), c.days);
    }
}
