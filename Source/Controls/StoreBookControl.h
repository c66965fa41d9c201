#pragma once

#include <QString>

#include <functional>
#include <memory>

class TStoredData;
class TStoredOrderList;
class TzubOrder;

// What the tickets and the store book call to store, delete and send stored orders.
class TStoreBookControl {
public:
    explicit TStoreBookControl(TStoredOrderList* list = nullptr);

    static TStoreBookControl* GetInstance();
    static void SetInstance(TStoreBookControl* control);

    // A ticket's store event: action 2 stores the order as an "add|" of the login user.
    bool OnActionTaken(TzubOrder* order, int action);
    // The store book's actions: 0 sends the item and, once the order went, deletes it;
    // 1 deletes it; 2 stores it.
    bool OnActionTaken(const std::shared_ptr<TStoredData>& item, int action);
    // Rebuilds the order of an item and hands it to OnResubmit. Only an "add|" of the login
    // user is sent: the text comes from a shared table and is not trusted further.
    bool submitStoreOrder(const std::shared_ptr<TStoredData>& item);

    TStoredOrderList* List = nullptr;
    // Bound to the order action service's place-order handler with all its checks.
    std::function<bool(TStoreBookControl* control, TzubOrder* order)> OnResubmit;
    // Why the last submit did not go (empty when it did).
    QString LastError;
};
