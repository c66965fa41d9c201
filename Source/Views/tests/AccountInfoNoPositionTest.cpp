/*
 * Checks the account summary in two layers: first the free functions that choose rows, format
 * values, name captions, build hints and pick the warning colour, then whole views cloned from the
 * function registry. The frame tests share one fixture that installs its own account model,
 * portfolio list, user profile and global selection as singletons and takes them away again. A
 * case usually writes preferences and account figures first, opens a view, then drives it through
 * the global selection, a model event or a direct handler call. Results are read back from the
 * view's grid, by caption where the row can move. Preferences live in a shared configuration
 * object, so several cases clear what they set.
 */
#include "AccountTestSupport.h"
#include "PositionsTestSupport.h"

#include "AccountInfoRows.h"
#include "AcctEdit.h"
#include "GlobalSelection.h"
#include "Kx2AccountInfoBaseView.h"
#include "Kx2AccountInfoNoPositionView.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "PortfolioList.h"
#include "UserProfile.h"

#include "HttpServer.h"
#include "LogCapture.h"
#include "WaitUntil.h"
#include "rtCodePage.h"
#include "rtStringGrid.h"
#include "rtStringList.h"

#include <gtest/gtest.h>

namespace {

// The ids become text so that a whole row list can be compared with one QStringList, which checks
// order and duplicates as well as membership.
QStringList idsOf(const QList<TSummaryColumn>& rows) {
    QStringList ids;
    for (const TSummaryColumn& r : rows)
        ids << QString::number(r.id);
    return ids;
}

// Each row's text from an account whose figures the case sets, against the figure worked out
// by hand.
TEST(AccountInfoRows, ValueTextsFollowTheirRowsFormat) {
    // Each case sets just the figures it needs and leaves the rest of the account at its defaults;
    // the id is the row number handed to AccountInfoValueText.
    struct {
        const char* name;
        int id;
        std::function<void(TAccount&)> set;
        const char* text;
    } cases[] = {
        {"no margin call shows zero", 6018, [](TAccount& a) { a.MarginCall = 15000; }, "0.00"},
        {"a margin call shows the call", 6018, [](TAccount& a) { a.MarginCall = -2500.5; },
         "-2,500.50"},
        {"margin level without I.Margin", 31,
         [](TAccount& a) {
             a.PL = 500;
             // There is no margin to divide by, so the row must read 0% whatever the P&L of 500
             // is.
             a.RequiredMargin = 0;
         },
         "0%"},
        {"margin level NAV / 604", 31,
         [](TAccount& a) {
             // The P&L is there to be ignored: 3005 / 2000 = 1.5025, shown as 150.25%. Adding the
             // 1000 would give 200.25% and fail the case.
             a.PL = 1000;
             a.CashBalance = 3005;
             a.RequiredMargin = 2000;
         },
         "150.25%"},
        {"a negligible trans limit", 431, [](TAccount& a) { a.DailyTradeLimit = 4e-7; }, "N/A"},
        {"half a dollar of trans limit", 431, [](TAccount& a) { a.DailyTradeLimit = 0.5; }, "0.50"},
        {"cut loss trimmed and padded", 445, [](TAccount& a) { a.CutLoss = 1234.5; }, "1,234.5  "},
        {"whole cut loss", 445, [](TAccount& a) { a.CutLoss = 1234; }, "1,234    "},
        // Without holdings the program follows, the server's market value (998) stands for them.
        {"NAV is the cash and the holdings", 1,
         [](TAccount& a) {
             // P&L and opening cash are set to values that would show if they slipped into the
             // sum. The expected figure is 1000 + 234.5 = 1,234.50 and nothing else.
             a.PL = -7;
             a.BodCashBalance = 99;
             a.CashBalance = 1000;
             a.MarketValue = 234.5;
         },
         "1,234.50"},
        {"voucher is 895 less 894", 483,
         [](TAccount& a) {
             // The second figure is the larger one, so the sign proves the order of the
             // subtraction: 300 - 307 = -7.00.
             a.Attr895 = 300;
             a.Attr894 = 307;
         },
         "-7.00"},
        {"name row", 21, [](TAccount& a) { a.DisplayAcctName = QStringLiteral("Chan Tai Man"); },
         "Chan Tai Man"},
        {"online flag off", 5014, [](TAccount&) {}, ""},
    };
    for (const auto& c : cases) {
        // A new account for each case keeps the figures of one case out of the next.
        TAccount account;
        account.AccountID = QStringLiteral("A1");
        c.set(account);
        EXPECT_EQ(AccountInfoValueText(c.id, account, false), QString::fromLatin1(c.text)) << c.name;
    }
    // Parsing undoes the display format: the thousands separator goes and the sign stays. Text
    // that is no number gives 0, so a caller cannot tell "N/A" from a displayed zero by the
    // result.
    EXPECT_EQ(ParseDisplayedNumber(QStringLiteral("-2,500.50")), -2500.5);
    EXPECT_EQ(ParseDisplayedNumber(QStringLiteral("N/A")), 0);
}

// Follows the path from the configured key list to the rows on screen: keys become rows, the
// account's class picks one of three row sets, the displayed rows are expanded and captioned, and
// hints are built for the same ids.
TEST(AccountInfoRows, SetsKindsCaptionsAndPeriodRows) {
    // Unknown keys and empty entries are skipped; an empty text takes the mode's own list.
    EXPECT_EQ(idsOf(AccountInfoConfiguredRows(QStringLiteral("ZUB_NAME,ZUB_NOSUCH,,ZUB_STATUS,ZUB_CASH_BALANCE"),
                                              QString(), false)),
              (QStringList{"21", "20", "156"}));
    // Just the first three rows are compared, so the built-in list may change further down without
    // touching this test.
    EXPECT_EQ(idsOf(AccountInfoConfiguredRows(QString(), QString(), false)).mid(0, 3),
              (QStringList{"21", "13", "155"}));
    EXPECT_EQ(idsOf(AccountInfoConfiguredRows(QString(), QString(), true)).mid(0, 3),
              (QStringList{"21", "155", "607"}));
    // An empty stock key takes the default key's rows.
    EXPECT_EQ(idsOf(AccountInfoConfiguredRows(QString(), QStringLiteral("ZUB_PL"), false)), (QStringList{"607"}));

    TAccount stock;
    stock.AccountID = QStringLiteral("S1");
    stock.ClientClass = QStringLiteral("S");
    // The sets are indexed by the kind that AccountInfoKindOf returns. The middle one is left
    // empty on purpose, to show that class S falls back to set 0 when its own set has no rows,
    // while class F finds its rows in set 2.
    const QList<TSummaryColumn> sets[3] = {AccountInfoConfiguredRows(QStringLiteral("ZUB_PL"), {}, false), {},
                                           AccountInfoConfiguredRows(QStringLiteral("ZUB_CASH_BALANCE"), {}, false)};
    EXPECT_EQ(AccountInfoKindOf(&stock, sets), 0);  // type S with an empty stock set
    stock.ClientClass = QStringLiteral("F");
    EXPECT_EQ(AccountInfoKindOf(&stock, sets), 2);
    // Without an account the kind is 0, which is still a valid index into the three sets.
    EXPECT_EQ(AccountInfoKindOf(nullptr, sets), 0);

    TAccountInfoCaptions captions;
    captions.baseCurrency = QStringLiteral("USD");
    // Four keys give four rows here by coincidence: the account has no display name, so one row
    // drops out, and the status key turns into two period rows.
    const QList<TSummaryColumn> rows = AccountInfoDisplayedRows(
        AccountInfoConfiguredRows(QStringLiteral("ZUB_NAME,ZUB_STATUS,ZUB_TotalInHKD,ZUB_WEBTRADELIMIT"), {}, false),
        &stock, {QStringLiteral("HKFE"), QString(), QStringLiteral("SEHK")}, captions);
    QStringList labels;
    for (const TSummaryColumn& r : rows)
        labels << r.label;
    // No Name row without a name; one period row per non-empty market.
    EXPECT_EQ(labels, (QStringList{"Period(HKFE)", "Period(SEHK)", "All(USD)", "Trading Limit (Internet)"}));
    // Period rows get ids of their own counting up from 200. The empty market uses up no number:
    // SEHK is third in the list but has id 201.
    EXPECT_EQ(idsOf(rows).mid(0, 2), (QStringList{"200", "201"}));
    captions.iMode = captions.webTLForIMode = true;
    EXPECT_EQ(AccountInfoRowCaption(468, captions), QStringLiteral("Trading Limit"));
    EXPECT_EQ(AccountInfoRowCaption(9999, captions), QString());
    // The way back from caption to id needs the same captions object, because the text depends on
    // it: "All(USD)" belongs to row 2 while the base currency is USD.
    EXPECT_EQ(AccountInfoRowOfCaption(QStringLiteral("All(USD)"), captions), 2);

    // A formula is joined to the plain hint with "=", matched through the key of the row:
    // ZUB_CASH_BALANCE reaches row 156. Row 155 carries a formula although the map passed in does
    // not name it.
    const QHash<int, QString> hints =
        AccountInfoRowHints(captions, {{QStringLiteral("ZUB_CASH_BALANCE"), QStringLiteral("BODCashBal+Voucher")}},
                            true, false);
    EXPECT_EQ(hints.value(156), QStringLiteral("Cash Balance=BODCashBal+Voucher"));
    EXPECT_EQ(hints.value(155), QStringLiteral("Available Trading Limit = BODTradeLimit-P&L-I.Margin+Voucher"));
    EXPECT_EQ(hints.value(2), QStringLiteral("All amount(USD)"));
}

// The warnings against the rule: insufficient when cash + M - W x M < 0, M by the mode.
TEST(AccountInfoRows, WarningsColourByTheRule) {
    // The cases leave the weight W at its default; the sums in their names use 1.2. With M = 600,
    // W x M is 720, so cash 100 leaves -20 and is insufficient, while cash 130 leaves 10 and is
    // normal. Mode 0 takes M from the initial margin, mode 1 from the maintenance margin, and mode
    // 2 looks at the cash alone, where exactly 0 still passes.
    struct {
        const char* name;
        bool marginCallWarn;
        int mode;
        double marginCall, cash, iMargin, mMargin;
        TAcctInfoColour colour;
    } cases[] = {
        {"cash 100, I.Margin 600: 100 + 600 - 720 < 0", true, 0, 0, 100, 600, 0, TAcctInfoColour::Insufficient},
        {"cash 130: 10 left", true, 0, 0, 130, 600, 0, TAcctInfoColour::Normal},
        {"mode 1 reads M.Margin", true, 1, 0, 100, 0, 600, TAcctInfoColour::Insufficient},
        {"mode 2: only cash below 0", true, 2, 0, -0.01, 600, 600, TAcctInfoColour::Insufficient},
        {"mode 2 with no cash", true, 2, 0, 0, 600, 600, TAcctInfoColour::Normal},
        {"a margin call skips the insufficient test", true, 0, -1, 100, 600, 0, TAcctInfoColour::MarginCall},
        {"without the margin-call warning", false, 0, -1, 100, 600, 0, TAcctInfoColour::Insufficient},
    };
    for (const auto& c : cases) {
        TAccount account;
        account.AccountID = QStringLiteral("A1");
        account.MarginCall = c.marginCall;
        account.CashBalance = c.cash;
        account.RequiredMargin = c.iMargin;
        account.MaintenanceMargin = c.mMargin;
        // The warnings object carries the settings in and the result out, so each case starts with
        // a new one.
        TAccountInfoWarnings warnings;
        warnings.marginCallWarn = c.marginCallWarn;
        warnings.insufficientCheck = true;
        warnings.mode = c.mode;
        // The row list names the cash, both margins and the margin call, the figures the rule
        // works on.
        const TAccountInfoFill fill = FillAccountInfoValues(
            AccountInfoConfiguredRows(QStringLiteral("ZUB_CASH_BALANCE,ZUB_REQUIREDMARGIN,ZUB_MNTMARGIN,ZUB_MARGINCALL"),
                                      {}, false),
            account, false, warnings);
        // This must be an ASSERT: the next line dereferences the optional, which is undefined when
        // it is empty.
        ASSERT_TRUE(fill.colour.has_value()) << c.name;
        EXPECT_EQ(*fill.colour, c.colour) << c.name;
        // The colour comes back twice, in the returned fill and in the warnings object, and the
        // two must agree.
        EXPECT_EQ(warnings.Current(), c.colour) << c.name;
    }
}

// Fixture for whole views. It owns the account model, the portfolio list and the opened views,
// while the singletons are given plain pointers to the first two; those pointers must be cleared
// before the objects go.
class AccountInfoFrame : public PositionsTest {
protected:
    // The base fixture is set up first and torn down last. A new global selection starts the test
    // with no selected account and no reference counts from elsewhere.
    void SetUp() override {
        PositionsTest::SetUp();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        accounts = std::make_unique<accounttest::TestAccountModel>();
        accounts->setCurrentUserID(QStringLiteral("DEALER"));
        TAccountModel::SetInstance(accounts.get());
        TPortfolioList::SetInstance(&portfolios);
        // Both accounts belong to the logged-in user, so a view may switch between them. The
        // pointers stay owned by the model and are valid until it is reset.
        a1 = accounts->add(QStringLiteral("A1"), QStringLiteral("DEALER"));
        a1->DisplayAcctName = QStringLiteral("Chan Tai Man");
        a2 = accounts->add(QStringLiteral("A2"), QStringLiteral("DEALER"));
        auto profile = std::make_unique<TiUserProfile>("DEALER", "pw");
        profile->SetMemberList("DEALER");
        TUserProfile::setInstance(std::move(profile));
    }
    // The views go first, because closing one still gives back its references in the global
    // selection. Next the singletons let go of the model and the portfolio list, and then the
    // model itself is destroyed.
    void TearDown() override {
        views.clear();
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        accounts.reset();
        TUserProfile::setInstance(nullptr);
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        PositionsTest::TearDown();
    }
    // Writes one key of the shared configuration; the tests pass an empty value to take a
    // preference back. Settings that shape the rows are written before open(), while
    // AcctIndependent and ShowAccountInfo are seen to act at once.
    void preference(const QString& key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, value);
    }
    // A new "Account Info No Position" view as the registry opens it.
    TKx2AccountInfoNoPositionFrm* open(const QString& account = QStringLiteral("A1")) {
        // The account is selected before the view exists, so the clone finds it as the current
        // selection when it is built.
        TGlobalSelection::GetInstance().setValue(10, account);
        TKx2FunctionBase* function =
            TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Account Info No Position");
        EXPECT_NE(function, nullptr);
        auto* view = static_cast<TKx2AccountInfoNoPositionFrm*>(function->GetFunctionFrame()->Clone());
        view->resize(400, 550);
        // The fixture takes ownership of the clone. The returned pointer is good until views is
        // cleared, and several views can be open side by side.
        views.emplace_back(view);
        return view;
    }
    static QString value(TKx2AccountInfoNoPositionFrm* view, const QString& caption) {
        rt::TStringGrid* grid = view->Frame->FMyGridView;
        for (int r = 0; r < grid->RowCount(); ++r)
            if (grid->Cells(0, r) == caption)
                return grid->Cells(1, r);
        return QStringLiteral("<none>");
    }
    // The hint hangs on the caption cell in column 0, not on the value cell.
    static QString hint(TKx2AccountInfoNoPositionFrm* view, const QString& caption) {
        rt::TStringGrid* grid = view->Frame->FMyGridView;
        for (int r = 0; r < grid->RowCount(); ++r)
            if (grid->Cells(0, r) == caption)
                return grid->CellHint(0, r);
        return QStringLiteral("<none>");
    }

