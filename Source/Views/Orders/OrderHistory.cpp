#include "OrderHistory.h"

#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QComboBox>
#include <QHBoxLayout>

bool HistoryHidesOrder(const TzubOrder* order) { return order && (order->flags3 & 0x400000); }

bool HistoryShowsUser(bool showOthers, const QString& user) {
    if (showOthers)
        return true;
    const TUserProfile* profile = TUserProfile::GetInstance();
    return !profile || profile->UserID.isEmpty() || user == profile->UserID ||
           profile->isAccessableUser(user);
}

QComboBox* MakeHistoryCombo(QWidget* owner, int width) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* combo = new QComboBox(owner);
    combo->setMinimumWidth(width);
    QFont mono(QStringLiteral("Courier"));
    mono.setStyleHint(QFont::TypeWriter);
    combo->setFont(mono);
    layout->addWidget(combo);
    return combo;
}

TOrderHistory::TOrderHistory(QWidget* owner) : QWidget(owner) {
    OrderHistCombo = MakeHistoryCombo(this, 290);
    FShowOthers = TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "ShowOthersOrder");
    connect(OrderHistCombo, &QComboBox::activated, this, [this](int index) {
        if (OnSelect && index >= 0 && index < FOrderNumbers.size())
            OnSelect(FOrderNumbers[index]);
    });
}

QString TOrderHistory::ItemText(const TzubOrder* order) {
    const QString side = order->side == 0 ? QStringLiteral("B") : order->side == 1 ? QStringLiteral("S") : QStringLiteral(" ");
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(side)
        .arg(order->symbol.left(10), -10)
        .arg(QString::number(order->qty, 'f', 0).left(5), -5)
        .arg(QString::number(order->price, 'g', 8).left(8), -8)
        .arg(order->RStatus(), -8);
}

bool TOrderHistory::listed(const TzubOrder* order) const {
    return !HistoryHidesOrder(order) && HistoryShowsUser(FShowOthers, order->user);
}

void TOrderHistory::Load(TZUBOrderBaseList* orderList) {
    OrderHistCombo->clear();
    FOrderNumbers.clear();
    if (!orderList)
        return;
    // Newest first: walk back from the last order until the list is full.
    QStringList lines;
    for (int i = orderList->getOrderCount() - 1; i >= 0 && FOrderNumbers.size() < FMaxEntries; --i) {
        TzubOrder* order = orderList->getOrderByIndex(i);
        if (!order || !listed(order) || FOrderNumbers.contains(order->zubOrderNo))
            continue;
        FOrderNumbers.append(order->zubOrderNo);
        lines.append(ItemText(order));
    }
    OrderHistCombo->addItems(lines);
    if (!lines.isEmpty())
        OrderHistCombo->setCurrentIndex(0);
}

void TOrderHistory::OrderChanged(TzubOrder* order, bool moveTop) {
    if (!order || !HistoryShowsUser(FShowOthers, order->user))
        return;
    const int at = FOrderNumbers.indexOf(order->zubOrderNo);
    // The order changing again and again (its fills) is at the top already: its line only.
    if (at >= 0 && (!moveTop || at == 0) && !HistoryHidesOrder(order)) {
        OrderHistCombo->setItemText(at, ItemText(order));
        return;
    }
    if (at >= 0) {
        FOrderNumbers.removeAt(at);
        OrderHistCombo->removeItem(at);
    }
    // An order hidden since it was listed leaves at its next change.
    if (HistoryHidesOrder(order) || !moveTop)
        return;
    FOrderNumbers.prepend(order->zubOrderNo);
    OrderHistCombo->insertItem(0, ItemText(order));
    while (FOrderNumbers.size() > FMaxEntries) {
        FOrderNumbers.removeLast();
        OrderHistCombo->removeItem(OrderHistCombo->count() - 1);
    }
    OrderHistCombo->setCurrentIndex(0);
}
