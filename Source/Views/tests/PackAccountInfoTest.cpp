// The 3 in 1 account workspace: its tabs by settings and entitlements, one account for
// every tab, and one layout holding every sub-view's.

#include "FlyNodes.h"
#include "rtLanguageModule.h"
#include "Kx2BaseFlyGridView.h"
#include "AccountTestSupport.h"
#include "BookOrders.h"
#include "PositionsTestSupport.h"

#include "AcctEdit.h"
#include "DialogAnswerer.h"
#include "DrawnText.h"
#include "GlobalSelection.h"
#include "KX2CashView.h"
#include "Kx2AccountInfoView.h"
#include "Kx2ApplicationProfile.h"
#include "eButton.h"
#include "Kx2ClearTrade.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PackAccountInfo.h"
#include "Kx2PositionMon.h"
#include "Kx2QuickOrderBook.h"
#include "LoopbackOrderServer.h"
#include "OrderEnvironment.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "exchOrder.h"
#include "rtTreeGrid.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers every lookup with null, so no account id used in these tests resolves to a portfolio.
class WorkspacePortfolios : public TRecordPortfolioList {
public:
    TPortfolioClass* GetPortfolio(const QString&) const override { return nullptr; }
};

// Installs its own account model, portfolio list and order list as the process-wide instances, by
// raw pointer, so TearDown has to take them out again. One workspace at a time sits in `view`;
// tabs(), quickBook() and clearTrade() read through it and so speak of the workspace opened last.
class PackAccountInfo : public PositionsTest {
protected:
    // The base set-up runs first. The user DEALER is then named alike in the account model, the
    // accounts' second argument, the profile and its member list, so A1 and A2 belong to the user
    // the tests run as.
    void SetUp() override {
        PositionsTest::SetUp();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        accounts = std::make_unique<accounttest::TestAccountModel>();
        accounts->setCurrentUserID(QStringLiteral("DEALER"));
        TAccountModel::SetInstance(accounts.get());
        TPortfolioList::SetInstance(&portfolios);
        accounts->add(QStringLiteral("A1"), QStringLiteral("DEALER"));
        accounts->add(QStringLiteral("A2"), QStringLiteral("DEALER"));
        auto profile = std::make_unique<TiUserProfile>("DEALER", "pw");
        profile->SetMemberList("DEALER");
        TUserProfile::setInstance(std::move(profile));
        TZUBOrderList::setInstance(&list);
        // Entitlements are granted before a workspace opens. A test that needs others calls grant
        // again ahead of its own open().
        env.session->grant({"PackAcctInfo", "ORDCancel", "ORDActive"});
    }
    // The view goes first, while the models it was opened on are still installed. The account
    // model is uninstalled before it is destroyed, so the instance pointer never outlives its
    // object. The new global selection keeps an account picked here from reaching the next test.
    void TearDown() override {
        view.reset();
        TZUBOrderList::setInstance(nullptr);
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        accounts.reset();
        TUserProfile::setInstance(nullptr);
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        PositionsTest::TearDown();
    }
    // Settings that decide which tabs are built have to be stored before open(). AcctIndependent
    // is also changed while a workspace is up, and takes effect at the next account change.
    static void setting(const char* key, const char* value) {
        // The desk's CLIENT APP lines live in the store's Preference section.
        TUserConfigMgr::GetInstance().StoreIniValue(
            QStringLiteral("Preference"), QString::fromLatin1(key), QString::fromLatin1(value));
    }
    // The account goes into the global selection first, so the new workspace starts on it.
    // CreateView() runs before reset() drops the workspace held so far: the two overlap briefly,
    // and pointers kept from an earlier open() dangle afterwards. The returned pointer stays owned
    // by the fixture.
    TKx2PackAccountInfoView* open(const char* account = "A1") {
        TGlobalSelection::GetInstance().setValue(10, QString::fromLatin1(account));
        view.reset(TKx2PackAccountInfoView::CreateView());
        view->resize(900, 500);
        view->show();
        return view.get();
    }
    // Captions in tab order as the workspace gives them, so a comparison checks order and wording
    // together.
    QStringList tabs() const {
        QStringList texts;
        for (int i = 0; i < view->pcOthers->count(); ++i)
            texts << view->TabCaption(i);
        return texts;
    }
    // Null when the tab was not built, since qobject_cast passes a null frame through; tests
    // assert on it before they use it. It is looked up anew at each call, so it follows a reopened
    // workspace.
    TKx2QuickOrderBookView* quickBook() const {
        return qobject_cast<TKx2QuickOrderBookView*>(view->FQuickOrderBook.Frame);
    }
    TKx2ClearTradeView* clearTrade() const {
        return qobject_cast<TKx2ClearTradeView*>(view->FClearTrade.Frame);
    }

