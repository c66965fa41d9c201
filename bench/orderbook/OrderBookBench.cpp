// The order book's grid view over 25,000 orders, each with one exchange order and one
// trade, 20 columns, offscreen. DisplayAll, flat and grouped by user and account, against
// the floor of building the same cell texts through the same formatter into a plain
// vector; one order change through OrderChanged and RefreshTick with the viewport repainted,
// against the bare repaint of the same viewport.

#include "../BenchWidgets.h"
#include "FakeRecordServices.h"
#include "OrderBookFlyTreeView.h"
#include "exchOrder.h"
#include "rtClock.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

const int kOrders = 25000;

struct Book {
    Book() {
        QDir::setCurrent(dir.path());
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        for (int i = 0; i < kOrders; ++i) {
            const QString no = QStringLiteral("O%1").arg(i);
            auto o = std::make_unique<TzubOrder>();
            o->zubOrderNo = no;
            o->account = QStringLiteral("A%1").arg(i % 50);
            o->user = QStringLiteral("U%1").arg(i % 5);
            o->symbol = QStringLiteral("%1").arg(i % 900 + 1, 5, 10, QLatin1Char('0'));
            o->side = i % 2;
            o->status = 1 + i % 5;
            o->qty = 1000;
            o->price = 10 + i % 100 * 0.01;
            o->fillQty = (i % 3) * 100;
            o->exchange = QStringLiteral("HKEX");
            list.AddOrder(std::move(o));
            auto e = std::make_unique<TexchOrder>();
            e->orderNo = QStringLiteral("E%1").arg(i);
            e->zubOrderNo = no;
            e->symbol = QStringLiteral("00005");
            e->qty = 1000;
            e->status = 2;
            list.AddExchOrder(std::move(e));
            auto t = std::make_unique<TzubTrade>();
            t->tradeNo = QStringLiteral("T%1").arg(i);
            t->exchNo = QStringLiteral("E%1").arg(i);
            t->fillQty = 100;
            t->fillPrice = 10;
            t->status = 3;
            list.AddTrade(std::move(t));
        }
    }
    std::unique_ptr<TOrderBookFlyTreeView> view(const QStringList& groupBy) {
        auto v = std::make_unique<TOrderBookFlyTreeView>(nullptr, groupBy);
        v->SetColNames(columns(*v));
        v->resize(1280, 1024);
        v->show();
        return v;
    }
    static QStringList columns(TOrderBookFlyTreeView& v) { return v.GetColumnCatalog().mid(0, 20); }

    QTemporaryDir dir;
    FakeRecordServices services;
    TZUBOrderList list;
};

Book& book() {
    return kx2bench::WidgetFixture<Book>();
}

