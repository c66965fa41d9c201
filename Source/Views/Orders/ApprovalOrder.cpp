#include "ApprovalOrder.h"

#include "Kx2BaseSessionModel.h"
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
}

QString TApprovalOrderHistory::ItemText(const TzubOrder* order) {
    return order->user + QLatin1Char(',') + order->zubOrderNo + QStringLiteral(", ") + order->message;
}

bool TApprovalOrderHistory::listed(const TzubOrder* order) const {
    return waitsForApproval(order) && !HistoryHidesOrder(order) &&
           HistoryShowsUser(FIsApprover, order->user);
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
