#include "TunnelSimulator.h"

#include "SecureChannel.h"

#include "rtEventLoop.h"
#include "zubBinaryMsg.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace testpeer {

namespace {

QByteArray formDecode(QByteArray text) {
    text.replace('+', ' ');
    return QByteArray::fromPercentEncoding(text);
}

// Letters and digits as they are, every other byte as %XX: any form decoder gives it back.
QByteArray encodeData(const QByteArray& data) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(data.size() * 3);
    for (const char c : data) {
        const uchar b = static_cast<uchar>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

FieldList parseFields(const QByteArray& body) {
    FieldList fields;
    if (body.isEmpty())
        return fields;
    for (const QByteArray& piece : body.split('&')) {
        const int eq = piece.indexOf('=');
        if (eq < 0)
            fields.append({formDecode(piece), QByteArray()});
        else
            fields.append({formDecode(piece.left(eq)), formDecode(piece.mid(eq + 1))});
    }
    return fields;
}

QByteArray fieldOf(const FieldList& fields, const QByteArray& name) {
    for (const auto& [n, v] : fields) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return QByteArray();
}

QByteArray reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 407:
            return "Proxy Authentication Required";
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

// The path of a request target in absolute ("http://host:port/x.htm") or origin form.
QByteArray pathOf(const QByteArray& target) {
    QByteArray path = target;
    const int scheme = path.indexOf("://");
    if (scheme >= 0) {
        const int slash = path.indexOf('/', scheme + 3);
        path = slash < 0 ? QByteArray("/") : path.mid(slash);
    }
    const int query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    return path;
}

bool isLoopbackName(const QByteArray& host) {
    return host == "127.0.0.1" || host.compare("localhost", Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---- Requests and answers ---------------------------------------------------------------

QByteArray TunnelSimulator::TunnelRequest::header(const QByteArray& name) const {
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return QByteArray();
}

QByteArray TunnelSimulator::TunnelRequest::field(const QByteArray& name) const {
    return fieldOf(fields, name);
}

bool TunnelSimulator::TunnelRequest::hasField(const QByteArray& name) const {
    for (const auto& pair : fields) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray TunnelSimulator::Answer::field(const QByteArray& name) const {
    return fieldOf(fields, name);
}

void TunnelSimulator::Answer::set(const QByteArray& name, const QByteArray& value) {
    for (auto& pair : fields) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0) {
            pair.second = value;
            return;
        }
    }
    fields.append({name, value});
}

void TunnelSimulator::Answer::remove(const QByteArray& name) {
    fields.removeIf([&](const QPair<QByteArray, QByteArray>& pair) {
        return pair.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QByteArray TunnelSimulator::Answer::body() const {
    QByteArray out;
    for (const auto& [n, v] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += n + '=' + v;
    }
    return out;
}

// ---- Records ----------------------------------------------------------------------------

struct TunnelSimulator::Connection {
    int number = 0;
    QByteArray buffer;
    bool busy = false;  // an answer is on its way; later requests wait in the buffer
};

struct TunnelSimulator::Tunnel {
    QByteArray id;
    bool open = false;          // connected to the target and not yet reported gone
    bool targetClosed = false;  // the target went; reported with the next answer
    QTcpSocket* target = nullptr;
    QByteArray toClient;  // for the "pending" field of the next answer
    QByteArray received;

    // The connect answer waits for the target's socket.
    QPointer<QTcpSocket> connectAnswerTo;
    TunnelRequest connectRequest;

    // A send answer held for data (setHoldMs).
    QPointer<QTcpSocket> heldSocket;
    TunnelRequest heldRequest;
    bool holding = false;
    int holdGeneration = 0;

    // Secure mode: the channel's frames inside the tunnel data.
    SecureChannel channel{SecureChannel::Link::Waiting};
};

TunnelSimulator::TunnelSimulator(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &TunnelSimulator::onNewConnection);
}

TunnelSimulator::~TunnelSimulator() {
    close();
}

bool TunnelSimulator::listen(quint16 port) {
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void TunnelSimulator::close() {
    m_server.close();
    dropHttpConnections();
    for (const auto& tunnel : std::as_const(m_tunnels)) {
        tunnel->open = false;
        tunnel->holding = false;
        if (tunnel->target) {
            tunnel->target->disconnect(this);
            tunnel->target->abort();
            tunnel->target->deleteLater();
            tunnel->target = nullptr;
        }
    }
}

void TunnelSimulator::setChunked(bool chunked, int chunkSize) {
    m_chunked = chunked;
    m_chunkSize = chunkSize;
}

void TunnelSimulator::failRequests(int count, int status, const QByteArray& reason) {
    m_failCount = count;
    m_failStatus = status;
    m_failReason = reason;
}

void TunnelSimulator::dropHttpConnections() {
    QList<QTcpSocket*> sockets;
    for (const auto& entry : m_connections)
        sockets.append(entry.first);
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        onConnectionGone(socket);
    }
}

bool TunnelSimulator::waitForRequests(int count, int timeoutMs) {
    return rt::processMessagesUntil([&] { return requestCount() >= count; }, timeoutMs);
}

bool TunnelSimulator::waitForTunnels(int count, int timeoutMs) {
    return rt::processMessagesUntil([&] { return tunnelCount() >= count; }, timeoutMs);
}

// ---- HTTP side --------------------------------------------------------------------------

void TunnelSimulator::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        connection->number = ++m_connectionCount;
        m_connections[socket] = std::move(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket] { onConnectionGone(socket); });
    }
}

void TunnelSimulator::onConnectionGone(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    m_connections.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
    // An answer that can no longer be delivered: a tunnel whose id the client never learnt
    // is of no use, so it goes.
    for (const auto& tunnel : std::as_const(m_tunnels)) {
        if (tunnel->heldSocket == socket)
            tunnel->holding = false;
    }
}

void TunnelSimulator::onReadyRead(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->second->buffer += socket->readAll();
    processBuffer(socket);
}

void TunnelSimulator::processBuffer(QTcpSocket* socket) {
    while (true) {
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        Connection& connection = *it->second;
        if (connection.busy)
            return;
        const int end = connection.buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = connection.buffer.left(end).split('\n');
        TunnelRequest request;
        request.connection = connection.number;
        request.requestLine = lines.value(0).trimmed();
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        const qsizetype total = end + 4 + contentLength;
        if (connection.buffer.size() < total)
            return;
        request.body = connection.buffer.mid(end + 4, contentLength);
        connection.buffer.remove(0, total);
        const QList<QByteArray> parts = request.requestLine.split(' ');
        request.path = pathOf(parts.value(1));
        request.fields = parseFields(request.body);
        handle(socket, request);
    }
}

void TunnelSimulator::handle(QTcpSocket* socket, const TunnelRequest& received) {
    TunnelRequest request = received;
    if (m_dropCount > 0) {
        --m_dropCount;
        request.dropped = true;
        m_requests.append(request);
        emit requestReceived(request);
        socket->disconnect(this);
        socket->abort();
        onConnectionGone(socket);
        return;
    }
    m_requests.append(request);
    emit requestReceived(request);
    if (!m_connections.count(socket))
        return;  // a receiver of the signal dropped it
    if (m_failCount > 0) {
        --m_failCount;
        Answer answer;
        answer.status = m_failStatus;
        answer.reason = m_failReason;
        writeAnswer(socket, request, answer);
        return;
    }
    const QByteArray path = request.path.toLower();
    if (path == "/default.htm") {
        handleConnect(socket, request);
    } else if (path == "/send.htm") {
        handleSend(socket, request, false);
    } else if (path == "/disconnect.htm") {
        handleSend(socket, request, true);
    } else {
        Answer answer;
        answer.status = 404;
        writeAnswer(socket, request, answer);
    }
}

void TunnelSimulator::handleConnect(QTcpSocket* socket, const TunnelRequest& request) {
    const QByteArray host = request.field("host");
    bool portOk = false;
    const int requestedPort = request.field("port").toInt(&portOk);
    quint16 targetPort = m_targetPort;
    if (targetPort == 0 && portOk && isLoopbackName(host) && requestedPort > 0 &&
        requestedPort < 65536)
        targetPort = static_cast<quint16>(requestedPort);

    auto tunnel = std::make_shared<Tunnel>();
    tunnel->id = "Sock" + QByteArray::number(m_nextTunnel++);
    m_tunnels.append(tunnel);
    bindChannel(tunnel.get());

    auto answerConnect = [this](QTcpSocket* to, const TunnelRequest& req, Tunnel& t, bool ok) {
        Answer answer;
        answer.set("id", t.id);
        answer.set("host", req.field("host"));
        answer.set("port", req.field("port"));
        answer.set("status", ok ? "connected" : "failed");
        if (ok)
            ++m_connectsAnswered;
        writeAnswer(to, req, answer);
    };

    if (m_failConnects || targetPort == 0) {
        answerConnect(socket, request, *tunnel, false);
        return;
    }

    m_connections[socket]->busy = true;
    tunnel->connectAnswerTo = socket;
    tunnel->connectRequest = request;
    auto* target = new QTcpSocket(this);
    tunnel->target = target;
    Tunnel* t = tunnel.get();
    connect(target, &QTcpSocket::connected, this, [this, t, answerConnect] {
        QPointer<QTcpSocket> to = t->connectAnswerTo;
        t->connectAnswerTo.clear();
        if (!to || !m_connections.count(to.data())) {
            // Nobody to tell the id to.
            t->target->disconnect(this);
            t->target->abort();
            t->target->deleteLater();
            t->target = nullptr;
            return;
        }
        t->open = true;
        m_connections[to.data()]->busy = false;
        answerConnect(to.data(), t->connectRequest, *t, true);
    });
    connect(target, &QTcpSocket::readyRead, this, [this, t] { onTargetData(t); });
    connect(target, &QTcpSocket::disconnected, this, [this, t] {
        t->targetClosed = true;
        finishHeld(t);
    });
    connect(target, &QTcpSocket::errorOccurred, this, [this, t, answerConnect] {
        QPointer<QTcpSocket> to = t->connectAnswerTo;
        if (t->open || !t->target)
            return;
        t->connectAnswerTo.clear();
        t->target->disconnect(this);
        t->target->deleteLater();
        t->target = nullptr;
        if (to && m_connections.count(to.data())) {
            m_connections[to.data()]->busy = false;
            answerConnect(to.data(), t->connectRequest, *t, false);
        }
    });
    target->connectToHost(QHostAddress::LocalHost, targetPort);
}

void TunnelSimulator::handleSend(QTcpSocket* socket, const TunnelRequest& request,
                                 bool disconnect) {
    const QByteArray id = request.field("id");
    Tunnel* tunnel = findTunnel(id);
    if (!tunnel) {
        Answer answer;
        answer.set("id", id);
        answer.set("status", "disconnected");
        writeAnswer(socket, request, answer);
        return;
    }
    const QByteArray data = request.field("data");
    if (!data.isEmpty())
        fromClient(tunnel, data);
    if (disconnect) {
        if (tunnel->target) {
            tunnel->target->flush();
            tunnel->target->disconnectFromHost();
        }
        tunnel->targetClosed = true;
        answerTunnel(socket, request, tunnel);
        return;
    }
    if (tunnel->toClient.isEmpty() && !tunnel->targetClosed && m_holdMs > 0) {
        tunnel->holding = true;
        tunnel->heldSocket = socket;
        tunnel->heldRequest = request;
        m_connections[socket]->busy = true;
        const int generation = ++tunnel->holdGeneration;
        std::weak_ptr<Tunnel> weak;
        for (const auto& t : std::as_const(m_tunnels)) {
            if (t.get() == tunnel)
                weak = t;
        }
        QTimer::singleShot(m_holdMs, this, [this, weak, generation] {
            const auto t = weak.lock();
            if (t && t->holdGeneration == generation)
                finishHeld(t.get());
        });
        return;
    }
    answerTunnel(socket, request, tunnel);
}

void TunnelSimulator::finishHeld(Tunnel* tunnel) {
    if (!tunnel->holding)
        return;
    tunnel->holding = false;
    QPointer<QTcpSocket> socket = tunnel->heldSocket;
    tunnel->heldSocket.clear();
    if (!socket || !m_connections.count(socket.data()))
        return;
    m_connections[socket.data()]->busy = false;
    answerTunnel(socket.data(), tunnel->heldRequest, tunnel);
    processBuffer(socket.data());
}

void TunnelSimulator::answerTunnel(QTcpSocket* socket, const TunnelRequest& request,
                                   Tunnel* tunnel) {
    if (tunnel->targetClosed) {
        // What the target said last goes out as it stands rather than being lost.
        tunnel->toClient += tunnel->channel.takeHeld();
    }
    Answer answer;
    answer.set("id", tunnel->id);
    answer.set("status", tunnel->targetClosed ? "disconnected" : "connected");
    if (!tunnel->toClient.isEmpty())
        answer.set("pending", encodeData(tunnel->toClient));
    tunnel->toClient.clear();
    if (tunnel->targetClosed)
        removeTunnel(tunnel->id);
    writeAnswer(socket, request, answer);
}

void TunnelSimulator::writeAnswer(QTcpSocket* socket, const TunnelRequest& request, Answer answer) {
    if (OnAnswer)
        OnAnswer(request, answer);
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const QByteArray body = answer.body();
    const bool closeAfter = m_closeAfterReply;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                      (answer.reason.isEmpty() ? reasonOf(answer.status) : answer.reason) + "\r\n";
    head += "Content-Type: text/html\r\nCache-Control: no-cache\r\n";
    for (const auto& [name, value] : std::as_const(answer.headers))
        head += name + ": " + value + "\r\n";
    if (closeAfter)
        head += "Proxy-Connection: close\r\n";
    QByteArray whole;
    if (!m_chunked) {
        whole = head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    } else {
        head += "Transfer-Encoding: chunked\r\n\r\n";
        QList<QByteArray> chunks;
        const int size = m_chunkSize > 0 ? m_chunkSize : static_cast<int>(body.size());
        for (qsizetype at = 0; at < body.size(); at += size) {
            const QByteArray piece = body.mid(at, size);
            chunks.append(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        }
        chunks.append("0\r\n\r\n");
        if (m_chunkSize > 0 && m_writeSize <= 0) {
            socket->write(head);
            it->second->busy = true;
            writeChunks(socket, chunks, closeAfter);
            return;
        }
        whole = head + chunks.join();
    }
    if (m_writeSize > 0) {
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < whole.size(); at += m_writeSize)
            pieces.append(whole.mid(at, m_writeSize));
        it->second->busy = true;
        writeChunks(socket, pieces, closeAfter);
        return;
    }
    socket->write(whole);
    answered(socket, closeAfter);
}

void TunnelSimulator::writeChunks(QPointer<QTcpSocket> socket, QList<QByteArray> chunks,
                                  bool closeAfter) {
    if (!socket || !m_connections.count(socket.data()))
        return;
    socket->write(chunks.takeFirst());
    socket->flush();
    if (chunks.isEmpty()) {
        m_connections[socket.data()]->busy = false;
        answered(socket.data(), closeAfter);
        return;
    }
    QTimer::singleShot(
        0, this, [this, socket, chunks, closeAfter] { writeChunks(socket, chunks, closeAfter); });
}

void TunnelSimulator::answered(QTcpSocket* socket, bool closeAfter) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->second->busy)
        return;
    if (closeAfter) {
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    // More requests may already be waiting; they are taken once this handler returns, so
    // the answer order stays that of the requests.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(0, this, [this, guard] {
        if (guard)
            processBuffer(guard.data());
    });
}

