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
