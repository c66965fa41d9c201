#include "FrozenClock.h"
#include "LogCapture.h"
#include "MdsKeyedFeed.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "zubMsgClient.h"
#include "zubServiceClient.h"

#include <QFile>

#include <gtest/gtest.h>

using testpeer::MdsKeyedFeed;

namespace {

// What one subscriber heard: the kind, header 1 and the text of each reply.
struct Heard {
    TDDSResponseType type;
    QString key;
    QString text;
};

struct Listener {
    QList<Heard> heard;
    TDDSMsgHandler handler() {
        return [this](TDDSResponseType type, TZUBMessage& m, void*) {
            heard.append({type, m.GetHeader(1), m.AsString()});
        };
    }
};

// The feed simulated on loopback and a market-data client of it, connected.
struct DdsFixture : ::testing::Test {
    MdsKeyedFeed feed;
    std::unique_ptr<zubDDSClient> client;

    void SetUp() override {
        ASSERT_TRUE(feed.listen());
        feed.setImage("HSI", "1|23.5|2|100|");
        client = std::make_unique<zubDDSClient>(nullptr, "127.0.0.1", feed.port(), "PFX");
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return client->CheckConnection(); }));
        ASSERT_TRUE(feed.server().waitForClients(1));
    }

    QByteArray rk(const QString& key) const { return client->requestKey(key).toLatin1(); }
    bool waitForRequests(int n) {
        return kx2test::waitUntil([&] { return feed.requests().size() >= n; });
    }
};

}  // namespace

TEST_F(DdsFixture, RequestKeysCarryThePrefixAndAPerClientTag) {
    bool ok = false;
    const int tag = client->randomTag.toInt(&ok);
    EXPECT_TRUE(ok && tag >= 0 && tag <= 9999) << client->randomTag.toStdString();
    EXPECT_EQ(client->requestKey("HSI"), "PFX" + client->randomTag + "_#HSI#");
}

