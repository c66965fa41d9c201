#include "zubQuoteRefresh.h"

#include "FrozenClock.h"
#include "HttpServer.h"
#include "LogCapture.h"
#include "OfflineManager.h"

#include "rtClock.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A quote web service on loopback and a manager whose items the test fills.
struct QuoteRefresh : ::testing::Test {
    testpeer::HttpServer service;
    OfflineManager feed;
    TsubMgr& manager = feed.manager;
    int quotaChanges = 0;
    QByteArray reply;

    void SetUp() override {
        FRefreshURLList.reset();
        ASSERT_TRUE(service.listen());
        service.setRoutePrefix("/", [this](const testpeer::Request&) {
            return testpeer::Response::text(reply, 200, "application/json");
        });
        manager.quotaUser = "U1";
        manager.quotaSession = "S1";
        manager.OnQuotaChange = [this](void* sender) {
            EXPECT_EQ(sender, nullptr);
            ++quotaChanges;
        };
    }
    void TearDown() override { FRefreshURLList.reset(); }

    QString base(const QString& path) const { return service.url(path).toString(); }
};

}  // namespace

TEST_F(QuoteRefresh, ASnapshotNewerThanTheFeedIsWrittenIntoTheItem) {
    TsubItem* item = feed.item("00005", "20|SEHK|33|10:00:00|1|1.0|10|5|36|NAME|51|V|60|W|");
    DispatchCounter calls(item);
    manager.AddRefreshURL("SEHK", base("/old"));
    manager.AddRefreshURL("SEHK", base("/quote"));  // a later address replaces the first
    reply = R"({"data":{"33":"10:00:05","1":"1.5","16":2000,"10":"6","36":"X","51":"Z",
                "60":"Y","quoteBalance":90,"quoteUsage":10}})";

    manager.RefreshOf("00005");

    ASSERT_EQ(service.requestCount(), 1);
    EXPECT_EQ(service.lastRequest().path, "/quote/price");
    EXPECT_EQ(service.lastRequest().query, "symbol=00005&perclick=1&quota=U1%23S1");
    EXPECT_EQ(item->getValue(33), "10:00:05");
    EXPECT_EQ(item->getValue(1), "1.5");
    EXPECT_EQ(item->getValue(16), "2000");
    EXPECT_EQ(item->getValue(10), "5");  // the feed's own code and names stay
    EXPECT_EQ(item->getValue(36), "NAME");
    EXPECT_EQ(item->getValue(51), "");  // vendor data is cleared, not copied
    EXPECT_EQ(item->getValue(60), "Y");
    EXPECT_TRUE(item->refreshedByHttp);
    EXPECT_EQ(calls.calls, 1);
    EXPECT_EQ(quotaChanges, 1);
    EXPECT_EQ(manager.quoteBalance, 90);
    EXPECT_EQ(manager.quoteUsage, 10);
}

TEST_F(QuoteRefresh, ASnapshotNotNewerLeavesTheItemAlone) {
    TsubItem* item = feed.item("00005", "20|SEHK|33|10:00:05|1|1.0|");
    DispatchCounter calls(item);
    manager.AddRefreshURL("SEHK", base("/quote/"));  // ends in "/" already
    manager.quoteBalance = 50;
    manager.quoteUsage = 20;
    struct Case {
        const char* reply;
        int balance, usage, changes;
    };
    const Case cases[] = {
        // Same time: not applied, but the new balance is still reported.
        {R"({"data":{"33":"10:00:05","1":"9","quoteBalance":40,"quoteUsage":21}})", 40, 21, 1},
        // Older, and a usage below the known one: nothing changes at all.
        {R"({"data":{"33":"09:59:00","1":"9","quoteBalance":40,"quoteUsage":5}})", 40, 21, 0},
        // No readable time.
        {R"({"data":{"33":"soon","1":"9","quoteBalance":40,"quoteUsage":21}})", 40, 21, 0},
        {R"({"nodata":{"33":"11:00:00","1":"9"}})", 40, 21, 0},
        {"not json", 40, 21, 0},
        // Numbers no int holds, or not whole, are not taken.
        {R"({"data":{"33":"soon","quoteBalance":1e300,"quoteUsage":-1e300}})", 40, 21, 0},
        {R"({"data":{"33":"soon","quoteBalance":2147483648,"quoteUsage":21.5}})", 40, 21, 0},
    };
    for (const Case& c : cases) {
        reply = c.reply;
        quotaChanges = 0;
        manager.RefreshOf("00005");
        EXPECT_EQ(service.lastRequest().path, "/quote/price") << c.reply;
        EXPECT_EQ(manager.quoteBalance, c.balance) << c.reply;
        EXPECT_EQ(manager.quoteUsage, c.usage) << c.reply;
        EXPECT_EQ(quotaChanges, c.changes) << c.reply;
    }
    EXPECT_EQ(item->getValue(1), "1.0");
    EXPECT_FALSE(item->refreshedByHttp);
    EXPECT_EQ(calls.calls, 0);
}