    std::unique_ptr<accounttest::TestAccountModel> accounts;
    TRecordPortfolioList portfolios;
    TAccount *a1 = nullptr, *a2 = nullptr;
    // Declared last and therefore destroyed first, so the views never outlive the accounts and
    // portfolios above.
    std::vector<std::unique_ptr<TKx2AccountInfoNoPositionFrm>> views;
};

TEST_F(AccountInfoFrame, RegisteredForNonNetOffUsersUnlessHidden) {
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Account Info No Position");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);
    TFrameKx2Base* prototype = function->GetFunctionFrame();
    EXPECT_FALSE(prototype->GetIsSingleInstance());
    EXPECT_EQ(prototype->GetDefaultSize().size(), QSize(400, 550));
    EXPECT_EQ(prototype->GetMenuCaption(), QStringLiteral("Account Info"));
    // The right is granted first, so the later change to invisible can be put down to the
    // preference alone. The same prototype is asked both times, which shows that the setting is
    // read at each call.
    env.session->grant({QStringLiteral("NonNetOffPosition")});
    EXPECT_TRUE(prototype->GetIsVisible());
    preference(QStringLiteral("ShowAccountInfo"), QStringLiteral("N"));
    EXPECT_FALSE(prototype->GetIsVisible());
    preference(QStringLiteral("ShowAccountInfo"), QString());
}

