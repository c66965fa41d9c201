/*
 * Tries an order out on a position without sending it: one routine books the order into the
 * position's quantity and amount totals, one recognises a spread symbol, and one turns a spread
 * order into single-leg copies that can be booked the same way. No state is kept between calls,
 * and the order passed in is never changed; results go to the caller's position or vector. Usable
 * static data takes precedence over the text of the symbol, which serves as the fallback.
 */
#include "MarginSimulation.h"

#include "PositionDataClass.h"
#include "zubOrder.h"

#include <cmath>

// The amount is plain price times quantity, with no contract multiplier. A sale of 3 at 20 with
// code 2 takes 3 off Qty and adds 3 and 60 to both the sell totals and the sell-close bucket. An
// unlisted open/close code moves the totals only, and a side other than 0 or 1 changes nothing.
void ApplySimulatedOrder(TPositionDataClass& p, const TzubOrder& order) {
    const double q = order.qty, amount = order.price * order.qty;
    if (order.side == 1) {
        p.Qty -= q;
        p.SellQty += q;
        p.SellAmount += amount;
        switch (order.openClose) {
        case 1:
            p.SellOpenQty += q;
            p.SellOpenAmount += amount;
            break;
        case 2:
            p.SellCloseQty += q;
            p.SellCloseAmount += amount;
            break;
        case 4:
            p.SellCloseTodayQty += q;
            p.SellCloseTodayAmount += amount;
            break;
        default:
            break;
        }
    } else if (order.side == 0) {
        p.Qty += q;
        p.BuyQty += q;
        p.BuyAmount += amount;
        switch (order.openClose) {
        case 1:
            p.BuyOpenQty += q;
            p.BuyOpenAmount += amount;
            break;
        case 2:
            p.BuyCloseQty += q;
            p.BuyCloseAmount += amount;
            break;
        case 4:
            p.BuyCloseTodayQty += q;
            p.BuyCloseTodayAmount += amount;
            break;
        default:
            break;
        }
    }
}

bool IsMultiLegSymbol(const QString& symbol, const TLegStatic& data) {
    const QString count = data.legCount.trimmed();
    // A count that is present decides alone: "1" or unreadable text answers false even when the
    // symbol has a slash. A blank count falls through to the slash test.
    if (data.arrived && !count.isEmpty()) {
        bool ok = false;
        const int legs = count.toInt(&ok);
        return ok && legs >= 2;
    }
    return symbol.contains(u'/');
}

namespace marginsim {

std::unique_ptr<TzubOrder> legOf(const TzubOrder& order, const QString& symbol, double qty, bool swap) {
    auto leg = std::make_unique<TzubOrder>();
    leg->assign(order);
    leg->symbol = symbol;
    leg->qty = qty;
    // Swapping is 1 - side, so it is limited to sides 0 and 1; another side code is copied
    // unchanged.
    if (swap && (order.side == 0 || order.side == 1))
        leg->side = 1 - order.side;
    return leg;
}

}  // namespace marginsim

bool SplitSimulatedLegs(const TzubOrder& order, const TLegStatic& data,
                        std::vector<std::unique_ptr<TzubOrder>>& legs) {
    using marginsim::legOf;
    if (data.arrived) {
        // Empty entries stay in the list so that each symbol keeps the index of its ratio. With
        // "A:B", "1:-2" and a purchase of 5, the legs are a purchase of 5 A and a sale of 10 B.
        const QStringList symbols = data.legSymbols.split(u':');
        QList<int> ratios;
        for (const QString& raw : data.ratios.split(u':')) {
            const QString text = raw.trimmed();
            if (text.isEmpty())
                continue;
            bool ok = false;
            const int ratio = text.toInt(&ok);
            if (!ok || ratio == 0) {
                // One unreadable or zero ratio discards them all. The sizes then cannot match,
                // because split returns at least one entry, and the slash fallback takes over.
                ratios.clear();
                break;
            }
            ratios << ratio;
        }
        QStringList named;
        for (const QString& s : symbols)
            if (!s.trimmed().isEmpty())
                named << s.trimmed();
        if (!named.isEmpty() && ratios.size() == symbols.size()) {
            for (int i = 0; i < symbols.size(); ++i) {
                const QString leg = symbols[i].trimmed();
                if (leg.isEmpty())
                    continue;
                legs.push_back(legOf(order, leg, std::abs(ratios[i]) * order.qty, ratios[i] < 0));
            }
            return true;
        }
    }
    const int slash = order.symbol.indexOf(u'/');
    if (slash < 0)
        return false;
    const QString near = order.symbol.left(slash);
    const int p = slash + 1, n = order.symbol.size();
    // The far leg reuses the start of the near symbol, less as many characters as follow the
    // slash. For "HSIZ4/F5" that keeps 5 - 2 = 3 characters and gives "HSIF5". A tail longer than
    // the near symbol makes this negative, and the tail then stands alone.
    const int keep = (p - 1) - (n - p);
    const QString far = order.symbol.left(qMax(0, keep)) + order.symbol.mid(slash + 1);
    legs.push_back(legOf(order, near, order.qty, true));
    legs.push_back(legOf(order, far, order.qty, false));
    return true;
}
