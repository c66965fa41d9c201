/*
 * Drives the order history view through its own controls and handlers, then checks the fields it
 * sets, the rows in its book, its popup menu and its saved layout. The fixture freezes the clock,
 * fills a temporary database with past orders and signs in DEMO, so dates, counts and order
 * numbers can be written out as literals. Searches leave their result in the TZUBHistoryList
 * singleton, which the tests read beside the view's tree. Settings go in through configure, which
 * has to run before the view under test is built.
 */
#include "Kx2OrderHistory.h"

#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2Utils.h"

#include "DatabaseAccess.h"
#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "HistoryDays.h"
#include "Kx2OrderHistoryListView.h"
#include "OrderBookFlyTreeView.h"
#include "OrderEnvironment.h"
#include "OrderHistoryModel.h"
#include "TestDatabase.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "rtDatabase.h"
#include "rtTreeGrid.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The frozen clock and the made history both start from this day. Moving it breaks the literal
// dates and order numbers below, such as H240309059.
const QDate kToday(2024, 3, 10);

// DB-Mode with demo's past days in the history database behind alias ZUBHISTORY.
class OrderHistoryView : public ::testing::Test {
protected:
    // Writes the whole ini file anew, so a call replaces the settings of the call before; an empty
    // argument brings back the defaults. The text lands under [CLIENT APP] and must consist of
    // complete lines.
    void configure(const QByteArray& clientApp) {
        env.dir.write("zub.ini", "[CLIENT APP]\nApplicationID=KX2TEST\n" + clientApp);
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
    }
    void SetUp() override {
        configure(QByteArray());
        const QString aliasFile = env.dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        database = std::make_unique<testpeer::TestDatabase>(env.dir.filePath("history.db"));
        database->writeAlias(aliasFile, "ZUBHISTORY");
        testpeer::HistoryDays::make(kToday, 30).writeTo(*database);
        TUserProfile::setInstance(std::make_unique<TiUserProfile>("DEMO", "pw"));
    }
    // Runs before the fixture's members are destroyed, so the database object still exists while
    // the process-wide user profile, data module and session file are reset.
    void TearDown() override {
        TUserProfile::setInstance(nullptr);
        TZubDM::ResetInstance();
        rt::TSession::Default().setConfigFile(QString());
    }

    kx2test::FrozenClock clock{QDateTime(kToday, QTime(9, 0))};
    ordertest::OrderEnvironment env{0, "demo"};
    // Declared last and so destroyed first, before env, whose directory holds the database file.
    std::unique_ptr<testpeer::TestDatabase> database;
};

}  // namespace

TEST_F(OrderHistoryView, PeriodsAndTheCompulsoryAccount) {
    // The entry "abc" is not a number and is dropped, leaving two periods. The first is selected
    // from the start: 10 March less 3 days gives 7 March.
    configure("OrderHistDays=3,abc,90\n");
    {
        // The inner scope ends this view before configure replaces the user config manager.
        TKx2OrderHistoryView view;
        ASSERT_EQ(view.FDayCounts, QList<int>({3, 90}));
        EXPECT_EQ(view.cbx_Condition->count(), 2);
        EXPECT_EQ(view.FFromDate, "2024-03-07");
        EXPECT_EQ(view.FToDate, "2024-03-10");
    }
    configure(QByteArray());
    TKx2OrderHistoryView view;
    ASSERT_EQ(view.FDayCounts, QList<int>({1, 7, 30}));
    // Thirty days make the account compulsory: ticked and locked, and Find asks for one.
    view.cbx_Condition->setCurrentIndex(2);
    EXPECT_TRUE(view.cbx_ByAccount->isChecked());
    EXPECT_FALSE(view.cbx_ByAccount->isEnabled());
    // Has to exist before the click, so that the message is answered with mrOk and its text kept
    // for the check.
    kx2test::DialogAnswerer dialogs{rt::mrOk};
    view.btn_FindOrdHistoryClick();
    EXPECT_EQ(dialogs.lastText(), "Find By Account,Please Input Account!");
    // A refused search may leave no list at all, so a null instance counts as empty here.
    EXPECT_TRUE(!TZUBHistoryList::GetInstance() ||
                TZUBHistoryList::GetInstance()->getOrderCount() == 0);
    // Seven days free it again and clear the account.
    view.cbx_Condition->setCurrentIndex(1);
    EXPECT_FALSE(view.cbx_ByAccount->isChecked());
    EXPECT_TRUE(view.cbx_ByAccount->isEnabled());
    EXPECT_TRUE(view.FAccount.isEmpty());
}

