// The margin monitor in tree view over 2,500 accounts, each with HKD and USD records and
// their GROUP and TOTAL rows. One account update (its rows, its AE group's sums, the total)
// against the floor of a full rebuild of every row in the same run; and one batch tick of
// 1,000 accounts against making the texts the tick leaves in its cells into a plain vector,
// each figure's text kept and formatted once as the view does.

#include "../BenchMain.h"
#include "../BenchWidgets.h"
#include "AccountTestSupport.h"
#include "CurrencyProcessor.h"
#include "Formatter.h"
#include "Kx2MarginMonFrm.h"
#include "UserConfigMgr.h"

#include "rtClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <bit>
#include <memory>

namespace {

struct Desk {
    explicit Desk(int accounts, bool tree) {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TUserConfigMgr& config = TUserConfigMgr::GetInstance();
        config.SetMultiCurrencyList(QStringLiteral("HKD,USD"));
        config.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("IsDisplayGrpByAEMode"),
                             tree ? "Y" : "N");
        TCurrencyProcessor::GetInstance().AddCurrencies({"HKD", "USD"});
        TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
        TAccountModel::SetInstance(&model);
        for (int a = 0; a < accounts; ++a) {
            TAccount* acct = model.add(QStringLiteral("C%1").arg(a, 4, 10, QLatin1Char('0')),
                                       QStringLiteral("AE%1").arg(a % 25));
            acct->CashBalance = 1000 + a;
            model.row(acct, QStringLiteral("TOTAL"))->CashBalance = 1000 + a;
            model.row(acct, QStringLiteral("GROUP"))->CashBalance = 100;
            model.row(acct, QStringLiteral("HKD"), true)->CashBalance = 900 + a;
            model.row(acct, QStringLiteral("USD"))->CashBalance = 100;
        }
        view.reset(TKx2MarginMonFrm(nullptr, true).CreateView());
        view->chkShowZeroPNBAcct->setChecked(true);
        fill();
    }
    ~Desk() {
        view.reset();
        TAccountModel::SetInstance(nullptr);
    }
    void fill() {
        while (view->FBatchTimer->isActive())
            rt::Clock::advance(view->FBatchInterval);
    }
    QTemporaryDir dir;
    accounttest::TestAccountModel model;
    std::unique_ptr<TKx2MarginMonFrm> view;
};

struct TreeDesk : Desk {
    TreeDesk() : Desk(2500, true) {}
};
struct BatchDesk : Desk {
    BatchDesk() : Desk(1000, false) {}
};

}  // namespace

static void BM_TreeOneAccountUpdate(benchmark::State& state) {
    TreeDesk& d = kx2bench::WidgetFixture<TreeDesk>();
    int i = 0;
    for (auto _ : state) {
        TAccount* a = d.model.Accounts.At(i++ % d.model.Accounts.Count());
        a->CurrencyList.Get(QStringLiteral("TOTAL"))->CashBalance += 1;
        d.view->OnAccountUpdate(a);
        rt::Clock::advance(d.view->FRefreshInterval + 1);
    }
}
BENCHMARK(BM_TreeOneAccountUpdate)->Unit(benchmark::kMicrosecond);

// The floor: every row rebuilt at once.
static void BM_TreeFullRebuild(benchmark::State& state) {
    TreeDesk& d = kx2bench::WidgetFixture<TreeDesk>();
    d.view->FBatchMode = false;
    for (auto _ : state)
        d.view->Reload(true);
    d.view->FBatchMode = true;
}
BENCHMARK(BM_TreeFullRebuild)->Unit(benchmark::kMillisecond);

// The batch tick that follows a filter change (the dormant accounts' box, the margin class, the
// account box): the rows of the accounts that stay are kept as their updates wrote them, and
// the tick writes and measures only the accounts that come, here none.
static void BM_BatchTickOf1000(benchmark::State& state) {
    BatchDesk& d = kx2bench::WidgetFixture<BatchDesk>();
    for (auto _ : state) {
        d.view->RefilterRows();
        rt::Clock::advance(d.view->FBatchInterval);
    }
}
BENCHMARK(BM_BatchTickOf1000)->Unit(benchmark::kMillisecond);