// ---- Tunnels ----------------------------------------------------------------------------

TunnelSimulator::Tunnel* TunnelSimulator::findTunnel(const QByteArray& id) const {
    for (const auto& tunnel : m_tunnels) {
        if (tunnel->open && tunnel->id.compare(id, Qt::CaseInsensitive) == 0)
            return tunnel.get();
    }
    return nullptr;
}

void TunnelSimulator::removeTunnel(const QByteArray& id) {
    Tunnel* tunnel = findTunnel(id);
    if (!tunnel)
        return;
    tunnel->open = false;
    tunnel->holding = false;
    if (tunnel->target) {
        tunnel->target->disconnect(this);
        tunnel->target->disconnectFromHost();
        tunnel->target->deleteLater();
        tunnel->target = nullptr;
    }
}

QList<QByteArray> TunnelSimulator::tunnelIds() const {
    QList<QByteArray> ids;
    for (const auto& tunnel : m_tunnels) {
        if (tunnel->open)
            ids.append(tunnel->id);
    }
    return ids;
}

bool TunnelSimulator::isOpen(const QByteArray& id) const {
    return findTunnel(id) != nullptr;
}

QByteArray TunnelSimulator::received(const QByteArray& id) const {
    for (const auto& tunnel : m_tunnels) {
        if (tunnel->id.compare(id, Qt::CaseInsensitive) == 0)
            return tunnel->received;
    }
    return QByteArray();
}

