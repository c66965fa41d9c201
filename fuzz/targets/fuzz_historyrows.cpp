// The order server's history replies: rows of LoadHistoryOrders, LoadHistorySubOrders and
// LoadHistoryTrades (by the line's first letter o, e or t) go into one history list, which
// files exchange orders and trades by number and date and parks the early ones. After every
// row a kept record must be findable under its own key.
#include "FuzzSupport.h"
#include "AttrObject.h"
#include "OrderHistoryModel.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    TZUBHistoryList list;
    for (const QByteArray& line : fuzz::lines(data, size)) {
        if (line.isEmpty())
            continue;
        TAttrObject row;
        row.processCommand("customquery|1/1|" + line.mid(1));
        switch (line.at(0)) {
        case 'o':
            list.ReceiveOrder(HistoryOrderFromRow(row));
            break;
        case 'e': {
            auto e = HistoryExchOrderFromRow(row);
            const QString key = e ? TZUBHistoryList::ExchangeOrderKey(*e) : QString();
            TexchOrder* kept = list.AddExchangeOrder(std::move(e));
            if (kept && list.FindSubOrder(key) != kept)
                std::abort();
            break;
        }
        case 't': {
            auto t = HistoryTradeFromRow(row);
            const QString key = t ? TZUBHistoryList::TradeKey(*t) : QString();
            TzubTrade* kept = list.AddTrade(std::move(t));
            if (kept && list.FindTrade(key) != kept)
                std::abort();
            break;
        }
        default:
            break;
        }
    }
    list.FillMissingAveragePrices();
    return 0;
}
