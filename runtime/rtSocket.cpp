#include "rtSocket.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rt {

namespace {

const char* errorKindApi(TErrorEvent kind) {
    switch (kind) {
        case eeSend:
            return "send";
        case eeReceive:
            return "recv";
        case eeConnect:
            return "connect";
        case eeDisconnect:
            return "closesocket";
        case eeAccept:
            return "accept";
        case eeLookup:
            return "getaddrinfo";
        default:
            return "socket";
    }
}

ESocketError socketError(int code, const char* api) {
    return ESocketError(QStringLiteral("Windows socket error: %1 (%2), on API '%3'")
                            .arg(QString::fromLocal8Bit(std::strerror(code > 10000 ? 0 : code)))
                            .arg(code)
                            .arg(QLatin1String(api)));
}

// What an error handler left uncleared cannot be thrown into the event loop; say it loudly.
void warnUncleared(TErrorEvent kind, int code) {
    qWarning("%s", socketError(code, errorKindApi(kind)).what());
}

void addressOf(const sockaddr_storage& sa, QString& address, int& port) {
    char text[INET6_ADDRSTRLEN] = {0};
    if (sa.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&sa);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (sa.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&sa);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    } else {
        port = 0;
    }
    address = QString::fromLatin1(text);
}

// Resolves host:port (an empty host is every interface when passive). Returns 0 or a
// Windows socket error code.
int resolve(const QString& host, int port, bool passive, sockaddr_storage& out, socklen_t& len) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (passive)
        hints.ai_flags |= AI_PASSIVE;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    // Prefer IPv4 for names such as "localhost", as the peers of this system listen there.
    hints.ai_family = AF_INET;
    int rc = getaddrinfo(name.isEmpty() ? nullptr : name.constData(), service.constData(), &hints,
                         &found);
    if (rc != 0) {
        hints.ai_family = AF_UNSPEC;
        rc = getaddrinfo(name.isEmpty() ? nullptr : name.constData(), service.constData(), &hints,
                         &found);
    }
    if (rc != 0 || !found)
        return WSAHOST_NOT_FOUND;
    std::memcpy(&out, found->ai_addr, found->ai_addrlen);
    len = found->ai_addrlen;
    freeaddrinfo(found);
    return 0;
}

}  // namespace

int winSockErrorCode(int e) {
    switch (e) {
        case 0:
            return 0;
        case EINTR:
            return WSAEINTR;
        case EBADF:
            return WSAEBADF;
        case EACCES:
        case EPERM:
            return WSAEACCES;
        case EFAULT:
            return WSAEFAULT;
        case EINVAL:
            return WSAEINVAL;
        case EMFILE:
        case ENFILE:
            return WSAEMFILE;
        case EWOULDBLOCK:
            return WSAEWOULDBLOCK;
        case EINPROGRESS:
            return WSAEINPROGRESS;
        case EALREADY:
            return WSAEALREADY;
        case ENOTSOCK:
            return WSAENOTSOCK;
        case EMSGSIZE:
            return WSAEMSGSIZE;
        case EPROTONOSUPPORT:
            return WSAEPROTONOSUPPORT;
        case EAFNOSUPPORT:
            return WSAEAFNOSUPPORT;
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case ENETDOWN:
            return WSAENETDOWN;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case ENETRESET:
            return WSAENETRESET;
        case ECONNABORTED:
            return WSAECONNABORTED;
        case ECONNRESET:
        case EPIPE:
            return WSAECONNRESET;
        case ENOBUFS:
        case ENOMEM:
            return WSAENOBUFS;
        case EISCONN:
            return WSAEISCONN;
        case ENOTCONN:
            return WSAENOTCONN;
        case ESHUTDOWN:
            return WSAESHUTDOWN;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case EHOSTDOWN:
            return WSAEHOSTDOWN;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        default:
            return e;
    }
}

// ---------------------------------------------------------------------------------------
// TCustomWinSocket

