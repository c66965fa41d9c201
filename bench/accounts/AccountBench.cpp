// An "ACCT_" update line of 40 attributes parsed into its item, applied to an account with
// four currency rows and followed by the group and total rows, against the floor of the
// parse alone; and the memory an account takes with 20,000 accounts of two rows each.

#include "../BenchDesk.h"
#include "AccountModel.h"
#include "AttrObject.h"
#include "CurrencyProcessor.h"
#include "UserConfigMgr.h"
#include "dbAccountModel.h"
#include "rtSysUtils.h"
#include "../BenchMain.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {

// Fills real accounts without a server: add() creates the account and row() hangs currency rows on
// the pointer it returned, so each row() needs an earlier add() on the same model.
class BenchModel : public kx2bench::BenchAccounts {
public:
    TAccount* add(const QString& id) { return BenchAccounts::add(id, QStringLiteral("U1")); }
    // The row copies its AccountID from the account, so the two always match, and ownership then
    // moves to the account; data must not be used after the move.
    void row(TAccount* account, const QString& currency, bool unconverted) {
        auto data = std::make_unique<TMultiCurrencyData>(currency);
        data->AccountID = account->AccountID;
        data->Unconverted = unconverted;
        data->AvailableBalance = 1000;
        account->AddAcctCurrencyData(std::move(data));
    }
};

// The account attributes a live account item carries, with changing balances.
QByteArray updateLine(int round) {
    // Exactly 40 entries, matching the loop bound below; change both together.
    static const int tags[] = {155, 156, 185, 186, 194, 195, 196, 211, 431,  432,
                               443, 444, 445, 446, 449, 450, 467, 468, 469,  498,
                               503, 604, 606, 607, 613, 615, 616, 626, 700,  894,
                               895, 899, 990, 991, 996, 997, 998, 999, 1502, 1503};
    QByteArray line = "update|ACCT_A1|";
    // Field i holds 100000.25 + 13i + round % 97. For round 5 and i = 2 this appends
    // "185|100031.25|". Consecutive rounds therefore change the value of all 40 fields.
    for (int i = 0; i < 40; ++i)
        line += QByteArray::number(tags[i]) + '|' +
                QByteArray::number(100000.25 + i * 13 + round % 97, 'f', 2) + '|';
    return line;
}

struct Setup {
    QTemporaryDir dir;
    Setup() {
        kx2bench::UseProfileIn(dir.path());
        // The manager must be installed before the GetInstance() calls below, and its directory
        // has to outlive it, which is why dir is a member.
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD,CNY,JPY"));
        TUserConfigMgr::GetInstance().SetAloneCurrencyList(QStringLiteral("CNY"));
        TCurrencyProcessor& rates = TCurrencyProcessor::GetInstance();
        rates.SetRate(QStringLiteral("HKD"), 1);
        rates.SetRate(QStringLiteral("USD"), 7.8);
        rates.SetRate(QStringLiteral("CNY"), 1.08);
        rates.SetRate(QStringLiteral("JPY"), 0.052);
    }
};

// Built on the first call and shared by all benchmarks in the process, so each of them calls it
// first and can also run alone through a filter.
Setup& setup() {
    static Setup s;
    return s;
}

QList<QByteArray> lines() {
    QList<QByteArray> out;
    // 64 lines, a power of two, so that the benchmarks can cycle with "& 63": index 64 gives 0
    // again.
    for (int i = 0; i < 64; ++i)
        out << updateLine(i);
    return out;
}

void BM_ParseFloor(benchmark::State& state) {
    setup();
    const QList<QByteArray> all = lines();
    TAttrObject item;
    // Gives the item its starting image under the key that the update lines carry, outside the
    // timed loop.
    item.processCommand("image|ACCT_A1|10|A1|");
    int i = 0;
    for (auto _ : state) {
        item.processCommand(all.at(i++ & 63));
        benchmark::DoNotOptimize(item.attrCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseFloor);

// The loop parses the same lines as the floor, so the difference between the two is the cost of
// applying the fields and totalling.
void BM_ParseApplyTotals(benchmark::State& state) {
    setup();
    const QList<QByteArray> all = lines();
    BenchModel model;
    TAccount* account = model.add(QStringLiteral("A1"));
    // CNY alone is marked unconverted, in line with the alone-currency list in Setup.
    for (const char* c : {"HKD", "USD", "CNY", "JPY"})
        model.row(account, QString::fromLatin1(c), QByteArray(c) == "CNY");
    TAttrObject item;
    item.processCommand("image|ACCT_A1|10|A1|");
    int i = 0;
    for (auto _ : state) {
        item.processCommand(all.at(i++ & 63));
        // The order matters: UpdateFields reads what the parse has just put into item, and the
        // totals follow the changed fields.
        model.UpdateFields(item, account);
        model.UpdateAccountTotalInfo(account->AccountID);
        benchmark::DoNotOptimize(account->CurrencyList.Count());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseApplyTotals);

// Trimming first hands freed heap back to the system, so leftovers of earlier benchmarks are not
// counted. The second number in statm is resident pages: 5,000 pages of 4,096 bytes give
// 20,480,000.
long residentBytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void BM_MemoryPerAccount(benchmark::State& state) {
    setup();
    const int n = 20000;
    for (auto _ : state) {
        const long before = residentBytes();
        auto model = std::make_unique<BenchModel>();
        for (int i = 0; i < n; ++i) {
            // Zero-padded to six digits, so i = 42 gives "AC000042" and no two accounts share an
            // id.
            TAccount* account = model->add(QStringLiteral("AC%1").arg(i, 6, 10, QLatin1Char('0')));
            model->row(account, QStringLiteral("HKD"), false);
            model->row(account, QStringLiteral("USD"), false);
        }
        // Read while model is still alive; after its release the accounts would be missing from
        // the difference.
        const long after = residentBytes();
        state.counters["bytes_per_account"] = double(after - before) / n;
        benchmark::DoNotOptimize(model->Accounts.Count());
    }
}
// One iteration, because the counter is overwritten on each pass and a later pass could reuse heap
// left by the one before.
BENCHMARK(BM_MemoryPerAccount)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
