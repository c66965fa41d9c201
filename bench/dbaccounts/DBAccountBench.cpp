// One batch tick of the desk's account model: 1,000 customer rows of an SQLite file applied
// to new accounts, each announced on "CID_NEWACCOUNTLOADED", against the floor of reading
// the same rows of the same statement with a bare query loop.

#include "AccountModel.h"
#include "DatabaseAccess.h"
#include "TestDatabase.h"
#include "UserConfigMgr.h"
#include "dbAccountModel.h"
#include "rtDatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

// The number of customers inserted, and the count both benchmarks demand of each pass.
constexpr int kRows = 1000;

struct Setup {
    // Declared before the database so that it is destroyed after it: the directory is removed once
    // the database object is gone.
    QTemporaryDir dir;
    std::unique_ptr<testpeer::TestDatabase> db;
    Setup() {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        const QString aliasFile = QDir(dir.path()).filePath("dbalias.ini");
        // The session is pointed at the alias file in the temporary directory, and the alias
        // ZUBDATA is written there for the new file; the floor finds the database by that name.
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(QDir(dir.path()).filePath("zub.db"));
        db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
        // One transaction around all the inserts; SQLite would otherwise commit each of them on
        // its own, which is far slower on a file.
        db->exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < kRows; ++i) {
            // Ids run from A00000 to A00999 and tie a customer to its row in bod_customer_file.
            // The amounts differ by row and by table: row 5 has a cash balance of 1005 in the
            // first and 905 in the second.
            const QString id = QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'));
            db->addCustomer(id, QStringLiteral("U1"),
                            {{"First_Name", "Tai Man"},
                             {"Family_Name", "CHAN"},
                             {"Account_Name", QByteArray("CHAN TAI MAN")},
                             {"Mobile", "91234567"},
                             {"MobileCCode", "852"},
                             {"Cash_Bal", 1000.0 + i},
                             {"limit", 5000.0 + i},
                             {"Customer_Type", "VIP"}});
            db->addRow(QStringLiteral("bod_customer_file"),
                       {{"account", id}, {"limit", 4000.0 + i}, {"cash_Bal", 900.0 + i}});
        }
        db->exec(QStringLiteral("COMMIT"));
    }
};

// Created on the first call and shared. Both benchmarks call it ahead of their loops, so filling
// the database is not timed.
Setup& setup() {
    static Setup s;
    return s;
}

// The model's own statement, read field by field with nothing applied.
void BM_BareQueryFloor(benchmark::State& state) {
    setup();
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(QStringLiteral("ZUBDATA"));
    TDBAccountModel probe;
    // The text is taken from the model, so the floor follows any change to its statement; the user
    // is bound as a parameter, and U1 owns all the inserted rows.
    const QString sql = probe.AccountQueryText() + QStringLiteral(" where c.user_no = :p0");
    for (auto _ : state) {
        // A new query in each pass, so setting it up and opening it are timed along with the
        // reading.
        rt::TQuery query(database);
        query.setSQL(sql);
        query.Params(0).setValue(QStringLiteral("U1"));
        int rows = 0;
        for (query.Open(); !query.Eof(); query.Next(), ++rows)
            for (int f = 0; f < query.FieldCount(); ++f)
                benchmark::DoNotOptimize(query.Fields(f).Value());
        if (rows != kRows)
            state.SkipWithError("row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BareQueryFloor)->Unit(benchmark::kMillisecond);

// Queue the user's accounts and run one timer tick: every row becomes an account.
void BM_BatchTick(benchmark::State& state) {
    setup();
    int announced = 0;
    for (auto _ : state) {
        // Each pass needs an empty model; building it and subscribing to the channel stay out of
        // the figure.
        state.PauseTiming();
        auto model = std::make_unique<TDBAccountModel>();
        model->setCurrentUserID(QStringLiteral("U1"));
        TNotifyHandle handle = model->ListenChannel(
            CID_NEWACCOUNTLOADED, [&](TObjectRef, TObjectRef) { ++announced; }, &announced);
        state.ResumeTiming();
        model->LoadUserAccounts(QStringLiteral("U1"), true, false);
        // Called directly, so no waiting for a timer is measured. The count below holds only if
        // this one tick took in all the rows.
        model->ProcessAccountBatch();
        state.PauseTiming();
        if (model->Accounts.Count() != kRows)
            state.SkipWithError("account count");
        // The subscription is let go while the model it came from still exists.
        handle = TNotifyHandle();
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    // The count runs over all passes, so it is divided by them: 1,000 means one announcement per
    // row.
    state.counters["announced"] = double(announced) / double(state.iterations());
}
BENCHMARK(BM_BatchTick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Created ahead of the benchmarks and kept until they have all run, as the Qt parts they use
    // expect an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
