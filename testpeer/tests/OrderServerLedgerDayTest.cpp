// A random day of fills over every account of the demo, on the demo day's simulated order
// server, against a ledger the test keeps by hand: each account's start of day as the demo's
// files give it (the account data's images, the users' account rows, the currency balance
// rows of the desk's database and of the order server), the fills as the server reports them,
// the fee table (demo/charges.txt), the instruments' contract sizes and the rates in force.
// The account item the cash views, the account overviews and the margin monitor read must be
// the ledger's: cash, trading limit, futures margin and realised P&L, the day's bought and
// sold value. The day is seeded: one fixed seed, and a second one each run (KX2_LEDGER_SEED,
// else the clock), printed so a failing day can be run again.
#include "DemoDay.h"
#include "LedgerDayMarket.h"

#include "WaitUntil.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <random>
#include <set>

namespace {

const QString kDemo = QStringLiteral(KX2_REPO_DIR "/demo/");

QStringList linesOf(const QString& file) {
    QFile f(kDemo + file);
    QStringList lines;
    if (f.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(u'#'))
                lines << line.simplified();
    return lines;
}

// "<kind> <name> <pairs>": the pairs by tag (values may hold spaces).
QHash<QString, QString> pairsOf(const QString& line) {
    QHash<QString, QString> pairs;
    const QStringList v = line.section(u' ', 2).split(u'|');
    for (int i = 0; i + 1 < v.size(); i += 2)
        pairs.insert(v[i], v[i + 1]);
    return pairs;
}

// The demo's fee table as a person reads it: each charge of a market is its rate times the
// fill's value (price x quantity x contract size), at least its minimum, in cents; the stamp
// duty (403) in whole dollars, rounded up.
struct FeeTable {
    struct Charge {
        bool stamp;
        double rate, minimum;
    };
    std::map<QString, std::vector<Charge>> charges;
    std::map<QString, double> initialMargin;
    double on(const QString& market, double value) const {
        double total = 0;
        const auto found = charges.find(market);
        if (found != charges.end())
            for (const auto& [stamp, rate, minimum] : found->second)
                total += stamp ? std::max(std::ceil(value * rate - 1e-8), minimum)
                               : std::round(std::max(value * rate, minimum) * 100) / 100;
        return total;
    }
};

FeeTable feeTable() {
    FeeTable t;
    for (const QString& line : linesOf(QStringLiteral("charges.txt"))) {
        const QStringList w = line.split(u' ');
        if (w.size() == 4 && w[1] == QLatin1String("margin"))
            t.initialMargin[w[0]] = w[2].toDouble();
        else if (w.size() == 4 && w[1] != QLatin1String("fx"))
            t.charges[w[0]].push_back({w[1] == QLatin1String("403"), w[2].toDouble(), w[3].toDouble()});
    }
    return t;
}

// An account's start of day by currency, in the currency's own money: cash and trading limit.
using Money = std::map<QString, std::pair<double, double>>;

// Every account of the demo with money at the start of the day, and its start: the account
// data server's image (its totals, in Hong Kong dollars) or its user's account row, split by
// currency where the desk's database or the order server holds balance rows of it.
std::map<QString, Money> demoStarts() {
    std::map<QString, std::pair<double, double>> totals;
    for (const QString& line : linesOf(QStringLiteral("acctdds.txt"))) {
        const auto p = pairsOf(line);
        if (line.startsWith(QLatin1String("image ")) && line.section(u' ', 1, 1) == QStringLiteral("ACCT_") + p.value("10") &&
            p.contains("400"))
            totals[p.value("10")] = {p.value("400").toDouble(), p.value("401").toDouble()};
    }
    for (const QString& line : linesOf(QStringLiteral("orders.txt"))) {
        const auto p = pairsOf(line);
        if (line.startsWith(QLatin1String("query LoadUserAccounts ")) && p.contains("213") &&
            !totals.count(p.value("10")))
            totals[p.value("10")] = {p.value("213").toDouble(), p.value("212").toDouble()};
    }
    std::map<QString, Money> rows;
    for (const QString& line : linesOf(QStringLiteral("zubdata/zub_CurrencyBalance.txt"))) {
        const QStringList v = line.split(u'|');
        if (v.size() == 6 && v[0] != QLatin1String("Account"))
            rows[v[0]][v[1]] = {v[2].toDouble(), v[4].toDouble()};
    }
    for (const QString& line : linesOf(QStringLiteral("orders.txt"))) {
        const auto p = pairsOf(line);
        if (line.startsWith(QLatin1String("query LoadCurrencyBal ")))
            rows[p.value("10")][p.value("23")] = {p.value("186").toDouble(), p.value("185").toDouble()};
    }
    std::map<QString, Money> starts;
    for (const auto& [account, total] : totals) {
        if (std::fabs(total.first) < 0.005 && std::fabs(total.second) < 0.005)
            continue;  // a dormant account
        const auto found = rows.find(account);
        starts[account] = found != rows.end() ? found->second : Money{{QStringLiteral("HKD"), total}};
        // An account whose balance rows hold no Hong Kong dollars takes its limit from its
        // totals.
        starts[account].try_emplace(QStringLiteral("HKD"), 0.0, total.second);
    }
    return starts;
}

// What one fill moved, in its own currency.
struct Moves {
    double cash = 0, limit = 0, margin = 0, realised = 0, bought = 0, sold = 0;
};

struct Ledger {
    // account -> currency -> moves; account -> symbol -> open futures (quantity, average, margin).
    std::map<QString, std::map<QString, Moves>> moves;
    struct Open {
        double qty = 0, avg = 0, margin = 0;
    };
    std::map<QString, std::map<QString, Open>> open;
    int fills = 0, partial = 0, shortSales = 0, covers = 0;
    std::map<QString, int> fillsOf;
    // Each order's filled value so far: an order is charged once on it, as its confirmation
    // states it, a fill paying what the order's charges grow by.
    std::map<QString, double> orderValue;

