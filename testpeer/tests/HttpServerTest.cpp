/*
 * Drives a loopback HttpServer from two kinds of client and compares what comes back with what the
 * server recorded. Tests register routes first, then send requests either through fetch, which
 * uses Qt's HTTP client and yields a parsed Reply, or through exchange, which writes raw bytes on
 * a socket where framing, connection reuse or reply order matters. Request and connection counts
 * build up on the fixture's server within a test, so those checks depend on how many requests came
 * before them. The last test has an order simulator put its event page on the same server.
 */
#include "HttpServer.h"

#include "TempDir.h"
#include "WaitUntil.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include "OrderServerSimulator.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using testpeer::HttpServer;
using testpeer::Request;
using testpeer::Response;

namespace {

struct Reply {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Works for a name in whatever case because fetch stores the keys in lower case too. A header
    // that was not sent gives an empty array, not an error.
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QHash<QByteArray, QByteArray> headers;
};

// GoogleTest builds a new fixture for each test, so routes, recorded requests and counts start
// afresh and nothing carries over between tests.
class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test asks for a URL or port
        // of a server that is not listening.
        ASSERT_TRUE(server.listen());
        // Only ever the loopback server, whatever proxy the environment names.
        manager.setProxy(QNetworkProxy::NoProxy);
    }

    Reply fetch(const QByteArray& verb, const QString& path, const QByteArray& body = {},
                const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkRequest request(server.url(path));
        for (const auto& h : headers)
            request.setRawHeader(h.first, h.second);
        QNetworkReply* reply = manager.sendCustomRequest(request, verb, body);
        const bool finished = kx2test::waitUntil([&] { return reply->isFinished(); });
        // Non-fatal because ASSERT macros need a function returning void. A reply that has not
        // received a status line leaves status at 0, so the caller's status check fails as well.
        EXPECT_TRUE(finished);
        Reply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        r.error = reply->error();
        for (const auto& pair : reply->rawHeaderPairs())
            r.headers[pair.first.toLower()] = pair.second;
        // Status, body, error and headers have been copied by now, so the Reply stays valid after
        // Qt deletes the network object.
        reply->deleteLater();
        return r;
    }

    // Writes raw bytes on one connection and collects what comes back until `until` is seen
    // or the server closes.
    QByteArray exchange(QTcpSocket& socket, const QByteArray& bytes, const QByteArray& until) {
        // Connects only when needed: passing the same socket again continues on its open
        // connection, while a socket the server has closed would get a new one.
        if (socket.state() != QAbstractSocket::ConnectedState) {
            socket.connectToHost(QHostAddress::LocalHost, server.port());
            EXPECT_TRUE(socket.waitForConnected(5000));
        }
        socket.write(bytes);
        QByteArray got;
        // Reads before testing the state, so bytes that arrive together with the close are kept.
        // The result of the wait is ignored: on a timeout the caller gets the partial bytes and
        // its own checks fail.
        kx2test::waitUntil([&] {
            got += socket.readAll();
            return got.contains(until) || socket.state() == QAbstractSocket::UnconnectedState;
        });
        return got + socket.readAll();
    }

    HttpServer server;
    QNetworkAccessManager manager;
};

