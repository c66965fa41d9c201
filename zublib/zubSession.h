#pragma once

#include "zubServiceClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

class TAttrObject;
class zubSessionInfo;

// User sessions with the session manager for server-like programs built on this library:
// each zubSessionInfo logs a user in (or takes over a session obtained elsewhere), is
// verified again on a timer and reports every verdict through OnSessionUpdate. Sessions
// share one client on the section "ZUB_SSM" unless given a connection of their own.

using TSessionUpdateEvent = std::function<void(zubSessionInfo* session)>;

// The verify interval of the timer created next (the first session creates it); 0, the
// default, makes a timer that never fires.
void setZubSessionTimer(int minutes);

// Frees the shared client, the default instance and the timer and forgets every listed
// session (sessions stay alive; their owners free them). The program calls it at exit.
void zubSessionShutdown();

// The copy of a session-manager line that may be logged: besides what the common mask hides
// (passwords), the session ids (attributes 0 and 199) become the fixed mask of
// zubMaskSessionId.
QByteArray zubSessionLogLine(const QByteArray& line);
QString zubSessionLogLine(const QString& line);
// A session id as it is shown in the log: zubMaskSecret's mask.
QString zubMaskSessionId(const QString& sessionId);

class zubSessionInfo {
public:
    // A bare session, listed nowhere.
    zubSessionInfo();
    // Takes over the session of a reply line another component received ("session|0|...").
    explicit zubSessionInfo(const QByteArray& replyLine);
    // Logs in on the shared client, or on a client of its own for a section other than
    // "ZUB_SSM". Raises EUnsafeField, sending nothing, when a value cannot travel in a field.
    zubSessionInfo(const QString& aUser, const QString& password, const QString& section,
                   const QString& value157);
    // Logs in on a client of its own on host and port.
    zubSessionInfo(const QString& aUser, const QString& password, const QString& host, int port,
                   const QString& value157);
    virtual ~zubSessionInfo();
    zubSessionInfo(const zubSessionInfo&) = delete;
    zubSessionInfo& operator=(const zubSessionInfo&) = delete;

    // The own client, or the shared one.
    zubServiceClient* ssmService() const;
    // Creates the session list, the shared default instance and the verify timer once.
    static void init();

    QByteArray verifyString() const;
    void timerHandle();
    void processResponse(QObject* sender, const QByteArray& line);
    void processResponseContent(const TAttrObject& reply);
    void processConnect(QObject* sender, bool connected);
    void processConnectError();
    // Whether the entitlements hold the name (letter case ignored).
    bool entitled(const QString& name) const;

    QString sessionId;
    QString user;
    QString statusText;
    std::unique_ptr<QStringList> entitlements;  // created by the first verdict that has some
    int state = 0;                              // 1 verified, 0 not verified, -1 cannot connect
    int errorCode = 0;
    TSessionUpdateEvent OnSessionUpdate;

private:
    void createOwnClient(std::unique_ptr<zubServiceClient> client, const QString& logText);
    void sendLogged(const QByteArray& line);

    std::unique_ptr<zubServiceClient> ownClient;
};

// A service client that presents an existing session to its server whenever it connects.
class zubServiceSession : public zubServiceClient {
    Q_OBJECT
public:
    zubServiceSession(QObject* owner, const QString& section, const QString& aSessionId,
                      const QString& aUser);
    zubServiceSession(QObject* owner, const QString& host, int port, const QString& aSessionId,
                      const QString& aUser, bool nodelay);

    // Sends "session|0|<id>|13|<user>|" straight on the socket, then the usual connect work.
    void connectEvent(QObject* sender, rt::TCustomWinSocket* socket);
    void ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) override;

    QString sessionId;
    QString user;
};

// A lower-priority thread that frees itself when done; it only logs its start and end.
class sessionThread : public QThread {
    Q_OBJECT
public:
    explicit sessionThread(bool createSuspended);

protected:
    void run() override { Execute(); }
    virtual void Execute();
};
