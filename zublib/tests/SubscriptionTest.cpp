#include "FrozenClock.h"
#include "LogCapture.h"
#include "MdsSimulator.h"
#include "OfflineManager.h"
#include "WaitUntil.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubMsgReader.h"
#include "zubServiceClient.h"

#include <QMap>
#include <QScopeGuard>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

QString instrumentsFile() {
    return QStringLiteral(KX2_TEST_DATA_DIR "/../../testpeer/fixtures/mds_instruments.txt");
}

// The price server, a client connected to it and the manager on that client. The clock is
// frozen, so updates and reconnects happen only when the test says.
struct Feed {
    kx2test::FrozenClock clock;
    testpeer::MdsSimulator mds{instrumentsFile()};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;

    explicit Feed(const QString& keyPrefix = QString()) {
        EXPECT_FALSE(mds.symbols().isEmpty());
        mds.setUpdateInterval(0);
        EXPECT_TRUE(mds.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        mgr->keyPrefix = keyPrefix;
        client->Connect();
        EXPECT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        EXPECT_TRUE(mds.server().waitForClients(1));
    }
    ~Feed() {
        mgr.reset();
        client.reset();
    }

    bool requested(const QByteArray& line) const { return mds.requests().contains(line); }
    bool waitRequest(const QByteArray& line) {
        return kx2test::waitUntil([&] { return requested(line); });
    }
    // Sends raw lines to the client and waits until they have been processed.
    void serverSays(const QList<QByteArray>& lines) {
        int seen = 0;
        mgr->OnRawMessage = [&](QObject*, const QByteArray&) { ++seen; };
        for (const QByteArray& l : lines)
            mds.server().sendLineAll(l);
        EXPECT_TRUE(kx2test::waitUntil([&] { return seen >= lines.size(); }));
        mgr->OnRawMessage = nullptr;
    }
};

// Records every dispatch of an item: the value of an attribute and the state at that moment.
struct Recorder {
    QList<QString> values;
    QList<int> states;
    int attr;
    Recorder(TsubItem* item, int attrId, const char* tag = "rec") : attr(attrId) {
        item->AddOnData(QByteArray(tag), this, [this](void* s) {
            auto* it = static_cast<TsubItem*>(s);
            values << it->getValue(attr);
            states << it->state;
        });
    }
    int calls() const { return int(values.size()); }
};

}  // namespace

TEST(Subscription, LiveOpenDeliversTheImageThenUpdatesToEveryListener) {
    Feed feed;
    TsubItem* item = feed.mgr->symbolOf("00005");
    EXPECT_TRUE(item->openPending);
    Recorder first(item, 3, "first");
    Recorder second(item, 21, "second");
    ASSERT_TRUE(kx2test::waitUntil([&] { return first.calls() == 1; }));
    EXPECT_TRUE(feed.requested("open|00005|00005|mode|both|"));
    EXPECT_EQ(first.values, QList<QString>{"61.50"});
    EXPECT_EQ(second.values, QList<QString>{"HARBOUR BANK HLDGS"});
    EXPECT_EQ(item->state, 1);
    EXPECT_FALSE(item->openPending);
    EXPECT_FALSE(item->lastUpdateTime().isEmpty());
    EXPECT_EQ(feed.mds.subscriberCount("00005"), 1);

    // Two update rounds: the fixture's updates, in order, merged into the image.
    feed.mds.sendUpdates();
    feed.mds.sendUpdates();
    ASSERT_TRUE(kx2test::waitUntil([&] { return first.calls() == 3; }));
    EXPECT_EQ(first.values, (QList<QString>{"61.50", "61.55", "61.60"}));
    EXPECT_EQ(item->getValue(16), "12000");
    EXPECT_EQ(item->getValue(21), "HARBOUR BANK HLDGS");
    EXPECT_EQ(second.calls(), 3);
    EXPECT_EQ(first.states, (QList<int>{1, 1, 1}));

    // Asking again for a live item sends nothing.
    EXPECT_EQ(feed.mgr->symbolOf("00005"), item);
    EXPECT_EQ(feed.mgr->SymbolOfStatic("00005"), item);
    feed.mgr->symbolOf("00700");
    ASSERT_TRUE(feed.waitRequest("open|00700|00700|mode|both|"));
    EXPECT_EQ(feed.mds.requests().count("open|00005|00005|mode|both|"), 1);
    EXPECT_FALSE(feed.requested("open|00005_STATICIMAGE|00005|mode|image|"));
}

// On the running clock an update is stamped with the local time of day it arrived, to a
// millisecond, however many come in a burst (the zone's offset is read once a second).
TEST(Subscription, AnUpdateIsStampedWithTheLocalTimeOfDayItArrived) {
    ASSERT_FALSE(rt::Clock::isFrozen());
    zubServiceClient client(nullptr, "127.0.0.1", 9, false);
    TsubMgr mgr(&client);
    TsubItem* item = mgr.symbolOf(QStringLiteral("00005"), true);
    ASSERT_NE(item, nullptr);
    item->AddOnData(QByteArray("stamp"), this, [](void*) {});
    for (int i = 0; i < 200; ++i) {
        const QTime before = QTime::currentTime();
        mgr.processDDSMessage(client.GetClientSocket(),
                              i == 0 ? QByteArray("image|00005|0|00005|31|61.5|")
                                     : "update|00005|31|" + QByteArray::number(61.5 + i * 0.05) + "|");
        const QTime after = QTime::currentTime();
        const QTime stamped =
            QTime::fromString(item->lastUpdateTime(), QStringLiteral("hh:mm:ss.zzz"));
        ASSERT_TRUE(stamped.isValid()) << item->lastUpdateTime().toStdString();
        if (after < before)
            continue;  // midnight passed between the two readings
        // The text is kept for a millisecond of the receive counter, whose milliseconds do not
        // begin with the wall clock's: it may name the one before.
        EXPECT_LE(before.addMSecs(-1), stamped) << item->lastUpdateTime().toStdString();
        EXPECT_LE(stamped, after) << item->lastUpdateTime().toStdString();
    }
    item->DeleteOnData(QByteArray("stamp"), this);
}

