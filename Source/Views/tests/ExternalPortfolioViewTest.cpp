/*
 * Checks the views that show and edit holdings kept outside the broker: the position view that
 * merges them with an account's own, the frame hosting it, the editor, the client's own set, and
 * the body and address posted for risk analysis. The fixture installs its own session, account
 * model and two portfolio lists as process-wide instances, one for the broker's side and one for
 * the outside side, and the views read their data through these. A test therefore sets prices and
 * holdings first, then builds a view, then chooses account and mode. TearDown uninstalls the
 * fixture's objects, because the instances would otherwise point at a fixture that is gone.
 */
#include "AccountTestSupport.h"
#include "PositionsTestSupport.h"

#include "ExternalPortfolioList.h"
#include "ExternalPortfolioModel.h"
#include "External/ExternalRiskPost.h"
#include "External/Kx2ExternalPortfolioAndRiskAnalysisView.h"
#include "External/Kx2ExternalPortfolioEditor.h"
#include "External/Kx2ExternalPortfolioView.h"
#include "External/Kx2ExternalPositionView.h"
#include "GlobalSelection.h"
#include "MixedAveragePrice.h"
#include "Kx2EventMgr.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "ProductMaster.h"
#include "UserConfigMgr.h"
#include "zubFormat.h"
#include "zubIni.h"
#include "zubOrder.h"

#include "DialogAnswerer.h"
#include "ZubButton.h"

#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// Stands in for the broker's portfolio list and answers from a map the fixture fills. It creates
// nothing itself, so an account has a broker portfolio only if a test put one in.
class BrokerPortfolios : public TRecordPortfolioList {
public:
    // Borrowed pointers: the fixture stores portfolio.get() here, and the portfolio stays with its
    // owner.
    std::map<QString, TPortfolioClass*> held;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        const auto it = held.find(account);
        // An unknown account such as B2 gives null and leaves the map as it was.
        return it == held.end() ? nullptr : it->second;
    }
    TPortfolioClass* AddPortfolio(const QString&) override { return nullptr; }
};

