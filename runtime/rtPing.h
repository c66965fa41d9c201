#pragma once

#include <QByteArray>
#include <QString>

namespace rt {

// An ICMP echo endpoint, our stand-in for the system's ICMP library handle. It opens an
// unprivileged ICMP datagram socket where the system allows one (net.ipv4.ping_group_range)
// and otherwise a raw ICMP socket (which needs the raw-socket capability). Each echo blocks
// until its reply or its time-out, so it belongs on a worker thread.
class TIcmpHandle {
public:
    enum Kind { None, Datagram, Raw };

    TIcmpHandle();
    ~TIcmpHandle();
    TIcmpHandle(const TIcmpHandle&) = delete;
    TIcmpHandle& operator=(const TIcmpHandle&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    Kind kind() const { return m_kind; }

    // Sends one echo request with the payload to the IPv4 address (dotted text) and waits
    // for its reply; the round trip in whole milliseconds, or -1 for no reply within the
    // time-out, an address that is not IPv4, or a handle that did not open.
    int SendEcho(const QString& ipv4Address, const QByteArray& payload, int ttl, int timeoutMs);

private:
    int m_fd = -1;
    Kind m_kind = None;
    quint16 m_id = 0;
    quint16 m_sequence = 0;
};

// The first IPv4 address of a host name or address as dotted text; empty when it does not
// resolve.
QString ResolveHostIPv4(const QString& host);

// The ICMP checksum (one's complement sum of 16-bit words).
quint16 IcmpChecksum(const QByteArray& data);

}  // namespace rt
