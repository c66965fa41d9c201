// The account overview ("Account Info" without positions) on one account of the desk's
// default rows. One account update through the model (the frame's refill of every value
// cell, the warning colours and the grid drawn) against the floor of computing the same row texts alone;
// at 200 updates a second the update's time times 200 is the share of a core it takes.

#include "../BenchWidgets.h"
#include "AccountInfoRows.h"
#include "GlobalSelection.h"
#include "Kx2AccountInfoBaseView.h"
#include "UserConfigMgr.h"
#include "dbAccountModel.h"

#include "rtStringGrid.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class BenchModel : public TDBAccountModel {
public:
    using TAccountModel::AddAccount;
};

struct Desk {
    Desk() {
        QDir::setCurrent(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("MarginCallWarn"),
                                                    QStringLiteral("Y"));
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QStringLiteral("InsufficientMarginCheck"), QStringLiteral("Y"));
        auto a = std::make_unique<TAccount>();
        a->AccountID = QStringLiteral("A1");
        a->UserID = QStringLiteral("U1");
        a->DisplayAcctName = QStringLiteral("Chan Tai Man");
        account = model.AddAccount(std::move(a));
        TAccountModel::SetInstance(&model);
        TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
        frame = std::make_unique<TKx2AccountInfoBaseFrame>(&model);
        frame->resize(400, 550);
        frame->show();
    }
    ~Desk() {
        frame.reset();
        TAccountModel::SetInstance(nullptr);
    }
    // The figures of the n-th update: cash, margins and the margin call move every time.
    void move(int n) {
        account->CashBalance = 500000 + n % 1000 * 12.5;
        account->PL = -2000 + n % 777;
        account->RequiredMargin = 250000 + n % 500;
        account->MaintenanceMargin = 187500 + n % 300;
        account->MarginCall = n % 2 ? -12500.5 : 3000;
        account->TradeLimit = 800000 - n % 999;
    }

    QTemporaryDir dir;
    BenchModel model;
    TAccount* account = nullptr;
    std::unique_ptr<TKx2AccountInfoBaseFrame> frame;
};

void BM_AcctInfo_Floor_RowTexts(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    const QList<TSummaryColumn> rows = desk.frame->FDisplayed;
    TAccountInfoWarnings warnings = desk.frame->FWarnings;
    int n = 0;
    for (auto _ : state) {
        desk.move(++n);
        const TAccountInfoFill fill = FillAccountInfoValues(rows, *desk.account, false, warnings);
        benchmark::DoNotOptimize(fill.texts.constData());
    }
    state.counters["rows"] = rows.size();
}
BENCHMARK(BM_AcctInfo_Floor_RowTexts)->Unit(benchmark::kMicrosecond);

void BM_AcctInfo_AccountUpdate(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    int n = 0;
    for (auto _ : state) {
        desk.move(++n);
        desk.model.FireEvent(desk.account);
        // The changed cells drawn, as the shown view is after each update.
        desk.frame->FMyGridView->repaint();
    }
    state.counters["rows"] = desk.frame->FMyGridView->RowCount();
}
BENCHMARK(BM_AcctInfo_AccountUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
