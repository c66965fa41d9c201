/*
 * Drives three LME position views against portfolios, accounts and price images held in memory,
 * then reads back their cells, row order and recomputation counters. The fixture installs its own
 * objects as the process-wide models before a view is opened, and the views find them through
 * those singletons. Prices and symbol lists arrive through the feed, trades through events of the
 * order list, and time through a frozen clock that the tests advance by hand. A derived fixture
 * adds long and short lots for the forward view. Teardown destroys the views first and then takes
 * the models away.
 */
#include "AccountTestSupport.h"
#include "PositionsTestSupport.h"

#include "AcctEdit.h"
#include "CurrencyProcessor.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "ForwardPositionModel.h"
#include "FrozenClock.h"
#include "GlobalSelection.h"
#include "Kx2FunctionRegistry.h"
#include "LME/Kx2ForwardPositionFrm.h"
#include "LME/Kx2LMEDetailsFrm.h"
#include "LME/Kx2LMEPositionFrm.h"
#include "LMEPositionModel.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubOrderModel.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A portfolio list over borrowed pointers. Since it owns nothing, its content can be copied into a
// second list, as the later-session test does, with both lists naming the same portfolios.
class LmePortfolios : public TRecordPortfolioList {
public:
    std::vector<TPortfolioClass*> held;
    // Linear search in insertion order: the first match wins, and an account that is not held
    // gives null.
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        for (TPortfolioClass* p : held)
            if (p->AccountID == account)
                return p;
        return nullptr;
    }
    int GetCount() const override { return int(held.size()); }
    // There is no range check: index must lie between 0 and GetCount() - 1.
    TPortfolioClass* GetPortfolioAt(int index) const override { return held[size_t(index)]; }
    TPortfolioClass* AddPortfolio(const QString&) override { return nullptr; }
    // Only counts the request. A test that wants start-of-day rows adds them to a portfolio itself
    // and fires the change event.
    void LoadAllBODPositions(int) override { ++bodLoads; }
    int bodLoads = 0;
};

