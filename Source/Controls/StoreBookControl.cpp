/*
 * Moves orders between the tickets, the stored order list and the place-order callback. Storing
 * stamps the login user on the order and writes its text image behind "add|"; sending turns such a
 * text back into an order for OnResubmit. A failed send of a non-null item leaves its reason in
 * LastError and in the log.
 */
#include "StoreBookControl.h"

#include "StoredOrderList.h"
#include "zubLog.h"
#include "zubOrder.h"

namespace {

TStoreBookControl* g_control = nullptr;

}  // namespace

TStoreBookControl::TStoreBookControl(TStoredOrderList* list) : List(list) {}

TStoreBookControl* TStoreBookControl::GetInstance() {
    return g_control;
}

void TStoreBookControl::SetInstance(TStoreBookControl* control) {
    g_control = control;
}

bool TStoreBookControl::OnActionTaken(TzubOrder* order, int action) {
    if (!List || !order || action != 2)
        return false;
    const QString user = TStoredOrderList::LoginUser();
    // Set before the image is taken, so that the stored text carries the user submitStoreOrder
    // later compares.
    order->user = user;
    QString image;
    if (!order->TryImageMessage(image))
        return false;
    return List->insertStoreData(user, QStringLiteral("add|") + image);
}

bool TStoreBookControl::OnActionTaken(const std::shared_ptr<TStoredData>& item, int action) {
    if (!List || !item)
        return false;
    switch (action) {
        case 0:
            // The row stays until the order went, so a refused order can be sent again.
            if (!submitStoreOrder(item))
                return false;
            return List->deleteStoreData(item);
        case 1:
            return List->deleteStoreData(item);
        case 2:
            return List->insertStoreData(*item);
        default:
            return false;
    }
}

bool TStoreBookControl::submitStoreOrder(const std::shared_ptr<TStoredData>& item) {
    LastError.clear();
    if (!item)
        return false;
    if (!item->Data.startsWith(QLatin1String("add|"))) {
        LastError = QStringLiteral("The stored order is not a new order");
    } else {
        // The order lives only to the end of this block, so OnResubmit gets a pointer it must not
        // keep.
        std::unique_ptr<TzubOrder> order = TzubOrder::CreateFromCommand(item->Data);
        const QString user = TStoredOrderList::LoginUser();
        // Both the rebuilt order and its row must name the login user; a text that yields no order
        // gets the same message.
        if (!order || order->user != user || item->User != user)
            LastError = QStringLiteral("The stored order belongs to another user");
        else if (!OnResubmit)
            LastError = QStringLiteral("Orders cannot be sent now");
        else if (!OnResubmit(this, order.get()))
            LastError = QStringLiteral("The order was not sent");
        else
            return true;
    }
    zubLogMsg(QStringLiteral("Stored order %1 not sent: %2").arg(item->Key, LastError),
              zubLogError);
    return false;
}
