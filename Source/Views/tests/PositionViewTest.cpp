/*
 * Exercises the position screens end to end: the host form, its extended stock view and futures
 * monitor, and the models that feed them. A fixture writes a configuration, installs fresh
 * singletons (user configuration, session, account model, portfolio list, selection), and a test
 * then opens a view, names an account and reads texts back from grids, summary boxes and dialogs.
 * Settings are read when a view is built, so the usual order is configure, account fields, prices
 * and holdings, open, then SetAccount. Changes reach an open view through portfolio, account, risk
 * and preference events, and its draw counter shows whether an event caused a redraw. Several
 * singletons point at objects the fixture or a test owns, which makes the order of teardown part
 * of the contract.
 */
#include "AccountTestSupport.h"
#include "PositionsTestSupport.h"

#include "AttrObject.h"
#include "DialogAnswerer.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "Kx2FunctionRegistry.h"
#include "Position/Kx2PositionFrm.h"
#include "Position/Kx2PositionMon.h"
#include "Kx2AccountInfoView.h"
#include "MarginFigures.h"
#include "Position/Kx2PositionViewEx.h"
#include "Position/LoanContractForm.h"
#include "Position/PositionViewTools.h"
#include "PortfolioList.h"
#include "RiskManModel.h"
#include "PLFilterRule.h"
#include "PLMonitorData.h"
#include "PositionSummaryModel.h"
#include "ProductMaster.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "ZubButton.h"
#include "TempDir.h"
#include "UserProfile.h"
#include "zubIni.h"
#include "WaitUntil.h"

#include "rtClock.h"
#include "rtStringGrid.h"
#include "rtUrlOpener.h"

#include "AcctEdit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QStackedWidget>
#include <QTest>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QCoreApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <map>

namespace {

// The portfolio list of the test: portfolios by account, made by the test.
class TestPortfolios : public TRecordPortfolioList {
public:
    // The map holds raw pointers and owns nothing, so a portfolio put here must outlive the views
    // that look it up.
    std::map<QString, TPortfolioClass*> held;
    QStringList replayed;
    // Looks up without inserting, so an account the test never registered yields a null portfolio
    // and leaves the map as it was.
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        const auto it = held.find(account);
        return it == held.end() ? nullptr : it->second;
    }
    // Creates nothing on demand. A test that wants a portfolio for another account puts it in the
    // map itself.
    TPortfolioClass* AddPortfolio(const QString&) override { return nullptr; }
};

// Fixture shared by the view tests. It owns the account model, the portfolio list and the forms,
// while the program's singletons hold pointers to the first two. configure() may be called several
// times in one test and replaces the accounts, the session and the selection, but not the
// fixture's portfolio.
class PositionViews : public PositionsTest {
protected:
    // The base fixture runs first because configure() writes into its directory and registers its
    // portfolio.
    void SetUp() override {
        PositionsTest::SetUp();
        // Starts from no CLIENT APP options beyond the application id. A test that needs options
        // calls configure() again before it opens a view.
        configure("");
    }
    // The forms go first, while the models they talk to still exist: closing a view gives back its
    // sub-account calculation requests. Next the singletons are detached, and after that the
    // account model they pointed at is freed. Reversing these steps would leave a form or a
    // singleton with a dangling pointer.
    void TearDown() override {
        host.reset();
        view.reset();
        monitor.reset();
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        accounts.reset();
        // Selection is process-wide. A new object keeps an account chosen in this test from being
        // the starting selection of the next one.
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        PositionsTest::TearDown();
    }
    // A fresh configuration with these CLIENT APP lines, accounts A1 (securities) and F1
    // (futures, class F) and A1's portfolio.
    void configure(const QByteArray& clientApp) {
        // Detached before the old model is freed, so the singleton never points at a dead object.
        // On the first call there is no model yet and the reset does nothing.
        TAccountModel::SetInstance(nullptr);
        accounts.reset();
        // The file is written before the ini reset and before the new configuration manager is
        // made, so that what opens later works from these lines. Options are passed as complete
        // lines, each with its own newline, because they are appended as they stand.
        env.dir.write("zub.ini", "[CLIENT APP]\nApplicationID=KX2TEST\n" + clientApp);
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        // A session of its own: entitlements granted for one case do not carry over.
        auto session = std::make_unique<FakeSessionModel>();
        // The environment keeps a plain observer pointer, and ownership passes to the session
        // singleton just below. After another configure() the old pointer is dead, so tests reach
        // the session through env.session and grant entitlements again.
        env.session = session.get();
        env.session->setLogin(QStringLiteral("DEALER"), "pw");
        TKx2BaseSessionModel::SetInstance(std::move(session));
        accounts = std::make_unique<accounttest::TestAccountModel>();
        TAccountModel::SetInstance(accounts.get());
        // The account objects belong to the new model, so both pointers change with every
        // configure(). Balances or names set on an account before the call are lost, which is why
        // tests set them afterwards.
        a1 = accounts->add(QStringLiteral("A1"), QStringLiteral("DEALER"));
        a1->DisplayAcctName = QStringLiteral("Chan");
        a1->ClientClass = QStringLiteral("C");
        f1 = accounts->add(QStringLiteral("F1"), QStringLiteral("DEALER"));
        // Lower case on purpose as test data: the account must still land on the futures page when
        // positions are split by account type, so the class is compared without regard to case.
        f1->ClientClass = QStringLiteral("f");
        // Registers the fixture's portfolio again but does not clear it. Holdings and fills
        // entered before configure() therefore survive it, as do entries tests have added for
        // other accounts.
        portfolios.held[QStringLiteral("A1")] = portfolio.get();
        TPortfolioList::SetInstance(&portfolios);
    }
    // Replaces the view of an earlier case. The new form is built before the old one is destroyed,
    // since the assignment frees the old object last. InitView comes before the resize and show,
    // and at 1,100 pixels the generic summary has room for its columns side by side.
    TKx2PositionViewExFrm* openView() {
        view = std::make_unique<TKx2PositionViewExFrm>();
        view->InitView();
        view->resize(1100, 400);
        view->show();
        return view.get();
    }
    // A1 holding 00005 (2,000) and 00011 (100), shown in a new view.
    void showTwoPositions() {
        // Leaves 00005 in grid row 1 and 00011 in row 2, which the tests that call this rely on.
        price("00005", 61.2, 58.5);
        price("00011", 150, 149);
        bod("00005", 2000, 58.5);
        bod("00011", 100, 140);
        openView();
        view->SetAccount(QStringLiteral("A1"));
    }
    QString cell(int id, int row) const {
        const int col = view->ColumnIndex(id);
        return col < 0 ? QStringLiteral("<none>") : view->FPositionGrid->Cells(col, row);
    }
    // Where a summary box stands in its sheet's grid: (row, column).
    std::pair<int, int> summaryCell(QWidget* sheet, const char* box) const {
        QGridLayout* grid = view->SummaryGrid(sheet);
        // The starting -1 values stay when the box is not in the grid, because getItemPosition
        // writes nothing for an invalid index. A box that was left out then reads as (-1, -1)
        // rather than as the top left cell.
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(view->Values.value(QLatin1String(box))), &row, &column, &rows, &columns);
        return {row, column};
    }
    // Turns the columns into their attribute numbers, in display order, so that one comparison
    // checks both which columns there are and how they are arranged.
    QStringList columnIds(const TcolList& list) const {
        QStringList ids;
        for (int i = 0; i < list.getCount(); ++i)
            ids << QString::number(list.getColInfo(i)->attr);
        return ids;
    }

    // Owned here, while the account model singleton only points at it.
    std::unique_ptr<accounttest::TestAccountModel> accounts;
    // Points into the current account model and is renewed by configure(), so it must not be
    // copied across such a call.
    TAccount* a1 = nullptr;
    TAccount* f1 = nullptr;
    // One list serves the whole test. Its entries are not cleared by configure(), whereas the
    // singleton's pointer to it is removed in TearDown.
    TestPortfolios portfolios;
    // The forms under test are members, not locals, so that TearDown can close them before the
    // models go, even when an ASSERT leaves the test early.
    std::unique_ptr<TKx2PositionViewExFrm> view;
    std::unique_ptr<TKx2PositionMonFrm> monitor;
    std::unique_ptr<TKX2PositionFrm> host;
};

// Checks two decisions the host takes from settings and entitlements: whether the function is
// offered at all, and which of its two pages an account opens on. Page 0 is the stock view and
// page 1 the futures monitor.
TEST_F(PositionViews, HostRegistersAsPositionViewAndChoosesThePageByAccountType) {
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Position ViewEx");
    // Stops the test here on a failed lookup, because the next line dereferences the result.
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);
    // Either the ShowPositionView setting or the NonNetOffPosition entitlement is enough to offer
    // the view. PositionView=qux overrides the setting, and the lower-case "y" in that row means
    // the case would otherwise have been switched on.
    struct {
        const char* name;
        QByteArray clientApp;
        QStringList entitlements;
        bool visible;
    } entitled[] = {
        {"nothing on", "", {}, false},
        {"stock view", "ShowPositionView=Y\n", {}, true},
        {"Qux wins", "ShowPositionView=y\nPositionView=qux\n", {}, false},
        {"monitor only", "", {QStringLiteral("NonNetOffPosition")}, true},
    };
    // A new configuration per row brings a new session, so an entitlement granted to one row
    // cannot make a later one visible.
    for (const auto& c : entitled) {
        configure(c.clientApp);
        env.session->grant(c.entitlements);
        // The frame is neither initialised nor shown: visibility is answered from configuration
        // and entitlements alone.
        TKX2PositionFrm frame;
        EXPECT_EQ(frame.GetIsVisible(), c.visible) << c.name;
    }

    // The futures page needs the NonNetOffPosition entitlement, so the first two rows stay on page
    // 0 although their settings ask for page 1. With the entitlement, splitting sends F1 to page 1
    // and keeps A1 on page 0, while PVDefaultView=F puts even the stock account A1 on page 1.
    struct {
        const char* name;
        QByteArray clientApp;
        QStringList entitlements;
        const char* account;
        int page;
    } pages[] = {
        {"futures without the monitor", "ShowPositionView=Y\nsplitPositionByAcctType=Y\n", {}, "F1", 0},
        {"default futures page unentitled", "ShowPositionView=Y\nPVDefaultView=F\n", {}, "A1", 0},
        {"futures account, split", "ShowPositionView=Y\nsplitPositionByAcctType=Y\n", {QStringLiteral("NonNetOffPosition")}, "F1", 1},
        {"stock account, split", "ShowPositionView=Y\nsplitPositionByAcctType=Y\n", {QStringLiteral("NonNetOffPosition")}, "A1", 0},
        {"default futures page", "ShowPositionView=Y\nPVDefaultView=F\n", {QStringLiteral("NonNetOffPosition")}, "A1", 1},
    };
    for (const auto& c : pages) {
        configure(c.clientApp);
        env.session->grant(c.entitlements);
        // The host is created the way the program does it, by cloning a prototype. The caller owns
        // the clone, and the cast is needed because Clone is declared for the base type.
        host.reset(static_cast<TKX2PositionFrm*>(TKX2PositionFrm().Clone()));
        host->SetAccount(QString::fromLatin1(c.account));
        EXPECT_EQ(host->ActivePage(), c.page) << c.name;
    }
    // The host left over from the last row shows A1, so the caption carries that account's id and
    // its display name.
    EXPECT_EQ(host->GetDefaultSize(), QRect(0, 0, 1100, 600));
    EXPECT_EQ(host->GetMenuCaption(), QStringLiteral("Position View"));
    EXPECT_EQ(host->GetCaption(), QStringLiteral("Position View - A1(Chan)"));
}

// An account holder in i-Mode (1) who has the ExternalPortfolio entitlement is not offered this
// host. Both conditions are needed: the same entitlement in mode 0 or 2 hides nothing, and i-Mode
// without it keeps the view.
TEST_F(PositionViews, HostGivesWayToTheExternalPortfolioInInternetMode) {
    struct {
        const char* name;
        int mode;
        QStringList entitlements;
        bool visible;
    } cases[] = {
        {"i-Mode with ExternalPortfolio", 1, {QStringLiteral("ExternalPortfolio")}, false},
        {"i-Mode without it", 1, {}, true},
        {"DB-Mode with ExternalPortfolio", 0, {QStringLiteral("ExternalPortfolio")}, true},
        {"AE-Mode with ExternalPortfolio", 2, {QStringLiteral("ExternalPortfolio")}, true},
    };
    // The mode belongs to a process-wide profile, so it is saved and put back. The loop uses
    // EXPECT and not ASSERT, which lets it run through to the restore even when a row fails.
    const int saved = TKx2ApplicationProfile::GetInstance().Mode;
    for (const auto& c : cases) {
        configure("ShowPositionView=Y\n");
        env.session->grant(c.entitlements);
        TKx2ApplicationProfile::GetInstance().Mode = c.mode;
        TKX2PositionFrm frame;
        EXPECT_EQ(frame.GetIsVisible(), c.visible) << c.name;
    }
    TKx2ApplicationProfile::GetInstance().Mode = saved;
}

// Attribute 10 of the global selection carries the account id. An unlocked host follows it, while
// an account passed as a parameter both replaces the account and locks the host to it.
TEST_F(PositionViews, HostFollowsSelectionUnlessLockedAndTakesTheAccountParameter) {
    configure("ShowPositionView=Y\n");
    host.reset(static_cast<TKX2PositionFrm*>(TKX2PositionFrm().Clone()));
    host->show();
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
    EXPECT_EQ(host->Account(), QStringLiteral("A1"));
    // One parameter string holds several comma-separated name=value pairs, and the host picks
    // AccountID out of them.
    host->SetupParam({QStringLiteral("AccountID=F1,NeedAggregate=0")});
    EXPECT_EQ(host->Account(), QStringLiteral("F1"));
    // The parameter locks the view (AcctIndependent off): selections elsewhere are ignored.
    EXPECT_TRUE(host->IsLocked());
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
    EXPECT_EQ(host->Account(), QStringLiteral("F1"));
    // The lock survives the layout.
    const QByteArray layout = host->GetLayoutData();
    // The global selection still says A1 at this point, so F1 in the restored host can come from
    // nowhere but the layout. The form is initialised before the layout is applied.
    TKX2PositionFrm restored;
    restored.InitView();
    restored.SetLayoutData(layout);
    EXPECT_EQ(restored.Account(), QStringLiteral("F1"));
    EXPECT_TRUE(restored.IsLocked());
}

