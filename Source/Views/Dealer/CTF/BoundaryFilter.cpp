/*
 * Keeps a list of numeric bounds, one entry per record field, and tests orders and trades against
 * it. The setters find or create the entry through boundOf. The two filter methods then walk the
 * list, read the bounded field from the record and leave the comparison to passes. A filter with
 * no bounds accepts every record.
 */
#include "BoundaryFilter.h"

#include "CurrencyProcessor.h"
#include "exchOrder.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubTrade.h"

// Keeps one entry per field: setLowerBound(38, 200000) followed by setUpperBound(38, 500000) fills
// a single entry. The reference points into the vector, so it must not be kept across a later
// call, which may add an entry and move them.
Tbound& TBoundaryFilter::boundOf(int fieldId) {
    for (Tbound& bound : m_bounds)
        if (bound.fieldId == fieldId)
            return bound;
    m_bounds.push_back(Tbound{});
    m_bounds.back().fieldId = fieldId;
    return m_bounds.back();
}

void TBoundaryFilter::setLowerBound(int fieldId, double value) {
    Tbound& bound = boundOf(fieldId);
    bound.lowerBound = value;
    bound.lowerBoundSet = true;
}

void TBoundaryFilter::setUpperBound(int fieldId, double value) {
    Tbound& bound = boundOf(fieldId);
    bound.upperBound = value;
    bound.upperBoundSet = true;
}

double TBoundaryFilter::MarketValue(const QString& symbol, double price, double quantity) {
    const double value = price * quantity;
    TsubMgr* manager = TsubMgr::last();
    TsubItem* image = manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
    // Nothing received yet: the currency is not known.
    if (!image || image->state == 0)
        return value;
    const QString currency = image->getValue(23).trimmed();
    if (currency.isEmpty())
        return value;
    // A product of 5000 at a rate of 7.8 gives 39000; a rate of zero or less leaves 5000.
    const double rate = TCurrencyProcessor::RateOf(currency);
    return rate > 0 ? value * rate : value;
}

bool TBoundaryFilter::passes(const std::optional<double>& value, const Tbound& bound) const {
    if (!value)
        return true;
    // Negated comparisons also reject a NaN, and a value equal to the bound fails.
    if (bound.lowerBoundSet && !(*value > bound.lowerBound))
        return false;
    if (bound.upperBoundSet && !(*value < bound.upperBound))
        return false;
    return true;
}

bool TBoundaryFilter::accepts(const TexchOrder& order) const {
    for (const Tbound& bound : m_bounds) {
        std::optional<double> value;
        switch (bound.fieldId) {
            case 3: value = order.price; break;
            case 4: value = order.qty; break;
            case 34: value = order.fillQty; break;
            case 35: value = order.tag35; break;
            case 38: value = MarketValue(order.symbol, order.price, order.qty); break;
            case 42: value = order.price2; break;
            case 122: value = order.CalculateQueuQty(); break;
            default: break;
        }
        if (!passes(value, bound))
            return false;
    }
    return true;
}

bool TBoundaryFilter::filterExchs(const TexchOrder& order) const {
    return accepts(order);
}

bool TBoundaryFilter::filterTrades(const TzubTrade& trade) const {
    for (const Tbound& bound : m_bounds) {
        std::optional<double> value;
        switch (bound.fieldId) {
            case 3: value = trade.fillPrice; break;
            case 4: value = trade.fillQty; break;
            case 38: value = MarketValue(trade.symbol, trade.fillPrice, trade.fillQty); break;
            // The value stays empty here, so passes lets the trade through.
            default: break;
        }
        if (!passes(value, bound))
            return false;
    }
    return true;
}