TEST(Subscription, KeyPrefixOnRequestsAndReplies) {
    const struct {
        const char* prefix;
        const char* replyKey;
        bool reachesItem;
    } cases[] = {
        {"", "00005", true},        {"", "1234_00005", false},  // an empty prefix takes nothing off
        {"", "_00005", false},      {"1234", "1234_00005", true}, {"1234", "99_00005", false},
        {"1234", "00005", true},  // not ours to strip: taken as it stands
        {"12", "123_00005", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " / " + c.replyKey);
        Feed feed(c.prefix);
        TsubItem* item = feed.mgr->symbolOf("00005");
        Recorder rec(item, 3);
        const QByteArray key =
            QByteArray(c.prefix).isEmpty() ? QByteArray("00005") : QByteArray(c.prefix) + "_00005";
        ASSERT_TRUE(feed.waitRequest("open|" + key + "|00005|mode|both|"));
        ASSERT_TRUE(kx2test::waitUntil([&] { return rec.calls() == 1; }));
        feed.serverSays({"update|" + QByteArray(c.replyKey) + "|3|70.00|"});
        EXPECT_EQ(item->getValue(3), c.reachesItem ? "70.00" : "61.50");
    }
}

TEST(Subscription, ImageModeGivesAStaticItemThatALiveRequestTurnsLive) {
    Feed feed;
    TsubItem* item = feed.mgr->SymbolOfStatic("00700");
    EXPECT_TRUE(item->staticImage);
    Recorder rec(item, 3);
    ASSERT_TRUE(kx2test::waitUntil([&] { return rec.calls() == 1; }));
    EXPECT_TRUE(feed.requested("open|00700_STATICIMAGE|00700|mode|image|"));
    EXPECT_EQ(item->state, 3);
    EXPECT_EQ(rec.values, QList<QString>{"318.40"});
    EXPECT_EQ(feed.mds.subscriberCount("00700"), 0);
    EXPECT_EQ(feed.mgr->SymbolOfStatic("00700"), item);

    EXPECT_EQ(feed.mgr->symbolOf("00700"), item);
    EXPECT_FALSE(item->staticImage);
    ASSERT_TRUE(kx2test::waitUntil([&] { return rec.calls() == 2; }));
    EXPECT_TRUE(feed.requested("open|00700|00700|mode|both|"));
    EXPECT_EQ(item->state, 1);
    feed.mds.sendUpdates();
    ASSERT_TRUE(kx2test::waitUntil([&] { return rec.calls() == 3; }));
    EXPECT_EQ(rec.values.last(), "318.60");
}

TEST(Subscription, NobodyListeningClosesAfterTheImageAndTheNextAskReopens) {
    Feed feed;
    TsubItem* item = feed.mgr->symbolOf("00939");
    ASSERT_TRUE(feed.waitRequest("close|00939|"));
    EXPECT_EQ(item->getValue(3), "5.13");
    EXPECT_EQ(item->state, 3);
    EXPECT_TRUE(item->closed);
    ASSERT_TRUE(kx2test::waitUntil([&] { return feed.mds.subscriberCount("00939") == 0; }));

    // A view asks first and listens then, as the reopen only happens without listeners.
    feed.mgr->symbolOf("00939");
    Recorder rec(item, 3);
    ASSERT_TRUE(kx2test::waitUntil([&] { return rec.calls() == 1; }));
    EXPECT_EQ(feed.mds.requests().count("open|00939|00939|mode|both|"), 2);
    EXPECT_EQ(item->state, 1);
    EXPECT_FALSE(item->closed);

    // Closing by hand: the server stops the updates, the item keeps its data.
    item->DeleteOnData(QByteArray("rec"), &rec);
    item->CloseSubscription();
    EXPECT_EQ(item->state, 3);
    EXPECT_TRUE(item->closed);
    ASSERT_TRUE(kx2test::waitUntil([&] { return feed.mds.subscriberCount("00939") == 0; }));
    EXPECT_EQ(feed.mds.requests().count("close|00939|"), 2);
    EXPECT_EQ(item->getValue(3), "5.13");
}

TEST(Subscription, UnknownSymbolIsAnErrorWithCode20) {
    Feed feed;
    TsubItem* item = feed.mgr->symbolOf("99999");
    Recorder rec(item, 3);
    ASSERT_TRUE(kx2test::waitUntil([&] { return rec.calls() == 1; }));
    EXPECT_EQ(item->state, -2);
    EXPECT_EQ(item->errorCode, 20);
    EXPECT_EQ(item->errorText, "99999 not found");
    EXPECT_FALSE(item->openPending);

    // Without listeners the error closes the subscription instead.
    TsubItem* quiet = feed.mgr->symbolOf("88888");
    ASSERT_TRUE(feed.waitRequest("close|88888|"));
    EXPECT_EQ(quiet->state, 3);
    EXPECT_EQ(quiet->errorCode, 0);

    // An error for a key without an item is the manager's; code 20 tells the owner.
    int serverErrors = 0;
    feed.mgr->OnServerError = [&](void* sender) {
        EXPECT_EQ(sender, feed.mgr.get());
        ++serverErrors;
    };
    kx2test::LogCapture log;
    feed.serverSays({"error|NOITEM|25|gone|39|7|", "error|NOITEM|x|y|25|no such key|39|20|"});
    EXPECT_EQ(serverErrors, 1);
    EXPECT_EQ(feed.mgr->lastErrorText, "no such key");
    EXPECT_EQ(feed.mgr->lastErrorCode, 20);
    EXPECT_TRUE(log.contains("Invalid attribute id: x", zubLogInfo));
    EXPECT_TRUE(log.contains("error|NOITEM|25|gone|39|7|", zubLogError));
}

TEST(Subscription, LossMarksEveryItemStaleAndTheReconnectReopensAll) {
    Feed feed;
    TsubItem* live = feed.mgr->symbolOf("00005");
    Recorder rec(live, 3);
    TsubItem* still = feed.mgr->SymbolOfStatic("02800");
    ASSERT_TRUE(kx2test::waitUntil([&] { return rec.calls() == 1 && still->state == 3; }));

    feed.mds.server().dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return live->state == -1; }));
    EXPECT_EQ(rec.states.last(), -1);
    EXPECT_EQ(still->state, -1);
    // Requests while the link is down are dropped, not queued behind it.
    feed.mgr->symbolOf("00700");

    feed.clock.advance(60000);
    ASSERT_TRUE(feed.mds.server().waitForClients(1));
    ASSERT_TRUE(kx2test::waitUntil([&] { return live->state == 1 && still->state == 3; }));
    EXPECT_EQ(rec.states.last(), 1);
    const QList<QByteArray> requests = feed.mds.requests();
    EXPECT_EQ(requests.count("open|00005|00005|mode|both|"), 2);
    EXPECT_EQ(requests.count("open|02800_STATICIMAGE|02800|mode|image|"), 2);
    EXPECT_EQ(requests.count("open|00700|00700|mode|both|"), 1);  // only from the reconnect
    feed.mds.sendUpdates();
    ASSERT_TRUE(kx2test::waitUntil([&] { return rec.values.last() == "61.55"; }));
}

