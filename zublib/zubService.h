#pragma once

#include "rtException.h"
#include "zubMsgReader.h"
#include "zubMsgWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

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
// The lines of one read event in one call, taken with lines.next(), each valid until the
// call returns.
using TMessageLotEvent = std::function<void(QObject* sender, zubLineLot& lines)>;

// The handler of received lines: a TMessageEvent, given a byte string it may keep, a
// TMessageViewEvent (any callable that takes a QByteArrayView), given the line where the
// reader holds it, so a handler that keeps nothing costs no copy per line, or a
// TMessageLotEvent (any callable that takes a zubLineLot&), given a read event's lines in one
// call, so what the lines share (a reading of the clock) is done once for them.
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
    template <class F, std::enable_if_t<std::is_invocable_v<F&, QObject*, zubLineLot&> &&
                                            !std::is_invocable_v<F&, QObject*, QByteArrayView> &&
                                            !std::is_invocable_v<F&, QObject*, const QByteArray&>,
                                        int> = 0>
    TMessageHandler(F handler) : m_lot(std::move(handler)) {}

    explicit operator bool() const { return m_view || m_bytes || m_lot; }

    // One line; a lot handler gets it as a lot of one.
    void operator()(QObject* sender, const QByteArray& line) const;
    // A lent line: a byte-string handler gets copy(line), a view handler the line itself.
    // Nothing when there is no handler.
    template <class Copy>
    void deliver(QObject* sender, QByteArrayView line, Copy&& copy) const {
        if (m_view)
            m_view(sender, line);
        else if (m_bytes)
            m_bytes(sender, copy(line));
        else if (m_lot)
            deliverOne(sender, line);
    }
    // The lines of a lot: a lot handler takes them in one call, any other handler one call
    // a line. Returns when the lot has no more lines or its reader was let go of; a failure
    // of a line's handling leaves the rest of the lot to take.
    template <class Copy>
    void deliverLot(QObject* sender, zubLineLot& lines, Copy&& copy) const;

private:
    void deliverOne(QObject* sender, QByteArrayView line) const {
        zubLineLot one(&line, 1);
        m_lot(sender, one);
    }

    TMessageViewEvent m_view;
    TMessageEvent m_bytes;
    TMessageLotEvent m_lot;
};

inline void TMessageHandler::operator()(QObject* sender, const QByteArray& line) const {
    if (m_view)
        m_view(sender, line);
    else if (m_bytes)
        m_bytes(sender, line);
    else
        deliverOne(sender, line);
}

template <class Copy>
void TMessageHandler::deliverLot(QObject* sender, zubLineLot& lines, Copy&& copy) const {
    if (m_lot) {
        m_lot(sender, lines);
        return;
    }
    for (QByteArrayView line = lines.next(); !line.isEmpty(); line = lines.next())
        deliver(sender, line, copy);
}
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
