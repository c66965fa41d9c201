#include "httpServiceClient.h"

#include "httpMessage.h"
#include "rtSocket.h"
#include "zubLog.h"

#include <QPointer>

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
    lastActivityTick = rt::Clock::tickCount();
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

void httpServiceClient::ReadEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    QPointer<httpServiceClient> self(this);
    bool broken = false;
    try {
        zubServiceClient::ReadEvent(sender, socket);
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Reading an HTTP reply from %1:%2 failed: %3")
                      .arg(host)
                      .arg(port)
                      .arg(QString::fromLocal8Bit(e.what())),
                  zubLogError);
        broken = true;
    }
    if (!self)
        return;
    auto* replyReader = dynamic_cast<httpReplyReader*>(m_reader.get());
    if (!broken && !(replyReader && replyReader->error))
        return;
    // The owner hears of it as of any lost connection; the next request opens a new one.
    resetStreams();
    Close();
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

bool httpServiceClient::replyPending() const {
    auto* replyReader = dynamic_cast<httpReplyReader*>(m_reader.get());
    return replyReader && replyReader->chunkPending();
}

void httpServiceClient::doping() {
    if (OnIdle)
        OnIdle();
}
