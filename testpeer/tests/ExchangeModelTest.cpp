#include "DemoMarket.h"
#include "ExchangeModel.h"
#include "MdsSimulator.h"
#include "OrderServerSimulator.h"

#include "FrozenClock.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>

#include <cmath>
#include <gtest/gtest.h>

using testpeer::BookFill;
using testpeer::DemoMarket;
using testpeer::ExchangeModel;
using testpeer::MarketPhase;
using testpeer::OrderBook;
using testpeer::TickLadder;

namespace {

const char kSehk[] =
    "0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05,200,0.1,500,0.2,1000,0.5,2000,1,5000,2,9995,5";

ExchangeModel::Spec stock(const QString& symbol, double close, double rate = 20) {
    ExchangeModel::Spec s;
    s.symbol = symbol;
    s.exchange = QStringLiteral("SEHK");
    s.ladder = QString::fromLatin1(kSehk);
    s.close = close;
    s.lot = 100;
    s.rate = rate;
    s.volatility = 0.03;
    return s;
}

// A model of two stocks, an index of them, a future on the index and a call and a put of the
// same strike on the future, in continuous trading.
std::unique_ptr<ExchangeModel> smallMarket(quint64 seed) {
    auto m = std::make_unique<ExchangeModel>(seed);
    m->add(stock("00005", 61.20));
    m->add(stock("00700", 318.40));
    ExchangeModel::Spec index;
    index.symbol = "HSI";
    index.kind = ExchangeModel::Kind::Index;
    index.exchange = "SEHK";
    index.ladder = "999999,0.01";
    index.close = 19760.5;
    index.constituents = {"00005", "00700"};
    index.weights = {1, 2};
    m->add(index);
    ExchangeModel::Spec future;
    future.symbol = "HSIZ6";
    future.kind = ExchangeModel::Kind::Future;
    future.exchange = "HKFE";
    future.ladder = "999999,1";
    future.close = 19780;
    future.underlying = "HSI";
    future.basis = 0.02;
    future.years = 0.1;
    future.rate = 10;
    future.depthItem = "ORDERDEPTH_HKFE_HSIZ6";
    m->add(future);
    for (bool call : {true, false}) {
        ExchangeModel::Spec o;
        o.symbol = call ? "HSI19800L6" : "HSI19800X6";
        o.kind = ExchangeModel::Kind::Option;
        o.exchange = "HKFE";
        o.ladder = "999999,1";
        o.close = 300;
        o.underlying = "HSIZ6";
        o.strike = 19800;
        o.call = call;
        o.years = 0.1;
        m->add(o);
    }
    m->autoPhase = false;
    m->setPhase(MarketPhase::Morning);
    return m;
}

// A raw client of a line server.
struct OrderClient {
    QTcpSocket socket;
    explicit OrderClient(quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); }
    void send(const QByteArray& line) { socket.write(line + "\r\n"); }
};

}  // namespace

