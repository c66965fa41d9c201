// The strategy entry's two loads: one price update evaluated against 100 watched
// strategies of three formula orders each, against evaluating the same pre-built formula
// trees in a plain loop; and opening 200 strategy files, against reading and splitting them.

#include "StrategyEngine.h"

#include "subItem.h"
#include "rtStringList.h"
#include "rtCodePage.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

using namespace strategy;

namespace {

// Builds small strategy trees and times their evaluation and their loading from files, each beside
// a floor that does the bare minimum. makeWatched turns three orders into an edit tree, stores
// that in a strategy info and hands it to the TStrategyOrderInfo the engine evaluates; Folder
// saves the same kind of tree 200 times for the file benchmarks. Watched keeps the edited orders
// together with the tree made from them. All building is done outside the timed loops.
struct Watched {
    std::vector<std::unique_ptr<TGroupOrderInfo>> edited;
    std::unique_ptr<TStrategyOrderInfo> so;
};

std::unique_ptr<TGroupOrderInfo> order(const QString& key, int side, const QString& formula) {
    auto o = std::make_unique<TGroupOrderInfo>();
    o->key = key;
    o->account = "A1";
    o->symbol = "00005";
    o->orderType = side;
    o->quantity = 400;
    o->aFormula = formula;
    // Called last, when the account, symbol, side, quantity and formula it may look at are all
    // set.
    o->checkOrderInfoCom();
    return o;
}

// An OAO group buying at A with two children selling at formulas of A; never satisfied,
// so every update walks the whole tree.
Watched makeWatched() {
    Watched w;
    w.edited.push_back(order("1", 0, "A"));
    w.edited.push_back(order("2", 1, "A+0.5"));
    w.edited.push_back(order("3", 1, "(A*2+1)/2"));
    // The nodes hold plain pointers, while w.edited owns the orders. As those live on the heap,
    // their addresses stay the same when the vector grows or the Watched is moved.
    TEditNode top{"OAO-Order", w.edited[0].get(), {}};
    top.children.push_back({"Order", w.edited[1].get(), {}});
    top.children.push_back({"Order", w.edited[2].get(), {}});
    TStrategyInfo info("S");
    QString error;
    SaveStrategyInfo(info, {top}, false, nullptr, error);
    w.so = std::make_unique<TStrategyOrderInfo>();
    // The tree must have been stored in info by SaveStrategyInfo before it can be taken over here;
    // info itself ends with this function.
    w.so->TakeTree(info);
    return w;
}

TsubItem& quoteItem() {
    // Static, so the reference and the pointer given to the engine stay valid until the program
    // ends. A further call sets the same values again.
    static TsubItem item;
    item.key = "00005";
    item.state = 1;
    item.setValue(1, "61.45");
    item.setValue(2, "61.50");
    item.setValue(16, "24000");
    item.setValue(19, "18000");
    item.setValue(20, "SEHK");
    return item;
}

void BM_PriceUpdate100Strategies(benchmark::State& state) {
    std::vector<Watched> watched;
    for (int i = 0; i < 100; ++i)
        watched.push_back(makeWatched());
    TsubItem& item = quoteItem();
    TStrategyEngine engine;
    // Answers every key with the one item, so the figure holds no cost of finding a symbol.
    engine.itemOf = [&item](const QString&) { return &item; };
    for (auto _ : state) {
        int holds = 0;
        // One pair of BeginUpdate and EndUpdate encloses all 100 strategies, because together they
        // stand for a single price update.
        engine.BeginUpdate();
        for (Watched& w : watched)
            holds += engine.Evaluate(*w.so, "00005").holds ? 1 : 0;
        engine.EndUpdate();
        benchmark::DoNotOptimize(holds);
    }
}
BENCHMARK(BM_PriceUpdate100Strategies);

// The floor: the same 200 formula trees, built once, evaluated in a loop.
void BM_Floor_PrebuiltTrees(benchmark::State& state) {
    const TMathExprCalculator& calc = TMathExprCalculator::GetInstance();
    std::vector<std::unique_ptr<TBitNode>> trees;
    QString error;
    for (int i = 0; i < 100; ++i)
        for (const char* f : {"A+0.5", "(A*2+1)/2"}) {
            // Adds an empty pointer first, which generateBitTree then fills. Parsing is thus
            // finished before the timing starts.
            trees.emplace_back();
            calc.generateBitTree(f, trees.back(), error);
        }
    // With A at 61.5 both formulas come to 62: 61.5 + 0.5, and (123 + 1) / 2. One pass over the
    // 200 trees therefore adds up to 12,400.
    const QStringList vars = {"A=61.5"};
    for (auto _ : state) {
        double sum = 0;
        for (const auto& t : trees) {
            QString e;
            sum += calc.CalculateBitTree(t.get(), &vars, e);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Floor_PrebuiltTrees);

struct Folder {
    QTemporaryDir dir;
    Folder() {
        Watched w = makeWatched();
        TStrategyInfo info("S");
        std::vector<TEditNode> nodes;
        TEditNode top{"OAO-Order", w.edited[0].get(), {}};
        top.children.push_back({"Order", w.edited[1].get(), {}});
        top.children.push_back({"Order", w.edited[2].get(), {}});
        QString error;
        SaveStrategyInfo(info, {top}, false, nullptr, error);
        // Only the name changes from file to file, S0 to S199, so every file has the same tree and
        // the same work to read.
        for (int i = 0; i < 200; ++i) {
            info.strategyName = QStringLiteral("S%1").arg(i);
            SaveStrategyInfoAsFile(dir.path(), info, error);
        }
    }
};

void BM_Open200Files(benchmark::State& state) {
    // Static, because the library may enter this function several times while it settles the
    // number of passes; the files are written on the first entry only. The floor has a folder of
    // its own with files built in the same way.
    static Folder folder;
    TReadContext context;
    // Accepts every account, so no strategy is turned away on that ground.
    context.isOwnAccount = [](const QString&) { return true; };
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFiles(folder.dir.path(), context).size());
}
BENCHMARK(BM_Open200Files);

// The floor: every file read, decoded and split into lines and comma items.
void BM_Floor_ReadAndSplit(benchmark::State& state) {
    static Folder folder;
    for (auto _ : state) {
        qsizetype items = 0;
        for (const QFileInfo& f : QDir(folder.dir.path()).entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(f.filePath());
            file.open(QIODevice::ReadOnly);
            for (const QString& line : rt::ansiToString(file.readAll()).split(QStringLiteral("\r\n"))) {
                // The first ten characters of the line are left out before splitting. For a
                // shorter line, such as the empty piece after a final line end, mid() gives an
                // empty string.
                const QStringList outer = rt::splitCommaText(line.mid(10));
                items += outer.size();
                // The prefix orderInfo= is ten characters long, which is why mid(10) below leaves
                // just the value. That value is a comma text itself and needs a second split.
                for (const QString& item : outer)
                    if (item.startsWith(QLatin1String("orderInfo=")))
                        items += rt::splitCommaText(item.mid(10)).size();
            }
        }
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_Floor_ReadAndSplit);

}  // namespace

BENCHMARK_MAIN();