// The dealer's accounts A1 (own, "Chan") and A2 (user U2) with copper fills of the day: A1
// bought and sold ten of the cash prompt flat, A2 bought five of the three-month prompt.
class LMEViews : public PositionsTest {
protected:
    // The base set-up comes first because the steps below use what this fixture inherits, such as
    // portfolio, feed and the order helpers. The singletons are pointed at fixture members here
    // and must be cleared again in TearDown.
    void SetUp() override {
        PositionsTest::SetUp();
        TLMEPositionModel::ResetInstance();
        TAccountModel::SetInstance(&accounts);
        accounts.add(QStringLiteral("A1"), QStringLiteral("DEALER"))->DisplayAcctName = QStringLiteral("Chan");
        accounts.add(QStringLiteral("A2"), QStringLiteral("U2"));
        auto profile = std::make_unique<TiUserProfile>("DEALER", "pw");
        profile->SetMemberList("DEALER,U2");
        TUserProfile::setInstance(std::move(profile));
        portfolio->SetAccount(QStringLiteral("A1"));
        other.SetAccount(QStringLiteral("A2"));
        // Both entries are borrowed: A1 is the inherited portfolio, A2 the fixture's own member.
        list.held = {portfolio.get(), &other};
        TPortfolioList::SetInstance(&list);
        TZUBOrderList::setInstance(&orderList);
        // Shared tail of the copper images. It ends in 25, the factor that the expected P&L sums
        // use, so changing it changes those figures as well.
        const QByteArray copper = "20|LME|22|2|23|USD|504|25|";
        feed.staticImage("CAD3M", "0|CAD3M|3|8795|31|8780|1506|3|" + copper);
        feed.staticImage("CA-CASH", "0|CA-CASH|3|8710|31|8700|1506|2|29|2026/12/22|" + copper);
        feed.staticImage("CA-TOM", "0|CA-TOM|3|8706|31|8698|1506|1|29|2026/12/21|" + copper);
        // This image has no field 29, yet a later case expects the prompt 2027/01/15 for it. The
        // date therefore cannot come from the price image; the symbol carries it as 270115.
        feed.staticImage("CA270115", "0|CA270115|3|8740|31|8730|" + copper);
        feed.staticImage("CA270331", "0|CA270331|3|8800|31|8780|1506|3|29|2027/03/31|" + copper);
        // Field 31 holds a word here, not a number. The cell is expected to show "closed" as it
        // stands, without number formatting.
        feed.staticImage("CA261215", "0|CA261215|3|8690|31|closed|29|2026/12/15|" + copper);
        // Ten bought at 8,700 and ten sold at 8,720 fix the gain at 20 x 10 x 25 = 5,000. The last
        // price cancels out, so the cash row's P&L does not depend on it.
        fill(0, 10, 8700, QStringLiteral("CA-CASH"));
        fill(1, 10, 8720, QStringLiteral("CA-CASH"));
        // fill() names no account, so A2's order, exchange order and trade are built one by one
        // and added to its portfolio by hand. The trade refers to the exchange order and that one
        // to the order, hence the sequence.
        TzubOrder* bought = order(QStringLiteral("OA2"), QStringLiteral("CA270331"), 0, 5, 8750, 3, 5,
                                  QStringLiteral("U2"), QStringLiteral("A2"));
        TexchOrder* sent = exch(bought);
        other.AddOrder(bought);
        other.AddExchOrder(sent);
        other.AddTradeNoOrder(trade(QStringLiteral("TA2"), sent, 5, 8750, QStringLiteral("10:40:00")));
    }
    // The views go while the models they read are still installed. The singletons are cleared
    // next, because accounts, list and orderList are members of this fixture and die with it; a
    // pointer left installed would dangle in the next test.
    void TearDown() override {
        view.reset();
        details.reset();
        forward.reset();
        TLMEPositionModel::ResetInstance();
        TZUBOrderList::setInstance(nullptr);
        TPortfolioList::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        TForwardPositionModel::ResetInstance();
        // A fresh selection keeps a value set in one test, such as the account under key 10, from
        // reaching the next.
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        PositionsTest::TearDown();
    }
    // The product list, the copper product chosen, then its two symbol lists.
    void chooseCopper() {
        feed.deliver("image|LME_GROUP|1400|CA|1401|AH|");
        // An ASSERT in a helper leaves the helper only. The calling test goes on and then fails at
        // its own checks.
        ASSERT_EQ(view->cmbProduct->count(), 2);
        view->SelectProduct(QStringLiteral("CA"));
        feed.deliver("image|CA_GROUP|1400|CAD3M|1401|CA-CASH|1402|CA-TOM|1403|CA270115|1404|CA270331|");
        feed.deliver("image|CA_HISTORY_GROUP|1400|CA261215|");
    }
    // The assignment builds the new view before it destroys the old one. A test that must not have
    // both alive at once resets view first. The returned pointer is borrowed and ends with the
    // next call or reset.
    TKx2LMEPositionFrm* openView() {
        view = std::make_unique<TKx2LMEPositionFrm>();
        view->CreateView();
        view->resize(900, 400);
        view->show();
        return view.get();
    }
    // Makes a trade with just a number, a symbol and an account, enough to notify the views. It
    // enters no portfolio, so the quantities shown do not move. The inherited vector owns it, and
    // the pointer stays good while the vector grows because each trade has its own heap block.
    TzubTrade* liveTrade(const QString& account, const QString& symbol) {
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = QStringLiteral("TL") + QString::number(trades.size());
        t->symbol = symbol;
        t->account = account;
        trades.push_back(std::move(t));
        return trades.back().get();
    }

    // Members are destroyed in reverse order of declaration. The views stand last so that they go
    // before the lists and portfolios they read, and the clock stands first so that it outlasts
    // them all.
    kx2test::FrozenClock clock;
    accounttest::TestAccountModel accounts;
    TPortfolioClass other;
    LmePortfolios list;
    TZUBOrderList orderList;
    std::unique_ptr<TKx2LMEPositionFrm> view;
    std::unique_ptr<TKx2LMEDetailsFrm> details;
    std::unique_ptr<TKx2ForwardPositionFrm> forward;
};

