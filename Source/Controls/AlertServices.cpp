/*
 * Builds the objects that alert on orders and ties them to the feeds and services they need.
 * BindAlertRows hands the model set one builder per row; makeAlerts creates the hub, the mode's
 * alerter and the flashers, and subscribes last. The approval and stored-order builders put their
 * objects in the same static AlertRows, and BindAlerterToOrderActions later connects the alerter
 * with the order action service. The callbacks capture raw pointers, so the objects behind them
 * must outlive the subscriptions.
 */
#include "AlertServices.h"

#include "AlertControl.h"
#include "Alerter.h"
#include "BulkOrderApprove.h"
#include "KX2OrderAllocateControl.h"
#include "Kx2BroadCastMsgRev.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2ModelSet.h"
#include "MsgForm.h"
#include "MultipleApprForm.h"
#include "OrderActionControl.h"
#include "RecordServices.h"
#include "SoundAlert.h"
#include "StoreBookControl.h"
#include "StoredOrderList.h"
#include "orderITS.h"
#include "zubLog.h"
#include "zubOrderBaseModel.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QWidget>

#include <map>
#include <memory>
#include <vector>

namespace {

// Everything here lives until the program ends, as the rest of the model set does.
struct AlertRows {
    std::unique_ptr<TAlertControl> hub;
    std::unique_ptr<TAlerter> alerter;
    std::unique_ptr<TAlertControlMgr> flasher;  // error orders
    // The order-book, sales (unless it is the order-book one), combine, allocation and
    // manual-trade flashers, by their names.
    std::map<QString, std::unique_ptr<TAlertControlMgr>> flashers;
    // Not an owner: points to the "sales" entry of flashers, or to the order-book one when both
    // share a sound.
    TAlertControlMgr* salesFlasher = nullptr;
    std::unique_ptr<TBulkOrderApproveControl> approvals;
    std::unique_ptr<TStoredOrderList> stored;
    std::unique_ptr<TStoreBookControl> storeBook;
    // Kept beside the objects whose raw pointers the callbacks capture, so that a set of rows is
    // retired as a whole.
    std::vector<TNotifyHandle> handles;
};

AlertRows& rows() {
    static AlertRows* r = new AlertRows;  // never freed: listeners may fire during exit
    return *r;
}

QString loginId() {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s ? s->GetLoginID() : QString();
}

// A flasher's alert channel and the channels by which views ask to flash and stop.
void listenFlasher(TAlertControlMgr* flasher, const QString& alerts, const QString& add,
                   const QString& remove) {
    AlertRows& r = rows();
    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    r.handles.push_back(hub.ListenChannel(
        alerts,
        [flasher](TObjectRef event, TObjectRef) {
            // A value other than zero withdraws the alert for the order number in the item; zero
            // raises it.
            if (const TDispatchItem* item = event.as<TDispatchItem>())
                flasher->ReceiveAlertOrder(*item, item->value != 0);
        },
        flasher));
    // A view asks with itself as the event object.
    r.handles.push_back(hub.ListenChannel(
        add,
        [flasher](TObjectRef event, TObjectRef) {
            if (QWidget* view = event.as<QWidget>())
                flasher->ReceiveAddAlertForm(view);
        },
        flasher));
    r.handles.push_back(hub.ListenChannel(
        remove,
        [flasher](TObjectRef event, TObjectRef) {
            if (QWidget* view = event.as<QWidget>())
                flasher->ReceiveRemoveAlertForm(view);
        },
        flasher));
}

// The six alert flashers: pending alerts of a kind sound and flash the views that asked.
void makeFlashers() {
    AlertRows& r = rows();
    const TRecordServices& settings = TRecordServices::Instance();
    const auto text = [&](const char* key) {
        return settings.ClientApp(QLatin1String(key)).trimmed();
    };
    // Without sound the flasher keeps an empty SoundFile, and its tick then flashes views but
    // plays nothing.
    const auto make = [&](const char* sound, const char* flash, bool withSound = true) {
        auto flasher = std::make_unique<TAlertControlMgr>();
        if (withSound) {
            flasher->SoundPlayer = TSoundAlert::GetInstance();
            flasher->SoundFile = text(sound);
        }
        flasher->FlashOn = IsSwitchOn(text(flash));
        return flasher;
    };
    r.flasher = make("ErrOrdWarnSoundFile", "ErrOrdWarnFlash");
    r.flashers.clear();
    r.flashers[QStringLiteral("order book")] = make("OrdBookSoundAlert", "OrdBookFlash");
    TAlertControlMgr* book = r.flashers[QStringLiteral("order book")].get();
    // Sales alerts share the order-book flasher unless they sound a file of their own.
    const QString sales = text("OrdBookSalesSoundAlert");
    // Names are compared without regard to case: an empty setting, or "DING.WAV" against
    // "ding.wav", shares the order-book flasher, while "bell.wav" gets its own. Both take their
    // flash switch from OrdBookFlash.
    if (!sales.isEmpty() && sales.toUpper() != text("OrdBookSoundAlert").toUpper())
        r.flashers[QStringLiteral("sales")] = make("OrdBookSalesSoundAlert", "OrdBookFlash");
    // Tested with count because operator[] would insert a null "sales" entry into the map.
    r.salesFlasher = r.flashers.count(QStringLiteral("sales"))
                         ? r.flashers[QStringLiteral("sales")].get()
                         : book;
    r.flashers[QStringLiteral("combine")] = make("CombineOrdSoundFile", "CombineOrdFlash");
    r.flashers[QStringLiteral("allocation")] = make("AllocateOrdSoundFile", "AllocateOrdFlash");
    r.flashers[QStringLiteral("manual trade")] = make(nullptr, "ManualTradeFlash", false);
    listenFlasher(book, kx2cid::FIXALERTORDER, kx2cid::ADDALERTHANDLE, kx2cid::REMOVEALERTHANDLE);
    // The order-book and sales flashers listen on the same add and remove channels, so one request
    // from a view registers it with both. When they are one object it hears each request twice,
    // and ReceiveAddAlertForm ignores the repeat.
    listenFlasher(r.salesFlasher, kx2cid::SALESALERTORDER, kx2cid::ADDALERTHANDLE,
                  kx2cid::REMOVEALERTHANDLE);
    listenFlasher(r.flasher.get(), kx2cid::ERRORALERTORDER, kx2cid::ADDERRORALERTHANDLE,
                  kx2cid::REMOVEERRORALERTHANDLE);
    listenFlasher(r.flashers[QStringLiteral("combine")].get(), kx2cid::COMBINEALERTORDER,
                  kx2cid::ADDCOMBINEALERTHANDLE, kx2cid::REMOVECOMBINEALERTHANDLE);
    listenFlasher(r.flashers[QStringLiteral("allocation")].get(), kx2cid::ALLOCATEALERTORDER,
                  kx2cid::ADDALLOCATEALERTHANDLE, kx2cid::REMOVEALLOCATEALERTHANDLE);
    listenFlasher(r.flashers[QStringLiteral("manual trade")].get(), kx2cid::MANUALTRADEALERT,
                  kx2cid::ADDMANUALTRADELAERTFORM, kx2cid::REMOVEMANUALTRADELAERTFORM);
}

void makeAlerts(TKx2ModelSet& set) {
    // A second model set of the process (tests make several) retires the first one's rows
    // without freeing them: their listeners may sit on feeds that are gone by now.
    static std::vector<AlertRows*> retired;
    if (rows().hub) {
        // Moving the unique_ptrs leaves the objects at their addresses, so pointers captured by
        // the old callbacks stay valid. The rows are then reset to empty before the new ones are
        // built.
        retired.push_back(new AlertRows(std::move(rows())));
        rows() = AlertRows();
    }
    AlertRows& r = rows();
    const int mode = set.GetMode();
    // The hub has two variants and the alerter three: AEMode takes the same hub as IMode but an
    // alerter of its own.
    r.hub = mode == TKx2ModelSet::DBMode ? std::make_unique<TAlertControl>()
                                         : std::make_unique<TiAlertControl>();
    TAlertControl::SetInstance(r.hub.get());
    if (mode == TKx2ModelSet::IMode)
        r.alerter = std::make_unique<TiAlerter>();
    else if (mode == TKx2ModelSet::AEMode)
        r.alerter = std::make_unique<TAEAlerter>();
    else
        r.alerter = std::make_unique<TAlerter>();
    TAlerter* alerter = r.alerter.get();
    // The set's own order list comes before the global one. The cast is not checked at run time,
    // so OrderListObject must really be a TZUBOrderBaseList.
    TZUBOrderBaseList* orders = set.OrderListObject
                                    ? static_cast<TZUBOrderBaseList*>(set.OrderListObject)
                                    : TZUBOrderBaseList::GetInstance();
    alerter->OrderList = orders;
    alerter->SoundPlayer = TSoundAlert::GetInstance();
    // Read once. If it is empty here, the alerter asks the session for the login each time it
    // needs it.
    alerter->LoginUser = loginId();
    if (orders) {
        // The kind passed along tells receiveMessage which feed an object came from; the same
        // order is shown differently as a list update, a server alert or an ORVO error.
        r.handles.push_back(orders->Listen(
            [alerter](TObjectRef event, TObjectRef) {
                alerter->receiveMessage(event, TAlerter::OrderListKind);
            },
            alerter));
        if (mode == TKx2ModelSet::DBMode)
            orders->RegisterManualTrade(alerter, [alerter](TObjectRef event, TObjectRef) {
                alerter->receiveMessage(event, TAlerter::ManualTradeKind);
            });
    }
    r.handles.push_back(r.hub->Listen(
        [alerter](TObjectRef event, TObjectRef) {
            alerter->receiveMessage(event, TAlerter::ServerAlertKind);
        },
        alerter));
    if (mode == TKx2ModelSet::DBMode)
        r.handles.push_back(r.hub->ListenOrvoError(
            [alerter](TObjectRef event, TObjectRef) {
                alerter->receiveMessage(event, TAlerter::OrvoErrorKind);
            },
            alerter));
    if (mode == TKx2ModelSet::IMode)
        if (orderITS* server = orderITS::GetInstance())
            BindSettlementReplies(*server, *alerter);
    if (set.HasEntitlement(QStringLiteral("ORDAdjAcc"))) {
        TKX2OrderAllocateControl* allocation = TKX2OrderAllocateControl::GetInstance();
        // A second listener on the same hub: the allocation control sees the same events as the
        // alerter.
        r.handles.push_back(r.hub->Listen(
            [allocation](TObjectRef event, TObjectRef) { allocation->receiveError(event); },
            allocation));
    }
    makeFlashers();
    r.hub->ReceiverFactory = [] { return std::make_unique<TKx2BroadCastMsgRev>(); };
    // Subscribing comes after the listeners, the flashers and the receiver factory are set, so
    // that an alert arriving at once finds them ready.
    r.hub->SubscribeAll();
    zubLogMsg(QStringLiteral("Order alerter: following %1")
                  .arg(r.hub->SubscribedItems().join(QStringLiteral(", "))),
              zubLogInfo);
}

void makeApprovals() {
    AlertRows& r = rows();
    r.approvals = std::make_unique<TBulkOrderApproveControl>();
    TBulkOrderApproveControl::SetInstance(r.approvals.get());
    r.approvals->OnResult = [](TBulkOrderApproveControl*, TzubOrder* order) {
        // Looked up on each call, so the service may be created after this row. Without it the
        // result is false.
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->AddOrderNoCheck(order);
    };
    // The hook is set only if the alerter already exists, so the Alerts row has to be built before
    // this one.
    if (r.alerter) {
        TBulkOrderApproveControl* approvals = r.approvals.get();
        r.alerter->OnNeedApproveOrder = [approvals](TzubOrder* order) {
            approvals->OnReceiveNeedApproveOrder(order);
        };
    }
}

// Without the entitlement nothing is created and no instance is set, so users of TStoredOrderList
// or TStoreBookControl must not count on one from here.
void makeStoredOrders(TKx2ModelSet& set) {
    if (!set.HasEntitlement(QStringLiteral("ORDStore")))
        return;
    AlertRows& r = rows();
    r.stored = std::make_unique<TStoredOrderList>();
    // Loaded before SetInstance, so whoever reaches the list through its instance finds the stored
    // orders in it.
    r.stored->recoverFromDB();
    TStoredOrderList::SetInstance(r.stored.get());
    r.storeBook = std::make_unique<TStoreBookControl>(r.stored.get());
    r.storeBook->OnResubmit = [](TStoreBookControl*, TzubOrder* order) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->SendStoredOrder(nullptr, order);
    };
    TStoreBookControl::SetInstance(r.storeBook.get());
    zubLogMsg(QStringLiteral("Stored orders: %1 loaded").arg(r.stored->getStoreCount()),
              zubLogInfo);
}

}  // namespace

