#pragma once

#include "Basefilter.h"

#include <QString>

#include <optional>
#include <vector>

// The bounds of one record field (an attribute id: 3 price, 4 quantity, 34 filled quantity,
// 35, 38 market value, 42 average price, 122 queued quantity).
class Tbound {
public:
    double upperBound = 0;
    double lowerBound = 0;
    bool upperBoundSet = false;
    bool lowerBoundSet = false;
    int fieldId = 0;
};

// Accepts a record when its value of every bounded field lies strictly inside the bounds; a
// field the record kind does not carry passes.
class TBoundaryFilter : public TFilter {
public:
    void setLowerBound(int fieldId, double value);
    void setUpperBound(int fieldId, double value);

    bool filterExchs(const TexchOrder& order) const override;
    bool filterTrades(const TzubTrade& trade) const override;

    // Price times quantity in the base currency, by the rate of the symbol's currency; the
    // plain product while the currency or its rate is not known.
    static double MarketValue(const QString& symbol, double price, double quantity);

private:
    Tbound& boundOf(int fieldId);
    bool passes(const std::optional<double>& value, const Tbound& bound) const;
    bool accepts(const TexchOrder& order) const;

    std::vector<Tbound> m_bounds;
};
