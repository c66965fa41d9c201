#include "ChangeNotifier.h"

#include "LogCapture.h"
#include "rtException.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A listening object: each instance records its calls into a shared journal.
class Listener {
public:
    Listener(QString name, QStringList* journal) : m_name(std::move(name)), m_journal(journal) {}
    virtual ~Listener() = default;
    TChangeNotifyEvent handler() {
        return [this](TObjectRef, TObjectRef) { m_journal->append(m_name); };
    }
    QString m_name;
    QStringList* m_journal;
};

class FailingListener : public Listener {
public:
    using Listener::Listener;
};

class ChangeNotifierTest : public ::testing::Test {
protected:
    TChangeNotifier notifier;
    QStringList journal;
    Listener a{"a", &journal}, b{"b", &journal}, c{"c", &journal};
};

TEST_F(ChangeNotifierTest, ChannelsAreCreatedOnFirstUseAndIgnoreLetterCase) {
    notifier.FireChannelizedEvent("CID_NOONE", nullptr);  // nothing registered: no channel
    EXPECT_FALSE(notifier.ChannelExists("CID_NOONE"));
    notifier.RemoveChannelizedCallback("CID_NOONE", &a);  // unknown channel: nothing happens

    notifier.RegisterChannelizedCallback("CID_ORDER", a.handler(), &a);
    notifier.RegisterChannelizedCallback("cid_order", b.handler(), &b);
    notifier.RegisterChannelizedCallback("CID_TRADE", c.handler(), &c);
    notifier.FireChannelizedEvent("Cid_Order", nullptr);
    EXPECT_EQ(journal, QStringList({"a", "b"}));

    journal.clear();
    notifier.RegisterCallback(c.handler(), &c);
    notifier.FireEvent(nullptr);  // the general list is apart from the channels
    EXPECT_EQ(journal, QStringList({"c"}));
}

