// The chart's history replies: the bytes as an HTTP reply (code page 950) and as history-server
// lines, read by every reply handler for each chart period, custom intervals included.
#include "ChartLoader.h"
#include "FuzzSupport.h"
#include "StockChart.h"
#include "rtCodePage.h"

// Runs each chart type through its reply handlers, for the crashes and hangs they may show; no
// result is checked. Text handlers get the decoded input, line handlers the raw bytes of at most
// 256 lines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = rt::decodeCodePage(bytes, 950);
    const QList<QByteArray> lines = fuzz::lines(data, size, 256);
    for (TChartType type : {ctWeekly, ctDaily, ct5Min, ct1Min, ctTickbyTick, ctCustomize}) {
        // Only ctCustomize uses all three intervals, zero and negative included; the other types
        // stop after 15, which makes eight rounds per input.
        for (int interval : {15, 0, -3}) {
            // A new chart and manager each round keep one reply's data out of the next; the
            // manager points to the chart, so the chart is declared first.
            TStockChart chart;
            TChartDataManager mgr(&chart);
            mgr.sessionOpenTime = 0;
            mgr.sessionCloseTime = 1;
            TDataLoadRecord r;
            r.symbol = QStringLiteral("X");
            r.chartType = type;
            r.customInterval = interval;
            // Built from the three fields set above, so it comes after them.
            r.dataSymbol = MakeDataSymbol(r.symbol, type, interval);
            r.nextDayMarket = true;
            r.afterHoursStart = 0.7;
            if (type == ctWeekly || type == ctDaily) {
                mgr.InterdayHttpLoadedHandler(text, &r);
                mgr.InterdayHSIDLoadedHandler(lines, &r);
            } else if (type == ctTickbyTick) {
                mgr.TickByTickHttpLoadedHandler(text, &r);
            } else {
                mgr.IntervalHttpLoadedHandler(text, &r);
                mgr.IntervalHSIDLoadedHandler(lines, &r);
            }
            for (const QByteArray& l : lines)
                (void)TChartDataManager::IsLastMsg(l);
            if (type != ctCustomize)
                break;
        }
    }
    return 0;
}
