// The multi quote palette with its quote tabs loaded, 1280 x 1024 offscreen, fed 5,000
// updates a second over every loaded symbol with 60 coalesced repaints (the window's pending
// paint delivered as the event loop does at 60 Hz). BM_PaletteSecond/5 loads all five quote
// tabs with 200 symbols each; BM_PaletteSecond/1 only the shown tab, under the same feed (the
// updates of the other tabs' symbols still decode, with nobody listening). Their CPU times
// per iteration are the share of one core such a feed takes; the goal is the first within
// 1.2 times the second, which holds only while hidden tabs draw nothing. cells_drawn counts
// what each second drew, so a figure with nothing drawn cannot pass for a fast one.

#include "BenchPriceSource.h"
#include "Kx2MultiPriceFrame.h"
#include "Kx2OrderUtils.h"
#include "MdsSimulator.h"
#include "PriceTreeFrame.h"
#include "subMgr.h"
#include "zubServiceClient.h"
#include "multiPriceFr.h"
#include "rtClock.h"
#include "rtStringGrid.h"
#include "../BenchWidgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int kTabs = 5;
constexpr int kRowsPerTab = 200;

struct PaletteFixture {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    BenchSource source;
    std::unique_ptr<TKx2MultiPriceFrm> view;
    std::vector<QString> codes;
    std::vector<QByteArray> keys;
    qint64 cellsDrawn = 0;

    explicit PaletteFixture(int loadedTabs) {
        QDir::setCurrent(dir.path());
        QFile ini(dir.filePath("zub.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[CLIENT APP]\n");
        ini.close();
        rt::Clock::freeze();
        TKx2MultiPriceFrm prototype;
        view.reset(static_cast<TKx2MultiPriceFrm*>(prototype.Clone()));
        view->resize(1280, 1024);
        for (int i = 0; i < kTabs * kRowsPerTab; ++i) {
            const QString code = QString::number(1001 + i).rightJustified(5, u'0');
            codes.push_back(code);
            keys.push_back(code.toLatin1());
            const double close = 10 + (i % 500) * 0.37;
            source.feed(code, benchQuoteImage(keys.back(), close, "HKFE"));
        }
        for (int tab = 0; tab < loadedTabs; ++tab) {
            TmultiPriceFr* list = view->multiQuote[tab];
            for (int row = 0; row < kRowsPerTab; ++row)
                list->setSymbol(row, codes[size_t(tab * kRowsPerTab + row)]);
        }
        for (TmultiPriceFr* list : view->multiQuote)
            list->OnCellDraw = [this](QObject*, int) { ++cellsDrawn; };
        view->PageControl1->setCurrentWidget(view->multiQuote[0]->parentWidget());
        view->show();
        for (int i = 0; i < 100 && !(view->windowHandle() && view->windowHandle()->isExposed());
             ++i)
            QApplication::processEvents();
        QApplication::processEvents();
        paintPending();
        cellsDrawn = 0;
    }
    void paintPending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }
    ~PaletteFixture() {
        view.reset();
        rt::Clock::reset();
        QDir::setCurrent(previous);
    }
    // Update n: one contract's best prices, last, size and volume move.
    void update(size_t n) {
        const size_t i = (n * 7919) % codes.size();
        const double close = 10 + double(i % 500) * 0.37;
        const double last = close + double(int(n % 9) - 4) * 0.01;
        source.feed(codes[i], benchQuoteUpdate(keys[i], last, n));
    }
};

