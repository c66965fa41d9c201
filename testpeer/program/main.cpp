// The testpeer program: the broker's servers that a login needs, simulated on 127.0.0.1 from
// a configuration folder (zub.ini, users.ini, instruments.txt, instances.ini), so kx2 can be
// started against it. It runs until it is stopped.
//
//   testpeer <folder>
//
// Ports come from the folder's zub.ini: [ZUB_SSM] the session manager, [ZUB_SVR] the central
// price server that names each session's server instances, [ZUB_SVRPRC] the market-data
// distribution server, and, when the folder has orders.txt, [ZUB_ITS], [ZUB_ORD] and
// [ZUB_ORDDDS] the three sockets of the order server (ITS secure), whose day is also written to the
// database file orders.db of the folder, and [ZUB_MARGIN] its margin-simulation socket; orddds.txt
// adds the order-data server's own items (refresh, refreshBOD, SUMMARY_<id>, <broker>_Ticker,
// EXCHANGEMKTDATA) in the same form, and charges.txt the charges of its calculations (form:
// testpeer/fixtures/charges.txt). With depth.txt [ZUB_SVROD2] serves the order depth, with
// acctdds.txt [ZUB_SVRACCT] the account data, both in the instruments form. [ZUB_HTTP] serves the
// folder's messagebar_*.txt files, the pages/*.html pages and at /chart the web chart page
// (signed with [CLIENT APP] ChartClientKey and ChartSigningKey). A line appended to push.txt
// ("<server> <item> <pairs>", server PRCDDS, ORDDEPDDS, ORDDDS or ACCTDDS) goes out at once as an
// update of that item. With market.txt (form: demo/market.txt) a simulated exchange trades the
// instruments it names: their prices, depth, broker queues, order books and the desk's orders
// move with its random flow, and HTTP serves brokers.txt, bod.txt and history bars from it.
// With history.txt (form: testpeer/fixtures/history.txt) the chart history is served over HTTP
// at /shares/historical/price/HistCGI5.dll and by the history server on [TESTPEER_HISD].
#include "OptionRates.h"
#include "DemoMarket.h"
#include "HistoryServer.h"
#include "LineServer.h"
#include "ListFixtureFile.h"
#include "BoapiServer.h"
#include "MarginActions.h"
#include "MarginCallServer.h"
#include "MarginMonitorFeed.h"
#include "HttpServer.h"
#include "SysAdminService.h"
#include "UpdateServer.h"
#include "MdsSimulator.h"
#include "HistoryBaskets.h"
#include "HistoryDays.h"
#include "rtClock.h"
#include "OrderServerSimulator.h"
#include "PushFile.h"
#include "RouteTurnover.h"
#include "SsmSimulator.h"
#include "TestDatabase.h"
#include "AllocationDesk.h"
#include "VendorPortal.h"
#include "PriceServerRelay.h"
#include "PortalEchoPages.h"
#include "RiskAnalysisPage.h"
#include "WebChartPage.h"
#include "HalvikApi.h"
#include "AccountCurrencyFeed.h"
#include "MarginSimRelay.h"
#include "rtIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QNetworkProxy>
#include <QTimer>
#include <QUrlQuery>

#include <cstdio>
#include <memory>

