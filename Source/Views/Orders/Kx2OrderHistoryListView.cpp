#include "Kx2OrderHistoryListView.h"

#include "OrderHistoryModel.h"
#include "exchOrder.h"
#include "zubTrade.h"

TKx2OrderHistoryBook::TKx2OrderHistoryBook(QWidget* owner) : TOrderBookFlyTreeView(owner, {}) {
    setObjectName(QStringLiteral("Kx2OrderHistoryBook"));
    // Past days' orders cannot be acted on.
    HideActionButtons(true);
    if (ShowParentOrderBtn)
        ShowParentOrderBtn->setVisible(false);
}

void TKx2OrderHistoryBook::AdjustColumnKeys(QStringList& keys) {
    for (const char* key : {"CHANGE", "CXL", "ACKNOWLEDGE"})
        keys.removeAll(QString::fromLatin1(key));
    for (const char* key : {"RUNNER", "ORDER_DATE"})
        if (!keys.contains(QString::fromLatin1(key)))
            keys << QString::fromLatin1(key);
}

void TKx2OrderHistoryBook::AddColumnDefinitions() {
    AddColumnDefinition(QStringLiteral("RUNNER"), QStringLiteral("RRunner"), "RUNNER", 5);
    AddColumnDefinition(QStringLiteral("ORDER_DATE"), QStringLiteral("ROrder_Date"), "ORDER_DATE",
                        10);
}

QString TKx2OrderHistoryBook::ExchangeNodeKey(const TexchOrder* exchOrder) const {
    const QString key = TOrderBookFlyTreeView::ExchangeNodeKey(exchOrder);
    return exchOrder->orderDate.isEmpty() ? key : key + u'@' + exchOrder->orderDate;
}

QString TKx2OrderHistoryBook::TradeNodeKey(const TzubTrade* trade) const {
    const QString key = TOrderBookFlyTreeView::TradeNodeKey(trade);
    return trade->tradeDate.isEmpty() ? key : key + u'@' + trade->tradeDate;
}

void TKx2OrderHistoryBook::ReloadOrders() {
    ClearRows();
    DisplayAll(TZUBHistoryList::GetInstance());
}
