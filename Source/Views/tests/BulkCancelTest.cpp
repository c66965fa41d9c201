/*
 * Presses the buttons and the shortcut of the bulk cancel view and compares the text lines that
 * reach the order action service's OnSend hook with the expected ones. There is no SetUp: a test
 * starts with make(), which builds the accounts, the user, the preferences, the service and then
 * the view, and the tests that loop may call it again for a fresh view. The view hands its order
 * to the service through OnOrderAction, OnSend stores the line in sent, and OnCloseRequest counts
 * in closed. Dialogs raised by the view are answered by a DialogAnswerer that must exist before
 * the click.
 */
#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2BulkCancel.h"
#include "OrderActionControl.h"
#include "RegisteredFrames.h"
#include "SymbolHistoryEdit.h"
#include "UserProfile.h"
#include "eButton.h"
#include "rtAction.h"
#include "zubOrder.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A bulk cancel view of user U1 over a real order action service whose lines are kept
// without their clock field.
class BulkCancel : public ::testing::Test {
protected:
    // Starts by taking down what an earlier call left, the view first and the accounts last, so
    // that it can run several times in one test. The mode, the rights and the preferences are set
    // before the view is opened at the end.
    void make(int mode = 0, const QStringList& prefs = {}) {
        view.reset();
        service.reset();
        TUserProfile::setInstance(nullptr);
        accounts.reset();
        accounts = std::make_unique<accounttest::AccountEnvironment>();
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        accounts->model->add("A1");
        auto profile = std::make_unique<TiUserProfile>("U1", "pw");
        profile->SetMemberList("U1");
        TUserProfile::setInstance(std::move(profile));
        accounts->env.session->grant({"SEHKTrade", "HKFETrade", "ORDCancel", "ORDBlxCanc"});
        for (const char* p : {"BulkCancelWarning", "BulkCancelAlwaysOnTop"})
            TUserConfigMgr::GetInstance().StoreIniValue("Preference", p,
                                                        prefs.contains(p) ? "Y" : "N");
        // In mode 1 the selection holds A1 before the view opens, and the internet client test
        // expects to find that account in the field.
        TGlobalSelection::GetInstance().setValue(10, mode == 1 ? "A1" : "");
        service = std::make_unique<TOrderActionControl>();
        service->OnSend = [this](const QByteArray& data, const QString&, int, int) {
            // Takes out field 33 with its eight digits or colons, so that "|33|09:15:30|400|D"
            // becomes "|400|D" and a whole line can be compared with a fixed text.
            sent << QString::fromLatin1(data).remove(QRegularExpression("\\|33\\|[0-9:]{8}"));
            return true;
        };
        // The service's own questions are answered with Yes here; the view's warning does not come
        // this way and needs a DialogAnswerer.
        service->OnConfirm = [](const QString&, rt::TMsgDlgType, rt::TMsgDlgButtons, int, bool) {
            return int(rt::mrYes);
        };
        sent.clear();
        closed = 0;
        view = kx2test::openRegistered<TKx2BulkCancelFrm>("BulkCancel", 280, 230);
        ASSERT_TRUE(view);
        view->OnOrderAction = [this](void* sender, TzubOrder* order, int action) {
            return service->ExecuteOrderAction(sender, order, action);
        };
        view->OnCloseRequest = [this](TFrameKx2Base*) { ++closed; };
    }
    void TearDown() override {
        // The view goes before the service because its OnOrderAction handler calls into the
        // service. The selection and the user are program-wide and are emptied for the next test.
        view.reset();
        service.reset();
        TGlobalSelection::GetInstance().setValue(10, "");
        TUserProfile::setInstance(nullptr);
        accounts.reset();
    }
    // The side is 0 for all and 1 for buy; another value picks sell.
    void enter(const QString& account, const QString& symbol, int side) {
        view->AccountEdit->setText(account);
        view->SymbolEntryEdit->setSymbol(symbol);
        (side == 0   ? view->RadioBtnAll
         : side == 1 ? view->RadioBtnBuy
                     : view->RadioBtnSell)
            ->setChecked(true);
    }

    std::unique_ptr<accounttest::AccountEnvironment> accounts;
    std::unique_ptr<TOrderActionControl> service;
    std::unique_ptr<TKx2BulkCancelFrm> view;
    QStringList sent;
    int closed = 0;
};

TEST_F(BulkCancel, RegistersInTheOrderMenuForTheEntitledOnly) {
    make();
    TKx2FunctionBase* f =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QStringLiteral("BulkCancel"));
    ASSERT_NE(f, nullptr);
    TFrameKx2Base* proto = f->GetFunctionFrame();
    EXPECT_EQ(proto->GetFrameCategory(), 5);
    EXPECT_EQ(proto->GetFrameGroupIndex(), 1);
    EXPECT_EQ(proto->GetFrameMenuItemIndex(), 6);
    EXPECT_EQ(proto->GetMenuCaption(), "Bulk Cancel");
    EXPECT_FALSE(proto->GetIsSingleInstance());
    EXPECT_EQ(proto->GetDefaultSize().size(), QSize(280, 230));
    EXPECT_TRUE(proto->GetIsVisible());
    // The same frame object is asked again after the session is replaced by one with ORDCancel
    // alone, so visibility has to be worked out from the current rights at each call and not kept.
    auto plain = std::make_unique<FakeSessionModel>();
    plain->grant({"ORDCancel"});
    TKx2BaseSessionModel::SetInstance(std::move(plain));
    EXPECT_FALSE(proto->GetIsVisible());
}