TEST_F(LMEViews, TheThreeViewsRegisterWithTheirMenusAndRights) {
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    // A doubled ampersand in a Qt menu text shows as one; a single one would mark a shortcut
    // letter. The detail view is registered but not offered in the menu, and the detail test opens
    // it with a parameter string instead.
    struct {
        const char* id;
        int category, order;
        const char* caption;
        const char* entitlement;
        bool offered;
    } cases[] = {
        {"LMEPosition", 7, 24, "LME Position", "LMEPosition", true},
        {"LMEDetails", 7, 0, "LME Detail Position", "", false},
        {"ForwardPosition", 7, 25, "LME after SWAP P&&L", "LMEForwardPosition", true},
    };
    for (const auto& c : cases) {
        TKx2FunctionBase* function = registry.GetFunctionByFrameName(QString::fromLatin1(c.id));
        // ASSERT rather than EXPECT, since the lines below dereference the pointer.
        ASSERT_NE(function, nullptr) << c.id;
        EXPECT_EQ(function->GetFunctionCategory(), c.category) << c.id;
        EXPECT_EQ(function->GetFunctionMenuItemIndex(), c.order) << c.id;
        EXPECT_EQ(function->GetMenuCaption(), QString::fromLatin1(c.caption)) << c.id;
        EXPECT_EQ(function->GetRequireEntitlement(), QString::fromLatin1(c.entitlement)) << c.id;
        EXPECT_EQ(function->GetFunctionFrame()->GetIsMenuOffered(), c.offered) << c.id;
    }
}