TEST(Subscription, TheReconnectAsksForNoItemWithoutASymbol) {
    Feed feed;
    TsubItem* empty = feed.mgr->symbolOf("");
    Recorder heard(empty, 3);
    TsubItem* live = feed.mgr->symbolOf("00005");
    ASSERT_TRUE(kx2test::waitUntil([&] { return live->state == 3; }));

    feed.mds.server().dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return empty->state == -1; }));
    feed.clock.advance(60000);
    ASSERT_TRUE(feed.mds.server().waitForClients(1));
    ASSERT_TRUE(kx2test::waitUntil(
        [&] { return feed.mds.requests().count("open|00005|00005|mode|both|") == 2; }));
    kx2test::processEventsFor(50);
    for (const QByteArray& request : feed.mds.requests())
        EXPECT_FALSE(request.startsWith("open|||")) << request.toStdString();
    EXPECT_NE(empty->state, -2);
    EXPECT_FALSE(heard.states.contains(-2));
}

TEST(Subscription, ASymbolThatWouldForgeFieldsIsNeverSent) {
    Feed feed;
    kx2test::LogCapture log;
    for (const char* bad : {"00|05", "00\r\n05", "00\n05"}) {
        SCOPED_TRACE(bad);
        feed.mgr->symbolOf(QString::fromLatin1(bad));
        feed.mgr->SymbolOfStatic(QString::fromLatin1(bad) + "S");
        feed.mgr->listOf(QString::fromLatin1(bad), true);
    }
    EXPECT_GE(log.texts(zubLogWarning).size(), 9);
    // A good request after them arrives first: nothing else went out.
    feed.mgr->symbolOf("00005");
    ASSERT_TRUE(feed.waitRequest("close|00005|"));
    EXPECT_EQ(feed.mds.requests(),
              (QList<QByteArray>{"open|00005|00005|mode|both|", "close|00005|"}));
}

TEST(Subscription, GroupMembersArriveInPagesAndCompleteOnce) {
    Feed feed;
    feed.mds.groupPageSize = 6;
    feed.mds.setGroup("NINE", {"A1", "A2", "A3", "A4", "A5", "A6", "B1", "B2", "B3"});
    TsubList* list = feed.mgr->listOf("NINE", true);
    int completions = 0;
    list->AddOnComplete(QByteArray("done"), nullptr, [&](void* s) {
        EXPECT_EQ(s, list);
        ++completions;
    });
    ASSERT_TRUE(kx2test::waitUntil([&] { return completions == 1; }));
    EXPECT_EQ(list->state, 1);
    QStringList members;
    for (int i = 0; i < list->Count(); ++i)
        members << list->Strings(i);
    EXPECT_EQ(members, (QStringList{"A1", "A2", "A3", "A4", "A5", "A6", "B1", "B2", "B3"}));
    EXPECT_EQ(feed.mds.requests(), (QList<QByteArray>{"open|NINE_GROUP|NINE|mode|image|",
                                                      "open|NINE_GROUP_2|NINE|mode|image|"}));
    EXPECT_TRUE(list->continuationKey.isEmpty());

    // A group nobody waits for is closed at its first reply.
    TsubList* unwatched = feed.mgr->listOf("HSI", true);
    ASSERT_TRUE(feed.waitRequest("close|HSI_GROUP|"));
    EXPECT_EQ(unwatched->Count(), 0);
    EXPECT_TRUE(unwatched->closed);
}

TEST(Subscription, ListRowsReachTheRowListenersUnderTheirRowKeys) {
    Feed feed("7");
    TsubListData* data = feed.mgr->listDataOf("TOPGAIN", true);
    QList<QString> rows;
    data->AddOnData(QByteArray("rows"), nullptr,
                    [&](void* s) { rows << static_cast<TsubItem*>(s)->getValue(0); });
    ASSERT_TRUE(kx2test::waitUntil([&] { return rows.size() == 3; }));
    EXPECT_TRUE(feed.requested("list|7_#TOPGAIN|TOPGAIN|mode|both|"));
    EXPECT_EQ(rows, (QList<QString>{"00700", "00005", "02800"}));
    EXPECT_EQ(data->state, 1);
    EXPECT_EQ(data->getDataCount(), 3);
    ASSERT_TRUE(data->getData(2));
    EXPECT_EQ(data->getData(2)->getValue(0), "00005");
    EXPECT_EQ(data->getData(2)->state, 1);

    // The row key is the reply's text after its last "_", kept as written.
    feed.serverSays({"image|7_#TOPGAIN_05|0|X05|", "update|7_#TOPGAIN_2|3|61.70|"});
    EXPECT_EQ(data->getData(5), nullptr);
    ASSERT_TRUE(data->getDataByKey("05"));
    EXPECT_EQ(data->getDataByKey("05")->getValue(0), "X05");
    EXPECT_EQ(data->getData(2)->getValue(3), "61.70");
    EXPECT_EQ(rows.size(), 5);
}

TEST(Subscription, AGoneManagerGivesTheClientBackItsOwnConnectHandler) {
    Feed feed;
    QList<bool> own;
    feed.mgr.reset();
    feed.client->OnConnect = [&](QObject*, bool up) { own << up; };
    feed.mgr = std::make_unique<TsubMgr>(feed.client.get());
    feed.mgr->symbolOf("00005");
    ASSERT_TRUE(feed.waitRequest("close|00005|"));
    feed.mgr.reset();
    EXPECT_EQ(TsubMgr::last(), nullptr);
    // Lines and link changes after it must not reach the freed manager.
    feed.mds.pushUpdate("00005", "3|1|");
    feed.mds.server().sendLineAll("image|00005|3|2|");
    feed.mds.server().dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !own.isEmpty(); }));
    EXPECT_EQ(own, QList<bool>{false});
}

