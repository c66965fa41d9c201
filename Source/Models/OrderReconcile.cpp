#include "OrderReconcile.h"

#include "RecordCodec.h"
#include "rtLanguageModule.h"
#include "rtSysUtils.h"
#include "exchOrder.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <QTimer>

#include <memory>

namespace {

std::unique_ptr<TOrderReconcile> g_reconcile;

bool isFinalState(int status) {
    return status == 3 || status == 4;
}

bool isWorkingState(int status) {
    return status == 1 || status == 2 || status == 8;
}

// Times of the same form compare as text ("hh:nn:ss", or with the day before them); a
// missing time is never later.
bool later(const QString& time, const QString& than) {
    if (time.isEmpty() || than.isEmpty() || time.size() != than.size())
        return false;
    return time > than;
}

QString quantityText(double qty) {
    return rt::FormatFloat(QStringLiteral("#,##0.####"), qty);
}

QString statusText(const TexchOrder& record) {
    return StatusDisplayText(record.status, nullptr);
}

}  // namespace

TOrderReconcile& TOrderReconcile::GetInstance() {
    if (!g_reconcile)
        g_reconcile = std::make_unique<TOrderReconcile>();
    return *g_reconcile;
}

void TOrderReconcile::ResetInstance() {
    g_reconcile.reset();
}

bool TOrderReconcile::keepAdvancedState(const TexchOrder& held, TexchOrder& incoming,
                                        const QString& symbol) {
    if (!isFinalState(held.status) || !isWorkingState(incoming.status))
        return false;
    // Filled stays filled against an image older than the fill, and against one whose own
    // filled quantity still fills the order (it contradicts itself); once a trade moved or
    // was cancelled, the server's image of the same time, with its lower fill, stands.
    // Cancelled stays cancelled unless the image is later.
    const bool keep = held.status == 3 ? (incoming.qty > 0 && incoming.fillQty >= incoming.qty) ||
                                             later(held.orderTime, incoming.orderTime)
                                       : !later(incoming.orderTime, held.orderTime);
    if (!keep)
        return false;
    // An order filled past its quantity was told as such: the image that still shows it
    // working is the same disagreement.
    const bool overfilled = held.status == 3 && held.qty > 0 && held.fillQty > held.qty;
    const QString number = incoming.zubOrderNo.isEmpty() ? incoming.orderNo : incoming.zubOrderNo;
    if (!overfilled)
        tell(QStringLiteral("state|%1|%2|%3")
                 .arg(number, QString::number(incoming.status), incoming.orderTime),
             number, symbol,
             rt::moduleText(
                 QStringLiteral("the order server sent %1 at %2 %3 @ %4 (time %5) after %6 "
                                "(time %7); kept %6"))
                 .arg(statusText(incoming), quantityText(incoming.qty), incoming.symbol,
                      rt::FormatFloat(QStringLiteral("#,##0.####"), double(incoming.price)),
                      incoming.orderTime, statusText(held), held.orderTime));
    incoming.status = held.status;
    incoming.price = held.price;
    incoming.qty = held.qty;
    incoming.fillQty = held.fillQty;
    incoming.orderTime = held.orderTime;
    incoming.message = held.message;
    return true;
}

void TOrderReconcile::checkFilled(TzubOrder& order) {
    if (order.qty <= 0 || order.fillQty <= order.qty)
        return;
    tell(QStringLiteral("overfill|%1|%2").arg(order.zubOrderNo, quantityText(order.fillQty)),
         order.zubOrderNo, order.symbol,
         rt::moduleText(QStringLiteral("filled %1 of an order of %2"))
             .arg(quantityText(order.fillQty), quantityText(order.qty)));
    if (isWorkingState(order.status))
        order.status = 3;
}

void TOrderReconcile::checkRepeatedTrade(const TzubTrade& held, const TzubTrade& incoming,
                                         const TzubOrder* order) {
    // A trade's own change (its status: cancelled, rejected) and its move to another
    // exchange order are the exchange's to make.
    if (held.fillQty == incoming.fillQty && held.fillPrice == incoming.fillPrice &&
        held.side == incoming.side)
        return;
    const QString orderNo = order ? order->zubOrderNo : incoming.exchNo;
    tell(QStringLiteral("trade|%1|%2|%3")
             .arg(incoming.tradeNo, quantityText(incoming.fillQty),
                  QString::number(double(incoming.fillPrice))),
         orderNo, incoming.symbol,
         rt::moduleText(QStringLiteral("trade %1 came again as %2 @ %3 where it was %4 @ %5; "
                                       "the later figures are kept"))
             .arg(incoming.tradeNo, quantityText(incoming.fillQty),
                  rt::FormatFloat(QStringLiteral("#,##0.####"), double(incoming.fillPrice)),
                  quantityText(held.fillQty),
                  rt::FormatFloat(QStringLiteral("#,##0.####"), double(held.fillPrice))));
}

void TOrderReconcile::tell(const QString& key, const QString& orderNo, const QString& symbol,
                           const QString& what) {
    if (m_keys.contains(key))
        return;
    m_keys.insert(key);
    const QString line =
        rt::moduleText(QStringLiteral("Order %1 %2: %3")).arg(orderNo, symbol, what);
    zubLogMsg(QStringLiteral("Order records did not reconcile|") + line, zubLogWarning);
    m_told << line;
    m_pending << line;
    queuePending();
}

void TOrderReconcile::SetOnNotice(std::function<void(const QStringList& lines)> notice) {
    m_onNotice = std::move(notice);
    queuePending();
}

void TOrderReconcile::queuePending() {
    if (m_queued || m_pending.isEmpty() || !m_onNotice)
        return;
    // The notice waits for the round of lines to end: showing it inside the line's handling
    // would run the event loop under the list's feet.
    m_queued = true;
    QTimer::singleShot(0, [] {
        if (g_reconcile)
            g_reconcile->showPending();
    });
}

void TOrderReconcile::showPending() {
    m_queued = false;
    if (m_pending.isEmpty() || !m_onNotice)
        return;
    m_onNotice(std::exchange(m_pending, {}));
}
