// The order server's answers to actions on orders it holds.

#include "OrderServerSimulator.h"

#include "rtClock.h"
#include "rtCodePage.h"

namespace testpeer {

namespace {

using Record = OrderServerSimulator::Record;

// The tag/value pairs of a line after its leading fields, repeated tags kept in order.
QList<std::pair<int, QString>> orderedPairs(const QString& text) {
    QList<std::pair<int, QString>> out;
    const QStringList f = text.split(u'|');
    // Stepping by two keeps tags and values aligned even when a tag is not a number and its pair
    // is dropped; a lone last field is ignored. "4|100|3|9.5" gives (4, 100) and (3, 9.5).
    for (int i = 0; i + 1 < f.size(); i += 2) {
        bool ok = false;
        const int tag = f.at(i).toInt(&ok);
        if (ok)
            out.append({tag, f.at(i + 1)});
    }
    return out;
}

int statusOf(const Record& r) {
    return r.value(5).toInt();
}

// A flag word of "schange|": -2147483648 (only the top bit) means the word is now 0.
QString flagWord(const QString& value) {
    return value == QLatin1String("-2147483648") ? QStringLiteral("0") : value;
}

}  // namespace

void OrderServerSimulator::publishExch(const QString& exchNo) {
    // The check comes first because operator[] would otherwise create an empty exchange order for
    // an unknown number.
    if (m_exchOrders.contains(exchNo))
        publishRecord(QStringLiteral("SUBORDER_") + m_exchOrders[exchNo].value(20),
                      m_exchOrders[exchNo], false);
}

void OrderServerSimulator::publishTrade(int index) {
    publishRecord(QStringLiteral("TRADE_") + m_trades.at(index).value(20), m_trades.at(index),
                  false);
}

// The first four characters of both fields are dropped before use. The entry waits in m_passFrom
// until an "schange" with 485=PASS consumes it; a later setup for the same order replaces it.
void OrderServerSimulator::listSetup(const QList<QByteArray>& fields) {
    const QString from = rt::ansiToString(fields.value(1)).mid(4);
    const QString orderNo = rt::ansiToString(fields.value(2)).mid(4);
    if (!from.isEmpty() && m_orders.contains(orderNo))
        m_passFrom.insert(orderNo, from);
}

// True also covers actions that changed nothing, such as one naming an unknown order or one the
// order's status does not allow.
bool OrderServerSimulator::orderAction(const QByteArray& raw) {
    const QString line = rt::ansiToString(raw);
    const QStringList head = line.split(u'|');
    QString word = head.value(0);
    QString body = line.section(u'|', 1);
    QString exchange;
    // "direct" shifts the line by two fields: in "direct|X|cancel|7|55" the exchange is X, the
    // word is cancel and the body is "7|55".
    if (word == QLatin1String("direct")) {
        exchange = head.value(1);
        word = head.value(2);
        body = line.section(u'|', 3);
    }
    const QList<std::pair<int, QString>> pairs = orderedPairs(body);
    // For a repeated tag the last value wins here, while pairs keeps each occurrence in order for
    // the branches that apply them one by one.
    Record last;
    for (const auto& [tag, value] : pairs)
        last.insert(tag, value);

    if (word == QLatin1String("trdMove")) {
        moveTrades(last);
        return true;
    }
    // Trades by number.
    if (word == QLatin1String("addtrade")) {
        // Tested ahead of the suffix check below, which "addtrade" would match as well.
        addTrade(last);
        return true;
    }
    if (word.endsWith(QLatin1String("trade"))) {
        const QString tradeNo = last.value(8);
        // The loop does not stop at the first match, so several records sharing a trade number are
        // all changed and published.
        for (int i = 0; i < m_trades.size(); ++i) {
            Record& t = m_trades[i];
            if (t.value(8) != tradeNo)
                continue;
            if (word == QLatin1String("amendtrade")) {
                t.insert(4, last.value(4));
                t.insert(3, last.value(3));
            } else if (word == QLatin1String("canceltrade")) {
                t.insert(5, QStringLiteral("4"));
            } else if (word == QLatin1String("rejecttrade")) {
                t.insert(5, QStringLiteral("-1"));
            } else if (word == QLatin1String("modifytrade")) {
                // Only the tags present in the line are overwritten, so a partial modify keeps the
                // rest of the trade.
                for (int tag : {46, 47, 101, 43, 44, 45})
                    if (last.contains(tag))
                        t.insert(tag, last.value(tag));
            } else {
                return false;
            }
            publishTrade(i);
        }
        return true;
    }

    // Exchange orders by number.
    if (word == QLatin1String("changeExch") || word == QLatin1String("cancelExch") ||
        (!exchange.isEmpty() && word == QLatin1String("cancel"))) {
        // A "cancel" gets here only behind "direct" with an exchange named; a plain one names its
        // order by tag 6 and is handled further down.
        const QString exchNo = last.value(7);
        if (!m_exchOrders.contains(exchNo))
            return true;
        Record& e = m_exchOrders[exchNo];
        const QString orderNo = e.value(6);
        if (word == QLatin1String("changeExch")) {
            e.insert(4, last.value(4));
        } else if (statusOf(e) == 1 || statusOf(e) == 2) {
            // Set before the scan below, so this exchange order no longer counts as live. With two
            // working ones, the first cancel leaves the order alone and the second ends it.
            e.insert(5, QStringLiteral("4"));
            if (m_orders.contains(orderNo)) {
                // The order ends when none of its exchange orders still works.
                bool live = false;
                for (const Record& other : std::as_const(m_exchOrders))
                    live = live || (other.value(6) == orderNo &&
                                    (statusOf(other) == 1 || statusOf(other) == 2));
                if (!live)
                    m_orders[orderNo].insert(5, QStringLiteral("4"));
            }
        }
        publishExch(exchNo);
        if (m_orders.contains(orderNo))
            publishOrder(orderNo);
        return true;
    }

    static const QStringList orderWords = {"change", "cancel", "activate", "confirm",
                                           "reject", "reset",  "schange"};
    if (!orderWords.contains(word))
        return false;
    const QString orderNo = last.value(6);
    if (!m_orders.contains(orderNo))
        return true;
    Record& order = m_orders[orderNo];
    // Status and live are read before any change, so the checks below judge the order as the
    // action found it.
    const int status = statusOf(order);
    const bool live = working(order);
    bool matched = false;
    if (word == QLatin1String("change")) {
        if (!live && status != 5)
            return true;
        // Pairs apply in line order, and only a new price or quantity, or an activation through
        // tag 40, marks the order for matching.
        for (const auto& [tag, value] : pairs) {
            if (tag == 40) {
                // Newly setting bit 0x20 makes the order inactive (status 5); the top bit without
                // 0x20 activates it. -2147483648 therefore gives status 1 and is stored as 0,
                // since the top bit is a command and is not kept.
                const quint32 w = quint32(value.toLongLong());
                const quint32 was = quint32(order.value(40).toLongLong());
                if ((w & 0x20u) && !(was & 0x20u)) {
                    order.insert(5, QStringLiteral("5"));
                } else if ((w & 0x80000000u) && !(w & 0x20u)) {
                    order.insert(5, QStringLiteral("1"));
                    matched = true;
                }
                order.insert(40, QString::number(qint32(w & ~0x80000000u)));
            } else if (tag == 3 || tag == 4 || tag == 41 || tag == 489 || tag == 495 ||
                       tag == 1304 || tag == 74 || tag == 440) {
                order.insert(tag, value);
                matched = matched || tag == 3 || tag == 4;
            }
        }
        // A quantity cut to what has already traded completes the order: 300 filled and amended to
        // 300 gives status 3.
        if (order.value(4).toDouble() <= order.value(34).toDouble())
            order.insert(5, QStringLiteral("3"));
    } else if (word == QLatin1String("cancel")) {
        if (!live && status != 5 && status != 8)
            return true;
        order.insert(5, QStringLiteral("4"));
    } else if (word == QLatin1String("activate")) {
        if (status != 5 && status != 8)
            return true;
        order.insert(5, QStringLiteral("1"));
        // A working order is no longer a manual one: left set, the bit would mark it
        // inactive still and its desk would offer to activate it again.
        if (order.contains(40))
            order.insert(40, QString::number(qint32(quint32(order.value(40).toLongLong()) & ~0x20u)));
        matched = true;
        releaseActivated(orderNo);
    } else if (word == QLatin1String("confirm")) {
        // Only a rejected (-1) or cancelled (4) order can be confirmed.
        if (status != -1 && status != 4)
            return true;
        order.insert(5, QStringLiteral("7"));
    } else if (word == QLatin1String("reject")) {
        if (last.value(5) == QLatin1String("8") && status == 8) {
            // The pending change is refused; the order works on as it was.
            order.insert(5, QStringLiteral("1"));
        } else if (live || status == 5 || status == 8) {
            order.insert(5, QStringLiteral("-1"));
            order.insert(25, last.value(25));
        } else {
            return true;
        }
    } else if (word == QLatin1String("reset")) {
        // Clears the text a reject stored in tag 25 but leaves the status alone.
        order.remove(39);
        order.remove(25);
    } else {  // schange
        // Only the listed tags are copied as they stand; flag words go through flagWord first.
        for (const auto& [tag, value] : pairs) {
            if (tag == 489 || tag == 491 || tag == 492)
                order.insert(tag, flagWord(value));
            else if (tag == 74 || tag == 485 || tag == 486 || tag == 40 || tag == 490 ||
                     tag == 25)
                order.insert(tag, value);
        }
        applyBookAttributes(order, last);
        // Must follow the loop, which has just written 485/486 to the order; a combine attribute
        // is moved from there into 487 and the pair removed.
        applyCombineAttributes(order, last);
        if (last.contains(74))
            orvoBookingChanged(order);
        // The entry is used up, so a second PASS needs a new listSetup before it can change tag 13
        // again.
        if (last.value(485) == QLatin1String("PASS") && m_passFrom.contains(orderNo)) {
            m_passFrom.remove(orderNo);
            order.insert(13, last.value(486));
        }
    }
    order.insert(33, clockText());
    if (word == QLatin1String("change"))
        auditRow(QStringLiteral("CHG"), order, order.value(4).toDouble());
    else if (word == QLatin1String("cancel"))
        auditRow(QStringLiteral("CXL"), order, order.value(4).toDouble());
    const QString exchNo = exchangeNoOf(orderNo);
    // The exchange order mirrors price, quantity and status. "schange" is left out, as its loop
    // writes none of these three.
    if (m_exchOrders.contains(exchNo) && word != QLatin1String("schange")) {
        Record& e = m_exchOrders[exchNo];
        for (int tag : {3, 4, 5})
            e.insert(tag, order.value(tag));
        publishExch(exchNo);
    }
    publishOrder(orderNo);
    // The bound market's book follows the order: it leaves when the order stops working,
    // takes an amend in place, and takes the order again when it works once more.
    const int now = statusOf(order);
    const bool working = now == 1 || now == 2;
    if (m_inMarket.contains(orderNo)) {
        if (!working) {
            m_inMarket.remove(orderNo);
            if (cancelInMarket)
                cancelInMarket(orderNo);
        } else if (word == QLatin1String("change") && amendInMarket) {
            // The market is given the open quantity, not the total: 1000 with 400 filled is
            // amended to 600.
            amendInMarket(orderNo, order.value(3).toDouble(),
                          order.value(4).toDouble() - order.value(34).toDouble());
        }
        // An order that was in the market's book skips the simulator's own matching round.
        return true;
    }
    // Unpriced orders are not offered to the market here and go to matchRound instead.
    if (working && matched && enterMarket && order.value(3).toDouble() != 0) {
        // Entered before the call, so whatever the call sets off already finds the order in
        // m_inMarket; a refusal takes it out again and leaves it to matchRound.
        m_inMarket.insert(orderNo);
        if (enterMarket(order))
            return true;
        m_inMarket.remove(orderNo);
    }
    if (matched)
        matchRound();
    return true;
}

}  // namespace testpeer
