/*
 * Checks the HTTP text layer from the bottom up: field encoding, name and value lists, request
 * text, the reader that cuts a byte stream into replies, and last a client that uses them over a
 * local connection. The reader cases need no socket: bytes are appended to its buffer, and
 * getMessageFromBuffer takes out one message or returns an empty array while none is complete.
 * What the reader keeps between calls, unread bytes and whether more chunks are due, decides how
 * the next bytes are read.
 */
#include "HttpServer.h"
#include "LogCapture.h"
#include "WaitUntil.h"
#include "httpMessage.h"
#include "httpServiceClient.h"

#include <gtest/gtest.h>

namespace {

// A reader fed by hand, as the socket read would feed it.
struct ReplyStream {
    httpReplyReader reader{nullptr};

    // Takes out one message at most. When the bytes hold two replies, the second stays buffered
    // until getMessageFromBuffer is called directly.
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
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once.
    EXPECT_EQ(myHTTPEncode(QByteArray("\0\r\n|%\xff", 6)), "%00%0D%0A%7C%25%FF");
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every.append(char(b));
    EXPECT_EQ(HTTPDecode(myHTTPEncode(every)), every);
    // Decoding is more lenient than encoding: "+" also becomes a blank, "%41" becomes "A", and the
    // malformed "%zz" and "%4" pass through unchanged.
    EXPECT_EQ(HTTPDecode("a+b%41%zz%4"), "a bA%zz%4");
}

TEST(HttpMessage, FieldListsAndRequestText) {
    TproxyData fields;
    fields.setValue("req", "send");
    fields.setValue("id", "7");
    // Setting an empty value on a name not yet in the list adds nothing.
    fields.setValue("data", "");
    EXPECT_EQ(fields.toString(), "req=send&id=7");
    // Names match without regard to case, and the entry keeps its first spelling and place.
    fields.setValue("REQ", "poll");  // replaced in place
    fields.setValue("id", "");       // removed
    EXPECT_EQ(fields.toString(), "req=poll");

    TproxyData answer;
    // The first of two equal names wins, values stay encoded ("a%7Cb" is not turned into "a|b"),
    // and a name without "=" still counts as present.
    answer.processData("ID=AB&status=ok&id=second&pending=a%7Cb&flag");
    EXPECT_EQ(answer.value("id"), "AB");
    EXPECT_EQ(answer.value("Pending"), "a%7Cb");
    EXPECT_EQ(answer.value("missing"), "");
    EXPECT_TRUE(answer.contains("flag"));

    httpRequest request;
    request.requestLine = "GET http://h:80/send.htm HTTP/1.1";
    request.headers.setValue("Host", "h:80");
    request.body = "abc";
    // toMessage adds Content-Length from the body itself, and writes it as 0 when the body is
    // empty.
    EXPECT_EQ(request.toMessage(),
              "GET http://h:80/send.htm HTTP/1.1\r\nHost: h:80\r\nContent-Length: 3\r\n\r\nabc");
    request.body.clear();
    EXPECT_EQ(request.toMessage(),
              "GET http://h:80/send.htm HTTP/1.1\r\nHost: h:80\r\nContent-Length: 0\r\n\r\n");
}

TEST(HttpMessage, PlainRepliesWaitForTheirWholeBody) {
    ReplyStream s;
    EXPECT_EQ(s.feed(""), "");
    // Three of the five body bytes are in, so nothing is handed out until "de" arrives.
    EXPECT_EQ(s.feed("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A:  v  \r\n\r\nabc"), "");
    const QByteArray whole = s.feed("de");
    EXPECT_EQ(whole, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A:  v  \r\n\r\nabcde");
    EXPECT_EQ(s.reply().statusCode, 200);
    EXPECT_EQ(s.reply().statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(s.reply().body, "abcde");
    // The raw message keeps the blanks around the value; the parsed header is trimmed and found in
    // any case.
    EXPECT_EQ(s.reply().headers.value("x-a"), "v");
    EXPECT_TRUE(s.reader.buffer().isEmpty());

    // Two replies in one read come one per call; no length means the body is empty.
    EXPECT_EQ(s.feed("HTTP/1.1 404 Nope\r\n\r\nHTTP/1.1 x\r\nContent-Length: zz\r\n\r\n"),
              "HTTP/1.1 404 Nope\r\n\r\n");
    EXPECT_EQ(s.reply().statusCode, 404);
    EXPECT_EQ(s.reader.getMessageFromBuffer(), "HTTP/1.1 x\r\nContent-Length: zz\r\n\r\n");
    // An unreadable status code and an unreadable length both become 0, and the reply is still
    // delivered.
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
    // Chunk sizes are hexadecimal, so "a" means ten bytes. The first chunk is now whole and goes
    // out with the headers; the second has two of its three bytes and waits.
    EXPECT_EQ(s.feed("56789\r\n3\r\nxy"), head + "a\r\n0123456789\r\n");
    EXPECT_EQ(s.reply().body, "0123456789");
    EXPECT_TRUE(s.reader.chunkPending());
    // The continuation holds only the chunks it completes.
    EXPECT_EQ(s.feed("z\r\n0\r\n\r\nHTTP/1.1 204 No\r\n\r\n"), "3\r\nxyz\r\n0\r\n\r\n");
    // The body is replaced, not extended, so a caller that wants the whole text must join the
    // pieces.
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
    // 2000 in hexadecimal is 8192; with the six bytes of the size line and the two that close the
    // chunk this makes 8200. The warning comes before any of the data has arrived.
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
    // The body is read from getReply inside the callback, since the next reply or piece takes its
    // place.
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
    // A chunked reply may arrive in one call or several, so the joined text is compared and not
    // the number of calls.
    ASSERT_TRUE(kx2test::waitUntil([&] { return bodies.join() == "got a|b0123456789abcdef"; }));
    EXPECT_EQ(server.connectionCount(), 1);
}
