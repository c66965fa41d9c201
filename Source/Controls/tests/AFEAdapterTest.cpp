/*
 * Exercises the AFE feed from raw bytes to the price on the shared selection, first with the frame
 * reader and field positions alone, then with a running adapter and a TCP client on loopback. The
 * fixture starts the adapter, listens on defaultSelection and notes each pick as text. A socket
 * test sends bytes, waits until an expected effect shows, and then compares picks, the log file or
 * the captured log.
 */
#include "AFEAdapter.h"
#include "AccountTestSupport.h"
#include "FrozenClock.h"
#include "LogCapture.h"
#include "MarketTestSupport.h"
#include "SelectAttr.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"

#include <QFile>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// An AFE frame: ":", 21 characters not read, the symbol in 11, the price in 10, a tail.
QByteArray frame(const QByteArray& symbol, const QByteArray& price) {
    // The colon is at offset 0, the symbol at 22 to 32, the price at 33 to 42 and the tail from
    // 43, 48 bytes in all. leftJustified pads but does not cut, so a symbol longer than 11 would
    // push the price out of place.
    return ":" + QByteArray(21, 'x') + symbol.leftJustified(11, ' ') +
           price.leftJustified(10, ' ') + "tail~";
}

QStringList cut(const QList<QByteArray>& chunks) {
    TAFEMsgReader reader(nullptr);
    QStringList frames;
    for (const QByteArray& chunk : chunks) {
        reader.appendToBuffer(chunk);
        // One read can complete several frames, so the reader is drained until it returns an empty
        // array, which means no complete frame is left.
        for (QByteArray f = reader.getMessageFromBuffer(); !f.isEmpty();
             f = reader.getMessageFromBuffer())
            frames << QString::fromLatin1(f);
        frames << "|";  // end of a read
    }
    return frames;
}

class AFE : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, which is why the tests read adapter->port. The
    // clientApp lines must stand before [AFE], or they would belong to that section.
    explicit AFE(const QByteArray& clientApp = QByteArray())
        : accounts("AFELogFile=afe.log\n" + clientApp + "[AFE]\nhost=127.0.0.1\nport=0\n") {}

    void SetUp() override {
        adapter = std::make_unique<TAFEAdapter>(nullptr, "AFE");
        ASSERT_TRUE(adapter->active);
        ASSERT_GT(adapter->port, 0);
        // A pick is noted as key=value, attribute, showOrder: "00005=12.34 1001 0" is price 12.34
        // on item 00005, attribute 1001, showOrder false.
        defaultSelection.AddOnSelect(
            this,
            [this](TAttrObject* item, int attr, bool showOrder) {
                picks << QStringLiteral("%1=%2 %3 %4")
                             .arg(static_cast<TsubItem*>(item)->key, item->getValue(attr))
                             .arg(attr)
                             .arg(showOrder);
            },
            this);
    }
    void TearDown() override {
        // The listener captures this fixture while defaultSelection outlives it, so it must be
        // removed before picks is destroyed. The adapter then goes while the client, feed and
        // configuration still exist.
        defaultSelection.DeleteOnSelect(this, this);
        adapter.reset();
    }
    bool connectClient() {
        client.connectToHost("127.0.0.1", quint16(adapter->port));
        // True says only that the TCP connection was made, not that the adapter accepts the peer;
        // the refused-host test gets true here as well.
        return client.waitForConnected(5000);
    }
    void send(const QByteArray& bytes) {
        client.write(bytes);
        client.flush();
    }
    QString logText() const {
        // The file is opened afresh on each call, so the text includes what was written since the
        // last one. A file that cannot be opened gives an empty string.
        QFile file(adapter->logFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    accounttest::AccountEnvironment accounts;
    kx2test::LogCapture log;
    OfflineMarketFeed feed;
    std::unique_ptr<TAFEAdapter> adapter;
    QTcpSocket client;
    QStringList picks;
};

class AFEForOtherHosts : public AFE {
protected:
    AFEForOtherHosts() : AFE("AFEAllowedHosts=10.9.9.9\n") {}
};

}  // namespace

