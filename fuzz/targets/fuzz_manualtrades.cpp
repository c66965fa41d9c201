// The order server's manual-trade replies (rows of LoadManualTrades and LoadManualSubOrders,
// by the line's first letter t or e) and the live trades of the order list (l) going into the
// executive's manual-trade list. After every row a kept record is found under its own number,
// a trade's figures are what its row said and finite, it names an exchange, and the list
// holds one trade per number whatever the case of the number's letters.
#include "FuzzSupport.h"
#include "SEHKManuList.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <QSet>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    TAEZUBSEHKManuList list;
    QSet<QString> numbers;  // the trade numbers kept so far, in one case
    for (const QByteArray& line : fuzz::lines(data, size)) {
        if (line.isEmpty())
            continue;
        const QByteArray row = line.mid(1);
        switch (line.at(0)) {
        case 't': {
            auto trade = std::make_unique<TzubSEHKManuTrade>();
            trade->ReadCommand(row);
            const QString no = trade->tradeNo;
            const double price = trade->fillPrice, qty = trade->fillQty;
            list.OnManualTrade(std::move(trade));
            numbers.insert(no.toUpper());
            const TzubSEHKManuTrade* kept = list.getTradeByTradeNum(no);
            if (!kept || kept->exchange.isEmpty() || !same(kept->fillPrice, price) || !same(kept->fillQty, qty) ||
                !std::isfinite(kept->fillPrice) || !std::isfinite(kept->fillQty))
                std::abort();
            break;
        }
        case 'e': {
            std::unique_ptr<TexchOrder> exch = TexchOrder::CreateFromCommand(row);
            const QString no = exch ? exch->orderNo : QString();
            const bool plain = exch && !dynamic_cast<TzubOrder*>(exch.get());
            list.OnManualSubOrder(std::move(exch));
            if (plain && !list.getExchByTradeNum(no))
                std::abort();
            break;
        }
        case 'l': {
            // A trade of the order list's stream: a manual one is kept, an exchange's own
            // (type 0) only passed on.
            std::unique_ptr<TzubTrade> trade = TzubTrade::CreateFromCommand(row);
            if (!trade)
                break;
            list.ReceiveManuTrade(trade.get(), nullptr);
            if (trade->tradeType != 0) {
                numbers.insert(trade->tradeNo.toUpper());
                const TzubSEHKManuTrade* kept = list.getTradeByTradeNum(trade->tradeNo);
                if (!kept || kept->exchange.isEmpty() || !same(kept->fillQty, trade->fillQty))
                    std::abort();
            }
            break;
        }
        default:
            break;
        }
        if (list.getTradeCount() != numbers.size())
            std::abort();
    }
    // Every kept trade is listed in order and readable by the monitor's columns.
    for (int i = 0; i < list.getTradeCount(); ++i) {
        TzubSEHKManuTrade* trade = list.getTradeByIndex(i);
        if (!trade)
            std::abort();
        for (const QString& name : trade->PublishedProperties())
            (void)trade->GetPropValue(name);
    }
    return 0;
}