// The GUI thread's connections wait in one epoll set, which its event loop watches through
// one notifier: a wake of the loop (the message bar's step, many a second) then walks a few
// descriptors instead of every connection's. A socket joins on attach and leaves before its
// descriptor is closed, so no closed or reused descriptor stays in the set; an event for a
// socket that left in the meantime (a handler closing another one) finds no entry.
class TSocketWatch : public QObject {
public:
    // The GUI thread's watch while its application object lives; null elsewhere.
    static TSocketWatch* forThisThread() {
        static QPointer<TSocketWatch> watch;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        if (!watch) {
            auto* made = new TSocketWatch(app);
            if (made->m_ep < 0) {
                delete made;
                return nullptr;
            }
            watch = made;
        }
        return watch;
    }
    ~TSocketWatch() override {
        m_notifier.reset();
        if (m_ep >= 0)
            ::close(m_ep);
        // The sockets still open stand on their own from now.
        for (TCustomWinSocket* s : std::as_const(m_entries))
            s->m_watchId = 0;
    }
    quint64 join(TCustomWinSocket* socket) {
        const quint64 id = ++m_last;
        m_entries.insert(id, socket);
        return id;
    }
    // Sets what the socket waits for; a socket waiting for nothing is out of the set, as a
    // hung-up descriptor would otherwise be told again and again.
    void change(quint64 id, int fd, bool wasIn, bool read, bool write) {
        epoll_event ev{};
        ev.events = (read ? EPOLLIN : 0u) | (write ? EPOLLOUT : 0u);
        ev.data.u64 = id;
        const bool in = read || write;
        if (in && !wasIn)
            epoll_ctl(m_ep, EPOLL_CTL_ADD, fd, &ev);
        else if (in)
            epoll_ctl(m_ep, EPOLL_CTL_MOD, fd, &ev);
        else if (wasIn)
            epoll_ctl(m_ep, EPOLL_CTL_DEL, fd, &ev);
    }
    void leave(quint64 id, int fd, bool wasIn) {
        if (wasIn) {
            epoll_event ev{};
            epoll_ctl(m_ep, EPOLL_CTL_DEL, fd, &ev);
        }
        m_entries.remove(id);
    }

private:
    explicit TSocketWatch(QObject* parent) : QObject(parent) {
        m_ep = epoll_create1(EPOLL_CLOEXEC);
        if (m_ep < 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(m_ep, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { dispatch(); });
    }
    // As the sockets' own notifiers told them: a read readiness (or a hang-up or error, which
    // a read then finds) to a socket waiting to read, a write readiness to one waiting to
    // write. Each socket is looked up again before each call, as a handler may close others.
    void dispatch() {
        epoll_event events[64];
        const int n = epoll_wait(m_ep, events, 64, 0);
        for (int i = 0; i < n; ++i) {
            const quint64 id = events[i].data.u64;
            const quint32 what = events[i].events;
            const bool broken = what & (EPOLLERR | EPOLLHUP);
            TCustomWinSocket* s = m_entries.value(id);
            if (s && s->m_readOn && (what & EPOLLIN || broken))
                s->onReadable();
            s = m_entries.value(id);
            if (s && s->m_writeOn && (what & EPOLLOUT || broken))
                s->onWritable();
        }
    }

    int m_ep = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<quint64, TCustomWinSocket*> m_entries;
    quint64 m_last = 0;
};

TCustomWinSocket::TCustomWinSocket(QObject* parent) : QObject(parent) {}

TCustomWinSocket::~TCustomWinSocket() {
    eventSink = nullptr;
    errorSink = nullptr;
    closeQuietly();
}

void TCustomWinSocket::attach(int fd, bool connecting) {
    closeQuietly();
    ++m_generation;
    m_fd = fd;
    m_connecting = connecting;
    m_connected = !connecting;
    m_closing = false;
    if (TSocketWatch* watch = TSocketWatch::forThisThread()) {
        m_watchId = watch->join(this);
    } else {
        m_readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        m_writeNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        connect(m_readNotifier.get(), &QSocketNotifier::activated, this, [this] { onReadable(); });
        connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, [this] { onWritable(); });
    }
    // While connecting only the write readiness matters: it tells the outcome.
    setNotify(!connecting, connecting);
    if (m_connected)
        cacheAddresses();
}