TEST(AFEFrames, AreCutFromTheirColonToTheirTilde) {
    struct Case {
        const char* name;
        QList<QByteArray> chunks;
        QStringList expected;  // frames, "|" after each read
    };
    // In "ab~:c~" the tilde is at 2 and the first colon at 3, so only a colon before the tilde may
    // mark the start. A "|" that comes first means the first read completed nothing.
    const Case cases[] = {
        {"two frames in one read", {":a~:b~"}, {":a~", ":b~", "|"}},
        {"a frame split over two reads", {":ab", "c~"}, {"|", ":abc~", "|"}},
        {"text before the colon goes with the frame", {"junk:ab~"}, {":ab~", "|"}},
        {"no colon before the tilde: from the start", {"ab~:c~"}, {"ab~", ":c~", "|"}},
        {"a colon after the tilde belongs to the next frame", {"a~", ":b"}, {"a~", "|", "|"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cut(c.chunks), c.expected) << c.name;

    TAFEMsgReader reader(nullptr);
    // Exactly MaxPendingBytes without a tilde is still held; one byte more sets overflow and
    // empties the buffer. Both cases return an empty frame, so only the flag tells them apart.
    reader.appendToBuffer(QByteArray(TAFEMsgReader::MaxPendingBytes, ':'));
    EXPECT_TRUE(reader.getMessageFromBuffer().isEmpty());
    EXPECT_FALSE(reader.overflow);
    reader.appendToBuffer(QByteArray(1, 'x'));
    EXPECT_TRUE(reader.getMessageFromBuffer().isEmpty());
    EXPECT_TRUE(reader.overflow);
    EXPECT_TRUE(reader.buffer().isEmpty());
}

TEST(AFEFrames, SymbolAndPriceSitAtTheirPositions) {
    const TAFEData data = TAFEData::CreateFromMsg(frame("5", "12.34"));
    EXPECT_EQ(data.symbol, "5");
    EXPECT_EQ(data.price, "12.34");
    // The frame has 26 bytes: the symbol field starts at 22 and takes the four that are left,
    // tilde included, and nothing reaches the price at 33.
    const TAFEData shortFrame = TAFEData::CreateFromMsg(":" + QByteArray(21, 'x') + "700~");
    EXPECT_EQ(shortFrame.symbol, "700~");
    EXPECT_TRUE(shortFrame.price.isEmpty());
}

TEST_F(AFE, FramesFromATcpClientSetTheCopyPriceAndReachTheTickets) {
    // Only this machine's loopback listens, as the section's host says.
    EXPECT_EQ(adapter->server->serverSocket()->Address(), "127.0.0.1");
    ASSERT_TRUE(connectClient());
    send("noise" + frame("5", "12.34") + frame("700", "300.2"));
    const QByteArray split = frame("0388", "288.6");
    // The first 30 bytes end inside the padding of the symbol field, so this frame has no price
    // yet and only the two whole frames can give picks.
    send(split.left(30));
    ASSERT_TRUE(kx2test::waitUntil([&] { return picks.size() == 2; }));
    send(split.mid(30));
    ASSERT_TRUE(kx2test::waitUntil([&] { return picks.size() == 3; }));
    // Symbols are brought to five digits: "5" becomes 00005 and "0388" becomes 00388.
    EXPECT_EQ(picks,
              QStringList({"00005=12.34 1001 0", "00700=300.2 1001 0", "00388=288.6 1001 0"}));
    EXPECT_EQ(feed.manager.findItem("00005")->getValue(1001), "12.34");
    // Every message is in the day's AFE log, text before the colon dropped with its frame.
    const QStringList lines = logText().split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // Only the end of the line is compared, because the time stamp in front varies.
    EXPECT_TRUE(lines[0].endsWith("] AFEAdapter>" + QString::fromLatin1(frame("5", "12.34"))));
}

TEST_F(AFE, FramesWithAnUnsafeSymbolOrNoPriceChangeNothing) {
    ASSERT_TRUE(connectClient());
    // Four frames that must set nothing go ahead of a good one. Frames of one connection are
    // handled in order, so the pick for 00005 shows that the four are done with.
    send(frame("00|05", "12") + frame("00005", "1;2") + frame("00005", "") + frame("", "3") +
         frame("5", "4.5"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return picks.size() == 1; }));
    EXPECT_EQ(picks.first(), "00005=4.5 1001 0");
    // Two warnings for four frames without effect: not each of them is reported.
    EXPECT_EQ(log.count("AFE frame dropped"), 2);
    EXPECT_EQ(logText().count("AFEAdapter>"), 5);  // logged all the same
}

TEST_F(AFE, ALongStreamWithoutFrameEndClosesTheConnection) {
    ASSERT_TRUE(connectClient());
    // There is no tilde in these bytes, so they pile up past the limit however the reads divide
    // them.
    send(QByteArray(TAFEMsgReader::MaxPendingBytes + 100, 'x'));
    ASSERT_TRUE(
        kx2test::waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(log.contains("bytes without a frame end", zubLogWarning));
}

TEST_F(AFE, TheLogStartsAfreshOnTheFirstMessageAfterMidnight) {
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(23, 59, 59)));
    adapter->WriteAFELog("first");
    // 23:59:59 plus 2000 ms is 00:00:01.000 on the 18th. "second" therefore replaces the file that
    // held "first", while "third", on the same day, is appended.
    clock.advance(2000);
    adapter->WriteAFELog("second");
    EXPECT_EQ(logText(), "[20261218 00:00:01.000] AFEAdapter>second\r\n");
    adapter->WriteAFELog("third");
    EXPECT_EQ(logText().count("\r\n"), 2);

    // Without a log file configured nothing is written, and prices still apply.
    adapter->logging = false;
    adapter->WriteAFELog("fourth");
    // Called directly with a null connection, so the pick is there on return and no wait is
    // needed.
    adapter->OnReceiveMessage(nullptr, frame("11", "99.5"));
    EXPECT_EQ(logText().count("\r\n"), 2);
    EXPECT_EQ(picks, QStringList({"00011=99.5 1001 0"}));
}

TEST_F(AFE, APortInUseLeavesASecondAdapterInactive) {
    // The first adapter still holds its port, and AFE2 is given that same number. zubIniReset
    // comes after the write and before the second adapter is built, so that it gets the new
    // section.
    accounts.env.dir.write("zub.ini",
                           "[CLIENT APP]\nApplicationID=KX2TEST\n[AFE2]\nhost=127.0.0.1\nport=" +
                               QByteArray::number(adapter->port) + "\n");
    zubIniReset();
    TAFEAdapter second(nullptr, "AFE2");
    EXPECT_FALSE(second.active);
    EXPECT_TRUE(log.contains("AFE adapter not started", zubLogError));
}

TEST_F(AFEForOtherHosts, APeerOutsideTheAllowedHostsIsRefused) {
    ASSERT_TRUE(connectClient());
    send(frame("5", "12.34"));
    ASSERT_TRUE(
        kx2test::waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
    // Checked after the disconnect, so the frame sent beforehand had its chance to arrive and
    // still gave no pick.
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_TRUE(log.contains("AFE connection from 127.0.0.1 refused", zubLogWarning));
}
