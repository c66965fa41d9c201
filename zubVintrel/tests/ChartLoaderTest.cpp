/*
 * Tests how TChartDataManager turns data requirements into queries, replies into bars, and live
 * updates into bars that carry on from them. AddDataRequirement queues a requirement, LoadData
 * sends its query by HTTP or over the history server's link, and the bars land in the TStockChart
 * store named by MakeDataSymbol, such as 00700-5MIN. Some tests skip the network and hand text
 * straight to the reply handlers, and the live ones push updates through a simulated market data
 * server. Where dates or time-outs matter, a FrozenClock fixes the time, and it must exist before
 * the code that reads it runs.
 */
#include "ChartLoader.h"
#include "StockChart.h"

#include "FrozenClock.h"
#include "HistoryServer.h"
#include "HttpServer.h"
#include "LineServer.h"
#include "LogCapture.h"
#include "MdsSimulator.h"
#include "ProxySimulator.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <limits>

#include <QElapsedTimer>

namespace {

const QString kHist = QString::fromLatin1(testpeer::HistoryServer::HttpPath);

rt::TDateTime day(int y, int m, int d) { return rt::EncodeDate(y, m, d); }
// A TDateTime counts days with the time of day as its fraction, so a date and a time can simply be
// added; 09:30 is 9.5/24.
rt::TDateTime at(int y, int m, int d, int h, int n, int s = 0) {
    return rt::EncodeDate(y, m, d) + rt::EncodeTime(h, n, s, 0);
}

// A chart and its data manager against an HTTP server of the loopback.
struct HttpChart {
    testpeer::HttpServer http;
    TStockChart chart;
    // Declared after the chart it points to, so it is built later and destroyed earlier than the
    // chart.
    TChartDataManager mgr{&chart};
    HttpChart() {
        // EXPECT and not ASSERT, since a fatal assertion returns from its function and gtest does
        // not allow that in a constructor.
        EXPECT_TRUE(http.listen());
        mgr.SetDataURL(http.url(kHist).toString());
    }
    QString lastQuery() const { return http.lastRequest().query; }
};

// The requirement names 17 May alone, but the query reaches further back: 100 days for daily and
// weekly charts (7 February to 17 May 2024), one day for minute charts, none for ticks. A custom
// interval of 15 still asks for interval=60, because its bars are built from one-minute lines.
TEST(ChartLoaderHttp, EachChartTypeAsksItsQuery) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    struct Case {
        TChartType type;
        int interval;
        QString rule;
        QString symbol;
        QString query;
        QString key;
    } cases[] = {
        {ctDaily, 0, "", "00700", "Symbol=00700&&DateStart=24/02/07&&DateOver=24/05/17&&mode=1",
         "00700-DAILY"},
        {ctWeekly, 0, "", "00700", "Symbol=00700&&DateStart=24/02/07&&DateOver=24/05/17&&mode=1",
         "00700-WEEKLY"},
        {ct5Min, 0, "", "00700",
         "Symbol=00700&&DateStart=24/05/16&&DateOver=24/05/17&&mode=4&&interval=300", "00700-5MIN"},
        {ct3Min, 0, "", "00700",
         "Symbol=00700&&DateStart=24/05/16&&DateOver=24/05/17&&mode=4&&interval=180", "00700-3MIN"},
        {ct1Min, 0, "", "00700",
         "Symbol=00700&&DateStart=24/05/16&&DateOver=24/05/17&&mode=4&&interval=60", "00700-1MIN"},
        {ctCustomize, 15, "", "00700",
         "Symbol=00700&&DateStart=24/05/16&&DateOver=24/05/17&&mode=4&&interval=60",
         "00700-CUSTOMIZE-15"},
        {ctTickbyTick, 0, "", "00700", "Symbol=00700&&DateStart=24/05/17&&DateOver=24/05/17&&mode=3",
         "00700-TICK"},
        {ctDaily, 0, "R1", "00700",
         "Symbol=00700&&DateStart=24/02/07&&DateOver=24/05/17&&mode=1&&SeriesMap=R1", "00700-DAILY"},
        // A value can never add a parameter of its own.
        {ctDaily, 0, "", "A&&mode=9 #",
         "Symbol=A%26%26mode%3D9%20%23&&DateStart=24/02/07&&DateOver=24/05/17&&mode=1",
         "A&&mode=9 #-DAILY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // A new chart and manager for each case: 00700-DAILY occurs twice, and a shared manager
        // would find the range already loaded and send no query for the second.
        HttpChart h;
        h.http.setRoute(kHist, [](const testpeer::Request&) {
            // One line in the daily shape and one with a time of day, so the same route can serve
            // the daily and the interval cases.
            return testpeer::Response::text("TICK|x|2024/05/16|10.5|10.0|10.2|1000|y|10.1\r\n"
                                            "TICK|x|2024/05/16|09:30:00|1|1|1|1|1|\r\n");
        });
        h.mgr.seriesMapRule = c.rule;
        h.mgr.AddDataRequirement(c.symbol, c.type, c.interval, day(2024, 5, 17), day(2024, 5, 17));
        EXPECT_TRUE(h.mgr.LoadData());
        EXPECT_EQ(h.lastQuery(), c.query);
        EXPECT_NE(h.mgr.loaded(c.key), nullptr);
        // The key a chart looks its data up by must match the one the manager filed the record
        // under; only the custom type puts its interval into the key.
        EXPECT_EQ(MakeDataSymbol(c.symbol, c.type, c.interval), c.key);
    }
}

// A range is skipped when a loaded one covers it. After 1 January to 17 May, the range 1 February
// to 1 May leaves nothing pending, while a start on 1 December 2023 lies outside and queues a new
// query.
TEST(ChartLoaderHttp, LoadedRangeIsNotAskedAgain) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    HttpChart h;
    h.http.setRoute(kHist, [](const testpeer::Request&) {
        return testpeer::Response::text("TICK|x|2024/05/16|10.5|10.0|10.2|1000|y\r\n");
    });
    h.mgr.AddDataRequirement("00700", ctDaily, 0, day(2024, 1, 1), day(2024, 5, 17));
    h.mgr.LoadData();
    h.mgr.AddDataRequirement("00700", ctDaily, 0, day(2024, 2, 1), day(2024, 5, 1));
    EXPECT_EQ(h.mgr.pendingCount(), 0);
    h.mgr.AddDataRequirement("00700", ctDaily, 0, day(2023, 12, 1), day(2024, 5, 1));
    EXPECT_EQ(h.mgr.pendingCount(), 1);
}

