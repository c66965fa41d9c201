// The vendor quote views against a portal served on loopback: the automatic login, the
// order tickets filled from a trade link's page title, and the AAStocks portal following
// the current symbol.

#include "DemoMarket.h"
#include "FakeSessionModel.h"
#include "GlobalSelection.h"
#include "HttpServer.h"
#include "Kx2AAStockView.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2MegaHubView.h"
#include "LogCapture.h"
#include "MdsSimulator.h"
#include "MarketTestSupport.h"
#include "SelectAttr.h"
#include "UserConfigMgr.h"
#include "VendorPortal.h"
#include "VendorQuoteWeb.h"
#include "WaitUntil.h"
#include "subItem.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The library is loaded once: it answers with the fixture's password of the moment.
struct FixedPassword : TVendorPasswordSource {
    QStringList* asked;
    const QString* password;
    FixedPassword(QStringList* a, const QString* p) : asked(a), password(p) {}
    QString AutoPassword(const QByteArray& userAtBroker) override {
        *asked << QString::fromLatin1(userAtBroker);
        return *password;
    }
};

struct VendorQuoteViews : ::testing::Test {
    QTemporaryDir dir;
    FakeSessionModel session;
    std::unique_ptr<OfflineMarketFeed> feed;
    testpeer::HttpServer portal;
    QStringList asked;
    QString password = "s=cr&t";
    QStringList picked;
    int selectTag = 0;

    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TGlobalSelection::SetInstance(nullptr);
        session.setLogin("AB12", "pw");
        TKx2BaseSessionModel::SetInstance(&session);
        feed = std::make_unique<OfflineMarketFeed>();
        ASSERT_TRUE(portal.listen());
        TVendorQuotePage::SetPasswordLoader([this](const QString&) {
            return std::make_unique<FixedPassword>(&asked, &password);
        });
        // What the order tickets are told: the picked symbol and the value of the attribute.
        defaultSelection.AddOnSelect(
            &selectTag,
            [this](TAttrObject* item, int attr, bool) {
                picked << item->key + "@" + item->getValue(attr);
                TGlobalSelection::GetInstance().setValue(0, item->key);
            },
            this);
    }
    void TearDown() override {
        defaultSelection.DeleteOnSelect(&selectTag, this);
        TVendorQuotePage::SetPasswordLoader(nullptr);
        feed.reset();
        TKx2BaseSessionModel::SetInstance(static_cast<TKx2BaseSessionModel*>(nullptr));
        TGlobalSelection::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
    }
    void set(const char* section, const char* key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(section, key, value);
    }
    void page(const QString& path, const QByteArray& title) {
        portal.setRoute(path, [title](const testpeer::Request&) {
            return testpeer::Response::text("<html><head><title>" + title +
                                                "</title></head><body>quotes</body></html>",
                                            200, "text/html");
        });
    }
    template <class View>
    std::unique_ptr<View> open() {
        View prototype;
        return std::unique_ptr<View>(static_cast<View*>(prototype.Clone()));
    }
};

TEST_F(VendorQuoteViews, AAStocksLogsInAndItsTradeLinkFillsTheTicketAndStatusBar) {
    set("AASTOCK", "broker", "xyz");
    set("AASTOCK", "loginURL", portal.url("/login").toString());
    page("/login", "T#00005;52.35;B");
    TsubItem* item = feed->manager.symbolOf("00005");
    auto view = open<TKx2AAStockFrame>();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !picked.isEmpty(); }));

    EXPECT_EQ(asked, QStringList{"AB12@XYZ"});
    const testpeer::Request login = portal.requests().first();
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.body, "Uname=ab12&Password=s%3Dcr%26t&broker=xyz&Lang=ENG");
    EXPECT_EQ(picked, QStringList{"00005@52.35"});
    EXPECT_EQ(view->ClickCount(), 1);
    const QString status = view->StatusBar1->currentMessage();
    EXPECT_TRUE(status.startsWith("T#00005;52.35;B\tSymbol: 00005; Price: 52.35; Side: B; Time: "))
        << status.toStdString();
    EXPECT_TRUE(status.endsWith("; Click: 1"));
    // The quote of the price server stays as it was sent.
    EXPECT_TRUE(item->getValue(1001).isEmpty());

    // Two items change the counter and the status bar, but fill nothing; a price that does
    // not parse or a title without the prefix fill nothing either.
    struct Case {
        const char* title;
        int clicks;
    };
    for (const Case& c : {Case{"T#00005;52.35", 2}, Case{"T#00005;1e3;B", 3},
                          Case{"T#00005|x;52.35;B", 4}, Case{"Quotes", 4}}) {
        view->WebBrowser1TitleTextChange(c.title);
        EXPECT_EQ(view->ClickCount(), c.clicks) << c.title;
    }
    EXPECT_EQ(view->StatusBar1->currentMessage().left(13), "T#00005|x;52.");
    EXPECT_EQ(picked.size(), 1);
}

