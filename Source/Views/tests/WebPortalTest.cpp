// The broker's web portal views: the bytes of each address and form, who may receive a
// session, and which views keep one frame.
#include "Kx2AccountPortals.h"
#include "Kx2MarketPortals.h"
#include "Kx2OrderPortals.h"
#include "OnlineHelpFrm.h"
#include "PortalRequests.h"

#include "Kx2FunctionRegistry.h"
#include "OrderEnvironment.h"
#include "DialogAnswerer.h"
#include "HttpServer.h"
#include "PortalEchoPages.h"
#include "WaitUntil.h"
#include "ojvChromeView.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using portal::CodeSet;

TEST(PortalRequests, LanguageCodesOfEachSet) {
    struct Case {
        int language;
        const char *a, *b, *c, *d;
    } cases[] = {{0, "ENG", "en", "ENG", "0"},
                 {1, "ENG", "en", "ENG", "1"},
                 {2, "CHI", "zh-CHT", "zh-ZHH", "2"},
                 {3, "CHN", "zh-CHS", "zh-CHS", "3"},
                 {7, "ENG", "en", "ENG", "7"}};
    for (const Case& c : cases) {
        EXPECT_EQ(portal::LanguageCode(CodeSet::A, c.language), c.a) << c.language;
        EXPECT_EQ(portal::LanguageCode(CodeSet::B, c.language), c.b) << c.language;
        EXPECT_EQ(portal::LanguageCode(CodeSet::C, c.language), c.c) << c.language;
        EXPECT_EQ(portal::LanguageCode(CodeSet::D, c.language), c.d) << c.language;
    }
}

