// The dealer ticket with its maximum-quantity pane open beside an order list of 25,000
// orders: 1,000 updates of other accounts' orders dispatched by the list, with and without
// the ticket listening (the list's own dispatch is the floor); and one update of the ticket's
// own account, which refreshes both values (to stay inside a 60 Hz frame, 16.7 ms).

#include "../BenchWidgets.h"
#include "Account.h"
#include "AccountModel.h"
#include "FakeRecordServices.h"
#include "AcctEdit.h"
#include "FennickSet.h"
#include "SymbolHistoryEdit.h"
#include "Kx2OrderTicket.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "dbAccountModel.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int kOrders = 25000;
const int kUpdates = 1000;

// The using-declaration sits in the public section, so Desk can call AddAccount directly and keep
// the pointer it returns.
class BenchAccounts : public TDBAccountModel {
public:
    using TAccountModel::AddAccount;
};

// User U1 ties the data together: the profile, its member list, account A1, the list's user table
// and the orders all name it. The settings live in a temporary directory, so a run works on a
// store of its own.
struct Desk {
    Desk() {
        QDir::setCurrent(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QStringLiteral("ShowMaxQty"), "Y");
        auto profile = std::make_unique<TiUserProfile>("U1", "pw");
        profile->SetMemberList(QStringLiteral("U1"));
        TUserProfile::setInstance(std::move(profile));
        TAccountModel::SetInstance(&accounts);
        auto a1 = std::make_unique<TAccount>();
        a1->AccountID = QStringLiteral("A1");
        a1->UserID = QStringLiteral("U1");
        a1->TradeLimit = 1000000;
        own = accounts.AddAccount(std::move(a1));
        // The symbol's data as the price feed leaves it, without a feed.
        TsubItem* item = prices.symbolOf(QStringLiteral("00005"), true);
        // Only the first element spells out std::pair. The loop's element type is deduced from it,
        // which lets the others be bare brace pairs.
        for (const auto& [id, value] : {std::pair{1, "61.45"}, {2, "61.5"}, {3, "61.5"},
                                         {20, "SEHK"}, {22, "1"}, {23, "HKD"}, {24, "400"}})
            item->setValue(id, QString::fromLatin1(value));
        item->state = 1;
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        list.LoadUserTable(QStringLiteral("U1"), QString());
        for (int i = 0; i < kOrders; ++i)
            list.AddOrder(order(i, 0));
    }
    // The global pointers are cleared first, because the list and the accounts they point to are
    // members and die right after this body.
    ~Desk() {
        TZUBOrderList::setInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
    }
    static std::unique_ptr<TzubOrder> order(int i, int round) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = QStringLiteral("O%1").arg(i);
        // Order 0 is the ticket's account's; the rest belong to fifty others.
        o->account = i == 0 ? QStringLiteral("A1") : QStringLiteral("C%1").arg(i % 50);
        o->user = QStringLiteral("U1");
        o->symbol = QStringLiteral("00005");
        o->side = i % 2;
        o->status = 1;
        o->qty = 1000;
        // The fill runs from 0 to 900 and wraps (round 9 gives 900, round 10 gives 0), so it
        // differs between consecutive rounds and stays below the quantity of 1000.
        o->fillQty = double(round % 10) * 100;
        o->price = 61.5;
        o->exchange = QStringLiteral("SEHK");
        return o;
    }
    // The step is 25000 / 1000 = 25, so the indexes are 24, 49, up to 24999: inside the loaded
    // range, and not 0, the order of the ticket's own account.
    void dispatchUpdates(int round) {
        for (int i = 1; i <= kUpdates; ++i)
            list.ProcessZUBOrderReceived(order(i * (kOrders / kUpdates) - 1, round));
    }
    std::unique_ptr<TKx2OrderTicketFrm> ticket() {
        std::unique_ptr<TKx2OrderTicketFrm> t(TKx2OrderTicketFrm::CreateView());
        t->resize(260, 474);
        t->show();
        t->SetAccountUnlessFixed(QStringLiteral("A1"));
        t->SetSymbolUnlessFixed(QStringLiteral("00005"));
        t->sbtnShowMaxQty->setChecked(true);
        // Setting the checked state from code does not emit clicked, so the handler is called by
        // hand.
        t->sbtnShowMaxQtyClick();
        return t;
    }

    // Declared first and so destroyed last: the directory outlasts the other members.
    QTemporaryDir dir;
    FakeRecordServices services;
    BenchAccounts accounts;
    TAccount* own = nullptr;
    TsubMgr prices{nullptr};
    TZUBOrderList list;
};

// Built on first use and shared by the benchmarks, so the 25,000 orders load once and fills left
// by one benchmark carry into the next.
Desk& desk() {
    static Desk d;
    return d;
}

void BM_Floor_ListDispatch(benchmark::State& state) {
    Desk& d = desk();
    int round = 0;
    for (auto _ : state)
        d.dispatchUpdates(++round);
}
BENCHMARK(BM_Floor_ListDispatch)->Unit(benchmark::kMillisecond);

void BM_ListDispatch_WithTicket(benchmark::State& state) {
    Desk& d = desk();
    auto t = d.ticket();
    int round = 0;
    for (auto _ : state)
        d.dispatchUpdates(++round);
    // Both counters vouch for the run: pane is 1 if the pane is not hidden, and orders stays at
    // 25000 while updates match listed orders instead of adding new ones.
    state.counters["pane"] = t->pnlMaxQtyInfo->isHidden() ? 0 : 1;
    state.counters["orders"] = d.list.getOrderCount();
}
BENCHMARK(BM_ListDispatch_WithTicket)->Unit(benchmark::kMillisecond);

void BM_OwnAccountUpdate(benchmark::State& state) {
    Desk& d = desk();
    auto t = d.ticket();
    int round = 0;
    for (auto _ : state) {
        // The limit cycles through seven values, 1001000 to 1006000 and then 1000000, so each pass
        // changes it. Assigning the field tells nobody, hence the FireEvent.
        d.own->TradeLimit = 1000000 + (++round % 7) * 1000;
        d.accounts.FireEvent(d.own);
        d.list.ProcessZUBOrderReceived(Desk::order(0, round));
    }
    state.counters["maxBuy"] = t->lblMaxBuyQtyValue->text().remove(u',').toDouble();
    if (state.counters["maxBuy"] == 0)
        state.SkipWithError(qPrintable(t->lblMaxBuyQtyValue->text() + u' ' + t->eSymbol->currentText() + u' ' + t->eAccount->text()));
}
BENCHMARK(BM_OwnAccountUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
