// The AE-Mode start-up load: a "LoadUserAccounts" reply of 5,000 rows and the
// "LoadCurrencyBal" rows of the same accounts, handed to the order-server client line by line
// and filed by the AE account model; against the floor of decoding the attribute objects
// of the same lines alone.

#include "AEAccountModel.h"
#include "../BenchWidgets.h"
#include "AttrObject.h"
#include "Kx2ApplicationProfile.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "orderITS.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kAccounts = 5000;

QList<QByteArray> replyLines() {
    QList<QByteArray> lines;
    const QByteArray total = QByteArray::number(kAccounts);
    for (int i = 1; i <= kAccounts; ++i) {
        const QByteArray id = "AC" + QByteArray::number(100000 + i);
        const QByteArray user = "U" + QByteArray::number(1 + i % 3);
        lines << "customquery|" + QByteArray::number(i) + "/" + total +
                     "|457|LoadUserAccounts|10|" + id + "|13|" + user +
                     "|220|1|200|Tai Man|201|Chan|"
                     "202|CHAN|203|Chan Tai Man " +
                     QByteArray::number(i) +
                     "|204|21234567|206|91234567|209|800000|210|500000.25|212|800000|213|500000|"
                     "214|1|216|F|218|0|5|0|";
    }
    for (int i = 1; i <= kAccounts; ++i) {
        const QByteArray id = "AC" + QByteArray::number(100000 + i);
        lines << "customquery|" + QByteArray::number(i) + "/" + total + "|457|LoadCurrencyBal|10|" +
                     id +
                     "|23|HKD|186|1000|156|1200.5|185|5000|203|800|205|1100|206|0|207|0.01|"
                     "208|0.08|446|20|";
    }
    return lines;
}

// The attribute objects the reply lines carry, as image lines: a reply line's own first
// word is no attribute command, and decoding it as it stands would stop at that word.
QList<QByteArray> imageLines(const QList<QByteArray>& lines) {
    QList<QByteArray> images;
    for (const QByteArray& line : lines)
        images << "image|" + line.mid(line.indexOf('|') + 1);
    return images;
}

struct Setup {
    QTemporaryDir dir;
    QList<QByteArray> lines = replyLines();
    QList<QByteArray> images = imageLines(lines);
    Setup() {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TKx2ApplicationProfile::GetInstance().Mode = 2;
        auto profile = std::make_unique<TiUserProfile>(QStringLiteral("U1"), QStringLiteral("pw"));
        profile->SetMemberList(QStringLiteral("U2\nU3"));
        TUserProfile::setInstance(std::move(profile));
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_AEStartupThroughOrderITS(benchmark::State& state) {
    const QList<QByteArray>& lines = setup().lines;
    for (auto _ : state) {
        state.PauseTiming();
        auto its = std::make_unique<orderITS>();
        orderITS::SetInstance(its.get());
        auto model = std::make_unique<TAEAccountModel>();
        TAccountModel::SetInstance(model.get());
        state.ResumeTiming();
        for (const QByteArray& line : lines)
            its->processCommand(line);
        benchmark::DoNotOptimize(model->Accounts.Count());
        state.PauseTiming();
        if (model->Accounts.Count() != kAccounts)
            state.SkipWithError("accounts missing");
        TAccountModel::SetInstance(nullptr);
        model.reset();
        orderITS::SetInstance(nullptr);
        its.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_AEStartupThroughOrderITS)->Unit(benchmark::kMillisecond);

// The floor: the attribute objects of the same lines decoded, nothing filed.
void BM_DecodeLinesFloor(benchmark::State& state) {
    const QList<QByteArray>& lines = setup().images;
    for (auto _ : state) {
        for (const QByteArray& line : lines) {
            TAttrObject attrs;
            attrs.processCommand(line);
            benchmark::DoNotOptimize(attrs.attrCount());
        }
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_DecodeLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
