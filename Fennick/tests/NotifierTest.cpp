/*
 * Checks how the notifier stores listeners and walks them, both on named channels and on the
 * general list that has no name. A listener is a callback plus a key, and the key is what a
 * removal goes by. Most cases are about changes made while a dispatch runs: removal, registration,
 * clearing, a nested dispatch and an exception. They log the calls and compare the exact order.
 * The last test covers the colour manager built on top of the notifier, including the shared
 * instance.
 */
#include "eChangeNotifier.h"
#include "eColorManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Fennick;

namespace {

// Records who was called, with which data and key.
struct CallLog {
    QStringList calls;
    // The callback keeps a pointer to this log and its own copy of the name, so the log must stay
    // in place for as long as the callback can run.
    TeChangeNotifyEvent named(const QString& name) {
        return [this, name](void*, void*) { calls << name; };
    }
};

// Only the addresses matter, as three distinct keys; the values are not read.
int keyA, keyB, keyC;

}  // namespace

// Channel names match without regard to case: three spellings here mean one channel. Channel and
// general listeners stay apart, so firing one kind does not reach the other.
TEST(NotifierTest, CallsInRegistrationOrderWithDataAndKey) {
    TeChangeNotifier n;
    using Call = QPair<void*, void*>;
    QList<Call> seen;
    auto record = [&](void* data, void* custom) { seen.append({data, custom}); };
    n.RegisterChannelizedCallback(QStringLiteral("ECID_COLOR_UPDATED"), record, &keyA);
    n.RegisterChannelizedCallback(QStringLiteral("ecid_color_updated"), record, &keyB);
    n.RegisterCallback(record, &keyC);
    int data = 0;

    n.FireChannelizedEvent(QStringLiteral("Ecid_Color_Updated"), &data);
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], Call(&data, &keyA));
    EXPECT_EQ(seen[1], Call(&data, &keyB));

    seen.clear();
    n.FireEvent(&data);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], Call(&data, &keyC));

    // Unknown channels are ignored both ways.
    seen.clear();
    n.FireChannelizedEvent(QStringLiteral("NOBODY"), &data);
    n.RemoveChannelizedCallback(QStringLiteral("NOBODY"), &keyA);
    EXPECT_TRUE(seen.isEmpty());
}

// Registering does not look for duplicates: keyA is called twice, each time at its own place
// around b. Removal goes by key alone and takes every record of that key in the channel.
TEST(NotifierTest, SameKeyTwiceGivesTwoRecordsAndOneRemovalTakesBoth) {
    TeChangeNotifier n;
    CallLog log;
    n.RegisterChannelizedCallback(QStringLiteral("X"), log.named("a1"), &keyA);
    n.RegisterChannelizedCallback(QStringLiteral("X"), log.named("b"), &keyB);
    n.RegisterChannelizedCallback(QStringLiteral("X"), log.named("a2"), &keyA);
    n.FireChannelizedEvent(QStringLiteral("X"), nullptr);
    EXPECT_EQ(log.calls, QStringList({"a1", "b", "a2"}));

    log.calls.clear();
    n.RemoveChannelizedCallback(QStringLiteral("x"), &keyA);
    n.FireChannelizedEvent(QStringLiteral("X"), nullptr);
    EXPECT_EQ(log.calls, QStringList({"b"}));

    log.calls.clear();
    // The general list follows the same rule: one removal takes both g1 and g2.
    n.RegisterCallback(log.named("g1"), &keyA);
    n.RegisterCallback(log.named("g2"), &keyA);
    n.RemoveCallback(&keyA);
    n.FireEvent(nullptr);
    EXPECT_TRUE(log.calls.isEmpty());
}