    ordertest::OrderEnvironment env;
    TZUBOrderList list;
    std::unique_ptr<accounttest::TestAccountModel> accounts;
    WorkspacePortfolios portfolios;
    // Declared after the models, so member destruction would also take it before them.
    std::unique_ptr<TKx2PackAccountInfoView> view;
};

}  // namespace

TEST_F(PackAccountInfo, RegisteredInTheAccountMenuAndEveryOpeningIsNew) {
    // The registry hands out a function whose frame serves as a prototype: opening the menu entry
    // means cloning it. Two clones must be different objects, or a second workspace would be the
    // first one again. The caller owns the clones.
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Pack Account Info");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);
    EXPECT_EQ(function->GetRequireEntitlement(), QStringLiteral("PackAcctInfo"));
    EXPECT_EQ(function->GetMenuCaption(), QStringLiteral("3 in 1 Account Info"));
    std::unique_ptr<TFrameKx2Base> first(function->GetFunctionFrame()->Clone());
    std::unique_ptr<TFrameKx2Base> second(function->GetFunctionFrame()->Clone());
    EXPECT_NE(first.get(), second.get());
    // The same size that open() gives the workspace.
    EXPECT_EQ(first->GetDefaultSize(), QRect(0, 0, 900, 500));
}

TEST_F(PackAccountInfo, TabsFollowSettingsAndCaptionsFollowVisibleTabs) {
    // One row per combination: the four stored settings, then the captions expected in order. In
    // the second row Clear Trade is off while Cash and Order Book are on, so Cash moves up to
    // index 2 and Order Book to index 3. The last row shows that a lower-case "n" hides the tab
    // too, and that ChangeUIA "Y" changes the captions of the first two tabs but not Cash.
    struct Case {
        const char *clearTrade, *cash, *orderBook, *changeUIA;
        QStringList tabs;
    };
    const Case cases[] = {
        {"N", "N", "", "", {"Order", "Position"}},
        // Indices follow the visible tabs: the order book lands at entry 3.
        {"N", "Y", "Y", "", {"Order", "Position", "Cash", "Order Book"}},
        {"", "", "", "", {"Order", "Position", "Clear Trade", "Cash"}},
        {"n", "", "", "Y", {"order", "position", "Cash"}},
    };
    // The store keeps its values from one case to the next, so every case writes all four keys
    // before it opens a workspace.
    for (const Case& c : cases) {
        setting("isShowClearTradeTab", c.clearTrade);
        setting("isShowCashTab", c.cash);
        setting("isShowOrderBookTab", c.orderBook);
        setting("ChangeUIA", c.changeUIA);
        open();
        EXPECT_EQ(tabs(), c.tabs) << c.clearTrade << c.cash << c.orderBook << c.changeUIA;
        // A hidden tab must not have a frame built behind it either: the frame exists exactly when
        // its caption is listed.
        EXPECT_EQ(view->FClearTrade.Frame != nullptr, c.tabs.contains("Clear Trade"));
        EXPECT_EQ(view->FOrderBook.Frame != nullptr, c.tabs.contains("Order Book"));
        EXPECT_EQ(view->FForwardPosition, nullptr) << "no LMEForwardPosition entitlement";
    }
    // Draws the workspace of the last case into a picture. Nothing is asserted on it, and a save
    // that fails does not fail the test.
    QImage image(view->size(), QImage::Format_ARGB32);
    view->render(&image);
    image.save(QStringLiteral("/tmp/a93-workspace.png"));
}

