#pragma once

#include "HttpServer.h"
#include "zubSecureServ.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <map>
#include <memory>

class QTcpSocket;

namespace testpeer {

using FieldList = QList<QPair<QByteArray, QByteArray>>;

// The HTTP tunnel server on 127.0.0.1. A tunnel client reaches a line server through it with
// three requests, each a GET with a form-style body ("name=value&..."):
//
//   /default.htm    req=connect&host=<h>&port=<p>  -> the simulator opens a socket to the
//                   target and answers once it is up or has failed:
//                   id=<id>&host=<h>&port=<p>&status=connected   (or status=failed)
//   /send.htm       req=send&id=<id>[&data=<encoded bytes>]  -> the data is written to the
//                   target; the answer carries what the target sent since the last answer:
//                   id=<id>&status=connected[&pending=<encoded bytes>]
//                   When the target has closed, the answer brings the last data and
//                   status=disconnected, and the tunnel is forgotten.
//   /disconnect.htm req=disconnect&id=<id>[&data=...]  -> data written, target closed,
//                   id=<id>&status=disconnected
//
// Request fields are read with the form decoding ("+" is a blank, "%XX" a byte); "pending"
// is written with every byte other than a letter or digit as "%XX". An id that is not known
// is answered with status=disconnected. Other paths get 404. Answers are plain
// (Content-Length) unless chunked is asked for; HTTP connections are kept alive.
//
// The target is 127.0.0.1 at the port asked for in the connect request, or at the port set
// with setTargetPort(); a host other than 127.0.0.1 or localhost without a target port is
// answered with status=failed, so nothing ever leaves the machine.
//
// Secure mode speaks the secure channel (SecureChannel.h) inside the tunnel data: the
// handshake frames are answered there, lines under the key go to the target with CR LF, and
// while a tunnel is secured each line of the target goes to the client as a 120 frame; the
// target's lines wait while a key is being agreed. Otherwise the target's bytes go as they
// are, and plain text from the client goes to the target.
class TunnelSimulator : public QObject {
    Q_OBJECT
public:
    struct TunnelRequest {
        QByteArray requestLine;
        QByteArray path;  // "/send.htm" whether the target was sent absolute or not
        HttpHeaders headers;
        QByteArray body;
        FieldList fields;      // decoded, in order
        int connection = 0;    // number of the HTTP connection it came on, from 1
        bool dropped = false;  // taken by dropRequests(): not answered, not acted on

        QByteArray header(const QByteArray& name) const;  // ignores case; empty when absent
        QByteArray field(const QByteArray& name) const;   // the first with the name
        bool hasField(const QByteArray& name) const;
    };

    // One answer before it is written; OnAnswer may change it (statuses, id letter case,
    // "fromsock" in place of "id", ...). Field values are written as they stand.
    struct Answer {
        int status = 200;
        QByteArray reason;  // empty: the usual phrase
        FieldList fields;
        HttpHeaders headers;  // extra headers after the usual ones

        QByteArray field(const QByteArray& name) const;
        void set(const QByteArray& name, const QByteArray& value);  // replaces or appends
        void remove(const QByteArray& name);
        QByteArray body() const;  // name=value joined by "&"
    };

    explicit TunnelSimulator(QObject* parent = nullptr);
    ~TunnelSimulator() override;

    bool listen(quint16 port = 0);
    void close();  // stops listening, drops every HTTP connection and every tunnel
    quint16 port() const { return m_port; }

    // ---- How answers go out
    // Chunked answers; chunkSize > 0 cuts the body into chunks of that size, each written in
    // its own turn of the event loop so that the client sees them in separate reads.
    void setChunked(bool chunked, int chunkSize = 0);
    // Every answer goes out in pieces of this many bytes, each in its own turn of the event
    // loop, so the client reads it a few bytes at a time. 0 (the default): in one write.
    void setWriteSize(int bytes) { m_writeSize = bytes; }
    // "Proxy-Connection: close" on every answer, and the HTTP connection closed after it.
    void setCloseAfterReply(bool close) { m_closeAfterReply = close; }
    // The next count requests close their HTTP connection without an answer and are not
    // acted on (they are still recorded, with dropped set).
    void dropRequests(int count) { m_dropCount = count; }
    // The next count requests are answered with this status and an empty body and are not
    // acted on.
    void failRequests(int count, int status, const QByteArray& reason = QByteArray());
    // Connect requests are answered status=failed without trying the target.
    void setFailConnects(bool fail) { m_failConnects = fail; }
    // A send answer that would carry no data waits up to this many milliseconds (real time)
    // for data of the target, so that tests need not wait for the client's polls. 0: none.
    void setHoldMs(int ms) { m_holdMs = ms; }
    // Closes every HTTP connection now, a held answer included.
    void dropHttpConnections();

