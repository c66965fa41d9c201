#include "LogCapture.h"
#include "SocketPair.h"
#include "FrozenClock.h"
#include "rtCodePage.h"
#include "zubMsgReader.h"
#include "zubMsgWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

QList<QByteArray> drainLines(zubMsgReader& reader) {
    QList<QByteArray> lines;
    for (QByteArray l = reader.getMessageFromBuffer(); !l.isEmpty();
         l = reader.getMessageFromBuffer())
        lines << l;
    return lines;
}

struct CodePage {
    int previous = rt::ansiCodePage();
    explicit CodePage(int page) { rt::setAnsiCodePage(page); }
    ~CodePage() { rt::setAnsiCodePage(previous); }
};

}  // namespace

TEST(MsgReader, CutsLinesFromPiecesWhateverTheCuts) {
    const QByteArray stream = "image|00005|3|61.5|\r\n\r\nupdate|00005|1|61.4|\n";
    // Every way of cutting the stream in two, and byte by byte.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        zubMsgReader reader(nullptr);
        QList<QByteArray> lines;
        reader.appendToBuffer(stream.left(cut));
        lines << drainLines(reader);
        reader.appendToBuffer(stream.mid(cut));
        lines << drainLines(reader);
        EXPECT_EQ(lines, (QList<QByteArray>{"image|00005|3|61.5|", "update|00005|1|61.4|"}))
            << "cut at " << cut;
        EXPECT_TRUE(reader.buffer().isEmpty());
    }
    zubMsgReader reader(nullptr);
    QList<QByteArray> lines;
    for (char c : stream) {
        reader.appendToBuffer(&c, 1);
        lines << drainLines(reader);
    }
    EXPECT_EQ(lines.size(), 2);
}

// The reader hands lines out of buffers it reuses once the caller has let go of them: a line
// the caller keeps, or writes to, never changes under it, whatever it holds while reading on.
TEST(MsgReader, KeptLinesStayWhileLaterLinesReuseBuffers) {
    zubMsgReader reader(nullptr);
    QByteArray stream;
    QList<QByteArray> sent;
    for (int i = 0; i < 40; ++i) {
        // Short and long lines, so a reused buffer is at times too small for the next, and
        // one longer than the reader keeps room for.
        const qsizetype width = i == 20 ? 70000 : i % 7 == 0 ? 600 : i;
        sent << "update|" + QByteArray::number(i) + "|" + QByteArray(width, 'x');
        stream += sent.back() + "\r\n";
    }
    reader.appendToBuffer(stream);
    QList<QByteArray> kept;
    QByteArray held = reader.getMessageFromBuffer();  // held across the next read
    for (int i = 1; i < sent.size(); ++i) {
        const QByteArray next = reader.getMessageFromBuffer();
        ASSERT_EQ(held, sent[i - 1]) << i;
        if (i % 3 == 0)
            kept << held;  // some kept for good
        if (i % 5 == 0)
            held[0] = 'U';  // a caller's write reaches neither kept nor later lines
        held = next;
    }
    EXPECT_EQ(held, sent.back());
    for (int k = 0; k < kept.size(); ++k)
        EXPECT_EQ(kept[k], sent[3 * (k + 1) - 1]) << k;
    EXPECT_TRUE(reader.getMessageFromBuffer().isEmpty());
}

TEST(MsgReader, LineEndCases) {
    const struct {
        QByteArray in;
        QList<QByteArray> lines;
        QByteArray left;
    } cases[] = {
        {"a\rb|\n", {"a\rb|"}, ""},    // a CR not before LF stays
        {"\r\n\r\n\n", {}, ""},        // empty lines and lone CRs are skipped
        {"x|\r\r\n", {"x|\r"}, ""},    // only the CR right before LF goes
        {"partial|", {}, "partial|"},  // no LF: kept for later
        {"one|\ntwo", {"one|"}, "two"},
    };
    for (const auto& c : cases) {
        zubMsgReader reader(nullptr);
        reader.appendToBuffer(c.in);
        EXPECT_EQ(drainLines(reader), c.lines) << c.in.toStdString();
        EXPECT_EQ(reader.buffer(), c.left) << c.in.toStdString();
    }
}

TEST(MsgReader, NulBecomesBlankWithOneWarningPerBuffer) {
    kx2test::LogCapture log;
    zubMsgReader reader(nullptr);
    reader.appendToBuffer(QByteArray("a\0b|\nc\0d|\n", 11));
    EXPECT_EQ(drainLines(reader), (QList<QByteArray>{"a b|", "c d|"}));
    EXPECT_EQ(log.count("Null character in >"), 1);
    EXPECT_TRUE(log.contains("Null character in >a", zubLogWarning));
}