TEST(TickLadder, StepsAndPricesAgreeAcrossTheBands) {
    TickLadder ladder;
    ASSERT_TRUE(ladder.parse(QString::fromLatin1(kSehk)));
    const struct {
        double price;
        bool onLadder;
        double down, up;  // the ladder's prices at or below, at or above
    } cases[] = {
        {0.001, true, 0.001, 0.001}, {0.25, true, 0.25, 0.25},   {0.252, false, 0.25, 0.255},
        {9.99, true, 9.99, 9.99},    {10.0, true, 10.0, 10.0},   {10.01, false, 10.0, 10.02},
        {61.23, false, 61.2, 61.25}, {99.95, true, 99.95, 99.95}, {100.05, false, 100.0, 100.1},
        {4998, true, 4998, 4998},    {5001, false, 5000, 5005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(ladder.onLadder(c.price), c.onLadder);
        EXPECT_NEAR(ladder.priceAt(ladder.stepOf(c.price)), c.down, 1e-9);
        EXPECT_NEAR(ladder.priceAt(ladder.stepOf(c.price, true)), c.up, 1e-9);
    }
    for (qint64 s = 0; s < ladder.steps(); s += 37)
        ASSERT_EQ(ladder.stepOf(ladder.priceAt(s)), s);
    EXPECT_FALSE(ladder.parse("10,0.01,5,0.1"));  // bounds must rise
    EXPECT_FALSE(ladder.parse("10,0.01,20"));
}

TEST(OrderBook, PriceTimePriorityAndFillsAtTheRestingPrices) {
    // Resting orders (buy, step, qty, broker), then one incoming order and the fills it must
    // get as (step, qty, resting broker).
    struct Rest {
        bool buy;
        qint64 step, qty;
        int broker;
    };
    struct Fill {
        qint64 step, qty;
        int broker;
    };
    const struct {
        const char* name;
        std::vector<Rest> rest;
        bool buy;
        qint64 step, qty;
        std::vector<Fill> fills;
        qint64 restingQty;  // what of the incoming order rests
    } cases[] = {
        {"the earlier order at a price fills first",
         {{true, 100, 10, 1}, {true, 100, 10, 2}}, false, 100, 15, {{100, 10, 1}, {100, 5, 2}}, 0},
        {"the better price fills before the earlier order",
         {{true, 100, 10, 1}, {true, 101, 5, 2}}, false, 99, 12, {{101, 5, 2}, {100, 7, 1}}, 0},
        {"a crossing order fills at the resting prices and rests the rest",
         {{false, 105, 3, 7}, {false, 106, 3, 8}}, true, 110, 10, {{105, 3, 7}, {106, 3, 8}}, 4},
        {"an order that does not cross rests",
         {{false, 105, 3, 7}}, true, 104, 2, {}, 2},
        {"the limit stops the sweep",
         {{false, 105, 3, 7}, {false, 107, 3, 8}}, true, 106, 5, {{105, 3, 7}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderBook book;
        for (const Rest& r : c.rest)
            book.add(r.buy, r.step, r.qty, r.broker, QString());
        qint64 id = 0;
        const QList<BookFill> fills = book.submit(c.buy, c.step, c.qty, 9, "me", true, &id);
        ASSERT_EQ(fills.size(), qsizetype(c.fills.size()));
        for (qsizetype i = 0; i < fills.size(); ++i) {
            EXPECT_EQ(fills[i].step, c.fills[i].step);
            EXPECT_EQ(fills[i].qty, c.fills[i].qty);
            EXPECT_EQ(fills[i].restingBroker, c.fills[i].broker);
            EXPECT_EQ(fills[i].takerOwner, "me");
        }
        const testpeer::BookOrder* mine = book.find(id);
        EXPECT_EQ(mine ? mine->qty : 0, c.restingQty);
    }
}

TEST(OrderBook, AmendKeepsOrLosesThePlaceAndAuctionUncrossesAtOnePrice) {
    OrderBook book;
    const qint64 a = book.add(true, 100, 10, 1, "a");
    book.add(true, 100, 10, 2, "b");
    // Less quantity keeps the place; more loses it.
    ASSERT_TRUE(book.amend(a, 100, 5, nullptr));
    EXPECT_EQ(book.submit(false, 100, 1, 3, QString()).value(0).restingOwner, "a");
    ASSERT_TRUE(book.amend(a, 100, 20, nullptr));
    EXPECT_EQ(book.submit(false, 100, 1, 3, QString()).value(0).restingOwner, "b");
    EXPECT_TRUE(book.cancel(a));
    EXPECT_FALSE(book.cancel(a));

    // Crossed interest of an auction: the step that executes the most.
    OrderBook auction;
    auction.add(true, 103, 5, 1, QString());
    auction.add(true, 101, 10, 1, QString());
    auction.add(false, 100, 8, 2, QString());
    auction.add(false, 102, 10, 2, QString());
    qint64 step = -1;
    const QList<BookFill> fills = auction.uncross(101, &step);
    qint64 volume = 0;
    for (const BookFill& f : fills) {
        EXPECT_EQ(f.step, step);
        volume += f.qty;
    }
    EXPECT_EQ(step, 101);
    EXPECT_EQ(volume, 8);
    EXPECT_LT(auction.bestBid(), auction.bestAsk());
}

TEST(ExchangeModel, DayFiguresEqualAReplayOfTheTapeAndStayOnTheLadder) {
    auto m = smallMarket(7);
    for (int r = 0; r < 400; ++r)
        m->runRound(1.0);
    for (const char* symbol : {"00005", "00700", "HSIZ6"}) {
        SCOPED_TRACE(symbol);
        const QList<testpeer::TapeTrade> tape = m->tape(symbol);
        ASSERT_GT(tape.size(), 50);
        double high = 0, low = 1e18, turnover = 0;
        qint64 volume = 0;
        for (const auto& t : tape) {
            high = std::max(high, t.price);
            low = std::min(low, t.price);
            turnover += t.price * double(t.qty);
            volume += t.qty;
        }
        const QHash<int, QByteArray> v = m->values(symbol);
        EXPECT_DOUBLE_EQ(v.value(37).toDouble(), high);
        EXPECT_DOUBLE_EQ(v.value(32).toDouble(), low);
        EXPECT_DOUBLE_EQ(v.value(3).toDouble(), tape.last().price);
        EXPECT_DOUBLE_EQ(v.value(133).toDouble(), tape.first().price);
        EXPECT_EQ(v.value(17).toLongLong(), volume);
        if (QByteArray(symbol) != "HSIZ6") {
            EXPECT_EQ(v.value(38).toLongLong(), qint64(std::llround(turnover)));
        }
        EXPECT_NEAR(m->vwap(symbol), turnover / double(volume), 1e-9);
        // The ticker holds the last trades, newest first, "time qty price type".
        const QList<QByteArray> newest = v.value(110).split(' ');
        EXPECT_EQ(newest.first(), tape.last().time.toString("HH:mm:ss").toLatin1());
        const QList<QByteArray> fields = v.value(110).simplified().split(' ');
        EXPECT_EQ(fields.value(1).toLongLong(), tape.last().qty);
        // A stock's line is the full quote's three cells; a future's goes on with the
        // trade's own key (the ticker drops a repeated key) and a normal trade type.
        const bool future = QByteArray(symbol) == "HSIZ6";
        EXPECT_EQ(fields.size(), future ? 5 : 3) << v.value(110).data();
        if (future) {
            EXPECT_EQ(fields.value(3).toLongLong(), 100 + tape.size());
            EXPECT_NE(fields.value(3), m->values(symbol).value(111).simplified().split(' ').value(3));
            EXPECT_EQ(fields.value(4), "0");
        }
        const TickLadder* ladder = m->ladder(symbol);
        for (const auto& t : tape)
            ASSERT_TRUE(ladder->onLadder(t.price)) << t.price;
        for (int id : {1, 2, 81, 82, 83, 84, 91, 92, 93, 94, 3180, 3184, 3190, 3194})
            ASSERT_TRUE(ladder->onLadder(v.value(id).toDouble())) << id << " " << v.value(id).data();
        // Ten levels a side, bid below ask, and a broker queue of the book's brokers.
        EXPECT_LT(v.value(1).toDouble(), v.value(2).toDouble());
        EXPECT_FALSE(v.value(3184).isEmpty());
        EXPECT_FALSE(v.value(3194).isEmpty());
        EXPECT_TRUE(m->brokers.contains(v.value(120).split(',').first().toInt()));
    }
    // The index follows its constituents.
    const double level = 19760.5 *
                         (1 * m->last("00005") / 61.20 + 2 * m->last("00700") / 318.40) / 3;
    EXPECT_NEAR(m->last("HSI"), level, 0.01);
}

TEST(ExchangeModel, TheSameSeedGivesTheSameDay) {
    auto run = [](quint64 seed) {
        auto m = smallMarket(seed);
        QList<QByteArray> out;
        m->OnUpdate = [&](const QString& s, const QByteArray& p) { out << s.toLatin1() + ":" + p; };
        m->OnDepth = [&](const QString& s, const QByteArray& p) { out << s.toLatin1() + ":" + p; };
        for (int r = 0; r < 120; ++r)
            m->runRound(0.5);
        return out;
    };
    const QList<QByteArray> a = run(11);
    EXPECT_GT(a.size(), 200);
    EXPECT_EQ(a, run(11));
    EXPECT_NE(a, run(12));
}

TEST(ExchangeModel, PhasesMoveTheStatusAndTheAuctionsSetOpenAndClose) {
    ExchangeModel m(3);
    m.add(stock("00005", 61.20, 5));
    QList<int> codes;
    m.OnStatus = [&](const QString& exchange, int code, const QTime&) {
        EXPECT_EQ(exchange, "SEHK");
        codes << code;
    };
    QList<QByteArray> updates;
    m.OnUpdate = [&](const QString&, const QByteArray& p) { updates << p; };
    m.setTime(QTime(8, 59));
    EXPECT_EQ(m.phase(), MarketPhase::Closed);
    const struct {
        QTime time;
        MarketPhase phase;
        int code;
    } steps[] = {
        {QTime(9, 29, 59), MarketPhase::PreOpen, 4},     {QTime(9, 30), MarketPhase::Morning, 1},
        {QTime(12, 0), MarketPhase::Lunch, 0},           {QTime(13, 0), MarketPhase::Afternoon, 1},
        {QTime(16, 0), MarketPhase::ClosingAuction, 12}, {QTime(16, 10), MarketPhase::Closed, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.time.toString().toStdString());
        // The flow runs up to the phase's start, a round at a time.
        while (m.time().addSecs(30) < s.time)
            m.runRound(30);
        m.runRound(double(m.time().secsTo(s.time)));
        EXPECT_EQ(m.phase(), s.phase);
        EXPECT_EQ(codes.value(codes.size() - 1), s.code);
        if (s.phase == MarketPhase::Morning) {
            // The opening auction set the open at one price.
            const QList<testpeer::TapeTrade> tape = m.tape("00005");
            ASSERT_FALSE(tape.isEmpty());
            EXPECT_TRUE(tape.first().auction);
            EXPECT_DOUBLE_EQ(m.values("00005").value(133).toDouble(), tape.first().price);
            EXPECT_LT(m.book("00005")->bestBid(), m.book("00005")->bestAsk());
        }
        if (s.phase == MarketPhase::Lunch) {
            const qsizetype trades = m.tape("00005").size();
            m.runRound(600);
            EXPECT_EQ(m.tape("00005").size(), trades);  // no trading at lunch
        }
    }
    EXPECT_TRUE(m.tape("00005").last().auction);  // the closing auction
    EXPECT_EQ(m.values("00005").value(5), "2");   // "Day Close"
    // Tests can set the phase by hand.
    m.autoPhase = false;
    m.setPhase(MarketPhase::Morning);
    EXPECT_EQ(codes.last(), 1);
}

TEST(ExchangeModel, OptionPremiumsKeepPutCallParityOnTheirFuture) {
    auto m = smallMarket(5);
    for (int r = 0; r < 60; ++r) {
        m->runRound(1.0);
        const QHash<int, QByteArray> call = m->values("HSI19800L6");
        const QHash<int, QByteArray> put = m->values("HSI19800X6");
        const double future = m->last("HSIZ6");
        if (future <= 0)
            continue;  // the options price off the future's last trade
        // The premium the ladder shows: the mid of the published bid and ask.
        const double c = (call.value(1).toDouble() + call.value(2).toDouble()) / 2;
        const double p = (put.value(1).toDouble() + put.value(2).toDouble()) / 2;
        const double parity = std::exp(-0.03 * 0.1) * (future - 19800);
        ASSERT_NEAR(c - p, parity, 1.0) << "round " << r;
        // The published volatility prices the theoretical premium again.
        const double iv = call.value(171).toDouble();
        EXPECT_NEAR(ExchangeModel::black76(true, future, 19800, 0.1, m->impliedVolatility("HSI19800L6")),
                    m->theoretical("HSI19800L6"), 1e-6);
        EXPECT_NEAR(iv, m->impliedVolatility("HSI19800L6"), 1e-4);
    }
    EXPECT_NEAR(ExchangeModel::impliedVol(false, 100, 110, 0.5,
                                          ExchangeModel::black76(false, 100, 110, 0.5, 0.31)),
                0.31, 1e-6);
}

TEST(ExchangeModel, ADeskOrderRestsUnderItsBrokerAndFillsOnlyWhenTheFlowReachesIt) {
    auto m = smallMarket(9);
    m->runRound(1.0);
    const TickLadder* ladder = m->ladder("00005");
    const qint64 bid = m->book("00005")->bestBid();
    const double limit = ladder->priceAt(bid - 3);
    QList<QPair<qint64, double>> fills;
    m->OnOwnFill = [&](const QString& owner, qint64 qty, double price) {
        EXPECT_EQ(owner, "O1");
        fills << qMakePair(qty, price);
    };
    ASSERT_TRUE(m->enterOrder("O1", "00005", true, limit, 300, 6999));
    EXPECT_FALSE(m->enterOrder("O2", "00005", true, limit + 0.001, 300, 6999));  // off the ladder
    // It joins its level under the desk's broker, behind the orders already there.
    bool seen = false;
    m->book("00005")->forEach(true, [&](qint64 step, const testpeer::BookOrder& o) {
        if (o.owner == "O1") {
            seen = true;
            EXPECT_EQ(step, bid - 3);
            EXPECT_EQ(o.broker, 6999);
        }
    });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(m->values("00005").value(120).split(',').contains("6999"));
    qsizetype seenTrades = m->tape("00005").size();
    for (int r = 0; r < 3000 && fills.isEmpty(); ++r) {
        m->runRound(1.0);
        const QList<testpeer::TapeTrade> tape = m->tape("00005");
        if (fills.isEmpty()) {
            for (qsizetype i = seenTrades; i < tape.size(); ++i)
                ASSERT_GE(tape[i].price, limit - 1e-9) << "traded through an unfilled bid";
        }
        seenTrades = tape.size();
    }
    ASSERT_FALSE(fills.isEmpty()) << "the market never came down to the order";
    for (const auto& f : fills)
        EXPECT_DOUBLE_EQ(f.second, limit);  // a resting order fills at its own price
    // A marketable order takes the levels it crosses at their prices.
    fills.clear();
    m->OnOwnFill = [&](const QString&, qint64 qty, double price) { fills << qMakePair(qty, price); };
    const OrderBook::Level a1 = m->book("00005")->level(false, 0);
    ASSERT_TRUE(m->enterOrder("O3", "00005", true, ladder->priceAt(a1.step + 1), a1.qty + 100, 6999));
    ASSERT_GE(fills.size(), 2);
    EXPECT_DOUBLE_EQ(fills.first().second, ladder->priceAt(a1.step));
    EXPECT_DOUBLE_EQ(fills.last().second, ladder->priceAt(a1.step + 1));
}

TEST(DemoMarket, TheOrderServerEntersTheDesksOrdersIntoTheBook) {
    testpeer::MdsSimulator prices;
    ASSERT_TRUE(prices.loadInstrumentsText(
        "image 00005 0|00005|20|SEHK|21|HARBOUR BANK|31|61.20|24|400|73|SPREAD_SEHK_1|\n"
        "image SPREAD_SEHK_1 73|0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05,200,0.1,500,0.2,"
        "1000,0.5,2000,1,5000,2,9995,5|\n"));
    DemoMarket market;
    QString error;
    ASSERT_TRUE(market.loadText("seed 4\nstart 10:00:00\ndeskbroker 6999\n"
                                "broker 6999 KX2 DEMO SECURITIES\nstock 00005 rate=5\n",
                                prices, &error))
        << error.toStdString();
    EXPECT_EQ(market.model().phase(), MarketPhase::Morning);
    EXPECT_EQ(market.brokerFile(), "6999|KX2 DEMO SECURITIES\r\n");
    EXPECT_TRUE(market.bodLines().contains("x|00005|31|61.2|"));
    EXPECT_EQ(market.dailyBars("00005").count('\n'), 251);
    EXPECT_FALSE(market.loadText("stock 09999\n", prices, &error));
    EXPECT_TRUE(error.contains("line 1")) << error.toStdString();
    ASSERT_TRUE(market.loadText("seed 4\nstart 10:00:00\nstock 00005 rate=5\n", prices, &error));

    testpeer::OrderServerSimulator orders;
    orders.setMatchInterval(0);
    // A working order of the day, bidding at the best ask: it joins the book and fills there.
    const QByteArray bestAsk =
        QByteArray::number(market.model().ladder("00005")->priceAt(
                               market.model().book("00005")->bestAsk()),
                           'f', 2);
    ASSERT_TRUE(orders.loadFixtureText("order 6|O900|0|00005|10|A1|11|0|5|1|4|100|3|" + bestAsk +
                                       "|13|demo|20|HKEX|34|0|\n"));
    orders.bindPrices(prices);
    market.bindOrders(orders);
    EXPECT_EQ(orders.order("O900").value(5), "3");
    // It had no exchange order: its fill makes one for the trade to hang on.
    ASSERT_FALSE(orders.trades().isEmpty());
    EXPECT_EQ(orders.trades().first().value(7), "E900");
    EXPECT_EQ(orders.exchOrder("E900").value(6), "O900");
    EXPECT_EQ(orders.exchOrder("E900").value(34), "100");
    // Stamped with the market's clock (10:00 here), not the machine's.
    EXPECT_EQ(orders.trades().first().value(33),
              market.model().time().toString(QStringLiteral("HH:mm:ss")));
    EXPECT_TRUE(orders.trades().first().value(33).startsWith("10:0"));
    // The phases reach the order server's status item.
    QList<QByteArray> statusLines;
    market.model().autoPhase = false;
    market.model().setPhase(MarketPhase::Lunch);
    market.model().setPhase(MarketPhase::Afternoon);
    ASSERT_TRUE(orders.listen());
    const OrderBook* book = market.model().book("00005");
    const TickLadder* ladder = market.model().ladder("00005");
    const OrderBook::Level ask = book->level(false, 0);
    const QByteArray far = QByteArray::number(ladder->priceAt(book->bestBid() - 20), 'f', 2);
    OrderClient feed(orders.orddds().port());
    feed.send("open|S1|EXCH_STATUS|mode|both|");
    ASSERT_TRUE(orders.orddds().waitForLine(
        [](int, const QByteArray& line) { return line.contains("EXCH_STATUS"); }, 3000));
    ASSERT_TRUE(kx2test::waitUntil([&] {
        statusLines += feed.socket.readAll().split('\n');
        for (const QByteArray& l : statusLines)
            if (l.startsWith("image|S1|") && l.contains("|5|1|") && l.contains("|20|SEHK|"))
                return true;
        return false;
    }));
    market.model().setPhase(MarketPhase::Closed);
    ASSERT_TRUE(kx2test::waitUntil([&] {
        statusLines += feed.socket.readAll().split('\n');
        for (const QByteArray& l : statusLines)
            if (l.startsWith("update|S1|") && l.contains("|5|2|"))
                return true;
        return false;
    }));
    market.model().setPhase(MarketPhase::Morning);
    OrderClient client(orders.ord().port());
    // One marketable buy for less than the best ask holds, one bid far below the market.
    client.send("add|0|00005|3|" + QByteArray::number(ladder->priceAt(ask.step), 'f', 2) +
                "|4|100|11|0|10|A1|13|demo|");
    client.send("add|0|00005|3|" + far + "|4|400|11|0|10|A1|13|demo|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return orders.orders().size() == 3; }));
    ASSERT_TRUE(kx2test::waitUntil([&] { return orders.trades().size() == 2; }));
    EXPECT_EQ(orders.trades().last().value(3).toDouble(), ladder->priceAt(ask.step));
    QString resting;
    for (const auto& o : orders.orders())
        if (o.value(3) == QString::fromLatin1(far))
            resting = o.value(6);
    EXPECT_EQ(orders.order(resting).value(5), "1");
    bool inBook = false;
    book->forEach(true, [&](qint64, const testpeer::BookOrder& o) { inBook |= o.owner == resting; });
    EXPECT_TRUE(inBook);
    // The cancel takes it out of the book.
    client.send("cancel|6|" + resting.toLatin1() + "|13|demo|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return orders.order(resting).value(5) == "4"; }));
    inBook = false;
    book->forEach(true, [&](qint64, const testpeer::BookOrder& o) { inBook |= o.owner == resting; });
    EXPECT_FALSE(inBook);
}

TEST(DemoMarket, BigMovesBecomeHeadlinesOfTheNewsList) {
    testpeer::MdsSimulator prices;
    ASSERT_TRUE(prices.loadInstrumentsText(
        "image 00005 0|00005|20|SEHK|21|HARBOUR BANK|31|61.20|24|400|73|SPREAD_SEHK_1|\n"
        "image SPREAD_SEHK_1 73|0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05,200,0.1,500,0.2,"
        "1000,0.5,2000,1,5000,2,9995,5|\n"
        "row NEWSLIST 0|NEWS0001|25|An old headline|\n"));
    prices.setUpdateInterval(0);
    ASSERT_TRUE(prices.listen());
    DemoMarket market;
    // A stock that swings hard, so that a move of three per cent comes soon.
    ASSERT_TRUE(market.loadText("seed 8\nstart 10:00:00\nround 1000\nstock 00005 vol=0.6 rate=20\n",
                                prices));
    OrderClient client(prices.port());
    client.send("list|N1|NEWSLIST|mode|both|");
    QByteArray got;
    ASSERT_TRUE(kx2test::waitUntil([&] { return (got += client.socket.readAll()).contains("N1_1|"); }));
    // The rounds run on the program clock, a second of market each.
    kx2test::FrozenClock clock;
    market.start();
    for (int r = 0; r < 3000 && !got.contains("N1_2|"); ++r) {
        clock.advance(1000);
        QCoreApplication::processEvents();
        got += client.socket.readAll();
    }
    ASSERT_TRUE(kx2test::waitUntil([&] { return (got += client.socket.readAll()).contains("N1_2|"); }));
    const QByteArray row = got.mid(got.indexOf("N1_2|"));
    EXPECT_TRUE(row.contains("HARBOUR BANK rises") || row.contains("HARBOUR BANK falls"));
    const QByteArray item = row.split('|').value(2);
    EXPECT_TRUE(prices.currentValue(QString::fromLatin1(item), 200).startsWith("HARBOUR BANK"));
}

TEST(DemoMarket, RefreshesAnswerWithTheImageAndEachBoardReportsItsStatus) {
    testpeer::MdsSimulator prices;
    ASSERT_TRUE(prices.loadInstrumentsText(
        "image 00005 0|00005|20|SEHK|21|HARBOUR BANK|31|61.20|24|400|73|SPREAD_SEHK_1|\n"
        "image SPREAD_SEHK_1 73|0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05,200,0.1,500,0.2,"
        "1000,0.5,2000,1,5000,2,9995,5|\n"
        "image PAGESEHK00001 200|INDICES|\n"));
    prices.setUpdateInterval(0);
    ASSERT_TRUE(prices.listen());
    DemoMarket market;
    ASSERT_TRUE(market.loadText("seed 4\nstart 10:00:00\nstock 00005 rate=5\n", prices));
    testpeer::OrderServerSimulator orders;
    orders.bindPrices(prices);
    market.bindOrders(orders);
    ASSERT_TRUE(orders.listen());

    OrderClient quotes(prices.port());
    quotes.send("open|Q1|00005|mode|both|");
    quotes.send("open|P1|PAGESEHK00001|mode|both|");
    QByteArray got;
    ASSERT_TRUE(kx2test::waitUntil([&] { return (got += quotes.socket.readAll()).contains("image|P1|"); }));
    OrderClient desk(orders.ord().port());
    desk.send("direct|SEHK|price|00005|");
    desk.send("direct|SEHK|page|00001|");
    desk.send("direct|SEHK|price|09999|");  // unknown: nothing comes
    ASSERT_TRUE(kx2test::waitUntil([&] {
        got += quotes.socket.readAll();
        return got.contains("update|Q1|") && got.contains("update|P1|");
    }));
    EXPECT_TRUE(got.mid(got.indexOf("update|Q1|")).startsWith("update|Q1|0|00005|"));
    EXPECT_TRUE(got.contains("update|P1|200|INDICES|"));

    // The statuses of the day's start make the item; later rounds report every board again.
    market.model().autoPhase = false;
    market.start();
    OrderClient feed(orders.orddds().port());
    feed.send("open|S1|EXCH_STATUS|mode|both|");
    QByteArray status;
    for (int r = 0; r < 400 && !(status.contains("|20|HKFE|") && status.contains("|75|MAIN|") &&
                                 status.contains("|75|GEM|"));
         ++r) {
        market.round();
        kx2test::waitUntil([&] { return feed.socket.bytesAvailable() > 0; }, 20);
        status += feed.socket.readAll();
    }
    // The futures exchange as a whole, the stock exchange per board, each with its time.
    EXPECT_TRUE(status.contains("|20|HKFE|33|10:00:00|75||")) << status.constData();
    EXPECT_TRUE(status.contains("|20|SEHK|33|10:00:00|75|MAIN|"));
    EXPECT_TRUE(status.contains("|20|SEHK|33|10:00:00|75|GEM|"));
    market.stop();
}

TEST(DemoMarket, ADepthReloadIsAnsweredByTheContractsOrderDepth) {
    testpeer::MdsSimulator prices;
    ASSERT_TRUE(prices.loadInstrumentsText(
        "image 00005 0|00005|20|SEHK|31|61.20|24|400|\n"
        "image HSI 0|HSI|3|19800|31|19800|20|SEHK|\n"
        "image HSIZ4 0|HSIZ4|1|19812|2|19815|20|HKFE|22|2|31|19760|\n"));
    prices.setUpdateInterval(0);
    ASSERT_TRUE(prices.listen());
    testpeer::MdsSimulator depth;
    ASSERT_TRUE(depth.loadInstrumentsText("orderbook HSIZ4 12 1\n"));
    depth.setUpdateInterval(0);
    ASSERT_TRUE(depth.listen());
    DemoMarket market;
    QString why;
    ASSERT_TRUE(market.loadText("seed 4\nstart 10:00:00\nstock 00005 rate=5\nindex HSI all\n"
                                "future HSIZ4 HSI 0.02 rate=4 depth\n",
                                prices, &why))
        << why.toStdString();
    market.bindDepth(depth);
    testpeer::OrderServerSimulator orders;
    orders.bindPrices(prices);
    market.bindOrders(orders);
    ASSERT_TRUE(orders.listen());

    OrderClient books(depth.port());
    books.send("open|D1|ORDERDEPTH_HKFE_HSIZ4|mode|both|");
    QByteArray got;
    ASSERT_TRUE(kx2test::waitUntil([&] { return (got += books.socket.readAll()).contains("image|D1|"); }));
    got.clear();
    OrderClient desk(orders.ord().port());
    desk.send("direct|HKFE|orderdepth|0|NOSUCH|13|U1|");  // unknown: nothing comes
    desk.send("direct|HKFE|orderdepth|0|HSIZ4|13|U1|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return (got += books.socket.readAll()).contains("update|D1|"); }));
    EXPECT_TRUE(got.contains("|416|")) << got.constData();
    EXPECT_EQ(got.count("update|D1|"), 1);
}

// The demo's living market trades the futures its accounts hold: a close of each at the last
// price joins the contract's book and fills as the flow reaches it. A contract left out of
// the market would rest for the whole day against the fixed quote of the price server.
// The demo's option series close yesterday where the market's own model prices them on their
// underlying's close, so the day's first quotes stand near their previous close rather than a
// gap away (the gap was the whole Today P&L of a held option at the opening).
TEST(DemoMarket, AnOptionsPreviousCloseIsTheModelsPriceOnItsUnderlyingsClose) {
    testpeer::MdsSimulator prices(QStringLiteral(KX2_REPO_DIR "/demo/instruments.txt"));
    QFile definition(QStringLiteral(KX2_REPO_DIR "/demo/market.txt"));
    ASSERT_TRUE(definition.open(QIODevice::ReadOnly));
    DemoMarket market;
    QString error;
    ASSERT_TRUE(market.loadText(definition.readAll(), prices, &error)) << error.toStdString();
    market.model().runRound(0.25);  // the first quotes
    int checked = 0;
    for (const QString& symbol : prices.symbols()) {
        if (prices.currentValue(symbol, 22) != "3" || !symbol.startsWith(QLatin1String("HHI")) ||
            !market.model().contains(symbol))
            continue;
        const double close = prices.currentValue(symbol, 31).toDouble();
        const double theoretical = market.model().theoretical(symbol);
        ASSERT_GT(close, 0) << symbol.toStdString();
        // Within a few points of the model's price while the future has barely moved.
        EXPECT_NEAR(theoretical, close, std::max(5.0, close * 0.05)) << symbol.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST(DemoMarket, TheDemosFuturesPositionsCloseAtTheLastPrice) {
    testpeer::MdsSimulator prices(QStringLiteral(KX2_REPO_DIR "/demo/instruments.txt"));
    QFile definition(QStringLiteral(KX2_REPO_DIR "/demo/market.txt"));
    ASSERT_TRUE(definition.open(QIODevice::ReadOnly));
    QByteArray text = definition.readAll();
    text.replace("start       09:29:30", "start       10:30:00");
    DemoMarket market;
    QString error;
    ASSERT_TRUE(market.loadText(text, prices, &error)) << error.toStdString();
    struct Close {
        const char* symbol;
        const char* exchange;
        int side;  // 0 buy, 1 sell
        int qty;
    };
    // F1's copper (long 3, closed today) and its index future (short 1).
    const Close closes[] = {{"CU2501", "SHFE", 1, 3}, {"HSIZ4", "HKFE", 0, 1}};
    // The day's first trades set the last prices the closes are priced at.
    for (int round = 0; round < 240; ++round)
        market.model().runRound(0.25);
    QByteArray fixture;
    int n = 0;
    for (const Close& c : closes) {
        ASSERT_TRUE(market.model().hasBook(QLatin1String(c.symbol))) << c.symbol;
        const double last = market.model().last(QLatin1String(c.symbol));
        ASSERT_GT(last, 0) << c.symbol;
        fixture += "order 6|OC" + QByteArray::number(++n) + "|0|" + c.symbol + "|10|F1|11|" +
                   QByteArray::number(c.side) + "|5|1|4|" + QByteArray::number(c.qty) + "|3|" +
                   QByteArray::number(last, 'f', 0) + "|12|" + (c.side ? "4" : "2") +
                   "|13|FUTURES|20|" + c.exchange + "|34|0|\n";
    }
    testpeer::OrderServerSimulator orders;
    orders.setMatchInterval(0);
    ASSERT_TRUE(orders.loadFixtureText(fixture, &error)) << error.toStdString();
    orders.bindPrices(prices);
    market.bindOrders(orders);
    // Ten minutes of market time at most.
    for (int round = 0; round < 2400; ++round) {
        if (orders.order("OC1").value(5) == "3" && orders.order("OC2").value(5) == "3")
            break;
        market.model().runRound(0.25);
    }
    for (int k = 1; k <= n; ++k) {
        const auto order = orders.order(QStringLiteral("OC%1").arg(k));
        EXPECT_EQ(order.value(5), "3") << order.value(0).toStdString() << " stays at "
                                        << order.value(5).toStdString() << ", filled "
                                        << order.value(34).toStdString();
    }
}

// The status item carries one exchange's board at a time: a view that opens it late hears
// every board's last state, not only the board that reported last.
TEST(OrderServerSimulator, AStatusItemOpenedLateHearsEveryBoard) {
    testpeer::OrderServerSimulator orders;
    ASSERT_TRUE(orders.loadFixtureText("item      EXCH_STATUS 20|HKEX|5|1|75|MAIN|\n"));
    ASSERT_TRUE(orders.listen());
    orders.pushItem(QStringLiteral("EXCH_STATUS"), "20|SEHK|75|MAIN|5|1|33|09:30:00|");
    orders.pushItem(QStringLiteral("EXCH_STATUS"), "20|HKFE|75||5|1|33|09:30:00|");
    orders.pushItem(QStringLiteral("EXCH_STATUS"), "20|SEHK|75|GEM|5|1|33|09:30:00|");
    orders.pushItem(QStringLiteral("EXCH_STATUS"), "20|SEHK|75|MAIN|5|2|33|12:00:00|");
    OrderClient feed(orders.orddds().port());
    feed.send("open|S1|EXCH_STATUS|mode|both|");
    QByteArray got;
    ASSERT_TRUE(kx2test::waitUntil([&] {
        got += feed.socket.readAll();
        return got.count("update|S1|") >= 3;
    })) << got.constData();
    EXPECT_TRUE(got.contains("|20|HKFE|")) << got.constData();
    EXPECT_TRUE(got.contains("|20|SEHK|") && got.contains("|75|GEM|"));
    // The main board as it stands now: closed since noon, once.
    EXPECT_EQ(got.count("|75|MAIN|"), 2) << got.constData();  // the image and its update
    EXPECT_TRUE(got.contains("|33|12:00:00|") && !got.contains("|5|1|33|09:30:00|75|MAIN|"));
}