namespace {

int portOf(const rt::TCustomIniFile& ini, const char* section) {
    return ini.ReadString(section, "port", QString()).trimmed().toInt();
}

// The central price server as far as the login uses it: it verifies the session line of a
// client and answers the subscription "ZUBID_<id>" with the sockets of that instance, one
// "name=host:port" per attribute from 200 on.
class CentralPriceServer {
public:
    explicit CentralPriceServer(const QString& instancesFile) : m_instances(instancesFile) {
        m_server.OnLine = [this](int client, const QByteArray& line) { onLine(client, line); };
    }
    bool listen(quint16 port) { return m_server.listen(port); }
    quint16 port() const { return m_server.port(); }

private:
    void onLine(int client, const QByteArray& line) {
        const QList<QByteArray> fields = line.split('|');
        if (fields.value(0) == "session") {
            m_server.sendLine(client, "verified|");
            return;
        }
        if (fields.value(0) != "open" || fields.size() < 3)
            return;
        const QByteArray handle = fields[1];
        const QString symbol = QString::fromLatin1(fields[2]);
        if (!symbol.startsWith("ZUBID_")) {
            m_server.sendLine(client, "error|" + handle + "|25|unknown symbol|39|20|");
            return;
        }
        const QString id = symbol.mid(6);
        QByteArray reply = "image|" + handle + "|";
        int attribute = 200;
        for (const QString& name : m_instances.ReadSection(id)) {
            const QString address = m_instances.ReadString(id, name, QString()).trimmed();
            reply +=
                QByteArray::number(attribute++) + "|" + (name + "=" + address).toLatin1() + "|";
        }
        m_server.sendLine(client, reply);
    }

