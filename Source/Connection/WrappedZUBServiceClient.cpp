#include "WrappedZUBServiceClient.h"

#include "rtCodePage.h"
#include "rtSocket.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubMsgReader.h"

#include <QPointer>

namespace {

const QByteArray SessionPrefix = QByteArrayLiteral("session|0|");
const QByteArray VerifiedPrefix = QByteArrayLiteral("verified");

}  // namespace

TWrappedZUBServiceClient::TWrappedZUBServiceClient(QObject* owner, const QString& section)
    : zubServiceClient(owner, section) {
    InitData();
}

TWrappedZUBServiceClient::TWrappedZUBServiceClient(QObject* owner, const QString& host, int port,
                                                   bool nodelay)
    : zubServiceClient(owner, host, port, nodelay) {
    InitData();
}

TWrappedZUBServiceClient::~TWrappedZUBServiceClient() = default;

void TWrappedZUBServiceClient::InitData() {
    needVerify = false;
    verified = false;
    heldMessages.clear();
}

void TWrappedZUBServiceClient::SendMessage(const QByteArray& line) {
    if (!needVerify || verified || line.startsWith(SessionPrefix)) {
        zubServiceClient::SendMessage(line);
        return;
    }
    QueueUpMsg(line);
}

void TWrappedZUBServiceClient::QueueUpMsg(const QByteArray& line) {
    try {
        heldMessages.push_back(std::make_unique<zubMsgEntry>(line, false));
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error found in QueueUpMsg: ") + QString::fromUtf8(e.what()),
                  zubLogError);
    }
}

void TWrappedZUBServiceClient::ReadEvent(QObject*, rt::TCustomWinSocket* socket) {
    if (!m_reader)
        m_reader = CreateMessageReader(socket);
    lastActivityTick = rt::Clock::tickCount();
    QPointer<TWrappedZUBServiceClient> self(this);
    bool canRead = true;
    for (;;) {
        const QByteArray line = m_reader->nextMessage(canRead);
        if (line.isEmpty())
            break;
        if (line.startsWith(VerifiedPrefix)) {
            Verified(line);
            if (!self)
                return;
        }
        if (!OnMessage)
            continue;
        try {
            OnMessage(clientSocket, line);
        } catch (const std::exception& e) {
            dumpTrace(e, line);
        }
        // The handler may have freed us.
        if (!self)
            return;
    }
}

void TWrappedZUBServiceClient::Verified(const QByteArray& line) {
    verified = true;
    rt::TCustomWinSocket* socket = clientSocket ? clientSocket->Socket() : nullptr;
    zubLogMsg(QStringLiteral(">|(%1)%2")
                  .arg(socket ? socket->LocalPort() : 0)
                  .arg(rt::ansiToString(zubMaskLine(line))),
              zubLogInfo);
    try {
        while (!heldMessages.empty()) {
            std::unique_ptr<zubMsgEntry> entry = std::move(heldMessages.front());
            heldMessages.pop_front();
            SendMessage(entry->msgText);
        }
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error found in Verified: ") + QString::fromUtf8(e.what()),
                  zubLogError);
    }
}

void TWrappedZUBServiceClient::ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    verified = false;
    zubServiceClient::ConnectEvent(sender, socket);
}

void TWrappedZUBServiceClient::DisconnectEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    verified = false;
    zubServiceClient::DisconnectEvent(sender, socket);
}
