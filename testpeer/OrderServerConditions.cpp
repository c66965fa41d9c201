// The order server's conditional orders: stops, trailing stops, timed orders and the linked
// legs of bull and bear orders, held off the book until their condition holds.
#include "OrderServerSimulator.h"

#include "rtClock.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace testpeer {

namespace {

// A missing or unreadable tag counts as 0, which for the price in tag 3 means a market order.
double tagNumber(const OrderServerSimulator::Record& r, int tag) {
    return r.value(tag).toDouble();
}

// A value of the condition text: NAME=value up to the next "," or ";".
QString conditionValue(const QString& text, const QString& name) {
    // The name must follow the start, ":", "," or ";", so SEQ is not found inside a longer name.
    // It enters the pattern unescaped and must hold no special characters. In
    // "BBO:TRIGGER=0,SEQ=1", TRIGGER gives 0.
    const QRegularExpression re(QStringLiteral("(?:^|[:,;])%1=([^,;]*)").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The trading-session bits of word 491: pre-market, post-market and the full session.
constexpr quint32 kPreMarket = 0x100000u, kPostMarket = 0x200000u, kFullSession = 0x800000u;

// The share of a day's volume that trades around a time of the Hong Kong day: most at the
// open and the close, least at midday, none over lunch or outside the sessions.
double volumeWeight(const QTime& t) {
    const QTime open(9, 30), lunch(12, 0), afternoon(13, 0), close(16, 0);
    if (t < open || t >= close || (t >= lunch && t < afternoon))
        return 0;
    // x runs from 0 at 09:30 to 1 at 16:00 with lunch counted in, so the curve gives 4 at the
    // open, about 1.16 just before noon and about 1.02 at 13:00.
    const double x = double(open.secsTo(t)) / double(open.secsTo(close));
    return 1 + 3 * (2 * x - 1) * (2 * x - 1);
}

bool isWorking(const OrderServerSimulator::Record& r) {
    const int s = r.value(5).toInt();
    return s == 1 || s == 2;
}

QString extraValue(const OrderServerSimulator::Record& r, const QString& name) {
    for (const QString& pair : r.value(487).split(u','))
        if (pair.startsWith(name + u'='))
            return pair.mid(name.size() + 1);
    return {};
}

}  // namespace

// The first condition that matches decides the kind, so the order of the tests matters. True means
// the order now sits in m_conditional and releaseConditionals takes it from there.
bool OrderServerSimulator::holdConditional(const QString& orderNo) {
    if (!m_orders.contains(orderNo))
        return false;
    const Record& order = m_orders[orderNo];
    const QString text = order.value(440);
    const quint32 f40 = order.value(40).toUInt();
    // Only "1" in tag 11 is a sell; any other value, or none, counts as a buy.
    const bool buy = order.value(11) != QLatin1String("1");
    Waiting w;
    // Just the TRIGGER=0 rows wait for their parent; the parent row goes on to the tests below and
    // may have a condition of its own.
    if (text.contains(QLatin1String("BBO:")) && conditionValue(text, "TRIGGER") == "0") {
        w.kind = Waiting::Parent;
    } else if (text.contains(QLatin1String("OAO:")) && conditionValue(text, "SEQ") != "1") {
        // The later rows of a one-activates-others strategy wait for the first row's fill.
        w.kind = Waiting::Activated;
    } else if (holdAlgorithm(orderNo, w)) {
    } else if (text.contains(QLatin1String("TTS:"))) {
        w.kind = Waiting::Time;
        // No date means today, and an unreadable time means midnight, so an order with neither is
        // due at the next round.
        const QString date = conditionValue(text, "ACTDATE");
        const QDate day = date.isEmpty() ? rt::Clock::now().date()
                                         : QDate::fromString(date, QStringLiteral("yyyyMMdd"));
        const QTime time = QTime::fromString(conditionValue(text, "ACTTIME"), QStringLiteral("HHmmss"));
        w.at = QDateTime(day, time.isValid() ? time : QTime(0, 0));
    } else if (text.contains(QLatin1String("STOP:"))) {
        // ACTUP takes precedence: with "ACTUP=50" the order waits for a price of 50 or more, and
        // ACTDOWN is read only when ACTUP is empty.
        QString up = conditionValue(text, "ACTUP");
        w.up = !up.isEmpty();
        w.trigger = (w.up ? up : conditionValue(text, "ACTDOWN")).toDouble();
    } else if ((f40 & 0x1Fu) == 4u || (f40 & 0x800u)) {
        w.trigger = tagNumber(order, 41);
        // Without a direction a stop guards a position: a buy stop rises, a sell stop falls.
        w.up = (f40 & 0x800000u) ? true : (f40 & 0x1000000u) ? false : buy;
    } else if (text.contains(QLatin1String("MOS:")) && tickOf && tagNumber(order, 3) == 0) {
        // A market order with a spread level trades only while the market's spread is no
        // wider than that many ticks; a level that is not 1 to 10 counts as 1.
        w.kind = Waiting::Spread;
        bool ok = false;
        const int level = conditionValue(text, "Spread").toInt(&ok);
        w.level = ok && level >= 1 && level <= 10 ? level : 1;
    } else if (const quint32 session = order.value(491).toUInt() &
                                       (kPreMarket | kPostMarket | kFullSession)) {
        // Reached only when no other condition matched, so a stop that also carries session bits
        // is held as a stop alone.
        w.kind = Waiting::Session;
        w.session = session;
    } else {
        return false;
    }
    m_conditional.insert(orderNo, w);
    return true;
}

void OrderServerSimulator::releaseConditionals() {
    const QDateTime now = rt::Clock::now();
    // keys() is a copy, which lets the body remove entries from m_conditional while looping.
    for (const QString& orderNo : m_conditional.keys()) {
        // Orders filled, cancelled or otherwise no longer working since the last round lose their
        // hold here.
        if (!m_orders.contains(orderNo) || !isWorking(m_orders.value(orderNo))) {
            m_conditional.remove(orderNo);
            continue;
        }
        Record& order = m_orders[orderNo];
        Waiting& w = m_conditional[orderNo];
        const bool buy = order.value(11) != QLatin1String("1");
        if (w.kind == Waiting::Time) {
            if (now >= w.at)
                releaseOrder(orderNo);
            continue;
        }
        if (w.kind == Waiting::Activated) {
            // The first row is the one with SEQ=1 in the same OAOGroup, and a partial fill of it
            // is enough.
            const QString group = conditionValue(order.value(440), "OAOGroup");
            bool firstFilled = false;
            for (const Record& other : m_orders)
                if (other.value(6) != orderNo &&
                    conditionValue(other.value(440), "OAOGroup") == group &&
                    conditionValue(other.value(440), "SEQ") == "1")
                    firstFilled = tagNumber(other, 34) > 0;
            if (!firstFilled)
                continue;
            m_conditional.remove(orderNo);
            // Activated, the row's own condition (a stop, a time) holds it in turn.
            Record& held = m_orders[orderNo];
            // Dropping the text up to the first ";" hides the OAO part, or holdConditional would
            // hold the row as Activated again. "OAO:OAOGroup=7,SEQ=2;STOP:ACTUP=50" becomes a stop
            // at 50; without a ";" nothing is left and the row is released at once.
            const QString whole = held.value(440), own = whole.section(u';', 1);
            held.insert(440, own);
            const bool holds = !own.isEmpty() && holdConditional(orderNo);
            // The whole text goes back, so that the group and sequence can still be found by the
            // other rows.
            m_orders[orderNo].insert(440, whole);
            if (!holds)
                releaseOrder(orderNo);
            continue;
        }
        if (w.kind == Waiting::Session) {
            // The entry stays after a trade, so a partly filled order tries again each round until
            // it stops working or the session ends.
            if (inSession(order, w.session))
                tradeAgainstQuote(order);
            continue;
        }
        if (w.kind == Waiting::Spread) {
            Quote q;
            // Without both sides quoted there is no spread to measure, and the order waits.
            if (!quote(order.value(0), q) || q.bid <= 0 || q.ask <= 0)
                continue;
            const double tick = tickOf(order.value(0), buy ? q.ask : q.bid);
            // The tiny factor forgives floating-point error when the spread equals the limit. With
            // level 2 and a tick of 0.05, a spread of 0.10 releases the order and 0.15 keeps it
            // waiting.
            if (tick > 0 && q.ask - q.bid > w.level * tick * (1 + 1e-9))
                continue;
            releaseOrder(orderNo);
            continue;
        }
        if (w.kind == Waiting::Trailing || w.kind == Waiting::Auction ||
            w.kind == Waiting::Sliced) {
            releaseAlgorithm(orderNo, w);
            continue;
        }
        if (w.kind == Waiting::Parent) {
            const QString text = order.value(440);
            const QString group = conditionValue(text, "BBOGroup");
            bool parentFilled = false;
            for (const Record& other : m_orders)
                if (other.value(6) != orderNo && conditionValue(other.value(440), "BBOGroup") == group &&
                    conditionValue(other.value(440), "TRIGGER") == "1")
                    parentFilled = other.value(5) == QLatin1String("3");
            // Unlike the activated rows above, these legs need the parent completely filled
            // (status 3).
            if (!parentFilled)
                continue;
            // The parent's price comes from the extra attributes; when it is missing or 0, the
            // leg's own price stands in for it.
            double origin = extraValue(order, QStringLiteral("BBOOrigPx")).toDouble();
            if (origin == 0)
                origin = tagNumber(order, 3);
            // For sell legs with origin 100, gain 5 and loss 3, the profit leg rests at 105 and
            // the loss leg triggers at 97 or below. Buy legs mirror this at 95 and 103.
            const double gain = conditionValue(text, "STOPGAIN").toDouble();
            const double loss = conditionValue(text, "STOPLOSS").toDouble();
            if (conditionValue(text, "SEQ") == "1") {
                // The profit leg rests at the parent's price moved by the gain.
                order.insert(3, QString::number(buy ? origin - gain : origin + gain, 'g', 15));
                publishOrder(orderNo);
                // With a price set this only ends the hold; the leg then matches as an ordinary
                // limit order.
                releaseOrder(orderNo);
            } else {
                // The loss leg waits as a stop, then trades at the market.
                w.kind = Waiting::Stop;
                w.trigger = buy ? origin + loss : origin - loss;
                w.up = buy;
                order.insert(3, QStringLiteral("0"));
            }
            continue;
        }
        Quote q;
        if (!quote(order.value(0), q))
            continue;
        const double price = buy ? q.ask : q.bid;
        // A side with no quote reads 0 and must not count, or a falling stop at 97 would fire on
        // it.
        if (price > 0 && (w.up ? price >= w.trigger : price <= w.trigger))
            releaseOrder(orderNo);
    }
}

// Fills in w for trailing, auction and sliced orders and returns true. On false, holdConditional
// goes on to its remaining tests. The order must exist already, as the caller has checked.
bool OrderServerSimulator::holdAlgorithm(const QString& orderNo, Waiting& w) {
    const Record& order = m_orders[orderNo];
    const QString text = order.value(440);
    const quint32 f490 = order.value(490).toUInt();
    if (text.contains(QLatin1String("TRAILING:"))) {
        w.kind = Waiting::Trailing;
        w.amount = conditionValue(text, "Amount").toDouble();
        w.offset = conditionValue(text, "Offset").toDouble();
        return w.amount > 0;
    }
    const bool open = text.contains(QLatin1String("MOO:")) || (f490 & 0x4000u);
    const bool close = text.contains(QLatin1String("MOC:")) || (f490 & 0x8000u);
    // An auction order that also has a TTS part is left to the timed branch of holdConditional.
    if ((open || close) && !text.contains(QLatin1String("TTS:"))) {
        w.kind = Waiting::Auction;
        // When both the opening and the closing are asked for, the opening wins.
        w.from = open ? QTime(9, 0) : QTime(16, 0);
        return true;
    }
    const bool vwap = text.contains(QLatin1String("VWAP:"));
    if (vwap || text.contains(QLatin1String("TWAP:"))) {
        const QDate day = rt::Clock::now().date();
        const QTime start = QTime::fromString(conditionValue(text, "ACTTIME"), QStringLiteral("HHmmss"));
        const QTime end = QTime::fromString(conditionValue(text, "ENDTIME"), QStringLiteral("HHmmss"));
        // Unreadable times, or an end not after the start, leave nothing to slice.
        if (!start.isValid() || !end.isValid() || end <= start)
            return false;
        w.kind = Waiting::Sliced;
        w.at = QDateTime(day, start);
        w.end = QDateTime(day, end);
        const qint64 seconds = w.at.secsTo(w.end);
        if (conditionValue(text, "TYPE") == QLatin1String("1")) {
            w.slices = conditionValue(text, "COUNTER").toInt();
        } else if (!vwap) {
            const int interval = conditionValue(text, "INTERVAL").toInt();
            // The interval is in seconds: 09:30 to 10:30 at 600 gives 6 slices. An interval of 0
            // must not divide, and the clamp below turns its result into one slice.
            w.slices = interval > 0 ? int(seconds / interval) : 0;
        } else {
            // A slice a minute, as the day's volume would be followed.
            w.slices = int(seconds / 60);
        }
        // At least one slice keeps the divisions below valid; at most 100 means a five-hour VWAP
        // gets 100 slices rather than 300.
        w.slices = std::clamp(w.slices, 1, 100);
        // TWAP trades the same each slice; VWAP follows the day's volume, as its slices'
        // middles fall on the curve (equal slices when none falls where the market trades).
        std::vector<double> weight(size_t(w.slices), 1.0);
        double total = 0;
        if (vwap) {
            for (int i = 0; i < w.slices; ++i)
                total += weight[size_t(i)] =
                    volumeWeight(w.at.addMSecs(qint64((i + 0.5) * 1000.0 * seconds / w.slices)).time());
            if (total <= 0)
                std::fill(weight.begin(), weight.end(), 1.0);
        }
        // Summed anew because the weights may just have been reset to equal ones.
        total = 0;
        for (double x : weight)
            total += x;
        double sum = 0;
        // due holds running shares, not single ones: four equal slices give 0.25, 0.5, 0.75 and 1.
        for (double x : weight)
            w.due.push_back((sum += x) / total);
        return true;
    }
    return false;
}

void OrderServerSimulator::releaseAlgorithm(const QString& orderNo, Waiting& w) {
    Record& order = m_orders[orderNo];
    const bool buy = order.value(11) != QLatin1String("1");
    Quote q;
    const bool quoted = quote(order.value(0), q);
    // A buy looks at the ask and a sell at the bid; 0 stands for no usable price.
    const double live = quoted ? (buy ? q.ask : q.bid) : 0;
    if (w.kind == Waiting::Trailing) {
        if (live <= 0)
            return;
        // The trigger trails the best price seen: under it for a sell, over it for a buy.
        if (w.extreme == 0 || (buy ? live < w.extreme : live > w.extreme))
            w.extreme = live;
        // For a sell with Amount 2, bids of 100 and then 105 put the trigger at 103: a bid of 104
        // waits, 103 fires. The trigger never moves back when the price falls.
        const double trigger = buy ? w.extreme + w.amount : w.extreme - w.amount;
        if (buy ? live < trigger : live > trigger)
            return;
        m_conditional.remove(orderNo);
        order.insert(3, QString::number(buy ? trigger + w.offset : trigger - w.offset, 'g', 15));
        order.insert(33, clockText());
        publishOrder(orderNo);
        return;
    }
    if (w.kind == Waiting::Auction) {
        // A bound market's own clock goes before the exchange clock.
        const QTime now = marketTime ? marketTime() : rt::Clock::exchangeNow().time();
        if (now < w.from)
            return;
        m_conditional.remove(orderNo);
        // In the living market the order joins the auction and trades at its price.
        if (enterMarket) {
            // Entered before the call and taken out if the market refuses, after which the order
            // trades at the quote below.
            m_inMarket.insert(orderNo);
            if (enterMarket(order))
                return;
            m_inMarket.remove(orderNo);
        }
        if (live > 0)
            fill(order, tagNumber(order, 4) - tagNumber(order, 34), live);
        return;
    }
    const QDateTime now = rt::Clock::now();
    if (now < w.at)
        return;
    // At least one millisecond, so the division below cannot be by zero.
    const qint64 span = std::max<qint64>(1, w.at.msecsTo(w.end));
    // The first slice is due at the start itself. With 6 slices from 09:30 to 10:30, 09:45 gives 1
    // + 1 = 2; from the end on, all are due.
    const int due = now >= w.end ? w.slices
                                 : std::min(w.slices, 1 + int(w.at.msecsTo(now) * w.slices / span));
    const double limit = tagNumber(order, 3);
    // Catches up on slices missed between rounds. A break for lack of a price, or a limit not met,
    // leaves done unchanged, so those slices are tried again next round.
    while (w.done < due) {
        if (live <= 0 || (limit != 0 && (buy ? live > limit : live < limit)))
            break;
        const double remaining = tagNumber(order, 4) - tagNumber(order, 34);
        // What the slices so far should have traded, less what did.
        const double slice =
            w.done + 1 == w.slices
                ? remaining
                : std::floor(tagNumber(order, 4) * w.due[size_t(w.done)] + 1e-9) - tagNumber(order, 34);
        if (slice > 0)
            fill(order, std::min(slice, remaining), live);
        // Counts as done even when the slice rounded to nothing, or the loop would not end.
        ++w.done;
    }
    if (w.done >= w.slices || !isWorking(order))
        m_conditional.remove(orderNo);
}

// Checks the time of day only, not the date. Each window includes its start and excludes its end,
// so 09:30 is no longer pre-market.
bool OrderServerSimulator::inSession(const Record& order, quint32 session) const {
    // US stocks on New York's clock (pre-market from 04:00, post-market to 20:00); the others
    // on the market's: the pre-opening session from 09:00, the closing auction to 16:10.
    const bool us = order.value(20) == QLatin1String("US");
    const QTime now = us ? rt::Clock::now().toTimeZone(QTimeZone("America/New_York")).time()
                         : marketTime ? marketTime() : rt::Clock::exchangeNow().time();
    const QTime first = us ? QTime(4, 0) : QTime(9, 0), open(9, 30), close(16, 0),
                last = us ? QTime(20, 0) : QTime(16, 10);
    // The full session takes precedence over the other two bits and runs from first to last
    // without a break, lunch included.
    if (session & kFullSession)
        return now >= first && now < last;
    return ((session & kPreMarket) && now >= first && now < open) ||
           ((session & kPostMarket) && now >= close && now < last);
}

void OrderServerSimulator::tradeAgainstQuote(Record& order) {
    Quote q;
    if (!quote(order.value(0), q))
        return;
    const bool buy = order.value(11) != QLatin1String("1");
    const double market = buy ? q.ask : q.bid;
    const double limit = tagNumber(order, 3);
    const double remaining = tagNumber(order, 4) - tagNumber(order, 34);
    if (market <= 0 || remaining <= 0)
        return;
    // A market order takes all that remains at once, whatever size is quoted.
    if (limit == 0) {
        fill(order, remaining, market);
        return;
    }
    const double size = buy ? q.askSize : q.bidSize;
    // A limit order takes no more than the quoted size, at the quoted price: 1000 left with a
    // limit of 10.1 against 300 offered at 10.0 trades 300 at 10.0. A size of 0 trades nothing.
    if (size > 0 && (buy ? limit >= market : limit <= market))
        fill(order, std::min(remaining, size), market);
}

// Ends the hold for any order, but trades here only if it has no price; the whole remainder then
// fills at the ask for a buy or the bid for a sell.
void OrderServerSimulator::releaseOrder(const QString& orderNo) {
    m_conditional.remove(orderNo);
    Record& order = m_orders[orderNo];
    if (tagNumber(order, 3) != 0)
        return;  // a limit now matches with the others
    Quote q;
    if (!quote(order.value(0), q))
        return;
    const bool buy = order.value(11) != QLatin1String("1");
    fill(order, tagNumber(order, 4) - tagNumber(order, 34), buy ? q.ask : q.bid);
}

// Cancels an order whose OCO group has already traded, even in part, and returns true if it did.
// The order must exist, since operator[] would create it.
bool OrderServerSimulator::cancelLateOcoLeg(const QString& orderNo) {
    Record& order = m_orders[orderNo];
    const QString group = conditionValue(order.value(440), "OCOGroup");
    // Without this, orders that have no group would all match each other as one.
    if (group.isEmpty())
        return false;
    bool filled = false;
    for (const Record& other : m_orders)
        if (other.value(6) != orderNo && conditionValue(other.value(440), "OCOGroup") == group &&
            tagNumber(other, 34) > 0)
            filled = true;
    if (!filled)
        return false;
    order.insert(5, QStringLiteral("4"));
    order.insert(33, clockText());
    const QString exchNo = exchangeNoOf(orderNo);
    if (m_exchOrders.contains(exchNo)) {
        Record& exch = m_exchOrders[exchNo];
        // The exchange order takes the new status and is published before the order itself.
        exch.insert(5, order.value(5));
        publishRecord(QStringLiteral("SUBORDER_") + exch.value(20), exch, false);
    }
    publishOrder(orderNo);
    return true;
}

// The counterpart of cancelLateOcoLeg: when one leg trades, the other working legs of its group
// are cancelled, wherever they wait.
void OrderServerSimulator::cancelOcoSiblings(const Record& filled) {
    const QString group = conditionValue(filled.value(440), "OCOGroup");
    if (group.isEmpty())
        return;
    const QString self = filled.value(6);
    for (const QString& orderNo : m_orders.keys()) {
        Record& other = m_orders[orderNo];
        if (orderNo == self || !isWorking(other) ||
            conditionValue(other.value(440), "OCOGroup") != group)
            continue;
        other.insert(5, QStringLiteral("4"));
        other.insert(33, clockText());
        m_conditional.remove(orderNo);
        // remove() tells whether the order was in the market's book, so only orders that were
        // there are cancelled in it.
        if (m_inMarket.remove(orderNo) && cancelInMarket)
            cancelInMarket(orderNo);
        const QString exchNo = exchangeNoOf(orderNo);
        if (m_exchOrders.contains(exchNo)) {
            Record& exch = m_exchOrders[exchNo];
            exch.insert(5, other.value(5));
            publishRecord(QStringLiteral("SUBORDER_") + exch.value(20), exch, false);
        }
        publishOrder(orderNo);
    }
}

}  // namespace testpeer
