// Building and writing one new-order line from a filled SEHK order (SendAddOrder through
// SendCommand to a writer that keeps the line), on the dealing desk and on the internet
// client, against the floor of an attribute object writing the same attributes.

#include "AttrObject.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "ProgramRecordServices.h"
#include "zubOrder.h"
#include "../BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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

// Orders of every state the rights look at: live, inactive, waiting for approval with each
// reason, booked, done, filled, cancelled, work orders, FMS and fractional orders. The goal is
// set for 25,000; 1,000 orders stay in the processor's cache, which shows the routine's own
// work apart from the reads of the records.
std::vector<std::unique_ptr<TzubOrder>> mixedOrders(int n) {
    std::vector<std::unique_ptr<TzubOrder>> out;
    const int statuses[] = {1, 2, 3, 4, 5, 8, -1, 0, 7};
    for (int i = 0; i < n; ++i) {
        auto o = filledOrder();
        o->zubOrderNo = QStringLiteral("O%1").arg(i);
        o->user = i % 7 == 0 ? QStringLiteral("U2") : QStringLiteral("U1");
        o->status = statuses[i % 9];
        o->fillQty = (i % 3) * 100;
        o->instruction = (i % 5 == 0) ? 0x20 : 0;
        o->flags1 = (i % 11 == 0) ? 0x1 : 0;
        o->flags3 = (i % 13 == 0) ? 0x2000000 : (i % 17 == 0 ? 0x200 : 0);
        o->statusFlags = (i % 19 == 0) ? 0x1 : (i % 23 == 0 ? 0x8 : 0);
        o->rejectCode = (i % 4 == 0) ? -50001 : (i % 4 == 1 ? -60001 : 0);
        o->message = (i % 4 == 2) ? QStringLiteral("Insufficient balance") : QString();
        if (i % 29 == 0)
            o->extraAttrs << QStringLiteral("CrossRef=X");
        out.push_back(std::move(o));
    }
    return out;
}

const QStringList kDeskRights = {
    "SEHKTrade", "ORDAppr",    "ORDApprBal", "ORDApprPos", "ORDApprPrc",   "ORDReject",
    "ORDReset",  "ORDConfirm", "ORDInac",    "ORDActive",  "ORDChange",    "ORDCancel",
    "ORDBook",   "ORDPass",    "ORDVoid",    "ORDWorking", "OECustomInfo", "ORDPendRej"};

// The program's own record services over the demo desk's settings file, so the settings the
// rules read are looked up as in the program (in its merged preference section), not in the
// tests' small table.
struct ProgramSettings {
    explicit ProgramSettings(ordertest::OrderEnvironment& env) : m_env(env) {
        QFile demo(QStringLiteral(KX2_DEMO_DIR "/zub.ini"));
        demo.open(QIODevice::ReadOnly);
        env.dir.write("zub.ini", demo.readAll());
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TKx2ApplicationProfile::GetInstance().Mode = 0;
        TProgramRecordServices::Install();
    }
    ~ProgramSettings() { TRecordServices::SetInstance(&m_env.services); }
    ordertest::OrderEnvironment& m_env;
};

void BM_GetOrderActions(benchmark::State& state) {
    ordertest::OrderEnvironment env(0);
    ProgramSettings settings(env);
    env.session->grant(kDeskRights);
    TOrderActionControl service;
    const auto orders = mixedOrders(int(state.range(0)));
    for (auto _ : state)
        for (const auto& o : orders)
            benchmark::DoNotOptimize(service.GetOrderActions(nullptr, o.get()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(orders.size()));
}

// The floor: a plain loop reading the same fields of the same orders, each where the set
// reads it: the owner compared with the login, the quantities, the queue (the server's figure
// and the exchange-order list), the child work orders, the approval amount and the texts.
void BM_FloorReadTheRightsFields(benchmark::State& state) {
    ordertest::OrderEnvironment env(0);
    ProgramSettings settings(env);
    const QString login = env.session->GetLoginID();
    const auto orders = mixedOrders(int(state.range(0)));
    for (auto _ : state)
        for (const auto& o : orders) {
            quint64 sum = quint64(o->status) + quint64(o->instruction) + quint64(o->flags1) +
                          quint64(o->flags2) + quint64(o->flags3) + quint64(o->statusFlags) +
                          quint64(o->rejectCode) + quint64(o->fillQty) + quint64(o->qty) +
                          quint64(o->workingQty) + quint64(o->netProceeds()) +
                          quint64(o->serverQueueQty) + quint64(o->user == login) +
                          quint64(o->message.size()) + quint64(o->extraAttrs.size()) +
                          quint64(o->algoCommand().size()) + quintptr(o->exchOrderList()) +
                          quintptr(o->GetChildWorkOrderList());
            benchmark::DoNotOptimize(sum);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(orders.size()));
}

}  // namespace

BENCHMARK(BM_GetOrderActions)->Arg(25000)->Arg(1000);
BENCHMARK(BM_FloorReadTheRightsFields)->Arg(25000)->Arg(1000);
BENCHMARK(BM_FloorAttrObjectWritesTheLine)->Arg(0)->Arg(1);
BENCHMARK(BM_SendAddOrder)->Arg(0)->Arg(1);

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
