#pragma once

#include "rtClock.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace rt {
class TLibrary;
}

// The secured link of the Security network mode. An outside agent library carries every
// server connection: we hand it the security server, the credentials and optionally an HTTP
// proxy, ask it to forward a local port to each real server, and connect our ordinary
// clients to 127.0.0.1 at those ports. The link's status is watched on a timer; when it
// drops the user is asked whether to link again.
class TSecurityLink {
public:
    // The agent every installation ships.
    static constexpr const char* AgentLibraryName = "zevor_link_agent.dll";

    // Agent status values.
    enum { stLinked = 1, stDisconnected = 0, stTcpError = -1, stBadLogin = -2, stTimeOut = -3 };

    static TSecurityLink& GetInstance();
    // Replaces the process-wide link (tests; nullptr forgets it).
    static void SetInstance(std::unique_ptr<TSecurityLink> link);

    // Loads the agent of that name; a missing agent or entry is logged and its calls skipped.
    explicit TSecurityLink(const QString& agentName = QString::fromLatin1(AgentLibraryName));
    ~TSecurityLink();
    TSecurityLink(const TSecurityLink&) = delete;
    TSecurityLink& operator=(const TSecurityLink&) = delete;

    // Reads the link's settings from that section of the configuration store.
    void initialSetting(const QString& section);
    bool Connect();
    // Forwards the local port of the same number to host:port.
    bool forwardMapping(const QString& host, const QString& port);
    bool Disconnect();
    // The status timer's handler; also run at once when linking did not succeed.
    void HandleCheckStatus();

    // The link's settings.
    QString host;
    QString port;
    QString userName;
    QString password;
    QString timeOut = QStringLiteral("40000");
    int shellMode = 0;
    QString proxyAddress;
    QString proxyPort;
    QString proxyProtocol;
    QString proxyUserName;
    QString proxyPassword;
    bool useProxy = false;
    static constexpr int DefaultCheckStatusInterval = 1000;
    int checkStatusInterval = DefaultCheckStatusInterval;

    rt::ClockTimer statusTimer;

    bool agentLoaded() const { return m_library != nullptr; }

private:
    using TVoidProc = void (*)();
    using TTextProc = void (*)(const char*);
    using TText2Proc = void (*)(const char*, const char*);
    using TLinkProc = void (*)(int, int);
    using TStatusProc = int (*)();

    void LoadOstLinkDLL(const QString& name);
    int status() const;
    static void callText(TTextProc proc, const QString& text);

    std::unique_ptr<rt::TLibrary> m_library;
    TVoidProc m_reset = nullptr;
    TTextProc m_initialize = nullptr;
    TTextProc m_setServer = nullptr;
    TTextProc m_setUserName = nullptr;
    TTextProc m_setPasswd = nullptr;
    TText2Proc m_setProxy = nullptr;
    TTextProc m_setProxyUserName = nullptr;
    TTextProc m_setProxyPassword = nullptr;
    TLinkProc m_link = nullptr;
    TLinkProc m_relink = nullptr;
    TStatusProc m_getStatus = nullptr;
    TTextProc m_portForward = nullptr;
    TVoidProc m_exit = nullptr;
};
