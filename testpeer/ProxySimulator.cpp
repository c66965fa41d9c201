#include "ProxySimulator.h"

#include "rtEventLoop.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace testpeer {

namespace {

bool isLoopback(const QByteArray& host) {
    return host == "127.0.0.1" || host.compare("localhost", Qt::CaseInsensitive) == 0;
}

}  // namespace

ProxySimulator::Reply ProxySimulator::Reply::established(const QByteArray& statusLine) {
    return Reply{statusLine + "\r\nProxy-agent: testpeer\r\n\r\n", true, false};
}

ProxySimulator::Reply ProxySimulator::Reply::status(const QByteArray& statusLine, bool close,
                                                    const QByteArray& headers) {
    return Reply{statusLine + "\r\n" + headers + "\r\n", false, close};
}

ProxySimulator::ProxySimulator(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &ProxySimulator::onNewConnection);
}

ProxySimulator::~ProxySimulator() {
    close();
}

bool ProxySimulator::listen(quint16 port) {
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void ProxySimulator::close() {
    m_server.close();
    for (auto& [id, connection] : m_connections) {
        if (connection.client)
            dropConnection(id);
    }
}

ProxySimulator::Connection* ProxySimulator::find(int id) {
    const auto it = m_connections.find(id);
    return it == m_connections.end() ? nullptr : &it->second;
}

const ProxySimulator::Connection* ProxySimulator::find(int id) const {
    const auto it = m_connections.find(id);
    return it == m_connections.end() ? nullptr : &it->second;
}

bool ProxySimulator::send(int connectionId, const QByteArray& bytes) {
    Connection* c = find(connectionId);
    return c && c->client && c->client->write(bytes) == bytes.size();
}

QByteArray ProxySimulator::requestHead(int connectionId) const {
    const Connection* c = find(connectionId);
    return c ? c->head : QByteArray();
}

QByteArray ProxySimulator::earlyBytes(int connectionId) const {
    const Connection* c = find(connectionId);
    return c ? c->early : QByteArray();
}

bool ProxySimulator::isConnected(int connectionId) const {
    const Connection* c = find(connectionId);
    return c && c->client;
}

bool ProxySimulator::waitForRequests(int count, int timeoutMs) {
    return rt::processMessagesUntil([&] { return requestCount() >= count; }, timeoutMs);
}

bool ProxySimulator::waitForDisconnect(int connectionId, int timeoutMs) {
    return rt::processMessagesUntil([&] { return !isConnected(connectionId); }, timeoutMs);
}

void ProxySimulator::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        const int id = m_nextId++;
        m_connections[id].client = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { onClientData(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { onClientGone(id); });
        if (socket->bytesAvailable() > 0)
            onClientData(id);
    }
}

void ProxySimulator::onClientData(int id) {
    Connection* c = find(id);
    if (!c || !c->client)
        return;
    const QByteArray bytes = c->client->readAll();
    if (c->relaying && c->target && c->target->state() == QAbstractSocket::ConnectedState) {
        c->target->write(bytes);
        return;
    }
    if (!c->head.isEmpty()) {
        c->early += bytes;
        return;
    }
    c->early += bytes;
    const qsizetype end = c->early.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    c->head = c->early.left(end + 4);
    c->early.remove(0, end + 4);
    m_requests.append(c->head);
    answer(id);
}

void ProxySimulator::answer(int id) {
    Connection* c = find(id);
    // "CONNECT host:port HTTP/1.1"
    const QList<QByteArray> words = c->head.left(c->head.indexOf("\r\n")).split(' ');
    if (words.size() >= 2 && words.at(0) == "CONNECT") {
        const QByteArray& target = words.at(1);
        const qsizetype colon = target.lastIndexOf(':');
        c->targetHost = target.left(colon);
        c->targetPort = quint16(target.mid(colon + 1).toUInt());
    }
    Reply reply = m_default;
    if (!m_replies.empty()) {
        reply = m_replies.front();
        m_replies.pop_front();
    }
    if (reply.relay && !isLoopback(c->targetHost)) {
        reply = Reply::status("HTTP/1.1 403 Forbidden", true);
    }
    c->client->write(reply.text);
    if (reply.relay)
        startRelay(id);
    else if (reply.close)
        dropConnection(id);
}

void ProxySimulator::startRelay(int id) {
    Connection* c = find(id);
    if (!c || !c->client || c->relaying || !isLoopback(c->targetHost))
        return;
    c->relaying = true;
    auto* target = new QTcpSocket(this);
    c->target = target;
    connect(target, &QTcpSocket::connected, this, [this, id] {
        Connection* conn = find(id);
        if (!conn || !conn->target)
            return;
        if (!conn->early.isEmpty())
            conn->target->write(conn->early);
        conn->early.clear();
        // Bytes the client sent while the target was being reached.
        if (conn->client && conn->client->bytesAvailable() > 0)
            onClientData(id);
    });
    connect(target, &QTcpSocket::readyRead, this, [this, id] {
        Connection* conn = find(id);
        if (conn && conn->target && conn->client)
            conn->client->write(conn->target->readAll());
    });
    connect(target, &QTcpSocket::disconnected, this, [this, id] { dropConnection(id); });
    connect(target, &QTcpSocket::errorOccurred, this, [this, id](QAbstractSocket::SocketError) {
        Connection* conn = find(id);
        if (conn && conn->target && conn->target->state() != QAbstractSocket::ConnectedState)
            dropConnection(id);
    });
    target->connectToHost(QHostAddress::LocalHost, c->targetPort);
}

void ProxySimulator::onClientGone(int id) {
    dropConnection(id);
}

void ProxySimulator::drop(int connectionId) {
    dropConnection(connectionId);
}

void ProxySimulator::dropConnection(int id) {
    Connection* c = find(id);
    if (!c)
        return;
    if (QTcpSocket* target = c->target) {
        c->target = nullptr;
        target->disconnect(this);
        target->abort();
        target->deleteLater();
    }
    if (QTcpSocket* client = c->client) {
        c->client = nullptr;
        client->disconnect(this);
        // What was written stays deliverable: the socket goes once it has sent it.
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        client->disconnectFromHost();
        if (client->state() == QAbstractSocket::UnconnectedState)
            client->deleteLater();
    }
    c->relaying = false;
}

}  // namespace testpeer
