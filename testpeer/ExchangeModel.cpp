/*
 * Simulates an exchange: it quotes and matches orders and tells its listeners what changed.
 * runRound drives it by advancing the clock, letting random flow trade the stocks, deriving
 * indexes from the stocks, futures from their underlyings and options from theirs, then
 * publishing. Books and tapes work in ladder steps, and TickLadder turns steps into prices and
 * back. Fills from the flow, the auctions and the desk's own orders all pass through record, which
 * keeps the tape, the day's figures and the own-order maps in step. publish compares what collect
 * gathers with what last went out and sends the difference.
 */
#include "ExchangeModel.h"

#include <algorithm>
#include <cmath>

namespace testpeer {

// ---- tick ladder ----

namespace {
// Counts how often the tick must be multiplied by ten to become whole, within 1e-9: 0.005 takes
// three turns and 0.25 takes two. The limit of 8 ends the loop for a tick that never gets there.
int decimalsOf(double tick) {
    int d = 0;
    while (d < 8 && std::fabs(tick - std::round(tick)) > 1e-9) {
        tick *= 10;
        ++d;
    }
    return d;
}
}  // namespace

// Reads pairs of "upper price,tick", each band starting where the one before ended and the first
// at 0. "0.25,0.001,0.5,0.005" gives steps 0 to 249 for 0.001 to 0.25 and steps 250 to 299 for
// 0.255 to 0.5. The bands are built aside, so a text that fails leaves the ladder as it was.
bool TickLadder::parse(const QString& text) {
    const QStringList f = text.split(u',', Qt::SkipEmptyParts);
    if (f.isEmpty() || f.size() % 2 != 0)
        return false;
    std::vector<Band> bands;
    double low = 0;
    qint64 first = 0;
    for (qsizetype i = 0; i + 1 < f.size(); i += 2) {
        bool ok1 = false, ok2 = false;
        const double high = f[i].trimmed().toDouble(&ok1);
        const double tick = f[i + 1].trimmed().toDouble(&ok2);
        if (!ok1 || !ok2 || tick <= 0 || high <= low)
            return false;
        // Rounded, because a division such as 0.25 / 0.001 need not come out exactly whole in
        // binary.
        const qint64 count = qint64(std::llround((high - low) / tick));
        if (count < 1)
            return false;
        bands.push_back({low, high, tick, first, count});
        first += count;
        low = high;
    }
    m_bands = std::move(bands);
    m_text = text;
    m_decimals = 0;
    for (const Band& b : m_bands)
        m_decimals = std::max(m_decimals, decimalsOf(b.tick));
    return true;
}

qint64 TickLadder::steps() const {
    return m_bands.empty() ? 0 : m_bands.back().first + m_bands.back().count;
}

// Step 0 is one tick above the bottom of the first band, so no step stands for a price of 0. Steps
// outside the ladder are clamped to its ends instead of being refused.
double TickLadder::priceAt(qint64 step) const {
    if (m_bands.empty())
        return 0;
    step = std::clamp<qint64>(step, 0, steps() - 1);
    // Finds the first band that starts after the step, so the band before it holds the step. The
    // first band starts at 0 and the step is clamped to at least 0, which keeps it - 1 inside the
    // list.
    auto it = std::upper_bound(m_bands.begin(), m_bands.end(), step,
                               [](qint64 s, const Band& b) { return s < b.first; });
    const Band& b = *(it - 1);
    return b.low + double(step - b.first + 1) * b.tick;
}

// Rounds down by default, and gives -1 for a price below the first tick or an empty ladder, so
// callers either test for a negative step or clamp it. With roundUp such a low price gives step 0.
// A price above the ladder gives the last step either way.
qint64 TickLadder::stepOf(double price, bool roundUp) const {
    if (m_bands.empty())
        return -1;
    for (const Band& b : m_bands) {
        // A price on a border belongs to the lower band, whose last step it is; the tolerance
        // keeps rounding noise from pushing it into the next one.
        if (price > b.high + 1e-9)
            continue;
        const double units = (price - b.low) / b.tick;
        // The small allowance keeps a price that is on a tick from slipping a whole step when the
        // division yields 2.9999999999 or 3.0000000001.
        qint64 n = roundUp ? qint64(std::ceil(units - 1e-7)) : qint64(std::floor(units + 1e-7));
        n = std::clamp<qint64>(n, 0, b.count);
        // Less than one tick into a band means the last step of the band below. With bands of
        // 0.001 up to 0.25 and 0.005 above, 0.2525 is half a tick in, floors to 0 and returns 249,
        // the step of 0.25.
        if (n == 0)
            return b.first == 0 ? (roundUp ? 0 : -1) : b.first - 1;
        return b.first + n - 1;
    }
    return steps() - 1;
}

// Converts to a step and back and asks for the same price. This also turns down prices above the
// ladder, since stepOf gives the last step for them and its price differs.
bool TickLadder::onLadder(double price) const {
    const qint64 s = stepOf(price);
    return s >= 0 && std::fabs(priceAt(s) - price) < 1e-7 * std::max(1.0, price);
}

int TickLadder::decimals() const {
    return m_decimals;
}

int TickLadder::decimalsAt(qint64 step) const {
    if (m_bands.empty())
        return 0;
    step = std::clamp<qint64>(step, 0, steps() - 1);
    auto it = std::upper_bound(m_bands.begin(), m_bands.end(), step,
                               [](qint64 s, const Band& b) { return s < b.first; });
    // Prices of a coarser band are still written as the exchange's screens write the finer
    // ones below them: at least the decimals of a cent for a ladder that has cents.
    return std::max(decimalsOf((it - 1)->tick), std::min(2, m_decimals));
}

// ---- order book ----

template <class Side>
void OrderBook::take(Side& side, bool takerBuys, qint64 limit, qint64& qty, int broker,
                     const QString& owner, QList<BookFill>& fills) {
    // side.begin() is the best price on either side, and the front of its queue is the oldest
    // order there. qty is the caller's own variable, so what is left in it afterwards is the
    // unfilled rest.
    while (qty > 0 && !side.empty()) {
        auto level = side.begin();
        // A negative limit means no limit at all. Otherwise matching stops at the first level
        // worse than the limit, as the levels behind it are worse still.
        if (limit >= 0 && (takerBuys ? level->first > limit : level->first < limit))
            break;
        Queue& queue = level->second;
        while (qty > 0 && !queue.empty()) {
            BookOrder& resting = queue.front();
            const qint64 n = std::min(qty, resting.qty);
            // The fill carries the resting order's step, so a taker willing to pay more still
            // trades at the better price.
            fills.append({level->first, n, resting.id, resting.broker, broker, resting.owner,
                          owner, takerBuys});
            qty -= n;
            resting.qty -= n;
            if (resting.qty == 0) {
                // The index entry goes first, because resting refers to the front of the queue and
                // is gone after pop_front.
                m_where.remove(resting.id);
                queue.pop_front();
            }
        }
        // Levels without orders are never left in the map: the best price is read from begin(),
        // and the matching code takes front() of that level without asking whether it is empty.
        if (queue.empty())
            side.erase(level);
    }
}

// Matches first and rests the remainder only if rest is set and the step is a real one. restingId
// is 0 when nothing came to rest, which is how enterOrder tells a working order from a finished
// one.
QList<BookFill> OrderBook::submit(bool buy, qint64 step, qint64 qty, int broker,
                                  const QString& owner, bool rest, qint64* restingId) {
    QList<BookFill> fills;
    if (restingId)
        *restingId = 0;
    if (buy)
        take(m_asks, true, step, qty, broker, owner, fills);
    else
        take(m_bids, false, step, qty, broker, owner, fills);
    if (qty > 0 && rest && step >= 0) {
        const qint64 id = add(buy, step, qty, broker, owner);
        if (restingId)
            *restingId = id;
    }
    return fills;
}

// Joins the back of the queue at its step without matching, so the book may be left crossed. The
// auction phases rely on that, and uncross settles it later.
qint64 OrderBook::add(bool buy, qint64 step, qint64 qty, int broker, const QString& owner) {
    const qint64 id = m_next++;
    const BookOrder order{id, broker, qty, owner};
    if (buy)
        m_bids[step].push_back(order);
    else
        m_asks[step].push_back(order);
    m_where.insert(id, {buy, step});
    return id;
}

// m_where gives the side and step, so a single level is searched instead of the whole book. An
// unknown id, such as that of an order already filled, gives false and changes nothing.
bool OrderBook::cancel(qint64 id) {
    const auto where = m_where.constFind(id);
    if (where == m_where.constEnd())
        return false;
    auto drop = [id](auto& side, qint64 step) {
        auto level = side.find(step);
        if (level == side.end())
            return;
        Queue& q = level->second;
        q.erase(std::remove_if(q.begin(), q.end(), [id](const BookOrder& o) { return o.id == id; }),
                q.end());
        if (q.empty())
            side.erase(level);
    };
    if (where->buy)
        drop(m_bids, where->step);
    else
        drop(m_asks, where->step);
    // Comes last because where points into this hash and is read just above.
    m_where.remove(id);
    return true;
}

// The pointer leads into the level's queue, so it must not be kept over a call that changes the
// book. buy and step are optional and stay untouched when the id is unknown.
const BookOrder* OrderBook::find(qint64 id, bool* buy, qint64* step) const {
    const auto where = m_where.constFind(id);
    if (where == m_where.constEnd())
        return nullptr;
    if (buy)
        *buy = where->buy;
    if (step)
        *step = where->step;
    auto look = [id](const auto& side, qint64 s) -> const BookOrder* {
        auto level = side.find(s);
        if (level == side.end())
            return nullptr;
        for (const BookOrder& o : level->second)
            if (o.id == id)
                return &o;
        return nullptr;
    };
    return where->buy ? look(m_bids, where->step) : look(m_asks, where->step);
}

// qty is the new open quantity, not the original size. False means that the id is unknown or qty
// is not positive, and the order then stands unchanged.
bool OrderBook::amend(qint64 id, qint64 step, qint64 qty, QList<BookFill>* fills) {
    bool buy = false;
    qint64 at = 0;
    const BookOrder* order = find(id, &buy, &at);
    if (!order || qty <= 0)
        return false;
    // A smaller or equal quantity at the same price is changed in place and keeps its turn in the
    // queue. A new price or a larger quantity goes the long way round and joins the back. fills is
    // not written on this short path.
    if (step == at && qty <= order->qty) {
        const_cast<BookOrder*>(order)->qty = qty;
        return true;
    }
    // Copied before the cancel, which destroys what order points to; broker and owner are still
    // needed for the fills and the moved order.
    const BookOrder copy = *order;
    cancel(id);
    // The order keeps its id: its owner still knows it by that.
    QList<BookFill> got;
    qint64 left = qty;
    if (buy)
        take(m_asks, true, step, left, copy.broker, copy.owner, got);
    else
        take(m_bids, false, step, left, copy.broker, copy.owner, got);
    if (left > 0) {
        const BookOrder moved{id, copy.broker, left, copy.owner};
        if (buy)
            m_bids[step].push_back(moved);
        else
            m_asks[step].push_back(moved);
        m_where.insert(id, {buy, step});
    }
    if (fills)
        *fills = got;
    return true;
}

// Levels past the best keepLevels lose their ownerless orders but keep those with an owner, so the
// desk's far-off orders survive and the side can stay deeper than keepLevels.
void OrderBook::trim(bool buy, int keepLevels) {
    auto cut = [&](auto& side) {
        int n = 0;
        for (auto level = side.begin(); level != side.end();) {
            if (n++ < keepLevels) {
                ++level;
                continue;
            }
            // The ids must leave m_where before the orders are erased; otherwise find and cancel
            // would still look for orders that no longer exist.
            Queue& q = level->second;
            for (const BookOrder& o : q)
                if (o.owner.isEmpty())
                    m_where.remove(o.id);
            q.erase(std::remove_if(q.begin(), q.end(),
                                   [](const BookOrder& o) { return o.owner.isEmpty(); }),
                    q.end());
            level = q.empty() ? side.erase(level) : std::next(level);
        }
    };
    if (buy)
        cut(m_bids);
    else
        cut(m_asks);
}

// n counts from 0 at the best price. Past the last level the default Level comes back, and callers
// read a negative step in it as no level.
OrderBook::Level OrderBook::level(bool buy, int n) const {
    Level out;
    auto read = [&](const auto& side) {
        auto it = side.begin();
        for (int i = 0; i < n && it != side.end(); ++i)
            ++it;
        if (it == side.end())
            return;
        out.step = it->first;
        for (const BookOrder& o : it->second)
            out.qty += o.qty;
        out.orders = int(it->second.size());
    };
    if (buy)
        read(m_bids);
    else
        read(m_asks);
    return out;
}

std::vector<OrderBook::Level> OrderBook::depth(bool buy, int n) const {
    std::vector<Level> out;
    out.reserve(size_t(n));
    auto read = [&](const auto& side) {
        for (auto it = side.begin(); it != side.end() && int(out.size()) < n; ++it) {
            Level lv{it->first, 0, int(it->second.size())};
            for (const BookOrder& o : it->second)
                lv.qty += o.qty;
            out.push_back(lv);
        }
    };
    if (buy)
        read(m_bids);
    else
        read(m_asks);
    // Pads a thin side with default levels, so callers can index all n entries without checking
    // the size.
    out.resize(size_t(n));
    return out;
}

// Finds one price for a crossed book and fills at it. Take bids of 100 at step 12 and 100 at 10,
// asks of 150 at 9 and 100 at 11: steps 11 and 12 trade 100, steps 9 and 10 trade 150 with 50
// over. With reference 11 the nearer step 10 wins. step is written only if something fills.
QList<BookFill> OrderBook::uncross(qint64 reference, qint64* step) {
    QList<BookFill> fills;
    if (m_bids.empty() || m_asks.empty() || m_bids.begin()->first < m_asks.begin()->first)
        return fills;
    // Candidate steps: every step of either side between the best ask and the best bid.
    std::vector<qint64> candidates;
    for (const auto& [s, q] : m_bids)
        if (s >= m_asks.begin()->first)
            candidates.push_back(s);
    for (const auto& [s, q] : m_asks)
        if (s <= m_bids.begin()->first)
            candidates.push_back(s);
    qint64 bestStep = -1, bestVolume = -1, bestImbalance = 0;
    for (qint64 c : candidates) {
        // Demand is what would buy at this step or higher, supply what would sell at it or lower.
        // Both maps start at their best price, so each sum can stop at the first level that does
        // not qualify.
        qint64 demand = 0, supply = 0;
        for (const auto& [s, q] : m_bids) {
            if (s < c)
                break;
            for (const BookOrder& o : q)
                demand += o.qty;
        }
        for (const auto& [s, q] : m_asks) {
            if (s > c)
                break;
            for (const BookOrder& o : q)
                supply += o.qty;
        }
        const qint64 volume = std::min(demand, supply);
        const qint64 imbalance = std::llabs(demand - supply);
        // The largest volume wins, then the smallest imbalance, then the step closest to the
        // reference. The starting volume of -1 lets the first candidate win, so bestStep is set
        // before its distance matters.
        const bool better =
            volume > bestVolume || (volume == bestVolume && imbalance < bestImbalance) ||
            (volume == bestVolume && imbalance == bestImbalance &&
             std::llabs(c - reference) < std::llabs(bestStep - reference));
        if (better) {
            bestStep = c;
            bestVolume = volume;
            bestImbalance = imbalance;
        }
    }
    if (bestVolume <= 0)
        return fills;
    *step = bestStep;
    // Both sides fill in priority order at the one price.
    qint64 left = bestVolume;
    // Both sides hold at least bestVolume at or better than the chosen step, so neither map runs
    // empty while left is above 0.
    while (left > 0) {
        BookOrder& bid = m_bids.begin()->second.front();
        BookOrder& ask = m_asks.begin()->second.front();
        const qint64 n = std::min({left, bid.qty, ask.qty});
        // No side is the taker in an auction. By convention the ask is noted as resting and the
        // bid as taking, which still brings both owners to record.
        fills.append({bestStep, n, ask.id, ask.broker, bid.broker, ask.owner, bid.owner, true});
        left -= n;
        bid.qty -= n;
        ask.qty -= n;
        if (bid.qty == 0) {
            m_where.remove(bid.id);
            m_bids.begin()->second.pop_front();
            if (m_bids.begin()->second.empty())
                m_bids.erase(m_bids.begin());
        }
        if (ask.qty == 0) {
            m_where.remove(ask.id);
            m_asks.begin()->second.pop_front();
            if (m_asks.begin()->second.empty())
                m_asks.erase(m_asks.begin());
        }
    }
    return fills;
}

// ---- phases ----

int statusCodeOf(MarketPhase phase) {
    switch (phase) {
        case MarketPhase::PreOpen:
            return 4;  // "preopen"
        case MarketPhase::Morning:
        case MarketPhase::Afternoon:
            return 1;  // "open"
        case MarketPhase::Lunch:
            return 0;  // "closed"
        case MarketPhase::ClosingAuction:
            return 12;  // "CAS Order Input"
        case MarketPhase::Closed:
            return 2;  // "day closed"
    }
    return 0;
}

const char* phaseName(MarketPhase phase) {
    switch (phase) {
        case MarketPhase::PreOpen:
            return "pre-opening auction";
        case MarketPhase::Morning:
            return "morning session";
        case MarketPhase::Lunch:
            return "lunch break";
        case MarketPhase::Afternoon:
            return "afternoon session";
        case MarketPhase::ClosingAuction:
            return "closing auction";
        case MarketPhase::Closed:
            return "closed";
    }
    return "";
}

namespace {

// Each phase includes its first moment and excludes its last: 09:30:00 is already the morning
// session and 16:10:00 is closed.
MarketPhase phaseAt(const QTime& t) {
    if (t < QTime(9, 0))
        return MarketPhase::Closed;
    if (t < QTime(9, 30))
        return MarketPhase::PreOpen;
    if (t < QTime(12, 0))
        return MarketPhase::Morning;
    if (t < QTime(13, 0))
        return MarketPhase::Lunch;
    if (t < QTime(16, 0))
        return MarketPhase::Afternoon;
    if (t < QTime(16, 10))
        return MarketPhase::ClosingAuction;
    return MarketPhase::Closed;
}

// Lunch and Closed are neither continuous nor an auction, and flow does nothing in them.
bool continuous(MarketPhase p) {
    return p == MarketPhase::Morning || p == MarketPhase::Afternoon;
}

bool auctionPhase(MarketPhase p) {
    return p == MarketPhase::PreOpen || p == MarketPhase::ClosingAuction;
}

// The cumulative normal distribution written with erfc, which keeps its precision far out in the
// lower tail, where 1 + erf would cancel to nothing.
double standardNormal(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

QByteArray fixedText(double v, int decimals) {
    return QByteArray::number(v, 'f', decimals);
}

// A line of the ticker: "time qty price", which the stock full quote's trade rows split into
// their three cells (anything behind the price would spoil the price cell). A futures or
// options line goes on with the trade's key and its type ("0", a normal trade), which the
// trade ticker and the futures ticket need to tell a new trade from a repeat; keys start
// above the chart's skipped trade types (32 to 35), which it reads in the same place.
QString tickerLine(const QTime& time, qint64 qty, double price, int decimals, qint64 key = -1) {
    QString line = time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
                   QString::number(qty) + QStringLiteral("  ") +
                   QString::number(price, 'f', decimals);
    if (key >= 0)
        line += QStringLiteral("  %1  0").arg(100 + key);
    return line;
}

// Seconds of a trading day: volatilities are daily.
constexpr double kDaySeconds = 5.5 * 3600;

}  // namespace

// ---- the model ----

namespace {
// A small dense number for each attribute id the model writes, so what went out last is
// kept in an array rather than a hash.
int slotOf(int id) {
    static const std::vector<int> dense = [] {
        std::vector<int> table(4096, -1);
        int next = 0;
        for (int id = 0; id < 4096; ++id) {
            // Ids 0 to 199 take slots 0 to 199, 500 to 519 take 200 to 219, and 3130 to 3199 take
            // 220 to 289. An id added to collect must lie in one of these ranges, because others
            // share slot 0 and would overwrite each other's last value.
            const bool used = id < 200 || (id >= 500 && id < 520) || (id >= 3130 && id < 3200);
            if (used)
                table[size_t(id)] = next++;
        }
        return table;
    }();
    return id >= 0 && id < 4096 && dense[size_t(id)] >= 0 ? dense[size_t(id)] : 0;
}
}  // namespace

// Everything the model keeps for one instrument. In open, high, low and last, 0 means that there
// has been no such price yet, and collect leaves those out.
struct ExchangeModel::Instrument {
    Spec spec;
    TickLadder ladder;
    int decimals = 2;
    OrderBook book;
    std::mt19937_64 rng;
    // The price the random flow leans toward. It is internal to the model and moves apart from the
    // last trade.
    double fair = 0;
    double open = 0, high = 0, low = 0, last = 0, turnover = 0;
    qint64 volume = 0;
    QList<TapeTrade> tape;
    QStringList ticker;  // newest first
    // What went out last, by the attribute's slot (slotOf); absent values are null.
    std::vector<QByteArray> published;
    // Prices as written, by step: the depth writes the same few again and again.
    mutable QHash<qint64, QByteArray> priceTexts;
    bool bookChanged = true;
    bool closed = false;
    double iv = 0, theo = 0;
    double delta = 0, gamma = 0, vega = 0, theta = 0;
    // These and under point at instruments owned by m_list. They stay valid as the list grows,
    // since it holds pointers and the instruments themselves do not move.
    QList<Instrument*> parts;  // index constituents
    Instrument* under = nullptr;
};

ExchangeModel::ExchangeModel(quint64 seed) : m_seed(seed) {
    // The numbers come from the index alone, so they are the same for each seed: i = 0 gives 1000
    // and i = 1 gives 1000 + 7910 + 1 = 8911.
    for (int i = 0; i < 60; ++i)
        brokers.append(1000 + ((i * 7919) % 8000) / 10 * 10 + (i % 10));
}

ExchangeModel::~ExchangeModel() = default;

// Prices an option on a forward f, discounted at r over t years. With f and k at 100, one year,
// vol 0.2 and r 0, sd is 0.2, d1 and d2 are 0.1 and -0.1, and the price is about 7.97.
double ExchangeModel::black76(bool call, double f, double k, double t, double vol, double r) {
    if (f <= 0 || k <= 0)
        return 0;
    const double df = std::exp(-r * t);
    // At expiry or without volatility only the discounted intrinsic value is left; going on would
    // divide by an sd of 0.
    if (t <= 0 || vol <= 0)
        return df * std::max(0.0, call ? f - k : k - f);
    const double sd = vol * std::sqrt(t);
    const double d1 = (std::log(f / k) + 0.5 * sd * sd) / sd;
    const double d2 = d1 - sd;
    return call ? df * (f * standardNormal(d1) - k * standardNormal(d2))
                : df * (k * standardNormal(-d2) - f * standardNormal(-d1));
}

// Inverts black76 by bisection, which works because the price rises with volatility. A premium
// outside what volatilities from 0.001 to 5 can give returns 0, meaning that no answer exists.
double ExchangeModel::impliedVol(bool call, double f, double k, double t, double premium,
                                 double r) {
    double lo = 0.001, hi = 5;
    if (premium <= black76(call, f, k, t, lo, r) || premium >= black76(call, f, k, t, hi, r))
        return 0;
    for (int i = 0; i < 80; ++i) {
        const double mid = 0.5 * (lo + hi);
        (black76(call, f, k, t, mid, r) < premium ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

ExchangeModel::Instrument* ExchangeModel::find(const QString& symbol) const {
    return m_bySymbol.value(symbol);
}

// False for a symbol already present or a ladder that does not parse, with the model unchanged in
// both cases. Constituents and the underlying are looked up here, so they must be added before the
// instrument that refers to them.
bool ExchangeModel::add(const Spec& spec) {
    if (m_bySymbol.contains(spec.symbol))
        return false;
    auto in = std::make_unique<Instrument>();
    in->spec = spec;
    if (!in->ladder.parse(spec.ladder))
        return false;
    in->decimals = in->ladder.decimals();
    // Each instrument draws from a stream of its own: what one does never shifts another.
    std::seed_seq seq{quint32(m_seed), quint32(m_seed >> 32), quint32(qHash(spec.symbol, 0))};
    // The seed must be set before replenish draws from rng. The symbol is hashed with a fixed seed
    // of 0, so the same model seed gives the same stream in each run.
    in->rng.seed(seq);
    in->fair = spec.close;
    for (const QString& part : spec.constituents)
        if (Instrument* p = find(part))
            in->parts.append(p);
    in->under = find(spec.underlying);
    if (spec.kind == Kind::Stock || spec.kind == Kind::Future)
        replenish(*in);
    m_bySymbol.insert(spec.symbol, in.get());
    m_list.push_back(std::move(in));
    return true;
}

bool ExchangeModel::contains(const QString& symbol) const {
    return m_bySymbol.contains(symbol);
}

QStringList ExchangeModel::symbols() const {
    QStringList out;
    for (const auto& in : m_list)
        out << in->spec.symbol;
    return out;
}

bool ExchangeModel::hasBook(const QString& symbol) const {
    const Instrument* in = find(symbol);
    return in && (in->spec.kind == Kind::Stock || in->spec.kind == Kind::Future);
}

void ExchangeModel::setTime(const QTime& time) {
    m_time = time;
    if (autoPhase)
        setPhase(phaseAt(time));
}

// Does nothing when the phase stays the same, so it can be called at each clock step. The auction
// has to run before the closed flags and the publishing below, since its fills may set the opening
// price and change the books.
void ExchangeModel::setPhase(MarketPhase phase) {
    if (phase == m_phase)
        return;
    const MarketPhase was = m_phase;
    m_phase = phase;
    // Leaving an auction matches what crossed in it at one price.
    if (auctionPhase(was))
        for (const auto& in : m_list)
            if (in->spec.kind == Kind::Stock || in->spec.kind == Kind::Future)
                auction(*in);
    // "Day Close" holds from the close until the next day's auction begins.
    for (const auto& in : m_list)
        in->closed = phase == MarketPhase::Closed && in->open > 0;
    publishStatus();
    for (const auto& in : m_list) {
        // Forces a look at each instrument, as publish otherwise passes over a book that has not
        // changed and the closed flag would not go out.
        in->bookChanged = true;
        publish(*in);
    }
}

// Reports once for each exchange, however many instruments trade on it.
void ExchangeModel::publishStatus() {
    if (!OnStatus)
        return;
    QStringList exchanges;
    for (const auto& in : m_list)
        if (!exchanges.contains(in->spec.exchange))
            exchanges << in->spec.exchange;
    for (const QString& e : exchanges)
        OnStatus(e, statusCodeOf(m_phase), m_time);
}

void ExchangeModel::auction(Instrument& in) {
    qint64 step = -1;
    // The last trade, or the previous close before there is one, decides between steps that are
    // equal in volume and imbalance.
    const qint64 reference = in.ladder.stepOf(in.last > 0 ? in.last : in.spec.close);
    const QList<BookFill> fills = in.book.uncross(reference, &step);
    record(in, fills, true);
    if (!fills.isEmpty() && in.open == 0)
        in.open = in.ladder.priceAt(step);
    // The auction clears the crossed interest: a book that stayed crossed would match at
    // once in continuous trading.
    replenish(in);
}

int ExchangeModel::randomBroker(Instrument& in) {
    if (brokers.isEmpty())
        return 0;
    return brokers.at(int(in.rng() % quint64(brokers.size())));
}

// Tops both sides up to ten levels, working outward from the fair price when a side is empty and
// from its worst level otherwise. The new orders have no owner, which marks them as the market's
// own for trim and for the cancels in flow.
void ExchangeModel::replenish(Instrument& in) {
    const double price = in.fair > 0 ? in.fair : in.spec.close;
    // At least 1, which leaves a step below the center for bids when the price is at the very
    // bottom of the ladder.
    const qint64 center = std::max<qint64>(1, in.ladder.stepOf(price));
    std::geometric_distribution<int> size(0.3);
    for (bool buy : {true, false}) {
        int guard = 0;
        // The guard is needed because a step moved by the checks below may fall on an existing
        // level; the level count then does not grow and the loop would not end by itself.
        while (in.book.levels(buy) < 10 && guard++ < 40) {
            const int n = in.book.levels(buy);
            qint64 step;
            if (n == 0)
                step = buy ? center : center + 1;
            else
                step = in.book.level(buy, n - 1).step + (buy ? -1 : 1);
            // Added orders are not matched, so a new level has to be kept on its own side of the
            // book here.
            if (buy && in.book.bestAsk() >= 0 && step >= in.book.bestAsk())
                step = in.book.bestAsk() - 1;
            if (!buy && in.book.bestBid() >= 0 && step <= in.book.bestBid())
                step = in.book.bestBid() + 1;
            // A price near an end of the ladder gets fewer levels: with the center at 1 and no ask
            // in the way, bids go in at steps 1 and 0 and the side ends there.
            if (step < 0 || step >= in.ladder.steps())
                break;
            const int orders = 1 + int(in.rng() % 3);
            for (int k = 0; k < orders; ++k)
                in.book.add(buy, step, in.spec.lot * (1 + size(in.rng)), randomBroker(in),
                            QString());
            in.bookChanged = true;
        }
    }
}

// Places one ownerless order of the random flow. The size draw starts at 0, so one lot is the
// minimum.
void ExchangeModel::placeFlowOrder(Instrument& in, bool buy, bool marketable) {
    std::geometric_distribution<int> size(0.3);
    std::geometric_distribution<int> depth(0.35);
    const qint64 qty = in.spec.lot * (1 + size(in.rng));
    const qint64 fairStep = std::max<qint64>(0, in.ladder.stepOf(in.fair));
    const qint64 bid = in.book.bestBid(), ask = in.book.bestAsk();
    qint64 step;
    if (marketable) {
        // Crosses up to two steps beyond the best opposite price.
        if (buy)
            step = ask >= 0 ? ask + int(in.rng() % 3) : fairStep + 1;
        else
            step = bid >= 0 ? bid - int(in.rng() % 3) : fairStep;
    } else if (auctionPhase(m_phase)) {
        // Auction interest gathers around the fair price, on both sides of it.
        const int k = depth(in.rng);
        // With k = 0 a buy goes one step above the fair price and a sell one step below it, so the
        // two sides overlap and uncross has something to match.
        step = buy ? fairStep + 1 - k : fairStep - 1 + k;
    } else {
        // A passive order stays behind both the fair price and the opposite best, so it does not
        // trade on arrival. With the ask at 103 and the fair step at 105, a buy starts from 102
        // and moves down k steps, at most 12.
        const int k = std::min(depth(in.rng), 12);
        if (buy)
            step = std::min(ask >= 0 ? ask - 1 : fairStep, fairStep) - k;
        else
            step = std::max(bid >= 0 ? bid + 1 : fairStep + 1, fairStep + 1) + k;
    }
    // Besides keeping the order on the ladder, this prevents a negative step, which take would
    // read as no limit: a sell two steps under a best bid at step 1 would otherwise sweep all the
    // bids.
    step = std::clamp<qint64>(step, 0, in.ladder.steps() - 1);
    if (auctionPhase(m_phase)) {
        in.book.add(buy, step, qty, randomBroker(in), QString());
    } else {
        // What a marketable order cannot fill within its limit is dropped; a passive one rests.
        const QList<BookFill> fills =
            in.book.submit(buy, step, qty, randomBroker(in), QString(), !marketable);
        record(in, fills, false);
    }
    in.bookChanged = true;
}

// Runs one instrument's random trading for the given seconds: a move of the fair price, then a
// random number of orders and cancels.
void ExchangeModel::flow(Instrument& in, double seconds) {
    if (seconds <= 0 || !(continuous(m_phase) || auctionPhase(m_phase)))
        return;
    // The fair price walks; the flow leans toward it.
    std::normal_distribution<double> normal;
    // Scales the daily volatility to the time passed: 0.02 a day over one second is 0.02 * sqrt(1
    // / 19800), about 0.00014.
    const double sd = in.spec.volatility * std::sqrt(seconds / kDaySeconds);
    // The term -0.5 * sd * sd offsets the upward pull of the exponential, so the expected fair
    // price stays where it is.
    in.fair *= std::exp(sd * normal(in.rng) - 0.5 * sd * sd);
    std::poisson_distribution<int> events(std::max(0.0, in.spec.rate * seconds));
    const int n = events(in.rng);
    std::uniform_real_distribution<double> u01;
    for (int i = 0; i < n; ++i) {
        const double u = u01(in.rng);
        const qint64 bid = in.book.bestBid(), ask = in.book.bestAsk();
        const double mid = bid >= 0 && ask >= 0
                               ? 0.5 * (in.ladder.priceAt(bid) + in.ladder.priceAt(ask))
                               : in.fair;
        const double tick = ask >= 0 && bid >= 0
                                ? std::max(1e-9, in.ladder.priceAt(ask) - in.ladder.priceAt(bid))
                                : 1;
        // tick holds the spread here, so the lean is measured in spreads. A fair price half a
        // spread above the middle gives 0.1 and a buy chance of 0.6; from two spreads on the
        // chance stays at 0.9, or 0.1 on the other side.
        const double lean = std::clamp((in.fair - mid) / tick * 0.2, -0.4, 0.4);
        const bool buy = u01(in.rng) < 0.5 + lean;
        // Half of the events are passive orders, a quarter cancels and a quarter marketable
        // orders, which become passive ones during an auction.
        if (u < 0.5) {
            placeFlowOrder(in, buy, false);
        } else if (u < 0.75) {
            // A cancel of one of the flow's orders within the best ten levels.
            const bool side = in.rng() % 2 == 0;
            const int levels = in.book.levels(side);
            // A thin side is left alone, so cancels cannot empty the book between refills.
            if (levels < 8)
                continue;
            const OrderBook::Level lv = in.book.level(side, int(in.rng() % 10));
            if (lv.step < 0)
                continue;
            // The ids are gathered first because cancelling inside forEach would change the queue
            // being walked. Orders with an owner are left out, so the flow never cancels one of
            // the desk's.
            QList<qint64> ids;
            in.book.forEach(side, [&](qint64 step, const BookOrder& o) {
                if (step == lv.step && o.owner.isEmpty())
                    ids << o.id;
            });
            if (!ids.isEmpty()) {
                in.book.cancel(ids.at(int(in.rng() % quint64(ids.size()))));
                in.bookChanged = true;
            }
        } else if (!auctionPhase(m_phase)) {
            placeFlowOrder(in, buy, true);
        } else {
            placeFlowOrder(in, buy, false);
        }
    }
    // Interest left far behind by the price is forgotten, as traders cancel it.
    for (bool side : {true, false})
        if (in.book.levels(side) > 30)
            in.book.trim(side, 20);
    if (!auctionPhase(m_phase))
        replenish(in);
}

// Books fills in three passes: tape and totals first, then the owners' callbacks, then the
// clean-up. A callback therefore finds the last price and volume already including the whole
// batch.
void ExchangeModel::record(Instrument& in, const QList<BookFill>& fills, bool auction) {
    for (const BookFill& f : fills) {
        const double price = in.ladder.priceAt(f.step);
        TapeTrade t{m_time, f.step, f.qty, price, auction};
        in.tape.append(t);
        in.last = price;
        if (in.open == 0)
            in.open = price;
        in.high = in.high == 0 ? price : std::max(in.high, price);
        in.low = in.low == 0 ? price : std::min(in.low, price);
        in.volume += f.qty;
        in.turnover += price * double(f.qty) * (in.spec.kind == Kind::Future ? 0 : 1);
        // Outside stocks the tape's length after the append is the trade's key, so the third trade
        // of a future goes out with key 103.
        in.ticker.prepend(tickerLine(m_time, f.qty, price, in.ladder.decimalsAt(f.step),
                                     in.spec.kind == Kind::Stock ? -1 : in.tape.size()));
        while (in.ticker.size() > 5)
            in.ticker.removeLast();
        in.bookChanged = true;
    }
    for (const BookFill& f : fills) {
        if (!OnOwnFill)
            continue;
        const double price = in.ladder.priceAt(f.step);
        if (!f.restingOwner.isEmpty())
            OnOwnFill(f.restingOwner, f.qty, price);
        if (!f.takerOwner.isEmpty())
            OnOwnFill(f.takerOwner, f.qty, price);
    }
    // Forgets own orders that are completely filled, while a partly filled one is still found in
    // the book and stays. An order just being entered is not in m_ownIds yet and is left to
    // enterOrder.
    for (const BookFill& f : fills) {
        for (const QString& owner : {f.restingOwner, f.takerOwner}) {
            if (owner.isEmpty() || !m_ownIds.contains(owner))
                continue;
            if (!in.book.find(m_ownIds.value(owner))) {
                m_ownIds.remove(owner);
                m_ownOrders.remove(owner);
            }
        }
    }
}

// Moves the index by the weighted mean of its constituents' price relatives. With a close of
// 20000, weights 3 and 1, the first stock up 2% and the second flat, that is 20000 * (3 * 1.02 +
// 1) / 4 = 20300.
void ExchangeModel::followIndex(Instrument& in) {
    double level = 0;
    double total = 0;
    for (qsizetype i = 0; i < in.parts.size(); ++i) {
        const Instrument* p = in.parts.at(i);
        const double w = in.spec.weights.value(i, 1.0);
        const double price = p->last > 0 ? p->last : p->spec.close;
        level += w * price / p->spec.close;
        total += w;
    }
    if (total <= 0)
        return;
    const double value = in.spec.close * level / total;
    const double price = std::round(value * 100) / 100;
    in.last = price;
    in.fair = price;
    // The index opens in continuous trading only, and its high and low start with the open, so
    // values seen during the pre-opening auction do not count.
    if (in.open == 0 && continuous(m_phase))
        in.open = price;
    if (in.open != 0) {
        in.high = in.high == 0 ? price : std::max(in.high, price);
        in.low = in.low == 0 ? price : std::min(in.low, price);
    }
}

// Prices an option from its underlying's current price and now and then makes a trade. There is no
// order book behind it; without an underlying it does nothing.
void ExchangeModel::quoteOption(Instrument& in, double seconds) {
    const Instrument* u = in.under;
    if (!u)
        return;
    // A stock's price is carried forward at 3% a year, while any other underlying is taken as the
    // forward itself.
    const double forward = u->spec.kind == Kind::Stock
                               ? (u->last > 0 ? u->last : u->fair) *
                                     std::exp(0.03 * in.spec.years)
                               : (u->last > 0 ? u->last : u->fair);
    const double m = std::log(in.spec.strike / forward);
    // A volatility smile over log moneyness with a floor of 0.05. With atmVol 0.2, skew -0.1,
    // smile 0.5, strike 110 and forward 100, m is 0.0953 and vol is 0.2 - 0.0095 + 0.0045 = 0.195.
    const double vol =
        std::max(0.05, in.spec.atmVol + in.spec.skew * m + in.spec.smile * m * m);
    const double tick = in.ladder.priceAt(0);
    const double theo = black76(in.spec.call, forward, in.spec.strike, in.spec.years, vol);
    in.theo = theo;
    in.iv = vol;
    // The greeks the option ladder shows, of the same model.
    {
        // Held above 0 because sd and the square root of t are divisors below, and both would be 0
        // at expiry.
        const double t = std::max(1e-6, in.spec.years);
        const double sd = vol * std::sqrt(t);
        const double d1 = (std::log(forward / in.spec.strike) + 0.5 * sd * sd) / sd;
        const double df = std::exp(-0.03 * t);
        const double pdf = std::exp(-0.5 * d1 * d1) / std::sqrt(2 * M_PI);
        in.delta = df * (in.spec.call ? standardNormal(d1) : standardNormal(d1) - 1);
        in.gamma = df * pdf / (forward * sd);
        // Vega is per point of volatility, hence the 100, and theta per calendar day, hence the
        // 365.
        in.vega = df * forward * pdf * std::sqrt(t) / 100;
        in.theta = -df * forward * pdf * vol / (2 * std::sqrt(t)) / 365;
    }
    const qint64 step = std::max<qint64>(0, in.ladder.stepOf(theo));
    const double bid = in.ladder.priceAt(std::max<qint64>(0, step - 1));
    const double ask = in.ladder.priceAt(step + 1);
    // Once in a while a trade at the theoretical price.
    std::poisson_distribution<int> trades(std::max(0.0, in.spec.rate * seconds * 0.1));
    // One trade at most in a round, however many the draw gives.
    if (continuous(m_phase) && trades(in.rng) > 0) {
        // stepOf rounds down, so adding half of the lowest band's tick rounds to the nearest
        // there: with a tick of 0.01, 1.237 becomes 1.242 and then 1.24.
        const double price = in.ladder.priceAt(std::max<qint64>(0, in.ladder.stepOf(theo + tick / 2)));
        const qint64 qty = 1 + qint64(in.rng() % 20);
        in.last = price;
        in.open = in.open == 0 ? price : in.open;
        in.high = std::max(in.high, price);
        in.low = in.low == 0 ? price : std::min(in.low, price);
        in.volume += qty;
        in.tape.append({m_time, in.ladder.stepOf(price), qty, price, false});
        in.ticker.prepend(tickerLine(m_time, qty, price,
                                     in.ladder.decimalsAt(in.ladder.stepOf(price)),
                                     in.tape.size()));
        while (in.ticker.size() > 5)
            in.ticker.removeLast();
    }
    // Before its first trade an option's nominal price is its model price, not a stale one.
    if (in.volume == 0)
        in.last = in.ladder.priceAt(std::max<qint64>(0, in.ladder.stepOf(theo + tick / 2)));
    in.fair = theo;
    Q_UNUSED(bid);
    Q_UNUSED(ask);
}

// The order of the passes matters: indexes read this round's stock prices, futures read the
// indexes and options read their underlyings, so another order would leave prices a round behind.
// With seconds at 0 the clock and the flow stand still, but indexes and options are worked out
// again.
void ExchangeModel::runRound(double seconds) {
    if (seconds > 0) {
        // QTime wraps at midnight, so a sum earlier than the present time shows that the day has
        // run out.
        const QTime next = m_time.addMSecs(int(seconds * 1000));
        // The clock stops at the day's end rather than wrap into the next.
        setTime(next < m_time ? QTime(23, 59, 59) : next);
    }
    for (const auto& in : m_list) {
        if (in->spec.kind == Kind::Stock)
            flow(*in, seconds);
    }
    for (const auto& in : m_list) {
        if (in->spec.kind == Kind::Index)
            followIndex(*in);
    }
    for (const auto& in : m_list) {
        if (in->spec.kind != Kind::Future)
            continue;
        // A future's fair price is its index carried by the basis to expiry.
        if (in->under) {
            // An index of 20000 with a basis of 0.02 and a quarter of a year to expiry gives 20000
            // * (1 + 0.02 * 0.25) = 20100.
            const double spot = in->under->last > 0 ? in->under->last : in->under->spec.close;
            in->fair = spot * (1 + in->spec.basis * in->spec.years);
        }
        // flow lets the fair price wander while it places orders. Putting the carried value back
        // keeps the wandering to this round, so the future does not drift away from its
        // underlying.
        const double keep = in->fair;
        flow(*in, seconds);
        if (in->under)
            in->fair = keep;
    }
    for (const auto& in : m_list) {
        if (in->spec.kind == Kind::Option)
            quoteOption(*in, seconds);
    }
    for (const auto& in : m_list)
        publish(*in);
}

// True means that the order was accepted, not that it traded. owner is the key for amending and
// cancelling and must not belong to an order still resting. A price of 0 or less is a market
// order; other prices must be exactly on the ladder.
bool ExchangeModel::enterOrder(const QString& owner, const QString& symbol, bool buy,
                               double price, qint64 qty, int broker) {
    Instrument* in = find(symbol);
    if (!in || !hasBook(symbol) || qty <= 0 || m_ownIds.contains(owner))
        return false;
    const bool market = price <= 0;
    if (!market && !in->ladder.onLadder(price))
        return false;
    // A market order takes the worst step for its side as its limit, the top for a buy and the
    // bottom for a sell, so it reaches the whole opposite side.
    const qint64 step =
        market ? (buy ? in->ladder.steps() - 1 : 0) : in->ladder.stepOf(price);
    qint64 id = 0;
    // In an auction a limit order joins the book without matching, even if it crosses, and waits
    // for the single price.
    if (auctionPhase(m_phase) && !market) {
        id = in->book.add(buy, step, qty, broker, owner);
    } else {
        // A market order takes what it reaches; the rest of it is gone.
        m_ownOrders.insert(owner, in);
        const QList<BookFill> fills =
            in->book.submit(buy, step, qty, broker, owner, !market, &id);
        record(*in, fills, false);
    }
    // An id of 0 means that nothing rests, because the order filled completely or was a market
    // order, so there is nothing left to amend or cancel under this owner.
    if (id) {
        m_ownOrders.insert(owner, in);
        m_ownIds.insert(owner, id);
    } else {
        m_ownOrders.remove(owner);
    }
    in->bookChanged = true;
    publish(*in);
    return true;
}

// Works on resting orders only, and qty is the new open quantity. The book keeps the order's id,
// so m_ownIds needs no update; if the new price fills it completely, record drops the owner.
bool ExchangeModel::amendOrder(const QString& owner, double price, qint64 qty) {
    Instrument* in = m_ownOrders.value(owner);
    if (!in || !m_ownIds.contains(owner) || !in->ladder.onLadder(price))
        return false;
    QList<BookFill> fills;
    if (!in->book.amend(m_ownIds.value(owner), in->ladder.stepOf(price), qty, &fills))
        return false;
    record(*in, fills, false);
    in->bookChanged = true;
    publish(*in);
    return true;
}

// The owner is forgotten whatever the book answers, which frees the name for another order.
bool ExchangeModel::cancelOrder(const QString& owner) {
    Instrument* in = m_ownOrders.value(owner);
    if (!in || !m_ownIds.contains(owner))
        return false;
    const bool ok = in->book.cancel(m_ownIds.value(owner));
    m_ownIds.remove(owner);
    m_ownOrders.remove(owner);
    in->bookChanged = true;
    publish(*in);
    return ok;
}

// Points into the model, so it lives no longer than the model does. An index or option also
// returns a book, but one that stays empty.
const OrderBook* ExchangeModel::book(const QString& symbol) const {
    const Instrument* in = find(symbol);
    return in ? &in->book : nullptr;
}

const TickLadder* ExchangeModel::ladder(const QString& symbol) const {
    const Instrument* in = find(symbol);
    return in ? &in->ladder : nullptr;
}

QList<TapeTrade> ExchangeModel::tape(const QString& symbol) const {
    const Instrument* in = find(symbol);
    return in ? in->tape : QList<TapeTrade>();
}

double ExchangeModel::last(const QString& symbol) const {
    const Instrument* in = find(symbol);
    return in ? in->last : 0;
}

// The tape holds each trade counted in volume, so the two sums cover the same fills. Returns 0
// before the first trade and for indexes, which have no volume.
double ExchangeModel::vwap(const QString& symbol) const {
    const Instrument* in = find(symbol);
    if (!in || in->volume == 0)
        return 0;
    double value = 0;
    for (const TapeTrade& t : in->tape)
        value += t.price * double(t.qty);
    return value / double(in->volume);
}

double ExchangeModel::theoretical(const QString& symbol) const {
    const Instrument* in = find(symbol);
    return in ? in->theo : 0;
}

double ExchangeModel::impliedVolatility(const QString& symbol) const {
    const Instrument* in = find(symbol);
    return in ? in->iv : 0;
}

// Gathers the full current image of an instrument as attribute ids and texts. values and pairs
// hand it out whole, and publish cuts it down to the changes.
void ExchangeModel::collect(const Instrument* in, Fields& v) const {
    // Each price with the decimals of its own tick.
    const auto price = [in](double p) {
        return fixedText(p, in->ladder.decimalsAt(in->ladder.stepOf(p + 1e-9)));
    };
    const auto stepText = [in](qint64 step) {
        // The ladder does not change after add, so a step's text stays right once made. The limit
        // of 4000 entries only bounds the memory.
        auto known = in->priceTexts.constFind(step);
        if (known != in->priceTexts.cend())
            return *known;
        if (in->priceTexts.size() > 4000)
            in->priceTexts.clear();
        const QByteArray text =
            fixedText(in->ladder.priceAt(step), in->ladder.decimalsAt(step));
        in->priceTexts.insert(step, text);
        return text;
    };
    const QByteArray time = m_time.toString(QStringLiteral("HH:mm:ss")).toLatin1();
    v.insert(33, time);
    if (in->last > 0)
        v.insert(3, price(in->last));
    if (in->open > 0)
        v.insert(133, price(in->open));
    if (in->high > 0)
        v.insert(37, price(in->high));
    if (in->low > 0)
        v.insert(32, price(in->low));
    if (in->closed)
        v.insert(5, "2");
    if (in->spec.kind == Kind::Index)
        return;
    v.insert(17, QByteArray::number(in->volume));
    if (in->spec.kind == Kind::Stock)
        v.insert(38, QByteArray::number(qint64(std::llround(in->turnover))));
    for (int i = 0; i < 5; ++i)
        v.insert(110 + i, in->ticker.value(i).toLatin1());
    if (in->spec.kind == Kind::Option) {
        const qint64 step = std::max<qint64>(0, in->ladder.stepOf(in->theo));
        // Option quotes are one step either side of the theoretical price, with sizes from 10 to
        // 49 taken from the symbol's hash, so they hold still from round to round.
        v.insert(1, price(in->ladder.priceAt(std::max<qint64>(0, step - 1))));
        v.insert(2, price(in->ladder.priceAt(step + 1)));
        v.insert(16, QByteArray::number(10 + (qHash(in->spec.symbol) % 40)));
        v.insert(19, QByteArray::number(10 + (qHash(in->spec.symbol) >> 8) % 40));
        // Volatilities go as fractions, as the feed sends them.
        v.insert(171, fixedText(in->iv, 4));
        v.insert(172, fixedText(in->iv, 4));
        // The bid and ask volatilities sit 0.004 either side of the model's: 0.2 goes out as
        // 0.1960 and 0.2040.
        v.insert(173, fixedText(in->iv - 0.004, 4));
        v.insert(174, fixedText(in->iv + 0.004, 4));
        v.insert(511, fixedText(in->delta, 3));
        v.insert(515, fixedText(in->vega, 2));
        v.insert(516, fixedText(in->gamma, 5));
        v.insert(517, fixedText(in->theta, 2));
        return;
    }
    // Ten levels a side: prices, sizes and order counts.
    static const int priceIds[2][10] = {{1, 81, 82, 83, 84, 3180, 3181, 3182, 3183, 3184},
                                        {2, 91, 92, 93, 94, 3190, 3191, 3192, 3193, 3194}};
    static const int sizeIds[2][10] = {{16, 51, 52, 53, 54, 3155, 3156, 3157, 3158, 3159},
                                       {19, 61, 62, 63, 64, 3165, 3166, 3167, 3168, 3169}};
    static const int countIds[2][10] = {{55, 56, 57, 58, 59, 3136, 3137, 3138, 3139, 3140},
                                        {65, 66, 67, 68, 69, 3146, 3147, 3148, 3149, 3150}};
    for (int side = 0; side < 2; ++side) {
        const std::vector<OrderBook::Level> levels = in->book.depth(side == 0, 10);
        for (int n = 0; n < 10; ++n) {
            const OrderBook::Level& lv = levels[size_t(n)];
            // Missing levels are written as empty values instead of being left out. Otherwise a
            // level that has gone would go on showing its last price to whoever receives the
            // changes.
            v.insert(priceIds[side][n],
                     lv.step < 0 ? QByteArray() : stepText(lv.step));
            v.insert(sizeIds[side][n], lv.step < 0 ? QByteArray() : QByteArray::number(lv.qty));
            v.insert(countIds[side][n],
                     lv.step < 0 ? QByteArray() : QByteArray::number(lv.orders));
        }
        // The broker queue: brokers in queue order, "<n>s" where the n-th spread begins.
        QByteArray queue;
        int tokens = 0;
        qint64 at = -1, best = -1;
        in->book.forEach(side == 0, [&](qint64 step, const BookOrder& o) {
            // Markers count toward the 40 as well. The return leaves just this callback, so
            // forEach still walks the rest of the book.
            if (tokens >= 40)
                return;
            if (best < 0)
                best = step;
            // The number is the distance in steps, so empty prices count. Brokers 1000 and 8911 at
            // the best bid and 8832 two steps lower give "1000,8911,2s,8832".
            if (at >= 0 && step != at) {
                // The marker names how many spreads from the best price the queue has gone.
                queue += QByteArray::number(std::llabs(step - best)) + "s,";
                ++tokens;
            }
            at = step;
            if (tokens < 40) {
                queue += QByteArray::number(o.broker) + ',';
                ++tokens;
            }
        });
        queue.chop(1);
        v.insert(side == 0 ? 120 : 121, queue);
    }
}

QHash<int, QByteArray> ExchangeModel::values(const QString& symbol) const {
    const Instrument* in = find(symbol);
    if (!in)
        return {};
    Fields fields;
    collect(in, fields);
    QHash<int, QByteArray> v;
    for (const auto& [id, value] : fields.list)
        v.insert(id, value);
    return v;
}

QByteArray ExchangeModel::pairs(const QString& symbol) const {
    const Instrument* in = find(symbol);
    if (!in)
        return {};
    Fields fields;
    collect(in, fields);
    QByteArray out;
    for (const auto& [id, value] : fields.list)
        out += QByteArray::number(id) + '|' + value + '|';
    return out;
}

// Lists single orders as "id:qty:price:0", at most 200 a side from the best price on. Prices have
// the decimals of the ladder's finest tick throughout, unlike those of collect. An empty side is
// still written, as "416||".
QByteArray ExchangeModel::depthPairs(const QString& symbol) const {
    const Instrument* in = find(symbol);
    if (!in)
        return {};
    QByteArray out;
    for (bool buy : {true, false}) {
        QByteArray side;
        int count = 0;
        in->book.forEach(buy, [&](qint64 step, const BookOrder& o) {
            if (count++ >= 200)
                return;
            if (!side.isEmpty())
                side += ',';
            side += QByteArray::number(o.id) + ':' + QByteArray::number(o.qty) + ':' +
                    fixedText(in->ladder.priceAt(step), in->decimals) + ":0";
        });
        out += (buy ? "416|" : "417|") + side + '|';
    }
    return out;
}

// Sends the values that differ from the last ones sent and remembers them. Indexes and options
// have no book to flag a change, so they are compared each time.
void ExchangeModel::publish(Instrument& in) {
    if (!OnUpdate && !OnDepth)
        return;
    // A book nothing happened to has nothing new to say.
    const bool booked = in.spec.kind == Kind::Stock || in.spec.kind == Kind::Future;
    if (booked && !in.bookChanged)
        return;
    Fields fields;
    collect(&in, fields);
    QByteArray out;
    // The time is held back, since by itself it is no reason to send a line. It points into
    // fields, which outlives its use below.
    const QByteArray* time = nullptr;
    for (const auto& [id, value] : fields.list) {
        if (id == 33) {
            time = &value;
            continue;
        }
        const int slot = slotOf(id);
        if (in.published.size() <= size_t(slot))
            in.published.resize(size_t(slot) + 1);
        QByteArray& was = in.published[size_t(slot)];
        // A value sent empty stays "sent": null is what was never sent.
        if (!was.isNull() && was == value)
            continue;
        // A null value is stored as an empty one that is not null, so an empty attribute goes out
        // once and is not repeated each round.
        was = value.isNull() ? QByteArray("") : value;
        out += QByteArray::number(id) + '|' + value + '|';
    }
    if (out.isEmpty()) {
        in.bookChanged = false;
        return;
    }
    // The time leads the line, ahead of the values it applies to.
    if (time)
        out = "33|" + *time + '|' + out;
    if (OnUpdate)
        OnUpdate(in.spec.symbol, out);
    // The order depth goes out whole, not as differences, and only for instruments that have a
    // depth item.
    if (OnDepth && in.bookChanged && !in.spec.depthItem.isEmpty())
        OnDepth(in.spec.depthItem, depthPairs(in.spec.symbol));
    in.bookChanged = false;
}

}  // namespace testpeer
