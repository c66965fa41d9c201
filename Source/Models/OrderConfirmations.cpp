/*
 * Follows order commands from the moment they are written to a link until they are answered or
 * given up. noteSent puts adds that have a reference into m_sent, and adds, changes and cancels
 * into m_awaited. A matching record or error line takes a command out of m_awaited, while forget
 * undoes a note in both lists. When a link is lost its awaited commands are dropped and its adds
 * not on record are marked in doubt; when it returns, a one-shot timer runs check, which reports
 * those still absent.
 */
#include "OrderConfirmations.h"

#include "KX2Dialogs.h"
#include "MsgSenderControl.h"
#include "rtClock.h"
#include "rtLanguageModule.h"
#include "rtSysUtils.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QTimer>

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

// Defined here because the header only declares rt::ClockTimer, and destroying the unique_ptr
// needs the full type.
TOrderConfirmations::~TOrderConfirmations() = default;

QString TOrderConfirmations::referenceOf(const QString& command) {
    // The bar is part of the test, so another word that merely starts with "add" does not pass.
    if (!command.startsWith(QLatin1String("add|")))
        return QString();
    const std::unique_ptr<TzubOrder> order = TzubOrder::CreateFromCommand(command);
    const QString ref = order->ExtraAttr(QStringLiteral("ORDERREF"));
    return ref.isEmpty() ? order->userRef : ref;
}

QString TOrderConfirmations::describe(const TzubOrder& order, const QString& ref) {
    const QString mask = QStringLiteral("#,##0.######");
    // All values go in by one arg call, so a "%1" inside an account or reference is left as text.
    // A negative side means none is known and prints as nothing.
    return rt::moduleText(QStringLiteral("%1 %2 %3 @ %4, account %5, reference %6"))
        .arg(order.side >= 0 ? order.GetBuySellText() : QString(),
             rt::FormatFloat(mask, order.qty), order.symbol,
             rt::FormatFloat(mask, double(order.price)), order.account, ref);
}

void TOrderConfirmations::noteSent(const void* link, const QString& command) {
    const QString word = command.section(u'|', 0, 0);
    if (word == QLatin1String("add") || word == QLatin1String("change") ||
        word == QLatin1String("cancel")) {
        const std::unique_ptr<TzubOrder> sent = TzubOrder::CreateFromCommand(command);
        Awaited a{word, sent->zubOrderNo, sent->symbol,
                  sent->side >= 0 ? sent->GetBuySellText() : QString()};
        // A change or cancel names the order only: the rest is the listed order's.
        TZUBOrderList* list = TZUBOrderList::getInstance();
        if (const TzubOrder* listed =
                list && !a.orderNo.isEmpty() ? list->getOrderByOrderNum(a.orderNo) : nullptr) {
            if (a.symbol.isEmpty())
                a.symbol = listed->symbol;
            if (a.side.isEmpty())
                a.side = listed->GetBuySellText();
        }
        // At the limit the oldest entry makes room, so commands that get no answer cannot grow the
        // list without end.
        if (m_awaited.size() >= MaxTracked)
            m_awaited.removeFirst();
        m_awaited.append({link, referenceOf(command), a});
        // The book shows the order waiting for the answer from now on: told once the send
        // is over, as the listeners may send commands of their own.
        if (word != QLatin1String("add") && !a.orderNo.isEmpty())
            QTimer::singleShot(0, [orderNo = a.orderNo] {
                // The order is looked up again by number when the timer fires, because the list or
                // the order may be gone by then and a kept pointer would dangle.
                TZUBOrderList* current = TZUBOrderList::getInstance();
                if (TzubOrder* listed = current ? current->getOrderByOrderNum(orderNo) : nullptr)
                    current->FireEvent(listed);
            });
    }
    const QString ref = referenceOf(command);
    // Changes and cancels end here, and so does an add without a reference, since nothing could
    // later find it in the records.
    if (ref.isEmpty())
        return;
    if (m_sent.size() >= MaxTracked)
        m_sent.removeFirst();
    // Both texts are made now, as the command itself is not kept. The log text is the masked form.
    m_sent.append(Sent{link, ref, TMsgSenderControl::maskedCommand(QStringLiteral("ORD"), command),
                       describe(*TzubOrder::CreateFromCommand(command), ref), false});
}

