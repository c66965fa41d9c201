#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QString>

#include <functional>
#include <memory>

class TzubOrder;
class TSoundAlert;

#define CID_ALLREQUEST "ALLREQUEST"

// One order request: its number (attribute 530), the order that carries it (owned) and how
// often its arrival was announced since the last update.
class TRequestItem {
public:
    TRequestItem();
    ~TRequestItem();
    QString RequestId;
    int NotificationCount = 0;
    std::unique_ptr<TzubOrder> Order;
};

// The requests sales users send to dealers, as one list the request book, the order books
// and the entry checks reach through the global instance; there is none when the session
// does not receive requests. The dealing desk's list fills it.
class TZUBReqOrderBaseList : public TChangeNotifier {
public:
    TZUBReqOrderBaseList();
    ~TZUBReqOrderBaseList() override;

    static TZUBReqOrderBaseList* GetInstance();
    static void SetInstance(TZUBReqOrderBaseList* list);
    static TNotifyHandle RegisterRequestCallback(TObjectRef key,
                                                 std::function<void(TzubOrder* order)> callback);
    static void RemoveRequestCallback(TObjectRef key);
    static void FireRequestChange(TzubOrder* order);

    virtual void SubscribeRequests() = 0;
    virtual void NotifyNewRequest(TzubOrder* order) = 0;
    virtual int GetCount() const = 0;
    virtual TzubOrder* GetRequestAt(int index) const = 0;
    virtual TzubOrder* FindRequest(const QString& requestId) const = 0;
    virtual void LoadRequests() = 0;
    virtual void Resubscribe() = 0;
    virtual void OnOrderEvent(TzubOrder* order) = 0;
    virtual void LoadTraders() = 0;
    virtual QString GetGroupMembers(const QString& groupName) = 0;
    // Not empty, and in the loaded traders (any case).
    virtual bool IsTrader(const QString& userId) const;
    virtual bool IsUserInGroup(const QString& /*groupName*/) const { return false; }
    virtual void OnRequestAlert(TzubOrder* order) = 0;

    TKeyedList<QString> Traders{true};
    TKeyedList<TRequestItem> Requests;
    TKeyedList<QString> MemberUsers{true};
    int LocalStoreSelector = 0;
    std::function<bool(TzubOrder* order)> NewRequestFilter;
    TSoundAlert* SoundPlayer = nullptr;
};
