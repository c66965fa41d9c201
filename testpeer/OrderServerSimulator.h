#pragma once

#include <cmath>

#include "LineServer.h"
#include "rtClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <vector>
#include <memory>

namespace testpeer {

class HttpServer;
class MdsSimulator;
class TestDatabase;

// The order server on 127.0.0.1, with its three sockets:
//   ITS     the order-server protocol: "ITS|verify|13|<user>|0|<session>|40|0|" answered
//           "session|406|<accounts>|" (or error 20); custom queries answered from the query
//           rows of the fixture, one "customquery|n/m|..." line per matching row ("0/0" when
//           none match, an error line for a query the fixture does not know); queryaccount
//           (the figures of every account, the session user's own ACCT_ item first),
//           querysuborder, querytrade; "DDS|open|..." and "DDS|list|..." of the order,
//           sub-order, trade and account items with their images and then their updates;
//           order commands as "ORD|<command>|..." (attribute 510 checked).
//   ORD     the order commands: add, change, cancel, reject, schange, activate.
//   ORDDDS  the order distribution in the market-data protocol: lists ORD_<user> and
//           APPR_<user> (the approval records of the user's orders, rows), items SUBORDER_<exch>,
//           TRADE_<exch>, CMPTRD_<exch>_<user>, ACCT_<account>, and the group EXCHANGE.
//   ACCTDDS the account distribution, the same protocol: ACCT_<account> items. Every fill
//           moves the account's cash (156), trading limit (155) and market value (998) on
//           every feed that has it open (OrderServerAccounts.cpp).
//   MARGIN  the margin server of the dealing desk (listenMargin): the lines of a simulation
//           run ("beginsim|", "simmargin|", "endsim|") come raw, as the ITS socket gets them
//           behind "MAM|", and are answered the same way.
// Limit orders fill against the quote each round up to the quote's size (partly, then
// fully); market orders (price 0) at once; an amend re-matches. Every change goes out as
// order, sub-order and trade images on both feeds and, with a database attached, as rows.
// The fixture's form is documented in fixtures/order_server.txt.
class OrderServerSimulator : public QObject {
public:
    // Margin simulation runs answered so far (their "endsim" lines).
    int simulationRuns() const { return m_simulationRuns; }
    using Record = QMap<int, QString>;

    explicit OrderServerSimulator(const QString& fixtureFile = QString(),
                                  QObject* parent = nullptr);
    ~OrderServerSimulator() override;

    // Listens on 127.0.0.1 (port 0 takes a free one) and starts the match rounds.
    bool listen(quint16 itsPort = 0, quint16 ordPort = 0, quint16 orddsPort = 0,
                quint16 acctddsPort = 0);
    LineServer& its() { return m_its; }
    LineServer& ord() { return m_ord; }
    LineServer& orddds() { return m_orddds; }
    LineServer& acctdds() { return m_acctdds; }
    // The margin socket of the dealing desk; separate, since only that mode has one.
    bool listenMargin(quint16 port = 0) { return m_margin.listen(port); }
    // A margin simulation run's answer, the simulated account's item and its pairs, beside
    // its push to this server's subscribers: the desk reads it from the account-data server.
    std::function<void(const QString& item, const QByteArray& pairs)> onSimulatedAccount;
    LineServer& margin() { return m_margin; }
    // The account item as it stands (attribute id -> value).
    Record account(const QString& accountId) const;
    // What a client that opens the item or list of the name receives now.
    QList<Record> recordsOf(const QString& name) const;
    // The rows the server answers a custom query of the name from (fixture and generated
    // alike), before the request's parameters narrow them.
    QList<Record> queryRows(const QString& name) const {
        QList<Record> rows;
        for (const QueryRow& q : m_queries)
            if (q.name == name)
                rows << q.attrs;
        return rows;
    }
    // Told every item record the server publishes, after its own subscribers have it (another
    // server of the demo that distributes the same items follows them through it).
    std::function<void(const QString& name, const Record& record)> onPublished;
    // Whether the server holds an item of the name (account, currency or rate item).
    bool hasItem(const QString& name) const { return m_items.contains(name); }
    // A record as the wire carries it: "<id>|<value>|" per attribute, in id order.
    static QByteArray pairsOf(const Record& record);
    // The balance the internet and AE clients read for an account and currency
    // (LoadCurrencyBal): where the currency item starts; empty when no row names it.
    Record currencyBalanceStart(const QString& accountId, const QString& currency) const;
    // The item of the account's own currency before anything started it (no balance row names
    // it): the account's figures less those of the other currencies it holds (their items,
    // else their balance rows) at the rate, the currencies kept apart aside. An account whose
    // money is all in US dollars holds its trading limit there, and no cash.
    Record ownCurrencyRemainder(const QString& accountId, const Record& accountItem) const;
    // The balance rows a LoadCurrencyBal answer adds for the currency items the day started
    // (a first dollar fill, those before the login too) where no row of the fixture names
    // them, so the client knows the currency from its login as the desk does.
    QList<Record> currencyItemsWithoutRows(const Record& request, const QList<Record>& rows) const;
    // The initial margin the account's futures bought or sold today hold (what the fills
    // moved its 604 by), in the account's money.
    double futuresMarginHeld(const QString& accountId) const;
    // The accounts whose futures hold margin today.
    QStringList futuresHolders() const;
    // Starts the item of every account whose start of day the account-data server holds
    // (its image ACCT_<account>: account 10, currency 23, cash 400, trading limit 401) and
    // this server does not: cash 156 and start-of-day cash 186, trading limit 155 and
    // start-of-day limit 185. An account's item then stands at its start from the login, and
    // its first fill moves that start instead of starting the account from nothing. Returns
    // the number of items started.
    int startAccountsFrom(const MdsSimulator& accounts);
    // Books onto the account items the fills the day already holds (the fixture's trades) of
    // every account, each trade once, as it last stands, when filled: an account's cash and
    // limit then are its start moved by every fill of the day, those before the login too, as
    // its holdings are. The account items' starts and the fee table must be in.
    // Runs once: the fills of later calls are the server's own, booked as they fill. Returns
    // the number of fills booked.
    int bookDayFills();
    // Sets one attribute of a known account's item (ACCT_<account>) and publishes it, as the
    // back office does when it changes an account's risk figures.
    void setAccountAttribute(const QString& accountId, int attribute, const QString& value);

