// The portal pages of the demo echo what they were sent, fields decoded.
#include "PortalEchoPages.h"

#include "HttpServer.h"

#include <gtest/gtest.h>

TEST(PortalEchoPages, EchoTheMethodQueryAndDecodedFields) {
    testpeer::Request request;
    request.method = "POST";
    request.path = "/portal/eIPOURL";
    request.query = "Check=1";
    request.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    request.body = "Host=127.0.0.1&Session=S+1%262&UserCode=C001&Lang=ENG";
    const QByteArray page = testpeer::portalEchoPage("eIPOURL", request);
    for (const char* expected :
         {"<title>eIPOURL</title>", "<td id=\"method\">POST</td>", "<td id=\"Check\">1</td>",
          "<td id=\"Session\">S 1&amp;2</td>", "<td id=\"UserCode\">C001</td>", "application/x-www-form-urlencoded"})
        EXPECT_TRUE(page.contains(expected)) << expected << "\n" << page.toStdString();
}

// The demo desk's portals show the broker's content for the user the form names, and never
// what the form carried: the market data subscription posts the login password.
TEST(PortalEchoPages, TheDemoPagesShowContentAndNothingOfTheForm) {
    const QString folder = QStringLiteral(KX2_REPO_DIR "/demo/pages/portal");
    testpeer::Request request;
    request.method = "POST";
    request.body = "Account=DEMO&CurrentCulture=en-US&LoginID=DEMO&Password=demo1234&IsUser=0";
    for (const char* key : {"eIPOURL", "eStatementURL", "OnlineHelp_URL", "MarketDataSubscriptionURL",
                            "ExternalSSOURL", "GreyMarketPriceURL", "ORDAuditRptURL",
                            "MsgHistoryRpt_URL"}) {
        const QByteArray page = testpeer::portalContentPage(folder, key, request);
        EXPECT_TRUE(page.contains("<h2>")) << key;
        EXPECT_FALSE(page.contains("demo1234")) << key;
        EXPECT_FALSE(page.contains("Password")) << key;
    }
    EXPECT_TRUE(testpeer::portalContentPage(folder, "MarketDataSubscriptionURL", request).contains("user DEMO"));
    // The reports' form names the user ahead of his members.
    testpeer::Request report;
    report.method = "POST";
    report.body = "LangID=1&UserMembers=DEMO,P01,P02";
    EXPECT_TRUE(testpeer::portalContentPage(folder, "ORDAuditRptURL", report).contains("user DEMO."));
    // A key is a page's name, never a path.
    EXPECT_TRUE(testpeer::portalContentPage(folder, "../portal/eIPOURL", request).isEmpty());
}
