#include "httpServiceClient.h"

#include "httpMessage.h"
#include "rtSocket.h"

httpServiceClient::httpServiceClient(QObject* owner, const QString& host, int port, bool nodelay)
    : zubServiceClient(owner, host, port, nodelay) {
    keepAliveTimer.OnTimer = [this] { doping(); };
}

httpServiceClient::~httpServiceClient() = default;

std::unique_ptr<zubMsgReader> httpServiceClient::CreateMessageReader(rt::TCustomWinSocket* socket) {
    return std::make_unique<httpReplyReader>(socket);
}

void httpServiceClient::SendMessage(const QByteArray& request) {
    if (!InitialSocket())
        return;
    lastActivity = rt::Clock::now();
    if (!clientSocket->Active() && !connecting) {
        connecting = true;
        clientSocket->Open();
    }
    if (!m_writer) {
        m_writer = newWriter(clientSocket->Socket());
        m_writer->keepNul = true;
    }
    m_writer->SendMessage(request, 0);
}

void httpServiceClient::ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    if (auto* replyReader = dynamic_cast<httpReplyReader*>(m_reader.get()))
        replyReader->resetStream();
    zubServiceClient::ConnectEvent(sender, socket);
}

void httpServiceClient::resetStreams() {
    while (m_writer && m_writer->Count() > 0)
        m_writer->Pop();
    if (auto* replyReader = dynamic_cast<httpReplyReader*>(m_reader.get()))
        replyReader->resetStream();
}

httpReply* httpServiceClient::getReply() const {
    auto* replyReader = dynamic_cast<httpReplyReader*>(m_reader.get());
    return replyReader ? replyReader->reply() : nullptr;
}

void httpServiceClient::doping() {
    if (OnIdle)
        OnIdle();
}
