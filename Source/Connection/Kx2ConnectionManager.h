#pragma once

#include "zubServiceClient.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TKx2ConnectionManager;
namespace rt {
class TLibrary;
}

// One connection of a server instance: which service it is, where it goes and the client
// that carries it. The record only refers to its client unless it was handed ownership.
class TSocketInstance {
public:
    TSocketInstance(const QString& instanceId, bool noDelay, const QString& serverName, int port,
                    const QString& host, const QString& serviceName);
    ~TSocketInstance();
    TSocketInstance(const TSocketInstance&) = delete;
    TSocketInstance& operator=(const TSocketInstance&) = delete;

    // Attaches the client; its connect callback becomes SocketOnConnect of this record.
    void AssignedSocket(zubServiceClient* client);
    // The same, and the record keeps the client for its lifetime.
    void AssignedSocket(std::unique_ptr<zubServiceClient> client);
    void ChangeHost(const QString& host, const QString& serverName, int port);
    void SetSocketStatus(bool state);
    void Verify();
    void Verify(const QString& sessionId, const QString& userId);
    void SetIsNeedVerify(bool flag);
    void SetSocketName(const QString& name);
    void SocketOnConnect(QObject* socket, bool state);

    zubServiceClient* client() const { return m_client.data(); }

    QString instanceId;
    QString serviceName;
    QString serverName;
    QString host;
    int port = 0;
    bool connected = false;
    bool verifyOnConnect = false;
    bool noDelay = false;
    // Told of every change of the connection's state; unset, the registered manager's
    // ProcessServerConnectEvent is.
    std::function<void(TSocketInstance*)> OnStateChange;

private:
    QPointer<zubServiceClient> m_client;
    std::unique_ptr<zubServiceClient> m_owned;
};

// One server instance with its sockets by service name, in the order they were added.
class TServerInstance {
public:
    explicit TServerInstance(const QString& id);
    ~TServerInstance();
    TServerInstance(const TServerInstance&) = delete;
    TServerInstance& operator=(const TServerInstance&) = delete;

    void AddNewServer(const QString& serviceName, const QString& host, bool verify, bool noDelay,
                      const QString& serverName, int port);
    void DeleteServer(const QString& serviceName);
    TSocketInstance* GetSocketInstance(const QString& serviceName) const;
    int GetSocketCount() const { return static_cast<int>(m_sockets.size()); }
    // The socket at a position of insertion order.
    TSocketInstance* GetSocketAt(int index) const { return m_sockets[index].get(); }

    QString instanceId;

private:
    std::vector<std::unique_ptr<TSocketInstance>> m_sockets;
};

// The instance id that serves a user or an account.
class TZubID {
public:
    explicit TZubID(const QString& id = QString()) : id(id) {}
    QString id;
};

// The process's server instances and their sockets: which instance serves a user or an
// account (asked of the outside login-assignment library, then cached), the connections
// made for the network type chosen at login, and the main service sockets that views and
// models share.
class TKx2ConnectionManager {
public:
    TKx2ConnectionManager();
    ~TKx2ConnectionManager();
    TKx2ConnectionManager(const TKx2ConnectionManager&) = delete;
    TKx2ConnectionManager& operator=(const TKx2ConnectionManager&) = delete;

    // The registered manager; an empty one is made on first use.
    static TKx2ConnectionManager* GetInstance();
    // Registers the manager made at login (the previous one is freed; nullptr forgets it).
    static void SetInstance(std::unique_ptr<TKx2ConnectionManager> manager);

    void LoadDLL(const QString& fileName);
    bool IsDLLLoaded() const { return m_getUserInstanceID != nullptr; }

    TServerInstance* AddServerInstance(const QString& id);
    TServerInstance* GetServerInstanceByID(const QString& key, bool isAccount, int extra = 0);
    QString GetInstanceIDOfUser(const QString& key, bool isAccount, int extra = 0);
    static QString MappingUserID(const QString& key, bool isAccount);
    void AddZubId(const QString& key, bool isAccount, const QString& id);
    int GetServerInsCount() const { return static_cast<int>(m_instanceIds.size()); }
    const QStringList& InstanceIDs() const { return m_instanceIds; }
    TServerInstance* GetServerInstance(const QString& id) const;

    // The connection factories: a tunnel connection for network type "T", else a direct
    // (or, when secure, an encrypted direct) client. None of them connects. An encrypted
    // client made from host and port goes on in plain text when its server cancels the
    // encryption, unless "RequireEncryption" of "CLIENT APP" starts with Y.
    static std::unique_ptr<zubServiceClient> GetZubServiceClient(const QString& host, int port,
                                                                 bool noDelay, bool secure);
    static std::unique_ptr<zubServiceClient> GetZubServiceClient(const QString& section,
                                                                 bool secure);
    static std::unique_ptr<zubServiceClient> GetZubServiceSession(const QString& host, int port,
                                                                  bool noDelay);

    static void FreeSocket(zubServiceClient* client);
    void FreeAllSocket();

    QString GetConnectedState(const QString& serviceName, int& state) const;
    bool SwitchConnectionTo(TSocketInstance* socket, const QString& host, int port);
    void ProcessServerConnectEvent(TSocketInstance* socket);

    // The main service sockets, set by the main window when it opens them (not owned).
    TSocketInstance* ITS = nullptr;
    TSocketInstance* PRCDDS = nullptr;
    TSocketInstance* BOAPI = nullptr;
    TSocketInstance* MARGINCALL = nullptr;
    TSocketInstance* ORDDEPDDS = nullptr;
    TSocketInstance* STOCKPRCDDS = nullptr;
    TSocketInstance* FUTUREPRCDDS = nullptr;
    TSocketInstance* RISKMAN = nullptr;
    TSocketInstance* QOE = nullptr;
    TSocketInstance* HISD = nullptr;

    // Called with a socket record whenever its connection changes state.
    std::function<void(TSocketInstance*)> OnSocketStateChange;

private:
    using GetUserInstanceIDProc = void (*)(const char** key, int isAccount, int extra,
                                           const char** result);
    using LoginAssignInitProc = void (*)(int, int);
    using LoginAssignUnInitProc = void (*)();

    std::map<QString, std::unique_ptr<TServerInstance>> m_instances;
    QStringList m_instanceIds;
    std::map<QString, TZubID> m_idCache;
    std::unique_ptr<rt::TLibrary> m_library;
    GetUserInstanceIDProc m_getUserInstanceID = nullptr;
    LoginAssignInitProc m_loginAssignInit = nullptr;
    LoginAssignUnInitProc m_loginAssignUnInit = nullptr;
};
