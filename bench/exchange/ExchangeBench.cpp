// The simulated exchange behind the demo: 500 stocks subscribed by one client over loopback,
// with a flow that gives about 5,000 updates a second of market time. Each iteration runs one
// second of market (ten rounds of 100 ms) and delivers its lines; the processor time per iteration is
// the share of one core the simulator needs at that rate. The floor pushes the same number of
// ready-made update lines through the market-data server alone, so the model's own cost is
// the difference.

#include "DemoMarket.h"
#include "MdsSimulator.h"
#include "../BenchMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace {

constexpr int kSymbols = 500;

struct Feed {
    testpeer::MdsSimulator prices;
    testpeer::DemoMarket market;
    QTcpSocket client;
    qint64 lines = 0;
    QByteArray pending;

    explicit Feed(double rate) {
        prices.loadInstrumentsText("stocks 01001 " + QByteArray::number(kSymbols) + " SEHK\n");
        prices.setUpdateInterval(0);
        prices.listen();
        QString error;
        if (!market.loadText("seed 5\nstart 10:00:00\nprefix A A A\nsector S S S S 100\n"
                        "universe 01001 " +
                            QByteArray::number(kSymbols) + " rate=" + QByteArray::number(rate) +
                            "\n",
                        prices, &error))
            qFatal("%s", qPrintable(error));
        client.connectToHost(QHostAddress::LocalHost, prices.port());
        client.waitForConnected(2000);
        QByteArray opens;
        for (int i = 0; i < kSymbols; ++i)
            opens += "open|K" + QByteArray::number(i) + "|" +
                     QByteArray::number(1001 + i).rightJustified(5, '0') + "|mode|both|\r\n";
        client.write(opens);
        drain(kSymbols);
    }
    // Runs the event loop until n more lines have arrived.
    void drain(qint64 n) {
        const qint64 goal = lines + n;
        while (lines < goal) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const QByteArray got = client.readAll();
            lines += got.count('\n');
        }
    }
    qint64 subscribers() const { return prices.subscriberCount("01001"); }
};

void BM_ExchangeSecondOfMarket(benchmark::State& state) {
    // Thirty events a second for each of 500 stocks: one update per stock and round that saw
    // one, close to ten a second a stock, some 5,000 in all.
    Feed feed(double(state.range(0)) / 10.0);
    qint64 updates = 0;
    for (auto _ : state) {
        const qint64 before = feed.market.linesSent();
        for (int r = 0; r < 10; ++r)
            feed.market.model().runRound(0.1);
        const qint64 sent = feed.market.linesSent() - before;
        feed.drain(sent);
        updates += sent;
    }
    state.counters["updates/s of market"] =
        benchmark::Counter(double(updates) / double(state.iterations()));
    state.counters["symbols"] = kSymbols;
}
BENCHMARK(BM_ExchangeSecondOfMarket)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same count of ready-made update lines through the server and the socket, as
// the model's lines go.
void BM_ServerOnlySecond(benchmark::State& state) {
    Feed feed(0);
    const qint64 perSecond = state.range(0);
    const QByteArray pairs = "1|61.15|16|4800|19|2000|2|61.20|33|10:00:01|51|3600|120|1049,1s,2038|";
    for (auto _ : state) {
        qint64 sent = 0;
        for (qint64 i = 0; i < perSecond; ++i)
            sent += feed.prices.sendUpdate(
                QString::number(1001 + int(i % kSymbols)).rightJustified(5, u'0'), pairs);
        feed.drain(sent);
    }
}
BENCHMARK(BM_ServerOnlySecond)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
