/*
 * Checks a simulated market data server in two ways: by reading its current values directly after
 * loading instrument text, and by connecting raw TCP clients that open items and collect the lines
 * sent to them. A round of updates is run by calling sendUpdates or, where an interval is set, by
 * moving a frozen clock. The client tests wait until the server has counted a connection before
 * they go on, because lines and subscriptions arrive through the event loop.
 */
#include "MdsSimulator.h"

#include "FrozenClock.h"
#include "TempDir.h"
#include "WaitUntil.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <QSet>
#include <gtest/gtest.h>

using testpeer::MdsSimulator;

namespace {

// The macro has to expand to a string literal, since the path is joined to it by literal
// concatenation.
QString instrumentsFile() {
    return QStringLiteral(KX2_TEST_DATA_DIR "/../fixtures/mds_instruments.txt");
}

// A raw client that collects the lines it is sent.
struct Client {
    QTcpSocket socket;
    QByteArray got;
    explicit Client(quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); }
    void send(const QByteArray& line) { socket.write(line + "\r\n"); }
    // Reads whatever is waiting, then splits everything received since the connection again. The
    // count is therefore cumulative: a test that expects one image and three updates waits for
    // four lines, and comparing the whole list also catches a line that should not have come.
    QList<QByteArray> lines() {
        got += socket.readAll();
        QList<QByteArray> result;
        for (QByteArray l : got.split('\n')) {
            if (l.endsWith('\r'))
                l.chop(1);
            if (!l.isEmpty())
                result << l;
        }
        return result;
    }
    bool waitLines(int n) {
        return kx2test::waitUntil([&] { return lines().size() >= n; });
    }
};

}  // namespace

TEST(MdsSimulator, FixtureFileLoadsAndBadLinesAreNamed) {
    MdsSimulator mds;
    QString error;
    ASSERT_TRUE(mds.loadInstruments(instrumentsFile(), &error)) << error.toStdString();
    EXPECT_TRUE(mds.symbols().contains("00005"));
    EXPECT_TRUE(mds.symbols().contains("HSIZ4"));

    const struct {
        const char* text;
        const char* reason;
    } bad[] = {
        {"image 00005\n", "line 1"},                           // no data
        {"# c\n\nimage 00005 3|61.5\n", "line 3"},             // a field without its "|"
        {"image 00005 3|61.5|33|\n", "line 1"},                // an id without its value
        {"quote 00005 3|61.5|\n", "line 1"},                   // an unknown kind
        {"image A 3|1|\nstocks 01000 many SEHK\n", "line 2"},  // a count that is no number
        {"stocks X1 20 SEHK\n", "line 1"},                     // a code that is no number
        {"stocks 01000 20\n", "line 1"},                       // no exchange
        {"image A 0|A|\ndepth A 11 0.01\n", "line 2"},         // more than ten levels
        {"depth A 5 0\n", "line 1"},                           // no tick
        {"orderbook A many 1\n", "line 1"},                    // a count that is no number
        {"futures HHI HKFE 2026-13 4\n", "line 1"},            // no such month
        {"options HHI HKFE 2026-12 100 0 5\n", "line 1"},      // no strike step
        {"options HHI HKFE 2026-12 100 10 5 W4\n", "line 1"},  // a weekly code of one digit
    };
    // The same simulator is used for all the bad texts, so each failed load also has to leave the
    // fixture's instruments in place for the next.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(mds.loadInstrumentsText(c.text, &error));
        EXPECT_TRUE(error.startsWith(c.reason)) << error.toStdString();
        EXPECT_TRUE(mds.symbols().contains("00005"));  // the old instruments stay
    }
    EXPECT_FALSE(mds.loadInstruments("/nonexistent/mds.txt", &error));
}

