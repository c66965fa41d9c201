// The Account menu's margin monitor on a demo day, at the desk and for an account executive:
// every account of the demo user in its rows, A1 on its margin call of 12,500, the total last;
// an internet client is not offered the view.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "Kx2MarginMonFrm.h"
#include "MenuViewStep.h"
#include "WaitUntil.h"

namespace {

struct MonitorCase {
    const char* name;
    const char* mode;
};

class MarginMonDemoTest : public kx2startup::DemoStartUpTest,
                          public ::testing::WithParamInterface<MonitorCase> {};

TEST_P(MarginMonDemoTest, AccountsWithTheirMarginCallsAndTheTotal) {
    const MonitorCase c = GetParam();
    prepare(c.mode);
    if (!*c.mode) {
        ASSERT_TRUE(addDeskDatabase());
    }
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QStringLiteral("demo"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    bool opened = false;
    QString a1Call, a2Cash, lastKey, state;
    kx2startup::every(
        20, kx2startup::menuViewStep<TKx2MarginMonFrm>(
                QStringLiteral("MenuAccount"), QStringLiteral("Margin Call/Margin Mon"), opened,
                [&](TFormMain* form, TKx2MarginMonFrm* view) {
                    state = view->StatusText();
                    if (view->StatusText() != QLatin1String("Ready") ||
                        !view->Node(QStringLiteral("A1")) || !view->Node(QStringLiteral("A2")) ||
                        !view->Node(QStringLiteral("ALLTOTAL")))
                        return false;
                    a1Call = view->CellText(QStringLiteral("A1"), 996).trimmed();
                    a2Cash = view->CellText(QStringLiteral("A2"), 156).trimmed();
                    if (!a1Call.startsWith(u'-'))
                        return false;
                    const rt::TTreeGrid* grid = view->MarginCallGrid;
                    lastKey = static_cast<TMMNode*>(grid->GetNodeAtRow(grid->RowCount() - 1))->Key;
                    kx2startup::renderIfAsked(view,
                                              QStringLiteral("MarginMon-") + QLatin1String(c.name));
                    *done = true;
                    form->close();
                    return true;
                }));
    Kx2StartUp();
    EXPECT_TRUE(opened);
    // The demo's order server keeps A1 on a margin call of 12,500; A2 holds cash of its own.
    EXPECT_EQ(a1Call, QStringLiteral("-12,500")) << state.toStdString();
    EXPECT_FALSE(a2Cash.isEmpty()) << state.toStdString();
    EXPECT_EQ(lastKey, QStringLiteral("ALLTOTAL"));
}

INSTANTIATE_TEST_SUITE_P(Modes, MarginMonDemoTest,
                         ::testing::Values(MonitorCase{"desk", ""}, MonitorCase{"ae", "ae"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
