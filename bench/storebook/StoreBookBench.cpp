// The store book over 5,000 stored orders: opening it lists every stored command in the grid
// and makes the eight cells of the rows on the first screen (the others are made when drawn).
// The floor fills the same tree grid with the same texts already made.

#include "../BenchWidgets.h"
#include "Kx2StoreBookView.h"
#include "OrderGridBaseView.h"
#include "StoreBookView.h"
#include "StoredOrderList.h"
#include "UserConfigMgr.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kStored = 5000;
// Rows a book of 400 pixels shows at once.
const int kScreenRows = 25;

struct Stored {
    Stored() {
        QDir::setCurrent(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        for (int i = 0; i < kStored; ++i) {
            auto item = list.createStore();
            item->User = QStringLiteral("U1");
            item->RowID = i + 1;
            item->Key = QStringLiteral("U1#%1").arg(i + 1);
            item->DisplayTime = QStringLiteral("12-18 10:%1:%2")
                                    .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                    .arg(i % 60, 2, 10, QLatin1Char('0'));
            item->Data = QStringLiteral("add|0|%1|10|A%2|11|%3|4|%4|3|%5|13|U1|20|SEHK|400|D|")
                             .arg(QString::number(5 + i % 900).rightJustified(5, u'0'))
                             .arg(i % 40)
                             .arg(i % 2)
                             .arg(400 * (1 + i % 10))
                             .arg(61.5 + (i % 20) * 0.05);
            list.AddStore(item);
        }
        // The texts the book shows, for the floor.
        TStoreBookFrm book;
        book.CreateView(&list);
        for (int i = 0; i < book.Grid->RowCount(); ++i)
            texts.push_back(book.Grid->RowAt(i)->CellTexts());
    }
    ~Stored() { TUserConfigMgr::SetInstance(nullptr); }
    using TStoreBookFrm = TKx2StoreBookFrm;

    QTemporaryDir dir;
    TStoredOrderList list;
    std::vector<QStringList> texts;
};

void BM_StoreBookOpen(benchmark::State& state) {
    Stored& s = kx2bench::WidgetFixture<Stored>();
    for (auto _ : state) {
        TKx2StoreBookFrm book;
        book.CreateView(&s.list);
        // The rows of the first screen are drawn, so their texts are made.
        for (int i = 0; i < kScreenRows; ++i)
            benchmark::DoNotOptimize(book.Grid->RowAt(i)->CellTexts().size());
        benchmark::DoNotOptimize(book.Grid->RowCount());
    }
    state.SetItemsProcessed(state.iterations() * kStored);
}
BENCHMARK(BM_StoreBookOpen)->Unit(benchmark::kMillisecond);

// The floor: the same grid frame filled with the finished texts.
class PlainGrid : public TOrdGridBaseView {
public:
    void DefineColumns() override {
        for (int i = 0; i < 8; ++i)
            Columns.AddColumn(i, QStringLiteral("C%1").arg(i), 1, 10, -1, csNormal);
    }
};

void BM_TreeGridFillFloor(benchmark::State& state) {
    Stored& s = kx2bench::WidgetFixture<Stored>();
    for (auto _ : state) {
        PlainGrid grid;
        grid.DefineColumns();
        grid.BuildColumns();
        grid.FOrderGrid->BeginUpdate();
        for (size_t i = 0; i < s.texts.size(); ++i)
            grid.AddRow(QString::number(i))->Texts = s.texts[i];
        grid.FOrderGrid->EndUpdate();
        benchmark::DoNotOptimize(grid.RowCount());
    }
    state.SetItemsProcessed(state.iterations() * kStored);
}
BENCHMARK(BM_TreeGridFillFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
