#include "DemoDay.h"

#include "MarginSimRelay.h"

#include "AllocationDesk.h"

#include "ListFixtureFile.h"
#include "OptionRates.h"
#include "PortalEchoPages.h"
#include "UpdateServer.h"

#include "VendorPortal.h"

#include "rtClock.h"
#include "rtIniFile.h"

#include <QUrl>
#include <QUrlQuery>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QList>

namespace testpeer {

namespace {

QByteArray section(const char* name, quint16 port) {
    return QByteArray("\n[") + name + "]\nhost=127.0.0.1\nport=" + QByteArray::number(port) + "\n";
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a settings file's [CLIENT APP] section, without its title; `others` gets the
// rest of the file.
QList<QByteArray> clientAppLines(const QByteArray& ini, QByteArray& others) {
    QList<QByteArray> lines;
    bool in = false;
    for (const QByteArray& line : ini.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('['))
            in = trimmed == "[CLIENT APP]";
        else if (in)
            lines << line;
        if (!in)
            others += line + '\n';
    }
    return lines;
}

// The key of a settings line in lower case; empty for a comment or a line without one.
QByteArray settingKey(const QByteArray& line) {
    const qsizetype eq = line.indexOf('=');
    return line.trimmed().startsWith(';') || eq <= 0 ? QByteArray() : line.left(eq).trimmed().toLower();
}

// The Qux variant is the dealing desk with its own settings: its [CLIENT APP] keys, then the
// desk's that it does not set, then the other sections of both (as ./run.sh qux writes them).
QByteArray variantOfDesk(const QByteArray& variant, const QByteArray& desk) {
    QByteArray variantOthers, deskOthers;
    QByteArray ini = "[CLIENT APP]\n";
    QSet<QByteArray> set;
    for (const QByteArray& line : clientAppLines(variant, variantOthers)) {
        ini += line + '\n';
        set.insert(settingKey(line));
    }
    for (const QByteArray& line : clientAppLines(desk, deskOthers))
        if (const QByteArray key = settingKey(line); !key.isEmpty() && !set.contains(key))
            ini += line + '\n';
    return ini + '\n' + variantOthers + '\n' + deskOthers;
}

}  // namespace

DemoDay::DemoDay(const QString& demoFolder, const QString& runFolder)
    : m_demo(demoFolder), m_run(runFolder) {
    ssm = std::make_unique<SsmSimulator>(demoFile("users.ini"));
    prices = std::make_unique<MdsSimulator>(demoFile("instruments.txt"));
    depth = std::make_unique<MdsSimulator>(demoFile("depth.txt"));
    accounts = std::make_unique<MdsSimulator>(demoFile("acctdds.txt"));
    orders = std::make_unique<OrderServerSimulator>(demoFile("orders.txt"));
    orders->loadFixture(demoFile("orddds.txt"));
    // An account's attributes (the trade-notification opt-out) come back at its next login.
    ssm->extraEntitlements = [this](const QString& user) {
        return orders->attributeEntitlements(user);
    };
    loadLists();
    // The account book-keeping values each fill with its instrument's own data.
    orders->bindInstruments(*prices);
    // Option orders (the pay-off view's legs) fill against the chains' quotes.
    orders->bindOptionChains(*prices);
    database = std::make_unique<TestDatabase>(QDir(m_run).filePath("orders.db"));
    {
        TestDatabase::Batch batch(*database);
        orders->writeDatabase(*database);
        // The block desk's fills for post-trade allocation.
        AllocationDesk desk;
        if (desk.load(demoFile("pta/block_trades.txt")))
            desk.write(*database, rt::Clock::now().date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    // As the real order server: secure for a client that asks, clear text otherwise.
    orders->its().setSecure(true);
    // The desk's risk server takes the credit resets of the users who may make them.
    ok = ssm->listen() && prices->listen() && depth->listen() && accounts->listen() &&
         orders->listen() && orders->listenRiskMan() && central.listen() && http.listen();
    // The desk's margin server, whose simulation answers come through the account data.
    ok = ok && orders->listenMargin();
    relaySimulatedAccounts(*orders, *accounts);
    // Every account's item stands at its start of day from the login.
    orders->startAccountsFrom(*accounts);
    // The option price rule names a price server of its own: the day's, not the demo's port.
    QByteArray optionRule = prices->imageOf(QStringLiteral("PRCRULE_OPT"));
    prices->setImage(QStringLiteral("PRCRULE_OPT"),
                     optionRule.replace("127.0.0.1:18102",
                                        "127.0.0.1:" + QByteArray::number(prices->port())));
    central.OnLine = [this](int client, const QByteArray& line) {
        const QList<QByteArray> f = line.split('|');
        if (f.value(0) == "session")
            central.sendLine(client, "verified|");
        else if (f.value(0) == "open")
            central.sendLine(client, "image|" + f.value(1) + "|" + instances());
    };
    if (historyFixture.load(demoFile("history.txt"))) {
        history = std::make_unique<HistoryServer>(historyFixture);
        history->bindHttp(http);
        ok = ok && history->listenHisd();
    }
    http.setRouteFile("/messagebar_en.txt", demoFile("messagebar_en.txt"), "text/plain");
    for (const char* name : {"brokers.txt", "brokers_cht.txt", "brokers_chs.txt"})
        http.setRouteFile(u'/' + QString::fromLatin1(name), demoFile(QString::fromLatin1(name)),
                          "text/plain");
    bindVendorPortals(http);
    // The broker's portal pages, as the quick start serves them.
    bindPortalPages(http, demoFile("pages/portal"), orderAuditRows(*orders));
    sysAdmin.bind(http);
    sysAdmin.moveAccountsOf(*orders);
    marginActions = std::make_unique<MarginActions>(sysAdmin, *orders, http,
                                                    demoFile("RiskNotifyMsg_templet.txt"));
    // A2's margin call turns negative a minute into the day.
    marginActions->scheduleMarginCall(60000, QStringLiteral("DEMO"), QStringLiteral("A2"),
                                      QStringLiteral("-8000.00"), QStringLiteral("0005,0011"));
    bindMarginFeed();
    orders->bindOrderEventPage(http);
    // The option calculator's rate and dividend tables.
    bindOptionRates(http, demoFile("optiondata.txt"));
    // The update server's index and notes (the demo's update section is renamed away below,
    // so only a test that names this server checks for an update).
    bindUpdateServer(http, demoFile("updateserver"));
    QFile::copy(demoFile("DockLayout_Default.dmlt"),
                QDir(m_run).filePath("DockLayout_Default.dmlt"));
    writeRunFile("dbalias.ini", "[ZUBDEMO]\nDRIVER=QSQLITE\nDATABASE NAME=orders.db\n");
    writeConfig(QByteArray());
}

// What the quick start's order server serves beside orddds.txt: the SPAN files loaded
// (SPAN Info) and the trading routes' turnover (Market Turnover), with their later rows, and
// the SEHK manual trades the exchange has reported for the desk's broker (Manual Trade).
void DemoDay::loadLists() {
    for (const char* name : {"spanfile.txt", "scinfo.txt"})
        if (QFileInfo::exists(demoFile(QString::fromLatin1(name))))
            orders->loadFixtureText(
                listRowsPublishingLater(demoFile(QString::fromLatin1(name)), &laterRows, *orders));
    if (QFileInfo::exists(demoFile(QStringLiteral("manualtrades.txt"))))
        orders->loadManualTrades(demoFile(QStringLiteral("manualtrades.txt")));
}

void DemoDay::bindMarginFeed() {
    if (!QFileInfo::exists(demoFile(QStringLiteral("marginmon.txt"))))
        return;
    marginFeed = std::make_unique<MarginMonitorFeed>(*orders, *prices);
    QString error;
    if (!marginFeed->load(demoFile(QStringLiteral("marginmon.txt")), &error)) {
        fprintf(stderr, "testpeer: marginmon.txt: %s\n", qPrintable(error));
        marginFeed.reset();
        return;
    }
    // A changed margin call reaches the demo user's margin-call list as well.
    marginFeed->OnMarginCall = [this](const QString& account, const QString& amount) {
        marginActions->setMarginCall(QStringLiteral("DEMO"), account, amount,
                                     QStringLiteral("0005,0011"));
    };
    marginFeed->start();
}

QString DemoDay::demoFile(const QString& name) const {
    return QDir(m_demo).filePath(name);
}

void DemoDay::writeRunFile(const QString& name, const QByteArray& content) const {
    QFile file(QDir(m_run).filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

bool DemoDay::startBackOffice() {
    if (boapi)
        return true;
    auto server = std::make_unique<BoapiServer>();
    if (!server->loadFixture(demoFile("boapi.txt")) || !server->listen())
        return false;
    server->dayRecords = [this] { return orders->backOfficeDay(); };
    boapi = std::move(server);
    return true;
}

void DemoDay::writeConfig(const QByteArray& mode) {
    QByteArray ini = readAll(demoFile("zub.ini"));
    if (mode == "qux") {
        ini = variantOfDesk(readAll(demoFile(QStringLiteral("zub_qux.ini"))), ini);
    } else if (!mode.isEmpty()) {
        const qsizetype start = ini.indexOf("[CLIENT APP]");
        const qsizetype end = ini.indexOf("\n[", start);
        ini = readAll(demoFile(QString::fromLatin1("zub_" + mode + ".ini"))) + "\n" +
              ini.left(start) + ini.mid(end + 1);
    }
    // Same sections, this day's ports: later sections of the same name lose, so the demo's
    // own are renamed out of the way first.
    ini.replace("\n[ZUB_", "\n[DEMO_ZUB_");
    // Every address on the demo's HTTP port is this day's server, so a test never reaches a
    // demo running beside it.
    ini.replace("http://127.0.0.1:18109/",
                "http://127.0.0.1:" + QByteArray::number(http.port()) + "/");
    // The rate and dividend addresses go without a scheme ("1=127.0.0.1:18109/ratedata?...").
    ini.replace("=127.0.0.1:18109/", "=127.0.0.1:" + QByteArray::number(http.port()) + "/");
    ini += section("ZUB_SSM", ssm->port()) + section("ZUB_SVR", central.port()) +
           section("ZUB_SVRPRC", prices->port()) + section("ZUB_SVROD2", depth->port()) +
           section("ZUB_SVRACCT", accounts->port()) + section("ZUB_ITS", orders->its().port()) +
           section("ZUB_ORD", orders->ord().port()) +
           section("ZUB_ORDDDS", orders->orddds().port()) +
           section("ZUB_RISKMAN", orders->riskMan()->port()) +
           (history ? section("ZUB_HISD", history->hisdPort()) : QByteArray()) +
           (boapi ? section("ZUB_BOAPI", boapi->server().port()) : QByteArray()) +
           "\n[ZUB_DATABASE]\nDSN_Source=ZUBDEMO\n";
    writeRunFile("zub.ini", ini);
    // The mode's own rights for its users, as the quick start's session manager gives them.
    ssm->setConfigEntitlements(QDir(m_run).filePath("zub.ini"));
    // The web chart page checks the keys of the mode's settings, as the quick start's does.
    const rt::TMemIniFile config(QDir(m_run).filePath("zub.ini"));
    orders->setConnectionMode(config.ReadString("CLIENT APP", "ConnectionMode", QString()));
    ssm->setConnectionMode(config.ReadString("CLIENT APP", "ConnectionMode", QString()));
    webChartKeys = {config.ReadString("CLIENT APP", "ChartClientKey", QString()).trimmed(),
                    config.ReadString("CLIENT APP", "ChartSigningKey", QString()).trimmed()};
    bindWebChart(http, webChartKeys, [this](const QString& symbol) {
        return history ? historyFixture.daily(symbol, history->now()) : QList<HistoryFixture::Bar>();
    });
}

int DemoDay::feedAccountCurrencies() {
    if (!currencyFeed)
        currencyFeed = std::make_unique<AccountCurrencyFeed>(*orders, *accounts);
    const int started = currencyFeed->seedFrom(*database);
    currencyFeed->combineMastersFrom(*database);
    return started;
}

QByteArray DemoDay::instances() const {
    const auto entry = [](int id, const char* name, quint16 port) {
        return QByteArray::number(id) + "|" + name + "=127.0.0.1:" + QByteArray::number(port) + "|";
    };
    return entry(200, "PRCDDS", prices->port()) + entry(201, "ORDDEPDDS", depth->port()) +
           entry(202, "ORDDDS", orders->orddds().port()) + entry(203, "ACCTDDS", accounts->port()) +
           entry(204, "ORD", orders->ord().port()) + entry(205, "ITS", orders->its().port()) +
           entry(206, "MARGIN", orders->margin().port());
}

}  // namespace testpeer