TEST(PortalRequests, AddressesJoinTheirQueryOnceAndEncodeEveryValue) {
    struct Case {
        QString built, expected;
    } cases[] = {
        {portal::EIpoUrl("https://p/eipo"), "https://p/eipo?Check=1"},
        {portal::EIpoUrl("https://p/eipo?"), "https://p/eipo?Check=1"},
        {portal::EStatementUrl("https://p/st?a=1"), "https://p/st?a=1&Check=1"},
        {portal::RiskReportUrl("http://r/risk", 2), "http://r/risk?currentculture=zh-CHT"},
        {portal::ClosingDateUrl("http://c/cd", 0, " HSIZ6,00005 "),
         "http://c/cd?CurrentCulture=ENG&ExpireSymbolList=HSIZ6%2C00005"},
        // A symbol list cannot add a parameter of its own.
        {portal::ClosingDateUrl("http://c/cd", 3, "A&Lang=x"),
         "http://c/cd?CurrentCulture=zh-CHS&ExpireSymbolList=A%26Lang%3Dx"},
        {portal::ContractDetailUrl("http://c/ci", 2, "HSI 26000 C6"),
         "http://c/ci?CurrentCulture=zh-ZHH&Series=HSI+26000+C6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.expected);
}

TEST(PortalRequests, FormBodiesInEachLanguage) {
    portal::Session s;
    s.ssmHost = "127.0.0.1";
    s.ssmPort = "18100";
    s.sessionId = "S 1&2";
    s.userId = "C001";
    s.password = "p+w%";
    s.opFlag = "N";
    const char* langA[] = {"ENG", "ENG", "CHI", "CHN"};
    const char* langB[] = {"en", "en", "zh-CHT", "zh-CHS"};
    const char* langC[] = {"ENG", "ENG", "zh-ZHH", "zh-CHS"};
    for (int language = 0; language < 4; ++language) {
        for (int mode : {0, 1}) {
            s.language = language;
            s.mode = mode;
            EXPECT_EQ(portal::EIpoBody(s), QByteArray("Host=127.0.0.1&Port=18100&Session=S+1%262&UserCode=C001&Lang=") +
                                                langA[language] + "&Mode=" + (mode == 0 ? "D" : "A") +
                                                "&Auto=True&opFlag=N");
            EXPECT_EQ(portal::EStatementBody(s),
                      QByteArray("host=127.0.0.1&port=18100&session=S+1%262&acct=C001&culture=") + langB[language]);
            EXPECT_EQ(portal::MarketDataSubscriptionBody(s),
                      QByteArray("Account=C001&CurrentCulture=") + langC[language] +
                          "&LoginID=C001&Password=p%2Bw%25&IsUser=" + (mode == 1 ? "0" : "1"));
            EXPECT_EQ(portal::ExternalSsoBody(s), QByteArray("SessionKey=S+1%262&Account=C001"));
            EXPECT_EQ(portal::ReportBody(s), "LangID=" + QByteArray::number(language) + "&UserMembers=C001");
        }
    }
    s.memberText = "U2\r\nU3\r\n";
    EXPECT_EQ(portal::ReportBody(s), "LangID=3&UserMembers=C001%2CU2%2CU3");
}

TEST(PortalRequests, RiskReportListsThePositionsEscaped) {
    EXPECT_EQ(portal::RiskReportBody({}), "symbols=<data></data>");
    EXPECT_EQ(portal::RiskReportBody({{"00700", 1500}, {"HSIZ6", -2}, {"A<&B", 0.25}}),
              "symbols=<data><p><symbol>00700</symbol><qty>1500</qty></p>"
              "<p><symbol>HSIZ6</symbol><qty>-2</qty></p>"
              "<p><symbol>A%26lt;%26amp;B</symbol><qty>0.25</qty></p></data>");
}

TEST(PortalRequests, SessionsGoOnlyToHttpsOrThisMachine) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {{"https://portal.example/eipo", true}, {"http://127.0.0.1:18109/portal/eIPOURL", true},
                 {"http://portal.example/eipo", false}, {"http://127.0.0.2/x", false},
                 {"ftp://127.0.0.1/x", false},          {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(portal::MayCarrySecrets(c.url), c.allowed) << c.url;
}

// The views against settings of their own, the browser left out.
class WebPortalViews : public ::testing::Test {
protected:
    void SetUp() override { TWebPortalFrm::BrowserEnabled = false; }
    void TearDown() override { TWebPortalFrm::BrowserEnabled = true; }
    void configure(const QByteArray& clientApp, int mode) {
        env.dir.write("zub.ini", "[CLIENT APP]\n" + clientApp + "[ZUB_SSM]\nhost=127.0.0.1\nport=18100\n");
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TKx2ApplicationProfile::GetInstance().Mode = mode;
    }
    template <class View>
    static std::unique_ptr<TFrameKx2Base> open(const QStringList& params = {}) {
        View prototype;
        std::unique_ptr<TFrameKx2Base> view(prototype.Clone());
        view->SetupParam(params);
        view->CustomAction(false);
        return view;
    }
    static QList<TWebPortalFrm::Sent> sent(TFrameKx2Base* view) { return static_cast<TWebPortalFrm*>(view)->Requests; }

    ordertest::OrderEnvironment env{1, QStringLiteral("C001")};
};

TEST_F(WebPortalViews, EachViewSendsItsRequestOnOpening) {
    configure("eStatementURL=http://127.0.0.1:18109/portal/eStatementURL\n"
              "OnlineHelp_URL=http://127.0.0.1:18109/portal/OnlineHelp_URL\n"
              "ContractInfoURL=http://127.0.0.1:18109/portal/ContractInfoURL\n"
              "ClosingDateURL=http://127.0.0.1:18109/portal/ClosingDateURL\n"
              "MsgHistoryRpt_URL=http://127.0.0.1:18109/portal/MsgHistoryRpt_URL\n"
              "PortfolioRiskReportUrl=http://127.0.0.1:18109/portal/PortfolioRiskReportUrl\n",
              1);
    const QString base = QStringLiteral("http://127.0.0.1:18109/portal/");
    struct Case {
        std::unique_ptr<TFrameKx2Base> view;
        QByteArray method;
        QString url;
        QByteArray body;
    } cases[] = {
        {open<TeStatementFrm>(), "POST", base + "eStatementURL?Check=1",
         "host=127.0.0.1&port=18100&session=SID42&acct=C001&culture=en"},
        {open<TOnlineHelpFrm>(), "GET", base + "OnlineHelp_URL", {}},
        {open<TKX2ContractDetailInfoFrm>({"HSIZ6"}), "GET",
         base + "ContractInfoURL?CurrentCulture=ENG&Series=HSIZ6", {}},
        {open<TKx2ClosingDateFrm>({"HSIZ6,2026/12/30"}), "GET",
         base + "ClosingDateURL?CurrentCulture=ENG&ExpireSymbolList=HSIZ6%2C2026%2F12%2F30", {}},
        {open<TKx2MsgHistoryReportViewFrm>(), "POST", base + "MsgHistoryRpt_URL", "LangID=1&UserMembers=C001"},
        // An account without positions.
        {open<TRiskReport>({"A9"}), "POST", base + "PortfolioRiskReportUrl?currentculture=en",
         "symbols=<data></data>"},
    };
    for (const Case& c : cases) {
        const auto requests = sent(c.view.get());
        ASSERT_EQ(requests.size(), 1) << c.view->GetFrameName().toStdString();
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].url, c.url);
        EXPECT_EQ(requests[0].body, c.body);
    }
    // The notice without its symbols, or without its address, loads nothing.
    EXPECT_TRUE(sent(open<TKx2ClosingDateFrm>().get()).isEmpty());
    configure("", 1);
    EXPECT_TRUE(sent(open<TKx2ClosingDateFrm>({"HSIZ6"}).get()).isEmpty());
}

TEST_F(WebPortalViews, ASessionIsNotSentToAPlainAddressOffThisMachine) {
    configure("eStatementURL=http://portal.example/st\nExternalSSOURL=http://portal.example/sso\n", 1);
    QStringList messages;
    kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest& request) {
        messages << request.text;
        return int(rt::mrOk);
    });
    EXPECT_TRUE(sent(open<TeStatementFrm>().get()).isEmpty());
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(WebPortalViews, OneFrameViewsPostAgainAndTheGreyMarketOpensASecondWindow) {
    configure("eIPOURL=http://127.0.0.1:18109/portal/eIPOURL?\n"
              "ExternalSSOURL=http://127.0.0.1:18109/portal/ExternalSSOURL\n"
              "MarketDataSubscriptionURL=http://127.0.0.1:18109/portal/MarketDataSubscriptionURL\n"
              "GreyMarketPriceURL=http://127.0.0.1:18109/portal/GreyMarketPriceURL\n",
              1);
    TKx2eIPOFrme eipo;
    TKx2ExternalSSOFrme sso;
    TKX2MktDataSubFrm sub;
    for (TWebPortalFrm* prototype : std::initializer_list<TWebPortalFrm*>{&eipo, &sso, &sub}) {
        auto* first = static_cast<TWebPortalFrm*>(prototype->Clone());
        auto* again = static_cast<TWebPortalFrm*>(prototype->Clone());
        EXPECT_EQ(first, again) << prototype->GetFrameName().toStdString();
        ASSERT_EQ(again->Requests.size(), 2);
        EXPECT_EQ(again->Requests[0].body, again->Requests[1].body);
    }
    EXPECT_EQ(static_cast<TWebPortalFrm*>(eipo.Clone())->Requests.last().url,
              "http://127.0.0.1:18109/portal/eIPOURL?Check=1");
    // The operation flag is the session's order-source code.
    TKx2BaseSessionModel::GetInstance()->OperatorText = QStringLiteral("I");
    EXPECT_TRUE(static_cast<TWebPortalFrm*>(eipo.Clone())->Requests.last().body.endsWith("&opFlag=I"));
    TKx2GreyMarketPriceFrm grey;
    std::unique_ptr<TFrameKx2Base> one(grey.Clone()), two(grey.Clone());
    EXPECT_NE(one.get(), two.get());
    EXPECT_EQ(sent(two.get()).value(0).url, "http://127.0.0.1:18109/portal/GreyMarketPriceURL");
}

