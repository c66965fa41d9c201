#include "CustomNotifier.h"
#include "LogCapture.h"
#include "zubTick.h"
#include "zubsymbolmap.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <stdexcept>

TEST(CustomNotifier, FiresInOrderWithKeysAndDefersRemoval) {
    TCustomNotifier notifier;
    QStringList calls;
    int keyA = 0, keyB = 0, keyC = 0;
    int data = 42;
    notifier.FireEvent(&data);  // nobody registered: nothing happens

    notifier.RegisterCallback(
        [&](void* d, void* custom) {
            calls << QString("A%1").arg(*static_cast<int*>(d));
            EXPECT_EQ(custom, &keyA);
            notifier.RemoveCallback(&keyA);  // removes itself while firing
            notifier.RegisterCallback([&](void*, void*) { calls << "C"; }, &keyC);
        },
        &keyA);
    notifier.RegisterCallback([&](void*, void*) { calls << "B1"; }, &keyB);
    notifier.RegisterCallback([&](void*, void*) { calls << "B2"; }, &keyB);
    notifier.FireEvent(&data);
    EXPECT_EQ(calls, QStringList({"A42", "B1", "B2", "C"}));  // C joins the same firing

    calls.clear();
    notifier.RemoveCallback(&keyB);  // both registrations of the key
    notifier.FireEvent(&data);
    EXPECT_EQ(calls, QStringList({"C"}));
    EXPECT_EQ(notifier.Count(), 1);

    notifier.enabled = false;
    notifier.FireEvent(&data);
    EXPECT_EQ(calls.size(), 1);
}

TEST(CustomNotifier, CallbackErrorReachesTheCallerAndNotifierStaysUsable) {
    TCustomNotifier notifier;
    int key = 0, other = 0;
    bool laterCalled = false;
    notifier.RegisterCallback([](void*, void*) { throw std::runtime_error("boom"); }, &key);
    notifier.RegisterCallback([&](void*, void*) { laterCalled = true; }, &other);
    EXPECT_THROW(notifier.FireEvent(nullptr), std::runtime_error);
    EXPECT_FALSE(laterCalled);
    EXPECT_FALSE(notifier.firing());
    notifier.RemoveCallback(&key);  // deleted at once, not merely marked
    EXPECT_EQ(notifier.Count(), 1);
    notifier.FireEvent(nullptr);
    EXPECT_TRUE(laterCalled);
}

namespace {

zubTickSize hkLadder() {
    return zubTickSize("image|SPREAD_1|73|0.25,0.001,0.5,0.005,10,0.01,20,0.02|");
}

}  // namespace

TEST(TickSize, LadderQueries) {
    const zubTickSize t = hkLadder();
    ASSERT_EQ(t.ladder.size(), 4u);
    struct Case {
        const char* what;
        double got, expected;
    };
    const Case cases[] = {
        {"spreadOf(0.25)", t.spreadOf(0.25), 0.001},
        {"spreadOf(0.2500001)", t.spreadOf(0.2500001), 0.001},
        {"spreadOf(0.26)", t.spreadOf(0.26), 0.005},
        {"spreadOf(25)", t.spreadOf(25), 0.02},
        {"uptick(0.25,1)", t.uptick(0.25, 1), 0.255},
        {"uptick(0.249,2)", t.uptick(0.249, 2), 0.255},
        {"uptick(19.98,3)", t.uptick(19.98, 3), 20.04},  // past the last bound
        {"uptick(1,0)", t.uptick(1, 0), 1},
        {"downtick(0.25,1)", t.downtick(0.25, 1), 0.249},
        {"downtick(0.26,3)", t.downtick(0.26, 3), 0.249},
        {"downtick(0.002,3)", t.downtick(0.002, 3), -0.001},  // no stop at zero
        {"roundtick(0.2527)", t.roundtick(0.2527), 0.255},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.expected, 1e-9) << c.what;
    EXPECT_FALSE(t.isValid(0.253));
    EXPECT_TRUE(t.isValid(0.255));
    EXPECT_TRUE(t.isValid(15.02));
}

