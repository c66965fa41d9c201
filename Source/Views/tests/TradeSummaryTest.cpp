/*
 * Drives the trade summary window through its account, its grid and its saved layout, with the
 * portfolios, prices and settings of the shared account fixture behind it. The usual path is to
 * store prices, settings and fills, then call open(), which puts an account into global selection
 * attribute 10 and makes a fresh window from them; the checks then read the grid. Later changes
 * reach an open window through a portfolio notification, a new global selection or SetAccount. The
 * selection object is a singleton, so a window must give back its in-use mark there when it
 * closes.
 */
#include "AccountViewsTest.h"

#include "AccountModel.h"
#include "AcctEdit.h"
#include "GlobalSelection.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2TradeSummaryFrm.h"
#include "Kx2Utils.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"

#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QCheckBox>
#include "FennickSet.h"

#include <gtest/gtest.h>

namespace {

class TradeSummary : public AccountViewsTest {
protected:
    void SetUp() override {
        AccountViewsTest::SetUp();
        other = std::make_unique<TPortfolioClass>();
        other->SetAccount(QStringLiteral("A2"));
        // The held list gets a bare pointer; the fixture keeps the ownership of A2's portfolio.
        portfolios.held.insert(QStringLiteral("A2"), other.get());
    }
    void TearDown() override {
        // The window goes first, while the portfolios and the session it works on are still set
        // up.
        view.reset();
        AccountViewsTest::TearDown();
    }
    // The selection is set before the clone is made, so the window starts on that account. On a
    // second call the new window is built before reset() destroys the old one, so both exist for a
    // moment.
    TKx2TradeSummaryFrm* open(const char* account = "A1") {
        TGlobalSelection::GetInstance().setValue(10, QString::fromLatin1(account));
        view.reset(static_cast<TKx2TradeSummaryFrm*>(TKx2TradeSummaryFrm().Clone()));
        view->show();
        return view.get();
    }
    QStringList row(int r) const {
        QStringList cells;
        for (int c = 0; c < view->TradeSumGrid->ColCount(); ++c)
            cells << view->TradeSumGrid->Cells(c, r);
        return cells;
    }
    // Reads how many windows mark the account as in use. No list yet and an account without an
    // entry both count as 0, so callers can ask after the last mark has gone.
    int inUse(const QString& account) const {
        const TGlobalSelection::TDataList* list = TGlobalSelection::GetInstance().GetAttrDataList(10);
        if (!list)
            return 0;
        const auto found = list->find(account);
        return found == list->end() ? 0 : found->second->count;
    }

