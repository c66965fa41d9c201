/*
 * Runs each allocation through a small state machine keyed by the source order's number.
 * AllocateOrder hands out the two legs and marks the source in progress; list events arrive in
 * receiveOrder and failures in receiveError, and both feed PairDecideAction. Once both legs are
 * known it either cancels the pair or sends the trades, after which checkBooked waits for the
 * fills, prompted by further events or by the timer. m_pairs holds the legs meanwhile, and a
 * source passes from m_inProgress to m_done only on success.
 */
#include "KX2OrderAllocateControl.h"

#include "AEExchangeAction.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "exchOrder.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtLanguageModule.h"
#include "zubServiceClient.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QTimer>

namespace {

std::unique_ptr<TKX2OrderAllocateControl> g_control;

QString loginUser() {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s ? s->GetLoginID() : QString();
}

QString orderSource() {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    if (s && !s->OperatorText.isEmpty())
        return s->OperatorText;
    return TKx2ApplicationProfile::GetInstance().Mode == 0 ? QStringLiteral("D")
                                                           : QStringLiteral("I");
}

// Matches anywhere in the reference, so text around the mark does not hide it. "SPT:0" is put on a
// source once it was moved, the other two on its legs.
bool isLegMark(const QString& ref) {
    return ref.contains(QLatin1String("SPT:0")) || ref.contains(QLatin1String("SPT:1")) ||
           ref.contains(QLatin1String("SPT:2"));
}

TexchOrder* firstExchOrder(const TzubOrder& order) {
    TElHashList* list = order.exchOrderList();
    return list && list->Count() > 0 ? static_cast<TexchOrder*>(list->GetByIndex(0)) : nullptr;
}

qint64 nowMs() {
    return rt::Clock::now().toMSecsSinceEpoch();
}

}  // namespace

// Both exchange numbers are needed because PairAddTrade stamps them on the trades it books.
bool TAllocateOrderPair::isReady() const {
    return Leg1 && Leg2 && !Leg1Exch.isEmpty() && !Leg2Exch.isEmpty();
}

TKX2OrderAllocateControl::TKX2OrderAllocateControl() : m_timer(std::make_unique<QTimer>()) {
    // The bookings go out with the legs: on the order-command link, inside the AE session in
    // AE-Mode.
    SendEnquiry = [](const QString& line) {
        return TAEExchangeEnquiry::ForConnectionMode().Send(line);
    };
    m_timer->setInterval(1000);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { checkBookingTimeouts(); });
    TZUBOrderBaseList* orders = TZUBOrderBaseList::GetInstance();
    OrderList = orders;
    if (!orders)
        return;
    for (int i = 0; i < orders->getOrderCount(); ++i)
        if (TzubOrder* o = orders->getOrderByIndex(i))
            if (o->userRef == QLatin1String("SPT:0") && o->exchange == QLatin1String("MANU"))
                m_done.insert(o->refNo());
    m_listHandle =
        orders->Listen([this](TObjectRef event, TObjectRef) { receiveOrder(event); }, this);
}

TKX2OrderAllocateControl::~TKX2OrderAllocateControl() = default;

TKX2OrderAllocateControl* TKX2OrderAllocateControl::GetInstance() {
    if (!g_control)
        g_control = std::make_unique<TKX2OrderAllocateControl>();
    return g_control.get();
}

void TKX2OrderAllocateControl::ResetInstance() {
    g_control.reset();
}

// A list set in OrderList wins over the shared one; the result is null when neither exists, so
// callers check it.
TZUBOrderBaseList* TKX2OrderAllocateControl::list() const {
    return OrderList ? OrderList : TZUBOrderBaseList::GetInstance();
}

// The pointer belongs to m_pairs and dies with the entry, so it must not be used after checkBooked
// or PairCancel has ended the pair.
TAllocateOrderPair* TKX2OrderAllocateControl::Pair(const QString& orderNo) const {
    const auto it = m_pairs.constFind(orderNo);
    return it == m_pairs.constEnd() ? nullptr : it.value().get();
}