// The grid follows the account model: a margin call turns panels and grid to the scheme's
// margin-call colour, and every figure stays whole in its cell.
TEST_F(AccountInfoFrame, ShowsTheAccountAndColoursAMarginCall) {
    preference(QStringLiteral("MarginCallWarn"), QStringLiteral("Y"));
    preference(QStringLiteral("Default_AccountInfoColumn"),
               QStringLiteral("ZUB_NAME,ZUB_USER_ID,ZUB_CASH_BALANCE,ZUB_REQUIREDMARGIN,ZUB_N_MARGINCALL,ZUB_MARGIN_LEVEL"));
    // Opening cash and P&L add up to 80,000, which over 40,000 of margin would read 200%. The
    // expected level can therefore come from nothing but the cash balance.
    a1->CashBalance = 1234567.5;
    a1->RequiredMargin = 40000;
    a1->PL = 1600;
    a1->BodCashBalance = 78400;
    TKx2AccountInfoNoPositionFrm* view = open();
    TKx2AccountInfoBaseFrame* frame = view->Frame;
    EXPECT_EQ(value(view, "Name"), QStringLiteral("Chan Tai Man"));
    EXPECT_EQ(value(view, "UserID"), QStringLiteral("DEALER"));
    EXPECT_EQ(value(view, "CashBal"), QStringLiteral("1,234,567.50"));
    // The NAV (the cash, no holdings) over the initial margin: 1,234,567.50 / 40,000.
    EXPECT_EQ(value(view, "Margin Level"), QStringLiteral("3,086.42%"));
    EXPECT_EQ(frame->FMyGridView->Color(), frame->coAcctInfoGrid);

    a1->MarginCall = -2500.5;
    // Changing the field does not touch the grid; the event makes the view read the account again.
    accounts->FireEvent(a1);
    EXPECT_EQ(value(view, "Margin Call"), QStringLiteral("-2,500.50"));
    EXPECT_TRUE(frame->FWarnings.marginCall);
    EXPECT_EQ(frame->FMyGridView->Color(), frame->coAcctInfoMCBgColor);
    // Another account's event leaves the grid as it is.
    a2->MarginCall = 0;
    // A2 has no margin call, so a view that took this event for its own would go back to the
    // normal colour.
    accounts->FireEvent(a2);
    EXPECT_EQ(frame->FMyGridView->Color(), frame->coAcctInfoMCBgColor);
    view->show();
    for (int r = 0; r < frame->FMyGridView->RowCount(); ++r)
        EXPECT_LE(frame->FMyGridView->ContentWidth(1), frame->FMyGridView->ColWidths(1)) << r;
    // A positive figure is no call: the row reads 0.00 and the normal colour returns.
    a1->MarginCall = 10;
    accounts->FireEvent(a1);
    EXPECT_EQ(value(view, "Margin Call"), QStringLiteral("0.00"));
    EXPECT_EQ(frame->FMyGridView->Color(), frame->coAcctInfoGrid);
}