TEST(Subscription, KeyClassification) {
    Feed feed;
    feed.mgr->listDataOf("TOP", false);
    const struct {
        const char* key;
        const char* group;  // what isGroup leaves, repeated; null when not a group
        bool groupData;
        bool staticImage;
    } cases[] = {
        {"HSI_GROUP", "HSI", false, false},
        {"HSI_GROUP_2", "HSI", false, false},
        {"A_B_GROUP_12", "A_B", false, false},
        {"HSI_GROUPX", "HSI", false, false},
        {"HSI_2", nullptr, false, false},
        {"GROUP", nullptr, false, false},
        {"#TOP_5", nullptr, true, false},
        {"#TOP_x", nullptr, false, false},
        {"#OTHER_5", nullptr, false, false},
        {"TOP_5", nullptr, false, false},
        {"00005_STATICIMAGE", nullptr, false, true},
        {"00005_staticImage", nullptr, false, true},
        {"00005_STATICIMAGE_1", nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QString k = QString::fromLatin1(c.key);
        const bool group = feed.mgr->isGroup(k);
        while (feed.mgr->isGroup(k)) {
        }
        EXPECT_EQ(group, c.group != nullptr);
        if (c.group) {
            EXPECT_EQ(k, c.group);
        }
        QString name;
        EXPECT_EQ(feed.mgr->isGroupData(QString::fromLatin1(c.key), name), c.groupData);
        EXPECT_EQ(TsubMgr::isStaticImage(QString::fromLatin1(c.key)), c.staticImage);
    }
}

TEST(Subscription, SecondaryServerByProductType) {
    zubServiceClient price(nullptr, "127.0.0.1", 9, false);
    zubServiceClient fdds(nullptr, "127.0.0.1", 9, false), sdds(nullptr, "127.0.0.1", 9, false),
        hkfe(nullptr, "127.0.0.1", 9, false), star(nullptr, "127.0.0.1", 9, false);
    TsubMgr mgr(&price);
    mgr.AddDDSServer("FDDS", &fdds);
    mgr.AddDDSServer("SDDS", &sdds);
    auto item = [&](const char* symbol, const QByteArray& pairs) {
        TsubItem* it = mgr.symbolOf(symbol);
        it->processCommand("image|" + QByteArray(symbol) + "|" + pairs);
        return it;
    };
    TsubItem* future = item("F", "22|3|20|HKFE|");
    TsubItem* stock = item("S", "22|0|20|SEHK|");
    TsubItem* plain = item("P", "20|SEHK|");
    TsubItem* hkFuture = item("H", "22|2|20|HKFE|");
    TsubItem* otherFuture = item("O", "22|2|20|SGX|");
    EXPECT_EQ(mgr.GetDDSServerByProduct(future), &fdds);
    EXPECT_EQ(mgr.GetDDSServerByProduct(stock), &sdds);
    EXPECT_EQ(mgr.GetDDSServerByProduct(plain), &sdds);
    EXPECT_TRUE(future->routeSecondary);

    mgr.AddDDSServer("2_HKFE", &hkfe);
    mgr.AddDDSRule("2", "20");
    EXPECT_EQ(mgr.GetDDSServerByProduct(hkFuture), &hkfe);
    EXPECT_EQ(mgr.GetDDSServerByProduct(otherFuture), nullptr);  // the rule names 2_SGX
    EXPECT_EQ(mgr.GetDDSServerByProduct(future), &fdds);         // no rule for 3, none for *

    mgr.AddDDSServer("*_SEHK", &star);
    mgr.AddDDSRule("*", "20,-1,x");
    EXPECT_EQ(mgr.GetDDSServerByProduct(stock), &star);
    EXPECT_EQ(mgr.GetDDSServerByProduct(future), nullptr);  // *_HKFE is not registered
    EXPECT_EQ(mgr.GetDDSServerByProduct(static_cast<TsubItem*>(nullptr)), nullptr);

    for (const char* name : {"FDDS", "SDDS", "2_HKFE", "*_SEHK"})
        mgr.DeleteDDSServer(name);
    EXPECT_FALSE(mgr.hasSecondary());
    EXPECT_FALSE(future->routeSecondary);
}

TEST(SubscriptionListeners, ChangesDuringADispatchTakeEffectAfterIt) {
    TsubItem item;
    QList<QString> calls;
    struct Owner {
    } a, b, c, late;
    item.AddOnData(QByteArray("self"), &a, [&](void*) {
        calls << "a";
        item.DeleteOnData(QByteArray("self"), &a);
    });
    item.AddOnData(QByteArray("killer"), &b, [&](void*) {
        calls << "b";
        item.DeleteOnData(QByteArray("victim"), &c);
        item.AddOnData(QByteArray("late"), &late, [&](void*) { calls << "late"; });
    });
    item.AddOnData(QByteArray("victim"), &c, [&](void*) { calls << "c"; });
    item.DispatchData("x");
    EXPECT_EQ(calls, (QList<QString>{"a", "b"}));
    EXPECT_EQ(item.listenerCount(), 2);  // b and the late one
    calls.clear();
    item.DispatchData("x");
    EXPECT_EQ(calls.first(), "b");
    EXPECT_TRUE(calls.contains("late"));
    EXPECT_FALSE(calls.contains("a"));
}

// An item's listeners lie in blocks that never move: a listener that registers enough others
// to need a new block keeps running from where it is, and removals inside and outside a
// dispatch keep the order of the rest, across the blocks' bounds.
TEST(SubscriptionListeners, ManyListenersKeepTheirOrderWhileTheListGrowsAndShrinks) {
    for (const int n : {1, 4, 5, 12, 13, 40}) {
        SCOPED_TRACE(n);
        TsubItem item;
        std::vector<int> owners(size_t(3 * n + 1));
        QList<int> calls;
        std::function<void(int)> listen = [&](int id) {
            item.AddOnData(QByteArray("on"), &owners[size_t(id)], [&, id](void*) { calls << id; });
        };
        bool first = true;
        for (int id = 0; id + 1 < n; ++id)
            listen(id);
        // The last one grows the list by n while it runs, removes the even ones before it,
        // takes itself off and registers itself again at the end; then reads its own capture.
        const int last = n - 1;
        std::function<void()> lastListener;
        lastListener = [&, last] {
            calls << last;
            if (!first)
                return;
            first = false;
            for (int id = n; id < 2 * n; ++id)
                listen(id);
            for (int id = 0; id < last; id += 2)
                item.DeleteOnData(QByteArray("on"), &owners[size_t(id)]);
            item.DeleteOnData(QByteArray("last"), &owners[size_t(last)]);
            item.AddOnData(QByteArray("last"), &owners[size_t(last)], [&](void*) { lastListener(); });
            calls << last;
        };
        item.AddOnData(QByteArray("last"), &owners[size_t(last)], [&](void*) { lastListener(); });

        item.DispatchData("x");
        QList<int> expected;
        for (int id = 0; id < n; ++id)
            expected << id;
        expected << last;  // only the first n were called
        EXPECT_EQ(calls, expected);

        QList<int> live;
        for (int id = 1; id < last; id += 2)
            live << id;
        for (int id = n; id < 2 * n; ++id)
            live << id;
        live << last;
        EXPECT_EQ(item.listenerCount(), live.size());
        calls.clear();
        item.DispatchData("x");
        EXPECT_EQ(calls, live);

        // Outside a dispatch: take every third of the new ones off, first to last.
        for (int id = n; id < 2 * n; id += 3) {
            item.DeleteOnData(QByteArray("on"), &owners[size_t(id)]);
            live.removeOne(id);
        }
        calls.clear();
        item.DispatchData("x");
        EXPECT_EQ(calls, live);
        EXPECT_EQ(item.listenerCount(), live.size());
    }
}

TEST(SubscriptionListeners, DuplicatesAndFailingListeners) {
    kx2test::LogCapture log;
    TsubItem item;
    item.key = "00005";
    int twice = 0, failures = 0, after = 0;
    struct Owner {
    } o;
    item.AddOnData(QByteArray("same"), &o, [&](void*) { ++twice; });
    item.AddOnData(
        QByteArray("bad"), &o,
        [&](void*) {
            ++failures;
            throw std::runtime_error("listener broke");
        },
        "TFrame");
    item.AddOnData(QByteArray("same"), &o, [&](void*) { twice += 10; });
    item.AddOnData(QByteArray("after"), &o, [&](void*) { ++after; });
    item.DispatchData("update|00005|3|1|");
    item.DispatchData("update|00005|3|2|");
    EXPECT_EQ(twice, 22);
    EXPECT_EQ(failures, 1);  // dropped for good after its first failure
    EXPECT_EQ(after, 2);
    EXPECT_TRUE(log.contains(
        "Dispatch data error,symbol: 00005, Event from: TFrame, Event Index: 1", zubLogError));
    // One removal takes the first of the two registrations.
    item.DeleteOnData(QByteArray("same"), &o);
    item.DispatchData("x");
    EXPECT_EQ(twice, 32);
    item.DeleteOnData(QByteArray("same"), nullptr);  // another owner: no match
    EXPECT_EQ(item.listenerCount(), 2);

    // A failing completion listener ends that dispatch and stays registered.
    TsubList list;
    int later = 0, bad = 0;
    list.AddOnComplete(QByteArray("bad"), &o, [&](void*) {
        ++bad;
        throw std::runtime_error("complete broke");
    });
    list.AddOnComplete(QByteArray("later"), &o, [&](void*) { ++later; });
    list.DispatchComplete();
    list.DispatchComplete();
    EXPECT_EQ(bad, 2);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(list.completeCount(), 2);
}

// A method registered as a listener is called from its record, beside the callbacks of any
// other kind, in registration order across the records the item holds itself and the
// blocks after them; removing one by its owner and method (during a dispatch or outside one)
// takes that registration only.
TEST(SubscriptionListeners, MethodsAndCallbacksRunInOrderAcrossTheRecords) {
    TsubItem item;
    QList<QString> calls;
    struct Watcher {
        QList<QString>* calls;
        QString name;
        TsubItem* item = nullptr;
        void onData(void* sender) {
            *calls << name;
            EXPECT_EQ(sender, item);
        }
        void onOther(void*) { *calls << name + "'"; }
    };
    std::vector<std::unique_ptr<Watcher>> watchers;
    for (int i = 0; i < 7; ++i) {
        watchers.push_back(std::make_unique<Watcher>(Watcher{&calls, QString::number(i), &item}));
        Watcher* w = watchers.back().get();
        if (i % 3 == 1)
            item.AddOnData(QByteArray("cb"), w,
                           [&calls, i](void*) { calls << "cb" + QString::number(i); });
        else
            item.AddOnData(w, &Watcher::onData);
    }
    item.AddOnData(watchers[0].get(), &Watcher::onOther);
    item.DispatchData("x");
    EXPECT_EQ(calls, (QList<QString>{"0", "cb1", "2", "3", "cb4", "5", "6", "0'"}));

    // During a dispatch: watcher 3 takes off watcher 5's method and its own; only those go.
    calls.clear();
    struct Remover {
        TsubItem* item;
        Watcher* five;
        Watcher* three;
        void onData(void*) {
            item->DeleteOnData(five, &Watcher::onData);
            item->DeleteOnData(three, &Watcher::onData);
        }
    } remover{&item, watchers[5].get(), watchers[3].get()};
    item.AddOnData(&remover, &Remover::onData);
    item.DispatchData("x");
    EXPECT_EQ(calls, (QList<QString>{"0", "cb1", "2", "3", "cb4", "5", "6", "0'"}));
    calls.clear();
    item.DispatchData("x");
    EXPECT_EQ(calls, (QList<QString>{"0", "cb1", "2", "cb4", "6", "0'"}));

    // Outside one: the other method of watcher 0 stays when its first is taken off.
    item.DeleteOnData(watchers[0].get(), &Watcher::onData);
    item.DeleteOnData(&remover, &Remover::onData);
    calls.clear();
    item.DispatchData("x");
    EXPECT_EQ(calls, (QList<QString>{"cb1", "2", "cb4", "6", "0'"}));
    EXPECT_EQ(item.listenerCount(), 5);
}

// Symbols' lines are routed on the bytes of their keys, our prefix kept as bytes: a prefix
// changed between lines (replaced, or changed in place) is the one taken off the next line,
// and a prefix that is not ASCII is still taken off a key in the code page.
TEST(Subscription, TheKeyPrefixInForceIsTheOneTakenOff) {
    OfflineManager off;
    TsubItem* item = off.item("00005", "3|0|");
    DispatchCounter counter(item);
    const struct {
        QString prefix;  // null: as it is
        QByteArray key;
        bool reaches;
    } lines[] = {
        {"P", "P_00005", true},
        {{}, "Q_00005", false},
        {"Q", "P_00005", false},
        {{}, "Q_00005", true},
        {{}, "00005", true},
        {QString::fromUtf8("\u50f9"), "\xbb\xf9_00005", true},  // a Big5 prefix
        {{}, "Q_00005", false},
        {"", "00005", true},
        {"", "_00005", false},
    };
    const int page = rt::ansiCodePage();
    rt::setAnsiCodePage(950);
    const auto restore = qScopeGuard([page] { rt::setAnsiCodePage(page); });
    int value = 0, shown = 0, reached = 0;
    for (const auto& l : lines) {
        if (!l.prefix.isNull())
            off.manager.keyPrefix = l.prefix;
        ++value;
        off.manager.processDDSMessage(nullptr,
                                      "update|" + l.key + "|3|" + QByteArray::number(value) + "|");
        if (l.reaches) {
            shown = value;
            ++reached;
        }
        EXPECT_EQ(item->getValue(3), QString::number(shown)) << l.key.toStdString();
        EXPECT_EQ(counter.calls, reached) << l.key.toStdString();
    }
    // Changed in place: the kept bytes follow.
    off.manager.keyPrefix = "Q";
    off.manager.processDDSMessage(nullptr, "update|Q_00005|3|100|");
    off.manager.keyPrefix.append(QLatin1Char('R'));
    off.manager.processDDSMessage(nullptr, "update|QR_00005|3|101|");
    EXPECT_EQ(item->getValue(3), "101");
    off.manager.processDDSMessage(nullptr, "update|Q_00005|3|102|");
    EXPECT_EQ(item->getValue(3), "101");
}

TEST(Subscription, GroupsAndListDataSharingAKeyAreNeverTakenForEachOther) {
    // Groups and list data share one table, list data under "#" + name: a group named "#A"
    // once took "image|#A_1|..." as a row and wrote past the group object.
    kx2test::LogCapture log;
    OfflineManager off;
    TsubList* group = off.manager.listOf("#A", false);
    QString name;
    EXPECT_FALSE(off.manager.isGroupData("#A_1", name));
    off.manager.processDDSMessage(nullptr, "image|#A_1|0|X|3|1.5|");
    EXPECT_EQ(group->Count(), 0);

    TsubListData* data = off.manager.listDataOf("A", true);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(static_cast<TsubList*>(data), group);
    EXPECT_TRUE(data->listClosed);
    EXPECT_TRUE(log.contains("List A not opened: the name belongs to a group"));

    OfflineManager other;
    TsubListData* rows = other.manager.listDataOf("B", false);
    TsubList* clash = other.manager.listOf("#B", true);
    EXPECT_NE(clash, static_cast<TsubList*>(rows));
    EXPECT_EQ(dynamic_cast<TsubListData*>(clash), nullptr);
    EXPECT_TRUE(clash->closed);
    EXPECT_EQ(other.manager.listOf("#B", false), clash);
}

// Each line finds its symbol's item whatever the key: short or long, ASCII or not, keys that
// differ only in case, while thousands of items are filed; a key nobody holds finds none.
TEST(Subscription, EveryLineFindsItsOwnItem) {
    OfflineManager off;
    off.manager.keyPrefix = "P";
    QList<QByteArray> keys = {"abc", "ABC", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRST",
                              "A_LONG_SYMBOL_WELL_PAST_ANY_SHORT_KEY", "\xa4\xa4\xb0\xea" "1"};
    for (int i = 0; i < 3000; ++i)
        keys << "S" + QByteArray::number(i).rightJustified(5, '0');
    std::vector<std::unique_ptr<DispatchCounter>> counters;
    QList<TsubItem*> filed;
    for (const QByteArray& k : keys) {
        filed << off.item(rt::ansiToString(k), "3|x|");
        counters.push_back(std::make_unique<DispatchCounter>(filed.last()));
    }
    for (int i = 0; i < keys.size(); ++i)
        off.manager.processDDSMessage(nullptr, "update|P_" + keys[i] + "|3|" + QByteArray::number(i) + "|");
    for (int i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].toStdString());
        EXPECT_EQ(filed[i]->getValue(3), QString::number(i));
        EXPECT_EQ(counters[size_t(i)]->calls, 1);
    }
    const int count = off.manager.itemCount();
    for (const QByteArray& unknown : QList<QByteArray>{"S99999", "abd", "ABCDEFGHIJKLMNOPQRSU", "", "\xa4\xa4"})
        off.manager.processDDSMessage(nullptr, "update|P_" + unknown + "|3|y|");
    EXPECT_EQ(off.manager.itemCount(), count);
    int calls = 0;
    for (const auto& c : counters)
        calls += c->calls;
    EXPECT_EQ(calls, keys.size());
}

