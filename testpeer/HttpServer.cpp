/*
 * Collects bytes from loopback sockets until they form a whole request, looks up a handler by path
 * and writes its reply with a length, in chunks or up to the close of the connection. Each socket
 * has a Connection in m_connections that holds its unparsed bytes and the flags that pause
 * parsing. Reading, delayed replies and paced chunks are driven by Qt signals and timers, so they
 * advance only while the event loop runs. Handlers are called directly from the parsing loop, one
 * request at a time per socket.
 */
#include "HttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "rtEventLoop.h"

namespace testpeer {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Kept apart from headerIn, whose empty result means either an absent header or one with an empty
// value.
bool hasHeaderIn(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// With a repeated header the first one wins.
QByteArray headerIn(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

// Incomplete leaves the buffer as it is until more bytes arrive; Bad ends in a 400 and a closed
// connection.
enum class Parse { Incomplete, Done, Bad };

// Decodes a chunked body starting at `from`; on Done, `end` is the offset after the last CRLF.
Parse decodeChunked(const QByteArray& buffer, qsizetype from, QByteArray& body, qsizetype& end) {
    body.clear();
    qsizetype pos = from;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return Parse::Incomplete;
        QByteArray sizeText = buffer.mid(pos, lineEnd - pos);
        const qsizetype semi = sizeText.indexOf(';');  // chunk extensions are ignored
        if (semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        // Sizes are hexadecimal: "1a;x=y" is cut to "1a" and gives 26. An empty size line fails
        // the conversion and is Bad.
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return Parse::Bad;
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailer lines up to an empty line.
            for (;;) {
                const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
                if (trailerEnd < 0)
                    return Parse::Incomplete;
                // Without trailers, "0\r\n\r\n" has its second CRLF exactly at pos, so the first
                // pass already ends the body.
                const bool empty = trailerEnd == pos;
                pos = trailerEnd + 2;
                if (empty) {
                    end = pos;
                    return Parse::Done;
                }
            }
        }
        // The 2 is the CRLF after the data: "5\r\nhello\r\n" has pos 3 here and needs 3 + 5 + 2 =
        // 10 bytes. Data is taken by count, so it may contain CRLF itself.
        if (buffer.size() < pos + size + 2)
            return Parse::Incomplete;
        body += buffer.mid(pos, size);
        if (buffer.mid(pos + size, 2) != "\r\n")
            return Parse::Bad;
        pos += size + 2;
    }
}

}  // namespace

QByteArray Request::header(const QByteArray& name) const {
    return headerIn(headers, name);
}

bool Request::hasHeader(const QByteArray& name) const {
    return hasHeaderIn(headers, name);
}

Response Response::text(const QByteArray& body, int status, const QByteArray& contentType) {
    Response r;
    r.status = status;
    r.body = body;
    r.headers.append({"Content-Type", contentType});
    return r;
}

// Owned by m_connections through a raw pointer; whoever removes the entry must delete it, which
// close() and the disconnected handler do.
struct HttpServer::Connection {
    QByteArray buffer;
    bool busy = false;     // a delayed reply is pending; later requests wait for it
    bool closing = false;  // the last reply closes the connection
};

HttpServer::HttpServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer() {
    close();
}

bool HttpServer::listen(quint16 port) {
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    // Port 0 lets the system choose a free port, so the real number has to be read back for url()
    // and port().
    m_port = m_server.serverPort();
    return true;
}

void HttpServer::close() {
    m_server.close();
    // Walks a copy, so the loop does not depend on the map staying unchanged. Routes and recorded
    // requests are kept.
    const auto connections = m_connections;
    for (const auto& [socket, connection] : connections) {
        // Must come before abort(), which can emit disconnected at once; that handler would delete
        // the same Connection this loop deletes.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        delete connection;
    }
    m_connections.clear();
}

QUrl HttpServer::url(const QString& pathAndQuery) const {
    QString rest = pathAndQuery;
    if (!rest.startsWith('/'))
        rest.prepend('/');
    // The path goes in last, so an escape in it such as %20 is not taken for a place marker.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(rest));
}

void HttpServer::setRoute(const QString& path, Handler handler) {
    m_exact[path] = std::move(handler);
}

void HttpServer::setRoutePrefix(const QString& prefix, Handler handler) {
    m_prefix[prefix] = std::move(handler);
}

void HttpServer::setRouteFile(const QString& path, const QString& filePath,
                              const QByteArray& contentType) {
    setRoute(path, [filePath, contentType](const Request&) {
        QFile file(filePath);
        // A file that exists but cannot be opened also gives 404.
        if (!file.open(QIODevice::ReadOnly))
            return Response::text("Not Found", 404);
        Response r;
        r.body = file.readAll();
        if (!contentType.isEmpty())
            r.headers.append({"Content-Type", contentType});
        return r;
    });
}

// Drops the exact route and the prefix route registered under the same string; a missing one is
// ignored.
void HttpServer::removeRoute(const QString& path) {
    m_exact.erase(path);
    m_prefix.erase(path);
}

// The count is a total since the last clearRequests(), not the number still to come: with 2
// recorded, pass 3 to wait for one more.
bool HttpServer::waitForRequests(int count, int timeoutMs) {
    return rt::processMessagesUntil([&] { return requestCount() >= count; }, timeoutMs);
}

void HttpServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connectionCount;
        m_connections[socket] = new Connection;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Can run while processBuffer is still on the stack, because closing a socket with nothing
        // left to send may emit disconnected immediately. The socket is the sender here, hence
        // deleteLater() instead of delete.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            const auto it = m_connections.find(socket);
            if (it != m_connections.end()) {
                delete it->second;
                m_connections.erase(it);
            }
            socket->deleteLater();
        });
        // Bytes that came in before readyRead was connected would otherwise sit unread until more
        // arrive.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void HttpServer::onReadyRead(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->second->buffer += socket->readAll();
    processBuffer(socket);
}

