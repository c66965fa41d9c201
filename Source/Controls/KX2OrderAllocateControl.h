#pragma once

#include "OrderActionSet.h"

#include "ChangeNotifier.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class TZUBOrderBaseList;
class TzubOrder;

// The two new manual orders of one allocation: "SPT:1" reverses the source order on its own
// account, "SPT:2" receives it on the new account. The legs are copies of the latest image
// the order list or the alert hub gave, with the first exchange order of each.
class TAllocateOrderPair {
public:
    std::unique_ptr<TzubOrder> Leg1, Leg2;
    QString Leg1Exch, Leg2Exch;
    bool Leg1Failed = false, Leg2Failed = false;
    // Set once the trades were sent: what each leg must show before the allocation counts.
    bool Booking = false;
    double ExpectedQty = 0;
    qint64 BookingStarted = 0;
    bool isReady() const;
};

// Moves the done quantity of a filled manual order (exchange "MANU") to another account:
// places the two legs, books the source order's trades onto them once both were accepted,
// and reports the allocation done only when both legs show those trades.
class TKX2OrderAllocateControl {
public:
    TKX2OrderAllocateControl();
    ~TKX2OrderAllocateControl();
    TKX2OrderAllocateControl(const TKX2OrderAllocateControl&) = delete;
    TKX2OrderAllocateControl& operator=(const TKX2OrderAllocateControl&) = delete;

    // Made on first use.
    static TKX2OrderAllocateControl* GetInstance();
    static void ResetInstance();

    void getOrderActions(void* control, TzubOrder* order, TOrderActionSet& actions) const;
    // The allocation dialog's confirm: the order carries the source's number and the new
    // account. Always false; IsInProgress tells whether the legs went out.
    bool AllocateOrder(void* dialog, TzubOrder* order);
    void receiveOrder(TObjectRef object);
    void receiveError(TObjectRef object);
    // Gives up on bookings older than the limit; the timer calls it, tests may too.
    void checkBookingTimeouts();

    std::function<bool(TKX2OrderAllocateControl* control, TzubOrder* order)> OnPlaceOrder;
    std::function<bool(TKX2OrderAllocateControl* control, TzubOrder* order, int action)> OnAction;
    // The addtrade requests; the exchange enquiry service unless replaced.
    std::function<bool(const QString& line)> SendEnquiry;
    TZUBOrderBaseList* OrderList = nullptr;
    static constexpr qint64 BookingLimitMs = 30000;

    bool IsDone(const QString& orderNo) const { return m_done.contains(orderNo); }
    bool IsInProgress(const QString& orderNo) const { return m_inProgress.contains(orderNo); }
    TAllocateOrderPair* Pair(const QString& orderNo) const;

private:
    void PairDecideAction(const QString& sourceNo);
    void PairAddTrade(const QString& sourceNo);
    void PairCancel(const QString& sourceNo);
    void checkBooked(const QString& sourceNo, bool timedOut);
    void takeLeg(TAllocateOrderPair& pair, const TzubOrder& order, bool failed);
    TZUBOrderBaseList* list() const;

    QSet<QString> m_done, m_inProgress;
    QHash<QString, std::shared_ptr<TAllocateOrderPair>> m_pairs;
    std::unique_ptr<QTimer> m_timer;
    TNotifyHandle m_listHandle;
};
