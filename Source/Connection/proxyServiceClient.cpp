#include "proxyServiceClient.h"

#include "httpMessage.h"
#include "rtCodePage.h"
#include "rtSocket.h"
#include "zubIni.h"
#include "zubLog.h"
#include "zubLogMask.h"

#include <QPointer>

proxyServiceClient::Endpoint proxyServiceClient::proxyEndpoint(int port, const QString& host) {
    if (!host.isEmpty())
        return {host, port};
    Endpoint configured;
    if (std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile()) {
        configured.host =
            ini->ReadString(QStringLiteral("HTTPTUNNEL"), QStringLiteral("proxyHost"), QString());
        configured.port =
            ini->ReadInteger(QStringLiteral("HTTPTUNNEL"), QStringLiteral("proxyPort"), 0);
    }
    return configured;
}

proxyServiceClient::proxyServiceClient(QObject* owner, int proxyPort, const QString& proxyHost,
                                       int targetPort, const QString& targetHost)
    : proxyServiceClient(owner, proxyEndpoint(proxyPort, proxyHost), targetPort, targetHost) {}

proxyServiceClient::proxyServiceClient(QObject* owner, const Endpoint& proxy, int newTargetPort,
                                       const QString& newTargetHost)
    : zubServiceClient(owner, proxy.host, proxy.port, false),
      targetHost(newTargetHost),
      targetPort(newTargetPort),
      proxyHost(proxy.host),
      proxyPort(proxy.port) {}

void proxyServiceClient::SendMessage(const QByteArray& line) {
    if (established) {
        zubServiceClient::SendMessage(line);
        return;
    }
    // Through a tunnel that is not up yet a line would reach the proxy as part of the
    // CONNECT exchange; it waits for the tunnel instead.
    lastActivityTick = rt::Clock::tickCount();
    if (!InitialSocket())
        return;
    if (!clientSocket->Active() && !connecting) {
        connecting = true;
        clientSocket->Open();
    }
    m_held.append(line + "\r\n");
}

void proxyServiceClient::ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    established = false;
    m_reader = std::make_unique<httpReplyReader>(socket);
    // The owner is told of the tunnel, not of the bare connection to the proxy.
    TConnectEvent ownerEvent = std::move(OnConnect);
    OnConnect = nullptr;
    zubServiceClient::ConnectEvent(sender, socket);
    OnConnect = std::move(ownerEvent);

    if (!m_writer)
        m_writer = newWriter(socket);
    // Lines left over from the previous connection go after the CONNECT exchange too.
    QList<QByteArray> unsent;
    while (m_writer->Count() > 0)
        unsent.append(m_writer->Pop());
    m_held = unsent + m_held;

    httpRequest request;
    request.requestLine =
        "CONNECT " + targetHost.toLatin1() + ':' + QByteArray::number(targetPort) + " HTTP/1.1";
    m_writer->SendMessage(request.toMessage(), 0);
}

void proxyServiceClient::ReadEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    QPointer<proxyServiceClient> self(this);
    try {
        readProxy(sender, socket);
    } catch (const std::exception& e) {
        // Whatever the proxy sent, it does not end the program: the link is dropped and made
        // again as after any loss.
        zubLogMsg(QStringLiteral("Reading from proxy %1:%2 failed: %3")
                      .arg(proxyHost)
                      .arg(proxyPort)
                      .arg(QString::fromLocal8Bit(e.what())),
                  zubLogError);
        if (self)
            DisconnectEvent(sender, socket);
    }
}

void proxyServiceClient::readProxy(QObject* sender, rt::TCustomWinSocket* socket) {
    if (established) {
        zubServiceClient::ReadEvent(sender, socket);
        return;
    }
    auto* reader = dynamic_cast<httpReplyReader*>(m_reader.get());
    if (!reader) {
        m_reader = std::make_unique<httpReplyReader>(socket);
        reader = static_cast<httpReplyReader*>(m_reader.get());
    }
    lastActivityTick = rt::Clock::tickCount();
    QPointer<proxyServiceClient> self(this);
    bool canRead = true;
    while (!reader->error) {
        const QByteArray message = reader->nextMessage(canRead);
        if (message.isEmpty())
            break;
        zubLogMsg(QStringLiteral("PROXY>") + rt::ansiToString(zubMaskLine(message)), zubLogDump);
        const httpReply* reply = reader->reply();
        if (reply->statusCode / 100 != 2) {
            reader->error = true;
            break;
        }
        if (!reply->statusLine.toLower().contains("connection established"))
            continue;
        establish(socket);
        if (OnConnect)
            OnConnect(clientSocket, true);
        if (!self)
            return;
        // Lines that came with the confirmation.
        if (established && m_reader && !m_reader->buffer().isEmpty())
            zubServiceClient::ReadEvent(sender, socket);
        return;
    }
    if (reader->error || !socket->Connected())
        DisconnectEvent(sender, socket);
}

void proxyServiceClient::establish(rt::TCustomWinSocket* socket) {
    const QByteArray rest = m_reader->buffer().toByteArray();
    m_reader = CreateMessageReader(socket);
    m_reader->appendToBuffer(rest);
    established = true;
    if (!m_writer)
        m_writer = newWriter(socket);
    const QList<QByteArray> held = std::exchange(m_held, {});
    for (const QByteArray& line : held)
        m_writer->Push(line);
    if (m_writer->Count() > 0)
        m_writer->PushMessage();
}

void proxyServiceClient::DisconnectEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    established = false;
    zubServiceClient::DisconnectEvent(sender, socket);
}
