#include "htcDriver.h"

#include "htcService.h"
#include "httpMessage.h"
#include "httpServiceClient.h"
#include "rtCodePage.h"
#include "rtInternetSettings.h"
#include "zubIni.h"
#include "zubLog.h"
#include "zubLogMask.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

const QString TunnelSection = QStringLiteral("HTTPTUNNEL");
constexpr int MaxPollInterval = 15;

std::unique_ptr<ThtcDriver>& driverInstance() {
    static std::unique_ptr<ThtcDriver> driver;
    return driver;
}

}  // namespace

// ---- ThttpConnect

ThttpConnect::ThttpConnect(const QString& section) : sectionName(section) {
    initConfig();
    start();
}

ThttpConnect::ThttpConnect(const QString& host, int port) : targetHost(host), targetPort(port) {
    initConfig();
    start();
}

ThttpConnect::~ThttpConnect() {
    pollTimer.stop();
    if (ThtcDriver* driver = driverInstance().get())
        driver->forget(this);
}

void ThttpConnect::start() {
    pollInterval = 2;
    pollTimer.setInterval(pollInterval * 1000);
    pollTimer.OnTimer = [this] { poll(); };
    pollTimer.start();
    ThtcDriver::GetInstance().live.insert(this);
}

void ThttpConnect::initConfig() {
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    tunnelHost = ini->ReadString(TunnelSection, QStringLiteral("TunnelHost"), QString());
    tunnelPort = ini->ReadInteger(TunnelSection, QStringLiteral("TunnelPort"), 0);
    if (sectionName.isEmpty())
        return;
    targetHost = ini->ReadString(sectionName, QStringLiteral("host"), QString());
    targetPort = ini->ReadInteger(sectionName, QStringLiteral("port"), 0);
}

void ThttpConnect::setInterval(int seconds) {
    pollInterval = seconds;
    pollTimer.setInterval(seconds * 1000);
}

void ThttpConnect::poll() {
    // A failed tunnel has an id too, but nothing to poll for.
    if (tunnelId.isEmpty() || !tunnelUp)
        return;
    // The timer runs at the interval, so a tick lands on the interval's end: the poll is
    // due from there on.
    if (lastSendTime.isValid() &&
        lastSendTime.msecsTo(rt::Clock::now()) < qint64(pollInterval) * 1000)
        return;
    // A request of this connection still on its way will bring the waiting data as well;
    // another poll behind it would only lengthen the driver's queue.
    if (ThtcDriver::GetInstance().hasRequestOf(this))
        return;
    sendMessage(QByteArray());
}

void ThttpConnect::sendRequest(const QByteArray& page,
                               const QList<QPair<QByteArray, QByteArray>>& fields, bool pragma) {
    const QByteArray server = tunnelHost.toLatin1() + ':' + QByteArray::number(tunnelPort);
    httpRequest request;
    request.requestLine = "GET http://" + server + '/' + page + " HTTP/1.1";
    request.headers.setValue("Host", server);
    request.headers.setValue("Cache-Control", "no-cache");
    if (pragma)
        request.headers.setValue("Pragma", "no-cache");
    request.headers.setValue("Proxy-Connection", "Keep-Alive");
    request.headers.setValue("Connection", "Keep-Alive");
    TproxyData body;
    for (const auto& field : fields)
        body.setValue(field.first, field.second);
    request.body = body.toString();
    if (OnRequest)
        OnRequest(this, request.toMessage());
}

void ThttpConnect::setConnected(bool success) {
    tunnelUp = success;
}

void ThttpConnect::connect() {
    sendRequest("default.htm",
                {{"req", "connect"},
                 {"host", targetHost.toLatin1()},
                 {"port", QByteArray::number(targetPort)}},
                false);
}

void ThttpConnect::disconnect() {
    sendRequest("disconnect.htm",
                {{"req", "disconnect"}, {"id", tunnelId}, {"data", myHTTPEncode(sendBuffer)}},
                false);
}

void ThttpConnect::sendMessage(const QByteArray& data) {
    sendBuffer.append(data);
    if (!sendBuffer.isEmpty())
        setInterval(1);
    const QByteArray encoded = myHTTPEncode(sendBuffer);
    if (HTTPDecode(encoded) != sendBuffer)
        zubLogMsg(QStringLiteral("Incorrectly encoded string ") + htcLogText(encoded), zubLogError);
    sendBuffer.clear();
    sendRequest("send.htm", {{"req", "send"}, {"id", tunnelId}, {"data", encoded}}, true);
    lastSendTime = rt::Clock::now();
}

