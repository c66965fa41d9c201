/*
 * Checks the full "Account Info" view, which puts the account summary, a currency choice and the
 * position grid in one frame, together with the bank account form and some free functions for
 * addresses and formulas. The fixture installs test versions of the account model and portfolio
 * list as singletons and opens one view at a time on the selected account. Cases fill prices,
 * holdings and fills through the base fixture, then drive the view by selection, events, handler
 * calls or real key and mouse input. Orders the view wants to send end up in a list instead, and
 * dialogs are answered by hooks. Hooks, rates and preferences are shared state, so cases that
 * change them often put them back.
 */
#include "AccountTestSupport.h"
#include "PositionsTestSupport.h"

#include "AcctEdit.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2AccountInfoView.h"
#include "Kx2BankAccount.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "PortfolioList.h"
#include "UserProfile.h"
#include "CustomColumnForm.h"
#include "zubOrder.h"

#include "HttpServer.h"
#include "LogCapture.h"
#include "WaitUntil.h"
#include "rtCodePage.h"
#include "rtDialogs.h"
#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The portfolio list of the test answers with the fixture's portfolio.
class FixturePortfolios : public TRecordPortfolioList {
public:
    // Borrowed from the fixture, not owned. While it is null, or for an account other than its
    // own, GetPortfolio answers null, so a view on A2 has no portfolio.
    TPortfolioClass* shown = nullptr;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        return shown && shown->AccountID == account ? shown : nullptr;
    }
};

// A copy of the order fields the tests compare, so nothing depends on how long the view keeps its
// order objects.
struct SentOrder {
    QString symbol;
    int side;
    double qty;
    int openClose;
};

// Fixture with one view at a time. It owns the account model, the portfolio list and the view; the
// singletons hold plain pointers that TearDown clears.
class AccountInfo : public PositionsTest {
protected:
    void SetUp() override {
        PositionsTest::SetUp();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        accounts = std::make_unique<accounttest::TestAccountModel>();
        accounts->setCurrentUserID(QStringLiteral("DEALER"));
        TAccountModel::SetInstance(accounts.get());
        // The portfolio built by the base fixture is hooked in before the list is installed, so
        // the first view opened already finds its positions.
        portfolios.shown = portfolio.get();
        TPortfolioList::SetInstance(&portfolios);
        a1 = accounts->add(QStringLiteral("A1"), QStringLiteral("DEALER"));
        a1->DisplayAcctName = QStringLiteral("Chan Tai Man");
        accounts->add(QStringLiteral("A2"), QStringLiteral("DEALER"));
        preference(QStringLiteral("DisplayZeroQty"), QStringLiteral("y"));
        auto profile = std::make_unique<TiUserProfile>("DEALER", "pw");
        profile->SetMemberList("DEALER");
        TUserProfile::setInstance(std::move(profile));
    }
    // The view is destroyed while the model, the portfolio list and the selection are still in
    // place, because on closing it gives back its references. The base fixture goes last, as it
    // was set up first.
    void TearDown() override {
        view.reset();
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        accounts.reset();
        TUserProfile::setInstance(nullptr);
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        PositionsTest::TearDown();
    }
    void preference(const QString& key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, value);
    }
    // Selects the account and then replaces the view. The new clone is built before reset()
    // destroys the old view, so both exist for a moment; pointers taken from an earlier open() are
    // dead afterwards.
    TKx2AccountInfoFrm* open(const QString& account = QStringLiteral("A1")) {
        TGlobalSelection::GetInstance().setValue(10, account);
        view.reset(static_cast<TKx2AccountInfoFrm*>(TKx2AccountInfoFrm().Clone()));
        view->resize(400, 550);
        // Takes the place of sending: the fields are copied into sent, and true tells the view
        // that the orders were accepted.
        view->OnCloseOrders = [this](const QList<TzubOrder*>& orders, QObject*) {
            for (const TzubOrder* o : orders)
                sent.append({o->symbol, o->side, o->qty, o->openClose});
            return true;
        };
        return view.get();
    }
    // The value cell of the summary row labelled so; "<none>" when there is no such row.
    QString summary(const QString& label) const {
        for (int r = 0; r < view->FMyGridView->RowCount(); ++r)
            if (view->FMyGridView->Cells(0, r) == label)
                return view->FMyGridView->Cells(1, r);
        return QStringLiteral("<none>");
    }
    // Reads the hint of the caption cell, which is where the summary keeps it.
    QString hintOf(const QString& label) const {
        for (int r = 0; r < view->FMyGridView->RowCount(); ++r)
            if (view->FMyGridView->Cells(0, r) == label)
                return view->FMyGridView->CellHint(0, r);
        return QStringLiteral("<none>");
    }
    QStringList summaryLabels() const {
        QStringList labels;
        for (int r = 0; r < view->FMyGridView->RowCount(); ++r)
            labels << view->FMyGridView->Cells(0, r);
        return labels;
    }
    // Starts at row 1 because row 0 holds the captions. It compares the displayed text, so a
    // product marked with a star must be looked up with the star. Returns -1 when there is no such
    // row.
    int positionRowOf(const QString& symbol) const {
        for (int r = 1; r < view->PositionGrid->RowCount(); ++r)
            if (view->PositionGrid->Cells(0, r) == symbol)
                return r;
        return -1;
    }
    // The number of holders counted for a value under a tag; 0 also when the tag has no list at
    // all.
    int inUse(int tag, const QString& value) const {
        const TGlobalSelection::TDataList* list = TGlobalSelection::GetInstance().GetAttrDataList(tag);
        if (!list)
            return 0;
        auto it = list->find(value);
        return it == list->end() ? 0 : it->second->count;
    }

    std::unique_ptr<accounttest::TestAccountModel> accounts;
    FixturePortfolios portfolios;
    TAccount* a1 = nullptr;
    // Declared after the model and the portfolios, so it is destroyed before them even if TearDown
    // has not reset it.
    std::unique_ptr<TKx2AccountInfoFrm> view;
    QList<SentOrder> sent;
};