// A channel found once before anyone listens is the one its name reaches: listeners that come,
// go and come back after it was found are called through it, and only while it is enabled.
TEST_F(ChangeNotifierTest, AChannelFoundOnceIsTheOneItsNameReaches) {
    TChangeNotifier::Channel& found = notifier.ChannelNamed("CID_UPDATE");
    notifier.FireChannel(found, nullptr);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(&notifier.ChannelNamed("cid_update"), &found);

    notifier.RegisterChannelizedCallback("CID_UPDATE", a.handler(), &a);
    notifier.RegisterChannelizedCallback("CID_OTHER", b.handler(), &b);  // opens another channel
    {
        TNotifyHandle handle = notifier.ListenChannel("Cid_Update", c.handler(), &c);
        notifier.FireChannel(found, nullptr);
    }
    notifier.FireChannel(found, nullptr);
    EXPECT_EQ(journal, QStringList({"a", "c", "a"}));

    journal.clear();
    notifier.SetEnabled(false);
    notifier.FireChannel(found, nullptr);
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(ChangeNotifierTest, ListenerReceivesEventObjectAndItsKey) {
    int order = 42;
    TObjectRef seenEvent, seenKey;
    notifier.RegisterChannelizedCallback(
        "CID_X",
        [&](TObjectRef event, TObjectRef key) {
            seenEvent = event;
            seenKey = key;
        },
        &a);
    notifier.FireChannelizedEvent("CID_X", &order);
    ASSERT_NE(seenEvent.as<int>(), nullptr);
    EXPECT_EQ(*seenEvent.as<int>(), 42);
    EXPECT_EQ(seenEvent.as<double>(), nullptr);  // taken back only as what it was passed as
    EXPECT_EQ(seenKey.as<Listener>(), &a);
}

TEST_F(ChangeNotifierTest, SameKeyTwiceIsCalledTwiceAndRemovedTogether) {
    notifier.RegisterChannelizedCallback("CID_X", a.handler(), &a);
    notifier.RegisterChannelizedCallback("CID_X", a.handler(), &a);
    notifier.RegisterChannelizedCallback("CID_X", b.handler(), &b);
    notifier.FireChannelizedEvent("CID_X", nullptr);
    EXPECT_EQ(journal, QStringList({"a", "a", "b"}));

    journal.clear();
    notifier.RemoveChannelizedCallback("CID_X", &a);
    notifier.FireChannelizedEvent("CID_X", nullptr);
    EXPECT_EQ(journal, QStringList({"b"}));
    EXPECT_EQ(notifier.ChannelCallbackCount("CID_X"), 1);
}

TEST_F(ChangeNotifierTest, ListenerRemovingItselfIsNotCalledAgainAndDroppedByNextPass) {
    notifier.RegisterChannelizedCallback("CID_X", a.handler(), &a);
    notifier.RegisterChannelizedCallback(
        "CID_X",
        [&](TObjectRef, TObjectRef key) {
            journal << "b";
            notifier.RemoveChannelizedCallback("CID_X", key);
        },
        &b);
    notifier.RegisterChannelizedCallback("CID_X", c.handler(), &c);

    notifier.FireChannelizedEvent("CID_X", nullptr);
    EXPECT_EQ(journal, QStringList({"a", "b", "c"}));
    EXPECT_EQ(notifier.ChannelCallbackCount("CID_X"), 3);  // only marked while the pass ran

    journal.clear();
    notifier.FireChannelizedEvent("CID_X", nullptr);
    EXPECT_EQ(journal, QStringList({"a", "c"}));
    EXPECT_EQ(notifier.ChannelCallbackCount("CID_X"), 2);
}

TEST_F(ChangeNotifierTest, RemovalAheadInPassPreventsCallAndAdditionIsCalledAtTheEnd) {
    Listener late("late", &journal);
    notifier.RegisterCallback(
        [&](TObjectRef, TObjectRef) {
            journal << "a";
            notifier.RemoveCallback(&b);
            notifier.RegisterCallback(late.handler(), &late);
        },
        &a);
    notifier.RegisterCallback(b.handler(), &b);
    notifier.RegisterCallback(c.handler(), &c);

    notifier.FireEvent(nullptr);
    EXPECT_EQ(journal, QStringList({"a", "c", "late"}));
    EXPECT_EQ(notifier.CallbackCount(), 3);  // b was dropped when the pass reached it
}

// A listener is handed its key and the event by reference: both must outlive a listener that
// grows its own list (moving every record) before it reads them.
TEST_F(ChangeNotifierTest, AListenerGrowingItsListStillReadsItsKeyAndTheEvent) {
    std::vector<std::unique_ptr<Listener>> added;
    int event = 7;
    const void* keySeen = nullptr;
    int* eventSeen = nullptr;
    std::vector<TNotifyHandle> handles;
    handles.push_back(notifier.ListenChannel(
        "Grow",
        [&](const TObjectRef& e, const TObjectRef& key) {
            for (int i = 0; i < 64; ++i) {
                added.push_back(std::make_unique<Listener>(QString::number(i), &journal));
                handles.push_back(
                    notifier.ListenChannel("Grow", added.back()->handler(), added.back().get()));
            }
            keySeen = key.identity();
            eventSeen = e.as<int>();
        },
        &a));
    notifier.FireChannelizedEvent("Grow", &event);
    EXPECT_EQ(keySeen, &a);
    EXPECT_EQ(eventSeen, &event);
    EXPECT_EQ(journal.size(), 64);  // the listeners added under the pass are called at its end
}

TEST_F(ChangeNotifierTest, FailingListenerIsLoggedAndTheOthersStillRun) {
    FailingListener failing("failing", &journal);
    struct Case {
        TObjectRef key;
        QString destination;
    } cases[] = {{&failing, "(anonymous namespace)::FailingListener"}, {nullptr, "NULL"}};

    for (const Case& test : cases) {
        SCOPED_TRACE(test.destination.toStdString());
        TChangeNotifier local;
        journal.clear();
        local.RegisterChannelizedCallback("CID_X", a.handler(), &a);
        local.RegisterChannelizedCallback(
            "CID_X", [](TObjectRef, TObjectRef) { throw rt::Exception("listener broke"); },
            test.key);
        local.RegisterChannelizedCallback("CID_X", c.handler(), &c);
        local.RegisterCallback([](TObjectRef, TObjectRef) { throw std::runtime_error("bad"); },
                               test.key);

        kx2test::LogCapture log;
        local.FireChannelizedEvent("CID_X", nullptr);
        local.FireEvent(nullptr);
        EXPECT_EQ(journal, QStringList({"a", "c"}));
        EXPECT_EQ(log.texts(zubLogError).first(),
                  "Exception when FireChannelizedEvent, destination: " + test.destination);
        EXPECT_TRUE(log.contains("Exception when FireEvent, destination: " + test.destination,
                                 zubLogError));
        EXPECT_TRUE(log.contains("listener broke"));  // the trace follows with the error text
    }
}

TEST_F(ChangeNotifierTest, NestedPassesOnlyMarkUntilTheOutermostEnds) {
    // a fires another channel, then the same channel again, then removes b and c; the
    // inner passes must not drop records under the outer one.
    bool nested = false;
    notifier.RegisterChannelizedCallback(
        "CID_X",
        [&](TObjectRef, TObjectRef) {
            journal << "a";
            if (nested)
                return;
            nested = true;
            notifier.FireChannelizedEvent("CID_Y", nullptr);
            notifier.RemoveChannelizedCallback("CID_X", &b);
            notifier.FireChannelizedEvent("CID_X", nullptr);  // b is skipped, c called
            notifier.RemoveChannelizedCallback("CID_Y", &c);
        },
        &a);
    notifier.RegisterChannelizedCallback("CID_X", b.handler(), &b);
    notifier.RegisterChannelizedCallback("CID_X", c.handler(), &c);
    notifier.RegisterChannelizedCallback("CID_Y", c.handler(), &c);

    notifier.FireChannelizedEvent("CID_X", nullptr);
    EXPECT_EQ(journal, QStringList({"a", "c", "a", "c", "c"}));
    EXPECT_EQ(notifier.ChannelCallbackCount("CID_Y"), 1);  // marked, not yet dropped
    EXPECT_EQ(notifier.ChannelCallbackCount("CID_X"), 2);

    journal.clear();
    notifier.FireChannelizedEvent("CID_Y", nullptr);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(notifier.ChannelCallbackCount("CID_Y"), 0);
}

TEST_F(ChangeNotifierTest, ClearingKeepsChannelNamesAndSurvivesClearingFromAListener) {
    notifier.RegisterChannelizedCallback("CID_X", a.handler(), &a);
    notifier.RegisterCallback(
        [&](TObjectRef, TObjectRef) {
            journal << "clearer";
            notifier.ClearAllCallback();  // frees the running listener's record
        },
        &b);
    notifier.RegisterCallback(c.handler(), &c);
    notifier.FireEvent(nullptr);
    EXPECT_EQ(journal, QStringList({"clearer"}));
    EXPECT_EQ(notifier.CallbackCount(), 0);

    journal.clear();
    notifier.ClearAllChanelCallback();
    notifier.FireChannelizedEvent("CID_X", nullptr);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_TRUE(notifier.ChannelExists("CID_X"));
    notifier.RegisterChannelizedCallback("cid_x", b.handler(), &b);
    notifier.FireChannelizedEvent("CID_X", nullptr);
    EXPECT_EQ(journal, QStringList({"b"}));
}

// A listener that clears the list it is called from runs on with what it holds: its callback
// (here holding the only share of a token) lives until the pass ends, then goes.
TEST_F(ChangeNotifierTest, AListenerClearingItsOwnListLivesToTheEndOfItsCall) {
    const struct {
        const char* name;
        bool channel;
    } cases[] = {{"general", false}, {"channel", true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TChangeNotifier local;
        journal.clear();
        auto token = std::make_shared<int>(7);
        const std::weak_ptr<int> watch = token;
        TChangeNotifyEvent clearer = [&, token](TObjectRef, TObjectRef) {
            if (test.channel)
                local.ClearAllChanelCallback();
            else
                local.ClearAllCallback();
            journal << (watch.expired() ? "freed" : QString::number(*token));
        };
        if (test.channel)
            local.RegisterChannelizedCallback("CID_X", std::move(clearer), &a);
        else
            local.RegisterCallback(std::move(clearer), &a);
        token.reset();
        test.channel ? local.FireChannelizedEvent("CID_X", nullptr) : local.FireEvent(nullptr);
        EXPECT_EQ(journal, QStringList({"7"}));
        EXPECT_TRUE(watch.expired());  // gone once the pass ended
        EXPECT_EQ(test.channel ? local.ChannelCallbackCount("CID_X") : local.CallbackCount(), 0);
    }
}

TEST_F(ChangeNotifierTest, DisabledNotifierCallsNothing) {
    notifier.RegisterCallback(a.handler(), &a);
    notifier.RegisterChannelizedCallback("CID_X", a.handler(), &a);
    notifier.SetEnabled(false);
    notifier.FireEvent(nullptr);
    notifier.FireChannelizedEvent("CID_X", nullptr);
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(ChangeNotifierTest, HandleRemovesOnDestructionAndOutlivesTheNotifier) {
    {
        TNotifyHandle handle = notifier.ListenChannel("CID_X", a.handler(), &a);
        TNotifyHandle general = notifier.Listen(b.handler(), &b);
        notifier.FireChannelizedEvent("CID_X", nullptr);
        notifier.FireEvent(nullptr);
        EXPECT_EQ(journal, QStringList({"a", "b"}));
    }
    EXPECT_EQ(notifier.ChannelCallbackCount("CID_X"), 0);
    EXPECT_EQ(notifier.CallbackCount(), 0);

    TNotifyHandle survivor;
    {
        TChangeNotifier shortLived;
        survivor = shortLived.ListenChannel("CID_X", a.handler(), &a);
        EXPECT_TRUE(survivor.isActive());
    }
    EXPECT_FALSE(survivor.isActive());
    survivor.reset();  // the notifier is gone: nothing to do, nothing to crash
}

TEST(ObjectRefTest, IdentityIsTheObjectWhicheverBaseItIsSeenThrough) {
    struct Left {
        virtual ~Left() = default;
        int l = 0;
    };
    struct Right {
        virtual ~Right() = default;
        int r = 0;
    };
    struct Both : Left, Right {};
    Both object;
    EXPECT_EQ(TObjectRef(static_cast<Left*>(&object)), TObjectRef(static_cast<Right*>(&object)));
    EXPECT_TRUE(TObjectRef(static_cast<Right*>(&object)).className().endsWith("Both"));

    QObject qobject;
    EXPECT_EQ(TObjectRef(&qobject).className(), "QObject");
}

}  // namespace

// A notifier keeps its lists only from its first registration on (most records never have
// a listener): before that every call answers as an empty notifier does, and the first
// registrations after any of them work as on a fresh one.
TEST_F(ChangeNotifierTest, ANotifierWithoutListenersAnswersAsAnEmptyOne) {
    const std::function<void(TChangeNotifier&)> calls[] = {
        [](TChangeNotifier& n) { n.FireEvent(nullptr); },
        [](TChangeNotifier& n) { n.FireChannelizedEvent("CID_X", nullptr); },
        [](TChangeNotifier& n) { n.RemoveCallback(nullptr); },
        [](TChangeNotifier& n) { n.RemoveChannelizedCallback("CID_X", nullptr); },
        [](TChangeNotifier& n) { n.ClearAllCallback(); },
        [](TChangeNotifier& n) { n.ClearAllChanelCallback(); },
        [](TChangeNotifier& n) { n.SetEnabled(true); },
    };
    for (size_t k = 0; k < std::size(calls); ++k) {
        SCOPED_TRACE(k);
        journal.clear();
        TChangeNotifier fresh;
        calls[k](fresh);
        EXPECT_EQ(fresh.CallbackCount(), 0);
        EXPECT_EQ(fresh.ChannelCallbackCount("CID_X"), 0);
        EXPECT_FALSE(fresh.ChannelExists("CID_X"));
        fresh.RegisterCallback(a.handler(), &a);
        TNotifyHandle channel = fresh.ListenChannel("cid_x", b.handler(), &b);
        fresh.FireEvent(nullptr);
        fresh.FireChannelizedEvent("CID_X", nullptr);
        EXPECT_EQ(journal, QStringList({"a", "b"}));
        channel.reset();
        EXPECT_EQ(fresh.ChannelCallbackCount("CID_X"), 0);
        EXPECT_EQ(fresh.CallbackCount(), 1);
    }
}
