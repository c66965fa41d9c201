#pragma once

#include "AccountCurrencyFeed.h"
#include "BoapiServer.h"
#include "HistoryServer.h"
#include "HttpServer.h"
#include "LineServer.h"
#include "MarginActions.h"
#include "MarginMonitorFeed.h"
#include "MdsSimulator.h"
#include "OrderServerSimulator.h"
#include "SsmSimulator.h"
#include "SysAdminService.h"
#include "TestDatabase.h"
#include "WebChartPage.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace testpeer {

// The servers of a demo day on free ports, serving the demo folder's fixtures, and a run
// folder holding the demo configuration that points the program at them: what the quick
// start runs on its fixed ports, for tests and benchmarks that run the program's own start-up.
class DemoDay {
public:
    DemoDay(const QString& demoFolder, const QString& runFolder);

    // The demo configuration on this day's ports; a mode ("i", "ae") puts its own
    // [CLIENT APP] section in place of the dealing desk's, as the quick start does.
    void writeConfig(const QByteArray& mode);
    // The central price server's answer to "open": every instance on this day's ports.
    QByteArray instances() const;
    QString demoFile(const QString& name) const;
    // The desk's currency items from the database's currency rows (filled by then), carried
    // from the order server to the account-data server as the quick start's desk has them;
    // the number of items started.
    int feedAccountCurrencies();

    std::unique_ptr<SsmSimulator> ssm;
    std::unique_ptr<MdsSimulator> prices, depth, accounts;
    std::unique_ptr<OrderServerSimulator> orders;
    std::unique_ptr<TestDatabase> database;
    LineServer central;
    // The back office's administration service on the HTTP side (/SysAdminWS.asmx); made
    // before the server, so it outlives the route that calls it.
    SysAdminService sysAdmin;
    HttpServer http;
    // The charts' history over HTTP and the history server's port (HISD), from history.txt.
    HistoryFixture historyFixture;
    std::unique_ptr<HistoryServer> history;
    // The risk desk's side: attributes pushed on each service call, notices read, A2's margin call.
    std::unique_ptr<MarginActions> marginActions;
    // The accounts' margin values, net equity and A2's margin call moving with the market
    // (marginmon.txt); A1's US-dollar record.
    std::unique_ptr<MarginMonitorFeed> marginFeed;
    // The keys the web chart page at /chart checks, from the configuration last written.
    WebChartKeys webChartKeys;
    std::unique_ptr<AccountCurrencyFeed> currencyFeed;
    // The back office's transaction history (BOAPI), once startBackOffice made it: the demo's
    // records of last month (boapi.txt) and the order server's of today. The configuration
    // written after it names its port.
    std::unique_ptr<BoapiServer> boapi;
    bool startBackOffice();
    bool ok = false;
    // Holds the lists' rows published later in the day, for as long as the day lasts.
    QObject laterRows;

private:
    void writeRunFile(const QString& name, const QByteArray& content) const;
    void loadLists();
    void bindMarginFeed();

    QString m_demo;
    QString m_run;
};

}  // namespace testpeer
