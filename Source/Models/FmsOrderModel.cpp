/*
 * Turns the changes the order list reports into flag updates, cancels and notifications for
 * combined orders. OrderListChanged sorts events by type and owner, and the bits of flags3 then
 * choose the parent, child or other handler. The handlers record what they see in two maps keyed
 * by combine id, so a parent and its children can arrive in either order. Flag changes leave
 * through sendFlags and SendCommand, cancels through the bound callbacks; child cancels that come
 * up during the initial load wait in m_pendingParents for OrderListReloaded. The maps hold plain
 * pointers to orders of the list, which has to outlive this model.
 */
#include "FmsOrderModel.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "RecordCodec.h"
#include "rtCodePage.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

namespace {

TFmsOrderModel* g_fmsModel = nullptr;

bool fmsOrder(const TexchOrder& o) {
    return quint32(o.flags3) & 0x200u;
}

// A flag word of 0 would read as "no change": only its top bit goes instead.
qint32 flagWord(quint32 value) {
    return value == 0 ? qint32(0x80000000u) : qint32(value);
}

bool finishedState(int status) {
    return status == 4 || status == -1 || status == 3 || status == 14 || status == 7 ||
           status == 5;
}

}  // namespace

bool TFmsChildOrders::Add(TzubOrder* child) {
    // A number seen again keeps the pointer stored first, so repeated updates of one child leave
    // the list unchanged.
    if (!child || m_byNumber.contains(child->zubOrderNo))
        return false;
    m_numbers << child->zubOrderNo;
    m_byNumber.insert(child->zubOrderNo, child);
    return true;
}

QList<TzubOrder*> TFmsChildOrders::Orders() const {
    QList<TzubOrder*> orders;
    for (const QString& n : m_numbers)
        orders << m_byNumber.value(n);
    return orders;
}

TFmsOrderModel::TFmsOrderModel(TZUBOrderBaseList* orderList) : m_list(orderList) {
    OnFmsManualCxl = [](TzubOrder* order) {
        TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::FMSMANUALCXL, order);
    };
    if (!m_list)
        return;
    m_list->RegisterCallback([this](TObjectRef event, TObjectRef) { OrderListChanged(event); },
                             this);
    if (!m_list->loaded) {
        // Needed only until the first load is done. The flag records the registration, so that it
        // is removed once, by the reload itself or by the destructor.
        m_list->RegisterReload(this, [this](TObjectRef, TObjectRef) { OrderListReloaded(); });
        m_reloadListening = true;
    }
}

TFmsOrderModel::~TFmsOrderModel() {
    if (m_list) {
        m_list->RemoveCallback(this);
        if (m_reloadListening)
            m_list->RemoveReloadCallBack(this);
    }
    // Another model may have been published since, so the pointer is cleared only while it still
    // names this one.
    if (g_fmsModel == this)
        g_fmsModel = nullptr;
}

TFmsOrderModel* TFmsOrderModel::GetInstance() {
    return g_fmsModel;
}

void TFmsOrderModel::SetInstance(TFmsOrderModel* model) {
    g_fmsModel = model;
}

// Null when the order has no combineKey or no child list is registered under it. The map keeps its
// own reference, so the raw pointer stays valid after the temporary copy is gone.
TFmsChildOrders* TFmsOrderModel::GetChildOrders(const TzubOrder* order) const {
    const QString key = order ? order->ExtraAttr(QStringLiteral("combineKey")) : QString();
    return key.isEmpty() ? nullptr : m_childrenByRef.value(key).get();
}

TFmsChildOrders* TFmsOrderModel::ChildOrdersOf(const QString& combineId) {
    if (combineId.isEmpty())
        return nullptr;
    // The reference reaches into the hash, so assigning to it registers the new list. The list
    // itself does not move when the hash grows.
    auto& children = m_childrenByRef[combineId];
    if (!children) {
        children = std::make_shared<TFmsChildOrders>();
        children->CombineRef = combineId;
    }
    return children.get();
}

// Finds a parent only after OnParentOrder has recorded it; until then the child counts as having
// none.
TzubOrder* TFmsOrderModel::GetParentOrder(const TzubOrder* order) const {
    const QString ref = order ? order->ExtraAttr(QStringLiteral("combineRef")) : QString();
    return ref.isEmpty() ? nullptr : m_parentsByKey.value(ref);
}

bool TFmsOrderModel::isOwn(const QString& user) const {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s && !user.isEmpty() && user == s->GetLoginID();
}

void TFmsOrderModel::OrderListChanged(TObjectRef object) {
    // TzubOrder derives from TexchOrder, so it is tested first, and the return below keeps even
    // foreign or unflagged orders out of the exchange-order path.
    if (TzubOrder* order = object.as<TzubOrder>()) {
        if (fmsOrder(*order) && isOwn(order->user))
            OnFmsOrder(order);
        return;
    }
    TexchOrder* exch = object.as<TexchOrder>();
    if (!exch || !m_list || !isOwn(exch->user))
        return;
    if (HasFmsParent(m_list->getOrderByOrderNum(exch->zubOrderNo)))
        OnChildExchOrder(exch);
}