// A stalled URL: the server holds the reply well past the client's time limit.
testpeer::Response stalled() {
    testpeer::Response r = testpeer::Response::text("TICK|x|2024/05/16|1|1|1|1|y\r\n");
    // Twenty times the 150 ms limit of the test that uses it, so the client gives up long before
    // the reply comes.
    r.delayMs = 3000;
    return r;
}

// Follows the manager's current URL through a list of two: A refuses and B answers, B is then
// asked first, B stalls and the search comes round to A, and at last both stall. The order
// matters, since each step starts at the URL the step before left current.
TEST(ChartLoaderHttp, FailsOverThroughTheUrlList) {
    const QString ok = "TICK|x|2024/05/16|10.5|10.0|10.2|1000|y\r\n";
    testpeer::HttpServer a, b;
    ASSERT_TRUE(a.listen());
    ASSERT_TRUE(b.listen());
    const QString urlA = a.url(kHist).toString(), urlB = b.url(kHist).toString();
    TStockChart chart;
    TChartDataManager mgr(&chart);
    mgr.SetUrlTimeout(150);
    mgr.SetDataURL(urlA + "," + urlB);
    int loads = 0;
    // The first call starts 201 days back, the second 202. With a fixed start the second load
    // would be covered by the first and no request would go out.
    const auto load = [&] {
        // Each asks for an earlier start, so none is covered by the one loaded before.
        mgr.AddDataRequirement("00005", ctDaily, 0, rt::Date() - 200 - ++loads, rt::Date());
        return mgr.LoadData();
    };
    b.setRoute(kHist, [&](const testpeer::Request&) { return testpeer::Response::text(ok.toLatin1()); });

    // A status other than 200 fails over at once, without waiting for the time limit.
    a.setRoute(kHist, [](const testpeer::Request&) { return testpeer::Response::text("no", 500); });
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(load());
    // Less than one time limit for both requests together, which shows that the 500 status caused
    // the change of URL and not a time-out.
    EXPECT_LT(took.elapsed(), 150);
    EXPECT_EQ(mgr.currentURL(), urlB);
    EXPECT_EQ(chart.GetStockData("00005-DAILY")->GetItemCount(), 1);

    // The next load starts at the URL that answered last.
    a.clearRequests();
    EXPECT_TRUE(load());
    // A has had no request since its list was cleared, so B was asked straight away.
    EXPECT_EQ(a.requestCount(), 0);

    // B times out: A answers. Both time out: failed, and the next load starts at A.
    b.removeRoute(kHist);
    b.setRoute(kHist, [](const testpeer::Request&) { return stalled(); });
    a.removeRoute(kHist);
    a.setRoute(kHist, [&](const testpeer::Request&) { return testpeer::Response::text(ok.toLatin1()); });
    // B is still the current URL and is tried first; only after its time limit does the search
    // wrap round to A, the first entry of the list.
    EXPECT_TRUE(load());
    EXPECT_EQ(mgr.currentURL(), urlA);
    a.removeRoute(kHist);
    a.setRoute(kHist, [](const testpeer::Request&) { return stalled(); });
    mgr.SetDataURL(urlA + "," + urlB);
    EXPECT_FALSE(load());
    EXPECT_EQ(mgr.currentURL(), urlA);
    // The three loads before this one succeeded under the same key, yet after the failure no
    // record is held for it.
    EXPECT_EQ(mgr.loaded("00005-DAILY"), nullptr);
}

// A body that keeps arriving in small pieces never looks idle: a byte comes every 40 ms, within
// the 100 ms limit. Only a bound on the whole transfer ends it, and the test allows six time
// limits for that.
TEST(ChartLoaderHttp, ATricklingBodyFailsOverWithinSixTimeLimits) {
    testpeer::HttpServer a, b;
    ASSERT_TRUE(a.listen());
    ASSERT_TRUE(b.listen());
    a.setRoute(kHist, [](const testpeer::Request&) {
        testpeer::Response r = testpeer::Response::text(QByteArray(400, 'x'));
        r.mode = testpeer::Response::Chunked;
        // 400 chunks of one byte each, matching the 400 bytes of the body.
        r.chunkSizes = QList<int>(400, 1);
        r.chunkDelayMs = 40;  // a byte every 40 ms: 16 s for the body
        return r;
    });
    b.setRoute(kHist, [](const testpeer::Request&) {
        return testpeer::Response::text("TICK|x|2024/05/16|10.5|10.0|10.2|1000|y\r\n");
    });
    TStockChart chart;
    TChartDataManager mgr(&chart);
    mgr.SetUrlTimeout(100);
    mgr.SetDataURL(a.url(kHist).toString() + "," + b.url(kHist).toString());
    mgr.AddDataRequirement("00005", ctDaily, 0, rt::Date() - 200, rt::Date());
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(mgr.LoadData());
    // Six limits of 100 ms plus 400 ms of slack make 1000 ms, far below the 16 s the whole body
    // would take. B's answer has to fit into the same second.
    EXPECT_LT(took.elapsed(), 6 * 100 + 400);
    EXPECT_EQ(chart.GetStockData("00005-DAILY")->GetItemCount(), 1);
}

// The proxy first answers 407 and then 200, so the load succeeds only if the client repeats its
// request with credentials after the challenge.
TEST(ChartLoaderHttp, GetsThroughTheProxyWithItsCredentials) {
    testpeer::ProxySimulator proxy;
    ASSERT_TRUE(proxy.listen());
    const QByteArray body = "TICK|x|2024/05/16|10.5|10.0|10.2|1000|y\r\n";
    // The queued reply is used up by the first request; later requests get the default reply set
    // below.
    proxy.queueReply(testpeer::ProxySimulator::Reply::status(
        "HTTP/1.1 407 Proxy Authentication Required", true,
        "Proxy-Authenticate: Basic realm=\"p\"\r\nContent-Length: 0\r\nConnection: close\r\n"));
    // The length is computed from the body, so that the client knows where the reply ends without
    // the connection being closed.
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\n\r\n" + body;
    proxy.setDefaultReply(testpeer::ProxySimulator::Reply{ok, false, false});
    TStockChart chart;
    TChartDataManager mgr(&chart);
    // The host lies in a domain reserved for examples, so a load that succeeds can only have gone
    // through the proxy.
    mgr.SetDataURL("http://history.example:8080/shares/historical/price/HistCGI5.dll");
    mgr.SetProxy("127.0.0.1");
    mgr.SetProxyPort(proxy.port());
    mgr.SetProxyUser("chartuser");
    mgr.SetProxyPwd("s3cret");
    kx2test::LogCapture log;
    mgr.AddDataRequirement("00005", ctDaily, 0, rt::Date() - 200, rt::Date());
    EXPECT_TRUE(mgr.LoadData());
    const QList<QByteArray> heads = proxy.requestHeads();
    // Fatal, because first() and last() below must not run on an empty list.
    ASSERT_FALSE(heads.isEmpty());
    // A request to a proxy carries the full URL in its first line, not just the path.
    EXPECT_TRUE(heads.first().startsWith(
        "GET http://history.example:8080/shares/historical/price/HistCGI5.dll?Symbol=00005"));
    // Basic authentication sends the user and the password joined by a colon in base64. The last
    // head is looked at because the first request was the one turned down.
    EXPECT_TRUE(heads.last().contains("Proxy-Authorization: Basic " +
                                      QByteArray("chartuser:s3cret").toBase64()));
    EXPECT_EQ(chart.GetStockData("00005-DAILY")->GetItemCount(), 1);
    // The log is captured from before the requirement was added, so this covers the refused
    // request as well as the repeated one.
    EXPECT_FALSE(log.contains("s3cret"));

    // An empty host takes the proxy away again.
    mgr.SetProxy("");
    EXPECT_TRUE(mgr.proxyHost().isEmpty());
}

