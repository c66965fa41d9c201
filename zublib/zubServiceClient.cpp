/*
 * Keeps one TCP link to a service usable across losses, with two timers that drive reconnection
 * and keep-alive. SendMessage or Connect opens the socket, and the socket's events then move the
 * state on. ConnectEvent clears the retry state, while DisconnectEvent and ErrorEvent start the
 * reconnect timer, whose Reconnect calls Connect again. The connecting flag ties these together:
 * it is set before Open and must be cleared by whatever ends the attempt, since Reconnect and
 * Doping do nothing while it is set.
 */
#include "zubServiceClient.h"

#include "rtSocket.h"
#include "zubLog.h"
#include "zubMsgReader.h"

namespace {
constexpr int KeepAliveInterval = 30000;
constexpr int ReconnectInterval = 60000;
}  // namespace

zubServiceClient::zubServiceClient(QObject* owner, const QString& section)
    : zubService(owner, section) {
    InitialSocket();
    initTimers();
}

zubServiceClient::zubServiceClient(QObject* owner, const QString& newHost, int newPort,
                                   bool noDelay)
    : zubService(owner) {
    serviceName = QString::number(newPort);
    host = newHost;
    port = newPort;
    nodelay = noDelay;
    delaythreshold = 0;
    InitialSocket();
    initTimers();
}

// The handlers are cleared before Close, so that closing cannot call back into an object being
// destroyed, start the reconnect timer again or tell the owner of a loss. The socket is deleted
// while the reader and writer members still exist.
zubServiceClient::~zubServiceClient() {
    reconnectTimer.stop();
    keepAliveTimer.stop();
    autoReconnect = false;
    if (clientSocket) {
        clientSocket->OnConnect = nullptr;
        clientSocket->OnDisconnect = nullptr;
        clientSocket->OnRead = nullptr;
        clientSocket->OnWrite = nullptr;
        clientSocket->OnError = nullptr;
        try {
            clientSocket->Close();
        } catch (...) {
        }
        delete clientSocket;
        clientSocket = nullptr;
    }
}

// The reconnect timer is only prepared here; startReconnectTimer starts it after a loss.
// Keep-alive runs from the start, and Doping skips its turns while there is no open link.
void zubServiceClient::initTimers() {
    reconnectInterval = ReconnectInterval;
    reconnectTimer.setInterval(ReconnectInterval);
    reconnectTimer.OnTimer = [this] { Reconnect(); };
    keepAliveTimer.setInterval(KeepAliveInterval);
    keepAliveTimer.OnTimer = [this] { Doping(); };
    if (keepAlive)
        keepAliveTimer.start();
}

// Does nothing when the socket exists, so callers can use it as a check before they touch the
// socket. A failure leaves clientSocket null, and the next call tries again.
bool zubServiceClient::InitialSocket() {
    if (clientSocket)
        return true;
    try {
        clientSocket = new rt::TClientSocket(this);
        clientSocket->OnRead = [this](QObject* sender, rt::TCustomWinSocket* socket) {
            ReadEvent(sender, socket);
        };
        clientSocket->OnWrite = [this](QObject*, rt::TCustomWinSocket*) {
            if (m_writer)
                m_writer->PushMessage();
        };
        clientSocket->OnConnect = [this](QObject* sender, rt::TCustomWinSocket* socket) {
            ConnectEvent(sender, socket);
        };
        clientSocket->OnDisconnect = [this](QObject* sender, rt::TCustomWinSocket* socket) {
            DisconnectEvent(sender, socket);
        };
        clientSocket->OnError = [this](QObject* sender, rt::TCustomWinSocket* socket,
                                       rt::TErrorEvent kind,
                                       int& code) { ErrorEvent(sender, socket, kind, code); };
        clientSocket->setHost(host);
        clientSocket->setPort(port);
        return true;
    } catch (const std::exception& e) {
        delete clientSocket;
        clientSocket = nullptr;
        dumpTrace(e, QByteArray());
        return false;
    }
}

void zubServiceClient::dropVanishedAttempt() {
    // An attempt whose socket was closed under it reports nothing: the flag would otherwise
    // refuse every later reconnect, the timer's and the user's alike.
    if (connecting && clientSocket && !clientSocket->Active())
        connecting = false;
}

void zubServiceClient::Connect() {
    if (!InitialSocket())
        return;
    dropVanishedAttempt();
    // An open or opening socket has its outcome still to come, or has come already: a
    // connect event would never clear the flag again.
    if (clientSocket->Active() && !clientSocket->Socket()->Closing())
        return;
    // Set before Open, so that an outcome reported from within Open clears it and is not
    // overwritten afterwards.
    connecting = true;
    clientSocket->Open();
}