TEST(MsgReader, LfAfterALeadByteIsPartOfTheCharacter) {
    CodePage big5(950);
    zubMsgReader reader(nullptr);
    // A4 is a Big5 lead byte: A4 0A is one (malformed) character, not a line end; A4 A4
    // is a whole character, so the LF after it does end the line.
    reader.appendToBuffer(QByteArray("k|\xA4\n|v|\n\xA4\xA4\nz\n"));
    EXPECT_EQ(drainLines(reader), (QList<QByteArray>{"k|\xA4\n|v|", "\xA4\xA4", "z"}));

    CodePage western(1252);
    zubMsgReader plain(nullptr);
    plain.appendToBuffer(QByteArray("k|\xA4\n|v|\n"));
    EXPECT_EQ(drainLines(plain), (QList<QByteArray>{"k|\xA4", "|v|"}));
}

// A read event's lines are cut in one go, the common line end inline: they must be the lines
// the reader gives one call after another, under a double-byte code page and a single-byte
// one, however the bytes came, while the handler of the first line adds the rest of the
// bytes (as a nested read does) and each line stays as it was lent.
TEST(MsgReader, DeliveredLinesAreTheLinesCutOneByOne) {
    const QByteArray streams[] = {
        "image|00005|3|61.5|\r\n\r\nupdate|00005|1|61.4|\n",
        "k|\xA4\n|v|\n\xA4\xA4\nz\n\xA4\xA4\xA4\n|w|\n",  // LFs after lead and trail bytes
        "a\rb|\n\r\n\nx|\r\r\none|\ntwo",
        QByteArray("a\0b|\nc\0d|\r\n", 12),
    };
    for (const int page : {950, 1252}) {
        CodePage codePage(page);
        for (const QByteArray& stream : streams) {
            zubMsgReader oneByOne(nullptr);
            oneByOne.appendToBuffer(stream);
            const QList<QByteArray> want = drainLines(oneByOne);
            for (int cut = 0; cut <= stream.size(); ++cut) {
                zubMsgReader reader(nullptr);
                reader.appendToBuffer(stream.left(cut));
                QList<QByteArray> got;
                bool restAdded = false;
                const auto take = [&](QByteArrayView line) {
                    const QByteArray before = line.toByteArray();
                    if (!restAdded) {
                        restAdded = true;
                        reader.appendToBuffer(stream.mid(cut));
                    }
                    EXPECT_EQ(line, before);
                    got << before;
                };
                bool canRead = false;
                reader.deliverLines(canRead, take);
                if (!restAdded) {
                    restAdded = true;
                    reader.appendToBuffer(stream.mid(cut));
                    reader.deliverLines(canRead, take);
                }
                EXPECT_EQ(got, want) << page << " " << stream.toStdString() << " cut " << cut;
                EXPECT_EQ(reader.buffer(), oneByOne.buffer()) << cut;
            }
        }
    }
}

// Bytes read from the socket while a lot cuts its lines inline are searched for NUL by the
// cut itself: wherever the NUL lies (the first line, a later one, past a compare's width, the
// partial line at the end, after an LF that follows a lead byte, the lines a handler left
// in the buffer), the lines and the warnings must be those of the bytes appended and cut
// one by one.
const QList<QByteArray>& streamsWithNuls() {
    static const QList<QByteArray> streams = {
        QByteArray("a\0b|\nc|\n", 8),
        QByteArray("a|\nb|\nc\0d|\nz|\n", 13),
        QByteArray("0123456789abcdefghij\0xyz|\nnext|\n", 31),
        QByteArray("a|\npartial\0rest|\n", 18),
        QByteArray("k|\xA4\n\0|v|\nw\0|\n", 15),
        QByteArray("\0\n\0\0|\r\nend|\n", 13),
        // Lines longer than the widest compare: a NUL and an LF past it.
        QByteArray(40, 'x') + '\0' + QByteArray(30, 'y') + "|\n" + QByteArray(90, 'z') + "|\n",
    };
    return streams;
}

// Each stream with NULs cut in two at every place, handed with the lines and the bytes left of
// the same bytes appended whole and cut one by one.
template <class Check>
void forEachCutOfTheNulStreams(Check&& check) {
    CodePage big5(950);
    for (const QByteArray& stream : streamsWithNuls()) {
        zubMsgReader oneByOne(nullptr);
        oneByOne.appendToBuffer(stream);
        const QList<QByteArray> want = drainLines(oneByOne);
        for (int cut = 1; cut <= stream.size(); ++cut)
            check(stream, cut, want, oneByOne.buffer());
    }
}

