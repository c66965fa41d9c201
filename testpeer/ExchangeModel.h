#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace testpeer {

// A price ladder as the exchanges publish it: "bound,tick,bound,tick,..." where each tick
// holds up to its bound. Prices inside the model are step numbers on the ladder (step 0 the
// first tick above zero), so a price can never leave the ladder.
class TickLadder {
public:
    bool parse(const QString& text);
    bool isEmpty() const { return m_bands.empty(); }
    qint64 steps() const;
    double priceAt(qint64 step) const;
    // The step of a price, rounded down to the ladder (up with roundUp); -1 below the first.
    qint64 stepOf(double price, bool roundUp = false) const;
    bool onLadder(double price) const;
    // Decimals enough to write every price of the ladder, and those of the tick at a step.
    int decimals() const;
    int decimalsAt(qint64 step) const;
    QString text() const { return m_text; }

private:
    struct Band {
        double low, high, tick;
        qint64 first, count;
    };
    std::vector<Band> m_bands;
    QString m_text;
    int m_decimals = 0;
};

// One resting order: its broker, quantity and who owns it (empty for the random flow, the
// desk's order number for an order of the order server).
struct BookOrder {
    qint64 id = 0;
    int broker = 0;
    qint64 qty = 0;
    QString owner;
};

// A match of an incoming order with a resting one, at the resting step.
struct BookFill {
    qint64 step = 0, qty = 0;
    qint64 restingId = 0;
    int restingBroker = 0, takerBroker = 0;
    QString restingOwner, takerOwner;
    bool takerBuys = false;
};

// A limit order book with price-time priority: orders at a step queue in arrival order; an
// incoming order that crosses fills at the resting steps, best first.
class OrderBook {
public:
    // Matches the order and, when rest is set, queues what is left at its step; the new
    // order's id (0 when nothing rests) in restingId.
    QList<BookFill> submit(bool buy, qint64 step, qint64 qty, int broker, const QString& owner,
                           bool rest = true, qint64* restingId = nullptr);
    // Queues without matching (auction phases).
    qint64 add(bool buy, qint64 step, qint64 qty, int broker, const QString& owner);
    bool cancel(qint64 id);
    // A new step or a larger quantity loses the order its place; a smaller one keeps it.
    bool amend(qint64 id, qint64 step, qint64 qty, QList<BookFill>* fills);
    const BookOrder* find(qint64 id, bool* buy = nullptr, qint64* step = nullptr) const;
    // Drops the flow's orders beyond the first levels of a side (owned orders stay).
    void trim(bool buy, int keepLevels);
    // The auction: the step that executes the most (then leaves the least imbalance, then
    // lies nearest to the reference), and the fills it gives; no fills when nothing crosses.
    QList<BookFill> uncross(qint64 reference, qint64* step);

    qint64 bestBid() const { return m_bids.empty() ? -1 : m_bids.begin()->first; }
    qint64 bestAsk() const { return m_asks.empty() ? -1 : m_asks.begin()->first; }
    int levels(bool buy) const { return int(buy ? m_bids.size() : m_asks.size()); }
    // The n-th level of a side (0 the best): step, total quantity, order count.
    struct Level {
        qint64 step = -1, qty = 0;
        int orders = 0;
    };
    Level level(bool buy, int n) const;
    // The first n levels of a side, best first, in one pass.
    std::vector<Level> depth(bool buy, int n) const;
    // Each order of a side, best level first, in queue order, with its step.
    template <class F>
    void forEach(bool buy, F&& f) const {
        if (buy)
            walk(m_bids, f);
        else
            walk(m_asks, f);
    }

private:
    using Queue = std::deque<BookOrder>;
    std::map<qint64, Queue, std::greater<qint64>> m_bids;
    std::map<qint64, Queue> m_asks;
    struct Where {
        bool buy;
        qint64 step;
    };
    QHash<qint64, Where> m_where;
    qint64 m_next = 1;

    template <class Side, class F>
    static void walk(const Side& side, F& f) {
        for (const auto& [step, queue] : side)
            for (const BookOrder& o : queue)
                f(step, o);
    }
    template <class Side>
    void take(Side& side, bool takerBuys, qint64 limit, qint64& qty, int broker,
              const QString& owner, QList<BookFill>& fills);
};

// A trade of the tape.
struct TapeTrade {
    QTime time;
    qint64 step = 0, qty = 0;
    double price = 0;
    bool auction = false;
};

// The trading day's phases and the exchange status codes they publish.
enum class MarketPhase { PreOpen, Morning, Lunch, Afternoon, ClosingAuction, Closed };
int statusCodeOf(MarketPhase phase);
const char* phaseName(MarketPhase phase);

