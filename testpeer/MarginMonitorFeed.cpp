#include "MarginMonitorFeed.h"

#include "MdsSimulator.h"
#include "OrderServerSimulator.h"

#include <QFile>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace testpeer {

namespace {

QString amount(double value) {
    // No "-0.00" for a figure that rounds to nothing.
    if (std::fabs(value) < 0.005)
        value = 0;
    return QString::number(value, 'f', 2);
}

}  // namespace

MarginMonitorFeed::MarginMonitorFeed(OrderServerSimulator& orders, const MdsSimulator& prices)
    : m_orders(orders), m_prices(prices) {
    m_timer.OnTimer = [this] { refresh(); };
}

bool MarginMonitorFeed::load(const QString& file, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file + QStringLiteral(": cannot be read");
        return false;
    }
    return loadText(f.readAll(), error);
}

bool MarginMonitorFeed::loadText(const QByteArray& text, QString* error) {
    QByteArray fixture;
    int lineNo = 0;
    const auto fail = [&](const QByteArray& line) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(lineNo).arg(QString::fromUtf8(line));
        return false;
    };
    const auto remember = [this](const QString& account) {
        if (!m_accounts.contains(account))
            m_accounts << account;
    };
    for (const QByteArray& raw : text.split('\n')) {
        ++lineNo;
        const QByteArray line = raw.trimmed();
        const QList<QByteArray> w = line.simplified().split(' ');
        const QByteArray kind = w.value(0);
        bool ok1 = false, ok2 = false;
        if (kind == "hold") {
            Holding h;
            h.account = QString::fromUtf8(w.value(1));
            h.symbol = QString::fromUtf8(w.value(2));
            h.quantity = w.value(3).toDouble(&ok1);
            h.ratio = w.value(4).toDouble(&ok2);
            if (w.size() != 5 || !ok1 || !ok2 || h.ratio < 0 || h.ratio > 1)
                return fail(line);
            m_holdings << h;
            remember(h.account);
        } else if (kind == "master") {
            if (w.size() < 3)
                return fail(line);
            QStringList subs;
            for (int i = 2; i < w.size(); ++i)
                subs << QString::fromUtf8(w.at(i));
            const QString master = QString::fromUtf8(w.at(1));
            if (subs.contains(master))
                return fail(line);
            m_masters.insert(master, subs);
            for (const QString& sub : subs)
                remember(sub);
            remember(master);
        } else if (kind == "call") {
            Call c;
            c.requirement = w.value(2).toDouble(&ok1);
            c.fromMs = w.value(3).toLongLong(&ok2);
            if (w.size() != 4 || !ok1 || !ok2 || c.fromMs < 0)
                return fail(line);
            m_calls.insert(QString::fromUtf8(w.at(1)), c);
        } else {
            fixture += raw + '\n';
        }
    }
    QString fixtureError;
    if (!m_orders.loadFixtureText(fixture, &fixtureError)) {
        if (error)
            *error = fixtureError;
        return false;
    }
    return true;
}

void MarginMonitorFeed::start(int intervalMs) {
    m_startTick = rt::Clock::tickCount();
    refresh();
    // A non-positive interval would never tick: the figures then follow once a second.
    m_timer.start(intervalMs > 0 ? intervalMs : 1000);
}

double MarginMonitorFeed::lastPrice(const QString& symbol) const {
    if (lastPriceOf) {
        const double live = lastPriceOf(symbol);
        if (live > 0 && std::isfinite(live))
            return live;
    }
    bool ok = false;
    const double price = m_prices.currentValue(symbol, 3).trimmed().toDouble(&ok);
    return ok && std::isfinite(price) ? price : 0;
}