void BindAlertRows(TKx2ModelSet& set) {
    // The builders keep this pointer, so the set must still exist when they run.
    TKx2ModelSet* s = &set;
    set.Bind(TKx2ModelSet::Alerts, [s] { makeAlerts(*s); });
    if (set.GetMode() == TKx2ModelSet::DBMode) {
        set.Bind(TKx2ModelSet::Approvals, [] { makeApprovals(); });
        set.Bind(TKx2ModelSet::StoredOrders, [s] { makeStoredOrders(*s); });
    }
}

// Does nothing unless both the alerter and the service exist, so it has to run after the alert
// rows and the service are made.
void BindAlerterToOrderActions() {
    TAlerter* alerter = AlerterInstance();
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    if (!alerter || !service)
        return;
    // A pointer to the service's own list, not a copy. The alerter reads it to tell whose exchange
    // errors to show and removes orders from it when they reach status 3 or 4.
    alerter->ActedOnOrders = &service->ActedOnOrders;
    alerter->OnOrderErrorReply = [service](TzubOrder* order, int choice) {
        service->HandleAlertAction(order, choice);
    };
    alerter->OnGetOrderActions = [service](TAlerter* sender, TzubOrder* order,
                                           TOrderActionSet& actions) {
        service->GetOrderActions(sender, order, actions);
    };
    alerter->OnOrderChangeErrorReply = [service](TAlerter* sender, TzubOrder* order) {
        service->ResubmitOrderImage(sender, order);
    };
    service->OnSending = [alerter](bool on) { alerter->activateErrorHandle(on); };
    service->OnMultipleApproval = [](TzubOrder* order, bool approve, QString& ids,
                                     QString& reasons) {
        // False means either that no request is pending or that the user cancelled; ids and
        // reasons are untouched in both cases.
        if (!TMultipleApprForm::HasPendingRequest(order))
            return false;
        TMultipleApprForm form;
        if (approve)
            form.SetApproveOrder(order);
        else
            form.SetRejectOrder(order);
        if (form.exec() != QDialog::Accepted)
            return false;
        ids = form.ApprovalIDList;
        reasons = form.ReasonList;
        return true;
    };
    // Decided once, when this function runs: without the setting the hook is not installed here.
    if (service->settings().approvalRemarks)
        service->OnApprovalRemark = [](QString& remark) {
            TRemarkFrm form;
            if (form.exec() != QDialog::Accepted)
                return false;
            remark = form.Remark;
            return true;
        };
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // The same entitlement decides in makeAlerts whether the allocation control hears the hub's
    // errors.
    if (session && session->CheckEntitlement(QStringLiteral("ORDAdjAcc"))) {
        TKX2OrderAllocateControl* allocation = TKX2OrderAllocateControl::GetInstance();
        allocation->OnPlaceOrder = [service](TKX2OrderAllocateControl*, TzubOrder* order) {
            return service->AddOrderNoCheck(order);
        };
        allocation->OnAction = [service](TKX2OrderAllocateControl* sender, TzubOrder* order,
                                         int action) {
            return service->ExecuteOrderAction(static_cast<void*>(sender), order, action);
        };
        service->OnGetAllocateActions = [allocation](TzubOrder* order, TOrderActionSet& actions) {
            allocation->getOrderActions(nullptr, order, actions);
        };
    }
}

void BindSettlementReplies(orderITS& server, TAlerter& alerter) {
    TAlerter* target = &alerter;
    // The server keeps a plain pointer to the alerter, so the alerter must live as long as
    // settlement replies can arrive.
    server.OnSettlement = [target](const QString& text) { target->ProcessSettlement(text); };
}

TAlerter* AlerterInstance() {
    return rows().alerter.get();
}

TAlertControlMgr* AlertFlasher(const QString& name) {
    AlertRows& r = rows();
    // These two names are answered before the map lookup: the error flasher is held outside the
    // map, and "sales" may have no entry there. An unknown name gives null.
    if (name == QLatin1String("error order"))
        return r.flasher.get();
    if (name == QLatin1String("sales"))
        return r.salesFlasher;
    const auto it = r.flashers.find(name);
    return it == r.flashers.end() ? nullptr : it->second.get();
}