// In Chinese every tab draws the Chinese its bar was sized for, whole within its tab.
TEST_F(PackAccountInfo, InChineseEachTabDrawsItsOwnCaptionWhole) {
    setting("isShowCashTab", "Y");
    setting("isShowOrderBookTab", "Y");
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    // The language is loaded before open(), so the workspace is built with the Chinese captions;
    // without the resources the test stops here.
    ASSERT_TRUE(rt::LoadNewResourceModule(program, 3076));
    open();
    // The bar keeps a text of its own for sizing its tabs, while the drawn text comes from
    // TabCaption. The loop compares the two first and then measures the drawn one.
    rt::TOwnerDrawTabBar* bar = view->pcOthers->DrawBar();
    // Order, Position, Clear Trade, Cash and Order Book; the check on index 2 below relies on
    // Clear Trade being there.
    ASSERT_EQ(tabs().size(), 5);
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view->TabCaption(i), bar->tabText(i));
        // Measured in TitleFont, with 6 pixels to spare: a caption 50 pixels wide needs a tab of
        // at least 56.
        EXPECT_LE(QFontMetrics(view->TitleFont).horizontalAdvance(view->TabCaption(i)) + 6,
                  bar->tabRect(i).width());
    }
    EXPECT_EQ(view->TabCaption(2), QStringLiteral("結算成交"));
    // Later tests in this process expect the default captions again.
    rt::resetResourceModule();
}

TEST_F(PackAccountInfo, ATypedAccountMovesEveryTabAndAcctIndependentKeepsThemOtherwise) {
    setting("isShowOrderBookTab", "Y");
    // O1 serves as a marker: its row is there while the book is on A1 and must go when the book
    // moves to A2, which proves that the rows change and not just the account name.
    list.loadOrder(kx2test::bookOrder(QStringLiteral("O1"), 0, 1));
    TKx2PackAccountInfoView* v = open();
    ASSERT_NE(v->FAccountInfo, nullptr);
    ASSERT_NE(quickBook(), nullptr);
    ASSERT_NE(clearTrade(), nullptr);
    EXPECT_EQ(quickBook()->Account(), QStringLiteral("A1"));
    EXPECT_NE(quickBook()->OrderRow("O1"), nullptr);
    EXPECT_EQ(v->FPositionMon->Account(), QStringLiteral("A1"));

    // Stored with the workspace already open, so the setting has to be read when the selection
    // changes, not once at opening.
    setting("AcctIndependent", "Y");
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
    EXPECT_EQ(quickBook()->Account(), QStringLiteral("A1")) << "picked elsewhere: ignored";
    EXPECT_EQ(clearTrade()->Account(), QStringLiteral("A1"));
    EXPECT_EQ(v->FPositionMon->Account(), QStringLiteral("A1"));
    ASSERT_NE(v->FPackCash, nullptr);
    EXPECT_EQ(v->FPackCash->ShownAccountId(), QStringLiteral("A1"));

    // Typed into the workspace's own account panel: every tab moves.
    v->FAccountInfo->FMyAccountEdit->setText(QStringLiteral("A2"));
    // The handler is called directly, so the test does not depend on setText() alone setting off
    // the change.
    v->FAccountInfo->FMyAccountEditChange();
    EXPECT_EQ(quickBook()->Account(), QStringLiteral("A2"));
    EXPECT_EQ(quickBook()->OrderRow("O1"), nullptr);
    EXPECT_EQ(clearTrade()->Account(), QStringLiteral("A2"));
    EXPECT_EQ(v->FPositionMon->Account(), QStringLiteral("A2"));
    ASSERT_NE(v->FPackCash, nullptr);
    EXPECT_EQ(v->FPackCash->ShownAccountId(), QStringLiteral("A2"));

    // An account the session does not know moves nothing.
    kx2test::DialogAnswerer dialogs;
    // Any dialog is answered with 1 at once, so a message about the account cannot leave the test
    // waiting.
    dialogs.setAnswer([](const rt::DialogRequest&) { return 1; });
    // ZZ9 was never added to the account model, so the book must stay on A2, the last account that
    // was accepted.
    v->FAccountInfo->FMyAccountEdit->setText(QStringLiteral("ZZ9"));
    v->FAccountInfo->FMyAccountEditChange();
    EXPECT_EQ(quickBook()->Account(), QStringLiteral("A2"));

    setting("AcctIndependent", "N");
    // The same workspace, now on A2, follows the selection back to A1 without being reopened.
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
    EXPECT_EQ(quickBook()->Account(), QStringLiteral("A1")) << "without AcctIndependent: follows";
    EXPECT_EQ(clearTrade()->Account(), QStringLiteral("A1"));
}