TEST_F(HttpServerTest, RoutesExactThenLongestPrefixElse404AndRecordsRequests) {
    server.setRoute("/quote", [](const Request& r) {
        return Response::text("exact " + r.query.toUtf8() + " " + r.header("x-trace"));
    });
    // Both prefixes match /api/v2/list, and the shorter is registered first, so the "v2" answer
    // shows that length decides and not the order of registration.
    server.setRoutePrefix("/api/", [](const Request&) { return Response::text("api"); });
    server.setRoutePrefix("/api/v2/", [](const Request&) { return Response::text("v2"); });

    const Reply quote = fetch("GET", "/quote?sym=00005&x=1", {}, {{"X-Trace", "abc"}});
    EXPECT_EQ(quote.status, 200);
    EXPECT_EQ(quote.body, QByteArray("exact sym=00005&x=1 abc"));
    EXPECT_EQ(quote.header("Content-Type"), QByteArray("text/plain"));
    EXPECT_EQ(fetch("GET", "/api/v2/list").body, QByteArray("v2"));
    EXPECT_EQ(fetch("GET", "/api/v1/list").body, QByteArray("api"));
    // An exact route does not cover paths beneath it, so /quote/more falls through to 404. It
    // still counts as the fourth recorded request below.
    const Reply missing = fetch("GET", "/quote/more");
    EXPECT_EQ(missing.status, 404);

    ASSERT_EQ(server.requestCount(), 4);
    const Request first = server.requests().first();
    EXPECT_EQ(first.method, QByteArray("GET"));
    EXPECT_EQ(first.path, QString("/quote"));
    EXPECT_EQ(first.query, QString("sym=00005&x=1"));
    EXPECT_EQ(first.header("X-TRACE"), QByteArray("abc"));
}

TEST_F(HttpServerTest, PostBodyIsRecordedAndAnsweredInEveryBodyMode) {
    struct Case {
        Response::Mode mode;
        QList<int> chunks;
    };
    const Case cases[] = {{Response::ContentLength, {}},
                          {Response::Chunked, {}},
                          {Response::Chunked, {1, 3, 100}},
                          {Response::CloseDelimited, {}}};
    const QByteArray payload = "0123456789abcdefghij";
    for (const Case& c : cases) {
        // The handler refers to payload and c by reference, so it may run only while they live.
        // Each pass sets the route again before fetching.
        server.setRoute("/post", [&](const Request& r) {
            Response response = Response::text(payload + "|" + r.body, 201);
            response.mode = c.mode;
            response.chunkSizes = c.chunks;
            return response;
        });
        const Reply reply = fetch("POST", "/post", "a=1&b=2", {{"Content-Type", "text/plain"}});
        SCOPED_TRACE(int(c.mode));
        EXPECT_EQ(reply.error, QNetworkReply::NoError);
        EXPECT_EQ(reply.status, 201);
        EXPECT_EQ(reply.body, payload + "|a=1&b=2");
        EXPECT_EQ(server.lastRequest().body, QByteArray("a=1&b=2"));
        EXPECT_EQ(server.lastRequest().method, QByteArray("POST"));
    }
}

TEST_F(HttpServerTest, RawProtocol_KeepAliveHeadChunkedRequestAndClose) {
    server.setRoute("/x", [](const Request& r) { return Response::text("body:" + r.body); });
    QTcpSocket socket;
    const QByteArray head = exchange(socket, "HEAD /x HTTP/1.1\r\nHost: h\r\n\r\n", "\r\n\r\n");
    EXPECT_TRUE(head.startsWith("HTTP/1.1 200 OK\r\n"));
    // The length is that of the body a GET would get: "body:" plus an empty request body makes 5.
    EXPECT_TRUE(head.contains("Content-Length: 5\r\n"));
    EXPECT_TRUE(head.endsWith("\r\n\r\n"));  // no body after HEAD

    // Same connection: a chunked request body, de-chunked; then a close request.
    const QByteArray chunked = exchange(socket,
                                        "POST /x HTTP/1.1\r\nTransfer-Encoding: "
                                        "chunked\r\n\r\n3\r\nabc\r\n2;e=1\r\nde\r\n0\r\n\r\n",
                                        "body:abcde");
    EXPECT_TRUE(chunked.endsWith("\r\n\r\nbody:abcde"));
    // The text "never" does not occur in the answer, so only the server closing the connection
    // ends this wait early.
    const QByteArray closing =
        exchange(socket, "GET /x HTTP/1.1\r\nConnection: close\r\n\r\n", "never");
    EXPECT_TRUE(closing.contains("Connection: close\r\n"));
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    // exchange would quietly reconnect after a drop, so a count of one is what proves that all
    // three requests shared a connection.
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_EQ(server.requestCount(), 3);

    // A request line that is not HTTP gets 400 and the connection closed.
    QTcpSocket other;
    const QByteArray bad = exchange(other, "garbage\r\n\r\n", "never");
    EXPECT_TRUE(bad.startsWith("HTTP/1.1 400 Bad Request\r\n"));
    // The malformed request is answered but not recorded, so the count stays at 3.
    EXPECT_EQ(server.requestCount(), 3);
}