TEST_F(AccountInfo, RegistersAsAnAccountMenuViewOfManyInstances) {
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Account Info");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);
    TFrameKx2Base* prototype = function->GetFunctionFrame();
    EXPECT_FALSE(prototype->GetIsSingleInstance());
    // Each Clone() must give a separate object, since several of these views can be open together;
    // the clones are owned here, the prototype stays with the registry.
    std::unique_ptr<TFrameKx2Base> first(prototype->Clone()), second(prototype->Clone());
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first.get(), prototype);
}

// A typed account is taken on Enter as on leaving the box.
TEST_F(AccountInfo, EnterTakesTheTypedAccount) {
    // Starts with no account, so the account found in the selection afterwards can only come from
    // the typing.
    open(QString());
    view->show();
    // The keys go to the edit box as real input, which needs a shown view and the box in focus.
    view->FMyAccountEdit->setFocus();
    QTest::keyClicks(view->FMyAccountEdit, "A1");
    QTest::keyClick(view->FMyAccountEdit, Qt::Key_Return);
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(10), "A1");
    EXPECT_NE(summary(QStringLiteral("UserID")), QString());
}

TEST_F(AccountInfo, SummaryShowsTheAccountByCurrencyChoice) {
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD,JPY"));
    TUserConfigMgr::GetInstance().SetAloneCurrencyList(QStringLiteral("USD,JPY"));
    // The rate is HKD for one USD, so the totals are divided by it: 80,000 / 8 = 10,000.00.
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 8);
    a1->CashBalance = 80000;
    a1->PL = 1600;
    a1->BodCashBalance = 78400;
    a1->RequiredMargin = 40000;
    // The account's own USD balances are separate from its totals. They are chosen so that "=USD",
    // the total expressed in dollars, and "USD", the dollars held, cannot be confused.
    TMultiCurrencyData* usd = accounts->row(a1, QStringLiteral("USD"));
    usd->CashBalance = 1234.5;
    usd->PL = 10;
    // Opening cash and P&L add up to 100, far from the cash of 1,234.50, so the expected NAV shows
    // which of them it is built on.
    usd->BodCashBalance = 90;
    usd->RequiredMargin = 0;
    // Decides which entry the currency box starts on; the check after open() makes sure the cases
    // begin from the total in dollars.
    preference(QStringLiteral("AccountDispCur"), QStringLiteral("USD"));
    preference(QStringLiteral("Default_AccountInfoColumn"),
               QStringLiteral("ZUB_NAME,ZUB_USER_ID,ZUB_CASH_BALANCE,ZUB_NETAV,ZUB_MARGIN_LEVEL,ZUB_TotalInHKD,ZUB_STATUS"));
    open();
    ASSERT_EQ(view->cbCurrency->currentText(), QStringLiteral("=USD"));

    struct {
        const char* currency;
        const char* cash;
        const char* nav;
        const char* marginLevel;
    } cases[] = {
        {"=USD", "10,000.00", "10,000.00", "200%"},  // totals in USD at 8 to the HKD
        {"HKD", "80,000.00", "80,000.00", "200%"},
        {"USD", "1,234.50", "1,234.50", "0%"},  // the account's USD balances, no holdings
        {"JPY", "N/A", "N/A", "0%"},            // a currency the account holds nothing in
    };
    for (const auto& c : cases) {
        // The handler is called by hand after the index is set, so the summary is refreshed at a
        // known point.
        view->cbCurrency->setCurrentIndex(view->cbCurrency->findText(QString::fromLatin1(c.currency)));
        view->cbCurrencyChange();
        // The margin level is a ratio of two amounts in the same currency, so 80,000 / 40,000
        // reads 200% for both totals. The USD balances have no margin and give 0%.
        EXPECT_EQ(summary("CashBal"), QString::fromLatin1(c.cash)) << c.currency;
        EXPECT_EQ(summary("NAV"), QString::fromLatin1(c.nav)) << c.currency;
        EXPECT_EQ(summary("Margin Level"), QString::fromLatin1(c.marginLevel)) << c.currency;
    }
    // The totals in dollars before the dollar's rate is known: no amount can be shown, the
    // margin level (a ratio) still can.
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 0);
    view->cbCurrency->setCurrentIndex(view->cbCurrency->findText(QStringLiteral("=USD")));
    view->cbCurrencyChange();
    EXPECT_EQ(summary("CashBal"), QStringLiteral("N/A"));
    EXPECT_EQ(summary("NAV"), QStringLiteral("N/A"));
    EXPECT_EQ(summary("Margin Level"), QStringLiteral("200%"));
    // The rate is put back because the currency processor is shared beyond this view. The rows
    // read next do not depend on the currency chosen.
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 8);
    EXPECT_EQ(summary("Name"), QStringLiteral("Chan Tai Man"));
    EXPECT_EQ(summary("UserID"), QStringLiteral("DEALER"));
    // The row is there but its value is blank, unlike the Period row below, which is missing
    // altogether.
    EXPECT_EQ(summary("All(HKD)"), QString());
    // The Period row needs the user's trade markets; without them it is gone.
    EXPECT_EQ(summary("Period"), QStringLiteral("<none>"));
}

