#include "OrderConfirmations.h"

#include "KX2Dialogs.h"
#include "MsgSenderControl.h"
#include "rtClock.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

namespace {
std::unique_ptr<TOrderConfirmations> g_confirmations;
}  // namespace

TOrderConfirmations& TOrderConfirmations::GetInstance() {
    if (!g_confirmations)
        g_confirmations = std::make_unique<TOrderConfirmations>();
    return *g_confirmations;
}

void TOrderConfirmations::ResetInstance() {
    g_confirmations.reset();
}

TOrderConfirmations::TOrderConfirmations() : m_timer(std::make_unique<rt::ClockTimer>()) {
    m_timer->setSingleShot(true);
    m_timer->OnTimer = [this] { check(); };
}

TOrderConfirmations::~TOrderConfirmations() = default;

QString TOrderConfirmations::referenceOf(const QString& command) {
    if (!command.startsWith(QLatin1String("add|")))
        return QString();
    const std::unique_ptr<TzubOrder> order = TzubOrder::CreateFromCommand(command);
    const QString ref = order->ExtraAttr(QStringLiteral("ORDERREF"));
    return ref.isEmpty() ? order->userRef : ref;
}

void TOrderConfirmations::noteSent(const void* link, const QString& command) {
    const QString ref = referenceOf(command);
    if (ref.isEmpty())
        return;
    if (m_sent.size() >= MaxTracked)
        m_sent.removeFirst();
    m_sent.append(
        Sent{link, ref, TMsgSenderControl::maskedCommand(QStringLiteral("ORD"), command), false});
}

void TOrderConfirmations::forget(const void* link, const QString& command) {
    const QString ref = referenceOf(command);
    if (ref.isEmpty())
        return;
    for (qsizetype i = m_sent.size() - 1; i >= 0; --i) {
        if (m_sent.at(i).link == link && m_sent.at(i).ref == ref) {
            m_sent.removeAt(i);
            return;
        }
    }
}

QSet<QString> TOrderConfirmations::recorded() const {
    if (RecordedRefs)
        return RecordedRefs();
    QSet<QString> refs;
    if (TZUBOrderList* list = TZUBOrderList::getInstance()) {
        for (int i = 0; i < list->getOrderCount(); ++i) {
            const TzubOrder* order = list->getOrderByIndex(i);
            const QString ref = order->ExtraAttr(QStringLiteral("ORDERREF"));
            if (!ref.isEmpty())
                refs.insert(ref);
            if (!order->userRef.isEmpty())
                refs.insert(order->userRef);
        }
    }
    return refs;
}

void TOrderConfirmations::linkLost(const void* link) {
    m_back.remove(link);
    if (m_sent.isEmpty())
        return;
    const QSet<QString> refs = recorded();
    // Those on record are confirmed and need no more keeping.
    m_sent.removeIf([&](const Sent& s) { return s.link == link && refs.contains(s.ref); });
    for (Sent& s : m_sent) {
        if (s.link == link)
            s.inDoubt = true;
    }
}

void TOrderConfirmations::linkBack(const void* link) {
    for (const Sent& s : std::as_const(m_sent)) {
        if (s.link == link && s.inDoubt) {
            m_back.insert(link);
            m_timer->start(settleMs);
            return;
        }
    }
}

int TOrderConfirmations::inDoubtCount() const {
    int n = 0;
    for (const Sent& s : m_sent)
        n += s.inDoubt ? 1 : 0;
    return n;
}

void TOrderConfirmations::check() {
    const QSet<QString> refs = recorded();
    int unconfirmed = 0;
    // Only the links that are back: another one's records may still be on their way.
    const auto due = [&](const Sent& s) { return s.inDoubt && m_back.contains(s.link); };
    for (const Sent& s : std::as_const(m_sent)) {
        if (!due(s) || refs.contains(s.ref))
            continue;
        zubLogMsg(QStringLiteral("Order not confirmed after reconnecting|") + s.logged,
                  zubLogError);
        ++unconfirmed;
    }
    m_sent.removeIf(due);
    m_back.clear();
    if (unconfirmed > 0) {
        KX2MessageDlg(QStringLiteral("%1 new order(s) sent before the connection was lost were "
                                     "not confirmed by the order server. Check the order book "
                                     "before placing them again.")
                          .arg(unconfirmed),
                      rt::mtWarning, rt::mbOK, 0);
    }
}
