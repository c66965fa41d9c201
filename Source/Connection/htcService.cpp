#include "htcService.h"

#include "SecureHttpConnect.h"
#include "htcDriver.h"
#include "httpMessage.h"
#include "httpServiceClient.h"
#include "proxyServiceClient.h"
#include "rtCodePage.h"
#include "rtSocket.h"
#include "zubIni.h"
#include "zubLog.h"
#include "zubSecureClient.h"

#include <QPointer>

namespace {
const QByteArray CRLF = QByteArrayLiteral("\r\n");
}

ThtcService::ThtcService(const QString& newHost, bool noDelay, int newPort, QObject* owner)
    : TWrappedZUBServiceClient(owner, newHost, newPort, noDelay) {
    setUp();
}

ThtcService::ThtcService(const QString& section, QObject* owner)
    : TWrappedZUBServiceClient(owner, section) {
    setUp();
    initConfig();
}

void ThtcService::setUp() {
    // The own socket is never opened, so there is nothing for its keep-alive to do; the
    // roads keep themselves alive.
    SetKeepAlive(false);
}

ThtcService::~ThtcService() {
    if (reconnectTimerTunnel)
        reconnectTimerTunnel->stop();
    autoReconnect = false;
    queue.clear();
    tunnel.reset();
}

void ThtcService::initConfig() {
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    host = ini->ReadString(serviceName, QStringLiteral("host"), host);
    port = ini->ReadInteger(serviceName, QStringLiteral("port"), port);
}

void ThtcService::encryptionRefused() {
    zubReportEncryptionRefused(serviceName, userToldOfRefusal);
    refused = true;
    autoReconnect = false;
    if (reconnectTimerTunnel)
        reconnectTimerTunnel->stop();
    Close();
}

void ThtcService::Connect() {
    if (refused) {
        refused = false;
        autoReconnect = true;
    }
    if (mode == Tunnel && tunnel && (connecting || linkConnected) && tunnel->targetHost == host &&
        tunnel->targetPort == port)
        return;
    initConnect();
}

void ThtcService::Close() {
    TWrappedZUBServiceClient::Close();
    switch (mode) {
        case Direct:
            if (directClient)
                directClient->Close();
            break;
        case Proxy:
            if (proxyClient)
                proxyClient->Close();
            break;
        case Tunnel: {
            const bool wasUp = linkConnected || connecting;
            releaseTunnel();
            if (wasUp)
                disconnected();
            break;
        }
        default:
            break;
    }
}

void ThtcService::ChangeHost(const QString& newHost, int newPort) {
    TWrappedZUBServiceClient::ChangeHost(newHost, newPort);
    if (directClient)
        directClient->ChangeHost(newHost, newPort);
    if (auto* proxy = qobject_cast<proxyServiceClient*>(proxyClient)) {
        proxy->targetHost = newHost;
        proxy->targetPort = newPort;
    }
}

void ThtcService::releaseTunnel() {
    if (!tunnel)
        return;
    std::unique_ptr<ThttpConnect> old = std::move(tunnel);
    if (auto* secureTunnel = dynamic_cast<TSecureHttpConnect*>(old.get())) {
        std::deque<std::unique_ptr<zubMsgEntry>> held;
        for (QByteArray line : secureTunnel->takeHeldLines()) {
            if (line.endsWith(CRLF))
                line.chop(CRLF.size());
            held.push_back(std::make_unique<zubMsgEntry>(line, true));
        }
        while (!queue.empty()) {
            held.push_back(std::move(queue.front()));
            queue.pop_front();
        }
        queue.swap(held);
    }
    // The tunnel server would keep the tunnel, and its link to the target, open for good.
    if (!old->tunnelId.isEmpty() && old->tunnelUp)
        old->disconnect();
    receivedText.clear();
    connecting = false;
    linkConnected = false;
}

void ThtcService::wireInner(zubServiceClient* client) {
    client->OnMessage = [this](QObject*, const QByteArray& line) { passMessage(line); };
    client->OnConnect = [this](QObject*, bool state) { passConnect(state); };
}

void ThtcService::initConnect() {
    ThtcDriver& driver = ThtcDriver::GetInstance();
    switch (mode) {
        case Direct:
            zubLogMsg(QStringLiteral("Connecting Direct to ") + serviceName, zubLogInfo);
            if (!directClient) {
                if (secure)
                    directClient = new zubSecureClient(this, host, port, false);
                else
                    directClient = new zubServiceClient(this, host, port, false);
                wireInner(directClient);
            }
            directClient->Connect();
            break;
        case Proxy:
            if (driver.GetProxyHost().isEmpty())
                zubLogMsg(QStringLiteral("Cannot find proxy informtion to use Proxy"), zubLogError);
            zubLogMsg(QStringLiteral("Connecting via Proxy to ") + serviceName, zubLogInfo);
            if (!proxyClient) {
                proxyClient =
                    new proxyServiceClient(this, driver.GetProxyPort(),
                                           QString::fromLatin1(driver.GetProxyHost()), port, host);
                wireInner(proxyClient);
            }
            proxyClient->Connect();
            break;
        case Tunnel:
            if (driver.GetProxyHost().isEmpty() && driver.GetisProxyMode())
                zubLogMsg(QStringLiteral("Cannot find proxy informtion to use Proxy"), zubLogError);
            zubLogMsg(QStringLiteral("Connecting via Tunnel to ") + serviceName, zubLogInfo);
            proxyConnect();
            break;
        default:
            break;
    }
}

