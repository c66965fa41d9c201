#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QProcess;

namespace kx2test {

class TempDir;

// Debian's tinyproxy, run for one test on 127.0.0.1 at a free port, with a configuration
// written to a temporary folder: loopback clients only, CONNECT allowed to the given ports
// only, no upstream proxy, its log in the same folder. Stopped on destruction.
class TinyProxy {
public:
    explicit TinyProxy(const QList<quint16>& connectPorts);
    ~TinyProxy();
    TinyProxy(const TinyProxy&) = delete;
    TinyProxy& operator=(const TinyProxy&) = delete;

    // The installed program, empty when there is none.
    static QString program();

    // Starts it and waits until it listens; false (with the reason) when it cannot run.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString configText() const;
    QByteArray logText() const;

private:
    bool startOnce(QString* error);

    QList<quint16> m_connectPorts;
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};

}  // namespace kx2test
