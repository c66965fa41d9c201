#pragma once

#include <QList>
#include <QString>

#include <functional>

class TzubOrder;

// What the approvers have let through: per approver the value of the orders still working
// and the traded value of the finished ones, and per approver or account the approval
// amounts used. Computed from the order list on demand.

struct TStatisticsRecord {
    QString ApproverID, ApproverName;
    double OutstandingBuy = 0, OutstandingSell = 0, CompletedBuy = 0, CompletedSell = 0;
};

struct TApproveRecord {
    QString Key, Name;
    double Completed = 0, Outstanding = 0;
};

namespace ApprovalStatistics {

// Completed, cancelled, confirmed and rejected orders are done; every other status works.
bool IsCompleted(int status);
using TNameOf = std::function<QString(const QString& key)>;
// Outstanding orders count at their price times quantity, completed ones at the value of
// their trades; orders without an approver are left out. In first-seen order.
QList<TStatisticsRecord> OrderStatistics(const QList<const TzubOrder*>& orders, const TNameOf& approverName);
// The approval amount (459) of each order that has one and an approver, by approver or by
// account.
QList<TApproveRecord> LimitStatistics(const QList<const TzubOrder*>& orders, bool byAccount,
                                      const TNameOf& nameOf);
// The orders of the program's order list, in list order.
QList<const TzubOrder*> ProgramOrders();

}  // namespace ApprovalStatistics
