// A bulk order file of 5,000 rows read into rows, every field checked (accounts by a lookup of
// the same cost as a known account), against the floor of reading the same file with QFile
// and splitting it into lines and fields, in the same run.

#include "BulkOrderRecords.h"
#include "rtCodePage.h"
#include "../BenchWidgets.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

struct BulkFile {
    QTemporaryDir dir;
    QString path;
    QSet<QString> accounts;
    BulkFile() {
        path = dir.filePath(QStringLiteral("Basket.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("Account, Symbol, B/S, Qty, Price, Order Type, AHFT\r\n");
        for (int i = 0; i < 5000; ++i) {
            const QString account = QStringLiteral("A%1").arg(i % 50);
            accounts.insert(account);
            f.write(QStringLiteral("%1, %2, %3, %4, %5, Day Order, False\r\n")
                        .arg(account, QString::number(i % 900 + 1).rightJustified(5, u'0'),
                             i % 2 ? "S" : "B", QString::number(400 * (i % 7 + 1)),
                             QString::number(61.5 + (i % 40) * 0.05, 'f', 2))
                        .toLatin1());
        }
    }
    QStringList lines() const {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return rt::ansiToString(f.readAll())
            .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    }
};

BulkFile& file() {
    static BulkFile f;
    return f;
}

void BM_BulkFileToRows(benchmark::State& state) {
    BulkOrderPrice::TPriceRules prices;
    BulkOrderText::TParseContext context;
    context.Prices = &prices;
    const QSet<QString>& known = file().accounts;
    context.ValidateAccount = [&](QString& account) { return known.contains(account); };
    for (auto _ : state) {
        const QStringList lines = file().lines();
        std::vector<std::unique_ptr<TBulkOrderItem>> rows;
        QString error;
        for (int i = 1; i < lines.size(); ++i)
            if (!lines[i].trimmed().isEmpty())
                if (auto row = BulkOrderText::ParseFileLine(lines[i].trimmed(), context, error))
                    rows.push_back(std::move(row));
        if (rows.size() != 5000)
            state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BulkFileToRows)->Unit(benchmark::kMillisecond);

void BM_BulkFileReadAndSplitFloor(benchmark::State& state) {
    for (auto _ : state) {
        const QStringList lines = file().lines();
        qsizetype fields = 0;
        for (int i = 1; i < lines.size(); ++i)
            fields += lines[i].split(u',').size();
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_BulkFileReadAndSplitFloor)->Unit(benchmark::kMillisecond);

}  // namespace

// The send benchmarks hold a view: the program runs under an offscreen widget application.
int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