void TCustomWinSocket::cacheAddresses() {
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        addressOf(sa, m_localAddress, m_localPort);
    len = sizeof sa;
    if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        addressOf(sa, m_remoteAddress, m_remotePort);
}

void TCustomWinSocket::setWriteNotify(bool on) {
    setNotify(m_readOn, on);
}

void TCustomWinSocket::setNotify(bool read, bool write) {
    if (m_fd < 0)
        return;
    if (m_watchId) {
        if (read != m_readOn || write != m_writeOn)
            if (TSocketWatch* watch = TSocketWatch::forThisThread())
                watch->change(m_watchId, m_fd, m_readOn || m_writeOn, read, write);
    } else {
        if (m_readNotifier)
            m_readNotifier->setEnabled(read);
        if (m_writeNotifier)
            m_writeNotifier->setEnabled(write);
    }
    m_readOn = read;
    m_writeOn = write;
}

bool TCustomWinSocket::reportError(TErrorEvent kind, int& code) {
    if (errorSink)
        errorSink(this, kind, code);
    return code == 0;
}

int TCustomWinSocket::ReceiveBuf(char* buf, int count) {
    if (m_fd < 0 || !m_connected || count <= 0)
        return 0;
    const ssize_t n = ::recv(m_fd, buf, size_t(count), MSG_DONTWAIT);
    if (n >= 0)
        return int(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return 0;
    int code = winSockErrorCode(errno);
    if (!reportError(eeReceive, code))
        warnUncleared(eeReceive, code);
    return -1;
}

int TCustomWinSocket::ReceiveLength() const {
    int n = 0;
    if (m_fd < 0 || ioctl(m_fd, FIONREAD, &n) != 0)
        return 0;
    return n;
}

int TCustomWinSocket::SendBuf(const char* buf, int count) {
    if (m_fd < 0 || !m_connected)
        return -1;
    if (count <= 0)
        return 0;
    const ssize_t n = ::send(m_fd, buf, size_t(count), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) {
        // Part of it went: the write event says when the rest may follow.
        if (n < count)
            setWriteNotify(true);
        return int(n);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        setWriteNotify(true);
        return -1;
    }
    int code = winSockErrorCode(errno);
    if (!reportError(eeSend, code))
        throw socketError(code, "send");
    return -1;
}

void TCustomWinSocket::Close() {
    if (m_fd < 0 || m_closing)
        return;
    if (m_connected) {
        m_closing = true;
        m_connected = false;
        QPointer<TCustomWinSocket> self(this);
        const quint64 generation = m_generation;
        if (eventSink)
            eventSink(this, seDisconnect);
        // A handler that reconnected at once owns the socket now: its attempt stays.
        if (!self || m_generation != generation)
            return;
    }
    closeQuietly();
}

void TCustomWinSocket::closeQuietly() {
    m_readNotifier.reset();
    m_writeNotifier.reset();
    if (m_watchId) {
        if (TSocketWatch* watch = TSocketWatch::forThisThread())
            watch->leave(m_watchId, m_fd, m_readOn || m_writeOn);
        m_watchId = 0;
    }
    m_readOn = m_writeOn = false;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_connected = false;
    m_connecting = false;
    m_closing = false;
}

void TCustomWinSocket::onReadable() {
    if (m_fd < 0 || !m_connected)
        return;
    char probe;
    const ssize_t n = ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        QPointer<TCustomWinSocket> self(this);
        if (eventSink)
            eventSink(this, seRead);
        // Nobody took the bytes: drop them, or the notifier would fire for ever.
        if (self && m_fd >= 0 && !eventSink) {
            char sink[4096];
            while (::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
            }
        }
        return;
    }
    if (n == 0) {
        peerClosed();
        return;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return;
    // The connection broke under us (a reset, a timeout): a disconnect with a reason.
    int code = winSockErrorCode(errno);
    QPointer<TCustomWinSocket> self(this);
    const quint64 generation = m_generation;
    if (!reportError(eeDisconnect, code))
        warnUncleared(eeDisconnect, code);
    // The handler may have closed the broken connection and opened a new one (a user's
    // "reconnect" answered inside it): that attempt is not this loss's to close.
    if (self && m_generation == generation)
        peerClosed();
}

void TCustomWinSocket::peerClosed() {
    setNotify(false, false);
    Close();
}

void TCustomWinSocket::onWritable() {
    if (m_fd < 0)
        return;
    if (m_connecting) {
        establish();
        return;
    }
    setWriteNotify(false);
    if (m_connected && eventSink)
        eventSink(this, seWrite);
}

void TCustomWinSocket::establish() {
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        err = errno;
    m_connecting = false;
    QPointer<TCustomWinSocket> self(this);
    if (err != 0) {
        // A failed attempt leaves nothing open, and is closed before it is reported so that
        // the handler may start the next one at once.
        closeQuietly();
        int code = winSockErrorCode(err);
        if (!reportError(eeConnect, code))
            warnUncleared(eeConnect, code);
        return;
    }
    m_connected = true;
    cacheAddresses();
    setNotify(true, false);
    if (eventSink)
        eventSink(this, seConnect);
    // The socket is writable now; let queued output start.
    if (self && m_connected && eventSink)
        eventSink(this, seWrite);
}

bool TCustomWinSocket::SetOption(int level, int option, int value) {
    return m_fd >= 0 && setsockopt(m_fd, level, option, &value, sizeof value) == 0;
}

bool TCustomWinSocket::GetOption(int level, int option, int& value) const {
    socklen_t len = sizeof value;
    return m_fd >= 0 && getsockopt(m_fd, level, option, &value, &len) == 0;
}

// ---------------------------------------------------------------------------------------
// TClientSocket

TClientSocket::TClientSocket(QObject* parent)
    : QObject(parent), m_socket(new TCustomWinSocket(this)) {
    m_socket->eventSink = [this](TCustomWinSocket* s, TCustomWinSocket::SocketEvent e) {
        dispatch(s, e);
    };
    m_socket->errorSink = [this](TCustomWinSocket* s, TErrorEvent kind, int& code) {
        dispatchError(s, kind, code);
    };
}

TClientSocket::~TClientSocket() {
    m_socket->eventSink = nullptr;
    m_socket->errorSink = nullptr;
}

void TClientSocket::dispatch(TCustomWinSocket* socket, TCustomWinSocket::SocketEvent event) {
    const TSocketNotifyEvent* handler = nullptr;
    switch (event) {
        case TCustomWinSocket::seConnect:
            handler = &OnConnect;
            break;
        case TCustomWinSocket::seDisconnect:
            handler = &OnDisconnect;
            break;
        case TCustomWinSocket::seRead:
            handler = &OnRead;
            break;
        case TCustomWinSocket::seWrite:
            handler = &OnWrite;
            break;
    }
    if (handler && *handler)
        (*handler)(this, socket);
    else if (event == TCustomWinSocket::seRead) {
        char sink[4096];
        while (socket->ReceiveBuf(sink, sizeof sink) > 0) {
        }
    }
}

void TClientSocket::dispatchError(TCustomWinSocket* socket, TErrorEvent kind, int& code) {
    if (OnError)
        OnError(this, socket, kind, code);
}

void TClientSocket::reportLater(TErrorEvent kind, int code) {
    // Outcomes of Open() always arrive from the event loop, as a real asynchronous connect
    // would deliver them, so a handler may call Open() again without recursion.
    QMetaObject::invokeMethod(
        this,
        [this, kind, code] {
            int c = code;
            if (!m_socket->reportError(kind, c))
                warnUncleared(kind, c);
        },
        Qt::QueuedConnection);
}

void TClientSocket::Open() {
    // A connection whose disconnect is being reported is as good as closed: an owner that
    // reconnects from its disconnect handler gets its new attempt.
    if (m_socket->Active() && !m_socket->Closing())
        return;
    sockaddr_storage sa{};
    socklen_t len = 0;
    const int lookup = resolve(m_host, m_port, false, sa, len);
    if (lookup != 0) {
        // A name that does not resolve is a failed attempt like any other, so the owner's
        // retry logic sees it (kind Connect, code 11001).
        reportLater(eeConnect, lookup);
        return;
    }
    const int fd = ::socket(sa.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reportLater(eeConnect, winSockErrorCode(errno));
        return;
    }
    if (OnConnecting)
        OnConnecting(this, m_socket);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), len) != 0 && errno != EINPROGRESS) {
        const int code = winSockErrorCode(errno);
        ::close(fd);
        reportLater(eeConnect, code);
        return;
    }
    // Even an immediate success is reported through the write readiness, from the loop.
    m_socket->attach(fd, true);
}