// The basket id is read as the parent's order number; that parent must be in the list and carry
// the 0x200 bit.
bool TFmsOrderModel::HasFmsParent(const TzubOrder* order) const {
    if (!order || order->basketId().isEmpty() || !m_list)
        return false;
    const TzubOrder* parent = m_list->getOrderByOrderNum(order->basketId());
    return parent && fmsOrder(*parent);
}

void TFmsOrderModel::OnFmsOrder(TzubOrder* order) {
    const quint32 f491 = quint32(order->flags3);
    // An order with both bits is handled as a parent, because 0x10 is tested first.
    if (f491 & 0x10u)
        OnParentOrder(order);
    else if (f491 & 0x20u)
        OnChildOrder(order);
    else
        OnOtherFmsOrder(order);
}

// A list whose load is not tracked (the session's own lists) is never in its initial load.
bool TFmsOrderModel::loadFinished() const {
    return m_list && (m_list->loaded || !m_list->loading);
}

bool TFmsOrderModel::CanCancel(TzubOrder* order) const {
    return order && OnCanCancel && OnCanCancel(order);
}

void TFmsOrderModel::cancel(TzubOrder* order) {
    if (OnCancelOrder)
        OnCancelOrder(order);
}

void TFmsOrderModel::OnParentOrder(TzubOrder* parent) {
    const QString key = parent->ExtraAttr(QStringLiteral("combineKey"));
    if (!key.isEmpty() && !m_parentsByKey.contains(key))
        m_parentsByKey.insert(key, parent);
    // Each child takes at most one branch per event: one still without the 0x20 mark is only
    // linked now, and a cancel or flag reset has to wait for a later event. Orders() returns a
    // copy, so children added by a callback do not disturb the loop.
    if (TFmsChildOrders* children = GetChildOrders(parent))
        for (TzubOrder* child : children->Orders()) {
            const quint32 c491 = quint32(child->flags3);
            if (!(c491 & 0x20u)) {
                const int linked = int(c491 | 0x20u);
                sendFlags(*child, nullptr, &linked);
            } else if (parent->status == 4 && parent->fillQty == 0 && CanCancel(child)) {
                // While the list is loading, the parent's number is parked once and
                // OrderListReloaded checks its state again before cancelling.
                if (loadFinished())
                    cancel(child);
                else if (!m_pendingParents.contains(parent->zubOrderNo))
                    m_pendingParents << parent->zubOrderNo;
            } else if ((quint32(parent->flags3) & 0x80u) && (c491 & 0x40u) && child->status != 4) {
                // The parent's worked mark and its hold go together; cleared, never toggled.
                const int f489 = int(quint32(parent->flags1) & ~0x40000u);
                const int f491 = int(quint32(parent->flags3) & ~0x80u);
                sendFlags(*parent, &f489, &f491);
            }
        }
    // ManualCancel holds the number of the order to cancel, which need not be one of the children.
    const QString manual = parent->ExtraAttr(QStringLiteral("ManualCancel"));
    if (!manual.isEmpty() && m_list)
        if (TzubOrder* target = m_list->getOrderByOrderNum(manual); target && CanCancel(target))
            cancel(target);
    if (parent->status == 4 && (quint32(parent->flags1) & 0x40000u)) {
        // For example 0x40001 becomes 0x1, while 0x40000 alone becomes 0, which flagWord sends as
        // 0x80000000.
        const int f489 = int(quint32(parent->flags1) & ~0x40000u);
        sendFlags(*parent, &f489, nullptr);
    }
}

void TFmsOrderModel::OnChildOrder(TzubOrder* child) {
    const QString ref = child->ExtraAttr(QStringLiteral("combineRef"));
    if (!ref.isEmpty()) {
        auto& children = m_childrenByRef[ref];
        if (!children) {
            children = std::make_shared<TFmsChildOrders>();
            children->CombineRef = ref;
        }
        children->Add(child);
    }
    if (quint32(child->flags3) & 0x40u) {
        // At status 4 the 0x40 mark is taken off the child. Before that it is mirrored as 0x40000
        // on the parent, and a parent that already has the bit is skipped to avoid sending it
        // again.
        if (child->status == 4) {
            const int f491 = int(quint32(child->flags3) & ~0x40u);
            sendFlags(*child, nullptr, &f491);
        } else if (TzubOrder* parent = GetParentOrder(child);
                   parent && !(quint32(parent->flags1) & 0x40000u)) {
            const int f489 = int(quint32(parent->flags1) | 0x40000u);
            sendFlags(*parent, &f489, nullptr);
        }
        if (OnFmsManualCxl)
            OnFmsManualCxl(child);
    }
    const QString allocation = child->ExtraAttr(QStringLiteral("AllocationQty"));
    if (child->fillQty > 0 && child->fillQty < child->qty && !finishedState(child->status) &&
        !allocation.isEmpty()) {
        // With qty 1000, 400 filled and AllocationQty 400, the open 600 are cancelled; with 300
        // allocated nothing happens. Text that is not a whole number leaves ok false and cancels
        // nothing.
        bool ok = false;
        const qint64 allocated = allocation.trimmed().toLongLong(&ok);
        if (ok && double(allocated) == child->fillQty)
            cancel(child);
    }
}