TEST(MdsSimulator, FuturesAndOptionSeriesOnTheirUnderlyings) {
    MdsSimulator mds;
    // The TCH options come before the items they depend on, so the load may not depend on the
    // order of lines. Their underlying is found through HKFE_TCH, whose 26 holds 700, and is
    // expected as the five-digit code 00700.
    ASSERT_TRUE(
        mds.loadInstrumentsText("options TCH HKFE 2027-01 310 5 1\n"
                                "image HHI 0|HHI|3|6800|21|CHINA ENT|\n"
                                "futures HHI HKFE 2026-12 2\n"
                                "options HHI HKFE 2026-12 6700 100 2 W05\n"
                                "image HKFE_TCH 0|HKFE_TCH|21|TCH|26|700|\n"
                                "image 00700 0|00700|3|320|\n"));
    // Two futures months from 2026-12 give HHIZ6 and HHIF7 and the spread between them. Options
    // from 6700 in steps of 100 with a count of 2 reach 6800, with L6 for the December call and X6
    // for the put.
    for (const char* symbol : {"HHIZ6", "HHIF7", "HHIZ6/F7", "HHI6700L6W05", "HHI6800X6W05",
                               "TCH310A7", "TCH310M7", "SER_HHI", "HKFE_HHI", "HKFE"})
        EXPECT_TRUE(mds.symbols().contains(symbol)) << symbol;
    struct Value {
        const char* symbol;
        int id;
        const char* value;
    } values[] = {
        {"HHI6700L6W05", 26, "HHIZ6"}, {"HHI6700L6W05", 28, "1"}, {"HHI6800X6W05", 28, "2"},
        {"HHI6700L6W05", 27, "6700"},  {"TCH310A7", 26, "00700"}, {"TCH310M7", 28, "7"},
        {"SER_HHI", 21, "CHINA ENT"},  {"HKFE_TCH", 26, "700"},   {"HHIZ6", 141, "HHI"},
        // What a futures server sends of each contract and calendar spread beside its prices.
        {"HHIF7", 14, "HHIF7"},        {"HHIF7", 23, "HKD"},      {"HHIF7", 504, "50"},
        {"HHIF7", 73, "SPREAD_HKFE_F"}, {"SPREAD_HKFE_F", 73, "999999,1"},
        {"HHIZ6/F7", 21, "CHINA ENT DEC 26/JAN 27"}, {"HHIZ6/F7", 73, "SPREAD_HKFE_F"},
        {"HHI6700L6W05", 21, "CHINA ENT 6700 C DEC 26"}, {"HHI6800X6W05", 21, "CHINA ENT 6800 P DEC 26"},
        {"HHI6700L6W05", 23, "HKD"},   {"TCH310A7", 21, "TCH 310 C JAN 27"}};
    for (const Value& v : values)
        EXPECT_EQ(mds.currentValue(v.symbol, v.id), v.value) << v.symbol << " " << v.id;
    // The series move every round.
    QSet<QByteArray> vols;
    // One value may repeat from one round to the next, so six rounds are collected and more than
    // one distinct value is enough.
    for (int round = 0; round < 6; ++round) {
        mds.sendUpdates();
        vols << mds.currentValue("HHI6700L6W05", 171);
    }
    EXPECT_GT(vols.size(), 1);
}

TEST(MdsSimulator, SeededStocksMoveEveryRoundWithTheirLadder) {
    MdsSimulator mds;
    ASSERT_TRUE(mds.loadInstrumentsText("stocks 01000 500 SEHK\n"));
    // 500 stocks, one ladder and four rankings make 505.
    EXPECT_EQ(mds.symbols().size(), 505);  // and the ladder and four ranking items
    // Codes count up from 01000, so the last of the 500 is 01499.
    EXPECT_EQ(mds.currentValue("01499", 20), "SEHK");
    EXPECT_EQ(mds.currentValue("01000", 73), "SPREAD_SEHK_1");
    EXPECT_FALSE(mds.currentValue("SPREAD_SEHK_1", 73).isEmpty());
    // The first one crosses 100 within its cycle; every one moves.
    EXPECT_EQ(mds.currentValue("01000", 3), "99.00");
    // The stock starts at 99.00, and the values of ten rounds are gathered in a set because only
    // the prices reached matter, not the round in which they came.
    QSet<QByteArray> seen;
    for (int round = 0; round < 10; ++round) {
        mds.sendUpdates();
        seen.insert(mds.currentValue("01000", 3));
    }
    EXPECT_TRUE(seen.contains("100.50"));
    EXPECT_TRUE(seen.contains("98.50"));
    EXPECT_NE(mds.currentValue("01234", 17), QByteArray());
    // Rankings follow the market: the top gainer has risen at least as much as the second.
    const QByteArray top = mds.currentValue("MOVEUPSEHK", 200);
    const QByteArray second = mds.currentValue("MOVEUPSEHK", 201);
    ASSERT_FALSE(top.isEmpty());
    // The gain is the ratio of the value in 3 to the one in 31. The comparison allows equality, as
    // two stocks may have risen by the same share.
    auto change = [&](const QByteArray& code) {
        return mds.currentValue(code, 3).toDouble() / mds.currentValue(code, 31).toDouble();
    };
    EXPECT_GE(change(top), change(second));
    EXPECT_FALSE(mds.currentValue("ACTVOLSEHK", 219).isEmpty());
}