// An internet client with account A1 (held at the broker: its portfolio), holdings outside
// the broker in a plain external list, and the right to see them.
class ExternalViews : public PositionsTest {
protected:
    // The order matters: the ini text is written before zubIniReset, and the config, selection,
    // session and models are installed after both. A test that builds a view in its body finds all
    // of them in place.
    void SetUp() override {
        PositionsTest::SetUp();
        env.dir.write("zub.ini", "[CLIENT APP]\nApplicationID=KX2TEST\nShowPositionView=Y\n");
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        auto session = std::make_unique<FakeSessionModel>();
        // The raw pointer is taken before the session is moved into SetInstance, so the login and
        // the grant can still be set through env.session.
        env.session = session.get();
        env.session->setLogin(QStringLiteral("A1"), "pw");
        // This grant is what makes the host frame build its external view; a session without it
        // gets the ordinary position view.
        env.session->grant({QStringLiteral("ExternalPortfolio")});
        TKx2BaseSessionModel::SetInstance(std::move(session));
        accounts = std::make_unique<accounttest::TestAccountModel>();
        // The model is handed over as a raw pointer while the fixture's unique_ptr keeps
        // ownership, so TearDown must uninstall it before accounts.reset().
        TAccountModel::SetInstance(accounts.get());
        a1 = accounts->add(QStringLiteral("A1"), QStringLiteral("A1"));
        a1->DisplayAcctName = QStringLiteral("Chan");
        a1->Margin = 1;
        // A second account with the same second argument as A1, used by the tests that change the
        // selected account. It has no broker portfolio and no outside holdings.
        accounts->add(QStringLiteral("B2"), QStringLiteral("A1"));
        portfolios.held[QStringLiteral("A1")] = portfolio.get();
        TPortfolioList::SetInstance(&portfolios);
        TExternalPortfolioList::SetInstance(&externals);
        // The profile is shared by the whole process, so its mode is remembered here and put back
        // in TearDown.
        m_mode = TKx2ApplicationProfile::GetInstance().Mode;
        TKx2ApplicationProfile::GetInstance().Mode = 1;
    }
    // Pointers to fixture objects are uninstalled first and the objects released afterwards. The
    // portfolio lists are plain members and live until the fixture is destroyed, after this method
    // has returned.
    void TearDown() override {
        TKx2ApplicationProfile::GetInstance().Mode = m_mode;
        // The mixed mode test writes a margin ratio into a group product record of this shared
        // instance; clearing the records keeps that 0.5 out of later tests.
        TProductMaster::GetInstance().GroupProducts.Clear();
        TExternalPortfolioList::SetInstance(nullptr);
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        accounts.reset();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        PositionsTest::TearDown();
    }
    // An outside holding of the account.
    void external(const QString& account, const QString& symbol, double qty, double price) {
        // The account's portfolio is made with its first holding and reused afterwards, so two
        // calls for A1 fill one portfolio.
        TPortfolioClass* p = externals.GetPortfolio(account);
        if (!p)
            p = externals.AddPortfolio(account);
        auto position = std::make_unique<TPositionDataClass>();
        position->SetSymbol(symbol);
        position->Key = symbol;
        // Quantity and price are each written to both the external and the ordinary field, so the
        // record reads the same through either.
        position->ExtQty = position->Qty = qty;
        position->ExtPrice = position->AvgPrice = price;
        p->Positions.Add(symbol, std::move(position));
    }
    QString cell(TKx2ExternalPositionViewFrm& view, int id, int row) const {
        const int col = view.ColumnIndex(id);
        return col < 0 ? QStringLiteral("<none>") : view.FPositionGrid->Cells(col, row);
    }
    // Searches the symbol column from row 1, below the heading, and returns -1 when the symbol is
    // not listed. Since row 0 is never returned, tests can check for a result above 0.
    int rowOf(TKx2ExternalPositionViewFrm& view, const QString& symbol) const {
        for (int r = 1; r < view.FPositionGrid->RowCount(); ++r)
            if (cell(view, 0, r) == symbol)
                return r;
        return -1;
    }

    std::unique_ptr<accounttest::TestAccountModel> accounts;
    TAccount* a1 = nullptr;
    BrokerPortfolios portfolios;
    TExternalPortfolioList externals;
    int m_mode = 0;
};

}  // namespace

// --- the external position view ---

