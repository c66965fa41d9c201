// The trade ticker at 1,000 trades a second: one 60 Hz frame brings 17 trades, each parsed,
// formatted and put on top of a contract that already shows its full 2,000 lines. The floor
// splits and pads the same texts and puts them on top of a plain list box of 2,000 lines.

#include "../BenchWidgets.h"
#include "AttrObject.h"
#include "Kx2TickerView.h"
#include "PriceSource.h"
#include "UserConfigMgr.h"

#include <QListWidget>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Measures the ticker view taking one frame's worth of trades, next to a plain list doing the same
// splitting and padding. OneContract acts as the price source: it answers every symbol with the
// one item it owns and keeps the listener registered on it. Ticker installs the settings and that
// source, then builds and fills the view, and takes them down in reverse order. Each trade updates
// the item first and then calls the listener directly, so the view gets its data without a
// network.
const int kFrame = 17;  // 1,000 trades a second over a 60 Hz frame

class OneContract : public TPriceSource {
public:
    TAttrObject* symbolOf(const QString&) override { return &item; }
    int stateOf(const TAttrObject*) const override { return 1; }
    // There is one slot only: a second registration replaces the first, and DeleteOnData clears it
    // whoever asks.
    void AddOnData(TAttrObject*, const void*, DataEvent event) override { listener = event; }
    void DeleteOnData(TAttrObject*, const void*) override { listener = nullptr; }
    // Answers before it returns: HKFE gives HSI, any other key gives HSIZ4, the contract that
    // trade() updates.
    bool listOf(const QString& key, const void*, ListEvent onComplete) override {
        if (onComplete)
            onComplete(key == QLatin1String("HKFE") ? QStringList{"HSI"} : QStringList{"HSIZ4"});
        return true;
    }
    void cancelList(const QString&, const void*) override {}
    void listDataOf(const QString&, const void*, RowEvent) override {}
    void cancelListData(const QString&, const void*) override {}

    TAttrObject item;
    DataEvent listener;
};

struct Ticker {
    Ticker() {
        QDir::setCurrent(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QStringLiteral("exchangeList"), "HKFE");
        TPriceSource::setLast(&source);
        view.reset(static_cast<TKx2TickerViewFrm*>(TKx2TickerViewFrm().Clone()));
        view->resize(312, 300);
        view->show();
        // Filled to the limit before any timing, so each measured trade lands on a full list.
        for (int i = 0; i < TKx2TickerViewFrm::kMaxLines; ++i)
            trade();
    }
    ~Ticker() {
        // The view goes first, while the source and settings it was built with are still
        // installed; left to the member destructors, it would outlive both registrations.
        view.reset();
        TPriceSource::setLast(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
    }
    // Numbers every trade, so the texts differ even where the time repeats: n = 61 gives "10:00:01
    // 2 21021 K61 0".
    QByteArray text() {
        ++n;
        return "10:00:" + QByteArray::number(n % 60).rightJustified(2, '0') + " " +
               QByteArray::number(1 + n % 5) + " " + QByteArray::number(21000 + n % 40) + " K" +
               QByteArray::number(n) + " 0";
    }
    void trade() {
        source.item.processCommand("update|HSIZ4|110|" + text() + "|545|0|546||");
        if (source.listener)
            source.listener(&source.item);
    }

    QTemporaryDir dir;
    OneContract source;
    std::unique_ptr<TKx2TickerViewFrm> view;
    int n = 0;
};

void BM_Ticker_Floor_PlainList(benchmark::State& state) {
    Ticker& t = kx2bench::WidgetFixture<Ticker>();
    QListWidget plain;
    plain.setUniformItemSizes(true);
    plain.resize(312, 300);
    plain.show();
    for (int i = 0; i < TKx2TickerViewFrm::kMaxLines; ++i)
        plain.addItem(QString::fromLatin1(t.text()));
    for (auto _ : state) {
        for (int i = 0; i < kFrame; ++i) {
            const QStringList f = QString::fromLatin1(t.text()).simplified().split(u' ');
            plain.insertItem(0, QStringLiteral("  %1 %2 %3 %4").arg(f[0], f[1].rightJustified(4),
                                                                     f[2].rightJustified(8),
                                                                     f[4].rightJustified(3)));
            // takeItem() hands the row over to the caller, so it must be deleted here; the count
            // goes from 2,001 back to 2,000.
            delete plain.takeItem(plain.count() - 1);
            plain.setCurrentRow(0);
        }
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(plain.count());
    }
}
BENCHMARK(BM_Ticker_Floor_PlainList)->Unit(benchmark::kMicrosecond);

void BM_Ticker_FrameOfTrades(benchmark::State& state) {
    Ticker& t = kx2bench::WidgetFixture<Ticker>();
    for (auto _ : state) {
        for (int i = 0; i < kFrame; ++i)
            t.trade();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(t.view->FMyView->count());
    }
}
BENCHMARK(BM_Ticker_FrameOfTrades)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
