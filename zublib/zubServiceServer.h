#pragma once

#include "zubService.h"

namespace rt {
class TServerSocket;
class TCustomWinSocket;
}  // namespace rt

// What the server keeps per connection, in the socket's user-data slot.
struct zubClientData {
    // Servers keep records of their own kind, deleted through this base.
    virtual ~zubClientData() = default;
    std::unique_ptr<zubMsgReader> reader;
    std::unique_ptr<zubMsgWriter> writer;
    bool closed = false;
};

// The listening side of the line protocol: every connection gets its own reader and writer,
// received lines go to OnMessage with their connection as sender, the clients' "PING|" lines
// are dropped, and lines are sent to one connection at a time.
class zubServiceServer : public zubService {
    Q_OBJECT
public:
    // Endpoint, options and the log files from the section; listens at once.
    zubServiceServer(QObject* owner, const QString& section);
    // The same, listening on one address only ("127.0.0.1" keeps it to this machine).
    zubServiceServer(QObject* owner, const QString& section, const QString& listenAddress);
    // Listens on the port of this machine's loopback interface ("localhost"); port 0
    // takes a free one (see listenPort()).
    zubServiceServer(QObject* owner, int port, bool nodelay);
    ~zubServiceServer() override;

    // Queues line + CR LF for that connection; nothing happens for a connection that is
    // not one of ours, has gone, or is being closed.
    virtual void sendMessage(const QByteArray& line, QObject* client);
    virtual void clientReadEvent(QObject* sender, rt::TCustomWinSocket* socket);
    virtual void clientConnectEvent(QObject* sender, rt::TCustomWinSocket* socket);
    void SetOnMessageDelay(const TMessageDelayEvent& handler) override;

    // Stops every further line to the connection.
    void clientClose(QObject* client);

    rt::TServerSocket* serverSocket() const { return m_serverSocket; }
    int listenPort() const;

protected:
    // The per-connection record made when a client connects; servers that keep more per
    // connection return their own descendant.
    virtual zubClientData* CreateClientData();
    virtual void clientDisconnectEvent(QObject* sender, rt::TCustomWinSocket* socket);
    virtual void clientErrorEvent(QObject* sender, rt::TCustomWinSocket* socket, int errorEvent,
                                  int& errorCode);
    zubClientData* clientData(QObject* client) const;

private:
    void listen(const QString& address);

    rt::TServerSocket* m_serverSocket = nullptr;  // child
};
