/*
 * Values an account's holdings and derives its ratios and net asset value from them. An empty
 * optional means "not known" and is kept apart from zero, so a holding that cannot be valued
 * empties a total instead of dropping out of it. Net asset value runs from NetAssetValue through
 * NavHoldingsOf, which values the positions, to NetAssetValueFrom, which adds up those a currency
 * calls for. Futures go their own way: PositionMarketValue gives them 0 and OpenFuturesPL their
 * open profit, so the two can be added without counting a holding twice. No state is kept between
 * calls.
 */
#include "MarginFigures.h"

#include "Account.h"
#include "PortfolioList.h"

#include "PLFilterRule.h"
#include "PortfolioClass.h"
#include "PositionDataClass.h"
#include "PriceClass.h"
#include "subItem.h"
#include "zubTrade.h"

#include <algorithm>
#include <cmath>

namespace MarginFigures {

namespace {
constexpr double kZero = 1e-10;
}

double PositionMarketValue(TPositionDataClass* position, bool statusRule, bool whole) {
    if (!position)
        return 0;
    // Type 2 is a future; its worth enters through OpenFuturesPL instead.
    if (position->GetProductType() == 2)
        return 0;
    TPriceClass* price = position->GetPriceItem();
    TsubItem* item = price ? price->GetSubItem() : nullptr;
    if (statusRule && !IsActiveTradingStatus(item ? item->getValue(5) : QString()))
        return 0;
    // With Qty 100 and ShortQty 30 this values 70, or all 100 when whole is set.
    const double qty = whole ? position->Qty : position->Qty - position->ShortQty;
    return position->MarketValueAt(position->GetNominalPrice(), qty);
}

std::optional<double> PortfolioMarketValue(TPortfolioClass* portfolio, bool statusRule) {
    double total = 0;
    // No portfolio gives 0, not an empty result: there is nothing held that could not be valued.
    if (!portfolio)
        return total;
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        TPriceClass* price = p && !p->IsCurrency ? p->GetPriceItem() : nullptr;
        if (!price)
            continue;
        // Only an option actually held empties the total; one with a net quantity of zero is
        // harmless without its size.
        if (p->GetProductType() == 3 && std::fabs(p->GetNetQty()) > 1e-9 &&
            std::fabs(p->GetContractSize()) < 1e-8)
            return std::nullopt;
        // Converted one by one, because positions in different currencies cannot be added first.
        total += price->ToBaseCurrency(PositionMarketValue(p, statusRule, false));
    }
    return total;
}

// The sign is kept and a negative divisor is accepted: 50 over 200 gives 25, -50 over 200 gives
// -25.
std::optional<double> Percent(double value, double divisor) {
    if (std::fabs(divisor) <= kZero)
        return std::nullopt;
    return value / divisor * 100;
}

std::optional<double> MarginUsageRatio(double marginValue, double cash) {
    return Percent(marginValue, cash);
}

std::optional<double> LoanByMarket(double cash, double marketValue) {
    return Percent(cash, marketValue);
}

// Cash of -50 against a market value of 200 gives 25, where LoanByMarket gives -25. Cash of +50 is
// no loan and gives 0, where LoanByMarket gives 25.
std::optional<double> LoanByMarketEx(double cash, double marketValue) {
    return Percent(std::fabs(std::min(cash, 0.0)), marketValue);
}

// Cash of -50 against 200 gives 400. Without a loan the divisor is 0, so the result is empty.
std::optional<double> MarketOverLoan(double cash, double marketValue) {
    return Percent(marketValue, std::fabs(std::min(cash, 0.0)));
}

namespace {

// The average of a future's contracts still open, worked along the day's fills in the order the
// market made them from the start's leg: a fill that closes leaves the average, one that opens
// (or reverses) averages its price in. None when the portfolio's trades do not add up to the
// holding (a trade still waiting for its order).
std::optional<double> OpenAverageAlongFills(TPortfolioClass* portfolio, TPositionDataClass* p,
                                            double net, double startNet, double startAverage) {
    QList<TzubTrade*> fills;
    for (int i = 0; i < portfolio->Trades.Count(); ++i) {
        TzubTrade* t = portfolio->Trades.At(i);
        if (t && std::fabs(t->fillPrice) > 1e-12 && std::fabs(t->fillQty) > 1e-12 &&
            !portfolio->IsTransferTrade(t) && GetPositionKey(t) == p->Key)
            fills << t;
    }
    // The average depends on the order of the fills, so fills with equal times keep the order the
    // portfolio holds them in.
    std::stable_sort(fills.begin(), fills.end(), [](const TzubTrade* a, const TzubTrade* b) {
        return a->exeTime < b->exeTime;
    });
    // qty is signed, long above zero. Starting with 10 at 100, a sale of 4 leaves 6 at 100; a
    // purchase of 6 at 120 then gives 12 at (600 + 720) / 12 = 110.
    double qty = startNet, average = startAverage;
    for (const TzubTrade* t : std::as_const(fills)) {
        const double sign = t->side == 0 ? 1 : t->side == 1 ? -1 : 0;
        double opening = t->fillQty;
        // A negative product means the fill goes against the holding. Long 2 and a sale of 5: two
        // contracts close, and the other three open a short below at the sale's price.
        if (qty * sign < 0) {
            const double closing = std::min(std::fabs(qty), opening);
            qty += sign * closing;
            opening -= closing;
            // Clears rounding residue together with the old side's average, so that neither leaks
            // into the next opening fill.
            if (std::fabs(qty) < 1e-9)
                qty = average = 0;
        }
        if (opening > 1e-12 && sign != 0) {
            average =
                (average * std::fabs(qty) + t->fillPrice * opening) / (std::fabs(qty) + opening);
            qty += sign * opening;
        }
    }
    // The walk can be trusted only if it ends at the quantity held; otherwise OpenFuturesPL falls
    // back to the day's totals.
    if (std::fabs(qty - net) > 1e-6)
        return std::nullopt;
    return average;
}

}  // namespace