    // Past trading days that the history queries (LoadHistoryOrders, LoadHistorySubOrders,
    // LoadHistoryTrades) answer from: records with their date and time in 33
    // ("yyyy-mm-dd hh:nn:ss"). A request gets the rows of its period and account whose user
    // is the session's user or one of its members, whatever user it names.
    void setHistory(const QList<Record>& orders, const QList<Record>& exchOrders,
                    const QList<Record>& trades);

    bool loadFixture(const QString& file, QString* error = nullptr);
    bool loadFixtureText(const QByteArray& text, QString* error = nullptr);
    // An order another desk enters (its number, field 6): kept and told at once to the lists
    // that follow its user and its account, as an order the server takes from a client is; a
    // fixture line's order is told only once it changes.
    void enterOrder(const Record& order);

    // Whether a session id is live for the user; unset, every session is accepted.
    std::function<bool(const QString& user, const QString& session)> sessionValid;
    // The quote of a symbol (ask, bid and their sizes); unset, the fixture's quote lines.
    struct Quote {
        double bid = 0, ask = 0, bidSize = 0, askSize = 0;
    };
    std::function<bool(const QString& symbol, Quote& quote)> quoteOf;
    // Asked for a symbol without a fixture quote (the option chains of the market-data
    // server, which bindOptionChains sets).
    std::function<bool(const QString& symbol, Quote& quote)> chainQuoteOf;
    // Option series (product type 3) fill against the market-data server's bid and ask.
    void bindOptionChains(const MdsSimulator& mds);
    // The instrument data of a symbol (22 product type, 504 contract size) that the account
    // book-keeping reads; bound to the market-data server by bindPrices or bindInstruments.
    std::function<QString(const QString& symbol, int id)> instrumentValue;
    void bindInstruments(const MdsSimulator& mds);
    void setQuote(const QString& symbol, const Quote& quote) { m_quotes[symbol] = quote; }
    // Takes the quotes from the market-data simulator's prices as they move (bid 1, ask 2,
    // bid size 16, ask size 19); it must outlive this server.
    void bindPrices(const MdsSimulator& mds);

    // A market with books of its own: an order it takes rests and fills there (its fills
    // come back through marketFill) instead of against the quote. enterMarket answers false
    // for a symbol it does not trade; the order then matches against the quote as before.
    std::function<bool(const Record& order)> enterMarket;
    // The board lot of a symbol the board-lot market trades (0: any quantity). An order of
    // it that is not a whole number of lots comes back refused as an odd lot (error 1), as
    // the exchange's pre-trade check refuses it; the refusal dialog's choice resends it as an
    // odd-lot order (kind 3) or anyway (status 6). Unset, every quantity is taken.
    std::function<qint64(const QString& symbol)> boardLotOf;
    // The broker's approval rule: an order it names waits in status 8 until a dealer approves
    // it ("activate"), then goes to the market as a new order does. Unset, an order waits
    // when its value is above its user's approval limit, the risk attribute APPROVALLIMIT of
    // the user on ORD that the fixture gives (LoadRiskManAttributeValue).
    std::function<bool(const Record& order)> needsApproval;
    std::function<void(const QString& orderNo, double price, double qty)> amendInMarket;
    std::function<void(const QString& orderNo)> cancelInMarket;
    // The bound market's clock: records are stamped with its time, not the machine's.
    std::function<QTime()> marketTime;
    // The time of day of the market the server trades on, "HH:mm:ss": the bound market's
    // clock, else the exchange's (Hong Kong) clock, never the machine's zone.
    QString marketClockText() const { return clockText(); }
    // The tick of a symbol's spread table at a price. Unset, market orders with a spread
    // level ("MOS:") trade at once, whatever the spread.
    std::function<double(const QString& symbol, double price)> tickOf;
    // A fill of an order that rests in the bound market.
    void marketFill(const QString& orderNo, double qty, double price);
    // Enters the working limit orders of the fixture into the bound market, for the rest
    // of their quantity.
    void joinMarket();

    // Moves the times of day of the records the fixtures gave (orders, exchange orders,
    // trades) that stand later than the market's clock `now` under it (fitUnderClock): a
    // server starting on a clock earlier than its fixture's day shows no fill the exchange
    // has not made yet. Called once the fixtures are in, before the database is written.
    void fitDayUnderClock(const QTime& now);

    // Rows of the orders, sub-orders and trades are written to it as they change.
    void attachDatabase(TestDatabase* database) { m_database = database; }
    // Writes the fixture's records into the database.
    void writeDatabase(TestDatabase& database) const;

    // Milliseconds between match rounds on the program clock; 0 stops them.
    void setMatchInterval(int ms);
    // One round: every working limit order whose price the quote reaches fills up to the
    // quote's size.
    void matchRound();

