// The click-and-trade ladder: one order-depth update of 2,000 entries merged into a ladder of
// 400 tick levels with the own orders recounted, against the floor of copying the same levels
// and entries into plain vectors; and one repaint of 40 visible levels, against the floor of
// drawing the same cell texts, laid out once as the grid keeps them, onto an image.

#include "AttrObject.h"
#include "LadderDepthModel.h"
#include "RapidTradeFrame.h"
#include "SpreadTable.h"
#include "UserConfigMgr.h"
#include "rtStringGrid.h"
#include "zubOrder.h"
#include "../BenchMain.h"
#include "../BenchWidgets.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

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
        // 1,000 bid and 1,000 ask entries over 200 prices a side.
        QString bids, asks;
        for (int i = 0; i < 1000; ++i) {
            bids += QStringLiteral("%1:%2:%3:0,").arg(i).arg(i % 9 + 1).arg(19999 - i % 200);
            asks += QStringLiteral("%1:%2:%3:0,").arg(5000 + i).arg(i % 7 + 1).arg(20000 + i % 200);
        }
        bids.chop(1);
        asks.chop(1);
        depth.setValue(416, bids);
        depth.setValue(417, asks);
        for (int i = 0; i < 50; ++i) {
            auto o = std::make_unique<TzubOrder>();
            o->zubOrderNo = QString::number(i);
            o->account = "A1";
            o->symbol = "S";
            o->side = i % 2;
            o->price = i % 2 ? 20000 + i : 19999 - i;
            o->qty = 10;
            o->status = 1;
            orders.push_back(std::move(o));
        }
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

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