TEST_F(DdsFixture, SecondSubscriberOfALiveSymbolIsServedFromTheCache) {
    Listener first, second;
    client->SubscribeSymbol("HSI", ddsImageMode | ddsUpdateMode, first.handler(), &first);
    ASSERT_TRUE(kx2test::waitUntil([&] { return first.heard.size() == 1; }));
    EXPECT_EQ(feed.requests(), QList<QByteArray>({"open|" + rk("HSI") + "|HSI|mode|both|"}));
    EXPECT_EQ(first.heard[0].type, ddsImage);
    EXPECT_EQ(first.heard[0].key, "HSI");  // the request key is replaced by the key

    client->SubscribeSymbol("HSI", ddsImageMode | ddsUpdateMode, second.handler(), &second);
    ASSERT_EQ(second.heard.size(), 1);  // at once, without a request
    EXPECT_EQ(second.heard[0].text, "image|HSI|1|23.5|2|100|");

    feed.pushUpdate("HSI", "1|24|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return second.heard.size() == 2; }));
    EXPECT_EQ(first.heard.size(), 2);
    EXPECT_EQ(second.heard[1].type, ddsUpdate);
    EXPECT_EQ(client->subscription("HSI")->image.GetAttribute(1), "24");
    EXPECT_EQ(client->subscription("HSI")->image.GetAttribute(2), "100");
    EXPECT_EQ(feed.requests().size(), 1);
}

TEST_F(DdsFixture, ModesChooseTheRequestAndImageOnlySubscribersAreServedOnce) {
    const struct {
        TDDSModeTypes modes;
        const char* symbol;
        const char* mode;  // nullptr: nothing is sent
    } cases[] = {{TDDSModeTypes(ddsImageMode), "A", "image"},
                 {TDDSModeTypes(ddsUpdateMode), "B", "update"},
                 {ddsImageMode | ddsGroupMode, "C", "image"},
                 {TDDSModeTypes(ddsGroupMode), "D", nullptr}};
    QList<QByteArray> expected;
    for (const auto& c : cases) {
        client->SubscribeSymbol(c.symbol, c.modes, {}, nullptr);
        if (!c.mode)
            continue;
        const QByteArray key = rk(c.symbol) + (c.modes.contains(ddsGroupMode) ? "_GROUP" : "");
        expected << "open|" + key + "|" + c.symbol + "|mode|" + c.mode + "|";
    }
    ASSERT_TRUE(waitForRequests(int(expected.size())));
    kx2test::processEventsFor(20);
    EXPECT_EQ(feed.requests(), expected);

    Listener once;
    client->SubscribeSymbol("HSI", TDDSModeTypes(ddsImageMode), once.handler(), &once);
    ASSERT_TRUE(kx2test::waitUntil([&] { return once.heard.size() == 1; }));
    EXPECT_TRUE(client->subscription("HSI")->records.isEmpty());
}

TEST_F(DdsFixture, UnsubscribedListStaysUntilItsNextReply) {
    Listener a, b;
    client->SubscribeSymbol("HSI", ddsImageMode | ddsUpdateMode, a.handler(), &a);
    client->SubscribeSymbol("HSI", ddsImageMode | ddsUpdateMode, b.handler(), &b);
    ASSERT_TRUE(kx2test::waitUntil([&] { return a.heard.size() == 1; }));
    client->Unsubscribe("HSI", &a);
    EXPECT_EQ(client->subscription("HSI")->records.size(), 1);

    client->Unsubscribe("HSI", nullptr);  // every subscriber, one close line
    ASSERT_NE(client->subscription("HSI"), nullptr);
    EXPECT_TRUE(client->subscription("HSI")->closed);
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(feed.requests().last(), "close|" + rk("HSI") + "|");
    // The server's close reply finds no subscriber: the list goes.
    ASSERT_TRUE(kx2test::waitUntil([&] { return client->subscription("HSI") == nullptr; }));

    // UnsubscribeAll sends close only for lists not closed yet.
    client->SubscribeSymbol("X", TDDSModeTypes(ddsUpdateMode), a.handler(), &a);
    client->SubscribeSymbol("Y", TDDSModeTypes(ddsUpdateMode), a.handler(), &a);
    client->Unsubscribe("X", &a);
    client->UnsubscribeAll(&a);
    ASSERT_TRUE(waitForRequests(6));
    kx2test::processEventsFor(20);
    const QList<QByteArray> tail = feed.requests().mid(2);
    EXPECT_EQ(tail, QList<QByteArray>({"open|" + rk("X") + "|X|mode|update|",
                                       "open|" + rk("Y") + "|Y|mode|update|",
                                       "close|" + rk("X") + "|", "close|" + rk("Y") + "|"}));
}

TEST_F(DdsFixture, ListRowsArriveByNumberAndGroupPagesAreFollowed) {
    feed.setListRows("TOP", {"0|700|", "0|5|", "0|1299|", "0|388|", "0|2|"});
    feed.pageSize = 2;
    Listener rows;
    client->SubscribeList("TOP", ddsImageMode | ddsUpdateMode | ddsGroupMode, rows.handler(),
                          &rows);
    ASSERT_TRUE(kx2test::waitUntil([&] {
        const TSubscriptionList* l = client->subscription("TOP");
        return l && l->rows.size() == 5;
    }));
    const TSubscriptionList* list = client->subscription("TOP");
    QStringList codes;
    for (const auto& row : list->rows)
        codes << row->GetAttribute(0);
    EXPECT_EQ(codes, QStringList({"700", "5", "1299", "388", "2"}));
    // Two continuations, each the key the server gave in attribute 1420.
    const QList<QByteArray> sent = feed.requests();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const QByteArray& l) { return l.startsWith("open|"); }),
              2);

    // A late image subscriber gets every cached row at once.
    Listener late;
    client->SubscribeList("TOP", TDDSModeTypes(ddsImageMode), late.handler(), &late);
    EXPECT_EQ(late.heard.size(), 5);

    // A reply for row 3 of a new list creates rows 0 to 2 empty first.
    client->SubscribeList("NEW", TDDSModeTypes(ddsUpdateMode), rows.handler(), &rows);
    feed.server().sendLineAll("image|" + rk("NEW") + "_3|0|9|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return client->subscription("NEW")->rows.size() == 4; }));
    const auto& fresh = client->subscription("NEW")->rows;
    EXPECT_TRUE(fresh[0]->CheckIsEmpty() && fresh[1]->CheckIsEmpty() && fresh[2]->CheckIsEmpty());
    EXPECT_EQ(fresh[3]->GetAttribute(0), "9");
}

TEST_F(DdsFixture, HandlersMayUnsubscribeDuringDelivery) {
    // The first subscriber removes the second while a reply is being delivered; the second is
    // still served from the copy taken before, and nothing is touched after it is gone.
    Listener second;
    bool firstCalled = false;
    client->SubscribeSymbol(
        "HSI", ddsImageMode | ddsUpdateMode,
        [&](TDDSResponseType, TZUBMessage&, void*) {
            firstCalled = true;
            client->Unsubscribe("HSI", &second);
        },
        this);
    client->SubscribeSymbol("HSI", ddsImageMode | ddsUpdateMode, second.handler(), &second);
    ASSERT_TRUE(kx2test::waitUntil([&] { return second.heard.size() == 1; }));
    EXPECT_TRUE(firstCalled);
    EXPECT_EQ(client->subscription("HSI")->records.size(), 1);
}