void zubServiceClient::SendMessage(const QByteArray& line) {
    if (!InitialSocket())
        return;
    lastActivityTick = rt::Clock::tickCount();
    dropVanishedAttempt();
    if (!clientSocket->Active() && !connecting) {
        connecting = true;
        clientSocket->Open();
    }
    if (!m_writer)
        m_writer = newWriter(clientSocket->Socket());
    m_writer->SendMessage(line + "\r\n", queueLimit);
}

void zubServiceClient::ReadEvent(QObject*, rt::TCustomWinSocket* socket) {
    if (!m_reader)
        m_reader = CreateMessageReader(socket);
    lastActivityTick = rt::Clock::tickCount();
    zubMsgReader* reader = m_reader.get();
    bool canRead = true;
    // The lines stay lent while the handler runs, whatever it does to us or the reader. A
    // handler that frees us, or our reader, frees the reader through its Release, and the
    // lot gives nothing after that: it is asked before anything of ours is reached again.
    reader->deliverLot(canRead, [this, reader](zubLineLot& lines) {
        for (;;) {
            // The count before the call tells whether the handler got anywhere. With three lines
            // and a failure on the second, taken is 0 and lines.taken() is 2, so the second line
            // is dumped and the next round delivers the third. A failure with the count still at 0
            // ends the loop, which could otherwise repeat it for ever.
            const qsizetype taken = lines.taken();
            try {
                OnMessage.deliverLot(clientSocket, lines,
                                     [reader](QByteArrayView l) { return reader->copyOf(l); });
                return;
            } catch (const std::exception& e) {
                // The line that failed is reported and the rest of the lot still delivered;
                // a handler that fails before it takes a line is not called again.
                dumpTrace(e, lines.taken() > taken ? lines.last().toByteArray() : QByteArray());
                if (lines.released() || lines.taken() == taken)
                    return;
            }
        }
    });
}

QString zubServiceClient::endpoints() const {
    rt::TCustomWinSocket* s = clientSocket ? clientSocket->Socket() : nullptr;
    if (!s)
        return QStringLiteral("Local :0 to Remote :0");
    return QStringLiteral("Local %1:%2 to Remote %3:%4")
        .arg(s->LocalAddress())
        .arg(s->LocalPort())
        .arg(s->RemoteAddress())
        .arg(s->RemotePort());
}

void zubServiceClient::ConnectEvent(QObject*, rt::TCustomWinSocket* socket) {
    // Clearing disconnectLogged arms the report of the next loss, and a zero retryCount gives that
    // loss its full run of fast retries.
    disconnectLogged = false;
    connecting = false;
    retryCount = 0;
    reconnectTimer.stop();
    zubLogMsg(QStringLiteral("Service %1 %2").arg(serviceName, endpoints()), zubLogInfo);
    setKeepAliveOption(socket);
    if (nodelay)
        setNoDelayOption(socket);
    if (OnConnect)
        OnConnect(clientSocket, true);
}

// A timer already running is left alone, so repeated failures do not push the next attempt back.
// With fast retries enabled a fresh start begins at the short interval, and logRetry lengthens it
// later.
void zubServiceClient::startReconnectTimer() {
    if (!autoReconnect || reconnectTimer.isActive())
        return;
    if (fastRetryLimit > 0)
        reconnectTimer.setInterval(fastRetryInterval);
    reconnectTimer.start();
}

// With fastRetryLimit 3, failures at retryCount 0, 1 and 2 are logged and keep the fast interval;
// at 3 the timer goes over to reconnectInterval and the retry line is no longer written. With a
// limit of 0 neither branch runs.
void zubServiceClient::logRetry(const QString& text) {
    if (fastRetryLimit > 0 && retryCount < fastRetryLimit) {
        zubLogMsg(text + QString::number(retryCount), zubLogWarning);
    } else if (fastRetryLimit > 0) {
        reconnectTimer.setInterval(reconnectInterval);
    }
}

void zubServiceClient::DisconnectEvent(QObject*, rt::TCustomWinSocket*) {
    if (disconnectLogged)
        return;
    zubLogMsg(QStringLiteral("Disconnect %1 %2").arg(serviceName, endpoints()), zubLogInfo);
    // Set before Close, which may raise the disconnect event again: the second entry then returns
    // at once. The same check absorbs a loss reported both as an event and as an error.
    disconnectLogged = true;
    try {
        clientSocket->Close();
    } catch (...) {
    }
    // Started before logRetry, because starting sets the fast interval and would undo the longer
    // one chosen there.
    startReconnectTimer();
    if (!OnConnect)
        return;
    logRetry(QStringLiteral("Socket Disconnected error, try to recon: "));
    try {
        OnConnect(clientSocket, false);
    } catch (const std::exception& e) {
        zubLogTrace(e, QStringLiteral("Exception in disconnect callback"));
    }
}

