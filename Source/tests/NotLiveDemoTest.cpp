// The views of live figures when their servers go away, on the demo desk: with the order and
// price servers gone the P & L monitor, the margin monitor and the market monitor say their
// figures are not live (the margin monitor's status line no longer says "Ready"), and they
// say it no more once the servers are back and the figures have been filled again. The
// heartbeat monitor and the status bar tell one state of a summary.

#include "TradingDay.h"

#include "DrawnViewChecks.h"
#include "FrameKx2Base.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2HeartbeatMonFrm.h"
#include "Kx2MarginMonFrm.h"
#include "Kx2SummaryManager.h"
#include "LinkState.h"
#include "rtStringGrid.h"

#include <QApplication>
#include <QLabel>

#include <iostream>

namespace {

using kx2day::TradingDayTest;

class NotLiveTest : public TradingDayTest {};

// The view of a frame name: a host of the desktop, or a window of its own.
QWidget* viewOf(TFormMain* form, const QString& frame) {
    for (TFormChild* host : form->HostWindows())
        if (host->Frame()->GetFrameName() == frame)
            return host;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* view = qobject_cast<TFrameKx2Base*>(top); view && view->isVisible() &&
                                                           view->GetFrameName() == frame)
            return view;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* view : top->findChildren<TFrameKx2Base*>())
            if (view->isVisible() && view->GetFrameName() == frame)
                return view;
    return nullptr;
}

// Whether a view says its figures are not live: its mark shown, or its status line saying so.
bool saysNotLive(QWidget* view) {
    if (!view)
        return false;
    for (QLabel* label : view->findChildren<QLabel*>())
        // The view's own mark, whether or not another window covers the view at that moment.
        if (label->isVisibleTo(view) && label->text() == TLinkWatch::NotLiveText())
            return true;
    return false;
}

