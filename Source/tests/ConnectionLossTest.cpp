// Connection losses and reconnects of the running program against the demo day's servers:
// which losses are reported, which reconnect reports that another server is still down,
// what the status panels say and whether orders may be sent afterwards.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "Kx2AnnouncementFrm.h"
#include "Kx2ServerStateFrm.h"
#include "WaitUntil.h"
#include "zubOrder.h"

#include <QTableWidget>

namespace {

enum class Act { Drop, Reconnect };
struct Step {
    Act act;
    const char* service;  // PRCDDS, ORDDEPDDS, ORD, ORDDDS or ITS
};

struct LossCase {
    const char* name;
    const char* mode;  // "" the dealing desk, "i" an internet client
    std::vector<Step> steps;
    QStringList dialogs;  // every message shown, in order
    bool mayTrade;        // the order action service's connection flag at the end
    int panel;            // a status panel to check at the end
    const char* panelText;
    bool panelAlarm;
    // An order placed once the steps are done: whether it went, and the row of the ITS link
    // in the server status view.
    bool placeOrder = false;
    bool placed = false;
    const char* itsState = nullptr;
};

class ConnectionLossTest : public kx2startup::DemoStartUpTest,
                           public ::testing::WithParamInterface<LossCase> {
protected:
    testpeer::LineServer& server(const char* service) {
        const QByteArray s(service);
        if (s == "PRCDDS")
            return day.prices->server();
        if (s == "ORDDEPDDS")
            return day.depth->server();
        if (s == "ORD")
            return day.orders->ord();
        if (s == "ITS")
            return day.orders->its();
        return day.orders->orddds();
    }
    // The client of the main window's own socket of a service: the price and depth servers
    // are the connection manager's; the trading sockets are the server instance's.
    static zubServiceClient* client(const char* service) {
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        const QByteArray s(service);
        if (s == "PRCDDS")
            return manager->PRCDDS ? manager->PRCDDS->client() : nullptr;
        if (s == "ORDDEPDDS")
            return manager->ORDDEPDDS ? manager->ORDDEPDDS->client() : nullptr;
        if (s == "ITS")
            return manager->ITS ? manager->ITS->client() : nullptr;
        for (const QString& id : manager->InstanceIDs())
            if (TServerInstance* instance = manager->GetServerInstance(id))
                if (TSocketInstance* socket = instance->GetSocketInstance(QString::fromLatin1(s)))
                    return socket->client();
        return nullptr;
    }
};

TEST_P(ConnectionLossTest, ReportsTheLossesTheModeReportsAndTellsWhenServersAreBack) {
    const LossCase& c = GetParam();
    prepare(c.mode);
    QStringList shown;
    kx2test::DialogAnswerer dialogs([&shown](const rt::DialogRequest& request) {
        shown << request.text;
        return int(request.buttons & rt::mbYes ? rt::mrNo : rt::mrOk);
    });
    kx2startup::answerLogin();
    // The i-Mode risk disclosure and consent pages are agreed to as they show.
    bool finished = false;
    kx2startup::every(20, [&finished] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* page = qobject_cast<TKx2AnnouncementFrm*>(w); page && page->isVisible() &&
                                                                    page->btnAgree->isVisible() &&
                                                                    page->btnAgree->isEnabled())
                QTest::mouseClick(page->btnAgree, Qt::LeftButton);
        return finished;
    });
    bool running = false;
    bool reached = false;
    QString failure;
    bool mayTrade = false;
    QString panelText;
    bool panelAlarm = false;
    bool placed = false;
    int commandsAfter = 0;
    QString itsState;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [&] {
        if (running)
            return false;
        TFormMain* form = kx2startup::visibleMainForm();
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        const bool ready = form && form->DesktopLoaded() && service && service->Connected &&
                           client("PRCDDS") && client("PRCDDS")->GetIsConnected();
        if (!ready) {
            if (timedOut) {
                failure = QStringLiteral("the desk never came up with every server connected");
                finished = true;
                if (form)
                    form->close();
            }
            return timedOut;
        }
        running = true;
        reached = true;
        // The server status view open through the losses follows them as they come.
        std::unique_ptr<TKx2ServerStateFrm> statusView;
        if (c.itsState)
            statusView.reset(static_cast<TKx2ServerStateFrm*>(TKx2ServerStateFrm().Clone()));
        for (const Step& step : c.steps) {
            zubServiceClient* link = client(step.service);
            if (!link) {
                failure = QStringLiteral("no client for ") + QLatin1String(step.service);
                break;
            }
            if (step.act == Act::Drop) {
                server(step.service).dropAll();
                if (!kx2test::waitUntil([link] { return !link->GetIsConnected(); }, 10000))
                    failure = QStringLiteral("still connected: ") + QLatin1String(step.service);
            } else {
                // What the reconnect timer does when it fires; an i-Mode client does it by
                // itself within its silent interval.
                if (!link->GetIsConnected() &&
                    (c.mode[0] == 0 || QByteArray(step.service) == "ITS"))
                    link->Connect();
                if (!kx2test::waitUntil([link] { return link->GetIsConnected(); }, 10000))
                    failure = QStringLiteral("never reconnected: ") + QLatin1String(step.service);
            }
            if (!failure.isEmpty())
                break;
            kx2test::processEventsFor(100);  // the connect events and their dialogs run
        }
        mayTrade = service->Connected;
        panelText = form->PanelText(c.panel);
        panelAlarm = form->PanelAlarm(c.panel);
        if (c.placeOrder && failure.isEmpty()) {
            const qsizetype before = day.orders->commands().size();
            TzubOrder order;
            order.account = QStringLiteral("DEMO");
            order.symbol = QStringLiteral("00005");
            order.exchange = QStringLiteral("HKEX");
            order.side = 0;
            order.qty = 400;
            order.price = 60;
            placed = service->PlaceOrder(nullptr, &order, false, false);
            kx2test::processEventsFor(200);  // anything sent would reach the server
            commandsAfter = int(day.orders->commands().size() - before);
        }
        if (statusView) {
            TSocketInstance* its = TKx2ConnectionManager::GetInstance()->ITS;
            if (its)
                itsState = statusView->StateText(
                    QStringLiteral("%1_%2:%3")
                        .arg(its->serverName.isEmpty() ? its->serviceName : its->serverName,
                             its->host)
                        .arg(its->port));
        }
        finished = true;
        form->close();
        return true;
    });
    EXPECT_EQ(Kx2StartUp(), 0);
    ASSERT_TRUE(reached) << failure.toStdString();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(shown, c.dialogs);
    EXPECT_EQ(mayTrade, c.mayTrade);
    EXPECT_TRUE(panelText.startsWith(QLatin1String(c.panelText))) << panelText.toStdString();
    EXPECT_EQ(panelAlarm, c.panelAlarm);
    if (c.placeOrder) {
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(commandsAfter, c.placed ? 1 : 0);
    }
    if (c.itsState)
        EXPECT_EQ(itsState, QLatin1String(c.itsState));
}

