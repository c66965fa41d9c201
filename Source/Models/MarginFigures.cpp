#include "MarginFigures.h"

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

double NetAssetValue(double pl, double bodCash) {
    return bodCash + pl;
}

double LoanAmount(double cash) {
    return std::min(cash, 0.0);
}

bool MarginCallCounts(double marginCall, int showMarginCallMode) {
    return showMarginCallMode == 5 ? marginCall > 1e-6 : marginCall < -1e-6;
}

}  // namespace MarginFigures