// Drives the account box with real key events, so the path runs from the edit through the stock
// view to the host, whose account and caption must both follow.
TEST_F(PositionViews, AnAccountTypedWithEnterIsShown) {
    configure("ShowPositionView=Y\n");
    host.reset(static_cast<TKX2PositionFrm*>(TKX2PositionFrm().Clone()));
    host->show();
    TAccountEdit* edit = host->StockView->FAccountEdit;
    // The dealer may use the accounts of the account model.
    auto profile = std::make_unique<TiUserProfile>("DEALER", "pw");
    profile->SetMemberList("DEALER");
    TUserProfile::setInstance(std::move(profile));
    QTest::keyClicks(edit, QStringLiteral("A1"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Removes the profile again, since the instance is global and the other tests run without one.
    TUserProfile::setInstance(nullptr);
    EXPECT_EQ(host->Account(), QStringLiteral("A1"));
    EXPECT_EQ(host->GetCaption(), QStringLiteral("Position View - A1(Chan)"));
}

// Counts draws relative to a saved value, because opening the view has already drawn. The sequence
// expected is +1 for the same account again, nothing for another account's change, +1 for its own
// change and nothing for a typed account.
TEST_F(PositionViews, RedrawsOnlyForItsAccountAndKeepsTheSelection) {
    showTwoPositions();
    ASSERT_EQ(view->ShownPositions().size(), 2);
    EXPECT_EQ(cell(0, 1), QStringLiteral("00005"));
    view->FPositionGrid->setRowSelected(2, true);
    // A real click on row 2 goes through the grid's mouse handling. The selection is then checked
    // by symbol, which is what has to survive a reload, as row numbers may shift.
    QTest::mouseClick(view->FPositionGrid, Qt::LeftButton, Qt::NoModifier, view->FPositionGrid->CellRect(0, 2).center());
    EXPECT_EQ(view->SelectedSymbols(), QStringList{QStringLiteral("00011")});
    // The same account again reloads and keeps what was selected.
    const int draws = view->DrawCount();
    view->SetAccount(QStringLiteral("A1"));
    EXPECT_EQ(view->DrawCount(), draws + 1);
    EXPECT_EQ(view->SelectedSymbols(), QStringList{QStringLiteral("00011")});
    EXPECT_TRUE(view->FPositionGrid->IsRowSelected(2));

    // Another account's portfolio is ignored; A1's redraws.
    TPortfolioClass other;
    // B2 is neither shown nor related to the shown account, so its change must cost no redraw.
    other.SetAccount(QStringLiteral("B2"));
    portfolios.FirePortfolioChange(&other);
    EXPECT_EQ(view->DrawCount(), draws + 1);
    portfolios.FirePortfolioChange(portfolio.get());
    EXPECT_EQ(view->DrawCount(), draws + 2);

    // A typed account changes the view's account but draws nothing until the host says so.
    QString entered;
    // Stands in for the host. The view reports the account through this callback and leaves
    // loading to the receiver, and since this one only records the id, the draw counter must not
    // move.
    view->FOnAccountEntered = [&](QObject*, TKx2PositionViewExFrm*, const QString& a) { entered = a; };
    view->FAccountEdit->setText(QStringLiteral("F1"));
    view->AccountEditExit();
    EXPECT_EQ(entered, QStringLiteral("F1"));
    EXPECT_EQ(view->Account(), QStringLiteral("F1"));
    EXPECT_EQ(view->DrawCount(), draws + 2);
    // The selected symbols belonged to A1's rows, so they are dropped as soon as the account
    // differs.
    EXPECT_TRUE(view->SelectedSymbols().isEmpty());
}

// Guards against one redraw per arriving image: the view remembers which shown symbols still lack
// their static data and draws when the last of them has come.
TEST_F(PositionViews, DrawsOnceMoreWhenTheLastAwaitedStaticImageArrives) {
    // Symbols whose images have not come yet.
    bod("00005", 2000, 58.5);
    // No price() call is made for either symbol, so both holdings are drawn before their static
    // data exists and two images are awaited.
    bod("00011", 100, 140);
    openView();
    view->SetAccount(QStringLiteral("A1"));
    const int draws = view->DrawCount();
    // The first of two awaited images leaves 00011 outstanding, so the counter stays.
    feed.staticImage(QStringLiteral("00005"), "0|00005|21|HSBC HOLDINGS|");
    EXPECT_EQ(view->DrawCount(), draws);
    feed.staticImage(QStringLiteral("00011"), "0|00011|21|HANG SENG BANK|");
    EXPECT_EQ(view->DrawCount(), draws + 1);
    // Nothing is awaited any more: a later image draws nothing.
    feed.staticImage(QStringLiteral("00011"), "0|00011|21|HANG SENG BANK|");
    EXPECT_EQ(view->DrawCount(), draws + 1);
}

// Follows a master account through switching aggregation on, off and on again and closing the
// view, with the request counter of the portfolio list as the measure. Switching on must be
// matched by a release, whether that comes from the menu or from closing the view.
TEST_F(PositionViews, AggregatedMasterFollowsItsSubAccountsAndReleasesItsRequest) {
    configure("PVAllowAggregatedSubAcct=Y\n");
    TAccount* master = accounts->add(QStringLiteral("M1"), QStringLiteral("DEALER"));
    // In this test role 10 marks the master and role 1 the sub-account. The sub-account also names
    // its master and is entered in the model's master table, which is how the view finds it.
    master->RoleType = 10;
    TAccount* sub = accounts->add(QStringLiteral("M1-1"), QStringLiteral("DEALER"));
    sub->RoleType = 1;
    sub->MasterAccount = QStringLiteral("M1");
    accounts->AddSubAcctToMasterHash(sub);
    // These portfolios are locals known to the list by raw pointer. The view is closed at the end
    // of the test body, before they go out of scope.
    TPortfolioClass masterPortfolio, subPortfolio;
    masterPortfolio.SetAccount(QStringLiteral("M1"));
    masterPortfolio.Account = master;
    subPortfolio.SetAccount(QStringLiteral("M1-1"));
    portfolios.held[QStringLiteral("M1")] = &masterPortfolio;
    portfolios.held[QStringLiteral("M1-1")] = &subPortfolio;
    price("00005", 60, 60);
    TPositionDataClass row;
    row.Key = QStringLiteral("00005");
    row.SetSymbol(row.Key);
    // Both quantities are set alike: 300 held since the start of the day and no movement today.
    row.Qty = row.BODQty = 300;
    subPortfolio.SetBODPosition(row);
    openView();
    view->SetAccount(QStringLiteral("M1"));
    // The master holds nothing itself, so it shows no rows until aggregation is switched on.
    EXPECT_TRUE(view->ShownPositions().isEmpty());
    view->FAggregatedSubAcctMenuClick();
    // The view asks the list to calculate sub-account portfolios, and the list counts the requests
    // outstanding.
    EXPECT_EQ(portfolios.SubAccountCalcRequests, 1);
    ASSERT_EQ(view->ShownPositions().size(), 1);
    EXPECT_EQ(cell(4, 1), QStringLiteral("300"));
    // A sub-account's change redraws the master; an account outside it does not.
    const int draws = view->DrawCount();
    portfolios.FirePortfolioChange(&subPortfolio);
    EXPECT_EQ(view->DrawCount(), draws + 1);
    portfolios.FirePortfolioChange(portfolio.get());
    EXPECT_EQ(view->DrawCount(), draws + 1);
    // Aggregated rows are not closed.
    kx2test::DialogAnswerer answers{rt::mrOk};
    // The answerer must exist before the click whose message it confirms. The click has to end in
    // the refusal text and not in orders.
    view->btnClosePosClick();
    EXPECT_EQ(answers.lastText(), QStringLiteral("It is aggregate status and can not allow close position!"));
    // Toggling off and closing the view each give back what was asked.
    view->FAggregatedSubAcctMenuClick();
    EXPECT_EQ(portfolios.SubAccountCalcRequests, 0);
    view->FAggregatedSubAcctMenuClick();
    EXPECT_EQ(portfolios.SubAccountCalcRequests, 1);
    // Closed while aggregation is still on, so the release has to come from the view's
    // destruction.
    view.reset();
    EXPECT_EQ(portfolios.SubAccountCalcRequests, 0);
}

// With splitting on, the stock view leaves futures-class accounts to the other page and lists
// nothing for them.
TEST_F(PositionViews, FuturesClassAccountsShowNoPositionsWhenSplit) {
    configure("splitPositionByAcctType=Y\n");
    price("00005", 61.2, 58.5);
    bod("00005", 2000, 58.5);
    // F1 and A1 share one portfolio here, so there is a holding to show in both cases and the
    // account's class alone decides.
    portfolios.held[QStringLiteral("F1")] = portfolio.get();
    openView();
    view->SetAccount(QStringLiteral("F1"));
    EXPECT_TRUE(view->ShownPositions().isEmpty());
    // An empty grid still has two rows: the header and one blank row.
    EXPECT_EQ(view->FPositionGrid->RowCount(), 2);
    view->SetAccount(QStringLiteral("A1"));
    EXPECT_EQ(view->ShownPositions().size(), 1);
}

// NewPVMode is a set of bits. The rows show 8 as Futures, 16 as Trading Limit and 32 as Internet,
// each with a tab of its own. Bits 2, 4, 64 and 128 choose the form of the Account Summary page,
// and where two of them meet the lower one is shown: 68 (4 + 64) gives tabQae and 192 (64 + 128)
// the VRSK sheet. 300 is treated like 0, although its bits 4, 8 and 32 are set.
TEST_F(PositionViews, SummaryTabsFollowNewPVMode) {
    struct {
        const char* mode;
        const char* sheet;  // the page shown first
        QStringList tabs;
    } cases[] = {
        {"0", "FAcctSumTab", {QStringLiteral("Account Summary")}},
        {"300", "FAcctSumTab", {QStringLiteral("Account Summary")}},
        {"24", "tabFutures", {QStringLiteral("Futures"), QStringLiteral("Trading Limit")}},
        {"4", "tabQae", {QStringLiteral("Account Summary")}},
        {"68", "tabQae", {QStringLiteral("Account Summary")}},
        {"192", "FVRSKSumTab", {QStringLiteral("Account Summary")}},
        {"128", "FIxuAcctSumTab", {QStringLiteral("Account Summary")}},
        {"33", "FAcctSumTab", {QStringLiteral("Account Summary"), QStringLiteral("Internet")}},
        {"32", "TabInternet", {QStringLiteral("Internet")}},
        {"26", "FOzzAcctSumTab",
         {QStringLiteral("Account Summary"), QStringLiteral("Futures"), QStringLiteral("Trading Limit")}},
    };
    for (const auto& c : cases) {
        configure(QByteArray("NewPVMode=") + c.mode + "\n");
        openView();
        QStringList tabs;
        for (int i = 0; i < view->FAcctSumPageCtrl->count(); ++i)
            tabs << view->FAcctSumPageCtrl->tabText(i);
        // The tab captions and the visible page are checked separately, because several layouts
        // share the caption "Account Summary".
        EXPECT_EQ(tabs, c.tabs) << c.mode;
        EXPECT_EQ(view->FAcctSumPages->currentWidget()->objectName(), QLatin1String(c.sheet)) << c.mode;
    }
}

// Asset is cash plus the market value of 1,000 x 50 = 50,000. Cash of -20,000 leaves 30,000, which
// is green; -80,000 leaves -30,000, which is red even though the cash is negative too; 10,000
// gives 60,000 in the ordinary colour.
TEST_F(PositionViews, AssetIsGreenOnNegativeCashAndRedWhenNegative) {
    price("00005", 50, 50);
    bod("00005", 1000, 50);
    struct {
        double cash;
        const char* asset;
        const char* colour;
    } cases[] = {
        {-20000, "30,000.00", "#008000"},
        {-80000, "-30,000.00", "#ff0000"},
        {10000, "60,000.00", ""},
    };
    openView();
    for (const auto& c : cases) {
        a1->CashBalance = c.cash;
        view->SetAccount(QStringLiteral("A1"));
        QLabel* asset = view->Values.value(QStringLiteral("FAssetMo"));
        EXPECT_EQ(asset->text(), QString::fromLatin1(c.asset)) << c.cash;
        // For the uncoloured row this holds trivially, since every string contains the empty one.
        // The check that follows is the one that proves no style was set.
        EXPECT_EQ(asset->styleSheet().contains(QLatin1String(c.colour)), true) << c.cash;
        EXPECT_EQ(asset->styleSheet().isEmpty(), QByteArray(c.colour).isEmpty()) << c.cash;
    }
    a1->ProfessionalInvestor = true;
    a1->MarginType = 1;
    // The first two lines of the text are skipped. "(Professional Investor)Margin Client" has 36
    // characters, so the long mark still fits within the limit of 50.
    EXPECT_EQ(view->ShowAccountInfo(a1).section(QStringLiteral("\r\n"), 2),
              QStringLiteral("(Professional Investor)Margin Client"));
    // A line that would pass 50 characters gets the short mark.
    a1->NationalID = QStringLiteral("A123456(7)");
    EXPECT_TRUE(view->ShowAccountInfo(a1).section(QStringLiteral("\r\n"), 2).startsWith(QStringLiteral("(P.I.)")));
    // A gross-margined account names its basis ahead of the client type, then its account
    // group and its ICA.
    a1->ProfessionalInvestor = false;
    a1->NationalID.clear();
    a1->ClientFeature = 2;
    auto group = std::make_unique<TAccountGroup>();
    group->GroupID = QStringLiteral("VIP");
    // The account group goes into the global product master, so it is cleared at the end of the
    // test. Otherwise A1 would carry "(VIP)" into later tests.
    TProductMaster::GetInstance().AccountGroups.Add(QStringLiteral("A1"), std::move(group));
    accounts->ICAs[QStringLiteral("A1")] = QStringLiteral("ICA-7");
    EXPECT_EQ(view->ShowAccountInfo(a1).section(QStringLiteral("\r\n"), 2),
              QStringLiteral("Gross/Margin Client(VIP)    ICA: ICA-7"));
    TProductMaster::GetInstance().AccountGroups.Clear();
}

// Both views size their rows to a new font only once a row holds a symbol to measure: until
// then the font's own guess stands, and the first redraw with rows fits them.
TEST_F(PositionViews, RowHeightsFitTheFontOnceRowsAreShown) {
    const QFont big(QStringLiteral("DejaVu Sans"), 20);
    const int guess = 36;  // 20 points x 1.8
    price("00005", 61.2, 58.5);
    // Both forms are opened and given their account before there is a holding, so the font change
    // below meets empty grids.
    openView();
    view->SetAccount(QStringLiteral("A1"));
    monitor = std::make_unique<TKx2PositionMonFrm>();
    monitor->InitMonitor(monitor.get());
    monitor->show();
    monitor->SetAccount(QStringLiteral("A1"));
    view->SetGridFont(big);
    monitor->ApplyGridFont(&big);
    // What the rows should become once measured: the height of the grid's own font plus 4 pixels.
    const int fitted = QFontMetrics(view->FPositionGrid->font()).height() + 4;
    // If the measured height happened to be 36 as well, the rest could not tell a guess from a
    // fit, so the test stops.
    ASSERT_NE(fitted, guess);
    EXPECT_EQ(view->FPositionGrid->DefaultRowHeight(), guess);
    const int monitorEmpty = monitor->FPositionGrid->RowHeights(1);
    bod("00005", 2000, 58.5);
    // One portfolio event serves both open forms. It gives them their first row, and with it the
    // moment to measure.
    portfolios.FirePortfolioChange(portfolio.get());
    for (rt::TStringGrid* grid : {view->FPositionGrid, monitor->FPositionGrid}) {
        // Header plus one holding. An ASSERT, because the row read just below must exist.
        ASSERT_EQ(grid->RowCount(), 2);
        EXPECT_EQ(grid->DefaultRowHeight(), fitted);
        EXPECT_EQ(grid->RowHeights(1), fitted);
    }
    EXPECT_NE(monitorEmpty, fitted);
    // The header row fits its captions in the header font.
    EXPECT_EQ(view->FPositionGrid->RowHeights(0), QFontMetrics(view->FPositionGrid->FixedFont()).height() + 4);
}

// The account box keeps each of its lines whole on one line, however narrow its share of
// the bar: a name broken across lines ("Cheun" / "g Siu") reads as two names.
TEST_F(PositionViews, TheAccountBoxNeverBreaksANameAcrossLines) {
    // A name of three words gives the box two places where it could wrap, and the phone number
    // adds a further line.
    a1->DisplayAcctName = QStringLiteral("Cheung Siu Ming");
    a1->DayPhone = QStringLiteral("852-21234567");
    openView();
    view->resize(420, 400);
    view->SetAccount(QStringLiteral("A1"));
    // Rendering the widget forces its pending layout, without which the text blocks may not have
    // been laid out and their line counts would say nothing.
    view->grab();
    const QTextDocument* text = view->FAcctInfoMo->document();
    ASSERT_TRUE(text->toPlainText().contains(QLatin1String("Cheung Siu Ming")));
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    // A scroll range of zero means the box is also tall enough for its lines, so nothing is hidden
    // below the edge.
    EXPECT_EQ(view->FAcctInfoMo->verticalScrollBar()->maximum(), 0);
}

// The memo's third line is put together from the parts that apply, separated by three spaces.
// Feature 2 adds "Gross Client" and feature 1 does not, an empty id or gender adds neither text
// nor separator, and with no part at all the line is empty.
TEST_F(PositionViews, MonitorMemoNamesGrossClientsAndTheirIds) {
    struct {
        int feature;
        const char* id;
        const char* gender;
        const char* line;
    } cases[] = {
        {2, "A123456(7)", "M", "Gross Client   National ID : A123456(7)   Gender : M"},
        {2, "", "", "Gross Client"},
        {1, "", "F", "Gender : F"},
        {0, "", "", ""},
    };
    monitor = std::make_unique<TKx2PositionMonFrm>();
    monitor->InitMonitor(monitor.get());
    for (const auto& c : cases) {
        f1->ClientFeature = c.feature;
        f1->NationalID = QString::fromLatin1(c.id);
        f1->Gender = QString::fromLatin1(c.gender);
        monitor->ShowAccountSummary(f1);
        // Everything from the third line on is compared, so a stray extra line would fail as well.
        EXPECT_EQ(monitor->FAcctInfoMo->toPlainText().section(u'\n', 2), QString::fromLatin1(c.line)) << c.line;
    }
}

// Covers where a view's columns may come from: the PVColumn setting, a saved layout and the user's
// choice. An id the program does not know is dropped, and the user's choice must keep Symbol.
TEST_F(PositionViews, ColumnsComeFromPVColumn) {
    struct {
        QByteArray pvColumn;
        QStringList ids;
    } cases[] = {
        {"SYMBOL,quantity", {QStringLiteral("0"), QStringLiteral("4")}},
        // Empty: every column not kept for a listed PVColumn.
        {"", QString("0,505,36,21,4,5006,470,482,1105,115,3,998,603,997,406,484,5002,23").split(u',')},
    };
    for (const auto& c : cases) {
        // The names are matched without regard to case, as the row that mixes "SYMBOL" and
        // "quantity" shows.
        configure("PVColumn=" + c.pvColumn + "\n");
        openView();
        EXPECT_EQ(columnIds(view->Columns()), c.ids) << c.pvColumn.constData();
    }
    // A saved layout with an unknown column loses it; Symbol comes back first with a warning.
    TcolList saved;
    saved.AddColumn(4, QStringLiteral("4"), 0, 50, -1, csNormal);
    saved.AddColumn(9999, QStringLiteral("9999"), 0, 50, -1, csNormal);
    // Cleaning a saved list removes 9999 but does not add Symbol. That correction belongs to
    // ApplyCustomColumns.
    view->LocaliseColumns(saved);
    EXPECT_EQ(columnIds(saved), QStringList{QStringLiteral("4")});
    kx2test::DialogAnswerer answers{rt::mrOk};
    // Takes captions in comma text, where a caption with a space is quoted. Qty becomes id 4 and
    // Avg Price id 115, and id 0 for Symbol is put ahead of them.
    view->ApplyCustomColumns(QStringLiteral("Qty,\"Avg Price\""));
    EXPECT_EQ(columnIds(view->Columns()), (QStringList{QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("115")}));
    EXPECT_EQ(answers.lastText(), QStringLiteral("Can not miss the Symbol column!"));
}

// With average mode 1 and fills alone, checks the text each kind of figure takes: whole quantities
// without decimals, fractional ones with four, and amounts with separators.
TEST_F(PositionViews, CellsShowQuantitiesAveragesAndHints) {
    configure("PVColumn=SYMBOL,QUANTITY,AVG_PRICE,MKTVAL,CUSTODIANQTY\nPVAvgPriceMode=1\n");
    price("00005", 62, 60);
    price("#XYZ", 10, 10);
    // A symbol starting with "#" sorts ahead of the digits, so it takes row 1 and pushes 00005 and
    // 00011 to rows 2 and 3.
    bod("#XYZ", 100, 10);
    fill(0, 1000, 61.5);
    // Half a share, to bring out the format for fractions: "500.5000" beside the plain "1,000" of
    // the whole quantity.
    fill(0, 500.5, 62.5, QStringLiteral("00011"));
    openView();
    view->SetAccount(QStringLiteral("A1"));
    ASSERT_EQ(view->ShownPositions().size(), 3);
    EXPECT_EQ(cell(0, 1), QStringLiteral("#XYZ"));
    EXPECT_EQ(view->FPositionGrid->CellHint(0, 1), QStringLiteral("It is a special symbol unkown by ZUB system"));
    // Without a BOD row the average is today's buy amount over today's bought quantity.
    EXPECT_EQ(cell(0, 2), QStringLiteral("00005"));
    EXPECT_EQ(cell(115, 2), QStringLiteral("61.5"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("1,000"));
    EXPECT_EQ(cell(4, 3), QStringLiteral("500.5000"));
    // The market value is taken at the current price and not at the cost: 1,000 x 62.
    EXPECT_EQ(cell(998, 2), QStringLiteral("62,000"));
}

// Short-sell sales open a short leg and covering purchases close it; every other fill moves
// the long leg. The views show the holding worked out by hand from the start of day and the
// fills: once each fill, with no short sale counted twice or given back.
TEST_F(PositionViews, ShortSalesMoveTheShortLegAndEveryViewShowsOneNet) {
    // PVColumn serves the extended view and FPVColumn the monitor, so both are set for the same
    // run.
    configure("PVColumn=SYMBOL,QUANTITY,SHORT_QUANTITY,AVG_PRICE\nFPVColumn=SYMBOL,QTY\n");
    price("00005", 61.5, 60);
    struct Fill {
        int side;
        double qty, price;
        int shortSell;  // 0 none, 1 a short-sell sale, 3 a covering purchase
    };
    const Fill fills[] = {
        {0, 400, 61.2, 0}, {1, 300, 62, 1}, {1, 400, 62.5, 1}, {1, 1000, 61, 0}, {0, 200, 61.5, 3}};
    const struct {
        const char* name;
        double bodLong, bodShort;
    } starts[] = {{"long only", 5000, 0}, {"long and short", 5000, 300}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        // Removes the fills of the previous start, so that both runs apply the same five fills to
        // a known beginning.
        portfolio->ClearAll();
        bod("00005", start.bodLong, 60, start.bodShort, 63);
        // The ledger: the start's net, then each fill signed by its side.
        double net = start.bodLong - start.bodShort, shortLeg = start.bodShort;
        double bought = 0, sold = 0;
        // Keeps the trades in the order of the fills, because one of them is cancelled at the end.
        std::vector<TzubTrade*> made;
        for (const Fill& f : fills) {
            // The fourth argument names the symbol and the last one carries the short-sell mark.
            // Without the mark a sale would be taken from the long leg.
            made.push_back(fill(f.side, f.qty, f.price, QStringLiteral("00005"), 0, f.shortSell));
            net += f.side == 0 ? f.qty : -f.qty;
            // A marked sale adds to the short leg and a marked purchase takes from it. The net
            // above moves by the sign of the side in either case, so a short sale counts once.
            if (f.shortSell)
                shortLeg += f.side == 0 ? -f.qty : f.qty;
            (f.side == 0 ? bought : sold) += f.qty * f.price;
        }
        const TPositionDataClass* p = portfolio->GetPosition(QStringLiteral("00005"));
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(p->GetNetQty(), net);
        EXPECT_DOUBLE_EQ(p->ShortQty, shortLeg);
        openView();
        view->SetAccount(QStringLiteral("A1"));
        ASSERT_EQ(view->ShownPositions().size(), 1);
        EXPECT_EQ(cell(4, 1), TFormatter::FormatFloatPlain(net));
        EXPECT_EQ(cell(470, 1), TFormatter::FormatFloatPlain(shortLeg));
        // What the holding cost, the start's legs at their averages (long 60, short 63), net
        // of what was sold, per unit held.
        const double avg = (start.bodLong * 60 - start.bodShort * 63 + bought - sold) / net;
        // The cell holds formatted, rounded text. Separators are taken out before it is read as a
        // number, and the tolerance covers the rounding.
        EXPECT_NEAR(cell(115, 1).remove(u',').toDouble(), avg, 0.0005);
        monitor = std::make_unique<TKx2PositionMonFrm>();
        monitor->InitMonitor(monitor.get());
        monitor->show();
        monitor->SetAccount(QStringLiteral("A1"));
        ASSERT_EQ(monitor->Rows().size(), 1);
        EXPECT_EQ(monitor->FPositionGrid->Cells(1, 1), TFormatter::FormatFloatPlain(net));
        // Account Info: the start's net, the day's bought and sold, and the same holding.
        std::unique_ptr<TKx2AccountInfoFrm> info(static_cast<TKx2AccountInfoFrm*>(TKx2AccountInfoFrm().Clone()));
        info->show();
        info->SetAccount(QStringLiteral("A1"));
        // Maps each header caption to the text of the first data row, so the checks do not depend
        // on the order of Account Info's columns.
        QHash<QString, QString> infoRow;
        for (int c = 0; c < info->PositionGrid->ColCount(); ++c)
            infoRow.insert(info->PositionGrid->Cells(c, 0), info->PositionGrid->Cells(c, 1));
        EXPECT_EQ(infoRow.value("Symbol"), "00005");
        EXPECT_EQ(infoRow.value("Prev"), TFormatter::FormatFloatPlain(start.bodLong - start.bodShort));
        EXPECT_EQ(infoRow.value("Net"), TFormatter::FormatFloatPlain(net));
        // The P & L Monitor's account detail (Initial, Current) and the position summary's
        // sides (Prev, Net): the same start and the same holding, short legs and all.
        TPLMonitorData data(&portfolios, nullptr, accounts.get(), TPLMonitorSettings{});
        data.SetDetailAccount(QStringLiteral("A1"));
        // An ASSERT, because the first entry is read without a further check.
        ASSERT_EQ(data.Detail.Count(), 1);
        EXPECT_DOUBLE_EQ(data.Detail.At(0)->InitialQty, start.bodLong - start.bodShort);
        EXPECT_DOUBLE_EQ(data.Detail.At(0)->CurrentQty, net);
        // The same position split into long and short sides. Their difference must give the
        // start's net and the current net, for example 5,000 - 300 = 4,700 before the second run's
        // fills.
        const TPositionSides sides = NetPositionSides(portfolio.get(), portfolio->GetPosition(QStringLiteral("00005")));
        EXPECT_DOUBLE_EQ(sides.PrevLong - sides.PrevShort, start.bodLong - start.bodShort);
        EXPECT_DOUBLE_EQ(sides.NetLong - sides.NetShort, net);
        EXPECT_DOUBLE_EQ(sides.Net, net);
        // A short sale cancelled gives its quantity back to the net once.
        TzubTrade* cancel = trade(made[1]->tradeNo, exchOrders[exchOrders.size() - 4].get(), 300,
                                  62, QStringLiteral("10:00:00"), 4);
        // The cancel needs the same short-sell mark as the trade it undoes, so that its quantity
        // comes off the short leg and not onto the long one.
        cancel->shortSell = 1;
        portfolio->AddTradeNoOrder(cancel);
        // In the first run the net goes from 3,900 to 4,200 and the short leg from 500 to 200.
        // Counting the cancel on both legs would move the net by 600.
        EXPECT_DOUBLE_EQ(p->GetNetQty(), net + 300);
        EXPECT_DOUBLE_EQ(p->ShortQty, shortLeg - 300);
        // Both forms are closed before the next start clears the portfolio under them.
        monitor.reset();
        view.reset();
    }
}

// A redraw keeps the texts it wrote and skips cells whose text stayed: whatever else
// wrote, moved or dropped a cell in between, the grid must show the figures again, and a
// figure that moved must show its new text.
TEST_F(PositionViews, ARedrawShowsEveryFigureWhateverChangedTheGridMeanwhile) {
    showTwoPositions();
    rt::TStringGrid* grid = view->FPositionGrid;
    ASSERT_EQ(grid->RowCount(), 3);
    // Joins the texts of the data rows into one string. The header is left out, since the cases
    // disturb rows and columns and the question is what the figures show.
    auto texts = [&] {
        QStringList all;
        for (int r = 1; r < grid->RowCount(); ++r)
            for (int c = 0; c < grid->ColCount(); ++c)
                all << grid->Cells(c, r);
        return all.join(u'|').toStdString();
    };
    // The texts of the first draw serve as the reference for every case that follows.
    const std::string shown = texts();
    const int qty = view->ColumnIndex(4);
    ASSERT_GE(qty, 0);
    ASSERT_EQ(grid->Cells(qty, 1), QStringLiteral("2,000"));
    // Each case alters the grid behind the view's back: by writing, clearing, sorting, moving,
    // deleting or resizing. Were the view to compare new texts with its memory alone, it would
    // skip cells whose figures had not changed and leave the disturbance on screen.
    const struct {
        const char* name;
        std::function<void()> disturb;
    } cases[] = {
        {"a cell written", [&] { grid->setCells(qty, 1, QStringLiteral("7")); }},
        {"a row cleared", [&] { grid->clearRow(2); }},
        {"rows sorted", [&] { grid->SortRows(0, [](const QString& a, const QString& b) { return b.compare(a); }, true); }},
        {"a row moved", [&] { grid->moveRow(1, 2); }},
        {"a column moved", [&] { grid->moveColumn(0, 1); grid->moveColumn(1, 0); grid->moveColumn(qty, 0); }},
        {"a row dropped and added", [&] { grid->deleteRow(2); grid->insertRow(2); }},
        {"rows cut and grown", [&] { grid->setRowCount(2); grid->setCells(0, 2, QStringLiteral("x")); grid->setRowCount(3); }},
    };
    for (const auto& c : cases) {
        // The cases run on the same grid one after another, so each redraw must restore the full
        // picture before the next disturbance.
        c.disturb();
        portfolios.FirePortfolioChange(portfolio.get());
        EXPECT_EQ(texts(), shown) << c.name;
    }
    // A moved figure is written even where the rest of the row was kept.
    bod("00005", 2500, 58.5);
    portfolios.FirePortfolioChange(portfolio.get());
    EXPECT_EQ(grid->Cells(qty, 1), QStringLiteral("2,500"));
    price("00011", 151, 149);
    portfolios.FirePortfolioChange(portfolio.get());
    // A price change moves the market value, 100 x 151 = 15,100, while the quantity in the same
    // row, which did not change, must still be there.
    EXPECT_EQ(grid->Cells(view->ColumnIndex(998), 2), QStringLiteral("15,100"));
    EXPECT_EQ(grid->Cells(qty, 2), QStringLiteral("100"));
}

// Closing works on the selected rows and turns each into the opposite order. A long holding is
// sold (side 1), a short futures holding is bought back (side 0), and the quantity is sent without
// its sign.
TEST_F(PositionViews, ClosePositionSellsAvailableAndBuysBackFuturesShorts) {
    env.session->grant({QStringLiteral("ORDClosePosition")});
    price("00005", 62, 60);
    price("HSIZ4", 20000, 19900, 2);
    // A zero price leaves no price to send an order at, so this holding is the one that must be
    // held back.
    price("00011", 0, 0);
    bod("00005", 1000, 60);
    bod("HSIZ4", -3, 19900);
    bod("00011", 100, 140);
    openView();
    struct Sent {
        QString symbol;
        int side;
        double qty;
    };
    // Filled by the callback below with plain copies of the order fields, so nothing depends on
    // how long the orders themselves live.
    QList<Sent> sent;
    // Takes the place of the order entry. The view hands over its orders in one list, and
    // returning true reports them as taken.
    view->FOnClosePosition = [&](const QList<TzubOrder*>& orders, void*, bool close) {
        EXPECT_TRUE(close);
        for (TzubOrder* o : orders)
            sent << Sent{o->symbol, o->side, o->qty};
        return true;
    };
    view->SetAccount(QStringLiteral("A1"));
    ASSERT_EQ(view->ShownPositions().size(), 3);
    // Three rows selected, all of them: the close-all question comes first.
    kx2test::DialogAnswerer answers{rt::mrOk, rt::mrOk};
    for (int r = 1; r <= 3; ++r)
        view->FPositionGrid->setRowSelected(r, true);
    view->btnClosePosClick();
    // At least two dialogs must have appeared, or the texts read below would not be the ones
    // meant.
    ASSERT_GE(answers.count(), 2);
    EXPECT_EQ(answers.texts().first(), QStringLiteral("Do you want to Close all?"));
    EXPECT_EQ(answers.requests().first().caption, QStringLiteral("Close All Warning !"));
    // 00011 has no price: not sent, and the user is told.
    EXPECT_TRUE(answers.lastText().contains(QStringLiteral("00011")));
    // Three rows were selected and two orders sent, in the order of the rows.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].symbol, QStringLiteral("00005"));
    EXPECT_EQ(sent[0].side, 1);
    EXPECT_EQ(sent[0].qty, 1000);
    EXPECT_EQ(sent[1].symbol, QStringLiteral("HSIZ4"));
    EXPECT_EQ(sent[1].side, 0);
    EXPECT_EQ(sent[1].qty, 3);
    // A quantity too large for a 32-bit integer is cut to the largest one, 2,147,483,647, instead
    // of overflowing.
    EXPECT_EQ(positionview::ClampCloseQty(5e12), 2147483647.0);
}

// Gathers the checks that sit between a user's action and the outside world: how often a reload
// may be asked for, which addresses may be opened, and what an export writes.
TEST_F(PositionViews, ActionsGuardTheirInputs) {
    // The balance reload refuses a click inside the interval, measured in milliseconds.
    rt::Clock::freeze();
    positionview::TClickThrottle throttle;
    EXPECT_TRUE(throttle.Accept(1000));
    rt::Clock::advance(999);
    EXPECT_FALSE(throttle.Accept(1000));
    // The clock now stands 1,500 ms after the accepted click but only 501 ms after the refused
    // one. Acceptance shows that a refused click does not restart the interval.
    rt::Clock::advance(501);
    EXPECT_TRUE(throttle.Accept(1000));
    // The clock is shared, so it is set running again before anything else uses it.
    rt::Clock::reset();

    // The account id is percent-encoded before it is appended: "A 1&x" becomes "A%201%26x", so it
    // cannot add a parameter of its own. Plain http is accepted for the loopback address and
    // refused for another host, and a file address is refused. A refusal is an empty string.
    struct {
        const char* base;
        const char* account;
        const char* url;
    } urls[] = {
        {"https://broker.example/acct?id=", "A 1&x", "https://broker.example/acct?id=A%201%26x"},
        {"http://127.0.0.1:18109/pages/acctinfo.html?acct=", "A1", "http://127.0.0.1:18109/pages/acctinfo.html?acct=A1"},
        {"http://broker.example/acct?id=", "A1", ""},
        {"file:///etc/passwd?", "A1", ""},
    };
    for (const auto& u : urls)
        EXPECT_EQ(positionview::MoreInfoUrl(QString::fromLatin1(u.base), QString::fromLatin1(u.account)),
                  QString::fromLatin1(u.url))
            << u.base;

    // Exports: HTML escaped, CSV cells tab-guarded; a folder that is not there is an error.
    price("00005", 62, 60);
    bod("00005", 1000, 60);
    openView();
    view->SetAccount(QStringLiteral("A1"));
    // Overwrites the symbol cell with a text that starts like a formula and holds markup, so one
    // cell tests both export formats.
    view->FPositionGrid->setCells(0, 1, QStringLiteral("=1+2<b>"));
    kx2test::TempDir dir;
    // The web page names the account and opens in the browser.
    QStringList opened;
    // Catches the address in place of a browser. Returning true tells the exporter that the page
    // was opened.
    rt::SetUrlOpener([&](const QString& address) {
        opened << address;
        return true;
    });
    // The extension chooses the format and is matched without regard to case, as the upper-case
    // name shows.
    ASSERT_TRUE(view->ExportTo(dir.filePath("positions.HTML")));
    rt::SetUrlOpener(nullptr);
    QFile html(dir.filePath("positions.HTML"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray page = html.readAll();
    EXPECT_TRUE(page.contains("=1+2&lt;b&gt;"));
    EXPECT_TRUE(page.contains("A1")) << page.left(300).toStdString();
    // The account has to come ahead of the table, so that the page says whose positions follow.
    EXPECT_LT(page.indexOf("A1"), page.indexOf("=1+2&lt;b&gt;")) << page.left(300).toStdString();
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(dir.filePath("positions.HTML")).toString()});
    ASSERT_TRUE(view->ExportTo(dir.filePath("positions.csv")));
    QFile csv(dir.filePath("positions.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The tab in front of "=" makes a spreadsheet take the cell as text and not as a formula.
    // Markup is left as it is here, because escaping belongs to the web page.
    EXPECT_TRUE(csv.readAll().contains("\"\t=1+2<b>\""));
    kx2test::DialogAnswerer answers{rt::mrOk};
    // The folder does not exist, so the file cannot be created. The user gets a message and the
    // caller gets false.
    EXPECT_FALSE(view->ExportTo(dir.filePath("missing/positions.csv")));
    EXPECT_TRUE(answers.lastText().startsWith(QStringLiteral("Export failed")));
}

// For a market listed in NonNetOffMarket the monitor keeps long and short holdings on rows of
// their own. The test follows one contract through opening and closing trades and checks the close
// order built from its row.
TEST_F(PositionViews, MonitorRowsQuantitiesAndCloseFlags) {
    configure("NonNetOffMarket=SHFE,HKFE\n");
    // The market list is put into the shared services as well as into the ini file, so the
    // calculation and the view work from the same list.
    services.preference[QStringLiteral("NonNetOffMarket")] = QStringLiteral("SHFE,HKFE");
    price("CU2501", 70000, 69000, 2, QStringLiteral("CNY"), {}, QStringLiteral("SHFE"));
    // Buys 5 to open and then sells 2 against today's holding, which leaves 3. The figures 3 and 2
    // in the cells below come from these two fills.
    fill(0, 5, 70000, QStringLiteral("CU2501"), 1);
    fill(1, 2, 70100, QStringLiteral("CU2501"), 4);
    portfolios.held[QStringLiteral("F1")] = portfolio.get();
    f1->ClientClass = QStringLiteral("F");
    monitor = std::make_unique<TKx2PositionMonFrm>();
    monitor->InitMonitor(monitor.get());
    monitor->show();
    monitor->SetAccount(QStringLiteral("F1"));
    const QList<TKx2PositionMonFrm::Row> rows = monitor->Rows();
    ASSERT_FALSE(rows.isEmpty());
    const TKx2PositionMonFrm::Row row = rows.first();
    // An ASSERT, because the cell texts below are asked for by this row kind and would mean
    // something else for a net row.
    ASSERT_EQ(row.kind, TKx2PositionMonFrm::rkLong);
    EXPECT_EQ(monitor->GetCellText(row.position, row.kind, 1608), QStringLiteral("3"));
    EXPECT_EQ(monitor->GetCellText(row.position, row.kind, 1609), QStringLiteral("3"));
    EXPECT_EQ(monitor->GetCellText(row.position, row.kind, 1610), QStringLiteral("0"));
    EXPECT_EQ(monitor->GetCellText(row.position, row.kind, 1606), QStringLiteral("2"));
    // Opened today and not all closed today: the close order closes today's holding.
    auto order = monitor->BuildCloseOrder(1);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->openClose, 4);
    EXPECT_EQ(order->side, 1);
    EXPECT_EQ(order->qty, 3);
    // Closes the remaining 3, so the 5 opened today are all closed today. That is the other
    // branch: the order built afterwards carries open/close code 2 instead of 4.
    fill(1, 3, 70100, QStringLiteral("CU2501"), 4);
    monitor->RefreshPositions();
    auto later = monitor->BuildCloseOrder(1);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->openClose, 2);
    // The account's hedge type goes with the order as its code; none sends none.
    const std::pair<const char*, int> hedges[] = {{"A", 2}, {"S", 1}, {"g", 3}, {"", 0}};
    for (const auto& [type, code] : hedges) {
        // The type is matched without regard to case ("g" gives 3), and an empty type gives 0.
        f1->CustomerType = QLatin1String(type);
        EXPECT_EQ(monitor->BuildCloseOrder(1)->origin, code) << type;
    }
    // Without the L/S column a long row closes the net quantity, on the side of its sign.
    fill(0, 2, 70000, QStringLiteral("CU2501"), 1);
    monitor->RefreshPositions();
    EXPECT_EQ(monitor->BuildCloseOrder(1)->qty, 2);
    // The choice leaves out L/S, and the order is then built from the net quantity. That is +2
    // here, so it is still a sale of 2.
    monitor->ApplyCustomColumns(QStringLiteral("Symbol,Qty,\"Available Qty\""));
    auto net = monitor->BuildCloseOrder(1);
    ASSERT_TRUE(net);
    EXPECT_EQ(net->side, 1);
    EXPECT_EQ(net->qty, 2);
}

// An account the edit already holds when the view is told to show it is shown all the same:
// a selection or a typed id may have written the edit first. Before, the views took an
// account only when the edit's text changed, so such an account stayed blank for good.
TEST_F(PositionViews, AnAccountTheEditAlreadyHoldsIsShown) {
    price("CU2501", 70000, 69000, 2, QStringLiteral("CNY"), {}, QStringLiteral("SHFE"));
    fill(0, 5, 70000, QStringLiteral("CU2501"), 1);
    bod("00005", 2000, 58.5);
    price("00005", 61.2, 58.5);
    // F1 uses the fixture's portfolio, which also holds A1's shares, so the monitor and the
    // extended view both have rows to show.
    portfolios.held[QStringLiteral("F1")] = portfolio.get();
    f1->ClientClass = QStringLiteral("F");
    struct Case {
        const char* name;
        bool bySelection;  // the selection event rather than the host's call shows it
    };
    for (const Case& c : {Case{"told by the host", false}, Case{"told by a selection", true}}) {
        SCOPED_TRACE(c.name);
        monitor = std::make_unique<TKx2PositionMonFrm>();
        monitor->InitMonitor(monitor.get());
        monitor->show();
        // Writes the id into the edit ahead of the call, so that SetAccount finds the text already
        // equal and cannot rely on a change of it.
        monitor->FAccountEdit->setText(QStringLiteral("F1"));
        if (c.bySelection) {
            TAttrObject selected;
            selected.setValue(10, QStringLiteral("F1"));
            accounts->FireEvent(&selected);
        }
        monitor->SetAccount(QStringLiteral("F1"));
        EXPECT_EQ(monitor->Account(), QStringLiteral("F1"));
        EXPECT_FALSE(monitor->Rows().isEmpty());
    }
    openView();
    // The same condition for the extended view: the edit holds A1 before the view is told to show
    // it.
    view->FAccountEdit->setText(QStringLiteral("A1"));
    view->SetAccount(QStringLiteral("A1"));
    EXPECT_EQ(view->Account(), QStringLiteral("A1"));
    EXPECT_FALSE(view->ShownPositions().isEmpty());
}

// Two sub-accounts hold 300 and -100 of one symbol, and the master's role decides how they are
// brought together. The limits in the summary follow the same choice, and the counters show that
// aggregation is released again.
TEST_F(PositionViews, MonitorAggregatesSubAccountsByMasterRole) {
    configure("PVAllowAggregatedSubAcct=Y\nFPVColumn=SYMBOL,QTY,Initial_Qty,CUSTODIANQTY\n");
    TAccount* master = accounts->add(QStringLiteral("M1"), QStringLiteral("DEALER"));
    TPortfolioClass masterPortfolio;
    masterPortfolio.SetAccount(QStringLiteral("M1"));
    masterPortfolio.Account = master;
    portfolios.held[QStringLiteral("M1")] = &masterPortfolio;
    // Held through unique_ptr so that the portfolios keep their addresses while the vector grows,
    // because the list stores raw pointers to them.
    std::vector<std::unique_ptr<TPortfolioClass>> subs;
    price("00005", 60, 60);
    master->BodTradeLimit = 1000;
    master->TradeLimit = 500;
    // The cross-out group's own limits.
    TAccount* group = accounts->add(QStringLiteral("Master_M1"), QStringLiteral("DEALER"));
    group->BodTradeLimit = 9000;
    group->TradeLimit = 8000;
    for (double qty : {300.0, -100.0}) {
        // The vector grows at the push below, so the ids and limits follow its size: M1-1 gets
        // limits of 100 and 10, M1-2 gets 200 and 20.
        TAccount* sub = accounts->add(QStringLiteral("M1-%1").arg(subs.size() + 1), QStringLiteral("DEALER"));
        sub->BodTradeLimit = 100 * (subs.size() + 1);
        sub->TradeLimit = 10 * (subs.size() + 1);
        sub->RoleType = 1;
        sub->MasterAccount = QStringLiteral("M1");
        accounts->AddSubAcctToMasterHash(sub);
        subs.push_back(std::make_unique<TPortfolioClass>());
        subs.back()->SetAccount(sub->AccountID);
        TPositionDataClass row;
        row.Key = QStringLiteral("00005");
        row.SetSymbol(row.Key);
        row.Qty = row.BODQty = qty;
        subs.back()->SetBODPosition(row);
        portfolios.held[sub->AccountID] = subs.back().get();
    }
    // Role 9 keeps long and short apart ("300/-100") and adds the limits up: 1,000 + 100 + 200 =
    // 1,300 and 500 + 10 + 20 = 530. Role 10 nets the holdings to 200 and takes the limits of the
    // Master_M1 account, 9,000 and 8,000.
    struct {
        int role;
        const char* qty;
        const char* initial;
        const char* initialLimit;  // the summary's limits: the group's
        const char* unrealizedLimit;
    } cases[] = {
        {9, "300/-100", "300/-100", "1,300", "530"},
        {10, "200", "200", "9,000", "8,000"},
    };
    for (const auto& c : cases) {
        // Set before the monitor is made and given its account, as the same master object serves
        // both rows.
        master->RoleType = c.role;
        monitor = std::make_unique<TKx2PositionMonFrm>();
        monitor->InitMonitor(monitor.get());
        monitor->show();
        monitor->SetAccount(QStringLiteral("M1"));
        // Works as a switch: the first call on a new monitor turns aggregation on, and another
        // call turns it off.
        monitor->RefreshAggregatedSubAccounts(nullptr);
        ASSERT_TRUE(monitor->IsAggregatedMaster()) << c.role;
        // Still 1 in the second round, because the monitor of the first round gave back its share
        // when it was replaced.
        EXPECT_EQ(accounts->AggregatedCount, 1) << c.role;
        ASSERT_EQ(monitor->Rows().size(), 1) << c.role;
        EXPECT_EQ(monitor->FPositionGrid->Cells(1, 1), QString::fromLatin1(c.qty)) << c.role;
        EXPECT_EQ(monitor->FPositionGrid->Cells(2, 1), QString::fromLatin1(c.initial)) << c.role;
        EXPECT_EQ(monitor->mmoITL->text(), QString::fromLatin1(c.initialLimit)) << c.role;
        EXPECT_EQ(monitor->mmoUTL->text(), QString::fromLatin1(c.unrealizedLimit)) << c.role;
    }
    monitor->RefreshAggregatedSubAccounts(nullptr);
    EXPECT_EQ(accounts->AggregatedCount, 0);
    // Switched on once more so that the monitor is destroyed while aggregating, and both counters
    // have to return to 0.
    monitor->RefreshAggregatedSubAccounts(nullptr);
    monitor.reset();
    EXPECT_EQ(portfolios.SubAccountCalcRequests, 0);
    EXPECT_EQ(accounts->AggregatedCount, 0);
    // A plain account's custodian sale shows negated.
    portfolio->SetAccount(QStringLiteral("F1"));
    portfolios.held[QStringLiteral("F1")] = portfolio.get();
    bod("00005", 1000, 60);
    portfolio->GetPosition(QStringLiteral("00005"))->CCOGSellQty = 200;
    monitor = std::make_unique<TKx2PositionMonFrm>();
    monitor->InitMonitor(monitor.get());
    monitor->SetAccount(QStringLiteral("F1"));
    ASSERT_EQ(monitor->Rows().size(), 1);
    // Column 3 is CUSTODIANQTY, the fourth name in the FPVColumn list set at the top.
    EXPECT_EQ(monitor->FPositionGrid->Cells(3, 1), QStringLiteral("-200"));
}

// FPVColumn is matched without regard to case and the unknown name "nothing" is dropped.
// ChangeUIA=Y alters the wording of the header and not the columns behind it: "Symbol" becomes
// "Contract" over the same id 0.
TEST_F(PositionViews, MonitorColumnsFromFPVColumnAndChangeUIA) {
    struct {
        QByteArray clientApp;
        QStringList ids;
        QString first;
    } cases[] = {
        {"FPVColumn=symbol,qty,avg_price,nothing\n", {QStringLiteral("0"), QStringLiteral("1608"), QStringLiteral("115")},
         QStringLiteral("Symbol")},
        {"FPVColumn=SYMBOL,QUANTITY\nChangeUIA=Y\n", {QStringLiteral("0"), QStringLiteral("1608")}, QStringLiteral("Contract")},
    };
    for (const auto& c : cases) {
        configure(c.clientApp);
        monitor = std::make_unique<TKx2PositionMonFrm>();
        monitor->InitMonitor(monitor.get());
        EXPECT_EQ(columnIds(monitor->Columns()), c.ids) << c.clientApp.constData();
        EXPECT_EQ(monitor->FPositionGrid->Cells(0, 0), c.first);
    }
    // The monitor here is the one left from the last row, the case with ChangeUIA switched on.
    EXPECT_EQ(monitor->FPositionGrid->Cells(1, 0), QStringLiteral("Quantity"));
}

// A null list is accepted and leaves the header with one blank row. The two contracts then cover
// both sides of the status, period and period type columns.
TEST_F(PositionViews, LoanContractRows) {
    TLoanContractForm form;
    form.LoadContracts(nullptr);
    EXPECT_EQ(form.StringAlignGrid1->RowCount(), 2);
    EXPECT_EQ(form.StringAlignGrid1->Cells(0, 0), QStringLiteral("Contract Code"));
    TKeyedList<TLoanContractData> list;
    // The list takes ownership of the record and files it under its symbol.
    auto add = [&](const QString& symbol, int status, int period, int type) {
        auto d = std::make_unique<TLoanContractData>();
        d->Symbol = symbol;
        d->Status = status;
        d->PFlag = period;
        d->SFlag = type;
        list.Add(symbol, std::move(d));
    };
    // LC1 has a period but no text for status 2 or type 0, so those cells are blank. LC2 is the
    // reverse: status 9 and type 2 have texts, and its zero period shows as blank and not as "0".
    add(QStringLiteral("LC1"), 2, 1200, 0);
    add(QStringLiteral("LC2"), 9, 0, 2);
    form.LoadContracts(&list);
    ASSERT_EQ(form.StringAlignGrid1->RowCount(), 3);
    EXPECT_EQ(form.StringAlignGrid1->Cells(1, 1), QString());
    EXPECT_EQ(form.StringAlignGrid1->Cells(7, 1), QStringLiteral("1,200"));
    EXPECT_EQ(form.StringAlignGrid1->Cells(8, 1), QString());
    EXPECT_EQ(form.StringAlignGrid1->Cells(1, 2), QStringLiteral("Completed/Expired"));
    EXPECT_EQ(form.StringAlignGrid1->Cells(7, 2), QString());
    EXPECT_EQ(form.StringAlignGrid1->Cells(8, 2), QStringLiteral("Month"));
}

}  // namespace

namespace {

QString boxText(TKx2PositionViewExFrm* view, const char* box) {
    QLabel* label = view->Values.value(QString::fromLatin1(box));
    return label ? label->text() : QStringLiteral("<none>");
}

// A risk record of the order system that holds its value.
TRiskManRecord riskRecord(const char* receiverType, const char* receiver, const char* attribute, const char* value) {
    TRiskManRecord record;
    record.TargetSystem = QStringLiteral("ORD");
    record.ReceiverType = QLatin1String(receiverType);
    record.ReceiverID = QLatin1String(receiver);
    record.Attribute = QLatin1String(attribute);
    record.Value = QLatin1String(value);
    // The key is built from the four fields above, so it comes after them. A record with a wrong
    // key would not be found under its receiver and attribute.
    record.Key = TRiskManRecord::MakeKey(record.TargetSystem, record.ReceiverType, record.ReceiverID, record.Attribute);
    record.Status = rmRecStatusTrue;
    return record;
}

// Ownership goes to the caller, who passes the row on to an account.
std::unique_ptr<TMultiCurrencyData> currencyRow(const QString& currency, double cash, double tradeLimit) {
    auto row = std::make_unique<TMultiCurrencyData>(currency);
    row->CashBalance = cash;
    row->TradeLimit = tradeLimit;
    return row;
}

}  // namespace

TEST_F(PositionViews, EveryLayoutFillsItsOwnBoxes) {
    // Every layout's bit fills its own boxes, whichever is shown.
    price("00005", 50, 50);
    bod("00005", 100, 50);
    // Called after the holding is entered, which is possible because the portfolio survives it.
    // The account's balances have to come after it, since the account is replaced.
    configure("NewPVMode=229\n");  // generic, Qae, Internet, VRSK and Ixu
    a1->CashBalance = -1000;
    a1->BodCashBalance = 800;
    a1->TradeLimit = 300;
    a1->WithdrawableCashBal = 700;
    // Three distinct values, so that a box wired to the wrong attribute shows a number that gives
    // it away.
    a1->Attr469 = 469;
    a1->Attr615 = 615;
    a1->Attr626 = 626;
    openView();
    view->SetAccount(QStringLiteral("A1"));
    // The generic page's market value is the reference, and the VRSK and Ixu boxes must repeat it
    // exactly.
    const QString marketValue = boxText(view.get(), "FTMVMo");
    const std::pair<const char*, QString> boxes[] = {
        {"MemoQae_BodCashBal", QStringLiteral("800")},
        {"MemoQae_CashBal", QStringLiteral("-1,000")},
        {"MemoQae_TrdLmt", QStringLiteral("300")},
        {"MemoQae_WithDCashBal", QStringLiteral("700")},
        // The Qae total market value is never written.
        {"MemoQae_TotalMktVal", QStringLiteral("0")},
        {"FVRSKTMVMo", marketValue},
        {"FVRSKLBMo", QStringLiteral("-1,000")},
        {"FVRSKIPMo", QStringLiteral("300")},
        {"FVRSKUnclearChequeAmountMo", QStringLiteral("626")},
        // Without a currency row the record's figures are 0.
        {"FVRSKTLMo", QStringLiteral("0.00")},
        // Net asset: 5,000 of stock on -1,000 cash.
        {"FVRSKNetAssetMo", QStringLiteral("4,000.00")},
        {"FIxuAvailableBMo", QStringLiteral("469")},
        {"FIxuT1BMo", QStringLiteral("615")},
        {"FIxuTMVMo", marketValue},
        {"FIxuAssetMo", QStringLiteral("4,000.00")},
        {"memo_tradefund", QStringLiteral("800")},
        {"memo_withdrawfund", QStringLiteral("700")},
    };
    for (const auto& [box, text] : boxes)
        EXPECT_EQ(boxText(view.get(), box), text) << box;
    // Green for the negative cash under a positive asset.
    EXPECT_TRUE(view->Values.value(QStringLiteral("FVRSKNetAssetMo"))->styleSheet().contains(QLatin1String("#008000")));
}

// Follows the choice of currency into the figures. The cash comes from the row of the chosen
// currency, converted through the rates to the Equal To currency, while the limits may come from
// the GROUP row instead.
TEST_F(PositionViews, CurrencyRowsChooseTheSummaryFigures) {
    configure("ShowConsolidatedValue=Y\n");
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD,JPY"));
    // Rates are base currency units for one unit of the currency, with HKD as the base at 1.
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("HKD"), 1);
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.8);
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("JPY"), 0.05);
    // This balance must not appear in any case, because the currency rows take precedence over the
    // account's own figure.
    a1->CashBalance = 55;
    a1->AddAcctCurrencyData(currencyRow(QStringLiteral("TOTAL"), 100000, 0));
    a1->AddAcctCurrencyData(currencyRow(QStringLiteral("GROUP"), 90000, 40000));
    a1->AddAcctCurrencyData(currencyRow(QStringLiteral("USD"), 1000, 2000));
    a1->AddAcctCurrencyData(currencyRow(QStringLiteral("JPY"), 10000, 20000));
    // Marks JPY as not convertible for this account. The flag set on the model next makes that
    // list count per account.
    a1->AddUnconvertCurrency(QStringLiteral("JPY"));
    accounts->UnconvertCurrencyByAccount = true;
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Language"),
                                                QStringLiteral("1"));
    openView();
    view->SetAccount(QStringLiteral("A1"));
    ASSERT_TRUE(view->FCurrencyCombo->isVisibleTo(view.get()));
    const QString consolidated = QStringLiteral("Consolidated Unrealized Trading Limit");
    const QString plain = QStringLiteral("Unrealized Trading Limit");
    // USD shown in HKD: cash 1,000 x 7.8 = 7,800, limit 40,000 from GROUP. USD shown in USD: cash
    // 1,000, limit 40,000 / 7.8 = 5,128.21. JPY shown in HKD: cash 10,000 x 0.05 = 500, limit
    // 20,000 x 0.05 = 1,000, under the plain caption because nothing was consolidated.
    struct {
        const char* currency;
        const char* equalTo;
        const char* cash;   // FRCBMo, the record's cash
        const char* limit;  // FUTLMo, the limit rule
        QString caption;    // and its caption
    } cases[] = {
        // "All" selects no currency: the TOTAL row.
        {"All", "HKD", "100,000", "0", plain},
        // A convertible currency: its row converted; its limits consolidated from GROUP in
        // the base currency, only divided by the Equal To rate.
        {"USD", "HKD", "7,800", "40,000", consolidated},
        {"USD", "USD", "1,000", "5,128.21", consolidated},
        // An unconvertible one: its own row's limit, converted.
        {"JPY", "HKD", "500", "1,000", plain},
    };
    for (const auto& c : cases) {
        view->FCurrencyCombo->setCurrentText(QString::fromLatin1(c.currency));
        view->FEqualCombo->setCurrentText(QString::fromLatin1(c.equalTo));
        // Both boxes are set first and the handler is then called, so the figures read below are
        // those of the complete pair.
        view->FCurrencyComboChange();
        EXPECT_EQ(boxText(view.get(), "FRCBMo"), QLatin1String(c.cash)) << c.currency << "/" << c.equalTo;
        EXPECT_EQ(boxText(view.get(), "FUTLMo"), QLatin1String(c.limit)) << c.currency << "/" << c.equalTo;
        EXPECT_EQ(view->Captions.value(QStringLiteral("FUTLMo"))->text(), c.caption) << c.currency;
    }

    // The user's display currency is Equal To's first choice, and follows a preference change;
    // one the lists lack leaves the choice alone.
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("AccountDispCur"), QStringLiteral("USD"));
    openView();
    view->SetAccount(QStringLiteral("A1"));
    EXPECT_EQ(view->FEqualCombo->currentText(), QStringLiteral("USD"));
    // The TOTAL row again, now shown in USD: 100,000 / 7.8 = 12,820.51.
    EXPECT_EQ(boxText(view.get(), "FRCBMo"), QStringLiteral("12,820.51"));
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("AccountDispCur"), QStringLiteral("HKD"));
    // Storing the preference does not reach an open view by itself. The event makes it read the
    // new value.
    TKx2EventMgr::GetInstance()->DispatchAcctPreferenceUpdate();
    EXPECT_EQ(view->FEqualCombo->currentText(), QStringLiteral("HKD"));
    EXPECT_EQ(boxText(view.get(), "FRCBMo"), QStringLiteral("100,000"));
    // The layout keeps Equal To and records the colours, which a restore leaves alone.
    {
        rt::TStringList pairs;
        // The layout is comma text of name=value pairs, and the value of "Colors" is comma text
        // again, so it is unpacked in two steps.
        pairs.SetCommaText(GetString(view->GetLayoutData()));
        EXPECT_EQ(pairs.Values(QStringLiteral("EqualToCur")), QStringLiteral("HKD"));
        rt::TStringList colors;
        colors.SetCommaText(pairs.Values(QStringLiteral("Colors")));
        EXPECT_EQ(colors.Names(0), QStringLiteral("DataColor"));
        EXPECT_FALSE(colors.Values(QStringLiteral("PosviewBground")).isEmpty());
    }
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("AccountDispCur"), QStringLiteral("EUR"));
    TKx2EventMgr::GetInstance()->DispatchAcctPreferenceUpdate();
    EXPECT_EQ(view->FEqualCombo->currentText(), QStringLiteral("HKD"));
    // Emptied again, so the part below does not start with a display currency that its lists lack.
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("AccountDispCur"), QString());

    // ExcludeUnConvertCur: the first item is "Consolidated" and shows the GROUP row.
    configure("ExcludeUnConvertCur=Y\n");
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD"));
    // The account was replaced by configure(), so its currency rows have to be added again.
    a1->AddAcctCurrencyData(currencyRow(QStringLiteral("TOTAL"), 100000, 0));
    a1->AddAcctCurrencyData(currencyRow(QStringLiteral("GROUP"), 90000, 0));
    openView();
    view->SetAccount(QStringLiteral("A1"));
    // The first item must also change the figures: 90,000 is the GROUP row, where TOTAL would give
    // 100,000.
    EXPECT_EQ(view->FCurrencyCombo->itemText(0), QStringLiteral("Consolidated"));
    EXPECT_EQ(boxText(view.get(), "FRCBMo"), QStringLiteral("90,000"));
    // The narrower selector, with "Equal To" a step of 7 pixels after it.
    view->FAcctInfoPnl->layout()->activate();
    EXPECT_EQ(view->FCurrencyCombo->width(), 85);
    // QRect::right() is the last pixel inside the box (left + width - 1), so a further 1 is taken
    // off to get the true gap.
    EXPECT_EQ(view->FEqualLb->x() - view->FCurrencyCombo->geometry().right() - 1, 7);
    // Without ShowConsolidatedValue the captions stay plain.
    EXPECT_EQ(view->Captions.value(QStringLiteral("FUTLMo"))->text(), plain);
    configure("ShowConsolidatedValue=Y\nExcludeUnConvertCur=Y\nNewPVMode=9\n");
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD"));
    openView();
    // The first item is consolidated; so are the shown Futures tab's captions, not the hidden
    // Trading Limit tab's.
    EXPECT_EQ(view->Captions.value(QStringLiteral("FUTLMo"))->text(), consolidated);
    EXPECT_EQ(view->Captions.value(QStringLiteral("memo2_TradingLimit"))->text(), consolidated);
    EXPECT_EQ(view->Captions.value(QStringLiteral("memo3_TradingLimit"))->text(), plain);
}