    std::function<void(const TunnelRequest& request, Answer& answer)> OnAnswer;

    // ---- Tunnels
    QList<QByteArray> tunnelIds() const;  // open now, in the order they were made
    int tunnelCount() const { return static_cast<int>(tunnelIds().size()); }
    bool isOpen(const QByteArray& id) const;
    // Everything the client sent on the tunnel, as decoded from its data fields.
    QByteArray received(const QByteArray& id) const;
    // Bytes to go out as they are in the tunnel's next answer (ahead of later target data).
    void pushToClient(const QByteArray& id, const QByteArray& bytes);

    // ---- Secure mode
    void setSecure(bool secure) { m_secure = secure; }
    // A key proposal is answered 112 in place of 111.
    void setRefuseSecurity(bool refuse) { m_refuseSecurity = refuse; }
    // When off, key proposals wait for acceptKey() or refuseKey().
    void setAutoAccept(bool accept) { m_autoAccept = accept; }
    bool acceptKey(const QByteArray& id);  // false when no proposal waits
    bool hasProposal(const QByteArray& id) const;
    bool isSecured(const QByteArray& id) const;
    QByteArray sessionKey(const QByteArray& id) const;
    int keysAccepted(const QByteArray& id) const;  // 111 answers sent on the tunnel
    // Opcodes of the frames the client sent on the tunnel, in order.
    QList<int> opcodes(const QByteArray& id) const;
    // Lines that reached the simulator under the tunnel's key, deciphered, without CR LF.
    QList<QByteArray> securedLines(const QByteArray& id) const;
    const TRSAPublicKey& publicKey() const;

    // ---- What was seen
    QList<TunnelRequest> requests() const { return m_requests; }
    int requestCount() const { return static_cast<int>(m_requests.size()); }
    TunnelRequest lastRequest() const {
        return m_requests.isEmpty() ? TunnelRequest() : m_requests.last();
    }
    int connectionCount() const { return m_connectionCount; }  // HTTP connections accepted
    bool waitForRequests(int count, int timeoutMs = 5000);
    bool waitForTunnels(int count, int timeoutMs = 5000);

signals:
    void requestReceived(const testpeer::TunnelSimulator::TunnelRequest& request);

private:
    struct Connection;
    struct Tunnel;

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void onConnectionGone(QTcpSocket* socket);
    void processBuffer(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const TunnelRequest& request);
    void handleConnect(QTcpSocket* socket, const TunnelRequest& request);
    void handleSend(QTcpSocket* socket, const TunnelRequest& request, bool disconnect);
    void answerTunnel(QTcpSocket* socket, const TunnelRequest& request, Tunnel* tunnel);
    void finishHeld(Tunnel* tunnel);
    void writeAnswer(QTcpSocket* socket, const TunnelRequest& request, Answer answer);
    void writeChunks(QPointer<QTcpSocket> socket, QList<QByteArray> chunks, bool closeAfter);
    void answered(QTcpSocket* socket, bool closeAfter);

    Tunnel* findTunnel(const QByteArray& id) const;
    void removeTunnel(const QByteArray& id);
    // A tunnel of any state, gone ones included.
    const Tunnel* anyTunnel(const QByteArray& id) const;
    void bindChannel(Tunnel* tunnel);
    void onTargetData(Tunnel* tunnel);
    void fromClient(Tunnel* tunnel, const QByteArray& data);

    QTcpServer m_server;
    quint16 m_port = 0;
    quint16 m_targetPort = 0;
    bool m_chunked = false;
    int m_chunkSize = 0;
    int m_writeSize = 0;
    bool m_closeAfterReply = false;
    int m_dropCount = 0;
    int m_failCount = 0;
    int m_failStatus = 0;
    QByteArray m_failReason;
    bool m_failConnects = false;
    int m_holdMs = 0;
    bool m_secure = false;
    bool m_refuseSecurity = false;
    bool m_autoAccept = true;

    std::map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
    QList<std::shared_ptr<Tunnel>> m_tunnels;
    int m_nextTunnel = 1;
    int m_connectionCount = 0;
    int m_connectsAnswered = 0;
    QList<TunnelRequest> m_requests;
};

}  // namespace testpeer