TEST_F(AccountInfo, MarginCallAndShortMarginColourThePanels) {
    // With mode 0 and a weight of 1.2, margin counts as short when cash + 100 - 120 is below 0.
    // Cash 10 leaves -10 and is short; cash 20 leaves exactly 0 and is not.
    preference(QStringLiteral("MarginCallWarn"), QStringLiteral("Y"));
    preference(QStringLiteral("InsufficientMarginCheck"), QStringLiteral("Y"));
    preference(QStringLiteral("InsuffMarginCallWMode"), QStringLiteral("0"));
    preference(QStringLiteral("InsuffMarginCallWValue"), QStringLiteral("1.2"));
    a1->RequiredMargin = 100;
    struct {
        const char* name;
        double marginCall, cash;
        bool marginFlag, shortFlag;
    } cases[] = {
        {"a margin call of one cent", -0.01, 500, true, false},
        {"cash 10 against 100 of margin is short", 0, 10, false, true},
        {"cash 20 is exactly enough", 0, 20, false, false},
    };
    for (const auto& c : cases) {
        a1->MarginCall = c.marginCall;
        a1->CashBalance = c.cash;
        // Every case opens a new view, so no flag or colour is carried over from the case before.
        open();
        EXPECT_EQ(view->FMarginCallFlag, c.marginFlag) << c.name;
        EXPECT_EQ(view->FInsufficientMarginFlag, c.shortFlag) << c.name;
        // A margin call ranks above short margin: the insufficient colour is used when there is no
        // call, and the normal grid colour when there is neither.
        const rt::TColor expected = c.marginFlag  ? view->coAcctInfoMCBgColor
                                    : c.shortFlag ? TKx2AccountInfoFrm::kInsufficientMarginColor
                                                  : view->coAcctInfoGrid;
        EXPECT_EQ(view->FMyGridView->Color(), expected) << c.name;
    }
    // The last case has a margin call figure of 0, which the row shows as an amount and not as a
    // blank.
    EXPECT_EQ(summary("Sur+/M.Call"), QStringLiteral("0.00"));
}

// Column 1 holds the quantity brought forward, column 3 the quantity bought today and column 5 the
// net: 2,000 + 1,000 = 3,000.
TEST_F(AccountInfo, PositionsFollowTheFills) {
    price("00005", 61.2, 58.5);
    bod("00005", 2000, 58.5);
    open();
    int row = positionRowOf("00005");
    // The lookup gives -1 when the symbol is absent and 0 is the caption row, so a real position
    // lies above 0.
    ASSERT_GT(row, 0);
    EXPECT_EQ(view->PositionGrid->Cells(5, row), QStringLiteral("2,000"));
    fill(0, 1000, 61.2);
    // The fill changes the portfolio and the fired change brings it to the grid. The row is looked
    // up again because a refresh is free to move it.
    TPortfolioList::GetInstance()->FirePortfolioChange(portfolio.get());
    row = positionRowOf("00005");
    EXPECT_EQ(view->PositionGrid->Cells(1, row), QStringLiteral("2,000"));
    EXPECT_EQ(view->PositionGrid->Cells(3, row), QStringLiteral("1,000"));
    EXPECT_EQ(view->PositionGrid->Cells(5, row), QStringLiteral("3,000"));
}

// Opened with no account chosen (as the desk may open it), the position grid already shows
// the captions it shows over an account's positions.
TEST_F(AccountInfo, PositionCaptionsShowBeforeAnAccountIsChosen) {
    // Reads through the fixture's view pointer at each call, so after a second open() it reports
    // on the new view.
    const auto captions = [&] {
        QStringList row;
        for (int c = 0; c < view->PositionGrid->ColCount(); ++c)
            row << view->PositionGrid->Cells(c, 0);
        return row.join(u'|').toStdString();
    };
    price("00005", 61.2, 58.5);
    bod("00005", 2000, 58.5);
    open();
    const std::string withAccount = captions();
    // Guards the comparison below: without it, two empty caption rows would be equal and the test
    // would pass for nothing.
    ASSERT_NE(withAccount.find("Symbol"), std::string::npos) << withAccount;
    open(QString());
    EXPECT_EQ(captions(), withAccount);
}

// The position columns share the view's width, but a narrow view cuts no caption and no
// text: its columns stay as wide as they need and the grid scrolls sideways.
TEST_F(AccountInfo, PositionCaptionsStayWholeInANarrowView) {
    price("00005", 61.2, 58.5);
    bod("00005", 2000, 58.5);
    open();
    view->show();
    // 400 is the width open() gives the view; 260 is the narrow case, where the columns have to
    // keep their needed width and not shrink with the view.
    for (const int width : {400, 260}) {
        SCOPED_TRACE(width);
        view->resize(width, 550);
        QCoreApplication::processEvents();
        // Pending layout events are handled first, then the resize handler is called directly, so
        // the column widths belong to the new size before they are measured.
        view->FrameResize();
        rt::TStringGrid* grid = view->PositionGrid;
        ASSERT_GT(grid->ColCount(), 3);
        QStringList cut;
        for (int c = 0; c < grid->ColCount(); ++c) {
            // The caption is measured in the font of its own cell, with the inset counted on both
            // sides. A column narrower than that would cut the text.
            const QFont font = grid->CellFont(c, 0);
            if (grid->TextWidth(grid->Cells(c, 0), &font) + 2 * rt::TStringGrid::kTextInset > grid->ColWidths(c))
                cut << grid->Cells(c, 0);
        }
        // The cut captions are collected and compared as one string, so a failure names all of
        // them at once.
        EXPECT_EQ(cut.join(u',').toStdString(), "");
        EXPECT_EQ(clippedColumns(*grid), "");  // nor the texts under them
    }
}