// Checks the parts of the view that options switch on: the twin account behind the second
// currency, the status word and the accrued-interest grid. At the end the same view is opened with
// the options off.
TEST_F(PositionViews, CnyTwinStatusAndAccruedInterest) {
    // The CNY mapping: the first currency item shows the account, the second its twin.
    configure("LoadAcctStatus=Y\nLoadCustomAccountData=Y\nCNYAcctSuffix=_CNY\n");
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("CNYAcctMapExchList"),
                                                QStringLiteral("SZSE"));
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("HKD"), 1);
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("CNY"), 1.1);
    // The twin is found by name: the account's id followed by the configured suffix.
    TAccount* twin = accounts->add(QStringLiteral("A1_CNY"), QStringLiteral("DEALER"));
    a1->CashBalance = 500;
    twin->CashBalance = 1000;
    // USD is inserted ahead of HKD, yet the grid is expected to list HKD first, so the rows are
    // sorted by currency.
    a1->AccrueInterest.insert(QStringLiteral("USD"), 3);
    a1->AccrueInterest.insert(QStringLiteral("HKD"), 12.5);
    openView();
    view->SetAccount(QStringLiteral("A1"));
    ASSERT_EQ(view->FCurrencyCombo->count(), 2);
    EXPECT_EQ(boxText(view.get(), "FRCBMo"), QStringLiteral("500"));
    view->FCurrencyCombo->setCurrentIndex(1);
    view->FCurrencyComboChange();
    // The twin's figures, kept in the base currency, are shown in CNY: 1,000 / 1.1.
    EXPECT_EQ(boxText(view.get(), "FRCBMo"), QStringLiteral("909.09"));
    // Every holding is listed, but the total market value is that of the chosen currency's.
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.8);
    // One holding in HKD and one in USD. With the first currency chosen, 100 x 60 = 6,000 is
    // counted and the USD holding is left out of the total, although its row is shown.
    price("00005", 60, 60);
    price("09988", 88, 88, 1, QStringLiteral("USD"));
    bod("00005", 100, 60);
    bod("09988", 100, 88);
    view->FCurrencyCombo->setCurrentIndex(0);
    view->FCurrencyComboChange();
    EXPECT_EQ(view->ShownPositions().size(), 2);
    EXPECT_EQ(boxText(view.get(), "FTMVMo"), QStringLiteral("6,000.00"));

    // The status word follows the account's risk status, also when the model reports it.
    struct {
        // Bit 1 means suspended and bit 2 sell only. With both set (3) the word is "Suspend", so
        // the stricter state wins.
        int bits;
        const char* text;
    } statuses[] = {{0, "Status : Normal"}, {1, "Status : Suspend"}, {2, "Status : Sell Only"}, {3, "Status : Suspend"}};
    for (const auto& c : statuses) {
        a1->SetAcctStatus(c.bits);
        // The status is changed on the account first and reported by the model next. The label
        // follows the report, without a new SetAccount.
        accounts->AccountStatusUpdate(a1);
        EXPECT_EQ(view->FAcctStatusLb->text(), QLatin1String(c.text)) << c.bits;
    }

    // One accrued-interest row per currency; none gives one empty row.
    ASSERT_TRUE(view->pAccrueInterest->isVisibleTo(view.get()));
    // Header plus two currencies. An ASSERT, because the rows are read by number below.
    ASSERT_EQ(view->AccrueInterestGrid->RowCount(), 3);
    EXPECT_EQ(view->AccrueInterestGrid->Cells(0, 1), QStringLiteral("HKD"));
    EXPECT_EQ(view->AccrueInterestGrid->Cells(1, 1), QStringLiteral("12.5"));
    EXPECT_EQ(view->AccrueInterestGrid->Cells(0, 2), QStringLiteral("USD"));
    a1->AccrueInterest.clear();
    // Shows the summary again after the interest is gone: the grid shrinks to its header and one
    // blank row.
    view->ShowAccountSummary(a1);
    EXPECT_EQ(view->AccrueInterestGrid->RowCount(), 2);
    EXPECT_TRUE(view->AccrueInterestGrid->Cells(0, 1).isEmpty());

    configure("");
    openView();
    view->SetAccount(QStringLiteral("A1"));
    // With LoadAcctStatus off the risk status is not consulted and the label keeps a fixed word.
    EXPECT_EQ(view->FAcctStatusLb->text(), QStringLiteral("Status : Active"));
    EXPECT_FALSE(view->pAccrueInterest->isVisibleTo(view.get()));
}