    // --- test controls ---
    // While held, replies of the ITS socket wait; release sends them in order.
    void holdReplies(bool hold);
    void releaseReplies();
    // Names on the ITS feed: 0 plain, 1 with the "ORS_" prefix, 2 wrapped in "#".
    int nameStyle = 0;
    // Sends an error line with code 20 or 30, or a "disconnect" line, to every ITS client.
    void sendDisconnect(const QString& text, int code);
    // After the next n order commands the link they came on drops; what else the client
    // had written is never read.
    void dropOrderLinkAfter(int n) { m_dropAfter = n; }
    // Cases a server written elsewhere may bring, each also a fixture line ("case <name>
    // [value]", fixtures/order_server.txt), so the demo can be switched to them:
    //   unknown-status <code>  a new order is taken in a status code the client may not know
    //                          (a live one: it can still be cancelled);
    //   error-reply <commands> adds, changes or cancels (comma list) are answered with an
    //                          error line ("error|0|39|1001|25|<text>|9|<command>|") and
    //                          nothing else;
    //   refuse-encryption      the ITS socket cancels every key exchange (frame 112);
    //   drop-after-add         the link drops right after the next add, which is taken.
    //   session-keeps-items    an exchange's SUBORDER_ or TRADE_ item opened again by a user
    //                          on a later link sends no image: the server deems the session
    //                          kept it, so what went out while the old link died is not sent
    //                          again.
    //   items-carry-no-day     an exchange's SUBORDER_ or TRADE_ item opened by a desk or an
    //                          executive sends none of the day's records: the executive's day comes
    //                          only through its LoadUserSubOrders and LoadUserTrades queries.
    int unknownStatus = 0;
    QStringList errorReplies;
    bool dropAfterAdd = false;
    bool sessionKeepsItems = false;
    bool itemsCarryNoDay = false;
    void setCase(const QString& name, const QString& value);
    // Merges the pairs ("33|09:30:00|") into a named item and sends them as an update to
    // its live subscribers on both feeds; the number of lines sent. A rate that moves
    // ("USD=" with 3) also moves the accounts' totals that hold money of its currency.
    int pushItem(const QString& name, const QByteArray& pairs);
    // A summary item that carries a countdown (attribute 4, seconds to its next status) is
    // sent again, status and countdown, each time a third of that countdown has passed, as
    // a live gateway keeps its heartbeat: the clients time it out only when it falls silent.
    // The number of such heartbeats sent so far.
    int heartbeatsSent() const { return m_heartbeatsSent; }
    // A row of a row list ("row" lines of the fixture, e.g. SPANFILE), keyed by its attribute
    // 0: a new key appends a row, a known one updates it; the row goes out to the list's
    // subscribers on both feeds. The number of lines sent.
    int pushListRow(const QString& name, const QByteArray& pairs);
    // "broadcast" and "broadcast_reply": a client's "image|broadcast|<pairs>" (on ORDDDS, or
    // "DDS|image|broadcast|..." on ITS) goes to every subscriber of the item on both feeds,
    // the sender included; a push does the same. A fixture record of the item (a greeting)
    // is what a new subscriber of the order-server socket (an internet client) hears on opening it. The number of lines sent.
    static bool isBroadcastItem(const QString& name);
    int relayBroadcast(const QString& name, const QByteArray& pairs);
    QList<QPair<QString, QByteArray>> relayed;  // every relayed message, in order
    // Told each relayed message after it went out (the simulated clients read notices).
    std::function<void(const QString& name, const QByteArray& body)> onRelayed;

    // --- new orders, calculations and crosses ---
    // On: an "add|" must carry its stamps (the session 191 of a live session, ORDERREF,
    // pCode and opflag in 487, and on the ITS socket the user's password 510); one that
    // does not is refused with the missing stamp as its remark.
    bool checkStamps = false;
    // On: a sale of shares past what the account holds (its start of day moved by the day's
    // fills, less what its working sales still offer) that is not marked a short sale (101)
    // is refused as a short sale (error -5), which brings up the client's short-sell
    // question; the user's resend for approval (status 5) or direct passes.
    bool refuseUncoveredSales = false;
    // Match rounds between two fills of the generated accounts' own trading (0: none); a test
    // that reads figures stops it, so the accounts stand still while they are read.
    int generatedFillRounds = 4;
    // On: the order server of internet clients, whose user's order list (ORD_<user>) holds
    // only the orders of the account that bears the user's id; off: every order the user
    // placed, on any account, as the dealing desk's and the executives' server keeps them.
    bool internetClients = false;
    // The clients' CLIENT APP ConnectionMode: I or M (internet clients) switches the above on.
    void setConnectionMode(const QString& mode);
    // Charges of "calculate|" answers, per market (fixtures/charges.txt documents the form).
    bool loadCharges(const QString& file, QString* error = nullptr);
    bool loadChargesText(const QByteArray& text, QString* error = nullptr);
    // Called with each "direct|" request as it comes (the demo answers quote refreshes).
    std::function<void(const QByteArray& line)> onDirect;
    // Told each fill after it was booked and published (the order, the quantity and price
    // of the fill); the demo counts the routes' turnover with it.
    std::function<void(const Record& order, double qty, double price)> onFill;
    // The refusals of the order server's checks ("refusal" lines of a fixture; the form is
    // in fixtures/its_refusals.txt) and the refused orders published on "ERRORD_<user>".
    QList<Record> refusedOrders() const { return m_refused; }
    // The settlement instructions ("ITS|sendmessage|"); each is answered with the reference
    // "SI<n>" in attribute 160.
    QList<Record> settlements() const { return m_settlements; }
    // The back office's settle round: every waiting "depositcash|" and "depositsecurity|"
    // instruction completes, and a cash one moves the account's cash (156) on its currency
    // item and, converted at the currency's rate, on its account item. The match timer runs
    // one every settleEveryRounds rounds (0: never).
    void settleRound();
    int settleEveryRounds = 20;
    // The scripted rates swing back and forth every rateSwingRounds rounds after their
    // first move (0: they move once).
    int rateSwingRounds = 0;
    // The credit resets that reached the server ("RISK|" on the session socket and the risk
    // server's own lines), without their password.
    QList<QByteArray> riskCommands() const { return m_riskCommands; }
    void riskCommand(LineServer& server, int clientId, const QByteArray& line);
    // The risk server of the dealing desk (RISKMAN): its credit resets are kept as the
    // session's "RISK|" lines are, and told to onRiskCommand.
    bool listenRiskMan(quint16 port = 0);
    LineServer* riskMan() const { return m_riskman.get(); }
    std::function<void(const QByteArray& line)> onRiskCommand;

