// The web chart frame against the demo's chart page over loopback, and the professional
// chart view hosting it when the profile names the service.
#include "KX2StockChartView.h"
#include "Kx2Vintrel.h"

#include "FakeSessionModel.h"
#include "HttpServer.h"
#include "Kx2EventMgr.h"
#include "Kx2ApplicationProfile.h"
#include "LogCapture.h"
#include "MarketTestSupport.h"
#include "SymbolHistoryEdit.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "WebChartPage.h"
#include "ZubButton.h"
#include "Kx2Utils.h"
#include "zubIni.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

const testpeer::WebChartKeys kKeys{QStringLiteral("5eecaf59-0b0f-4be3-94ff-bce8b7567ab9"),
                                   QStringLiteral("tyAzVAtYJaV1Dh+nOkh9Ig==")};

// A logged-in user, a market feed the test answers itself, and the client settings given
// as the user's preferences, where login puts them.
struct WebChartEnvironment {
    FakeSessionModel session;
    OfflineMarketFeed feed;
    kx2test::TempDir dir;
    QString oldCurrent = QDir::currentPath();
    WebChartEnvironment(const QStringList& granted,
                        const QList<QPair<QString, QString>>& settings) {
        QDir::setCurrent(dir.path());
        zubIniReset();
        dir.write("zub.ini", QByteArray());
        // The preference file in the test's own folder, not the shared documents folder.
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        TUserConfigMgr::GetInstance().LoadConfig(false);
        for (const auto& [key, value] : settings)
            TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, value);
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        session.setLogin("demo", "pw");
        session.setSession("S1D", "u1", "T0K");
        session.grant(granted);
        TKx2BaseSessionModel::SetInstance(&session);
        SymbolHistoryList().clear();
    }
    ~WebChartEnvironment() {
        TKx2BaseSessionModel::SetInstance(static_cast<TKx2BaseSessionModel*>(nullptr));
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(oldCurrent);
        zubIniReset();
    }
    std::unique_ptr<TStockChartFrame> frame() {
        auto f = std::make_unique<TStockChartFrame>();
        f->OpenDelayMs = 0;
        f->InitChartItems();
        f->InitialUI();
        f->SetSubMgr(&feed.manager);
        return f;
    }
};

QList<QPair<QString, QString>> service(const QString& url, const QString& signingKey) {
    return {{"ChartURL", url},
            {"ChartClientKey", kKeys.clientKey},
            {"ChartSigningKey", signingKey}};
}

QString item(const QString& address, const char* name) {
    return QUrlQuery(QUrl(address).query()).queryItemValue(QString::fromLatin1(name),
                                                           QUrl::FullyDecoded);
}

// The page as the browser shows it (the plain HTML view, as the web engine is not started).
QString shownText(TStockChartFrame& frame) {
    auto* page = frame.findChild<QTextBrowser*>(QStringLiteral("WebBrowser"));
    return page ? page->toPlainText() : QString();
}

// The symbol's item subscribed and answered with its exchange.
void answered(OfflineMarketFeed& feed, const QString& symbol) {
    feed.manager.symbolOf(symbol);
    feed.image(symbol, "20|HKFE|");
}

}  // namespace