// An option is valued at its premium, price x quantity x contract size, beside the shares in
// the total market value; a future has none (its margin counts). The Asset box is the cash plus
// that total: the future's open P&L, (19,778 - 19,800) x 50 = -1,100, is in the account's NAV
// (14,900 here) and not in it.
TEST_F(PositionViews, AnOptionCountsInTheTotalMarketValueAtItsContractSize) {
    a1->CashBalance = 10000;
    openView();
    shareOptionAndFuture();
    view->SetAccount(QStringLiteral("A1"));
    // Waits up to 3 seconds for the figure, since it may settle through later events. The result
    // of the wait is not tested, because the next line checks the same text and reports it on
    // failure.
    kx2test::waitUntil([&] { return boxText(view.get(), "FTMVMo") == QLatin1String("6,000.00"); }, 3000);
    EXPECT_EQ(boxText(view.get(), "FTMVMo"), QStringLiteral("6,000.00"));
    // 10,000 cash plus the 6,000 total. The future does not enter here, which is what separates
    // this box from the net asset value below.
    EXPECT_EQ(boxText(view.get(), "FAssetMo"), QStringLiteral("16,000.00"));
    EXPECT_EQ(view->Captions.value(QStringLiteral("FAssetMo"))->text(),
              QStringLiteral("Asset"));
    const std::optional<double> nav = MarginFigures::NetAssetValue(a1);
    // The calculation returns an optional, so its presence is checked before the value is read.
    ASSERT_TRUE(nav.has_value());
    EXPECT_NEAR(*nav, 14900, 0.005);
}

