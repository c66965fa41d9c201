// The click-and-trade ladder: one order-depth update of 2,000 entries merged into a ladder of
// 400 tick levels with the own orders recounted, against the floor of copying the same levels
// and entries into plain vectors; and one repaint of 40 visible levels, against the floor of
// drawing the same cell texts, laid out once as the grid keeps them, onto an image.

#include "AttrObject.h"
#include "Kx2AllInOneView.h"
#include "LadderDepthModel.h"
#include "RapidTradeFrame.h"
#include "SpreadTable.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "rtSocket.h"
#include "rtStringGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubServiceClient.h"
#include "../BenchMain.h"
#include "../BenchWidgets.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Book n of the feed: 1,000 bid and 1,000 ask entries ("id:quantity:price:0") over 200 prices
// a side, the quantities moving from book to book and, after the first, one price in fifty a
// tick out.
std::pair<QByteArray, QByteArray> bookSides(int n) {
    QByteArray bids, asks;
    for (int i = 0; i < 1000; ++i) {
        const int shift = n > 0 && (i + n) % 50 == 0 ? 1 : 0;
        bids += QByteArray::number(i) + ':' + QByteArray::number((i + n) % 9 + 1) + ':' +
                QByteArray::number(19999 - i % 200 - shift) + ":0,";
        asks += QByteArray::number(5000 + i) + ':' + QByteArray::number((i + n) % 7 + 1) + ':' +
                QByteArray::number(20000 + i % 200 + shift) + ":0,";
    }
    bids.chop(1);
    asks.chop(1);
    return {bids, asks};
}

// Own order i of account A1 in the symbol: a working buy below or sell above the touch.
std::unique_ptr<TzubOrder> ownOrder(int i, const QString& symbol) {
    auto o = std::make_unique<TzubOrder>();
    o->zubOrderNo = QString::number(i);
    o->account = "A1";
    o->symbol = symbol;
    o->side = i % 2;
    o->price = i % 2 ? 20000 + i : 19999 - i;
    o->qty = 10;
    o->status = 1;
    return o;
}

struct LadderSetup {
    QTemporaryDir dir;
    TSpreadTable ticks = TSpreadTable::CreateWithTable("T", "100000,1");
    TLadderDepthModel model;
    TAttrObject price, depth;
    std::vector<std::unique_ptr<TzubOrder>> orders;
    std::unique_ptr<TFrRapidTrade> grid;
    LadderSetup() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        model.Spread = &ticks;
        price.setValue(3, "20000");
        price.setValue(1, "19999");
        price.setValue(2, "20000");
        price.setValue(16, "5");
        price.setValue(19, "7");
        model.OnPriceDepthData(price);
        const auto [bids, asks] = bookSides(0);
        depth.setValue(416, QString::fromLatin1(bids));
        depth.setValue(417, QString::fromLatin1(asks));
        for (int i = 0; i < 50; ++i)
            orders.push_back(ownOrder(i, "S"));
        model.IsOwnOrder = [](const TzubOrder& o) { return o.account == "A1"; };
        model.ForEachOrder = [this](const std::function<void(TzubOrder*)>& visit) {
            for (auto& o : orders)
                visit(o.get());
        };
        grid = std::make_unique<TFrRapidTrade>();
        grid->SetFrameDimension(1);
        grid->resize(300, 42 * (grid->GridPriceDepth->DefaultRowHeight() + 1) + 1);
        grid->show();
        model.OnOrderDepthData(depth);
        model.UIRefreshForOneList(*grid);
    }
};

// Kept to the end of the process: its widgets cannot outlive the application object.
LadderSetup& setup() {
    static LadderSetup* s = new LadderSetup;
    return *s;
}

