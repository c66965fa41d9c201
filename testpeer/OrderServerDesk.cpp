// The order server's answers to the dealing desk's commands: bulk cancels, work orders,
// approvals by approval id, request answers, booking and done marks, manual changes, open
// work, settlement instructions and their approval, trade moves, buying balances and the
// credit resets of the risk server.

#include "OrderServerSimulator.h"

#include "TestDatabase.h"

#include "rtCodePage.h"
#include "rtDatabase.h"
#include "rtStringList.h"

namespace testpeer {

namespace {

using Record = OrderServerSimulator::Record;

// Only statuses 1 and 2 are working. A missing status reads as 0 and is not.
bool liveStatus(const Record& r) {
    const int s = r.value(5).toInt();
    return s == 1 || s == 2;
}

// Reading through a 64-bit number accepts a flag word written signed or unsigned: "-2147483648"
// and "2147483648" both give 0x80000000. An empty tag gives no flags.
quint32 flagsOf(const Record& r, int tag) {
    return quint32(r.value(tag).toLongLong());
}

// Words are written back as signed 32-bit numbers, so 0x80000000 becomes "-2147483648", which
// flagsOf reads back to the same bits.
QString flagText(quint32 word) {
    return QString::number(qint32(word));
}

// Finds the first name=value item of a comma text. With "APPRID=12:15" the name APPRID gives
// "12:15"; a missing name and an empty value both give an empty string.
QString extraValue(const QString& commaText, const QString& name) {
    for (const QString& e : rt::splitCommaText(commaText))
        if (e.startsWith(name + u'='))
            return e.mid(name.size() + 1);
    return QString();
}

}  // namespace

// Commands that need no known order in tag 6, or check it themselves, are matched first; the rest
// change one existing order and share the time stamp and publishing at the end. False tells the
// caller that the line was not taken here.
bool OrderServerSimulator::deskCommand(LineServer& server, int clientId, const QByteArray& raw) {
    const QString line = rt::ansiToString(raw);
    const QString word = line.section(u'|', 0, 0);
    // This test comes before the general parse because the pairs of a query start one field later,
    // after its second word.
    if (word == QLatin1String("query") && line.section(u'|', 1, 1) == QLatin1String("bBal")) {
        buyingBalance(server, clientId, parsePairs(line.section(u'|', 2)));
        return true;
    }
    const Record pairs = parsePairs(line.section(u'|', 1));
    if (word == QLatin1String("bulkcxl"))
        return bulkCancel(pairs), true;
    if (word == QLatin1String("work"))
        return workOrder(pairs), true;
    // Without an APPRID these two words are not taken here: they run on to the last else and
    // return false.
    if ((word == QLatin1String("activate") || word == QLatin1String("reject")) &&
        !extraValue(pairs.value(487), QStringLiteral("APPRID")).isEmpty())
        return approveById(pairs, word == QLatin1String("activate")), true;
    if (word == QLatin1String("REQupdate"))
        return answerRequest(pairs), requestAnswer(pairs), true;
    if (word == QLatin1String("add") && (flagsOf(pairs, 490) & 0x3u))
        return settlementOrder(pairs), true;
    if (word == QLatin1String("depositcash") || word == QLatin1String("depositsecurity"))
        return settlementRequest(pairs), true;
    const QString orderNo = pairs.value(6);
    if (!m_orders.contains(orderNo))
        return false;
    Record& order = m_orders[orderNo];
    const int status = order.value(5).toInt();
    // Booking marks take filled orders; the other confirm is the action on refused orders.
    if ((word == QLatin1String("confirm") && (status == 2 || status == 3)) ||
        word == QLatin1String("unconfirm")) {
        const quint32 f = flagsOf(order, 442);
        // Only bit 0 changes, so the done mark 0x8 survives: a 442 of 9 becomes 8 on unconfirm.
        order.insert(442, flagText(word == QLatin1String("confirm") ? f | 0x1u : f & ~0x1u));
    } else if (word == QLatin1String("done")) {
        order.insert(442, flagText(flagsOf(order, 442) | 0x8u));
    } else if (word == QLatin1String("completeManualChange")) {
        const quint32 f489 = flagsOf(order, 489);
        // Bit 0x20 of tag 40 is cleared only when the command carries status 1; the 0x400 mark in
        // 489 goes either way.
        if (pairs.value(5) == QLatin1String("1"))
            order.insert(40, flagText(flagsOf(order, 40) & ~0x20u));
        order.insert(489, flagText(f489 & ~0x400u));
    } else if (word == QLatin1String("completeopenwork")) {
        order.insert(5, QStringLiteral("3"));
    } else if (word == QLatin1String("approveSI")) {
        // An order that is no settlement instruction, or is not waiting in status 5, is left
        // unchanged and unpublished, yet the command counts as handled.
        if (!(flagsOf(order, 490) & 0x3u) || status != 5)
            return true;
        order.insert(5, QStringLiteral("3"));
    } else {
        return false;
    }
    order.insert(33, clockText());
    publishOrder(orderNo);
    return true;
}

void OrderServerSimulator::bulkCancel(const Record& pairs) {
    // Every working order that matches what the command names.
    for (auto it = m_orders.begin(); it != m_orders.end(); ++it) {
        Record& o = it.value();
        if (!liveStatus(o))
            continue;
        // The criteria narrow each other, and one that is absent does not restrict. Account and
        // symbol together cancel only that account's orders in that symbol; with none of the
        // three, every working order is cancelled.
        if ((pairs.contains(10) && o.value(10) != pairs.value(10)) ||
            (pairs.contains(0) && o.value(0) != pairs.value(0)) ||
            (pairs.contains(11) && o.value(11) != pairs.value(11)))
            continue;
        o.insert(5, QStringLiteral("4"));
        o.insert(33, clockText());
        // remove() tells whether the order was in the market, so the hook is called only for
        // orders that were entered there, and the entry is gone before the call.
        if (m_inMarket.remove(it.key()) && cancelInMarket)
            cancelInMarket(it.key());
        const QString exchNo = exchangeNoOf(it.key());
        if (m_exchOrders.contains(exchNo)) {
            m_exchOrders[exchNo].insert(5, QStringLiteral("4"));
            publishExch(exchNo);
        }
        publishOrder(it.key());
    }
}

// Splits part of a parent order off as a new child order. Instrument, account, side, exchange and
// currency tags come from the parent; price, quantity and user come from the command. An unknown
// parent or a quantity of zero or less does nothing.
void OrderServerSimulator::workOrder(const Record& pairs) {
    const QString parentNo = pairs.value(6);
    if (!m_orders.contains(parentNo))
        return;
    Record& parent = m_orders[parentNo];
    const double qty = pairs.value(4).toDouble();
    if (qty <= 0)
        return;
    const QString childNo = QStringLiteral("O%1").arg(m_next++);
    Record child;
    for (int tag : {0, 10, 11, 20, 23})
        child.insert(tag, parent.value(tag));
    child.insert(6, childNo);
    child.insert(13, pairs.value(13));
    child.insert(3, pairs.value(3));
    child.insert(4, pairs.value(4));
    child.insert(34, QStringLiteral("0"));
    child.insert(40, pairs.value(40));
    child.insert(455, parentNo);
    child.insert(400, QStringLiteral("D"));
    quint32 childFlags = pairs.contains(489) ? flagsOf(pairs, 489) : 0;
    // The child gets this bit whatever flags the command sends, while tag 455 links it back to its
    // parent.
    child.insert(489, flagText(childFlags | 0x20000000u));
    if (pairs.contains(487))
        child.insert(487, pairs.value(487));
    child.insert(33, clockText());
    child.insert(5, QStringLiteral("1"));
    // ORVO replaces the exchange copied from the parent. Such a child is passed to fillClientShare
    // below and gets no exchange order and no market entry.
    const bool orvo = pairs.value(20) == QLatin1String("ORVO");
    if (orvo)
        child.insert(20, QStringLiteral("ORVO"));
    m_orders.insert(childNo, child);
    // The parent is worked: its mark is set and its worked quantity grows.
    parent.insert(489, flagText(flagsOf(parent, 489) | 0x40000u));
    // Worked quantity adds up over the children: 300 already worked and a new child of 200 give
    // 401 = 500.
    parent.insert(401, QString::number(parent.value(401).toDouble() + qty));
    parent.insert(33, clockText());
    publishOrder(parentNo);
    publishOrder(childNo);
    if (orvo)
        fillClientShare(childNo);
    if (orvo)
        return;
    Record exch;
    // The copy is taken after the child's status and exchange are set, so the exchange order
    // starts in status 1 as well.
    for (int tag : {0, 3, 4, 5, 10, 11, 13, 20})
        exch.insert(tag, child.value(tag));
    exch.insert(6, childNo);
    exch.insert(7, exchangeNoOf(childNo));
    m_exchOrders.insert(exch.value(7), exch);
    publishExch(exch.value(7));
    if (enterMarket) {
        // The child is marked before the hook runs, so anything that looks it up during the call
        // finds it in the market. A refusal takes the mark back.
        m_inMarket.insert(childNo);
        if (!enterMarket(child))
            m_inMarket.remove(childNo);
    }
}

// Answers the named approvals of one order, then moves the order itself only when none of its
// approvals is still in status 5. An order with no approval records moves at once.
void OrderServerSimulator::approveById(const Record& pairs, bool approve) {
    const QString orderNo = pairs.value(6);
    if (!m_orders.contains(orderNo))
        return;
    const QStringList ids = extraValue(pairs.value(487), QStringLiteral("APPRID")).split(u':');
    // The reasons follow from tag 200, one a record in the order of the ids.
    int reasonTag = 200;
    bool pending = false;
    for (Record& r : m_approvals) {
        if (r.value(6) != orderNo)
            continue;
        // An approval answered earlier keeps its answer, because only records in status 5 are
        // changed.
        if (ids.contains(r.value(7)) && r.value(5) == QLatin1String("5")) {
            r.insert(5, approve ? QStringLiteral("1") : QStringLiteral("-1"));
            if (pairs.contains(reasonTag))
                r.insert(25, pairs.value(reasonTag));
            ++reasonTag;
            publishRecord(QStringLiteral("APPR_") + r.value(13), r, false);
        }
        // Tested after the answer is written, so a record answered just now no longer holds the
        // order back.
        pending = pending || r.value(5) == QLatin1String("5");
    }
    Record& order = m_orders[orderNo];
    if (pending)
        return;
    order.insert(5, approve ? QStringLiteral("1") : QStringLiteral("-1"));
    order.insert(33, clockText());
    publishOrder(orderNo);
}

// Applies the desk's answer to a change or cancel request. Bit 0x800 of 489 approves and is tested
// first; 0x1000 refuses and brings its reason in 25. With neither bit, only the request mark
// 0x400, tag 463 and the time change.
void OrderServerSimulator::requestAnswer(const Record& image) {
    const QString orderNo = image.value(6);
    if (!m_orders.contains(orderNo))
        return;
    Record& order = m_orders[orderNo];
    const quint32 answer = flagsOf(image, 489);
    quint32 f489 = flagsOf(order, 489) & ~0x400u;
    if (answer & 0x800u) {
        // Approved: the change or cancel asked for is carried out.
        if (image.value(187).compare(QLatin1String("cancel"), Qt::CaseInsensitive) == 0) {
            order.insert(5, QStringLiteral("4"));
        } else {
            // Only a price or quantity present in the answer is written, so an absent one keeps
            // the order's value.
            for (int tag : {3, 4})
                if (image.contains(tag))
                    order.insert(tag, image.value(tag));
        }
        // The two answer bits exclude each other: an order last refused with 0x1000 ends with
        // 0x800 alone of the two.
        f489 = (f489 & ~0x1000u) | 0x800u;
    } else if (answer & 0x1000u) {
        f489 = (f489 & ~0x800u) | 0x1000u;
        order.insert(25, image.value(25));
    }
    order.insert(489, flagText(f489));
    order.insert(463, image.value(463));
    order.insert(33, clockText());
    publishOrder(orderNo);
}

void OrderServerSimulator::settlementOrder(const Record& pairs) {
    // A cash (490 bit 0) or stock (bit 1) instruction waits for approval as an order.
    Record instruction = pairs;
    // Tag 510 is dropped before the record is stored or published. The order number is always a
    // new one, replacing any the line brought.
    instruction.remove(510);
    const QString orderNo = QStringLiteral("O%1").arg(m_next++);
    instruction.insert(6, orderNo);
    instruction.insert(5, QStringLiteral("5"));
    instruction.insert(33, clockText());
    m_orders.insert(orderNo, instruction);
    m_settlements << instruction;
    publishOrder(orderNo);
}

void OrderServerSimulator::settlementRequest(const Record& pairs) {
    // The back office's own instruction: it waits, in the status the line asks for (pending
    // without one), for the next settle round.
    Record instruction = pairs;
    instruction.remove(510);
    const QString orderNo = QStringLiteral("O%1").arg(m_next++);
    instruction.insert(6, orderNo);
    if (instruction.value(5).isEmpty())
        instruction.insert(5, QStringLiteral("1"));
    instruction.insert(34, QStringLiteral("0"));
    instruction.insert(33, clockText());
    m_orders.insert(orderNo, instruction);
    m_settlements << instruction;
    // Queueing is what settlementOrder does not do: only orders queued here are completed by
    // settleRound, while the others wait for approveSI.
    m_settleQueue << orderNo;
    publishOrder(orderNo);
}

void OrderServerSimulator::settleRound() {
    // The queue is emptied before the loop, so an instruction queued during the round waits for
    // the next one. Orders skipped below are not queued again.
    for (const QString& orderNo : std::exchange(m_settleQueue, {})) {
        if (!m_orders.contains(orderNo))
            continue;
        Record& order = m_orders[orderNo];
        const int status = order.value(5).toInt();
        if (status != 1 && status != 5)
            continue;
        order.insert(5, QStringLiteral("3"));
        order.insert(33, clockText());
        // The cash steps work on a copy, so they do not depend on the stored order after it is
        // published.
        const Record done = order;
        publishOrder(orderNo);
        // Only cash instructions go on to move money; a stock one just reaches status 3. The
        // amount is in tag 3: 500 adds 500 when tag 11 is "1" and takes 500 out otherwise.
        if (flagsOf(done, 490) & 0x1u) {
            const double amount = done.value(3).toDouble();
            const double delta = done.value(11) == QLatin1String("1") ? amount : -amount;
            moveCash(done.value(10), done.value(23), delta);
            recordMoneyVoucher(done, delta);
        }
    }
}

// The rate is tag 3 of the item named after the currency with "=", such as "USD=". A missing, zero
// or negative rate becomes 1, so amounts pass unconverted.
double OrderServerSimulator::rateOf(const QString& currency) const {
    const Record rate = m_items.value(currency + u'=');
    const double value = rate.value(3).toDouble();
    return value > 0 ? value : 1.0;
}

// Moves cash in two places: the account's item for that currency, and then the account's own item.
// The starting balance is the live item if there is one, then currencyBalanceStart, then the
// database, and otherwise zero.
void OrderServerSimulator::moveCash(const QString& accountId, const QString& currency,
                                    double delta) {
    if (accountId.isEmpty() || currency.isEmpty())
        return;
    const auto amount = [](double value) { return QString::number(value, 'f', 2); };
    const QString name = QStringLiteral("ACCT_") + accountId;
    const QString currencyName = name + u'_' + currency;
    Record balance = m_items.value(currencyName);
    if (balance.isEmpty())
        balance = currencyBalanceStart(accountId, currency);
    if (balance.isEmpty()) {
        // The balance the desk read from the database is where the item starts.
        balance = Record{{10, accountId}, {23, currency}};
        if (m_database) {
            rt::TQuery query(&m_database->database());
            query.setSQL(QStringLiteral("select CurrentBalance from zub_CurrencyBalance"
                                        " where Account = :a and Currency = :c"));
            query.ParamByName(QStringLiteral("a")).setAsString(accountId);
            query.ParamByName(QStringLiteral("c")).setAsString(currency);
            query.Open();
            if (!query.Eof())
                balance.insert(156, amount(query.Fields(0).AsFloat()));
        }
    }
    balance.insert(156, amount(balance.value(156).toDouble() + delta));
    // Tag 155 moves along only where the record already has it; it is not created here.
    if (balance.contains(155))
        balance.insert(155, amount(balance.value(155).toDouble() + delta));
    m_items.insert(currencyName, balance);
    publishRecord(currencyName, balance, false);
    Record item = account(accountId);
    if (item.isEmpty())
        return;
    // Cash paid in or taken out moves what the account may trade with it, as a fill's cash
    // does; money of a currency kept apart stays in its own item.
    const double share = convertedShare(item, currency);
    // The share scales the movement for the account: 1000 with a share of 0.5 adds 500.00, and a
    // share of 0 leaves the amount as it was.
    item.insert(156, amount(item.value(156).toDouble() + delta * share));
    if (item.contains(155))
        item.insert(155, amount(item.value(155).toDouble() + delta * share));
    publishAccount(accountId, item);
}

// Always answers, with "0" when the account is unknown or has no 1117. Only a known account's
// record is published after the reply.
void OrderServerSimulator::buyingBalance(LineServer& server, int clientId, const Record& pairs) {
    const QString accountId = pairs.value(10);
    const Record a = account(accountId);
    const QString balance = a.value(1117).isEmpty() ? QStringLiteral("0") : a.value(1117);
    server.sendLine(clientId, "query|bBal|10|" + rt::stringToAnsi(accountId) + "|13|" +
                                  rt::stringToAnsi(pairs.value(13)) + "|1117|" +
                                  rt::stringToAnsi(balance) + "|");
    // A reload of the balance sends the account's record again, as the server's own refresh.
    if (!a.isEmpty())
        publishRecord(QStringLiteral("ACCT_") + accountId, a, false);
}

void OrderServerSimulator::riskCommand(LineServer& server, int clientId, const QByteArray& line) {
    // Credit resets are kept without their password and acknowledged. A balance reset
    // ("set|ACBAL|TL=500000|ORD|" and the pairs) keeps its four-field head.
    int headEnd = line.indexOf('|');
    // The head normally ends at the first bar. Here three more steps reach the bar after ORD, so
    // "TL=500000" stays in the head and is not parsed as a pair.
    if (line.startsWith("set|ACBAL|"))
        for (int field = 1; field < 4 && headEnd >= 0; ++field)
            headEnd = line.indexOf('|', headEnd + 1);
    if (headEnd < 0)
        headEnd = line.indexOf('|');
    Record r = parsePairs(rt::ansiToString(line.mid(headEnd + 1)));
    // Removed before the line is rebuilt, so the kept command, the hook and the acknowledgement
    // all go without it.
    r.remove(510);
    const QByteArray kept = line.left(headEnd) + '|' + pairsOf(r);
    m_riskCommands << kept;
    if (onRiskCommand)
        onRiskCommand(kept);
    server.sendLine(clientId, "RISK|ack|" + pairsOf(r));
}

// The server and its handler are made on the first call; later calls only listen again. PING lines
// are dropped without being kept or acknowledged.
bool OrderServerSimulator::listenRiskMan(quint16 port) {
    if (!m_riskman) {
        m_riskman = std::make_unique<LineServer>();
        m_riskman->OnLine = [this](int c, const QByteArray& l) {
            if (!l.startsWith("PING"))
                riskCommand(*m_riskman, c, l);
        };
    }
    return m_riskman->listen(port);
}

}  // namespace testpeer
