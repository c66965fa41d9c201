#pragma once

#include "rtException.h"
#include "zubMsgWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

class zubMsgReader;

namespace rt {
class TCustomWinSocket;
}

// A missing or incomplete service section of the configuration file.
class EServiceConfigError : public rt::Exception {
public:
    using rt::Exception::Exception;
};

// One received line; sender is the socket component it came through.
using TMessageEvent = std::function<void(QObject* sender, const QByteArray& msg)>;
// A received line as a view of the reader's bytes, valid during the call only.
using TMessageViewEvent = std::function<void(QObject* sender, QByteArrayView msg)>;

// The handler of received lines: a TMessageEvent, given a byte string it may keep, or a
// TMessageViewEvent (any callable that takes a QByteArrayView), given the line where the
// reader holds it, so a handler that keeps nothing costs no copy per line.
class TMessageHandler {
public:
    TMessageHandler() = default;
    TMessageHandler(std::nullptr_t) {}
    template <class F, std::enable_if_t<std::is_invocable_v<F&, QObject*, QByteArrayView> &&
                                            !std::is_same_v<std::decay_t<F>, TMessageHandler>,
                                        int> = 0>
    TMessageHandler(F handler) : m_view(std::move(handler)) {}
    template <class F, std::enable_if_t<!std::is_invocable_v<F&, QObject*, QByteArrayView> &&
                                            std::is_invocable_v<F&, QObject*, const QByteArray&>,
                                        int> = 0>
    TMessageHandler(F handler) : m_bytes(std::move(handler)) {}

    explicit operator bool() const { return m_view || m_bytes; }
    bool takesViews() const { return bool(m_view); }

    void operator()(QObject* sender, const QByteArray& line) const {
        if (m_view)
            m_view(sender, line);
        else
            m_bytes(sender, line);
    }
    // A lent line: a byte-string handler gets copy(line), a view handler the line itself.
    // Nothing when there is no handler.
    template <class Copy>
    void deliver(QObject* sender, QByteArrayView line, Copy&& copy) const {
        if (m_view)
            m_view(sender, line);
        else if (m_bytes)
            m_bytes(sender, copy(line));
    }

private:
    TMessageViewEvent m_view;
    TMessageEvent m_bytes;
};
// Connected (true) or lost (false).
using TConnectEvent = std::function<void(QObject* sender, bool status)>;

// What the line-protocol client and server share: the service's name, its endpoint and
// options from its section of the configuration file, and the owner's handlers.
class zubService : public QObject {
    Q_OBJECT
public:
    // Reads the section (see setName); raises EServiceConfigError when it is unusable.
    zubService(QObject* owner, const QString& section);
    ~zubService() override;

    virtual std::unique_ptr<zubMsgWriter> CreateMessageWriter(rt::TCustomWinSocket* socket);
    virtual std::unique_ptr<zubMsgReader> CreateMessageReader(rt::TCustomWinSocket* socket);
    virtual void SetOnMessageDelay(const TMessageDelayEvent& handler);

    // Reads host, port, nodelay and delaythreshold of the section.
    void setName(const QString& section);
    // Renames the service for the log only.
    void ChangeName(const QString& name) { serviceName = name; }
    // Now as "dd/mm/yy hh:nn:ss.zzz".
    static QString currtime();

    // The most lines a connection's writer may hold before it closes the link; 0: no limit.
    int queueLimit = 0;
    QString serviceName;
    QString host;
    int port = 0;
    bool nodelay = false;
    int delaythreshold = 5000;

    TMessageHandler OnMessage;
    TConnectEvent OnConnect;
    TMessageDelayEvent OnMessageDelay;

protected:
    // For services made from an endpoint, without the configuration file.
    explicit zubService(QObject* owner);

    // A writer for a connection, set up with the service's delay report.
    std::unique_ptr<zubMsgWriter> newWriter(rt::TCustomWinSocket* socket);
    // SO_KEEPALIVE / TCP_NODELAY with their log lines.
    static void setKeepAliveOption(rt::TCustomWinSocket* socket);
    static void setNoDelayOption(rt::TCustomWinSocket* socket);
    // The word of an error kind in the log.
    static QString errorKindWord(int kind);
};
