#pragma once

#include "zubServiceClient.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reaches a server through an HTTP proxy with the CONNECT method: the socket goes to the
// proxy, which is asked for a tunnel to the target; once the proxy confirms it, the line
// protocol runs through the tunnel as over a direct connection. No proxy credentials are
// ever sent. The owner hears of the connection only once the tunnel is established.
class proxyServiceClient : public zubServiceClient {
    Q_OBJECT
public:
    // The proxy is the HTTPTUNNEL section's proxyHost/proxyPort unless a proxy host is given.
    proxyServiceClient(QObject* owner, int proxyPort, const QString& proxyHost, int targetPort,
                       const QString& targetHost);

    void SendMessage(const QByteArray& line) override;
    void ReadEvent(QObject* sender, rt::TCustomWinSocket* socket) override;
    void ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) override;

    QString targetHost;
    int targetPort = 0;
    QString proxyHost;
    int proxyPort = 0;
    bool established = false;

protected:
    void DisconnectEvent(QObject* sender, rt::TCustomWinSocket* socket) override;

private:
    struct Endpoint {
        QString host;
        int port = 0;
    };
    static Endpoint proxyEndpoint(int port, const QString& host);
    proxyServiceClient(QObject* owner, const Endpoint& proxy, int targetPort,
                       const QString& targetHost);
    void readProxy(QObject* sender, rt::TCustomWinSocket* socket);
    // The tunnel is up: lines from here on, and what came with the confirmation.
    void establish(rt::TCustomWinSocket* socket);

    // Lines the owner sent before the tunnel was up; they follow the CONNECT exchange.
    QList<QByteArray> m_held;
};
