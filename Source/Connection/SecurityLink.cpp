#include "SecurityLink.h"

#include "KX2Dialogs.h"
#include "UserConfigMgr.h"
#include "rtCodePage.h"
#include "rtLibrary.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QStringList>

namespace {

std::unique_ptr<TSecurityLink>& instanceSlot() {
    static std::unique_ptr<TSecurityLink> instance;
    return instance;
}

// The reconnect question of each status; localisable texts of the program.
const char* const txtLinkDisconnected = "Security Link Disconnected;";
const char* const txtTimeDelay = "TimeDelay: Server Shutdown Or Server IP Not Correct!";
const char* const txtBadLogin = "UserName Or Password Not Correct!";
const char* const txtTcpError = "TCP Error Or Refuse From Server!";
const char* const txtReconnect = "Do you want to reconnect?";

struct StatusText {
    QStringList lines;
    QString log;
};

StatusText statusText(int status) {
    const QString head = QString::fromLatin1(txtLinkDisconnected);
    const QString ask = QString::fromLatin1(txtReconnect);
    switch (status) {
        case TSecurityLink::stTimeOut:
            return {
                {head, QString::fromLatin1(txtTimeDelay), ask},
                QStringLiteral("Security link disconnected, timeDelay: caused by server shutdown "
                               "or server IP not correct")};
        case TSecurityLink::stBadLogin:
            return {{head, QString::fromLatin1(txtBadLogin), ask},
                    QStringLiteral(
                        "Security link disconnected, caused by userName or password not correct")};
        case TSecurityLink::stTcpError:
            return {{head, QString::fromLatin1(txtTcpError), ask},
                    QStringLiteral(
                        "Security link disconnected, caused by TCP error or refuse from server!")};
        case TSecurityLink::stDisconnected:
            return {{head, ask}, QStringLiteral("Security link disconnected")};
        default:
            // A status the agent does not document: still a lost link, so the user is asked,
            // but there is nothing more to say about its cause.
            return {{head, ask},
                    QStringLiteral("Security link disconnected, status %1").arg(status)};
    }
}

}  // namespace

TSecurityLink& TSecurityLink::GetInstance() {
    std::unique_ptr<TSecurityLink>& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<TSecurityLink>();
    return *slot;
}

void TSecurityLink::SetInstance(std::unique_ptr<TSecurityLink> link) {
    instanceSlot() = std::move(link);
}

TSecurityLink::TSecurityLink(const QString& agentName) {
    statusTimer.OnTimer = [this] { HandleCheckStatus(); };
    LoadOstLinkDLL(agentName);
}

TSecurityLink::~TSecurityLink() {
    statusTimer.stop();
    Disconnect();
}

void TSecurityLink::LoadOstLinkDLL(const QString& name) {
    if (name.isEmpty())
        return;
    m_library = rt::TLibrary::Load(name);
    if (!m_library) {
        zubLogMsg(QStringLiteral("Load DLL ") + name + QStringLiteral("Failed!"), zubLogInfo);
        return;
    }
    // The log names the entry as the agent's documentation always spelled it.
    auto lookup = [this](auto& slot, const char* entry, const char* logged = nullptr) {
        using F = std::remove_reference_t<decltype(slot)>;
        slot = m_library->proc<F>(entry);
        if (!slot) {
            zubLogMsg(QStringLiteral("Function [") + QString::fromLatin1(logged ? logged : entry) +
                          QStringLiteral("] not found in DLL"),
                      zubLogInfo);
        }
    };
    lookup(m_reset, "zevor_ostlink_reset");
    lookup(m_initialize, "zevor_ostlink_initialize");
    lookup(m_setServer, "zevor_ostlink_set_server");
    lookup(m_setUserName, "zevor_ostlink_set_username");
    lookup(m_setPasswd, "zevor_ostlink_set_passwd");
    lookup(m_setProxy, "zevor_ostlink_set_proxy");
    lookup(m_setProxyUserName, "zevor_ostlink_set_proxy_userName",
           "zevor_ostlink_set_proxy_username");
    lookup(m_setProxyPassword, "zevor_ostlink_set_proxy_password");
    lookup(m_link, "zevor_ostlink_link");
    lookup(m_relink, "zevor_ostlink_relink");
    lookup(m_getStatus, "zevor_ostlink_get_status");
    lookup(m_portForward, "zevor_ostlink_port_forward");
    lookup(m_exit, "zevor_ostlink_exit");
}

