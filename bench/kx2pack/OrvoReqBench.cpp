// The booking system's requests: 10,000 rows of "orvoorder_state" read into order records by
// the loader, against the floor of a plain QSqlQuery walk of the same rows and columns with
// the same statement, in the same run.

#include "../BenchMain.h"
#include "DatabaseAccess.h"
#include "TestDatabase.h"
#include "orvoReqDB.h"
#include "zubOrder.h"

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <memory>

namespace {

// Fills one table with a known number of requests and reads it back in two ways, through the
// loader that builds order records and through a plain Qt query. The shared setup must run first
// in either benchmark, since it creates the database and the alias file for the session. Both
// loops compare the number of rows read with kRows and report an error if they differ.
constexpr int kRows = 10000;

struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<testpeer::TestDatabase> db;
    Setup() {
        const QString aliasFile = QDir(dir.path()).filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(QDir(dir.path()).filePath("broker.db"));
        db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
        db->addOrvoRequests();
        // Clears whatever rows the table already has, so that exactly kRows remain after the
        // inserts.
        db->exec(QStringLiteral("DELETE FROM orvoorder_state"));
        db->exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < kRows; ++i) {
            // One second per row from 09:00:00 on, so row 9999 gets 11:46:39. No two rows share a
            // time, which makes the sort by creation time unambiguous.
            const QString time = QStringLiteral("2024-01-02 %1:%2:%3")
                                     .arg(9 + i / 3600, 2, 10, QLatin1Char('0'))
                                     .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                     .arg(i % 60, 2, 10, QLatin1Char('0'));
            // Even rows get a null modification time, so both null and filled values are read.
            // Every third row, starting with row 0, is HKFE, which makes 3,334 of them against
            // 6,666 for SEHK.
            db->exec(QStringLiteral(
                         "INSERT INTO orvoorder_state VALUES (:no, :sub, 'A1', 0, '00005', 2000,"
                         " 61.5, 'U1', 0, 1, 'ADD', 0, :mod, :created, :exch, 'SEHK', 'Pend')"),
                     {QStringLiteral("V%1").arg(i), QStringLiteral("V%1-1").arg(i),
                      i % 2 ? QVariant(time) : QVariant(), time,
                      i % 3 ? QStringLiteral("SEHK") : QStringLiteral("HKFE")});
        }
        // The floor reads through a connection of its own and can see the rows only once they are
        // committed.
        db->exec(QStringLiteral("COMMIT"));
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// Covers both exchanges written by the setup, so the filter drops no row.
const QStringList kExchanges = {QStringLiteral("SEHK"), QStringLiteral("HKFE")};

void BM_PlainQueryFloor(benchmark::State& state) {
    Setup& s = setup();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
    db.setDatabaseName(s.db->filePath());
    db.open();
    for (auto _ : state) {
        QSqlQuery q(db);
        // Prepared again on every pass, so the preparation counts in the floor's time.
        q.prepare(QStringLiteral(
            "SELECT * FROM orvoorder_state WHERE Exchange IN (:x0,:x1) ORDER BY datetime_created"));
        // Bound by position: 0 is :x0 and 1 is :x1.
        q.bindValue(0, kExchanges[0]);
        q.bindValue(1, kExchanges[1]);
        q.exec();
        int rows = 0;
        for (; q.next(); ++rows) {
            const int columns = q.record().count();
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
        }
        if (rows != kRows)
            state.SkipWithError("row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainQueryFloor)->Unit(benchmark::kMillisecond);

void BM_OrvoReqIntoRecords(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        int rows = 0;
        // The callback owns each record and destroys it on return, so records do not pile up and
        // freeing them is part of the time.
        orderLoadOrvoReqByExchange(nullptr, [&rows](std::unique_ptr<TzubOrder> r) {
            benchmark::DoNotOptimize(r.get());
            ++rows;
        }, kExchanges);
        if (rows != kRows)
            state.SkipWithError("row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OrvoReqIntoRecords)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