TEST_F(ExternalViews, MixedModeMergesTheOutsideHoldingsIntoTheAccountsRows) {
    // The second argument is the nominal price and the third the previous close. 00005 is held
    // both at the broker and outside, 00939 only outside, which gives one row of each kind in
    // mixed mode.
    price("00005", 61.2, 58.5);
    price("00939", 10, 9.8);
    bod("00005", 1000, 58.5);
    external("A1", "00005", 500, 60);
    external("A1", "00939", 500, 5.05);
    // Set before the view gets its account, so the ratio is there when the marginable value of
    // 00939 is worked out.
    TProductMaster::GetInstance().GetGroupProductRecord("00939", "A1")->Margin = 0.5;
    TKx2ExternalPositionViewFrm view;
    view.InitView();
    view.resize(1100, 400);
    view.show();
    view.SetAccount("A1");
    // The legend is in the scheme's colours from the start, before any change of mode.
    const auto legendColour = [](QLabel* label) { return label->palette().color(QPalette::WindowText); };
    EXPECT_EQ(legendColour(view.lblExternalLegend), rt::toQColor(view.coExternalColor));
    EXPECT_EQ(legendColour(view.lblMixedLegend), rt::toQColor(view.coMixedColor));
    EXPECT_NE(rt::toQColor(view.coExternalColor), rt::toQColor(view.coMixedColor));
    // The modes are 0 for Account, 1 for External and 2 for Mixed.
    view.SetPositionMode(2);
    const int held = rowOf(view, "00005"), outside = rowOf(view, "00939");
    ASSERT_GT(held, 0);
    ASSERT_GT(outside, 0);
    // One row carries both sides: 1,000 at the broker in column 4, 500 outside in 16002, and their
    // sum 1,500 in 16005.
    EXPECT_EQ(cell(view, 4, held), "1,000");
    EXPECT_EQ(cell(view, 16002, held), "500");
    EXPECT_EQ(cell(view, 16005, held), "1,500");
    EXPECT_EQ(view.FPositionGrid->CellFontColor(0, held), view.coMixedColor);
    // Nothing of 00939 is held at the broker, so that side shows 0 and the total is the outside
    // 500 alone.
    EXPECT_EQ(cell(view, 4, outside), "0");
    EXPECT_EQ(cell(view, 16005, outside), "500");
    EXPECT_EQ(view.FPositionGrid->CellFontColor(0, outside), view.coExternalColor);
    // 500 at a nominal 10, margin ratio 0.5 on a margin account.
    EXPECT_EQ(cell(view, 998, outside), "5,000");
    EXPECT_EQ(cell(view, 997, outside), "2,500");

    // External mode lists the outside holdings only, all in the external colour; Account
    // mode is the plain view.
    view.SetPositionMode(1);
    // The heading plus the two outside holdings. The broker's 1,000 of 00005 no longer counts, so
    // its column is gone as well.
    EXPECT_EQ(view.FPositionGrid->RowCount(), 3);
    EXPECT_EQ(view.ColumnIndex(4), -1);
    EXPECT_EQ(view.FPositionGrid->CellFontColor(0, rowOf(view, "00005")), view.coExternalColor);
    EXPECT_TRUE(view.btnEditExternal->isVisibleTo(&view));
    // "Edit external" opens the registered editor on the account.
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    EXPECT_TRUE(registry.GetFunctionByName("KX2ExternalPortfolioEditor"));
    EXPECT_TRUE(registry.GetFunctionByName("ExternalPortfolioFrm"));
    EXPECT_TRUE(registry.GetFunctionByName("External Portfolio"));
    QStringList asked;
    // The registry is shared, so its handler is kept and put back straight after the click. The
    // replacement captures a local list by reference and must not stay installed once this test
    // returns.
    auto saved = registry.OnExecuteFunction;
    registry.OnExecuteFunction = [&](QObject*, const QString& id, const QStringList& params) {
        asked << id << params;
    };
    QTest::mouseClick(view.btnEditExternal, Qt::LeftButton);
    registry.OnExecuteFunction = saved;
    EXPECT_EQ(asked, QStringList({"KX2ExternalPortfolioEditor", "A1"}));
    view.SetPositionMode(0);
    // The heading and 00005, the account's only broker holding; 00939 leaves the list with the
    // external columns.
    EXPECT_EQ(view.FPositionGrid->RowCount(), 2);
    EXPECT_EQ(view.ColumnIndex(16002), -1);
    EXPECT_FALSE(view.btnEditExternal->isVisibleTo(&view));
}

// The callback is registered before the view exists, so it counts each announcement caused by
// opening the view, giving it an account and switching mode. The total has to be exactly one.
TEST_F(ExternalViews, AnAccountWithoutOutsideHoldingsIsAskedForThemOnce) {
    int made = 0;
    TNotifyHandle handle = externals.RegisterExternalPortfolioCallback(
        [&](TObjectRef, TObjectRef) { ++made; }, this);
    TKx2ExternalPositionViewFrm view;
    view.InitView();
    view.show();
    view.SetAccount("A1");
    view.SetPositionMode(1);
    EXPECT_EQ(made, 1);
    // The view itself had the entry made, as this test adds no holding. The entry is empty, which
    // is why the first row below the heading is blank.
    ASSERT_TRUE(externals.GetPortfolio("A1"));
    EXPECT_EQ(view.FPositionGrid->Cells(0, 1), QString());
}

