#include "zubSession.h"

#include "AttrObject.h"
#include "LineParser.h"
#include "rtSocket.h"
#include "rtSysUtils.h"
#include "rtCodePage.h"
#include "zubLineBuilder.h"
#include "zubLog.h"
#include "zubLogMask.h"

#include <QHostInfo>

#include <algorithm>

#include <unistd.h>

namespace {

const QString kSharedSection = QStringLiteral("ZUB_SSM");

// The listed sessions in the order they were listed, by key. Sessions are few, so a list
// searched from the front does.
class SessionList {
public:
    zubSessionInfo* find(const QString& key) const {
        for (const auto& entry : m_entries) {
            if (entry.first == key)
                return entry.second;
        }
        return nullptr;
    }
    // Lists the session under the key, replacing what was listed there.
    void put(const QString& key, zubSessionInfo* session) {
        for (auto& entry : m_entries) {
            if (entry.first == key) {
                entry.second = session;
                return;
            }
        }
        m_entries.append({key, session});
    }
    void remove(const zubSessionInfo* session) {
        m_entries.removeIf([session](const auto& entry) { return entry.second == session; });
    }
    bool contains(const zubSessionInfo* session) const {
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [session](const auto& entry) { return entry.second == session; });
    }
    int count() const { return int(m_entries.size()); }
    zubSessionInfo* at(int index) const { return m_entries.at(index).second; }

private:
    QList<QPair<QString, zubSessionInfo*>> m_entries;
};

// What the unit shares between its sessions.
struct SessionModule {
    std::unique_ptr<SessionList> sessions;  // not owned
    std::unique_ptr<zubServiceClient> sharedClient;
    std::unique_ptr<zubSessionInfo> defaultInstance;
    std::unique_ptr<rt::ClockTimer> verifyTimer;
    int minutes = 0;

    void clear() {
        if (verifyTimer)
            verifyTimer->stop();
        verifyTimer.reset();
        sharedClient.reset();
        defaultInstance.reset();
        sessions.reset();
    }
    ~SessionModule() { clear(); }
};

SessionModule& module() {
    static SessionModule m;
    return m;
}

zubServiceClient* sharedClient() {
    SessionModule& m = module();
    if (!m.sharedClient) {
        m.sharedClient = std::make_unique<zubServiceClient>(nullptr, kSharedSection);
        m.sharedClient->autoReconnect = false;
        m.sharedClient->OnMessage = [](QObject* sender, const QByteArray& line) {
            if (zubSessionInfo* target = module().defaultInstance.get())
                target->processResponse(sender, line);
        };
        m.sharedClient->OnConnect = [](QObject* sender, bool up) {
            if (zubSessionInfo* target = module().defaultInstance.get())
                target->processConnect(sender, up);
        };
    }
    return m.sharedClient.get();
}

// The user part of "user@host".
QString cutHost(const QString& user) {
    const qsizetype at = user.indexOf(u'@');
    return at < 0 ? user : user.left(at);
}

// A reply read as an attribute message: attribute 9 is its word, the rest its pairs.
void readReply(const QByteArray& line, TAttrObject& reply) {
    reply.processCommand(QByteArrayLiteral("image||9|") + line);
}