TEST(TickSize, WireFormAndOddInput) {
    zubTickSize one("image|SPREAD_1|73|0.25,0.001,7|");  // a number without a partner is ignored
    EXPECT_EQ(one.DDSImageMessage(), "73|0.250,0.001|");
    // A feed line: command, key, then the pairs.
    zubTickSize other("image|SPREAD_2|1|2|73|1,0.1|");
    EXPECT_EQ(other.ladder.size(), 1u);
    zubTickSize bad("image|SPREAD_3|73|1,abc,5,0.1|");
    EXPECT_TRUE(bad.ladder.empty());

    const zubTickSize empty;
    EXPECT_EQ(empty.spreadOf(5), 0);
    EXPECT_EQ(empty.uptick(5, 2), 5);
    EXPECT_EQ(empty.downtick(5, 2), 5);
    EXPECT_EQ(empty.roundtick(5.3), 5.3);
    EXPECT_FALSE(empty.isValid(5));
}

TEST(TickSize, HugePricesAndLaddersOutOfOrderStayNumbers) {
    // Quotients beyond any integer once went through a 64-bit cast and came back as
    // garbage prices.
    const zubTickSize t = hkLadder();
    EXPECT_NEAR(t.roundtick(1e300) / 1e300, 1, 1e-12);
    EXPECT_NEAR(t.uptick(1e300, 3) / 1e300, 1, 1e-12);
    EXPECT_NEAR(t.uptick(1e12, 3), 1e12 + 0.06, 1e-3);
    EXPECT_NEAR(t.downtick(-1e300, 2) / -1e300, 1, 1e-12);
    zubTickSize odd;
    odd.ladder = {{10, 1e-300}, {1, 0.5}, {5, 0.1}};
    EXPECT_TRUE(std::isfinite(odd.uptick(0, 7)));
    EXPECT_TRUE(std::isfinite(odd.downtick(12, 7)));
}

TEST(SymbolMap, ConvertsThroughTheLoadedLibrary) {
    EXPECT_EQ(TConvertSymbolMgr::SymbolMapCtrl(), nullptr);
    kx2test::LogCapture log;
    {
        TConvertSymbolMgr mgr("zubsymboltest.dll");
        EXPECT_EQ(TConvertSymbolMgr::SymbolMapCtrl(), &mgr);
        ASSERT_TRUE(mgr.HasConversion()) << log.texts().join("\n").toStdString();
        EXPECT_EQ(mgr.GetSymbol("HSI"), "HSIF4");
        EXPECT_EQ(mgr.GetSymbol("00005"), "00005");  // the routine writes nothing
        EXPECT_EQ(mgr.GetSymbol(""), "");
        EXPECT_EQ(mgr.GetSymbol("LONG"), QString(255, 'L'));
    }
    EXPECT_EQ(TConvertSymbolMgr::SymbolMapCtrl(), nullptr);  // gone with its manager
    EXPECT_EQ(SymbolMap, nullptr);
    EXPECT_TRUE(log.texts().isEmpty());
}

TEST(SymbolMap, MissingLibraryOrEntryConvertsNothing) {
    kx2test::LogCapture log;
    TConvertSymbolMgr missing("zubA_no_such_library.dll");
    EXPECT_EQ(missing.GetSymbol("HSI"), "HSI");
    EXPECT_TRUE(log.contains("Can not open DLL:zubA_no_such_library.dll", zubLogInfo));

    // A library without the entry: the test program's own support library will do.
    TConvertSymbolMgr noEntry("zublib.dll");
    EXPECT_FALSE(noEntry.HasConversion());
    EXPECT_EQ(noEntry.GetSymbol("HSI"), "HSI");
    EXPECT_TRUE(log.contains("ConvertSymbol", zubLogInfo));
    EXPECT_EQ(TConvertSymbolMgr::SymbolMapCtrl(), &noEntry);
}