TEST_F(BulkCancel, WarningTextFollowsSideAndWhatIsEntered) {
    struct Case {
        int side;
        const char* account;
        const char* symbol;
        const char* text;
    } cases[] = {
        {0, "", "", "CONFIRM to cancel ALL ORDERS?"},
        {0, "A1", "", "CONFIRM to cancel ALL ORDERS for THIS ACCOUNT?"},
        {1, "", "HSIZ4", "CONFIRM to cancel ALL Buy ORDERS under THIS SYMBOL?"},
        {2, "A1", "HSIZ4",
         "CONFIRM to cancel ALL Sell ORDERS under THIS SYMBOL and for THIS ACCOUNT?"},
        {1, "A1", "HSIZ4",
         "CONFIRM to cancel ALL Buy ORDERS under THIS SYMBOL and for THIS ACCOUNT?"},
    };
    // Always-on-top is switched on as well because it empties the inputs after a completed OK.
    // Inputs that survive the declined warning show that Cancel stops the click before that step.
    make(0, {"BulkCancelWarning", "BulkCancelAlwaysOnTop"});
    for (const Case& c : cases) {
        kx2test::DialogAnswerer dialogs({int(rt::mrCancel)});
        enter(c.account, c.symbol, c.side);
        QTest::mouseClick(view->ButtonOK, Qt::LeftButton);
        ASSERT_EQ(dialogs.count(), 1) << c.text;
        EXPECT_EQ(dialogs.requests()[0].caption, "Bulk Cancel Warning !!!");
        EXPECT_EQ(dialogs.lastText(), c.text);
        // Declined: nothing goes and the inputs stay for another try.
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_EQ(view->AccountEdit->text(), c.account);
        EXPECT_EQ(view->SymbolEntryEdit->currentText(), c.symbol);
    }
}

TEST_F(BulkCancel, OkSendsOneBulkCancelWithTheFilters) {
    // A filter travels as a pair and is left out when it is empty: 0 carries the symbol, 10 the
    // account and 11 the side, with 0 for buy and 1 for sell. Side All therefore sends no pair 11.
    struct Case {
        const char* account;
        const char* symbol;
        int side;
        const char* line;
    } cases[] = {
        {"", "", 0, "bulkcxl|13|U1|400|D|25|Bulk cancel by U1|"},
        {"A1", "", 1, "bulkcxl|13|U1|10|A1|11|0|400|D|25|Bulk cancel by U1|"},
        {"A1", "HSIZ4", 2, "bulkcxl|13|U1|0|HSIZ4|10|A1|11|1|400|D|25|Bulk cancel by U1|"},
    };
    for (const Case& c : cases) {
        // A fresh view for each case also empties sent and closed, so one line and one close
        // request are expected every time.
        make();
        enter(c.account, c.symbol, c.side);
        QTest::mouseClick(view->ButtonOK, Qt::LeftButton);
        EXPECT_EQ(sent, QStringList{c.line}) << c.line;
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(BulkCancel, AnUnknownAccountIsRefusedBeforeAnythingGoes) {
    make();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // ZZ9 was never added to the account model, which holds A1 alone.
    enter("ZZ9", "", 0);
    QTest::mouseClick(view->ButtonOK, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{"Account Invalid."});
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(closed, 0);
}

TEST_F(BulkCancel, AlwaysOnTopKeepsTheViewAndEmptiesTheInputs) {
    for (bool onTop : {false, true}) {
        make(0, onTop ? QStringList{"BulkCancelAlwaysOnTop"} : QStringList{});
        for (Fennick::TeButton* button : {view->ButtonOK, view->ButtonCancel}) {
            // A close is just a counted request here, so the same view is still alive for the
            // second button, and the count has to start again.
            closed = 0;
            enter("A1", "HSIZ4", 1);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(closed, onTop ? 0 : 1) << onTop;
            EXPECT_EQ(view->AccountEdit->text(), onTop ? "" : "A1") << onTop;
            EXPECT_EQ(view->SymbolEntryEdit->currentText(), onTop ? "" : "HSIZ4") << onTop;
        }
    }
}

TEST_F(BulkCancel, AnInternetClientKeepsItsOwnAccount) {
    make(1, {"BulkCancelAlwaysOnTop"});
    EXPECT_EQ(view->AccountEdit->text(), "A1");
    EXPECT_FALSE(view->AccountEdit->isEnabled());
    // Opening the lock must not free the field for this kind of client. ClearInputs likewise
    // empties the symbol but leaves A1 in place.
    view->AccountLock->setChecked(false);
    EXPECT_FALSE(view->AccountEdit->isEnabled());
    view->SymbolEntryEdit->setSymbol("HSIZ4");
    view->ClearInputs();
    EXPECT_EQ(view->AccountEdit->text(), "A1");
    EXPECT_EQ(view->SymbolEntryEdit->currentText(), "");
}

TEST_F(BulkCancel, TheShortcutActsAsOk) {
    make();
    ASSERT_EQ(view->GetActionList().size(), 1);
    rt::TAction* action = view->GetActionList().first();
    EXPECT_EQ(action->Tag, 401);
    EXPECT_EQ(action->Category, "Bulk Cancel");
    enter("A1", "", 0);
    // Execute runs the action without a key press and has to end as a click on OK does, with the
    // line sent and the close requested.
    action->Execute();
    EXPECT_EQ(sent, QStringList{"bulkcxl|13|U1|10|A1|400|D|25|Bulk cancel by U1|"});
    EXPECT_EQ(closed, 1);
}

}  // namespace
