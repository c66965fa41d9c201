#pragma once

#include "ChangeNotifier.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TsubItem;
class TsubMgr;
class TzubOrder;
class TexchOrder;

// The server-alert hub: the orders of the user's order-error item ("ERRORD_" + user) and
// the exchange orders of the per-exchange error items ("SUBERROR_" + exchange) go to the
// general listeners, the orders of the global-routing error item to channel "ORVOERROR".
// Nothing is delivered until the notifications switch is on. The records live until the
// next record of their item replaces them, so a listener may read them during its call.
class TAlertControl : public TChangeNotifier {
public:
    TAlertControl();
    ~TAlertControl() override;

    static TAlertControl* GetInstance();
    static void SetInstance(TAlertControl* hub);

    // DB-Mode: opens the items on the user's order distribution; exchanges come from its
    // exchange list.
    virtual void SubscribeUpdate();
    void RegisterOrvoError(TChangeNotifyEvent callback, TObjectRef key);
    [[nodiscard]] TNotifyHandle ListenOrvoError(TChangeNotifyEvent callback, TObjectRef key);

    bool Notifications = false;

    // Delivery of one record; the item handlers and the internet client's events end here.
    void DeliverOrderError(std::unique_ptr<TzubOrder> order);
    void DeliverExchError(std::unique_ptr<TexchOrder> exchOrder);
    void DeliverOrvoError(std::unique_ptr<TzubOrder> order);

    QStringList SubscribedItems() const { return m_items; }
    // DB-Mode: the subscription manager of the logged-in user's order distribution server
    // (instance "<instance>_ORDDDS"); null when there is none.
    static TsubMgr* UserOrderDepthManager();

protected:
    void subscribeItem(const QString& name, int kind);
    void onItem(void* sender, int kind);

    QStringList m_items;
    QList<TsubItem*> m_subItems;
    std::unique_ptr<TzubOrder> m_lastOrder, m_lastOrvo;
    std::unique_ptr<TexchOrder> m_lastExch;
};

// The internet and AE clients' hub: the order-server client delivers the error items.
class TiAlertControl : public TAlertControl {
public:
    void SubscribeUpdate() override;
};