void TKX2OrderAllocateControl::getOrderActions(void*, TzubOrder* order,
                                               TOrderActionSet& actions) const {
    actions.clear();
    if (!order || (order->instruction & 0x200) || (order->instruction & 0x20000) ||
        isLegMark(order->userRef) || m_done.contains(order->zubOrderNo) ||
        order->exchange != QLatin1String("MANU") || order->user != loginUser())
        return;
    // Status 4 needs a filled part: with fillQty 0 there is nothing to move, with 200 action 4 is
    // offered.
    if (order->status == 3 || (order->status == 4 && order->fillQty > 0))
        actions.insert(4);
}

bool TKX2OrderAllocateControl::AllocateOrder(void*, TzubOrder* order) {
    TZUBOrderBaseList* orders = list();
    TzubOrder* source = order && orders ? orders->getOrderByOrderNum(order->zubOrderNo) : nullptr;
    if (!source)
        return false;
    // The book offers the action on every filled order; a fill moved once, or being moved,
    // must not be moved again, nor a leg of an allocation.
    if (m_done.contains(source->zubOrderNo) || m_inProgress.contains(source->zubOrderNo) ||
        isLegMark(source->userRef)) {
        KX2MessageDlg(rt::moduleText(QStringLiteral("Order %1 is already allocated."))
                          .arg(source->zubOrderNo),
                      rt::mtError, rt::mbOK, 0);
        return false;
    }
    const auto leg = [&](const char* mark) {
        auto o = std::make_unique<TzubOrder>();
        o->symbol = source->symbol;
        o->price = source->price;
        // Only the done part moves: an order for 1000 with 400 filled gives two legs of 400.
        o->qty = source->fillQty;
        // This shared reference number is how later events are traced back to the source and its
        // pair.
        o->setRefNo(source->zubOrderNo);
        o->exchange = QStringLiteral("MANU");
        o->orderSource = orderSource();
        o->userRef = QLatin1String(mark);
        return o;
    };
    auto reverse = leg("SPT:1");
    reverse->account = source->account;
    // A source with side 0 gives a reverse leg with side 1 and a receiving leg with side 0, so the
    // position leaves one account and enters the other.
    reverse->side = source->side == 0 ? 1 : 0;
    reverse->instruction = source->instruction | 0x1000;
    auto receive = leg("SPT:2");
    receive->account = order->account;
    receive->side = source->side;
    receive->instruction = source->instruction;
    // Both legs are destroyed when this method returns, so a handler that needs one later must
    // copy it.
    if (OnPlaceOrder) {
        OnPlaceOrder(this, receive.get());
        OnPlaceOrder(this, reverse.get());
    }
    m_inProgress.insert(source->zubOrderNo);
    return false;
}

void TKX2OrderAllocateControl::takeLeg(TAllocateOrderPair& pair, const TzubOrder& order,
                                       bool failed) {
    const bool first = order.userRef == QLatin1String("SPT:1");
    if (!first && order.userRef != QLatin1String("SPT:2"))
        return;
    std::unique_ptr<TzubOrder>& leg = first ? pair.Leg1 : pair.Leg2;
    auto copy = std::make_unique<TzubOrder>();
    copy->assign(order);
    // The order list's entry holds the exchange orders; a record of the alert hub has none.
    const TzubOrder* withExch = &order;
    if (TZUBOrderBaseList* orders = list())
        if (TzubOrder* listed = orders->getOrderByOrderNum(order.zubOrderNo))
            withExch = listed;
    // An image without an exchange order leaves the number already recorded in place.
    if (const TexchOrder* exch = firstExchOrder(*withExch))
        (first ? pair.Leg1Exch : pair.Leg2Exch) = exch->orderNo;
    leg = std::move(copy);
    if (failed || order.status == 5 || order.status == -1)
        (first ? pair.Leg1Failed : pair.Leg2Failed) = true;
}

