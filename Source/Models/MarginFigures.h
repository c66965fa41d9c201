#pragma once

#include <QString>

#include <optional>
#include <vector>

class TAccount;
class TMultiCurrencyData;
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

// The P&L a futures holding has not yet booked: (price - the average of the contracts still
// open) x the open contracts x contract size, in the holding's own currency. A closing fill's
// P&L is in the cash already, so the average is that of the side still open (the start's and
// the day's opening fills), not the day's net amount over the quantity. None without a price
// or a contract size; 0 for anything but a future.
std::optional<double> OpenFuturesPL(TPortfolioClass* portfolio, TPositionDataClass* position);

// The net asset value of an account: its cash now (156) plus its holdings at their price
// (PortfolioMarketValue) plus its open futures' P&L, in the base currency. With a currency
// record of the account, the record's cash plus the holdings of that currency in its own money
// (a TOTAL or GROUP record takes every holding at its rate). An account whose holdings this
// program does not follow adds its server's market value (998) instead. None while a holding's
// value is not known (an option or a future without its size). Every view that shows NAV
// (Account Info, 3 in 1, the margin monitor, the margin simulation) and the margin level read
// this one; the server's P&L (607) on the start-of-day cash (186) leaves out the holdings
// bought before the day and the market's move on them.
std::optional<double> NetAssetValue(TAccount* account, const TMultiCurrencyData* record = nullptr);
// The same on a portfolio and the cash beside it; a currency code takes that currency's
// holdings only, in its own money.
std::optional<double> NetAssetValueOf(TPortfolioClass* portfolio, double cash,
                                      const QString& currency);
// What each holding adds to a net asset value, valued once: its currency, its value in that
// currency and at its rate (none when it cannot be valued), in the portfolio's order. A view
// that shows the account's records in several currencies values the holdings once for all.
struct TNavHolding {
    QString Currency;
    std::optional<double> Value;
    double Base = 0;
};
std::vector<TNavHolding> NavHoldingsOf(TPortfolioClass* portfolio);
// NetAssetValueOf from the holdings so valued.
std::optional<double> NetAssetValueFrom(const std::vector<TNavHolding>& holdings, double cash,
                                        const QString& currency);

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
