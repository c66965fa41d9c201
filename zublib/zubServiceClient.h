#pragma once

#include "rtClock.h"
#include "zubMsgReader.h"
#include "zubService.h"

#include <QDateTime>

namespace rt {
class TClientSocket;
class TCustomWinSocket;
}  // namespace rt

// The TCP client of one configured service of the line protocol. It sends lines through a
// queued writer that outlives reconnections, hands received lines to OnMessage, keeps an
// idle link alive with "PING|" and reconnects by itself after a loss.
class zubServiceClient : public zubService {
    Q_OBJECT
public:
    // Endpoint and options from the section of the configuration file; does not connect.
    zubServiceClient(QObject* owner, const QString& section);
    // Endpoint given; the service is named after the port and reports no delays.
    zubServiceClient(QObject* owner, const QString& host, int port, bool nodelay);
    ~zubServiceClient() override;

    virtual void Connect();
    // Queues the line (CR LF is added); a closed client starts connecting.
    virtual void SendMessage(const QByteArray& line);
    virtual void ReadEvent(QObject* sender, rt::TCustomWinSocket* socket);
    virtual void ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket);
    virtual QByteArray GetRemoteAddress();
    virtual rt::TClientSocket* GetClientSocket();
    virtual bool GetIsConnected();
    virtual bool GetActive();
    void SetOnMessageDelay(const TMessageDelayEvent& handler) override;

    bool InitialSocket();
    // Closes the connection, or gives up the attempt under way; reconnection follows unless
    // autoReconnect is cleared.
    virtual void Close();
    // A new endpoint for the next connection; the link in use is left as it is.
    virtual void ChangeHost(const QString& newHost, int newPort);
    void ChangeHost(const QString& section);
    void SetKeepAlive(bool on);
    void clearbuffer();

    zubMsgReader* reader() const { return m_reader.get(); }
    zubMsgWriter* writer() const { return m_writer.get(); }

    bool autoReconnect = true;
    bool connecting = false;
    int retryCount = 0;
    int fastRetryLimit = 0;
    int fastRetryInterval = 5000;
    int reconnectInterval = 60000;
    bool keepAlive = true;
    bool disconnectLogged = false;
    // When the connection last read or sent, on the monotonic tick (-1: never). Read on
    // every arrival of data, so it takes no wall time, whose local reading asks the C library
    // for the time zone each call.
    qint64 lastActivityTick = -1;
    rt::ClockTimer reconnectTimer;
    rt::ClockTimer keepAliveTimer;

protected:
    // The loss of the connection: the disconnect event, or an error of kind Disconnect.
    virtual void DisconnectEvent(QObject* sender, rt::TCustomWinSocket* socket);
    virtual void ErrorEvent(QObject* sender, rt::TCustomWinSocket* socket, int errorEvent,
                            int& errorCode);
    void Reconnect();
    void Doping();

    rt::TClientSocket* clientSocket = nullptr;  // child, created on first need
    // Freed through zubMsgReader::Release: a handler may free us while it reads a line the
    // reader lent it.
    zubMsgReader::Owned m_reader;
    std::unique_ptr<zubMsgWriter> m_writer;

private:
    void initTimers();
    void dropVanishedAttempt();
    void startReconnectTimer();
    void logRetry(const QString& text);
    QString endpoints() const;
};

// A client whose writer may be fed from more than one thread.
class zubThreadSafeServiceClient : public zubServiceClient {
    Q_OBJECT
public:
    using zubServiceClient::zubServiceClient;

    std::unique_ptr<zubMsgWriter> CreateMessageWriter(rt::TCustomWinSocket* socket) override;
    std::unique_ptr<zubMsgReader> CreateMessageReader(rt::TCustomWinSocket* socket) override;
};
