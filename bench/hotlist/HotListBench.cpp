// The hot list view with 5,000 hot-listed accounts of one dealer. The load and sort (the
// hot list file read into the program's list, the account model's check of the ids and the
// sort by account name) against the floor of sorting the same ids in a QStringList; then,
// apart, the whole open of the view with its 5,000 rows listed and their columns fitted.

#include "../BenchWidgets.h"
#include "Kx2HotListView.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "dbAccountModel.h"

#include "rtCodePage.h"
#include "rtStringGrid.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int kAccounts = 5000;

class BenchModel : public TDBAccountModel {
public:
    using TAccountModel::AddAccount;
};

QString idOf(int i) {
    // Written out of order, so that the sort has work to do.
    return QStringLiteral("C%1").arg(i * 7919 % kAccounts, 5, 10, QLatin1Char('0'));
}

struct Desk {
    Desk() {
        QDir::setCurrent(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("MoreClientInfo"),
                                                    QStringLiteral("HOTLIST"));
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        model.setCurrentUserID(QStringLiteral("U1"));
        model.UserIDs = QStringList{QStringLiteral("U1")};
        QString text;
        for (int i = 0; i < kAccounts; ++i) {
            auto account = std::make_unique<TAccount>();
            account->AccountID = idOf(i);
            account->UserID = QStringLiteral("U1");
            account->DisplayAcctName = QStringLiteral("NAME %1").arg(i * 31 % kAccounts);
            model.AddAccount(std::move(account));
            ids << idOf(i);
            text += idOf(i) + QStringLiteral("\r\n");
        }
        TAccountModel::SetInstance(&model);
        QFile file(TKx2AccountListViewFrm::HotListFilePath(QStringLiteral("U1")));
        file.open(QIODevice::WriteOnly);
        file.write(rt::stringToAnsi(text));
        file.close();
        view.reset(static_cast<TKx2HotListViewFrm*>(TKx2HotListViewFrm().Clone()));
        view->resize(730, 330);
    }
    ~Desk() {
        view.reset();
        TAccountModel::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }

    QTemporaryDir dir;
    BenchModel model;
    QStringList ids;
    std::unique_ptr<TKx2HotListViewFrm> view;
};

void BM_HotList_Floor_SortIds(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    for (auto _ : state) {
        QStringList sorted = desk.ids;
        sorted.sort();
        benchmark::DoNotOptimize(sorted.constData());
    }
}
BENCHMARK(BM_HotList_Floor_SortIds)->Unit(benchmark::kMillisecond);

void BM_HotList_LoadAndSort(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    for (auto _ : state) {
        TKx2AccountListViewFrm::ReplaceHotList({});
        desk.view->LoadHotListAccounts();
        QStringList ids = TKx2AccountListViewFrm::HotList();
        desk.model.LoadHotListAccounts(ids);
        if (ids != TKx2AccountListViewFrm::HotList())
            TKx2AccountListViewFrm::ReplaceHotList(ids);
        desk.view->SortHotList();
    }
    state.counters["ids"] = TKx2AccountListViewFrm::HotList().size();
}
BENCHMARK(BM_HotList_LoadAndSort)->Unit(benchmark::kMillisecond);

void BM_HotList_OpenWithRows(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    for (auto _ : state) {
        TKx2AccountListViewFrm::ReplaceHotList({});
        desk.view->PrepareHotList();
    }
    state.counters["rows"] = desk.view->gridAccountList->RowCount() - 1;
}
BENCHMARK(BM_HotList_OpenWithRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
