// Thirty past days from the history database into the history list: 20,000 orders, 30,000
// exchange orders and 40,000 trades of one user, keyed by number and date, trades under their
// exchange orders and the traded amounts summed; against the floor of running the same three
// statements with a bare query loop that reads every field. And the same days shown in the
// history view's book, against filling an rt::TTreeGrid with the same texts.

#include "../BenchWidgets.h"
#include "DatabaseAccess.h"
#include "Kx2OrderHistoryListView.h"
#include "OrderHistoryModel.h"
#include "TestDatabase.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "rtDatabase.h"
#include "rtTreeGrid.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

// Fills a temporary database once and lets all four benchmarks work on it. Two of them time the
// loading, once as bare statements and once through the history list, and both check their row
// counts so that a short result cannot pass as a fast one. The other two time the display: a book
// over a list loaded beforehand, and a bare grid fed with the texts copied out of that book. The
// database has to exist before the list is loaded, and the list has to be the global instance
// before the book is created.
constexpr int kDays = 30;
constexpr int kOrders = 20000;
constexpr int kExchOrders = 30000;
constexpr int kTrades = 40000;
const QDate kFirstDay(2024, 2, 1);

// dir is declared before db, so the database object is destroyed first and the directory is
// removed after it.
struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<testpeer::TestDatabase> db;
    Setup() {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        const QString aliasFile = QDir(dir.path()).filePath("dbalias.ini");
        // Points the default session at the alias file, through which the database is later
        // reached by name; writeAlias puts the entry there.
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(QDir(dir.path()).filePath("history.db"));
        db->writeAlias(aliasFile, QStringLiteral("ZUBHISTORY"));
        // The history's exchange orders and trades repeat their numbers day by day.
        for (const char* table : {"Exch_File", "Trans_File"}) {
            const QString name = QString::fromLatin1(table);
            db->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_day").arg(name));
            // CREATE TABLE AS copies the column names but no keys or unique constraints, and WHERE
            // 0 copies no rows. The new table therefore accepts the same number on several days.
            db->exec(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %1_day WHERE 0").arg(name));
            db->exec(QStringLiteral("DROP TABLE %1_day").arg(name));
        }
        // One transaction for all the inserts; otherwise SQLite would commit each of the 90,000
        // rows by itself.
        db->exec(QStringLiteral("BEGIN"));
        int exch = 0, trades = 0;
        // 20000 / 30 + 1 is 667, so the last order, 19999, falls on day index 29, which is 1 March
        // 2024. With 666 a day the orders would spill over into a 31st day.
        const int perDay = kOrders / kDays + 1;
        for (int i = 0; i < kOrders; ++i) {
            const QDate day = kFirstDay.addDays(i / perDay);
            const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
            // Padded to seven digits, so sorting the numbers as text gives the order in which they
            // were made.
            const QString orderNo = QStringLiteral("H%1").arg(i, 7, 10, QLatin1Char('0'));
            const int seq = i % perDay;
            db->addRow(QStringLiteral("ZUBTrade_File"),
                       {{"Order_No", orderNo}, {"User_No", "U1"}, {"Account", "A1"},
                        {"Symbol", "00005"}, {"Order_Type", QString::number(i % 2)},
                        {"Quantity", 1000}, {"Limit_Price", 61.5}, {"Fill", 1000},
                        {"Status", "Comp"}, {"Exchange", "SEHK"},
                        {"DateTime_Created", date + QStringLiteral(" 10:00:00")},
                        {"DateTime_Modified", date + QStringLiteral(" 10:05:00")}});
            // One exchange order for even orders, two for odd ones: 30,000.
            for (int e = 0; e < (i % 2 ? 2 : 1); ++e, ++exch) {
                // seq starts again each day, so exchange numbers repeat: orders 5 and 672 both
                // have seq 5 and both write E5-0, one on 1 February and one on 2 February.
                const QString exchNo = QStringLiteral("E%1-%2").arg(seq).arg(e);
                db->addRow(QStringLiteral("Exch_File"),
                           {{"Exch_No", exchNo}, {"Order_No", orderNo}, {"user_no", "U1"},
                            {"Account", "A1"}, {"Symbol", "00005"}, {"Quantity", 500},
                            {"Price", 61.5}, {"Status", "Comp"}, {"Exchange", "SEHK"},
                            {"DateTime_Created", date + QStringLiteral(" 10:00:01")}});
                // One trade each, and a second for every third exchange order: 40,000.
                for (int t = 0; t < (exch % 3 == 0 ? 2 : 1); ++t, ++trades)
                    db->addRow(QStringLiteral("Trans_File"),
                               {{"Tran_No", QStringLiteral("T%1-%2-%3").arg(seq).arg(e).arg(t)},
                                {"Exch_No", exchNo}, {"user_no", "U1"}, {"Account", "A1"},
                                {"Symbol", "00005"}, {"Order_Type", QString::number(i % 2)},
                                {"Quantity", 250}, {"Trans_Price", 61.5}, {"Status", "Comp"},
                                {"DateTime_Created", date + QStringLiteral(" 10:00:02")}});
            }
        }
        db->exec(QStringLiteral("COMMIT"));
        // The exchange orders must match exactly, while the trades may fall short by one percent,
        // down to 39,600. qFatal ends the program, so nothing is timed on wrong data.
        if (exch != kExchOrders || trades < kTrades - kTrades / 100)
            qFatal("history bench: %d exchange orders, %d trades", exch, trades);
    }
};