TEST_F(VendorQuoteViews, TheAAStocksPortalFollowsTheSymbolButNotTheOneItsOwnFillPicks) {
    set("AASTOCK", "loginURL", portal.url("/login").toString());
    set("AASTOCK", "changeQuoteURL", portal.url("/quote").toString() + "?code=%s");
    page("/login", "AAStocks");
    page("/quote", "AAStocks quote");
    auto view = open<TKx2AAStockFrame>();
    ASSERT_TRUE(kx2test::waitUntil([&] { return portal.requestCount() == 1; }));
    TGlobalSelection::GetInstance().setValue(0, "7 0&x");
    ASSERT_TRUE(kx2test::waitUntil([&] { return portal.requestCount() == 2; }));
    EXPECT_EQ(portal.lastRequest().query, "code=7%200%26x");
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->Page()->LocationURL().contains("/quote"); }));

    view->WebBrowser1TitleTextChange("T#00700;402.2;S");
    EXPECT_EQ(picked, QStringList{"00700@402.2"});
    // The next symbol picked elsewhere is the next page; the fill's own opened none.
    TGlobalSelection::GetInstance().setValue(0, "00939");
    ASSERT_TRUE(kx2test::waitUntil([&] { return portal.requestCount() >= 3; }));
    EXPECT_EQ(portal.requestCount(), 3);
    EXPECT_EQ(portal.lastRequest().query, "code=00939");
}

TEST_F(VendorQuoteViews, MegaHubPadsTheSymbolAndTakesThePriceFromTheThirdItem) {
    set("MegaHub", "loginURL", portal.url("/trade").toString());
    set("MegaHub", "html5", "y");
    set("MegaHub", "broker", "XYZ");
    set("Preference", "Language", "2");
    page("/trade", "SPx700;B;12.5");
    auto view = open<TKx2MegaHubFrame>();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !picked.isEmpty(); }));
    EXPECT_TRUE(view->Html5());
    EXPECT_EQ(portal.requests().first().body, "u=AB12&p=s%3Dcr%26t&language=tc&b=XYZ");
    EXPECT_EQ(picked, QStringList{"00700@12.5"});

    kx2test::LogCapture log;
    view->WebBrowserTitleTextChange("SPx700;B;-1");
    EXPECT_EQ(picked.size(), 1);
    EXPECT_TRUE(log.contains("Copy Price Failed", zubLogInfo));
}

