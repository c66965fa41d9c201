// The depth frames under a busy book, offscreen. An order book of 300 orders a side (three a
// price) is sent whole on every update, as the order-depth server does; each update is
// decoded into the item, the frame brings its picture to it (the enhanced frame its two kept
// sides, by order id, and the cells the update moved) and the window (400 x 600, the default
// size of the order-depth views) gets the paint the event loop delivers next: the cells whose
// text or colour changed. BM_EnhancedOrderDepthUpdate/1 repaints the whole window
// after every update instead, the most one update can cost.
// BM_OrderBookDecodeFloor is the floor of the same run: decoding the update line alone.

#include "BenchPriceSource.h"
#include "EnhanceOrderDepthFr.h"
#include "orderDepthFr.h"
#include "priceDepthFr.h"
#include "rtClock.h"

#include <QApplication>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A book of 300 orders a side, three a price, and how it moves: each round a trade fills into
// the best order of each side, one order is cancelled and a new one joins the back of its
// price, as the order-depth server sends it (the whole book every time).
struct Book {
    struct Order {
        int id, qty, level, type;
    };
    QList<Order> sides[2];
    int nextId = 10000;

    Book() {
        for (auto& side : sides)
            for (int i = 0; i < 300; ++i)
                side.append(fresh(i / 3));
    }
    Order fresh(int level) {
        const int id = nextId++;
        return Order{id, 1 + (id * 7) % 80, level, id % 6 == 0 ? 2 : 0};
    }
    void move(int round) {
        for (auto& side : sides) {
            Order& best = side.first();
            best.qty -= 1 + round % 3;
            if (best.qty <= 0)
                side.removeFirst();
            side.removeAt(1 + (round * 37) % (int(side.size()) - 1));
            while (side.size() < 300) {
                const int level = (round * 53) % 100;
                qsizetype at = 0;
                while (at < side.size() && side.at(at).level <= level)
                    ++at;
                side.insert(at, fresh(level));
            }
        }
    }
    QByteArray line(const char* command) const {
        QByteArray out = QByteArray(command) + "|ORDERDEPTH_HKFE_HSIZ4|";
        for (int s = 0; s < 2; ++s) {
            out += s == 0 ? "416|" : "417|";
            bool first = true;
            for (const Order& o : sides[s]) {
                if (!first)
                    out += ',';
                first = false;
                const int price = s == 0 ? 23150 - o.level : 23151 + o.level;
                out += QByteArray::number(o.id) + ':' + QByteArray::number(o.qty) + ':' +
                       QByteArray::number(price) + ':' + QByteArray::number(o.type);
            }
            out += '|';
        }
        return out;
    }
};

// A cycle of successive updates of the book.
QList<QByteArray> bookUpdates() {
    Book book;
    QList<QByteArray> lines;
    for (int round = 0; round < 64; ++round) {
        book.move(round);
        lines.append(book.line("update"));
    }
    return lines;
}

template <class Frame>
struct BookFixture {
    BenchSource source;
    std::unique_ptr<Frame> frame;
    QList<QByteArray> lines = bookUpdates();

    BookFixture() {
        source.feed("HSIZ4", "image|HSIZ4|0|HSIZ4|31|23100|133|23120|");
        source.feed("ORDERDEPTH_HKFE_HSIZ4", Book().line("image"));
        frame = std::make_unique<Frame>();
        frame->resize(400, 600);
        frame->show();
        for (int i = 0; i < 100 && !(frame->windowHandle() && frame->windowHandle()->isExposed());
             ++i)
            QApplication::processEvents();
        QApplication::processEvents();
    }
};

void BM_OrderBookDecodeFloor(benchmark::State& state) {
    const QList<QByteArray> lines = bookUpdates();
    TAttrObject item;
    item.processCommand(Book().line("image"));
    qsizetype i = 0;
    for (auto _ : state)
        item.processCommand(lines[++i % lines.size()]);
}
BENCHMARK(BM_OrderBookDecodeFloor)->Unit(benchmark::kMicrosecond);