    // --- the back office's settlement desk (OrderServerMessages.cpp) ---
    // Each settlement instruction ("ITS|sendmessage|") becomes an internal message of its
    // sender (160 "SI<n>", status 5 = 0 "Pend") that the desk moves on every messageStepMs
    // of the program clock: to 1 (acknowledged), then to 2 (confirmed), or to -1 when one of
    // its lines holds "REJ". Every move is published on the item "SIInternalMsg"; the query
    // GetInternalMessageInfo answers the messages of the account asked for (10).
    int messageStepMs = 5000;
    QList<Record> internalMessages() const { return m_internalMsgs; }
    void internalMessageRound();

    // --- account attributes (OrderServerAttributes.cpp) ---
    // "ITS|attribute|10|<account>|0|AccountAttribute|1|NT|11|ACCT|200|<name>|5|<value>|...":
    // an internet client sets an attribute of its own account (the trade-notification
    // opt-out, "OptOutTradeNotify"). The server keeps the last value per account and name.
    QString accountAttributeValue(const QString& account, const QString& name) const;
    // Every attribute line received, in order.
    QList<QByteArray> attributeLines() const { return m_attributeLines; }
    // The rights an account's attributes give it at its next login: "OptOutTradeNotify"
    // while it has opted out. The session manager adds them to the user's own.
    QStringList attributeEntitlements(const QString& account) const;

    // --- what happened ---
    QList<Record> orders() const { return m_orders.values(); }
    Record order(const QString& orderNo) const { return m_orders.value(orderNo); }
    Record exchOrder(const QString& exchNo) const { return m_exchOrders.value(exchNo); }
    // The order book's Order Event History page (/orderevent?OrderNum=...): the order's
    // current state as this server holds it.
    void bindOrderEventPage(HttpServer& http);
    QList<Record> trades() const { return m_trades; }
    // The cross orders of the brokers, as they stand.
    Record crossOrder(const QString& exchNo) const { return m_crossOrders.value(exchNo); }
    // One row of the day's audit trail in the attached database: what was done to an order
    // ("ADD", "CHG", "CXL", "TRD"), when (the market's clock) and by whom.
    struct AuditEntry {
        QString time, orderNo, account, symbol, action, user;
        double quantity = 0, price = 0;
    };
    // The day's rows of the orders of these users (any letter case; none: every user), oldest
    // first; none without a database.
    QList<AuditEntry> dayAuditTrail(const QStringList& users) const;
    // Orders waiting for their trigger, time or parent.
    QStringList waitingOrders() const { return m_conditional.keys(); }
    // The order commands received on either socket, in order.
    QList<QByteArray> commands() const { return m_commands; }

    // SEHK manual trades of the desk's broker (43 of 1 odd lot .. 4 oversea), each reported
    // with an exchange order of its own that no order owns until a booking takes it. The
    // fields given override the defaults (a trade without its time, 33, is done at the market's
    // clock); the trade number is returned.
    QString reportManualTrade(const Record& fields);
    bool loadManualTrades(const QString& file, QString* error = nullptr);
    QList<Record> manualTrades() const { return m_manualTrades; }
    Record manualExch(const QString& exchNo) const { return m_manualExches.value(exchNo); }

    // Bookings of the outside booking system (ORVO): a trade it reports, not yet booked
    // ("BookStatus=0"); the fields given override the defaults. Returns the trade number.
    QString reportOrvoTrade(const Record& fields);
    // Clients' order requests (530 number, 187 kind, 6 order, 13 user) on REQ_<user>; the
    // number is returned. A file holds one request a line as tag|value pairs.
    QString raiseRequest(const Record& fields);
    bool loadRequests(const QString& file, QString* error = nullptr);
    Record request(const QString& number) const { return m_requests.value(number); }
    void writeRequests(TestDatabase& database) const;
    // Called with each order command as it comes, its password (510) masked: the demo's
    // server prints them, so a desk's action can be followed to its line.
    std::function<void(const QByteArray& line)> onCommand;
    static QByteArray withoutPassword(const QByteArray& line);
    QString passwordOf(const QString& user) const { return m_passwords.value(user); }

