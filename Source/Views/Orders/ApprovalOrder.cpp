#include "ApprovalOrder.h"

#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "UserConfigMgr.h"
#include "OrderHistory.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QComboBox>

namespace {

bool waitsForApproval(const TzubOrder* order) { return order->status == 5 || order->status == 8; }

}  // namespace

TApprovalOrderHistory::TApprovalOrderHistory(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("ApprovalOrderHistory"));
    ApprovalOrderCombo = MakeHistoryCombo(this, 297);
    ApprovalOrderCombo->setObjectName(QStringLiteral("ApprovalOrderCombo"));
    if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        for (const char* code : {"ORDAppr", "ORDApprBal", "ORDApprPos"})
            FIsApprover = FIsApprover || session->CheckEntitlement(QString::fromLatin1(code));
    connect(ApprovalOrderCombo, &QComboBox::activated, this, [this](int index) {
        if (OnSelect && index >= 0 && index < FOrderNumbers.size())
            OnSelect(FOrderNumbers[index]);
    });
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_colours = hub->ListenChannel(
            QStringLiteral("CID_COLORUPDATE"), [this](TObjectRef, TObjectRef) { LoadColors(); }, this);
        m_fonts = hub->ListenChannel(
            QStringLiteral("CID_FONTUPDATE"), [this](TObjectRef, TObjectRef) { LoadFonts(); }, this);
    }
    LoadColors();
    LoadFonts();
}

void TApprovalOrderHistory::LoadColors() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    bool isNumber = false;
    store.GetStrValue(scheme, QStringLiteral("coStatusOrdInac")).trimmed().toInt(&isNumber);
    const bool ownStyle = scheme.compare(QLatin1String("BlackStyleColor"), Qt::CaseInsensitive) == 0 ||
                          scheme.compare(QLatin1String("DayStyleColor"), Qt::CaseInsensitive) == 0;
    ApplyHistoryComboColors(ApprovalOrderCombo, isNumber && !ownStyle ? QStringLiteral("coStatusOrdInac")
                                                                      : QStringLiteral("DataColor"));
}

void TApprovalOrderHistory::LoadFonts() { ApplyHistoryComboFont(ApprovalOrderCombo); }

QString TApprovalOrderHistory::ItemText(const TzubOrder* order) {
    return order->user + QLatin1Char(',') + order->zubOrderNo + QStringLiteral(", ") + order->message;
}

bool TApprovalOrderHistory::listed(const TzubOrder* order) const {
    return waitsForApproval(order) && !HistoryHidesOrder(order) &&
           HistoryShowsUser(FIsApprover, order->user, order->account);
}

void TApprovalOrderHistory::Load(TZUBOrderBaseList* orderList) {
    if (!FEnabled)
        return;
    ApprovalOrderCombo->clear();
    FOrderNumbers.clear();
    if (!orderList)
        return;
    for (int i = 0; i < orderList->getOrderCount(); ++i) {
        TzubOrder* order = orderList->getOrderByIndex(i);
        if (order && listed(order) && !FOrderNumbers.contains(order->zubOrderNo)) {
            FOrderNumbers.append(order->zubOrderNo);
            ApprovalOrderCombo->addItem(ItemText(order));
        }
    }
    if (!FOrderNumbers.isEmpty())
        ApprovalOrderCombo->setCurrentIndex(0);
}

void TApprovalOrderHistory::OrderChanged(TzubOrder* order) {
    if (!FEnabled || !order)
        return;
    const int at = FOrderNumbers.indexOf(order->zubOrderNo);
    if (!waitsForApproval(order)) {
        if (at < 0)
            return;
        FOrderNumbers.removeAt(at);
        ApprovalOrderCombo->removeItem(at);
        ApprovalOrderCombo->setCurrentIndex(FOrderNumbers.isEmpty() ? -1 : 0);
        return;
    }
    if (!listed(order))
        return;
    if (at >= 0) {
        ApprovalOrderCombo->setItemText(at, ItemText(order));
        ApprovalOrderCombo->setCurrentIndex(at);
        return;
    }
    FOrderNumbers.prepend(order->zubOrderNo);
    ApprovalOrderCombo->insertItem(0, ItemText(order));
    ApprovalOrderCombo->setCurrentIndex(0);
}
