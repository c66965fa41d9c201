/*
 * Checks which orders the inactive order book lists, how it follows them as they change, and who
 * is offered it. The fixture fills a shared order list with one held, one working and one flagged
 * order, and the book reads that list when it is built. Later changes reach it through FireEvent,
 * which the tests call after editing an order in place. The second test sets the profile's mode
 * and supervisor flag and answers the caption box through a hook.
 */
#include "BookOrders.h"
#include "InacOrderBookControl.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2InacOrderBookView.h"
#include "OrderBookFlyTreeView.h"
#include "OrderEnvironment.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct InacBookFixture : ::testing::Test {
    // Installs the list by plain pointer, so the destructor must take it out again before the
    // member is destroyed. The caption prompt is off so that no box stops a test.
    InacBookFixture() {
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        list.AddOrder(kx2test::bookOrder("H1", 0, 5));
        list.AddOrder(kx2test::bookOrder("W1", 0, 1));
        list.AddOrder(kx2test::bookOrder("F1", 1, 2))->instruction = 0x40;
        TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = true;
    }
    ~InacBookFixture() override {
        TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = false;
        TZUBOrderList::setInstance(nullptr);
    }
    // A node that is missing and one that is hidden both count as not listed.
    bool listed(TKx2InacOrderBookFrm& book, const char* no) {
        TOrderBookNode* node = book.View()->FindOrderNode(no);
        return node && !node->Hidden;
    }

    ordertest::OrderEnvironment env;
    TZUBOrderList list;
};

}  // namespace

TEST_F(InacBookFixture, ListsInactiveOrdersAndFollowsAReleasedOneOnceMore) {
    TKx2InacOrderBookFrm book(nullptr, &list);
    ASSERT_NE(book.View(), nullptr);
    EXPECT_TRUE(listed(book, "H1"));
    EXPECT_TRUE(listed(book, "F1"));  // flag word 40 bit 0x40, any status
    EXPECT_FALSE(listed(book, "W1"));
    // Released: the change that leaves status 5 still reaches the book.
    TzubOrder* held = list.getOrderByOrderNum("H1");
    // Both statuses matter: going from 5 to 1 still gets through, but once the previous status is
    // 1 too, IsInactive turns false.
    held->previousStatus = 5;
    held->status = 1;
    held->qty = 1200;
    list.FireEvent(held);
    ASSERT_NE(book.View()->FindOrderNode("H1"), nullptr);
    EXPECT_EQ(book.View()->FindOrderNode("H1")->Order()->qty, 1200);
    // Later changes are dropped: a working order of the book's never becomes one.
    held->previousStatus = 1;
    EXPECT_FALSE(TInacOrderBookControl::IsInactive(held));
    TzubOrder* working = list.getOrderByOrderNum("W1");
    working->previousStatus = 1;
    list.FireEvent(working);
    EXPECT_EQ(book.View()->FindOrderNode("W1"), nullptr);
    EXPECT_FALSE(TInacOrderBookControl::IsInactive(nullptr));
}

TEST_F(InacBookFixture, OfferedToTheDeskSupervisorAloneUnderItsOwnCaption) {
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    TKx2InacOrderBookFrm book;
    EXPECT_EQ(book.GetRequireEntitlement(), "ORD_SuperApproval");
    EXPECT_EQ(book.GetFrameMenuItemIndex(), 9);
    // Only mode 0 with the supervisor flag offers the book; neither is enough alone.
    struct Case {
        int mode;
        bool supervisor, offered;
    } cases[] = {{0, true, true}, {0, false, false}, {1, true, false}, {2, true, false}};
    for (const Case& c : cases) {
        profile.Mode = c.mode;
        profile.SupervisorMode = c.supervisor;
        EXPECT_EQ(book.GetIsVisible(), c.offered) << c.mode << c.supervisor;
    }
    // The keys stay for the supervisor.
    profile.Mode = 0;
    profile.SupervisorMode = true;
    EXPECT_FALSE(book.GetActionList().isEmpty());
    // A cancelled caption box opens no book; one confirmed empty keeps the menu's caption.
    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = false;
    // The prompt has to be on for the hook to be reached. The earlier hook is put back before the
    // ASSERT, so a failure there cannot leave this one installed.
    auto previous =
        KX2SetInputQueryHook([](QDialog&, QLineEdit&) { return int(QDialog::Rejected); });
    EXPECT_EQ(book.Clone(), nullptr);
    KX2SetInputQueryHook([](QDialog&, QLineEdit&) { return int(QDialog::Accepted); });
    std::unique_ptr<TFrameKx2Base> opened(book.Clone());
    KX2SetInputQueryHook(previous);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetTitleCaption(), "Order Book - Supervisor");
}