TEST(StockChartFrame, TheSignedPageOpensAndOpensAgainWithTheExchangeOnceTheSymbolAnswers) {
    testpeer::HttpServer peer;
    ASSERT_TRUE(peer.listen());
    testpeer::bindWebChart(peer, kKeys);
    WebChartEnvironment env({"IntraD_1", "IntraD_Day", "HKFE"},
                            service(peer.url("/chart").toString(), kKeys.signingKey));
    kx2test::LogCapture log;
    auto frame = env.frame();
    EXPECT_EQ(frame->PeriodCodes(), "1,d");
    EXPECT_EQ(frame->cbChartType->count(), 2);
    EXPECT_TRUE(frame->cbChartType->isHidden());

    // Not answered yet: no exchange, so the market check charts nothing for now.
    frame->SetSymbol("HSIZ6");
    EXPECT_EQ(item(frame->PendingAddress(), "symbol"), "");
    env.feed.image("HSIZ6", "20|HKFE|");
    const QString address = frame->PendingAddress();
    EXPECT_EQ(item(address, "symbol"), "HSIZ6");
    EXPECT_EQ(item(address, "exchange"), "HKFE");
    EXPECT_TRUE(item(address, "timestamp").endsWith("000"));
    EXPECT_TRUE(address.startsWith(peer.url("/chart").toString() + "?ct=1%2Cd&"));

    // Both addresses came within one pause: only the last reaches the service, which
    // accepts its signature.
    ASSERT_TRUE(kx2test::waitUntil([&] { return shownText(*frame).contains("Signature verified"); }));
    EXPECT_TRUE(shownText(*frame).contains("Web chart: HSIZ6"));
    EXPECT_EQ(peer.requestCount(), 1);
    EXPECT_EQ(frame->OpenedAddress(), address);
    for (const QString& t : log.texts())
        EXPECT_FALSE(t.contains("T0K") || t.contains("S1D") || t.contains(kKeys.clientKey)) << t.toStdString();

    // Enter with the same symbol loads nothing; another symbol loads its page.
    QTest::keyClick(frame->SymbolBox()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(frame->PendingAddress().isEmpty());
    answered(env.feed, "HHIZ6");
    frame->SymbolBox()->lineEdit()->setText("HHIZ6");
    QTest::keyClick(frame->SymbolBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(item(frame->PendingAddress(), "symbol"), "HHIZ6");
    ASSERT_TRUE(kx2test::waitUntil([&] { return shownText(*frame).contains("Web chart: HHIZ6"); }));
    EXPECT_EQ(peer.requestCount(), 2);
}

TEST(StockChartFrame, TheServiceRefusesAnotherSigningKeyAndNoKeyOpensNoPage) {
    testpeer::HttpServer peer;
    ASSERT_TRUE(peer.listen());
    testpeer::bindWebChart(peer, kKeys);
    {
        WebChartEnvironment env({"HKFE"}, service(peer.url("/chart").toString(),
                                                  "AAAAAAAAAAAAAAAAAAAAAA=="));
        auto frame = env.frame();
        answered(env.feed, "HSIZ6");
        frame->SetSymbol("HSIZ6");
        ASSERT_TRUE(kx2test::waitUntil([&] { return shownText(*frame).contains("bad signature"); }));
    }
    WebChartEnvironment env({"HKFE"}, service(peer.url("/chart").toString(), QString()));
    kx2test::LogCapture log;
    auto frame = env.frame();
    answered(env.feed, "HSIZ6");
    frame->SetSymbol("HSIZ6");
    EXPECT_TRUE(frame->PendingAddress().isEmpty());
    EXPECT_EQ(log.texts(zubLogWarning).size(), 1);
    EXPECT_EQ(peer.requestCount(), 1);
}

TEST(StockChartFrame, MarketCheckLanguageAndBaseAddressFromTheSettings) {
    struct Case {
        const char* check;
        const char* language;
        const char* url;
        const char* symbol;  // charted for a user without the HKFE entitlement
        const char* lang;
        const char* base;
    } cases[] = {
        {"", "3", "http://h/chart", "", "CHS", "http://h/chart?"},
        {"N", "7", "http://h/chart?", "HSIZ6", "ENG", "http://h/chart?"},
        {"no", "2", "http://h/chart?a=1", "HSIZ6", "CHT", "http://h/chart?a=1&"},
        {"Y", "1", "http://h/chart?a=1", "", "ENG", "http://h/chart?a=1&"},
    };
    for (const Case& c : cases) {
        auto settings = service(c.url, kKeys.signingKey);
        settings << qMakePair(QStringLiteral("CheckMarketEntitle"), QString::fromLatin1(c.check))
                 << qMakePair(QStringLiteral("Language"), QString::fromLatin1(c.language));
        WebChartEnvironment env({"IntraD_Month"}, settings);
        auto frame = env.frame();
        frame->OpenDelayMs = 60000;
        answered(env.feed, "HSIZ6");
        frame->SetSymbol("HSIZ6");
        const QString address = frame->PendingAddress();
        EXPECT_EQ(frame->BaseAddress(), c.base) << c.url;
        EXPECT_TRUE(address.startsWith(QString::fromLatin1(c.base) + "ct=m&")) << address.toStdString();
        EXPECT_EQ(item(address, "symbol"), c.symbol) << c.check;
        EXPECT_EQ(item(address, "exchange"), *c.symbol ? "HKFE" : "") << c.check;
        EXPECT_EQ(item(address, "Lang"), c.lang) << c.language;
        EXPECT_EQ(item(address, "theme"), "day");
    }
}

TEST(StockChartFrame, TheChartViewHostsTheWebChartWhenTheProfileNamesTheService) {
    auto settings = service("http://127.0.0.1:9/chart", kKeys.signingKey);
    settings << qMakePair(QStringLiteral("DockMode"), QStringLiteral("N"));
    WebChartEnvironment env({"Vintrel", "IntraD_Day", "HKFE"}, settings);
    TKx2VintrelFrm prototype;
    EXPECT_EQ(prototype.GetDefaultSize(), QRect(0, 0, 600, 400));
    std::unique_ptr<TKx2VintrelFrm> view(static_cast<TKx2VintrelFrm*>(prototype.Clone()));
    ASSERT_NE(view->WebChart(), nullptr);
    EXPECT_EQ(view->Chart(), nullptr);
    EXPECT_EQ(view->WebChart()->PeriodCodes(), "d");
    view->WebChart()->OpenDelayMs = 60000;

    // Opened by another view for a symbol: the chart stays locked on it.
    answered(env.feed, "HSIZ6");
    view->WebChart()->SetSubMgr(&env.feed.manager);
    view->SetupParam({"Symbol=HSIZ6,ChartType=1MinInterval,DateRange=1Day"});
    EXPECT_EQ(item(view->WebChart()->PendingAddress(), "symbol"), "HSIZ6");
    EXPECT_FALSE(view->WebChart()->SymbolBox()->isEnabled());
    EXPECT_EQ(GetString(view->GetLayoutData()), "Symbol=HSIZ6");

    const QList<TZubButton*> buttons = view->GetZubButton();
    ASSERT_EQ(buttons.size(), 1);  // no full-screen button outside dock mode
    EXPECT_EQ(buttons[0]->ButtonID, 1);
    EXPECT_EQ(buttons[0]->Status, 0);
    buttons[0]->OnClick(buttons[0]);
    EXPECT_TRUE(view->WebChart()->SymbolBox()->isEnabled());
    buttons[0]->OnClick(buttons[0]);
    EXPECT_FALSE(view->WebChart()->SymbolBox()->isEnabled());
    qDeleteAll(buttons);

    // A layout reopens the web chart on its symbol.
    std::unique_ptr<TKx2VintrelFrm> again(static_cast<TKx2VintrelFrm*>(prototype.Clone()));
    again->WebChart()->SetSubMgr(&env.feed.manager);
    again->WebChart()->OpenDelayMs = 60000;
    again->SetLayoutData(GetBytes(QStringLiteral("Symbol=HSIZ6")));
    EXPECT_EQ(again->WebChart()->Symbol(), "HSIZ6");
    EXPECT_TRUE(again->WebChart()->SymbolBox()->isEnabled());
}

TEST(StockChartFrame, InDockModeTheFullScreenButtonAsksTheHostAndKeepsThePage) {
    auto settings = service("http://127.0.0.1:9/chart", kKeys.signingKey);
    settings << qMakePair(QStringLiteral("DockMode"), QStringLiteral("Y"));
    WebChartEnvironment env({"Vintrel", "IntraD_Day"}, settings);
    TKx2VintrelFrm prototype;
    std::unique_ptr<TKx2VintrelFrm> view(static_cast<TKx2VintrelFrm*>(prototype.Clone()));
    int requests = 0;
    QObject owner;
    TNotifyHandle listening = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::FULLSCREENREQUEST,
        [&](TObjectRef frame, TObjectRef) { requests += frame.as<TKx2VintrelFrm>() == view.get(); },
        &owner);
    const QList<TZubButton*> buttons = view->GetZubButton();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->ButtonID, 1);
    EXPECT_EQ(buttons[0]->Status, 1);
    EXPECT_EQ(buttons[1]->ButtonID, 12);
    buttons[1]->OnClick(buttons[1]);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(view->WebChart()->SymbolBox()->isEnabled());
    qDeleteAll(buttons);
}