// Two daily requirements go into one load and the first is for an unknown symbol. It is reported
// once and dropped, the second still loads, and LoadData returns true. A load whose only
// requirement fails returns false, as the last step shows.
TEST(ChartLoaderHttp, AFailedDailyRequirementDropsOnlyItself) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    HttpChart h;
    testpeer::HistoryFixture fixture;
    ASSERT_TRUE(fixture.load(KX2_REPO_DIR "/testpeer/fixtures/history.txt"));
    testpeer::HistoryServer history(fixture);
    // The simulated server has a clock of its own, set to the same moment as the client's frozen
    // one so that both agree on what today is.
    history.now = [] { return QDateTime(QDate(2024, 5, 17), QTime(10, 0)); };
    history.bindHttp(h.http);
    int notFound = 0;
    h.mgr.OnRecordNotFound = [&](void*) { ++notFound; };
    QStringList names;
    h.mgr.OnReceiveStockName = [&](void*, const QString& s, const QString& n, const QString& l) {
        // Each entry reads symbol:language:name, so the expected list also fixes the order,
        // English before Chinese, and shows that 09999 brought no name.
        names << s + ":" + l + ":" + n;
    };
    h.mgr.AddDataRequirement("09999", ctDaily, 0, day(2024, 5, 1), day(2024, 5, 17));
    h.mgr.AddDataRequirement("00005", ctDaily, 0, day(2024, 5, 1), day(2024, 5, 17));
    EXPECT_TRUE(h.mgr.LoadData());
    EXPECT_EQ(notFound, 1);
    EXPECT_EQ(h.mgr.loaded("09999-DAILY"), nullptr);
    EXPECT_GT(h.chart.GetStockData("00005-DAILY")->GetItemCount(), 10);
    EXPECT_EQ(names, (QStringList{"00005:E:HARBOUR BANK HLDGS", "00005:C:港灣銀行"}));

    // An interval symbol that answers nothing fails as "not found".
    h.mgr.AddDataRequirement("08888", ct1Min, 0, day(2024, 5, 17), day(2024, 5, 17));
    EXPECT_FALSE(h.mgr.LoadData());
    // The count goes from 1 to 2: the empty answer is reported through the same event as the
    // unknown daily symbol.
    EXPECT_EQ(notFound, 2);
}

// ---- replies --------------------------------------------------------------------------

struct Replies {
    // Runs the reply handlers on plain text with no server behind them. The record is filled in by
    // hand with what a requirement would give it.
    TStockChart chart;
    TChartDataManager mgr{&chart};
    TDataLoadRecord r;
    Replies(TChartType type, int interval = 0) {
        r.symbol = "X";
        r.chartType = type;
        r.customInterval = interval;
        // Must be the key for this type and interval, since store() reads the bars back from the
        // chart under it.
        r.dataSymbol = MakeDataSymbol("X", type, interval);
    }
    TStockData* store() { return chart.GetStockData(r.dataSymbol); }
    // Gives each bar as date and time, then open/high/low/close, then volume, so a whole reply can
    // be compared as a list of strings in stored order.
    QStringList bars() {
        QStringList out;
        TStockData* s = store();
        for (int i = 0; i < s->GetItemCount(); ++i) {
            const TStockDataRecord* b = s->record(i);
            out << QStringLiteral("%1 %2/%3/%4/%5 %6")
                       .arg(rt::FormatDateTime("yyyy-mm-dd hh:nn", b->time))
                       .arg(b->open)
                       .arg(b->high)
                       .arg(b->low)
                       .arg(b->close)
                       .arg(b->volume);
        }
        return out;
    }
};

TEST(ChartLoaderReplies, DailyAndWeeklyBars) {
    Replies daily(ctDaily);
    // A daily line has the order high, low, close, volume, a flag and an optional open. The first
    // line has no open and takes its close, 10.2; the second gives 11.0, above the day's high, and
    // is cut to 10.8.
    daily.mgr.InterdayHttpLoadedHandler("TICK|x|2024/05/16|10.5|10.0|10.2|1000|y\r\n"
                                        "TICK|x|2024/05/17|10.8|10.1|10.6|2000|y|11.0\r\n"
                                        "TICK|x|2024/05/18|10.8|10.1|n/a|2000|y|11.0\r\n",
                                        &daily.r);
    // The open is clipped into the day's range; a close that is no number drops its line.
    EXPECT_EQ(daily.bars(), (QStringList{"2024-05-16 00:00 10.2/10.5/10/10.2 1000",
                                         "2024-05-17 00:00 10.8/10.8/10.1/10.6 2000"}));

    // Wednesday 15 May to Tuesday 21 May: the week to Saturday, then Sunday to Tuesday.
    Replies weekly(ctWeekly);
    QString text;
    // The highs run from 11 on the 15th to 17 on the 21st, so each weekly bar's high tells which
    // days went into it.
    for (int d = 15; d <= 21; ++d)
        text += QStringLiteral("TICK|x|2024/05/%1|%2|9|10|100|y|10\n").arg(d).arg(10 + d - 14);
    weekly.mgr.InterdayHttpLoadedHandler(text, &weekly.r);
    // Wednesday to Saturday give high 14 and volume 4 x 100 = 400; Sunday to Tuesday give high 17
    // and volume 300. A weekly bar carries the date of the last day it holds.
    EXPECT_EQ(weekly.bars(), (QStringList{"2024-05-18 00:00 10/14/9/10 400",
                                          "2024-05-21 00:00 10/17/9/10 300"}));
}

