#include "HttpServer.h"
#include "LogCapture.h"
#include "WaitUntil.h"
#include "httpMessage.h"
#include "httpServiceClient.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A reader fed by hand, as the socket read would feed it.
struct ReplyStream {
    httpReplyReader reader{nullptr};

    QByteArray feed(const QByteArray& bytes) {
        reader.appendToBuffer(bytes);
        return reader.getMessageFromBuffer();
    }
    const httpReply& reply() const { return *reader.reply(); }
};

}  // namespace

TEST(HttpMessage, FieldEncodingKeepsOnlyDigitsLettersAndBlanks) {
    EXPECT_EQ(myHTTPEncode("a b+c/9"), "a b%2Bc%2F9");
    EXPECT_EQ(myHTTPEncode(""), "");
    EXPECT_EQ(myHTTPEncode(QByteArray("\0\r\n|%\xff", 6)), "%00%0D%0A%7C%25%FF");
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every.append(char(b));
    EXPECT_EQ(HTTPDecode(myHTTPEncode(every)), every);
    EXPECT_EQ(HTTPDecode("a+b%41%zz%4"), "a bA%zz%4");
}

TEST(HttpMessage, FieldListsAndRequestText) {
    TproxyData fields;
    fields.setValue("req", "send");
    fields.setValue("id", "7");
    fields.setValue("data", "");
    EXPECT_EQ(fields.toString(), "req=send&id=7");
    fields.setValue("REQ", "poll");  // replaced in place
    fields.setValue("id", "");       // removed
    EXPECT_EQ(fields.toString(), "req=poll");

    TproxyData answer;
    answer.processData("ID=AB&status=ok&id=second&pending=a%7Cb&flag");
    EXPECT_EQ(answer.value("id"), "AB");
    EXPECT_EQ(answer.value("Pending"), "a%7Cb");
    EXPECT_EQ(answer.value("missing"), "");
    EXPECT_TRUE(answer.contains("flag"));

    httpRequest request;
    request.requestLine = "GET http://h:80/send.htm HTTP/1.1";
    request.headers.setValue("Host", "h:80");
    request.body = "abc";
    EXPECT_EQ(request.toMessage(),
              "GET http://h:80/send.htm HTTP/1.1\r\nHost: h:80\r\nContent-Length: 3\r\n\r\nabc");
    request.body.clear();
    EXPECT_EQ(request.toMessage(),
              "GET http://h:80/send.htm HTTP/1.1\r\nHost: h:80\r\nContent-Length: 0\r\n\r\n");
}