TEST(MsgReader, NulsOfALotsReadAreBlankedAsWhenCutOneByOne) {
    forEachCutOfTheNulStreams([](const QByteArray& stream, int cut, const QList<QByteArray>& want,
                                 QByteArrayView left) {
        const std::string what = stream.toStdString() + " cut " + std::to_string(cut);
        // takeAll off: the handler takes one line a lot and the rest stays in the buffer.
        for (const bool takeAll : {true, false}) {
            SocketPair pair;
            kx2test::LogCapture log;
            zubMsgReader reader(pair.socket());
            QList<QByteArray> got;
            int nulReads = 0;
            for (const QByteArray& piece : {stream.left(cut), stream.mid(cut)}) {
                if (piece.isEmpty())
                    continue;
                nulReads += piece.contains('\0');
                pair.peer->SendText(piece);
                ASSERT_TRUE(kx2test::waitUntil(
                    [&] { return pair.socket()->ReceiveLength() == piece.size(); }));
                bool canRead = true;
                reader.deliverLot(canRead, [&](zubLineLot& lot) {
                    for (QByteArrayView l = lot.next(); !l.isEmpty(); l = lot.next()) {
                        got << l.toByteArray();
                        if (!takeAll)
                            break;
                    }
                });
                if (!takeAll)
                    got << drainLines(reader);
            }
            EXPECT_EQ(got, want) << what << " takeAll " << takeAll;
            EXPECT_EQ(reader.buffer(), left) << what;
            EXPECT_EQ(log.count("Null character in >"), nulReads) << what;
        }
    });
}

// Once a reader has cut plain lines, what is appended is searched for NUL by nextLine's own
// scan of each line: wherever the NUL lies and however the bytes came, the lines, the bytes
// left and the warnings must be those of the bytes appended and cut the full way, and a line
// asked for the full way meanwhile is blanked too.
TEST(MsgReader, NulsAppendedToAPlainReaderAreBlankedAsWhenCutOneByOne) {
    forEachCutOfTheNulStreams([](const QByteArray& stream, int cut, const QList<QByteArray>& want,
                                 QByteArrayView left) {
        const std::string what = stream.toStdString() + " cut " + std::to_string(cut);
        // fullWayFirst: the first line of each piece is asked for with getMessageFromBuffer.
        for (const bool fullWayFirst : {false, true}) {
            kx2test::LogCapture log;
            zubMsgReader reader(nullptr);
            reader.appendToBuffer("primer|\n");
            bool canRead = false;
            ASSERT_EQ(reader.nextLine(canRead), "primer|");
            QList<QByteArray> got;
            int nulPieces = 0;
            for (const QByteArray& piece : {stream.left(cut), stream.mid(cut)}) {
                nulPieces += piece.contains('\0');
                reader.appendToBuffer(piece);
                if (fullWayFirst) {
                    const QByteArray first = reader.getMessageFromBuffer();
                    if (!first.isEmpty())
                        got << first;
                }
                for (QByteArrayView l = reader.nextLine(canRead); !l.isEmpty();
                     l = reader.nextLine(canRead))
                    got << l.toByteArray();
            }
            EXPECT_EQ(got, want) << what << " fullWayFirst " << fullWayFirst;
            EXPECT_EQ(reader.buffer(), left) << what;
            EXPECT_EQ(log.count("Null character in >"), nulPieces) << what;
        }
    });
}

TEST(MsgReader, NextMessageReadsTheSocketOncePerCall) {
    SocketPair pair;
    zubMsgReader reader(pair.socket());
    QByteArray burst;
    for (int i = 0; i < 2000; ++i)
        burst += "update|" + QByteArray::number(i) + "|1|2|\r\n";
    ASSERT_GT(burst.size(), zubMsgReader::ReadChunk);
    pair.peer->SendText(burst);
    ASSERT_TRUE(kx2test::waitUntil([&] { return pair.socket()->ReceiveLength() == burst.size(); }));

    bool canRead = true;
    QList<QByteArray> lines;
    for (QByteArray l = reader.nextMessage(canRead); !l.isEmpty(); l = reader.nextMessage(canRead))
        lines << l;
    EXPECT_FALSE(canRead);
    EXPECT_EQ(pair.socket()->ReceiveLength(), burst.size() - zubMsgReader::ReadChunk);
    EXPECT_EQ(lines.first(), "update|0|1|2|");
    EXPECT_EQ(lines.size(), burst.left(zubMsgReader::ReadChunk).count('\n'));
}

