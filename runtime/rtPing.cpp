/*
 * Measures the round trip of an ICMP echo over one socket that stays open between calls. SendEcho
 * numbers and builds a request, sends it, then reads packets until one proves to be its answer or
 * the deadline passes, so late or foreign replies are skipped, not counted. The constructor
 * settles the socket kind, which later decides whether an IP header is skipped and the id
 * compared. The sequence counter belongs to the handle and is not locked, so calls on one handle
 * must not overlap. SendEcho looks up no names; ResolveHostIPv4 gives the dotted text it takes.
 */
#include "rtPing.h"

#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace rt {

namespace {

constexpr quint8 EchoRequest = 8;
constexpr quint8 EchoReply = 0;
constexpr int HeaderSize = 8;

QByteArray echoPacket(quint16 id, quint16 sequence, const QByteArray& payload) {
    // The checksum field lies inside the summed bytes, so it must still be zero when IcmpChecksum
    // runs and is filled in last.
    QByteArray packet(HeaderSize, '\0');
    packet[0] = char(EchoRequest);
    packet[4] = char(id >> 8);
    packet[5] = char(id & 0xFF);
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence & 0xFF);
    packet += payload;
    const quint16 sum = IcmpChecksum(packet);
    // The checksum is stored in network order as it was summed.
    packet[2] = char(sum >> 8);
    packet[3] = char(sum & 0xFF);
    return packet;
}

quint16 word(const char* p) {
    return quint16((quint8(p[0]) << 8) | quint8(p[1]));
}

}  // namespace

// Adds the data as big-endian words and inverts the folded sum: 08 00 00 00 12 34 00 01 adds up to
// 0x1A35 and gives 0xE5CA.
quint16 IcmpChecksum(const QByteArray& data) {
    quint32 sum = 0;
    const int n = data.size();
    for (int i = 0; i + 1 < n; i += 2)
        sum += word(data.constData() + i);
    // An odd last byte is the high half of a word padded with zero: 0xAB adds 0xAB00.
    if (n % 2)
        sum += quint32(quint8(data[n - 1])) << 8;
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum & 0xFFFF);
}

TIcmpHandle::TIcmpHandle() {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_fd >= 0) {
        m_kind = Datagram;
    } else {
        m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd >= 0)
            m_kind = Raw;
    }
    // A raw socket sees every echo reply of the machine; ours carry this id.
    m_id = quint16(QRandomGenerator::global()->bounded(1, 0xFFFF));
}

TIcmpHandle::~TIcmpHandle() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int TIcmpHandle::SendEcho(const QString& ipv4Address, const QByteArray& payload, int ttl,
                          int timeoutMs) {
    if (m_fd < 0)
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (::inet_pton(AF_INET, ipv4Address.toLatin1().constData(), &to.sin_addr) != 1)
        return -1;
    if (ttl > 0)
        ::setsockopt(m_fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);

    // A late reply to an earlier call carries another number and is passed over below. The counter
    // wraps from 65535 to 0.
    const quint16 sequence = ++m_sequence;
    const QByteArray packet = echoPacket(m_id, sequence, payload);
    using SteadyClock = std::chrono::steady_clock;
    const auto start = SteadyClock::now();
    if (::sendto(m_fd, packet.constData(), size_t(packet.size()), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        return -1;

    // One deadline covers the whole wait, so skipped packets and interrupted polls do not extend
    // it.
    const auto deadline = start + std::chrono::milliseconds(qMax(0, timeoutMs));
    char buffer[1500];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        // A negative time must not reach poll, which would take it as a wait without limit.
        if (left.count() < 0)
            return -1;
        pollfd waitFor{m_fd, POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t got = ::recvfrom(m_fd, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return -1;
        }
        const char* icmp = buffer;
        ssize_t size = got;
        if (m_kind == Raw) {
            // A raw socket hands over the IP header too.
            if (size < 1)
                continue;
            // The low four bits count the IP header in 32-bit words: 5 means 20 bytes. A length
            // beyond what arrived makes size negative, and the next check drops the packet.
            const int headerSize = (quint8(buffer[0]) & 0x0F) * 4;
            icmp += headerSize;
            size -= headerSize;
        }
        if (size < HeaderSize || quint8(icmp[0]) != EchoReply)
            continue;
        if (from.sin_addr.s_addr != to.sin_addr.s_addr || word(icmp + 6) != sequence)
            continue;
        // The kernel picks the id of a datagram socket and filters its replies itself.
        if (m_kind == Raw && word(icmp + 4) != m_id)
            continue;
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start)
                       .count());
    }
}

QString ResolveHostIPv4(const QString& host) {
    if (host.isEmpty())
        return QString();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return QString();
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The address points into the list from getaddrinfo, so it is turned into text before that
    // list is freed.
    const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(found);
    return ok ? QString::fromLatin1(text) : QString();
}

}  // namespace rt