// The Position tab is the position monitor without its summary strip: its grid fills the
// tab, with or without the close-position bar above it.
TEST_F(PackAccountInfo, ThePositionTabShowsTheGridOverTheWholeTab) {
    // Each pass grants its entitlements and opens a new workspace: first without the
    // close-position bar, then with it.
    for (const bool close : {false, true}) {
        env.session->grant(close ? QStringList{"PackAcctInfo", "ORDClosePosition"}
                                 : QStringList{"PackAcctInfo"});
        TKx2PackAccountInfoView* v = open();
        ASSERT_NE(v->FPositionMon, nullptr);
        // A widget on a page that is not current reports isVisible() as false, so the page is
        // brought forward and the layout left to settle before anything is measured.
        v->pcOthers->setCurrentWidget(v->PageArea(v->tabPos));
        QCoreApplication::processEvents();
        const rt::TStringGrid* grid = v->FPositionMon->FPositionGrid;
        EXPECT_TRUE(grid->isVisible()) << "close bar " << close;
        EXPECT_FALSE(v->FPositionMon->pnlSummary->isVisible()) << "close bar " << close;
        EXPECT_EQ(v->FPositionMon->FCloseBtn->isVisible(), close);
        // More than half of the tab: on a page 400 pixels high the grid has to be over 200, with
        // the close bar taking its share or not.
        EXPECT_GT(grid->height(), v->tabPos->height() / 2) << "close bar " << close;
    }
}

// The workspace gives the account panel a third of its width; with every button of the row
// shown (More Info and the currency list of the internet client's desk), the account box still
// shows a whole id beside its browse button: the panel widens instead.
TEST_F(PackAccountInfo, TheAccountBoxShowsAWholeIdInTheNarrowPanel) {
    TKx2PackAccountInfoView* v = open("DEMO");
    ASSERT_NE(v->FAccountInfo, nullptr);
    TKx2AccountInfoFrm* info = v->FAccountInfo;
    // Both are shown by hand, so the row is at its fullest whatever the settings would have
    // hidden.
    info->btnMoreInfo->show();
    info->cbCurrency->show();
    v->resize(744, 460);
    // 257 and 487 share out the 744 pixels of the window. The splitter treats them as a request
    // and does not squeeze a panel below its minimum size, which is what lets the account panel
    // come out wider than 257.
    v->Splitter1->setSizes({257, 487});
    QCoreApplication::processEvents();
    TAccountEdit* edit = info->FMyAccountEdit;
    edit->setText(QStringLiteral("DEMO1234"));
    // The browse button takes room inside the account box, but just when it exists and is visible;
    // otherwise the whole width is left for the text.
    const int browse = edit->BrowseButton() && edit->BrowseButton()->isVisible() ? edit->BrowseButton()->width() : 0;
    // With a 24 pixel button and an id 70 pixels wide, the box must be at least 24 + 70 + 6 = 100
    // wide.
    EXPECT_GE(edit->width() - browse, edit->fontMetrics().horizontalAdvance(edit->text()) + 6);
    EXPECT_LE(info->cbCurrency->geometry().right(), info->panelAccount->width()) << "the list is not cut either";
}

