#include "OrderServerSimulator.h"

#include "DayStamps.h"

#include "HttpServer.h"
#include "MdsSimulator.h"

#include "TestDatabase.h"
#include "rtCodePage.h"
#include "rtStringList.h"

#include <QFile>
#include <QTime>
#include <QUrl>
#include <QUrlQuery>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace testpeer {

namespace {

double number(const OrderServerSimulator::Record& r, int tag) {
    return r.value(tag).toDouble();
}

QString num(double value) {
    return QString::number(value, 'g', 15);
}

}  // namespace

// Status codes of the order records: 1 pending, 2 partly filled, 3 filled, 4 cancelled,
// -1 rejected; the server's own codes beyond those (6, above 8) are live states too.
bool OrderServerSimulator::working(const Record& r) {
    const int s = r.value(5).toInt();
    return s == 1 || s == 2 || s == 6 || s > 8;
}

OrderServerSimulator::OrderServerSimulator(const QString& fixtureFile, QObject* parent)
    : QObject(parent) {
    m_its.OnLine = [this](int c, const QByteArray& l) { onIts(c, l); };
    m_ord.OnLine = [this](int c, const QByteArray& l) { onOrd(m_ord, c, l); };
    m_orddds.OnLine = [this](int c, const QByteArray& l) { onOrddds(c, l); };
    m_acctdds.OnLine = [this](int c, const QByteArray& l) { onAcctdds(c, l); };
    m_margin.OnLine = [this](int, const QByteArray& l) { onSimulation(l.split('|')); };
    for (LineServer* server : {&m_its, &m_ord, &m_orddds, &m_acctdds, &m_margin}) {
        server->OnDisconnect = [this, server](int c) {
            m_live.removeIf([&](const Live& l) { return l.server == server && l.clientId == c; });
        };
    }
    m_timer.OnTimer = [this] { matchRound(); };
    m_heartbeatTimer.setInterval(1000);
    m_heartbeatTimer.OnTimer = [this] { heartbeatRound(); };
    if (!fixtureFile.isEmpty())
        loadFixture(fixtureFile);
}

OrderServerSimulator::~OrderServerSimulator() = default;

bool OrderServerSimulator::listen(quint16 itsPort, quint16 ordPort, quint16 orddsPort,
                                  quint16 acctddsPort) {
    if (!m_its.listen(itsPort) || !m_ord.listen(ordPort) || !m_orddds.listen(orddsPort) ||
        !m_acctdds.listen(acctddsPort))
        return false;
    setMatchInterval(m_interval);
    m_heartbeatTimer.start();
    return true;
}

void OrderServerSimulator::heartbeatRound() {
    QList<QPair<QString, QByteArray>> beats;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("SUMMARY_")))
            continue;
        bool whole = false;
        const int countdown = it.value().value(4).toInt(&whole);
        if (!whole || countdown <= 0)
            continue;
        int& age = m_heartbeatAge[it.key()];
        if (++age * 3 < countdown)
            continue;
        age = 0;
        const QByteArray beat = "5|" + it.value().value(5).toUtf8() + "|4|" + QByteArray::number(countdown) + "|";
        beats.append({it.key(), beat});
    }
    for (const auto& [name, beat] : beats)
        m_heartbeatsSent += pushItem(name, beat);
}

void OrderServerSimulator::setMatchInterval(int ms) {
    m_interval = ms;
    m_timer.stop();
    if (ms > 0 && m_its.isListening()) {
        m_timer.setInterval(ms);
        m_timer.start();
    }
}

OrderServerSimulator::Record OrderServerSimulator::parsePairs(const QString& text) {
    Record r;
    const QStringList f = text.split(u'|');
    for (int i = 0; i + 1 < f.size(); i += 2) {
        bool ok = false;
        const int tag = f.at(i).trimmed().toInt(&ok);
        if (ok)
            r.insert(tag, f.at(i + 1));
    }
    return r;
}

QByteArray OrderServerSimulator::pairsOf(const Record& record) {
    QByteArray out;
    for (auto it = record.begin(); it != record.end(); ++it)
        out += QByteArray::number(it.key()) + '|' + rt::stringToAnsi(it.value()) + '|';
    return out;
}

bool OrderServerSimulator::loadFixture(const QString& file, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file + QStringLiteral(": cannot be read");
        return false;
    }
    return loadFixtureText(f.readAll(), error);
}

bool OrderServerSimulator::loadFixtureText(const QByteArray& data, QString* error) {
    const QStringList lines = QString::fromUtf8(data).split(u'\n');
    // "{today}" stands for the day the server runs, so dated records stay due.
    const QString today = rt::Clock::now().date().toString(QStringLiteral("yyyy/MM/dd"));
    QList<QStringList> generated;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line =
            QString(lines.at(i).trimmed()).replace(QStringLiteral("{today}"), today);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
        const QString kind = words.value(0);
        const QString rest = line.mid(line.indexOf(kind) + kind.size()).trimmed();
        if (kind == QLatin1String("user") && words.size() >= 2) {
            m_accounts[words.at(1)] = words.value(2).split(u',', Qt::SkipEmptyParts);
            if (words.size() >= 4)
                m_passwords[words.at(1)] = words.at(3);
        } else if (kind == QLatin1String("useraccount") && words.size() == 3) {
            // One more account of a user named by an earlier "user" line, from a later file.
            if (!m_accounts[words.at(1)].contains(words.at(2)))
                m_accounts[words.at(1)] << words.at(2);
        } else if (kind == QLatin1String("query") && words.size() >= 3) {
            m_queries.append({words.at(1), parsePairs(words.mid(2).join(u' '))});
        } else if (kind == QLatin1String("order")) {
            Record r = parsePairs(rest);
            m_orders.insert(r.value(6), r);
            if (!m_exchanges.contains(r.value(20)) && !r.value(20).isEmpty())
                m_exchanges << r.value(20);
        } else if (kind == QLatin1String("suborder")) {
            const Record r = parsePairs(rest);
            m_exchOrders.insert(r.value(7), r);
        } else if (kind == QLatin1String("trade")) {
            m_trades << parsePairs(rest);
        } else if (kind == QLatin1String("crossbroker") && words.size() >= 3) {
            m_crossBrokers[words.at(1)] = words.at(2).split(u',', Qt::SkipEmptyParts);
        } else if (kind == QLatin1String("crossorder")) {
            const Record r = parsePairs(rest);
            m_crossOrders.insert(r.value(7), r);
        } else if (kind == QLatin1String("crosstrade")) {
            m_crossTrades << parsePairs(rest);
        } else if (kind == QLatin1String("approval")) {
            m_approvals << parsePairs(rest);
        } else if (kind == QLatin1String("row") && words.size() >= 3) {
            m_rows[words.at(1)] << parsePairs(words.mid(2).join(u' '));
        } else if (kind == QLatin1String("rate") && words.size() >= 3) {
            const QString name = words.at(1) + u'=';
            m_items.insert(name, Record{{0, name}, {3, words.at(2)}});
            if (words.size() >= 4) {
                m_rateMoves.insert(name, words.at(3));
                m_rateSwings.insert(name, {words.at(2), words.at(3)});
            }
        } else if (kind == QLatin1String("item") && words.size() >= 3) {
            m_items.insert(words.at(1), parsePairs(words.mid(2).join(u' ')));
        } else if (kind == QLatin1String("generate") && words.size() >= 5) {
            // Made once the fixture's own records are in: their numbers come after the
            // fixture's, which would otherwise replace the generated exchange orders that
            // their trades name (and take the generated fills on the fixture's orders).
            generated << words;
        } else if (kind == QLatin1String("dbrow") && words.size() >= 3) {
            const QStringList fields = words.mid(2).join(u' ').split(u'|');
            QVariantMap columns;
            for (int f = 0; f + 1 < fields.size(); f += 2)
                columns.insert(fields.at(f), fields.at(f + 1));
            m_databaseRows.append({words.at(1), columns});
        } else if (kind == QLatin1String("refusal") && !rest.isEmpty()) {
            // "refusal account=A9 | 39=-6 | 25=text": the pairs the refusal carries.
            Refusal r;
            for (const QString& part : rest.split(u'|', Qt::SkipEmptyParts)) {
                const QString key = part.section(u'=', 0, 0).trimmed();
                const QString value = part.section(u'=', 1).trimmed();
                if (key == QLatin1String("account"))
                    r.account = value;
                else if (key == QLatin1String("symbol"))
                    r.symbol = value;
                else if (key == QLatin1String("487"))
                    r.extra = value.split(u',', Qt::SkipEmptyParts);
                else if (bool ok = false; key.toInt(&ok), ok)
                    r.pairs.insert(key.toInt(), QString(value).replace(QLatin1String("\\r\\n"),
                                                                       QLatin1String("\r\n")));
            }
            m_refusals << r;
        } else if (kind == QLatin1String("away") && words.size() >= 2) {
            loadAwayExchanges(words.mid(1));
        } else if (kind == QLatin1String("refuse") && words.size() >= 2) {
            m_refusedAccounts.insert(words.at(1));
        } else if (kind == QLatin1String("case") && words.size() >= 2) {
            setCase(words.at(1), words.value(2));
        } else if (kind == QLatin1String("quote") && words.size() >= 6) {
            m_quotes[words.at(1)] = Quote{words.at(2).toDouble(), words.at(3).toDouble(),
                                          words.at(4).toDouble(), words.at(5).toDouble()};
        } else {
            if (error)
                *error = QStringLiteral("line %1 is not of the documented form: %2")
                             .arg(i + 1)
                             .arg(line);
            return false;
        }
    }
    // Numbers of new records start after those of the fixture: past both its count and the
    // highest number it uses, so a fixture numbered with gaps is never met again.
    const auto numberPastRecords = [this] {
        int highest = int(m_orders.size() + m_exchOrders.size() + m_trades.size());
        const auto after = [&highest](const QString& number) {
            highest = std::max(highest, number.mid(1).toInt());
        };
        for (auto it = m_orders.constBegin(); it != m_orders.constEnd(); ++it)
            after(it.key());
        for (auto it = m_exchOrders.constBegin(); it != m_exchOrders.constEnd(); ++it)
            after(it.key());
        for (const Record& trade : std::as_const(m_trades))
            after(trade.value(8));
        m_next = std::max(m_next, highest + 1);
    };
    numberPastRecords();
    for (const QStringList& words : std::as_const(generated))
        generateAccounts(words);
    numberPastRecords();
    return true;
}

void OrderServerSimulator::fitDayUnderClock(const QTime& now) {
    // Every time of day the records hold (order 33 and 501, exchange order and trade 33), in
    // one list: a time fits the same wherever it stands, so an order and its fills keep their
    // order.
    QList<QString*> stamps;
    const auto collect = [&stamps](Record& r, std::initializer_list<int> ids) {
        for (const int id : ids)
            if (auto it = r.find(id); it != r.end() && it.value().size() == 8)
                stamps << &it.value();
    };
    for (Record& r : m_orders)
        collect(r, {33, 501});
    for (Record& r : m_exchOrders)
        collect(r, {33});
    for (Record& r : m_trades)
        collect(r, {33});
    QList<QTime> times;
    for (const QString* s : std::as_const(stamps))
        times << QTime::fromString(*s, QStringLiteral("HH:mm:ss"));
    const QList<QTime> fitted = fitUnderClock(times, now);
    for (qsizetype i = 0; i < stamps.size(); ++i)
        if (fitted.at(i) != times.at(i))
            *stamps.at(i) = fitted.at(i).toString(QStringLiteral("HH:mm:ss"));
}