// One-minute lines are gathered into 15-minute bars whose time is rounded down, so 09:31 belongs
// to the 09:30 bar. Interval lines have the order open, high, low, close, volume, unlike daily
// ones.
TEST(ChartLoaderReplies, CustomIntervalBuckets) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 20), QTime(17, 0)));
    Replies custom(ctCustomize, 15);
    QString text;
    // 09:30 to 09:50 of 16 May, price rising by 0.1 a minute; then 17 May from 09:31.
    for (int m = 0; m <= 20; ++m) {
        // The price is 10 at 09:30, 11.4 at 09:44 and 12 at 09:50, with a high and a low 0.05 to
        // either side.
        const double p = 10 + m / 10.0;
        text += QStringLiteral("TICK|x|2024/05/16|09:%1:00|%2|%3|%4|%5|10\n")
                    .arg(30 + m)
                    .arg(p)
                    .arg(p + 0.05)
                    .arg(p - 0.05)
                    .arg(p);
    }
    text += "TICK|x|2024/05/17|09:31:00|20|21|19|20.5|7\n";
    custom.mgr.IntervalHttpLoadedHandler(text, &custom.r);
    // 09:30 from the lines 09:30..09:44 (open 10, close 11.4), 09:45 from 09:45..09:50, then
    // 17 May's 09:30 bucket, added at the end of the reply.
    EXPECT_EQ(custom.bars(), (QStringList{"2024-05-16 09:30 10/11.45/9.95/11.4 150",
                                          "2024-05-16 09:45 11.5/12.05/11.45/12 60",
                                          "2024-05-17 09:30 20/21/19/20.5 7"}));
    // The record is left at the last bar's time, which is where live updates go on from.
    EXPECT_EQ(custom.r.currentBarTime, at(2024, 5, 17, 9, 30));
}

// An ERROR line ends the reading: the 10:00 and 10:05 bars stay in the store, the 10:10 line after
// it is not taken, and the failure is both flagged and reported once.
TEST(ChartLoaderReplies, ErrorKeepsWhatCameBefore) {
    Replies r(ct5Min);
    int notFound = 0;
    r.mgr.OnRecordNotFound = [&](void*) { ++notFound; };
    r.mgr.IntervalHttpLoadedHandler("TICK|x|2024/05/16|10:00:00|1|2|1|2|5\n"
                                    "TICK|x|2024/05/16|10:05:00|2|3|2|3|6\n"
                                    "ERROR|none\n"
                                    "TICK|x|2024/05/16|10:10:00|3|4|3|4|7\n",
                                    &r.r);
    EXPECT_EQ(r.store()->GetItemCount(), 2);
    EXPECT_TRUE(r.mgr.failed);
    EXPECT_EQ(notFound, 1);
}

// A volume too large for a share count reads as none instead of wrapping round.
TEST(ChartLoaderReplies, AVolumePastTheRangeCountsAsNone) {
    Replies r(ct5Min);
    r.mgr.IntervalHttpLoadedHandler("TICK|x|2024/05/16|10:00:00|1|2|1|2|" + QString(80, u'9') +
                                        "\nTICK|x|2024/05/16|10:05:00|2|3|2|3|6.7\n",
                                    &r.r);
    // The 80-digit volume turns into 0 while its bar keeps the prices, and 6.7 loses its fraction
    // and becomes 6.
    EXPECT_EQ(r.bars(), (QStringList{"2024-05-16 10:00 1/2/1/2 0", "2024-05-16 10:05 2/3/2/3 6"}));
}

// Two lines of 9e18 shares each: a weekly bar, a custom-interval bar and the session's running
// volume stop at the largest count instead of wrapping into a negative bar.
TEST(ChartLoaderReplies, VolumeSumsStopAtTheLargestCount) {
    // The sum of two such lines is 1.8e19 and the largest 64-bit count is about 9.22e18, so the
    // second addition has to stop there.
    const qint64 most = std::numeric_limits<qint64>::max();
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 16), QTime(17, 0)));
    Replies weekly(ctWeekly);
    weekly.mgr.InterdayHttpLoadedHandler(
        "TICK|x|2024/05/16|10|9|10|9000000000000000000|y|10\n"
        "TICK|x|2024/05/17|10|9|10|9000000000000000000|y|10\n",
        &weekly.r);
    // 16 and 17 May 2024 are a Thursday and a Friday of one week, so both lines fall into a single
    // bar.
    ASSERT_EQ(weekly.store()->GetItemCount(), 1);
    EXPECT_EQ(weekly.store()->record(0)->volume, most);

    Replies custom(ctCustomize, 15);
    // Session times are fractions of a day: 9.5/24 is 09:30 and 16.0/24 is 16:00, so both lines
    // lie inside the session.
    custom.mgr.sessionOpenTime = 9.5 / 24;
    custom.mgr.sessionCloseTime = 16.0 / 24;
    custom.mgr.IntervalHttpLoadedHandler(
        "TICK|x|2024/05/16|09:31:00|1|2|1|2|9000000000000000000\n"
        "TICK|x|2024/05/16|09:32:00|1|2|1|2|9000000000000000000\n",
        &custom.r);
    // 09:31 and 09:32 both round down to the 09:30 bar of a 15-minute chart.
    ASSERT_EQ(custom.store()->GetItemCount(), 1);
    EXPECT_EQ(custom.store()->record(0)->volume, most);

    Replies minutes(ct1Min);
    minutes.mgr.sessionOpenTime = 9.5 / 24;
    minutes.mgr.sessionCloseTime = 16.0 / 24;
    minutes.mgr.IntervalHttpLoadedHandler(
        "TICK|x|2024/05/16|09:31:00|1|2|1|2|9000000000000000000\n"
        "TICK|x|2024/05/16|09:32:00|1|2|1|2|9000000000000000000\n",
        &minutes.r);
    // Here each line is a bar of its own, so no bar reaches the limit; only the running total in
    // lastVolume does.
    EXPECT_EQ(minutes.store()->GetItemCount(), 2);
    EXPECT_EQ(minutes.r.lastVolume, most);
}

