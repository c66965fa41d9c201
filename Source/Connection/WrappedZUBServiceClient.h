#pragma once

#include "zubMsgWriter.h"
#include "zubServiceClient.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>

// The line client with a verified gate. A server may insist that a connection proves it
// belongs to a logged-in session before it takes requests on it: the client sends a line
// starting "session|0|" and the server answers with a line starting "verified". While the
// gate is on and that answer has not come, every other line is held and goes out, in
// order, once it does. Each connect and each disconnect makes the link unverified again;
// held lines survive a disconnect and wait for the next "verified".
class TWrappedZUBServiceClient : public zubServiceClient {
    Q_OBJECT
public:
    TWrappedZUBServiceClient(QObject* owner, const QString& section);
    TWrappedZUBServiceClient(QObject* owner, const QString& host, int port, bool nodelay);
    ~TWrappedZUBServiceClient() override;

    // Switches the gate; its owner (the socket record or the application context) decides.
    void SetNeedVerify(bool on) { needVerify = on; }
    bool GetNeedVerify() const { return needVerify; }
    bool IsVerified() const { return verified; }
    // Lines held until the server verifies the session.
    int HeldCount() const { return int(heldMessages.size()); }

    void SendMessage(const QByteArray& line) override;
    void ReadEvent(QObject* sender, rt::TCustomWinSocket* socket) override;
    void ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) override;

protected:
    void DisconnectEvent(QObject* sender, rt::TCustomWinSocket* socket) override;

    void InitData();
    void QueueUpMsg(const QByteArray& line);
    // The server's "verified" line: opens the gate and sends what was held.
    void Verified(const QByteArray& line);

    bool needVerify = false;
    bool verified = false;
    std::deque<std::unique_ptr<zubMsgEntry>> heldMessages;
};

// The direct client that the connection manager hands out.
class TKx2ZubServiceClient : public TWrappedZUBServiceClient {
    Q_OBJECT
public:
    using TWrappedZUBServiceClient::TWrappedZUBServiceClient;
};

// The direct client of a session socket.
class TKx2zubServiceSession : public TKx2ZubServiceClient {
    Q_OBJECT
public:
    using TKx2ZubServiceClient::TKx2ZubServiceClient;
};