const QString kBlocked = QStringLiteral(
    "Connection failure, place/amend/cancel of orders are blocked.  Print order book, log out "
    "Valdrin and wait until system service's advise");

const QString kReady = QStringLiteral("Server is ready to connect. Please restart Tessaline");

INSTANTIATE_TEST_SUITE_P(
    Losses, ConnectionLossTest,
    ::testing::Values(
        // The price server lost, then a trading socket: only the first loss is reported; the
        // price server back while the trading socket is down says so.
        LossCase{
            "PriceThenOrderSocket",
            "",
            {{Act::Drop, "PRCDDS"}, {Act::Drop, "ORD"}, {Act::Reconnect, "PRCDDS"}},
            {QStringLiteral("PriceDDS is disconnected! Please restart the application."), kReady},
            false,
            6,
            "ORD - Disconnected",
            true},
        // Only the price server lost: its return lets orders go again, silently.
        LossCase{"PriceOnly",
                 "",
                 {{Act::Drop, "PRCDDS"}, {Act::Reconnect, "PRCDDS"}},
                 {QStringLiteral("PriceDDS is disconnected! Please restart the application.")},
                 true,
                 2,
                 "PriceDDS - 127.0.0.1",
                 false},
        // The order-data socket down does not hold orders back once another server connects:
        // only the trading sockets, the price, order and depth servers count.
        LossCase{"OrderDataDoesNotHoldTrading",
                 "",
                 {{Act::Drop, "ORDDDS"}, {Act::Drop, "ORDDEPDDS"}, {Act::Reconnect, "ORDDEPDDS"}},
                 {QStringLiteral("OrdDDS is disconnected! Please restart the application.")},
                 true,
                 5,
                 "OrdDDS - Disconnected",
                 false},
        // An internet client is told nothing; the panel shows the loss until the price
        // server is back by itself.
        LossCase{"InternetClientPriceLoss",
                 "i",
                 {{Act::Drop, "PRCDDS"}},
                 {},
                 false,
                 2,
                 "DDS - Disconnected",
                 true},
        LossCase{"InternetClientPriceBack",
                 "i",
                 {{Act::Drop, "PRCDDS"}, {Act::Reconnect, "PRCDDS"}},
                 {},
                 true,
                 2,
                 "DDS - 127.0.0.1",
                 false},
        // The internet client's order link lost: nothing may trade, the status bar and the
        // server status view say so, and an order placed is refused with the reason shown
        // and never reaches the server.
        LossCase{"InternetClientOrderLinkLoss",
                 "i",
                 {{Act::Drop, "ITS"}},
                 {kBlocked},
                 false,
                 4,
                 "ITS - Disconnected",
                 true,
                 true,
                 false,
                 "Disconnected"},
        // Back by itself: orders may go again.
        LossCase{"InternetClientOrderLinkBack",
                 "i",
                 {{Act::Drop, "ITS"}, {Act::Reconnect, "ITS"}},
                 {},
                 true,
                 4,
                 "ITS - 127.0.0.1",
                 false,
                 false,
                 false,
                 "Connected"},
        // The same link of an account executive.
        LossCase{"ExecutiveOrderLinkLoss",
                 "ae",
                 {{Act::Drop, "ITS"}},
                 {kBlocked},
                 false,
                 4,
                 "ITS - Disconnected",
                 true,
                 true,
                 false,
                 "Disconnected"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
