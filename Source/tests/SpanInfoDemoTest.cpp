// SPAN Info on a demo day, at the desk and for an account executive: the Market menu lists
// the risk-parameter files the servers have loaded, and a file the exchange publishes while
// the view is open arrives as a row of its own.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "Kx2SpanInfoFrm.h"
#include "MenuViewStep.h"
#include "OrderServerLists.h"
#include "OrderServerSimulator.h"
#include "SpanFileProcessor.h"
#include "rtStringGrid.h"

namespace {

struct SpanCase {
    const char* name;
    const char* mode;
};

class SpanInfoDemoTest : public kx2startup::DemoStartUpTest,
                         public ::testing::WithParamInterface<SpanCase> {};

QStringList gridFiles(const rt::TStringGrid* grid) {
    QStringList files;
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            if (grid->Cells(c, r).endsWith(QLatin1String(".spn")))
                files << grid->Cells(c, r);
    return files;
}

TEST_P(SpanInfoDemoTest, TheLoadedFilesAndOnePublishedWhileOpen) {
    const SpanCase c = GetParam();
    prepare(c.mode);
    if (!*c.mode) {
        ASSERT_TRUE(addDeskDatabase());
    }
    // The program keeps one list of files made with its first run's connection: each case
    // runs on one of its own, as each program would, and keeps it to the end of the process
    // as the program does (the day's list it listens to goes with the day).
    TSpanFileProcessor::SetInstance(
        new TSpanFileProcessor([] { return OpenOrderServerList(QStringLiteral("SPANFILE")); }));
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QStringLiteral("demo"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    bool opened = false, published = false;
    QStringList before, after;
    const QString fresh = QStringLiteral("HKFE_20261229_ITD_%1.spn").arg(QLatin1String(c.name));
    kx2startup::every(
        20, kx2startup::menuViewStep<TKx2SpanInfoFrm>(
                QStringLiteral("MenuMarket"), QStringLiteral("SPAN Info"), opened,
                [&](TFormMain* form, TKx2SpanInfoFrm* view) {
                    const QStringList files = gridFiles(view->Grid);
                    if (!published) {
                        if (files.size() < 3)
                            return false;
                        before = files;
                        day.orders->pushListRow(QStringLiteral("SPANFILE"),
                                                "0|" + fresh.toLatin1() +
                                                    "|25|HKFE|501|20261229|33|2026/12/29 11:40:00|");
                        published = true;
                        return false;
                    }
                    if (!files.contains(fresh))
                        return false;
                    after = files;
                    kx2startup::renderIfAsked(view, QStringLiteral("SpanInfo-") + QLatin1String(c.name));
                    *done = true;
                    form->close();
                    return true;
                }));
    Kx2StartUp();
    TSpanFileProcessor::SetInstance(nullptr);
    ASSERT_TRUE(opened) << "no SPAN Info in the Market menu";
    EXPECT_TRUE(before.contains("HKFE_20261228_EOD.spn")) << before.join(u',').toStdString();
    EXPECT_TRUE(before.contains("SEHK_20261228_EOD.spn")) << before.join(u',').toStdString();
    EXPECT_FALSE(before.contains(fresh));
    EXPECT_TRUE(after.contains(fresh));
    // The new file is a row of its own, the loaded ones stay.
    for (const QString& file : std::as_const(before))
        EXPECT_TRUE(after.contains(file)) << file.toStdString();
    EXPECT_EQ(after.size(), before.size() + 1) << after.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, SpanInfoDemoTest,
                         ::testing::Values(SpanCase{"desk", ""}, SpanCase{"ae", "ae"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
