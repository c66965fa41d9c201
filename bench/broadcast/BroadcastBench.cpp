// The alert hub taking a busy order feed's broadcast and error records, each read into its
// item as the subscription manager reads it, against the floor of reading the same records
// alone; and the message history of one account read from 20,000 lines, against the floor of
// splitting the same lines into their items.

#include "AlertControl.h"
#include "BroadcastMsgObj.h"
#include "Kx2OrderUtils.h"
#include "OrderEnvironment.h"
#include "rtCodePage.h"
#include "rtStringList.h"
#include "subItem.h"
#include "zubLog.h"
#include "../BenchMain.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Two pairs of benchmarks run here, each a floor and the full work on identical input. Records
// builds order feed lines with one item for each, and both record benchmarks parse them in the
// same order; the hub benchmark then also passes each item to the hub, whose output ends in this
// Receiver, which does no drawing. History writes a message file once, before timing, and both
// history benchmarks read that file again on every pass.
struct Receiver : TBroadcastReceiver {
    int shown = 0;
    void SetMessage(const QString&) override { ++shown; }
    void SetMessageId(const QString&) override {}
    void SetSender(const QString&) override {}
    bool IsShowing() const override { return true; }
    void SlideIn() override {}
};

// 1,000 records a pass: 500 broadcasts (every other one for the user) and 500 order errors.
struct Records {
    // The two vectors run in parallel: lines[i] is always parsed into items[i], whose key is the
    // one named in that line. The items are reused, so later passes parse into items that are
    // already filled.
    std::vector<QByteArray> lines;
    std::vector<std::unique_ptr<TsubItem>> items;
    Records() {
        const QByteArray text = EncodeCharCodes(QStringLiteral("Margin call: please deposit funds today"));
        for (int i = 0; i < 1000; ++i) {
            auto item = std::make_unique<TsubItem>();
            if (i % 2 == 0) {
                item->key = QStringLiteral("broadcast");
                // Even indexes come here, so i % 4 == 0 splits them evenly: record 0 is addressed
                // to U1, record 2 to U2,U3, record 4 to U1 again, 250 of each.
                lines.push_back("image|broadcast|13|" + QByteArray(i % 4 == 0 ? "U1" : "U2,U3") + "|25|" + text + "|");
            } else {
                item->key = QStringLiteral("ERRORD_U1");
                lines.push_back("image|ERRORD_U1|0|00005|10|A1|13|U1|6|O" + QByteArray::number(i) +
                                "|3|61.5|4|1000|39|1001|25|Price out of range|");
            }
            item->state = 1;
            items.push_back(std::move(item));
        }
    }
};

void BM_FloorReadRecords(benchmark::State& state) {
    ordertest::OrderEnvironment env{0};
    Records records;
    for (auto _ : state)
        for (size_t i = 0; i < records.lines.size(); ++i)
            records.items[i]->processCommand(records.lines[i]);
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void BM_HubTakesRecords(benchmark::State& state) {
    ordertest::OrderEnvironment env{0};
    Records records;
    TAlertControl hub;
    auto* receiver = new Receiver;
    // The factory wraps the same raw pointer on each call, so it may run only once; a second call
    // would give the object two owners.
    hub.ReceiverFactory = [receiver] { return std::unique_ptr<TBroadcastReceiver>(receiver); };
    int alerts = 0;
    // Declared after hub and alerts, the handle is destroyed before both of them.
    TNotifyHandle handle = hub.Listen([&alerts](TObjectRef, TObjectRef) { ++alerts; }, &alerts);
    for (auto _ : state)
        for (size_t i = 0; i < records.lines.size(); ++i) {
            TsubItem* item = records.items[i].get();
            item->processCommand(records.lines[i]);
            // The parity must match the one Records uses, or broadcasts would reach the error
            // handler and errors the broadcast handler.
            if (i % 2 == 0)
                hub.OnBroadcast(item);
            else
                hub.OnErrorItem(item);
        }
    benchmark::DoNotOptimize(alerts);
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

// A history of 20,000 lines, a quarter of them for the account read.
struct History {
    ordertest::OrderEnvironment env{0};
    // Initialised from env.dir, so env has to stay declared above it.
    QString folder = env.dir.filePath(QStringLiteral("user"));
    History() {
        // Owns the messages while list carries bare pointers to them, so it must live until the
        // append below has returned.
        std::vector<std::unique_ptr<TBroadcastMsgObj>> records;
        QList<TBroadcastMsgObj*> list;
        for (int i = 0; i < 20000; ++i) {
            auto r = std::make_unique<TBroadcastMsgObj>();
            r->User = QStringLiteral("U1");
            // The remainder gives A0 to A3 in turn, 5,000 lines each; A1 gets i = 1, 5, 9 and so
            // on.
            r->AcctID = QStringLiteral("A%1").arg(i % 4);
            r->SendTime = rt::Now();
            // The text holds two quoted parts with a comma between them, so the stored lines give
            // the comma text splitter quotes to deal with.
            r->MsgInfo = QStringLiteral("\"Your account is below its margin requirement\",\"Please deposit funds\"");
            r->MsgID = QStringLiteral("M%1").arg(i);
            list << r.get();
            records.push_back(std::move(r));
        }
        AppendBroadcastHistory(folder, QStringLiteral("U1"), rt::Now(), list);
    }
};

void BM_FloorSplitHistoryLines(benchmark::State& state) {
    History history;
    const QString file = BroadcastHistoryFile(history.folder, QStringLiteral("U1"), rt::Now());
    qsizetype items = 0;
    for (auto _ : state) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        // A newline at the end of the file yields one last empty piece, and trimmed() drops a
        // carriage return left before the split.
        for (const QByteArray& line : f.readAll().split('\n'))
            items += rt::splitCommaText(rt::ansiToString(line.trimmed())).size();
    }
    benchmark::DoNotOptimize(items);
    state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
}

void BM_ReadHistoryOfAnAccount(benchmark::State& state) {
    History history;
    qsizetype found = 0;
    for (auto _ : state) {
        // A new list for each pass, so the results of one read do not pile up in the next.
        QList<TBroadcastMsgObj> out;
        ReadBroadcastHistory(history.folder, QStringLiteral("U1"), QStringLiteral("A1"), out);
        found += out.size();
    }
    benchmark::DoNotOptimize(found);
    // Counts the lines in the history, not the quarter that match, so the rate compares directly
    // with the floor's.
    state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
}

}  // namespace

BENCHMARK(BM_FloorReadRecords);
BENCHMARK(BM_HubTakesRecords);
BENCHMARK(BM_FloorSplitHistoryLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHistoryOfAnAccount)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
