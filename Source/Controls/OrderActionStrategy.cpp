// The strategy entry checks its orders once when it starts watching them and again with
// the prices they are about to go at; only then are they placed without further checks.
#include "OrderActionControl.h"

#include "zubOrder.h"

bool TOrderActionControl::CheckStrategyOrder(const QList<TzubOrder*>& orders, bool showMessages) {
    if (orders.isEmpty())
        return false;
    for (TzubOrder* order : orders) {
        if (!order)
            return false;
        if (!CheckEntitlement(order, showMessages) || !CheckLotSizePriceRule(order, showMessages))
            return false;
        if (!RuleApplied &&
            (!CheckWarningQty(order, showMessages) || !CheckWarningPrice(order, showMessages)))
            return false;
        if (!CheckOrderAmount(order) || IsAOUnsupported(order, showMessages))
            return false;
    }
    return true;
}