// The summary holds more rows than its panel shows: its scroll bar takes the right edge, and
// the figures, drawn flush right, must end left of it.
TEST_F(AccountInfo, SummaryFiguresEndLeftOfItsScrollBar) {
    // Long figures, one of them negative, make the value column need real width.
    a1->CashBalance = -123815.87;
    a1->PL = 39363.85;
    a1->RequiredMargin = 370000;
    open();
    view->show();
    view->resize(400, 550);
    QCoreApplication::processEvents();
    view->FrameResize();
    rt::TStringGrid* grid = view->FMyGridView;
    // Looks for the vertical bar that is really visible. If there is none the summary fits its
    // panel and the test has nothing to check, hence the ASSERT.
    const QScrollBar* bar = nullptr;
    for (const QScrollBar* b : grid->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical && b->isVisible())
            bar = b;
    ASSERT_NE(bar, nullptr) << "the fixture's summary fits its panel";
    QStringList cut;
    for (int r = 0; r < grid->RowCount(); ++r) {
        const QRect cell = grid->CellRect(1, r);
        const QFont font = grid->CellFont(1, r);
        // The text is drawn flush right, so its left edge is the cell's right edge less the inset
        // and the text width.
        const int textLeft = cell.left() + grid->ColWidths(1) - rt::TStringGrid::kTextInset -
                             grid->TextWidth(grid->Cells(1, r), &font);
        // Two ways to lose part of a figure: the cell runs under the scroll bar, or the text is
        // wider than the cell and starts left of it.
        if (cell.left() + grid->ColWidths(1) > bar->x() || textLeft < cell.left())
            cut << grid->Cells(0, r) + u'=' + grid->Cells(1, r);
    }
    EXPECT_EQ(cut.join(u',').toStdString(), "");
}

TEST_F(AccountInfo, ClosingPositionsSendsWhatIsHeld) {
    // The right is granted before open(), and the view must come up in close-position mode before
    // a close can be tried.
    env.session->grant({QStringLiteral("ORDClosePosition")});
    // Products of this market are held gross, long and short apart, which is why CUZ6 shows up
    // with a star in the classic grid.
    services.preference[QStringLiteral("NonNetOffMarket")] = QStringLiteral("SHFE");
    price("00005", 61.2, 58.5);
    price("HSIZ6", 20000, 19900, 2, "HKD", {}, "HKFE");
    price("CUZ6", 70000, 69900, 2, "CNY", {}, "SHFE");
    bod("00005", 1000, 58.5);
    // A working order to sell 300 of the 1,000 held. Closing must leave these out, or the account
    // would sell more than it has: 1,000 - 300 = 700.
    order("OP", "00005", 1, 300, 62, 1, 0);
    // The portfolio gets a plain pointer; the order itself stays in the fixture's list.
    portfolio->AddOrder(orders.back().get());
    // Sells five futures with nothing held, a short position of five, so closing it takes a buy
    // (side 0).
    fill(1, 5, 20000, "HSIZ6");
    fill(0, 2, 70000, "CUZ6", 1);
    open();
    ASSERT_TRUE(view->FClosePositionMode);
    struct {
        const char* symbol;
        SentOrder expected;
    } cases[] = {
        {"00005", {"00005", 1, 700, 0}},  // 1,000 held, 300 already on their way out
        {"HSIZ6", {"HSIZ6", 0, 5, 0}},    // short five futures: buy five back
    };
    for (const auto& c : cases) {
        sent.clear();
        // The old selection is cleared so that each click acts on exactly one row.
        view->PositionGrid->clearSelection();
        view->PositionGrid->setRowSelected(positionRowOf(c.symbol), true);
        view->btnClosePositionClick();
        // An ASSERT, because the lines below read the first element.
        ASSERT_EQ(sent.size(), 1) << c.symbol;
        EXPECT_EQ(sent[0].symbol, c.expected.symbol);
        EXPECT_EQ(sent[0].side, c.expected.side) << c.symbol;
        EXPECT_EQ(sent[0].qty, c.expected.qty) << c.symbol;
    }
    // A gross product is marked and cannot be closed from the classic grid.
    sent.clear();
    view->PositionGrid->clearSelection();
    view->PositionGrid->setRowSelected(positionRowOf("*CUZ6"), true);
    view->btnClosePositionClick();
    EXPECT_TRUE(sent.isEmpty());

    // In the long/short style the Long row of a product opened today on SHFE closes today.
    preference(QStringLiteral("AcctInfoStyle"), QStringLiteral("1"));
    // Switches the open view to the other style by event, without opening a new one, so the grid
    // is rebuilt under the same positions.
    TKx2EventMgr::GetInstance()->DispatchAcctInfoStyleUpdate(nullptr);
    int longRow = -1;
    // The long/short style shows the symbol without the star and the direction in column 1, so
    // both cells are needed to find the row.
    for (int r = 1; r < view->PositionGrid->RowCount(); ++r)
        if (view->PositionGrid->Cells(0, r) == QLatin1String("CUZ6") &&
            view->PositionGrid->Cells(1, r) == QLatin1String("Long"))
            longRow = r;
    ASSERT_GT(longRow, 0);
    view->PositionGrid->clearSelection();
    view->PositionGrid->setRowSelected(longRow, true);
    view->btnClosePositionClick();
    ASSERT_EQ(sent.size(), 1);
    // Two lots were bought, so two are sold (side 1), this time with openClose 4 to close a
    // position of the same day.
    EXPECT_EQ(sent[0].side, 1);
    EXPECT_EQ(sent[0].qty, 2);
    EXPECT_EQ(sent[0].openClose, 4);
}

