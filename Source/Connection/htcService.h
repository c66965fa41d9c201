#pragma once

#include "WrappedZUBServiceClient.h"
#include "rtClock.h"
#include "zubMsgWriter.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>

class ThttpConnect;

// A server connection used like any line client, whose lines travel by one of three roads
// chosen by its mode: 0 a direct socket client, 1 an HTTP CONNECT proxy, 2 the HTTP tunnel
// (encrypted when secure is set). Its own socket is never opened; the inner client or the
// tunnel connection carries the lines, and lines sent before the road is open wait in a
// queue and go out first once it is.
class ThtcService : public TWrappedZUBServiceClient {
    Q_OBJECT
public:
    enum Mode { Direct = 0, Proxy = 1, Tunnel = 2 };

    // Named after the port.
    ThtcService(const QString& host, bool nodelay, int port, QObject* owner = nullptr);
    // Host, port and options from the section of the configuration file (raises when it is
    // missing or has no host); named after the section.
    explicit ThtcService(const QString& section, QObject* owner = nullptr);
    ~ThtcService() override;

    void SetMode(int newMode) { mode = newMode; }
    int GetMode() const { return mode; }

    // In tunnel mode a tunnel that is up, or being opened, to the current target is kept; one
    // to an earlier target is closed on the tunnel server first.
    void Connect() override;
    // Closes the road of the mode. In tunnel mode the tunnel is closed on the tunnel server
    // too and the service is disconnected; it reconnects unless autoReconnect is cleared.
    void Close() override;
    // The next Connect goes to the new endpoint, whatever the mode.
    void ChangeHost(const QString& newHost, int newPort) override;
    using zubServiceClient::ChangeHost;
    // Queued while not connected; otherwise straight down the road of the mode.
    void SendMessage(const QByteArray& line) override;
    QByteArray GetRemoteAddress() override;
    bool GetIsConnected() override;
    bool GetActive() override;

    // From the tunnel driver or an inner client: the road is open; queued lines go first.
    void connected();
    // From the tunnel driver: the tunnel server could not connect; retried by the timer.
    void disconnected();
    // From the tunnel driver: the tunnel server has closed the tunnel. The connection is
    // freed here, where it is referred to, and the service retries as after a failure.
    void tunnelReleased(ThttpConnect* connection);
    // Tunnel data: cut into lines at CR LF.
    void processProxyMessage(const QByteArray& data);

    bool IsConnecting() const { return connecting; }
    ThttpConnect* tunnelConnection() const { return tunnel.get(); }
    int QueuedCount() const { return int(queue.size()); }

    bool secure = false;

protected:
    // The tunnel server refused encryption on a secure tunnel: the link is closed for good,
    // the user told once; an explicit Connect tries again.
    void encryptionRefused();
    void initConfig();
    void initConnect();
    void proxyConnect();
    void reconnect();
    void ReleaseQueue();
    void passMessage(const QByteArray& line);
    void passConnect(bool state);
    // Closes the tunnel on the tunnel server and forgets it; lines it still held for a key
    // exchange go back to the front of the queue.
    void releaseTunnel();

    int mode = Direct;
    bool linkConnected = false;
    std::unique_ptr<rt::ClockTimer> reconnectTimerTunnel;
    zubServiceClient* directClient = nullptr;  // child
    zubServiceClient* proxyClient = nullptr;   // child
    std::unique_ptr<ThttpConnect> tunnel;
    QByteArray receivedText;
    std::deque<std::unique_ptr<zubMsgEntry>> queue;
    bool refused = false;
    bool userToldOfRefusal = false;

private:
    void setUp();
    void wireInner(zubServiceClient* client);
};

// The connection service of a session socket: on a connect of its own socket it sends the
// session line first.
class ThtcServiceSession : public ThtcService {
    Q_OBJECT
public:
    using ThtcService::ThtcService;

    void ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) override;

    QString sessionId;
    QString userId;
};