TEST(ChartLoaderReplies, NoteNamesTheInstrument) {
    Replies r(ctDaily);
    QStringList names;
    r.mgr.OnReceiveStockName = [&](void*, const QString&, const QString& n, const QString& l) {
        names << l + "=" + n;
    };
    // Only the current requirement's symbol is named; the handler is run for it.
    r.mgr.AddDataRequirement("X", ctDaily, 0, 1, 2);
    testpeer::HttpServer http;
    ASSERT_TRUE(http.listen());
    http.setRoute(kHist, [](const testpeer::Request&) {
        return testpeer::Response::text("NOTE|ENAME|ABC HOLDINGS LTD\r\n");
    });
    r.mgr.SetDataURL(http.url(kHist).toString());
    // The reply holds a note and no bars, so only the name event is checked and not the result of
    // the load.
    r.mgr.LoadData();
    EXPECT_EQ(names, QStringList{"E=ABC HOLDINGS LTD"});
}

TEST(ChartLoaderReplies, AttributeLineParsing) {
    TMsgAttrObject msg;
    // After the command and the message number come pairs of attribute number and value, so 31 is
    // looked up as 10.5.
    msg.processCommand("CHARTDATA|1/2|134|2024/05/17|33|09:30:00|31|10.5|");
    EXPECT_EQ(msg.command, "CHARTDATA");
    EXPECT_EQ(msg.getValue(31), "10.5");
    // "abc" stands where an attribute number belongs and raises an exception. The next call shows
    // that the same object can parse another line afterwards.
    EXPECT_THROW(msg.processCommand("CHARTDATA|1/2|abc|def|31|1|"), EInvalidAttrId);
    msg.processCommand("X|");
    // The bar that ends the line does not add an empty field.
    EXPECT_EQ(msg.fieldCount, 1);
    struct {
        QByteArray line;
        bool last;
    } ends[] = {{"CHARTDATA|3/12|134|x|", false}, {"chartdata| 12/12 |", true},
                {"NOTE|ENAME|x|", true},         {"ERROR|x|", true},
                {"", false},                     {"PING|", false}};
    for (const auto& e : ends)
        EXPECT_EQ(TChartDataManager::IsLastMsg(e.line), e.last) << e.line.constData();
}

// ---- history server -------------------------------------------------------------------

struct HisdLink {
    // The server is declared first, so the client is destroyed before the server it is connected
    // to.
    testpeer::LineServer server;
    std::unique_ptr<zubServiceClient> client;
    HisdLink() {
        EXPECT_TRUE(server.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.port(), false);
        client->Connect();
        // Connecting goes on through the event loop, so the constructor waits here and tests can
        // send queries at once.
        EXPECT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
    }
    bool waitLines(int n) {
        // Counts the lines since the server started and accepts more than n, so a test that needs
        // an exact number compares it separately.
        return kx2test::waitUntil([&] { return server.allLines().size() >= n; });
    }
};

// Three requirements share one link, and the next query leaves only when the one before has been
// answered in full or has timed out. The completion event comes once, after the last of them, not
// once per requirement.
TEST(ChartLoaderHisd, OneQueryAtATime) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    HisdLink link;
    TStockChart chart;
    TChartDataManager mgr(&chart);
    mgr.SetHistDataMgr(link.client.get());
    mgr.openPrcMode = 1;
    mgr.seriesMapRule = "R1";
    int completed = 0;
    mgr.OnDataLoadCompleted = [&](void*) { ++completed; };
    mgr.AddDataRequirement("00700", ct5Min, 0, day(2024, 5, 17), day(2024, 5, 17));
    mgr.AddDataRequirement("00005", ctDaily, 0, day(2024, 5, 17), day(2024, 5, 17));
    mgr.AddDataRequirement("00939", ctDaily, 0, day(2024, 5, 17), day(2024, 5, 17));
    mgr.LoadData();
    ASSERT_TRUE(link.waitLines(1));
    // The pairs carry what the HTTP query does: 134 and 29 the first and last date, 4 the interval
    // of 300 seconds, 45 the series map rule. The daily query further down has no interval pair.
    EXPECT_EQ(link.server.allLines().first(),
              "HISD|ChartData|0|00700|11|9|134|24/05/16|29|24/05/17|4|300|45|R1|");
    const int client = link.server.lastClientId();
    // 3/12 does not end the reply; the next query waits.
    link.server.sendLine(client, "CHARTDATA|1/2|134|2024/05/17|33|09:30:00|133|10|37|11|32|9|31|10.5|17|500|");
    link.server.sendLine(client, "CHARTDATA|3/12|134|2024/05/17|33|09:35:00|133|10|37|11|32|9|31|10.5|17|500|");
    // Gives a wrongly sent second query the time to arrive; without it the check on the number of
    // lines would pass too early.
    kx2test::processEventsFor(50);
    EXPECT_EQ(link.server.allLines().size(), 1);
    // Lines of an unfinished reply are held back, so the chart shows none of them yet.
    EXPECT_EQ(chart.GetStockData("00700-5MIN")->GetItemCount(), 0);
    link.server.sendLine(client, "chartdata| 12/12 |134|2024/05/17|33|09:40:00|133|10|37|11|32|9|31|10.5|17|500|");
    ASSERT_TRUE(link.waitLines(2));
    // All three lines become bars once the last has come, although their numbers 1/2, 3/12 and
    // 12/12 do not form a sequence.
    EXPECT_EQ(chart.GetStockData("00700-5MIN")->GetItemCount(), 3);
    EXPECT_EQ(link.server.allLines().at(1),
              "HISD|ChartData|0|00005|11|1|134|24/02/07|29|24/05/17|45|R1|");
    // No answer: after the time-out in force the next one goes.
    mgr.SetUrlTimeout(2000);
    clock.advance(10000);
    ASSERT_TRUE(link.waitLines(3));
    EXPECT_TRUE(link.server.allLines().at(2).startsWith("HISD|ChartData|0|00939|"));
    EXPECT_EQ(mgr.loaded("00005-DAILY"), nullptr);
    // The third query was sent after the limit became 2000 ms: at 1999 ms the load is still open,
    // and one more millisecond ends it.
    clock.advance(1999);
    kx2test::processEventsFor(20);
    EXPECT_EQ(completed, 0);
    clock.advance(1);
    EXPECT_TRUE(kx2test::waitUntil([&] { return completed == 1; }));

    // A symbol that cannot travel on the line fails without a line sent.
    kx2test::LogCapture log;
    // The bar separates fields on the line, so this symbol would break up the query.
    mgr.AddDataRequirement("00|01", ctDaily, 0, day(2024, 5, 17), day(2024, 5, 17));
    mgr.LoadData();
    // Checked without waiting: the failure completes the load inside LoadData itself.
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(link.server.allLines().size(), 3);
    EXPECT_FALSE(log.texts(zubLogWarning).isEmpty());
}

