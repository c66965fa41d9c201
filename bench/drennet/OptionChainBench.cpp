// The option matrix with a full chain, offscreen: 40 strikes by two sides in the default
// 9 + 1 + 9 columns, volatilities in the bid and ask cells, tick colouring, flashing cells and
// the underlying row. BM_OptionChainBurst updates every series and the underlying once and
// repaints once: the goal is one 60 Hz frame (16.7 ms). BM_OptionChainSecond plays one
// second of every series updating ten times, with 60 repaints; its CPU time per iteration is
// the share of one core such a feed takes (goal: under 10 %). BM_OptionChainDecodeFloor, the
// floor of the same run, decodes the burst's lines into items with nobody listening.

#include "BenchPriceSource.h"
#include "MultiPriceOptionsFrame.h"
#include "OptionsPriceFr.h"
#include "rtClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kStrikes = 40;

// The bench source, with the group lists of one option class.
class ChainSource : public BenchSource {
public:
    QHash<QString, QStringList> groups;
    bool listOf(const QString& key, const void*, ListEvent onComplete) override {
        if (!groups.contains(key))
            return false;
        if (onComplete)
            onComplete(groups.value(key));
        return true;
    }
};

struct ChainFixture {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    ChainSource source;
    std::unique_ptr<TMultiPriceOptionsFrame> frame;
    std::vector<QByteArray> series;
    QImage canvas{1280, 1024, QImage::Format_RGB32};

    ChainFixture() {
        QDir::setCurrent(dir.path());
        QFile ini(dir.filePath("zub.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[CLIENT APP]\nApplicationID=KX2BENCH\n");
        ini.close();
        rt::Clock::freeze();
        QStringList options;
        for (int i = 0; i < kStrikes; ++i)
            for (const char* side : {"L", "X"}) {
                const QByteArray sym = "BEN" + QByteArray::number(6000 + 40 * i) + side + "6";
                series.push_back(sym);
                options << QString::fromLatin1(sym);
                source.feed(QString::fromLatin1(sym),
                            "image|" + sym + "|0|" + sym + "|22|3|26|BENZ6|27|" +
                                QByteArray::number(6000 + 40 * i) + "|28|" +
                                (side[0] == 'L' ? "1" : "2") + "|" + line(series.size() - 1, 0));
            }
        source.groups.insert("HKFE", {"BEN"});
        source.groups.insert("BEN", {"BENZ6"});
        source.groups.insert("BEN*", options);
        source.groups.insert("IMPLIEDVOL_SERIES", {"BEN"});
        source.feed("BENZ6", "image|BENZ6|0|BENZ6|1|6800|2|6802|3|6801|31|6790|16|5|19|7|17|900|");
        frame = std::make_unique<TMultiPriceOptionsFrame>();
        frame->SetSequenceCol(true);
        frame->OptionsPriceFr->SetNeedFlashCell(true);
        frame->OptionsPriceFr->UpColor = rt::clGreen;
        frame->OptionsPriceFr->DownColor = rt::clRed;
        frame->resize(1280, 1024);
        frame->setExch("HKFE");
        frame->setSymbol("BEN");
        frame->show();
        QApplication::processEvents();
    }
    ~ChainFixture() {
        frame.reset();
        rt::Clock::reset();
        QDir::setCurrent(previous);
    }
    // The quote of series i at update n: prices, sizes, volume, volatilities and Greeks.
    QByteArray line(size_t i, size_t n) const {
        const double p = 5 + double(i % 37) + double(int(n % 7) - 3);
        return "1|" + QByteArray::number(p - 1, 'f', 0) + "|2|" +
               QByteArray::number(p + 1, 'f', 0) + "|3|" + QByteArray::number(p, 'f', 0) + "|16|" +
               QByteArray::number(10 + n % 9) + "|19|" + QByteArray::number(12 + n % 5) + "|17|" +
               QByteArray::number(100 + n) + "|18|" + QByteArray::number(300 + i) + "|173|0." +
               QByteArray::number(2100 + n % 40) + "|174|0." + QByteArray::number(2200 + n % 40) +
               "|511|0." + QByteArray::number(100 + i * 20) + "|";
    }
    void updateAll(size_t n) {
        for (size_t i = 0; i < series.size(); ++i)
            source.feed(QString::fromLatin1(series[i]),
                        "update|" + series[i] + "|" + line(i, n + i));
        source.feed("BENZ6", "update|BENZ6|3|" + QByteArray::number(6801 + int(n % 5) - 2) +
                                 "|1|6800|2|6802|");
    }
    void repaint() {
        QPainter painter(&canvas);
        frame->render(&painter);
    }
};

void BM_OptionChainBurst(benchmark::State& state) {
    ChainFixture f;
    if (f.frame->strikeKeys().size() != kStrikes || f.frame->underlyingSymbol() != "BENZ6")
        state.SkipWithError("the chain did not load");
    size_t n = 0;
    for (auto _ : state) {
        f.updateAll(n++);
        f.repaint();
    }
    state.counters["frame_budget_pct"] =
        benchmark::Counter(double(state.iterations()) * 16.7 / 1000.0 / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OptionChainBurst)->Unit(benchmark::kMillisecond);

void BM_OptionChainSecond(benchmark::State& state) {
    ChainFixture f;
    size_t n = 0;
    for (auto _ : state) {
        for (int round = 0; round < 10; ++round) {
            rt::Clock::advance(100);
            f.updateAll(n++);
            // Six repaints a round: 60 a second.
            for (int k = 0; k < 6; ++k)
                f.repaint();
        }
    }
    state.counters["core_share_pct"] =
        benchmark::Counter(double(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OptionChainSecond)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OptionChainDecodeFloor(benchmark::State& state) {
    ChainFixture f;
    std::vector<std::unique_ptr<TAttrObject>> items;
    for (size_t i = 0; i <= f.series.size(); ++i)
        items.push_back(std::make_unique<TAttrObject>());
    size_t n = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < f.series.size(); ++i)
            items[i]->processCommand("update|" + f.series[i] + "|" + f.line(i, n + i));
        items.back()->processCommand("update|BENZ6|3|6801|1|6800|2|6802|");
        ++n;
    }
}
BENCHMARK(BM_OptionChainDecodeFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
