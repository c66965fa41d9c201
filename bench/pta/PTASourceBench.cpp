// The post-trade allocation trade list with 10,000 source trades of the block account. A
// refresh (what every reload of the model and every filter change costs the list) against
// the floor of building the same cell texts of the same trades into a plain vector, same run.

#include "../BenchMain.h"
#include "../BenchWidgets.h"
#include "PTASourceFrame.h"
#include "UserConfigMgr.h"
#include "ZUBPTAModel.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kTrades = 10000;

struct Desk {
    Desk() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TZUBPTAModel::SetInstance(&model);
        // The frame first: its own refresh at creation finds no database and lists nothing.
        frame = std::make_unique<TPTASourceFrame>(nullptr, 0);
        frame->resize(980, 400);
        model.SourceTrades.Clear();
        for (int i = 0; i < kTrades; ++i) {
            auto t = std::make_unique<TPTATrade>();
            t->tradeNo = QStringLiteral("PT%1").arg(i, 6, 10, QLatin1Char('0'));
            t->orderNo = QStringLiteral("PO%1").arg(i / 4);
            t->symbol = i % 3 ? QStringLiteral("00005") : QStringLiteral("00700");
            t->account = QStringLiteral("BLK01");
            t->side = i % 2;
            t->fillQty = 400 * (1 + i % 10);
            t->fillPrice = 61 + i % 100 * 0.05;
            t->exeTime = QStringLiteral("10:%1:%2")
                             .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(i % 60, 2, 10, QLatin1Char('0'));
            t->Source = QStringLiteral("D");
            t->ReferenceId = QStringLiteral("BSK%1").arg(i / 50);
            const QString key = t->tradeNo;
            model.SourceTrades.Add(key, std::move(t));
        }
    }
    ~Desk() {
        frame.reset();
        TZUBPTAModel::SetInstance(nullptr);
    }
    QTemporaryDir dir;
    TZUBPTAModel model;
    std::unique_ptr<TPTASourceFrame> frame;
};

const int kAttrs[] = {TPTASourceFrame::kCheckAttr, 10, 0, 11, 4, 3, 400, 455, 5, 33, 6, 8};

void BM_PTA_Floor_RowTexts(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    for (auto _ : state) {
        std::vector<QStringList> rows;
        rows.reserve(kTrades);
        for (int i = 0; i < desk.model.SourceTrades.Count(); ++i) {
            const TPTATrade* t = desk.model.SourceTrades.At(i);
            QStringList cells;
            cells.reserve(std::size(kAttrs));
            for (int attr : kAttrs)
                cells << desk.frame->GetCellText(t, attr);
            rows.push_back(std::move(cells));
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = kTrades;
}
BENCHMARK(BM_PTA_Floor_RowTexts)->Unit(benchmark::kMillisecond);

void BM_PTA_Refresh(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    for (auto _ : state)
        desk.frame->ReloadRows();
    state.counters["rows"] = desk.frame->RowCount();
}
BENCHMARK(BM_PTA_Refresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