// Two managers use the same client, and replies do not name their symbol. The second query
// therefore has to wait until the first reply is complete, or its bars could reach the wrong
// chart.
TEST(ChartLoaderHisd, TwoChartsEachTakeTheirOwnReply) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    HisdLink link;
    TStockChart chart1, chart2;
    TChartDataManager first(&chart1), second(&chart2);
    first.SetHistDataMgr(link.client.get());
    second.SetHistDataMgr(link.client.get());
    first.AddDataRequirement("00700", ctDaily, 0, day(2024, 5, 17), day(2024, 5, 17));
    second.AddDataRequirement("00005", ctDaily, 0, day(2024, 5, 17), day(2024, 5, 17));
    first.LoadData();
    second.LoadData();
    ASSERT_TRUE(link.waitLines(1));
    kx2test::processEventsFor(30);
    EXPECT_EQ(link.server.allLines().size(), 1);
    const int client = link.server.lastClientId();
    // 1/1 is a whole reply in one line, and its end releases the second manager's query.
    link.server.sendLine(client, "CHARTDATA|1/1|134|2024/05/16|133|1|37|2|32|1|31|2|17|9|");
    ASSERT_TRUE(link.waitLines(2));
    EXPECT_TRUE(link.server.allLines().at(1).startsWith("HISD|ChartData|0|00005|"));
    link.server.sendLine(client, "CHARTDATA|1/2|134|2024/05/15|133|5|37|6|32|5|31|6|17|9|");
    link.server.sendLine(client, "CHARTDATA|2/2|134|2024/05/16|133|5|37|6|32|5|31|6|17|9|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return chart2.GetStockData("00005-DAILY")->GetItemCount() == 2; }));
    EXPECT_EQ(chart1.GetStockData("00700-DAILY")->GetItemCount(), 1);
    // Looks for the other chart's key, to show that the second reply went to its own chart alone.
    EXPECT_FALSE(chart1.HasStockData("00005-DAILY"));
}

TEST(ChartLoaderHisd, TheTestpeerServesTheFixture) {
    testpeer::HistoryFixture fixture;
    ASSERT_TRUE(fixture.load(KX2_REPO_DIR "/testpeer/fixtures/history.txt"));
    testpeer::HistoryServer history(fixture);
    const QDateTime now(QDate(2024, 5, 17), QTime(10, 0));
    // Copies the time, so the server and the frozen client clock below work from the same moment.
    history.now = [now] { return now; };
    ASSERT_TRUE(history.listenHisd());
    zubServiceClient client(nullptr, "127.0.0.1", history.hisdPort(), false);
    client.Connect();
    kx2test::FrozenClock clock(now);
    TStockChart chart;
    TChartDataManager mgr(&chart);
    mgr.SetHistDataMgr(&client);
    QStringList names;
    mgr.OnReceiveStockName = [&](void*, const QString&, const QString& n, const QString& l) {
        names << l + "=" + n;
    };
    bool done = false;
    mgr.OnDataLoadCompleted = [&](void*) { done = true; };
    mgr.AddDataRequirement("00005", ct1Min, 0, day(2024, 5, 17), day(2024, 5, 17));
    mgr.AddDataRequirement("00005", ctDaily, 0, day(2024, 5, 1), day(2024, 5, 17));
    mgr.LoadData();
    ASSERT_TRUE(kx2test::waitUntil([&] { return done; }));
    // Yesterday's and today's 1-minute bars up to 10:00 (330 a day, then 31 today).
    EXPECT_EQ(chart.GetStockData("00005-1MIN")->GetItemCount(), 330 + 31);
    EXPECT_EQ(chart.GetStockData("00005-DAILY")->GetItemCount(), 30);
    // Each of the two replies brings both names, so the pair is reported once per requirement.
    EXPECT_EQ(names, (QStringList{"E=HARBOUR BANK HLDGS", "C=港灣銀行", "E=HARBOUR BANK HLDGS",
                                  "C=港灣銀行"}));
}

// ---- live bars ------------------------------------------------------------------------

struct Live {
    // Members are destroyed from the last to the first: the record and the manager go before the
    // subscriptions, those before the client, and the client before the simulated server.
    testpeer::MdsSimulator mds;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> sub;
    TStockChart chart;
    TChartDataManager mgr{&chart};
    std::unique_ptr<TDataLoadRecord> r;
    TsubItem* item = nullptr;
    int events = 0;
    int pushed = 0;

    explicit Live(TChartType type, bool minVol = false) {
        QString error;
        EXPECT_TRUE(mds.loadInstrumentsText(
            "image 00700 0|00700|17|0|20|SEHK|1504|1|\n", &error));
        EXPECT_TRUE(mds.listen());
        mds.setUpdateInterval(0);
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        sub = std::make_unique<TsubMgr>(client.get());
        client->Connect();
        EXPECT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        item = sub->symbolOf("00700");
        // A subscription without listeners is closed after its image; this one keeps it.
        item->AddOnData(QByteArray("keep"), this, [](void*) {});
        // Waits for the instrument's image, so that a test starts with data present and only its
        // own pushes follow.
        EXPECT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
        mgr.SetSubMgr(sub.get());
        mgr.useMinVol = minVol;
        mgr.OnChartDataUpdate = [this](void*, const QString&, TChartType, int) { ++events; };
        // Made by hand and not through AddDataRequirement, so that a test can set the state of the
        // current bar itself without loading any history.
        r = std::make_unique<TDataLoadRecord>();
        r->symbol = "00700";
        r->chartType = type;
        r->dataSymbol = MakeDataSymbol("00700", type, 0);
        // The two handlers count volume differently: one takes the difference of the day's volume
        // in field 17, the other adds up the minute volumes in field 145.
        if (minVol)
            r->OnUpdate = [this](TDataLoadRecord* s) { mgr.DataUpdateByMinVolHandler(s); };
        else
            r->OnUpdate = [this](TDataLoadRecord* s) { mgr.DataUpdateHandler(s); };
    }
    // The body runs while the members still exist, so item is valid here; the name and pointer
    // must match those given to AddOnData.
    ~Live() { item->DeleteOnData(QByteArray("keep"), this); }
    // Kept apart from the constructor so that a test can set up the current bar before updates
    // reach the record.
    void listen() { r->SetSubMgr(sub.get()); }
    // Pushes an update and waits until the item has it (its listeners have then run).
    void push(const QByteArray& pairs) {
        // A number that grows with each push marks the update, so the wait ends for this one even
        // if its other values repeat the last.
        const QByteArray stamp = QByteArray::number(++pushed);
        mds.pushUpdate("00700", pairs + "9999|" + stamp + "|");
        ASSERT_TRUE(kx2test::waitUntil([&] { return item->getValue(9999) == stamp; }));
    }
    // The 10:00 bar of a 5-minute chart, as history left it.
    void barAt10(qint64 startVolume, double close = 10.0) {
        const rt::TDateTime t = rt::Date() + rt::EncodeTime(10, 0, 0, 0);
        chart.AddData(r->dataSymbol, t, close, close, close, close, 0, -1);
        r->currentBarTime = t;
        r->open = r->high = r->low = r->close = close;
        // A bar's volume is the day's volume less this start value: with a start of 1000, an
        // update of 1500 gives the bar 500.
        r->barStartVolume = r->lastVolume = startVolume;
        r->minuteBoundary = t;
    }
    const TStockDataRecord* bar(int h, int n) {
        TStockData* s = chart.GetStockData(r->dataSymbol);
        // The tests compare the result with nullptr to show that a time has no bar yet.
        const int i = s->SearchIndex(rt::Date() + rt::EncodeTime(h, n, 0, 0));
        return s->record(i);
    }
};

