#pragma once

// The market of a seeded random trading day: the instruments the day trades, as the price
// server's images give them, the quotes that wander a few ticks a round and offer less than
// some orders ask for, and the day's seeds. The ledger tests of the order server and of the
// running program trade the same day.

#include "MdsSimulator.h"
#include "OrderServerSimulator.h"

#include "rtClock.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

namespace testpeer {

struct DayInstrument {
    QString symbol, market, currency;
    int type = 1;  // 1 a share, 2 a future, 3 an option
    double size = 1, price = 0, tick = 0.01;
};

// An instrument's exchange, currency, kind, contract size and a price to start from.
inline DayInstrument dayInstrument(const MdsSimulator& prices, const QString& symbol) {
    DayInstrument i;
    i.symbol = symbol;
    const auto value = [&](int id) { return QString::fromLatin1(prices.currentValue(symbol, id)).trimmed(); };
    i.market = value(20).isEmpty() ? QStringLiteral("SEHK") : value(20);
    i.currency = value(23).isEmpty() ? QStringLiteral("HKD") : value(23);
    i.type = value(22).isEmpty() ? 1 : value(22).toInt();
    i.size = value(504).toDouble() > 0 ? value(504).toDouble() : 1;
    i.price = value(3).toDouble() > 0 ? value(3).toDouble() : value(31).toDouble();
    if (i.price <= 0)
        i.price = i.type == 3 ? 100 : 10;
    i.tick = i.price >= 1000 ? 1 : i.price >= 100 ? 0.1 : 0.01;
    return i;
}

// The day's instruments: stocks, a US-dollar stock, an index future, the copper prompt of the
// metal exchange, and the first index and stock options the price server quotes (in symbol
// order, so a seed trades the same day again) that are still trading on the exchange's day.
// Empty when it quotes no option of either kind.
inline std::vector<DayInstrument> ledgerDayInstruments(const MdsSimulator& prices) {
    QStringList symbols{QStringLiteral("00005"), QStringLiteral("00939"), QStringLiteral("09988"),
                        QStringLiteral("HSIZ4"), QStringLiteral("CA270217")};
    QString indexOption, stockOption;
    QStringList quoted = prices.symbols();
    quoted.sort();
    const QDate today = rt::Clock::exchangeNow().date();
    for (const QString& s : std::as_const(quoted)) {
        if (prices.currentValue(s, 22) != "3" || prices.currentValue(s, 504).toDouble() <= 0)
            continue;
        // A series past its expiry (29, "yyyy/mm/dd") trades no more.
        const QDate expiry =
            QDate::fromString(QString::fromLatin1(prices.currentValue(s, 29)).trimmed(), QStringLiteral("yyyy/MM/dd"));
        if (!expiry.isValid() || expiry < today)
            continue;
        if (s.startsWith(QLatin1String("HHI")) && indexOption.isEmpty())
            indexOption = s;
        if (s.startsWith(QLatin1String("TCH")) && stockOption.isEmpty())
            stockOption = s;
    }
    if (indexOption.isEmpty() || stockOption.isEmpty())
        return {};
    symbols << indexOption << stockOption;
    std::vector<DayInstrument> instruments;
    for (const QString& s : symbols)
        instruments.push_back(dayInstrument(prices, s));
    return instruments;
}

// The market wanders a few ticks each round; the quote offers a few lots or contracts, less
// than some orders ask for, which then fill in parts over the rounds.
inline OrderServerSimulator::Quote wanderingQuote(DayInstrument& i, std::mt19937& random) {
    i.price = std::max(i.tick, i.price + i.tick * double(int(random() % 7) - 3));
    OrderServerSimulator::Quote q;
    q.bid = std::round((i.price - i.tick) / i.tick) * i.tick;
    q.ask = std::round(i.price / i.tick) * i.tick;
    q.bidSize = q.askSize = i.type == 1 ? 500.0 * (1 + random() % 4) : double(1 + random() % 3);
    return q;
}

// One of the instruments of the kinds named, at random.
inline DayInstrument& pickInstrument(std::vector<DayInstrument>& instruments, std::initializer_list<int> types,
                                     std::mt19937& random) {
    std::vector<DayInstrument*> fit;
    for (DayInstrument& i : instruments)
        for (int t : types)
            if (i.type == t)
                fit.push_back(&i);
    return *fit[random() % fit.size()];
}

// Each account's orders of the day: a stock bought, a contract traded (a third of the accounts
// selling first: a short sale, then the cover), and at random one order more.
inline void sendAccountsOrders(const QStringList& accounts, std::vector<DayInstrument>& instruments,
                               std::mt19937& random,
                               const std::function<void(const QString&, DayInstrument&, bool buy)>& send) {
    for (const QString& account : accounts) {
        send(account, pickInstrument(instruments, {1}, random), true);
        const bool shortFirst = random() % 3 == 0;
        DayInstrument& contract = pickInstrument(instruments, {2, 3}, random);
        send(account, contract, !shortFirst);
        send(account, contract, shortFirst);
        if (random() % 2)
            send(account, pickInstrument(instruments, {1, 2, 3}, random), random() % 2);
    }
}

// The day's second seed: KX2_LEDGER_SEED, else the clock (the first is fixed by each test).
inline quint32 secondLedgerSeed() {
    bool ok = false;
    const quint32 fromEnv = qEnvironmentVariable("KX2_LEDGER_SEED").toUInt(&ok);
    return ok ? fromEnv : quint32(QDateTime::currentMSecsSinceEpoch() & 0x7fffffff);
}

}  // namespace testpeer
