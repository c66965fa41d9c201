#include "MarginSimRelay.h"

#include "MdsSimulator.h"
#include "OrderServerSimulator.h"

namespace testpeer {

void relaySimulatedAccounts(OrderServerSimulator& orders, MdsSimulator& accounts) {
    orders.onSimulatedAccount = [&accounts](const QString& item, const QByteArray& pairs) {
        // The whole answer is the item's image: a run replaces the one before.
        accounts.setImage(item, pairs);
        accounts.pushUpdate(item, pairs);
    };
}

}  // namespace testpeer