// An order that is neither parent nor child has no partner to mark, so the 0x40000 bit goes on the
// order itself.
void TFmsOrderModel::OnOtherFmsOrder(TzubOrder* order) {
    if (!(quint32(order->flags3) & 0x40u))
        return;
    if (order->status == 4) {
        if (OnExecuteAction)
            OnExecuteAction(order, 79);
    } else if (!(quint32(order->flags1) & 0x40000u)) {
        const int f489 = int(quint32(order->flags1) | 0x40000u);
        sendFlags(*order, &f489, nullptr);
    }
    if (OnFmsManualCxl)
        OnFmsManualCxl(order);
}

void TFmsOrderModel::OnChildExchOrder(TexchOrder* exchOrder) {
    if (exchOrder->status == 3 || !m_list)
        return;
    TzubOrder* order = m_list->getOrderByOrderNum(exchOrder->zubOrderNo);
    if (!order || order->userRef.contains(QLatin1String("AutoAllocator")))
        return;
    TzubOrder* parent = m_list->getOrderByOrderNum(order->basketId());
    if (parent && (quint32(parent->flags3) & 0x20u) && OnSendAddTrade)
        OnSendAddTrade(exchOrder);
}

void TFmsOrderModel::OrderListReloaded() {
    if (m_list && m_reloadListening) {
        // Unregistering first makes this a one-time step for the initial load.
        m_list->RemoveReloadCallBack(this);
        m_reloadListening = false;
    }
    for (const QString& number : std::as_const(m_pendingParents)) {
        TzubOrder* parent = m_list ? m_list->getOrderByOrderNum(number) : nullptr;
        // The parent may have changed since it was parked, so the condition from OnParentOrder is
        // tested again.
        if (!parent || parent->status != 4 || parent->fillQty != 0)
            continue;
        if (TFmsChildOrders* children = GetChildOrders(parent))
            for (TzubOrder* child : children->Orders())
                if (CanCancel(child))
                    cancel(child);
    }
    m_pendingParents.clear();
}

// A null pointer leaves that flag word out of the line, so the other word can change alone. Field
// 489 carries flags1 and field 491 carries flags3; the order passed in is not modified.
void TFmsOrderModel::sendFlags(const TzubOrder& order, const int* f489, const int* f491) {
    QString line = QStringLiteral("schange|");
    try {
        DDSAddString(line, 6, order.zubOrderNo);
        TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
        DDSAddString(line, 13, s ? s->GetLoginID() : QString());
        if (f489)
            DDSAddInteger(line, 489, flagWord(quint32(*f489)));
        if (f491)
            DDSAddInteger(line, 491, flagWord(quint32(*f491)));
    } catch (const EUnsafeRecordValue& error) {
        zubLogMsg(QStringLiteral("Flags of order %1 not sent: %2").arg(order.zubOrderNo, error.message()),
                  zubLogError);
        // A value that cannot be written into the record drops the whole line, so no half-built
        // change is sent.
        return;
    }
    SendCommand(line);
}

bool TFmsOrderModel::SendCommand(const QString& commandIn) {
    QString command = commandIn;
    const std::unique_ptr<TzubOrder> scratch = TzubOrder::CreateFromCommand(command);
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    const QString sid = s ? s->GetShortSessionID().left(20) : QString();
    if (!sid.isEmpty())
        DDSAddString(command, 191, sid);
    if (!OnSend)
        return false;
    QString account = scratch ? scratch->account.trimmed() : QString();
    // A command without an account takes it from the listed order of the same number, since OnSend
    // is given the account separately.
    if (account.isEmpty() && scratch && !scratch->zubOrderNo.isEmpty() && m_list)
        if (TzubOrder* listed = m_list->getOrderByOrderNum(scratch->zubOrderNo))
            account = listed->account;
    if (TKx2ApplicationProfile::GetInstance().Mode != 0) {
        // Any mode but 0 needs the password in the line, the "ORD|" prefix and message kind 3;
        // mode 0 sends the line as it is with kind 1.
        DDSAddString(command, 510, s ? s->GetPassword() : QString());
        return OnSend(rt::stringToAnsi(QStringLiteral("ORD|") + command), account, 3, 1);
    }
    return OnSend(rt::stringToAnsi(command), account, 1, 1);
}
