#pragma once

#include "LineServer.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace testpeer {

// The broker's margin call server of "Find Client by Position": it knows each client's
// account, name, type and covering user, and its holdings, and takes the cash and figures
// of each account live from the order server (accountOf). It answers, per query:
//   "POD|13|<user>|0|<symbol>|"   the user's clients that hold the symbol;
//   "MCA|13|<user>|996|<amount>|" every client of the user (the client filters);
//   "PRO|13|<user>|471|<ratio>|474|<cash>|" (either tag may be missing) the clients whose
//                                 position ratio reaches the ratio and whose TD cash is at
//                                 most the cash;
//   "PROM|13|<user>|"             the clients whose position ratio is above 10;
// each answer as "start|13|<user>|", one row per client
// ("<account>_<n>|10|..|21|..|11|..|13|..|4|..|3|..|998|..|474|..|996|..|471|..|997|..|")
// and "end|13|<user>|5|<status>|" (status 1 for a user the fixture marks not ready).
// The position ratio is the loan (negative TD cash) over the portfolio's market value.
//
// Fixture lines (testpeer/fixtures/margincall.txt documents them):
//   client  <account> <user> <type> <opening cash> <name ...>
//   holding <account> <symbol> <quantity> <price>
//   notready <user>
class MarginCallServer {
public:
    using Record = QMap<int, QString>;

    MarginCallServer();
    bool loadFixture(const QString& file, QString* error = nullptr);
    bool loadFixtureText(const QByteArray& text, QString* error = nullptr);
    bool listen(quint16 port = 0) { return m_server.listen(port); }
    LineServer& server() { return m_server; }

    // The account's live item (156 cash, 998 market value, 996, 604); unset, none.
    std::function<Record(const QString& account)> accountOf;
    // The last price of a symbol; unset (or 0), the fixture's price.
    std::function<double(const QString& symbol)> priceOf;

    QStringList queries() const { return m_queries; }
    // While held, each query's answer waits; releaseAnswer sends the oldest (false: none).
    bool holdAnswers = false;
    bool releaseAnswer();

private:
    struct Client {
        QString account, user, type, name;
        double cash = 0;
    };
    struct Holding {
        QString account, symbol;
        double qty = 0, price = 0;
    };
    struct Figures {
        double cash = 0, marketValue = 0, balance = 0, marginValue = 0, ratio = 0;
    };
    void onLine(int clientId, const QByteArray& line);
    Figures figuresOf(const Client& client) const;
    double priceOfHolding(const Holding& h) const;
    QByteArray rowOf(const Client& client, const Figures& f, double shares, double price, int n) const;

    LineServer m_server;
    QList<Client> m_clients;
    QList<Holding> m_holdings;
    QSet<QString> m_notReady;
    QStringList m_queries;
    QList<QPair<int, QList<QByteArray>>> m_held;
};

}  // namespace testpeer