    void add(const QString& account, const QString& symbol, const QString& market,
             const QString& currency, int type, double size, bool buy, double qty, double price,
             const FeeTable& fees, const QString& order) {
        ++fills;
        ++fillsOf[account];
        Moves& m = moves[account][currency];
        const double value = qty * price * size;
        double& filled = orderValue[order];
        const double before = filled;
        filled += value;
        const double charges = fees.on(market, filled) - (before > 0 ? fees.on(market, before) : 0);
        (buy ? m.bought : m.sold) += value;
        // Every instrument realises the P&L of what its fill closes of the day's open
        // quantity, at the day's average; a future also pays it into cash and holds margin
        // (initial rate x price x contracts x size) for what stays open, a stock or an option
        // pays or takes in its value.
        Open& o = open[account][symbol];
        const double sign = buy ? 1 : -1;
        double opening = qty;
        double realised = 0, marginMove = 0;
        if (o.qty * sign < 0) {
            const double closing = std::min(std::fabs(o.qty), qty);
            realised = (price - o.avg) * closing * (o.qty > 0 ? 1 : -1) * size;
            const double freed = o.margin * closing / std::fabs(o.qty);
            o.margin -= freed;
            marginMove -= freed;
            o.qty += sign * closing;
            if (std::fabs(o.qty) < 1e-9)
                o = Open();
            opening -= closing;
            ++covers;
        } else if (!buy) {
            ++shortSales;
        }
        if (opening > 1e-9) {
            o.avg = (o.avg * std::fabs(o.qty) + price * opening) / (std::fabs(o.qty) + opening);
            o.qty += sign * opening;
            const auto rate = fees.initialMargin.find(market);
            const double taken = type != 2 || rate == fees.initialMargin.end()
                                     ? 0
                                     : rate->second * price * opening * size;
            o.margin += taken;
            marginMove += taken;
        }
        m.realised += realised;
        if (type != 2) {
            m.cash += (buy ? -value : value) - charges;
            m.limit += (buy ? -value : value) - charges;
            return;
        }
        m.margin += marginMove;
        m.cash += realised - charges;
        m.limit += realised - charges - marginMove;
    }
};

void runDay(quint32 seed) {
    std::cout << "[ ledger day ] seed " << seed << " (KX2_LEDGER_SEED=" << seed << " runs it again)" << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    QTemporaryDir run;
    testpeer::DemoDay day(kDemo, run.path());
    ASSERT_TRUE(day.ok);
    // The desk's database and its accounts' currency items, as the quick start's desk has them.
    QStringList problems;
    day.database->loadTableFolder(kDemo + QStringLiteral("zubdata"), &problems);
    day.feedAccountCurrencies();
    QString error;
    ASSERT_TRUE(day.orders->loadCharges(kDemo + QStringLiteral("charges.txt"), &error)) << error.toStdString();
    day.orders->setMatchInterval(0);
    const FeeTable fees = feeTable();
    const std::map<QString, Money> starts = demoStarts();
    ASSERT_GT(starts.size(), 50u);

    // The day's instruments, their data as the price server's images give it: stocks, a
    // US-dollar stock, an index future, an index and a stock option, a copper prompt.
    std::vector<testpeer::DayInstrument> instruments = testpeer::ledgerDayInstruments(*day.prices);
    ASSERT_EQ(instruments.size(), 7u) << "the price server quotes no index or stock option";
    const auto dataOf = [&day](const QString& s) { return testpeer::dayInstrument(*day.prices, s); };

    Ledger ledger;
    // A holding of the start of day (the order server's start-of-day rows: 4 long less 470
    // short at the average 115) is the open holding its first fill of the day meets: a sale
    // closes it at that average, start-of-day shares as much as contracts; a future's frees
    // the margin it held, which the account's start counts (its item's 604).
    for (const QString& line : linesOf(QStringLiteral("orders.txt"))) {
        if (!line.startsWith(QLatin1String("query LoadBODPosition ")))
            continue;
        const auto p = pairsOf(line);
        const testpeer::DayInstrument i = dataOf(p.value("0"));
        Ledger::Open& o = ledger.open[p.value("10")][i.symbol];
        o.qty = p.value("4").toDouble() - p.value("470").toDouble();
        o.avg = p.value("115").toDouble();
        const auto rate = fees.initialMargin.find(i.market);
        o.margin = i.type != 2 || rate == fees.initialMargin.end()
                       ? 0
                       : rate->second * o.avg * std::fabs(o.qty) * i.size;
    }
    day.orders->onFill = [&](const testpeer::OrderServerSimulator::Record& order, double qty, double price) {
        // A fill of the demo's own working orders counts as any other (they trade too).
        const testpeer::DayInstrument i = dataOf(order.value(0));
        if (qty < order.value(4).toDouble())
            ++ledger.partial;
        ledger.add(order.value(10), i.symbol, i.market, i.currency, i.type, i.size,
                   order.value(11) != QLatin1String("1"), qty, price, fees, order.value(6));
    };
    QTcpSocket ord;
    ord.connectToHost(QHostAddress::LocalHost, day.orders->ord().port());
    ASSERT_TRUE(ord.waitForConnected(5000));

    // Every account trades: a stock, a contract, and then at random; some orders are larger than
    // the quote offers, so they fill in parts over the rounds.
    std::vector<QString> accounts;
    for (const auto& [account, money] : starts)
        accounts.push_back(account);
    std::shuffle(accounts.begin(), accounts.end(), random);
    const auto quoteAround = [&](testpeer::DayInstrument& i) {
        const auto q = testpeer::wanderingQuote(i, random);
        day.orders->setQuote(i.symbol, q);
        return q;
    };
    int sent = 0;
    const auto send = [&](const QString& account, testpeer::DayInstrument& i, bool buy) {
        const auto q = quoteAround(i);
        const double qty = i.type == 1 ? 500.0 * (1 + random() % 6) : double(1 + random() % 4);
        // A limit through the market: the order takes what the quote offers at its price.
        const double limit = buy ? q.ask + 5 * i.tick : std::max(i.tick, q.bid - 5 * i.tick);
        QByteArray line = "add|0|" + i.symbol.toLatin1() + "|10|" + account.toLatin1() + "|13|demo|20|" +
                          i.market.toLatin1() + "|23|" + i.currency.toLatin1() + "|11|" + (buy ? "0" : "1") +
                          "|4|" + QByteArray::number(qty) + "|3|" + QByteArray::number(limit, 'f', 4) + "|\n";
        const int before = int(day.orders->commands().size());
        ord.write(line);
        ord.flush();
        ASSERT_TRUE(kx2test::waitUntil([&] { return int(day.orders->commands().size()) > before; }));
        day.orders->matchRound();
        ++sent;
    };
    QStringList sending;
    for (const QString& account : accounts)
        sending << account;
    testpeer::sendAccountsOrders(sending, instruments, random, send);
    // The orders still working fill over a few more rounds of the market.
    for (int round = 0; round < 8; ++round) {
        for (testpeer::DayInstrument& i : instruments)
            quoteAround(i);
        day.orders->matchRound();
    }
    EXPECT_GE(ledger.fills, 60);
    EXPECT_GT(ledger.partial, 0);
    EXPECT_GT(ledger.shortSales, 0);
    EXPECT_GT(ledger.covers, 0);
    std::cout << "[ ledger day ] " << sent << " orders, " << ledger.fills << " fills over " << accounts.size()
              << " accounts" << std::endl;

    // The rates in force now, as the order server has them (its rate items).
    const auto rateNow = [&](const QString& currency) {
        if (currency == QLatin1String("HKD"))
            return 1.0;
        const auto items = day.orders->recordsOf(currency + u'=');
        return items.isEmpty() ? 0.0 : items.first().value(3).toDouble();
    };
    const auto startMargin = [](const QString& account) {
        for (const QString& line : linesOf(QStringLiteral("orders.txt")))
            if (line.startsWith(QStringLiteral("item ACCT_") + account + u' '))
                return pairsOf(line).value("604").toDouble();
        return 0.0;
    };
    // The currencies the demo keeps apart are never in an account's totals.
    const auto keptApart = [](const QString& currency) { return currency == QLatin1String("JPY"); };
    for (const auto& [account, start] : starts) {
        SCOPED_TRACE(account.toStdString());
        const auto item = day.orders->account(account);
        ASSERT_FALSE(item.isEmpty());
        // The account's totals name no currency: a program following several currencies would
        // take an item naming one for that currency's row and never move the totals.
        EXPECT_FALSE(item.contains(23)) << "currency " << item.value(23).toStdString();
        double cash = 0, limit = 0, margin = 0, realised = 0, bought = 0, sold = 0;
        std::set<QString> currencies;
        for (const auto& [currency, money] : start)
            currencies.insert(currency);
        for (const auto& [currency, moved] : ledger.moves[account])
            currencies.insert(currency);
        for (const QString& currency : currencies) {
            if (keptApart(currency))
                continue;
            const double rate = rateNow(currency);
            ASSERT_GT(rate, 0) << currency.toStdString();
            const auto s = start.count(currency) ? start.at(currency) : std::pair<double, double>{0, 0};
            const Moves m = ledger.moves[account][currency];
            cash += (s.first + m.cash) * rate;
            limit += (s.second + m.limit) * rate;
            margin += m.margin * rate;
            realised += m.realised * rate;
            bought += m.bought * rate;
            sold += m.sold * rate;
        }
        // The margin the account's open contracts held at the start of the day, as the order
        // server's start-of-day item gives it.
        margin += startMargin(account);
        const auto figure = [&item](int id) { return item.value(id).toDouble(); };
        // The server keeps each figure in cents after every fill and every rate move: half a
        // cent a step at most.
        const double cents = 0.01 + 0.005 * (ledger.fillsOf[account] + 2);
        EXPECT_NEAR(figure(156), cash, cents) << "cash";
        EXPECT_NEAR(figure(155), limit, cents) << "trading limit";
        EXPECT_NEAR(figure(604), margin, cents) << "initial margin";
        EXPECT_NEAR(figure(607), realised, cents) << "realised P&L";
        EXPECT_NEAR(figure(991), bought, cents) << "bought";
        EXPECT_NEAR(figure(990), sold, cents) << "sold";
        // The day's start stays what the demo's files say, whatever the fills did, its
        // currencies at the rate in force as every other total.
        double startCash = 0;
        for (const auto& [currency, money] : start)
            if (!keptApart(currency))
                startCash += money.first * rateNow(currency);
        if (item.contains(186)) {
            EXPECT_NEAR(figure(186), startCash, 0.02) << "start-of-day cash";
        }
    }
}

TEST(OrderServerLedgerDay, EveryAccountsItemIsItsStartMovedByItsFills) {
    for (const quint32 seed : {20261230u, testpeer::secondLedgerSeed()})
        runDay(seed);
}

}  // namespace
