/*
 * Common ground for the line-protocol client and server: it loads a service's endpoint and options
 * from the configuration file, builds message readers and writers, and sets socket options with
 * log lines. setName fills the public fields, which the derived classes read when they open
 * sockets. newWriter goes through the virtual CreateMessageWriter, so a derived class can swap the
 * writer type and still get the delay settings.
 */
#include "zubService.h"

#include "rtClock.h"
#include "rtSocket.h"
#include "rtSysUtils.h"
#include "zubIni.h"
#include "zubLog.h"
#include "zubMsgReader.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

zubService::zubService(QObject* owner) : QObject(owner) {}

zubService::zubService(QObject* owner, const QString& section) : QObject(owner) {
    setName(section);
}

zubService::~zubService() = default;

std::unique_ptr<zubMsgWriter> zubService::CreateMessageWriter(rt::TCustomWinSocket* socket) {
    return std::make_unique<zubMsgWriter>(socket);
}

std::unique_ptr<zubMsgReader> zubService::CreateMessageReader(rt::TCustomWinSocket* socket) {
    return std::make_unique<zubMsgReader>(socket);
}

void zubService::SetOnMessageDelay(const TMessageDelayEvent& handler) {
    OnMessageDelay = handler;
}

// Threshold and handler are copied as they stand now. A writer made earlier does not see a later
// SetOnMessageDelay of this class, which is why the client and the server override it to reach
// their live writers.
std::unique_ptr<zubMsgWriter> zubService::newWriter(rt::TCustomWinSocket* socket) {
    std::unique_ptr<zubMsgWriter> writer = CreateMessageWriter(socket);
    writer->delayThreshold = delaythreshold;
    writer->OnMessageDelay = OnMessageDelay;
    return writer;
}

void zubService::setName(const QString& section) {
    serviceName = section;
    zubLogMsg(QStringLiteral("Create Socket:") + section, zubLogInfo);
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    if (ini->ReadSectionValues(section).isEmpty())
        throw EServiceConfigError(QStringLiteral("Cannot find section ") + section +
                                  QStringLiteral(" in configuration file"));
    const QString newHost = ini->ReadString(section, QStringLiteral("host"), QString());
    if (newHost.isEmpty())
        throw EServiceConfigError(QStringLiteral("Cannot get host name of service ") + section);
    int newPort = 0;
    if (!rt::TryStrToInt(ini->ReadString(section, QStringLiteral("port"), QString()), newPort))
        throw EServiceConfigError(QStringLiteral("Cannot get port number of service ") + section);
    const QString noDelayText = ini->ReadString(section, QStringLiteral("nodelay"), QString());
    // The fields are set after the host and port checks, so a section without a usable port leaves
    // the former endpoint in place. serviceName has changed by then, even when one of the checks
    // throws.
    host = newHost;
    port = newPort;
    // The first letter decides, in either case: "Yes" and "y" turn it on, while "1", "true" or a
    // missing key leave it off.
    nodelay = noDelayText.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
    delaythreshold = ini->ReadInteger(section, QStringLiteral("delaythreshold"), 5000);
}

void zubService::setKeepAliveOption(rt::TCustomWinSocket* socket) {
    if (!socket->SetOption(SOL_SOCKET, SO_KEEPALIVE, 1))
        zubLogMsg(QStringLiteral("Cannot set Socket KeepAlive"), zubLogError);
}

void zubService::setNoDelayOption(rt::TCustomWinSocket* socket) {
    if (!socket->SetOption(IPPROTO_TCP, TCP_NODELAY, 1)) {
        zubLogMsg(QStringLiteral("Cannot set Socket TCP_NODELAY"), zubLogError);
        return;
    }
    zubLogMsg(QStringLiteral("Set Socket option TCP_NODELAY"), zubLogInfo);
    // The option is read back so that the log shows what the socket reports, not what was asked
    // for.
    int value = 0;
    socket->GetOption(IPPROTO_TCP, TCP_NODELAY, value);
    zubLogMsg(QStringLiteral("New TCP_NODELAY option is %1").arg(value), zubLogInfo);
}

QString zubService::errorKindWord(int kind) {
    switch (kind) {
        case rt::eeGeneral:
            return QStringLiteral("General");
        case rt::eeSend:
            return QStringLiteral("Send");
        case rt::eeReceive:
            return QStringLiteral("Receive");
        case rt::eeConnect:
            return QStringLiteral("Connect");
        case rt::eeDisconnect:
            return QStringLiteral("Disconnect");
        case rt::eeAccept:
            return QStringLiteral("Accept");
        default:
            return QString();
    }
}