TEST_F(AccountInfoFrame, FollowsTheSelectionOrTheTypedAccount) {
    preference(QStringLiteral("Default_AccountInfoColumn"), QStringLiteral("ZUB_CASH_BALANCE"));
    a1->CashBalance = 100;
    a2->CashBalance = 200;
    TKx2AccountInfoNoPositionFrm* first = open();
    TKx2AccountInfoNoPositionFrm* second = open();
    // One change of the selection must reach both open views; one is checked by its account, the
    // other by its figure.
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
    EXPECT_EQ(first->Frame->AccountId(), QStringLiteral("A2"));
    EXPECT_EQ(value(second, "CashBal"), QStringLiteral("200.00"));

    // Independent views keep their account; re-selecting the one shown reshows it.
    preference(QStringLiteral("AcctIndependent"), QStringLiteral("Y"));
    // Both views stand on A2 by now, so the first is put back on A1 to make the next selection of
    // A2 a real test.
    first->Frame->SetAccount(QStringLiteral("A1"));
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
    EXPECT_EQ(first->Frame->AccountId(), QStringLiteral("A1"));
    // No event is fired for this change. The new figure can only appear because selecting A1 again
    // makes the view reshow it.
    a1->CashBalance = 150;
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
    EXPECT_EQ(value(first, "CashBal"), QStringLiteral("150.00"));
    preference(QStringLiteral("AcctIndependent"), QString());

    // A typed account the user may not see is neither shown nor published.
    struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"NOSUCH", "A1"}, {"A2", "A2"}};
    // The order counts: the refused entry must leave A1 everywhere, box text included, and the
    // accepted one then moves the view, the box and the selection to A2.
    for (const auto& c : cases) {
        first->Frame->FMyAccountEdit->setText(QString::fromLatin1(c.typed));
        first->Frame->FMyAccountEditChange();
        EXPECT_EQ(first->Frame->AccountId(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(first->Frame->FMyAccountEdit->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(TGlobalSelection::GetInstance().getValue(10), QString::fromLatin1(c.shown)) << c.typed;
    }
}

// A saved layout brings its own rows back; a row the configured set no longer holds goes.
TEST_F(AccountInfoFrame, LayoutKeepsTheChosenRowsOfEachView) {
    preference(QStringLiteral("Default_AccountInfoColumn"), QStringLiteral("ZUB_CASH_BALANCE,ZUB_PL,ZUB_NETAV"));
    TKx2AccountInfoNoPositionFrm* view = open();
    // The rows follow the order of the given captions, not the configured order, and a caption
    // that matches no row is dropped.
    view->Frame->ApplyCustomColumns(QStringLiteral("NAV,CashBal,NoSuchCaption"));
    EXPECT_EQ(idsOf(view->Frame->FDisplayed), (QStringList{"1", "156"}));
    QByteArray saved = view->GetLayoutData();
    // A choice of rows belongs to one view: a second view opened now has all three configured rows
    // in their configured order.
    TKx2AccountInfoNoPositionFrm* other = open();
    EXPECT_EQ(idsOf(other->Frame->FDisplayed), (QStringList{"156", "607", "1"}));
    // The saved layout holds NAV and cash. With NAV gone from the configuration only cash is left,
    // and the P&L row, configured but not in the layout, is not added.
    preference(QStringLiteral("Default_AccountInfoColumn"), QStringLiteral("ZUB_CASH_BALANCE,ZUB_PL"));
    TKx2AccountInfoNoPositionFrm* restored = open();
    restored->SetLayoutData(saved);
    EXPECT_EQ(idsOf(restored->Frame->FDisplayed), (QStringList{"156"}));
    // An empty choice gives the configured set again.
    restored->Frame->ApplyCustomColumns(QString());
    EXPECT_EQ(idsOf(restored->Frame->FDisplayed), (QStringList{"156", "607"}));
}

// The formula file comes after the frame is built, in GB18030; a missing one leaves the
// plain hints and one warning.
TEST_F(AccountInfoFrame, FormulaFileArrivesLateOrNotAtAll) {
    preference(QStringLiteral("Default_AccountInfoColumn"), QStringLiteral("ZUB_CASH_BALANCE,ZUB_PL"));
    // Language 3 selects the [CHS] section of the formula file.
    preference(QStringLiteral("Language"), QStringLiteral("3"));
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    // The file gives P&L a formula under [EN] alone and leaves [ZHH] empty, so a reader that mixed
    // up the sections would show in the hints below.
    server.setRoute("/formula.txt", [](const testpeer::Request&) {
        return testpeer::Response::text(rt::encodeCodePage(
            QStringLiteral("[EN]\r\nZUB_PL=P&L\r\n[ZHH]\r\n[CHS]\r\nZUB_CASH_BALANCE=\u671f\u521d\u73b0\u91d1+\u2460\r\n"),
            54936));
    });
    preference(QStringLiteral("FormulaURL"), server.url("/formula.txt").toString());
    TKx2AccountInfoNoPositionFrm* view = open();
    EXPECT_EQ(hint(view, "CashBal"), QStringLiteral("Cash Balance"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return hint(view, "CashBal") != QStringLiteral("Cash Balance"); }));
    EXPECT_EQ(hint(view, "CashBal"), QStringLiteral("Cash Balance=\u671f\u521d\u73b0\u91d1+\u2460"));
    // With Chinese chosen, the [EN] formula must not be borrowed: the P&L hint stays plain even
    // after the file has been read.
    EXPECT_EQ(hint(view, "Realized P&L"), QStringLiteral("Realized Profit & Loss"));

    preference(QStringLiteral("FormulaURL"), server.url("/missing.txt").toString());
    // The capture starts before the view is opened, so a warning from its load cannot be missed.
    kx2test::LogCapture log;
    TKx2AccountInfoNoPositionFrm* plain = open();
    // The warning is the signal that the load has failed; checking the hint earlier would prove
    // nothing, since it is plain at the start anyway.
    ASSERT_TRUE(kx2test::waitUntil([&] { return !log.texts(zubLogWarning).isEmpty(); }));
    EXPECT_EQ(log.texts(zubLogWarning).size(), 1);
    EXPECT_EQ(hint(plain, "CashBal"), QStringLiteral("Cash Balance"));
    preference(QStringLiteral("FormulaURL"), QString());
    preference(QStringLiteral("Language"), QString());
}

// Period rows name each trade market of the user and read "Day Trade".
TEST_F(AccountInfoFrame, PeriodRowsPerTradeMarket) {
    // The trade rights decide which markets get a row. The test holds no position in either
    // market, so both read as day trade.
    env.session->grant({QStringLiteral("HKFETrade"), QStringLiteral("SEHKTrade")});
    preference(QStringLiteral("Default_AccountInfoColumn"), QStringLiteral("ZUB_STATUS,ZUB_CASH_BALANCE"));
    TKx2AccountInfoNoPositionFrm* view = open();
    EXPECT_EQ(value(view, "Period(HKFE)"), QStringLiteral("Day Trade"));
    EXPECT_EQ(value(view, "Period(SEHK)"), QStringLiteral("Day Trade"));
}

}  // namespace