void BM_FloorCopyLevelsAndEntries(benchmark::State& state) {
    LadderSetup& s = setup();
    std::vector<TPriceObject> levels;
    std::vector<std::pair<double, double>> entries;
    for (auto _ : state) {
        levels.clear();
        entries.clear();
        for (int i = 0; i < s.model.Count(); ++i)
            levels.push_back(*s.model.Level(i));
        for (int i = 0; i < 2000; ++i)
            entries.emplace_back(double(19999 - i % 200), double(i % 9 + 1));
        benchmark::DoNotOptimize(levels.data());
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_FloorCopyLevelsAndEntries)->Unit(benchmark::kMicrosecond);

void BM_OrderDepthUpdateMergedWithOwnOrders(benchmark::State& state) {
    LadderSetup& s = setup();
    for (auto _ : state) {
        s.model.OwnOrdersDirty = true;
        s.model.OnOrderDepthData(s.depth);
        benchmark::DoNotOptimize(s.model.Count());
    }
}
BENCHMARK(BM_OrderDepthUpdateMergedWithOwnOrders)->Unit(benchmark::kMicrosecond);

// The grid keeps each text laid out until it changes, so the floor lays the same texts out
// once, before the loop, and only draws them: every cell's face in its colour, then its kept
// text centred in its rectangle, as the grid's paint does.
void BM_FloorPaintFortyLevelsOfTextOnAnImage(benchmark::State& state) {
    LadderSetup& s = setup();
    rt::TStringGrid* g = s.grid->GridPriceDepth;
    QImage image(g->size(), QImage::Format_ARGB32_Premultiplied);
    struct Cell {
        QPointF at;
        QStaticText text;
    };
    std::vector<Cell> cells;
    std::vector<std::pair<QRect, QColor>> faces;
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c) {
            faces.emplace_back(g->CellRect(c, r), rt::toQColor(g->CellColor(c, r)));
            const QString text = g->Cells(c, r);
            if (text.isEmpty())
                continue;
            QStaticText laidOut(text);
            laidOut.setTextFormat(Qt::PlainText);
            laidOut.prepare(QTransform(), g->font());
            const QRectF rect = g->CellRect(c, r);
            const QSizeF size = laidOut.size();
            cells.push_back({QPointF(rect.x() + (rect.width() - size.width()) / 2,
                                     rect.y() + (rect.height() - size.height()) / 2),
                             laidOut});
        }
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        for (const auto& [rect, colour] : faces)
            painter.fillRect(rect, colour);
        painter.setFont(g->font());
        for (const Cell& cell : cells)
            painter.drawStaticText(cell.at, cell.text);
    }
    state.counters["cells"] = double(cells.size());
}
BENCHMARK(BM_FloorPaintFortyLevelsOfTextOnAnImage)->Unit(benchmark::kMicrosecond);

void BM_LadderRefreshOfFortyLevels(benchmark::State& state) {
    LadderSetup& s = setup();
    rt::TStringGrid* g = s.grid->GridPriceDepth;
    QImage image(g->size(), QImage::Format_ARGB32_Premultiplied);
    state.counters["visible"] = s.grid->VisibleCount();
    for (auto _ : state) {
        s.model.UIRefreshForOneList(*s.grid);
        image.fill(Qt::white);
        g->render(&image);
    }
}
BENCHMARK(BM_LadderRefreshOfFortyLevels)->Unit(benchmark::kMicrosecond);

// ---- the whole click-and-trade frame under a live order-depth feed --------------------------

// The frame as the program opens it ("all in one vertical", 290 x 600): its ticket pane, the
// ladder subscribed to the price and order-depth items of its symbol, the list's own orders
// counted in, its refresh timer on the program's clock. The feed is the order-depth server's
// lines through its subscription manager, each book of 1,000 entries a side (bookSides), made
// before the timing.
struct FrameSetup {
    QTemporaryDir dir;
    TSpreadTable ticks = TSpreadTable::CreateWithTable("T", "100000,1");
    std::unique_ptr<zubServiceClient> depthClient, priceClient;
    std::unique_ptr<TsubMgr> depthManager, priceManager;
    TZUBOrderList orders;
    std::unique_ptr<TKx2AllInOneFrame> frame;
    std::vector<QByteArray> books;
    qint64 cellsDrawn = 0;

    static QByteArray book(int n) {
        const auto [bids, asks] = bookSides(n);
        return "update|ORDERDEPTH_HKFE_HSIZ6|416|" + bids + "|417|" + asks + "|";
    }

