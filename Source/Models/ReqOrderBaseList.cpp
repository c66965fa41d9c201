/*
 * Holds the current request list and a separate channel that tells listeners about changed
 * requests. A listener registers under a key, FireRequestChange hands it the order, and the same
 * key removes it again.
 */
#include "ReqOrderBaseList.h"

#include "zubOrder.h"

namespace {

TZUBReqOrderBaseList* g_requests = nullptr;

// The request channel is the class's, not one list's: listeners register before any list
// exists and stay across a replaced list.
TChangeNotifier& requestChannel() {
    static TChangeNotifier notifier;
    return notifier;
}

}  // namespace

TRequestItem::TRequestItem() = default;
// Defined here because the header only forward-declares TzubOrder, and the unique_ptr needs the
// full type to delete it.
TRequestItem::~TRequestItem() = default;

TZUBReqOrderBaseList::TZUBReqOrderBaseList() = default;

TZUBReqOrderBaseList::~TZUBReqOrderBaseList() {
    // Destroying a list that was already replaced must not clear its successor.
    if (g_requests == this)
        g_requests = nullptr;
}

TZUBReqOrderBaseList* TZUBReqOrderBaseList::GetInstance() {
    return g_requests;
}

void TZUBReqOrderBaseList::SetInstance(TZUBReqOrderBaseList* list) {
    // The pointer is not owned: a list replaced here is not deleted.
    g_requests = list;
}

TNotifyHandle TZUBReqOrderBaseList::RegisterRequestCallback(
    TObjectRef key, std::function<void(TzubOrder* order)> callback) {
    return requestChannel().ListenChannel(
        QStringLiteral(CID_ALLREQUEST),
        [callback = std::move(callback)](TObjectRef event, TObjectRef) {
            callback(event.as<TzubOrder>());
        },
        key);
}

void TZUBReqOrderBaseList::RemoveRequestCallback(TObjectRef key) {
    requestChannel().RemoveChannelizedCallback(QStringLiteral(CID_ALLREQUEST), key);
}

void TZUBReqOrderBaseList::FireRequestChange(TzubOrder* order) {
    requestChannel().FireChannelizedEvent(QStringLiteral(CID_ALLREQUEST), order);
}

bool TZUBReqOrderBaseList::IsTrader(const QString& userId) const {
    return !userId.isEmpty() && !Traders.IsEmpty() && Traders.Contains(userId);
}
