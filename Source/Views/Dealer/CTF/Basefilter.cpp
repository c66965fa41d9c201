#include "Basefilter.h"

bool TFilter::filterOrders(const TzubOrder&) const {
    return true;
}

bool TFilter::filterExchs(const TexchOrder&) const {
    return true;
}

bool TFilter::filterTrades(const TzubTrade&) const {
    return true;
}
