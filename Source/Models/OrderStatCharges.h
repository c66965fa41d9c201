#pragma once

#include <QString>

namespace orderstatmodel {
class TOrderStatData;
}

// The rates a dealer types into the account order statistics, as fractions (0.0025 for
// 0.25 %) except the minimum brokerages, which are amounts.
struct TOrderStatRates {
    double MinBrokerage = 100, BrokerageRate = 0.0025;
    double MinBrokerageI = 100, BrokerageRateI = 0.00125;
    double StampRate = 0.001, TradingFeeRate = 0.00005, LevyRate = 0.00005, IclRate = 0.00002;

    // A rate text as typed: empty reads as 0; false for a text that is no plain decimal
    // number ("1..2"), which leaves the value alone.
    static bool ReadRate(const QString& text, double& value);
};

// Whether a symbol pays stamp duty: its static attribute 403 ("Y" pays, "N" does not) or,
// without one, its product type (22: stocks, 1, and 7 pay).
bool StampDutyApplies(const QString& flag403, const QString& productType22);

// Whether the typed rates charge a symbol of product type 22: they are a stock's brokerage and
// levies, while a future (2) or an option (3) pays its exchange's charges a contract, which the
// rates do not hold; such a row's charges are not known here.
bool TypedRatesCharge(const QString& productType22);

// Brokerage, transaction cost and the debit or credit of a statistics row and its price
// levels at the rates, and the row's average fill price (per unit of the instrument, in the
// row's currency). The I pair of brokerage rates serves the internet channel. Nothing is
// rounded here; the texts round. A row whose ChargesKnown is false gets no charges and no
// debit or credit, only its average. A row with PerOrderCharges (a derivative's whose orders
// state what the server charged) takes the sum of those instead of the rates.
void CalcOrderStatCharges(orderstatmodel::TOrderStatData& row, const TOrderStatRates& rates,
                          bool stampDuty, bool internetChannel, double currencyRate);