// The floor: the texts the tick leaves in its cells, made as the view makes them, into a
// plain vector. A figure's text is kept by the figure's bits and made through the same
// formatter the first time that figure is seen (the view keeps every figure's text the same
// way, so a tick formats only figures it has not shown before); every other text is copied.
// The figures are read back from the cells the tick left, outside the timing.
static void BM_CellTextsIntoVector(benchmark::State& state) {
    BatchDesk& d = kx2bench::WidgetFixture<BatchDesk>();
    struct Shown {
        QString text;
        double figure = 0;
        bool percent = false, isFigure = false;
    };
    std::vector<Shown> shown;
    for (TMMNode* row : d.view->FNodesForTest())
        for (const QString& cell : row->Cells) {
            if (cell.isEmpty())
                continue;
            Shown s{cell};
            QString digits = cell.trimmed();
            s.percent = digits.endsWith(u'%');
            if (s.percent)
                digits.chop(1);
            digits.remove(u',');
            s.figure = digits.toDouble(&s.isFigure);
            shown.push_back(std::move(s));
        }
    QHash<quint64, QString> amounts, percents;
    std::vector<QString> cells;
    qint64 formatted = 0;
    for (auto _ : state) {
        cells.clear();
        cells.reserve(shown.size());
        for (const Shown& s : shown) {
            if (!s.isFigure) {
                cells.push_back(s.text);
                continue;
            }
            QHash<quint64, QString>& kept = s.percent ? percents : amounts;
            const quint64 bits = std::bit_cast<quint64>(s.figure);
            auto it = kept.constFind(bits);
            if (it == kept.constEnd()) {
                QString text = TFormatter::FormatNumberPadded(2, true, s.figure, 3);
                it = kept.insert(bits, s.percent ? text.trimmed() + u'%' : text);
                ++formatted;
            }
            cells.push_back(*it);
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["cells"] = double(shown.size());
    state.counters["figures_kept"] = double(amounts.size() + percents.size());
    state.counters["formatted"] =
        benchmark::Counter(double(formatted), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CellTextsIntoVector)->Unit(benchmark::kMillisecond);

// ---- order and export: 2,500 accounts in flat view, every default column ------------------

namespace {

struct FlatDesk : Desk {
    FlatDesk() : Desk(2500, false) {}
};

}  // namespace

// One updated account placed by bisection over the ordered accounts.
static void BM_InsertSortedOneAccount(benchmark::State& state) {
    FlatDesk& d = kx2bench::WidgetFixture<FlatDesk>();
    int i = 0;
    for (auto _ : state) {
        TAccount* a = d.model.Accounts.At((i++ * 37) % d.model.Accounts.Count());
        benchmark::DoNotOptimize(d.view->InsertSorted(a));
    }
}
BENCHMARK(BM_InsertSortedOneAccount)->Unit(benchmark::kMicrosecond);

// The floor: the full sort of every row.
static void BM_SortRowsFull(benchmark::State& state) {
    FlatDesk& d = kx2bench::WidgetFixture<FlatDesk>();
    for (auto _ : state)
        d.view->SortRows();
}
BENCHMARK(BM_SortRowsFull)->Unit(benchmark::kMillisecond);

static void BM_ExportCsv(benchmark::State& state) {
    FlatDesk& d = kx2bench::WidgetFixture<FlatDesk>();
    const QString file = d.dir.filePath("export.csv");
    for (auto _ : state)
        d.view->ExportToFile(file);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

// The floor: the same cell texts (every shown column of every row) written with QTextStream.
static void BM_SameTextsWithTextStream(benchmark::State& state) {
    FlatDesk& d = kx2bench::WidgetFixture<FlatDesk>();
    const QString file = d.dir.filePath("floor.csv");
    QList<QStringList> rows;
    for (const QString& key : d.view->TopLevelKeys()) {
        QStringList cells;
        for (int id : d.view->GridColumnIds())
            cells << d.view->CellText(key, id);
        rows << cells;
    }
    for (auto _ : state) {
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTextStream stream(&out);
        for (const QStringList& cells : rows) {
            for (const QString& c : cells)
                stream << "\"\t" << c << "\",";
            stream << "\r\n";
        }
    }
}
BENCHMARK(BM_SameTextsWithTextStream)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    rt::Clock::freeze();
    return kx2bench::RunWithWidgets(argc, argv);
}