// The manager reads each line's key into a buffer it keeps for the next line. A listener
// that brings in another line while the first is dispatched, and a listener that keeps the
// item's key or the line, must each see their own text, the prefix taken off as before.
TEST(Subscription, LinesBroughtInByAListenerKeepTheirOwnKeys) {
    OfflineManager off;
    off.manager.keyPrefix = "P";
    TsubItem* a = off.item("00005", "3|1|");
    TsubItem* b = off.item("00700", "3|2|");
    QList<QString> seen;
    a->AddOnData(QByteArray("nest"), &seen, [&](void* s) {
        seen << static_cast<TsubItem*>(s)->key + "=" + static_cast<TsubItem*>(s)->getValue(3);
        if (seen.size() == 1)
            off.manager.processDDSMessage(nullptr, "update|P_00700|3|2.5|");
    });
    b->AddOnData(QByteArray("nest"), &seen, [&](void* s) {
        seen << static_cast<TsubItem*>(s)->key + "=" + static_cast<TsubItem*>(s)->getValue(3);
    });
    off.manager.processDDSMessage(nullptr, "update|P_00005|3|1.5|");
    off.manager.processDDSMessage(nullptr, "update|P_00005|3|1.6|");
    off.manager.processDDSMessage(nullptr, "update|00700|3|9|");  // no prefix to take off
    off.manager.processDDSMessage(nullptr, "update|Q_00700|3|8|");  // not ours: no item
    off.manager.processDDSMessage(nullptr, "update|PX00700|3|7|");  // no "_": not ours either
    EXPECT_EQ(seen, (QList<QString>{"00005=1.5", "00700=2.5", "00005=1.6", "00700=9"}));
    EXPECT_EQ(b->getValue(3), "9");
}

