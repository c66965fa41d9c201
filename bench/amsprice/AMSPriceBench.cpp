// The AMS price view under a feed of 1,000 updates a second, offscreen: the view with its
// strips, title-bar states and listeners against the bare full quote frame it hosts, fed
// the same lines and painted at 60 Hz as the event loop paints them (what changed) in the
// same run, at the size the view gives it, so both draw the same cells (each case reports
// how many, and the paint events its grids and its other widgets received). The goal is
// processor time within 1.2 times the floor.

#include "../BenchWidgets.h"
#include "../drennet/BenchPriceSource.h"
#include "../drennet/FullQuoteFeed.h"
#include "AMSPriceFr.h"
#include "Kx2AMSPriceView.h"
#include "UserConfigMgr.h"
#include "rtStringGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Feed {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    BenchSource source;

    Feed() {
        // An empty zub.ini: no throttling, so every update is redrawn.
        QDir::setCurrent(dir.path());
        QFile ini(dir.filePath("zub.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[CLIENT APP]\n");
        ini.close();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        source.feed("SPREAD_A", "image|SPREAD_A|73|10,0.01,20,0.02,100,0.05,200,0.1,99999,0.2|");
    }
    ~Feed() {
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(previous);
    }
    // One second: 1,000 updates decoded and drawn into the cells, 60 repaints.
    template <class Repaint>
    void second(size_t& i, Repaint repaint) {
        for (int n = 0; n < 1000; ++n) {
            source.feed("00005", kUpdates[i++ % std::size(kUpdates)]);
            if (n % 50 == 49 || n % 50 == 16 || n % 50 == 33)  // 60 of the 1,000
                repaint();
        }
    }
};

// The cells a full repaint of the grids under root draws: those of every shown grid that
// lie, at least in part, inside what is visible of it. Both cases report it, so a floor
// drawing fewer cells than the view cannot pass for the same work.
int shownCells(QWidget& root) {
    int cells = 0;
    for (rt::TStringGrid* grid : root.findChildren<rt::TStringGrid*>()) {
        if (!grid->isVisibleTo(&root))
            continue;
        const QRect shown = grid->visibleRegion().boundingRect();
        const int line = grid->GridLineWidth();
        int y = 0;
        for (int r = 0; r < grid->RowCount(); ++r) {
            if (r >= grid->FixedRows() && r < grid->TopRow())
                continue;
            const int h = grid->RowHeights(r);
            if (h <= 0)
                continue;
            int x = 0;
            for (int c = 0; c < grid->ColCount(); ++c) {
                if (c >= grid->FixedCols() && c < grid->LeftCol())
                    continue;
                const int w = grid->ColWidths(c);
                if (w <= 0)
                    continue;
                if (shown.intersects(QRect(x, y, w, h)))
                    ++cells;
                x += w + line;
            }
            y += h + line;
        }
    }
    return cells;
}

// The paint events the widgets of a case receive while it runs, the grids' apart from the
// rest (edits, labels, panels): both cases report them per iteration beside the cells, so a
// case whose repaint reaches fewer widgets cannot pass for the same work.
struct PaintCount : QObject {
    qint64 grids = 0, others = 0;
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++(qobject_cast<rt::TStringGrid*>(object) ? grids : others);
        return false;
    }
    void report(benchmark::State& state) const {
        state.counters["grid_paints"] = double(grids) / double(state.iterations());
        state.counters["other_paints"] = double(others) / double(state.iterations());
    }
};

// What the event loop does when the next frame is due: the windows' pending paints, only
// what changed. (A QWidget::repaint of the view reached its grids' pending paints alone,
// where the bare frame's repaint painted all of its widgets: the floor did more work.)
void paintPending() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// How the view sets up its quote frame at the view's size below: the frame's size and
// whether it shows the broker queue.
struct Hosted {
    QSize size;
    bool brokerQueue = false;
};
Hosted hostedFrame() {
    TKx2AMSPriceFrm prototype;
    std::unique_ptr<TKx2AMSPriceFrm> view(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
    view->GetZubButton();
    view->setSymbol("5");
    view->resize(662, 372);
    view->show();
    QApplication::processEvents();
    return {view->QuoteFrame()->size(), view->QuoteFrame()->ShowBrokerQueue()};
}

void BM_AMSPrice_Floor_BareFrame(benchmark::State& state) {
    Feed feed;
    const Hosted hosted = hostedFrame();
    TAMSPriceFr frame(nullptr, Normal, 0);
    frame.setShowBrokerQueue(hosted.brokerQueue);
    frame.setSymbol("5");
    feed.source.feed("00005", kImage);
    frame.resize(hosted.size);
    frame.show();
    QApplication::processEvents();
    size_t i = 0;
    PaintCount paints;
    for (auto _ : state)
        feed.second(i, paintPending);
    paints.report(state);
    state.counters["cells"] = shownCells(frame);
}
BENCHMARK(BM_AMSPrice_Floor_BareFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_AMSPrice_View(benchmark::State& state) {
    Feed feed;
    TKx2AMSPriceFrm prototype;
    std::unique_ptr<TKx2AMSPriceFrm> view(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
    view->GetZubButton();
    view->setSymbol("5");
    feed.source.feed("00005", kImage);
    view->resize(662, 372);
    view->show();
    QApplication::processEvents();
    size_t i = 0;
    PaintCount paints;
    for (auto _ : state)
        feed.second(i, paintPending);
    paints.report(state);
    state.counters["cells"] = shownCells(*view->QuoteFrame());
}
BENCHMARK(BM_AMSPrice_View)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    // Nothing may reach a configuration server.
    qputenv("KX2_INI_HOST", "127.0.0.1:9");
    return kx2bench::RunWithWidgets(argc, argv);
}
