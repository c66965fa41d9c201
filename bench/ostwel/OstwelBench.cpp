// The option calculator frame under a live underlying: each update of the underlying's last
// price goes through processUndMessage, which formats it into the price box and values the
// American call again (40 steps) with its delta, lamps and result boxes. The floor of the same
// run is the pricing library's _GetOptionPrice alone with the same inputs.
// The rate table: a reply of 5,000 padded rows cut into columns and read as (term, rate)
// rows, against a plain split of the same text into doubles.

#include "../BenchWidgets.h"
#include "Cabrosy.h"
#include "TIntRatePlugIn.h"
#include "dataPlugIn.h"
#include "optionFr.h"
#include "rtDateUtils.h"
#include "subItem.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

#include <vector>

namespace {

constexpr double kStrike = 380, kVol = 0.30, kRate = 0.03;

struct LiveCalculator {
    LiveCalculator() {
        frame.setToday(rt::EncodeDate(2026, 12, 1));
        frame.SetStyleIndex(1);
        frame.SetTypeIndex(0);
        frame.strikeEdit->setText(QStringLiteral("380"));
        frame.volEdit->setText(QStringLiteral("30"));
        frame.rateEdit->setText(QStringLiteral("3"));
        frame.priceEdit->setText(QStringLiteral("400"));
        frame.expDatePicker->setDate(QDate(2027, 6, 1));
        frame.calculateClick(frame.Button1);  // valuesReady from here on
        frame.priceCombo->setCurrentIndex(3);
        item.key = QStringLiteral("00700");
        item.state = 1;
    }
    Ostwel::ToptionFr frame;
    TsubItem item;
};

void BM_CalculatorUnderlyingUpdates(benchmark::State& state) {
    auto& live = kx2bench::WidgetFixture<LiveCalculator>();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            live.item.setValue(3, QString::number(400 + (i % 20) * 0.2, 'f', 2));
            live.frame.processUndMessage(&live.item);
        }
        benchmark::DoNotOptimize(live.frame.valueEdit->text());
    }
}
BENCHMARK(BM_CalculatorUnderlyingUpdates)->Unit(benchmark::kMillisecond);

void BM_CalculatorUpdatesFloor(benchmark::State& state) {
    const double years = (rt::EncodeDate(2027, 6, 1) - rt::EncodeDate(2026, 12, 1)) / 365;
    const RatePoint point{years, kRate};
    const RateList rates{1, &point};
    const RateList none{0, nullptr};
    double price = 0, delta = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            _GetOptionPrice(400 + (i % 20) * 0.2, kStrike, &price, years, CABROSY_AMERICAN, 40,
                            CABROSY_CALL, 40, 1e-9, &none, &rates, &rates, kVol, &delta);
        benchmark::DoNotOptimize(price);
    }
}
BENCHMARK(BM_CalculatorUpdatesFloor)->Unit(benchmark::kMillisecond);

QString rateReply() {
    QString text;
    for (int r = 0; r < 5000; ++r)
        text += QString::number(r * 0.01, 'f', 2).leftJustified(12) + u'|'
            + QString::number(0.03 + r * 1e-6, 'f', 6).leftJustified(12) + QStringLiteral("|\n");
    return text;
}

void BM_RateTable5000Rows(benchmark::State& state) {
    const QString reply = rateReply();
    for (auto _ : state) {
        Ostwel::dataPlugIn table;
        table.httpOnSuccess(reply);
        benchmark::DoNotOptimize(Ostwel::TIntRatePlugIn::rowsOf(table));
    }
}
BENCHMARK(BM_RateTable5000Rows)->Unit(benchmark::kMicrosecond);

void BM_RateTableSplitFloor(benchmark::State& state) {
    const QString reply = rateReply();
    for (auto _ : state) {
        std::vector<std::pair<double, double>> rows;
        for (const QString& line : reply.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList cells = line.split(u'|');
            rows.emplace_back(cells.value(0).trimmed().toDouble(),
                              cells.value(1).trimmed().toDouble());
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_RateTableSplitFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kx2bench::RunWithWidgets(argc, argv); }