namespace {

// The decode items are offered on the Name value only, and never without multi-language.
TEST_F(AccountInfoFrame, DecodeItemsOnlyOnTheNameValue) {
    preference(QStringLiteral("Default_AccountInfoColumn"), QStringLiteral("ZUB_NAME,ZUB_CASH_BALANCE"));
    struct {
        const char* multiLang;
        int col, row;
        bool offered;
    } cases[] = {{"N", 1, 0, false}, {"Y", 1, 0, true}, {"Y", 0, 0, false}, {"Y", 1, 1, false}};
    // Each case opens a new view after writing the preference. The cells tried are the name's
    // value with the setting off and on, then the name's caption, then the value of another row.
    for (const auto& c : cases) {
        preference(QStringLiteral("SupportMultiLang"), QString::fromLatin1(c.multiLang));
        TKx2AccountInfoBaseFrame* frame = open()->Frame;
        frame->show();
        // The handler is called directly with the centre of the cell, so the test needs neither a
        // real mouse event nor an open popup menu.
        frame->FMyGridViewMouseDown(Qt::LeftButton, frame->FMyGridView->CellRect(c.col, c.row).center());
        EXPECT_EQ(frame->DecodeAsSimpyliedChinese1->isVisible(), c.offered) << c.multiLang << c.col << c.row;
        EXPECT_EQ(frame->DecodeAsTraditionalChinese1->isVisible(), c.offered) << c.multiLang << c.col << c.row;
    }
    preference(QStringLiteral("SupportMultiLang"), QString());
}

}  // namespace