void ThttpConnect::processMessage(const QByteArray& data) {
    if (!data.isEmpty() && OnData)
        OnData(owningService, data);
}

void ThttpConnect::AppendOutput(const QByteArray& data) {
    sendBuffer.append(data);
}

// ---- ThtcDriver

ThtcDriver& ThtcDriver::GetInstance() {
    std::unique_ptr<ThtcDriver>& driver = driverInstance();
    if (!driver) {
        driver = std::make_unique<ThtcDriver>();
        // Its HTTP connection must go before the application's event machinery does.
        static bool cleanupAdded = false;
        if (!cleanupAdded && QCoreApplication::instance()) {
            qAddPostRoutine([] { driverInstance().reset(); });
            cleanupAdded = true;
        }
    }
    return *driver;
}

void ThtcDriver::ResetInstance() {
    driverInstance().reset();
}

ThtcDriver::ThtcDriver() {
    initConfig();
    GetProxyAddress();
    requestTimer.setSingleShot(true);
    requestTimer.OnTimer = [this] { onRequestTimeout(); };
}

ThtcDriver::~ThtcDriver() {
    // The tunnel connections belong to their services; they only stop reporting here.
    if (httpClient) {
        httpClient->OnMessage = nullptr;
        httpClient->OnConnect = nullptr;
    }
}

void ThtcDriver::initConfig() {
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    proxyHost = ini->ReadString(TunnelSection, QStringLiteral("proxyHost"), QString()).toLatin1();
    proxyPort = ini->ReadInteger(TunnelSection, QStringLiteral("proxyPort"), 0);
    closeAfterReply = ini->ReadString(TunnelSection, QStringLiteral("proxyConnection"),
                                      QString()) == QLatin1String("close");
    isProxyMode = ini->ReadString(TunnelSection, QStringLiteral("isProxyMode"), QString())
                      .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

void ThtcDriver::GetProxyAddress() {
    QString text;
    if (!rt::GetInternetProxy(text))
        return;
    zubLogMsg(QStringLiteral("Using Proxy >") + text, zubLogInfo);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    if (ok) {
        proxyHost = text.left(colon).toLatin1();
        proxyPort = port;
    } else {
        proxyHost.clear();
        proxyPort = 0;
    }
}

void ThtcDriver::addPending(ThttpConnect* connection) {
    if (connection && !pendingList.contains(connection))
        pendingList.append(connection);
}

void ThtcDriver::forget(ThttpConnect* connection) {
    live.erase(connection);
    pendingList.removeAll(connection);
    for (auto it = idTable.begin(); it != idTable.end();) {
        if (it.value() == connection)
            it = idTable.erase(it);
        else
            ++it;
    }
    for (QueuedRequest& queued : requestQueue) {
        if (queued.connection == connection)
            queued.connection = nullptr;
    }
    if (inFlight == connection)
        inFlight = nullptr;
}

bool ThtcDriver::isPending(ThttpConnect* connection) const {
    return pendingList.contains(connection);
}

bool ThtcDriver::hasRequestOf(ThttpConnect* connection) const {
    if (busy && inFlight == connection)
        return true;
    return std::any_of(requestQueue.begin(), requestQueue.end(),
                       [connection](const QueuedRequest& q) { return q.connection == connection; });
}

ThttpConnect* ThtcDriver::findById(const QByteArray& id) const {
    return idTable.value(id.toLower(), nullptr);
}

void ThtcDriver::SendProxyMessage(ThttpConnect* connection, const QByteArray& request) {
    if (busy) {
        requestQueue.push_back({connection, request});
        return;
    }
    zubLogMsg(QStringLiteral(">PROXY|%1|").arg(htcLogText(request)), zubLogDump);
    if (!httpClient) {
        httpClient = std::make_unique<httpServiceClient>(nullptr, QString::fromLatin1(proxyHost),
                                                         proxyPort, false);
        httpClient->OnMessage = [this](QObject* sender, const QByteArray& message) {
            processProxyMessage(sender, message);
        };
        httpClient->OnConnect = [this](QObject*, bool up) { onHttpConnect(up); };
    }
    inFlight = connection;
    connectInFlight = connection && isPending(connection) && request.contains("/default.htm HTTP/");
    busy = true;
    requestTimer.start(requestTimeout);
    httpClient->SendMessage(request);
}

void ThtcDriver::onHttpConnect(bool up) {
    if (up || !busy)
        return;
    // The request in flight will get no answer on a lost connection. Its data is not sent
    // again: the tunnel server may have passed it on already.
    failInFlight(QStringLiteral("Tunnel request lost with the HTTP connection"));
}

void ThtcDriver::failInFlight(const QString& why) {
    zubLogMsg(why, zubLogWarning);
    ThttpConnect* connection = inFlight;
    busy = false;
    inFlight = nullptr;
    connectInFlight = false;
    requestTimer.stop();
    partialBody.clear();
    if (httpClient)
        httpClient->resetStreams();
    if (connection && isPending(connection)) {
        pendingList.removeAll(connection);
        if (connection->owningService)
            connection->owningService->disconnected();
    }
    // After the socket has been closed, so the next request opens a new connection.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!busy)
                sendNext();
        },
        Qt::QueuedConnection);
}