void BM_Floor_CellTexts(benchmark::State& state) {
    Book& b = book();
    auto v = b.view({});
    QStringList properties;
    for (const QString& key : Book::columns(*v))
        properties.append(v->GetColumnProperty(key));
    TFormatter& formatter = v->Formatter();
    for (auto _ : state) {
        std::vector<QString> cells;
        cells.reserve(size_t(kOrders) * 3 * 20);
        for (int i = 0; i < kOrders; ++i) {
            TzubOrder* o = b.list.getOrderByIndex(i);
            for (const QString& p : properties)
                cells.push_back(formatter.FormatRecordField(o, p));
            TexchOrder* e = b.list.getExchOrderByIndex(i);
            for (const QString& p : properties)
                cells.push_back(formatter.FormatRecordField(e, p));
            TzubTrade* t = b.list.getTradeByIndex(i);
            for (const QString& p : properties)
                cells.push_back(formatter.FormatTradeRecordField(t, p));
        }
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_Floor_CellTexts)->Unit(benchmark::kMillisecond);

void displayAll(benchmark::State& state, const QStringList& groupBy) {
    Book& b = book();
    auto v = b.view(groupBy);
    for (auto _ : state)
        v->DisplayAll(&b.list);
    state.counters["rows"] = v->OrderGrid->RowCount();
}

void BM_DisplayAll_Flat(benchmark::State& state) {
    displayAll(state, {});
}
BENCHMARK(BM_DisplayAll_Flat)->Unit(benchmark::kMillisecond);

void BM_DisplayAll_Grouped(benchmark::State& state) {
    displayAll(state, {QStringLiteral("RUser"), QStringLiteral("RAccount")});
}
BENCHMARK(BM_DisplayAll_Grouped)->Unit(benchmark::kMillisecond);

struct Loaded {
    Loaded() : view(book().view({})) {
        view->DisplayAll(&book().list);
        image = QImage(view->OrderGrid->viewport()->size(), QImage::Format_RGB32);
    }
    void paint() {
        QPainter painter(&image);
        view->OrderGrid->paintArea(painter, image.rect());
    }
    std::unique_ptr<TOrderBookFlyTreeView> view;
    QImage image;
};

Loaded& loaded() {
    return kx2bench::WidgetFixture<Loaded>();
}

void BM_Floor_Repaint(benchmark::State& state) {
    Loaded& l = loaded();
    for (auto _ : state)
        l.paint();
}
BENCHMARK(BM_Floor_Repaint)->Unit(benchmark::kMillisecond);

void BM_OrderChange_Repaint(benchmark::State& state) {
    Loaded& l = loaded();
    // The changed order is one the painted viewport shows, a few rows below its top.
    rt::TTreeGrid* grid = l.view->OrderGrid;
    const int row = grid->TopRow() + std::min(5, grid->VisibleRowCount() - 1);
    auto* node = static_cast<TOrderBookNode*>(grid->GetNodeAtRow(row));
    TzubOrder* order = node ? node->Order() : nullptr;
    if (!order || node->NodeKind != TOrderBookNode::nkOrder) {
        state.SkipWithError("no order row in the viewport");
        return;
    }
    rt::Clock::freeze();
    int i = 0;
    for (auto _ : state) {
        // A second apart, so every change repaints at once.
        rt::Clock::advance(1001);
        order->fillQty = 100 + (++i % 800);
        l.view->OrderChanged(order);
        l.view->RefreshTick();
        l.paint();
    }
    rt::Clock::reset();
    state.counters["row"] = row;
    state.counters["row_shown"] = grid->GetRow(node) >= grid->TopRow() &&
                                  grid->GetRow(node) < grid->TopRow() + grid->VisibleRowCount();
}
BENCHMARK(BM_OrderChange_Repaint)->Unit(benchmark::kMillisecond);

// Title clicks: a flat book sorted by QTY with SYMBOL as the secondary column, against the
// least a click must do: read each row's two keys from its order, std::stable_sort them and
// put the rows in the sorted order.
// The keys are read in the timed part, as the click reads them: a floor sorting keys read out
// beforehand left out the reading of 25,000 orders scattered in memory, the part of the
// click that moves most with the machine's load. The rows are sorted in place, each click
// starting from the order the last one left (a fresh copy a click, made with the timer
// paused, let its release and the allocator's state fall in the timed part and swung the
// floor threefold).
void BM_Floor_SortKeys(benchmark::State& state) {
    Book& b = book();
    for (int i = 0; i < kOrders; ++i)
        b.list.getOrderByIndex(i)->qty = 1000 + i % 7;
    std::vector<TzubOrder*> rows;
    for (int i = 0; i < kOrders; ++i)
        rows.push_back(b.list.getOrderByIndex(i));
    struct Key {
        double qty;
        QStringView symbol;
        unsigned index;
    };
    std::vector<Key> keys(rows.size());
    std::vector<TzubOrder*> sorted(rows.size());
    bool ascending = false;
    for (auto _ : state) {
        ascending = !ascending;
        for (size_t i = 0; i < rows.size(); ++i)
            keys[i] = {rows[i]->qty, rows[i]->symbol, unsigned(i)};
        std::stable_sort(keys.begin(), keys.end(), [ascending](const Key& x, const Key& y) {
            const int r = x.qty != y.qty ? (x.qty < y.qty ? -1 : 1)
                                         : QtPrivate::compareStrings(x.symbol, y.symbol);
            return ascending ? r < 0 : r > 0;
        });
        for (size_t i = 0; i < keys.size(); ++i)
            sorted[i] = rows[keys[i].index];
        rows.swap(sorted);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_Floor_SortKeys)->Unit(benchmark::kMillisecond);

void BM_TitleClickSort(benchmark::State& state) {
    Book& b = book();
    for (int i = 0; i < kOrders; ++i)
        b.list.getOrderByIndex(i)->qty = 1000 + i % 7;
    auto v = b.view({});
    v->DisplayAll(&b.list);
    v->FSecondarySort = true;
    v->FSecondarySortField = QStringLiteral("SYMBOL");
    const int qty = v->FColumnOrder.indexOf(QStringLiteral("QTY"));
    for (auto _ : state)
        v->OrderGridTitleClick(qty);  // each click flips the direction: a full re-sort
    state.counters["rows"] = v->OrderGrid->RowCount();
}
BENCHMARK(BM_TitleClickSort)->Unit(benchmark::kMillisecond);

// A plain click on SYMBOL (no secondary column): one text key, against std::stable_sort of
// the same symbols read out beforehand.
void BM_Floor_SortSymbols(benchmark::State& state) {
    Book& b = book();
    std::vector<QString> keys;
    for (int i = 0; i < kOrders; ++i)
        keys.push_back(b.list.getOrderByIndex(i)->symbol);
    bool ascending = false;
    for (auto _ : state) {
        ascending = !ascending;
        std::stable_sort(keys.begin(), keys.end(), [ascending](const QString& x, const QString& y) {
            return ascending ? x < y : y < x;
        });
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_Floor_SortSymbols)->Unit(benchmark::kMillisecond);

void BM_TitleClickSortSymbol(benchmark::State& state) {
    Book& b = book();
    auto v = b.view({});
    v->DisplayAll(&b.list);
    const int symbol = v->FColumnOrder.indexOf(QStringLiteral("SYMBOL"));
    for (auto _ : state)
        v->OrderGridTitleClick(symbol);
    state.counters["rows"] = v->OrderGrid->RowCount();
}
BENCHMARK(BM_TitleClickSortSymbol)->Unit(benchmark::kMillisecond);

// A new order arriving in a book sorted by QTY: its row placed among the others and the
// grid repainted, against the one-order live update above (BM_OrderChange_Repaint).
void BM_InsertSorted(benchmark::State& state) {
    Loaded& l = loaded();
    const int qty = l.view->FColumnOrder.indexOf(QStringLiteral("QTY"));
    l.view->OrderGridTitleClick(qty);
    rt::Clock::freeze();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = QStringLiteral("N%1").arg(++i);
        o->account = QStringLiteral("A1");
        o->user = QStringLiteral("U1");
        o->symbol = QStringLiteral("00005");
        o->status = 1;
        o->qty = 500 + i % 1000;
        o->exchange = QStringLiteral("HKEX");
        TzubOrder* order = book().list.AddOrder(std::move(o));
        rt::Clock::advance(1001);
        state.ResumeTiming();
        l.view->OrderChanged(order);
        l.view->RefreshTick();
        l.paint();
    }
    rt::Clock::reset();
    state.counters["rows"] = l.view->OrderGrid->RowCount();
}
BENCHMARK(BM_InsertSorted)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