// Two attributes of the risk model reach the view in different ways. A closing date is written
// into one cell without a redraw, while a change of AutoConvertSym reloads the account because it
// affects the arrangement of rows.
TEST_F(PositionViews, RiskAttributesFillClosingDatesAndReloadOnAutoConvert) {
    configure("PVColumn=SYMBOL,QUANTITY,Closing_Date\n");
    TRiskManModel risk;
    // The instance points at a local, so the view that uses it is closed and the instance cleared
    // before the function returns.
    TRiskManModel::SetInstance(&risk);
    price("00005", 62, 60);
    price("00011", 150, 149);
    bod("00005", 1000, 60);
    bod("00011", 100, 140);
    openView();
    view->SetAccount(QStringLiteral("A1"));
    EXPECT_EQ(cell(1648, 1), QString());
    // Type 141 records are received by a symbol and type 10 records by an account, which is why
    // the last loop names accounts and this record names 00011.
    const TRiskManRecord record = riskRecord("141", "00011", "ClosingDate", "2026/12/30");
    const int draws = view->DrawCount();
    risk.ApplyRecordUpdate(record);
    EXPECT_EQ(cell(1648, 1), QString());
    EXPECT_EQ(cell(1648, 2), QStringLiteral("2026/12/30"));
    // The cell was filled while the draw counter stood still, so the update did not go through a
    // full redraw.
    EXPECT_EQ(view->DrawCount(), draws);
    // The cached record fills the cell on the next draw as well.
    view->SetAccount(QStringLiteral("A1"));
    EXPECT_EQ(cell(1648, 2), QStringLiteral("2026/12/30"));

    // AutoConvertSym of the shown account reloads it; of another account it does not.
    for (const char* account : {"B2", "A1"}) {
        const int before = view->DrawCount();
        // B2 is not the account shown, so its record must leave the counter alone, while the one
        // for A1 adds exactly one draw.
        risk.ApplyRecordUpdate(riskRecord("10", account, "AutoConvertSym", "Y"));
        EXPECT_EQ(view->DrawCount(), before + (QLatin1String(account) == QLatin1String("A1") ? 1 : 0)) << account;
    }
    view.reset();
    TRiskManModel::SetInstance(nullptr);
}