// A read event's lines come in one lot, looked ahead of for what they will need: the items
// must end as the same lines handed over one by one leave them, however the lines are cut
// into lots, with keys short and long, ASCII or not, ours and not, heads that are not a
// symbol's, and a listener that brings in a line of its own in the middle of a lot.
TEST(Subscription, ALotOfLinesLeavesTheItemsAsTheSameLinesOneByOne) {
    const int page = rt::ansiCodePage();
    rt::setAnsiCodePage(950);
    const auto restore = qScopeGuard([page] { rt::setAnsiCodePage(page); });
    const QByteArray big5Key = QByteArray("\xa4\xa4\xb0\xea") + "1";
    QList<QByteArray> keys = {
        "00005", "00700", "abc", "ABC", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRST",
        big5Key, "HSIZ4"};
    for (int i = 0; i < 300; ++i)
        keys << "S" + QByteArray::number(i * 7).rightJustified(5, '0');
    // The lines' heads and pairs, each around a key and a value.
    const struct {
        const char* head;
        const char* pairs;
    } kinds[] = {
        {"image|P_", "|0|K|3|V|"},   {"update|P_", "|3|V|16|V|"},
        {"update|", "|3|V|"},    // no prefix to take off
        {"update|Q_", "|3|V|"},  // not ours
        {"update|P_", ""},       // no pairs
        {"update|P_", "|3|\xa4|V|"}, {"quote|P_", "|3|V|"},
        {"update|\xa4|P_", "|3|V|"},  // a "|" as the trail byte of the key's first character
    };
    QList<QByteArray> lines;
    for (int i = 0; i < 2000; ++i) {
        const auto& kind = kinds[(i * 5 + i / 7) % std::size(kinds)];
        const QByteArray& key = keys[(i * 37) % keys.size()];
        lines << kind.head + key +
                     QByteArray(kind.pairs).replace("V", QByteArray::number(i)).replace("K", key);
    }
    lines << "update|";
    lines << "update|P_";
    lines << "image|P_00005_STATICIMAGE|3|9|";

    struct Side {
        OfflineManager off;
        QList<TsubItem*> items;
        std::vector<std::unique_ptr<DispatchCounter>> counters;
    };
    const auto fill = [&](Side& side) {
        side.off.manager.keyPrefix = "P";
        for (const QByteArray& k : keys) {
            side.items << side.off.item(rt::ansiToString(k), "3|x|");
            side.counters.push_back(std::make_unique<DispatchCounter>(side.items.last()));
        }
        // A listener that brings in a line while a lot is under way.
        side.items[1]->AddOnData(QByteArray("nest"), &side, [&side](void*) {
            side.off.manager.processDDSMessage(nullptr, "update|P_00005|16|nested|");
        });
    };
    Side one;
    fill(one);
    for (const QByteArray& l : lines)
        one.off.manager.processDDSMessage(nullptr, l);

    const std::vector<QByteArrayView> views(lines.begin(), lines.end());
    const qsizetype lotSizes[] = {1, 2, 3, 50, qsizetype(views.size())};
    for (const qsizetype lotSize : lotSizes) {
        SCOPED_TRACE(lotSize);
        Side lot;
        fill(lot);
        for (qsizetype at = 0; at < qsizetype(views.size()); at += lotSize) {
            zubLineLot part(views.data() + at, std::min(lotSize, qsizetype(views.size()) - at));
            lot.off.manager.processDDSLines(nullptr, part);
        }
        for (int i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(keys[i].toStdString());
            EXPECT_EQ(lot.items[i]->getAttrValueList(), one.items[i]->getAttrValueList());
            EXPECT_EQ(lot.counters[size_t(i)]->calls, one.counters[size_t(i)]->calls);
        }
        EXPECT_EQ(lot.off.manager.itemCount(), one.off.manager.itemCount());
    }
}