TEST_F(OrderHistoryView, FindShowsLastWeeksOrdersWithTheirTrades) {
    TKx2OrderHistoryView view;
    view.resize(940, 450);
    // The range runs from 3 to 10 March. The history holds past days only, so 3 to 9 March supply
    // orders: 7 x 2 + 1 = 15.
    view.cbx_Condition->setCurrentIndex(1);  // Latest 7 Days
    view.btn_FindOrdHistoryClick();
    TZUBHistoryList* list = TZUBHistoryList::GetInstance();
    ASSERT_TRUE(list);
    // Two orders a day on seven days, plus the US dollar repo of five days ago.
    EXPECT_EQ(list->getOrderCount(), 15);
    // Every day's E1001 has a row of its own, under its own order.
    EXPECT_EQ(view.FBook->FindOrderNode("H240309059")->Children.size(), 1u);
    EXPECT_EQ(view.FBook->FindOrderNode("H240308057")->Children.size(), 1u);
    // Comparing addresses rules out one trade node being shared by both orders although the trade
    // number repeats daily.
    EXPECT_NE(view.FBook->FindOrderNode("H240309059")->Children.front().get(),
              view.FBook->FindOrderNode("H240308057")->Children.front().get());
    EXPECT_TRUE(view.FBook->GetColNames().contains("ORDER_DATE"));
    EXPECT_FALSE(view.FBook->GetColNames().contains("CXL"));
    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
        view.grab().save(QDir(dirName).filePath("order-history.png"));
}

// The book's Date field keeps the orders of that day and later; a cleared value shows all.
TEST_F(OrderHistoryView, TheDateFieldKeepsOrdersFromThatDayOn) {
    TKx2OrderHistoryView view;
    view.resize(940, 450);
    view.cbx_Condition->setCurrentIndex(1);  // Latest 7 Days
    view.btn_FindOrdHistoryClick();
    TZUBHistoryList* list = TZUBHistoryList::GetInstance();
    ASSERT_TRUE(list);
    TOrderBookFlyTreeView* book = view.FBook;
    // Looked up by its caption, so the field's position in the list may change; findText gives -1
    // when it is absent.
    const int date = book->FilterFieldName->findText("Date");
    ASSERT_GE(date, 0);
    for (const char* from : {"2024-03-08", "2024-03-04", "2024-03-10", ""}) {
        book->FilterFieldName->setCurrentIndex(date);
        // The bounds narrow, widen, shut everything out and then clear, so each pass must also
        // bring back rows hidden by the one before. For example, 2024-03-08 keeps the four orders
        // of 8 and 9 March.
        book->FilterFieldValue->setText(from);
        book->GoFilterBtnClick();
        int kept = 0;
        for (int i = 0; i < list->getOrderCount(); ++i) {
            TzubOrder* order = list->getOrderByIndex(i);
            TOrderBookNode* node = book->FindOrderNode(order->zubOrderNo);
            // Dates written year first sort as text in calendar order, and every string is >= the
            // empty one, so a cleared bound expects all orders.
            const bool expected = order->orderDate() >= QLatin1String(from);
            // An order with no node counts as filtered out, just like one whose node is hidden.
            EXPECT_EQ(node && !node->Hidden, expected) << from << " " << order->zubOrderNo.toStdString() << " "
                                               << order->orderDate().toStdString();
            kept += expected;
        }
        // Each day brings orders of its own, so every bound but today's keeps some.
        if (QLatin1String(from) != QLatin1String("2024-03-10"))
            EXPECT_GT(kept, 0) << from;
    }
}

TEST_F(OrderHistoryView, ByAccountTakesOnlyAnAccountTheEditAccepts) {
    accounttest::TestAccountModel accounts;
    accounts.add("A1", "DEMO");
    // The model is a local handed over by address, so the instance is set back to null before it
    // goes out of scope. The checks in the loop are EXPECTs, which do not leave the function
    // early.
    TAccountModel::SetInstance(&accounts);
    struct Case {
        const char* typed;
        const char* account;  // the filter Find uses; empty: refused with the message
        // A1 runs first, so the zeros after it also show that its seven orders do not linger in
        // the shared list.
        int orders;
    } cases[] = {
        {"A1", "A1", 7},  // seven days of A1's first order
        {"ZZZ", "", 0},   // no such account
        {"", "", 0},
    };
    for (const Case& c : cases) {
        TKx2OrderHistoryView view;
        view.cbx_Condition->setCurrentIndex(1);
        view.eAccount->setText(c.typed);
        view.cbx_ByAccount->setChecked(true);
        // In Qt, setChecked emits no clicked signal, so the handler is called by hand, after the
        // account text is in place.
        view.cbx_ByAccountClick();
        kx2test::DialogAnswerer dialogs{rt::mrOk};
        view.btn_FindOrdHistoryClick();
        EXPECT_EQ(view.FAccount, c.account) << c.typed;
        EXPECT_EQ(dialogs.lastText(),
                  QString(c.account).isEmpty() ? "Find By Account,Please Input Account!" : "")
            << c.typed;
        TZUBHistoryList* list = TZUBHistoryList::GetInstance();
        EXPECT_EQ(list ? list->getOrderCount() : 0, c.orders) << c.typed;
    }
    TAccountModel::SetInstance(nullptr);
}

