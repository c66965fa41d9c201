#include "HttpServer.h"
#include "OptionRates.h"
#include "TDividendPlugIn.h"
#include "TIntRatePlugIn.h"
#include "dataPlugIn.h"
#include "rtClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using Ostwel::TDividendPlugIn;
using Ostwel::TIntRatePlugIn;
using testpeer::HttpServer;
using testpeer::Request;
using testpeer::Response;

namespace {

QString address(const HttpServer& http, const QString& path) {
    return QStringLiteral("127.0.0.1:%1%2").arg(http.port()).arg(path);
}

TEST(RatePlugIn, FirstAnsweringAddressAndEverySegmentInterpolated) {
    HttpServer http;
    int asked = 0;
    http.setRoute(QStringLiteral("/rates"), [&](const Request& r) {
        ++asked;
        EXPECT_EQ(r.query, "ccy=HKD");
        return Response::text("0.25        |0.01        |\n"
                              "0.5         |0.02        |\n"
                              "x           |0.09        |\n"
                              "1           |0.03        |\n");
    });
    ASSERT_TRUE(http.listen());
    TIntRatePlugIn plugIn(QStringLiteral("HKD"),
                          {QStringLiteral("1=127.0.0.1:1/rates?ccy=%s"),
                           QStringLiteral("2=") + address(http, "/rates?ccy=%s"),
                           QStringLiteral("3=") + address(http, "/never")});
    EXPECT_EQ(plugIn.geterrorno(), 0);
    EXPECT_EQ(plugIn.FUrlIndex, 1);
    EXPECT_EQ(asked, 1);  // the third address is never asked
    EXPECT_EQ(plugIn.rows().size(), 3);  // the row whose term is no number is skipped
    struct Case {
        double term, rate;
    } cases[] = {{0, 0.01}, {0.25, 0.01}, {0.4, 0.016}, {0.75, 0.025}, {1, 0.03}, {5, 0.03}};
    for (const Case& c : cases) {
        plugIn.FTerm = c.term;
        EXPECT_NEAR(plugIn.GetRate(), c.rate, 1e-12) << c.term;
    }
}

TEST(RatePlugIn, ColumnsCutAtTheFirstLinesSeparators) {
    Ostwel::dataPlugIn data;
    data.httpOnSuccess("0.25  |0.01  |\r\n0.5|0.02    |\nshort\n");
    ASSERT_EQ(data.FError, 0);
    EXPECT_EQ(data.FColCount, 2);
    EXPECT_EQ(data.FRowCount, 3);
    EXPECT_EQ(data.FColumns[0], (QStringList{"0.25  ", "0.5|0.", "short"}));
    EXPECT_EQ(data.FColumns[1], (QStringList{"0.01  ", "2    |", ""}));
    EXPECT_EQ(data.FShown, (QList<bool>{false, true}));

    for (const char* body : {"NoRowFetched\n", "", "\n"}) {
        Ostwel::dataPlugIn none;
        none.httpOnSuccess(QString::fromLatin1(body));
        EXPECT_EQ(none.FError, 1) << body;
        EXPECT_EQ(none.FErrMsg, "NoRowFetched") << body;
        EXPECT_EQ(none.FRowCount, 0) << body;
    }
}

TEST(RatePlugIn, SimulatorTablesAndTheirGaps) {
    QTemporaryDir dir;
    const QString file = dir.filePath("optiondata.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("rate HKD 0.25 3.00\nrate HKD 1 3.00\n"
              "div 00700 30 HKD 2.40 1\ndiv 00700 210 HKD 1.60 1\ndiv 00005 45 HKD 0.60 1\n");
    out.close();
    HttpServer http;
    testpeer::bindOptionRates(http, file);
    ASSERT_TRUE(http.listen());

    TIntRatePlugIn hkd(QStringLiteral("HKD"),
                       {QStringLiteral("1=http://") + address(http, "/ratedata?ccy=%s")});
    hkd.FTerm = 0.5;
    EXPECT_DOUBLE_EQ(hkd.GetRate(), 0.03);
    TIntRatePlugIn eur(QStringLiteral("EUR"),
                       {QStringLiteral("1=") + address(http, "/ratedata?ccy=%s")});
    EXPECT_EQ(eur.geterrorno(), 1);
    EXPECT_EQ(eur.geterrmessage(), "NoRowFetched");
    EXPECT_EQ(eur.GetRate(), 0);
    TIntRatePlugIn none(QStringLiteral("HKD"), {});  // an empty section
    EXPECT_EQ(none.geterrorno(), 1);

    // Behind a failing first address; the first request has no symbol.
    TDividendPlugIn div({QStringLiteral("1=127.0.0.1:1/divdata?"),
                         QStringLiteral("2=") + address(http, "/divdata?")});
    EXPECT_EQ(div.FUrlIndex, 1);
    div.refresh(QStringLiteral("00700"));
    ASSERT_EQ(div.geterrorno(), 0);
    QStringList lines;
    div.getDivList(lines);
    ASSERT_EQ(lines.size(), 2);
    const QString exDate = rt::Clock::now().date().addDays(30).toString("yyyy/MM/dd");
    EXPECT_EQ(lines[0].simplified(),
              QStringLiteral("[%1 ] HKD 2.40 1").arg(exDate).simplified());
    div.refresh(QStringLiteral("00001"));
    EXPECT_EQ(div.geterrorno(), 1);
    div.getDivList(lines);
    EXPECT_TRUE(lines.isEmpty());
}

TEST(RatePlugIn, SymbolEncodedAndStalledServerEndsAtTheTimeLimit) {
    HttpServer http;
    QString heard;
    http.setRoute(QStringLiteral("/div"), [&](const Request& r) {
        heard = QUrlQuery(r.query).queryItemValue(QStringLiteral("symbolID"),
                                                  QUrl::FullyDecoded);
        return Response::text("NoRowFetched\n");
    });
    http.setRoute(QStringLiteral("/slow"), [](const Request&) {
        Response r = Response::text("0.25|0.01|\n");
        r.delayMs = 60000;
        return r;
    });
    ASSERT_TRUE(http.listen());
    TDividendPlugIn div({QStringLiteral("1=") + address(http, "/div?")});
    div.refresh(QStringLiteral("A&B=1 2"));
    EXPECT_EQ(heard, "A&B=1 2");

    TIntRatePlugIn slow(QStringLiteral("HKD"), {QStringLiteral("1=") + address(http, "/slow")},
                        200);
    EXPECT_EQ(slow.geterrorno(), 1);
    EXPECT_TRUE(slow.geterrmessage().startsWith("open url error ("));
}

}  // namespace
