#include "LineServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include "SecureChannel.h"
#include "rtEventLoop.h"

namespace testpeer {

LineServer::LineServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LineServer::onNewConnection);
}

LineServer::~LineServer() {
    // The callbacks usually capture a test's locals, which are gone by now.
    OnLine = nullptr;
    OnConnect = nullptr;
    OnDisconnect = nullptr;
    close();
}

bool LineServer::listen(quint16 port) {
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void LineServer::close() {
    m_server.close();
    dropAll();
}

void LineServer::expect(Match match, const QByteArray& pattern, const QList<QByteArray>& replies,
                        bool once) {
    addStep(ScriptStep{match, pattern, replies, once});
}

namespace {

LineServer::SentObserver& sentObserver() {
    static LineServer::SentObserver observer;
    return observer;
}

}  // namespace

void LineServer::setSentObserver(SentObserver observer) {
    sentObserver() = std::move(observer);
}

bool LineServer::send(int clientId, const QByteArray& bytes) {
    const auto it = m_clients.find(clientId);
    if (it == m_clients.end() || !it->second.socket)
        return false;
    if (sentObserver())
        sentObserver()(bytes);
    if (it->second.channel) {
        // Held, enciphered or sent as it is, as the channel stands.
        it->second.channel->toClient(bytes);
        return true;
    }
    return it->second.socket->write(bytes) == bytes.size();
}

bool LineServer::sendLine(int clientId, const QByteArray& line) {
    return send(clientId, line + "\r\n");
}

void LineServer::sendAll(const QByteArray& bytes) {
    for (int id : clientIds())
        send(id, bytes);
}

void LineServer::sendLineAll(const QByteArray& line) {
    sendAll(line + "\r\n");
}

void LineServer::dropClient(int clientId) {
    const auto it = m_clients.find(clientId);
    if (it == m_clients.end() || !it->second.socket)
        return;
    it->second.socket->abort();
    // abort() normally reports the disconnection itself; this covers the case it does not.
    onDisconnected(clientId);
}

void LineServer::dropAll() {
    for (int id : clientIds())
        dropClient(id);
}

void LineServer::setRefuse(bool refuse, RefuseMode mode) {
    m_refuse = refuse;
    m_refuseMode = mode;
    if (refuse && mode == RefuseMode::NotListening) {
        m_server.close();
    } else if (!m_server.isListening() && m_port != 0) {
        // Back on the port the clients know.
        m_server.listen(QHostAddress::LocalHost, m_port);
    }
}

const SecureChannel* LineServer::channel(int clientId) const {
    const auto it = m_clients.find(clientId);
    return it == m_clients.end() ? nullptr : it->second.channel.get();
}

QList<int> LineServer::clientIds() const {
    QList<int> ids;
    for (const auto& [id, client] : m_clients)
        if (client.socket)
            ids.append(id);
    return ids;
}

bool LineServer::isConnected(int clientId) const {
    const auto it = m_clients.find(clientId);
    return it != m_clients.end() && it->second.socket;
}

QList<QByteArray> LineServer::lines(int clientId) const {
    const auto it = m_clients.find(clientId);
    return it == m_clients.end() ? QList<QByteArray>() : it->second.lines;
}

QByteArray LineServer::received(int clientId) const {
    const auto it = m_clients.find(clientId);
    return it == m_clients.end() ? QByteArray() : it->second.raw;
}

QList<QByteArray> LineServer::allLines() const {
    QList<QByteArray> result;
    for (const auto& entry : m_allLines)
        result.append(entry.second);
    return result;
}

bool LineServer::waitForClients(int count, int timeoutMs) {
    return rt::processMessagesUntil([&] { return clientCount() >= count; }, timeoutMs);
}

bool LineServer::waitForDisconnect(int clientId, int timeoutMs) {
    return rt::processMessagesUntil([&] { return !isConnected(clientId); }, timeoutMs);
}

bool LineServer::waitForLine(
    const std::function<bool(int clientId, const QByteArray& line)>& predicate, int timeoutMs) {
    qsizetype checked = 0;
    return rt::processMessagesUntil(
        [&] {
            for (; checked < m_allLines.size(); ++checked) {
                const auto& entry = m_allLines.at(checked);
                if (predicate(entry.first, entry.second))
                    return true;
            }
            return false;
        },
        timeoutMs);
}

bool LineServer::waitForLine(const QByteArray& text, int timeoutMs) {
    return waitForLine([&](int, const QByteArray& line) { return line == text; }, timeoutMs);
}

bool LineServer::waitForLineCount(int clientId, int count, int timeoutMs) {
    return rt::processMessagesUntil([&] { return lines(clientId).size() >= count; }, timeoutMs);
}

void LineServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_refuse && m_refuseMode == RefuseMode::CloseOnAccept) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const int id = m_nextId++;
        m_clients[id].socket = socket;
        if (m_secure) {
            auto channel = std::make_shared<SecureChannel>();
            channel->OnSend = [this, id](const QByteArray& bytes) {
                const auto it = m_clients.find(id);
                if (it != m_clients.end() && it->second.socket)
                    it->second.socket->write(bytes);
            };
            channel->OnLine = [this, id](const QByteArray& line) { takeLine(id, line); };
            channel->OnClearText = [this, id](const QByteArray& text) { takeText(id, text); };
            if (refuseEncryption)
                channel->OnProposal = [] { return SecureChannel::Decision::Refuse; };
            m_clients[id].channel = std::move(channel);
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { onReadyRead(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { onDisconnected(id); });
        if (OnConnect)
            OnConnect(id);
        emit clientConnected(id);
        // Bytes may have arrived with the connection itself.
        if (socket->bytesAvailable() > 0)
            onReadyRead(id);
    }
}