TEST_F(OrderHistoryView, PopupOffersPrintCopyAccountAndAllowedPositionView) {
    // Refreshes the menu first, as visibility is decided then, and returns object names in menu
    // order, leaving out separators and hidden items.
    const auto shown = [](TKx2OrderHistoryView& view) {
        QStringList names;
        view.FBook->UpdatePopupMenu();
        for (QAction* action : view.FBook->PopupMenu1->actions())
            if (action->isVisible() && !action->isSeparator())
                names << action->objectName();
        return names;
    };
    {
        TKx2OrderHistoryView view;
        view.cbx_Condition->setCurrentIndex(1);
        view.btn_FindOrdHistoryClick();
        view.FBook->OrderGrid->SetSelection(view.FBook->FindOrderNode("H240309059"));
        EXPECT_EQ(shown(view), QStringList({"itemPrintScrn", "CopyAcct"}));
    }
    // Position View where the setting is on and the position view is registered and offered,
    // as this program's is.
    configure("ShowPositionView=Y\n");
    // This view runs no search and selects no order, so the items expected here do not depend on a
    // selection.
    TKx2OrderHistoryView view;
    ASSERT_TRUE(TKx2OrderHistoryBook::IsPositionViewAllowed());
    EXPECT_EQ(shown(view), QStringList({"PositionView1", "itemPrintScrn", "CopyAcct"}));
}

TEST_F(OrderHistoryView, FormDataRestoresTheBookWithoutColumnsItDoesNotOffer) {
    TKx2OrderHistoryView view;
    QStringList columns = view.FBook->GetColNames();
    ASSERT_GE(columns.size(), 3);
    // ORDER_DATE goes last, so dropping it must leave exactly the first three names.
    columns = columns.mid(0, 3) << "ORDER_DATE";
    view.FBook->SetColNames(columns);
    QByteArray layout = view.GetLayoutData();
    const QString text = GetString(layout);
    ASSERT_TRUE(text.contains("FormData=")) << text.toStdString();
    // A saved column the history book never shows (the day book's cancel button).
    QString withCancel = text;
    withCancel.replace("ORDER_DATE", "CXL");
    TKx2OrderHistoryView restored;
    // The same view takes the altered layout first and the good one after, which shows that a
    // later restore replaces the earlier columns.
    restored.SetLayoutData(GetBytes(withCancel));
    EXPECT_EQ(restored.FBook->GetColNames(), columns.mid(0, 3));
    restored.SetLayoutData(layout);
    EXPECT_EQ(restored.FBook->GetColNames(), columns);
}

TEST_F(OrderHistoryView, AnInternetClientIsLockedToItsOwnAccount) {
    // Set before the view is built, since the lock is expected as soon as construction ends. The
    // account it locks to matches the user signed in by SetUp.
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    TKx2OrderHistoryView view;
    EXPECT_TRUE(view.FLockedToAccount);
    EXPECT_EQ(view.FAccount, "DEMO");
    EXPECT_FALSE(view.eAccount->isEnabled());
    EXPECT_FALSE(view.cbx_ByAccount->isEnabled());
    // Another period keeps the account, thirty days included.
    for (int period : {2, 0}) {
        // Going from thirty days back to a short period unticks and clears the account for an
        // ordinary client; here it must stay.
        view.cbx_Condition->setCurrentIndex(period);
        EXPECT_EQ(view.FAccount, "DEMO") << period;
        EXPECT_TRUE(view.cbx_ByAccount->isChecked()) << period;
        EXPECT_FALSE(view.eAccount->isEnabled()) << period;
    }
    // The profile is process-wide, so the mode is put back for the tests that follow.
    TKx2ApplicationProfile::GetInstance().Mode = 0;
}