TEST(MdsSimulator, DepthLevelsAndOrderBooksMoveEveryRound) {
    MdsSimulator mds;
    ASSERT_TRUE(mds.loadInstrumentsText(
        "image F1 0|F1|1|200|\ndepth F1 10 0.5\norderbook F1 9 0.5\n"
        "image C1 0|C1|36|\xe6\xb7\xb1\xe6\xb2\xb3|505|\xe6\xb7\xb1\xe6\xb2\xb3|\n"));
    // Ten levels from the bid down and the ask up, a tick apart.
    EXPECT_EQ(mds.currentValue("F1", 1), "200.0");
    // The fifth level is four ticks below the bid: 200.0 - 4 x 0.5 = 198.0. The tenth is nine
    // ticks away on either side, which gives 195.5 and 205.0.
    EXPECT_EQ(mds.currentValue("F1", 84), "198.0");
    EXPECT_EQ(mds.currentValue("F1", 3184), "195.5");
    EXPECT_EQ(mds.currentValue("F1", 2), "200.5");
    EXPECT_EQ(mds.currentValue("F1", 3194), "205.0");
    for (int id : {16, 51, 3159, 19, 3169, 55, 3140, 65, 3150})
        EXPECT_FALSE(mds.currentValue("F1", id).isEmpty()) << id;
    // Every record of the book reads "id:quantity:price:type", three orders a price.
    auto records = [&](int id) { return mds.currentValue("ORDERDEPTH_HKFE_F1", id).split(','); };
    // Nine orders at three a price cover three prices, so records 0 to 2 stand at 200.0 and record
    // 3 is the first at 199.5.
    ASSERT_EQ(records(416).size(), 9);
    EXPECT_EQ(records(416).at(0).split(':').value(2), "200.0");
    EXPECT_EQ(records(416).at(3).split(':').value(2), "199.5");
    EXPECT_EQ(records(417).at(0).split(':').value(2), "200.5");
    // Which record carries a type other than 0 is left open; one on either side of the book is
    // enough.
    bool combination = false;
    for (const QByteArray& r : records(416) + records(417)) {
        const QList<QByteArray> fields = r.split(':');
        ASSERT_EQ(fields.size(), 4) << r.toStdString();
        combination = combination || fields.at(3) != "0";
    }
    EXPECT_TRUE(combination);
    const QByteArray before = mds.currentValue("ORDERDEPTH_HKFE_F1", 416);
    mds.sendUpdates();
    EXPECT_NE(mds.currentValue("ORDERDEPTH_HKFE_F1", 416), before);
    EXPECT_NE(mds.currentValue("F1", 110), QByteArray());
    // The Simplified Chinese name goes out in code page 936, the Traditional in the ANSI page.
    EXPECT_EQ(mds.currentValue("C1", 505), QByteArray("\xc9\xee\xba\xd3"));
    EXPECT_EQ(mds.currentValue("C1", 36), QByteArray("\xb2\x60\xaa\x65"));
}

TEST(MdsSimulator, LaterRowsJoinTheirListAndPagesComeFromTextFiles) {
    kx2test::TempDir dir;
    dir.write("page.txt", "PAGE 7 {time}\nSECOND LINE\n");
    // The page is named without a directory and is found beside the fixture file that names it.
    const QString fixture =
        dir.write("mds.txt", "row L 0|A|\nrow L +2 0|C|\nrow L +1 0|B|\npage 00007 page.txt\n");
    MdsSimulator mds;
    QString error;
    ASSERT_TRUE(mds.loadInstruments(fixture, &error)) << error.toStdString();
    EXPECT_EQ(mds.currentValue("PAGESEHK00007", 200), "PAGE 7 09:30:00");
    EXPECT_EQ(mds.currentValue("PAGESEHK00007", 201), "SECOND LINE");
    // One round moves the page's time on by five seconds. It also counts for the list below, where
    // the row marked +1 becomes due.
    mds.sendUpdates();
    EXPECT_EQ(mds.currentValue("PAGESEHK00007", 200), "PAGE 7 09:30:05");
    EXPECT_FALSE(mds.loadInstrumentsText("row L +x 0|A|\n", &error));
    EXPECT_FALSE(mds.loadInstrumentsText("page 1 missing.txt\n", &error));

    // With the interval at 0, the rounds in this test are those it asks for itself.
    mds.setUpdateInterval(0);
    ASSERT_TRUE(mds.listen());
    Client c(mds.port());
    ASSERT_TRUE(mds.server().waitForClients(1));
    c.send("list|4_L|L|mode|both|");
    // Round 1 has passed: its row comes with the list.
    ASSERT_TRUE(c.waitLines(2));
    mds.sendUpdates();
    ASSERT_TRUE(c.waitLines(3));
    // A row's number comes from its place in the fixture, not from when it is sent: B is third in
    // the file, so it goes out as 4_L_3 before C does as 4_L_2.
    EXPECT_EQ(c.lines(),
              (QList<QByteArray>{"image|4_L_1|0|A|", "image|4_L_3|0|B|", "image|4_L_2|0|C|"}));
    c.send("close|4_L|");
    // The close has to reach the server before the next round, and the second pause gives a
    // wrongly sent line time to arrive.
    kx2test::processEventsFor(20);
    mds.sendUpdates();
    kx2test::processEventsFor(20);
    EXPECT_EQ(c.lines().size(), 3);
}