// Every accepted update reaches the chart at once. The bar grows while its five minutes last, and
// the first update at or past the next boundary opens a new one.
TEST(ChartLoaderLive, RealTimeBars) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 3)));
    Live live(ct5Min);
    live.mgr.realTimeDrawing = true;
    live.barAt10(1000);
    live.listen();
    live.push("3|10.2|17|1500|33|10:03:20|");
    ASSERT_NE(live.bar(10, 0), nullptr);
    EXPECT_EQ(live.bar(10, 0)->volume, 500);
    EXPECT_EQ(live.bar(10, 0)->high, 10.2);
    EXPECT_EQ(live.events, 1);
    // Two minutes before the bar: ignored.
    live.push("3|11|17|1600|33|09:58:00|");
    EXPECT_EQ(live.events, 1);
    EXPECT_EQ(live.bar(10, 0)->high, 10.2);
    // Exactly 10:05:00 opens the 10:05 bar at the previous close (open-price mode 0).
    live.push("3|10.6|17|1800|33|10:05:00|");
    EXPECT_EQ(live.r->currentBarTime, rt::Date() + rt::EncodeTime(10, 5, 0, 0));
    ASSERT_NE(live.bar(10, 5), nullptr);
    EXPECT_EQ(live.bar(10, 5)->open, 10.2);
    EXPECT_EQ(live.bar(10, 5)->high, 10.6);
    EXPECT_EQ(live.bar(10, 5)->low, 10.2);
    EXPECT_EQ(live.bar(10, 0)->volume, 500);
    // 1800 - 1500 = 300: the new bar counts from the last accepted volume, so the 1600 of the
    // ignored update left no trace.
    EXPECT_EQ(live.bar(10, 5)->volume, 300);
    // A volume that falls never makes a bar's volume negative.
    live.push("3|10.7|17|100|33|10:06:00|");
    // 100 less the start of 1500 would be -1400, and the bar shows 0.
    EXPECT_EQ(live.bar(10, 5)->volume, 0);
}

// The chart gets a bar only when an update for the next one arrives, so the first two pushes raise
// no event and leave the store empty.
TEST(ChartLoaderLive, BarsWithoutRealTimeDrawing) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 3)));
    Live live(ct5Min);
    live.mgr.openPrcMode = 1;
    live.barAt10(1000, 10.4);
    live.chart.ClearData();  // without real-time drawing the bar reaches the chart complete
    live.listen();
    live.push("3|10.5|17|1200|33|10:01:00|");
    live.push("3|10.3|17|1400|33|10:04:00|");
    EXPECT_EQ(live.events, 0);
    EXPECT_EQ(live.bar(10, 0), nullptr);
    live.push("3|10.6|17|1700|33|10:05:10|");
    ASSERT_NE(live.bar(10, 0), nullptr);
    // 1700 - 1000 = 700: the update that closes the bar still adds its volume to it, but not its
    // price, as the high stays 10.5 and not 10.6.
    EXPECT_EQ(live.bar(10, 0)->volume, 700);
    EXPECT_EQ(live.bar(10, 0)->high, 10.5);
    EXPECT_EQ(live.bar(10, 0)->low, 10.3);
    EXPECT_EQ(live.events, 1);
    // Open-price mode 1: the new bar opens at the update's price.
    EXPECT_EQ(live.r->open, 10.6);
    EXPECT_EQ(live.r->currentBarTime, rt::Date() + rt::EncodeTime(10, 5, 0, 0));
}

// The day's volume starts again from a small number, so the start value of the old bar must not be
// carried over. In both cases the update's own volume becomes the new start.
TEST(ChartLoaderLive, NewDayAndAfterHoursRestart) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(9, 31, 10)));
    Live live(ct5Min);
    live.mgr.realTimeDrawing = true;
    // Yesterday's last bar: the first update today opens 09:30 at its price with volume 0.
    live.r->currentBarTime = rt::Date() - 1 + rt::EncodeTime(15, 55, 0, 0);
    live.r->barStartVolume = 80000;
    live.listen();
    int dateUpdates = 0;
    live.mgr.OnDateUpdate = [&](void*) { ++dateUpdates; };
    live.push("3|10.8|17|900|33|09:31:10|");
    ASSERT_NE(live.bar(9, 30), nullptr);
    EXPECT_EQ(live.bar(9, 30)->open, 10.8);
    // The start is the 900 of this update, not yesterday's 80000, so the bar begins at 0.
    EXPECT_EQ(live.bar(9, 30)->volume, 0);
    EXPECT_EQ(dateUpdates, 1);

    // An after-hours market whose day volume falls from 80000 to 300 opens a new bar.
    live.r->nextDayMarket = true;
    live.r->barStartVolume = 80000;
    live.push("3|10.9|17|300|33|09:37:00|");
    EXPECT_EQ(live.r->currentBarTime, rt::Date() + rt::EncodeTime(9, 35, 0, 0));
    EXPECT_EQ(live.r->barStartVolume, 300);
}