// The user's toggle of "Aggregated Sub-account" in any one tab toggles it once in the other
// two (their own toggles fire nothing back), and the caption names the futures master's kind.
TEST_F(PackAccountInfo, AggregationTurnedInOneTabTurnsTheOthersOnceAndNamesTheCaption) {
    setting("PVAllowAggregatedSubAcct", "Y");
    setting("isShowCashTab", "Y");
    // add() returns the account held by the model, so the fields set here, and the role changed at
    // the end, are what the open workspace sees.
    TAccount* master = accounts->add(QStringLiteral("FM1"), QStringLiteral("DEALER"));
    master->RoleType = 10;
    master->ClientClass = QStringLiteral("F");
    TKx2PackAccountInfoView* v = open("FM1");
    ASSERT_TRUE(v->FAccountInfo && v->FPositionMon && v->FPackCash);
    // One digit per tab, in the order account, position, cash: "010" would mean that the position
    // tab alone is aggregated.
    auto states = [&] {
        return QStringLiteral("%1%2%3")
            .arg(int(v->FAccountInfo->FAggregated))
            .arg(int(v->FPositionMon->FAggregatedSubAcctMenu->isChecked()))
            .arg(int(v->FPackCash->Aggregated));
    };
    ASSERT_EQ(states(), "000");
    // Taken while aggregation is off, as the base that the suffixes are added to below.
    const QString plain = v->ComputeCaption();
    // Every step starts from a different tab and continues from the state the step before it left.
    // A tab that sent the toggle back would flip another one twice and leave the digits unequal.
    // Three toggles from "000" end at "111", the aggregated state the caption checks need.
    const struct {
        const char* from;
        std::function<void()> toggle;
        const char* after;
    } steps[] = {
        {"position", [&] { v->FPositionMon->FAggregatedSubAcctMenuClick(v->FPositionMon); }, "111"},
        {"account", [&] { v->FAccountInfo->SetAggregated(v->FAccountInfo); }, "000"},
        {"cash", [&] { v->FPackCash->mAggregatedSubAcctClick(true); }, "111"},
    };
    for (const auto& step : steps) {
        step.toggle();
        EXPECT_EQ(states(), step.after) << step.from;
    }
    EXPECT_EQ(v->ComputeCaption(), plain + QStringLiteral(" - Aggregated Cross Out"));
    // The caption is worked out anew at each call, so changing the role from 10 to 9 under an open
    // workspace changes the suffix.
    master->RoleType = 9;
    EXPECT_EQ(v->ComputeCaption(), plain + QStringLiteral(" - Aggregated Non-Cross Out"));
}

TEST_F(PackAccountInfo, LayoutKeepsEverySubViewUnderItsKey) {
    setting("isShowOrderBookTab", "Y");
    TKx2PackAccountInfoView* v = open();
    v->GetZubButton();
    // Puts a recognisable state into the order tab, to be found in the saved data and again in the
    // second workspace.
    quickBook()->ShowAllordersClick();
    const QByteArray saved = v->GetLayoutData();
    rt::TStringList pairs;
    // The layout is comma text of name=value pairs. A sub-view's own data is a single value inside
    // it, which is why ShowAllOrders=1 is looked for within QuickOrderBookData.
    pairs.SetCommaText(QString::fromUtf8(saved));
    for (const char* key : {"IsShownInput", "SpliterLeft", "QuickOrderBookData", "ClearTradeData",
                            "AccountInfoData", "PositionData", "CashViewData",
                            "OrderBookByMultiLvlData"})
        EXPECT_GE(pairs.IndexOfName(QString::fromLatin1(key)), 0) << key;
    EXPECT_LT(pairs.IndexOfName(QStringLiteral("ForwardPosData")), 0) << "no forward positions";
    EXPECT_TRUE(pairs.Values("QuickOrderBookData").contains("ShowAllOrders=1"));

    // A second workspace takes it back; IsShownInput 1 hides the account panel.
    pairs.SetValue(QStringLiteral("IsShownInput"), QStringLiteral("1"));
    // release() keeps the first workspace alive while open() puts a second into the fixture. From
    // here on quickBook() means the second one's book.
    std::unique_ptr<TKx2PackAccountInfoView> first(view.release());
    TKx2PackAccountInfoView* second = open();
    second->GetZubButton();
    second->SetLayoutData(pairs.CommaText().toUtf8());
    // ShowAllordersClick() was never called on this workspace, so the tick can come from the
    // layout.
    EXPECT_TRUE(quickBook()->ShowAllOrders1->isChecked());
    // isHidden() reads the panel's own hidden state, whatever its parents are doing.
    EXPECT_TRUE(second->pAcctInfo->isHidden());
    // Restored without the order book's key, the book gets its default views.
    pairs.SetValue(QStringLiteral("OrderBookByMultiLvlData"), QString());
    second->SetLayoutData(pairs.CommaText().toUtf8());
    EXPECT_NE(second->FOrderBook.Frame, nullptr);
}