    // --- the back office of post-trade allocation (OrderServerBackOffice.cpp) ---
    // The desk books an allocation into the back office's booking database (BOI: OrderBooked
    // and TradeBooked rows, status 1 booked, 0 unbooked); the back office books each booked
    // trade to its client account. readBookings reads that database once: every trade that
    // reads booked and is not yet booked becomes a fill of its account's booking order (one
    // order for each allocation order, "O<n>"), at the allocation order's average price (the
    // one the dealer allocated at), moving the holding,
    // the cash, the trading limit and the charges as any fill does; a booked trade that now
    // reads unbooked is taken back by the opposite fill, and the charges of both are given
    // back. Returns the order numbers that moved; nothing when the file holds no bookings.
    // watchBookings reads it every `ms` of the program clock.
    QStringList readBookings(const QString& boiFile);
    void watchBookings(const QString& boiFile, int ms = 2000);
    struct BackOfficeTrade {
        QString orderNo, account, symbol, exchange;
        int side = 0;
        double quantity = 0, price = 0, charges = 0;
        bool booked = false;
    };
    // By the booking database's trade id, as the back office booked it.
    QHash<QString, BackOfficeTrade> backOfficeTrades() const { return m_backOfficeTrades; }
    // The back office's transaction records of the day, as the fills and the settled cash
    // instructions moved the accounts (what its transaction history answers for today):
    // "gettrade" with 10 account, 11 side, 134 the day and 3005 the settlement date
    // (yyyy/MM/dd: a stock two weekdays on, a contract one), 20 exchange, 23 the trade's
    // currency, 0 symbol, 4 quantity, 3 price, 46 principal (price x quantity x contract size;
    // none for a future, which pays no value), 402 commission, 405 the other charges, 406 what
    // the fill moved the cash by in the trade's currency, 25 a description; and
    // "getmoneyvoucher" (11 1 deposit, 0 withdrawal, 46 the amount, 406 the cash moved).
    QList<QPair<QString, Record>> backOfficeDay() const { return m_backOfficeDay; }

private:
    // Actions on listed orders: changes with every repeated flag word applied in order,
    // state actions, exchange-order and trade commands and attribute changes; true when the
    // line was one of them.
    bool orderAction(const QByteArray& line);
    void publishExch(const QString& exchNo);
    void publishTrade(int index);
    // "listsetup|ORD_<from>|ORD_<no>|" on the order-data socket readies a pass.
    void listSetup(const QList<QByteArray>& fields);
    QHash<QString, QString> m_passFrom;  // order number -> the user whose list it leaves

    struct Live {
        LineServer* server;
        int clientId;
        QByteArray key;
        QString name;
        bool list;
    };
    // Margin simulation runs answered (their "endsim" lines).
    int m_simulationRuns = 0;
    // The orders of each simulation run between its "beginsim" and "endsim", by run id (455).
    QHash<QString, QList<Record>> m_simulationOrders;
    struct QueryRow {
        QString name;
        Record attrs;
    };