TEST_F(HttpServerTest, DelayedReplyKeepsLaterRequestsInOrder) {
    server.setRoute("/slow", [](const Request&) {
        Response r = Response::text("slow");
        r.delayMs = 150;
        return r;
    });
    server.setRoute("/fast", [](const Request&) { return Response::text("fast"); });
    QTcpSocket socket;
    QElapsedTimer elapsed;
    elapsed.start();
    // Both requests go out in one write, so the second is already sent while the first answer is
    // held back. Waiting for "fast" right after a blank line matches its body.
    const QByteArray got =
        exchange(socket, "GET /slow HTTP/1.1\r\n\r\nGET /fast HTTP/1.1\r\n\r\n", "\r\n\r\nfast");
    // The bound sits 10 ms under the 150 ms delay, so a timer firing slightly early does not fail
    // the test.
    EXPECT_GE(elapsed.elapsed(), 140);
    EXPECT_LT(got.indexOf("slow"), got.indexOf("fast"));
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(HttpServerTest, RouteFileServesCurrentContentOr404) {
    kx2test::TempDir dir;
    const QString file = dir.write("page.html", "<p>v1</p>");
    server.setRouteFile("/page", file, "text/html");
    Reply reply = fetch("GET", "/page");
    EXPECT_EQ(reply.body, QByteArray("<p>v1</p>"));
    EXPECT_EQ(reply.header("Content-Type"), QByteArray("text/html"));
    // The route is not set again, so the new text can appear only if the file is read after the
    // change.
    dir.write("page.html", "<p>v2</p>");
    EXPECT_EQ(fetch("GET", "/page").body, QByteArray("<p>v2</p>"));
    QFile::remove(file);
    EXPECT_EQ(fetch("GET", "/page").status, 404);
}

}  // namespace

// The order server's Order Event History page: the order's state for an encoded number, an
// escaped "No such order" for another, and a question for the number when none is given.
TEST_F(HttpServerTest, TheOrderServersEventPageShowsTheOrdersState) {
    testpeer::OrderServerSimulator orders;
    ASSERT_TRUE(orders.loadFixtureText("order     6|O 1&|0|00005|10|A1|11|0|5|2|4|1000|3|61|13|U1|34|400|\n"));
    orders.bindOrderEventPage(server);
    // The order number "O 1&" needs %20 and %26: a bare ampersand would end the OrderNum
    // parameter. In the page the same character must appear as &amp;.
    const Reply known = fetch("GET", "/orderevent?OrderNum=O%201%26&LangID=0");
    EXPECT_EQ(known.status, 200);
    EXPECT_TRUE(known.body.contains("O 1&amp;")) << known.body.toStdString();
    EXPECT_TRUE(known.body.contains("<td>Filled</td><td>400</td>")) << known.body.toStdString();
    // Decodes to <b>, which has to come back escaped or a browser would take it as a tag.
    const Reply unknown = fetch("GET", "/orderevent?OrderNum=%3Cb%3E");
    EXPECT_TRUE(unknown.body.contains("&lt;b&gt;")) << unknown.body.toStdString();
    EXPECT_TRUE(unknown.body.contains("No such order"));
    EXPECT_TRUE(unknown.body.contains("<input name=OrderNum"));
    // Opened from the menu, without an order, the page asks for one and keeps the language.
    const Reply none = fetch("GET", "/orderevent?LangID=2");
    EXPECT_FALSE(none.body.contains("No such order")) << none.body.toStdString();
    EXPECT_TRUE(none.body.contains("Enter an order number")) << none.body.toStdString();
    EXPECT_TRUE(none.body.contains("name=LangID value=\"2\"")) << none.body.toStdString();
}