// Changes during a walk take effect within that walk: a listener removed before its turn is
// skipped, and one added at the end is still called.
TEST(NotifierTest, RemovalAndRegistrationDuringDispatch) {
    TeChangeNotifier n;
    CallLog log;
    const QString ch = QStringLiteral("CH");
    // A removes itself and C; D registers E, which is reached in the same dispatch.
    n.RegisterChannelizedCallback(
        ch,
        [&](void*, void*) {
            log.calls << "A";
            // The callback removes its own record and then goes on to use its captures n and ch,
            // so the notifier must not destroy the callable while it runs.
            n.RemoveChannelizedCallback(ch, &keyA);
            n.RemoveChannelizedCallback(ch, &keyC);
        },
        &keyA);
    n.RegisterChannelizedCallback(ch, log.named("B"), &keyB);
    n.RegisterChannelizedCallback(ch, log.named("C"), &keyC);
    bool added = false;
    n.RegisterChannelizedCallback(
        ch,
        [&](void*, void*) {
            log.calls << "D";
            // Without this flag D would add another E on each dispatch, and the second result
            // would not be B, D, E.
            if (!added) {
                added = true;
                n.RegisterChannelizedCallback(ch, log.named("E"), &keyB);
            }
        },
        &keyB);

    n.FireChannelizedEvent(ch, nullptr);
    // C was registered when the dispatch began but is gone before its turn. E did not exist then
    // and is still reached.
    EXPECT_EQ(log.calls, QStringList({"A", "B", "D", "E"}));
    log.calls.clear();
    n.FireChannelizedEvent(ch, nullptr);
    EXPECT_EQ(log.calls, QStringList({"B", "D", "E"}));
}

// The outer A fires the inner walk, which logs A, B, C. Then B is removed and the outer walk goes
// on with C, which gives A, A, B, C, C.
TEST(NotifierTest, NestedDispatchKeepsTheOuterWalkIntact) {
    TeChangeNotifier n;
    CallLog log;
    const QString ch = QStringLiteral("CH");
    int depth = 0;
    n.RegisterChannelizedCallback(
        ch,
        [&](void*, void*) {
            log.calls << "A";
            // Only the first call sees 0 and fires again; the inner call sees 1, which ends the
            // recursion.
            if (depth++ == 0) {
                n.FireChannelizedEvent(ch, nullptr);
                // The inner walk has ended; the outer one is still going.
                n.RemoveChannelizedCallback(ch, &keyB);
            }
        },
        &keyA);
    n.RegisterChannelizedCallback(ch, log.named("B"), &keyB);
    n.RegisterChannelizedCallback(ch, log.named("C"), &keyC);

    n.FireChannelizedEvent(ch, nullptr);
    EXPECT_EQ(log.calls, QStringList({"A", "A", "B", "C", "C"}));
}

TEST(NotifierTest, ClearingDuringDispatchIsSafe) {
    TeChangeNotifier n;
    CallLog log;
    n.RegisterCallback(
        [&](void*, void*) {
            log.calls << "A";
            // Clears the list from inside its own walk. B is not reached in this dispatch, and the
            // second one finds nobody, so a single A is logged.
            n.ClearAllCallback();
        },
        &keyA);
    n.RegisterCallback(log.named("B"), &keyB);
    n.FireEvent(nullptr);
    n.FireEvent(nullptr);
    EXPECT_EQ(log.calls, QStringList({"A"}));
}

TEST(NotifierTest, ClearedChannelCallsNobodyAndIsReused) {
    TeChangeNotifier n;
    CallLog log;
    n.RegisterChannelizedCallback(QStringLiteral("CH"), log.named("old"), &keyA);
    n.RegisterCallback(log.named("general"), &keyA);
    // Empties the channels only: the general listener under the same key must survive and is
    // called at the end.
    n.ClearAllChanelCallback();
    n.FireChannelizedEvent(QStringLiteral("CH"), nullptr);
    EXPECT_TRUE(log.calls.isEmpty());

    // Registering under another spelling uses the cleared channel again, and the old callback must
    // not come back with it.
    n.RegisterChannelizedCallback(QStringLiteral("ch"), log.named("new"), &keyA);
    n.FireChannelizedEvent(QStringLiteral("CH"), nullptr);
    n.FireEvent(nullptr);
    EXPECT_EQ(log.calls, QStringList({"new", "general"}));
}