// --- the host of the position view ---

TEST_F(ExternalViews, TheHostKeepsEachModesLayout) {
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("RunTimeLayout"), "Y");
    // Clone is called on a temporary prototype and returns a base pointer to a new frame, which
    // the test owns from here on.
    std::unique_ptr<TKx2ExternalPortfolioFrm> host(static_cast<TKx2ExternalPortfolioFrm*>(TKx2ExternalPortfolioFrm().Clone()));
    ASSERT_TRUE(host->ExternalView);
    TKx2ExternalPositionViewFrm& view = *host->ExternalView;
    host->show();
    host->SetAccount("A1");
    EXPECT_EQ(host->GetCaption(), "Position View   A1(Chan)");

    // A stored layout of Mixed mode with two columns.
    view.SetPositionMode(2);
    // Columns belong to the mode in force, so the mode is set first and the columns after it.
    view.ApplyCustomColumns("Symbol,\"Total QTY\"");
    const QString mixedData = GetString(view.GetLayoutData());
    rt::TStringList stored;
    // The layout is nested: the position view's whole layout is one value in the host's list of
    // names and values, beside the mode and the panel flag.
    stored.SetValue("MixedStockPosViewData", mixedData);
    stored.SetValue("PosiMode", "2");
    stored.SetValue("PnlExternal", "0");
    std::unique_ptr<TKx2ExternalPortfolioFrm> restored(static_cast<TKx2ExternalPortfolioFrm*>(TKx2ExternalPortfolioFrm().Clone()));
    restored->SetLayoutData(GetBytes(stored.CommaText()));
    TKx2ExternalPositionViewFrm& again = *restored->ExternalView;
    EXPECT_EQ(again.PositionMode(), 2);
    EXPECT_TRUE(again.rbMixed->isChecked());
    // The two stored columns came back; 16005 is the "Total QTY" one.
    EXPECT_EQ(again.Columns().getCount(), 2);
    EXPECT_GE(again.ColumnIndex(16005), 0);
    // PnlExternal=0 hides the mode panel and starts the show/hide button off.
    EXPECT_FALSE(again.FModePanel->isVisibleTo(&again));
    const QList<TZubButton*> buttons = restored->GetZubButton();
    ASSERT_TRUE(restored->FShowHideBtn);
    EXPECT_EQ(restored->FShowHideBtn->Status, 0);

    // External -> Mixed -> External keeps the External columns chosen before.
    view.SetPositionMode(1);
    // Three columns here against two in Mixed, so a count of 3 after the round trip can only come
    // from the External set.
    view.ApplyCustomColumns("Symbol,\"External QTY\",\"External Price\"");
    view.SetPositionMode(2);
    view.SetPositionMode(1);
    EXPECT_EQ(view.Columns().getCount(), 3);
    EXPECT_GE(view.ColumnIndex(16003), 0);
    EXPECT_EQ(GetString(host->GetLayoutData()).contains("PosiMode=1"), true);
}

// Item 10 of the global selection is the account. In Account mode the view moves to the selected
// account; in External mode it stays on A1, yet an outside portfolio for B2 comes into being.
TEST_F(ExternalViews, TheHostFollowsTheSelectionByMode) {
    std::unique_ptr<TKx2ExternalPortfolioFrm> host(static_cast<TKx2ExternalPortfolioFrm*>(TKx2ExternalPortfolioFrm().Clone()));
    host->show();
    TGlobalSelection::GetInstance().setValue(10, "A1");
    EXPECT_EQ(host->ExternalView->Account(), "A1");
    host->ExternalView->SetPositionMode(1);
    TGlobalSelection::GetInstance().setValue(10, "B2");
    EXPECT_EQ(host->ExternalView->Account(), "A1");
    EXPECT_TRUE(externals.GetPortfolio("B2"));
    // Without the right the frame hosts the ordinary position view.
    auto plainSession = std::make_unique<FakeSessionModel>();
    plainSession->setLogin(QStringLiteral("A1"), "pw");
    // Redirected before SetInstance replaces the old session, so env.session does not point at a
    // session that has been dropped.
    env.session = plainSession.get();
    TKx2BaseSessionModel::SetInstance(std::move(plainSession));
    std::unique_ptr<TKx2ExternalPortfolioFrm> plain(static_cast<TKx2ExternalPortfolioFrm*>(TKx2ExternalPortfolioFrm().Clone()));
    EXPECT_FALSE(plain->ExternalView);
    EXPECT_TRUE(plain->PositionFrm);
    EXPECT_FALSE(plain->GetIsVisible());
}