// Plays the book's updates into a frame, each followed by one repaint; the counter is the
// share of one core that 50 updates a second take. The clock moves the 20 ms between two
// updates, so a grid painting once a frame ends its frame before the paint is delivered.
template <class Frame>
void playBook(benchmark::State& state, BookFixture<Frame>& f, bool wholeRepaint = false) {
    rt::Clock::freeze();
    f.frame->setSymbol("HSIZ4");
    rt::Clock::advance(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    qint64 cellsDrawn = 0;
    f.frame->grid->OnDrawCell = [&cellsDrawn](QPainter&, int, int, const QRect&) { ++cellsDrawn; };
    qsizetype i = 0;
    for (auto _ : state) {
        f.source.feed("ORDERDEPTH_HKFE_HSIZ4", f.lines[++i % f.lines.size()]);
        rt::Clock::advance(20);
        if (wholeRepaint)
            f.frame->grid->repaint();
        else
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    state.counters["core_share_pct_at_50"] =
        benchmark::Counter(double(state.iterations()) / 5000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells_drawn"] = double(cellsDrawn) / double(state.iterations());
    f.frame->grid->OnDrawCell = nullptr;
    rt::Clock::reset();
}

// Mode 3 (full): both sides brought to the update's book and the cells it moved written, then
// the changed cells painted (0) or the whole window (1).
void BM_EnhancedOrderDepthUpdate(benchmark::State& state) {
    BookFixture<TEnhanceOrderDepthFr> f;
    f.frame->setColList(3);
    playBook(state, f, state.range(0) == 1);
}
BENCHMARK(BM_EnhancedOrderDepthUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The order-depth frame per order (0) and in summary (1).
void BM_OrderDepthUpdate(benchmark::State& state) {
    BookFixture<TorderDepthFr> f;
    f.frame->setSummarize(state.range(0) == 1);
    playBook(state, f);
}
BENCHMARK(BM_OrderDepthUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A rotation of ten-level depth updates: best prices, a few levels, sizes, counts, ticker.
QByteArray depthImage() {
    QByteArray pairs = "image|DEP10|0|DEP10|31|99.5|73||";
    auto add = [&](int id, const QByteArray& v) {
        pairs += QByteArray::number(id) + '|' + v + '|';
    };
    for (int n = 1; n <= 10; ++n) {
        const auto level = [n](int first, int near, int far) {
            return n == 1 ? first : n <= 5 ? near + n : far + n;
        };
        add(level(1, 79, 3174), QByteArray::number(100.0 - n * 0.05, 'f', 2));
        add(level(2, 89, 3184), QByteArray::number(100.0 + n * 0.05, 'f', 2));
        add(level(16, 49, 3149), QByteArray::number(1000 * n));
        add(level(19, 59, 3159), QByteArray::number(1200 * n));
        add(level(55, 54, 3130), QByteArray::number(n));
        add(level(65, 64, 3140), QByteArray::number(n + 1));
    }
    return pairs;
}

const QByteArray kDepthUpdates[] = {
    "update|DEP10|1|99.95|2|100.00|16|2400|19|1800|55|3|65|2|",
    "update|DEP10|81|99.90|82|99.85|51|3600|52|1800|56|9|57|4|",
    "update|DEP10|91|100.05|92|100.10|61|4000|62|2200|66|11|67|2|",
    "update|DEP10|3180|99.70|3155|7000|3190|100.30|3165|9000|3136|7|3146|8|",
    "update|DEP10|110|10:15:02  5000   99.95 X A|3|99.95|16|2600|",
};

// One second of 1,000 updates with 60 repaints of a ten-level horizontal depth.
void BM_PriceDepthSecond(benchmark::State& state) {
    BenchSource source;
    source.feed("DEP10", depthImage());
    TpriceDepthFr frame;
    frame.SetPriceDepthMode(TenPriceMode);
    frame.ShowQueueInfo = true;
    frame.resize(1100, 135);
    frame.show();
    frame.setSymbol("DEP10");
    QApplication::processEvents();
    size_t i = 0;
    for (auto _ : state) {
        for (int n = 0; n < 1000; ++n) {
            source.feed("DEP10", kDepthUpdates[i++ % std::size(kDepthUpdates)]);
            if (n % 50 == 49 || n % 50 == 16 || n % 50 == 33)  // 60 of the 1,000
                frame.repaint();
        }
    }
    state.counters["core_share_pct"] =
        benchmark::Counter(double(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PriceDepthSecond)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