void zubServiceClient::ErrorEvent(QObject* sender, rt::TCustomWinSocket* socket, int kind,
                                  int& code) {
    // The OnConnect handler may free this client, so self is checked before a member is touched
    // again. The log line at the end is reached only while the client still exists.
    QPointer<zubServiceClient> self(this);
    if (kind == rt::eeConnect) {
        connecting = false;
        startReconnectTimer();
        if (OnConnect) {
            logRetry(QStringLiteral("Socket Disconnected error, try to reconn: "));
            // An error escaping here would unwind through the event loop; it is logged as
            // the one of a lost connection is.
            try {
                OnConnect(clientSocket, false);
            } catch (const std::exception& e) {
                zubLogTrace(e, QStringLiteral("Exception in disconnect callback"));
            }
        }
        if (!self)
            return;
        // The failed attempt is closed already; a handler that started the next one keeps it.
        if (!connecting) {
            try {
                clientSocket->Close();
            } catch (...) {
            }
        }
    } else if (kind == rt::eeDisconnect) {
        DisconnectEvent(sender, socket);
        if (!self)
            return;
    }
    zubLogMsg(errorKindWord(kind) + QStringLiteral(" Socket error ") + QString::number(code),
              zubLogWarning);
    code = 0;
}

void zubServiceClient::Reconnect() {
    dropVanishedAttempt();
    if (!autoReconnect || connecting)
        return;
    zubLogMsg(QStringLiteral("Reconnecting to Server ") + serviceName, zubLogInfo);
    // Counted before Connect, so that logRetry judges a failure of this attempt by its own number.
    ++retryCount;
    Connect();
}

void zubServiceClient::Doping() {
    if (!GetActive() || connecting)
        return;
    // With the 30000 ms interval, a turn 20000 ms after the last traffic is skipped, and one 50000
    // ms after it sends a ping. The ping passes through SendMessage and so renews lastActivityTick
    // itself. A tick of -1 means no traffic yet and does not hold the ping back.
    if (lastActivityTick >= 0 &&
        rt::Clock::tickCount() - lastActivityTick <= keepAliveTimer.interval())
        return;
    SendMessage("PING|");
}

void zubServiceClient::Close() {
    if (!clientSocket)
        return;
    // An attempt given up reports nothing, unlike an established connection: without this
    // the flag would stay set and block every later reconnect and keep-alive.
    const bool attemptGivenUp =
        connecting && clientSocket->Active() && !clientSocket->Socket()->Connected();
    try {
        clientSocket->Close();
    } catch (...) {
    }
    // attemptGivenUp was worked out before the close, since afterwards the socket no longer shows
    // what it was doing.
    if (attemptGivenUp) {
        connecting = false;
        startReconnectTimer();
    }
}

void zubServiceClient::ChangeHost(const QString& newHost, int newPort) {
    host = newHost;
    port = newPort;
    if (clientSocket) {
        clientSocket->setHost(newHost);
        clientSocket->setPort(newPort);
    }
}

void zubServiceClient::ChangeHost(const QString& section) {
    // setName throws on an unusable section before the socket is given anything. nodelay is read
    // anew too and takes effect at the next ConnectEvent.
    setName(section);
    ChangeHost(host, port);
}

void zubServiceClient::SetKeepAlive(bool on) {
    keepAlive = on;
    if (on) {
        if (!keepAliveTimer.isActive())
            keepAliveTimer.start();
    } else {
        keepAliveTimer.stop();
    }
}

void zubServiceClient::clearbuffer() {
    if (m_reader)
        m_reader->clearBuffer();
}

void zubServiceClient::SetOnMessageDelay(const TMessageDelayEvent& handler) {
    zubService::SetOnMessageDelay(handler);
    if (m_writer)
        m_writer->OnMessageDelay = handler;
}

QByteArray zubServiceClient::GetRemoteAddress() {
    if (!clientSocket)
        return QByteArray();
    return clientSocket->Socket()->RemoteAddress().toLatin1();
}

rt::TClientSocket* zubServiceClient::GetClientSocket() {
    return clientSocket;
}

// True once the link is established. GetActive is true for a link still opening as well, which is
// why Doping also looks at connecting.
bool zubServiceClient::GetIsConnected() {
    return clientSocket && clientSocket->Socket()->Connected();
}

bool zubServiceClient::GetActive() {
    return clientSocket && clientSocket->Active();
}

// newWriter calls this through the virtual, so the sending code of the base class serves both
// kinds of writer unchanged.
std::unique_ptr<zubMsgWriter> zubThreadSafeServiceClient::CreateMessageWriter(
    rt::TCustomWinSocket* socket) {
    return std::make_unique<zubThreadSafeMsgWriter>(socket);
}

std::unique_ptr<zubMsgReader> zubThreadSafeServiceClient::CreateMessageReader(
    rt::TCustomWinSocket* socket) {
    return std::make_unique<zubThreadSafeMsgReader>(socket);
}
