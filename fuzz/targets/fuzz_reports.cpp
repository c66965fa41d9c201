// The report writers on records the server sent: the first line is an order, the second a
// trade. The fixed-width Vorn record must stay one line of 274 characters whatever the
// fields hold, and the comma-separated rows must be built without fault.
#include "FuzzSupport.h"
#include "customerReports.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QList<QByteArray> lines = fuzz::lines(data, size, 2);
    if (lines.size() < 2)
        return 0;
    std::unique_ptr<TzubOrder> order = TzubOrder::CreateFromCommand(lines[0]);
    std::unique_ptr<TzubTrade> trade = TzubTrade::CreateFromCommand(lines[1]);
    if (!order || !trade)
        return 0;
    TCustomReport report(nullptr, nullptr, true, QStringLiteral("A1"));
    QString error;
    const QString record = report.GetVornTradeReportStr(order.get(), trade.get(), &error);
    if (error.isEmpty() &&
        (record.size() != 274 || record.contains(u'\r') || record.contains(u'\n')))
        std::abort();
    (void)report.GetReportTradeStr(order.get(), trade.get());
    (void)report.getReportOrderStr(order.get());
    (void)report.getReportAggregatedOrderStr(order.get());
    return 0;
}