void TOrderConfirmations::forget(const void* link, const QString& command) {
    // Both searches run from the newest entry back, so an older command of the same word that is
    // still waiting on the link keeps its place.
    for (qsizetype i = m_awaited.size() - 1; i >= 0; --i) {
        if (m_awaited.at(i).link == link &&
            m_awaited.at(i).awaited.word == command.section(u'|', 0, 0)) {
            m_awaited.removeAt(i);
            break;
        }
    }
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

bool TOrderConfirmations::takeAwaited(const void* link, const QString& word, Awaited& awaited) {
    for (qsizetype i = 0; i < m_awaited.size(); ++i) {
        const AwaitedOn& a = m_awaited.at(i);
        // The word is matched without regard to case. With two cancels waiting on the link, the
        // one sent first is taken.
        if (a.link != link || a.awaited.word.compare(word, Qt::CaseInsensitive) != 0)
            continue;
        // The entry is copied out, and its reference used to clear m_sent, before removeAt,
        // because a refers into the list.
        awaited = a.awaited;
        if (!a.ref.isEmpty())
            m_sent.removeIf([&](const Sent& s) { return s.link == link && s.ref == a.ref; });
        m_awaited.removeAt(i);
        return true;
    }
    return false;
}

QString TOrderConfirmations::awaitedAction(const QString& orderNo) const {
    if (m_awaited.isEmpty() || orderNo.isEmpty())
        return {};
    // The newest entry decides: after a change and then a cancel of one order, the result is
    // "cancel".
    for (qsizetype i = m_awaited.size() - 1; i >= 0; --i) {
        const Awaited& a = m_awaited.at(i).awaited;
        if (a.word != QLatin1String("add") && a.orderNo == orderNo)
            return a.word;
    }
    return {};
}

void TOrderConfirmations::answered(const TzubOrder& order) {
    if (m_awaited.isEmpty())
        return;
    const QString ref = order.ExtraAttr(QStringLiteral("ORDERREF"));
    for (qsizetype i = 0; i < m_awaited.size(); ++i) {
        const AwaitedOn& a = m_awaited.at(i);
        const bool add = a.awaited.word == QLatin1String("add");
        // An add is known by its reference, which the record may carry in either place. One record
        // settles one command, so two changes of an order need two records. The m_sent entry stays
        // until linkLost or check compares it with the records.
        if ((add && !a.ref.isEmpty() && (a.ref == ref || a.ref == order.userRef)) ||
            (!add && !a.awaited.orderNo.isEmpty() && a.awaited.orderNo == order.zubOrderNo)) {
            m_awaited.removeAt(i);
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
            // Both references go into the set, because a tracked add keeps just one of them.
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
    // A link lost again before the timer fires must not count as back, or check would judge its
    // orders too early.
    m_back.remove(link);
    // A reply of the lost link never comes.
    m_awaited.removeIf([&](const AwaitedOn& a) { return a.link == link; });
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
        // One order in doubt is enough to start the wait; without any, no check is needed.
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
    QStringList named;
    // Only the links that are back: another one's records may still be on their way.
    const auto due = [&](const Sent& s) { return s.inDoubt && m_back.contains(s.link); };
    for (const Sent& s : std::as_const(m_sent)) {
        if (!due(s) || refs.contains(s.ref))
            continue;
        zubLogMsg(QStringLiteral("Order not confirmed after reconnecting|") + s.logged,
                  zubLogError);
        ++unconfirmed;
        named << s.named;
    }
    // The orders just judged go, confirmed or not, so none is reported twice. m_back is cleared
    // after this because due still reads it, and both steps come before the dialog, so events
    // arriving while it is open find the lists settled.
    m_sent.removeIf(due);
    m_back.clear();
    if (unconfirmed == 0)
        return;
    // Nothing is sent again: the trader finds each order in the order book, or places it anew.
    KX2MessageDlg(rt::moduleText(QStringLiteral("%1 new order(s) sent before the connection was "
                                                "lost were not confirmed by the order server:"))
                          .arg(unconfirmed) +
                      QStringLiteral("\r\n") + named.join(QStringLiteral("\r\n")) +
                      QStringLiteral("\r\n") +
                      rt::moduleText(QStringLiteral("Check the order book for each of them "
                                                    "before placing it again.")),
                  rt::mtWarning, rt::mbOK, 0);
}
