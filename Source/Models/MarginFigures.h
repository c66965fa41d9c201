#pragma once

#include <optional>

class TPortfolioClass;
class TPositionDataClass;

// The margin figures of an account or of one of its currency records, worked out once here
// so that every view that shows them (the margin monitor, the P & L monitor) reads the same.
namespace MarginFigures {

// The value a position adds to its account's market value, in the position's own currency:
// nominal price times the quantity (less the short-sold part unless whole), an option's
// premium times its contract size as well. Futures add nothing, nor (with the status rule) a
// symbol whose trading is not active.
double PositionMarketValue(TPositionDataClass* position, bool statusRule, bool whole);
// The market value of an account's holdings in the base currency: each holding's value above
// (less the short-sold part) at its currency's rate; a holding without a price item counts
// nothing. None while an option is held whose contract size its data do not give: a total
// without it is not the account's. The account views that show one market value of the
// account read this one.
std::optional<double> PortfolioMarketValue(TPortfolioClass* portfolio, bool statusRule);

// The net asset value of an account or of one of its currency records: its start-of-day
// cash (186) and the day's P&L its server books (607). The account views, the margin monitor
// and the margin simulation show it and the margin level is worked on it.
double NetAssetValue(double pl, double bodCash);

// Percentages; empty when the divisor is within 1e-10 of zero.
std::optional<double> Percent(double value, double divisor);
// Margin value (997) over cash (156).
std::optional<double> MarginUsageRatio(double marginValue, double cash);
// Cash over market value: a loan shows negative.
std::optional<double> LoanByMarket(double cash, double marketValue);
// The loan (the negative part of cash) over market value, as a positive share.
std::optional<double> LoanByMarketEx(double cash, double marketValue);
// Market value over the loan: how many times the holdings cover it.
std::optional<double> MarketOverLoan(double cash, double marketValue);
// The loan of an account: the negative part of its cash.
double LoanAmount(double cash);
// Whether a margin call counts: mode 5 calls on a positive figure, every other mode on a
// negative one.
bool MarginCallCounts(double marginCall, int showMarginCallMode);

}  // namespace MarginFigures
