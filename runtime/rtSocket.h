#pragma once

#include "rtException.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>

#include <functional>
#include <memory>

namespace rt {

// Our socket components: non-blocking POSIX TCP sockets driven by the event loop, shaped
// like the asynchronous socket components the line protocol was first written on. A send
// may take part of the bytes or report that it would block; the write event tells when
// there is room again. Errors reach the owner as an error event with a Windows socket
// error code, which the handler may clear; an uncleared code becomes an ESocketError.

enum TErrorEvent { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };

// Windows socket error codes the components report, so peers and logs read as they always
// have.
enum : int {
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEMSGSIZE = 10040,
    WSAEPROTONOSUPPORT = 10043,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    WSAHOST_NOT_FOUND = 11001,
};

// Maps an errno value to its Windows socket error code (unknown values pass through).
int winSockErrorCode(int posixErrno);

class ESocketError : public Exception {
public:
    using Exception::Exception;
};

class TCustomWinSocket;

using TSocketNotifyEvent = std::function<void(QObject* sender, TCustomWinSocket* socket)>;
using TSocketErrorEvent = std::function<void(QObject* sender, TCustomWinSocket* socket,
                                             TErrorEvent errorEvent, int& errorCode)>;

// One TCP connection: the client's socket or one accepted connection of a server.
class TCustomWinSocket : public QObject {
    Q_OBJECT
public:
    enum SocketEvent { seConnect, seDisconnect, seRead, seWrite };

    explicit TCustomWinSocket(QObject* parent = nullptr);
    ~TCustomWinSocket() override;

    // Receives up to count bytes; the number received, 0 when nothing is waiting, -1 on an
    // error (reported as an error of kind Receive).
    int ReceiveBuf(char* buf, int count);
    // Bytes waiting to be received.
    int ReceiveLength() const;
    // Sends as much of the bytes as the socket takes now: the count accepted, or -1 when
    // the socket would block (or is not connected). A hard error is reported as an error of
    // kind Send and raises ESocketError unless the handler clears the code.
    int SendBuf(const char* buf, int count);
    int SendText(const QByteArray& text) { return SendBuf(text.constData(), int(text.size())); }

    // Closes the connection; an established one reports its disconnect first.
    void Close();

    bool Connected() const { return m_connected; }
    bool Active() const { return m_fd >= 0; }
    // The connection is reporting its disconnect and closes when the handlers return.
    bool Closing() const { return m_closing; }
    int SocketHandle() const { return m_fd; }

    // Addresses of the connection, kept from the moment it was established so that a
    // disconnect handler can still log them.
    QString LocalAddress() const { return m_localAddress; }
    int LocalPort() const { return m_localPort; }
    QString RemoteAddress() const { return m_remoteAddress; }
    int RemotePort() const { return m_remotePort; }

    // Socket options; false when the option could not be set or read.
    bool SetOption(int level, int option, int value);
    bool GetOption(int level, int option, int& value) const;

    // The owner's slot for its own per-connection record.
    void* Data = nullptr;

    // Where the socket reports its events: the owning component.
    std::function<void(TCustomWinSocket*, SocketEvent)> eventSink;
    std::function<void(TCustomWinSocket*, TErrorEvent, int&)> errorSink;

    // Used by the components: start on a new descriptor.
    void attach(int fd, bool connecting);
    // Reports an error through the owner; true when the handler cleared the code.
    bool reportError(TErrorEvent kind, int& code);

private:
    void onReadable();
    void onWritable();
    void establish();
    void peerClosed();
    void closeQuietly();
    void cacheAddresses();
    void setWriteNotify(bool on);
    // Which readiness the loop tells the socket of: through the GUI thread's one epoll set
    // (`m_watchId`, 0 when not in it) or through a notifier of the socket's own elsewhere.
    void setNotify(bool read, bool write);
    friend class TSocketWatch;

    int m_fd = -1;
    // Counts the descriptors attached, so a handler's reconnect is told from the old link.
    quint64 m_generation = 0;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_closing = false;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    quint64 m_watchId = 0;
    bool m_readOn = false, m_writeOn = false;
    QString m_localAddress, m_remoteAddress;
    int m_localPort = 0, m_remotePort = 0;
};

// The client component: connects to Host:Port without blocking; the outcome arrives as
// OnConnect (followed by one OnWrite, so queued output can start) or as an error of kind
// Connect.
class TClientSocket : public QObject {
    Q_OBJECT
public:
    explicit TClientSocket(QObject* parent = nullptr);
    ~TClientSocket() override;

    QString Host() const { return m_host; }
    void setHost(const QString& host) { m_host = host; }
    int Port() const { return m_port; }
    void setPort(int port) { m_port = port; }

    // Starts an asynchronous connect; does nothing while the socket is open or opening.
    void Open();
    void Close();
    bool Active() const { return m_socket->Active(); }
    void setActive(bool on) { on ? Open() : Close(); }

    TCustomWinSocket* Socket() const { return m_socket; }

    TSocketNotifyEvent OnConnecting;
    TSocketNotifyEvent OnConnect;
    TSocketNotifyEvent OnDisconnect;
    TSocketNotifyEvent OnRead;
    TSocketNotifyEvent OnWrite;
    TSocketErrorEvent OnError;

private:
    void dispatch(TCustomWinSocket* socket, TCustomWinSocket::SocketEvent event);
    void dispatchError(TCustomWinSocket* socket, TErrorEvent kind, int& code);
    void reportLater(TErrorEvent kind, int code);

    QString m_host;
    int m_port = 0;
    TCustomWinSocket* m_socket;  // child
};

// The listening component. Accepted connections belong to it and are freed after their
// disconnect event.
class TServerSocket : public QObject {
    Q_OBJECT
public:
    explicit TServerSocket(QObject* parent = nullptr);
    ~TServerSocket() override;

    int Port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    // The address to listen on; empty listens on every interface.
    QString Address() const { return m_address; }
    void setAddress(const QString& address) { m_address = address; }

    // Starts listening; raises ESocketError when the port cannot be bound.
    void Open();
    // Stops listening and closes every connection.
    void Close();
    bool Active() const { return m_fd >= 0; }
    // The port actually listened on (the chosen one when Port is 0).
    int LocalPort() const { return m_localPort; }

    int ActiveConnections() const { return int(m_connections.size()); }
    TCustomWinSocket* Connections(int index) const { return m_connections.value(index); }
    bool isConnection(const TCustomWinSocket* socket) const;
    // The live connection at this address, found by comparing addresses only, so an object
    // that has already gone is never cast or touched.
    TCustomWinSocket* connectionAt(const QObject* object) const;

    TSocketNotifyEvent OnAccept;
    TSocketNotifyEvent OnClientConnect;
    TSocketNotifyEvent OnClientDisconnect;
    TSocketNotifyEvent OnClientRead;
    TSocketNotifyEvent OnClientWrite;
    TSocketErrorEvent OnClientError;

private:
    void onAcceptable();
    void dispatch(TCustomWinSocket* socket, TCustomWinSocket::SocketEvent event);
    void dispatchError(TCustomWinSocket* socket, TErrorEvent kind, int& code);

    int m_port = 0;
    QString m_address;
    int m_fd = -1;
    int m_localPort = 0;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    QList<TCustomWinSocket*> m_connections;
};

}  // namespace rt