    testpeer::LineServer m_server;
    rt::TMemIniFile m_instances;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    if (argc < 2) {
        fprintf(stderr, "usage: testpeer <configuration folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The simulated market's clock, which the desk follows too: every time of day the servers
    // stamp is the market's.
    if (const QString market = qEnvironmentVariable("KX2_MARKET_CLOCK"); !market.isEmpty())
        rt::Clock::followMarketClock(market);
    const QString zubIni = folder.filePath("zub.ini");
    if (!QFileInfo::exists(zubIni)) {
        fprintf(stderr, "testpeer: %s not found\n", qPrintable(zubIni));
        return 2;
    }
    rt::TMemIniFile ini(zubIni);

    testpeer::SsmSimulator ssm(folder.filePath("users.ini"));
    // The rights this mode's configuration gives its users beyond users.ini ([TESTPEER_RIGHTS]).
    ssm.setConfigEntitlements(zubIni);
    ssm.setConnectionMode(ini.ReadString("CLIENT APP", "ConnectionMode", QString()));
    CentralPriceServer central(folder.filePath("instances.ini"));
    testpeer::MdsSimulator mds(folder.filePath("instruments.txt"));
    const struct {
        const char* what;
        const char* section;
        std::function<bool(quint16)> listen;
    } servers[] = {
        {"session manager", "ZUB_SSM", [&](quint16 p) { return ssm.listen(p); }},
        {"central price server", "ZUB_SVR", [&](quint16 p) { return central.listen(p); }},
        {"market data", "ZUB_SVRPRC", [&](quint16 p) { return mds.listen(p); }},
    };
    for (const auto& server : servers) {
        const int port = portOf(ini, server.section);
        if (port <= 0 || !server.listen(static_cast<quint16>(port))) {
            fprintf(stderr, "testpeer: cannot listen for the %s on 127.0.0.1:%d ([%s])\n",
                    server.what, port, server.section);
            return 1;
        }
        fprintf(stdout, "testpeer: %s on 127.0.0.1:%d\n", server.what, port);
    }
    // A second SEHK price server ([TESTPEER_SVRPRC2]) carrying the first one's feed, offered
    // to every user beside it, so the desk can move its stock feed between the two.
    std::unique_ptr<testpeer::PriceServerRelay> secondPrices;
    if (const int port = portOf(ini, "TESTPEER_SVRPRC2"); port > 0) {
        secondPrices = std::make_unique<testpeer::PriceServerRelay>(QStringLiteral("127.0.0.1"), mds.port());
        if (!secondPrices->listen(quint16(port))) {
            fprintf(stderr, "testpeer: cannot listen for the second price server on 127.0.0.1:%d"
                            " ([TESTPEER_SVRPRC2])\n", port);
            return 1;
        }
        testpeer::offerTwoPriceServers(ssm, mds, quint16(port));
        fprintf(stdout, "testpeer: second SEHK price server on 127.0.0.1:%d\n", port);
    }
    // The back office's transaction history (BOAPI), when the folder gives it a port.
    testpeer::BoapiServer boapi;
    if (const int port = portOf(ini, "ZUB_BOAPI"); port > 0) {
        QString error;
        if (QFileInfo::exists(folder.filePath("boapi.txt")) && !boapi.loadFixture(folder.filePath("boapi.txt"), &error))
            fprintf(stderr, "testpeer: %s\n", qPrintable(error));
        if (!boapi.listen(quint16(port))) {
            fprintf(stderr, "testpeer: cannot listen for the back office on 127.0.0.1:%d ([ZUB_BOAPI])\n", port);
            return 1;
        }
        fprintf(stdout, "testpeer: back office (BOAPI) on 127.0.0.1:%d\n", port);
    }
    std::unique_ptr<testpeer::OrderServerSimulator> orders;
    std::unique_ptr<testpeer::TestDatabase> orderDatabase;
    if (QFileInfo::exists(folder.filePath("orders.txt"))) {
        orders = std::make_unique<testpeer::OrderServerSimulator>(folder.filePath("orders.txt"));
        // An account's attributes (the trade-notification opt-out) come back at its next
        // login as rights of the session.
        ssm.extraEntitlements = [sim = orders.get()](const QString& user) {
            return sim->attributeEntitlements(user);
        };
        // Limit orders fill against the prices the market-data server publishes.
        orders->bindPrices(mds);
        // The board-lot market of the quick start's stocks: an odd lot comes back refused as
        // one, and the trader chooses in the refusal dialog to send it as an odd-lot order.
        orders->boardLotOf = [&mds](const QString& symbol) -> qint64 {
            const QString code = symbol.size() < 5 ? symbol.rightJustified(5, u'0') : symbol;
            if (mds.currentValue(code, 20) != "SEHK" || mds.currentValue(code, 22) != "1")
                return 0;
            return mds.currentValue(code, 24).toLongLong();
        };
        // Calculations answer with the charges of charges.txt when the folder has one.
        if (QFileInfo::exists(folder.filePath("charges.txt"))) {
            QString error;
            if (!orders->loadCharges(folder.filePath("charges.txt"), &error))
                fprintf(stderr, "testpeer: %s\n", qPrintable(error));
        }
        // An internet client's configuration (connection mode I or M) meets the order server
        // of internet clients.
        orders->setConnectionMode(ini.ReadString("CLIENT APP", "ConnectionMode", QString()));
        // The dollar and yen rates move back and forth through the day, every half minute.
        orders->rateSwingRounds = 30;
        orders->sessionValid = [&ssm](const QString& user, const QString& session) {
            return !session.isEmpty() && ssm.sessionOf(user) == session;
        };
        // The ITS socket speaks the secure channel, as the real order server does; a client
        // that never asks for a key is served in clear text.
        orders->its().setSecure(true);
        orderDatabase = std::make_unique<testpeer::TestDatabase>(folder.filePath("orders.db"));
        // manualtrades.txt (form: demo/manualtrades.txt): the SEHK manual trades the exchange
        // has reported for the desk's broker by the start, and one more half a minute in.
        if (QFileInfo::exists(folder.filePath("manualtrades.txt"))) {
            QString error;
            if (!orders->loadManualTrades(folder.filePath("manualtrades.txt"), &error))
                fprintf(stderr, "testpeer: %s\n", qPrintable(error));
            testpeer::OrderServerSimulator* sim = orders.get();
            QTimer::singleShot(30000, sim, [sim] {
                sim->reportManualTrade({{0, QStringLiteral("00700")}, {3, QStringLiteral("320.2")},
                                        {4, QStringLiteral("200")}, {43, QStringLiteral("2")},
                                        {45, QStringLiteral("2288")}});
            });
        }
        // The fixture's day as far as the market's clock has come.
        orders->fitDayUnderClock(rt::Clock::exchangeNow().time());
        // A sale past the account's holding asks the short-sell question, as the broker's
        // server refuses it until the user confirms.
        orders->refuseUncoveredSales = true;
        orders->writeDatabase(*orderDatabase);
        // The desk's customers, balances and start-of-day positions, one file per table.
        if (QFileInfo(folder.filePath("zubdata")).isDir()) {
            QStringList problems;
            const int rows = orderDatabase->loadTableFolder(folder.filePath("zubdata"), &problems);
            for (const QString& problem : problems)
                fprintf(stderr, "testpeer: %s\n", qPrintable(problem));
            fprintf(stdout, "testpeer: %d rows of zubdata/ in the demo database\n", rows);
        }
        // pta/block_trades.txt (form: testpeer/AllocationDesk.h): the block account's fills of
        // the day, which post-trade allocation splits over the client accounts.
        if (QFileInfo::exists(folder.filePath("pta/block_trades.txt"))) {
            testpeer::AllocationDesk desk;
            QString error;
            if (desk.load(folder.filePath("pta/block_trades.txt"), &error))
                desk.write(*orderDatabase, rt::Clock::now().date().toString("yyyy-MM-dd"),
                           rt::Clock::exchangeNow().time());
            else
                fprintf(stderr, "testpeer: %s\n", qPrintable(error));
        }
        // requests.txt (form: demo/requests.txt): the clients' order requests waiting for the
        // desk at the start, in the day's database too, and a cancel request a minute in.
        if (QFileInfo::exists(folder.filePath("requests.txt"))) {
            QString error;
            if (!orders->loadRequests(folder.filePath("requests.txt"), &error))
                fprintf(stderr, "testpeer: %s\n", qPrintable(error));
            orders->writeRequests(*orderDatabase);
            testpeer::OrderServerSimulator* sim = orders.get();
            QTimer::singleShot(60000, sim, [sim] {
                sim->raiseRequest({{187, QStringLiteral("cancel")}, {6, QStringLiteral("O1")},
                                   {13, QStringLiteral("DEMO")}, {400, QStringLiteral("I")}});
            });
        }
        orders->attachDatabase(orderDatabase.get());
        // The back office books what the desk's post-trade allocation books into its booking
        // database (dbalias.ini's BOIDEMO, boi.db of the folder) to the client accounts.
        orders->watchBookings(folder.filePath("boi.db"));
        // The back office's transaction history answers today's fills and settled cash too.
        boapi.dayRecords = [sim = orders.get()] { return sim->backOfficeDay(); };
        // The past trading days: the order server's history queries answer them, and the
        // history database of DB-Mode holds the same rows, written afresh for today.
        // An internet client sees its own account only: the demo client's days are there too.
        const QString mode = ini.ReadString("CLIENT APP", "ConnectionMode", QString()).trimmed();
        const bool internet = mode.startsWith(u'I', Qt::CaseInsensitive) ||
                              mode.startsWith(u'M', Qt::CaseInsensitive);
        const testpeer::HistoryDays history = testpeer::HistoryDays::make(
            rt::Clock::now().date(), 30, internet ? QStringLiteral("DEMO") : QString());
        orders->setHistory(history.orders, history.exchOrders, history.trades);
        QFile::remove(folder.filePath("zubhistory.db"));
        {
            testpeer::TestDatabase historyDatabase(folder.filePath("zubhistory.db"));
            history.writeTo(historyDatabase);
            // The baskets worked on the past days, for the desk's managerial report.
            testpeer::writeHistoryBaskets(historyDatabase, rt::Clock::now().date());
        }
        const int its = portOf(ini, "ZUB_ITS");
        const int ord = portOf(ini, "ZUB_ORD");
        const int orddds = portOf(ini, "ZUB_ORDDDS");
        if (its <= 0 || ord <= 0 || orddds <= 0 ||
            !orders->listen(quint16(its), quint16(ord), quint16(orddds))) {
            fprintf(stderr,
                    "testpeer: cannot listen for the order server on 127.0.0.1:%d, %d and %d"
                    " ([ZUB_ITS], [ZUB_ORD], [ZUB_ORDDDS])\n",
                    its, ord, orddds);
            return 1;
        }
        fprintf(stdout, "testpeer: order server on 127.0.0.1:%d (ITS), %d (ORD), %d (ORDDDS)\n",
                its, ord, orddds);
        // The dealing desk's margin server, when the folder's zub.ini gives it a port.
        if (const int margin = portOf(ini, "ZUB_MARGIN"); margin > 0) {
            if (!orders->listenMargin(quint16(margin))) {
                fprintf(stderr,
                        "testpeer: cannot listen for the margin server on 127.0.0.1:%d"
                        " ([ZUB_MARGIN])\n",
                        margin);
                return 1;
            }
            fprintf(stdout, "testpeer: margin server on 127.0.0.1:%d\n", margin);
        }
        orders->onCommand = [](const QByteArray& line) {
            fprintf(stdout, "testpeer: ORD|%s\n", line.constData());
            fflush(stdout);
        };
        // The desk's risk server, when the folder's zub.ini gives it a port.
        if (const int risk = portOf(ini, "ZUB_RISKMAN"); risk > 0) {
            if (!orders->listenRiskMan(quint16(risk))) {
                fprintf(stderr, "testpeer: cannot listen for the risk server on 127.0.0.1:%d\n",
                        risk);
                return 1;
            }
            orders->onRiskCommand = [](const QByteArray& line) {
                fprintf(stdout, "testpeer: RISKMAN|%s\n", line.constData());
                fflush(stdout);
            };
            fprintf(stdout, "testpeer: risk server on 127.0.0.1:%d\n", risk);
        }
    }
    // The depth and account-data servers speak the market-data protocol, from files of the
    // instruments form.
    std::unique_ptr<testpeer::MdsSimulator> depth, accounts;
    const struct {
        std::unique_ptr<testpeer::MdsSimulator>* server;
        const char* file;
        const char* what;
        const char* section;
    } dataServers[] = {
        {&depth, "depth.txt", "order depth", "ZUB_SVROD2"},
        {&accounts, "acctdds.txt", "account data", "ZUB_SVRACCT"},
    };
    for (const auto& data : dataServers) {
        if (!QFileInfo::exists(folder.filePath(data.file)))
            continue;
        *data.server = std::make_unique<testpeer::MdsSimulator>(folder.filePath(data.file));
        const int port = portOf(ini, data.section);
        if (port <= 0 || !(*data.server)->listen(quint16(port))) {
            fprintf(stderr, "testpeer: cannot listen for the %s on 127.0.0.1:%d ([%s])\n",
                    data.what, port, data.section);
            return 1;
        }
        fprintf(stdout, "testpeer: %s on 127.0.0.1:%d\n", data.what, port);
    }
    // The desk (connection mode D) follows its accounts' currency items on the account-data
    // server; the order server moves them.
    std::unique_ptr<testpeer::AccountCurrencyFeed> currencyFeed;
    if (orders && accounts && orderDatabase &&
        ini.ReadString("CLIENT APP", "ConnectionMode", QString()).trimmed().startsWith(u'D', Qt::CaseInsensitive)) {
        currencyFeed = std::make_unique<testpeer::AccountCurrencyFeed>(*orders, *accounts);
        fprintf(stdout, "testpeer: %d account currency items on the account-data server\n",
                currencyFeed->seedFrom(*orderDatabase));
        currencyFeed->combineMastersFrom(*orderDatabase);
    }
    // The desk's margin simulation answers reach it through the account-data server.
    if (orders && accounts) {
        testpeer::relaySimulatedAccounts(*orders, *accounts);
        // Every account's item stands at its start of day from the login.
        orders->startAccountsFrom(*accounts);
        // The fills the day already holds move the accounts they belong to, as their holdings.
        orders->bookDayFills();
    }
    // its_refusals.txt: refusals of the order server's checks (testpeer/fixtures/its_refusals.txt).
    if (orders && QFileInfo::exists(folder.filePath("its_refusals.txt"))) {
        QString error;
        if (!orders->loadFixture(folder.filePath("its_refusals.txt"), &error))
            fprintf(stderr, "testpeer: %s\n", qPrintable(error));
    }
    if (orders && QFileInfo::exists(folder.filePath("orddds.txt"))) {
        QString error;
        if (!orders->loadFixture(folder.filePath("orddds.txt"), &error)) {
            fprintf(stderr, "testpeer: %s\n", qPrintable(error));
            return 1;
        }
    }

    // spanfile.txt: the SPAN risk-parameter files loaded at the start of the day ("row SPANFILE"
    // lines of the order server's fixture) and those published later in the day
    // ("later <seconds> <list> <pairs>", "{time}" the time of publishing).
    if (orders && QFileInfo::exists(folder.filePath("spanfile.txt"))) {
        const QByteArray rows = testpeer::listRowsPublishingLater(folder.filePath("spanfile.txt"), &app, *orders);
        QString error;
        if (!orders->loadFixtureText(rows, &error))
            fprintf(stderr, "testpeer: %s\n", qPrintable(error));
    }

    // scinfo.txt: the trading routes' turnover of the day ("row SCINFO" lines of the order
    // server's fixture), moved by every fill on a route's market, and rows published later
    // ("later <seconds> SCINFO <pairs>").
    testpeer::RouteTurnover routeTurnover;
    if (orders && QFileInfo::exists(folder.filePath("scinfo.txt"))) {
        const QByteArray rows = testpeer::listRowsPublishingLater(folder.filePath("scinfo.txt"), &app, *orders);
        routeTurnover.loadText(rows);
        QString error;
        if (!orders->loadFixtureText(rows, &error))
            fprintf(stderr, "testpeer: %s\n", qPrintable(error));
        orders->onFill = [&orders, &routeTurnover](const testpeer::OrderServerSimulator::Record& order, double qty,
                                                   double price) {
            const QByteArray row =
                routeTurnover.fill(order, qty, price, orders->marketClockText());
            if (!row.isEmpty())
                orders->pushListRow(QStringLiteral("SCINFO"), row);
        };
    }

    // The margin call server of "Find Client by Position" ([ZUB_MARGINCALL], margincall.txt):
    // the clients' holdings from the file, their cash and figures live from the order server.
    std::unique_ptr<testpeer::MarginCallServer> marginCall;
    if (const int port = portOf(ini, "ZUB_MARGINCALL");
        port > 0 && QFileInfo::exists(folder.filePath("margincall.txt"))) {
        marginCall = std::make_unique<testpeer::MarginCallServer>();
        QString error;
        if (!marginCall->loadFixture(folder.filePath("margincall.txt"), &error)) {
            fprintf(stderr, "testpeer: %s\n", qPrintable(error));
            return 1;
        }
        if (orders)
            marginCall->accountOf = [&orders](const QString& account) { return orders->account(account); };
        if (!marginCall->listen(quint16(port))) {
            fprintf(stderr, "testpeer: cannot listen for the margin call server on 127.0.0.1:%d"
                            " ([ZUB_MARGINCALL])\n", port);
            return 1;
        }
        fprintf(stdout, "testpeer: margin call server on 127.0.0.1:%d\n", port);
    }

    // The chart history, over HTTP and the history server's own port.
    testpeer::HistoryFixture historyFixture;
    std::unique_ptr<testpeer::HistoryServer> history;
    if (QFileInfo::exists(folder.filePath("history.txt"))) {
        QString error;
        if (!historyFixture.load(folder.filePath("history.txt"), &error)) {
            fprintf(stderr, "testpeer: %s\n", qPrintable(error));
            return 1;
        }
        history = std::make_unique<testpeer::HistoryServer>(historyFixture);
        if (const int port = portOf(ini, "TESTPEER_HISD"); port > 0) {
            if (!history->listenHisd(quint16(port))) {
                fprintf(stderr,
                        "testpeer: cannot listen for the history server on 127.0.0.1:%d"
                        " ([TESTPEER_HISD])\n",
                        port);
                return 1;
            }
            fprintf(stdout, "testpeer: history server on 127.0.0.1:%d\n", port);
        }
    }

    testpeer::SysAdminService sysAdmin;  // before the server: it outlives the server's routes
    testpeer::HttpServer http;
    std::unique_ptr<testpeer::MarginActions> marginActions;
    if (const int port = portOf(ini, "ZUB_HTTP"); port > 0) {
        for (const QString& name : folder.entryList({"messagebar_*.txt", "bod*.txt", "brokers*.txt", "formula*.txt", "banks*.txt"}, QDir::Files))
            http.setRouteFile("/" + name, folder.filePath(name), "text/plain; charset=utf-8");
        // The broker's pages (risk disclosure, data disclaimer, news) under /pages/.
        const QDir pages(folder.filePath("pages"));
        for (const QString& name : pages.entryList({"*.html"}, QDir::Files))
            http.setRouteFile("/pages/" + name, pages.filePath(name), "text/html; charset=utf-8");
        // The account page that "More Info" opens names the account it was asked for.
        http.setRoute("/pages/acctinfo.html", [](const testpeer::Request& request) {
            const QString account = QUrlQuery(request.query).queryItemValue("acct", QUrl::FullyDecoded);
            return testpeer::Response::text(
                "<html><body><h3>Account Detail Info</h3><p>Account " + account.toHtmlEscaped().toUtf8() +
                    "</p><p>The broker's account page of the simulated desk.</p></body></html>",
                200, "text/html; charset=utf-8");
        });
        // The update server "Check Update" asks: its index, notes and set-up.
        testpeer::bindUpdateServer(http, folder.filePath("updateserver"));
        // The demo's "newer" index, its stand-in set-up and the set-up's signature.
        testpeer::bindUpdateServer(http, folder.filePath("updateserver/newer"), "/update/newer/");
        // The risk-analysis page the external portfolio views post the client's holdings to.
        testpeer::bindRiskAnalysisPage(http);
        // The broker's portal pages, each a page of the broker's content.
        testpeer::bindPortalPages(
            http, pages.filePath("portal"),
            orders ? testpeer::orderAuditRows(*orders) : testpeer::PortalRows());
        if (history)
            history->bindHttp(http);
        testpeer::bindVendorPortals(http);
        // The back office's administration service: the credit view sets cut-loss amounts.
        sysAdmin.bind(http);
        if (orders) {
            sysAdmin.moveAccountsOf(*orders);
            orders->bindOrderEventPage(http);
            // The risk desk: attributes pushed, notices read, A2's margin call a minute in.
            marginActions = std::make_unique<testpeer::MarginActions>(
                sysAdmin, *orders, http, folder.filePath("RiskNotifyMsg_templet.txt"));
            marginActions->scheduleMarginCall(60000, "DEMO", "A2", "-8000.00", "0005,0011");
        }
        // The web chart service's page, checked with the keys the program signs with.
        testpeer::bindWebChart(
            http,
            {ini.ReadString("CLIENT APP", "ChartClientKey", QString()).trimmed(),
             ini.ReadString("CLIENT APP", "ChartSigningKey", QString()).trimmed()},
            [&historyFixture, &history](const QString& symbol) {
                return history ? historyFixture.daily(symbol, history->now())
                               : QList<testpeer::HistoryFixture::Bar>();
            });
        // The device-binding web API, with the cipher key and password rules of [ZUB_HALVIK].
        {
            testpeer::HalvikApiSettings halvik;
            halvik.usersFile = folder.filePath("users.ini");
            const QString cipherKey = ini.ReadString("ZUB_HALVIK", "CipherKey", QString());
            if (!cipherKey.isEmpty())
                halvik.cipherKey = cipherKey;
            halvik.tokenLength = ini.ReadInteger("ZUB_HALVIK", "TokenLength", halvik.tokenLength);
            halvik.tokenInterval =
                ini.ReadInteger("ZUB_HALVIK", "TokenInterval", halvik.tokenInterval);
            testpeer::bindHalvikApi(http, halvik);
            const rt::TMemIniFile users(halvik.usersFile);
            for (const QString& user : users.ReadSections()) {
                if (users.ReadString(user, "devicebinding", QString()).startsWith('y'))
                    fprintf(stdout, "testpeer: device binding of user %s: one-time code %s\n",
                            qPrintable(user),
                            qPrintable(users.ReadString(user, "otp", QString())));
            }
        }
        if (!http.listen(quint16(port))) {
            fprintf(stderr, "testpeer: cannot listen for HTTP on 127.0.0.1:%d ([ZUB_HTTP])\n",
                    port);
            return 1;
        }
        fprintf(stdout, "testpeer: HTTP on 127.0.0.1:%d\n", port);
    }

    // The living market over the scripted instruments, when the folder defines one.
    std::unique_ptr<testpeer::DemoMarket> market;
    if (QFileInfo::exists(folder.filePath("market.txt"))) {
        market = std::make_unique<testpeer::DemoMarket>();
        QString error;
        if (!market->load(folder.filePath("market.txt"), mds, &error)) {
            fprintf(stderr, "testpeer: %s\n", qPrintable(error));
            return 1;
        }
        if (depth)
            market->bindDepth(*depth);
        if (orders)
            market->bindOrders(*orders);
        market->bindHttp(http, folder.filePath("bod.txt"));
        testpeer::bindOptionRates(http, folder.filePath("optiondata.txt"));
        // The quote portals quote the living market instead of their fixed prices.
        testpeer::bindVendorPortals(http, testpeer::livingQuotes(market->model()));
        market->start();
        fprintf(stdout, "%s\n", qPrintable(market->summary()));
        // Today's history runs up to the market's clock, where its live prices go on.
        mds.roundTime = [&market] { return market->model().time(); };
        if (history)
            history->now = [&market] {
                return QDateTime(QDate::currentDate(), market->model().time());
            };
    }

    // marginmon.txt: the accounts' margin values and net equity moving with the market, the
    // master's sums, A2's margin call from a minute into the day, A1's US-dollar record.
    std::unique_ptr<testpeer::MarginMonitorFeed> marginFeed;
    if (orders && QFileInfo::exists(folder.filePath("marginmon.txt"))) {
        marginFeed = std::make_unique<testpeer::MarginMonitorFeed>(*orders, mds);
        QString error;
        if (!marginFeed->load(folder.filePath("marginmon.txt"), &error)) {
            fprintf(stderr, "testpeer: marginmon.txt: %s\n", qPrintable(error));
            return 1;
        }
        if (market)
            marginFeed->lastPriceOf = [&market](const QString& symbol) {
                return market->model().last(symbol);
            };
        marginFeed->OnMarginCall = [&marginActions](const QString& account, const QString& amount) {
            if (marginActions)
                marginActions->setMarginCall(QStringLiteral("DEMO"), account, amount,
                                             QStringLiteral("0005,0011"));
        };
        marginFeed->start();
    }

    testpeer::PushFile push(folder.filePath("push.txt"));
    push.OnPush = [&](const testpeer::PushLine& line) {
        int sent = -1;
        if (line.server == "PRCDDS")
            sent = mds.pushUpdate(line.item, line.pairs);
        else if (line.server == "ORDDEPDDS" && depth)
            sent = depth->pushUpdate(line.item, line.pairs);
        else if (line.server == "ACCTDDS" && accounts)
            sent = accounts->pushUpdate(line.item, line.pairs);
        else if (line.server == "ORDDDS" && orders)
            sent = orders->pushItem(line.item, line.pairs);
        if (sent < 0)
            fprintf(stdout, "testpeer: push: no server %s\n", qPrintable(line.server));
        else
            fprintf(stdout, "testpeer: pushed %s %s to %d subscriber(s)\n",
                    qPrintable(line.server), qPrintable(line.item), sent);
        fflush(stdout);
    };
    push.start();

    fflush(stdout);
    return app.exec();
}
