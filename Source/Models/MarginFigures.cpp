#include "MarginFigures.h"

#include "Account.h"
#include "PortfolioList.h"

#include "PLFilterRule.h"
#include "PortfolioClass.h"
#include "PositionDataClass.h"
#include "PriceClass.h"
#include "subItem.h"

#include <algorithm>
#include <cmath>

namespace MarginFigures {

namespace {
constexpr double kZero = 1e-10;
}

double PositionMarketValue(TPositionDataClass* position, bool statusRule, bool whole) {
    if (!position)
        return 0;
    if (position->GetProductType() == 2)
        return 0;
    TPriceClass* price = position->GetPriceItem();
    TsubItem* item = price ? price->GetSubItem() : nullptr;
    if (statusRule && !IsActiveTradingStatus(item ? item->getValue(5) : QString()))
        return 0;
    const double qty = whole ? position->Qty : position->Qty - position->ShortQty;
    return position->MarketValueAt(position->GetNominalPrice(), qty);
}

std::optional<double> PortfolioMarketValue(TPortfolioClass* portfolio, bool statusRule) {
    double total = 0;
    if (!portfolio)
        return total;
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        TPriceClass* price = p && !p->IsCurrency ? p->GetPriceItem() : nullptr;
        if (!price)
            continue;
        if (p->GetProductType() == 3 && std::fabs(p->GetNetQty()) > 1e-9 &&
            std::fabs(p->GetContractSize()) < 1e-8)
            return std::nullopt;
        total += price->ToBaseCurrency(PositionMarketValue(p, statusRule, false));
    }
    return total;
}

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

std::optional<double> LoanByMarketEx(double cash, double marketValue) {
    return Percent(std::fabs(std::min(cash, 0.0)), marketValue);
}

std::optional<double> MarketOverLoan(double cash, double marketValue) {
    return Percent(marketValue, std::fabs(std::min(cash, 0.0)));
}

std::optional<double> OpenFuturesPL(TPortfolioClass* portfolio, TPositionDataClass* p) {
    if (!portfolio || !p || p->IsCurrency || p->GetProductType() != 2)
        return 0.0;
    const double net = p->GetNetQty();
    if (std::fabs(net) < 1e-9)
        return 0.0;
    TPositionDataClass* bod = portfolio->BODPositions.Get(p->Key);
    const double bodLong = p->BODQty, bodShort = bod ? bod->ShortQty : 0;
    const double longCost =
        bodLong * (bod && std::fabs(bod->AvgPrice) > 1e-6 ? bod->AvgPrice : p->GetPrevClose());
    const double shortCost = bodShort > 1e-9 ? bodShort * bod->GetSPriceOrClose() : 0;
    // The open side's own average: the start's leg and the day's fills that opened on it.
    const double openQty = net > 0 ? bodLong + p->GetBuyQty() : bodShort + p->GetSellQty();
    const double openCost = net > 0 ? longCost + p->BuyAmount : shortCost + p->SellAmount;
    const double average = openQty > 1e-9 ? openCost / openQty : p->GetAvgPriceOrClose();
    return p->GetUnrealisedPL(average, net);
}

std::optional<double> NetAssetValueOf(TPortfolioClass* portfolio, double cash,
                                      const QString& currency) {
    const TPLFilterRule* engine = TPLFilterRule::GetInstance();
    const bool statusRule = engine ? engine->CheckSymbolStatus : true;
    // A record of one currency takes that currency's holdings in their own money; the
    // account and its TOTAL or GROUP records take every holding at its rate.
    const bool oneCurrency = !currency.isEmpty() && currency != QLatin1String("TOTAL") &&
                             currency != QLatin1String("GROUP") &&
                             currency != QLatin1String("ALLTOTAL");
    double total = cash;
    for (int i = 0; portfolio && i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        TPriceClass* price = p && !p->IsCurrency ? p->GetPriceItem() : nullptr;
        if (!price || (oneCurrency && p->GetCurrency() != currency))
            continue;
        if (p->GetProductType() == 3 && std::fabs(p->GetNetQty()) > 1e-9 &&
            std::fabs(p->GetContractSize()) < 1e-8)
            return std::nullopt;
        const std::optional<double> open = OpenFuturesPL(portfolio, p);
        if (!open)
            return std::nullopt;
        const double value = PositionMarketValue(p, statusRule, false) + *open;
        total += oneCurrency ? value : price->ToBaseCurrency(value);
    }
    return total;
}

std::optional<double> NetAssetValue(TAccount* account, const TMultiCurrencyData* record) {
    if (!account)
        return std::nullopt;
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list ? list->GetPortfolio(account->AccountID) : nullptr;
    const double cash = record ? record->CashBalance : account->CashBalance;
    if (!portfolio)
        return cash + (record ? record->MarketValue : account->MarketValue);
    return NetAssetValueOf(portfolio, cash, record ? record->Currency : QString());
}

double LoanAmount(double cash) {
    return std::min(cash, 0.0);
}

bool MarginCallCounts(double marginCall, int showMarginCallMode) {
    return showMarginCallMode == 5 ? marginCall > 1e-6 : marginCall < -1e-6;
}

}  // namespace MarginFigures
