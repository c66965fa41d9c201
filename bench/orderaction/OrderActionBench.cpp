// Building and writing one new-order line from a filled SEHK order (SendAddOrder through
// SendCommand to a writer that keeps the line), on the dealing desk and on the internet
// client, against the floor of an attribute object writing the same attributes.

#include "AttrObject.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "zubOrder.h"
#include "../BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<TzubOrder> filledOrder() {
    auto o = std::make_unique<TzubOrder>();
    o->symbol = QStringLiteral("00005");
    o->account = QStringLiteral("A1");
    o->exchange = QStringLiteral("SEHK");
    o->currency = QStringLiteral("HKD");
    o->side = 0;
    o->qty = 1000;
    o->price = 61.5;
    o->userRef = QStringLiteral("REF1");
    return o;
}

// The service of a mode writing into `line`.
struct Desk {
    ordertest::OrderEnvironment env;
    TOrderActionControl service;
    QByteArray line;
    explicit Desk(int mode) : env(mode) {
        env.session->setShortSession(QStringLiteral("SHORT1"));
        env.session->grant({QStringLiteral("SEHKTrade")});
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            line = data;
            return true;
        };
    }
};

void BM_SendAddOrder(benchmark::State& state) {
    Desk desk(int(state.range(0)));
    const std::unique_ptr<TzubOrder> order = filledOrder();
    for (auto _ : state) {
        TzubOrder copy;
        copy.assign(*order);
        benchmark::DoNotOptimize(desk.service.SendAddOrder(nullptr, &copy));
    }
    state.SetLabel(std::to_string(desk.line.size()) + " bytes");
}

// The same attributes, set one by one into an attribute object and written as a line.
void BM_FloorAttrObjectWritesTheLine(benchmark::State& state) {
    Desk desk(int(state.range(0)));
    const std::unique_ptr<TzubOrder> order = filledOrder();
    desk.service.SendAddOrder(nullptr, order.get());
    QByteArray sent = desk.line;
    if (sent.startsWith("ORD|"))
        sent = sent.mid(4);
    // "add|id|value|...": the pairs start right after the command.
    const QStringList fields = QString::fromLatin1(sent).split(u'|');
    QList<QPair<int, QString>> pairs;
    for (qsizetype i = 1; i + 1 < fields.size(); i += 2)
        pairs.append({fields.at(i).toInt(), fields.at(i + 1)});
    for (auto _ : state) {
        TAttrObject attrs;
        for (const auto& [id, value] : pairs)
            attrs.setValue(id, value);
        benchmark::DoNotOptimize(("add|" + attrs.getAttrValueList()).toLatin1());
    }
    state.SetLabel(std::to_string(sent.size()) + " bytes");
}

}  // namespace

BENCHMARK(BM_FloorAttrObjectWritesTheLine)->Arg(0)->Arg(1);
BENCHMARK(BM_SendAddOrder)->Arg(0)->Arg(1);

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