void HttpServer::processBuffer(QTcpSocket* socket) {
    for (;;) {
        // Looked up again on each turn: the reply just written may have closed the socket and
        // freed its Connection, which would leave an older reference dangling.
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        Connection& conn = *it->second;
        // Input received meanwhile stays in the buffer; the delayed reply's timer calls back in
        // here once it has cleared busy.
        if (conn.busy || conn.closing)
            return;
        QByteArray& buffer = conn.buffer;

        qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        qsizetype bodyStart = headEnd + 4;
        const qsizetype bareEnd = buffer.indexOf("\n\n");
        // The head may end in CRLF or bare LF, whichever blank line comes first. In "GET /
        // HTTP/1.1\n\nA\r\n\r\n" the bare one is at 14 and the other at 17, so the body starts at
        // 16.
        if (bareEnd >= 0 && (headEnd < 0 || bareEnd < headEnd)) {
            headEnd = bareEnd;
            bodyStart = bareEnd + 2;
        }
        if (headEnd < 0)
            return;

        Request request;
        const QList<QByteArray> headLines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = headLines.first().trimmed().split(' ');
        // Exactly three parts are required; a double space yields an empty fourth part and so a
        // 400.
        bool bad = requestLine.size() != 3 || requestLine.at(0).isEmpty() ||
                   !requestLine.at(2).startsWith("HTTP/");
        if (!bad) {
            request.method = requestLine.at(0);
            const QByteArray target = requestLine.at(1);
            const qsizetype q = target.indexOf('?');
            // Escapes are not decoded, so a route for "/a b" does not match a request for
            // "/a%20b".
            request.path = QString::fromUtf8(q < 0 ? target : target.left(q));
            request.query = q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));
            request.version = requestLine.at(2);
            for (qsizetype i = 1; i < headLines.size(); ++i) {
                const QByteArray line = headLines.at(i).trimmed();
                if (line.isEmpty())
                    continue;
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0) {
                    bad = true;
                    break;
                }
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
        }

        qsizetype end = bodyStart;
        if (!bad && request.header("Transfer-Encoding").toLower().contains("chunked")) {
            const Parse result = decodeChunked(buffer, bodyStart, request.body, end);
            // Nothing has been removed from the buffer yet, so the next readyRead parses this
            // request again from its first byte.
            if (result == Parse::Incomplete)
                return;
            bad = result == Parse::Bad;
        } else if (!bad && request.hasHeader("Content-Length")) {
            bool ok = false;
            const qlonglong length = request.header("Content-Length").toLongLong(&ok);
            bad = !ok || length < 0;
            if (!bad) {
                if (buffer.size() < bodyStart + length)
                    return;
                request.body = buffer.mid(bodyStart, length);
                end = bodyStart + length;
            }
        }

        if (bad) {
            conn.closing = true;
            buffer.clear();
            Request badRequest;
            badRequest.version = "HTTP/1.1";
            badRequest.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
            writeResponse(socket, badRequest, Response::text("Bad Request", 400));
            return;
        }
        // Removes just this request, leaving any that follow for the next turn. It is recorded
        // before dispatch, so waitForRequests can be satisfied before a delayed reply is written.
        buffer.remove(0, end);

        m_requests.append(request);
        emit requestReceived(request);
        const Response response = dispatch(request);
        if (response.delayMs > 0) {
            conn.busy = true;
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(response.delayMs, this, [this, guard, request, response] {
                if (!guard)
                    return;
                // The guard alone is not enough: close() empties the map at once, while
                // deleteLater() keeps the socket alive a little longer.
                const auto found = m_connections.find(guard.data());
                if (found == m_connections.end())
                    return;
                found->second->busy = false;
                writeResponse(guard.data(), request, response);
                processBuffer(guard.data());
            });
            return;
        }
        writeResponse(socket, request, response);
    }
}