// The lines of one lot were received together: they share one receive stamp, read once for
// the lot; a later lot has a later one. Lines handed over one by one each read the clock.
TEST(Subscription, TheLinesOfALotShareOneReceiveStamp) {
    ASSERT_FALSE(rt::Clock::isFrozen());
    OfflineManager off;
    TsubItem* a = off.item("00005", "3|1|");
    TsubItem* b = off.item("00700", "3|1|");
    DispatchCounter ca(a), cb(b);
    const QByteArrayView first[] = {"update|00005|3|2|", "update|00700|3|2|", "update|00005|3|3|"};
    zubLineLot lot(first, 3);
    off.manager.processDDSLines(nullptr, lot);
    EXPECT_EQ(ca.calls, 2);
    EXPECT_EQ(cb.calls, 1);
    EXPECT_GT(a->receiveCounter, 0);
    EXPECT_EQ(a->receiveCounter, b->receiveCounter);
    EXPECT_EQ(a->lastUpdateTime(), b->lastUpdateTime());
    EXPECT_TRUE(QTime::fromString(a->lastUpdateTime(), QStringLiteral("hh:mm:ss.zzz")).isValid());

    const qint64 stamped = a->receiveCounter;
    const QByteArrayView second[] = {"update|00700|3|4|"};
    zubLineLot later(second, 1);
    off.manager.processDDSLines(nullptr, later);
    EXPECT_GT(b->receiveCounter, stamped);
    EXPECT_EQ(a->receiveCounter, stamped);

    off.manager.processDDSMessage(nullptr, "update|00005|3|5|");
    EXPECT_GT(a->receiveCounter, b->receiveCounter);
}

