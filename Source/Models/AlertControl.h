#pragma once

#include "ChangeNotifier.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TAttrObject;
class TsubItem;
class TsubList;
class TsubMgr;
class TzubOrder;
class TexchOrder;

// The window that shows a broadcast addressed to this user; the main window gives the hub
// the one it makes (a model draws no windows).
class TBroadcastReceiver {
public:
    virtual ~TBroadcastReceiver() = default;
    virtual void SetMessage(const QString& text) = 0;
    // A risk notification carries an id: only then can it be marked read.
    virtual void SetMessageId(const QString& id) = 0;
    virtual void SetSender(const QString& user) = 0;
    virtual bool IsShowing() const = 0;
    virtual void SlideIn() = 0;
};

// Whether a broadcast with the account list (attribute 10) and the user list (13) is for
// this program. ownId is the logged-in user (an internet client's account in i-Mode);
// ownAccountUser is the user of that account when the account model knows it. Lists are
// comma texts; "***" in users names every user. User and account ids are compared without
// regard to case, as the servers treat them.
bool IsBroadcastForMe(const QString& accounts, const QString& users, bool iMode,
                      const QString& ownId, const std::optional<QString>& ownAccountUser);

// The server-alert hub. Error records of the user's orders ("ERRORD_" + user), of exchange
// orders ("SUBERROR_" + exchange) and of routed orders ("ORVO_ERROR", channel "ORVOERROR")
// become order objects for the alerters; "broadcast" records addressed to this user show in
// the broadcast receiver; a "broadcast_reply" to a risk notification this user sent marks the
// account's notification read (CID_REPLYBROADCASTMSG). While Notifications is off error
// records are dropped. Order objects live until the next record of their kind replaces them,
// so a listener may read them during its call.
class TAlertControl : public TChangeNotifier {
public:
    TAlertControl();
    ~TAlertControl() override;

    static TAlertControl* GetInstance();
    static void SetInstance(TAlertControl* hub);

    // Errors, then broadcasts. Called again after every reconnect of the market data: the
    // items are taken again, and no listener is added twice.
    void SubscribeAll();
    virtual void SubscribeBroadcastReply();
    virtual void SubscribeErrors();
    virtual void OnErrorItem(TsubItem* item);
    virtual void OnExchangeList(TsubList* list);
    virtual void SubscribeBroadcast();
    void OnBroadcast(TsubItem* item);
    void OnBroadcastReply(TsubItem* item);

    [[nodiscard]] TNotifyHandle ListenOrvoError(TChangeNotifyEvent callback, TObjectRef key);

    // The alerts switch: on from creation.
    bool Notifications = true;
    // 0 DB-Mode, 1 i-Mode, 2 AE-Mode; the program's mode at creation.
    int Mode = 0;
    // Makes the receiver on the first broadcast for this user; kept and reused.
    std::function<std::unique_ptr<TBroadcastReceiver>()> ReceiverFactory;
    TBroadcastReceiver* Receiver() const { return m_receiver.get(); }
    // The user of an account, when the account is known (the account model unless set).
    std::function<std::optional<QString>(const QString& account)> AccountUserOf;

    // Delivery of one record: the account suffix is removed and the alerters are told.
    void DeliverOrderError(std::unique_ptr<TzubOrder> order);
    void DeliverExchError(std::unique_ptr<TexchOrder> exchOrder);
    void DeliverOrvoError(std::unique_ptr<TzubOrder> order);

    QStringList SubscribedItems() const { return m_items; }
    bool ReplySubscribed() const { return m_replySubscribed; }
    // DB-Mode: the subscription manager of the logged-in user's order distribution server
    // (instance "<instance>_ORDDDS"); null when there is none.
    static TsubMgr* UserOrderDepthManager();

protected:
    // The managers of the instances served: every instance in supervisor mode, else the
    // user's own one; instances without a manager are skipped.
    QList<TsubMgr*> managers() const;
    // Takes the item and listens to it once; true when the listener was added now.
    bool takeItem(TsubMgr* manager, const QString& name, void (TAlertControl::*handler)(TsubItem*));
    void listenOnce(TsubItem* item, void (TAlertControl::*handler)(TsubItem*));

    QString m_user;
    bool m_replySubscribed = false;
    QStringList m_items;
    QSet<const void*> m_listened;
    QList<std::pair<std::weak_ptr<TsubMgr*>, TsubItem*>> m_managed;
    std::unique_ptr<TzubOrder> m_lastOrder, m_lastOrvo;
    std::unique_ptr<TexchOrder> m_lastExch;
    std::unique_ptr<TBroadcastReceiver> m_receiver;
};

// The internet and AE clients' hub: the order-server client delivers the error records and
// its error replies (attribute messages), and holds the broadcast items.
class TiAlertControl : public TAlertControl {
public:
    TiAlertControl();
    void SubscribeBroadcastReply() override;
    void SubscribeErrors() override;
    void OnErrorItem(TsubItem* item) override;
    void OnExchangeList(TsubList* list) override;
    void SubscribeBroadcast() override;
    void OnErrorReply(TAttrObject* reply);
};