TEST_F(AccountInfo, CloseAllAsksFirstAndCancelSendsNothing) {
    env.session->grant({QStringLiteral("ORDClosePosition")});
    price("00005", 61.2, 58.5);
    price("00011", 150, 149);
    bod("00005", 1000, 58.5);
    bod("00011", 200, 140);
    open();
    QStringList asked;
    // Stands in for the user: each modal dialog is recorded by its title and answered No.
    KX2SetModalHook([&asked](QDialog& dialog) {
        asked << dialog.windowTitle();
        return int(rt::mrNo);
    });
    // With all rows selected, the ordinary close button amounts to closing everything, so it must
    // ask just as Close All does. That makes two warnings and no order.
    for (int r = 1; r < view->PositionGrid->RowCount(); ++r)
        view->PositionGrid->setRowSelected(r, true);
    view->btnClosePositionClick();
    view->CloseAllPositionClick();
    EXPECT_EQ(asked, QStringList({"Close All Warning !", "Close All Warning !"}));
    EXPECT_TRUE(sent.isEmpty());

    // A selection short of the whole grid is not asked about: Close All closes every row.
    view->PositionGrid->clearSelection();
    view->PositionGrid->setRowSelected(1, true);
    // One row is selected, yet two orders are expected, one for each of the two holdings, and the
    // list of questions must not grow.
    view->CloseAllPositionClick();
    // The hook is global and refers to a local list, so it is removed before that list goes out of
    // scope.
    KX2SetModalHook(nullptr);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(sent.size(), 2);
}

TEST_F(AccountInfo, HoldsOneReferencePerAccountShown) {
    // The role and the preference below set up the account for the aggregated sub-account menu
    // that is clicked further down.
    a1->RoleType = 9;
    preference(QStringLiteral("PVAllowAggregatedSubAcct"), QStringLiteral("Y"));
    open();
    EXPECT_EQ(inUse(10, "A1"), 1);
    // Going to A2 and back must give up one reference for each one taken; a missed release would
    // leave A1 at 2 or A2 at 1.
    view->SetAccount(QStringLiteral("A2"));
    view->SetAccount(QStringLiteral("A1"));
    EXPECT_EQ(inUse(10, "A1"), 1);
    EXPECT_EQ(inUse(10, "A2"), 0);
    // The menu item is a toggle: three clicks go on, off, on. The count must end at 1, not at 3.
    view->FAggregatedSubAcctMenuClick(nullptr);
    view->FAggregatedSubAcctMenuClick(nullptr);
    view->FAggregatedSubAcctMenuClick(nullptr);
    EXPECT_EQ(inUse(4004, "A1"), 1);
    // The reference under 4004 follows the shown account: it is released on A2 and taken again
    // when A1 returns, without another click.
    view->SetAccount(QStringLiteral("A2"));
    EXPECT_EQ(inUse(4004, "A1"), 0);
    view->SetAccount(QStringLiteral("A1"));
    EXPECT_EQ(inUse(4004, "A1"), 1);
    // Closing the view has to release both kinds of reference.
    view.reset();
    EXPECT_EQ(inUse(10, "A1"), 0);
    EXPECT_EQ(inUse(4004, "A1"), 0);
}

