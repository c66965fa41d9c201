/*
 * Checks order views that show one account at a time, the account held under key 10 of the global
 * selection. A fixture fills one list with two orders for each of three accounts; the tests build
 * frames on it, change the selection and read back which order nodes are left unhidden. They also
 * write process-wide objects such as the application profile, whose values stay in force until
 * they are set again.
 */
#include "AttrObject.h"
#include "BookOrders.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderBookView4SA.h"
#include "Kx2QuickPad.h"
#include "Kx2QuickPadView.h"
#include "Kx2QuickPadView4SA.h"
#include "Kx2Utils.h"
#include "FilterControl.h"
#include "OrderBookFlyTreeView4SA.h"
#include "OrderEnvironment.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include "rtStringList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct SelectedAccountFixture : ::testing::Test {
    SelectedAccountFixture() {
        env.session->grant({"SupervisorMode", "QuickPad"});
        TKx2ApplicationProfile::GetInstance().SupervisorMode = true;
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        // The list is registered as a bare pointer to a member, so the destructor must withdraw it
        // before the member itself goes.
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        for (const char* account : {"A", "B", "C"})
            for (int i = 0; i < 2; ++i) {
                // Numbers join account and index, A0, A1, B0 up to C1, so a test can tell an
                // order's account from its number.
                auto o = kx2test::bookOrder(QString("%1%2").arg(account).arg(i), i, 1);
                o->account = account;
                list.AddOrder(std::move(o));
            }
        TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = true;
    }
    ~SelectedAccountFixture() override {
        TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = false;
        TZUBOrderList::setInstance(nullptr);
        TGlobalSelection::SetInstance(nullptr);
    }
    // Asks for the six numbers the constructor made, in that order, so the result does not depend
    // on how the tree sorts. An order that is missing and one that is hidden both drop out, and an
    // order with another number would go unnoticed.
    static QStringList shown(TOrderBookFlyTreeView* view) {
        QStringList nos;
        for (const char* account : {"A", "B", "C"})
            for (int i = 0; i < 2; ++i) {
                const QString no = QString("%1%2").arg(account).arg(i);
                TOrderBookNode* node = view->FindOrderNode(no);
                if (node && !node->Hidden)
                    nos << no;
            }
        return nos;
    }

    // Declared before the list, so it is built first and destroyed last; the constructor body
    // already needs its session.
    ordertest::OrderEnvironment env;
    TZUBOrderList list;
};

}  // namespace

TEST_F(SelectedAccountFixture, BothViewsFollowTheSelectedAccountReloadingOncePerChange) {
    TKx2OrderBookFrm4SA book(nullptr, &list);
    TKx2QuickPadFrm4SA pad(nullptr, &list);
    for (TKx2OrderBookFrm* frame :
         {static_cast<TKx2OrderBookFrm*>(&book), static_cast<TKx2OrderBookFrm*>(&pad)}) {
        auto* view = qobject_cast<TOrderBookFlyTreeView4SA*>(frame->View());
        ASSERT_NE(view, nullptr) << frame->GetFrameName().toStdString();
        // Nothing selected: no order of any account.
        EXPECT_TRUE(shown(view).isEmpty());
        // Counted after the empty state, so only later loads matter: A and then B make two, while
        // the second B and the direct SetAccount to B must add none.
        const int before = view->LoadCount();
        TGlobalSelection::GetInstance().setValue(10, "A");
        EXPECT_EQ(shown(view), (QStringList{"A0", "A1"}));
        TGlobalSelection::GetInstance().setValue(10, "B");
        TGlobalSelection::GetInstance().setValue(10, "B");
        view->SetAccount(nullptr, "B");
        EXPECT_EQ(view->LoadCount() - before, 2);
        EXPECT_EQ(shown(view), (QStringList{"B0", "B1"}));
        EXPECT_TRUE(view->Filter()->GetFilterText().contains("RAccount=B"))
            << view->Filter()->GetFilterText().toStdString();
        // Both frames live through both passes, so the selection goes back to empty for the pad's
        // pass to start with nothing shown.
        TGlobalSelection::GetInstance().setValue(10, "");
    }
}

TEST_F(SelectedAccountFixture, ASupervisorsDefaultViewsReadLargerThanThePlainOnes) {
    TKx2OrderBookFrm4SA book(nullptr, &list);
    TKx2QuickPadFrm4SA pad(nullptr, &list);
    TKx2QuickPadFrm plain(nullptr, &list);
    struct Case {
        TKx2OrderBookFrm* frame;
        int size;
    } cases[] = {{&book, 12}, {&pad, 12}, {&plain, 11}};
    for (const Case& c : cases) {
        ASSERT_NE(c.frame->View(), nullptr) << c.frame->GetFrameName().toStdString();
        const QFont font = c.frame->View()->GetOBFont();
        EXPECT_EQ(font.pointSize(), c.size) << c.frame->GetFrameName().toStdString();
        EXPECT_TRUE(font.bold()) << c.frame->GetFrameName().toStdString();
        EXPECT_EQ(font.family(), "Courier") << c.frame->GetFrameName().toStdString();
    }
}

TEST_F(SelectedAccountFixture, ARestoredLayoutShowsTheAccountSelectedNow) {
    TGlobalSelection::GetInstance().setValue(10, "A");
    QByteArray saved;
    {
        // The inner block ends this pad while A is still selected, so the saved layout cannot have
        // learned of C.
        TKx2QuickPadFrm4SA pad(nullptr, &list);
        saved = pad.GetLayoutData();
    }
    TGlobalSelection::GetInstance().setValue(10, "C");
    // The flag is global and covers both building the view and loading its layout; it is lowered
    // before the first ASSERT, which would leave the test early.
    TKx2ApplicationProfile::GetInstance().LayoutRestoring = true;
    TKx2QuickPadFrm4SA restored(nullptr, &list);
    restored.SetLayoutData(saved);
    TKx2ApplicationProfile::GetInstance().LayoutRestoring = false;
    ASSERT_NE(restored.View(), nullptr);
    EXPECT_EQ(shown(restored.View()), (QStringList{"C0", "C1"}));
}

TEST_F(SelectedAccountFixture, OfferedInDeskModeToASupervisorOnDemandWithKeys) {
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    TKx2OrderBookFrm4SA book;
    TKx2QuickPadFrm4SA pad;
    struct Case {
        int mode;
        bool supervisor, onDemand, offered;
    } cases[] = {{0, true, true, true},
                 {0, false, true, false},
                 {0, true, false, false},
                 {1, true, true, false},
                 {2, true, true, false}};
    for (const Case& c : cases) {
        profile.Mode = c.mode;
        profile.SupervisorMode = c.supervisor;
        profile.LoadOnDemand = c.onDemand;
        EXPECT_EQ(book.GetIsVisible(), c.offered);
        EXPECT_EQ(pad.GetIsVisible(), c.offered);
    }
    profile.Mode = 0;
    profile.SupervisorMode = true;
    profile.LoadOnDemand = true;
    EXPECT_FALSE(pad.GetActionList().isEmpty());
    EXPECT_EQ(pad.GetRequireEntitlement(), "QuickPad");
    EXPECT_EQ(book.GetFrameMenuItemIndex(), 8);
    EXPECT_EQ(pad.GetFrameMenuItemIndex(), 11);
}