TEST(HttpMessage, PlainRepliesWaitForTheirWholeBody) {
    ReplyStream s;
    EXPECT_EQ(s.feed(""), "");
    EXPECT_EQ(s.feed("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A:  v  \r\n\r\nabc"), "");
    const QByteArray whole = s.feed("de");
    EXPECT_EQ(whole, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A:  v  \r\n\r\nabcde");
    EXPECT_EQ(s.reply().statusCode, 200);
    EXPECT_EQ(s.reply().statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(s.reply().body, "abcde");
    EXPECT_EQ(s.reply().headers.value("x-a"), "v");
    EXPECT_TRUE(s.reader.buffer().isEmpty());

    // Two replies in one read come one per call; no length means the body is empty.
    EXPECT_EQ(s.feed("HTTP/1.1 404 Nope\r\n\r\nHTTP/1.1 x\r\nContent-Length: zz\r\n\r\n"),
              "HTTP/1.1 404 Nope\r\n\r\n");
    EXPECT_EQ(s.reply().statusCode, 404);
    EXPECT_EQ(s.reader.getMessageFromBuffer(), "HTTP/1.1 x\r\nContent-Length: zz\r\n\r\n");
    EXPECT_EQ(s.reply().statusCode, 0);
    EXPECT_EQ(s.reply().length, 0);
    EXPECT_EQ(s.reader.getMessageFromBuffer(), "");

    // Only the exact value "chunked" switches the framing.
    EXPECT_EQ(s.feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5\r\nhello\r\n"),
              "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n");
    EXPECT_FALSE(s.reader.chunkPending());
}

TEST(HttpMessage, ChunkedRepliesComeInPieces) {
    kx2test::LogCapture log;
    const QByteArray head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    {
        ReplyStream s;
        EXPECT_EQ(s.feed(head + "5\r\nhello\r\n0\r\n\r\n"), head + "5\r\nhello\r\n0\r\n\r\n");
        EXPECT_EQ(s.reply().body, "hello");
        EXPECT_FALSE(s.reader.chunkPending());
    }
    ReplyStream s;
    EXPECT_EQ(s.feed(head + "a\r\n01234"), "");  // the first chunk is incomplete
    EXPECT_EQ(s.feed("56789\r\n3\r\nxy"), head + "a\r\n0123456789\r\n");
    EXPECT_EQ(s.reply().body, "0123456789");
    EXPECT_TRUE(s.reader.chunkPending());
    // The continuation holds only the chunks it completes.
    EXPECT_EQ(s.feed("z\r\n0\r\n\r\nHTTP/1.1 204 No\r\n\r\n"), "3\r\nxyz\r\n0\r\n\r\n");
    EXPECT_EQ(s.reply().body, "xyz");
    EXPECT_FALSE(s.reader.chunkPending());
    EXPECT_EQ(s.reader.getMessageFromBuffer(), "HTTP/1.1 204 No\r\n\r\n");

    // A bad delimiter is logged and the chunk taken all the same; big chunks are noted.
    ReplyStream bad;
    EXPECT_FALSE(bad.feed(head + "2\r\nokXX0\r\n\r\n").isEmpty());
    EXPECT_EQ(bad.reply().body, "ok");
    EXPECT_TRUE(log.contains("Invalid chunk delimiter at XX0", zubLogError));
    ReplyStream big;
    big.feed(head + "2000\r\n");
    EXPECT_TRUE(log.contains("Received large chunk of 8200", zubLogWarning));
}

TEST(HttpMessage, ClientSendsRequestsAndHandsOutReplies) {
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    server.setRoute("/plain", [](const testpeer::Request& r) {
        return testpeer::Response::text("got " + r.body);
    });
    server.setRoute("/chunked", [](const testpeer::Request&) {
        testpeer::Response reply = testpeer::Response::text("0123456789abcdef");
        reply.mode = testpeer::Response::Chunked;
        reply.chunkSizes = {4, 4};
        return reply;
    });
    httpServiceClient client(nullptr, "127.0.0.1", server.port(), false);
    QList<QByteArray> bodies;
    client.OnMessage = [&](QObject*, const QByteArray&) { bodies << client.getReply()->body; };
    EXPECT_EQ(client.getReply(), nullptr);

    httpRequest request;
    request.requestLine = "GET /plain HTTP/1.1";
    request.headers.setValue("Host", "127.0.0.1");
    request.body = "a|b";
    client.SendMessage(request.toMessage());
    ASSERT_TRUE(kx2test::waitUntil([&] { return bodies.size() == 1; }));
    EXPECT_EQ(bodies[0], "got a|b");
    EXPECT_EQ(server.lastRequest().body, "a|b");

    request.requestLine = "GET /chunked HTTP/1.1";
    request.body.clear();
    client.SendMessage(request.toMessage());
    ASSERT_TRUE(kx2test::waitUntil([&] { return bodies.join() == "got a|b0123456789abcdef"; }));
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(HttpMessage, BrokenSizesStopTheStreamInsteadOfOverflowing) {
    // Each of these once overflowed the size arithmetic, returned a cut header as a reply or
    // stalled the stream for good.
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const QByteArray inputs[] = {
        chunked + "7fffffffffffffff\r\nabc\r\n",
        chunked + "ffffffffffffffffffff\r\nabc\r\n",
        chunked + "-5\r\nabc\r\n",
        chunked + "4000001\r\nabc\r\n",  // one byte over the limit
        chunked + "zz\r\nabc\r\n0\r\n\r\n",
        chunked + "5\r\nhello\r\n" + QByteArray(httpReply::MaxHeaderLength + 1, '1'),
        "HTTP/1.1 200 OK\r\nContent-Length:-5\r\n\r\nabcdefgh",
        "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\nabc",
        "HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\nabc",
        "HTTP/1.1 200 OK\r\nX: " + QByteArray(httpReply::MaxHeaderLength, 'x'),
    };
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(input.left(80).toStdString());
        kx2test::LogCapture log;
        ReplyStream s;
        QByteArray first = s.feed(input);
        // A chunked reply may hand out its complete first chunk before the bad one.
        if (!first.isEmpty()) {
            EXPECT_TRUE(first.startsWith(chunked)) << first.toStdString();
        }
        EXPECT_EQ(s.reader.getMessageFromBuffer(), "");
        EXPECT_TRUE(s.reader.error);
        EXPECT_TRUE(log.contains("Broken HTTP reply", zubLogError));
        // Nothing more comes out of this stream; a new connection starts afresh.
        EXPECT_EQ(s.feed("HTTP/1.1 204 No\r\n\r\n"), "");
        s.reader.resetStream();
        EXPECT_EQ(s.feed("HTTP/1.1 204 No\r\n\r\n"), "HTTP/1.1 204 No\r\n\r\n");
    }
    // Chunk extensions are no bad size.
    ReplyStream s;
    EXPECT_EQ(s.feed(chunked + "3;name=v\r\nabc\r\n0\r\n\r\n").isEmpty(), false);
    EXPECT_EQ(s.reply().body, "abc");
    EXPECT_FALSE(s.reader.error);
}

TEST(HttpMessage, TheBadDelimiterLineIsMasked) {
    kx2test::LogCapture log;
    ReplyStream s;
    s.feed(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
        "chunked\r\n\r\n2\r\nokid=1&pending=session%7C0%7CSID77"
        "%7C13%7CU1%7C\r\n0\r\n\r\n");
    EXPECT_TRUE(log.contains("Invalid chunk delimiter at ", zubLogError));
    EXPECT_FALSE(log.contains("SID77"));
}

TEST(HttpMessage, ABrokenReplyDropsTheConnectionAndEndsNothingElse) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] {
            peer->readAll();
            peer->write(
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                "7fffffffffffffff\r\nabc");
        });
    });
    kx2test::LogCapture log;
    httpServiceClient client(nullptr, "127.0.0.1", server.serverPort(), false);
    QList<bool> states;
    int replies = 0;
    client.OnConnect = [&](QObject*, bool up) { states << up; };
    client.OnMessage = [&](QObject*, const QByteArray&) { ++replies; };
    client.SendMessage("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(kx2test::waitUntil([&] { return states == QList<bool>{true, false}; }));
    EXPECT_EQ(replies, 0);
    EXPECT_FALSE(client.GetActive());
    EXPECT_TRUE(log.contains("Broken HTTP reply, bad chunk size", zubLogError));
}
