#include "rtPing.h"

#include <QString>

#include <gtest/gtest.h>

using rt::TIcmpHandle;

namespace {

TEST(Ping, ChecksumOfAnEchoHeaderAndOddPayload) {
    // Known sums: an all-zero echo request header gives 0xF7FF; the odd last byte is padded.
    EXPECT_EQ(rt::IcmpChecksum(QByteArray("\x08\0\0\0\0\0\0\0", 8)), 0xF7FF);
    EXPECT_EQ(rt::IcmpChecksum(QByteArray("\x08\0\0\0\0\x01\0\x01\xAB", 9)),
              quint16(~(0x0800 + 0x0001 + 0x0001 + 0xAB00) & 0xFFFF));
    // A packet holding its own checksum sums to zero.
    QByteArray packet("\x08\0\0\0\x12\x34\0\x07NetWork", 15);
    const quint16 sum = rt::IcmpChecksum(packet);
    packet[2] = char(sum >> 8);
    packet[3] = char(sum & 0xFF);
    EXPECT_EQ(rt::IcmpChecksum(packet), 0);
}

TEST(Ping, ResolvesAddressesAndLocalNamesOnly) {
    EXPECT_EQ(rt::ResolveHostIPv4("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(rt::ResolveHostIPv4("localhost"), "127.0.0.1");
    EXPECT_TRUE(rt::ResolveHostIPv4("").isEmpty());
    // A label longer than 63 characters is refused by the resolver before any query.
    EXPECT_TRUE(rt::ResolveHostIPv4(QString(70, 'x') + ".invalid").isEmpty());
}

TEST(Ping, EchoToLoopbackAnswersWithinTheTimeOut) {
    TIcmpHandle handle;
    if (!handle.isOpen())
        GTEST_SKIP() << "neither an unprivileged ICMP socket (ping_group_range) nor a raw "
                        "socket is permitted here";
    const int first = handle.SendEcho("127.0.0.1", QByteArray("N\0e\0t\0W\0o\0r\0", 12), 128, 2000);
    const int second = handle.SendEcho("127.0.0.1", QByteArray(), 64, 2000);
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 2000);
    EXPECT_GE(second, 0);
}

TEST(Ping, BadAddressOrClosedHandleGiveNoAnswer) {
    TIcmpHandle handle;
    EXPECT_EQ(handle.SendEcho("not an address", QByteArray(), 128, 100), -1);
    EXPECT_EQ(handle.SendEcho("::1", QByteArray(), 128, 100), -1);
}

}  // namespace
