#pragma once

#include "zubServiceClient.h"

#include <functional>

class httpReply;

// The HTTP client connection of the tunnel driver: sends request texts as they stand and
// hands every reply (or reply piece of a chunked body) to OnMessage as its raw text; the
// parsed form is getReply(). It carries no keep-alive traffic of its own.
class httpServiceClient : public zubServiceClient {
    Q_OBJECT
public:
    httpServiceClient(QObject* owner, const QString& host, int port, bool nodelay);
    ~httpServiceClient() override;

    std::unique_ptr<zubMsgReader> CreateMessageReader(rt::TCustomWinSocket* socket) override;
    // Queues the request text without a line end or a queue limit; opens a closed socket.
    void SendMessage(const QByteArray& request) override;
    // What is left of a reply from an earlier connection is dropped.
    void ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) override;
    // A broken reply, or any error while reading one, drops the connection: the stream can
    // no longer be cut into replies, and no reply may end the program.
    void ReadEvent(QObject* sender, rt::TCustomWinSocket* socket) override;
    // Drops unsent requests and any partial reply: the request in flight was lost.
    void resetStreams();
    // The reply last cut from the stream; null before the first one.
    httpReply* getReply() const;
    // The reply last handed out is a piece of a chunked body that goes on.
    bool replyPending() const;

    // Called on each keep-alive tick instead of sending "PING|".
    std::function<void()> OnIdle;

private:
    void doping();
};