// With automatic conversion on, a symbol and its partner stand on neighbouring rows, and the first
// of them carries the sums as hints. With it off, the rows keep plain symbol order and have no
// hints.
TEST_F(PositionViews, AutoConvertAccountsShowSymbolPairsTogetherWithTheirSums) {
    configure("PVColumn=SYMBOL,QUANTITY,SHORT_QUANTITY,AVAILABLEQTY\n");
    TRiskManModel risk;
    TRiskManModel::SetInstance(&risk);
    convertingPair();
    openView();
    struct {
        const char* value;
        QStringList symbols;
        QString qtyHint;
    } cases[] = {
        {"N", {QStringLiteral("00005"), QStringLiteral("00011"), QStringLiteral("80005")}, QString()},
        {"Y",
         {QStringLiteral("00005"), QStringLiteral("80005"), QStringLiteral("00011")},
         QStringLiteral("Total Qty: 1,300")},
    };
    for (const auto& c : cases) {
        TRiskManRecord record = riskRecord("10", "A1", "AutoConvertSym", c.value);
        // The record for "N" is given the false status as well, so neither its value nor its
        // status switches conversion on.
        if (QLatin1String(c.value) == QLatin1String("N"))
            record.Status = rmRecStatusFalse;
        risk.ApplyRecordUpdate(record);
        // Loads the account again, so the rows are read after the new setting has been applied in
        // full.
        view->SetAccount(QStringLiteral("A1"));
        QStringList shown;
        for (int row = 1; row <= 3; ++row)
            shown << cell(0, row);
        EXPECT_EQ(shown, c.symbols) << c.value;
        // The pair's sum sits on row 1 under Qty: 1,300 for 00005 and 80005 together.
        const int qty = view->ColumnIndex(4);
        EXPECT_EQ(view->FPositionGrid->CellHint(qty, 1), c.qtyHint) << c.value;
        // Neither the partner's row nor the self-linked 00011 has hints; short quantities add up too.
        EXPECT_EQ(view->FPositionGrid->CellHint(qty, 2), QString()) << c.value;
        // The row of 00011 differs between the cases, 2 or 3, so it is worked out from the
        // expected order. The 1 added accounts for the header.
        EXPECT_EQ(view->FPositionGrid->CellHint(qty, c.symbols.indexOf(QStringLiteral("00011")) + 1), QString())
            << c.value;
        EXPECT_EQ(view->FPositionGrid->CellHint(view->ColumnIndex(470), 1),
                  QLatin1String(c.value) == QLatin1String("Y") ? QStringLiteral("Total SS Qty: 200") : QString())
            << c.value;
    }
    view.reset();
    TRiskManModel::SetInstance(nullptr);
}

