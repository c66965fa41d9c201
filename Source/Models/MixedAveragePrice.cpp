/*
 * Computes one average price for an account's position combined with a holding of the same symbol
 * elsewhere. MixedAvgInputOf first copies the needed figures out of the portfolio and position
 * into a plain struct; MixedAveragePrice then picks one of three formulas by mode and works on
 * that struct alone. The formulas return 0 where the quantity they would divide by is practically
 * zero.
 */
#include "MixedAveragePrice.h"

#include "PortfolioClass.h"
#include "PositionDataClass.h"
#include "zubTrade.h"

#include <algorithm>
#include <cmath>

namespace {

double mixedBodCost(const TMixedAvgInput& in) {
    if (!in.hasBod)
        return 0;
    // An average price below 1e-6 in size counts as not set, and the previous close stands in for
    // it.
    return std::fabs(in.bodAvgPrice) < 1e-6 ? in.bodPrevClose : in.bodAvgPrice;
}

double mixedDayCost(const TMixedAvgInput& in) {
    if (!in.hasPosition)
        return in.extPrice;
    const double b = mixedBodCost(in);
    const double moved = in.depositQty - in.withdrawQty;
    const double q = moved + in.bodQty + (in.buyQty - in.sellQty) + in.extQty;
    if (std::fabs(q) <= 1e-5)
        return 0;
    // With 100 at 10 from the day before, 50 bought for 600 and 50 outside at 14, this is (1000 +
    // 600 + 700) / 200 = 11.5. Deposits less withdrawals enter at the previous close.
    return (in.bodQty * b + (in.buyAmount - in.sellAmount) + in.extQty * in.extPrice + in.prevClose * moved) / q;
}

double mixedPrevClose(const TMixedAvgInput& in) {
    double amount = 0, q = 0;
    // A flat net position drops out with its buys, leaving just the outside holding, whose average
    // is then the previous close.
    if (in.hasPosition && std::fabs(in.netQty) >= 1e-7) {
        const double n = in.hasBod ? in.bodLong - in.bodShort : 0;
        // Sells play no part here. With 100 from the day before, a previous close of 10, 50 bought
        // for 600 and 50 outside: (1000 + 600 + 500) / 200 = 10.5.
        amount = in.prevClose * n + in.buyAmount;
        q = in.buyQty + n;
    }
    q += in.extQty;
    if (std::fabs(q) < 1e-7)
        return 0;
    amount += in.prevClose * in.extQty;
    return std::fabs(q) > 1e-6 ? amount / q : 0;
}

// One trade booked on the running holding r at cost `cost`: the part that covers the
// opposite side leaves at the running average, the rest at the trade's price.
void mixedBook(double& r, double& cost, double& avg, bool buy, double t, double price) {
    if (buy) {
        if (r >= 0) {
            cost += price * t;
        } else {
            // A short of 30 at 10 has cost -300. Buying 50 at 12 covers 30 at the average and
            // opens 20 at 12: -300 + 300 + 240 = 240, over 20 held is 12.
            const double o = std::min(std::fabs(t), std::fabs(r));
            cost += avg * o + price * (std::fabs(t) - o);
        }
        r += t;
    } else {
        if (r > 0) {
            const double o = std::min(std::fabs(t), std::fabs(r));
            cost -= avg * o + price * (std::fabs(t) - o);
        } else {
            cost -= price * t;
        }
        r -= t;
    }
    // Cost carries the sign of the holding, so a short of 20 with cost -240 averages 12; a flat
    // holding gets 0 instead of a division by zero.
    avg = r == 0 ? 0 : cost / r;
}

double mixedReplay(const TMixedAvgInput& in) {
    double r = 0, cost = 0, avg = 0;
    if (in.hasTrades && in.hasBod && (in.bodLong != 0 || in.bodShort != 0)) {
        r = in.bodLong - in.bodShort;
        cost = mixedBodCost(in) * r;
        avg = r == 0 ? 0 : cost / r;
    }
    for (const TMixedAvgInput::Trade& trade : in.trades)
        mixedBook(r, cost, avg, trade.buy, trade.qty, trade.price);
    // Must come after the trades, since the result depends on booking order. A quantity of 0
    // leaves the average where the trades put it.
    mixedBook(r, cost, avg, true, in.extQty, in.extPrice);
    return avg;
}

}  // namespace

double MixedAveragePrice(int mode, const TMixedAvgInput& in) {
    if (mode == 1)
        return mixedPrevClose(in);
    if (mode == 2)
        return mixedReplay(in);
    // Every mode other than 1 and 2 ends here.
    return mixedDayCost(in);
}

TMixedAvgInput MixedAvgInputOf(TPortfolioClass* portfolio, TPositionDataClass* p, double rowPrevClose, double extQty,
                               double extPrice) {
    TMixedAvgInput in;
    in.extQty = extQty;
    in.extPrice = extPrice;
    in.prevClose = rowPrevClose;
    // Without a position the row's own previous close stays in the input; with one, the position's
    // close replaces it below.
    if (!p)
        return in;
    in.hasPosition = true;
    in.netQty = p->GetNetQty();
    in.depositQty = p->DepositQty;
    in.withdrawQty = p->WithdrawQty;
    in.bodQty = p->BODQty;
    in.buyQty = p->GetBuyQty();
    in.sellQty = p->GetSellQty();
    in.buyAmount = p->BuyAmount;
    in.sellAmount = p->SellAmount;
    in.prevClose = p->GetPrevClose();
    TPositionDataClass* bod = portfolio ? portfolio->GetBODPosition(p->Key) : nullptr;
    if (bod) {
        in.hasBod = true;
        in.bodAvgPrice = bod->AvgPrice;
        in.bodPrevClose = bod->GetPrevClose();
        in.bodLong = bod->Qty;
        in.bodShort = bod->ShortQty;
    }
    if (portfolio) {
        // Counts trades of all symbols, before the filter below, so it can be true while the
        // trades list stays empty.
        in.hasTrades = portfolio->Trades.Count() > 0;
        for (int i = 0; i < portfolio->Trades.Count(); ++i) {
            const TzubTrade* trade = portfolio->Trades.At(i);
            if (!trade || trade->symbol != p->Symbol)
                continue;
            // A fill of a close-valued source (a stock transfer in, by default "S") counts at
            // the symbol's previous close, not at the price it was booked at.
            const double price = portfolio->IsTransferTrade(trade) ? p->GetPrevClose() : double(trade->fillPrice);
            in.trades << TMixedAvgInput::Trade{trade->side == 0, double(trade->fillQty), price};
        }
    }
    return in;
}