Response HttpServer::dispatch(const Request& request) const {
    const auto exact = m_exact.find(request.path);
    if (exact != m_exact.end())
        return exact->second(request);
    const Handler* best = nullptr;
    // Starts at -1 so that an empty prefix, of length 0, can still match as a catch-all. Prefixes
    // are plain text: "/a" also matches "/abc".
    qsizetype bestLength = -1;
    for (const auto& [prefix, handler] : m_prefix) {
        if (request.path.startsWith(prefix) && prefix.size() > bestLength) {
            best = &handler;
            bestLength = prefix.size();
        }
    }
    if (best)
        return (*best)(request);
    return Response::text("Not Found", 404);
}

// Writes one piece per timer shot and passes the rest on. Three pieces at 50 ms go out at about 0,
// 50 and 100 ms, and a connection not kept alive is closed at about 150.
void HttpServer::writePaced(QTcpSocket* socket, QList<QByteArray> pieces, int delayMs,
                            bool keepAlive) {
    if (pieces.isEmpty()) {
        if (!keepAlive)
            closeAfterWrite(socket);
        return;
    }
    socket->write(pieces.takeFirst());
    socket->flush();
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(delayMs, this, [this, guard, pieces, delayMs, keepAlive] {
        if (guard)
            writePaced(guard.data(), pieces, delayMs, keepAlive);
    });
}

void HttpServer::writeResponse(QTcpSocket* socket, const Request& request,
                               const Response& response) {
    const QByteArray connectionHeader = request.header("Connection").toLower();
    // HTTP/1.0 closes unless keep-alive is asked for; other versions stay open unless close is
    // asked for.
    bool keepAlive = request.version == "HTTP/1.0" ? connectionHeader.contains("keep-alive")
                                                   : !connectionHeader.contains("close");
    if (response.mode == Response::CloseDelimited ||
        headerIn(response.headers, "Connection").toLower().contains("close"))
        keepAlive = false;

    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
        (response.reason.isEmpty() ? reasonPhrase(response.status) : response.reason) + "\r\n";
    for (const auto& h : response.headers)
        head += h.first + ": " + h.second + "\r\n";
    // A length set by the handler is sent as given, without comparison to the body.
    if (response.mode == Response::ContentLength &&
        !hasHeaderIn(response.headers, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (response.mode == Response::Chunked && !hasHeaderIn(response.headers, "Transfer-Encoding"))
        head += "Transfer-Encoding: chunked\r\n";
    if (!keepAlive && !hasHeaderIn(response.headers, "Connection"))
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);

    // HEAD gets the same headers, including the length of the body left out.
    if (request.method != "HEAD") {
        if (response.mode == Response::Chunked) {
            QList<QByteArray> pieces;
            qsizetype pos = 0;
            auto addChunk = [&](qsizetype size) {
                // A chunk of size 0 would read as the end of the body, so none is written before
                // the final one.
                if (size <= 0)
                    return;
                pieces.append(QByteArray::number(qlonglong(size), 16) + "\r\n" +
                              response.body.mid(pos, size) + "\r\n");
                pos += size;
            };
            // For 10 bytes and sizes {4, 20} this cuts 4 and then min(20, 6) = 6, leaving nothing
            // for the last call.
            for (int size : response.chunkSizes)
                addChunk(qMin<qsizetype>(size, response.body.size() - pos));
            addChunk(response.body.size() - pos);
            pieces.append("0\r\n\r\n");
            if (response.chunkDelayMs > 0) {
                writePaced(socket, pieces, response.chunkDelayMs, keepAlive);
                // writePaced now does the closing; falling through would close before the later
                // pieces are written.
                return;
            }
            for (const QByteArray& piece : pieces)
                socket->write(piece);
        } else {
            socket->write(response.body);
        }
    }

    if (!keepAlive)
        closeAfterWrite(socket);
}

void HttpServer::closeAfterWrite(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    // The flag keeps processBuffer from answering further input while the remaining output drains.
    if (it != m_connections.end())
        it->second->closing = true;
    socket->disconnectFromHost();  // after the bytes written are sent
}

}  // namespace testpeer
