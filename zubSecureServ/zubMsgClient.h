#pragma once

#include "rtClock.h"
#include "zubMessage.h"
#include "zubService.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class zubServiceClient;
namespace rt {
class TClientSocket;
}

// Request/reply clients of the "|" line protocol on the TCP service client: a base that sends
// trimmed lines (optionally paced by a timer) and logs both directions through a filter
// event, a market-data client with its own subscriptions, and the session-manager client.

// A line handed to OnMsgLog or the log file; head may be changed by the handler. Returning
// true writes head + line to logFileName.
using TMsgLogEvent = std::function<bool(QObject* sender, QString& head, const QByteArray& msg)>;

class zubCustomClient : public QObject {
    Q_OBJECT
public:
    zubCustomClient(QObject* owner, const QString& section);
    zubCustomClient(QObject* owner, const QString& host, int port);
    ~zubCustomClient() override;

    // Trims blanks and control characters, then sends (or queues for the delay timer).
    void SendToServer(const QByteArray& text);
    void OnDelayTimer();
    virtual void OnServerMessage(QObject* sender, const QByteArray& line);
    bool CheckConnection() const;
    virtual void AssignConnectEvent(const TConnectEvent& handler);
    virtual void Connect();
    virtual void Disconnect();
    void ChangeHost(const QString& host, int port);
    rt::TClientSocket* GetClientSocket() const;
    zubServiceClient* serviceClient() const { return m_serviceClient.get(); }

    QString delayedLogName;
    QString logName;
    QList<QByteArray> delayedLines;
    int linesPerTick = 0;
    bool delayedSending = false;
    rt::ClockTimer delayTimer;  // the owner sets its interval and starts it
    QString logFileName;
    TMsgLogEvent OnMsgLog;
    TMessageEvent OnRawMessage;

protected:
    // What of a line may be logged; secrets are masked.
    virtual QByteArray logCopy(const QByteArray& line) const;
    void logLine(QString head, const QByteArray& line);

private:
    void setUp();

    std::unique_ptr<zubServiceClient> m_serviceClient;
};

// ---------------------------------------------------------------------------------------
// Market-data client

enum TDDSResponseType { ddsImage, ddsUpdate, ddsError, ddsClose, ddsVerified, ddsUndefined };
enum TDDSModeType { ddsImageMode, ddsUpdateMode, ddsGroupMode };

// A set of modes, one bit each (bit 0 image, bit 1 update, bit 2 group).
class TDDSModeTypes {
public:
    constexpr TDDSModeTypes() = default;
    constexpr TDDSModeTypes(TDDSModeType mode) : m_bits(quint8(1u << mode)) {}
    constexpr bool contains(TDDSModeType mode) const { return m_bits & (1u << mode); }
    constexpr TDDSModeTypes operator|(TDDSModeTypes other) const {
        TDDSModeTypes result;
        result.m_bits = quint8(m_bits | other.m_bits);
        return result;
    }
    constexpr quint8 bits() const { return m_bits; }

private:
    quint8 m_bits = 0;
};
constexpr TDDSModeTypes operator|(TDDSModeType a, TDDSModeType b) {
    return TDDSModeTypes(a) | TDDSModeTypes(b);
}

using TDDSMsgHandler =
    std::function<void(TDDSResponseType rType, TZUBMessage& message, void* CustomData)>;
using TDDSVerifyEvent = std::function<void(TDDSResponseType rType, int ErrorCode)>;
using TDDSverifyEventEx =
    std::function<void(QObject* Sender, TDDSResponseType rType, int ErrorCode)>;

// One subscriber; CustomData is also its identity for unsubscribing.
struct TSubscriptionRecord {
    TDDSModeTypes modes;
    TDDSMsgHandler handler;
    void* CustomData = nullptr;
};

// The subscribers of one key and the last image (or list rows) received for it.
struct TSubscriptionList {
    explicit TSubscriptionList(const QString& aKey) : key(aKey) {}

    QString key;
    TZUBMessage image{QStringLiteral("|")};
    std::vector<std::unique_ptr<TZUBMessage>> rows;
    bool closed = false;
    bool updating = false;
    // Shared, so a reply being delivered keeps serving a subscriber that a handler removes.
    QList<std::shared_ptr<TSubscriptionRecord>> records;
};

class zubDDSClient : public zubCustomClient {
    Q_OBJECT
public:
    zubDDSClient(QObject* owner, const QString& section, const QString& aKeyPrefix);
    zubDDSClient(QObject* owner, const QString& host, int port, const QString& aKeyPrefix);
    ~zubDDSClient() override;

    void AssignConnectEvent(const TConnectEvent& handler) override;
    void OnConnectHandler(QObject* sender, bool connected);
    // Presents the session to the feed server: session|0|<id>|13|<user>|.
    void Verify(const QString& user, const QString& sessionId);
    void SubscribeSymbol(const QString& symbol, TDDSModeTypes modes, const TDDSMsgHandler& handler,
                         void* CustomData);
    void SubscribeList(const QString& list, TDDSModeTypes modes, const TDDSMsgHandler& handler,
                       void* CustomData);
    void Subscribe(const QString& command, const QString& key, TDDSModeTypes modes,
                   const TDDSMsgHandler& handler, void* CustomData);
    // Removes the subscribers with that CustomData (every one for nullptr).
    void Unsubscribe(const QString& key, void* CustomData);
    void UnsubscribeAll(void* CustomData);
    void OnServerMessage(QObject* sender, const QByteArray& line) override;
    void ClearBuffer();
    void Disconnect() override;

