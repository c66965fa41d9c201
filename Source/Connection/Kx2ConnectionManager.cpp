/*
 * Keeps one record per service for each server instance, creates the network clients those records
 * hold, and works out which instance serves a user or account. A connection change enters through
 * the client's OnConnect callback and reaches SocketOnConnect, which stores the state, sends the
 * session line if the record asks for it, and then tells the record's own listener or else the
 * manager's. The id for a user or account comes from a library loaded at run time and is cached,
 * so LoadDLL or AddZubId has to come before the first lookup of a key. The factory methods choose
 * the client class from the network type and the wish for encryption.
 */
#include "Kx2ConnectionManager.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "UserConfigMgr.h"
#include "WrappedZUBServiceClient.h"
#include "htcService.h"
#include "rtCodePage.h"
#include "rtException.h"
#include "rtLibrary.h"
#include "rtSocket.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubSecureClient.h"

#include <QCoreApplication>

#include <exception>

namespace {

// Returned by reference so that GetInstance, SetInstance and the exit routine all work on the same
// slot.
std::unique_ptr<TKx2ConnectionManager>& registeredManager() {
    static std::unique_ptr<TKx2ConnectionManager> manager;
    return manager;
}

// Clients owned by the records use the event loop's socket notifiers, so the manager goes
// with the application object rather than with the static data after it.
void freeManagerAtExit() {
    registeredManager().reset();
}

// The initialiser of the static runs on the first call only, so GetInstance and SetInstance may
// both call this and the routine is still added once.
void freeAtExitOnce() {
    static const bool routineAdded = [] {
        qAddPostRoutine(freeManagerAtExit);
        return true;
    }();
    (void)routineAdded;
}

// The setting is compared in upper case, so "t" selects the tunnel as well as "T".
bool isTunnelNetwork() {
    return TUserConfigMgr::GetInstance().NetworkType.toUpper() == QLatin1String("T");
}

// Gives nullptr for a client of another class and for a null client, so callers test the result
// instead of the class.
TWrappedZUBServiceClient* gated(zubServiceClient* client) {
    return qobject_cast<TWrappedZUBServiceClient*>(client);
}

QString stars(const QString& text) {
    return zubMaskSecret(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TSocketInstance

TSocketInstance::TSocketInstance(const QString& instanceId, bool noDelay, const QString& serverName,
                                 int port, const QString& host, const QString& serviceName)
    : instanceId(instanceId),
      serviceName(serviceName),
      serverName(serverName),
      host(host),
      port(port),
      noDelay(noDelay) {}

// The body runs before the members are destroyed, so a client owned by the record also loses its
// callback before it is deleted.
TSocketInstance::~TSocketInstance() {
    // A client that outlives the record must not call back into it.
    if (m_client)
        m_client->OnConnect = nullptr;
}

// Attaches a client without taking ownership; nullptr detaches the current one. The previous
// client's callback is cleared first because it captures this record.
void TSocketInstance::AssignedSocket(zubServiceClient* client) {
    if (m_client && m_client != client)
        m_client->OnConnect = nullptr;
    // An owned client is deleted only when another takes its place; assigning the same one again
    // must not destroy it.
    if (m_owned && m_owned.get() != client)
        m_owned.reset();
    m_client = client;
    if (client) {
        client->OnConnect = [this](QObject* socket, bool state) { SocketOnConnect(socket, state); };
    }
}

// The raw overload has to run first: it clears the old client's callback and deletes that client
// while m_owned still holds it. Moving the new client in first would destroy the old one with its
// callback still set.
void TSocketInstance::AssignedSocket(std::unique_ptr<zubServiceClient> client) {
    zubServiceClient* raw = client.get();
    AssignedSocket(raw);
    m_owned = std::move(client);
}

// Updates the record and its client together so the two agree on the target. Closing and
// connecting are left to the caller, as SwitchConnectionTo does around this call.
void TSocketInstance::ChangeHost(const QString& newHost, const QString& newServerName,
                                 int newPort) {
    host = newHost;
    serverName = newServerName;
    port = newPort;
    if (m_client)
        m_client->ChangeHost(newHost, newPort);
}

// An event from a socket that is not the client's current one is ignored, so it cannot overwrite
// the record's state.
void TSocketInstance::SocketOnConnect(QObject* socket, bool state) {
    if (!m_client || socket != m_client->GetClientSocket())
        return;
    // Comes before the listeners, so they see the new connected value and run after the session
    // line was handed to the client.
    SetSocketStatus(state);
    // The record's own listener replaces the manager's event; one change is not reported to both.
    if (OnStateChange)
        OnStateChange(this);
    else
        TKx2ConnectionManager::GetInstance()->ProcessServerConnectEvent(this);
}

void TSocketInstance::SetSocketStatus(bool state) {
    connected = state;
    if (state && verifyOnConnect)
        Verify();
}

void TSocketInstance::Verify() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (!session)
        return;
    Verify(session->GetSessionID(), session->GetServerUserID());
}

// Builds a line of fields separated by bars. Session id S1 and user U7 give
// "session|0|S1|13|U7|40|1|". The text to send and the text to log are built side by side, so a
// field added to one must be added to the other, masked there if it is secret.
void TSocketInstance::Verify(const QString& sessionId, const QString& userId) {
    if (!verifyOnConnect || !m_client)
        return;
    QString line = QStringLiteral("session|0|") + sessionId + QStringLiteral("|13|") + userId +
                   QStringLiteral("|40|1|");
    // The log shows neither the session id nor the token, nor their lengths.
    QString logged = QStringLiteral("session|0|") + stars(sessionId) + QStringLiteral("|13|") +
                     userId + QStringLiteral("|40|1|");
    // Only these two services get the session token. With token T9 the line ends in
    // "40|1|109|T9|"; with an empty token the whole field is left out.
    if (serviceName == QLatin1String("STOCKPRCDDS") ||
        serviceName == QLatin1String("FUTUREPRCDDS")) {
        TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        const QString token = session ? session->GetToken() : QString();
        if (!token.isEmpty()) {
            line += QStringLiteral("109|") + token + QLatin1Char('|');
            logged += QStringLiteral("109|") + stars(token) + QLatin1Char('|');
        }
    }
    m_client->SendMessage(line.toLatin1());
    // The port only serves the log entry; 0 is logged when there is no client or no socket to ask.
    rt::TClientSocket* socket = m_client ? m_client->GetClientSocket() : nullptr;
    const int localPort = socket && socket->Socket() ? socket->Socket()->LocalPort() : 0;
    zubLogMsg(QStringLiteral(">Verify(") + QString::number(localPort) + QStringLiteral(")|") +
                  zubMaskLine(logged),
              zubLogInfo);
}

// The record keeps the flag whatever the client's class is, since Verify tests it there; only a
// wrapped client is told as well.
void TSocketInstance::SetIsNeedVerify(bool flag) {
    verifyOnConnect = flag;
    if (TWrappedZUBServiceClient* client = gated(m_client.data()))
        client->SetNeedVerify(flag);
}

// The name is also the key GetSocketInstance searches by and decides in Verify whether the token
// is sent, so renaming changes both.
void TSocketInstance::SetSocketName(const QString& name) {
    serviceName = name;
    if (m_client)
        m_client->ChangeName(name);
}

// ---------------------------------------------------------------------------------------
// TServerInstance

TServerInstance::TServerInstance(const QString& id) : instanceId(id) {}

TServerInstance::~TServerInstance() = default;

// The match is exact and case-sensitive. The instance keeps ownership of the record returned.
TSocketInstance* TServerInstance::GetSocketInstance(const QString& serviceName) const {
    for (const auto& socket : m_sockets) {
        if (socket->serviceName == serviceName)
            return socket.get();
    }
    return nullptr;
}

// Adds a record, or moves the existing one of that name to a new target. The verify and noDelay
// arguments are used only for a new record.
void TServerInstance::AddNewServer(const QString& serviceName, const QString& host, bool verify,
                                   bool noDelay, const QString& serverName, int port) {
    if (serviceName.isEmpty())
        return;
    TSocketInstance* socket = GetSocketInstance(serviceName);
    if (!socket) {
        auto record = std::make_unique<TSocketInstance>(instanceId, noDelay, serverName, port, host,
                                                        serviceName);
        record->verifyOnConnect = verify;
        m_sockets.push_back(std::move(record));
        return;
    }
    // Repeating an unchanged entry must not drop a live connection.
    if (socket->host == host && socket->port == port && socket->serverName == serverName)
        return;
    // Worked out before the fields are overwritten, as the comparison would find no difference
    // afterwards. A change of server name alone updates the record but does not reconnect.
    const bool moved = socket->host != host || socket->port != port;
    socket->host = host;
    socket->serverName = serverName;
    socket->port = port;
    zubServiceClient* client = socket->client();
    if (!client)
        return;
    client->ChangeHost(host, port);
    if (moved) {
        client->Close();
        client->Connect();
    }
}

// Stops the client but leaves the record in the list, so GetSocketInstance still finds it.
void TServerInstance::DeleteServer(const QString& serviceName) {
    TSocketInstance* socket = GetSocketInstance(serviceName);
    if (!socket || !socket->client())
        return;
    zubServiceClient* client = socket->client();
    // Switched off before closing, so that the close is not followed by an automatic reconnect.
    client->autoReconnect = false;
    if (client->GetIsConnected())
        client->Close();
}

// ---------------------------------------------------------------------------------------
// TKx2ConnectionManager

TKx2ConnectionManager::TKx2ConnectionManager() = default;

// The library's closing routine has to be called while m_library still keeps the library loaded,
// which holds until this body ends.
TKx2ConnectionManager::~TKx2ConnectionManager() {
    if (m_library && m_loginAssignUnInit)
        m_loginAssignUnInit();
}

TKx2ConnectionManager* TKx2ConnectionManager::GetInstance() {
    auto& manager = registeredManager();
    if (!manager) {
        manager = std::make_unique<TKx2ConnectionManager>();
        freeAtExitOnce();
    }
    return manager.get();
}

// Destroys the previous manager, so pointers obtained earlier from GetInstance become invalid.
// After nullptr the next GetInstance makes a new manager.
void TKx2ConnectionManager::SetInstance(std::unique_ptr<TKx2ConnectionManager> manager) {
    registeredManager() = std::move(manager);
    if (registeredManager())
        freeAtExitOnce();
}

void TKx2ConnectionManager::LoadDLL(const QString& fileName) {
    if (fileName.isEmpty())
        return;
    std::unique_ptr<rt::TLibrary> library = rt::TLibrary::Load(fileName);
    if (!library)
        return;
    auto getId = library->proc<GetUserInstanceIDProc>("GetUserInstanceID");
    auto init = library->proc<LoginAssignInitProc>("LoginAssignInit");
    auto unInit = library->proc<LoginAssignUnInitProc>("LoginAssignUnInit");
    // All three procedures are required. If one is missing, the new library is dropped and the
    // members keep their earlier values.
    if (getId && init && unInit) {
        // The library is kept as a member because the procedure pointers are valid only while it
        // is loaded.
        m_library = std::move(library);
        m_getUserInstanceID = getId;
        m_loginAssignInit = init;
        m_loginAssignUnInit = unInit;
        m_loginAssignInit(0, 0);
    } else {
        zubLogMsg(QStringLiteral("Load DLL Failed"), zubLogInfo);
    }
}

// Adding a known id returns the existing instance. The map and m_instanceIds must hold the same
// ids, because FreeAllSocket and GetConnectedState walk the list and use each looked-up instance
// without a null test.
TServerInstance* TKx2ConnectionManager::AddServerInstance(const QString& id) {
    auto found = m_instances.find(id);
    if (found != m_instances.end())
        return found->second.get();
    auto instance = std::make_unique<TServerInstance>(id);
    TServerInstance* result = instance.get();
    m_instances.emplace(id, std::move(instance));
    m_instanceIds.append(id);
    return result;
}

TServerInstance* TKx2ConnectionManager::GetServerInstance(const QString& id) const {
    auto found = m_instances.find(id);
    return found == m_instances.end() ? nullptr : found->second.get();
}

// The prefix keeps a user and an account with the same key apart in the cache: 100 becomes "U_100"
// or "A_100".
QString TKx2ConnectionManager::MappingUserID(const QString& key, bool isAccount) {
    return (isAccount ? QStringLiteral("A_") : QStringLiteral("U_")) + key;
}

// Replaces an id already cached, and spares the library query for this key.
void TKx2ConnectionManager::AddZubId(const QString& key, bool isAccount, const QString& id) {
    m_idCache[MappingUserID(key, isAccount)] = TZubID(id);
}

TServerInstance* TKx2ConnectionManager::GetServerInstanceByID(const QString& key, bool isAccount,
                                                              int extra) {
    QString lookup = key;
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    if (profile.Mode == 0) {
        // Supervisor mode is the session's "SupervisorMode" entitlement.
        TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        const bool supervisor =
            session && session->CheckEntitlement(QStringLiteral("SupervisorMode"));
        // In mode 0 a session without the supervisor right is served by its own login's instance,
        // whatever key was asked for: under login BOB, user 100 is looked up as "U_BOB".
        // OldSettings does the same for supervisors.
        if (session && (!supervisor || profile.OldSettings))
            lookup = session->GetLoginID();
    }
    const QString cacheKey = MappingUserID(lookup, isAccount);
    QString id;
    auto cached = m_idCache.find(cacheKey);
    if (cached != m_idCache.end()) {
        id = cached->second.id;
    } else {
        // The library is asked only on a cache miss. An empty answer is cached too, so the key
        // stays unresolved until AddZubId replaces it.
        id = GetInstanceIDOfUser(lookup, isAccount, extra);
        m_idCache[cacheKey] = TZubID(id);
    }
    if (id.isEmpty())
        return nullptr;
    return GetServerInstance(id);
}

QString TKx2ConnectionManager::GetInstanceIDOfUser(const QString& key, bool isAccount, int extra) {
    if (key.isEmpty() || !m_getUserInstanceID)
        return QString();
    // This buffer must outlive the call below, since keyText points into it. The answer is copied
    // into a QString before returning, and a null answer becomes an empty id.
    const QByteArray text = rt::stringToAnsi(key);
    const char* keyText = text.constData();
    const char* result = nullptr;
    m_getUserInstanceID(&keyText, isAccount ? 1 : 0, extra, &result);
    return result ? rt::ansiToString(QByteArray(result)) : QString();
}

std::unique_ptr<zubServiceClient> TKx2ConnectionManager::GetZubServiceClient(const QString& host,
                                                                             int port, bool noDelay,
                                                                             bool secure) {
    // The tunnel is tested first, so there encryption is a flag on the tunnel service and not a
    // class of its own.
    if (isTunnelNetwork()) {
        auto service = std::make_unique<ThtcService>(host, noDelay, port);
        service->SetMode(2);
        service->secure = secure;
        return service;
    }
    if (secure) {
        // A setting that starts with Y or y, such as "yes", turns the plain fallback off; an empty
        // value leaves it on.
        auto client = std::make_unique<zubSecureClient>(nullptr, host, port, noDelay);
        // A server that cancels the encryption is served in plain text, unless the broker's
        // configuration demands it: then the link stays closed and the user is told.
        client->allowPlainFallback =
            !TKx2ApplicationProfile::GetInstance()
                 .getValue(QStringLiteral("CLIENT APP"), QStringLiteral("RequireEncryption"))
                 .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
        return client;
    }
    return std::make_unique<TKx2ZubServiceClient>(nullptr, host, port, noDelay);
}

std::unique_ptr<zubServiceClient> TKx2ConnectionManager::GetZubServiceClient(const QString& section,
                                                                             bool secure) {
    try {
        if (isTunnelNetwork()) {
            auto service = std::make_unique<ThtcService>(section);
            service->SetMode(2);
            service->secure = secure;
            return service;
        }
        if (secure)
            return std::make_unique<zubSecureClient>(nullptr, section);
        return std::make_unique<TKx2ZubServiceClient>(nullptr, section);
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Create Socket Error:") + section + QLatin1Char(',') +
                      QString::fromLocal8Bit(e.what()),
                  zubLogInfo);
        // A client with no usable target stands in for the failed one, so callers get an object
        // and need no null test.
        return std::make_unique<TKx2ZubServiceClient>(nullptr, QStringLiteral("0.0.0.0"), 0, false);
    }
}

std::unique_ptr<zubServiceClient> TKx2ConnectionManager::GetZubServiceSession(const QString& host,
                                                                              int port,
                                                                              bool noDelay) {
    if (isTunnelNetwork()) {
        auto service = std::make_unique<ThtcServiceSession>(host, noDelay, port);
        service->SetMode(2);
        return service;
    }
    return std::make_unique<TKx2zubServiceSession>(nullptr, host, port, noDelay);
}

// Silences and closes a client without deleting it; its owner still does that. Reconnecting is
// disabled and the callbacks are cleared before the close, so the close neither starts a new
// attempt nor reaches the record.
void TKx2ConnectionManager::FreeSocket(zubServiceClient* client) {
    if (!client)
        return;
    client->SetKeepAlive(false);
    client->autoReconnect = false;
    client->reconnectTimer.stop();
    client->OnMessage = nullptr;
    client->OnConnect = nullptr;
    client->Close();
}

void TKx2ConnectionManager::FreeAllSocket() {
    for (TSocketInstance* named : {ITS, PRCDDS, ORDDEPDDS, RISKMAN}) {
        if (named)
            FreeSocket(named->client());
    }
    for (const QString& id : m_instanceIds) {
        TServerInstance* instance = GetServerInstance(id);
        for (int i = 0; i < instance->GetSocketCount(); ++i)
            FreeSocket(instance->GetSocketAt(i)->client());
    }
}

// Counts the instances whose client for this service is active; one without the service or without
// a client does not count. Two active of three give "2 of 3 Connected" and state 1, none gives
// state 2, and all three leave state at -1, the value an empty name also gives.
QString TKx2ConnectionManager::GetConnectedState(const QString& serviceName, int& state) const {
    state = -1;
    if (serviceName.isEmpty())
        return QString();
    int active = 0;
    for (const QString& id : m_instanceIds) {
        TSocketInstance* socket = GetServerInstance(id)->GetSocketInstance(serviceName);
        if (socket && socket->client() && socket->client()->GetActive())
            ++active;
    }
    const int total = GetServerInsCount();
    if (active == 0)
        state = 2;
    else if (active < total)
        state = 1;
    return QStringLiteral("%1 of %2 Connected").arg(active).arg(total);
}

// An empty host or port 0 keeps the current value: for a socket at a:100, an empty host with port
// 200 means a:200. False is returned both when the target is already the current one and when the
// switch failed; only the failure is logged here.
bool TKx2ConnectionManager::SwitchConnectionTo(TSocketInstance* socket, const QString& host,
                                               int port) {
    if (!socket)
        return false;
    const QString newHost = host.isEmpty() ? socket->host : host;
    const int newPort = port != 0 ? port : socket->port;
    if (newHost.compare(socket->host, Qt::CaseInsensitive) == 0 && newPort == socket->port)
        return false;
    try {
        zubServiceClient* client = socket->client();
        // The old link is closed before the target changes, and Connect follows the change so that
        // it uses the new target.
        if (client)
            client->Close();
        socket->ChangeHost(newHost, socket->serverName, newPort);
        if (client)
            client->Connect();
        // A client that kept its old target has not moved, whatever it was told.
        if (client &&
            (client->host.compare(newHost, Qt::CaseInsensitive) != 0 || client->port != newPort))
            throw rt::Exception(QStringLiteral("%1 still connects to %2:%3")
                                    .arg(socket->serviceName, client->host)
                                    .arg(client->port));
        zubLogMsg(QStringLiteral("Change Host[%1] to %2:%3")
                      .arg(socket->serviceName, newHost)
                      .arg(newPort),
                  zubLogInfo);
        return true;
    } catch (const std::exception& e) {
        zubLogMsg(
            QStringLiteral("Switch Connection Failed:%1").arg(QString::fromLocal8Bit(e.what())),
            zubLogError);
        return false;
    }
}

// Receives the changes of records that have no listener of their own. Without a handler the event
// is dropped, but the record's state is already updated.
void TKx2ConnectionManager::ProcessServerConnectEvent(TSocketInstance* socket) {
    if (OnSocketStateChange)
        OnSocketStateChange(socket);
}