// An order image can open a pair; exchange orders and trades are matched through their parent
// order and count only when the pair exists. A trade changes no leg here, it only prompts
// PairDecideAction to look at the filled quantities again.
void TKX2OrderAllocateControl::receiveOrder(TObjectRef object) {
    TZUBOrderBaseList* orders = list();
    QString sourceNo;
    if (TzubOrder* order = object.as<TzubOrder>()) {
        sourceNo = order->refNo();
        if (sourceNo.isEmpty())
            return;
        std::shared_ptr<TAllocateOrderPair>& pair = m_pairs[sourceNo];
        if (!pair) {
            if (!m_inProgress.contains(sourceNo)) {
                // The indexing above has already inserted an empty entry; it must go, since
                // checkBookingTimeouts dereferences the entries of m_pairs unchecked.
                m_pairs.remove(sourceNo);
                return;
            }
            pair = std::make_shared<TAllocateOrderPair>();
        }
        takeLeg(*pair, *order, false);
    } else if (TexchOrder* exch = object.as<TexchOrder>()) {
        TzubOrder* parent = orders ? orders->getOrderByOrderNum(exch->zubOrderNo) : nullptr;
        if (!parent || !m_pairs.contains(parent->refNo()))
            return;
        sourceNo = parent->refNo();
        takeLeg(*m_pairs[sourceNo], *parent, false);
    } else if (TzubTrade* trade = object.as<TzubTrade>()) {
        TzubOrder* parent = orders ? orders->getOrderByOrderNum(trade->orderNo) : nullptr;
        if (!parent || !m_pairs.contains(parent->refNo()))
            return;
        sourceNo = parent->refNo();
    } else {
        return;
    }
    PairDecideAction(sourceNo);
}

void TKX2OrderAllocateControl::receiveError(TObjectRef object) {
    TzubOrder* order = object.as<TzubOrder>();
    if (!order || !m_inProgress.contains(order->refNo()))
        return;
    std::shared_ptr<TAllocateOrderPair>& pair = m_pairs[order->refNo()];
    if (!pair)
        pair = std::make_shared<TAllocateOrderPair>();
    takeLeg(*pair, *order, true);
    PairDecideAction(order->refNo());
}

void TKX2OrderAllocateControl::PairDecideAction(const QString& sourceNo) {
    TAllocateOrderPair* pair = Pair(sourceNo);
    if (!pair)
        return;
    // Once the trades are out, further events may only check them; falling through would send the
    // trades again.
    if (pair->Booking) {
        checkBooked(sourceNo, false);
        return;
    }
    // Nothing is decided on one leg alone: a failed first leg waits for the second, so that
    // PairCancel can act on both.
    if (!pair->Leg1 || !pair->Leg2)
        return;
    if (pair->isReady())
        PairAddTrade(sourceNo);
    else if (pair->Leg1Failed || pair->Leg2Failed)
        PairCancel(sourceNo);
}

// Copies each trade of the source once per leg, with the trade number cleared and the leg's
// exchange number and side put in. Trades of 300 and 100 make four copies, yet ExpectedQty is 400,
// since each leg must show the full amount by itself.
void TKX2OrderAllocateControl::PairAddTrade(const QString& sourceNo) {
    TAllocateOrderPair* pair = Pair(sourceNo);
    TZUBOrderBaseList* orders = list();
    TzubOrder* source = orders ? orders->getOrderByOrderNum(pair->Leg1->refNo()) : nullptr;
    if (!source)
        return;
    const QString leg1Exch = pair->Leg1Exch;
    const QString leg2Exch = pair->Leg2Exch;
    double total = 0;
    if (TElHashList* exchOrders = source->exchOrderList())
        for (int i = 0; i < exchOrders->Count(); ++i) {
            auto* exch = static_cast<TexchOrder*>(exchOrders->GetByIndex(i));
            TElHashList* trades = exch ? exch->tradeList() : nullptr;
            for (int j = 0; trades && j < trades->Count(); ++j) {
                auto* trade = static_cast<TzubTrade*>(trades->GetByIndex(j));
                if (!trade)
                    continue;
                // Counted once per trade and before the copies are made, so a copy that yields no
                // image leaves its leg short instead of lowering the target.
                total += trade->fillQty;
                for (int leg = 1; leg <= 2; ++leg) {
                    TzubTrade copy;
                    copy.assign(*trade);
                    copy.tradeNo.clear();
                    copy.status = 0;
                    copy.exchNo = leg == 1 ? leg1Exch : leg2Exch;
                    copy.side = leg == 1 ? (source->side == 0 ? 1 : 0) : source->side;
                    QString image;
                    if (!copy.TryImageMessage(image))
                        continue;
                    if (SendEnquiry)
                        SendEnquiry(QStringLiteral("direct|MANU|addtrade|") + image);
                }
            }
        }
    pair->Booking = true;
    pair->ExpectedQty = total;
    pair->BookingStarted = nowMs();
    m_timer->start();
    // The legs may already show the quantity, and then no further event need come, so it is
    // checked once right away.
    checkBooked(sourceNo, false);
}

