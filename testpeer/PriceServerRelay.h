#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace testpeer {

// A second price server of the same feed on a port of its own: every client's connection is
// carried to the first server and its answers back, so a client that moves between the two
// keeps the same prices, as with two vendor servers of one exchange feed.
class PriceServerRelay : public QObject {
    Q_OBJECT
public:
    PriceServerRelay(const QString& host, quint16 port, QObject* parent = nullptr);

    // Listens on 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }

    // Clients connected now; bytes carried from the first server to them so far.
    int clientCount() const { return m_clients; }
    qint64 bytesToClients() const { return m_toClients; }

private:
    void carry();

    QTcpServer m_server;
    QString m_host;
    quint16 m_port;
    int m_clients = 0;
    qint64 m_toClients = 0;
};

class MdsSimulator;
class SsmSimulator;

// The session manager offers the price server and the relay as the two SEHK price-feed
// servers of every user ("Main" and "Backup"), and both answer the clients' echoes.
void offerTwoPriceServers(SsmSimulator& ssm, MdsSimulator& prices, quint16 relayPort);

}  // namespace testpeer