// Both modes see the same three fills. Mode 2 gives (600 x 61.5 + 1,000 x 62.5) / 1,600 = 62.125,
// as the sale takes its 400 out at the old average. Mode 1 ignores the sale: (61,500 + 62,500) /
// 2,000 = 62.
TEST_F(PositionViews, AveragePriceModeTwoIsTheRunningAverageCost) {
    struct {
        const char* mode;
        const char* average;
    } cases[] = {
        // Bought 1,000 at 61.5, sold 400, bought 1,000 at 62.5: 600 at 61.5 and 1,000 at 62.5.
        {"2", "62.125"},
        // Today's buys over today's bought quantity.
        {"1", "62"},
    };
    for (const auto& c : cases) {
        configure(QByteArray("PVColumn=SYMBOL,QUANTITY,AVG_PRICE\nPVAvgPriceMode=") + c.mode + "\n");
        portfolio = std::make_unique<TPortfolioClass>();
        portfolio->SetAccount(QStringLiteral("A1"));
        // The portfolio was replaced, so the entry that configure() just made points at the old
        // one and has to be renewed before the view looks it up.
        portfolios.held[QStringLiteral("A1")] = portfolio.get();
        price("00005", 62, 60);
        fill(0, 1000, 61.5);
        fill(1, 400, 63);
        fill(0, 1000, 62.5);
        openView();
        view->SetAccount(QStringLiteral("A1"));
        EXPECT_EQ(cell(115, 1), QLatin1String(c.average)) << c.mode;
    }
}

// The host listens to the account model's channels: completed details of the shown account refresh
// the stock view and the caption, and arriving currency information brings up the conversion
// boxes. Its template button stores the layout.
TEST_F(PositionViews, HostReloadsOnAccountDetailsAndSavesItsTemplate) {
    configure("ShowPositionView=Y\n");
    host.reset(static_cast<TKX2PositionFrm*>(TKX2PositionFrm().Clone()));
    host->show();
    host->SetAccount(QStringLiteral("A1"));
    EXPECT_EQ(host->GetCaption(), QStringLiteral("Position View - A1(Chan)"));
    // The account's details complete: the host shows it again with its new name.
    const int draws = host->StockView->DrawCount();
    a1->DisplayAcctName = QStringLiteral("Chan Tai Man");
    // The event names F1 while the host shows A1, so it must be ignored. The same event for A1
    // follows as the counterpart.
    accounts->FireChannelizedEvent(QStringLiteral("CID_CUSTOMQUERYEND"), f1);
    EXPECT_EQ(host->StockView->DrawCount(), draws);
    accounts->FireChannelizedEvent(QStringLiteral("CID_CUSTOMQUERYEND"), a1);
    EXPECT_EQ(host->StockView->DrawCount(), draws + 1);
    EXPECT_EQ(host->GetCaption(), QStringLiteral("Position View - A1(Chan Tai Man)"));

    // Multi-currency information arrives: the conversion controls appear.
    EXPECT_FALSE(host->StockView->FEqualCombo->isVisibleTo(host->StockView));
    // The list is set before the event, because the event tells the view to look at it. The
    // selector then has the two currencies and the item for no particular currency, three in all.
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD"));
    accounts->FireChannelizedEvent(QStringLiteral("CID_MULTICURRENCYINFORECEIVED"), accounts.get());
    EXPECT_TRUE(host->StockView->FEqualCombo->isVisibleTo(host->StockView));
    EXPECT_EQ(host->StockView->FCurrencyCombo->count(), 3);

    // The title bar's template button stores the host's layout as the runtime template.
    QList<TZubButton*> buttons = host->GetZubButton();
    ASSERT_FALSE(buttons.isEmpty());
    TZubButton* save = buttons.last();
    EXPECT_EQ(save->ButtonID, 20);
    kx2test::DialogAnswerer answers{rt::mrOk};
    // Calls the button's handler directly with the button as sender. The answerer above confirms
    // the message that follows.
    save->OnClick(save);
    EXPECT_EQ(answers.lastText(), QStringLiteral("Save template successfully"));
    // The template is kept under the host's function name as hexadecimal text, so it is decoded
    // before it is compared with the layout bytes.
    const QString stored = TUserConfigMgr::GetInstance().GetLayoutValue(QStringLiteral("Position ViewEx"));
    EXPECT_EQ(QByteArray::fromHex(stored.toLatin1()), host->GetLayoutData());
    qDeleteAll(buttons);
}

// Checks monitor cells that draw on sources other than the holding: pending orders, the P&L
// engine, the risk model and the account's hedge type.
TEST_F(PositionViews, MonitorPrincipalPendingClosingDateAndEngineColumns) {
    configure("FPVColumn=SYMBOL,QTY,PrincipalType,PendNet,PendLong,PendShort,Closing_Date,Real_PL,Base_RealPL,"
              "Unrealized_PL,Total_PL,L/S\n");
    TRiskManModel risk;
    TRiskManModel::SetInstance(&risk);
    TPLFilterRule engine;
    // Like the risk model, the engine is a local behind a global instance. The monitor is closed
    // first and the instances cleared after it.
    TPLFilterRule::SetInstance(&engine);
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("HKD"), 1);
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 8);
    price("HSIZ4", 20000, 19900, 2, QStringLiteral("USD"), {}, QStringLiteral("HKFE"));
    bod("HSIZ4", 3, 19800);
    // A pending purchase of 4 and a pending sale of 1. The cells show 4 long, 1 short and 4 - 1 =
    // 3 net.
    portfolio->AddOrder(order(QStringLiteral("P1"), QStringLiteral("HSIZ4"), 0, 4, 19990, 1, 0));
    portfolio->AddOrder(order(QStringLiteral("P2"), QStringLiteral("HSIZ4"), 1, 1, 20010, 1, 0));
    portfolios.held[QStringLiteral("F1")] = portfolio.get();
    // The engine keeps its own portfolios by account, so the row is filed under F1, the account
    // the monitor shows.
    auto* pl = engine.PLPortfolioList.Portfolios.Add(QStringLiteral("F1"), std::make_unique<TPLPortfolio>());
    auto row = std::make_unique<TPLPositionData>();
    row->Symbol = QStringLiteral("HSIZ4");
    row->RealPL = 800;
    row->InitPL = 400;
    row->ExecPL = 1200;
    pl->Rows.Add(QStringLiteral("HSIZ4"), std::move(row));
    // The hedge types are matched without regard to case, as the lower-case "s" shows, and a type
    // that is not listed leaves the cell blank.
    struct {
        const char* customerType;
        const char* principal;
    } hedges[] = {{"A", "Arbitrage"}, {"s", "Speculation"}, {"G", "Hedge"}, {"C", ""}};
    monitor = std::make_unique<TKx2PositionMonFrm>();
    monitor->InitMonitor(monitor.get());
    monitor->show();
    monitor->SetAccount(QStringLiteral("F1"));
    ASSERT_EQ(monitor->Rows().size(), 1);
    const TKx2PositionMonFrm::Row net = monitor->Rows().first();
    // HKFE is not configured as a market with separate sides here, so the holding shows as one net
    // row.
    ASSERT_EQ(net.kind, TKx2PositionMonFrm::rkNet);
    auto text = [&](int id) { return monitor->GetCellText(net.position, net.kind, id); };
    EXPECT_EQ(text(1652), QStringLiteral("3"));
    EXPECT_EQ(text(1653), QStringLiteral("4"));
    EXPECT_EQ(text(1654), QStringLiteral("1"));
    // The engine's row, in the base currency, shown in the symbol's currency (rate 8).
    EXPECT_EQ(text(1613), QStringLiteral("100USD"));
    EXPECT_EQ(text(1645), QStringLiteral("800HKD"));
    EXPECT_EQ(text(1646), QStringLiteral("100USD"));
    EXPECT_EQ(text(1647), QStringLiteral("200USD"));
    // A net row has no principal type; long and short rows take the account's hedge type.
    EXPECT_EQ(text(1607), QString());
    for (const auto& c : hedges) {
        f1->CustomerType = QLatin1String(c.customerType);
        // The row kind is an argument of its own, so the text of a long row can be asked for with
        // the net row's position.
        EXPECT_EQ(monitor->GetCellText(net.position, TKx2PositionMonFrm::rkLong, 1607), QLatin1String(c.principal))
            << c.customerType;
    }
    // Without the engine's row the P&L cells stay blank.
    pl->Rows.Clear();
    EXPECT_EQ(text(1613), QString());

    // A closing date arrives for the symbol: its cell is written in place.
    risk.ApplyRecordUpdate(riskRecord("141", "HSIZ4", "ClosingDate", "2026/12/30"));
    // Read from the grid itself and not through GetCellText, because the point is that the event
    // wrote the cell.
    EXPECT_EQ(monitor->FPositionGrid->Cells(monitor->ColumnIndex(1648), 1), QStringLiteral("2026/12/30"));
    monitor.reset();
    TPLFilterRule::SetInstance(nullptr);
    TRiskManModel::SetInstance(nullptr);
}

// Covers what a user may change on a running monitor: scheme colours, the grid font and the set of
// columns, the last of which also has to come back from a saved layout.
TEST_F(PositionViews, MonitorColumnChooserLayoutAndSchemeColours) {
    configure("");
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    // The preference names a section, and the colours are then read from the section of that name.
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), QStringLiteral("TestScheme"));
    cfg.StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("coAlerterBground"), QString::number(0x00112233));
    cfg.StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("SBColor"), QString::number(0x00445566));
    price("HSIZ4", 20000, 19900, 2, QStringLiteral("HKD"), {}, QStringLiteral("HKFE"));
    price("HHIZ4", 7000, 6900, 2, QStringLiteral("HKD"), {}, QStringLiteral("HKFE"));
    bod("HSIZ4", 3, 19800);
    bod("HHIZ4", 2, 6900);
    portfolios.held[QStringLiteral("F1")] = portfolio.get();
    monitor = std::make_unique<TKx2PositionMonFrm>();
    monitor->InitMonitor(monitor.get());
    monitor->show();
    monitor->SetAccount(QStringLiteral("F1"));
    // The catalogue offers 18 columns. It must stay whole whatever is chosen, or a column once
    // left out could not be taken back.
    ASSERT_EQ(monitor->Catalogue().getCount(), 18);
    // Odd rows take SBColor, even rows coAlerterBground.
    EXPECT_EQ(monitor->FPositionGrid->CellColor(0, 1), rt::TColor(0x00445566));
    EXPECT_EQ(monitor->FPositionGrid->CellColor(0, 2), rt::TColor(0x00112233));
    cfg.StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("SBColor"), QString::number(0x00778899));
    // The stored colour takes effect on the event, without reopening the monitor.
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::COLORUPDATE, nullptr);
    EXPECT_EQ(monitor->FPositionGrid->CellColor(0, 1), rt::TColor(0x00778899));
    // A font change of the preferences reaches the grid.
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("DataFont"), GetFontString(QFont(QStringLiteral("Arial"), 13), 0));
    TKx2EventMgr::GetInstance()->DispatchFontUpdate();
    EXPECT_EQ(monitor->FPositionGrid->font().pointSize(), 13);
    // Emptied again, so the forms made later in this test do not pick up the font.
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("DataFont"), QString());
    // Another account's figures leave the monitor on its own account.
    {
        TAttrObject other;
        other.setValue(10, QStringLiteral("A1"));
        // The account model reports changes for every account on one channel. A1's event must
        // neither change the monitor's account nor its two rows.
        accounts->FireEvent(&other);
        EXPECT_EQ(monitor->Account(), QStringLiteral("F1"));
        EXPECT_EQ(monitor->Rows().size(), 2);
    }

    // Choosing columns without Symbol brings it back first, with a warning.
    {
        kx2test::DialogAnswerer answers{rt::mrOk};
        monitor->ApplyCustomColumns(QStringLiteral("Qty,\"Avg Price\""));
        EXPECT_EQ(answers.lastText(), QStringLiteral("Can not miss the Symbol column!"));
    }
    // The ids differ from the extended view's: Qty is 1608 here and 4 there, while Symbol (0) and
    // Avg Price (115) are shared.
    EXPECT_EQ(columnIds(monitor->Columns()), (QStringList{QStringLiteral("0"), QStringLiteral("1608"), QStringLiteral("115")}));
    EXPECT_EQ(monitor->FPositionGrid->Cells(1, 0), QStringLiteral("Qty"));
    // The rows are sorted by symbol, so HHIZ4 with 2 contracts stands above HSIZ4 with 3.
    EXPECT_EQ(monitor->FPositionGrid->Cells(1, 1), QStringLiteral("2"));
    // The choice comes back from the layout on a fresh monitor, whose catalogue is whole.
    const QByteArray layout = monitor->GetLayoutData();
    EXPECT_TRUE(GetString(layout).contains(QStringLiteral("Colors=")));
    TKx2PositionMonFrm restored;
    restored.InitMonitor(&restored);
    // Applied to an initialised monitor with the default columns, so the three columns it ends up
    // with come from the layout.
    restored.SetLayoutData(layout);
    EXPECT_EQ(columnIds(restored.Columns()), columnIds(monitor->Columns()));
    // A second choice may take back a column the first one left out.
    monitor->ApplyCustomColumns(QStringLiteral("Symbol,Qty,Exchange"));
    EXPECT_EQ(columnIds(monitor->Columns()), (QStringList{QStringLiteral("0"), QStringLiteral("1608"), QStringLiteral("20")}));
}

