// The account explorer over 20,000 accounts of one user. The filter's re-list on a changed
// search text (filter mode, Enter) against a 60 Hz frame; the sort by account name against
// the floor of std::sort of the same names read out beforehand.

#include "../BenchWidgets.h"
#include "Kx2AccountListViewFrm.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "dbAccountModel.h"

#include "rtStringGrid.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

const int kAccounts = 20000;

class BenchModel : public TDBAccountModel {
public:
    using TAccountModel::AddAccount;
};

class BenchExplorer : public TKx2AccountListViewFrm {
public:
    using TKx2AccountListViewFrm::FFilterMode;
    using TKx2AccountListViewFrm::FSortDescending;
    using TKx2AccountListViewFrm::FSortField;
};

// Names of three words from small vocabularies, so that many share their first letters.
QString nameOf(int i) {
    static const char* first[] = {"CHAN", "WONG", "LEE", "CHEUNG", "LAU", "HO", "NG", "LAM"};
    static const char* middle[] = {"TAI", "SIU", "KA", "WING", "CHI", "MAN", "YAN", "HOI"};
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(first[i % 8]), QLatin1String(middle[(i / 8) % 8]))
        .arg(i * 7919 % kAccounts);
}

struct Desk {
    Desk() {
        QDir::setCurrent(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        for (int i = 0; i < kAccounts; ++i) {
            auto account = std::make_unique<TAccount>();
            account->AccountID = QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'));
            account->UserID = QStringLiteral("U1");
            account->DisplayAcctName = nameOf(i);
            account->DayPhone = QString::number(20000000 + i);
            model.AddAccount(std::move(account));
        }
        TAccountModel::SetInstance(&model);
        view.resize(730, 330);
        view.InitialUI();
        view.initializeFrame(true);
        view.show();
        showAll();
        for (int i = 0; i < kAccounts; ++i)
            names.push_back(nameOf(i));
    }
    ~Desk() { TAccountModel::SetInstance(nullptr); }
    // Every account shown, whatever the last filter left.
    void showAll() {
        view.FFilterMode = true;
        view.edtAccountEntry->clear();
        view.FilterRecords();
        view.FFilterMode = false;
    }
    QTemporaryDir dir;
    BenchModel model;
    BenchExplorer view;
    std::vector<QString> names;
};

Desk& desk() {
    return kx2bench::WidgetFixture<Desk>();
}

void BM_Explorer_FilterRelist(benchmark::State& state) {
    Desk& d = desk();
    d.view.FFilterMode = true;
    const QString texts[] = {QStringLiteral("CHAN"), QStringLiteral("CHAN T"), QStringLiteral("W"),
                             QString()};
    int i = 0;
    for (auto _ : state) {
        d.view.edtAccountEntry->setText(texts[i++ % 4]);
        d.view.FilterRecords();
    }
    d.view.FFilterMode = false;
    state.counters["accounts"] = kAccounts;
}
BENCHMARK(BM_Explorer_FilterRelist)->Unit(benchmark::kMillisecond);

void BM_Floor_SortNames(benchmark::State& state) {
    Desk& d = desk();
    bool descending = false;
    // Each sort starts from the order the last one left, as the explorer's own list does.
    std::vector<QString> current = d.names;
    for (auto _ : state) {
        std::vector<QString> keys = current;
        descending = !descending;
        std::sort(keys.begin(), keys.end(), [descending](const QString& a, const QString& b) {
            const int order = QString::compare(a, b, Qt::CaseSensitive);
            return descending ? order > 0 : order < 0;
        });
        benchmark::DoNotOptimize(keys.data());
        current.swap(keys);
    }
}
BENCHMARK(BM_Floor_SortNames)->Unit(benchmark::kMillisecond);

void BM_Explorer_SortByName(benchmark::State& state) {
    Desk& d = desk();
    d.showAll();
    d.view.FSortField = afDisplayAcctName;
    for (auto _ : state) {
        d.view.FSortDescending = !d.view.FSortDescending;
        d.view.SortAccountList();
    }
    state.counters["rows"] = d.view.ShownCount();
}
BENCHMARK(BM_Explorer_SortByName)->Unit(benchmark::kMillisecond);

// The whole header click: the sort and every shown row written again.
void BM_Explorer_SortClickRedraw(benchmark::State& state) {
    Desk& d = desk();
    d.showAll();
    d.view.FSortField = afDisplayAcctName;
    for (auto _ : state) {
        d.view.FSortDescending = !d.view.FSortDescending;
        d.view.SortAccountList();
        d.view.RefreshAllRecord();
    }
    state.counters["rows"] = d.view.ShownCount();
}
BENCHMARK(BM_Explorer_SortClickRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
