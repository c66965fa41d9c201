// The order-data feed of the dealing desk: order, exchange-order, trade, company-trade and
// approval lines, interleaved with refreshes of a market, go into one order list the way the
// feed's items hand them on. After every step no list of the order list may hold a record
// that is not one of its own live records.
#include "FuzzSupport.h"
#include "exchOrder.h"
#include "subItem.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QSet>

#include <cstdlib>

namespace {

// Every record a list of the order list names must be one of its own.
void checkLinks(const TZUBOrderList& list) {
    QSet<const void*> orders, exchOrders, trades, cmpTrades;
    for (int i = 0; i < list.getOrderCount(); ++i)
        orders.insert(list.getOrderByIndex(i));
    for (int i = 0; i < list.getExchOrderCount(); ++i)
        exchOrders.insert(list.getExchOrderByIndex(i));
    for (int i = 0; i < list.getTradeCount(); ++i)
        trades.insert(list.getTradeByIndex(i));
    for (int i = 0; i < list.getCMPTradeCount(); ++i)
        cmpTrades.insert(list.getCMPTradeByIndex(i));
    const auto check = [](bool ok) {
        if (!ok)
            std::abort();
    };
    for (int i = 0; i < list.getOrderCount(); ++i) {
        const TzubOrder* o = list.getOrderByIndex(i);
        if (const TElHashList* children = o->exchOrderList())
            for (int j = 0; j < children->Count(); ++j)
                check(exchOrders.contains(children->GetByIndex(j)));
    }
    for (int i = 0; i < list.getExchOrderCount(); ++i) {
        const TexchOrder* e = list.getExchOrderByIndex(i);
        if (const TElHashList* own = e->tradeList())
            for (int j = 0; j < own->Count(); ++j)
                check(trades.contains(own->GetByIndex(j)));
        for (const TzubTrade* t : e->cmpTradeList())
            check(cmpTrades.contains(t));
    }
}

}  // namespace

// One line a step: "o", "e", "t", "c" or "a" and the record's attribute pairs
// ("o6|O1|13|U1|20|HKEX|"), or "r" and a market to refresh.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    TZUBOrderList list;
    TZUBOrderList::setInstance(&list);
    list.firstData = false;
    list.LoadUserTable("U1", "");
    // The feed item each kind of line comes on, and the handler the item calls.
    struct Feed {
        char kind;
        const char* key;
        void (TZUBOrderList::*handler)(void*);
    };
    static const Feed feeds[] = {
        {'o', "ORD_U1", &TZUBOrderList::OnZUBOrderReceived},
        {'e', "SUBORDER_HKEX", &TZUBOrderList::OnEXCHOrderReceived},
        {'t', "TRADE_HKEX", &TZUBOrderList::OnZUBTradeReceived},
        {'c', "CMPTRD_HKEX_U1", &TZUBOrderList::OnZUBTradeReceived},
        {'a', "APPR_U1", &TZUBOrderList::OnApproveOrderReceived},
    };
    TsubItem item;
    for (const QByteArray& raw : fuzz::lines(data, size, 64)) {
        if (raw.isEmpty())
            continue;
        const QByteArray pairs = raw.mid(1);
        if (raw.at(0) == 'r') {
            list.ClearOrdersByMarket({QString::fromLatin1(pairs.trimmed())});
            list.FireClearOrder();
            list.DispatchRefreshBODOrder();
        }
        for (const Feed& feed : feeds) {
            if (feed.kind != raw.at(0))
                continue;
            item.clear();
            item.key = QString::fromLatin1(feed.key);
            item.processCommand("image|" + QByteArray(feed.key) + "|" + pairs);
            (list.*feed.handler)(&item);
        }
        checkLinks(list);
    }
    TZUBOrderList::setInstance(nullptr);
    return 0;
}