void ThtcService::proxyConnect() {
    if (tunnel && (tunnel->targetHost != host || tunnel->targetPort != port))
        releaseTunnel();
    if (!tunnel) {
        if (secure) {
            auto secureTunnel = std::make_unique<TSecureHttpConnect>(host, port);
            secureTunnel->allowPlainFallback = zubAllowPlainFallback(serviceName);
            QPointer<ThtcService> self(this);
            secureTunnel->OnRefused = [self] {
                // The tunnel is in the middle of its data handling: close after it.
                QMetaObject::invokeMethod(
                    self,
                    [self] {
                        if (self)
                            self->encryptionRefused();
                    },
                    Qt::QueuedConnection);
            };
            tunnel = std::move(secureTunnel);
        } else {
            tunnel = std::make_unique<ThttpConnect>(host, port);
        }
        tunnel->owningService = this;
        tunnel->OnData = [](ThtcService* service, const QByteArray& data) {
            if (service)
                service->processProxyMessage(data);
        };
        tunnel->OnRequest = [](ThttpConnect* connection, const QByteArray& request) {
            ThtcDriver::GetInstance().SendProxyMessage(connection, request);
        };
    }
    if (!reconnectTimerTunnel) {
        reconnectTimerTunnel = std::make_unique<rt::ClockTimer>();
        reconnectTimerTunnel->setInterval(reconnectInterval);
        reconnectTimerTunnel->OnTimer = [this] { reconnect(); };
        reconnectTimerTunnel->start();
    }
    connecting = true;
    ThtcDriver::GetInstance().addPending(tunnel.get());
    tunnel->connect();
}

void ThtcService::connected() {
    connecting = false;
    linkConnected = true;
    ReleaseQueue();
    if (reconnectTimerTunnel)
        reconnectTimerTunnel->stop();
    if (OnConnect)
        OnConnect(GetClientSocket(), true);
}

void ThtcService::disconnected() {
    connecting = false;
    linkConnected = false;
    if (autoReconnect && reconnectTimerTunnel)
        reconnectTimerTunnel->start();
    if (OnConnect)
        OnConnect(GetClientSocket(), false);
}

void ThtcService::tunnelReleased(ThttpConnect* connection) {
    if (!connection || connection != tunnel.get())
        return;
    TWrappedZUBServiceClient::Close();
    // Gone on the tunnel server already: nothing to close there.
    connection->tunnelUp = false;
    releaseTunnel();
    disconnected();
}

void ThtcService::reconnect() {
    if (!autoReconnect || connecting)
        return;
    zubLogMsg(QStringLiteral("Reconnecting to Server ") + serviceName, zubLogInfo);
    proxyConnect();
}

void ThtcService::ReleaseQueue() {
    while (!queue.empty() && linkConnected) {
        std::unique_ptr<zubMsgEntry> entry = std::move(queue.front());
        queue.pop_front();
        SendMessage(entry->msgText);
    }
}

void ThtcService::passMessage(const QByteArray& line) {
    if (OnMessage)
        OnMessage(this, line);
}

void ThtcService::passConnect(bool state) {
    if (state) {
        connected();
        return;
    }
    // The inner client reconnects by itself; lines keep going to it meanwhile.
    if (OnConnect)
        OnConnect(GetClientSocket(), false);
}

void ThtcService::processProxyMessage(const QByteArray& data) {
    zubLogMsg(QStringLiteral(">%1|%2|").arg(serviceName, htcLogText(data)), zubLogDump);
    receivedText.append(data);
    QPointer<ThtcService> self(this);
    for (;;) {
        const qsizetype end = receivedText.indexOf(CRLF);
        if (end < 0)
            break;
        const QByteArray line = receivedText.left(end);
        receivedText.remove(0, end + CRLF.size());
        if (!OnMessage)
            continue;
        try {
            OnMessage(this, line);
        } catch (const std::exception& e) {
            dumpTrace(e, line);
        }
        if (!self)
            return;
    }
}

void ThtcService::SendMessage(const QByteArray& line) {
    if (!linkConnected) {
        queue.push_back(std::make_unique<zubMsgEntry>(line, true));
        return;
    }
    zubLogMsg(QStringLiteral("%1>|%2|").arg(serviceName, htcLogText(line)), zubLogDump);
    switch (mode) {
        case Direct:
            if (directClient)
                directClient->SendMessage(line);
            break;
        case Proxy:
            if (proxyClient)
                proxyClient->SendMessage(line);
            break;
        case Tunnel:
            if (!tunnel)
                break;
            if (ThtcDriver::GetInstance().GetBusy())
                tunnel->AppendOutput(line + CRLF);
            else
                tunnel->sendMessage(line + CRLF);
            break;
        default:
            break;
    }
}

QByteArray ThtcService::GetRemoteAddress() {
    if (mode == Direct && directClient)
        return directClient->GetRemoteAddress();
    if (mode == Proxy && proxyClient)
        return proxyClient->GetRemoteAddress();
    if (mode == Tunnel && tunnel)
        return tunnel->targetHost.toLatin1();
    return TWrappedZUBServiceClient::GetRemoteAddress();
}

bool ThtcService::GetIsConnected() {
    return linkConnected;
}

bool ThtcService::GetActive() {
    if (mode == Proxy)
        return proxyClient && proxyClient->GetActive();
    if (mode == Tunnel) {
        httpServiceClient* client = ThtcDriver::GetInstance().GetHttpClient();
        return client && static_cast<zubServiceClient*>(client)->GetActive();
    }
    return TWrappedZUBServiceClient::GetActive();
}

void ThtcServiceSession::ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    const QByteArray line =
        QStringLiteral("session|%1|%2|%3|%4|").arg(0).arg(sessionId).arg(13).arg(userId).toLatin1();
    zubLogMsg(QStringLiteral("Verify: ") + htcLogText(line), zubLogInfo);
    if (socket)
        socket->SendText(line + CRLF);
    TWrappedZUBServiceClient::ConnectEvent(sender, socket);
}