// The first call builds the database and later calls return the same one. Callers make that call
// ahead of their timed loop.
Setup& setup() {
    static Setup s;
    return s;
}

// Dates are compared as text. A bare date sorts before the same date with a time, so 2024-02-01
// 10:00:00 is included.
const QString kFrom = QStringLiteral("2024-02-01");
// An exclusive end: midnight after the last day keeps all of 1 March in.
const QString kTo = QStringLiteral("2024-03-02 00:00:00");

// Binds the values by position, so they must follow the order of the placeholders in the
// statement. Every field of every row is fetched, and the number of rows is returned for the
// caller's check.
int readAll(rt::TDatabase* db, const QString& sql, const QVariantList& values) {
    rt::TQuery query(db);
    query.setSQL(sql);
    for (int i = 0; i < values.size(); ++i)
        query.Params(i).setValue(values.at(i));
    int rows = 0;
    for (query.Open(); !query.Eof(); query.Next(), ++rows)
        for (int f = 0; f < query.FieldCount(); ++f)
            benchmark::DoNotOptimize(query.Fields(f).Value());
    return rows;
}

// The list's three statements, the exchange orders through the same temporary table.
void BM_BareQueryFloor(benchmark::State& state) {
    setup();
    rt::TDatabase* db = TZubDM::GetInstance().GetDatabase(QStringLiteral("zubhistory"));
    for (auto _ : state) {
        int rows = readAll(db,
                           QStringLiteral("SELECT o.* FROM ZUBTrade_File o WHERE (o.User_No IN "
                                          "(:u0) OR o.runner IN (:r0)) AND o.DateTime_Created >= "
                                          ":f AND o.DateTime_Created < :t ORDER BY o.Order_No"),
                           {"U1", "U1", kFrom, kTo});
        {
            // The block destroys this query before the table it made is read. The period is
            // applied here, the user only in the SELECT that follows.
            rt::TQuery q(db);
            q.setSQL(QStringLiteral(
                "CREATE TEMP TABLE histexch AS SELECT e.*, o.Order_Type AS Order_Type, o.runner "
                "AS runner FROM Exch_File e JOIN ZUBTrade_File o ON e.Order_No = o.Order_No "
                "WHERE o.DateTime_Created >= :f AND o.DateTime_Created < :t"));
            q.Params(0).setValue(kFrom);
            q.Params(1).setValue(kTo);
            q.ExecSQL();
        }
        rows += readAll(db,
                        QStringLiteral("SELECT * FROM histexch WHERE user_no IN (:u0) OR runner "
                                       "IN (:r0) ORDER BY order_no, datetime_created"),
                        {"U1", "U1"});
        {
            // The table must go before the next pass, where creating it again under the same name
            // would fail.
            rt::TQuery q(db);
            q.setSQL(QStringLiteral("DROP TABLE histexch"));
            q.ExecSQL();
        }
        // The day is part of the join because exchange numbers repeat. Matched on Exch_No alone, a
        // trade of E5-0 would meet the E5-0 of all 30 days and come back 30 times. The test on the
        // order's date also drops trades that the left joins leave without an order.
        rows += readAll(
            db,
            QStringLiteral(
                "SELECT t.*, e.Order_No AS Order_No FROM Trans_File t LEFT JOIN Exch_File e ON "
                "t.Exch_No = e.Exch_No AND substr(t.DateTime_Created, 1, 10) = "
                "substr(e.DateTime_Created, 1, 10) LEFT JOIN ZUBTrade_File o ON e.Order_No = "
                "o.Order_No WHERE t.user_no IN (:u0) AND o.DateTime_Created >= :f AND "
                "o.DateTime_Created < :t ORDER BY o.DateTime_Created"),
            {"U1", kFrom, kTo});
        // Allows for the same one percent of trades as the setup, so at least 89,600 rows must
        // come back.
        if (rows < kOrders + kExchOrders + kTrades - kTrades / 100)
            state.SkipWithError("row count");
    }
    state.SetItemsProcessed(state.iterations() * (kOrders + kExchOrders + kTrades));
}
BENCHMARK(BM_BareQueryFloor)->Unit(benchmark::kMillisecond);

