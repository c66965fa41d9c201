#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>
#include <map>
#include <memory>

class QTcpSocket;

namespace testpeer {

class SecureChannel;

// A line-protocol server on 127.0.0.1 for tests. It accepts any number of clients, splits what
// each sends into lines (LF, with an optional CR before it), keeps every line and the raw bytes,
// and answers from a callback and/or a script of expectations. It can drop clients and refuse
// connections on demand, and wait (running the event loop) for clients and lines.
//
// Secure, it is the server end of the secure channel (SecureChannel.h) on every connection,
// as the real servers of the secure client are: a client that asks for a key gets one, its
// enciphered lines reach the script and the callback deciphered, and what is sent to it goes
// enciphered once the key is agreed. A client that never asks stays in clear text.
class LineServer : public QObject {
    Q_OBJECT
public:
    enum class Match { Exact, Prefix, Regex };
    enum class RefuseMode {
        CloseOnAccept,  // the connection is accepted, then closed at once
        NotListening,   // the port is closed, so connecting fails with "refused"
    };

    // On a received line matching the pattern, the replies are sent, each ended by CR LF.
    struct ScriptStep {
        Match match = Match::Exact;
        QByteArray pattern;
        QList<QByteArray> replies;
        bool once = false;  // removed after its first match
    };

    explicit LineServer(QObject* parent = nullptr);
    ~LineServer() override;

    // Listens on 127.0.0.1; port 0 takes a free one (see port()).
    bool listen(quint16 port = 0);
    void close();  // stops listening and drops every client
    quint16 port() const { return m_port; }
    bool isListening() const { return m_server.isListening(); }

    // Script: the first matching step answers; the callback runs as well.
    void addStep(const ScriptStep& step) { m_script.append(step); }
    void expect(Match match, const QByteArray& pattern, const QList<QByteArray>& replies,
                bool once = false);

    // Sending; false when the client is unknown or gone.
    bool send(int clientId, const QByteArray& bytes);
    bool sendLine(int clientId, const QByteArray& line);  // adds CR LF
    void sendAll(const QByteArray& bytes);
    void sendLineAll(const QByteArray& line);

    void dropClient(int clientId);
    void dropAll();
    void setRefuse(bool refuse, RefuseMode mode = RefuseMode::CloseOnAccept);

    // For the connections accepted from now on.
    void setSecure(bool secure) { m_secure = secure; }
    // Secure connections accepted from now on cancel every key offer (frame 112), as a
    // server whose encryption is switched off does.
    bool refuseEncryption = false;
    // The secure channel of a connection; null for one accepted while not secure.
    const SecureChannel* channel(int clientId) const;

    // What was seen. Ids start at 1 and are never reused; data of a gone client is kept.
    QList<int> clientIds() const;  // connected now
    int clientCount() const { return static_cast<int>(clientIds().size()); }
    int acceptedCount() const { return m_nextId - 1; }
    int lastClientId() const { return m_nextId - 1; }
    bool isConnected(int clientId) const;
    QList<QByteArray> lines(int clientId) const;
    QByteArray received(int clientId) const;
    QList<QByteArray> allLines() const;  // every client's, in arrival order

    // Run the event loop until the condition holds or the time is up. Lines that arrived before
    // the call count, so a test never misses one that came early.
    bool waitForClients(int count, int timeoutMs = 5000);
    bool waitForDisconnect(int clientId, int timeoutMs = 5000);
    bool waitForLine(const std::function<bool(int clientId, const QByteArray& line)>& predicate,
                     int timeoutMs = 5000);
    bool waitForLine(const QByteArray& text, int timeoutMs = 5000);
    bool waitForLineCount(int clientId, int count, int timeoutMs = 5000);

    std::function<void(int clientId, const QByteArray& line)> OnLine;
    // Told what every server of the process sends, as it goes: a test that reads the program's
    // windows knows by it which of their texts the servers gave. Null: nobody is told.
    using SentObserver = std::function<void(const QByteArray& bytes)>;
    static void setSentObserver(SentObserver observer);
    std::function<void(int clientId)> OnConnect;
    std::function<void(int clientId)> OnDisconnect;

signals:
    void clientConnected(int clientId);
    void clientDisconnected(int clientId);
    void lineReceived(int clientId, const QByteArray& line);

private:
    struct Client {
        QTcpSocket* socket = nullptr;  // null once gone
        QByteArray pending;            // bytes after the last LF
        QByteArray raw;
        QList<QByteArray> lines;
        // Kept when the client goes: a handler may still be running inside it.
        std::shared_ptr<SecureChannel> channel;
    };

    void onNewConnection();
    void onReadyRead(int clientId);
    void takeText(int clientId, const QByteArray& bytes);
    void takeLine(int clientId, const QByteArray& line);
    void onDisconnected(int clientId);
    void handleLine(int clientId, const QByteArray& line);
    static bool matches(const ScriptStep& step, const QByteArray& line);

    QTcpServer m_server;
    quint16 m_port = 0;
    bool m_refuse = false;
    bool m_secure = false;
    RefuseMode m_refuseMode = RefuseMode::CloseOnAccept;
    int m_nextId = 1;
    std::map<int, Client> m_clients;
    QList<QPair<int, QByteArray>> m_allLines;
    QList<ScriptStep> m_script;
};

}  // namespace testpeer