// Each line of a read event is routed on the cut made of its head while the line before it
// was processed. Whatever the first line's listener does meanwhile, and wherever the reader
// meets a NUL only when it cuts the next line, every line reaches the item of its own key,
// once, with its own values.
TEST(Subscription, ALineCutAheadStillReachesItsOwnItemOnceIntact) {
    enum class Meanwhile { Nothing, NewPrefix, PrefixAppended, Subscribe, NestedLot, Refill, Append };
    struct Expect {
        const char* key;
        const char* value;  // of attribute 3; "x" when no line reached the item
        int calls;
    };
    const QByteArray a = "update|P_A|3|1|\n";
    const QByteArray c = "update|P_C|3|3|\n";
    const struct {
        const char* name;
        QByteArray bytes;
        Meanwhile meanwhile;
        QList<Expect> expect;
    } cases[] = {
        {"a NUL in the next key", a + QByteArray("update|P_B\0|3|2|\n", 17) + c, Meanwhile::Nothing,
         {{"B", "x", 0}, {"B ", "2", 1}, {"C", "3", 1}}},
        {"a NUL in the next values", a + QByteArray("update|P_B|3|2\0y|\n", 18) + c,
         Meanwhile::Nothing, {{"B", "2 y", 1}, {"C", "3", 1}}},
        {"the prefix replaced", a + "update|P_B|3|2|\nupdate|Q_C|3|3|\n", Meanwhile::NewPrefix,
         {{"B", "x", 0}, {"C", "3", 1}}},
        {"the prefix changed in place", a + "update|P_B|3|2|\nupdate|PR_C|3|3|\n",
         Meanwhile::PrefixAppended, {{"B", "x", 0}, {"C", "3", 1}}},
        {"the next key subscribed", a + "update|P_D|3|2|\n" + c, Meanwhile::Subscribe,
         {{"D", "2", 1}, {"C", "3", 1}}},
        {"the next lines taken by a nested lot", a + "update|P_B|3|2|\n" + c, Meanwhile::NestedLot,
         {{"B", "2", 1}, {"C", "3", 1}}},
        {"the buffer cleared and refilled", a + "update|P_B|3|2|\n" + c, Meanwhile::Refill,
         {{"B", "x", 0}, {"C", "9", 1}}},
        {"bytes appended", a + "update|P_B|3|2|\n" + c, Meanwhile::Append,
         {{"B", "2", 1}, {"C", "4", 2}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        OfflineManager off;
        off.manager.keyPrefix = "P";
        zubMsgReader reader(nullptr);
        bool canRead = false;
        const auto deliver = [&] {
            reader.deliverLot(canRead, [&](zubLineLot& lot) { off.manager.processDDSLines(nullptr, lot); });
        };
        // A line of no item first: from then on the reader cuts plain lines, and the bytes
        // that come are searched for NULs only as their lines are cut.
        reader.appendToBuffer(QByteArray("update|P_none|3|0|\n"));
        deliver();
        QMap<QString, std::shared_ptr<DispatchCounter>> counters;
        for (const char* key : {"A", "B", "B ", "C"})
            counters[key] = std::make_shared<DispatchCounter>(off.item(key, "3|x|"));
        bool acted = false;
        off.manager.findItem("A")->AddOnData(QByteArray("meanwhile"), &acted, [&](void*) {
            if (std::exchange(acted, true))
                return;
            switch (test.meanwhile) {
            case Meanwhile::Nothing: break;
            case Meanwhile::NewPrefix: off.manager.keyPrefix = "Q"; break;
            case Meanwhile::PrefixAppended: off.manager.keyPrefix.append(QLatin1Char('R')); break;
            case Meanwhile::Subscribe:
                counters["D"] = std::make_shared<DispatchCounter>(off.item("D", "3|x|"));
                break;
            case Meanwhile::NestedLot: deliver(); break;
            case Meanwhile::Refill:
                reader.clearBuffer();
                reader.appendToBuffer(QByteArray("update|P_C|3|9|\n"));
                break;
            case Meanwhile::Append: reader.appendToBuffer(QByteArray("update|P_C|3|4|\n")); break;
            }
        });
        reader.appendToBuffer(test.bytes);
        deliver();
        EXPECT_TRUE(acted);
        EXPECT_EQ(off.manager.findItem("A")->getValue(3), "1");
        EXPECT_EQ(counters["A"]->calls, 1);
        for (const Expect& e : test.expect) {
            SCOPED_TRACE(e.key);
            ASSERT_NE(off.manager.findItem(e.key), nullptr);
            EXPECT_EQ(off.manager.findItem(e.key)->getValue(3), e.value);
            EXPECT_EQ(counters[e.key]->calls, e.calls);
        }
        EXPECT_TRUE(reader.buffer().isEmpty());
    }
}

// Keys of every length up to the longest short key and past it, with a "_", a Big5
// character or a byte above 0x7F at each place, and the commands next to the two a symbol's
// line carries: each line reaches the item of its own key (the Big5 ones through the code
// page) and no other, once, and a line of another command reaches none.
TEST(Subscription, EachKeyOfAnyLengthAndBytesReachesItsOwnItem) {
    const int page = rt::ansiCodePage();
    rt::setAnsiCodePage(950);
    const auto restore = qScopeGuard([page] { rt::setAnsiCodePage(page); });
    OfflineManager off;
    off.manager.keyPrefix = "4194307";
    // Up to two bytes past the longest key kept as bytes (19).
    const QByteArray base = "0123456789abcdefghijklmn";
    QList<QByteArray> keys;
    for (int length = 1; length <= 21; ++length) {
        const QByteArray plain = base.left(length);
        keys << plain;
        for (int at = 0; at < length; ++at) {
            keys << QByteArray(plain).replace(at, 1, "_");
            keys << QByteArray(plain).replace(at, 1, "\xa4\xa4");
        }
    }
    std::vector<std::unique_ptr<DispatchCounter>> counters;
    QList<TsubItem*> filed;
    for (const QByteArray& k : keys) {
        filed << off.item(rt::ansiToString(k), "3|x|");
        counters.push_back(std::make_unique<DispatchCounter>(filed.last()));
    }
    const QByteArray commands[] = {"update", "image", "updat", "updatex", "Update", "imag",
                                   "images", ""};
    for (int i = 0; i < keys.size(); ++i) {
        for (const QByteArray& command : commands)
            off.manager.processDDSMessage(nullptr, command + "|4194307_" + keys[i] + "|3|" +
                                                       command + QByteArray::number(i) + "|");
    }
    for (int i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].toStdString());
        EXPECT_EQ(filed[i]->getValue(3), "image" + QString::number(i));
        EXPECT_EQ(counters[size_t(i)]->calls, 2);
    }
}