void TunnelSimulator::pushToClient(const QByteArray& id, const QByteArray& bytes) {
    Tunnel* tunnel = findTunnel(id);
    if (!tunnel)
        return;
    tunnel->toClient += bytes;
    finishHeld(tunnel);
}

void TunnelSimulator::bindChannel(Tunnel* tunnel) {
    SecureChannel& channel = tunnel->channel;
    channel.OnSend = [this, tunnel](const QByteArray& bytes) {
        tunnel->toClient += bytes;
        finishHeld(tunnel);
    };
    channel.OnLine = [tunnel](const QByteArray& line) {
        if (tunnel->target)
            tunnel->target->write(line + "\r\n");
    };
    // Plain text, as a client sends after a refusal.
    channel.OnClearText = [tunnel](const QByteArray& text) {
        if (tunnel->target)
            tunnel->target->write(text);
    };
    channel.OnProposal = [this] {
        if (!m_autoAccept)
            return SecureChannel::Decision::Wait;
        return m_refuseSecurity ? SecureChannel::Decision::Refuse : SecureChannel::Decision::Accept;
    };
}

void TunnelSimulator::onTargetData(Tunnel* tunnel) {
    if (!tunnel->target)
        return;
    const QByteArray data = tunnel->target->readAll();
    if (!m_secure) {
        tunnel->toClient += data;
        finishHeld(tunnel);
        return;
    }
    // Held until the link is secured or refused; once secured, one frame per line.
    tunnel->channel.toClient(data);
}

