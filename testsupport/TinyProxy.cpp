/*
 * Runs tinyproxy as a child process whose configuration, log and pid file share one temporary
 * folder. start() makes up to three attempts through startOnce(), each with a new port and a
 * rewritten configuration, and clears a failed one with stop(). Readiness is read from the log, so
 * the log's path in configText() and in logText() must stay the same.
 */
#include "TinyProxy.h"

#include "TempDir.h"
#include "WaitUntil.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

namespace kx2test {

namespace {

// Applies twice in an attempt, to the launch and then to the listening wait, so three failing
// attempts can take about 30 s, plus the time stop() needs.
constexpr int StartTimeoutMs = 5000;
constexpr int Attempts = 3;

// Port 0 lets the system choose. The probe closes on return, which frees the port for the proxy; 0
// comes back when the probe cannot listen.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

}  // namespace

TinyProxy::TinyProxy(const QList<quint16>& connectPorts)
    : m_connectPorts(connectPorts), m_dir(std::make_unique<TempDir>()) {}

TinyProxy::~TinyProxy() {
    stop();
}

QString TinyProxy::program() {
    QString path = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
    // A user's PATH often lacks /usr/sbin, so the system folders are searched as well.
    if (path.isEmpty()) {
        path = QStandardPaths::findExecutable(
            QStringLiteral("tinyproxy"), {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
    }
    return path;
}

QString TinyProxy::configText() const {
    QString text;
    text += QStringLiteral("Port %1\n").arg(m_port);
    text += QStringLiteral("Listen 127.0.0.1\n");
    text += QStringLiteral("Timeout 60\n");
    text += QStringLiteral("MaxClients 20\n");
    text += QStringLiteral("Allow 127.0.0.1\n");
    for (quint16 p : m_connectPorts)
        text += QStringLiteral("ConnectPort %1\n").arg(p);
    text += QStringLiteral("LogLevel Info\n");
    text +=
        QStringLiteral("LogFile \"%1\"\n").arg(m_dir->filePath(QStringLiteral("tinyproxy.log")));
    text +=
        QStringLiteral("PidFile \"%1\"\n").arg(m_dir->filePath(QStringLiteral("tinyproxy.pid")));
    return text;
}

QByteArray TinyProxy::logText() const {
    QFile log(m_dir->filePath(QStringLiteral("tinyproxy.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

bool TinyProxy::isRunning() const {
    return m_process && m_process->state() == QProcess::Running;
}

bool TinyProxy::start(QString* error) {
    if (program().isEmpty()) {
        if (error)
            *error = QStringLiteral("tinyproxy is not installed");
        return false;
    }
    // The free port may be taken between the probe and the start: try again on another.
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (startOnce(error))
            return true;
        stop();
    }
    return false;
}

bool TinyProxy::startOnce(QString* error) {
    m_port = freeLoopbackPort();
    // A log left by an earlier attempt could already hold the awaited line and end the wait before
    // this process listens.
    QFile::remove(m_dir->filePath(QStringLiteral("tinyproxy.log")));
    const QString config = m_dir->write(QStringLiteral("tinyproxy.conf"), configText().toUtf8());
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // -d: stay in the foreground, so the process is ours to stop.
    m_process->start(program(), {QStringLiteral("-d"), QStringLiteral("-c"), config});
    if (!m_process->waitForStarted(StartTimeoutMs)) {
        if (error)
            *error = QStringLiteral("tinyproxy did not start: ") + m_process->errorString();
        return false;
    }
    // An early exit ends the wait too, so a port already taken fails at once instead of using up
    // the timeout.
    const bool listening =
        waitUntil([&] { return !isRunning() || logText().contains("Accepting connections"); },
                  StartTimeoutMs);
    // The wait also succeeds when the process has died, hence the second look at isRunning().
    if (listening && isRunning())
        return true;
    if (error) {
        *error = QStringLiteral("tinyproxy did not listen: ") +
                 QString::fromUtf8(m_process->readAll() + logText());
    }
    return false;
}

void TinyProxy::stop() {
    if (!m_process)
        return;
    // Asks the process to end first and kills it only after 3 s; it is waited for before reset()
    // destroys the QProcess.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
}

}  // namespace kx2test