void TKX2OrderAllocateControl::checkBooked(const QString& sourceNo, bool timedOut) {
    TAllocateOrderPair* pair = Pair(sourceNo);
    TZUBOrderBaseList* orders = list();
    if (!pair || !orders)
        return;
    QStringList missing;
    for (const std::unique_ptr<TzubOrder>* leg : {&pair->Leg1, &pair->Leg2}) {
        // The listed order is preferred because a trade event does not refresh the pair's own
        // copy, whose fill may be behind.
        TzubOrder* listed = orders->getOrderByOrderNum((*leg)->zubOrderNo);
        const double filled = listed ? listed->fillQty : (*leg)->fillQty;
        // The small allowance absorbs rounding in summed doubles: against 400, a leg at
        // 399.99999995 passes and one at 300 does not.
        if (filled + 1e-7 < pair->ExpectedQty)
            missing
                << QStringLiteral("%1 %2: trades not booked").arg((*leg)->userRef, (*leg)->account);
    }
    if (!missing.isEmpty()) {
        if (!timedOut)
            return;
        m_pairs.remove(sourceNo);
        m_inProgress.remove(sourceNo);
        KX2MessageDlg(QStringLiteral("Allocate Failed!\r\n") + missing.join(QStringLiteral("\r\n")),
                      rt::mtError, rt::mbOK, 0);
        return;
    }
    // The books are settled before the handler and the message box run, so whatever they set off
    // finds the source done and the pair gone. The pair pointer is dead from here on.
    m_pairs.remove(sourceNo);
    m_inProgress.remove(sourceNo);
    m_done.insert(sourceNo);
    if (TzubOrder* source = orders->getOrderByOrderNum(sourceNo)) {
        source->userRef = QStringLiteral("SPT:0");
        if (OnAction)
            OnAction(this, source, 50);
    }
    KX2MessageDlg(QStringLiteral("Allocate Success!"), rt::mtInformation, rt::mbOK, 0);
}

void TKX2OrderAllocateControl::checkBookingTimeouts() {
    const qint64 now = nowMs();
    // Keys are gathered first because checkBooked removes entries from m_pairs, which would
    // invalidate the iterator.
    QStringList due;
    bool waiting = false;
    for (auto it = m_pairs.cbegin(); it != m_pairs.cend(); ++it)
        if (it.value()->Booking) {
            if (now - it.value()->BookingStarted >= BookingLimitMs)
                due << it.key();
            else
                waiting = true;
        }
    // This last check can still end in success if both legs show the quantity by now.
    for (const QString& sourceNo : due)
        checkBooked(sourceNo, true);
    if (!waiting)
        m_timer->stop();
}

void TKX2OrderAllocateControl::PairCancel(const QString& sourceNo) {
    // Holding a share keeps the legs alive while OnAction runs, even if the handler causes the
    // entry to be removed.
    std::shared_ptr<TAllocateOrderPair> pair = m_pairs.value(sourceNo);
    if (!pair)
        return;
    QString details;
    for (const std::unique_ptr<TzubOrder>* leg : {&pair->Leg1, &pair->Leg2}) {
        if (!*leg)
            continue;
        if (OnAction && !(*leg)->zubOrderNo.isEmpty())
            OnAction(this, leg->get(), 49);
        if (!(*leg)->message.isEmpty())
            details += QStringLiteral("%1:%2\r\n").arg((*leg)->account, (*leg)->message);
    }
    m_pairs.remove(sourceNo);
    // The source does not enter m_done, so AllocateOrder will take it again.
    m_inProgress.remove(sourceNo);
    KX2MessageDlg(QStringLiteral("Allocate Failed!\r\n") + details, rt::mtError, rt::mbOK, 0);
}