void BM_PaletteSecond(benchmark::State& state) {
    PaletteFixture f(int(state.range(0)));
    size_t n = 0;
    for (auto _ : state) {
        for (int k = 0; k < 5000; ++k) {
            if (k % 5 == 0)
                rt::Clock::advance(1);
            f.update(n++);
            if (k % 250 == 249 || k % 250 == 83 || k % 250 == 166)
                f.paintPending();
        }
    }
    state.counters["cells_drawn"] = double(f.cellsDrawn) / double(state.iterations());
}
BENCHMARK(BM_PaletteSecond)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The product tree expanding an underlying of 2,000 options whose list is already in (the
// price server's paged list came over loopback before the timing, and every contract has
// answered): what the expansion itself costs, the series keys, the ordering by strike and
// the nodes placed. BM_TreeExpandOptions times one expansion of a fresh tree;
// BM_SortOptionsByStrike, the floor, orders the same symbols by strike in a plain vector.
// The goal is the first within 5 times the second.
constexpr int kStrikes = 250;
const char* const kMonths[] = {"A", "B", "C", "L"};  // calls; the puts are 12 letters on

QStringList optionSymbols() {
    QStringList symbols;
    // The server lists them as its book keeps them, not by strike.
    for (int i = 0; i < kStrikes; ++i) {
        const int strike = 15000 + ((i * 97) % kStrikes) * 50;
        for (const char* month : kMonths) {
            const char put = char(month[0] + 12);
            symbols << QStringLiteral("HSI%1%2%3").arg(strike).arg(QLatin1Char(month[0])).arg(7)
                    << QStringLiteral("HSI%1%2%3").arg(strike).arg(QLatin1Char(put)).arg(7);
        }
    }
    return symbols;
}

bool runUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

struct TreeFixture {
    testpeer::MdsSimulator mds;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    QStringList symbols = optionSymbols();

    TreeFixture() {
        QByteArray text = "image HKFE 0|HKFE|21|FUTURES EXCHANGE|\n"
                          "group HKFE HSI\n"
                          "image SER_HSI 0|SER_HSI|21|HANG SENG INDEX|\n"
                          "group HSI HSIZ6\n"
                          "image HSIZ6 0|HSIZ6|5|0|20|HKFE|\n"
                          "group HSI* " +
                          symbols.join(u' ').toLatin1() + "\n";
        for (const QString& symbol : symbols)
            text += "image " + symbol.toLatin1() + " 0|" + symbol.toLatin1() + "|5|0|20|HKFE|\n";
        QString error;
        if (!mds.loadInstrumentsText(text, &error))
            qFatal("%s", qPrintable(error));
        mds.setUpdateInterval(0);
        mds.listen();
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        client->Connect();
        if (!runUntil([&] { return client->GetIsConnected(); }))
            qFatal("no price server");
        // The first expansion brings the list and every contract's answer.
        auto tree = openTree();
        tree->ExpandNode(tree->NodeOfKey("HSI"));
        if (!runUntil([&] { return leaves(*tree) == symbols.size(); }))
            qFatal("the options did not come: %d", int(leaves(*tree)));
        runUntil([&] { return false; }, 300);
    }
    std::unique_ptr<TPriceTreeFrm> openTree() {
        auto tree = std::make_unique<TPriceTreeFrm>();
        tree->SetExchangeList(QStringLiteral("HKFE"));
        tree->SelectFirstExchange(QStringLiteral("HKFE"));
        if (!runUntil([&] { return tree->NodeOfKey("HSI") != nullptr; }))
            qFatal("no underlying");
        return tree;
    }
    static qsizetype leaves(TPriceTreeFrm& tree) {
        qsizetype n = 0;
        const std::function<void(TPriceTreeNode*)> count = [&](TPriceTreeNode* node) {
            if (!node->HasChildren() && node->Level() >= 3)
                ++n;
            for (int i = 0; i < node->Count(); ++i)
                count(node->Child(i));
        };
        if (TPriceTreeNode* options = tree.NodeOfKey("HSI_Option"))
            count(options);
        return n;
    }
};

TreeFixture& treeFixture() {
    static TreeFixture fixture;
    return fixture;
}

void BM_TreeExpandOptions(benchmark::State& state) {
    TreeFixture& f = treeFixture();
    qsizetype placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = f.openTree();
        TPriceTreeNode* und = tree->NodeOfKey("HSI");
        state.ResumeTiming();
        tree->ExpandNode(und);
        state.PauseTiming();
        placed = TreeFixture::leaves(*tree);
        tree.reset();
        state.ResumeTiming();
    }
    if (placed != f.symbols.size())
        state.SkipWithError("the expansion did not place every option");
    state.counters["options"] = double(placed);
}
BENCHMARK(BM_TreeExpandOptions)->Unit(benchmark::kMillisecond);

void BM_SortOptionsByStrike(benchmark::State& state) {
    const QStringList symbols = optionSymbols();
    std::vector<int> order(size_t(symbols.size()));
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return OptionSortByStrike(symbols, a, b) < 0;
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["options"] = double(symbols.size());
}
BENCHMARK(BM_SortOptionsByStrike)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Nothing may reach a configuration server.
    qputenv("KX2_INI_HOST", "127.0.0.1:9");
    return kx2bench::RunWithWidgets(argc, argv);
}