void LineServer::onReadyRead(int clientId) {
    const auto it = m_clients.find(clientId);
    if (it == m_clients.end() || !it->second.socket)
        return;
    const QByteArray bytes = it->second.socket->readAll();
    it->second.raw += bytes;
    if (const std::shared_ptr<SecureChannel> channel = it->second.channel)
        channel->fromClient(bytes);
    else
        takeText(clientId, bytes);
}

void LineServer::takeText(int clientId, const QByteArray& bytes) {
    if (!isConnected(clientId))
        return;
    m_clients[clientId].pending += bytes;
    qsizetype lf;
    while ((lf = m_clients[clientId].pending.indexOf('\n')) >= 0) {
        Client& client = m_clients[clientId];
        QByteArray line = client.pending.left(lf);
        client.pending.remove(0, lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        takeLine(clientId, line);
        // A handler may have dropped this client.
        if (!isConnected(clientId))
            break;
    }
}

void LineServer::takeLine(int clientId, const QByteArray& line) {
    // Nothing more is taken from a client a handler has dropped.
    if (!isConnected(clientId))
        return;
    m_clients[clientId].lines.append(line);
    m_allLines.append({clientId, line});
    handleLine(clientId, line);
}

void LineServer::onDisconnected(int clientId) {
    const auto it = m_clients.find(clientId);
    if (it == m_clients.end() || !it->second.socket)
        return;
    QTcpSocket* socket = it->second.socket;
    it->second.socket = nullptr;
    socket->disconnect(this);
    socket->deleteLater();
    if (OnDisconnect)
        OnDisconnect(clientId);
    emit clientDisconnected(clientId);
}

bool LineServer::matches(const ScriptStep& step, const QByteArray& line) {
    switch (step.match) {
        case Match::Exact:
            return line == step.pattern;
        case Match::Prefix:
            return line.startsWith(step.pattern);
        case Match::Regex:
            return QRegularExpression(QString::fromUtf8(step.pattern))
                .match(QString::fromUtf8(line))
                .hasMatch();
    }
    return false;
}

void LineServer::handleLine(int clientId, const QByteArray& line) {
    for (qsizetype i = 0; i < m_script.size(); ++i) {
        if (!matches(m_script.at(i), line))
            continue;
        const QList<QByteArray> replies = m_script.at(i).replies;
        if (m_script.at(i).once)
            m_script.removeAt(i);
        for (const QByteArray& reply : replies)
            sendLine(clientId, reply);
        break;
    }
    if (OnLine)
        OnLine(clientId, line);
    emit lineReceived(clientId, line);
}

}  // namespace testpeer