    // The key as the server sees it: prefix, tag, "_#", key, "#".
    QString requestKey(const QString& key) const;
    TSubscriptionList* subscription(const QString& key) const;
    int subscriptionCount() const { return int(subscriptions.size()); }

    QString keyPrefix;
    QString randomTag;
    TConnectEvent OnConnect;
    TDDSVerifyEvent OnVerify;
    TDDSverifyEventEx OnVerifyEx;

protected:
    QByteArray logCopy(const QByteArray& line) const override;

private:
    void setUp(const QString& aKeyPrefix);
    void sendClose(const QString& key);
    bool removeRecords(TSubscriptionList& list, void* CustomData);

    QHash<QString, std::shared_ptr<TSubscriptionList>> subscriptions;
};

// ---------------------------------------------------------------------------------------
// Session-manager client

enum TSSMMsgType {
    ssmLogin,
    ssmVerify,
    ssmLogout,
    ssmSession,
    ssmError,
    ssmDisconnect,
    ssmUndefined,
    ssmCheckpwd
};
enum TSSMUserType { ssmUser, ssmCustomer };

using TSSMDisconnectEvent = std::function<void(QObject* Sender, TSSMMsgType eType,
                                               const QString& usercode, const QString& sessionid)>;
using TSSMVerifiedEvent =
    std::function<void(bool IsSuccess, const QString& usercode, const QString& sessionid,
                       const QString& entitlement, void* custom)>;

// One outstanding request: its kind at first, the reply's kind once answered.
struct TSSMResponseRecord {
    TSSMMsgType msgType = ssmUndefined;
    QString user;
    QString sessionId;
    QString replyText;
    bool attr22Flag = false;
    bool done = false;  // answered, or abandoned by a caller that timed out
    void* custom = nullptr;
    int count = 0;
    TSSMVerifiedEvent OnVerified;
    QString line;
};

// Logs users in, checks passwords, verifies sessions and logs out. The requests wait for
// their reply (running the event loop meanwhile) up to a time-out in milliseconds measured
// on rt::Clock; asyncVerify answers through its handler.
class zubSSMClient : public zubCustomClient {
    Q_OBJECT
public:
    zubSSMClient(QObject* owner, const QString& section);
    zubSSMClient(QObject* owner, const QString& host, int port);
    ~zubSSMClient() override;

    void ProcessStatus(QObject* sender, bool isConnected);
    static QString CutHost(const QString& user);
    // Attributes 200, 201, ... 299 of the line, each followed by "|", up to the first empty.
    static QString ExtractEntitlement(const QString& line);

    // session and entitlement carry values in (attributes 199 and 157 when not empty) and
    // the reply's out.
    virtual bool login(const QString& user, const QString& password, const QString& value99,
                       const QString& value110, QString& session, QString& userOut,
                       QString& entitlement, int timeout);
    virtual bool CheckPassword(TSSMUserType userType, const QString& user, const QString& password,
                               QString& session, QString& userOut, QString& entitlement,
                               int timeout);
    virtual bool verify(QString& user, QString& session, QString& entitlement, int timeout,
                        const QString& value510);
    virtual bool asyncVerify(const QString& user, const QString& session,
                             const TSSMVerifiedEvent& handler, void* custom,
                             const QString& value510);
    virtual bool logout(const QString& user, const QString& session, int timeout);

    void OnServerMessage(QObject* sender, const QByteArray& line) override;

    int pendingRequests() const { return int(requests.size()); }
    int pendingAsyncVerifies() const { return int(asyncRequests.size()); }

    TSSMDisconnectEvent OnDisconnect;
    QString errorText;
    bool timedOut = false;
    bool attr22Flag = false;
    QString lastReply;
    bool connected = false;

protected:
    QByteArray logCopy(const QByteArray& line) const override;

private:
    using Record = std::shared_ptr<TSSMResponseRecord>;

    enum class Wait { Answered, TimedOut, Gone };

    Record newRecord(TSSMMsgType kind, const QString& user) const;
    // Runs the event loop until the record is answered or the time is up; Gone when the
    // client was freed meanwhile (nothing of it may be touched then).
    Wait waitFor(const Record& record, int timeout);
    void timeOut(const Record& record);
    bool refuse();
    // The common end of login and CheckPassword.
    bool sendGrantRequest(QStringList fields, TSSMMsgType request, TSSMMsgType expected,
                          const QString& user, QString& session, QString& userOut,
                          QString& entitlement, int timeout);
    bool finishGrant(const Record& record, Wait wait, TSSMMsgType expected, QString& session,
                     QString& userOut, QString& entitlement);

    std::deque<Record> requests;
    QHash<QString, Record> asyncRequests;
    std::function<void()> m_wake;
};