    FrameSetup() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        rt::Clock::freeze();
        // The frame takes the last manager made for prices and the registered one for depth.
        depthClient = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", 9, false);
        depthManager = std::make_unique<TsubMgr>(depthClient.get());
        priceClient = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", 9, false);
        priceManager = std::make_unique<TsubMgr>(priceClient.get());
        TKx2AllInOneFrame::SetOrderDepthSubscriptions(depthManager.get());
        TZUBOrderBaseList::SetInstance(&orders);
        priceManager->symbolOf("HSIZ6", true);
        priceManager->processDDSMessage(priceClient->GetClientSocket(),
                                        "image|HSIZ6|0|HSIZ6|1|19999|2|20000|3|20000|16|5|19|7|"
                                        "20|HKFE|31|19950|");
        depthManager->symbolOf("ORDERDEPTH_HKFE_HSIZ6", true);
        depthManager->processDDSMessage(depthClient->GetClientSocket(),
                                        "image" + book(0).mid(6));
        for (int i = 0; i < 50; ++i)
            orders.AddOrder(ownOrder(i, "HSIZ6"));
        frame = std::make_unique<TKx2AllInOneFrame>(1);
        frame->resize(290, 600);
        frame->setCurrentAcct("A1");
        frame->setSymbol("HSIZ6");
        // The tick table comes with the instrument's data in the program; here it is given.
        frame->Model()->Spread = &ticks;
        priceManager->processDDSMessage(priceClient->GetClientSocket(), "update|HSIZ6|3|19999|");
        for (int n = 0; n < 64; ++n)
            books.push_back(book(n));
        kx2bench::ShowExposed(*frame);
        deliver(0);
        rt::Clock::advance(frame->RefreshInterval());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    ~FrameSetup() {
        frame.reset();
        TZUBOrderBaseList::SetInstance(nullptr);
        TKx2AllInOneFrame::SetOrderDepthSubscriptions(nullptr);
        rt::Clock::reset();
    }
    void deliver(size_t n) {
        depthManager->processDDSMessage(depthClient->GetClientSocket(), books[n % books.size()]);
    }
};

// One second of 1,000 order-depth updates: each book decoded into its item and merged into
// the ladder with the own orders, the frame's refresh timer handing the levels to the grid as
// it comes due, and 60 times in the second the window's pending paint delivered as the event
// loop delivers it. CPU time per iteration is the share of one core the frame takes.
void BM_LadderFrameSecondAt1000(benchmark::State& state) {
    FrameSetup& f = kx2bench::WidgetFixture<FrameSetup>();
    size_t n = 0;
    const int levelsBefore = f.frame->Model()->Count();
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k) {
            f.deliver(n++);
            rt::Clock::advance(1);
            if (k % 50 == 16 || k % 50 == 33 || k % 50 == 49)  // 60 of the 1,000
                QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
    }
    if (levelsBefore == 0 || f.frame->Grid->BidCount() == 0)
        state.SkipWithError("the ladder was never built");
    // With KX2_RENDER_DIR set, the view as the second left it goes to a picture there.
    if (const QString dir = qEnvironmentVariable("KX2_RENDER_DIR"); !dir.isEmpty())
        f.frame->grab().save(dir + QStringLiteral("/ladder_frame.png"));
    state.counters["core_share_pct"] =
        benchmark::Counter(double(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["levels"] = f.frame->Model()->Count();
}
BENCHMARK(BM_LadderFrameSecondAt1000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The floor of the second: the same 1,000 books decoded into the item with nobody listening.
void BM_FloorDecodeThousandBooks(benchmark::State& state) {
    FrameSetup& f = kx2bench::WidgetFixture<FrameSetup>();
    TAttrObject item;
    item.processCommand("image" + f.books[0].mid(6));
    size_t n = 0;
    for (auto _ : state)
        for (int k = 0; k < 1000; ++k)
            item.processCommand(f.books[n++ % f.books.size()]);
}
BENCHMARK(BM_FloorDecodeThousandBooks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