void MarginMonitorFeed::refresh() {
    m_marginValue.clear();
    m_marketValue.clear();
    for (const Holding& h : m_holdings) {
        const double value = h.quantity * lastPrice(h.symbol);
        m_marketValue[h.account] += value;
        m_marginValue[h.account] += value * h.ratio;
    }
    // A future bought or sold today counts at the margin its contracts hold, as the account's
    // initial margin does; an account the definitions do not hold is followed from its first.
    for (const QString& account : m_orders.futuresHolders())
        if (!m_accounts.contains(account))
            m_accounts << account;
    for (const QString& account : m_accounts)
        m_marginValue[account] += m_orders.futuresMarginHeld(account);
    for (auto it = m_masters.cbegin(); it != m_masters.cend(); ++it) {
        double margin = 0, market = 0;
        for (const QString& sub : it.value()) {
            margin += m_marginValue.value(sub);
            market += m_marketValue.value(sub);
        }
        m_marginValue[it.key()] = margin;
        m_marketValue[it.key()] = market;
    }
    const qint64 elapsed = rt::Clock::tickCount() - m_startTick;
    const auto publish = [this](const QString& account, int id, const QString& text) {
        if (m_orders.account(account).value(id) != text)
            m_orders.setAccountAttribute(account, id, text);
    };
    for (const QString& account : m_accounts) {
        const OrderServerSimulator::Record item = m_orders.account(account);
        if (item.isEmpty())
            continue;
        // A program that keeps currencies follows the account's currency item: one that has
        // none yet starts from the account's balance row of the currency, or without one from
        // what of the account's figures its other currencies do not hold (as a fill starts it),
        // so that the risk figures reach it as well.
        const QString currency = item.value(23).isEmpty() ? QStringLiteral("HKD") : item.value(23);
        const QString currencyItem = QStringLiteral("ACCT_") + account + u'_' + currency;
        if (!m_orders.hasItem(currencyItem)) {
            QByteArray pairs;
            OrderServerSimulator::Record start = m_orders.currencyBalanceStart(account, currency);
            if (start.isEmpty())
                start = m_orders.ownCurrencyRemainder(account, item);
            start.insert(23, currency);
            for (auto it = start.cbegin(); it != start.cend(); ++it)
                pairs += QByteArray::number(it.key()) + '|' + it.value().toUtf8() + '|';
            m_orders.pushItem(currencyItem, pairs);
        }
        double equity = item.value(156).toDouble() + m_marketValue.value(account);
        if (m_masters.contains(account)) {
            equity = 0;
            for (const QString& sub : m_masters.value(account))
                equity += m_orders.account(sub).value(156).toDouble() + m_marketValue.value(sub);
        }
        publish(account, 997, amount(m_marginValue.value(account)));
        publish(account, 1503, amount(equity));
    }
    // A master's combined item ("ACCT_M*_<master>"), which a program showing the master
    // aggregated follows: its sub-accounts' figures added up.
    for (auto it = m_masters.cbegin(); it != m_masters.cend(); ++it) {
        static const int kSummed[] = {155, 156, 185, 186, 604, 606, 607, 996, 998};
        QMap<int, double> sums;
        // The master's own record and its sub-accounts', added up (the master holds no
        // position, so its margin value is already theirs).
        const QStringList members = QStringList{it.key()} + it.value();
        for (const QString& sub : members) {
            const OrderServerSimulator::Record r = m_orders.account(sub);
            for (int id : kSummed)
                sums[id] += r.value(id).toDouble();
            // A sub-account item without its initial cash (186) started the day with the
            // cash it first showed: the master's NAV (186 + P/L) would otherwise read 0.
            if (!r.contains(186))
                sums[186] += m_initialCash.contains(sub)
                                 ? m_initialCash.value(sub)
                                 : m_initialCash.insert(sub, r.value(156).toDouble()).value();
        }
        const QString name = QStringLiteral("ACCT_M*_") + it.key();
        QByteArray pairs = "10|" + it.key().toUtf8() + '|';
        for (int id : kSummed)
            pairs += QByteArray::number(id) + '|' + amount(sums.value(id)).toUtf8() + '|';
        pairs += "997|" + amount(m_marginValue.value(it.key())).toUtf8() + "|1503|";
        double equity = 0;
        for (const QString& sub : members)
            equity += m_orders.account(sub).value(156).toDouble() +
                      (sub == it.key() ? 0 : m_marketValue.value(sub));  // the master's is theirs
        pairs += amount(equity).toUtf8() + '|';
        if (m_combined.value(it.key()) != pairs) {
            m_combined.insert(it.key(), pairs);
            m_orders.pushItem(name, pairs);
            // and its currency item, which a program that keeps currencies follows (the
            // account item names no currency: one that did would be read as a currency
            // record of the master itself).
            m_orders.pushItem(name + QStringLiteral("_HKD"), pairs + "23|HKD|");
        }
    }
    for (auto it = m_calls.cbegin(); it != m_calls.cend(); ++it) {
        const double call = elapsed >= it.value().fromMs
                                ? std::min(0.0, m_marginValue.value(it.key()) - it.value().requirement)
                                : 0.0;
        m_marginCall.insert(it.key(), call);
        const QString text = amount(call);
        if (m_orders.account(it.key()).isEmpty())
            continue;
        if (m_callSent.value(it.key()) != text) {
            m_callSent.insert(it.key(), text);
            publish(it.key(), 996, text);
        }
        // No call at all is where every account starts: only a change from it is told.
        if (m_told.value(it.key(), QStringLiteral("0.00")) == text)
            continue;
        m_told.insert(it.key(), text);
        if (OnMarginCall)
            OnMarginCall(it.key(), text);
    }
}

}  // namespace testpeer