std::optional<double> OpenFuturesPL(TPortfolioClass* portfolio, TPositionDataClass* p) {
    if (!portfolio || !p || p->IsCurrency || p->GetProductType() != 2)
        return 0.0;
    const double net = p->GetNetQty();
    if (std::fabs(net) < 1e-9)
        return 0.0;
    TPositionDataClass* bod = portfolio->BODPositions.Get(p->Key);
    const double bodLong = p->BODQty, bodShort = bod ? bod->ShortQty : 0;
    // A start average that is missing or near zero is replaced by the previous close.
    const double longAverage =
        bod && std::fabs(bod->AvgPrice) > 1e-6 ? bod->AvgPrice : p->GetPrevClose();
    const double shortAverage = bodShort > 1e-9 ? bod->GetSPriceOrClose() : 0;
    const double startNet = bodLong - bodShort;
    // The start legs are netted and the larger side gives the average: long 5 and short 2 start as
    // 3 at the long average.
    const double startAverage = startNet > 0 ? longAverage : startNet < 0 ? shortAverage : 0;
    std::optional<double> average =
        OpenAverageAlongFills(portfolio, p, net, startNet, startAverage);
    if (!average) {
        // Without the fills in order: the open side's start leg and every fill that opened on it.
        const double openQty = net > 0 ? bodLong + p->GetBuyQty() : bodShort + p->GetSellQty();
        // Closing fills stay out of both sums. Ten at 100 from the start and ten bought for a
        // BuyAmount of 1200 give 2200 / 20 = 110.
        const double openCost = net > 0 ? bodLong * longAverage + p->BuyAmount
                                        : bodShort * shortAverage + p->SellAmount;
        average = openQty > 1e-9 ? openCost / openQty : p->GetAvgPriceOrClose();
    }
    return p->GetUnrealisedPL(*average, net);
}

std::vector<TNavHolding> NavHoldingsOf(TPortfolioClass* portfolio) {
    const TPLFilterRule* engine = TPLFilterRule::GetInstance();
    // With no filter engine the status rule applies.
    const bool statusRule = engine ? engine->CheckSymbolStatus : true;
    std::vector<TNavHolding> holdings;
    for (int i = 0; portfolio && i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        TPriceClass* price = p && !p->IsCurrency ? p->GetPriceItem() : nullptr;
        if (!price)
            continue;
        // The entry is added before the checks, so a holding that cannot be valued stays in the
        // list with its currency and an empty Value. NetAssetValueFrom relies on this to tell
        // "unknown" from "not held".
        TNavHolding& h = holdings.emplace_back();
        h.Currency = p->GetCurrency();
        if (p->GetProductType() == 3 && std::fabs(p->GetNetQty()) > 1e-9 &&
            std::fabs(p->GetContractSize()) < 1e-8)
            continue;
        const std::optional<double> open = OpenFuturesPL(portfolio, p);
        if (!open)
            continue;
        // One of the two terms is 0 for any holding: the market value for a future, the open P&L
        // for the rest.
        h.Value = PositionMarketValue(p, statusRule, false) + *open;
        h.Base = price->ToBaseCurrency(*h.Value);
    }
    return holdings;
}

std::optional<double> NetAssetValueFrom(const std::vector<TNavHolding>& holdings, double cash,
                                        const QString& currency) {
    // A record of one currency takes that currency's holdings in their own money; the
    // account and its TOTAL or GROUP records take every holding at its rate.
    const bool oneCurrency = !currency.isEmpty() && currency != QLatin1String("TOTAL") &&
                             currency != QLatin1String("GROUP") &&
                             currency != QLatin1String("ALLTOTAL");
    double total = cash;
    for (const TNavHolding& h : holdings) {
        // The currency is tested before the value, so an option without its size in one currency
        // does not empty another currency's record.
        if (oneCurrency && h.Currency != currency)
            continue;
        if (!h.Value)
            return std::nullopt;
        // With cash 100 and one USD holding worth 50, or 390 at its rate, a USD record gives 150
        // and a TOTAL record 490.
        total += oneCurrency ? *h.Value : h.Base;
    }
    return total;
}

std::optional<double> NetAssetValueOf(TPortfolioClass* portfolio, double cash,
                                      const QString& currency) {
    return NetAssetValueFrom(NavHoldingsOf(portfolio), cash, currency);
}

std::optional<double> NetAssetValue(TAccount* account, const TMultiCurrencyData* record) {
    if (!account)
        return std::nullopt;
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list ? list->GetPortfolio(account->AccountID) : nullptr;
    // The record's own cash goes with the record's currency; mixing in the account's cash would
    // add other currencies to it.
    const double cash = record ? record->CashBalance : account->CashBalance;
    if (!portfolio)
        return cash + (record ? record->MarketValue : account->MarketValue);
    return NetAssetValueOf(portfolio, cash, record ? record->Currency : QString());
}

// Keeps the sign: -50 stays -50, and positive cash gives 0.
double LoanAmount(double cash) {
    return std::min(cash, 0.0);
}

// A figure within 1e-6 of zero counts in neither mode, so rounding residue raises no call.
bool MarginCallCounts(double marginCall, int showMarginCallMode) {
    return showMarginCallMode == 5 ? marginCall > 1e-6 : marginCall < -1e-6;
}

}  // namespace MarginFigures