// A saved desktop brings the workspace back: whatever account the Cash tab's own bytes name
// (a default desktop's name none), every tab shows the workspace's account, the one the
// layout names or else the one it opened on.
TEST_F(PackAccountInfo, ARestoredLayoutKeepsEveryTabOnTheWorkspacesAccount) {
    // cashBytes replaces the Cash tab's value in the layout, and layoutAccount is the workspace's
    // own acctId, null for a layout without one. In the second case the Cash bytes name A2 and the
    // layout names none, so A1, the account it opened on, wins. In the fourth the Cash bytes name
    // A1 but the layout's A2 outranks them.
    struct Case {
        const char* cashBytes;
        const char* layoutAccount;
        const char* expected;
    };
    const Case cases[] = {
        {"", nullptr, "A1"},
        {"acctId=A2", nullptr, "A1"},
        {"", "A2", "A2"},
        {"acctId=A1", "A2", "A2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("cash bytes \"") + c.cashBytes + "\", layout account " +
                     (c.layoutAccount ? c.layoutAccount : "none"));
        TKx2PackAccountInfoView* v = open("A1");
        rt::TStringList pairs;
        pairs.SetCommaText(QString::fromUtf8(v->GetLayoutData()));
        pairs.SetValue(QStringLiteral("CashViewData"), QString::fromLatin1(c.cashBytes));
        // This acctId stands beside CashViewData at the outer level, apart from one inside the
        // Cash tab's value.
        if (c.layoutAccount)
            pairs.SetValue(QStringLiteral("acctId"), QString::fromLatin1(c.layoutAccount));
        // The first workspace is destroyed before the next opens, so the pairs are what carries
        // its layout over.
        std::unique_ptr<TKx2PackAccountInfoView> saved(view.release());
        saved.reset();
        TKx2PackAccountInfoView* restored = open("A1");
        restored->SetLayoutData(pairs.CommaText().toUtf8());
        const QString expected = QString::fromLatin1(c.expected);
        ASSERT_NE(restored->FPackCash, nullptr);
        EXPECT_EQ(restored->FPackCash->ShownAccountId(), expected);
        EXPECT_EQ(quickBook()->Account(), expected);
        EXPECT_EQ(clearTrade()->Account(), expected);
        EXPECT_EQ(restored->FPositionMon->Account(), expected);
    }
}

TEST_F(PackAccountInfo, ATradesFillReportAndTradeDetailOpenByFrameId) {
    // Builds the chain that the fill report has to walk: trade T1 names exchange order E1, and E1
    // names order O1. Each link is loaded after the one it refers to, and the list takes
    // ownership.
    auto o = kx2test::bookOrder(QStringLiteral("O1"), 0, 3);
    list.loadOrder(std::move(o));
    auto e = std::make_unique<TexchOrder>();
    e->orderNo = QStringLiteral("E1");
    e->zubOrderNo = QStringLiteral("O1");
    e->account = QStringLiteral("A1");
    list.loadExchOrder(std::move(e));
    auto t = std::make_unique<TzubTrade>();
    t->tradeNo = QStringLiteral("T1");
    t->exchNo = QStringLiteral("E1");  // no order number of its own: found through E1
    t->account = QStringLiteral("A1");
    t->symbol = QStringLiteral("00005");
    t->side = 0;
    t->fillQty = 1000;
    t->fillPrice = 10;
    t->status = 3;
    list.loadTrade(std::move(t));
    TKx2PackAccountInfoView* v = open();
    QStringList opened;
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    // The hook is shared by the whole process and the replacement holds a reference to the local
    // `opened`, so the previous hook goes back before this test returns.
    auto previous = registry.OnExecuteFunction;
    registry.OnExecuteFunction = [&](QObject*, const QString& id, const QStringList& params) {
        // Records the frame id, a colon and the parameters joined by commas, as in "Order
        // Report:ORDER_NO=O1".
        opened << id + u':' + params.join(u',');
    };
    TKx2QuickOrderBookView* book = quickBook();
    // The report is opened for the selected trade, so T1's row is selected before the command
    // runs.
    book->TradeGrid()->DataGrid->SetNodeSelected(book->TradeRow("T1"), true);
    book->OrderReport1Click();
    TKx2ClearTradeView* clear = clearTrade();
    clear->RepaintGrid();
    // Stops before a null row could be handed to SetSelection.
    ASSERT_NE(clear->RowOf("T1"), nullptr);
    clear->Grid()->DataGrid->SetSelection(clear->RowOf("T1"));
    clear->GridDblClick();
    registry.OnExecuteFunction = previous;
    EXPECT_EQ(opened, QStringList({"Order Report:ORDER_NO=O1",
                                   "Clear Trade Info:AcctID=A1,Symbol=00005"}));
}