TEST_F(LMEViews, PromptRowsSumTheFillsUnderATotalInPromptOrder) {
    openView();
    chooseCopper();
    // The three-month date is taken from the dated prompt CA270331. The rolling code CAD3M carries
    // the same value 3 in field 1506 but has no date of its own.
    EXPECT_EQ(view->eCashDate->text(), QStringLiteral("2026/12/22"));
    EXPECT_EQ(view->eMonthDate->text(), QStringLiteral("2027/03/31"));
    // Rows with a position: the flat cash prompt has both sides; the three-month row is last.
    EXPECT_EQ(view->RowOrder(), QStringList({"Total", "CA-CASH", "CA270331"}));
    // Price cells follow the user's configured precision, so the expected texts are formatted with
    // the same setting. Amounts have a fixed two decimals.
    const int precision = TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("defaultprecision"), 3);
    const auto px = [precision](double v) { return TFormatter::FormatNumber(precision, false, v); };
    const auto amount = [](double v) { return TFormatter::FormatNumber(2, false, v); };
    // A flat row leaves its net cell, id 4, empty. The Total adds the rows: 10 + 5 = 15 bought, 10
    // sold, net 5. The last cases read prompts that are not among the displayed rows, so CellText
    // must find them as well.
    struct {
        const char* symbol;
        int id;
        QString text;
    } cells[] = {
        {"CA-CASH", 29, "Cash"},
        {"CA-CASH", 16, "10"},
        {"CA-CASH", 19, "10"},
        {"CA-CASH", 1, px(8700)},
        {"CA-CASH", 2, px(8720)},
        {"CA-CASH", 4, ""},
        // (8,710 - 8,700) x 10 x 25 + (8,720 - 8,710) x 10 x 25
        {"CA-CASH", 607, amount(5000)},
        {"CA270331", 29, "3Months"},
        {"CA270331", 4, "5"},
        // (8,800 - 8,750) x 5 x 25
        {"CA270331", 607, amount(6250)},
        {"CA270331", 31, px(8780)},
        {"Total", 16, "15"},
        {"Total", 19, "10"},
        {"Total", 4, "5"},
        {"Total", 31, "Total Net"},
        {"CA270115", 29, "2027/01/15"},
        {"CA-TOM", 29, "Tom"},
        {"CA261215", 31, "closed"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(view->CellText(QString::fromLatin1(c.symbol), c.id), c.text) << c.symbol << " " << c.id;
    // Show All adds the prompts without a position, including CA261215 from the history list. The
    // order is by date and not by name: Tom on 2026/12/21 stands before Cash on 2026/12/22.
    view->rbShowAll->click();
    EXPECT_EQ(view->RowOrder(),
              QStringList({"Total", "CA261215", "CA-TOM", "CA-CASH", "CA270115", "CA270331"}))
        << "the rolling three-month code is never a row";
    // All Account off and no account entered: nothing, not even the Total.
    view->chkAllAcct->click();
    EXPECT_TRUE(view->RowOrder().isEmpty());
    view->eAccount->setFocus();
    QTest::keyClicks(view->eAccount, QStringLiteral("A1"));
    QTest::keyClick(view->eAccount, Qt::Key_Return);
    EXPECT_EQ(view->AccountFilter(), QStringLiteral("A1"));
    EXPECT_EQ(view->UserFilter(), QStringLiteral("DEALER")) << "the account's user is selected";
    // With the filter on A1 the three-month row goes away, because only A2 holds that prompt.
    view->rbShowPosition->click();
    EXPECT_EQ(view->RowOrder(), QStringList({"Total", "CA-CASH"}));
    // An unknown account changes nothing.
    view->eAccount->setText(QStringLiteral("ZZ9"));
    // setText does not take the focus out of the field, so the exit handler is called directly.
    view->AccountExit();
    EXPECT_EQ(view->AccountFilter(), QStringLiteral("A1"));
}

TEST_F(LMEViews, TradesQueueTheirSymbolOnceAndTheTickRecomputesIt) {
    openView();
    chooseCopper();
    // Opening and filling the view may already have recomputed rows, so the test compares with
    // this count and not with zero.
    const int before = view->RecomputeCount();
    orderList.FireEvent(liveTrade(QStringLiteral("A1"), QStringLiteral("CA-CASH")));
    orderList.FireEvent(liveTrade(QStringLiteral("A1"), QStringLiteral("CA-CASH")));
    // A symbol outside the chosen product must not enter the queue.
    orderList.FireEvent(liveTrade(QStringLiteral("A1"), QStringLiteral("00005")));
    EXPECT_EQ(view->Queued(), QStringList({"CA-CASH"}));
    clock.advance(1000);
    EXPECT_EQ(view->RecomputeCount(), before + 1) << "two trades within a second, one recomputation";
    EXPECT_TRUE(view->Queued().isEmpty());
    EXPECT_FALSE(view->UpdatePending()) << "the tick closes the grid update it opened";

    // With a user filter, another user's account does not touch the rows.
    view->cmbUser->setCurrentIndex(view->cmbUser->findText(QStringLiteral("DEALER")));
    view->cmbUserChange();
    ASSERT_EQ(view->UserFilter(), QStringLiteral("DEALER"));
    orderList.FireEvent(liveTrade(QStringLiteral("A2"), QStringLiteral("CA270331")));
    EXPECT_TRUE(view->Queued().isEmpty());
    // A1 belongs to DEALER, the filtered user, so its trade is queued where A2's was not.
    orderList.FireEvent(liveTrade(QStringLiteral("A1"), QStringLiteral("CA270331")));
    EXPECT_EQ(view->Queued(), QStringList({"CA270331"}));
}

// A start of day that comes after the view opened redraws the rows, in the first session of
// the process as in a later one, whose model set brought a portfolio model of its own.
TEST_F(LMEViews, AStartOfDayThatComesAfterTheViewOpenedIsDrawnInEverySession) {
    LmePortfolios later;
    // Only the pointers are copied: both sessions show the same two portfolios through different
    // list objects, and so with separate load counters and listeners.
    later.held = list.held;
    for (LmePortfolios* session : {&list, &later}) {
        SCOPED_TRACE(session == &list ? "first session" : "later session");
        // The old view has to go before the list is exchanged, so that it is taken down with the
        // list it was opened on.
        view.reset();
        TPortfolioList::SetInstance(session);
        // Removes the row that the first pass added. Without this the second pass would start at
        // 14 instead of 10.
        portfolio->BODPositions.ClearAndFree();
        openView();
        chooseCopper();
        EXPECT_EQ(session->bodLoads, 1) << "every account's start of day is asked for once";
        ASSERT_EQ(view->CellText(QStringLiteral("CA-CASH"), 16), QStringLiteral("10"));
        auto bod = std::make_unique<TPositionDataClass>();
        bod->Key = QStringLiteral("CA-CASH");
        bod->SetSymbol(bod->Key);
        bod->Qty = 4;
        bod->AvgPrice = 8600;
        portfolio->BODPositions.Add(QStringLiteral("CA-CASH"), std::move(bod));
        // Adding the row does not notify the view; this event does.
        session->FireBODPortfolioChange();
        // The 4 carried over join the 10 bought today: 14 bought, 10 sold, net 4. With A2's 5 the
        // Total becomes 19 bought, and 19 - 10 = 9 net.
        struct {
            const char* symbol;
            int id;
            const char* text;
        } cells[] = {{"CA-CASH", 16, "14"}, {"CA-CASH", 19, "10"}, {"CA-CASH", 4, "4"}, {"Total", 16, "19"},
                     {"Total", 4, "9"}};
        for (const auto& c : cells)
            EXPECT_EQ(view->CellText(QString::fromLatin1(c.symbol), c.id), QString::fromLatin1(c.text)) << c.symbol << " " << c.id;
    }
    // later is local to this test and is gone before TearDown runs. The view and the singleton
    // must both let go of it here.
    view.reset();
    TPortfolioList::SetInstance(&list);
}

TEST_F(LMEViews, TheThreeMonthPnLThatFallsToZeroShowsNoOldFigure) {
    openView();
    chooseCopper();
    ASSERT_EQ(view->ThreeMonthSymbol(), QStringLiteral("CA270331"));
    // The node is kept through both price changes, so the checks read the text stored in the row
    // itself, which is where an old figure could remain.
    TSummaryNode* node = view->Node(QStringLiteral("CA270331"));
    const int field = 5;  // P&L in the default table
    ASSERT_EQ(node->Texts.value(field), TFormatter::FormatNumber(2, false, 6250));
    // The three-month price falls to the row's average: the P&L is 0.
    feed.staticImage("CA270331", "0|CA270331|3|8750|31|8780|1506|3|29|2027/03/31|20|LME|22|2|23|USD|504|25|");
    // The new price reaches the row's text when the clock runs on, so the time must advance before
    // the check.
    clock.advance(5000);
    EXPECT_EQ(node->Texts.value(field), QString());
    // A price above the average brings the figure back: (8,760 - 8,750) x 5 x 25 = 1,250.
    feed.staticImage("CA270331", "0|CA270331|3|8760|31|8780|1506|3|29|2027/03/31|20|LME|22|2|23|USD|504|25|");
    clock.advance(5000);
    EXPECT_EQ(node->Texts.value(field), TFormatter::FormatNumber(2, false, 1250));
}

TEST_F(LMEViews, LayoutKeepsProductFiltersAndColumnsAndWaitsForTheProductList) {
    openView();
    chooseCopper();
    view->rbShowAll->click();
    const QByteArray layout = view->GetLayoutData();
    // View and position model are both dropped, so the product and the filters can come back from
    // the saved bytes alone.
    view.reset();
    TLMEPositionModel::ResetInstance();
    // A restored view whose product list arrives later still selects the product.
    feed.deliver("image|LME_GROUP|1400||");
    view = std::make_unique<TKx2LMEPositionFrm>();
    view->CreateView();
    view->SetLayoutData(layout);
    EXPECT_TRUE(view->rbShowAll->isChecked());
    EXPECT_TRUE(view->chkAllAcct->isChecked());
    EXPECT_EQ(view->DataGrid->ColCount(), 8);
    feed.deliver("image|LME_GROUP|1400|CA|1401|AH|");
    EXPECT_EQ(view->Product(), QStringLiteral("CA"));
    feed.deliver("image|CA_GROUP|1400|CAD3M|1401|CA-CASH|1402|CA-TOM|1403|CA270115|1404|CA270331|");
    // Without Show All the same data gives three rows: the Total and the two prompts with a
    // position. Six rows therefore prove that the setting was restored.
    EXPECT_EQ(view->RowOrder().size(), 6) << "Show All came back with the layout";
}

TEST_F(LMEViews, DetailRowsPerAccountWithTheTotalLast) {
    // A1 also holds a flat January row with no trade today: it gets no row.
    TPositionDataClass none;
    none.Key = QStringLiteral("CA270115");
    none.SetSymbol(none.Key);
    portfolio->SetTradePosition(none);
    details = std::make_unique<TKx2LMEDetailsFrm>();
    details->CreateView();
    // One string holds the name=value pairs, separated by commas. Empty User and Account values
    // set no filter; A2 is missing from the rows because it has no cash prompt position.
    details->SetupParam({QStringLiteral("Date=2026/12/22,Product=CA,Symbol=CA-CASH,User=,Account=")});
    EXPECT_EQ(details->ePromptDate->text(), QStringLiteral("2026/12/22"));
    EXPECT_EQ(details->eProduct->text(), QStringLiteral("CA"));
    EXPECT_EQ(details->Accounts(), QStringList({"A1", "TotalNode"}));
    const int precision = TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("defaultprecision"), 3);
    const auto px = [precision](double v) { return TFormatter::FormatNumber(precision, false, v); };
    // The two kinds of row treat a flat net differently: the account row leaves the cell empty,
    // the Total writes 0.
    struct {
        const char* key;
        int id;
        QString text;
    } cells[] = {
        {"A1", 21, "Chan"},       {"A1", 16, "10"},         {"A1", 19, "10"},      {"A1", 4, ""},
        {"A1", 1, px(8700)},      {"A1", 2, px(8720)},   {"A1", 607, "5,000.00"},
        {"TotalNode", 21, "Total"}, {"TotalNode", 4, "0"},  {"TotalNode", 16, "10"},
        {"TotalNode", 607, "5,000.00"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(details->CellText(QString::fromLatin1(c.key), c.id), c.text)
            << c.key << " " << c.id;
    const int reloads = details->ReloadCount();
    orderList.FireEvent(liveTrade(QStringLiteral("A1"), QStringLiteral("CA270331")));
    EXPECT_EQ(details->ReloadCount(), reloads) << "a trade of another symbol";
    orderList.FireEvent(liveTrade(QStringLiteral("A1"), QStringLiteral("CA-CASH")));
    EXPECT_EQ(details->ReloadCount(), reloads + 1);

    // The only holding in CA270115 is the empty position set above. As it gives no account row,
    // the Total is left out too.
    TKx2LMEDetailsFrm empty;
    empty.CreateView();
    empty.SetupParam({QStringLiteral("Symbol=CA270115")});
    EXPECT_TRUE(empty.Accounts().isEmpty()) << "no account row, no Total";
}

class ForwardViews : public LMEViews {
protected:
    // The lots are added before the model is installed, so a view finds the table complete. The
    // base TearDown resets the installed instance while this fixture's model is still alive.
    void SetUp() override {
        LMEViews::SetUp();
        TForwardPositionTable& table = model.GetPositions(QStringLiteral("A1"));
        TForwardPositionModel::AddLot(table, "CAD3M", "L", 10, 8500);
        // A lower-case "l" counts as long as well: 10 + 5 = 15. The "X" lot below belongs to
        // neither side.
        TForwardPositionModel::AddLot(table, "CAD3M", "l", 5, 8600);
        TForwardPositionModel::AddLot(table, "CAD3M", "S", 20, 8900);
        TForwardPositionModel::AddLot(table, "CAD3M", "X", 1, 1);
        TForwardPositionModel::AddLot(table, "AHD3M", "S", 2, 2550);
        // This image names no currency and no factor, so the row is expected to use 1 for both.
        feed.staticImage("AHD3M", "0|AHD3M|3|2553|20|LME|");
        TForwardPositionModel::SetInstance(&model);
        TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.8);
    }
    TForwardPositionModel model;
};

TEST_F(ForwardViews, RowsConvertThePnLAndTheHintListsTheLongAndShortLines) {
    forward = std::make_unique<TKx2ForwardPositionFrm>();
    forward->CreateView();
    forward->resize(900, 300);
    forward->show();
    forward->SetAccount(QStringLiteral("A1"));
    EXPECT_EQ(forward->Caption(), QStringLiteral("LME after SWAP P&L   A1(Chan)"));
    const int reloads = forward->ReloadCount();
    forward->SetAccount(QStringLiteral("A1"));
    EXPECT_EQ(forward->ReloadCount(), reloads) << "the same account does not reload";
    // (20 x 8,900 - (10 x 8,500 + 5 x 8,600)) x 25, the "X" line counted by neither side.
    const double pl = (20 * 8900.0 - (10 * 8500.0 + 5 * 8600.0)) * 25;
    // The AHD3M row has a short side only: 2 x 2,550 = 5,100. Its last price of 2,553 does not
    // enter the figure.
    struct {
        const char* symbol;
        int id;
        QString text;
    } cells[] = {
        {"CAD3M", 16, "15"},
        {"CAD3M", 19, "20"},
        {"CAD3M", 23, "USD"},
        {"CAD3M", 607, TFormatter::FormatNumber(2, false, pl)},
        {"CAD3M", 104, "7.8"},
        {"CAD3M", 1607, TFormatter::FormatNumber(2, false, pl * 7.8) + "HKD"},
        {"AHD3M", 104, "1"},
        {"AHD3M", 607, "5,100.00"},
        {"AHD3M", 1607, "5,100.00HKD"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(forward->CellText(QString::fromLatin1(c.symbol), c.id), c.text) << c.symbol << " " << c.id;
    const TForwardPosition* copper = model.GetPositions(QStringLiteral("A1")).Get(QStringLiteral("CAD3M"));
    EXPECT_EQ(TKx2ForwardPositionFrm::HintText(*copper),
              QStringLiteral("CAD3M\r\nL   10 @ 8,500\r\nL   5 @ 8,600\r\nS   20 @ 8,900\r\n"));

    // Hovering a row shows its hint on the next 1,500 ms tick; 3,000 ms later it goes.
    ASSERT_EQ(forward->Symbols(), QStringList({"AHD3M", "CAD3M"})) << "by symbol, ascending, at first";
    // Grid row 0 is the header, so row 2 is the second symbol, CAD3M.
    const QRect second = forward->DataGrid->CellRect(0, 2);
    forward->SetMousePos(second.center());
    clock.advance(1500);
    ASSERT_NE(forward->HintWindow(), nullptr);
    EXPECT_TRUE(forward->HintWindow()->isVisible());
    EXPECT_TRUE(forward->HintWindow()->text().startsWith(QStringLiteral("CAD3M")));
    clock.advance(3000);
    EXPECT_FALSE(forward->HintWindow()->isVisible());
    // The rows are already sorted by column 0 ascending, so choosing it again turns the order
    // round.
    forward->SortBy(0);
    EXPECT_EQ(forward->Symbols(), QStringList({"CAD3M", "AHD3M"})) << "the sort column again sorts descending";
    // The first call on a new column sorts ascending and would put AHD3M first; the second call
    // reverses it.
    forward->SortBy(2);
    forward->SortBy(2);
    EXPECT_EQ(forward->Symbols(), QStringList({"CAD3M", "AHD3M"})) << "long 15 above long 0";
}

TEST_F(ForwardViews, AHostedViewKeepsItsAccountWhenTheSelectionMoves) {
    forward = std::make_unique<TKx2ForwardPositionFrm>();
    forward->CreateView();
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
    EXPECT_EQ(forward->Account(), QStringLiteral("A1"));
    // An account given as a parameter ends the link to the global selection, so the change below
    // must not replace A2.
    forward->SetupParam({QStringLiteral("Account=A2")});
    EXPECT_FALSE(forward->FollowsSelection());
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
    EXPECT_EQ(forward->Account(), QStringLiteral("A2"));
    // No lots were added for A2, so its table has no rows.
    EXPECT_TRUE(forward->Symbols().isEmpty());
    // The column order survives the layout.
    forward->DataGrid->MoveColumn(2, 0);
    const QByteArray layout = forward->GetLayoutData();
    // A second view that never had its columns moved shows that the order comes from the layout
    // bytes.
    TKx2ForwardPositionFrm restored;
    restored.CreateView();
    restored.SetLayoutData(layout);
    EXPECT_EQ(restored.DataGrid->Column(0).Caption, QStringLiteral("Long Qty"));
}

}  // namespace
