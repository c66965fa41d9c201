#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <map>

class QTcpSocket;

namespace testpeer {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QByteArray method;
    QString path;   // the target before '?', as sent
    QString query;  // after '?', without it
    QByteArray version;
    HttpHeaders headers;
    QByteArray body;  // de-chunked when sent chunked

    // Header lookup ignores case, as HTTP does; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

struct Response {
    enum Mode {
        ContentLength,   // Content-Length header, body as is
        Chunked,         // Transfer-Encoding: chunked, cut as chunkSizes says
        CloseDelimited,  // no length; the connection is closed after the body
    };

    int status = 200;
    QByteArray reason;  // empty: the usual phrase of the status
    HttpHeaders headers;
    QByteArray body;
    Mode mode = ContentLength;
    QList<int> chunkSizes;  // chunk lengths in order; what is left goes in one last chunk
    int delayMs = 0;        // time before the reply is written
    int chunkDelayMs = 0;   // Chunked: time between one chunk and the next, as a slow line

    static Response text(const QByteArray& body, int status = 200,
                         const QByteArray& contentType = "text/plain");
};

// A small HTTP/1.1 server on 127.0.0.1 for tests: routes by exact path or by prefix to a
// handler, answers 404 otherwise, keeps connections alive unless asked to close, and records
// every request it was sent.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<Response(const Request&)>;

    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(quint16 port = 0);
    void close();
    quint16 port() const { return m_port; }
    // http://127.0.0.1:port followed by the path (and query) given.
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

    void setRoute(const QString& path, Handler handler);
    void setRoutePrefix(const QString& prefix, Handler handler);  // longest prefix wins
    // Serves the file's current content (read on each request); 404 when it is missing.
    void setRouteFile(const QString& path, const QString& filePath,
                      const QByteArray& contentType = QByteArray());
    void removeRoute(const QString& path);

    QList<Request> requests() const { return m_requests; }
    int requestCount() const { return static_cast<int>(m_requests.size()); }
    Request lastRequest() const { return m_requests.isEmpty() ? Request() : m_requests.last(); }
    void clearRequests() { m_requests.clear(); }
    int connectionCount() const { return m_connectionCount; }  // accepted so far

    bool waitForRequests(int count, int timeoutMs = 5000);

signals:
    void requestReceived(const Request& request);

private:
    struct Connection;

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void processBuffer(QTcpSocket* socket);
    Response dispatch(const Request& request) const;
    void writeResponse(QTcpSocket* socket, const Request& request, const Response& response);
    void closeAfterWrite(QTcpSocket* socket);
    void writePaced(QTcpSocket* socket, QList<QByteArray> pieces, int delayMs, bool keepAlive);

    QTcpServer m_server;
    quint16 m_port = 0;
    std::map<QString, Handler> m_exact;
    std::map<QString, Handler> m_prefix;
    QList<Request> m_requests;
    std::map<QTcpSocket*, Connection*> m_connections;
    int m_connectionCount = 0;
};

}  // namespace testpeer
