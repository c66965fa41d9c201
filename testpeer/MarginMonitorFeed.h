#pragma once

#include "rtClock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace testpeer {

class MdsSimulator;
class OrderServerSimulator;

// The risk figures of the order server's account items, kept moving with the living market:
// what a margin monitor reads beside the cash and limits that the fills move. A definition
// (form in demo/marginmon.txt) names
// - "hold <account> <symbol> <quantity> <margin ratio>": the account's marginable holdings;
//   each refresh values them at the symbol's live last price (attribute 3 of the price
//   server's image): margin value 997 = sum of quantity x price x ratio, net equity 1503 =
//   cash 156 + sum of quantity x price;
// - "master <account> <sub-account>...": the master's 997 and 1503 are its sub-accounts' sums,
//   and its combined item "ACCT_M*_<master>" (and its "_HKD" currency item) holds their
//   figures added up;
// - "call <account> <requirement> <from ms>": from that many program milliseconds into the
//   day the account must cover the requirement with its margin value: margin call 996 =
//   min(0, 997 - requirement), and 0 before; each change is told through OnMarginCall too;
// - any other line is an order-server fixture line (the items and query rows of the
//   monitor's other columns and currency records), handed to the order server as it stands.
class MarginMonitorFeed : public QObject {
public:
    MarginMonitorFeed(OrderServerSimulator& orders, const MdsSimulator& prices);

    bool load(const QString& file, QString* error = nullptr);
    bool loadText(const QByteArray& text, QString* error = nullptr);

    // Refreshes at once, then every intervalMs program milliseconds.
    void start(int intervalMs = 5000);
    void stop() { m_timer.stop(); }
    void refresh();

    // The figures of the last refresh.
    double marginValue(const QString& account) const { return m_marginValue.value(account); }
    double marginCall(const QString& account) const { return m_marginCall.value(account); }

    // The living market's last price of a symbol (0 when it does not trade it); without it,
    // or for a symbol it does not know, the price server's image.
    std::function<double(const QString& symbol)> lastPriceOf;

    // A margin call that changed (amount with two decimals), for the user's margin-call list.
    std::function<void(const QString& account, const QString& amount)> OnMarginCall;

private:
    struct Holding {
        QString account, symbol;
        double quantity = 0, ratio = 0;
    };
    struct Call {
        double requirement = 0;
        qint64 fromMs = 0;
    };
    double lastPrice(const QString& symbol) const;

    OrderServerSimulator& m_orders;
    const MdsSimulator& m_prices;
    rt::ClockTimer m_timer;
    qint64 m_startTick = 0;
    QList<Holding> m_holdings;
    QStringList m_accounts;                 // holders and masters, in definition order
    QHash<QString, QStringList> m_masters;  // master -> sub-accounts
    QHash<QString, Call> m_calls;
    QHash<QString, double> m_marginValue, m_marketValue, m_marginCall;
    QHash<QString, QString> m_told;         // last margin call text told per account
    // The margin call each account's item was last given by this feed: the feed tells only a
    // change of its own figure, so a call the risk desk sets by hand stands until then.
    QHash<QString, QString> m_callSent;
    QHash<QString, QByteArray> m_combined;  // the masters' combined items as last sent
    QHash<QString, double> m_initialCash;   // sub-accounts' cash at the first refresh
};

}  // namespace testpeer