TEST(NotifierTest, CallbackErrorReachesTheCallerAndStopsTheDispatch) {
    TeChangeNotifier n;
    CallLog log;
    // Lets the same listener throw in the first dispatch and log in the second.
    bool fail = true;
    n.RegisterChannelizedCallback(QStringLiteral("CH"), log.named("A"), &keyA);
    n.RegisterChannelizedCallback(
        QStringLiteral("CH"),
        [&](void*, void*) {
            if (fail) {
                throw std::runtime_error("boom");
            }
            log.calls << "B";
        },
        &keyB);
    n.RegisterChannelizedCallback(QStringLiteral("CH"), log.named("C"), &keyC);
    EXPECT_THROW(n.FireChannelizedEvent(QStringLiteral("CH"), nullptr), std::runtime_error);
    // A ran before the error, and C after it was not reached.
    EXPECT_EQ(log.calls, QStringList({"A"}));

    // The failed walk left no dispatch running: a removal now takes effect at once.
    fail = false;
    log.calls.clear();
    // If the notifier still believed a walk was running, this removal could be put off and A could
    // be called again.
    n.RemoveChannelizedCallback(QStringLiteral("CH"), &keyA);
    n.FireChannelizedEvent(QStringLiteral("CH"), nullptr);
    EXPECT_EQ(log.calls, QStringList({"B", "C"}));
}

TEST(NotifierTest, RegistrationHooksSeeEveryRegistration) {
    struct Hooked : TeChangeNotifier {
        QStringList hooks;
        // Each way of registering has its own hook, called once per registration. The channel hook
        // receives the name, here with its spelling unchanged.
        void OnRegisterCallback(const TeChangeNotifyEvent&, void*) override { hooks << "general"; }
        void OnRegisterChannelizedCallback(const QString& channel, const TeChangeNotifyEvent&,
                                           void*) override {
            hooks << channel;
        }
    } n;
    n.RegisterCallback([](void*, void*) {}, &keyA);
    n.RegisterChannelizedCallback(
        QStringLiteral("CH"), [](void*, void*) {}, &keyA);
    EXPECT_EQ(n.hooks, QStringList({"general", "CH"}));
}

TEST(ColorManagerTest, StartsWithTheDocumentedSlotsAndDispatchesTheSender) {
    // A separate object, so slots written by other tests on the shared instance cannot disturb the
    // check of the starting values.
    TeColorManager fresh;
    EXPECT_EQ(fresh.ButtonBackColor, rt::clBtnFace);
    EXPECT_EQ(fresh.MouseHoverColor, 0x00279FE0);
    EXPECT_TRUE(fresh.CustomPaintOn);
    for (rt::TColor slot : {fresh.BackColor,
                            fresh.TitleFontColor,
                            fresh.TitleBackColor,
                            fresh.DataColor,
                            fresh.IDataColor,
                            fresh.ButtonFontColor,
                            fresh.LabelFontColor,
                            fresh.GridBackColor,
                            fresh.NormalInputBackColor,
                            fresh.coEntryInactiveBground,
                            fresh.coBorderColor,
                            fresh.coArrowColor,
                            fresh.coVertLineColor,
                            fresh.coHorzLineColor,
                            fresh.coActiveTabColor,
                            fresh.coTabColor,
                            fresh.coCheckTickColor,
                            fresh.coCheckBackColor,
                            fresh.coActiveCaptionFontColor,
                            fresh.coInactiveCaptionFontColor,
                            fresh.coEmbeddedBtnBackColor,
                            fresh.coEmbeddedBtnFontColor,
                            fresh.coEntryActiveBground,
                            fresh.EntryBackColor,
                            fresh.coStatusBarColor}) {
        // The list leaves out ButtonBackColor and MouseHoverColor, which do not start as black and
        // are checked above.
        EXPECT_EQ(slot, rt::clBlack);
    }

    TeColorManager* mgr = TeColorManager::GetInstance();
    EXPECT_EQ(mgr, TeColorManager::GetInstance());
    void* seen = nullptr;
    int scheme = 0;
    {
        // The handle registers on the shared manager, and its destructor removes the record at the
        // end of the block. The sender must arrive as the data pointer, unchanged.
        ColorUpdateRegistration reg(&keyA, [&](void* data, void*) { seen = data; });
        mgr->DispatchColorUpdated(&scheme);
        EXPECT_EQ(seen, &scheme);
    }
    // The registration went with its handle.
    seen = nullptr;
    // The pointer was reset just before, so a call to a listener left behind would set it again.
    mgr->DispatchColorUpdated(&scheme);
    EXPECT_EQ(seen, nullptr);
}
