#include "OrderActionControl.h"

#include "Kx2BaseSessionModel.h"
#include "MsgSenderControl.h"
#include "RecordCodec.h"
#include "rtCodePage.h"
#include "zubLog.h"
#include "zubOrder.h"

#include <QDateTime>

namespace {

QString loginId() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

// The head every command of an order shares: its number and the user who acts.
QString head(const char* word, const TzubOrder& order) {
    QString m = QString::fromLatin1(word) + u'|';
    DDSAddString(m, 6, order.zubOrderNo);
    DDSAddString(m, 13, loginId());
    return m;
}

}  // namespace

TOrderActionControl* TOrderActionControl::GetInstance() {
    static TOrderActionControl instance;
    return &instance;
}

bool TOrderActionControl::send(const TzubOrder& order, const QString& command) {
    return TMsgSenderControl::GetInstance()->HandleSendMessage(
        rt::stringToAnsi(command), order.account, false, TMsgSenderControl::ORD);
}

bool TOrderActionControl::RejectOrder(void*, TzubOrder* order, bool force) {
    if (!order)
        return false;
    try {
        QString m = head("reject", *order);
        DDSAddString(m, 25, order->message);
        if (force)
            DDSAddString(m, 187, QStringLiteral("force"));
        return send(*order, m);
    } catch (const EUnsafeRecordValue& error) {
        zubLogMsg(
            QStringLiteral("Reject of %1 not sent: %2").arg(order->zubOrderNo, error.message()),
            zubLogError);
        return false;
    }
}

// "schange|" with the system reference when one is set, and optionally the flag words.
static QString sysRefChange(const TzubOrder& order, bool withFlags) {
    QString m = head("schange", order);
    if (!order.sysRefValue.isEmpty()) {
        DDSAddString(m, 485, order.sysRefName);
        DDSAddString(m, 486, order.sysRefValue);
    }
    if (withFlags) {
        DDSAddInteger(m, 40, order.instruction);
        DDSAddInteger(m, 490, order.flags2);
    }
    return m;
}

bool TOrderActionControl::ChangeOrdSysRef(void*, TzubOrder* order) {
    return order && send(*order, sysRefChange(*order, false));
}

bool TOrderActionControl::ChangeOrdSysRefNInstructEx(void*, TzubOrder* order) {
    return order && send(*order, sysRefChange(*order, true));
}

bool TOrderActionControl::ChangeOrdUserRef(void*, TzubOrder* order) {
    if (!order)
        return false;
    QString m = head("schange", *order);
    if (!order->userRef.isEmpty())
        DDSAddString(m, 74, order->userRef);
    return send(*order, m);
}

bool TOrderActionControl::ActivateOrderNoConfirm(void*, TzubOrder* order) {
    if (!order)
        return false;
    QString m = head("change", *order);
    DDSAddString(m, 33, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    // The word travels as the signed 32-bit number it is.
    DDSAddInteger(m, 40, qint64(qint32(quint32(order->instruction ^ 0x20) | 0x80000000u)));
    DDSAddString(m, 400, order->orderSource);
    return send(*order, m);
}

void TOrderActionControl::ChangeLastOrder() {
    if (OnChangeLastOrder)
        OnChangeLastOrder();
}