void TSecurityLink::initialSetting(const QString& section) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    if (section.isEmpty() || !config.IsExamineSection(section)) {
        zubLogMsg(QStringLiteral("Cannot find section ") + section +
                      QStringLiteral(" in configuration file"),
                  zubLogInfo);
        return;
    }
    auto read = [&](const char* key) { return config.GetStrValue(section, QLatin1String(key)); };
    host = read("host");
    port = read("port");
    userName = read("UserName");
    password = read("Password");
    timeOut = read("TimeOut");
    if (timeOut.isEmpty())
        timeOut = QStringLiteral("40000");
    shellMode = rt::StrToIntDef(read("ShellMode"), 0);
    proxyAddress = read("ProxyIp");
    proxyPort = read("ProxyPort");
    proxyProtocol = read("ProxyProtocol");
    proxyUserName = read("ProxyUserName");
    proxyPassword = read("ProxyPassword");
    const QString use = read("IsUseProxy");
    useProxy = use.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
    checkStatusInterval = rt::StrToIntDef(read("CheckStatusInterval"), DefaultCheckStatusInterval);
    // A timer of 0 ms or less would poll the agent without pause.
    if (checkStatusInterval <= 0)
        checkStatusInterval = DefaultCheckStatusInterval;
}

void TSecurityLink::callText(TTextProc proc, const QString& text) {
    if (!proc)
        return;
    const QByteArray bytes = rt::stringToAnsi(text);
    proc(bytes.constData());
}

bool TSecurityLink::Connect() {
    if (m_reset)
        m_reset();
    callText(m_initialize, timeOut);
    callText(m_setServer, host + QLatin1Char(':') + port);
    callText(m_setUserName, userName);
    callText(m_setPasswd, password);
    if (useProxy) {
        if (m_setProxy) {
            const QByteArray protocol = rt::stringToAnsi(proxyProtocol);
            const QByteArray address =
                rt::stringToAnsi(proxyAddress + QLatin1Char(':') + proxyPort);
            m_setProxy(protocol.constData(), address.constData());
        }
        callText(m_setProxyUserName, proxyUserName);
        callText(m_setProxyPassword, proxyPassword);
    }
    if (m_link)
        m_link(shellMode, 1);
    statusTimer.setInterval(checkStatusInterval);
    if (status() == stLinked) {
        zubLogMsg(QStringLiteral("Security Server connect success"), zubLogInfo);
        statusTimer.start();
    } else {
        HandleCheckStatus();
    }
    return true;
}

bool TSecurityLink::forwardMapping(const QString& forwardHost, const QString& forwardPort) {
    if (!m_portForward)
        return false;
    callText(m_portForward,
             forwardPort + QLatin1Char(':') + forwardHost + QLatin1Char(':') + forwardPort);
    return true;
}

bool TSecurityLink::Disconnect() {
    // A link we end ourselves is no drop to ask about.
    statusTimer.stop();
    if (!m_exit)
        return false;
    m_exit();
    return true;
}

int TSecurityLink::status() const {
    return m_getStatus ? m_getStatus() : stDisconnected;
}

void TSecurityLink::HandleCheckStatus() {
    const int current = status();
    if (current == stLinked)
        return;
    const StatusText text = statusText(current);
    zubLogMsg(text.log, zubLogError);
    statusTimer.stop();
    const int answer =
        KX2MessageDlg(text.lines.join(QStringLiteral("\r\n")), rt::mtError, rt::mbYesNo, 0);
    if (answer != rt::mrYes)
        return;
    if (m_relink)
        m_relink(shellMode, 1);
    statusTimer.start();
}