TEST_F(AccountInfo, ATypedAccountIsShownAndPublishedOnlyWhenValid) {
    open();
    struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"NOSUCH", "A1"}, {"A2", "A2"}};
    // The refused entry comes first and must leave A1 both shown and selected; the valid one then
    // moves both to A2.
    for (const auto& c : cases) {
        view->FMyAccountEdit->setText(QString::fromLatin1(c.typed));
        view->FMyAccountEditChange();
        EXPECT_EQ(view->AccountId(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(TGlobalSelection::GetInstance().getValue(10), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(AccountInfo, LayoutRoundTripsAndABadWidthTextIsLogged) {
    price("00005", 61.2, 58.5);
    bod("00005", 1000, 58.5);
    open();
    // The menu item keeps the columns from being fitted to the view, so it is saved together with
    // the width that was set by hand.
    view->NotAdjustColWidthMenu->setChecked(true);
    view->PositionGrid->setColWidths(1, 77);
    const QByteArray saved = view->GetLayoutData();
    // Replaces the view, so the checked item and the width of 77 can only come from the saved
    // bytes.
    open();
    view->SetLayoutData(saved);
    EXPECT_TRUE(view->NotAdjustColWidthMenu->isChecked());
    EXPECT_EQ(view->PositionGrid->ColWidths(1), 77);

    // A width list of another column count is reported and leaves the widths.
    rt::TStringList pairs;
    // A layout is a comma text of name and value pairs. Parsing it lets the test replace the
    // widths alone and keep the rest valid.
    pairs.SetCommaText(GetString(saved));
    pairs.SetValue(QStringLiteral("ColWidths"), QStringLiteral("10,20"));
    // The capture begins before the layout is applied, so the message it causes is caught.
    kx2test::LogCapture log;
    view->SetLayoutData(GetBytes(pairs.CommaText()));
    EXPECT_EQ(view->PositionGrid->ColWidths(1), 77);
    EXPECT_TRUE(log.contains(QStringLiteral("Account Info:")));
}

TEST(AccountDetail, AddressIsEncodedAndSecure) {
    struct {
        const char* prefix;
        const char* account;
        const char* url;
    } cases[] = {
        {"https://broker.example/acct?id=", "A1&x=1", "https://broker.example/acct?id=A1%26x%3D1"},
        {"http://127.0.0.1:8080/info?a=", "A 1", "http://127.0.0.1:8080/info?a=A%201"},
        {"http://broker.example/acct?id=", "A1", ""},
        {"", "A1", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountDetailUrl(QString::fromLatin1(c.prefix), QString::fromLatin1(c.account)),
                  QString::fromLatin1(c.url))
            << c.prefix;
}

TEST_F(AccountInfo, BankAccountsListTheirBindingState) {
    // Builds a bank account and hands its ownership to A1. The key is made from name, code and
    // currency; the names differ, so the entries have different keys.
    auto bank = [this](const char* name, int status) {
        auto b = std::make_unique<TBankAccount>();
        b->Bank = QString::fromLatin1(name);
        b->BankCode = QStringLiteral("004");
        b->Currency = QStringLiteral("HKD");
        b->Status = status;
        b->Key = TBankAccount::MakeKey(b->Bank, b->BankCode, b->Currency);
        a1->AddBankAccount(std::move(b));
    };
    bank("Harbour Bank", 1);
    bank("Kowloon Bank", 2);
    TBankAccountForm form;
    form.SetAccount(QStringLiteral("A1"));
    // Three rows are the caption row and the two banks. Status 1 reads as pending and 2 as not
    // bound.
    EXPECT_EQ(form.StringAlignGrid1->RowCount(), 3);
    EXPECT_EQ(form.StringAlignGrid1->Cells(3, 1), QStringLiteral("Binding Pending"));
    EXPECT_EQ(form.StringAlignGrid1->Cells(3, 2), QStringLiteral("Not Binding"));
    bank("Peak Bank", 3);
    // The third bank is already in the account, but an event for A2 must not refresh a form that
    // shows A1, so the row count stays at 3 until A1's own event.
    accounts->FireEvent(accounts->GetAccountInfo(QStringLiteral("A2")));
    EXPECT_EQ(form.StringAlignGrid1->RowCount(), 3);
    accounts->FireEvent(a1);
    EXPECT_EQ(form.StringAlignGrid1->Cells(3, 3), QStringLiteral("Binding Completed"));
}

TEST(AccountSummary, FormulasAreReadFromTheLanguagesSection) {
    // The text mixes both kinds of line end, spaces around a key and a value, and a line without
    // "=", all of which the parser has to cope with.
    const QString text = QStringLiteral(
        "[EN]\r\n ZUB_CASH_BALANCE = BODCashBal+Voucher \r\nZUB_PL=a=b\r\nnot a formula\r\n"
        "[CHS]\nZUB_CASH_BALANCE=\u671f\u521d\u73b0\u91d1\nZUB_NETAV=P&L+BODCashBal");
    struct {
        int language;
        QHash<QString, QString> expected;
    } cases[] = {
        {1, {{"ZUB_CASH_BALANCE", "BODCashBal+Voucher"}}},  // trimmed; a second "=" is no formula
        {3, {{"ZUB_CASH_BALANCE", QStringLiteral("\u671f\u521d\u73b0\u91d1")}, {"ZUB_NETAV", "P&L+BODCashBal"}}},
        {2, {}},  // no section of the language
    };
    // Languages 1 and 3 read [EN] and [CHS]. A language without a section gives an empty map and
    // does not fall back to another section.
    for (const auto& c : cases)
        EXPECT_EQ(ParseSummaryFormulas(text, c.language), c.expected) << c.language;
    EXPECT_TRUE(ParseSummaryFormulas(QString(), 1).isEmpty());
    const QHash<QString, QString> formulas{{"ZUB_CASH_BALANCE", "BODCashBal+Voucher"}};
    // The row id is turned into its key to find the formula: 156 matches ZUB_CASH_BALANCE. Row 604
    // has no entry, so its hint comes back unchanged.
    EXPECT_EQ(SummaryHintWithFormula(156, "Cash Balance", formulas), "Cash Balance=BODCashBal+Voucher");
    EXPECT_EQ(SummaryHintWithFormula(604, "Initial Margin", formulas), "Initial Margin");
}

// The formula file arrives without the view waiting for it, in its Chinese code page; a file
// that cannot be read leaves the plain hints and one warning.
TEST_F(AccountInfo, HintsTakeTheFormulaFileWhenItArrives) {
    preference(QStringLiteral("Default_AccountInfoColumn"),
               QStringLiteral("ZUB_TRADE_LIMIT,ZUB_CASH_BALANCE,ZUB_NETAV,ZUB_TotalInHKD"));
    // Selects the [CHS] section, the only one in the file served below.
    preference(QStringLiteral("Language"), QStringLiteral("3"));
    preference(QStringLiteral("IsAcctInfoShowTLFormula"), QStringLiteral("Y"));
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    server.setRoute("/formula.txt", [](const testpeer::Request&) {
        return testpeer::Response::text(rt::encodeCodePage(
            QStringLiteral("[CHS]\nZUB_CASH_BALANCE=\u671f\u521d\u73b0\u91d1+Voucher\n"), 54936));
    });
    preference(QStringLiteral("FormulaURL"), server.url("/formula.txt").toString());
    open();
    EXPECT_EQ(hintOf("CashBal"), "Cash Balance");  // the view did not wait for the file
    // This formula is there at once and does not come from the file, whose single entry is for the
    // cash balance.
    EXPECT_EQ(hintOf("TradeLimit"), "Available Trading Limit = BODTradeLimit-P&L-I.Margin+Voucher+NAV");
    EXPECT_EQ(hintOf("All(HKD)"), "All amount(HKD)");
    // The waiting is done here, not in the view; the check before it relied on the hint still
    // being plain right after open().
    ASSERT_TRUE(kx2test::waitUntil([&] { return hintOf("CashBal") != "Cash Balance"; }));
    EXPECT_EQ(hintOf("CashBal"), QStringLiteral("Cash Balance=\u671f\u521d\u73b0\u91d1+Voucher"));

    preference(QStringLiteral("FormulaURL"), server.url("/missing.txt").toString());
    kx2test::LogCapture log;
    open();
    // The logged warning shows that the load has ended. Only then does a plain hint prove that the
    // failed file changed nothing.
    ASSERT_TRUE(kx2test::waitUntil([&] { return !log.texts(zubLogWarning).isEmpty(); }));
    EXPECT_EQ(log.texts(zubLogWarning).size(), 1);
    EXPECT_EQ(hintOf("CashBal"), "Cash Balance");
    preference(QStringLiteral("FormulaURL"), QString());
    preference(QStringLiteral("Language"), QString());
}

// The rows the configuration names for the special colour take the scheme's special colour
// on both cells, through font and colour changes; without that key they read as the others.
TEST_F(AccountInfo, SpecialColourRowsAreDrawnInTheirColour) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    preference(QStringLiteral("Default_AccountInfoColumn"),
               QStringLiteral("ZUB_NAME,ZUB_CASH_BALANCE,ZUB_PL"));
    // The list also names a key that matches no row; it must be passed over without disturbing the
    // P&L row.
    preference(QStringLiteral("AcctInfoSpecialColorColumn"), QStringLiteral("ZUB_PL,ZUB_NOSUCH"));
    a1->PL = 1600;
    open();
    // The rows are found by caption, since their place depends on the configured list.
    const int pl = summaryLabels().indexOf(QStringLiteral("Realized P&L"));
    const int cash = summaryLabels().indexOf(QStringLiteral("CashBal"));
    ASSERT_GE(pl, 0);
    ASSERT_GE(cash, 0);
    rt::TStringGrid* grid = view->FMyGridView;
    // No special colour has been stored by this test so far, so the row must look like the others:
    // data colour for the value, title colour for the caption.
    EXPECT_EQ(grid->CellFontColor(1, pl), view->DataColor);
    EXPECT_EQ(grid->CellFontColor(0, pl), view->TitleFontColor);
    // Makes "Night" the current scheme, so the colour written to that section below is the one the
    // view reads.
    preference(QStringLiteral("Color"), QStringLiteral("Night"));
    // Every notation the profile writes colours in: a number, "$00BBGGRR", a colour name.
    for (const char* special : {"65535", "$0000FFFF", "clYellow", "255"}) {
        config.StoreIniValue(QStringLiteral("Night"), QStringLiteral("coAcctInfoDataGridSpecialColor"),
                             QString::fromLatin1(special));
        // Makes the open view read its colours again, so one view can go through all the
        // notations.
        view->updateColor(nullptr, nullptr);
        // Colours are stored as blue, green, red from the high byte down: 65535 is 0x00FFFF, green
        // and red, so yellow, and 255 is 0x0000FF, red. The first three notations mean the same
        // yellow; the last one differs and leaves the row red for the checks that follow.
        const rt::TColor want = QLatin1String(special) == QLatin1String("255") ? 0x0000FF : 0x00FFFF;
        EXPECT_EQ(grid->CellFontColor(0, pl), want) << special;
        EXPECT_EQ(grid->CellFontColor(1, pl), want) << special;
        // An ordinary row is checked too, so colouring the whole grid would not pass.
        EXPECT_NE(grid->CellFontColor(1, cash), want) << special;
    }
    // A new font and a rebuilt row set, as a saved layout brings them, keep the special rows.
    QFont font = grid->font();
    font.setPointSize(font.pointSize() + 2);
    grid->setFont(font);
    // Applying the view's own layout rebuilds the rows without changing the choice, which is
    // enough to lose a colour that was kept on the old cells.
    view->SetLayoutData(view->GetLayoutData());
    EXPECT_EQ(grid->CellFontColor(1, pl), rt::TColor(0x0000FF));
    EXPECT_EQ(grid->CellFont(1, pl).pointSize(), font.pointSize());
    // Drawn: the value cell's text in red.
    const QImage image = grid->grab().toImage();
    const QRect cell = grid->CellRect(1, pl);
    int red = 0;
    // Counts pixels of pure red inside the value cell. Blended pixels at the edges of the letters
    // are not counted, so a low threshold is enough to show that text was drawn.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.rect().contains(x, y) && image.pixel(x, y) == qRgb(255, 0, 0))
                ++red;
    EXPECT_GT(red, 5);
}

// One Period row per trade market of the user: overnight where a position is held.
TEST_F(AccountInfo, PeriodRowsNameEachTradeMarket) {
    env.session->grant({QStringLiteral("SEHKTrade"), QStringLiteral("HKFETrade")});
    preference(QStringLiteral("Default_AccountInfoColumn"), QStringLiteral("ZUB_CASH_BALANCE,ZUB_STATUS,ZUB_PL"));
    price("00005", 61.2, 58.5);
    // The future has a price but no holding yet, so HKFE must start as day trade while the 2,000
    // shares make SEHK overnight.
    price("HSIZ6", 20000, 19900, 2, "HKD", {}, "HKFE");
    bod("00005", 2000, 58.5);
    open();
    // The period rows stand where the status key is in the configured list, between cash and P&L.
    EXPECT_EQ(summaryLabels(), (QStringList{"CashBal", "Period(SEHK)", "Period(HKFE)", "Realized P&L"}));
    EXPECT_EQ(summary("Period(SEHK)"), "Overnight Trade");
    EXPECT_EQ(summary("Period(HKFE)"), "Day Trade");
    // A short position counts as held as well: selling five turns the market to overnight once the
    // portfolio change is fired.
    fill(1, 5, 20000, "HSIZ6");
    TPortfolioList::GetInstance()->FirePortfolioChange(portfolio.get());
    EXPECT_EQ(summary("Period(HKFE)"), "Overnight Trade");
}

// A single-currency desk shows an account's CNY twin under "CNY", at the CNY rate, and
// only the record of the currency chosen moves the grid.
TEST_F(AccountInfo, CnyModeShowsTheTwinAccount) {
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD"));
    preference(QStringLiteral("CNYAcctMapExchList"), QStringLiteral("SHFE"));
    preference(QStringLiteral("Default_AccountInfoColumn"), QStringLiteral("ZUB_NAME,ZUB_USER_ID,ZUB_CASH_BALANCE"));
    // CNY amounts are divided by this rate: 21,600 / 1.08 = 20,000.00.
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("CNY"), 1.08);
    a1->CashBalance = 5000;
    // The twin is an account of its own whose id is that of A1 with "_CNY" added.
    TAccount* twin = accounts->add(QStringLiteral("A1_CNY"), QStringLiteral("DEALER"));
    twin->CashBalance = 10800;
    open();
    ASSERT_FALSE(view->cbCurrency->isHidden());
    // Index 0 is HKD and index 1 is CNY; the test picks the entries by these positions.
    ASSERT_EQ(view->cbCurrency->count(), 2);
    EXPECT_EQ(summary("CashBal"), "5,000.00");
    twin->CashBalance = 21600;
    accounts->FireEvent(twin);  // the twin while HKD is chosen
    EXPECT_EQ(summary("CashBal"), "5,000.00");

    // The twin's last change was ignored while HKD was chosen, so choosing CNY must read its
    // record anew and not show an older figure.
    view->cbCurrency->setCurrentIndex(1);
    view->cbCurrencyChange();
    EXPECT_EQ(view->DisplayedAccountId(), "A1_CNY");
    EXPECT_EQ(summary("CashBal"), "20,000.00");
    EXPECT_EQ(summary("Name"), "Chan Tai Man");  // the account's own name
    a1->CashBalance = 7000;
    accounts->FireEvent(a1);  // the account itself while CNY is chosen
    EXPECT_EQ(summary("CashBal"), "20,000.00");

    view->cbCurrency->setCurrentIndex(0);
    view->cbCurrencyChange();
    // The 7,000 set while CNY was chosen appears on switching back, with no further event.
    EXPECT_EQ(summary("CashBal"), "7,000.00");
    preference(QStringLiteral("CNYAcctMapExchList"), QString());
}

TEST_F(AccountInfo, ColumnChooserReordersTheSummaryAndThePositions) {
    preference(QStringLiteral("Default_AccountInfoColumn"), QStringLiteral("ZUB_CASH_BALANCE,ZUB_PL,ZUB_NETAV,ZUB_STATUS"));
    env.session->grant({QStringLiteral("SEHKTrade")});
    price("00005", 61.2, 58.5);
    bod("00005", 2000, 58.5);
    open();
    QStringList offered;
    // Takes the NAV row away and moves P&L first; on the grid, takes Symbol away.
    auto choose = [&](const QStringList& remove, const QString& up) {
        // The hook runs after choose() has returned, so remove and up are captured by value;
        // offered is taken by reference and outlives it.
        KX2SetModalHook([&, remove, up](QDialog& d) {
            auto* form = static_cast<TCustomColForm*>(&d);
            offered.clear();
            for (int i = 0; i < form->CustomColumnListBox->count(); ++i) {
                offered << form->CustomColumnListBox->item(i)->text();
                // Selects the entries to be taken away by their text; the click that follows moves
                // the selected ones out of the chosen list.
                form->CustomColumnListBox->item(i)->setSelected(remove.contains(form->CustomColumnListBox->item(i)->text()));
            }
            QTest::mouseClick(form->RightToLeftBtn, Qt::LeftButton);
            // The selection is set afresh after the removal, because the list has changed and the
            // Up button works on what is selected now.
            for (int i = 0; i < form->CustomColumnListBox->count(); ++i)
                form->CustomColumnListBox->item(i)->setSelected(form->CustomColumnListBox->item(i)->text() == up);
            if (!up.isEmpty())
                QTest::mouseClick(form->UpBtn, Qt::LeftButton);
            // OK closes the dialog, and its result is returned as if the dialog had been run by a
            // user.
            QTest::mouseClick(form->OKbtn, Qt::LeftButton);
            return d.result();
        });
    };
    choose({"NAV"}, "Realized P&L");
    view->AcctInfoCustomizeColumn->trigger();
    EXPECT_EQ(offered, (QStringList{"CashBal", "Realized P&L", "NAV", "Period"}));  // the Period rows as one
    // P&L has moved above cash and NAV is gone. The single "Period" entry of the chooser turns
    // back into a row per trade market.
    EXPECT_EQ(summaryLabels(), (QStringList{"Realized P&L", "CashBal", "Period(SEHK)"}));
    EXPECT_EQ(summary("Period(SEHK)"), "Overnight Trade");
    const QByteArray saved = view->GetLayoutData();
    // A new view starts from the configured rows, so the chosen order seen afterwards was restored
    // from the layout.
    open();
    view->SetLayoutData(saved);
    EXPECT_EQ(summaryLabels(), (QStringList{"Realized P&L", "CashBal", "Period(SEHK)"}));

    QStringList warned;
    // Message boxes go through a separate hook from modal forms. The earlier hook is kept so that
    // it can be put back.
    auto previous = rt::setDialogHook([&](const rt::DialogRequest& r) {
        warned << r.text;
        return int(rt::mrOk);
    });
    // Symbol is refused with a warning, but the rest of the choice still takes effect: Prev and
    // Vouc go and five columns remain.
    choose({"Symbol", "Prev", "Vouc"}, QString());
    view->CustomizeColumn1->trigger();
    rt::setDialogHook(previous);
    KX2SetModalHook(nullptr);
    EXPECT_EQ(warned, QStringList{"Can not miss the Symbol column!"});
    ASSERT_EQ(view->PositionGrid->ColCount(), 5);
    EXPECT_EQ(view->PositionGrid->Cells(0, 0), "Symbol");
    EXPECT_EQ(view->PositionGrid->Cells(1, 0), "B");
    // Net stood in column 5 and is now in column 3, as two columns before it were removed; its
    // text must move along with its caption.
    EXPECT_EQ(view->PositionGrid->Cells(3, 1), "2,000");  // Net of the held position
}

}  // namespace