TEST(ChartLoaderLive, Ticks) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 20)));
    // Both handlers have to treat ticks alike, so the same pushes run through each of them with a
    // new setup.
    for (bool minVol : {false, true}) {
        SCOPED_TRACE(minVol);
        Live live(ctTickbyTick, minVol);
        live.listen();
        // Taken after listening began, so that a tick already in the store does not disturb the
        // counts.
        const int before = live.chart.GetStockData("00700-TICK")->GetItemCount();
        live.push("3|25.35|33|10:15:02|110|10:15:02 2000 25.35 32|");
        live.push("3|25.35|33|10:15:02|110|10:15:02 2000 25.35 0|");
        // The futures ticker's trade type is no number: an ordinary trade.
        live.push("3|25.40|33|10:15:03|110|10:15:03 5 25.40 T0001 A|");
        TStockData* ticks = live.chart.GetStockData("00700-TICK");
        // Three pushes give two ticks: the two for 10:15:02 differ only in their trade type and
        // leave one between them, and the trade of 10:15:03 is the other.
        ASSERT_EQ(ticks->GetItemCount() - before, 2);
        EXPECT_TRUE(ticks->tickMode);
        EXPECT_EQ(ticks->record(before)->time, rt::Date() + rt::EncodeTime(10, 15, 2, 0));
        // Field 110 reads time, volume, price and type, so the 5 is the volume of the third push.
        EXPECT_EQ(ticks->record(before + 1)->volume, 5);
    }
}

// Field 145 is the volume of the running minute. It replaces the figure of the same minute and is
// added to the bar's total when a new minute starts, so 200 and then 50 make 250.
TEST(ChartLoaderLive, MinuteVolumeBars) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 3)));
    for (bool realTime : {true, false}) {
        SCOPED_TRACE(realTime);
        Live live(ct5Min, true);
        live.mgr.realTimeDrawing = realTime;
        // The minute volumes build the bar up from nothing, hence the start volume of 0.
        live.barAt10(0);
        if (!realTime)
            live.chart.ClearData();
        live.listen();
        live.push("3|10.1|33|10:00:30|145|200|");
        live.push("3|10.2|33|10:01:10|145|50|");  // a new minute: 200 goes to the total
        live.push("17|5|");                       // no price and no minute volume: no effect
        if (realTime) {
            EXPECT_EQ(live.bar(10, 0)->volume, 250);
        }
        live.push("3|10.3|33|10:05:05|145|30|");
        ASSERT_NE(live.bar(10, 0), nullptr);
        // The minute volume of 30 belongs to 10:05 and is left out here, with or without real-time
        // drawing.
        EXPECT_EQ(live.bar(10, 0)->volume, 250);
        EXPECT_EQ(live.bar(10, 0)->high, 10.2);
        EXPECT_EQ(live.r->currentBarTime, rt::Date() + rt::EncodeTime(10, 5, 0, 0));
        if (realTime) {
            EXPECT_EQ(live.bar(10, 5)->volume, 30);
        }
        // With real-time drawing the three pushes that have a price raise an event each; without
        // it only the finished 10:00 bar does.
        EXPECT_EQ(live.events, realTime ? 3 : 1);
    }
}

TEST(ChartLoaderLive, MinuteVolumeBarsCarryOnIntoTheNextDay) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(9, 31)));
    Live live(ct5Min, true);
    live.mgr.realTimeDrawing = true;
    live.listen();
    // Yesterday's last bar, its last update at 15:59.
    live.r->currentBarTime = live.r->minuteBoundary = rt::Date() - 1 + rt::EncodeTime(15, 55, 0, 0);
    // The last update's time of day decides about the date: 09:30:10 is earlier than 15:59, so the
    // next update must belong to the following day.
    live.r->lastUpdateTime = rt::EncodeTime(15, 59, 0, 0);
    live.r->lastMinuteVolume = 40;
    live.push("3|10.5|33|09:30:10|145|25|");
    // The update counts a day on from yesterday's bar: today's 09:30 bar opens with it.
    EXPECT_EQ(live.r->currentBarTime, rt::Date() + rt::EncodeTime(9, 30, 0, 0));
    ASSERT_NE(live.bar(9, 30), nullptr);
    // Yesterday's last minute volume of 40 is not added to it, which would have given 65.
    EXPECT_EQ(live.bar(9, 30)->volume, 25);
    // An update at most 300 seconds after the last one stays on the same day.
    live.push("3|10.6|33|09:33:00|145|30|");
    EXPECT_EQ(live.r->currentBarTime, rt::Date() + rt::EncodeTime(9, 30, 0, 0));
    EXPECT_EQ(live.bar(9, 30)->high, 10.6);
}

// The instrument outlives the record and the manager and holds callbacks into them, so each has to
// take its listener away when it is destroyed. The count of listeners is compared before and
// after.
TEST(ChartLoaderLive, AFreedRequirementLeavesNoListener) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 3)));
    Live live(ct5Min);
    const int before = live.item->listenerCount();
    live.listen();
    EXPECT_EQ(live.item->listenerCount(), before + 1);
    live.r.reset();
    // The instrument itself stays subscribed through the "keep" listener, so the update does
    // arrive and would reach a listener left behind.
    live.push("3|10.2|17|1500|33|10:03:20|");
    EXPECT_EQ(live.events, 0);
    EXPECT_EQ(live.item->listenerCount(), before);

    // A manager freed while it waits for an instrument's market data leaves none either.
    TsubItem* other = live.sub->symbolOf("09999");
    const int waiting = other->listenerCount();
    {
        // The manager is declared after its chart and so ends before it, while its requirement
        // still waits.
        TStockChart chart;
        TChartDataManager mgr(&chart);
        mgr.SetSubMgr(live.sub.get());
        mgr.AddDataRequirement("09999", ct1Min, 0, 1, 2);
        EXPECT_EQ(mgr.waitingCount(), 1);
    }
    EXPECT_EQ(other->listenerCount(), waiting);
}

// 00700 already has its image and its requirement goes straight to pending. 00939 is not among the
// simulator's instruments and must wait until the server has answered.
TEST(ChartLoaderLive, RequirementsWaitForTheirMarketData) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 3)));
    Live live(ct5Min);
    // A live instrument's requirement is pending at once, with its price factor.
    live.mgr.AddDataRequirement("00700", ct5Min, 0, rt::Date(), rt::Date());
    EXPECT_EQ(live.mgr.pendingCount(), 1);
    // One whose data has not come waits; its answer (here an error) asks for a new plot.
    int plots = 0;
    live.mgr.OnForcePlot = [&](void* sender) {
        EXPECT_EQ(sender, nullptr);
        ++plots;
    };
    live.mgr.AddDataRequirement("00939", ct5Min, 0, rt::Date(), rt::Date());
    EXPECT_EQ(live.mgr.waitingCount(), 1);
    ASSERT_TRUE(kx2test::waitUntil([&] { return plots == 1; }));
    // An error answer also ends the waiting, so a requirement for an unknown instrument does not
    // stay in the list.
    EXPECT_EQ(live.mgr.waitingCount(), 0);
}

}  // namespace