void TClientSocket::Close() {
    m_socket->Close();
}

// ---------------------------------------------------------------------------------------
// TServerSocket

TServerSocket::TServerSocket(QObject* parent) : QObject(parent) {}

TServerSocket::~TServerSocket() {
    OnClientDisconnect = nullptr;
    Close();
}

void TServerSocket::Open() {
    if (m_fd >= 0)
        return;
    sockaddr_storage sa{};
    socklen_t len = 0;
    if (const int lookup = resolve(m_address, m_port, true, sa, len); lookup != 0)
        throw socketError(lookup, "getaddrinfo");
    const int fd = ::socket(sa.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw socketError(winSockErrorCode(errno), "socket");
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), len) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int code = winSockErrorCode(errno);
        ::close(fd);
        throw socketError(code, "bind");
    }
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    QString address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLen) == 0)
        addressOf(bound, address, m_localPort);
    m_fd = fd;
    m_acceptNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this, [this] { onAcceptable(); });
}

void TServerSocket::Close() {
    m_acceptNotifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_localPort = 0;
    const QList<TCustomWinSocket*> connections = m_connections;
    for (TCustomWinSocket* c : connections)
        c->Close();
    for (TCustomWinSocket* c : connections)
        delete c;
    m_connections.clear();
}

bool TServerSocket::isConnection(const TCustomWinSocket* socket) const {
    return socket && m_connections.contains(const_cast<TCustomWinSocket*>(socket));
}

