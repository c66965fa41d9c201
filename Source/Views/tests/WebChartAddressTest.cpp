// The web chart service's page address: base address, time stamp, signature, encoding and
// what the log may show.

#include "LogCapture.h"
#include "WebChartAddress.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using namespace WebChartAddress;

TEST(WebChartAddress, BaseAddressTakesTheRightSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/chart", "http://h/chart?"},
        {"http://h/chart?", "http://h/chart?"},
        {"http://h/chart?a=1", "http://h/chart?a=1&"},
        {"", "?"},
    };
    for (const auto& [url, base] : cases)
        EXPECT_EQ(baseAddress(url), base) << url;
}

TEST(WebChartAddress, SignatureIsHmacSha256OfTheStampedText) {
    // The published HMAC-SHA256 test vector.
    EXPECT_EQ(hmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(timeStamp(1766023456789), 1766023456000);
    EXPECT_EQ(
        signedText(1766023456000, "demo", "T0K", "rt"),
        "1766023456000/OJVChart/vchart{\"account\":\"demo\",\"broker\":\"T0K\",\"pmode\":\"rt\"}");
}

TEST(WebChartAddress, ThePageCarriesEncodedValuesAndTheLogHidesTheSecrets) {
    TChartRequest r;
    r.chartUrl = "http://127.0.0.1:18109/chart";
    r.periodCodes = {"t", "1", "d"};
    r.symbol = "HSI&x=1";
    r.exchange = "HKFE";
    r.marketDataMode = 2;
    r.language = 2;
    r.account = "demo";
    r.token = "T0K";
    r.sessionId = "S1D";
    r.clientKey = "01234567-89ab-cdef-0123-456789abcdef";
    r.signingKey = "MDEyMzQ1Njc4OWFiY2RlZg==";
    r.msecsSinceEpoch = 1766023456789;
    kx2test::LogCapture log;
    const QString address = pageAddress(r);
    const QUrlQuery query(QUrl(address).query());
    EXPECT_EQ(query.queryItemValue("symbol", QUrl::FullyDecoded), "HSI&x=1");
    EXPECT_FALSE(query.hasQueryItem("x"));
    EXPECT_EQ(query.queryItemValue("ct", QUrl::FullyDecoded), "t,1,d");
    EXPECT_EQ(query.queryItemValue("pmode"), "delay");
    EXPECT_EQ(query.queryItemValue("Lang"), "CHT");
    EXPECT_EQ(query.queryItemValue("timestamp"), "1766023456000");
    EXPECT_EQ(query.queryItemValue("token"),
              hmacSha256Hex(r.signingKey, signedText(1766023456000, "demo", "T0K", "delay")));
    const QString logged = log.texts().join('\n');
    for (const char* secret : {"T0K", "S1D", "01234567-89ab", "MDEy"})
        EXPECT_FALSE(logged.contains(secret)) << secret;
    EXPECT_FALSE(logged.contains(query.queryItemValue("token")));

    // No signing key, no page.
    r.signingKey.clear();
    kx2test::LogCapture warned;
    EXPECT_TRUE(pageAddress(r).isEmpty());
    EXPECT_EQ(warned.texts(zubLogWarning).size(), 1);
}

}  // namespace
