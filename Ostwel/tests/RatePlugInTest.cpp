#include "HttpServer.h"
#include "OptionRates.h"
#include "TIntRatePlugIn.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using Ostwel::TIntRatePlugIn;
using testpeer::HttpServer;
using testpeer::Request;
using testpeer::Response;

namespace {

QString address(const HttpServer& http, const QString& path) {
    return QStringLiteral("127.0.0.1:%1%2").arg(http.port()).arg(path);
}

TEST(RatePlugIn, ReadsTheFirstAnsweringAddressAndInterpolatesEverySegment) {
    HttpServer http;
    http.setRoute(QStringLiteral("/rates"), [](const Request& r) {
        EXPECT_EQ(r.query, "ccy=HKD");
        return Response::text("0.25        |1           |\n"
                              "0.5         |2           |\n"
                              "x           |9           |\n"
                              "1           |2.5         |\n");
    });
    ASSERT_TRUE(http.listen());
    TIntRatePlugIn plugIn({QStringLiteral("1=127.0.0.1:1/rates?ccy=%s"),
                           QStringLiteral("2=") + address(http, "/rates?ccy=%s"),
                           QStringLiteral("3=127.0.0.1:1/never")});
    ASSERT_TRUE(plugIn.load(QStringLiteral("HKD")));
    EXPECT_EQ(plugIn.rows().size(), 3);  // the misaligned row is skipped
    struct Case {
        double term, rate;
    } cases[] = {{0, 1}, {0.25, 1}, {0.4, 1.6}, {0.75, 2.25}, {1, 2.5}, {5, 2.5}};
    for (const Case& c : cases)
        EXPECT_NEAR(plugIn.rateAt(c.term), c.rate, 1e-12) << c.term;
}

TEST(RatePlugIn, SimulatorTablesAndTheirGaps) {
    QTemporaryDir dir;
    const QString file = dir.filePath("optiondata.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("rate HKD 0.25 3.00\nrate HKD 1 3.00\ndiv 00700 30 HKD 2.40 1\n");
    out.close();
    HttpServer http;
    testpeer::bindOptionRates(http, file);
    ASSERT_TRUE(http.listen());
    TIntRatePlugIn hkd({QStringLiteral("1=http://") + address(http, "/ratedata?ccy=%s")});
    ASSERT_TRUE(hkd.load(QStringLiteral("HKD")));
    EXPECT_DOUBLE_EQ(hkd.rateAt(0.5), 3);
    TIntRatePlugIn eur({QStringLiteral("1=") + address(http, "/ratedata?ccy=%s")});
    EXPECT_FALSE(eur.load(QStringLiteral("EUR")));  // NoRowFetched
    EXPECT_TRUE(eur.rows().isEmpty());
    TIntRatePlugIn none({});
    EXPECT_FALSE(none.load(QStringLiteral("HKD")));
}

TEST(RatePlugIn, StalledServerEndsAtTheTimeLimit) {
    HttpServer http;
    http.setRoute(QStringLiteral("/slow"), [](const Request&) {
        Response r = Response::text("0.25|1|\n");
        r.delayMs = 60000;
        return r;
    });
    ASSERT_TRUE(http.listen());
    TIntRatePlugIn plugIn({QStringLiteral("1=") + address(http, "/slow")}, 200);
    EXPECT_FALSE(plugIn.load(QStringLiteral("HKD")));
}

}  // namespace