QByteArray withoutLineEnd(QByteArray line) {
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Log masking

QByteArray zubSessionLogLine(const QByteArray& line) {
    const QByteArray source = zubMaskLine(line);
    // These lines have no key field: pairs start right after the word, where the common
    // mask expects a key. Only pair positions count, since "0" is also a common value.
    LineParser parser(source, "|", true);
    QList<QByteArrayView> fields;
    QByteArrayView field;
    while (parser.Next(field))
        fields.append(field);
    QByteArray result;
    qsizetype copied = 0;
    for (qsizetype i = 1; i + 1 < fields.size(); i += 2) {
        const QByteArrayView value = fields[i + 1];
        if ((fields[i] == "0" || fields[i] == "199") && !value.isEmpty()) {
            const qsizetype at = value.data() - source.constData();
            result += source.mid(copied, at - copied);
            result += kZubSecretMask;
            copied = at + value.size();
        }
    }
    result += source.mid(copied);
    return result;
}

QString zubSessionLogLine(const QString& line) {
    return QString::fromUtf8(zubSessionLogLine(line.toUtf8()));
}

QString zubMaskSessionId(const QString& sessionId) {
    return zubMaskSecret(sessionId);
}

// ---------------------------------------------------------------------------------------
// Module

void setZubSessionTimer(int minutes) {
    module().minutes = minutes;
    zubLogMsg(QStringLiteral("set SSM timeout to ") + QString::number(minutes), zubLogInfo);
}

void zubSessionShutdown() {
    module().clear();
}

void zubSessionInfo::init() {
    SessionModule& m = module();
    if (!m.sessions)
        m.sessions = std::make_unique<SessionList>();
    if (!m.defaultInstance)
        m.defaultInstance = std::make_unique<zubSessionInfo>();
    if (!m.verifyTimer) {
        m.verifyTimer = std::make_unique<rt::ClockTimer>();
        m.verifyTimer->setInterval(m.minutes * 60000);
        m.verifyTimer->OnTimer = [] {
            if (zubSessionInfo* target = module().defaultInstance.get())
                target->timerHandle();
        };
        // An interval of 0 never fires.
        if (m.minutes > 0)
            m.verifyTimer->start();
    }
}

// ---------------------------------------------------------------------------------------
// zubSessionInfo

zubSessionInfo::zubSessionInfo() = default;

zubSessionInfo::zubSessionInfo(const QByteArray& replyLine) {
    init();
    sharedClient();
    const QByteArray line = withoutLineEnd(replyLine);
    const qsizetype bar = line.indexOf('|');
    const QByteArray rest = bar < 0 ? QByteArray("|") : line.mid(bar);
    TAttrObject reply;
    reply.processCommand(QByteArrayLiteral("image|") + rest);
    sessionId = reply.getValue(0);
    user = reply.getValue(13);
    module().sessions->put(sessionId, this);
    sendLogged(QByteArrayLiteral("verify") + rest);
}

zubSessionInfo::zubSessionInfo(const QString& aUser, const QString& password,
                               const QString& section, const QString& value157)
    : user(aUser) {
    init();
    zubLineBuilder login;
    login.add("login").addPair(13, aUser).addPair(21, password);
    login.addPair(520, QHostInfo::localHostName());
    if (!value157.isEmpty())
        login.addPair(157, value157);

    if (!section.isEmpty() && section.compare(kSharedSection, Qt::CaseInsensitive) != 0) {
        createOwnClient(std::make_unique<zubServiceClient>(nullptr, section),
                        QStringLiteral("Create mySSM to :") + section);
    } else {
        sharedClient();
        module().sessions->put(aUser, this);
    }
    sendLogged(login.line());
}

zubSessionInfo::zubSessionInfo(const QString& aUser, const QString& password, const QString& host,
                               int port, const QString& value157)
    : user(aUser) {
    init();
    zubLineBuilder login;
    login.add("login").addPair(13, aUser).addPair(21, password);
    login.addPair(520, QHostInfo::localHostName());
    if (!value157.isEmpty())
        login.addPair(157, value157);
    createOwnClient(std::make_unique<zubServiceClient>(nullptr, host, port, false),
                    QStringLiteral("Create mySSM to ") + host);
    sendLogged(login.line());
}

zubSessionInfo::~zubSessionInfo() {
    if (ownClient) {
        ownClient->OnMessage = nullptr;
        ownClient->OnConnect = nullptr;
    }
    ownClient.reset();
    if (module().sessions)
        module().sessions->remove(this);
}

void zubSessionInfo::createOwnClient(std::unique_ptr<zubServiceClient> client,
                                     const QString& logText) {
    ownClient = std::move(client);
    ownClient->autoReconnect = false;
    ownClient->OnMessage = [this](QObject* sender, const QByteArray& line) {
        processResponse(sender, line);
    };
    ownClient->OnConnect = [this](QObject* sender, bool up) { processConnect(sender, up); };
    zubLogMsg(logText, zubLogInfo);
}

void zubSessionInfo::sendLogged(const QByteArray& line) {
    ssmService()->SendMessage(line);
    zubLogMsg(rt::ansiToString(zubSessionLogLine(line)), zubLogInfo);
    errorCode = 0;
    state = 0;
}

zubServiceClient* zubSessionInfo::ssmService() const {
    return ownClient ? ownClient.get() : sharedClient();
}

QByteArray zubSessionInfo::verifyString() const {
    zubLineBuilder line;
    line.add("verify").addPair(0, sessionId).addPair(13, user);
    return line.line();
}

void zubSessionInfo::timerHandle() {
    const SessionList* list = module().sessions.get();
    const int count = list ? list->count() : 0;
    zubLogMsg(QStringLiteral("Verify : %1 sessions").arg(count), zubLogInfo);
    for (int i = 0; i < count; ++i) {
        const zubSessionInfo* session = list->at(i);
        QByteArray line;
        try {
            line = session->verifyString();
        } catch (const EUnsafeField&) {
            continue;  // a taken-over id that cannot travel; the builder logged it
        }
        sharedClient()->SendMessage(line);
        zubLogMsg(rt::ansiToString(zubSessionLogLine(line)), zubLogInfo);
    }
}

void zubSessionInfo::processResponse(QObject*, const QByteArray& line) {
    TAttrObject reply;
    readReply(withoutLineEnd(line), reply);
    if (ownClient) {
        processResponseContent(reply);
        return;
    }
    const SessionList* list = module().sessions.get();
    zubSessionInfo* found = nullptr;
    if (list) {
        found = list->find(reply.getValue(0));
        if (!found)
            found = list->find(cutHost(reply.getValue(13)));
    }
    if (!found) {
        zubLogMsg(QStringLiteral("Cannot find session ") + zubMaskSessionId(reply.getValue(0)),
                  zubLogError);
        return;
    }
    found->processResponseContent(reply);
}

void zubSessionInfo::processResponseContent(const TAttrObject& reply) {
    const QString word = reply.getValue(9);
    // The code is read first: a code that is no number leaves the session as it was.
    const int code = reply.getIsUpdateAttr(39) ? rt::StrToInt(reply.getValue(39)) : 0;
    errorCode = 0;
    if (word == QLatin1String("session")) {
        sessionId = reply.getValue(0);
        user = reply.getValue(13);
        for (int id = 200;; ++id) {
            const QString entitlement = reply.getValue(id);
            if (entitlement.isEmpty())
                break;
            if (!entitlements)
                entitlements = std::make_unique<QStringList>();
            entitlements->append(entitlement);
        }
        zubLogMsg(QStringLiteral("SSM>Session %1 Verified")
                      .arg(zubSessionLogLine(reply.getAttrValueList())),
                  zubLogInfo);
        state = 1;
    } else if (word == QLatin1String("disconnect")) {
        errorCode = code;
        sessionId = reply.getValue(0);
        user = reply.getValue(13);
        statusText = QStringLiteral("Session is disconnected");
        zubLogMsg(QStringLiteral("SSM>Session %1-%2 Disconnected, errorCode: %3.")
                      .arg(zubMaskSessionId(sessionId), user)
                      .arg(errorCode),
                  zubLogError);
        state = 0;
    } else if (word == QLatin1String("error")) {
        errorCode = code;
        statusText = reply.getValue(25);
        zubLogMsg(QStringLiteral("SSM>Session %1-%2 Invalid: %3, errorCode: %4")
                      .arg(zubMaskSessionId(sessionId), user, statusText)
                      .arg(errorCode),
                  zubLogError);
        state = 0;
    }
    if (OnSessionUpdate)
        OnSessionUpdate(this);
}

void zubSessionInfo::processConnect(QObject*, bool connected) {
    if (connected)
        return;
    if (ownClient) {
        processConnectError();
        return;
    }
    const SessionList* list = module().sessions.get();
    if (!list)
        return;
    // Handlers may free sessions; each is looked up again before it is told.
    QList<zubSessionInfo*> waiting;
    for (int i = 0; i < list->count(); ++i) {
        zubSessionInfo* session = list->at(i);
        if (session->errorCode == 0 && session->state == 0 && !waiting.contains(session))
            waiting << session;
    }
    for (zubSessionInfo* session : waiting) {
        const SessionList* now = module().sessions.get();
        if (now && now->contains(session))
            session->processConnectError();
    }
}

void zubSessionInfo::processConnectError() {
    state = -1;
    errorCode = -1;
    statusText = QStringLiteral("Cannot connect to session manager");
    if (OnSessionUpdate)
        OnSessionUpdate(this);
}

bool zubSessionInfo::entitled(const QString& name) const {
    return entitlements && entitlements->contains(name, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------
// zubServiceSession

zubServiceSession::zubServiceSession(QObject* owner, const QString& section,
                                     const QString& aSessionId, const QString& aUser)
    : zubServiceClient(owner, section), sessionId(aSessionId), user(aUser) {}

zubServiceSession::zubServiceSession(QObject* owner, const QString& host, int port,
                                     const QString& aSessionId, const QString& aUser, bool nodelay)
    : zubServiceClient(owner, host, port, nodelay), sessionId(aSessionId), user(aUser) {}

void zubServiceSession::ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    connectEvent(sender, socket);
}

void zubServiceSession::connectEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    QByteArray line;
    const bool built = zubBuildLine(QStringList{QStringLiteral("session"), QStringLiteral("0"),
                                                sessionId, QStringLiteral("13"), user},
                                    line);
    if (built && socket) {
        // Ahead of anything the writer has queued: the server must see the session first.
        socket->SendText(line + "\r\n");
        zubLogMsg(QStringLiteral("Verify: ") + rt::ansiToString(zubSessionLogLine(line)),
                  zubLogInfo);
    }
    zubServiceClient::ConnectEvent(sender, socket);
}

// ---------------------------------------------------------------------------------------
// sessionThread

sessionThread::sessionThread(bool createSuspended) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (!createSuspended)
        start(QThread::LowPriority);
}

void sessionThread::Execute() {
    const long id = long(gettid());
    zubLogMsg(QStringLiteral("Starting Thread %1").arg(id), zubLogInfo);
    zubLogMsg(QStringLiteral("Done: Thread %1").arg(id), zubLogInfo);
}
