#include "PriceServerRelay.h"

#include "MdsSimulator.h"
#include "SsmSimulator.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace testpeer {

PriceServerRelay::PriceServerRelay(const QString& host, quint16 port, QObject* parent)
    : QObject(parent), m_host(host), m_port(port) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (m_server.hasPendingConnections())
            carry();
    });
}

bool PriceServerRelay::listen(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

void PriceServerRelay::carry() {
    QTcpSocket* client = m_server.nextPendingConnection();
    if (!client)
        return;
    ++m_clients;
    auto* upstream = new QTcpSocket(client);
    // What the client sends before the first server has taken the connection waits here.
    auto* pending = new QByteArray;
    connect(client, &QObject::destroyed, upstream, [pending] { delete pending; });
    connect(upstream, &QTcpSocket::connected, client, [upstream, pending] {
        upstream->write(*pending);
        pending->clear();
    });
    connect(client, &QTcpSocket::readyRead, upstream, [client, upstream, pending] {
        const QByteArray bytes = client->readAll();
        if (upstream->state() == QAbstractSocket::ConnectedState)
            upstream->write(bytes);
        else
            pending->append(bytes);
    });
    connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
        const QByteArray bytes = upstream->readAll();
        m_toClients += bytes.size();
        client->write(bytes);
    });
    // Either end going ends the other.
    connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
    connect(client, &QTcpSocket::disconnected, this, [this, client, upstream] {
        // The first server's end goes with the client, quietly.
        QObject::disconnect(upstream, nullptr, client, nullptr);
        upstream->abort();
        --m_clients;
        client->deleteLater();
    });
    upstream->connectToHost(m_host, m_port);
}

void offerTwoPriceServers(SsmSimulator& ssm, MdsSimulator& prices, quint16 relayPort) {
    // The echo that measures a server's round trip; the relay carries it to the same server.
    prices.server().expect(LineServer::Match::Prefix, "echo|", {"echo|"});
    ssm.marketDataSources << QStringLiteral(
                                 "market=SEHK,type=stream,dds=127.0.0.1:%1:Main;127.0.0.1:%2:Backup")
                                 .arg(prices.port())
                                 .arg(relayPort);
}

}  // namespace testpeer
