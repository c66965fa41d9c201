#pragma once

#include "rtClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <set>

class ThtcService;
class ThttpConnect;
class httpReply;
class httpServiceClient;

// Data received on a tunnel connection, for its owning service.
using TTunnelDataEvent = std::function<void(ThtcService* service, const QByteArray& data)>;
// A request the tunnel connection wants sent to the tunnel server.
using TTunnelRequestEvent =
    std::function<void(ThttpConnect* connection, const QByteArray& request)>;

// One server connection carried through the HTTP tunnel server. It never opens a socket of
// its own: connecting, sending and disconnecting become HTTP requests that the tunnel
// driver sends on the one shared HTTP connection, and data comes back only in the answers,
// so an idle connection polls, slower and slower while nothing arrives.
class ThttpConnect {
public:
    // Target host and port from the section of the configuration file.
    explicit ThttpConnect(const QString& section);
    ThttpConnect(const QString& host, int port);
    virtual ~ThttpConnect();
    ThttpConnect(const ThttpConnect&) = delete;
    ThttpConnect& operator=(const ThttpConnect&) = delete;

    // The tunnel server has answered the connect request; the plain tunnel notes it.
    virtual void setConnected(bool success);
    virtual void connect();
    // Builds the disconnect request from the send buffer, leaving the buffer as it is.
    virtual void disconnect();
    // Sends the send buffer with the data appended in one send request (a poll when both
    // are empty).
    virtual void sendMessage(const QByteArray& data);
    // Data from the tunnel server, handed to the owning service.
    virtual void processMessage(const QByteArray& data);
    // Adds data to the send buffer; it leaves with the next send request.
    virtual void AppendOutput(const QByteArray& data);

    void setInterval(int seconds);
    int interval() const { return pollInterval; }
    // The poll timer's tick: a poll once the interval has passed since the last send.
    void poll();

    QString sectionName;
    int pollInterval = 2;
    QString tunnelHost;
    int tunnelPort = 0;
    rt::ClockTimer pollTimer;
    QDateTime lastSendTime;
    QByteArray sendBuffer;
    TTunnelDataEvent OnData;
    TTunnelRequestEvent OnRequest;
    QString targetHost;
    int targetPort = 0;
    ThtcService* owningService = nullptr;
    QByteArray tunnelId;
    // The tunnel server's last answer to the connect request; only a connected tunnel polls.
    bool tunnelUp = false;

protected:
    // Reads the tunnel server (and, from a section, the target) from the configuration.
    void initConfig();
    // Passes a request built from the line and the fields to the request callback.
    void sendRequest(const QByteArray& page, const QList<QPair<QByteArray, QByteArray>>& fields,
                     bool pragma);

private:
    void start();
};

// The one tunnel driver of the process. It sends the requests of every tunnel connection,
// one at a time, over one HTTP connection to the HTTP endpoint (a proxy or the tunnel
// server itself), and hands each answer to the connection it names.
class ThtcDriver : public QObject {
    Q_OBJECT
public:
    // How long a request may go unanswered before it fails as a lost one does. The tunnel
    // server may hold a poll a while for data; this is well past that.
    static constexpr int RequestTimeoutMs = 30000;

    // The driver of the process, made on first use with the settings of the configuration
    // file (section HTTPTUNNEL) and the workstation's proxy setting.
    static ThtcDriver& GetInstance();
    // Drops the driver; the next GetInstance reads the settings afresh (tests).
    static void ResetInstance();

    ThtcDriver();
    ~ThtcDriver() override;

    void initConfig();
    void GetProxyAddress();

    bool GetisProxyMode() const { return isProxyMode; }
    QByteArray GetProxyHost() const { return proxyHost; }
    void SetProxyHost(const QByteArray& host) { proxyHost = host; }
    int GetProxyPort() const { return proxyPort; }
    void SetProxyPort(int port) { proxyPort = port; }
    bool GetBusy() const { return busy; }

    // Sends one request, or queues it while another is in flight.
    void SendProxyMessage(ThttpConnect* connection, const QByteArray& request);
    // One answer of the tunnel server (the HTTP client's line callback).
    void processProxyMessage(QObject* sender, const QByteArray& message);

    // The connection waits for the answer to its connect request.
    void addPending(ThttpConnect* connection);
    // A tunnel connection that goes away is forgotten everywhere.
    void forget(ThttpConnect* connection);
    bool isPending(ThttpConnect* connection) const;
    // A request of the connection is in flight or waits in the queue.
    bool hasRequestOf(ThttpConnect* connection) const;
    ThttpConnect* findById(const QByteArray& id) const;
    int pendingCount() const { return int(pendingList.size()); }
    int queuedCount() const { return int(requestQueue.size()); }
    httpServiceClient* GetHttpClient() const { return httpClient.get(); }

    // On rt::Clock, from the sending of a request to its answer.
    int requestTimeout = RequestTimeoutMs;

private:
    struct QueuedRequest {
        ThttpConnect* connection;  // null once that connection is gone
        QByteArray request;
    };

    void onHttpConnect(bool up);
    // The request in flight gets no answer: it fails, its connection is told as of a failed
    // connect when it waited for one, and the driver goes on with the next request.
    void failInFlight(const QString& why);
    void onRequestTimeout();
    // Drops the HTTP connection after a failure, so a late answer cannot be taken for the
    // answer to the next request.
    void dropHttpConnection();
    void handleAnswer(const QByteArray& body);
    // Step after every answer: close when asked to, then the next queued request.
    void answered(bool closeRequested);
    void sendNext();
    bool isLive(ThttpConnect* connection) const { return live.count(connection) > 0; }

    std::unique_ptr<httpServiceClient> httpClient;
    bool busy = false;
    bool isProxyMode = false;
    QByteArray proxyHost;
    int proxyPort = 0;
    std::deque<QueuedRequest> requestQueue;
    bool closeAfterReply = false;
    QHash<QByteArray, ThttpConnect*> idTable;  // keys in lower case
    QList<ThttpConnect*> pendingList;
    // The connection whose request is in flight, null for none or when it is gone.
    ThttpConnect* inFlight = nullptr;
    // The request in flight is the connect request of a connection waiting for its answer.
    bool connectInFlight = false;
    rt::ClockTimer requestTimer;
    // The body of a chunked answer so far; the answer is taken once its body is complete.
    QByteArray partialBody;
    std::set<ThttpConnect*> live;

    friend class ThttpConnect;
};