// An order server may keep an order in a state of its own (6): the order is still working
// there, so the 3 in 1 Order tab lists it beside the pending one, as the order book does,
// in both order-server modes; one the server completes leaves the tab.
TEST_F(PackAccountInfo, TheOrderTabListsAnOrderInAStatusOfTheServersOwn) {
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        // The mode is set before the server and the order list are made for it, and goes back to 0
        // after the loop.
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        // The session (U1) holds the accounts its orders are on.
        kx2test::LoopbackOrderServer loopback("user U1 A1,A2\nuser DEALER A1,A2\n", mode == 2);
        ASSERT_TRUE(loopback.ready());
        // Takes the place of the fixture's order list for this pass. The test owns it, so it has
        // to outlive the workspace opened on it.
        const std::unique_ptr<TOrderServerOrderList> orders = loopback.installOrderList(mode == 2);
        open();
        ASSERT_NE(quickBook(), nullptr);
        // Fields shared by the orders, as tag|value pairs: 10 holds the account and 4 the
        // quantity, 1200. The lines below put 6|order number and 5|status in front.
        const QByteArray pairs = "0|00005|10|A1|11|0|4|1200|3|60.4|13|DEALER|20|HKEX|";
        loopback.server->its().sendLineAll("image|ORD_DEALER|6|O61|5|6|" + pairs);
        loopback.server->its().sendLineAll("image|ORD_DEALER|6|O62|5|1|" + pairs);
        // O62 is sent after O61 over the same server, so once it has arrived O61 can be looked up
        // without a wait of its own.
        ASSERT_TRUE(kx2test::waitUntil([&] { return orders->getOrderByOrderNum("O62"); }));
        EXPECT_EQ(orders->getOrderByOrderNum("O61")->status, 6);
        EXPECT_NE(quickBook()->OrderRow("O61"), nullptr);
        EXPECT_NE(quickBook()->OrderRow("O62"), nullptr);
        // The same order again, now with status 3: it must leave the tab, though the order list
        // still holds it.
        loopback.server->its().sendLineAll("image|ORD_DEALER|6|O61|5|3|34|1200|" + pairs);
        ASSERT_TRUE(
            kx2test::waitUntil([&] { return orders->getOrderByOrderNum("O61")->status == 3; }));
        EXPECT_EQ(quickBook()->OrderRow("O61"), nullptr);
        // A quantity that does not read shows no figure there either.
        loopback.server->its().sendLineAll(
            "image|ORD_DEALER|6|O63|5|1|0|00005|10|A1|11|0|4|1O00|3|60.4|13|DEALER|20|HKEX|");
        // Waits for the row and not just the order, because its cells are read next. The quantity
        // sent is "1O00", with a letter O.
        ASSERT_TRUE(kx2test::waitUntil([&] { return quickBook()->OrderRow("O63") != nullptr; }));
        // Columns are found by their id; "4" is the quantity's tag in the messages above.
        const int qtyCol = quickBook()->OrderGrid()->CurColList.indexOf(QStringLiteral("4"));
        ASSERT_GE(qtyCol, 0);
        EXPECT_EQ(TFlyGridComparer::StripColorTag(quickBook()->OrderRow("O63")->NodeText(qtyCol))
                      .trimmed(),
                  "");
        // The counterpart: O62's 1200 does show a figure, so the blank for O63 comes from its
        // value and not from an empty column.
        EXPECT_NE(TFlyGridComparer::StripColorTag(quickBook()->OrderRow("O62")->NodeText(qtyCol))
                      .trimmed(),
                  "");
        // The workspace goes before the order list it shows, and the fixture's list is back in
        // place before this pass's list is destroyed at the end of the scope.
        view.reset();
        TZUBOrderList::setInstance(&list);
    }
    TKx2ApplicationProfile::GetInstance().Mode = 0;
}