// Two menu items that open other functions. The registry's executor is replaced by a recorder, so
// the test sees the function id and its parameters without opening a window.
TEST_F(PositionViews, RiskReportAndOptionsPayOffOpenTheirViews) {
    QStringList opened;
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    // The executor belongs to a global registry and is put back at the end.
    auto saved = registry.OnExecuteFunction;
    registry.OnExecuteFunction = [&](QObject*, const QString& id, const QStringList& params) {
        opened << id + u'|' + params.join(u';');
    };
    configure("PortfolioRiskReportUrl=http://127.0.0.1/risk\n");
    env.session->grant({QStringLiteral("PayOff")});
    price("00005", 62, 60);
    bod("00005", 1000, 60);
    openView();
    // The risk report belongs to i-Mode.
    EXPECT_FALSE(view->FRisKReportMenu->isVisible());
    EXPECT_TRUE(view->FOptionsPayOff->isVisible());
    // Switched to i-Mode just while the view is built and then back. The menu item is still
    // visible afterwards, so its visibility is decided when the view opens.
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    openView();
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    EXPECT_TRUE(view->FRisKReportMenu->isVisible());
    {
        kx2test::DialogAnswerer answers{rt::mrOk};
        // With no account there is nothing to report on: the user is told, and the executor must
        // not be called.
        view->FRisKReportMenuClick();
        EXPECT_EQ(answers.lastText(), QStringLiteral("Account is not selected"));
    }
    EXPECT_TRUE(opened.isEmpty());
    view->SetAccount(QStringLiteral("A1"));
    view->FRisKReportMenuClick();
    // The payoff function takes its symbol from the current row, so the first holding is made
    // current before the click.
    view->FPositionGrid->SelectCell(0, 1);
    view->FOptionsPayOffClick();
    EXPECT_EQ(opened, QStringList({QStringLiteral("PortfolioRiskReport|A1"),
                                   QStringLiteral("Options PayOff|Account=A1,Symbol=00005")}));
    registry.OnExecuteFunction = saved;
}

// A double-clicked row brings the price view forward (opening one when none is open) for a
// user with the price view's right, then copies the row into the tickets.
TEST_F(PositionViews, ACopiedRowBringsThePriceViewForwardWithItsRight) {
    // Records the function ids alone, since the question is whether the price view is asked for
    // and not with which parameters.
    QStringList opened;
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    auto saved = registry.OnExecuteFunction;
    registry.OnExecuteFunction = [&](QObject*, const QString& id, const QStringList&) {
        opened << id;
    };
    int copied = 0;
    // Counts the copy orders that go out on the event channel, which is where the order tickets
    // would receive them.
    TNotifyHandle copies = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COPYORDER, [&](TObjectRef, TObjectRef) { ++copied; }, this);
    // Run without the right first, because the session is kept between the rounds and a granted
    // entitlement stays.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right);
        opened.clear();
        copied = 0;
        if (right)
            env.session->grant({QStringLiteral("AMSPrice")});
        showTwoPositions();
        view->FPositionGrid->SelectCell(0, 1);
        view->FPositionGridDblClick();
        EXPECT_EQ(opened, right ? QStringList{"AMSPrice"} : QStringList());
        // The row is copied in both rounds: the right governs the price view and not the copy.
        EXPECT_EQ(copied, 1);
    }
    registry.OnExecuteFunction = saved;
}

// Rows switched off are closed up, not left blank, so the place of a box shows how many rows stand
// ahead of it. Four rows fill one column and the next starts beside it: the market value moves
// from the third place (2, 1) to the fifth (0, 3) when PVShowWebTL adds two rows.
TEST_F(PositionViews, HiddenSummaryRowsLeaveNoGaps) {
    struct {
        QByteArray clientApp;
        const char* box;
        int row, column;
    } cases[] = {
        // Without the internet, approval, projection and interest rows the market value follows
        // the two limits.
        {"PVColumn=SYMBOL,QUANTITY\n", "FTMVMo", 2, 1},
        {"PVColumn=SYMBOL,QUANTITY\nPVShowWebTL=Y\n", "FTMVMo", 0, 3},
        // Without the Accept Val column the cash balance takes the acceptable value's place.
        {"PVColumn=SYMBOL,QUANTITY\n", "FRCBMo", 3, 1},
        {"PVColumn=SYMBOL,QUANTITY,ACCPVAL\n", "FRCBMo", 0, 3},
    };
    for (const auto& c : cases) {
        configure(c.clientApp);
        openView();
        // The values stand in grid columns 1 and 3, beside their captions, so column 3 means the
        // second column of figures.
        EXPECT_EQ(summaryCell(view->FAcctSumTab, c.box), std::make_pair(c.row, c.column)) << c.clientApp.constData();
    }
}

// Squeezes the view in width and in height and widens it again. The generic sheet answers a narrow
// frame by stacking its columns and scrolls only downwards, whereas the Futures sheet does not
// wrap and scrolls sideways.
TEST_F(PositionViews, SummaryWrapsScrollsAndPaintsItsOwnTabs) {
    configure("NewPVMode=25\n");
    openView();
    QWidget* sheet = view->FAcctSumTab;
    ASSERT_EQ(view->ActiveSummarySheet(), sheet);
    // Taken once from the view, so the widths below are set relative to the real limit and hold
    // for any font.
    const int wrapWidth = view->SummaryWrapWidth(sheet);
    auto rowOf = [&](const char* box) { return summaryCell(sheet, box); };
    // Wide enough: every column side by side; the fifth shown row heads the second column.
    view->resize(wrapWidth + 100, 400);
    // Handles the pending resize events first, since the wrapping is decided in response to them.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->SummaryWrapped(sheet));
    EXPECT_EQ(rowOf("FRCBMo"), std::make_pair(0, 3));
    // Too narrow (the frame less 12 pixels is no wider than the rows): the left panel stands
    // above the rest, which starts again in the first column.
    view->resize(wrapWidth + 11, 400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->SummaryWrapped(sheet));
    // The four rows of the left panel take rows 0 to 3, so the cash balance, first of the next
    // column, moves from (0, 3) to (4, 1).
    EXPECT_EQ(rowOf("FRCBMo"), std::make_pair(4, 1));
    EXPECT_EQ(rowOf("FITLMo"), std::make_pair(0, 1));
    view->resize(wrapWidth + 100, 400);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->SummaryWrapped(sheet));

    // The splitter squeezes the summary: its sheet scrolls down, not sideways; given room
    // again the bar goes.
    QScrollArea* box = view->SummaryBox(sheet);
    const int total = view->FAcctSumSpter->height();
    view->FAcctSumSpter->setSizes({60, total - 60});
    // Called by hand, because setting the sizes in code does not send the signal that dragging the
    // handle would.
    view->FAcctSumSpterMoved();
    // The scroll bar appears while events are handled, so the test polls for up to 2 seconds
    // instead of looking once.
    EXPECT_TRUE(kx2test::waitUntil([&] { return box->verticalScrollBar()->isVisible(); }, 2000));
    EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
    // The room is taken from the height the sheet says it needs plus 60 pixels, so the bar must go
    // whatever the font.
    view->FAcctSumSpter->setSizes({view->SummaryNeededSize(sheet).height() + 60, total - 200});
    view->FAcctSumSpterMoved();
    EXPECT_TRUE(kx2test::waitUntil([&] { return !box->verticalScrollBar()->isVisible(); }, 2000));
    // A sheet that does not wrap, in a frame narrower than its rows: a sideways bar.
    view->resize(300, 400);
    view->FAcctSumPageCtrl->setCurrentIndex(1);
    // Confirms that the tab change reached the Futures sheet before its scroll box is used.
    ASSERT_EQ(view->ActiveSummarySheet(), view->tabFutures);
    QScrollArea* futures = view->SummaryBox(view->tabFutures);
    EXPECT_TRUE(kx2test::waitUntil([&] { return futures->horizontalScrollBar()->isVisible(); }, 2000));
    view->resize(view->SummaryNeededSize(view->tabFutures).width() + 100, 400);
    EXPECT_TRUE(kx2test::waitUntil([&] { return !futures->horizontalScrollBar()->isVisible(); }, 2000));

}

// Bit 64 on its own shows the VRSK sheet. It is made both narrow and low, so a sideways bar would
// have reason to appear, yet the one expected is the vertical bar.
TEST_F(PositionViews, TheVRSKSummaryScrollsOnlyDownAndBelow168Pixels) {
    configure("NewPVMode=64\n");
    openView();
    QWidget* sheet = view->FVRSKSumTab;
    ASSERT_EQ(view->ActiveSummarySheet(), sheet);
    QScrollArea* box = view->SummaryBox(sheet);
    view->resize(250, 500);
    const int total = view->FAcctSumSpter->height();
    view->FAcctSumSpter->setSizes({120, total - 120});
    view->FAcctSumSpterMoved();
    EXPECT_TRUE(kx2test::waitUntil([&] { return box->verticalScrollBar()->isVisible(); }, 2000));
    EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
    // The content keeps at least this height, and it is the scroll area that gives way when less
    // is left for the summary.
    EXPECT_GE(box->widget()->minimumHeight(), 168);
}

TEST_F(PositionViews, BothViewsPaintTheirSummaryTabsAndSplitterInTheSchemesColours) {
    configure("NewPVMode=25\n");
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), QStringLiteral("TestScheme"));
    // The colour numbers have red in the lowest byte and blue in the highest of the three.
    // $000000FF is therefore red, $0000FF00 green, $00FF0000 blue, and $00FFFF00 gives the
    // splitter's "#00ffff".
    cfg.StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("coActiveTabColor"), QStringLiteral("$000000FF"));
    cfg.StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("coTabColor"), QStringLiteral("$0000FF00"));
    cfg.StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("TitleFontColor"), QStringLiteral("$00FF0000"));
    cfg.StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("SplitterColor"), QStringLiteral("$00FFFF00"));
    openView();
    monitor = std::make_unique<TKx2PositionMonFrm>();
    monitor->InitMonitor(monitor.get());
    monitor->show();
    // Sent after both forms exist, so that each repaints from the scheme stored above.
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::COLORUPDATE, nullptr);
    struct {
        const char* view;
        rt::TOwnerDrawTabBar* tabs;
        QSplitter* splitter;
        int count;
    } cases[] = {
        {"extended view", view->FAcctSumPageCtrl, view->FAcctSumSpter, 3},
        {"monitor", monitor->pgcSummary, monitor->splSummary, 1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.tabs->count(), c.count) << c.view;
        EXPECT_TRUE(c.splitter->styleSheet().contains(QStringLiteral("#00ffff"))) << c.view;
        // Paints the tab bar into an image and inspects the pixels, because it draws its tabs
        // itself. The white background differs from the three colours looked for.
        QImage image(c.tabs->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        c.tabs->render(&image);
        // The active tab in the active-tab colour, the others in the tab colour, each caption
        // in the title colour.
        for (int i = 0; i < c.tabs->count(); ++i) {
            const QRect r = c.tabs->buttonRect(i);
            const QColor fill = i == c.tabs->currentIndex() ? QColor(255, 0, 0) : QColor(0, 255, 0);
            // Taken at the lower left corner of the tab, inside its edge and away from the
            // caption, so the fill is what is read.
            EXPECT_EQ(image.pixelColor(r.left() + 1, r.bottom() - 1), fill) << c.view << " " << i;
            // Searches the tab for one pixel in the pure title colour. One is enough, since the
            // edges of letters may be blended with the background.
            bool caption = false;
            for (int x = r.left(); x <= r.right() && !caption; ++x)
                for (int y = r.top(); y <= r.bottom() && !caption; ++y)
                    caption = image.pixelColor(x, y) == QColor(0, 0, 255);
            EXPECT_TRUE(caption) << c.view << " " << i;
        }
    }
    // The monitor's summary strip stands below its grid, never squeezed below 30 pixels.
    EXPECT_EQ(monitor->splSummary->widget(0), static_cast<QWidget*>(monitor->FPositionGrid));
    EXPECT_EQ(monitor->splSummary->widget(1), monitor->pnlSummary);
    EXPECT_EQ(monitor->pnlSummary->minimumHeight(), 30);
}

// A column must be as wide as the widest of its caption and its texts, checked for an empty grid,
// with data and after a change of font.
TEST_F(PositionViews, MonitorColumnsAreNeverNarrowerThanTheirCaptionsAndTexts) {
    price("HSIZ4", 20000, 19900, 2, QStringLiteral("HKD"), {}, QStringLiteral("HKFE"));
    // Six digits, so the quantity with its separator is a wide text and its column has to follow
    // it.
    bod("HSIZ4", 123456, 19800);
    portfolios.held[QStringLiteral("F1")] = portfolio.get();
    monitor = std::make_unique<TKx2PositionMonFrm>();
    monitor->InitMonitor(monitor.get());
    monitor->show();
    // Names the columns whose text does not fit. An empty result means that none is cut off, and
    // on failure the message says which one is.
    auto cut = [&] { return clippedColumns(*monitor->FPositionGrid); };
    // The captions alone, before any account, then with the account's rows.
    EXPECT_EQ(cut(), "");
    monitor->SetAccount(QStringLiteral("F1"));
    ASSERT_FALSE(monitor->Rows().isEmpty());
    EXPECT_EQ(cut(), "");
    // A pushed font as wide as the header's keeps every column whole.
    QFont wide(QStringLiteral("Courier New"), 14, QFont::Bold);
    monitor->ApplyGridFont(&wide);
    // The rows are refreshed after the font is applied, so the widths are checked against texts
    // drawn in the new font.
    monitor->RefreshPositions();
    EXPECT_EQ(cut(), "");
}