TEST(MdsSimulator, UpdateRoundsOnTheClockCycleThroughTheFixtureUntilClosed) {
    kx2test::FrozenClock clock;
    MdsSimulator mds;
    ASSERT_TRUE(mds.loadInstrumentsText("image A 3|1|\nupdate A 3|2|\nupdate A 3|3|\n"));
    mds.setUpdateInterval(500);
    ASSERT_TRUE(mds.listen());
    Client c(mds.port());
    ASSERT_TRUE(mds.server().waitForClients(1));
    c.send("PING|");
    c.send("open|9_A|A|mode|both|");
    ASSERT_TRUE(c.waitLines(1));
    // The subscription has to be in place before the clock moves, or the first rounds would pass
    // without this client.
    ASSERT_TRUE(kx2test::waitUntil([&] { return mds.subscriberCount("A") == 1; }));
    // Three rounds of 500 ms over two update lines: 2, then 3, then 2 again from the start.
    clock.advance(1500);
    ASSERT_TRUE(c.waitLines(4));
    EXPECT_EQ(c.lines(), (QList<QByteArray>{"image|9_A|3|1|", "update|9_A|3|2|", "update|9_A|3|3|",
                                            "update|9_A|3|2|"}));
    c.send("close|9_A|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return mds.subscriberCount("A") == 0; }));
    // Two more rounds fall due here, and neither may reach a client that has closed the item.
    clock.advance(1000);
    kx2test::processEventsFor(50);
    EXPECT_EQ(c.lines().size(), 4);
    // The PING sent first is not recorded among the requests.
    EXPECT_EQ(mds.requests(), (QList<QByteArray>{"open|9_A|A|mode|both|", "close|9_A|"}));
}

// A company's trades: a listener from the start hears each once; one that opens the item
// later hears the first as the image and every later one after it, in the order made.
TEST(MdsSimulator, ALateListenerOfADayOfEventsHearsTheWholeDay) {
    MdsSimulator mds;
    mds.setUpdateInterval(0);
    ASSERT_TRUE(mds.listen());
    // This event is added before anyone listens, so the early client gets it as its image.
    mds.addDayEvent("CMPTRD_HKFE_DEMO", "0|HSIZ4|33|10:20:00|");
    Client early(mds.port());
    ASSERT_TRUE(mds.server().waitForClients(1));
    early.send("open|1_C|CMPTRD_HKFE_DEMO|mode|both|");
    // The image must be in before more events are added, so that those two reach this client as
    // updates.
    ASSERT_TRUE(early.waitLines(1));
    mds.addDayEvent("CMPTRD_HKFE_DEMO", "0|HHI6820L6|33|10:48:00|");
    mds.addDayEvent("CMPTRD_HKFE_DEMO", "0|HSIH5|33|10:50:00|");
    ASSERT_TRUE(early.waitLines(3));

    Client late(mds.port());
    ASSERT_TRUE(mds.server().waitForClients(2));
    late.send("open|2_C|CMPTRD_HKFE_DEMO|mode|both|");
    ASSERT_TRUE(late.waitLines(3));
    // Leaves time for a repeated event to show up, which the exact comparison below would then
    // catch.
    kx2test::processEventsFor(20);
    const QList<QByteArray> heard{"image|%1|0|HSIZ4|33|10:20:00|", "update|%1|0|HHI6820L6|33|10:48:00|",
                                  "update|%1|0|HSIH5|33|10:50:00|"};
    // Both clients must hear the same day, each under its own key. The placeholder is replaced in
    // a copy of every line, so the second pass starts from the untouched text.
    for (const auto& [client, key] : {std::pair{&early, "1_C"}, std::pair{&late, "2_C"}}) {
        QList<QByteArray> expected;
        for (QByteArray line : heard)
            expected << line.replace("%1", key);
        EXPECT_EQ(client->lines(), expected) << key;
    }
}