void BM_LoadHistory(benchmark::State& state) {
    setup();
    TZUBHistoryList list;
    list.LoadUserTable(QStringLiteral("U1"), QString());
    for (auto _ : state) {
        list.LoadHistory(QString(), kFrom, QStringLiteral("2024-03-01"));
        // The same list is loaded on every pass, so an exact count also shows that a load replaces
        // the previous one: orders adding up would give 40,000 on the second pass.
        if (list.getOrderCount() != kOrders || list.ParkedTradeCount() != 0)
            state.SkipWithError("orders or parked trades");
    }
    state.SetItemsProcessed(state.iterations() * (kOrders + kExchOrders + kTrades));
}
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond);

// The history list loaded once, shared, and a book showing it.
struct Shown {
    TZUBHistoryList list;
    std::unique_ptr<TKx2OrderHistoryBook> book;
    Shown() {
        setup();
        list.LoadUserTable(QStringLiteral("U1"), QString());
        list.LoadHistory(QString(), kFrom, QStringLiteral("2024-03-01"));
        // The book is not handed the list, so the instance must be set before the book is
        // constructed.
        TZUBHistoryList::SetInstance(&list);
        book = std::make_unique<TKx2OrderHistoryBook>();
        book->resize(1280, 1024);
        book->show();
    }
    // The book goes first, while the list it shows is still registered and alive; the list itself
    // is destroyed after this body.
    ~Shown() {
        book.reset();
        TZUBHistoryList::SetInstance(nullptr);
    }
};

Shown& shown() {
    return kx2bench::WidgetFixture<Shown>();
}

// A plain node of the floor's grid: its texts and children, nothing else.
struct TextNode : rt::TTreeGridNode {
    // Points back without owning; the parent owns its children, so destroying the root frees the
    // whole tree.
    TextNode* parent = nullptr;
    std::vector<std::unique_ptr<TextNode>> children;
    QStringList texts;
    rt::TTreeGridNode* NodeParent() const override { return parent; }
    int NodeCount() const override { return int(children.size()); }
    rt::TTreeGridNode* NodeChild(int i) const override { return children[size_t(i)].get(); }
    // value() gives an empty text for a column beyond the list instead of reading out of range.
    QString NodeText(int col) const override { return texts.value(col); }
};

// Walks the tree depth first, each node before its children, and adds one entry to both lists per
// node, so rows[i] and levels[i] belong together. The root itself is not recorded. An order with
// one exchange order and one trade gives levels 0, 1, 2.
void copyTexts(const rt::TTreeGrid& grid, rt::TTreeGridNode* from, QList<QStringList>& rows,
               QList<int>& levels, int level) {
    for (int i = 0; i < from->NodeCount(); ++i) {
        rt::TTreeGridNode* node = from->NodeChild(i);
        QStringList texts;
        for (int c = 0; c < grid.ColCount(); ++c)
            texts << grid.CellText(node, c);
        rows << texts;
        levels << level;
        copyTexts(grid, node, rows, levels, level + 1);
    }
}

void BM_HistoryBookReload(benchmark::State& state) {
    Shown& s = shown();
    for (auto _ : state)
        s.book->ReloadOrders();
    state.counters["rows"] = s.book->OrderGrid->RowCount();
}
BENCHMARK(BM_HistoryBookReload)->Unit(benchmark::kMillisecond);

// The texts the book shows, put into a grid of the same columns as a tree of plain nodes.
void BM_TreeGridFloor(benchmark::State& state) {
    Shown& s = shown();
    // Makes sure the book is filled before its texts are copied; the copying stays outside the
    // timed loop.
    s.book->ReloadOrders();
    const rt::TTreeGrid& source = *s.book->OrderGrid;
    QList<QStringList> rows;
    QList<int> levels;
    copyTexts(source, source.RootNode(), rows, levels, 0);
    QVector<rt::TTreeGridColumn> columns;
    for (int c = 0; c < source.ColCount(); ++c)
        columns << source.Column(c);
    rt::TTreeGrid grid;
    // The same size as the book's window.
    grid.resize(1280, 1024);
    grid.SetColumns(columns);
    grid.show();
    for (auto _ : state) {
        TextNode root;
        std::vector<TextNode*> path{&root};
        for (int i = 0; i < rows.size(); ++i) {
            // path holds the root and then the open ancestors, so cutting it to level + 1 leaves
            // the parent at the back. For levels 0, 1, 2, 0 the lengths are 1, 2, 3 and 1 again. A
            // level rises by at most one from row to row, so resize never has to add a null entry.
            path.resize(size_t(levels[i]) + 1);
            auto node = std::make_unique<TextNode>();
            node->parent = path.back();
            node->texts = rows[i];
            // Keeps the address, since node is empty once it has been moved into the children.
            TextNode* kept = node.get();
            path.back()->children.push_back(std::move(node));
            path.push_back(kept);
        }
        grid.BeginUpdate();
        grid.SetRootNode(&root);
        grid.NodesChanged();
        grid.EndUpdate();
        benchmark::DoNotOptimize(grid.RowCount());
        // The grid outlives this pass's tree, so it must let go of the root before the tree is
        // destroyed at the closing brace.
        grid.SetRootNode(nullptr);
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_TreeGridFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