    std::unique_ptr<TPortfolioClass> other;
    std::unique_ptr<TKx2TradeSummaryFrm> view;
};

TEST_F(TradeSummary, RegistersBehindItsEntitlementWithManyInstances) {
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Trade Summary");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);
    EXPECT_EQ(function->GetRequireEntitlement(), QStringLiteral("TradeSummary"));
    EXPECT_FALSE(function->GetIsVisible());
    // The grant alone turns the function visible: the same registered object is asked before and
    // after it.
    env.session->grant({QStringLiteral("TradeSummary")});
    EXPECT_TRUE(function->GetIsVisible());
    TKx2TradeSummaryFrm prototype;
    std::unique_ptr<TFrameKx2Base> first(prototype.Clone()), second(prototype.Clone());
    EXPECT_NE(first.get(), second.get());
}

TEST_F(TradeSummary, ShowsEachTradedSideInSymbolOrderBuyFirst) {
    open();
    EXPECT_EQ(view->TradeSumGrid->RowCount(), 2) << "no trades: the titles and one empty row";
    EXPECT_EQ(row(1), QStringList({"", "", "", "", ""}));
    EXPECT_EQ(view->TradeSumGrid->Cells(2, 0), QStringLiteral("Sum Quantity"));

    price("00005", 61.2, 58.5);
    price("00011", 150, 149);
    price("aaa1", 1, 1);
    // Four decimals show only on the fractional quantity: 1.5 becomes 1.5000, while 3000 stays
    // 3,000.
    setting("QtyPrecision", "4");
    // The sell is filled before the buys, so the Buy row coming first below is the grid's order
    // and not that of arrival.
    fill(1, 500, 62);
    fill(0, 2000, 61);
    fill(0, 1000, 62);
    fill(0, 1.5, 150, "00011");
    fill(1, 10, 1, "aaa1");
    open();
    // One title row, two sides of 00005, and one side each of 00011 and aaa1; a side without fills
    // gets no row.
    ASSERT_EQ(view->TradeSumGrid->RowCount(), 5);
    // Both buys merge: 2000 x 61 + 1000 x 62 = 184,000, and 184,000 / 3,000 = 61.333333 as the
    // average price.
    EXPECT_EQ(row(1), QStringList({"00005", "Buy", "3,000", "61.333333", "184,000"}));
    EXPECT_EQ(row(2), QStringList({"00005", "Sell", "500", "62", "31,000"}));
    EXPECT_EQ(row(3).mid(0, 3), QStringList({"00011", "Buy", "1.5000"}));
    EXPECT_EQ(row(4).mid(0, 2), QStringList({"aaa1", "Sell"}));
    // The first row of a newly shown account is selected, whole, and drawn so; a click moves
    // the row.
    EXPECT_EQ(view->TradeSumGrid->Selection(), QList<int>({1}));
    view->resize(600, 300);
    view->show();
    const QImage drawn = view->TradeSumGrid->grab().toImage();
    // The last column is probed, not the first, to prove that the highlight spans the row. Three
    // pixels in from the corner keeps clear of the cell's edge.
    const QPoint blank = view->TradeSumGrid->CellRect(4, 1).topLeft() + QPoint(3, 3);  // right-aligned text
    EXPECT_EQ(drawn.pixelColor(blank), rt::toQColor(view->TradeSumGrid->SelectedColor()));
    // The click names column 3 and row 3; the selection holds row numbers only, and the new row
    // replaces row 1.
    view->TradeSumGrid->SelectCell(3, 3);
    EXPECT_EQ(view->TradeSumGrid->Selection(), QList<int>({3}));
}

TEST_F(TradeSummary, RowsKeepTheGridsColourWhereTheSchemeNamesNone) {
    // A scheme with only the odd rows' colour: the even rows are not painted black.
    setting("Color", "TestScheme");
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("SBColor"),
                                                QStringLiteral("$00EEEEEE"));
    price("00005", 61.2, 58.5);
    price("00011", 150, 149);
    fill(0, 2000, 61);
    fill(1, 500, 62);
    fill(0, 10, 150, "00011");
    open();
    ASSERT_GE(view->TradeSumGrid->RowCount(), 4);
    // Row 1 is the selected one, yet CellColor still gives the row's own colour; the selection
    // colours are asked for separately below.
    EXPECT_EQ(view->TradeSumGrid->CellColor(0, 1), rt::TColor(0x00EEEEEE));
    // Nor does the scheme name the grid's background: the window colour.
    EXPECT_EQ(view->TradeSumGrid->CellColor(0, 2), rt::clWindow);
    // Nor a selection colour: the selected row keeps the grid's highlight, its text readable.
    EXPECT_EQ(view->TradeSumGrid->SelectedCellColor(), rt::clHighlight);
    EXPECT_EQ(view->TradeSumGrid->SelectedCellFontColor(), rt::clHighlightText);
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("coSelectedBground"),
                                                QStringLiteral("$00FFE0C0"));
    // The added colour is looked for in a newly opened window; nothing here tells the old one of
    // the change.
    open();
    EXPECT_EQ(view->TradeSumGrid->SelectedCellColor(), rt::TColor(0x00FFE0C0));
}