void OrderServerSimulator::storeRow(const char* table, const Record& r) const {
    if (!m_database)
        return;
    const QString t = QString::fromLatin1(table);
    const QString stamp =
        dayStamp() + (r.value(33).isEmpty() ? clockText() : r.value(33));
    static const char* const statusText[] = {"Reje", "", "Pend", "Part", "Comp", "Canc"};
    const int code = r.value(5).toInt();
    const QString status = QString::fromLatin1(code >= -1 && code <= 4 ? statusText[code + 1] : "");
    if (t == QLatin1String("ZUBTrade_File")) {
        m_database->exec(QStringLiteral("DELETE FROM ZUBTrade_File WHERE Order_No=:n"),
                         {r.value(6)});
        m_database->exec(
            QStringLiteral("INSERT INTO ZUBTrade_File (Order_No, Account, Order_Type, Symbol,"
                           " Quantity, Limit_Price, User_No, Status, Fill, Exchange, reference,"
                           " currency, DateTime_Created, DateTime_Modified) VALUES (:a,:b,:c,:d,"
                           ":e,:f,:g,:h,:i,:j,:k,:n,:l,:m)"),
            {r.value(6), r.value(10), r.value(11), r.value(0), number(r, 4), number(r, 3),
             r.value(13), status, number(r, 34), r.value(20), r.value(74), r.value(23), stamp,
             stamp});
    } else if (t == QLatin1String("Exch_File")) {
        m_database->exec(QStringLiteral("DELETE FROM Exch_File WHERE Exch_No=:n"), {r.value(7)});
        m_database->exec(
            QStringLiteral("INSERT INTO Exch_File (Exch_No, Order_No, Account, Symbol, Quantity,"
                           " Price, user_no, Exchange, Status, DateTime_Created,"
                           " DateTime_Modified) VALUES (:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k)"),
            {r.value(7), r.value(6), r.value(10), r.value(0), number(r, 4), number(r, 3),
             r.value(13), r.value(20), status, stamp, stamp});
    } else {
        m_database->exec(QStringLiteral("DELETE FROM Trans_File WHERE Tran_No=:n"), {r.value(8)});
        m_database->exec(
            QStringLiteral("INSERT INTO Trans_File (Tran_No, Exch_No, Account, Symbol, Quantity,"
                           " Trans_Price, user_no, Order_Type, Status, Trade_Type, exchange,"
                           " DateTime_Created, BrokerID) VALUES (:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k,:l,:m)"),
            {r.value(8), r.value(7), r.value(10), r.value(0), number(r, 4), number(r, 3),
             r.value(13), r.value(11), status, r.value(43).toInt(), r.value(20), stamp,
             r.value(45)});
    }
}

void OrderServerSimulator::auditRow(const QString& action, const Record& order, double quantity) const {
    if (!m_database)
        return;
    const QString stamp =
        dayStamp() + (order.value(33).isEmpty() ? clockText() : order.value(33));
    m_database->exec(QStringLiteral("INSERT INTO zubAuditTrail_File (Order_No, Action, Time_Stamp, User_No,"
                                    " Quantity, Limit_Price, Price1) VALUES (:a,:b,:c,:d,:e,:f,:g)"),
                     {order.value(6), action, stamp, order.value(13), quantity, number(order, 3), number(order, 41)});
}

QList<OrderServerSimulator::AuditEntry> OrderServerSimulator::dayAuditTrail(
    const QStringList& users) const {
    QList<AuditEntry> rows;
    if (!m_database)
        return rows;
    QSet<QString> wanted;
    for (const QString& user : users)
        if (!user.trimmed().isEmpty())
            wanted.insert(user.trimmed().toUpper());
    rt::TQuery query(&m_database->database());
    query.setSQL(
        QStringLiteral("select a.Time_Stamp, a.Order_No, t.Account, t.Symbol, a.Action, a.User_No,"
                       " a.Quantity, a.Limit_Price from zubAuditTrail_File a"
                       " left join ZUBTrade_File t on t.Order_No = a.Order_No"
                       " where a.Time_Stamp >= :day order by a.Time_Stamp, a.Seq"));
    query.ParamByName(QStringLiteral("day")).setAsString(dayStamp().trimmed());
    query.Open();
    for (; !query.Eof(); query.Next()) {
        AuditEntry e;
        e.user = query.Fields(5).AsString();
        if (!wanted.isEmpty() && !wanted.contains(e.user.trimmed().toUpper()))
            continue;
        e.time = query.Fields(0).AsString().section(u' ', 1);
        e.orderNo = query.Fields(1).AsString();
        e.account = query.Fields(2).AsString();
        e.symbol = query.Fields(3).AsString();
        e.action = query.Fields(4).AsString();
        e.quantity = query.Fields(6).AsFloat();
        e.price = query.Fields(7).AsFloat();
        rows << e;
    }
    return rows;
}

void OrderServerSimulator::writeDatabase(TestDatabase& database) const {
    TestDatabase* previous = m_database;
    auto* self = const_cast<OrderServerSimulator*>(this);
    self->m_database = &database;
    // The day's orders start their audit trails; rows written before are dropped, so a second
    // write does not repeat them.
    database.exec(QStringLiteral("DELETE FROM zubAuditTrail_File"), {});
    for (const Record& r : m_orders) {
        storeRow("ZUBTrade_File", r);
        auditRow(QStringLiteral("ADD"), r, number(r, 4));
    }
    for (const Record& r : m_exchOrders)
        storeRow("Exch_File", r);
    for (const Record& r : m_trades)
        storeRow("Trans_File", r);
    storeManualRows();
    for (auto it = m_accounts.begin(); it != m_accounts.end(); ++it) {
        for (const QString& account : it.value()) {
            // Generated accounts come with their whole customer row below.
            if (m_generatedAccounts.contains(account))
                continue;
            database.exec(QStringLiteral("DELETE FROM Customer_File WHERE Account=:a"), {account});
            database.exec(
                QStringLiteral("INSERT INTO Customer_File (Account, user_no) VALUES (:a,:u)"),
                {account, it.key()});
        }
    }
    for (const auto& [table, columns] : m_databaseRows)
        database.addRow(table, columns);
    self->m_database = previous;
}

// --- replies ---

void OrderServerSimulator::holdReplies(bool hold) {
    m_hold = hold;
    if (!hold)
        releaseReplies();
}

void OrderServerSimulator::releaseReplies() {
    const auto held = std::exchange(m_held, {});
    for (const auto& [client, line] : held)
        m_its.sendLine(client, line);
}

void OrderServerSimulator::reply(LineServer& server, int clientId, const QByteArray& line) {
    if (&server == &m_its && m_hold) {
        m_held.append({clientId, line});
        return;
    }
    server.sendLine(clientId, line);
}

void OrderServerSimulator::sendDisconnect(const QString& why, int code) {
    for (int client : m_its.clientIds())
        m_its.sendLine(client, "disconnect|25|" + rt::stringToAnsi(why) + "|39|" +
                                   QByteArray::number(code) + "|");
}

QByteArray OrderServerSimulator::itsName(const QString& name) const {
    if (nameStyle == 1)
        return "ORS_" + rt::stringToAnsi(name);
    if (nameStyle == 2)
        return "#" + rt::stringToAnsi(name) + "#";
    return rt::stringToAnsi(name);
}

// --- the ITS socket ---

// A margin simulation run: its answer is the simulated account's item, with the run's id
// (455): the account's figures as its live item stands, moved by the run's orders as their
// fills would move them (a future's initial margin on its contracts, a stock's value in cash
// and market value). A fixture's "MarginSimulation" rows of the account answer in their place.
void OrderServerSimulator::onSimulation(const QList<QByteArray>& f) {
    const QByteArray word = f.value(0);
    const Record fields = parsePairs(rt::ansiToString(f.mid(1).join('|')));
    const QString run = fields.value(455);
    if (word == "beginsim") {
        m_simulationOrders.insert(run, {});
        return;
    }
    if (word == "simmargin") {
        m_simulationOrders[run].append(fields);
        return;
    }
    if (word != "endsim")
        return;
    const Record& header = fields;
    const QString account = header.value(10);
    const QList<Record> orders = m_simulationOrders.take(run);
    // The run's id and user: the client shows only the answer of its own latest run.
    QByteArray pairs = "455|" + rt::stringToAnsi(header.value(455)) + "|13|" +
                       rt::stringToAnsi(header.value(13)) + "|";
    bool fixed = false;
    for (const QueryRow& q : m_queries)
        if (q.name == QLatin1String("MarginSimulation") && q.attrs.value(10) == account) {
            pairs += pairsOf(q.attrs);
            fixed = true;
        }
    if (!fixed) {
        Record item = simulatedAccount(account, orders);
        item.remove(455);
        item.remove(13);
        // The account's totals name no currency: an item that names one is read as that
        // currency's record of the account, not as its simulated totals.
        item.remove(23);
        pairs += pairsOf(item);
    }
    ++m_simulationRuns;
    pushItem(QStringLiteral("ACCTSIM_") + account, pairs);
    if (onSimulatedAccount)
        onSimulatedAccount(QStringLiteral("ACCTSIM_") + account, pairs);
}

void OrderServerSimulator::onIts(int clientId, const QByteArray& line) {
    if (line.startsWith("PING"))
        return;
    const QList<QByteArray> f = line.split('|');
    const QByteArray word = f.value(0);
    const QByteArray command = f.value(1);
    if (word == "ITS" && command == "verify") {
        const Record r = parsePairs(rt::ansiToString(f.mid(2).join('|')));
        const QString user = r.value(13);
        const QString session = r.value(0);
        if (sessionValid && !sessionValid(user, session)) {
            reply(m_its, clientId,
                  "error|0|" + rt::stringToAnsi(session) + "|39|20|25|Invalid session|");
            return;
        }
        m_itsUsers.insert(clientId, user);
        // The session spells the user as it was typed ("DEMO" for "demo"): its accounts are
        // found under either spelling, as the other user lists find them.
        QStringList accounts;
        for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it)
            if (it.key().compare(user, Qt::CaseInsensitive) == 0)
                accounts << it.value();
        reply(m_its, clientId,
              "session|406|" + rt::stringToAnsi(accounts.join(u',')) + "|13|" + rt::stringToAnsi(user) + "|");
        return;
    }
    if (word == "ITS" && command == "attribute" && attributeCommand(line))
        return;
    if (word == "ITS" && command == "customquery") {
        customQuery(clientId, f);
        return;
    }
    if (word == "MAM") {
        onSimulation(f.mid(1));
        return;
    }
    if (word == "SYSCONN" && command == "deviceaccount") {
        // A device unbound (5 = 0): the client's next LoadRememberDevice leaves it out.
        const Record r = parsePairs(rt::ansiToString(f.mid(2).join('|')));
        if (r.value(5) == QLatin1String("0"))
            m_queries.removeIf([&](const QueryRow& q) {
                return q.name.compare(QLatin1String("LoadRememberDevice"), Qt::CaseInsensitive) == 0 &&
                       q.attrs.value(10).compare(r.value(10), Qt::CaseInsensitive) == 0 &&
                       q.attrs.value(126) == r.value(126);
            });
        return;
    }
    if (word == "ITS" && command == "sendmessage") {
        // A settlement instruction: the back office takes it and names its reference.
        const Record r = parsePairs(rt::ansiToString(f.mid(2).join('|')));
        m_settlements << r;
        addInternalMessage(r);
        reply(m_its, clientId,
              "sendmessage|161|" + rt::stringToAnsi(r.value(161)) + "|160|SI" +
                  QByteArray::number(m_settlements.size()) + "|");
        return;
    }
    if (word == "ITS" && command == "queryaccount") {
        // The reply carries each account's figures: an internet client has no ACCT_ item of
        // its own account (whose id is the user id), so this is where its balances come from.
        QStringList ids;
        const QString own = m_itsUsers.value(clientId);
        if (!own.isEmpty() && m_items.contains(QStringLiteral("ACCT_") + own))
            ids << own;
        for (const QStringList& accounts : m_accounts)
            for (const QString& id : accounts)
                if (!ids.contains(id))
                    ids << id;
        for (const QString& id : ids) {
            Record figures = account(id);
            figures.insert(10, id);
            // The pairs follow the word at once: the client reads the reply as an image.
            reply(m_its, clientId, "queryaccount|" + pairsOf(figures));
        }
        return;
    }
    if (word == "ITS" && (command == "querysuborder" || command == "querytrade")) {
        const QList<Record> records = command == "querysuborder" ? m_exchOrders.values() : tradesAsTheyStand();
        int n = 0;
        for (const Record& r : records)
            if (sessionSees(m_its, clientId,
                            command == "querysuborder" ? QStringLiteral("SUBORDER_")
                                                       : QStringLiteral("TRADE_"),
                            r))
                reply(m_its, clientId, command + "|" + QByteArray::number(++n) + "|" + pairsOf(r));
        return;
    }
    if (word == "ORD") {
        onOrd(m_its, clientId, f.mid(1).join('|'));
        return;
    }
    if (word == "RISK") {
        riskCommand(m_its, clientId, f.mid(1).join('|'));
        return;
    }
    if (word == "DDS" && command == "image" && isBroadcastItem(rt::ansiToString(f.value(2)))) {
        relayBroadcast(rt::ansiToString(f.value(2)), f.mid(3).join('|'));
        return;
    }
    if ((word == "DDS" || word == "ADDS") && (command == "open" || command == "list")) {
        openItem(m_its, clientId, f.value(2), rt::ansiToString(f.value(2)), command == "list",
                 false);
        return;
    }
    if ((word == "DDS" || word == "ADDS") && command == "close") {
        m_live.removeIf([&](const Live& l) {
            return l.server == &m_its && l.clientId == clientId && l.key == f.value(2);
        });
    }
}

