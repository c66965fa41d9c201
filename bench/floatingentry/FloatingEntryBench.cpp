// The floating entry with both legs on 00005 ("1st Ask" with delta 1 on the buy leg, "1st Bid"
// with delta -1 on the sell leg): 100,000 updates of the symbol's best bid and ask dispatched
// to the ticket, against a plain loop that reads the same four attributes and steps the same
// cached tick table (the floor). Heap allocations per update are counted for both. The
// ticket writes its edits' texts once a turn of the event loop, which the loop here never
// gives back; a burst of updates is measured as the ticket meets one.

#include "../BenchWidgets.h"
#include "FakeRecordServices.h"
#include "FennickSet.h"
#include "Kx2FloatEntryView.h"
#include "PriceEntryEdit.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

const int kUpdates = 100000;
const int kLevels = 16;

struct Desk {
    Desk() {
        QDir::setCurrent(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        // The ladder and the symbol as the price feed leaves them, without a feed.
        TsubItem* ladder = prices.symbolOf(QStringLiteral("SPREAD_SEHK_1"), true);
        ladder->setValue(73, QStringLiteral("0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05,"
                                            "200,0.1,500,0.2,1000,0.5,2000,1,5000,2,9995,5"));
        ladder->state = 1;
        item = prices.symbolOf(QStringLiteral("00005"), true);
        for (const auto& [id, value] :
             {std::pair{1, "61.45"}, {2, "61.5"}, {3, "61.5"}, {20, "SEHK"}, {22, "1"},
              {23, "HKD"}, {24, "400"}, {73, "SPREAD_SEHK_1"}})
            item->setValue(id, QString::fromLatin1(value));
        item->state = 1;
        table = TSpreadCollection::GetInstance().GetSpreadTable(QStringLiteral("SPREAD_SEHK_1"));
        // The update texts arrive as the feed's parser makes them: made once here.
        for (int i = 0; i < kLevels; ++i) {
            bids.push_back(QString::number(61.00 + 0.05 * i, 'f', 2));
            asks.push_back(QString::number(61.05 + 0.05 * i, 'f', 2));
        }
    }
    void update(int i) {
        item->setValue(1, bids[size_t(i % kLevels)]);
        item->setValue(2, asks[size_t(i % kLevels)]);
    }
    std::unique_ptr<TKx2FloatingEntryFrm> ticket() {
        std::unique_ptr<TKx2FloatingEntryFrm> t(TKx2FloatingEntryFrm::CreateView());
        t->resize(406, 286);
        t->show();
        t->eBPriceType->setCurrentIndex(2);
        t->eBDelta->SetValue(1.0);
        t->eSPriceType->setCurrentIndex(1);
        t->eSDelta->SetValue(-1.0);
        t->eBSymbol->setEditText(QStringLiteral("00005"));
        t->ConfirmSymbol(0);
        t->eSSymbol->setEditText(QStringLiteral("00005"));
        t->ConfirmSymbol(1);
        return t;
    }

    QTemporaryDir dir;
    FakeRecordServices services;
    TsubMgr prices{nullptr};
    TsubItem* item = nullptr;
    TSpreadTable* table = nullptr;
    std::vector<QString> bids, asks;
};

Desk& desk() {
    static Desk d;
    return d;
}

double number(const TsubItem* item, int tag) {
    double v = 0;
    return rt::TryStrToFloat(item->getValue(tag), v) ? v : 0;
}

void BM_Floor_ReadAndStep(benchmark::State& state) {
    Desk& d = desk();
    double sum = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations;
        for (int i = 0; i < kUpdates; ++i) {
            d.update(i);
            for (int leg = 0; leg < 2; ++leg) {
                TSpreadTable* table =
                    TSpreadCollection::GetInstance().GetSpreadTable(d.item->getValue(73));
                const int type = int(number(d.item, 22));
                const double base = number(d.item, leg == 0 ? 2 : 1);
                sum += table && type != 2 ? table->GetNextPrice(leg == 0 ? 1 : -1, base) : base;
            }
        }
        allocations += g_allocations - before;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["allocs/update"] =
        double(allocations) / double(state.iterations()) / double(kUpdates);
}
BENCHMARK(BM_Floor_ReadAndStep)->Unit(benchmark::kMillisecond);

void BM_TicketFloatsBothLegs(benchmark::State& state) {
    Desk& d = desk();
    auto t = d.ticket();
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations;
        for (int i = 0; i < kUpdates; ++i) {
            d.update(i);
            d.item->DispatchData(QByteArray());
        }
        allocations += g_allocations - before;
    }
    state.counters["allocs/update"] =
        double(allocations) / double(state.iterations()) / double(kUpdates);
    t->ShowPrices();  // what the next turn of the event loop writes
    state.counters["buy"] = t->eBPrice->GetValueWithoutWarn();
    state.counters["sell"] = t->eSPrice->GetValueWithoutWarn();
    if (!t->HasPrice(0) || !t->HasPrice(1))
        state.SkipWithError("a leg shows no price");
}
BENCHMARK(BM_TicketFloatsBothLegs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