TEST_F(TradeSummary, FollowsFillsAndTheSelectedAccountUnlessLockedOrIndependent) {
    price("00005", 61.2, 58.5);
    open();
    fill(0, 100, 61);
    // The row is read straight after the notification, with no event loop run in between, so the
    // update must be immediate.
    portfolios.ImmediateMode = true;
    portfolios.OnPortfolioChanged(portfolio.get());
    ASSERT_EQ(view->TradeSumGrid->RowCount(), 2);
    // An empty grid has two rows as well, so it is this cell that proves the fill arrived.
    EXPECT_EQ(view->TradeSumGrid->Cells(2, 1), QStringLiteral("100"));

    struct {
        const char* name;
        bool lock;
        const char* independent;
        const char* shown;
    } cases[] = {
        {"follows", false, "N", "A2"},
        {"locked", true, "N", "A1"},
        {"independent", false, "Y", "A1"},
    };
    // Each round opens on A1 and then selects A2 globally: the window either moves to A2 or stays.
    // The lock is clicked after opening, so it is A1 that gets locked.
    for (const auto& c : cases) {
        setting("AcctIndependent", c.independent);
        open();
        if (c.lock)
            view->cbAcct->click();
        TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
        EXPECT_EQ(view->Account(), QString::fromLatin1(c.shown)) << c.name;
        // Only the lock disables the account box; an independent window still takes a typed
        // account.
        EXPECT_EQ(view->editAccount->isEnabled(), !c.lock) << c.name;
    }
    // A typed account is taken even when selections elsewhere are ignored, and others follow it.
    setting("AcctIndependent", "Y");
    open("A2");
    view->editAccount->setText(QStringLiteral("A1"));
    // The exit handler is called directly, as the test moves no focus.
    view->editAccountExit();
    EXPECT_EQ(view->Account(), QStringLiteral("A1"));
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(10), QStringLiteral("A1"));
}

TEST_F(TradeSummary, HoldsOneInUseMarkForTheShownAccount) {
    open("A1");
    EXPECT_EQ(inUse("A1"), 1);
    view->SetAccount(QStringLiteral("A2"));
    // Setting the same account again must not add a second mark, or closing the window would leave
    // one behind.
    view->SetAccount(QStringLiteral("A2"));
    EXPECT_EQ(inUse("A1"), 0);
    EXPECT_EQ(inUse("A2"), 1);
    view.reset();
    EXPECT_EQ(inUse("A2"), 0);
}

TEST_F(TradeSummary, ALayoutRestoresTheLockedAccountOnlyWhenValid) {
    open("A1");
    view->SetAccount(QStringLiteral("A2"));
    view->cbAcct->click();
    const QString saved = GetString(view->GetLayoutData());
    rt::TStringList pairs;
    pairs.SetCommaText(saved);
    EXPECT_EQ(pairs.Values(QStringLiteral("IsLockAcct")), QStringLiteral("1"));
    EXPECT_FALSE(pairs.Values(QStringLiteral("Colors")).isEmpty());
    struct {
        const char* name;
        const char* key;
        const char* account;
        const char* shown;
        bool locked;
    } cases[] = {
        {"as written", "IsLockAcct", "A2", "A2", true},
        {"the key in another case", "isLockAcct", "A2", "A2", true},
        {"an account the session does not know", "IsLockAcct", "NOSUCH", "A1", false},
    };
    for (const auto& c : cases) {
        // Starting from A1 in each round makes a refused layout visible as A1, and replacing the
        // window drops the A2 mark of the round before.
        open("A1");
        rt::TStringList layout;
        layout.SetCommaText(saved);
        // The saved entry goes first, so that the layout carries the flag in the spelling of this
        // case.
        layout.Delete(layout.IndexOfName(QStringLiteral("IsLockAcct")));
        // The flag is 1 in the NOSUCH case too: the window stays unlocked there because of the
        // account, not the flag.
        layout.SetValue(QString::fromLatin1(c.key), QStringLiteral("1"));
        layout.SetValue(QStringLiteral("Acct"), QString::fromLatin1(c.account));
        view->SetLayoutData(GetBytes(layout.CommaText()));
        EXPECT_EQ(view->Account(), QString::fromLatin1(c.shown)) << c.name;
        EXPECT_EQ(view->AccountLocked(), c.locked) << c.name;
        EXPECT_EQ(inUse("A2"), c.locked ? 1 : 0) << c.name;
    }
}

}  // namespace
