/*
 * Base filter that accepts each order and trade passed in.
 */
#include "Basefilter.h"

bool TFilter::filterExchs(const TexchOrder&) const {
    return true;
}

bool TFilter::filterTrades(const TzubTrade&) const {
    return true;
}