TEST(MsgWriter, QueueOverTheLimitClosesAndKeepsEveryLine) {
    SocketPair pair;
    kx2test::LogCapture log;
    zubMsgWriter writer(pair.socket());
    pair.peerReads = false;
    // Nothing goes out, so the lines stay queued: hold the pushes off with a closed writer.
    writer.closed = true;
    for (int i = 1; i <= 3; ++i)
        writer.SendMessage("l" + QByteArray::number(i) + "\r\n", 3);
    EXPECT_TRUE(pair.socket()->Connected());
    writer.SendMessage("l4\r\n", 3);
    EXPECT_FALSE(pair.socket()->Active());
    EXPECT_EQ(writer.Count(), 4);
    EXPECT_EQ(writer.Peek(), "l1\r\n");
    EXPECT_TRUE(log.contains("zubMsgWriter buffer 4 over limit 3", zubLogInfo));
    EXPECT_TRUE(
        log.contains("Disconnecting 127.0.0.1:" + QString::number(pair.server.LocalPort())));
}

TEST(MsgWriter, PartlySentLineGoesFirstAtTheNextWriteEvent) {
    SocketPair pair;
    kx2test::LogCapture log;
    zubMsgWriter writer(pair.socket());
    pair.OnClientWrite = [&] { writer.PushMessage(); };
    pair.peerReads = false;
    // A small send buffer makes the socket refuse part of a line soon. The peer's receive
    // buffer stays above the loopback segment size: below it the kernel drops segments and
    // retransmits with a growing back-off, which would stall any writer for seconds.
    pair.socket()->SetOption(SOL_SOCKET, SO_SNDBUF, 4096);
    pair.peer->SetOption(SOL_SOCKET, SO_RCVBUF, 1 << 17);

    // Big lines with a recognisable head and tail; the socket soon stops taking them.
    QList<QByteArray> sent;
    for (int i = 0; i < 40; ++i) {
        const QByteArray line = "L" + QByteArray::number(i) + "|" +
                                QByteArray(20000, char('a' + i % 26)) + "|end" +
                                QByteArray::number(i) + "\r\n";
        sent << line;
        writer.SendMessage(line, 0);
    }
    ASSERT_GT(writer.Count(), 1);
    // The peer takes a little at a time, so a write event finds room for part of a line.
    ASSERT_TRUE(kx2test::waitUntil([&] {
        char buf[3000];
        const int n = pair.peer->ReceiveBuf(buf, sizeof buf);
        if (n > 0)
            pair.peerGot.append(buf, n);
        return log.contains("messages after send", zubLogInfo);
    }));
    const QByteArray head = writer.Peek();
    EXPECT_FALSE(sent.contains(head));
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                            [&](const QByteArray& l) { return l.endsWith(head); }));

    // Once the peer reads again, every line arrives whole and in order.
    pair.resumeReading();
    const QByteArray all = sent.join();
    ASSERT_TRUE(kx2test::waitUntil([&] { return pair.peerGot.size() >= all.size(); }, 5000))
        << pair.peerGot.size() << " of " << all.size() << " bytes, " << writer.Count()
        << " lines queued";
    EXPECT_EQ(pair.peerGot, all);
    EXPECT_EQ(writer.Count(), 0);
}

TEST(MsgWriter, DelayReportAtMostOncePerPushAndOnlyBelow2000Lines) {
    kx2test::FrozenClock clock;
    SocketPair pair;
    zubMsgWriter writer(pair.socket());
    writer.delayThreshold = 100;
    int reports = 0;
    QObject* sender = nullptr;
    writer.OnMessageDelay = [&](QObject* s, zubMsgWriter* queue) {
        ++reports;
        sender = s;
        EXPECT_EQ(queue, &writer);
    };
    writer.Push("a\r\n");
    writer.Push("b\r\n");
    clock.advance(100);
    writer.PushMessage();
    EXPECT_EQ(reports, 0);  // exactly the threshold is not late yet

    writer.Push("c\r\n");
    writer.Push("d\r\n");
    clock.advance(101);
    writer.PushMessage();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(sender, pair.socket());

    for (int i = 0; i < 2000; ++i)
        writer.Push("x\r\n");
    clock.advance(500);
    writer.PushMessage();
    EXPECT_EQ(reports, 1);
}

TEST(MsgWriter, EntryBlanksNulUnlessKept) {
    EXPECT_EQ(zubMsgEntry(QByteArray("a\0b", 3), false).msgText, "a b");
    EXPECT_EQ(zubMsgEntry(QByteArray("a\0b", 3), true).msgText, QByteArray("a\0b", 3));
    zubMsgWriter writer(nullptr);
    writer.Push("1");
    writer.Push("2");
    EXPECT_EQ(writer.Pop(), "1");
    EXPECT_EQ(writer.Pop(), "2");
    EXPECT_EQ(writer.Pop(), "");
    EXPECT_EQ(writer.Peek(), "");
}