// --- the editor ---

TEST(ExternalEditorPrices, ParseAndFormat) {
    // "99-16" over 32 is 99 + 16/32 = 99.5, and a trailing "1/2" adds half a tick. In "-1-8" the
    // denominator is 0 and the result is -(1 + 8/32) = -1.25, so 0 counts as 32 there and the
    // leading sign covers the fraction too. A zero divisor makes the text invalid.
    const struct {
        const char* text;
        int style, denominator;
        bool valid;
        double value;
    } cases[] = {
        {"1,234.5", 0, 0, true, 1234.5}, {"99-16", 0, 32, true, 99.5},   {"99-16 1/2", 0, 32, true, 99 + 16.5 / 32},
        {"-1-8", 0, 0, true, -1.25},     {"99 1/2", 1, 0, true, 99.5},   {".", 0, 0, false, 0},
        {"12a", 0, 0, false, 0},         {"99-16 1/0", 0, 32, false, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that the rows expecting 0 prove that a refused text sets the value to 0
        // and does not leave it untouched.
        double value = -1;
        EXPECT_EQ(externaleditor::ParsePrice(c.text, c.style, c.denominator, value), c.valid) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(externaleditor::FormatBondPrice(99.5, 32), "99-16");
    EXPECT_EQ(externaleditor::FormatBondPrice(99 + 16.5 / 32, 32), "99-16 1/2");
    // The way back: 8.75 ticks become 8 and 3/4, with the sign written once in front.
    EXPECT_EQ(externaleditor::FormatBondPrice(-(1 + 8.75 / 32), 32), "-1-8 3/4");
    EXPECT_EQ(externaleditor::MapKey(109), 187);
    EXPECT_FALSE(externaleditor::IsValidChar(2, u'a', false, 0));
    EXPECT_FALSE(externaleditor::IsValidChar(3, u'-', false, 1));
    EXPECT_TRUE(externaleditor::IsValidChar(3, u'/', true, 0));
}

TEST_F(ExternalViews, TheEditorTakesSymbolsAndQuantitiesByItsRules) {
    // The last argument is a run of tag and value pairs; 24 carries the lot size, 400, that a
    // later edit falls back on.
    price("00005", 61.2, 58.5, 1, "HKD", "24|400|");
    external("A1", "00939", 2000, 5.05);
    // Rows follow the order of adding, so this zero quantity is grid row 2 and 00939 is row 1.
    external("A1", "00388", 0, 0);
    TTKX2ExternalPortfolioEditor editor;
    editor.Build();
    editor.SetupParam({"A1"});
    ASSERT_EQ(editor.Rows().size(), 2u);
    EXPECT_EQ(editor.Grid->Cells(2, 1), "2,000");
    editor.btnNewClick();
    ASSERT_EQ(editor.Rows().size(), 3u);
    EXPECT_EQ(editor.Grid->Cells(2, 3), "1");
    // Does what typing does: the text goes into the cell first, because CellEdited is given only
    // the column and row and has to read the text from the grid.
    auto edit = [&](int col, int row, const QString& text) {
        editor.Grid->setCells(col, row, text);
        editor.CellEdited(col, row);
    };
    // Answers OK to each message and keeps its text, so refusals can be checked without a dialog
    // waiting for a user.
    kx2test::DialogAnswerer answers;
    answers.setAnswer([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // "5" is the code 00005; the row at quantity 0 takes its lot size.
    edit(1, 2, "5");
    EXPECT_EQ(editor.Grid->Cells(1, 2), "00005");
    EXPECT_EQ(editor.Grid->Cells(2, 2), "400");
    EXPECT_TRUE(answers.texts().isEmpty());
    // "939" is padded to 00939, which row 1 already holds. The edit is refused and the cell
    // returns to its former symbol.
    edit(1, 2, "939");
    EXPECT_EQ(answers.lastText(), "The symbol [00939] has already exist!");
    EXPECT_EQ(editor.Grid->Cells(1, 2), "00005");
    // The cases run in order on one row. After 2,000 has been accepted, the invalid 1.5 brings
    // back the lot size 400, not the 2,000 typed before it.
    const struct {
        const char* typed;
        const char* shown;
        const char* message;
    } quantities[] = {
        {"0", "400", "The Quantity should not be Zero!"},
        {"2000", "2,000", ""},
        {"1.5", "400", "Invalid Quantity [1.5]! The Quantity should be integer!"},
    };
    for (const auto& q : quantities) {
        // The last text stays after later edits, so the count taken before the edit tells whether
        // this edit raised a message.
        const int asked = answers.texts().size();
        edit(2, 2, q.typed);
        EXPECT_EQ(editor.Grid->Cells(2, 2), q.shown) << q.typed;
        EXPECT_EQ(answers.texts().size() > asked ? answers.lastText() : QString(), QString::fromLatin1(q.message));
    }
    // Another account chosen elsewhere: its rows replace these before anything is saved.
    TGlobalSelection::GetInstance().setValue(10, "B2");
    EXPECT_EQ(editor.Account(), "B2");
    // B2 has no outside holdings, so the rows of A1 are replaced by none, the unsaved edits
    // included.
    EXPECT_TRUE(editor.Rows().empty());
}

// A price cell of a symbol with a price factor shows price x factor and stores what was typed
// over the factor; with the bond style 1 a bond takes and shows "whole numerator/denominator".
TEST_F(ExternalViews, TheEditorsPricesFollowThePriceFactorAndTheBondStyle) {
    // Tag 1504 gives 00005 a price factor of 100, and tag 1500 gives the bond a denominator of 32.
    price("00005", 61.2, 58.5, 1, "HKD", "24|400|1504|100|");
    price("B0001", 99.5, 99, 1, "HKD", "1500|32|");
    TTKX2ExternalPortfolioEditor editor;
    editor.Build();
    double stored = 0;
    // 6,120 typed over the factor 100 is stored as 61.2; formatting multiplies it back to 6,120.
    ASSERT_TRUE(editor.EnteredPrice("00005", "6,120", stored));
    EXPECT_DOUBLE_EQ(stored, 61.2);
    double shown = 0;
    // The shown text is parsed back to a number, so the check does not depend on separators or
    // trailing zeros.
    ASSERT_TRUE(externaleditor::ParsePrice(editor.FormatPrice("00005", stored), 0, 0, shown));
    EXPECT_DOUBLE_EQ(shown, 6120);
    const int savedStyle = BondPriceStyle;
    BondPriceStyle = 1;
    EXPECT_DOUBLE_EQ(editor.PriceFactor("B0001"), 1);
    ASSERT_TRUE(editor.EnteredPrice("B0001", "99 1/2", stored));
    EXPECT_DOUBLE_EQ(stored, 99.5);
    EXPECT_FALSE(editor.EnteredPrice("B0001", "99-16", stored)) << "the tick form is not style 1's";
    // Formatting reads the global style, so it happens before the old value is put back.
    // ParsePrice takes the style as an argument and works the same afterwards.
    const QString text = editor.FormatPrice("B0001", 99.5);
    BondPriceStyle = savedStyle;
    ASSERT_TRUE(externaleditor::ParsePrice(text, 1, 32, shown)) << text.toStdString();
    EXPECT_DOUBLE_EQ(shown, 99.5);
}

// --- the client's own set and the risk page ---

TEST_F(ExternalViews, TheOwnSetIsEditedInPlace) {
    TExternalPortfolioView view;
    view.Build();
    view.show();
    view.ckbEditGridEnable->click();
    ASSERT_TRUE(view.Editing());
    EXPECT_FALSE(view.btnRiskAnalysis->isEnabled());
    rt::TStringGrid& grid = *view.Grid;
    // The heading and one blank entry row. Filling the entry row adds a new blank one below it, so
    // the count stays at symbols plus two.
    ASSERT_EQ(grid.RowCount(), 2);
    auto symbol = [&](int row, const QString& text) {
        grid.setCells(0, row, text);
        view.SymbolEdited(row);
    };
    symbol(1, "5");
    EXPECT_EQ(grid.Cells(0, 1), "00005");
    EXPECT_EQ(grid.RowCount(), 3);
    symbol(2, "939");
    symbol(3, "700");
    EXPECT_EQ(grid.RowCount(), 5);
    // Clearing a symbol removes its row and the rows below move up: 00700 goes from row 3 to row
    // 2.
    symbol(2, "");  // the middle row goes
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells(0, 2), "00700");

    // A half is rounded to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. A negative
    // quantity or one in exponent form drops the whole row from the records.
    const struct {
        const char* qty;
        bool kept;
        double value;
    } cases[] = {{"1,000", true, 1000}, {"12.5", true, 12}, {"13.5", true, 14}, {"-5", false, 0}, {"1e3", false, 0}};
    for (const auto& c : cases) {
        grid.setCells(2, 1, c.qty);
        // An unreadable price does not drop the row; it is taken as 0.
        grid.setCells(3, 1, "bad");
        // A fresh set for each case, so a record collected earlier cannot pass for one that should
        // have been dropped.
        TExternalPortfolioRecords records;
        view.CollectRows(records);
        const TExternalPortfolioRecord* r = records.Get("00005");
        EXPECT_EQ(r != nullptr, c.kept) << c.qty;
        if (r) {
            EXPECT_DOUBLE_EQ(r->Quantity, c.value) << c.qty;
            EXPECT_DOUBLE_EQ(r->Price, 0);
        }
    }
}

// The trade replay of the mixed average values a fill of a close-valued source (a transfer
// in, "S") at the previous close: 100 transferred in, 100 bought at 10, previous close 8 and
// an outside 200 at 11 give (800 + 1,000 + 2,200) / 400 = 10.
TEST_F(ExternalViews, MixedReplayValuesATransferInAtThePreviousClose) {
    price("00005", 10, 8);
    // Nothing is held at the start of the day, so the average comes from the transfer, the
    // purchase and the outside holding alone.
    bod("00005", 0, 0);
    TzubOrder* in = order(QStringLiteral("OS1"), QStringLiteral("00005"), 0, 100, 0, 3, 100);
    in->orderSource = QStringLiteral("S");
    TexchOrder* e = exch(in);
    // The fill itself carries price 0. Were it taken at that price, the average would be (0 +
    // 1,000 + 2,200) / 400 = 8, so the expected 10 shows that the previous close was used.
    TzubTrade* t = trade(QStringLiteral("TS1"), e, 100, 0, QStringLiteral("09:31:00"));
    portfolio->AddOrder(in);
    portfolio->AddExchOrder(e);
    portfolio->AddTradeNoOrder(t);
    fill(0, 100, 10);
    TPositionDataClass* row = portfolio->Positions.Get(QStringLiteral("00005"));
    ASSERT_NE(row, nullptr);
    // The last three arguments are the previous close, the outside quantity and the outside price.
    const TMixedAvgInput input = MixedAvgInputOf(portfolio.get(), row, 8, 200, 11);
    ASSERT_EQ(input.trades.size(), 2);
    EXPECT_DOUBLE_EQ(input.trades[0].price, 8);
    EXPECT_DOUBLE_EQ(input.trades[1].price, 10);
    EXPECT_NEAR(MixedAveragePrice(2, input), 10, 1e-9);
}

// Outside edit mode a double-click on a holding copies it into an order: the symbol and the
// quantity in whole shares; the entry row and edit mode copy nothing.
TEST_F(ExternalViews, ADoubleClickCopiesAHoldingIntoAnOrder) {
    TExternalPortfolioView view;
    view.Build();
    // The model is a shared instance, unlike the view, and for that reason an empty set is merged
    // into it at the end of the test.
    TExternalPortfolioModel& model = TExternalPortfolioModel::GetInstance();
    TExternalPortfolioRecords records;
    auto record = model.MakeRecord(QStringLiteral("00939"));
    record->Quantity = 2000.7;
    records.Add(QStringLiteral("00939"), std::move(record));
    model.Merge(records);
    view.Fill();
    QStringList copied;
    // Registered under the view's address, which the removal below must repeat. The handler writes
    // to a local list, so it may not outlive this test.
    TKx2EventMgr::GetInstance()->RegisterChannelizedCallback(
        kx2cid::COPYORDER,
        [&](TObjectRef event, TObjectRef) {
            if (const TzubOrder* o = event.as<TzubOrder>())
                copied << QStringLiteral("%1 %2").arg(o->symbol).arg(o->qty);
        },
        &view);
    // The heading, the one holding and the entry row, so row 2 in the next steps is the entry row.
    ASSERT_EQ(view.Grid->RowCount(), 3);
    view.GridDblClick(1);
    view.GridDblClick(2);  // the entry row
    view.ckbEditGridEnable->click();
    view.GridDblClick(1);
    TKx2EventMgr::GetInstance()->RemoveChannelizedCallback(kx2cid::COPYORDER, &view);
    TExternalPortfolioRecords none;
    model.Merge(none);
    // Only the first of the three double-clicks copied. 2000.7 became 2000, so the fraction is cut
    // off and not rounded up.
    EXPECT_EQ(copied, QStringList({"00939 2000"}));
}

TEST(ExternalRiskPost, TheBodyAndTheAddress) {
    // An empty set gives no body at all, not an empty data element.
    EXPECT_EQ(externalrisk::PostBody({}), QString());
    // Quantities are written with two decimals, and the markup characters in a symbol are escaped
    // so that it stays text within its element.
    EXPECT_EQ(externalrisk::PostBody({{"00005", 500}, {"<&>", 1.5}}),
              "<data><p><symbol>00005</symbol><qty>500.00</qty></p>"
              "<p><symbol>&lt;&amp;&gt;</symbol><qty>1.50</qty></p></data>");
    // The language picks the culture appended to the address: 2 gives zh-CHT and 3 gives zh-CHS.
    // Plain http is taken for the loopback address but refused for another host, and a file
    // address or a blank setting also gives an empty result.
    const struct {
        const char* configured;
        int language;
        const char* address;
    } cases[] = {
        {"https://risk.example/analysis", 3, "https://risk.example/analysis?currentculture=zh-CHS"},
        {"http://127.0.0.1:18109/risk/analysis", 2, "http://127.0.0.1:18109/risk/analysis?currentculture=zh-CHT"},
        {"http://risk.example/analysis", 1, ""},
        {"file:///etc/passwd", 1, ""},
        {"  ", 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(externalrisk::PostAddress(c.configured, c.language), QString::fromLatin1(c.address)) << c.configured;
    EXPECT_TRUE(externalrisk::PostHeaders().endsWith("\r\n"));
}