    // An internet or AE client opening an account's currency item (ACCT_<account>_<currency>)
    // before anything moved it: the item starts from the account's balance row, so the
    // opening image already carries the day's trading limit. False when no row names it.
    bool startCurrencyItem(const QString& name);
    void onIts(int clientId, const QByteArray& line);
    // One line of a margin simulation run, "MAM|" taken off.
    void onSimulation(const QList<QByteArray>& fields);
    void onOrd(LineServer& server, int clientId, const QByteArray& line);
    void onOrddds(int clientId, const QByteArray& line);
    void onAcctdds(int clientId, const QByteArray& line);
    // Moves the account of a filled order and publishes its item: the cash pays (or takes)
    // a stock's value or an option's premium, a future's margin is held and its realised
    // P&L paid, and every fill pays the charges on its value.
    void moveAccount(const Record& order, double qty, double price);
    // What a fill moves of its account's figures: cash (156), trading limit (155), market
    // value (998), held and maintenance margin (604, 606), realised futures P&L (607) and the
    // day's bought and sold value (991, 990: price x quantity x contract size).
    struct AccountMove {
        double cash = 0, limit = 0, marketValue = 0, margin = 0, maintenance = 0, realised = 0;
        double bought = 0, sold = 0;
        // What the fill was charged: every charge, and the commission among them.
        double charges = 0, commission = 0;
    };
    // Whether the server's users keep the currency apart (LoadCurrencyInfo's UnConvertCur):
    // its money stays in its own currency item and never reaches the account's totals.
    bool keptApart(const QString& currency) const;
    // What one unit of a currency adds to the totals of an account item: the currency's rate
    // over the account's own currency's, 0 for a currency kept apart.
    double convertedShare(const Record& accountItem, const QString& currency) const;
    // Stores an account's item and publishes it: to its subscribers, and as an account reply
    // to the internet client whose own account it is.
    void publishAccount(const QString& accountId, Record item);
    // A rate moved: every account holding money of the currency (a currency item, or a
    // balance row not yet started) has the figures of that money in its totals worked again
    // at the new rate, and its item published, as a fill's would be.
    void reconvertAccounts(const QString& currency, double before, double after);
    // `chargedBefore` is the value of the order's earlier fills: an order is charged once on
    // what it filled, as the calculate answer (the order's confirmation) works it out, so a fill
    // pays what the order's charges grow by, a minimum once an order.
    AccountMove bookFill(const Record& order, double qty, double price, double chargedBefore = 0);
    // Moves an account item's figures by a fill's move, each amount taken `by` times (the
    // share a foreign currency's amount adds to the totals).
    static void applyMove(Record& item, const AccountMove& move, double by);
    // A simulation run's answer: the account's item as the run's orders, each filled whole at
    // its price, would leave it; the book of holdings stays as it was.
    Record simulatedAccount(const QString& accountId, const QList<Record>& orders);
    struct Instrument {
        int productType = 1;
        double contractSize = 1;
        // The exchange the instrument is listed on (its data's 20), whose fee table and margin
        // rates its fills pay, whatever route the order names (HKEX for an SEHK stock).
        QString market;
    };
    Instrument instrument(const Record& order) const;
    // The market whose fee table and margin rates a fill of the order pays: the instrument's
    // exchange, else the order's, else SEHK.
    QString feeMarket(const Record& order) const;
    // A market's margin of a future: the initial and maintenance rates of its value.
    struct MarginRates {
        double initial = 0, maintenance = 0;
    };
    // One account's holding of a future today: net contracts, their average and the margin
    // they hold.
    // A contract held from the start of day starts the holding at its start-of-day average,
    // its margin part of the account's start (startMargin, what of it is still held).
    struct Holding {
        double qty = 0, avg = 0, margin = 0, startMargin = 0;
    };
    QHash<QString, QHash<QString, Holding>> m_book;  // account -> symbol -> holding
    // Each order's filled value charged so far (order number -> value), and the last fill's move.
    QHash<QString, double> m_chargedValue;
    AccountMove m_lastMove;
    // The account's holding of an instrument, started from its start-of-day row the first time
    // the day trades it (LoadBODPosition: 4 long less 470 short at 115; else, for a share or an
    // option, the desk's database's bod_position_file), so a sale of start-of-day shares
    // realises against their cost. A future holds its start's margin.
    Holding& startedHolding(const QString& accountId, const Record& order, double contractSize,
                            const MarginRates& rates, bool future);
    QHash<QString, MarginRates> m_marginRates;
    // The charges of the market on a consideration, as the calculate answer gives them.
    double chargesOn(const QString& market, double consideration) const;
    // The commission (402) among them.
    double commissionOn(const QString& market, double consideration) const;
    // States on the order (its extra attributes 487, "402" and "netFee") what its filled
    // value has been charged so far, as a server does for its client's fee figures.
    void stateCharges(Record& order, double filledValue) const;
    // Sets one name=value of an order's extra attributes (487), replacing the name's value.
    static void setExtraAttribute(Record& order, const QString& name, const QString& value);
    // "LoadConsentResult": the recorded answer of the account, 5 = 0 until one is recorded.
    void consentQuery(int clientId, const Record& request);
    void insertExternalPosition(const Record& request);
    QList<Record> externalPositionRows(const QString& account) const;
    void reply(LineServer& server, int clientId, const QByteArray& line);
    // Whether the verified session of an ITS socket may see an exchange order or a trade: an
    // internet client only its own accounts'. Every other session, one not yet verified and
    // every other socket see all.
    bool sessionSees(const LineServer& server, int clientId, const QString& name,
                     const Record& record) const;
    void customQuery(int clientId, const QList<QByteArray>& fields);
    void openItem(LineServer& server, int clientId, const QByteArray& key, const QString& name,
                  bool list, bool group);
    void command(LineServer& server, int clientId, const QString& word, const Record& pairs);
    // The order book's user message and order attributes of an "schange".
    void applyBookAttributes(Record& order, const Record& pairs);
    // Combined orders: the combine id and allocated quantity an "add" or "schange" names, an
    // ORVO work order handing a client its share, the fills of a combined order's work.
    void applyCombineAttributes(Record& order, const Record& pairs);
    // A new combined order stays on the desk, without an exchange order, for the dealers to
    // work; true when the order was one.
    bool holdCombined(const QString& orderNo);
    void fillClientShare(const QString& workNo);
    void countOnCombined(const Record& work, double qty, double price);
    // What the market may still fill of a working order: none of a combined order, which
    // its clients' orders fill; a client of one no more than its allocated quantity.
    double marketQty(const Record& order) const;
    // The missing stamp of an add, or empty.
    QString clockText() const;
    // "yyyy-MM-dd " of the day the server runs: the database's rows are dated with it, so the
    // desk's reports of today find the day's orders and trades.
    QString dayStamp() const;
    QString missingStamp(const LineServer& server, const Record& pairs) const;
    void calculate(LineServer& server, int clientId, const Record& pairs);
    // Pairs a buy add with the sell add that follows it on the same client (same symbol,
    // price and quantity, other account) into a cross.
    void pairCross(int clientId, const QString& orderNo);
    struct Charge {
        int tag = 0;
        double rate = 0, minimum = 0;
        // Rate times the consideration, at least the minimum, in cents; stamp duty (403) in
        // whole dollars, the next at or above (a product a hair above a dollar through
        // rounding stays at it), as the broker's fee table charges it.
        double on(double consideration) const {
            if (tag == 403)
                return std::max(std::ceil(consideration * rate - 1e-8), minimum);
            return std::round(std::max(consideration * rate, minimum) * 100) / 100;
        }
    };
    // The exchange order number of an order, unique among the orders.
    QString exchangeNoOf(const QString& orderNo) const;
    void fill(Record& order, double qty, double price);
    bool refuseByCheck(const Record& order);
    // What of the shares the account holds no working sale of it already offers.
    double sellableQuantity(const QString& accountId, const Record& order);
    bool overApprovalLimit(const Record& order) const;
    void addTrade(const Record& pairs);
    // "trdMove|15|<from>|6|<to>|13|<user>|": the fills of one order move onto another of the
    // same symbol, side and account; both orders, their exchange orders and the moved trades
    // are published again.
    void moveTrades(const Record& pairs);
    // A row of the order's audit trail in the attached database ("ADD", "CHG", "CXL", "TRD").
    void auditRow(const QString& action, const Record& order, double quantity) const;
    void publishOrder(const QString& orderNo);
    void publishRecord(const QString& name, const Record& record, bool list);
    QByteArray itsName(const QString& name) const;
    // Whether a user's order list (ORD_<user>) carries the order.
    bool onUserList(const Record& order) const;
    // The rows of a position call: the fixture's holdings moved by the day's trades.
    QList<Record> posCallRows(const Record& request) const;
    // The account-level risk queries asked per user (13 the user, 10 empty) or per account
    // (10 the account): their rows name the account in 10 and not its user (a margin class
    // row holds the class in 13), so a user's rows are those of the accounts it looks after.
    bool accountRowsQuery(const QString& name, const Record& request, QList<Record>& rows) const;
    // The day's exchange orders and trades of the users named in 200 (an executive's quoted
    // member list) or of the accounts named in 10, as far as the session may see them; false
    // for another query.
    bool dayRecordsQuery(int clientId, const QString& name, const Record& request,
                         QList<Record>& rows) const;
    // The users whose records the session may read: its own and, for an executive, the
    // members the server lists for it.
    QStringList usersSessionSees(int clientId) const;
    // The day's trades a query answers: each trade number once, as it last stands.
    QList<Record> tradesAsTheyStand() const;
    // A user whose account list holds the account (any letter case), one of the preferred
    // users when one is; empty when no user looks after it.
    QString ownerOf(const QString& account, const QStringList& preferred) const;
    // The account's code as its own item spells it: a client may type it in another letter
    // case, and every record the server keeps of it must group with the account's own.
    QString accountCode(const QString& account) const;
    // A trade of the day moves its account's current position in the attached database.
    void movePosition(const Record& trade) const;
    void storeRow(const char* table, const Record& record) const;
    bool quote(const QString& symbol, Quote& q) const;