TEST_F(WebPortalViews, TheAuditReportPostsTheHistoryBodyOnlyToItsServer) {
    configure("ORDAuditRptURL=http://127.0.0.1:18109/portal/ORDAuditRptURL\n"
              "MsgHistoryRpt_URL=http://127.0.0.1:18109/portal/MsgHistoryRpt_URL\n",
              0);
    auto audit = open<TKx2OrderAuditReport>();
    auto history = open<TKx2MsgHistoryReportViewFrm>();
    ASSERT_EQ(sent(audit.get()).size(), 1);
    EXPECT_EQ(sent(audit.get())[0].body, sent(history.get()).value(0).body);
    audit->SetupParam({"http://127.0.0.1:18109/portal/other"});
    audit->SetupParam({"http://elsewhere.example/steal"});
    ASSERT_EQ(sent(audit.get()).size(), 2);
    EXPECT_EQ(sent(audit.get())[1].url, "http://127.0.0.1:18109/portal/other");
}

TEST_F(WebPortalViews, RegisteredWhereTheMenusOfferThem) {
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    struct Case {
        const char* id;
        int category;
    } cases[] = {{"eIPO", 5},
                 {"eStatement", 7},
                 {"onlinehelp", 11},
                 {"PortfolioRiskReport", 7},
                 {"Closing Date", 11},
                 {"OrderAuditReportFrm", 10},
                 {"Message History Report", 10},
                 {"Contract Detail", 4},
                 {"Market Data Subscription", 4},
                 {"GreyMarketPrice", 4},
                 {"ExternalSSO", 7}};
    for (const Case& c : cases) {
        TKx2FunctionBase* function = registry.GetFunctionByName(QLatin1String(c.id));
        ASSERT_NE(function, nullptr) << c.id;
        EXPECT_EQ(function->GetFunctionCategory(), c.category) << c.id;
    }
    // Opened by id only: offered in no menu, yet visible so the main window opens them.
    configure("", 1);
    for (const char* id : {"Closing Date", "Contract Detail"}) {
        EXPECT_LT(registry.GetFunctionByName(QLatin1String(id))->GetFunctionMenuItemIndex(), 0) << id;
        EXPECT_TRUE(registry.GetFunctionByName(QLatin1String(id))->GetIsVisible()) << id;
    }
}

// Through the plain browser (no engine start here) to the demo's echo page: the bytes the
// view built are the bytes the portal receives, and the page reads its fields back.
TEST_F(WebPortalViews, ThePortalReceivesTheBuiltFormAndEchoesItsFields) {
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    testpeer::bindPortalEchoPages(server);
    configure("eStatementURL=" + server.url("/portal/eStatementURL").toString().toLatin1() + "\n", 1);
    const bool chrome = FChromeEnabled;
    FChromeEnabled = false;
    TWebPortalFrm::BrowserEnabled = true;
    auto view = open<TeStatementFrm>();
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.requestCount() > 0; }, 10000));
    const testpeer::Request got = server.lastRequest();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.query, "Check=1");
    EXPECT_EQ(got.body, "host=127.0.0.1&port=18100&session=SID42&acct=C001&culture=en");
    EXPECT_TRUE(got.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    const QByteArray page = testpeer::portalEchoPage("eStatementURL", got);
    EXPECT_TRUE(page.contains("<td id=\"session\">SID42</td>"));
    EXPECT_TRUE(page.contains("<td id=\"acct\">C001</td>"));
    FChromeEnabled = chrome;
}

}  // namespace