namespace {

// A query's user parameter names one user or a comma list of them (an executive's members),
// bare or in single quotes.
bool userMatches(const QString& rowUser, const QString& asked) {
    for (const QString& entry : asked.split(u',')) {
        QString user = entry.trimmed();
        if (user.size() >= 2 && user.startsWith(u'\'') && user.endsWith(u'\''))
            user = user.mid(1, user.size() - 2);
        if (rowUser.compare(user, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

void OrderServerSimulator::customQuery(int clientId, const QList<QByteArray>& f) {
    const Record request = parsePairs(rt::ansiToString(f.mid(2).join('|')));
    const QString name = request.value(457);
    // One "n/m" line per row, or "0/0" when none.
    // The turnover rows answer with the request's id (74), as the client takes only those.
    const bool echoRequestId = name.compare(QLatin1String("LoadCTFAllData"), Qt::CaseInsensitive) == 0;
    const auto answerRows = [&](const QList<Record>& found) {
        for (int i = 0; i < found.size(); ++i) {
            Record row = found.at(i);
            row.insert(457, name);
            if (echoRequestId)
                row.insert(74, request.value(74));
            reply(m_its, clientId,
                  "customquery|" + QByteArray::number(i + 1) + "/" +
                      QByteArray::number(found.size()) + "|" + pairsOf(row));
        }
        if (found.isEmpty())
            reply(m_its, clientId,
                  "customquery|0/0|457|" + rt::stringToAnsi(name) + "|" +
                      (echoRequestId ? "74|" + rt::stringToAnsi(request.value(74)) + "|" : QByteArray()));
    };
    if (name == QLatin1String("GetInternalMessageInfo")) {
        internalMessageQuery(clientId, request);
        return;
    }
    // Position calls come from the day's holdings where the fixture has them.
    if (name.startsWith(QLatin1String("LoadPosCallBy")) &&
        std::any_of(m_queries.begin(), m_queries.end(),
                    [](const QueryRow& q) { return q.name == QLatin1String("LoadPosCall"); })) {
        answerRows(posCallRows(request));
        return;
    }
    if (QList<Record> found; accountRowsQuery(name, request, found)) {
        answerRows(found);
        return;
    }
    if (QList<Record> day; dayRecordsQuery(clientId, name, request, day)) {
        answerRows(day);
        return;
    }
    if (QList<Record> manual; manualQuery(name, manual)) {
        answerRows(manual);
        return;
    }
    if (name == QLatin1String("LoadHistoryOrders") || name == QLatin1String("LoadHistorySubOrders") ||
        name == QLatin1String("LoadHistoryTrades")) {
        historyQuery(clientId, name, request);
        return;
    }
    if (name == QLatin1String("LoadConsentResult")) {
        consentQuery(clientId, request);
        return;
    }
    if (name == QLatin1String("InsertConsentResult")) {
        Record row = request;
        row.insert(457, QStringLiteral("LoadConsentResult"));
        m_queries.append({QStringLiteral("LoadConsentResult"), row});
        reply(m_its, clientId, "customquery|1/1|457|InsertConsentResult|");
        return;
    }
    // The user's own external set: the first record of a save (start flag 74 = 1) drops the
    // user's rows, every record after it (74 = 0) replaces the row of its symbol.
    if (name == QLatin1String("InsertExternalPosition")) {
        insertExternalPosition(request);
        reply(m_its, clientId,
              "customquery|1/1|457|InsertExternalPosition|2|" + rt::stringToAnsi(request.value(2)) + "|");
        return;
    }
    // External positions are asked for by account, whatever the letter case the login gave.
    if (name == QLatin1String("LoadExternalPosition")) {
        answerRows(externalPositionRows(request.value(10)));
        return;
    }
    // External positions: a save or update replaces the account's row of the symbol, a
    // removal drops it; later loads of the run answer what was kept.
    if (name == QLatin1String("SaveExternalPosition") ||
        name == QLatin1String("UpdateExternalPosition") ||
        name == QLatin1String("RemoveExternalPosition")) {
        const QString account = request.value(10), symbol = request.value(0);
        m_queries.removeIf([&](const QueryRow& q) {
            return q.name == QLatin1String("LoadExternalPosition") &&
                   q.attrs.value(10) == account && q.attrs.value(0) == symbol;
        });
        if (name != QLatin1String("RemoveExternalPosition"))
            m_queries.append(
                {QStringLiteral("LoadExternalPosition"),
                 Record{{10, account}, {0, symbol}, {4, request.value(4)}, {3, request.value(3)}}});
        reply(m_its, clientId, "customquery|1/1|457|" + rt::stringToAnsi(name) + "|");
        return;
    }
    // Margin methods are asked for by user (10, one user) or by users (13, a comma list); a
    // row names its user in 13 and its account in 10.
    if (name == QLatin1String("LoadPositionMarginMethod")) {
        const QStringList users = request.value(13).split(u',', Qt::SkipEmptyParts);
        QList<Record> found;
        for (const QueryRow& q : m_queries)
            if (q.name == name &&
                ((!request.value(10).isEmpty() &&
                  q.attrs.value(13).compare(request.value(10), Qt::CaseInsensitive) == 0) ||
                 users.contains(q.attrs.value(13), Qt::CaseInsensitive)))
                found << q.attrs;
        answerRows(found);
        return;
    }
    // A master's sub-accounts are asked for by the master (10); a row names the master in 0
    // and the sub-account in 10.
    if (name == QLatin1String("LoadMasterAccounts")) {
        QList<Record> found;
        for (const QueryRow& q : m_queries)
            if (q.name == name &&
                q.attrs.value(0).compare(request.value(10), Qt::CaseInsensitive) == 0)
                found << q.attrs;
        answerRows(found);
        return;
    }
    bool known = false;
    QList<Record> rows;
    for (const QueryRow& q : m_queries) {
        if (q.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        known = true;
        bool match = true;
        for (auto it = request.begin(); it != request.end() && match; ++it) {
            if (it.key() != 457 && !it.value().isEmpty() && q.attrs.contains(it.key()))
                // User ids arrive as the login typed them (upper case); the server's
                // are not case-sensitive, nor are its account ids (an internet client asks
                // for its own account's fees by its user id, "demo" for DEMO).
                match = it.key() == 13 ? userMatches(q.attrs.value(it.key()), it.value())
                        : it.key() == 10
                            ? q.attrs.value(10).compare(it.value(), Qt::CaseInsensitive) == 0
                            : q.attrs.value(it.key()) == it.value();
        }
        if (match)
            rows << q.attrs;
    }
    // An account's current cash and limit are what its items stand at (its start moved by the
    // day's fills, those booked before the login too), not the start the rows were written with.
    const bool accountRows = name.compare(QLatin1String("LoadUserAccounts"), Qt::CaseInsensitive) == 0;
    if (accountRows || name.compare(QLatin1String("LoadCurrencyBal"), Qt::CaseInsensitive) == 0)
        for (Record& row : rows) {
            const Record item = accountRows ? account(row.value(10).trimmed())
                                            : m_items.value(QStringLiteral("ACCT_") + row.value(10).trimmed() +
                                                            u'_' + row.value(23));
            const std::pair<int, int> figures[] = {{accountRows ? 210 : 156, 156}, {accountRows ? 209 : 155, 155}};
            for (const auto& [field, figure] : figures)
                if (row.contains(field) && item.contains(figure))
                    row.insert(field, item.value(figure));
        }
    if (known && !accountRows && name.compare(QLatin1String("LoadCurrencyBal"), Qt::CaseInsensitive) == 0)
        rows << currencyItemsWithoutRows(request, rows);
    if (!known) {
        reply(m_its, clientId,
              "error|CUSTOMQUERY|9|CUSTOMQUERY|457|" + rt::stringToAnsi(name) +
                  "|39|99|25|Unknown query|");
        return;
    }
    answerRows(rows);
}

QList<OrderServerSimulator::Record> OrderServerSimulator::currencyItemsWithoutRows(
    const Record& request, const QList<Record>& rows) const {
    // The user of each account, as its account and balance rows name it.
    QHash<QString, QString> users;
    for (const QueryRow& q : m_queries)
        if ((q.name == QLatin1String("LoadUserAccounts") || q.name == QLatin1String("LoadCurrencyBal")) &&
            !q.attrs.value(13).isEmpty())
            users.insert(q.attrs.value(10).trimmed().toUpper(), q.attrs.value(13));
    const QString askedAccount = request.value(10).trimmed(), askedUser = request.value(13).trimmed();
    QList<Record> born;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const Record& item = it.value();
        const QString account = item.value(10).trimmed(), currency = item.value(23);
        if (account.isEmpty() || currency.isEmpty() || it.key() != QStringLiteral("ACCT_") + account + u'_' + currency)
            continue;
        const QString user = users.value(account.toUpper());
        if ((!askedAccount.isEmpty() && account.compare(askedAccount, Qt::CaseInsensitive) != 0) ||
            (!askedUser.isEmpty() && (user.isEmpty() || !userMatches(user, askedUser))) ||
            (askedAccount.isEmpty() && askedUser.isEmpty()))
            continue;
        const bool listed = std::any_of(rows.cbegin(), rows.cend(), [&](const Record& row) {
            return row.value(10).trimmed().compare(account, Qt::CaseInsensitive) == 0 && row.value(23) == currency;
        });
        if (listed)
            continue;
        // A currency the account first held in the day starts from nothing.
        Record row{{10, account}, {23, currency}, {186, item.value(186, QStringLiteral("0.00"))}, {185, item.value(185, QStringLiteral("0.00"))}};
        if (!user.isEmpty())
            row.insert(13, user);
        for (const int id : {156, 155})
            row.insert(id, item.value(id, QStringLiteral("0.00")));
        born << row;
    }
    return born;
}

void OrderServerSimulator::setHistory(const QList<Record>& orders, const QList<Record>& exchOrders,
                                      const QList<Record>& trades) {
    m_historyOrders = orders;
    m_historyExchOrders = exchOrders;
    m_historyTrades = trades;
}

void OrderServerSimulator::historyQuery(int clientId, const QString& name, const Record& request) {
    // The user parameter is the client's wish; what a session may see is its own user and,
    // for an executive, the members the server lists for it.
    const QStringList allowed = usersSessionSees(clientId);
    const QStringList asked = request.value(13).split(u',', Qt::SkipEmptyParts);
    const QString from = request.value(33).trimmed();
    const QDate toDay = QDate::fromString(request.value(501).trimmed(), QStringLiteral("yyyy-MM-dd"));
    const QString before = toDay.isValid() ? toDay.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : QString();
    const QList<Record>& source = name == QLatin1String("LoadHistoryOrders")      ? m_historyOrders
                                  : name == QLatin1String("LoadHistorySubOrders") ? m_historyExchOrders
                                                                                  : m_historyTrades;
    QList<Record> found;
    for (const Record& r : source) {
        const QString user = r.value(13);
        if (!allowed.contains(user, Qt::CaseInsensitive))
            continue;
        if (!asked.isEmpty() && !asked.contains(user, Qt::CaseInsensitive))
            continue;
        // Account ids arrive as typed, like user ids.
        if (!request.value(10).isEmpty() &&
            r.value(10).compare(request.value(10), Qt::CaseInsensitive) != 0)
            continue;
        const QString at = r.value(33);
        if (!from.isEmpty() && at < from)
            continue;
        if (!before.isEmpty() && at >= before)
            continue;
        found << r;
    }
    for (int i = 0; i < found.size(); ++i) {
        Record row = found.at(i);
        row.insert(457, name);
        reply(m_its, clientId,
              "customquery|" + QByteArray::number(i + 1) + "/" + QByteArray::number(found.size()) + "|" +
                  pairsOf(row));
    }
    if (found.isEmpty())
        reply(m_its, clientId, "customquery|0/0|457|" + rt::stringToAnsi(name) + "|");
}

void OrderServerSimulator::setConnectionMode(const QString& mode) {
    const QString m = mode.trimmed();
    internetClients = m.startsWith(u'I', Qt::CaseInsensitive) || m.startsWith(u'M', Qt::CaseInsensitive);
}

bool OrderServerSimulator::onUserList(const Record& order) const {
    return !internetClients || order.value(10).compare(order.value(13), Qt::CaseInsensitive) == 0;
}

QList<OrderServerSimulator::Record> OrderServerSimulator::recordsOf(const QString& name) const {
    QList<Record> out;
    const auto after = [&](const char* prefix) { return name.mid(int(qstrlen(prefix))); };
    if (name.startsWith(QLatin1String("ORDA_"))) {
        for (const Record& r : m_orders)
            if (r.value(10) == after("ORDA_"))
                out << r;
    } else if (name.startsWith(QLatin1String("ORD_")) || name.startsWith(QLatin1String("ORDN_"))) {
        // User ids are not case-sensitive: the client asks with the login as the session
        // spells it. ORDN_ is the same list under the supervisor's name.
        const QString user = name.section(u'_', 1);
        for (const Record& r : m_orders)
            if (r.value(13).compare(user, Qt::CaseInsensitive) == 0 && onUserList(r))
                out << r;
    } else if (name.startsWith(QLatin1String("SUBORDER_"))) {
        for (const Record& r : m_exchOrders)
            if (r.value(20) == after("SUBORDER_"))
                out << r;
    } else if (name.startsWith(QLatin1String("TRADE_"))) {
        for (const Record& r : m_trades)
            if (r.value(20) == after("TRADE_") && r.value(43).toInt() == 0)
                out << r;
    } else if (name.startsWith(QLatin1String("CMPTRD_"))) {
        const QString exchange = name.section(u'_', 1, 1);
        for (const Record& r : m_trades)
            if (r.value(20) == exchange)
                out << r;
    } else if (name.startsWith(QLatin1String("APPR_"))) {
        for (const Record& r : m_approvals)
            if (r.value(13) == after("APPR_"))
                out << r;
    } else if (m_rows.contains(name)) {
        out = m_rows.value(name);
    } else if (m_items.contains(name)) {
        out << m_items.value(name);
    } else if (name.startsWith(QLatin1String("ACCT_"))) {
        // "ACCT_<account>" of a known account before anything moved it, or its base-currency
        // item "ACCT_<account>_HKD": every account holds its base currency, at zero if nothing
        // started it.
        QString account = after("ACCT_");
        const QString currency = QStringLiteral("HKD");
        const auto isKnown = [this](const QString& id) {
            for (const QStringList& accounts : m_accounts)
                if (accounts.contains(id))
                    return true;
            return false;
        };
        bool known = isKnown(account);
        if (!known && account.endsWith(QLatin1String("_") + currency)) {
            account.chop(currency.size() + 1);
            known = isKnown(account);
            // The base currency's item before anything moved it: its balance row, else what of
            // the account's money and limit its other currencies do not hold.
            if (known) {
                Record start = currencyBalanceStart(account, currency);
                out << (start.isEmpty() ? ownCurrencyRemainder(account, this->account(account)) : start);
                return out;
            }
        }
        // Another currency's item exists once the account's balance row of that currency or a
        // fill started it (it is then an item above): a currency the account does not hold opens
        // with no image, not as a record of zeros the client would show as a held currency.
        if (known)
            out << Record{{10, account}, {23, currency}};
    } else if (name.startsWith(QLatin1String("SUMMARY_"))) {
        out << Record{{20, after("SUMMARY_")}, {4, QString::number(m_orders.size())}};
    } else if (name == QLatin1String("EXCHANGE")) {
        // The exchanges whose order and trade items a client opens, one row each.
        for (const QString& exchange : m_exchanges)
            out << Record{{0, exchange}};
    } else if (name.startsWith(QLatin1String("cutloss_"))) {
        // No cut-loss order is pending for any account.
        out << Record{{10, after("cutloss_")}, {5, QStringLiteral("0")}};
    } else if (name.startsWith(QLatin1String("sessionmon_"))) {
        // The session monitor of an application lists the user's accounts as on line.
        const QString user = name.section(u'_', 2);
        for (auto it = m_accounts.begin(); it != m_accounts.end(); ++it)
            if (it.key().compare(user, Qt::CaseInsensitive) == 0)
                for (const QString& account : it.value())
                    out << Record{{13, account}, {5, QStringLiteral("1")}};
    }
    return out;
}

void OrderServerSimulator::openItem(LineServer& server, int clientId, const QByteArray& key,
                                    const QString& name, bool list, bool group) {
    if (group) {
        QStringList members = m_exchanges;
        if (m_rows.contains(name)) {
            members.clear();
            for (const Record& row : m_rows.value(name))
                members << row.value(0);
        }
        QByteArray line = "image|" + key + "|";
        for (int i = 0; i < members.size(); ++i)
            line += QByteArray::number(1400 + i) + "|" + rt::stringToAnsi(members.at(i)) + "|";
        reply(server, clientId, line);
        return;
    }
    if (&server == &m_its)
        startCurrencyItem(name);
    // The greeting broadcast is the internet clients': the desks' feed opens it empty.
    QList<Record> records =
        isBroadcastItem(name) && &server != &m_its ? QList<Record>() : recordsOf(name);
    const bool isRecordFeed =
        name.startsWith(QLatin1String("ORD")) || name.startsWith(QLatin1String("SUBORDER_")) ||
        name.startsWith(QLatin1String("TRADE_")) || name.startsWith(QLatin1String("CMPTRD_")) ||
        name.startsWith(QLatin1String("APPR_")) || name.startsWith(QLatin1String("SUMMARY_")) ||
        name.startsWith(QLatin1String("ACCT")) || name.startsWith(QLatin1String("CALCD_")) ||
        name == QLatin1String("BankBalance") || name == QLatin1String("bindstat") ||
        name.startsWith(QLatin1String("ERRORD_")) || name.startsWith(QLatin1String("SUBERROR_")) ||
        name.startsWith(QLatin1String("REQ_")) ||
        // A user's margin call list exists before any of its accounts is on a call.
        name.startsWith(QLatin1String("MC_")) ||
        name == QLatin1String("ORVOERROR") || name == QLatin1String("ORVO_ERROR") ||
        isBroadcastItem(name) || name == QLatin1String("SIInternalMsg") ||
        // A member user with no account on line has an empty session monitor, not a
        // missing one: "not found" here reads as an invalid session to the client.
        name.startsWith(QLatin1String("sessionmon_"));
    if (records.isEmpty() && !isRecordFeed) {
        reply(server, clientId, "error|" + key + "|25|" + key + " not found|39|20|");
        return;
    }
    m_live.removeIf([&](const Live& l) {
        return l.server == &server && l.clientId == clientId && l.key == key;
    });
    m_live.append(Live{&server, clientId, key, name, list});
    if (&server == &m_its &&
        (name.startsWith(QLatin1String("SUBORDER_")) || name.startsWith(QLatin1String("TRADE_")))) {
        const QString opened = m_itsUsers.value(clientId).toUpper() + u'|' + name;
        const bool again = m_itemsOpened.contains(opened);
        m_itemsOpened.insert(opened);
        if ((again && sessionKeepsItems) || (itemsCarryNoDay && !internetClients))
            return;
    }
    // An item's image is each trade once as it stands now, on every link: the client has
    // the day as it stands already (its database, its queries), and the day's corrections
    // heard again in the order made would take its trades back to figures corrected since,
    // and tell the trader of a disagreement the server never had. A correction made while
    // the client listens comes as the update it is.
    if (name.startsWith(QLatin1String("TRADE_")) || name.startsWith(QLatin1String("CMPTRD_"))) {
        const QList<Record> standing = tradesAsTheyStand();
        records.removeIf([&](const Record& r) { return !standing.contains(r); });
    }
    for (int i = 0; i < records.size(); ++i) {
        if (!sessionSees(server, clientId, name, records.at(i)))
            continue;
        const QByteArray itemKey = &server == &m_its
                                       ? itsName(name)
                                       : (list ? key + "_" + QByteArray::number(i + 1) : key);
        reply(server, clientId, "image|" + itemKey + "|" + pairsOf(records.at(i)));
    }
    // A status item opened late hears every exchange and market once, as a listener from
    // the start of the day heard them, not only the one that reported last.
    const QByteArray itemKey = &server == &m_its ? itsName(name) : key;
    for (const Record& state : m_marketStates.value(name))
        reply(server, clientId, "update|" + itemKey + "|" + pairsOf(state));
}

bool OrderServerSimulator::isBroadcastItem(const QString& name) {
    return name == QLatin1String("broadcast") || name == QLatin1String("broadcast_reply");
}

int OrderServerSimulator::relayBroadcast(const QString& name, const QByteArray& pairs) {
    // Each message stands alone: it is not merged into the item, so no field of an earlier
    // message (its users, its id) rides along, and a late subscriber does not hear it again.
    QByteArray body = pairs;
    if (!body.isEmpty() && !body.endsWith('|'))
        body += '|';
    relayed << QPair<QString, QByteArray>(name, body);
    int sent = 0;
    for (const Live& l : QList<Live>(m_live)) {
        if (l.name != name)
            continue;
        const QByteArray key = l.server == &m_its ? itsName(name) : l.key;
        reply(*l.server, l.clientId, "image|" + key + "|" + body);
        ++sent;
    }
    if (onRelayed)
        onRelayed(name, body);
    return sent;
}

int OrderServerSimulator::pushItem(const QString& name, const QByteArray& pairs) {
    if (isBroadcastItem(name))
        return relayBroadcast(name, pairs);
    if (m_rows.contains(name))
        return pushListRow(name, pairs);
    const Record changes = parsePairs(QString::fromUtf8(pairs));
    // A rate item is "<ccy>=": what it held before, to move the totals converted at it.
    const bool rate = name.endsWith(u'=') && changes.contains(3);
    const QString currency = rate ? name.chopped(1) : QString();
    const double rateBefore = rate ? rateOf(currency) : 0;
    Record& item = m_items[name];
    for (auto it = changes.begin(); it != changes.end(); ++it)
        item.insert(it.key(), it.value());
    if (name == QLatin1String("EXCH_STATUS") || name == QLatin1String("MARKET_STATUS")) {
        Record& state = m_marketStates[name][changes.value(20) + u'|' + changes.value(75)];
        for (auto it = changes.begin(); it != changes.end(); ++it)
            state.insert(it.key(), it.value());
    }
    int sent = 0;
    const bool userList = name.startsWith(QLatin1String("ORD_"));
    for (const Live& l : QList<Live>(m_live)) {
        if (userList ? l.name.compare(name, Qt::CaseInsensitive) != 0 : l.name != name)
            continue;
        const QByteArray key = l.server == &m_its ? itsName(name) : (l.list ? l.key + "_1" : l.key);
        reply(*l.server, l.clientId, "update|" + key + "|" + pairsOf(changes));
        ++sent;
    }
    // The clients hear the rate before the totals worked at it.
    if (rate)
        reconvertAccounts(currency, rateBefore, rateOf(currency));
    return sent;
}

// --- the ORDDDS socket ---

void OrderServerSimulator::onOrddds(int clientId, const QByteArray& line) {
    if (line.startsWith("PING"))
        return;
    const QList<QByteArray> f = line.split('|');
    if (f.size() < 3)
        return;
    // A session line asks the server to accept the link; the client holds its requests
    // until then.
    if (f.at(0) == "session") {
        m_orddds.sendLine(clientId, "verified|");
        return;
    }
    if (f.at(0) == "listsetup") {
        listSetup(f);
        return;
    }
    if (f.at(0) == "close") {
        m_live.removeIf([&](const Live& l) {
            return l.server == &m_orddds && l.clientId == clientId && l.key == f.at(1);
        });
        return;
    }
    if (f.at(0) == "image" && isBroadcastItem(rt::ansiToString(f.at(1)))) {
        relayBroadcast(rt::ansiToString(f.at(1)), f.mid(2).join('|'));
        return;
    }
    const QString name = rt::ansiToString(f.value(2));
    if (f.at(0) == "open") {
        const bool group = (name == QLatin1String("EXCHANGE") || m_rows.contains(name)) &&
                           f.at(1).contains("_GROUP");
        openItem(m_orddds, clientId, f.at(1), name, false, group);
    } else if (f.at(0) == "list") {
        openItem(m_orddds, clientId, f.at(1), name, true, false);
    }
}

// Sends a changed record to every live subscriber of a name on both feeds; on a list the
// record keeps its row number.
bool OrderServerSimulator::sessionSees(const LineServer& server, int clientId, const QString& name,
                                       const Record& record) const {
    // An executive's and a desk's sessions hear every exchange order and trade (their cross
    // and manual-trade devices list other users'); an internet client only its own accounts'.
    const QString own = m_itsUsers.value(clientId);
    if (!internetClients || &server != &m_its || own.isEmpty())
        return true;
    if (!name.startsWith(QLatin1String("SUBORDER_")) && !name.startsWith(QLatin1String("TRADE_")) &&
        !name.startsWith(QLatin1String("CMPTRD_")))
        return true;
    QStringList accounts{own};
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it)
        if (it.key().compare(own, Qt::CaseInsensitive) == 0)
            accounts << it.value();
    return accounts.contains(record.value(10).trimmed(), Qt::CaseInsensitive);
}

void OrderServerSimulator::publishRecord(const QString& name, const Record& record, bool) {
    // User ids are not case-sensitive: a user's error item reaches it however it is spelt.
    const bool userList = name.startsWith(QLatin1String("ORD_")) ||
                          name.startsWith(QLatin1String("ORDN_")) ||
                          name.startsWith(QLatin1String("ERRORD_"));
    for (const Live& l : QList<Live>(m_live)) {
        if (userList ? l.name.compare(name, Qt::CaseInsensitive) != 0 : l.name != name)
            continue;
        if (!sessionSees(*l.server, l.clientId, name, record))
            continue;
        QByteArray key = l.key;
        if (l.server == &m_its) {
            key = itsName(name);
        } else if (l.list) {
            const QList<Record> rows = recordsOf(name);
            int row = 0;
            for (int i = 0; i < rows.size(); ++i)
                if (rows.at(i).value(6) == record.value(6))
                    row = i + 1;
            key += "_" + QByteArray::number(row);
        }
        reply(*l.server, l.clientId, "image|" + key + "|" + pairsOf(record));
    }
    if (onPublished)
        onPublished(name, record);
}

void OrderServerSimulator::enterOrder(const Record& order) {
    m_orders.insert(order.value(6), order);
    if (!m_exchanges.contains(order.value(20)) && !order.value(20).isEmpty())
        m_exchanges << order.value(20);
    publishOrder(order.value(6));
}

void OrderServerSimulator::publishOrder(const QString& orderNo) {
    const Record order = m_orders.value(orderNo);
    storeRow("ZUBTrade_File", order);
    if (onUserList(order)) {
        publishRecord(QStringLiteral("ORD_") + order.value(13), order, true);
        publishRecord(QStringLiteral("ORDN_") + order.value(13), order, true);
    }
    publishRecord(QStringLiteral("ORDA_") + order.value(10), order, true);
}

// --- order commands ---

bool OrderServerSimulator::overApprovalLimit(const Record& order) const {
    // The user's approval limit is the risk attribute the fixture gives the order server
    // (APPROVALLIMIT of the user on ORD), as the desks read it.
    for (const QueryRow& q : m_queries)
        if (q.name == QLatin1String("LoadRiskManAttributeValue") && q.attrs.value(200) == QLatin1String("ORD") &&
            q.attrs.value(203) == QLatin1String("APPROVALLIMIT") &&
            q.attrs.value(202).compare(order.value(13), Qt::CaseInsensitive) == 0)
            return number(order, 3) * number(order, 4) > q.attrs.value(204).toDouble();
    return false;
}

bool OrderServerSimulator::refuseByCheck(const Record& order) {
    // A resend the user chose in the refusal dialog passes: for approval or anyway (status
    // 5 or 6), as an odd lot (order kind 3) or confirmed (bit 0x40 of 489).
    const int status = order.value(5).toInt();
    if (status == 5 || status == 6 || (order.value(40).toInt() & 0xF) == 3 ||
        (order.value(489).toInt() & 0x40))
        return false;
    const auto refuse = [&](const Record& pairs, const QStringList& extraPairs) {
        Record refused = order;
        refused.remove(6);
        refused.insert(5, QStringLiteral("-1"));
        for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
            refused.insert(it.key(), it.value());
        if (!extraPairs.isEmpty()) {
            QStringList extra = refused.value(487).split(u',', Qt::SkipEmptyParts);
            extra << extraPairs;
            refused.insert(487, extra.join(u','));
        }
        m_refused << refused;
        publishRecord(QStringLiteral("ERRORD_") + order.value(13), refused, false);
        return true;
    };
    // A fractional order trades by its own rule, not in board lots.
    const qint64 lot =
        boardLotOf && !(order.value(491).toUInt() & 0x2000000u) ? boardLotOf(order.value(0)) : 0;
    if (lot > 1 && std::fmod(number(order, 4), double(lot)) != 0)
        return refuse({{39, QStringLiteral("1")},
                       {464, QStringLiteral("0")},
                       {25, QStringLiteral("Odd lot order")}},
                      {});
    if (refuseUncoveredSales && order.value(11) == QLatin1String("1") &&
        order.value(101).toInt() != 1) {
        const int type = instrument(order).productType;
        const double sellable =
            type != 2 && type != 3 ? sellableQuantity(order.value(10), order) : 0;
        if (type != 2 && type != 3 && number(order, 4) > sellable + 1e-9)
            return refuse({{39, QStringLiteral("-5")},
                           {464, QStringLiteral("-50002")},
                           {25, QStringLiteral("Short sell: the account holds %1 to sell")
                                    .arg(num(std::max(0.0, sellable)))}},
                          {});
    }
    for (const Refusal& r : m_refusals) {
        if ((!r.account.isEmpty() && r.account != order.value(10)) ||
            (!r.symbol.isEmpty() && r.symbol != order.value(0)))
            continue;
        return refuse(r.pairs, r.extra);
    }
    return false;
}

double OrderServerSimulator::sellableQuantity(const QString& accountId, const Record& order) {
    // The book as the fills keep it: the login may spell the account otherwise.
    QString owner = accountId;
    for (auto it = m_book.cbegin(); it != m_book.cend(); ++it)
        if (it.key().compare(accountId, Qt::CaseInsensitive) == 0 &&
            it.value().contains(order.value(0)))
            owner = it.key();
    const Instrument contract = instrument(order);
    double held = startedHolding(owner, order, contract.contractSize, MarginRates(), false).qty;
    for (const Record& r : std::as_const(m_orders))
        if (working(r) && r.value(11) == QLatin1String("1") && r.value(0) == order.value(0) &&
            r.value(10).compare(accountId, Qt::CaseInsensitive) == 0)
            held -= number(r, 4) - number(r, 34);
    return held;
}

void OrderServerSimulator::addTrade(const Record& pairs) {
    // A booked trade of a manual order: it fills the exchange order it names.
    const QString exchNo = pairs.value(7);
    if (!m_exchOrders.contains(exchNo))
        return;
    const QString orderNo = m_exchOrders.value(exchNo).value(6);
    if (!m_orders.contains(orderNo))
        return;
    Record& order = m_orders[orderNo];
    const double qty = number(pairs, 4);
    const double filled = number(order, 34) + qty;
    order.insert(34, num(filled));
    order.insert(5, filled >= number(order, 4) ? QStringLiteral("3") : QStringLiteral("2"));
    Record trade = pairs;
    trade.insert(6, orderNo);
    trade.insert(8, QStringLiteral("T%1").arg(m_next++));
    trade.insert(5, QStringLiteral("3"));
    trade.insert(10, order.value(10));
    trade.insert(13, order.value(13));
    trade.insert(20, order.value(20));
    order.insert(1113, trade.value(8));
    // The order's image states what it has been charged with this fill, as the cash is.
    stateCharges(order, m_chargedValue.value(orderNo) +
                            qty * number(pairs, 3) * instrument(order).contractSize);
    m_trades << trade;
    movePosition(trade);
    Record& exch = m_exchOrders[exchNo];
    exch.insert(5, order.value(5));
    exch.insert(34, order.value(34));
    publishRecord(QStringLiteral("SUBORDER_") + exch.value(20), exch, false);
    publishRecord(QStringLiteral("TRADE_") + trade.value(20), trade, false);
    publishOrder(orderNo);
}

void OrderServerSimulator::moveTrades(const Record& pairs) {
    const QString from = pairs.value(15);
    const QString to = pairs.value(6);
    if (from == to || !m_orders.contains(from) || !m_orders.contains(to))
        return;
    Record& source = m_orders[from];
    Record& target = m_orders[to];
    for (int tag : {0, 10, 11})  // symbol, account, side
        if (source.value(tag) != target.value(tag))
            return;
    // The moved fills leave their exchange orders with what they traded (nothing of it goes
    // back to the market) and land on an exchange order of the target made for them, so the
    // target's own exchange orders keep what they queue.
    const QString targetExch = QStringLiteral("E%1").arg(m_next++);
    QHash<QString, double> leaving;  // source exchange order -> quantity moved off it
    QList<int> moved;
    double qty = 0;
    for (int i = 0; i < m_trades.size(); ++i) {
        Record& t = m_trades[i];
        if (t.value(6) != from || t.value(5).toInt() == 4 || t.value(5).toInt() == -1)
            continue;
        leaving[t.value(7)] += number(t, 4);
        qty += number(t, 4);
        t.insert(6, to);
        t.insert(7, targetExch);
        moved << i;
    }
    if (moved.isEmpty())
        return;
    // The status follows the fills: filled, partly filled, or working again.
    auto refill = [](Record& order, double filled) {
        order.insert(34, num(filled));
        const int status = order.value(5).toInt();
        if (status == 1 || status == 2 || status == 3)
            order.insert(5, filled >= number(order, 4) ? QStringLiteral("3")
                                                       : filled > 0 ? QStringLiteral("2") : QStringLiteral("1"));
    };
    refill(source, qMax(0.0, number(source, 34) - qty));
    refill(target, number(target, 34) + qty);
    Record exch;
    for (int tag : {0, 3, 10, 11, 13, 20})
        exch.insert(tag, target.value(tag));
    exch.insert(4, num(qty));
    exch.insert(34, num(qty));
    exch.insert(5, QStringLiteral("3"));
    exch.insert(6, to);
    exch.insert(7, targetExch);
    m_exchOrders.insert(targetExch, exch);
    storeRow("Exch_File", exch);
    publishRecord(QStringLiteral("SUBORDER_") + exch.value(20), exch, false);
    for (auto it = leaving.cbegin(); it != leaving.cend(); ++it) {
        if (!m_exchOrders.contains(it.key()))
            continue;
        Record& e = m_exchOrders[it.key()];
        const double left = qMax(0.0, number(e, 4) - it.value());
        const double filled = qMax(0.0, number(e, 34) - it.value());
        e.insert(4, num(left));
        e.insert(34, num(filled));
        const int status = e.value(5).toInt();
        if (left <= 0)
            e.insert(5, QStringLiteral("4"));  // nothing of it is left in the market
        else if (status == 2 || status == 3)
            e.insert(5, filled >= left ? QStringLiteral("3") : filled > 0 ? QStringLiteral("2") : QStringLiteral("1"));
        publishRecord(QStringLiteral("SUBORDER_") + e.value(20), e, false);
    }
    for (int i : std::as_const(moved))
        publishRecord(QStringLiteral("TRADE_") + m_trades.at(i).value(20), m_trades.at(i), false);
    publishOrder(from);
    publishOrder(to);
}

void OrderServerSimulator::bindOrderEventPage(HttpServer& http) {
    http.setRoute("/orderevent", [this](const Request& request) {
        const QUrlQuery query(request.query);
        const QString number =
            query.queryItemValue(QStringLiteral("OrderNum"), QUrl::FullyDecoded).trimmed();
        const QString language = query.queryItemValue(QStringLiteral("LangID"), QUrl::FullyDecoded);
        const Record order = number.isEmpty() ? Record() : this->order(number);
        QByteArray body = "<html><body><h3>Order Event History " + number.toHtmlEscaped().toUtf8() + "</h3>";
        // Opened from the menu the page has no order yet: it asks for one, as it does again
        // after a number that names no order.
        const QByteArray ask =
            "<form method=get action=\"/orderevent\"><p>Enter an order number, or choose the "
            "order in the Order Book and open Order Event History from its menu.</p>"
            "<p>Order Number <input name=OrderNum autofocus> <input type=hidden name=LangID "
            "value=\"" +
            language.toHtmlEscaped().toUtf8() + "\"><input type=submit value=Show></p></form>";
        if (number.isEmpty())
            body += ask;
        else if (order.isEmpty())
            body += "<p>No such order</p>" + ask;
        else
            body += "<table border=1><tr><td>Status</td><td>" + order.value(5).toHtmlEscaped().toUtf8() +
                    "</td></tr><tr><td>Filled</td><td>" + order.value(34).toHtmlEscaped().toUtf8() +
                    "</td></tr><tr><td>Message</td><td>" + order.value(188).toHtmlEscaped().toUtf8() +
                    "</td></tr></table>";
        return Response::text(body + "</body></html>", 200, "text/html; charset=utf-8");
    });
}

QByteArray OrderServerSimulator::withoutPassword(const QByteArray& line) {
    QList<QByteArray> fields = line.split('|');
    for (qsizetype i = 0; i + 1 < fields.size(); ++i)
        if (fields.at(i) == "510" && !fields.at(++i).isEmpty())
            fields[i] = "***";
    return fields.join('|');
}

void OrderServerSimulator::setCase(const QString& name, const QString& value) {
    if (name == QLatin1String("unknown-status"))
        unknownStatus = value.toInt();
    else if (name == QLatin1String("error-reply"))
        errorReplies = value.split(u',', Qt::SkipEmptyParts);
    else if (name == QLatin1String("refuse-encryption"))
        m_its.refuseEncryption = true;
    else if (name == QLatin1String("drop-after-add"))
        dropAfterAdd = true;
    else if (name == QLatin1String("session-keeps-items"))
        sessionKeepsItems = true;
    else if (name == QLatin1String("items-carry-no-day"))
        itemsCarryNoDay = true;
}

void OrderServerSimulator::onOrd(LineServer& server, int clientId, const QByteArray& line) {
    if (line.startsWith("PING"))
        return;
    m_commands << line;
    if (onCommand)
        onCommand(withoutPassword(line));
    if (onDirect && line.startsWith("direct|"))
        onDirect(line);
    if (line.startsWith("direct|MANU|addtrade|")) {
        addTrade(parsePairs(rt::ansiToString(line.mid(int(strlen("direct|MANU|addtrade|"))))));
        return;
    }
    if (crossCommand(server, clientId, line) || deskCommand(server, clientId, line) ||
        manualTradeCommand(line))
        return;
    const int bar = line.indexOf('|');
    const QString word = bar < 0 ? QString() : rt::ansiToString(line.left(bar));
    if (errorReplies.contains(word)) {
        // The command is not taken: only the error line names it.
        reply(server, clientId,
              "error|0|39|1001|25|Order server busy, " + rt::stringToAnsi(word) + " not done|9|" +
                  rt::stringToAnsi(word) + "|");
        return;
    }
    if (orderAction(line))
        return;
    if (bar < 0)
        return;
    Record pairs = parsePairs(rt::ansiToString(line.mid(bar + 1)));
    // On the session socket the server knows the user: a command need not name it.
    if (&server == &m_its && pairs.value(13).isEmpty() && m_itsUsers.contains(clientId))
        pairs.insert(13, m_itsUsers.value(clientId));
    command(server, clientId, word, pairs);
    if (m_dropAfter > 0 && --m_dropAfter == 0)
        server.dropClient(clientId);
    else if (dropAfterAdd && word == QLatin1String("add"))
        server.dropClient(clientId);
}

void OrderServerSimulator::bindPrices(const MdsSimulator& mds) {
    bindInstruments(mds);
    quoteOf = [&mds](const QString& symbol, Quote& q) {
        const auto value = [&](int id) { return mds.currentValue(symbol, id).toDouble(); };
        if (mds.currentValue(symbol, 0).isEmpty() && mds.currentValue(symbol, 3).isEmpty())
            return false;
        q = Quote{value(1), value(2), value(16), value(19)};
        return true;
    };
}

bool OrderServerSimulator::quote(const QString& symbol, Quote& q) const {
    if (quoteOf)
        return quoteOf(symbol, q);
    const auto found = m_quotes.constFind(symbol);
    if (found == m_quotes.constEnd())
        return chainQuoteOf && chainQuoteOf(symbol, q);
    q = found.value();
    return true;
}

void OrderServerSimulator::bindOptionChains(const MdsSimulator& mds) {
    chainQuoteOf = [&mds](const QString& symbol, Quote& q) {
        if (mds.currentValue(symbol, 22) != "3")
            return false;
        const auto value = [&](int id) { return mds.currentValue(symbol, id).toDouble(); };
        // The chain quotes no sizes: each side offers a few contracts.
        q = Quote{value(1), value(2), 10, 10};
        return q.bid > 0 || q.ask > 0;
    };
}

void OrderServerSimulator::command(LineServer& server, int clientId, const QString& word,
                                   const Record& pairs) {
    if (word == QLatin1String("calculate")) {
        calculate(server, clientId, pairs);
        return;
    }
    if (word == QLatin1String("add")) {
        Record order = pairs;
        const QString orderNo = QStringLiteral("O%1").arg(m_next++);
        order.insert(6, orderNo);
        order.insert(33, clockText());
        if (order.contains(10))
            order.insert(10, accountCode(order.value(10)));
        applyCombineAttributes(order, pairs);
        if (order.value(20).isEmpty())
            order.insert(20, QStringLiteral("HKEX"));
        const QString user = order.value(13);
        Quote q;
        QString refusal;
        if (m_passwords.contains(user) && pairs.value(510) != m_passwords.value(user))
            refusal = QStringLiteral("Invalid password");
        else if (checkStamps && !missingStamp(server, pairs).isEmpty())
            refusal = QStringLiteral("Missing ") + missingStamp(server, pairs);
        else if (m_refusedAccounts.contains(order.value(10)))
            refusal = QStringLiteral("Account refused");
        else if (!quote(order.value(0), q))
            refusal = QStringLiteral("Invalid symbol");
        // A fractional order by value names its amount and leaves the quantity to the server.
        else if (!(number(order, 4) > 0) &&
                 !((order.value(491).toUInt() & 0x2000000u) &&
                   order.value(487).contains(QLatin1String("NOTIONALAMT="))))
            refusal = QStringLiteral("Invalid quantity");
        order.remove(510);
        // An SEHK order carries its account's BCAN, as the exchange's investor identification
        // asks, so its fills count under that BCAN.
        if (order.value(20) == QLatin1String("SEHK") &&
            !order.value(487).contains(QLatin1String("BCAN="), Qt::CaseInsensitive))
            for (const QueryRow& q : std::as_const(m_queries))
                if (q.name == QLatin1String("LoadAccountBCAN") &&
                    q.attrs.value(10) == order.value(10) &&
                    q.attrs.value(201) == QLatin1String("BCAN") && !q.attrs.value(200).isEmpty()) {
                    QStringList extra = order.value(487).split(u',', Qt::SkipEmptyParts);
                    extra << QStringLiteral("BCAN=") + q.attrs.value(200);
                    order.insert(487, extra.join(u','));
                    break;
                }
        if (refusal.isEmpty() && refuseByCheck(order))
            return;
        if (refusal.isEmpty() && (orvoAdd(order) || manualAdd(order)))
            return;
        if (!refusal.isEmpty()) {
            order.insert(5, QStringLiteral("-1"));
            order.insert(25, refusal);
            m_orders.insert(orderNo, order);
            pairCross(clientId, orderNo);
            publishOrder(orderNo);
            return;
        }
        const bool approval = needsApproval ? needsApproval(order) : overApprovalLimit(order);
        order.insert(5, approval ? QStringLiteral("8") : QStringLiteral("1"));
        order.insert(34, QStringLiteral("0"));
        if (unknownStatus != 0) {
            // Taken, and left in a state of this server's own.
            order.insert(5, QString::number(unknownStatus));
            m_orders.insert(orderNo, order);
            publishOrder(orderNo);
            return;
        }
        // A fractional order by value names its amount; the quantity follows from the price.
        const bool fractional = order.value(491).toUInt() & 0x2000000u;
        if (fractional && number(order, 4) == 0) {
            double amount = 0;
            for (const QString& pair : order.value(487).split(u','))
                if (pair.startsWith(QLatin1String("NOTIONALAMT=")))
                    amount = pair.mid(12).toDouble();
            const double price = number(order, 3) > 0 ? number(order, 3)
                                 : order.value(11) == QLatin1String("1") ? q.bid : q.ask;
            if (price > 0)
                order.insert(4, num(std::trunc(amount / price * 100000 + 1e-9) / 100000));
        }
        m_orders.insert(orderNo, order);
        auditRow(QStringLiteral("ADD"), order, number(order, 4));
        pairCross(clientId, orderNo);
        if (!m_exchanges.contains(order.value(20)))
            m_exchanges << order.value(20);
        if (holdCombined(orderNo))
            return;
        // The exchange order goes to the market with the order.
        Record exch;
        for (int tag : {0, 3, 4, 5, 10, 11, 13, 20})
            exch.insert(tag, order.value(tag));
        exch.insert(6, orderNo);
        exch.insert(7, exchangeNoOf(orderNo));
        // Odd lots trade on the odd-lot board, not in the board-lot book.
        const bool oddLot = (order.value(40).toUInt() & 0x1Fu) == 3u;
        if (oddLot)
            exch.insert(20, QStringLiteral("ORVO"));
        m_exchOrders.insert(exch.value(7), exch);
        publishOrder(orderNo);
        storeRow("Exch_File", exch);
        publishRecord(QStringLiteral("SUBORDER_") + exch.value(20), exch, false);
        if (cancelLateOcoLeg(orderNo))
            return;
        if (approval) {
            m_waiting.insert(orderNo);
            return;
        }
        // Sliced algorithms carry the desk's work bit with their text; the server works them.
        const QString algo = order.value(440);
        if ((algo.contains(QLatin1String("VWAP:")) || algo.contains(QLatin1String("TWAP:"))) &&
            holdConditional(orderNo))
            return;
        if (restsOnDesk(order))
            return;
        if (holdConditional(orderNo))
            return;
        if (holdAdd(orderNo, q))
            return;
        if (enterMarket && !fillsAtOnce(order) && !oddLot && !fractional) {
            m_inMarket.insert(orderNo);
            if (enterMarket(m_orders.value(orderNo)))
                return;
            m_inMarket.remove(orderNo);
        }
        // An order at the opening auction (MOO) waits for the auction, however it is priced.
        if (order.value(490).toUInt() & 0x4000u)
            return;
        // A market order fills at once.
        if (number(order, 3) == 0 || fillsAtOnce(order)) {
            const double price = order.value(11) == QLatin1String("1") ? q.bid : q.ask;
            fill(m_orders[orderNo], number(order, 4), price);
        }
        Q_UNUSED(server);
        Q_UNUSED(clientId);
        return;
    }
    const QString orderNo = pairs.value(6);
    if (!m_orders.contains(orderNo))
        return;
    Record& order = m_orders[orderNo];
    const QString exchNo = exchangeNoOf(orderNo);
    bool approved = false;
    if (word == QLatin1String("cancel") && working(order)) {
        order.insert(5, QStringLiteral("4"));
        m_waiting.remove(orderNo);
        m_conditional.remove(orderNo);
        if (m_inMarket.remove(orderNo) && cancelInMarket)
            cancelInMarket(orderNo);
    } else if (word == QLatin1String("reject") &&
               (working(order) || (pairs.value(187) == QLatin1String("force") &&
                                   order.value(5) == QLatin1String("5")))) {
        // A forced reject also takes an inactive order.
        order.insert(5, QStringLiteral("-1"));
        order.insert(25, pairs.value(25));
    } else if (word == QLatin1String("change") && working(order)) {
        for (int tag : {3, 4, 40, 41, 440, 495, 1304})
            if (pairs.contains(tag))
                order.insert(tag, pairs.value(tag));
        if (m_conditional.remove(orderNo))
            holdConditional(orderNo);
        if (number(order, 4) <= number(order, 34))
            order.insert(5, QStringLiteral("3"));
    } else if (word == QLatin1String("schange")) {
        for (int tag : {74, 485, 486, 40, 490})
            if (pairs.contains(tag))
                order.insert(tag, pairs.value(tag));
        applyBookAttributes(order, pairs);
        applyCombineAttributes(order, pairs);
        if (pairs.contains(74))
            orvoBookingChanged(order);
    } else if (word == QLatin1String("activate") && order.value(5) == QLatin1String("5")) {
        order.insert(5, QStringLiteral("1"));
    } else if (word == QLatin1String("activate") && order.value(5) == QLatin1String("8")) {
        // Approved: to the market as a new order.
        order.insert(5, QStringLiteral("1"));
        m_waiting.remove(orderNo);
        approved = true;
    } else {
        return;
    }
    order.insert(33, clockText());
    if (m_exchOrders.contains(exchNo)) {
        Record& exch = m_exchOrders[exchNo];
        for (int tag : {3, 4, 5})
            exch.insert(tag, order.value(tag));
        storeRow("Exch_File", exch);
        publishRecord(QStringLiteral("SUBORDER_") + exch.value(20), exch, false);
    }
    publishOrder(orderNo);
    if (word == QLatin1String("change") && m_inMarket.contains(orderNo)) {
        // The book takes the amend: the order keeps or loses its place and may fill.
        if (amendInMarket)
            amendInMarket(orderNo, number(order, 3), number(order, 4) - number(order, 34));
        return;
    }
    // An amend, or an approval, may now reach the quote.
    if (word == QLatin1String("change") || approved)
        matchRound();
}

QString OrderServerSimulator::missingStamp(const LineServer& server, const Record& pairs) const {
    const QString user = pairs.value(13);
    const QString session = pairs.value(191);
    if (session.isEmpty() || (sessionValid && !sessionValid(user, session)))
        return QStringLiteral("session (191)");
    const QStringList extra = rt::splitCommaText(pairs.value(487));
    for (const char* name : {"ORDERREF", "pCode", "opflag"}) {
        const QString prefix = QString::fromLatin1(name) + u'=';
        bool found = false;
        for (const QString& e : extra)
            found = found || (e.startsWith(prefix) && e.size() > prefix.size());
        if (!found)
            return QString::fromLatin1(name);
    }
    if (&server == &m_its && pairs.value(510).isEmpty())
        return QStringLiteral("password (510)");
    return QString();
}

void OrderServerSimulator::pairCross(int clientId, const QString& orderNo) {
    const QString previous = m_lastAdd.value(clientId);
    m_lastAdd.insert(clientId, orderNo);
    if (previous.isEmpty() || !m_orders.contains(previous))
        return;
    Record& buy = m_orders[previous];
    Record& sell = m_orders[orderNo];
    if (buy.value(11) != QLatin1String("0") || sell.value(11) != QLatin1String("1") ||
        buy.value(0) != sell.value(0) || buy.value(3) != sell.value(3) ||
        buy.value(4) != sell.value(4) || buy.value(10) == sell.value(10))
        return;
    const QString reference = QStringLiteral("X%1").arg(m_nextCross++);
    for (Record* leg : {&buy, &sell}) {
        QStringList extra = rt::splitCommaText(leg->value(487));
        extra << QStringLiteral("CrossRef=") + reference
              << QStringLiteral("CrossOwner=") + leg->value(13);
        leg->insert(487, rt::joinCommaText(extra));
    }
    m_lastAdd.remove(clientId);
    // The buy leg went out before it was paired: its new image follows.
    publishOrder(previous);
}

void OrderServerSimulator::calculate(LineServer& server, int clientId, const Record& pairs) {
    Record answer = pairs;
    answer.remove(510);
    const QString user = pairs.value(13).isEmpty() ? QString() : pairs.value(13);
    QString market = pairs.value(20);
    if (market.isEmpty())
        market = QStringLiteral("SEHK");
    const double consideration =
        number(pairs, 3) * number(pairs, 4) * instrument(pairs).contractSize;
    const double fx = m_chargeFx.value(market, 1);
    double transaction = 0;
    double symbolTransaction = 0;
    static const QHash<int, int> symbolTags = {{402, 3410}, {403, 3411}, {404, 3412}, {100, 3413},
                                               {421, 3414}, {422, 3415}, {428, 3416}, {423, 3417}};
    for (const Charge& c : m_charges.value(market)) {
        const double value = c.on(consideration);
        answer.insert(c.tag, num(value));
        answer.insert(symbolTags.value(c.tag), num(std::round(value / fx * 100) / 100));
        if (c.tag != 402) {
            transaction += value;
            symbolTransaction += std::round(value / fx * 100) / 100;
        }
    }
    answer.insert(405, num(std::round(transaction * 100) / 100));
    answer.insert(3418, num(std::round(symbolTransaction * 100) / 100));
    QStringList extra = rt::splitCommaText(pairs.value(487));
    // The answer names its request: IdentifyID repeats the CalculateID.
    for (const QString& e : QStringList(extra))
        if (e.startsWith(QLatin1String("CalculateID=")))
            extra << QStringLiteral("IdentifyID=") + e.section(u'=', 1);
    answer.insert(487, rt::joinCommaText(extra));
    if (&server == &m_its) {
        // The ITS answers on the session socket, as a "CALC" item.
        const QString itsUser = user.isEmpty() ? QStringLiteral("USER") : user;
        reply(m_its, clientId,
              "image|" + itsName(QStringLiteral("CALC_") + itsUser) + "|" + pairsOf(answer));
        return;
    }
    // The desk's answer comes on the order data feed, as the user's "CALCD_" item.
    const QString name = QStringLiteral("CALCD_") + user;
    m_items.insert(name, answer);
    publishRecord(name, answer, false);
}

bool OrderServerSimulator::loadCharges(const QString& file, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + file;
        return false;
    }
    return loadChargesText(f.readAll(), error);
}

bool OrderServerSimulator::loadChargesText(const QByteArray& text, QString* error) {
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    // "{today}" stands for the day the server runs, so dated records stay due.
    const QString today = rt::Clock::now().date().toString(QStringLiteral("yyyy/MM/dd"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line =
            QString(lines.at(i).trimmed()).replace(QStringLiteral("{today}"), today);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList w = line.split(QRegularExpression(QStringLiteral("\\s+")));
        bool ok1 = false, ok2 = false, ok3 = false;
        if (w.size() == 4 && w.at(1) == QLatin1String("margin")) {
            const MarginRates rates{w.at(2).toDouble(&ok1), w.at(3).toDouble(&ok2)};
            if (ok1 && ok2 && rates.initial >= 0 && rates.maintenance >= 0) {
                m_marginRates.insert(w.at(0), rates);
                continue;
            }
        } else if (w.size() >= 3 && w.at(1) == QLatin1String("fx")) {
            const double fx = w.at(2).toDouble(&ok1);
            if (ok1 && fx > 0) {
                m_chargeFx.insert(w.at(0), fx);
                continue;
            }
        } else if (w.size() >= 4) {
            const Charge c{w.at(1).toInt(&ok1), w.at(2).toDouble(&ok2), w.at(3).toDouble(&ok3)};
            if (ok1 && ok2 && ok3) {
                m_charges[w.at(0)].append(c);
                continue;
            }
        }
        if (error)
            *error = QStringLiteral("charges line %1 is not of the documented form: %2")
                         .arg(i + 1)
                         .arg(line);
        return false;
    }
    return true;
}

// An order's exchange order number: "E" and the order number without its first letter, as
// the demo's fixtures number them (O13 and E13). Where another order holds that number already
// (OE1 and LE1 would both be EE1) the whole order number follows the "E": two orders never
// share an exchange order, or the one's trades would be reported under the other.
QString OrderServerSimulator::exchangeNoOf(const QString& orderNo) const {
    const QString plain = QStringLiteral("E") + orderNo.mid(1);
    const auto held = m_exchOrders.constFind(plain);
    if (held == m_exchOrders.cend() || held->value(6).isEmpty() || held->value(6) == orderNo)
        return plain;
    return QStringLiteral("E") + orderNo;
}

void OrderServerSimulator::stateCharges(Record& order, double filledValue) const {
    const QString market = feeMarket(order);
    const double commission = commissionOn(market, filledValue);
    setExtraAttribute(order, QStringLiteral("402"), num(commission));
    setExtraAttribute(order, QStringLiteral("netFee"),
                      num(chargesOn(market, filledValue) - commission));
}

void OrderServerSimulator::fill(Record& order, double qty, double price) {
    const double filled = number(order, 34) + qty;
    order.insert(34, num(filled));
    order.insert(5, filled >= number(order, 4) ? QStringLiteral("3") : QStringLiteral("2"));
    order.insert(33, clockText());
    const QString orderNo = order.value(6);
    const QString exchNo = exchangeNoOf(orderNo);
    // A fixture order may rest without an exchange order; its trades need one to hang on,
    // or the desk shows the order done with nothing filled.
    if (!m_exchOrders.contains(exchNo)) {
        Record exch;
        for (int tag : {0, 3, 4, 10, 11, 13, 20})
            exch.insert(tag, order.value(tag));
        exch.insert(6, orderNo);
        exch.insert(7, exchNo);
        m_exchOrders.insert(exchNo, exch);
    }
    Record trade;
    for (int tag : {0, 10, 11, 13, 20})
        trade.insert(tag, order.value(tag));
    trade.insert(6, orderNo);
    trade.insert(7, exchNo);
    trade.insert(8, QStringLiteral("T%1").arg(m_next++));
    trade.insert(3, num(price));
    trade.insert(4, num(qty));
    trade.insert(5, QStringLiteral("3"));
    trade.insert(33, clockText());
    // The order names its last trade, as a server's image does (the desk's completion
    // pop-up waits for it).
    order.insert(1113, trade.value(8));
    // The order's image states what it has been charged with this fill, as the cash is.
    stateCharges(order,
                 m_chargedValue.value(orderNo) + qty * price * instrument(order).contractSize);
    m_trades << trade;
    movePosition(trade);
    if (m_exchOrders.contains(exchNo)) {
        Record& exch = m_exchOrders[exchNo];
        exch.insert(5, order.value(5));
        exch.insert(34, order.value(34));
        storeRow("Exch_File", exch);
        publishRecord(QStringLiteral("SUBORDER_") + exch.value(20), exch, false);
    }
    storeRow("Trans_File", trade);
    auditRow(QStringLiteral("TRD"), order, qty);
    publishRecord(QStringLiteral("TRADE_") + trade.value(20), trade, false);
    publishOrder(orderNo);
    moveAccount(order, qty, price);
    cancelOcoSiblings(order);
    countOnCombined(order, qty, price);
    if (onFill)
        onFill(order, qty, price);
}

QString OrderServerSimulator::dayStamp() const {
    return rt::Clock::now().date().toString(QStringLiteral("yyyy-MM-dd "));
}

QString OrderServerSimulator::clockText() const {
    const QTime time = marketTime ? marketTime() : rt::Clock::exchangeNow().time();
    return time.toString(QStringLiteral("HH:mm:ss"));
}

void OrderServerSimulator::marketFill(const QString& orderNo, double qty, double price) {
    if (!m_orders.contains(orderNo) || !working(m_orders.value(orderNo)))
        return;
    Record& order = m_orders[orderNo];
    fill(order, std::min(qty, number(order, 4) - number(order, 34)), price);
    if (!working(order))
        m_inMarket.remove(orderNo);
}

void OrderServerSimulator::joinMarket() {
    if (!enterMarket)
        return;
    for (const QString& orderNo : m_orders.keys()) {
        const Record& order = m_orders[orderNo];
        if (!working(order) || stored(order) || number(order, 3) == 0 ||
            m_inMarket.contains(orderNo) || restsOnDesk(order) || m_waiting.contains(orderNo) ||
            m_conditional.contains(orderNo))
            continue;
        Record rest = order;
        rest.insert(4, num(number(order, 4) - number(order, 34)));
        m_inMarket.insert(orderNo);
        if (!enterMarket(rest))
            m_inMarket.remove(orderNo);
    }
}

void OrderServerSimulator::matchRound() {
    // The generated accounts trade on through the day, one fill every few rounds.
    if (!m_generatedAccounts.isEmpty() && generatedFillRounds > 0 &&
        ++m_generatedRound % generatedFillRounds == 0)
        generatedFill();
    // Each scripted rate move happens once, on the first round.
    const QMap<QString, QString> moves = std::exchange(m_rateMoves, {});
    for (auto it = moves.begin(); it != moves.end(); ++it)
        pushItem(it.key(), "3|" + rt::stringToAnsi(it.value()) + "|");
    ++m_rounds;
    // Through the day the rates go back and forth between their two scripted values.
    if (rateSwingRounds > 0 && m_rounds % rateSwingRounds == 0)
        for (auto it = m_rateSwings.begin(); it != m_rateSwings.end(); ++it) {
            const QString now = m_items.value(it.key()).value(3);
            const QString next = now == it.value().second ? it.value().first : it.value().second;
            pushItem(it.key(), "3|" + rt::stringToAnsi(next) + "|");
        }
    if (settleEveryRounds > 0 && m_rounds % settleEveryRounds == 0)
        settleRound();
    releaseTriggeredStops();
    releaseConditionals();
    for (const QString& orderNo : m_orders.keys()) {
        Record& order = m_orders[orderNo];
        if (!working(order) || stored(order) || number(order, 3) == 0 ||
            m_inMarket.contains(orderNo) || restsOnDesk(order) || m_waiting.contains(orderNo) ||
            m_conditional.contains(orderNo))
            continue;
        Quote q;
        if (!quote(order.value(0), q))
            continue;
        const bool buy = order.value(11) != QLatin1String("1");
        const double limit = number(order, 3);
        const double marketPrice = buy ? q.ask : q.bid;
        const double size = buy ? q.askSize : q.bidSize;
        if (marketPrice <= 0 || size <= 0 || (buy ? limit < marketPrice : limit > marketPrice))
            continue;
        const double remaining = marketQty(order);
        if (remaining > 0)
            fill(order, std::min(remaining, size), marketPrice);
    }
}

// --- dealer orders that stay on the desk ---

bool OrderServerSimulator::restsOnDesk(const Record& order) const {
    // A booking (490 bit 0x40000000) is done in the booking system, never in the market.
    return (order.value(489).toInt() & 0x1) || m_awayExchanges.contains(order.value(20)) ||
           (quint32(order.value(490).toLongLong()) & 0x40000000u);
}

bool OrderServerSimulator::stored(const Record& order) {
    // A working order still marked inactive (40 bit 0x20) is a stored one, as the day's file
    // may hold: it waits on the desk until someone activates it, whatever the market does.
    return quint32(order.value(40).toLongLong()) & 0x20u;
}

bool OrderServerSimulator::fillsAtOnce(const Record& order) {
    return (order.value(40).toInt() & 0x1F) == 1;
}

void OrderServerSimulator::loadAwayExchanges(const QStringList& codes) {
    for (const QString& code : codes)
        m_awayExchanges.insert(code.trimmed());
}

// --- orders that do not go straight to the market ---

bool OrderServerSimulator::atClose(const Record& order) {
    // 489 bit 27 says the order carries a condition text; an at-close order's text is "MOC:"
    // or an auction level "MO:Level=n".
    const QString text = order.value(440);
    return (order.value(489).toInt() & 0x8000000) &&
           (text.startsWith(QLatin1String("MOC:")) || text.startsWith(QLatin1String("MO:")));
}

bool OrderServerSimulator::holdAdd(const QString& orderNo, const Quote& q) {
    Record& order = m_orders[orderNo];
    const int instruction = order.value(40).toInt();
    const bool buy = order.value(11) != QLatin1String("1");
    if (instruction & 0x20) {
        order.insert(5, QStringLiteral("5"));
        m_waiting.insert(orderNo);
        publishOrder(orderNo);
        return true;
    }
    if (atClose(order) || (instruction & 0x800)) {
        m_waiting.insert(orderNo);
        if (instruction & 0x800)
            releaseTriggeredStops();
        return true;
    }
    if (!(instruction & (0x80 | 0x100)))
        return false;
    const double limit = number(order, 3);
    const double marketPrice = buy ? q.ask : q.bid;
    const bool crosses = marketPrice > 0 && (limit == 0 || (buy ? limit >= marketPrice
                                                                : limit <= marketPrice));
    const double offered = crosses ? (buy ? q.askSize : q.bidSize) : 0;
    const double wanted = number(order, 4);
    const double traded = instruction & 0x100 ? (offered >= wanted ? wanted : 0)
                                              : std::min(offered, wanted);
    if (traded > 0)
        fill(order, traded, marketPrice);
    if (traded < wanted) {
        order.insert(5, QStringLiteral("4"));
        order.insert(33, clockText());
        publishOrder(orderNo);
    }
    return true;
}

void OrderServerSimulator::releaseActivated(const QString& orderNo) {
    const int instruction = m_orders.value(orderNo).value(40).toInt();
    // An activated stop still waits for its trigger, an at-close order for the close; any
    // other goes to the market as an activated order does.
    if (!(instruction & 0x800) && !atClose(m_orders.value(orderNo)))
        m_waiting.remove(orderNo);
}

void OrderServerSimulator::releaseTriggeredStops() {
    for (const QString& orderNo : QStringList(m_waiting.values())) {
        const Record& order = m_orders.value(orderNo);
        const int instruction = order.value(40).toInt();
        Quote q;
        // A cancelled or still inactive stop, or one an earlier round already released.
        if (!(instruction & 0x800) || !working(order) || !m_waiting.contains(orderNo) ||
            !quote(order.value(0), q))
            continue;
        const bool buy = order.value(11) != QLatin1String("1");
        const bool up = instruction & 0x800000 ? true : instruction & 0x1000000 ? false : buy;
        const double market = buy ? q.ask : q.bid;
        const double trigger = number(order, 41);
        if (market <= 0 || (up ? market < trigger : market > trigger))
            continue;
        enterHeld(orderNo);
    }
}

void OrderServerSimulator::enterHeld(const QString& orderNo) {
    m_waiting.remove(orderNo);
    if (enterMarket) {
        m_inMarket.insert(orderNo);
        if (enterMarket(m_orders.value(orderNo)))
            return;
        m_inMarket.remove(orderNo);
    }
    // Otherwise the next round matches it against the quote.
}

// --- order book: the user message (188) and the named attributes of 485/486 ---

void OrderServerSimulator::applyBookAttributes(Record& order, const Record& pairs) {
    if (pairs.contains(188))
        order.insert(188, pairs.value(188));
    const QString name = pairs.value(485);
    if (name != QLatin1String("InvestorID") && name != QLatin1String("DLR") &&
        name != QLatin1String("UG"))
        return;
    // The order's extra attributes carry the value under its name, as the order server keeps it.
    QStringList extra = rt::splitCommaText(order.value(487));
    const QString prefix = name + u'=';
    extra.erase(std::remove_if(extra.begin(), extra.end(),
                               [&](const QString& e) { return e.startsWith(prefix); }),
                extra.end());
    extra.append(prefix + pairs.value(486));
    order.insert(487, rt::joinCommaText(extra));
}

// --- generated accounts ---

namespace {
const char* const kGivenNames[] = {"Tai Man", "Siu Ming", "Ka Yan", "Wing Sze", "Chi Keung",
                                   "Mei Ling", "Ho Yin", "Suk Fan", "Kwok Wai", "Lai Ying"};
const char* const kFamilyNames[] = {"CHAN", "CHEUNG", "HO", "TSANG", "LEUNG", "LEE", "YIP"};
}  // namespace

// "generate <prefix> <count> <users> <symbol>:<price>:<exchange>:<currency>[:once] ...": accounts
// <prefix>01 ... of the first user (also listed for the others), each with a customer row and
// an opening fill in every instrument, at the given price moved a little per account.
void OrderServerSimulator::generateAccounts(const QStringList& words) {
    const QString prefix = words.at(1);
    const int count = words.at(2).toInt();
    const QStringList users = words.at(3).split(u',', Qt::SkipEmptyParts);
    if (users.isEmpty() || count <= 0)
        return;
    m_generatedUser = users.first().toUpper();
    for (const QString& spec : words.mid(4)) {
        const QStringList f = spec.split(u':');
        if (f.size() >= 4)
            m_generatedSymbols.append({f.at(0), f.at(2), f.at(3), f.at(1).toDouble(),
                                       f.value(4) == QLatin1String("once")});
    }
    // The fee rows of the user's first account of the file: the generated accounts pay what
    // the server charges everyone, and their views show those charges.
    QList<Record> feeRows;
    const QString model = m_accounts.value(users.first()).value(0);
    for (const QueryRow& q : std::as_const(m_queries))
        if (q.name == QLatin1String("LoadCommissionNFee") && !model.isEmpty() &&
            q.attrs.value(10) == model)
            feeRows << q.attrs;
    for (int i = 1; i <= count; ++i) {
        const QString account = prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        for (Record fee : std::as_const(feeRows)) {
            fee.insert(10, account);
            m_queries.append({QStringLiteral("LoadCommissionNFee"), fee});
        }
        m_generatedAccounts << account;
        for (const QString& user : users)
            if (!m_accounts[user].contains(account))
                m_accounts[user] << account;
        const QString given = QString::fromLatin1(kGivenNames[i % 10]);
        const QString family = QString::fromLatin1(kFamilyNames[i % 7]);
        QVariantMap row;
        for (const auto& [k, v] : std::initializer_list<std::pair<const char*, QString>>{{"Account", account},
                        {"user_no", m_generatedUser},
                        {"First_Name", given},
                        {"Family_Name", family},
                        {"Account_Name", given + u' ' + family},
                        {"RoleType", QStringLiteral("0")},
                        {"Client_Class", QStringLiteral("C")},
                        {"Customer_Type", QStringLiteral("RETAIL")},
                        {"Cash_Bal", QString::number(200000 + 10000 * i)},
                        {"limit", QString::number(800000 + 40000 * i)},
                        {"margin_type", QStringLiteral("0")}})
            row.insert(QString::fromLatin1(k), v);
        m_databaseRows.append({QStringLiteral("Customer_File"), row});
        // The same start for the executive and the internet client, who ask for it by the
        // user's account rows and balance rows rather than from the desk's database.
        const QString cash = row.value(QStringLiteral("Cash_Bal")).toString();
        const QString limit = row.value(QStringLiteral("limit")).toString();
        for (const QString& user : users)
            m_queries.append(
                {QStringLiteral("LoadUserAccounts"), Record{{13, user},
                                                            {10, account},
                                                            {220, QStringLiteral("1")},
                                                            {200, given},
                                                            {201, family},
                                                            {203, given + u' ' + family},
                                                            {209, limit},
                                                            {210, cash},
                                                            {212, limit},
                                                            {213, cash},
                                                            {214, QStringLiteral("0")},
                                                            {216, QStringLiteral("C")},
                                                            {218, QStringLiteral("0")}}});
        m_queries.append({QStringLiteral("LoadCurrencyBal"), Record{{13, users.first()},
                                                                    {10, account},
                                                                    {23, QStringLiteral("HKD")},
                                                                    {186, cash},
                                                                    {156, cash},
                                                                    {185, limit},
                                                                    {203, limit},
                                                                    {205, cash},
                                                                    {206, limit}}});
        int s = 0;
        for (const Generated& g : std::as_const(m_generatedSymbols)) {
            const bool future = g.exchange == QLatin1String("HKFE");
            // Every fifth account sells its future: the desk sees shorts beside the longs.
            const int side = future && i % 5 == 0 ? 1 : 0;
            const double qty = future ? 1 + i % 3 : 100.0 * (1 + (i + s) % 5);
            const double step = future ? 1 : (g.price >= 100 ? 0.2 : 0.05);
            const double price = g.price + step * ((i + s) % 7 - 3);
            const QString no = QStringLiteral("G%1").arg(m_next++);
            // The opening fills are the day's first, from the futures' opening at 09:15, two
            // seconds apart (fitted under the clock with the fixture's own).
            const QString time = QTime(9, 15)
                                     .addSecs(2 * ((i - 1) * int(m_generatedSymbols.size()) + s))
                                     .toString(QStringLiteral("HH:mm:ss"));
            Record order = generatedOrder(no, g, account, side, qty, price, time);
            order.insert(5, QStringLiteral("3"));
            order.insert(34, num(qty));
            if (future)
                order.insert(400, QStringLiteral("I"));
            m_orders.insert(no, order);
            Record exch;
            for (int tag : {0, 3, 4, 5, 10, 11, 13, 20, 34})
                exch.insert(tag, order.value(tag));
            exch.insert(6, no);
            exch.insert(7, exchangeNoOf(no));
            m_exchOrders.insert(exch.value(7), exch);
            Record trade;
            for (int tag : {0, 3, 4, 10, 11, 13, 20})
                trade.insert(tag, order.value(tag));
            trade.insert(6, no);
            trade.insert(7, exch.value(7));
            trade.insert(8, QStringLiteral("T%1").arg(m_next++));
            trade.insert(5, QStringLiteral("3"));
            trade.insert(33, time);
            m_trades << trade;
            ++s;
        }
    }
}

OrderServerSimulator::Record OrderServerSimulator::generatedOrder(const QString& no, const Generated& g,
                                                                 const QString& account, int side,
                                                                 double qty, double price,
                                                                 const QString& time) const {
    Record order;
    order.insert(6, no);
    order.insert(0, g.symbol);
    order.insert(10, account);
    order.insert(11, QString::number(side));
    order.insert(4, num(qty));
    order.insert(3, num(price));
    order.insert(13, m_generatedUser);
    order.insert(20, g.exchange);
    order.insert(23, g.currency);
    order.insert(33, time);
    return order;
}

void OrderServerSimulator::generatedFill() {
    // An instrument marked "once" (suspended, expired) has its opening fill only.
    QList<Generated> trading;
    for (const Generated& g : std::as_const(m_generatedSymbols))
        if (!g.once)
            trading << g;
    if (trading.isEmpty())
        return;
    const int n = m_generatedNext++;
    const QString account = m_generatedAccounts.at(n % m_generatedAccounts.size());
    const Generated& g = trading.at(n % trading.size());
    const bool future = g.exchange == QLatin1String("HKFE");
    const int side = (n / trading.size()) % 2;
    Quote q;
    double price = g.price;
    if (quote(g.symbol, q))
        price = side == 0 ? (q.ask > 0 ? q.ask : price) : (q.bid > 0 ? q.bid : price);
    const double qty = future ? 1 : 100.0 * (1 + n % 3);
    const QString no = QStringLiteral("G%1").arg(m_next++);
    Record order = generatedOrder(no, g, account, side, qty, price, clockText());
    order.insert(5, QStringLiteral("1"));
    order.insert(34, QStringLiteral("0"));
    m_orders.insert(no, order);
    storeRow("ZUBTrade_File", order);
    fill(m_orders[no], qty, price);
}

}  // namespace testpeer

namespace testpeer {

void OrderServerSimulator::insertExternalPosition(const Record& request) {
    const QString account = request.value(10).trimmed(), symbol = request.value(0).trimmed();
    if (account.isEmpty())
        return;
    const bool start = request.value(74).trimmed() == QLatin1String("1");
    m_queries.removeIf([&](const QueryRow& q) {
        return q.name == QLatin1String("LoadExternalPosition") &&
               q.attrs.value(10).compare(account, Qt::CaseInsensitive) == 0 &&
               (start || q.attrs.value(0) == symbol);
    });
    if (!start && !symbol.isEmpty())
        m_queries.append({QStringLiteral("LoadExternalPosition"),
                          Record{{10, account}, {0, symbol}, {4, request.value(4)}, {3, request.value(3)}}});
}

QList<OrderServerSimulator::Record> OrderServerSimulator::externalPositionRows(const QString& account) const {
    QList<Record> rows;
    for (const QueryRow& q : m_queries)
        if (q.name == QLatin1String("LoadExternalPosition") &&
            q.attrs.value(10).compare(account.trimmed(), Qt::CaseInsensitive) == 0)
            rows << q.attrs;
    return rows;
}

}  // namespace testpeer