void ThtcDriver::onRequestTimeout() {
    if (!busy)
        return;
    failInFlight(QStringLiteral("Tunnel request not answered within %1 ms").arg(requestTimeout));
    dropHttpConnection();
}

void ThtcDriver::dropHttpConnection() {
    if (httpClient)
        httpClient->Close();
}

void ThtcDriver::sendNext() {
    if (requestQueue.empty())
        return;
    QueuedRequest next = requestQueue.front();
    requestQueue.pop_front();
    SendProxyMessage(next.connection, next.request);
}

void ThtcDriver::processProxyMessage(QObject*, const QByteArray& message) {
    zubLogMsg(QStringLiteral("PROXY>|%1|").arg(htcLogText(message)), zubLogDump);
    httpReply* reply = httpClient ? httpClient->getReply() : nullptr;
    if (reply && httpClient->replyPending()) {
        // A piece of a chunked answer: the answer is complete only with its last chunk.
        partialBody += reply->body;
        if (partialBody.size() > httpReply::MaxBodyLength) {
            failInFlight(QStringLiteral("Tunnel answer too long"));
            dropHttpConnection();
        }
        return;
    }
    const QByteArray body = partialBody + (reply ? reply->body : QByteArray());
    partialBody.clear();
    try {
        if (reply)
            handleAnswer(body);
    } catch (const std::exception& e) {
        zubLogTrace(e, QStringLiteral("Tunnel answer"));
    }
    // A connect answer that named no waiting connection leaves the one that asked waiting
    // for good; it fails instead and its service tries again.
    if (connectInFlight && inFlight && isPending(inFlight)) {
        ThttpConnect* asked = inFlight;
        zubLogMsg(
            QStringLiteral("Tunnel connect answer matches no connection: %1").arg(htcLogText(body)),
            zubLogWarning);
        pendingList.removeAll(asked);
        if (asked->owningService)
            asked->owningService->disconnected();
    }
    answered(reply && reply->headers.value("Proxy-Connection") == "close");
}

void ThtcDriver::handleAnswer(const QByteArray& body) {
    TproxyData fields;
    fields.processData(body);
    QByteArray id = fields.value("id");
    if (id.isEmpty())
        id = fields.value("fromsock");
    const QByteArray status = fields.value("status");
    ThttpConnect* connection = findById(id);
    if (!connection) {
        bool ok = false;
        const int port = fields.value("port").toInt(&ok);
        if (!ok)
            return;
        const QByteArray host = fields.value("host");
        for (ThttpConnect* candidate : pendingList) {
            if (candidate->targetHost.toLatin1() == host && candidate->targetPort == port) {
                connection = candidate;
                break;
            }
        }
        if (!connection)
            return;
        connection->tunnelId = id;
        idTable.insert(id.toLower(), connection);
        pendingList.removeAll(connection);
        const bool failed = status == "failed";
        connection->setConnected(!failed);
        if (!isLive(connection))
            return;
        if (ThtcService* service = connection->owningService) {
            if (failed)
                service->disconnected();
            else
                service->connected();
        }
        // The service's handlers may have let the connection go.
        if (!isLive(connection))
            return;
    }
    const QByteArray pending = fields.value("pending");
    if (pending.isEmpty()) {
        connection->setInterval(std::min(MaxPollInterval, 2 * connection->interval()));
    } else {
        connection->processMessage(HTTPDecode(pending));
        if (!isLive(connection))
            return;
        connection->setInterval(1);
    }
    if (status == "disconnected") {
        idTable.remove(id.toLower());
        ThtcService* service = connection->owningService;
        // The service owns the connection: it drops it and stops using it.
        if (service)
            service->tunnelReleased(connection);
    }
}

void ThtcDriver::answered(bool closeRequested) {
    busy = false;
    inFlight = nullptr;
    connectInFlight = false;
    requestTimer.stop();
    if ((closeAfterReply || closeRequested) && httpClient)
        httpClient->Close();
    sendNext();
}
