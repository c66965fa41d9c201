#include "zubMsgClient.h"

#include "rtCodePage.h"
#include "rtSocket.h"
#include "rtSysUtils.h"
#include "zubLineBuilder.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubServiceClient.h"
#include "zubSession.h"
#include "zubUtilities.h"

#include <QEventLoop>
#include <QPointer>
#include <QRandomGenerator>

namespace {

QByteArray trimmed(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && uchar(text[begin]) <= ' ')
        ++begin;
    while (end > begin && uchar(text[end - 1]) <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

// A reply as a field message with the given number of headers.
TZUBMessage parseReply(const QByteArray& line, int headers) {
    TZUBMessage message(QStringLiteral("|"));
    message.AddFromString(rt::ansiToString(line));
    message.SetHeaderLength(headers);
    return message;
}

bool isWholeNumber(const QString& text) {
    int value = 0;
    return !text.isEmpty() && rt::TryStrToInt(text, value);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// zubCustomClient

zubCustomClient::zubCustomClient(QObject* owner, const QString& section)
    : QObject(owner),
      delayedLogName(section),
      logName(section),
      m_serviceClient(std::make_unique<zubServiceClient>(nullptr, section)) {
    setUp();
}

zubCustomClient::zubCustomClient(QObject* owner, const QString& host, int port)
    : QObject(owner),
      m_serviceClient(std::make_unique<zubServiceClient>(nullptr, host, port, false)) {
    setUp();
}

void zubCustomClient::setUp() {
    m_serviceClient->OnMessage = [this](QObject* sender, const QByteArray& line) {
        OnServerMessage(sender, line);
    };
    delayTimer.stop();
    delayTimer.OnTimer = [this] { OnDelayTimer(); };
}

zubCustomClient::~zubCustomClient() {
    delayTimer.stop();
    if (m_serviceClient) {
        m_serviceClient->OnMessage = nullptr;
        m_serviceClient->OnConnect = nullptr;
    }
}

QByteArray zubCustomClient::logCopy(const QByteArray& line) const {
    return zubMaskLine(line);
}

void zubCustomClient::logLine(QString head, const QByteArray& line) {
    if (!OnMsgLog)
        return;
    const QByteArray shown = logCopy(line);
    if (OnMsgLog(this, head, shown) && !logFileName.isEmpty())
        DumpToFile(logFileName, head + rt::ansiToString(shown), true);
}

void zubCustomClient::SendToServer(const QByteArray& text) {
    const QByteArray line = trimmed(text);
    if (delayedSending) {
        delayedLines.append(line);
        return;
    }
    m_serviceClient->SendMessage(line);
    logLine(QStringLiteral("=>") + logName + QStringLiteral(": "), line);
}

void zubCustomClient::OnDelayTimer() {
    for (int i = 0; i < linesPerTick && !delayedLines.isEmpty(); ++i) {
        const QByteArray line = delayedLines.takeFirst();
        m_serviceClient->SendMessage(line);
        logLine(QStringLiteral("=>") + delayedLogName + QStringLiteral(": "), line);
    }
}

void zubCustomClient::OnServerMessage(QObject* sender, const QByteArray& line) {
    if (OnRawMessage)
        OnRawMessage(sender, line);
}

bool zubCustomClient::CheckConnection() const {
    return m_serviceClient->GetActive();
}

void zubCustomClient::AssignConnectEvent(const TConnectEvent& handler) {
    m_serviceClient->OnConnect = handler;
}

void zubCustomClient::Connect() {
    m_serviceClient->Connect();
}

void zubCustomClient::Disconnect() {
    m_serviceClient->Close();
}

void zubCustomClient::ChangeHost(const QString& host, int port) {
    m_serviceClient->ChangeHost(host, port);
}

rt::TClientSocket* zubCustomClient::GetClientSocket() const {
    return m_serviceClient->GetClientSocket();
}

// ---------------------------------------------------------------------------------------
// zubDDSClient

zubDDSClient::zubDDSClient(QObject* owner, const QString& section, const QString& aKeyPrefix)
    : zubCustomClient(owner, section) {
    setUp(aKeyPrefix);
}

zubDDSClient::zubDDSClient(QObject* owner, const QString& host, int port, const QString& aKeyPrefix)
    : zubCustomClient(owner, host, port) {
    setUp(aKeyPrefix);
}

void zubDDSClient::setUp(const QString& aKeyPrefix) {
    keyPrefix = aKeyPrefix;
    randomTag = QString::number(QRandomGenerator::global()->bounded(10000));
    serviceClient()->OnConnect = [this](QObject* sender, bool up) { OnConnectHandler(sender, up); };
}

zubDDSClient::~zubDDSClient() {
    subscriptions.clear();
}

QByteArray zubDDSClient::logCopy(const QByteArray& line) const {
    // The session presentation carries a session id; feed lines keep their codes readable.
    return line.startsWith("session|") ? zubSessionLogLine(line) : zubMaskLine(line);
}

void zubDDSClient::AssignConnectEvent(const TConnectEvent& handler) {
    OnConnect = handler;
}

void zubDDSClient::OnConnectHandler(QObject* sender, bool connected) {
    // The server forgot our subscriptions with the connection; the owner subscribes again.
    if (!connected)
        ClearBuffer();
    if (OnConnect)
        OnConnect(sender, connected);
}

void zubDDSClient::Disconnect() {
    zubCustomClient::Disconnect();
}

QString zubDDSClient::requestKey(const QString& key) const {
    return keyPrefix + randomTag + QStringLiteral("_#") + key + u'#';
}

TSubscriptionList* zubDDSClient::subscription(const QString& key) const {
    return subscriptions.value(key).get();
}

void zubDDSClient::Verify(const QString& user, const QString& sessionId) {
    QByteArray line;
    if (zubBuildLine(QStringList{QStringLiteral("session"), QStringLiteral("0"), sessionId,
                                 QStringLiteral("13"), user},
                     line))
        SendToServer(line);
}

void zubDDSClient::SubscribeSymbol(const QString& symbol, TDDSModeTypes modes,
                                   const TDDSMsgHandler& handler, void* CustomData) {
    Subscribe(QStringLiteral("open"), symbol, modes, handler, CustomData);
}

void zubDDSClient::SubscribeList(const QString& list, TDDSModeTypes modes,
                                 const TDDSMsgHandler& handler, void* CustomData) {
    Subscribe(QStringLiteral("list"), list, modes, handler, CustomData);
}

void zubDDSClient::Subscribe(const QString& command, const QString& key, TDDSModeTypes modes,
                             const TDDSMsgHandler& handler, void* CustomData) {
    auto record = std::make_shared<TSubscriptionRecord>();
    record->modes = modes;
    record->handler = handler;
    record->CustomData = CustomData;

    std::shared_ptr<TSubscriptionList> list = subscriptions.value(key);
    if (!list) {
        list = std::make_shared<TSubscriptionList>(key);
        subscriptions.insert(key, list);
    }

    const bool image = modes.contains(ddsImageMode);
    const bool update = modes.contains(ddsUpdateMode);
    if (list->records.isEmpty() || list->closed || !list->updating) {
        if (image || update) {
            QString reqKey = requestKey(key);
            if (modes.contains(ddsGroupMode))
                reqKey += QStringLiteral("_GROUP");
            const QString mode = image && update ? QStringLiteral("both")
                                 : image         ? QStringLiteral("image")
                                                 : QStringLiteral("update");
            QByteArray line;
            if (zubBuildLine(QStringList{command, reqKey, key, QStringLiteral("mode"), mode},
                             line)) {
                if (update)
                    list->updating = true;
                SendToServer(line);
            }
        }
    } else if (image && handler) {
        // Already live: the newcomer gets what is cached at once.
        if (!list->rows.empty()) {
            for (const auto& row : list->rows) {
                if (!row->CheckIsEmpty())
                    handler(ddsImage, *row, CustomData);
            }
        } else if (list->image.GetAttributeCount() >= 1) {
            handler(ddsImage, list->image, CustomData);
        }
    }
    list->records.append(record);
    list->closed = false;
}

bool zubDDSClient::removeRecords(TSubscriptionList& list, void* CustomData) {
    list.records.removeIf([CustomData](const std::shared_ptr<TSubscriptionRecord>& r) {
        return CustomData == nullptr || r->CustomData == CustomData;
    });
    return list.records.isEmpty();
}

void zubDDSClient::sendClose(const QString& key) {
    QByteArray line;
    if (zubBuildLine(QStringList{QStringLiteral("close"), requestKey(key)}, line))
        SendToServer(line);
}

void zubDDSClient::Unsubscribe(const QString& key, void* CustomData) {
    const std::shared_ptr<TSubscriptionList> list = subscriptions.value(key);
    if (!list)
        return;
    if (removeRecords(*list, CustomData) && CheckConnection()) {
        sendClose(key);
        list->closed = true;
    }
}

void zubDDSClient::UnsubscribeAll(void* CustomData) {
    const auto lists = subscriptions.values();
    for (const std::shared_ptr<TSubscriptionList>& list : lists) {
        if (removeRecords(*list, CustomData) && CheckConnection() && !list->closed) {
            sendClose(list->key);
            list->closed = true;
        }
    }
}

void zubDDSClient::ClearBuffer() {
    subscriptions.clear();
}

void zubDDSClient::OnServerMessage(QObject* sender, const QByteArray& line) {
    QPointer<zubDDSClient> self(this);
    zubCustomClient::OnServerMessage(sender, line);
    if (!self)
        return;
    logLine(QStringLiteral("<=") + logName + QStringLiteral(": "), line);

    TZUBMessage message = parseReply(line, 2);
    const QString word = message.GetHeader(0);
    const TDDSResponseType rType = word == QLatin1String("image")      ? ddsImage
                                   : word == QLatin1String("update")   ? ddsUpdate
                                   : word == QLatin1String("error")    ? ddsError
                                   : word == QLatin1String("close")    ? ddsClose
                                   : word == QLatin1String("verified") ? ddsVerified
                                                                       : ddsUndefined;
    const QString reqKey = message.GetHeader(1);
    if (reqKey == QLatin1String("system")) {
        // Raises EConvertError for a code that is no number; the read loop logs it.
        const int code = rType == ddsVerified ? 0 : rt::StrToInt(message.GetAttribute(39));
        if (OnVerify)
            OnVerify(rType, code);
        if (self && OnVerifyEx)
            OnVerifyEx(this, rType, code);
        return;
    }

    const qsizetype first = reqKey.indexOf(u'#');
    const qsizetype second = first < 0 ? -1 : reqKey.indexOf(u'#', first + 1);
    const QString key = second < 0 ? QString() : reqKey.mid(first + 1, second - first - 1);
    int row = -1;
    const qsizetype last = reqKey.lastIndexOf(u'#');
    const QString suffix = last < 0 ? QString() : reqKey.mid(last + 1);
    if (suffix.startsWith(u'_')) {
        const QString rest = suffix.mid(1);
        if (isWholeNumber(rest)) {
            row = rt::StrToInt(rest);
        } else if (rest.contains(QStringLiteral("GROUP"))) {
            const QString next = rt::Trim(message.GetAttribute(1420));
            QByteArray continuation;
            if (!next.isEmpty() &&
                zubBuildLine(QStringList{QStringLiteral("open"), next, key, QStringLiteral("mode"),
                                         QStringLiteral("both")},
                             continuation))
                SendToServer(continuation);
        }
    }

    const std::shared_ptr<TSubscriptionList> list = subscriptions.value(key);
    if (!list)
        return;
    message.PutHeader(1, key);

    if (row >= 0 || rType == ddsImage || rType == ddsUpdate || rType == ddsError) {
        TZUBMessage* target = &list->image;
        if (row >= 0) {
            while (int(list->rows.size()) <= row)
                list->rows.push_back(std::make_unique<TZUBMessage>(QStringLiteral("|")));
            target = list->rows[size_t(row)].get();
        }
        if (rType == ddsImage) {
            target->ClearAll();
            target->AddFromString(message.AsString());
            target->SetHeaderLength(2);
        } else if (rType == ddsUpdate) {
            target->UpdateFrom(message);
        } else if (rType == ddsError) {
            target->AddHeader(QStringLiteral("image"));
            target->AddHeader(key);
        }
    }

    const QList<std::shared_ptr<TSubscriptionRecord>> served = list->records;
    for (const std::shared_ptr<TSubscriptionRecord>& record : served) {
        if (!record->handler)
            continue;
        if (rType == ddsUpdate && !record->modes.contains(ddsUpdateMode))
            continue;
        record->handler(rType, message, record->CustomData);
        if (!self)
            return;
    }

    // A handler may have cleared the table; then there is nothing left to tidy.
    if (subscriptions.value(key) != list)
        return;
    if (served.isEmpty() && list->closed) {
        subscriptions.remove(key);
        return;
    }
    // Image-only subscribers are served once.
    list->records.removeIf([](const std::shared_ptr<TSubscriptionRecord>& r) {
        return !r->modes.contains(ddsUpdateMode);
    });
}

// ---------------------------------------------------------------------------------------
// zubSSMClient

zubSSMClient::zubSSMClient(QObject* owner, const QString& section)
    : zubCustomClient(owner, section) {
    AssignConnectEvent([this](QObject* sender, bool up) { ProcessStatus(sender, up); });
}

zubSSMClient::zubSSMClient(QObject* owner, const QString& host, int port)
    : zubCustomClient(owner, host, port) {
    AssignConnectEvent([this](QObject* sender, bool up) { ProcessStatus(sender, up); });
}

zubSSMClient::~zubSSMClient() {
    // A caller still waiting inside a request finds its record abandoned, not freed.
    for (const Record& r : requests)
        r->done = true;
    requests.clear();
    asyncRequests.clear();
    if (m_wake)
        m_wake();
}

QByteArray zubSSMClient::logCopy(const QByteArray& line) const {
    return zubSessionLogLine(line);
}

void zubSSMClient::ProcessStatus(QObject*, bool isConnected) {
    connected = isConnected;
}

QString zubSSMClient::CutHost(const QString& user) {
    const qsizetype at = user.indexOf(u'@');
    return at < 0 ? user : user.left(at);
}

QString zubSSMClient::ExtractEntitlement(const QString& line) {
    TZUBMessage message(QStringLiteral("|"));
    message.AddFromString(line);
    message.SetHeaderLength(1);
    QString result;
    for (int id = 200; id <= 299; ++id) {
        const QString value = message.GetAttribute(id);
        if (value.isEmpty())
            break;
        result += value + u'|';
    }
    return result;
}

zubSSMClient::Record zubSSMClient::newRecord(TSSMMsgType kind, const QString& user) const {
    auto record = std::make_shared<TSSMResponseRecord>();
    record->msgType = kind;
    record->user = user;
    return record;
}

bool zubSSMClient::refuse() {
    // A value holding "|", CR or LF would have changed the request; nothing was sent.
    errorText = QStringLiteral("Invalid character in request");
    timedOut = false;
    return false;
}

zubSSMClient::Wait zubSSMClient::waitFor(const Record& record, int timeout) {
    if (record->done)
        return Wait::Answered;
    QPointer<zubSSMClient> self(this);
    QEventLoop loop;
    rt::ClockTimer limit;
    limit.setSingleShot(true);
    limit.OnTimer = [&loop] { loop.quit(); };
    limit.start(qMax(timeout, 0));
    // Requests nest (a handler may run another while this one waits): every wait is woken
    // by each reply and goes back to waiting until its own record is done.
    const std::function<void()> outer = m_wake;
    m_wake = [&loop, &record, outer] {
        if (record->done)
            loop.quit();
        if (outer)
            outer();
    };
    while (!record->done && limit.isActive())
        loop.exec();
    if (!self)
        return Wait::Gone;
    m_wake = outer;
    return record->done ? Wait::Answered : Wait::TimedOut;
}

void zubSSMClient::timeOut(const Record& record) {
    errorText = connected ? QStringLiteral("Request time out") : QStringLiteral("Socket Error");
    record->done = true;  // the reply handler drops it when the reply comes
    timedOut = true;
}

bool zubSSMClient::finishGrant(const Record& record, Wait wait, TSSMMsgType expected,
                               QString& session, QString& userOut, QString& entitlement) {
    if (wait == Wait::Gone)
        return false;
    if (wait == Wait::TimedOut) {
        timeOut(record);
        return false;
    }
    if (record->msgType == expected) {
        session = record->sessionId;
        userOut = record->user;
        entitlement = record->replyText;
        attr22Flag = record->attr22Flag;
        return true;
    }
    if (record->msgType == ssmError) {
        errorText = record->replyText;
        timedOut = false;
    }
    return false;
}

bool zubSSMClient::login(const QString& user, const QString& password, const QString& value99,
                         const QString& value110, QString& session, QString& userOut,
                         QString& entitlement, int timeout) {
    QStringList fields{QStringLiteral("login"),
                       QStringLiteral("13"),
                       user,
                       QStringLiteral("21"),
                       password,
                       QStringLiteral("99"),
                       value99,
                       QStringLiteral("110"),
                       value110};
    return sendGrantRequest(fields, ssmLogin, ssmSession, user, session, userOut, entitlement,
                            timeout);
}

// Login and password check end alike: the optional entitlement and session, one line out,
// and the wait for the grant.
bool zubSSMClient::sendGrantRequest(QStringList fields, TSSMMsgType request, TSSMMsgType expected,
                                    const QString& user, QString& session, QString& userOut,
                                    QString& entitlement, int timeout) {
    if (!entitlement.isEmpty())
        fields << QStringLiteral("157") << entitlement;
    if (!session.isEmpty())
        fields << QStringLiteral("199") << session;
    const Record record = newRecord(request, user);
    QByteArray line;
    if (!zubBuildLine(fields, line))
        return refuse();
    requests.push_back(record);
    SendToServer(line);
    return finishGrant(record, waitFor(record, timeout), expected, session, userOut, entitlement);
}

bool zubSSMClient::CheckPassword(TSSMUserType userType, const QString& user,
                                 const QString& password, QString& session, QString& userOut,
                                 QString& entitlement, int timeout) {
    QStringList fields{QStringLiteral("checkpwd"),
                       QStringLiteral("11"),
                       userType == ssmCustomer ? QStringLiteral("1") : QStringLiteral("0"),
                       QStringLiteral("13"),
                       user,
                       QStringLiteral("21"),
                       password};
    return sendGrantRequest(fields, ssmCheckpwd, ssmCheckpwd, user, session, userOut, entitlement,
                            timeout);
}

bool zubSSMClient::verify(QString& user, QString& session, QString& entitlement, int timeout,
                          const QString& value510) {
    const QStringList fields{QStringLiteral("verify"),
                             QStringLiteral("0"),
                             session,
                             QStringLiteral("13"),
                             user,
                             QStringLiteral("510"),
                             value510};
    QByteArray line;
    if (!zubBuildLine(fields, line))
        return refuse();
    const Record record = newRecord(ssmVerify, CutHost(user));
    requests.push_back(record);
    SendToServer(line);
    const Wait wait = waitFor(record, timeout);
    if (wait == Wait::Gone)
        return false;
    bool result = false;
    if (wait == Wait::TimedOut) {
        lastReply.clear();
        timeOut(record);
        return false;
    }
    if (record->msgType == ssmSession) {
        session = record->sessionId;
        user = record->user;
        entitlement = record->replyText;
        attr22Flag = record->attr22Flag;
        result = true;
    } else if (record->msgType == ssmError) {
        errorText = record->replyText;
        timedOut = false;
    }
    lastReply = record->line;
    return result;
}

bool zubSSMClient::asyncVerify(const QString& user, const QString& session,
                               const TSSMVerifiedEvent& handler, void* custom,
                               const QString& value510) {
    const QStringList fields{QStringLiteral("verify"),
                             QStringLiteral("0"),
                             session,
                             QStringLiteral("13"),
                             user,
                             QStringLiteral("510"),
                             value510};
    QByteArray line;
    if (!zubBuildLine(fields, line))
        return refuse();
    Record record = asyncRequests.value(session);
    if (!record) {
        record = newRecord(ssmVerify, CutHost(user));
        record->OnVerified = handler;
    }
    record->custom = custom;
    ++record->count;
    asyncRequests.insert(session, record);
    SendToServer(line);
    return true;
}

bool zubSSMClient::logout(const QString& user, const QString& session, int timeout) {
    const QStringList fields{QStringLiteral("logout"), QStringLiteral("0"), session,
                             QStringLiteral("13"), user};
    QByteArray line;
    if (!zubBuildLine(fields, line))
        return refuse();
    SendToServer(line);
    const Record record = newRecord(ssmLogout, CutHost(user));
    requests.push_back(record);
    const Wait wait = waitFor(record, timeout);
    if (wait == Wait::Gone)
        return false;
    if (wait == Wait::TimedOut) {
        timeOut(record);
        return false;
    }
    if (record->msgType == ssmError) {
        errorText = record->replyText;
        timedOut = false;
    }
    return record->msgType == ssmLogout;
}

void zubSSMClient::OnServerMessage(QObject* sender, const QByteArray& line) {
    QPointer<zubSSMClient> self(this);
    zubCustomClient::OnServerMessage(sender, line);
    if (!self)
        return;
    logLine(QStringLiteral("<=") + logName + QStringLiteral(": "), line);
    const QString text = rt::ansiToString(line);
    lastReply = text;

    const TZUBMessage message = parseReply(line, 1);
    const QString word = message.GetHeader(0);
    const TSSMMsgType kind = word == QLatin1String("session")      ? ssmSession
                             : word == QLatin1String("checkpwd")   ? ssmCheckpwd
                             : word == QLatin1String("logout")     ? ssmLogout
                             : word == QLatin1String("error")      ? ssmError
                             : word == QLatin1String("disconnect") ? ssmDisconnect
                                                                   : ssmUndefined;
    if (kind == ssmUndefined)
        return;
    if (kind == ssmDisconnect) {
        if (OnDisconnect)
            OnDisconnect(this, ssmDisconnect, message.GetAttribute(13), message.GetAttribute(0));
        return;
    }

    QString user;
    QString session;
    QString replyText;
    if (kind == ssmSession || kind == ssmCheckpwd) {
        user = message.GetAttribute(13);
        session = message.GetAttribute(0);
        replyText = ExtractEntitlement(text);
    } else if (kind == ssmError) {
        session = message.GetAttribute(0);
        replyText = message.GetAttribute(25);
    }
    const QString flag = message.GetAttribute(22);
    const QString matchKey = CutHost(message.GetAttribute(13));

    if (const Record async = asyncRequests.value(session)) {
        if (async->OnVerified)
            async->OnVerified(kind == ssmSession, user, session, replyText, async->custom);
        if (!self)
            return;
        if (--async->count <= 0 && asyncRequests.value(session) == async)
            asyncRequests.remove(session);
        return;
    }

    while (!requests.empty()) {
        const Record record = requests.front();
        requests.pop_front();
        if (record->done)
            continue;  // abandoned by a caller that timed out
        if (record->user.toUpper() != matchKey.toUpper())
            continue;  // that caller times out
        record->msgType = kind;
        record->user = user;
        record->sessionId = session;
        record->replyText = replyText;
        record->line = text;
        if (flag == QLatin1String("0"))
            record->attr22Flag = false;
        if (flag == QLatin1String("1"))
            record->attr22Flag = true;
        record->done = true;
        break;
    }
    if (m_wake)
        m_wake();
}