TEST_F(QuoteRefresh, OnlyItemsWithDataOfAServedExchangeAreRequested) {
    manager.RefreshOf("00005");  // no address list yet
    manager.AddRefreshURL("SEHK", base("/quote"));
    manager.AddRefreshURL("HKFE", "");
    feed.item("WAIT", "20|SEHK|", 0);
    feed.item("FUT", "20|HKFE|");
    feed.item("NOEX", "1|2|");
    feed.item("US", "20|NYSE|");
    for (const char* symbol : {"00005", "WAIT", "FUT", "NOEX", "US", "UNKNOWN"})
        manager.RefreshOf(symbol);
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_FALSE(manager.containSymbol("UNKNOWN"));
}

TEST_F(QuoteRefresh, QuotaInfoAsksTheFirstServedExchange) {
    manager.RefreshQuotaInfo();  // no address list: nothing
    manager.AddRefreshURL("HKFE", base("/fut"));
    manager.quotaUser = "a&b";  // cannot add a parameter of its own
    reply = R"({"quoteBalance":7,"quoteUsage":3})";
    kx2test::LogCapture log;
    manager.RefreshQuotaInfo();
    ASSERT_EQ(service.requestCount(), 1);
    EXPECT_EQ(service.lastRequest().path, "/fut/quota");
    EXPECT_EQ(service.lastRequest().query, "quota=a%26b%23S1");
    EXPECT_EQ(quotaChanges, 1);
    EXPECT_EQ(manager.quoteBalance, 7);
    EXPECT_EQ(manager.quoteUsage, 3);
    EXPECT_EQ(
        log.texts(zubLogInfo),
        QStringList({"Refresh quota info", "Refresh quota info back:" + QString::fromUtf8(reply)}));

    manager.AddRefreshURL("SEHK", base("/sec"));
    reply = R"({"quoteBalance":7,"quoteUsage":2})";
    manager.RefreshQuotaInfo();
    EXPECT_EQ(service.lastRequest().path, "/sec/quota");
    EXPECT_EQ(quotaChanges, 1);  // same balance, lower usage: no change
    EXPECT_EQ(manager.quoteUsage, 3);
}

TEST_F(QuoteRefresh, AnErrorReplyIsNoData) {
    TsubItem* item = feed.item("00005", "20|SEHK|33|10:00:00|1|1.0|");
    DispatchCounter calls(item);
    manager.AddRefreshURL("SEHK", base("/quote"));
    // A body that would apply, had it come with status 200.
    const QByteArray body = R"({"data":{"33":"10:00:05","1":"9.9","quoteBalance":1}})";
    for (const int status : {500, 404, 302}) {
        SCOPED_TRACE(status);
        service.setRoutePrefix("/", [&](const testpeer::Request&) {
            return testpeer::Response::text(body, status, "application/json");
        });
        manager.RefreshOf("00005");
        manager.RefreshQuotaInfo();
    }
    EXPECT_EQ(service.requestCount(), 6);
    EXPECT_EQ(item->getValue(1), "1.0");
    EXPECT_FALSE(item->refreshedByHttp);
    EXPECT_EQ(calls.calls, 0);
    EXPECT_EQ(quotaChanges, 0);
}

TEST_F(QuoteRefresh, ASlowServiceIsGivenUpAfterTheTimeLimit) {
    kx2test::FrozenClock clock;
    TsubItem* item = feed.item("00005", "20|SEHK|33|10:00:00|1|1.0|");
    manager.AddRefreshURL("SEHK", base("/quote"));
    service.setRoutePrefix("/", [](const testpeer::Request&) {
        auto r = testpeer::Response::text(R"({"data":{"33":"11:00:00","1":"9"}})");
        r.delayMs = 3000;
        return r;
    });
    // The refresh waits inside its own loop; the clock moves on from there.
    QTimer::singleShot(50, [] { rt::Clock::advance(kRefreshTimeoutMs); });
    kx2test::LogCapture log;
    manager.RefreshOf("00005");
    EXPECT_EQ(item->getValue(1), "1.0");
    EXPECT_EQ(log.texts(zubLogInfo),
              QStringList({"Quota price info:00005", "Quota price info back:"}));
    EXPECT_TRUE(log.texts(zubLogError).isEmpty());
}
