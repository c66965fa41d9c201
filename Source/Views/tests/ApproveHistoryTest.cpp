// One order's approve/reject history: a row per approval record, updated in place, new keys
// appended, other orders' records ignored.
#include "Kx2MultipleApproveHistoryView.h"
#include "OrderEnvironment.h"
#include "rtStringGrid.h"
#include "subItem.h"
#include "zubOrderModel.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Hands the order list an approval update by its field numbers: 6 is the order, 7 the record's key
// that decides between a new row and an update, 5 the status and 463 the user.
void arrive(TZUBOrderList& orders, const QString& order, const QString& key, int status, const QString& message,
            const QString& user = "SUP1") {
    TsubItem item;
    item.state = 1;
    item.key = "APPR_U1";
    item.setValue(6, order);
    item.setValue(7, key);
    item.setValue(5, QString::number(status));
    item.setValue(25, message);
    item.setValue(33, "10:00:01");
    item.setValue(188, "Over limit");
    item.setValue(463, user);
    orders.OnApproveOrderReceived(&item);
}

TEST(ApproveHistory, OneRowPerRecordOfTheShownOrder) {
    ordertest::OrderEnvironment env{0};
    TZUBOrderList orders;
    TZUBOrderList::setInstance(&orders);
    // Arrives before the view exists, so its row must come from the records the list already
    // holds; the later ones reach the open view as updates.
    arrive(orders, "1234", "AP1", 5, "Waiting&#44; level 1");
    std::unique_ptr<TKx2MultipleApproveHistory> view(
        static_cast<TKx2MultipleApproveHistory*>(TKx2MultipleApproveHistory().Clone()));
    view->SetupParam({"1234"});
    EXPECT_EQ(view->lblOrderNo->text(), "Approve/Reject History: 1234");
    // Row 0 holds the titles, so the first record is in row 1.
    ASSERT_EQ(view->RowOf("AP1"), 1);
    // The entity in the message is shown as the comma it stands for.
    EXPECT_EQ(view->grid->Cells(0, 1), "Waiting, level 1");
    EXPECT_EQ(view->grid->Cells(1, 1), "Pend Approval");
    EXPECT_EQ(view->grid->Cells(2, 1), "SUP1");
    EXPECT_EQ(view->grid->Cells(4, 1), "Over limit");
    arrive(orders, "1234", "AP1", 1, "Approved by level 1", "SUP2");  // the same key: in place
    arrive(orders, "1234", "AP2", -1, "Rejected");                    // a new key: appended
    arrive(orders, "9999", "AP9", 1, "Another order");                // not shown
    // The titles, AP1 and AP2: the second AP1 record changed its row and added none.
    EXPECT_EQ(view->grid->RowCount(), 3);
    EXPECT_EQ(view->grid->Cells(1, 1), "Approved");
    EXPECT_EQ(view->grid->Cells(2, 1), "SUP2");
    EXPECT_EQ(view->RowOf("AP2"), 2);
    EXPECT_EQ(view->grid->Cells(1, 2), "Rejected");
    EXPECT_EQ(view->RowOf("AP9"), -1);
    // The view goes first, while the shared list is still set.
    view.reset();
    TZUBOrderList::setInstance(nullptr);
}

}  // namespace