TEST_P(NotLiveTest, MonitorsMarkTheirFiguresNotLiveWhileTheirServersAreGone) {
    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrNo : rt::mrOk);
    });
    QStringList faults;
    runDay([&](TFormMain* form) {
        const QStringList frames{QStringLiteral("KX2PLMonitorView"),
                                 QStringLiteral("Margin Call/Margin Mon"),
                                 QStringLiteral("Market Price")};
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        for (const QString& frame : frames)
            if (TKx2FunctionBase* function = registry.GetFunctionByFrameName(frame))
                registry.ExecuteFunction(form, function->GetFunctionName(), QString());
        const auto views = [&] {
            QList<QWidget*> found;
            for (const QString& frame : frames)
                found << viewOf(form, frame);
            return found;
        };
        ASSERT_TRUE(kx2test::waitUntil(
            [&] {
                for (QWidget* view : views())
                    if (!view || !kx2view::holdsData(view) || saysNotLive(view))
                        return false;
                return true;
            },
            15000))
            << "the monitors never showed their figures";
        QWidget* marginView = viewOf(form, frames[1]);
        auto* margin = qobject_cast<TKx2MarginMonFrm*>(marginView);
        if (!margin && marginView)
            margin = marginView->findChild<TKx2MarginMonFrm*>();
        ASSERT_NE(margin, nullptr);
        EXPECT_TRUE(kx2test::waitUntil([&] { return margin->StatusText() == QLatin1String("Ready"); }, 10000));

        // The servers go away and refuse the reconnects.
        QList<testpeer::LineServer*> servers{&day.orders->ord(), &day.orders->orddds(),
                                             &day.prices->server()};
        for (testpeer::LineServer* server : servers) {
            server->setRefuse(true);
            server->dropAll();
        }
        for (int i = 0; i < frames.size(); ++i)
            if (!kx2test::waitUntil([&] { return saysNotLive(viewOf(form, frames[i])); }, 10000))
                faults << frames[i] + QStringLiteral(" does not say its figures are not live");
        EXPECT_NE(margin->StatusText(), QLatin1String("Ready"));
        // The marks can show on the loss of one link of a service (the instance's price link)
        // before every client has seen its own: a client that has not yet is not reconnected
        // below and would only try again a minute later.
        const auto clientsSawTheLoss = [&] {
            for (const char* service : {"ORD", "ORDDDS"})
                if (zubServiceClient* link = tradingSocket(QString::fromLatin1(service)); link && link->GetIsConnected())
                    return false;
            TSocketInstance* prices = TKx2ConnectionManager::GetInstance()->PRCDDS;
            return !prices || !prices->client() || !prices->client()->GetIsConnected();
        };
        EXPECT_TRUE(kx2test::waitUntil(clientsSawTheLoss, 10000));

        // Back: the links reconnect, the figures are filled again and the marks go.
        for (testpeer::LineServer* server : servers)
            server->setRefuse(false);
        for (const char* service : {"ORD", "ORDDDS"})
            if (zubServiceClient* link = tradingSocket(QString::fromLatin1(service)); link && !link->GetIsConnected())
                link->Connect();
        if (TSocketInstance* prices = TKx2ConnectionManager::GetInstance()->PRCDDS)
            if (prices->client() && !prices->client()->GetIsConnected())
                prices->client()->Connect();
        for (int i = 0; i < frames.size(); ++i)
            if (!kx2test::waitUntil(
                    [&] {
                        QWidget* view = viewOf(form, frames[i]);
                        return view && !saysNotLive(view) && kx2view::holdsData(view);
                    },
                    15000))
                faults << frames[i] + QStringLiteral(" still says not live, or shows no figure, with its servers back");
        EXPECT_TRUE(kx2test::waitUntil([&] { return margin->StatusText() == QLatin1String("Ready"); }, 10000))
            << margin->StatusText().toStdString();

        // The gateway's summary falls silent (its countdown runs out): the heartbeat monitor
        // and the status bar both say so.
        if (TKx2FunctionBase* function = registry.GetFunctionByFrameName(QStringLiteral("heartbeatMonWin")))
            registry.ExecuteFunction(form, function->GetFunctionName(), QString());
        QWidget* heartbeatView = viewOf(form, QStringLiteral("heartbeatMonWin"));
        auto* heartbeat = qobject_cast<TKx2HeartbeatMonFrm*>(heartbeatView);
        if (!heartbeat && heartbeatView)
            heartbeat = heartbeatView->findChild<TKx2HeartbeatMonFrm*>();
        ASSERT_NE(heartbeat, nullptr);
        TSummaryItem* gw1 = TKx2SummaryManager::GetInstance().GetSummaryItem(QStringLiteral("GW1"));
        ASSERT_NE(gw1, nullptr);
        for (int tick = gw1->Countdown; tick >= 0; --tick)
            TKx2SummaryManager::GetInstance().OnTimer();
        const int row = heartbeat->RowOf(QStringLiteral("GW1"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(heartbeat->grid->Cells(1, row), QStringLiteral("Timeout"));
        QString panel;
        for (int i = 0; i < form->PanelCount(); ++i)
            if (form->PanelText(i).startsWith(QLatin1String("GW1")))
                panel = form->PanelText(i);
        EXPECT_EQ(panel, QStringLiteral("GW1 - Timeout"));
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Every view of live prices or a live book marks them not live within a second of the price
// server going away, with the monitors' own mark, and the mark goes once the link is back.
// Every mode's price views: the dealer's, the internet client's and the executive's.
class PriceViewsNotLive : public TradingDayTest {};

TEST_P(PriceViewsNotLive, PriceViewsMarkTheirPricesNotLiveWithinASecondOfThePriceServerGoing) {
    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrNo : rt::mrOk);
    });
    QStringList faults;
    runDay([&](TFormMain* form) {
        const QStringList frames{QStringLiteral("all in one"),
                                 QStringLiteral("AMSPrice"),
                                 QStringLiteral("MultiQuote"),
                                 QStringLiteral("Multi Quote Palette"),
                                 QStringLiteral("Order Depth"),
                                 QStringLiteral("PriceDepth"),
                                 QStringLiteral("EnhanceOrderDepth"),
                                 QStringLiteral("Ticker"),
                                 QStringLiteral("Vintrel")};
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        QStringList opened;
        for (const QString& frame : frames) {
            TKx2FunctionBase* function = registry.GetFunctionByFrameName(frame);
            // The desk offers every one of them; another mode, those it has.
            if (!function) {
                if (desk())
                    faults << frame + QStringLiteral(" is not offered");
                continue;
            }
            registry.ExecuteFunction(form, function->GetFunctionName(), QString());
            if (kx2test::waitUntil([&] { return viewOf(form, frame) != nullptr; }, 5000))
                opened << frame;
            else
                faults << frame + QStringLiteral(" did not open");
        }
        std::cout << "[ not live ] " << modeName().toStdString() << ": " << opened.join(u',').toStdString()
                  << std::endl;
        EXPECT_GE(opened.size(), 3) << "the mode's price views did not open";
        for (const QString& frame : std::as_const(opened))
            if (saysNotLive(viewOf(form, frame)))
                faults << frame + QStringLiteral(" says not live with its server up");

        testpeer::LineServer& prices = day.prices->server();
        prices.setRefuse(true);
        prices.dropAll();
        for (const QString& frame : std::as_const(opened))
            if (!kx2test::waitUntil([&] { return saysNotLive(viewOf(form, frame)); }, 1000))
                faults << frame + QStringLiteral(" does not say its prices are not live");

        // Back: once the client has seen the loss, it connects again.
        TSocketInstance* link = TKx2ConnectionManager::GetInstance()->PRCDDS;
        EXPECT_TRUE(kx2test::waitUntil(
            [&] { return !link || !link->client() || !link->client()->GetIsConnected(); }, 10000));
        prices.setRefuse(false);
        if (link && link->client() && !link->client()->GetIsConnected())
            link->client()->Connect();
        for (const QString& frame : std::as_const(opened))
            if (!kx2test::waitUntil([&] { return !saysNotLive(viewOf(form, frame)); }, 15000))
                faults << frame + QStringLiteral(" still says not live with its server back");
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, NotLiveTest, ::testing::Values(""),
                         [](const auto&) { return std::string("Desk"); });
INSTANTIATE_TEST_SUITE_P(Modes, PriceViewsNotLive, ::testing::Values("", "i", "ae"), [](const auto& info) {
    const std::string m = info.param;
    return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
});

}  // namespace
