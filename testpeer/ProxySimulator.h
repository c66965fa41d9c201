#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <deque>
#include <functional>
#include <map>

class QTcpSocket;

namespace testpeer {

// An HTTP CONNECT proxy on 127.0.0.1 for tests. Each accepted connection sends one request
// head; the proxy records it and answers with the next scripted reply (or the default one):
// a reply that establishes the tunnel relays bytes both ways between the client and the
// target, any other reply is written as it stands and the connection is kept or closed as
// scripted. Targets other than the loopback address are refused with 403, so a test never
// reaches another host through it.
class ProxySimulator : public QObject {
    Q_OBJECT
public:
    struct Reply {
        QByteArray text;     // written as it stands after the request head
        bool relay = false;  // then relay to the requested target
        bool close = false;  // then close the connection (ignored when relaying)

        // "HTTP/1.1 200 Connection established" and relaying.
        static Reply established(
            const QByteArray& statusLine = "HTTP/1.1 200 Connection established");
        // A status line with an empty header block; the connection stays open unless close.
        static Reply status(const QByteArray& statusLine, bool close = false,
                            const QByteArray& headers = QByteArray());
    };

    explicit ProxySimulator(QObject* parent = nullptr);
    ~ProxySimulator() override;

    bool listen(quint16 port = 0);
    void close();  // stops listening and drops every connection
    quint16 port() const { return m_port; }

    // Replies for the next connections, one each, in order; after them the default reply.
    void queueReply(const Reply& reply) { m_replies.push_back(reply); }
    void setDefaultReply(const Reply& reply) { m_default = reply; }

    // Writes bytes to a client connection as they stand; false when it is gone.
    bool send(int connectionId, const QByteArray& bytes);
    // Starts relaying a connection to the target it asked for (after a reply that did not).
    void startRelay(int connectionId);
    void drop(int connectionId);

    // What was seen. Ids start at 1 and are never reused.
    int acceptedCount() const { return m_nextId - 1; }
    int requestCount() const { return int(m_requests.size()); }
    // The request head of a connection (up to and including the empty line), empty before it
    // came; the bytes the client sent after it and before relaying began.
    QByteArray requestHead(int connectionId) const;
    QByteArray earlyBytes(int connectionId) const;
    QList<QByteArray> requestHeads() const { return m_requests; }
    bool isConnected(int connectionId) const;

    bool waitForRequests(int count, int timeoutMs = 5000);
    bool waitForDisconnect(int connectionId, int timeoutMs = 5000);

private:
    struct Connection {
        QTcpSocket* client = nullptr;  // null once gone
        QTcpSocket* target = nullptr;
        QByteArray head;
        QByteArray early;       // client bytes after the head, not yet relayed
        QByteArray targetHost;  // from the request line
        quint16 targetPort = 0;
        bool relaying = false;
    };

    void onNewConnection();
    void onClientData(int id);
    void onClientGone(int id);
    void answer(int id);
    void dropConnection(int id);
    Connection* find(int id);
    const Connection* find(int id) const;

    QTcpServer m_server;
    quint16 m_port = 0;
    int m_nextId = 1;
    std::map<int, Connection> m_connections;
    std::deque<Reply> m_replies;
    Reply m_default = Reply::established();
    QList<QByteArray> m_requests;
};

}  // namespace testpeer