    // The cross-trading device's "direct|<exchange>|cross..." lines; false for another line.
    bool crossCommand(LineServer& server, int clientId, const QByteArray& line);
    // Manual trades: bookings, manual and cross trade orders, reject and modify commands,
    // and the AE queries of the day's manual trades.
    bool manualAdd(Record& order);
    bool manualTradeCommand(const QByteArray& line);
    bool manualQuery(const QString& name, QList<Record>& rows) const;
    void storeManualRows() const;
    void fillManual(Record& order);
    void fillBooking(Record& order, Record& trade);
    QList<Record> m_manualTrades;
    QMap<QString, Record> m_manualExches;
    // Bookings and requests.
    bool orvoAdd(Record& order);
    void orvoBookingChanged(Record& order);
    void answerRequest(const Record& image);
    void storeRequest(const Record& r) const;
    void writeRequest(TestDatabase& database, const Record& r) const;
    QMap<QString, Record> m_requests;
    QHash<QString, QString> m_crossWaiting;  // cross reference -> first order number
    // Whether the user (any user when empty) is served for the broker's cross orders.
    bool brokerOf(const QString& user, const QString& broker) const;
    QHash<QString, QStringList> m_crossBrokers;  // user -> broker ids
    QMap<QString, Record> m_crossOrders;          // by exchange order number
    QList<Record> m_crossTrades;

    // The dealing desk's commands; false for a line they do not take.
    bool deskCommand(LineServer& server, int clientId, const QByteArray& line);
    void bulkCancel(const Record& pairs);
    void workOrder(const Record& pairs);
    void approveById(const Record& pairs, bool approve);
    void requestAnswer(const Record& image);
    void settlementOrder(const Record& pairs);
    void settlementRequest(const Record& pairs);
    void moveCash(const QString& accountId, const QString& currency, double delta);
    double rateOf(const QString& currency) const;
    void buyingBalance(LineServer& server, int clientId, const Record& pairs);
    QList<QByteArray> m_riskCommands;
    std::unique_ptr<LineServer> m_riskman;

    // --- conditional orders (OrderServerConditions.cpp) ---
    // A new order with a stop price, a condition text of "STOP:" or "TTS:", or a bull and
    // bear closing leg ("BBO:" TRIGGER=0) waits off the book: a stop until the price it would
    // trade at crosses its trigger, a timed order until its time on the program clock, a leg
    // until its parent has filled (the first leg then rests at the profit price, the second
    // waits as a stop at the loss price). A fill of one "OCO:" leg cancels the other.
    // A "TRAILING:" stop follows the best price and trades as a limit once the price turns
    // back by its amount; MOO and MOC orders join the living market's opening or closing
    // auction; "VWAP:" and "TWAP:" orders trade in equal slices between ACTTIME and ENDTIME
    // on the program clock.
    struct Waiting {
        enum Kind { Stop, Time, Parent, Activated, Trailing, Auction, Sliced, Session, Spread };
        Kind kind = Stop;
        double trigger = 0;
        bool up = true;
        QDateTime at;
        double amount = 0, offset = 0, extreme = 0;
        QTime from;
        QDateTime end;
        int slices = 0, done = 0;
        // A sliced order's share of its quantity due after each slice (the last is 1).
        std::vector<double> due;
        // Session orders: the session bits of word 491. Spread orders: the ticks allowed.
        quint32 session = 0;
        int level = 0;
    };
    bool inSession(const Record& order, quint32 session) const;
    void tradeAgainstQuote(Record& order);
    bool holdAlgorithm(const QString& orderNo, Waiting& w);
    void releaseAlgorithm(const QString& orderNo, Waiting& w);
    bool holdConditional(const QString& orderNo);
    void releaseConditionals();
    void cancelOcoSiblings(const Record& order);
    // A leg that arrives after another leg of its one-cancels-other group has filled is
    // cancelled at once (the legs of a group come as separate adds); true when it was.
    bool cancelLateOcoLeg(const QString& orderNo);
    void releaseOrder(const QString& orderNo);
    QMap<QString, Waiting> m_conditional;

    void addInternalMessage(const Record& instruction);
    void internalMessageQuery(int clientId, const Record& request);
    QList<Record> m_internalMsgs;
    std::unique_ptr<rt::ClockTimer> m_messageTimer;

    // An "ITS|attribute|" line; false for any other.
    bool attributeCommand(const QByteArray& line);
    QHash<QString, QHash<QString, QString>> m_accountAttributes;  // ACCOUNT -> name -> value
    QList<QByteArray> m_attributeLines;

    static Record parsePairs(const QString& text);