TEST_F(DdsFixture, VerificationReportsAndConnectionLoss) {
    kx2test::LogCapture log;
    feed.acceptSession("S1");
    QList<QPair<TDDSResponseType, int>> verdicts;
    int exCalls = 0;
    client->OnVerify = [&](TDDSResponseType t, int code) { verdicts.append({t, code}); };
    client->OnVerifyEx = [&](QObject* sender, TDDSResponseType, int) {
        EXPECT_EQ(sender, client.get());
        ++exCalls;
    };
    client->Verify("u1", "S1");
    ASSERT_TRUE(kx2test::waitUntil([&] { return verdicts.size() == 1; }));
    EXPECT_EQ(feed.requests().first(), "session|0|S1|13|u1|");
    client->Verify("u1", "S2");
    ASSERT_TRUE(kx2test::waitUntil([&] { return verdicts.size() == 2; }));
    EXPECT_EQ(verdicts, (QList<QPair<TDDSResponseType, int>>{{ddsVerified, 0}, {ddsError, 3}}));
    EXPECT_EQ(exCalls, 2);

    // A code that is no number: logged by the read loop, no event.
    feed.server().sendLineAll("error|system|39|x|");
    feed.server().sendLineAll("close|system|39|4|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return verdicts.size() == 3; }));
    EXPECT_EQ(verdicts.last(), qMakePair(ddsClose, 4));

    // Losing the connection forgets every subscription before the owner hears of it.
    client->SubscribeSymbol("HSI", ddsImageMode | ddsUpdateMode, {}, nullptr);
    int seen = -1;
    client->AssignConnectEvent([&](QObject*, bool up) {
        if (!up)
            seen = client->subscriptionCount();
    });
    ASSERT_EQ(client->subscriptionCount(), 1);
    feed.server().dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return seen >= 0; }));
    EXPECT_EQ(seen, 0);
}

TEST(CustomClient, SendsTrimmedLinesPacedByTheTimerAndLogsThroughTheFilter) {
    kx2test::FrozenClock clock;
    kx2test::TempDir dir;
    testpeer::LineServer server;
    ASSERT_TRUE(server.listen());
    server.expect(testpeer::LineServer::Match::Prefix, "ping", {"pong|1|"});
    zubCustomClient client(nullptr, "127.0.0.1", server.port());
    client.logFileName = dir.filePath("traffic.log");
    QStringList heads;
    client.OnMsgLog = [&](QObject*, QString& head, const QByteArray&) {
        heads << head;
        head = "[" + head + "]";
        return true;
    };
    QList<QByteArray> raw;
    client.OnRawMessage = [&](QObject*, const QByteArray& line) { raw << line; };

    client.SendToServer(" \tping|\r\n");
    ASSERT_TRUE(server.waitForLine("ping|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return raw.size() == 1; }));
    EXPECT_EQ(raw[0], "pong|1|");
    client.SendToServer("login|13|u1|21|secret|");

    client.delayedSending = true;
    client.linesPerTick = 2;
    client.delayedLogName = "paced";
    client.delayTimer.setInterval(100);
    client.delayTimer.start();
    for (const char* line : {"a|", "b|", "c|"})
        client.SendToServer(line);
    kx2test::processEventsFor(20);
    EXPECT_EQ(server.lines(1).size(), 2);  // nothing of the queue yet
    clock.advance(100);
    ASSERT_TRUE(server.waitForLineCount(1, 4));
    EXPECT_EQ(client.delayedLines, QList<QByteArray>({"c|"}));
    clock.advance(100);
    ASSERT_TRUE(server.waitForLineCount(1, 5));
    EXPECT_EQ(server.lines(1).mid(2), QList<QByteArray>({"a|", "b|", "c|"}));

    EXPECT_EQ(heads.first(), "=>: ");
    EXPECT_TRUE(heads.contains("=>paced: "));
    QFile file(client.logFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    EXPECT_TRUE(logged.startsWith("[=>: ]ping|\r\n")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("login|13|u1|21|***|")) << logged.toStdString();
    EXPECT_FALSE(logged.contains("secret"));
    EXPECT_TRUE(logged.contains("[=>paced: ]c|\r\n"));
}