namespace {

// Returns how many holders the global selection counts for a value under a tag. An unknown tag and
// an unknown value both give 0.
int inUse(int tag, const QString& value) {
    const TGlobalSelection::TDataList* list = TGlobalSelection::GetInstance().GetAttrDataList(tag);
    if (!list)
        return 0;
    auto it = list->find(value);
    return it == list->end() ? 0 : it->second->count;
}

// With Online Status configured, the frame watches the shown account's user once: another
// account of the same user keeps the watch, one of another user moves it, closing ends it.
TEST_F(AccountInfoFrame, OnlineStatusWatchesTheShownAccountsUserOnce) {
    preference(QStringLiteral("Default_AccountInfoColumn"), QStringLiteral("ZUB_ONLINESTATUS,ZUB_CASH_BALANCE"));
    // B1 belongs to another user, which is what makes the watch move later on; A1 and A2 share
    // one.
    accounts->add(QStringLiteral("B1"), QStringLiteral("OTHER"));
    TKx2AccountInfoNoPositionFrm* view = open();
    EXPECT_EQ(inUse(4005, "DEALER"), 1);
    EXPECT_EQ(inUse(10, "A1"), 1);
    // The account reference moves from A1 to A2, but the user is the same, so the count under 4005
    // must be 1 still, neither 2 nor 0.
    view->Frame->SetAccount(QStringLiteral("A2"));
    EXPECT_EQ(inUse(4005, "DEALER"), 1);
    EXPECT_EQ(inUse(10, "A1"), 0);
    view->Frame->SetAccount(QStringLiteral("B1"));
    EXPECT_EQ(inUse(4005, "DEALER"), 0);
    EXPECT_EQ(inUse(4005, "OTHER"), 1);
    // The flag is set before the account is shown, so the value comes from the account as it
    // stands and needs no event.
    a2->Online = true;
    view->Frame->SetAccount(QStringLiteral("A2"));
    EXPECT_EQ(value(view, "Online Status"), QStringLiteral("Online"));
    // Destroying the view has to give back both references, the user's and the account's.
    views.clear();
    EXPECT_EQ(inUse(4005, "DEALER"), 0);
    EXPECT_EQ(inUse(10, "A2"), 0);
}

}  // namespace