// In the workspace's default size every tab can be brought into sight whole, in each language:
// the tab row keeps to the window even where a tab's view needs more room than it has.
TEST_F(PackAccountInfo, EveryTabShowsWholeInTheDefaultWindow) {
    // LMEForwardPosition adds the forward position tab, which together with Cash and Order Book
    // makes the six counted below.
    env.session->grant({"PackAcctInfo", "ORDCancel", "ORDActive", "LMEForwardPosition"});
    setting("isShowCashTab", "Y");
    setting("isShowOrderBookTab", "Y");
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    // Caption widths differ by language, so each one is loaded before a new workspace is opened
    // and measured.
    for (int locale : {2057, 3076, 2052}) {
        SCOPED_TRACE(locale);
        ASSERT_TRUE(rt::LoadNewResourceModule(program, locale));
        open();
        view->resize(744, 460);
        view->Splitter1->setSizes({257, 487});
        QCoreApplication::processEvents();
        rt::TOwnerDrawTabBar* bar = view->pcOthers->DrawBar();
        ASSERT_EQ(bar->count(), 6);
        for (int i = 0; i < bar->count(); ++i) {
            SCOPED_TRACE(i);
            // Making a tab current is what scrolls it into view, so each tab is measured after its
            // own turn and not all at once.
            view->pcOthers->setCurrentIndex(i);
            QCoreApplication::processEvents();
            // tabRect() is in the bar's coordinates and is moved into the window's: a tab at x 40
            // in a bar starting at 260 is checked from 300.
            const QRect tab(bar->mapTo(view.get(), bar->tabRect(i).topLeft()),
                            bar->tabRect(i).size());
            EXPECT_TRUE(view->rect().contains(tab)) << tab.x() << "+" << tab.width();
            // Nor under the row's scroll buttons.
            for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
                if (arrow->isVisible())
                    EXPECT_FALSE(QRect(arrow->mapTo(view.get(), QPoint(0, 0)), arrow->size())
                                     .intersects(tab));
        }
    }
    rt::resetResourceModule();
}

// The position tab's close bar in a dark scheme: its button's caption stands out from the
// ground it is drawn on, as every other text of the scheme does.
TEST_F(PackAccountInfo, TheCloseBarReadsInADarkScheme) {
    env.session->grant({"PackAcctInfo", "ORDCancel", "ORDActive", "ORDClosePosition"});
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // A scheme is a section of the store holding its colours, and the Color preference names the
    // section in use. Both are written before open(), so the workspace is built in the dark
    // scheme.
    const QString scheme = QStringLiteral("DarkDesk");
    for (const auto& [key, value] : {std::pair{"BackColor", "$00202020"}, {"LabelFontColor", "$00E0E0E0"},
                                     {"ButtonBackColor", "$00404040"}, {"ButtonFontColor", "$00F0F0F0"},
                                     {"DataColor", "$00E0E0E0"}, {"GridBackColor", "$00000000"},
                                     {"TitleFontColor", "$00E0E0E0"}, {"TitleBackColor", "$00303030"}})
        store.StoreIniValue(scheme, QString::fromLatin1(key), QString::fromLatin1(value));
    store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), scheme);
    open();
    view->pcOthers->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QWidget* bar = view->FPositionMon->FAcctInfoPnl;
    ASSERT_TRUE(view->FPositionMon->FCloseBtn->isVisibleTo(view.get()));
    // Joined into one string, so a failure prints the controls that cannot be read instead of a
    // bare count.
    EXPECT_EQ(kx2test::unreadableControls(bar).join(u'\n').toStdString(), "");
    // The grid under the bar is on the scheme's ground below its rows as well.
    rt::TStringGrid* grid = view->FPositionMon->FPositionGrid;
    const QImage drawn = grid->grab().toImage();
    // Samples the middle of the grid 4 pixels above its lower edge, below the rows, and expects
    // the scheme's GridBackColor.
    EXPECT_EQ(drawn.pixelColor(grid->width() / 2, grid->height() - 4), rt::toQColor(0x00000000));
    store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), QString());
}