    LineServer m_its, m_ord, m_orddds, m_acctdds, m_margin;
    rt::ClockTimer m_timer;
    int m_interval = 1000;
    void heartbeatRound();
    rt::ClockTimer m_heartbeatTimer;
    QHash<QString, int> m_heartbeatAge;  // SUMMARY_ item -> seconds since it was last sent
    int m_heartbeatsSent = 0;
    TestDatabase* m_database = nullptr;
    // The back office of post-trade allocation: its trades and the booking order of each
    // allocation order (booked, and taken back).
    QHash<QString, BackOfficeTrade> m_backOfficeTrades;
    QHash<QString, QString> m_backOfficeOrders;
    QList<QPair<QString, Record>> m_backOfficeDay;
    // Adds the record of a fill (its account move) or of a settled cash instruction.
    void recordBackOfficeTrade(const Record& order, double qty, double price, const AccountMove& move);
    void recordMoneyVoucher(const Record& instruction, double delta);
    std::unique_ptr<rt::ClockTimer> m_backOfficeTimer;
    bool m_hold = false;
    QList<QPair<int, QByteArray>> m_held;

    QHash<QString, QStringList> m_accounts;  // user -> accounts
    QHash<QString, QString> m_passwords;     // user -> order password (510)
    QList<QueryRow> m_queries;
    QList<Record> m_historyOrders, m_historyExchOrders, m_historyTrades;
    void historyQuery(int clientId, const QString& name, const Record& request);
    QList<QPair<QString, QVariantMap>> m_databaseRows;  // further rows of writeDatabase
    // Accounts made by a "generate" entry and the instruments they trade through the day:
    // each match round fills one more order of the next account.
    struct Generated {
        QString symbol, exchange, currency;
        double price = 0;
        bool once = false;
    };
    void generateAccounts(const QStringList& words);
    void generatedFill();
    Record generatedOrder(const QString& no, const Generated& g, const QString& account, int side,
                          double qty, double price, const QString& time) const;
    QStringList m_generatedAccounts;
    QList<Generated> m_generatedSymbols;
    QString m_generatedUser;
    int m_generatedNext = 0;
    int m_generatedRound = 0;
    QHash<int, QString> m_itsUsers;  // the verified user of each session socket
    QSet<QString> m_itemsOpened;     // "<USER>|<item>" of the exchange items opened on ITS
    QMap<QString, Record> m_orders;      // by order number
    QMap<QString, Record> m_exchOrders;  // by exchange order number
    QList<Record> m_trades;
    // Whether bookDayFills has booked the fixture's fills.
    bool m_dayFillsBooked = false;
    QList<Record> m_approvals;       // approval records, listed on APPR_<user>
    QHash<QString, Record> m_items;  // other named items
    // The last state of every exchange and market a status item reported, by item name
    // and "exchange|market": one item carries them all, one at a time.
    QHash<QString, QMap<QString, Record>> m_marketStates;
    QHash<QString, QList<Record>> m_rows;  // rows of named lists (CURRENCY)
    QMap<QString, QString> m_rateMoves;    // "<ccy>=" -> the rate of the next round
    QMap<QString, QPair<QString, QString>> m_rateSwings;  // "<ccy>=" -> the two rates
    QStringList m_settleQueue;  // settlement requests waiting for the settle round
    int m_rounds = 0;
    QHash<QString, Quote> m_quotes;
    QSet<QString> m_inMarket;  // orders resting in the bound market
    QStringList m_exchanges;
    QList<Live> m_live;
    QList<QByteArray> m_commands;
    QHash<QString, QList<Charge>> m_charges;  // market -> charges
    QHash<QString, double> m_chargeFx;         // market -> base currency per symbol currency
    QSet<QString> m_refusedAccounts;
    struct Refusal {
        QString account, symbol;
        Record pairs;
        QStringList extra;
    };
    QList<Refusal> m_refusals;
    QList<Record> m_refused;
    QList<Record> m_settlements;
    QHash<int, QString> m_lastAdd;  // client -> its last order number, for crosses
    int m_nextCross = 1;
    int m_next = 1;
    int m_dropAfter = 0;

    // --- dealer orders that stay on the desk ---
    // Work and open-end orders (489 bit 0x1) wait for the desk to work them, and an order
    // for an away exchange waits there too: neither goes to the market nor fills.
    bool restsOnDesk(const Record& order) const;
    static bool stored(const Record& order);
    // A market order (order kind 1 of attribute 40) fills at once, whatever price it carries.
    static bool fillsAtOnce(const Record& order);
    // Pending (1) or partly filled (2), or in a state of this server's own (6, above 8): an
    // order that may still trade, and that change and cancel take.
    static bool working(const Record& order);
    void loadAwayExchanges(const QStringList& codes);
    QSet<QString> m_awayExchanges;

    // --- orders that do not go straight to the market ---
    // An inactive add (40 bit 0x20) waits at status 5 for activate; an at-close order (a
    // condition text "MOC:" or "MO:Level=n", 489 bit 27) rests for the close; a stop (40 bit 0x800)
    // waits until the market crosses its trigger; FAK fills what the quote offers and cancels the
    // rest, FOK fills whole or not at all. True when the add was handled here.
    bool holdAdd(const QString& orderNo, const Quote& q);
    static bool atClose(const Record& order);
    // After activate: a held order no longer waits (the activation takes it to the market).
    void releaseActivated(const QString& orderNo);
    // Stops whose trigger the quote has crossed become ordinary limit orders.
    void releaseTriggeredStops();
    void enterHeld(const QString& orderNo);
    QSet<QString> m_waiting;  // inactive, at-close and untriggered stop orders
};

}  // namespace testpeer