// The simulated exchange: instruments with books fed by a seeded random order flow,
// indices computed from their constituents, futures that track an index with a basis and
// options quoted by Black-76 on their future with a volatility smile. It runs on a market
// clock of its own that rounds move forward; the same seed and the same rounds give the same
// day. What changes goes out through OnUpdate as attribute pairs in the price feed's form.
class ExchangeModel {
public:
    enum class Kind { Stock, Future, Index, Option };
    struct Spec {
        QString symbol, exchange;
        Kind kind = Kind::Stock;
        QString ladder;      // "bound,tick,..."
        double close = 0;    // previous close
        qint64 lot = 1;      // board lot (contracts for futures)
        double volatility = 0.02;  // daily, as a fraction
        double rate = 2;     // flow events a second of market time
        // Index: constituents and their weights. Future: the index and its annual basis.
        // Option: the future (or the stock), strike, call or put, years to expiry.
        QStringList constituents;
        QList<double> weights;
        QString underlying;
        double basis = 0;
        double strike = 0;
        bool call = true;
        double years = 0.25;
        double atmVol = 0.2, skew = -0.1, smile = 0.3;
        QString depthItem;   // ORDERDEPTH_HKFE_<symbol> when the order depth is published
    };

    explicit ExchangeModel(quint64 seed = 1);
    ~ExchangeModel();

    // Adds an instrument; false when its ladder cannot be read or its symbol is taken.
    bool add(const Spec& spec);
    bool contains(const QString& symbol) const;
    QStringList symbols() const;

    // The market clock and phase. With autoPhase the clock sets the phase: 09:00 pre-open,
    // 09:30 morning, 12:00 lunch, 13:00 afternoon, 16:00 closing auction, 16:10 close.
    QTime time() const { return m_time; }
    void setTime(const QTime& time);
    MarketPhase phase() const { return m_phase; }
    void setPhase(MarketPhase phase);
    bool autoPhase = true;

    // One round over the given seconds of market time: the clock moves, the flow of every
    // instrument runs, indices, futures and options follow, and the changes go out.
    void runRound(double seconds);

    // The desk's orders, matched against the same books; their fills come through OnOwnFill.
    // A price of 0 takes the market. False when the symbol has no book or the price is off
    // its ladder.
    bool enterOrder(const QString& owner, const QString& symbol, bool buy, double price,
                    qint64 qty, int broker);
    bool amendOrder(const QString& owner, double price, qint64 qty);
    bool cancelOrder(const QString& owner);
    bool hasBook(const QString& symbol) const;

    // Reading the state.
    const OrderBook* book(const QString& symbol) const;
    const TickLadder* ladder(const QString& symbol) const;
    QList<TapeTrade> tape(const QString& symbol) const;
    double last(const QString& symbol) const;
    double vwap(const QString& symbol) const;
    double theoretical(const QString& symbol) const;
    double impliedVolatility(const QString& symbol) const;
    // The instrument's dynamic attributes as they stand (id -> value).
    QHash<int, QByteArray> values(const QString& symbol) const;
    // The same as pairs ("3|61.50|...|").
    QByteArray pairs(const QString& symbol) const;
    // The order-depth item of a future (416 bids, 417 asks as "id:qty:price:type").
    QByteArray depthPairs(const QString& symbol) const;

    // Changes of an instrument's attributes, of an order-depth item and of the exchanges'
    // status (exchange, status code, market time).
    std::function<void(const QString& symbol, const QByteArray& pairs)> OnUpdate;
    std::function<void(const QString& item, const QByteArray& pairs)> OnDepth;
    std::function<void(const QString& exchange, int status, const QTime& time)> OnStatus;
    std::function<void(const QString& owner, qint64 qty, double price)> OnOwnFill;

    // The brokers whose ids the flow's orders carry.
    QList<int> brokers;

    static double black76(bool call, double forward, double strike, double years, double vol,
                          double rate = 0.03);
    static double impliedVol(bool call, double forward, double strike, double years,
                             double premium, double rate = 0.03);

private:
    struct Instrument;
    // An instrument's attributes in the order they are written.
    struct Fields {
        std::vector<std::pair<int, QByteArray>> list;
        Fields() { list.reserve(128); }
        void insert(int id, QByteArray value) { list.emplace_back(id, std::move(value)); }
    };
    void collect(const Instrument* in, Fields& fields) const;
    Instrument* find(const QString& symbol) const;
    void flow(Instrument& in, double seconds);
    void placeFlowOrder(Instrument& in, bool buy, bool marketable);
    void replenish(Instrument& in);
    void record(Instrument& in, const QList<BookFill>& fills, bool auction);
    void followIndex(Instrument& in);
    void quoteOption(Instrument& in, double seconds);
    void publish(Instrument& in);
    void publishStatus();
    void auction(Instrument& in);
    int randomBroker(Instrument& in);

    std::vector<std::unique_ptr<Instrument>> m_list;
    QHash<QString, Instrument*> m_bySymbol;
    QHash<QString, Instrument*> m_ownOrders;  // owner -> instrument
    QHash<QString, qint64> m_ownIds;          // owner -> book order id
    quint64 m_seed;
    QTime m_time = QTime(9, 0);
    MarketPhase m_phase = MarketPhase::PreOpen;
};

}  // namespace testpeer