// The simulator's html5 portal takes the html5 login fields and answers with its page (not
// the refusal); a trade link of its quote frame reaches the view as the relayed title.
TEST_F(VendorQuoteViews, TheSimulatorsHtml5PortalTakesTheLoginAndItsTradeLinksFillTheTicket) {
    testpeer::bindVendorPortals(portal);
    password = testpeer::vendorPortalPassword("AB12");
    set("MegaHub", "loginURL", portal.url("/megahub/trade").toString());
    set("MegaHub", "html5", "Y");
    set("MegaHub", "broker", "DEMO");
    auto view = open<TKx2MegaHubFrame>();
    ASSERT_TRUE(kx2test::waitUntil([&] { return portal.requestCount() >= 1; }));
    const QByteArray login = portal.requests().first().body;
    EXPECT_EQ(login, "u=AB12&p=ab12-quotes&language=en&b=DEMO");
    // What the portal answered that login: its page with the quote frame, not the refusal.
    QNetworkAccessManager network;
    QNetworkRequest request(portal.url("/megahub/trade"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply* reply = network.post(request, login);
    ASSERT_TRUE(kx2test::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(reply->readAll().contains("<iframe name=\"right\""));
    reply->deleteLater();
    view->WebBrowserTitleTextChange("SPx700;B;402.2");
    EXPECT_EQ(picked, QStringList{"00700@402.2"});
}

// The simulator's portals quote the living market's book, not their fixed prices.
TEST_F(VendorQuoteViews, TheSimulatorsPortalsQuoteTheLivingMarket) {
    testpeer::MdsSimulator prices;
    ASSERT_TRUE(prices.loadInstrumentsText(
        "image 00700 0|00700|20|SEHK|21|PEARL DIGITAL|31|316.00|24|100|73|SPREAD_SEHK_1|\n"
        "image SPREAD_SEHK_1 73|0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05,200,0.1,500,0.2,"
        "1000,0.5,2000,1,5000,2,9995,5|\n"));
    testpeer::DemoMarket market;
    QString error;
    ASSERT_TRUE(market.loadText("seed 4\nstart 10:00:00\nstock 00700 rate=5\n", prices, &error))
        << error.toStdString();
    market.round();
    testpeer::bindVendorPortals(portal, testpeer::livingQuotes(market.model()));
    const QHash<int, QByteArray> book = market.model().values("00700");
    ASSERT_FALSE(book.value(2).isEmpty());
    EXPECT_NEAR(book.value(2).toDouble(), 316, 10);
    QNetworkAccessManager network;
    for (const char* path : {"/aastocks/quote?code=700", "/megahub/html5/quotes"}) {
        QNetworkReply* reply = network.get(QNetworkRequest(portal.url(path)));
        ASSERT_TRUE(kx2test::waitUntil([&] { return reply->isFinished(); }));
        const QByteArray page = reply->readAll();
        reply->deleteLater();
        EXPECT_TRUE(page.contains("Buy " + book.value(2))) << path << page.toStdString();
        EXPECT_TRUE(page.contains("Sell " + book.value(1))) << path;
        EXPECT_FALSE(page.contains("402")) << path;
    }
}

TEST_F(VendorQuoteViews, ALoginGoesOnlyOverHttpsOrLoopbackAndOnlyWithAPassword) {
    struct Case {
        const char* address;  // %1: the portal's own loopback address
        const char* password;
        bool sent;
    };
    for (const Case& c : {Case{"%1/login", "pw", true}, Case{"http://quotes.example/login", "pw", false},
                          Case{"", "pw", false}, Case{"%1/login", "", false}}) {
        SCOPED_TRACE(std::string(c.address) + " / " + c.password);
        portal.clearRequests();
        password = c.password;
        set("AASTOCK", "loginURL",
            QString(c.address).replace("%1", portal.url("").toString().chopped(1)));
        page("/login", "AAStocks");
        kx2test::LogCapture log;
        auto view = open<TKx2AAStockFrame>();
        EXPECT_EQ(!view->Page()->LoginAddress().isEmpty(), c.sent);
        if (c.sent)
            EXPECT_TRUE(kx2test::waitUntil([&] { return portal.requestCount() == 1; }));
        else
            EXPECT_TRUE(log.contains("login not sent"));
    }
    // A titled page of another origin fills nothing.
    set("AASTOCK", "loginURL", "https://quotes.example/login");
    password = "pw";
    auto view = open<TKx2AAStockFrame>();
    view->WebBrowser1TitleTextChange("T#00005;52.35;B");
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(VendorQuoteViews, OnlyABareLibraryNameBesideTheProgramIsLoaded) {
    TVendorQuotePage::SetPasswordLoader(nullptr);
    for (const char* name : {"../lib/evil.so", "/tmp/evil.so", "NoSuchVendorPwd.dll"}) {
        set("AASTOCK", "PWDDLLName", name);
        kx2test::LogCapture log;
        QWidget host;
        TVendorQuotePage page(&host, TVendorPortal{"AASTOCK", "T#", 2, 1});
        EXPECT_TRUE(page.Password("ab12", "xyz").isEmpty()) << name;
        EXPECT_TRUE(log.contains(QStringLiteral("Auto Password Can not Load PassWord DLL:") + name,
                                 zubLogInfo))
            << name;
    }
    // The stand-in library beside the program gives the password the demo's portals take,
    // and their login page lets the user in with it.
    set("AASTOCK", "PWDDLLName", "VendorPwd.dll");
    set("AASTOCK", "broker", "DEMO");
    set("AASTOCK", "loginURL", portal.url("/aastocks/login").toString());
    testpeer::bindVendorPortals(portal);
    auto view = open<TKx2AAStockFrame>();
    ASSERT_TRUE(kx2test::waitUntil([&] { return portal.requestCount() == 1; }));
    EXPECT_TRUE(portal.lastRequest().body.contains(
        "&Password=" + testpeer::vendorPortalPassword("ab12").toUtf8() + "&"));
}

TEST_F(VendorQuoteViews, LanguageCodes) {
    struct Case {
        int language;
        const char *aastocks, *megahub, *html5;
    };
    for (const Case& c : {Case{1, "ENG", "eng", "en"}, Case{2, "CHI", "chi", "tc"},
                          Case{3, "CHN", "chs", "sc"}, Case{4, "ENG", "eng", "en"}}) {
        EXPECT_EQ(TKx2AAStockFrame::LanguageCode(c.language), c.aastocks);
        EXPECT_EQ(TKx2MegaHubFrame::LanguageCode(c.language, false), c.megahub);
        EXPECT_EQ(TKx2MegaHubFrame::LanguageCode(c.language, true), c.html5);
    }
}

}  // namespace
