// The heartbeat monitor on a demo day: Tools lists the servers' summaries the configuration
// names (HKEX and GW1) as the order distribution reports them, and a link the server reports
// broken while the view is open turns its row red, the other staying green.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "Kx2HeartbeatMonFrm.h"
#include "MenuViewStep.h"
#include "OrderServerSimulator.h"
#include "rtStringGrid.h"

namespace {

struct HeartbeatCase {
    const char* name;
    const char* mode;
};

class HeartbeatMonitorDemoTest : public kx2startup::DemoStartUpTest,
                                 public ::testing::WithParamInterface<HeartbeatCase> {};

// What a server's row displays; a row not found leaves an empty state and colour 0, which equals
// neither colour expected below.
struct Shown {
    QString state;
    rt::TColor colour = 0;
};

// A row below 1 counts as not found, so the caller sees an empty state and asks again on a later
// tick. Text and colour come from the same cell, in column 1.
Shown shownOf(const TKx2HeartbeatMonFrm* view, const char* id) {
    const int row = view->RowOf(QLatin1String(id));
    if (row < 1)
        return {};
    return {view->grid->Cells(1, row), view->grid->CellColor(1, row)};
}

TEST_P(HeartbeatMonitorDemoTest, TheSummariesShowAndABrokenLinkTurnsRed) {
    const HeartbeatCase c = GetParam();
    prepare(c.mode);
    if (!*c.mode) {
        ASSERT_TRUE(addDeskDatabase());
    }
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QStringLiteral("demo"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    bool opened = false, broken = false;
    Shown hkexBefore, gw1Before, hkexAfter, gw1After;
    // The inner callback is polled: returning false asks for another call, and the flag and the
    // four readings outside it carry the progress from one call to the next.
    kx2startup::every(
        20, kx2startup::menuViewStep<TKx2HeartbeatMonFrm>(
                QStringLiteral("MenuTools"), QStringLiteral("Heartbeat Monitor"), opened,
                [&](TFormMain* form, TKx2HeartbeatMonFrm* view) {
                    if (!broken) {
                        hkexBefore = shownOf(view, "HKEX");
                        gw1Before = shownOf(view, "GW1");
                        // Both links must show as connected before one is broken, so that the
                        // readings kept as "before" are of the healthy state.
                        if (hkexBefore.state != QLatin1String("Connected") ||
                            gw1Before.state != QLatin1String("Connected"))
                            return false;
                        // Pushed once, guarded by the flag. The view is read again only on later
                        // ticks, since the report has to travel through the event loop first.
                        day.orders->pushItem(QStringLiteral("SUMMARY_HKEX"), "5|Disconnected|");
                        broken = true;
                        return false;
                    }
                    hkexAfter = shownOf(view, "HKEX");
                    // Read in the same tick as the HKEX row, so the last pair shows both rows at
                    // the moment the broken link appears.
                    gw1After = shownOf(view, "GW1");
                    if (hkexAfter.state != QLatin1String("Disconnected"))
                        return false;
                    kx2startup::renderIfAsked(view, QStringLiteral("Heartbeat-") + QLatin1String(c.name));
                    *done = true;
                    form->close();
                    return true;
                }));
    Kx2StartUp();
    // Without the view the readings would all be empty, so the test stops here with the actual
    // cause.
    ASSERT_TRUE(opened) << "no Heartbeat Monitor in the Tools menu";
    EXPECT_EQ(hkexBefore.state, "Connected");
    EXPECT_EQ(gw1Before.state, "Connected");
    // Green while healthy, red once the link is reported broken.
    EXPECT_EQ(hkexBefore.colour, rt::TColor(0x8000));
    EXPECT_EQ(gw1Before.colour, rt::TColor(0x8000));
    EXPECT_EQ(hkexAfter.state, "Disconnected");
    EXPECT_EQ(hkexAfter.colour, rt::TColor(255));
    EXPECT_EQ(gw1After.state, "Connected");
    EXPECT_EQ(gw1After.colour, rt::TColor(0x8000));
}

// The same steps run for the desk, which adds its database first, and for the ae mode, which does
// not.
INSTANTIATE_TEST_SUITE_P(Modes, HeartbeatMonitorDemoTest,
                         ::testing::Values(HeartbeatCase{"desk", ""}, HeartbeatCase{"ae", "ae"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