void TunnelSimulator::fromClient(Tunnel* tunnel, const QByteArray& data) {
    tunnel->received += data;
    if (!m_secure) {
        if (tunnel->target)
            tunnel->target->write(data);
        return;
    }
    tunnel->channel.fromClient(data);
}

const TRSAPublicKey& TunnelSimulator::publicKey() const {
    return SecureChannel::simulatorPublicKey();
}

bool TunnelSimulator::acceptKey(const QByteArray& id) {
    Tunnel* tunnel = findTunnel(id);
    return tunnel && tunnel->channel.acceptProposal();
}

bool TunnelSimulator::hasProposal(const QByteArray& id) const {
    const Tunnel* tunnel = findTunnel(id);
    return tunnel && tunnel->channel.hasProposal();
}

bool TunnelSimulator::isSecured(const QByteArray& id) const {
    const Tunnel* tunnel = findTunnel(id);
    return tunnel && m_secure && tunnel->channel.isSecured();
}

QByteArray TunnelSimulator::sessionKey(const QByteArray& id) const {
    const Tunnel* tunnel = findTunnel(id);
    return tunnel ? tunnel->channel.sessionKey() : QByteArray();
}

const TunnelSimulator::Tunnel* TunnelSimulator::anyTunnel(const QByteArray& id) const {
    for (const auto& tunnel : m_tunnels) {
        if (tunnel->id.compare(id, Qt::CaseInsensitive) == 0)
            return tunnel.get();
    }
    return nullptr;
}

int TunnelSimulator::keysAccepted(const QByteArray& id) const {
    const Tunnel* tunnel = anyTunnel(id);
    return tunnel ? tunnel->channel.keysAccepted() : 0;
}

QList<int> TunnelSimulator::opcodes(const QByteArray& id) const {
    const Tunnel* tunnel = anyTunnel(id);
    return tunnel ? tunnel->channel.opcodes() : QList<int>();
}

QList<QByteArray> TunnelSimulator::securedLines(const QByteArray& id) const {
    const Tunnel* tunnel = anyTunnel(id);
    return tunnel ? tunnel->channel.securedLines() : QList<QByteArray>();
}

}  // namespace testpeer
