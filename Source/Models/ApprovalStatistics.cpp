/*
 * Sums order values and approval amounts in one pass over the orders given, without keeping
 * anything between calls. Both statistics use a hash from key to position beside the result list,
 * which finds a record quickly and leaves the list in first-seen order. ProgramOrders supplies the
 * usual input.
 */
#include "ApprovalStatistics.h"

#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QHash>

namespace ApprovalStatistics {

bool IsCompleted(int status) {
    return status == 3 || status == 4 || status == 7 || status == -1;
}

QList<TStatisticsRecord> OrderStatistics(const QList<const TzubOrder*>& orders, const TNameOf& approverName) {
    QList<TStatisticsRecord> records;
    QHash<QString, qsizetype> index;
    // The name is asked for once per approver, when the record is made. The returned reference is
    // good only until the next new record, since appending may move the list's storage, so callers
    // use it at once.
    const auto recordOf = [&](const QString& approver) -> TStatisticsRecord& {
        auto found = index.constFind(approver);
        if (found == index.constEnd()) {
            TStatisticsRecord r;
            r.ApproverID = approver;
            r.ApproverName = approverName ? approverName(approver) : QString();
            records << r;
            found = index.insert(approver, records.size() - 1);
        }
        return records[*found];
    };
    for (const TzubOrder* order : orders) {
        if (!order || order->approvalId().isEmpty())
            continue;
        if (IsCompleted(order->status)) {
            const TElHashList* exchOrders = order->exchOrderList();
            for (int e = 0; exchOrders && e < exchOrders->Count(); ++e) {
                const auto* exch = static_cast<const TexchOrder*>(exchOrders->GetByIndex(e));
                const TElHashList* trades = exch ? exch->tradeList() : nullptr;
                for (int t = 0; trades && t < trades->Count(); ++t) {
                    const auto* trade = static_cast<const TzubTrade*>(trades->GetByIndex(t));
                    if (!trade)
                        continue;
                    // The record is fetched inside the trade loop, so a completed order without
                    // trades adds no approver. Buy or sell follows the trade's side, 0 being buy:
                    // fills of 100 at 10 and 50 at 11 add 1000 + 550 = 1550.
                    TStatisticsRecord& r = recordOf(order->approvalId());
                    (trade->side == 0 ? r.CompletedBuy : r.CompletedSell) += trade->fillPrice * trade->fillQty;
                }
            }
        } else {
            TStatisticsRecord& r = recordOf(order->approvalId());
            (order->side == 0 ? r.OutstandingBuy : r.OutstandingSell) += order->price * order->qty;
        }
    }
    return records;
}

QList<TApproveRecord> LimitStatistics(const QList<const TzubOrder*>& orders, bool byAccount, const TNameOf& nameOf) {
    QList<TApproveRecord> records;
    QHash<QString, qsizetype> index;
    for (const TzubOrder* order : orders) {
        if (!order || order->approvalChange() == 0 || order->approvalId().isEmpty())
            continue;
        // An approver is required above even when the sums are kept by account.
        const QString key = byAccount ? order->account : order->approvalId();
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            TApproveRecord r;
            r.Key = key;
            r.Name = nameOf ? nameOf(key) : QString();
            records << r;
            found = index.insert(key, records.size() - 1);
        }
        TApproveRecord& r = records[*found];
        (IsCompleted(order->status) ? r.Completed : r.Outstanding) += order->approvalChange();
    }
    return records;
}

QList<const TzubOrder*> ProgramOrders() {
    QList<const TzubOrder*> orders;
    // Without an order list the result is empty. Null entries need no filter here because both
    // statistics skip them.
    if (const TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        for (int i = 0; i < list->getOrderCount(); ++i)
            orders << list->getOrderByIndex(i);
    return orders;
}

}  // namespace ApprovalStatistics