TCustomWinSocket* TServerSocket::connectionAt(const QObject* object) const {
    for (TCustomWinSocket* connection : m_connections)
        if (connection == object)
            return connection;
    return nullptr;
}

void TServerSocket::onAcceptable() {
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return;
            int code = winSockErrorCode(errno);
            if (OnClientError)
                OnClientError(this, nullptr, eeAccept, code);
            if (code != 0)
                warnUncleared(eeAccept, code);
            return;
        }
        auto* connection = new TCustomWinSocket(this);
        connection->eventSink = [this](TCustomWinSocket* s, TCustomWinSocket::SocketEvent e) {
            dispatch(s, e);
        };
        connection->errorSink = [this](TCustomWinSocket* s, TErrorEvent kind, int& code) {
            dispatchError(s, kind, code);
        };
        connection->attach(fd, false);
        m_connections.append(connection);
        QPointer<TCustomWinSocket> alive(connection);
        if (OnAccept)
            OnAccept(this, connection);
        if (alive && OnClientConnect)
            OnClientConnect(this, connection);
        if (m_fd < 0)
            return;
    }
}

void TServerSocket::dispatch(TCustomWinSocket* socket, TCustomWinSocket::SocketEvent event) {
    switch (event) {
        case TCustomWinSocket::seDisconnect:
            if (OnClientDisconnect)
                OnClientDisconnect(this, socket);
            // Freed from the loop, as the handler that caused this may still hold it.
            if (m_connections.removeOne(socket)) {
                socket->eventSink = nullptr;
                socket->errorSink = nullptr;
                socket->deleteLater();
            }
            break;
        case TCustomWinSocket::seRead:
            if (OnClientRead) {
                OnClientRead(this, socket);
            } else {
                char sink[4096];
                while (socket->ReceiveBuf(sink, sizeof sink) > 0) {
                }
            }
            break;
        case TCustomWinSocket::seWrite:
            if (OnClientWrite)
                OnClientWrite(this, socket);
            break;
        case TCustomWinSocket::seConnect:
            break;
    }
}

void TServerSocket::dispatchError(TCustomWinSocket* socket, TErrorEvent kind, int& code) {
    if (OnClientError)
        OnClientError(this, socket, kind, code);
}

}  // namespace rt
