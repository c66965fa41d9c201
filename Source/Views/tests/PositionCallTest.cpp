#include "AccountViewsTest.h"

#include "AccountModel.h"
#include "AcctEdit.h"
#include "GlobalSelection.h"
#include "Kx2AcctGroupList.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PositionCallViewFrm.h"
#include "Kx2Utils.h"
#include "PortfolioList.h"
#include "PosCallPortfolio.h"
#include "RiskManModel.h"
#include "Kx2EventMgr.h"
#include "iAccountModel.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "FennickSet.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include "DialogAnswerer.h"
#include "rtStringGrid.h"
#include "SymbolHistoryEdit.h"
#include "rtStringList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "DrawnText.h"
#include "rtStringGrid.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Rows are written as brace lists, so the order of the fields counts and trailing ones may be left
// out: {"A2", "00005", 300, 60, "OTHER"} sets the user and leaves the opening and short quantities
// at 0.
struct Holding {
    const char* account;
    const char* symbol;
    double currentLong;
    double price = 10;
    const char* user = "DEALER";
    double bodLong = 0, currentShort = 0, bodShort = 0;
    const char* linked = "";  // the symbol it converts to
};

// The position-call model over a fixed list of holdings, answering at once as the database
// model does.
class FakePosCall : public TPosCallPortfolio {
public:
    // Tests may replace this between two searches; the view sees the change with the next load or
    // not at all.
    std::vector<Holding> holdings;
    // One entry for each load, such as "symbol:00005". Comparing the whole list shows both that a
    // search happened and that it happened only once.
    QStringList asked;
    // Each load picks a row key that is unique within its result. Here the symbol is the same
    // throughout, so the account is the key.
    void LoadBySymbol(const QString& symbol) override {
        asked << "symbol:" + symbol;
        fill(BySymbol, [&](const Holding& h) { return symbol == QLatin1String(h.symbol); },
             [](const TPositionCallData& r) { return r.Account; });
        announceAccountList(BySymbol);
    }
    // With one account the symbol tells the rows apart.
    void LoadByAccount(const QString& account) override {
        asked << "account:" + account;
        fill(ByAccount, [&](const Holding& h) { return account == QLatin1String(h.account); },
             [](const TPositionCallData& r) { return r.Symbol; });
        announceAccountList(ByAccount);
    }
    // The accounts arrive as one comma-separated text. Rows can share an account or a symbol here,
    // so the key needs both, as in "A1_00005".
    void LoadByAccountGroup(const QString& accounts) override {
        asked << "group:" + accounts;
        const QStringList ids = accounts.split(u',');
        fill(ByAccountGroup, [&](const Holding& h) { return ids.contains(QLatin1String(h.account)); },
             [](const TPositionCallData& r) { return r.Account + u'_' + r.Symbol; });
        announceGroupList();
    }

private:
    template <class Keep, class Key>
    void fill(TPositionCallList& list, Keep keep, Key key) {
        // Rows of the earlier answer are dropped here, so a test must fetch its row pointers again
        // after a new search.
        list.Clear();
        // Rows are added in the order of the holdings, which lets tests reach them by index with
        // GetItem.
        for (const Holding& h : holdings) {
            if (!keep(h))
                continue;
            std::unique_ptr<TPositionCallData> row = newRow(list);
            row->Account = QString::fromLatin1(h.account);
            row->Symbol = QString::fromLatin1(h.symbol);
            row->UserNo = QString::fromLatin1(h.user);
            row->CurrentLong = h.currentLong;
            row->BODLong = h.bodLong;
            row->CurrentShort = h.currentShort;
            row->BODShort = h.bodShort;
            row->StaticKey = QString::fromLatin1(h.linked);
            row->Price = h.price;
            row->ProductType = 1;
            row->Currency = QStringLiteral("HKD");
            // The key is taken before the call, because the row is moved away in it and the order
            // in which arguments are evaluated is not fixed.
            const QString k = key(*row);
            list.Add(k, std::move(row));
        }
    }
};

class PositionCall : public AccountViewsTest {
protected:
    void SetUp() override {
        AccountViewsTest::SetUp();
        // The shared pointer refers to the fixture's own member, so TearDown has to clear it
        // before the fixture goes.
        TPosCallPortfolio::SetInstance(&model);
        env.session->grant({QStringLiteral("FindClntByPos")});
    }
    void TearDown() override {
        // The view goes first, while the model it is bound to is still registered.
        view.reset();
        TKx2AcctGroupList::ResetInstance();
        TPosCallPortfolio::SetInstance(nullptr);
        AccountViewsTest::TearDown();
    }
    TKx2PositionCallViewFrm* open(bool closePosition = true) {
        // The right is granted to the session and not taken back, so a test that needs the view
        // without it must call open(false) before open(true).
        if (closePosition)
            env.session->grant({QStringLiteral("ORDClosePosition")});
        // The old view must be gone before Clone is called. Clone would otherwise return that same
        // view, and the second reset would free the object it had just been given.
        view.reset();
        view.reset(static_cast<TKx2PositionCallViewFrm*>(TKx2PositionCallViewFrm().Clone()));
        // Stands in for the order entry: each order becomes a text such as "A1 00005 sell 6000",
        // and each batch must be marked as closing.
        view->OnAddOrder = [this](const QList<TzubOrder*>& orders, void*, bool close) {
            EXPECT_TRUE(close);
            for (const TzubOrder* o : orders)
                placed << QStringLiteral("%1 %2 %3 %4").arg(o->account, o->symbol, o->side ? "sell" : "buy").arg(o->qty, 0, 'f', 0);
            return true;
        };
        return view.get();
    }
    // The handler is called by hand after the index is set, so it also runs when the index does
    // not change.
    void mode(int index) {
        view->FPosCBBox->setCurrentIndex(index);
        view->FPosCBBoxChange();
    }
    void findSymbol(const char* symbol) {
        mode(0);
        view->FSymbolEdit->setEditText(QString::fromLatin1(symbol));
        view->FFindBtnClick();
    }
    void findAccount(const char* account) {
        mode(1);
        view->FAcctEdit->setText(QString::fromLatin1(account));
        view->FFindBtnClick();
    }
    // Counts the caption row and the total row too: three holdings give 5.
    int rows() const { return view->FPosCallGrid->RowCount(); }
    QString total(int id) const { return view->Cell(id, rows() - 1); }
    // Starts below the captions and runs to the total row, whose cell comes last. Tests that want
    // the holdings alone cut it off with mid(0, 3).
    QStringList column(int id) const {
        QStringList cells;
        for (int r = 1; r < rows(); ++r)
            cells << view->Cell(id, r);
        return cells;
    }

    FakePosCall model;
    std::unique_ptr<TKx2PositionCallViewFrm> view;
    QStringList placed;
};

using V = TKx2PositionCallViewFrm;

TEST_F(PositionCall, OfferedOnceOutsideIModeAndQux) {
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("PositionCallView");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);
    EXPECT_EQ(function->GetRequireEntitlement(), QStringLiteral("FindClntByPos"));
    // Only mode 1 and the qux setting take the function away. The setting is compared without
    // regard to letter case, and it counts in mode 2 as well.
    struct {
        const char* name;
        int mode;
        const char* positionView;
        bool offered;
    } cases[] = {
        {"DB-Mode", 0, "", true},   {"AE-Mode", 2, "", true},  {"i-Mode", 1, "", false},
        {"qux", 0, "qux", false},   {"QUX", 2, "QUX", false},
    };
    for (const auto& c : cases) {
        TKx2ApplicationProfile::GetInstance().Mode = c.mode;
        setting("PositionView", c.positionView);
        EXPECT_EQ(function->GetIsVisible(), c.offered) << c.name;
    }
    // Back to the default, as the profile outlives this test.
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    open();
    EXPECT_EQ(view->Clone(), view.get()) << "one view";
    EXPECT_EQ(view->GetMenuCaption(), QStringLiteral("Find Client by Position"));
    EXPECT_EQ(view->GetFrameMenuItemIndex(), 9);
    // 405 is the width of the panel with a mode box of 204 pixels; whatever the box grows beyond
    // that is added.
    EXPECT_EQ(view->FFilterPanel->width(), 405 + view->FPosCBBox->width() - 204);
    EXPECT_FALSE(view->FClosePos->isHidden());
}

TEST_F(PositionCall, CaptionsMenuOrderAndFilterWidthsFollowTheCategoryStyle) {
    struct {
        const char* style;
        QStringList modes;
        int order, width, userFilterWidth;
    } cases[] = {
        {"Y",
         {"Account Search by Product", "Product Search by Account", "Find Position by Account Group"},
         4, 430, 530},
        {"N",
         {"Find Client by Position", "Find Position by Client", "Find Position by Account Group"},
         9, 405, 505},
    };
    // A copy of each case, since its widths are changed below.
    for (auto c : cases) {
        setting("NewCategoryStyle", c.style);
        setting("FCBP_UserFilter", "N");
        // The style is remembered once it has been read, so a changed setting takes effect only
        // after this call. It is repeated at the end for the tests that follow.
        V::ForgetCategoryStyle();
        open();
        QStringList modes;
        for (int i = 0; i < view->FPosCBBox->count(); ++i)
            modes << view->FPosCBBox->itemText(i);
        EXPECT_EQ(modes, c.modes) << c.style;
        EXPECT_EQ(view->GetMenuCaption(), c.modes.front()) << c.style;
        EXPECT_EQ(view->GetTitleCaption(), c.modes.front()) << c.style;
        EXPECT_EQ(view->GetFrameMenuItemIndex(), c.order) << c.style;
        // The mode box grows past its 204 pixels only as far as its longest mode needs, and
        // the filter panel with it.
        const int grown = view->FPosCBBox->width() - 204;
        EXPECT_GE(grown, 0) << c.style;
        // With a box of 230 pixels, for example, 26 are added, and the expected 430 becomes 456.
        c.width += grown;
        c.userFilterWidth += grown;
        EXPECT_EQ(view->FFilterPanel->width(), c.width) << c.style;
        // Each caption of the style picks its own search mode.
        mode(1);
        EXPECT_TRUE(view->FAcctEdit->isVisibleTo(view.get())) << c.style;
        mode(2);
        EXPECT_TRUE(view->FAcctGroupBox->isVisibleTo(view.get())) << c.style;
        EXPECT_EQ(view->FFilterPanel->width(), c.width) << c.style;
        setting("FCBP_UserFilter", "Y");
        // The view is built anew so that it picks up the user filter, which makes the panel 100
        // pixels wider: 430 becomes 530 and 405 becomes 505.
        open();
        mode(0);
        EXPECT_EQ(view->FFilterPanel->width(), c.userFilterWidth) << c.style;
    }
    V::ForgetCategoryStyle();
}

TEST_F(PositionCall, ButtonsAndColumnsHoldTheirCaptionsWhole) {
    open();
    view->resize(960, 400);
    view->show();
    // Drawing the view once brings layout and column widths to their final state before they are
    // measured.
    view->grab();
    // Data boxes (symbol, account, user, group) are left out: they hold what is typed.
    const QSet<const QWidget*> data = {view->FSymbolEdit, view->FAcctEdit, view->FUserFilterCBBox, view->FAcctGroupBox};
    EXPECT_EQ(kx2test::captionFaults(view.get(), true, {}, data).join("; ").toStdString(), "");
    // Every search mode's name is whole in the closed mode box, in its bold font.
    for (int i = 0; i < view->FPosCBBox->count(); ++i) {
        const QString caption = view->FPosCBBox->itemText(i);
        QStyleOptionComboBox option;
        option.initFrom(view->FPosCBBox);
        // Asks the style for the part of the box that shows text, because the full width also
        // covers the arrow and the frame.
        const QRect text = view->FPosCBBox->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                      QStyle::SC_ComboBoxEditField, view->FPosCBBox);
        EXPECT_GE(text.width(), view->FPosCBBox->fontMetrics().horizontalAdvance(caption)) << caption.toStdString();
    }
    // Returns the clipped columns as text, so that a failure names them.
    auto cut = [&] { return clippedColumns(*view->FPosCallGrid); };
    EXPECT_EQ(cut(), "");
    // A result's texts wider than the captions widen their columns.
    model.holdings = {{"A-LONG-ACCOUNT-NUMBER-0001", "00005", 123456789, 60}};
    findSymbol("00005");
    // One caption row, one holding and the total row.
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cut(), "");
}

TEST_F(PositionCall, RowsKeepTheGridsColourWhereTheSchemeNamesNone) {
    setting("Color", "TestScheme");
    // Only this one colour is set in the scheme; the others the view looks for are missing, which
    // is what the checks below rest on.
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("SBColor"),
                                                QStringLiteral("$00EEEEEE"));
    model.holdings = {{"A1", "00005", 1000, 60}, {"A2", "00005", 300, 60}, {"A3", "00005", 500, 60}};
    open();
    findSymbol("00005");
    ASSERT_EQ(rows(), 5);
    // Column 0, row 1: the first row takes the scheme's colour and the second falls back, so the
    // colours alternate by row.
    EXPECT_EQ(view->FPosCallGrid->CellColor(0, 1), rt::TColor(0x00EEEEEE));
    // Nor does the scheme name the grid's background: the window colour.
    EXPECT_EQ(view->FPosCallGrid->CellColor(0, 2), rt::clWindow);
    // Nor a selection colour: selected rows keep the grid's highlight, not black.
    EXPECT_EQ(view->FPosCallGrid->SelectedColor(), rt::clHighlight);
}

TEST_F(PositionCall, TheFilterBoxesTakeTheSchemesBorderAndArrowColours) {
    setting("Color", "TestScheme");
    auto& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("coBorderColor"), QStringLiteral("$00123456"));
    store.StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("coArrowColor"), QStringLiteral("$00654321"));
    store.StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("NormalInputBackColor"),
                        QStringLiteral("$00ABCDEF"));
    open();
    // The symbol field is of a more special type than the other three and needs the cast, because
    // a brace list in a loop must have one element type.
    for (Fennick::TColorCombobox* box : {view->FPosCBBox, view->FAcctGroupBox, view->FUserFilterCBBox,
                                         static_cast<Fennick::TColorCombobox*>(view->FSymbolEdit)}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->BorderColor(), rt::TColor(0x00123456));
        EXPECT_EQ(box->ArrowColor(), rt::TColor(0x00654321));
    }
    EXPECT_EQ(view->FPosCBBox->Color(), rt::TColor(0x00ABCDEF));
    EXPECT_EQ(view->FAcctEdit->BorderColor(), rt::TColor(0x00123456));
    // A scheme change reaches them as well.
    store.StoreIniValue(QStringLiteral("TestScheme"), QStringLiteral("coArrowColor"), QStringLiteral("$00000080"));
    // Makes the open view read the stored colours again; no new view is needed.
    view->OnColorUpdate();
    EXPECT_EQ(view->FAcctGroupBox->ArrowColor(), rt::TColor(0x00000080));
    // The drawn arrow is the scheme's colour.
    view->FPosCBBox->resize(204, 22);
    // The box was given a known size above, so its arrow lies within the last 20 pixels. The loops
    // look for one pixel of exactly the arrow colour there and stop at the first.
    const QImage face = view->FPosCBBox->grab().toImage();
    bool arrowDrawn = false;
    for (int x = face.width() - 20; x < face.width() && !arrowDrawn; ++x)
        for (int y = 0; y < face.height() && !arrowDrawn; ++y)
            arrowDrawn = face.pixelColor(x, y) == rt::toQColor(rt::TColor(0x00000080));
    EXPECT_TRUE(arrowDrawn);
}

TEST_F(PositionCall, WithoutClosePositionEditGroupTakesItsPlace) {
    // The view without the right has to come first, since the right stays with the session once it
    // is granted. The place in the layout is 3 while the close button is absent and 4 when it is
    // shown.
    open(false);
    EXPECT_TRUE(view->FClosePos->isHidden());
    EXPECT_EQ(view->FEditAcctGroup->parentWidget()->layout()->indexOf(view->FEditAcctGroup), 3);
    open(true);
    EXPECT_EQ(view->FEditAcctGroup->parentWidget()->layout()->indexOf(view->FEditAcctGroup), 4);
}

TEST_F(PositionCall, ABySymbolResultSumsItsRowsIntoTheTotalRow) {
    model.holdings = {{"A1", "00005", 1000, 60}, {"A2", "00005", -300, 60, "OTHER"}, {"A3", "00005", 500, 60, "OTHER"}};
    open();
    findSymbol("00005");
    ASSERT_EQ(rows(), 5);
    EXPECT_EQ(column(V::colAccount), QStringList({"A1", "A2", "A3", ""}));
    EXPECT_EQ(total(V::colSymbol), QStringLiteral("Total"));
    // 1000 - 300 + 500 gives 1,200. For the value only the long rows count, 1000 * 60 + 500 * 60 =
    // 90,000; the -18,000 of A2 is left out.
    EXPECT_EQ(total(V::colQty), QStringLiteral("1,200"));
    // The short holding adds its quantity but no market value.
    EXPECT_EQ(total(V::colMktVal), QStringLiteral("90,000"));
    EXPECT_EQ(model.asked, QStringList({"symbol:00005"}));

    // Only negative holdings: the quantities count, the values do not.
    model.holdings = {{"A1", "00005", -100}, {"A2", "00005", -200}};
    // The same symbol is searched again; the model answers with the holdings just replaced.
    view->FFindBtnClick();
    EXPECT_EQ(total(V::colQty), QStringLiteral("-300"));
    EXPECT_EQ(total(V::colMktVal), QStringLiteral("0"));
    // Nothing at all to total: the total row stays empty.
    model.holdings = {{"A1", "00005", 0}};
    view->FFindBtnClick();
    // A result made up of a zero holding leaves even the word "Total" out, unlike the negative one
    // above, which shows it with a value of 0.
    EXPECT_EQ(total(V::colSymbol), QString());
}

TEST_F(PositionCall, TheUserFilterNarrowsRowsAndTotals) {
    setting("FCBP_UserFilter", "Y");
    model.holdings = {{"A1", "00005", 1000, 60}, {"A2", "00005", 300, 60, "OTHER"}};
    open();
    findSymbol("00005");
    EXPECT_EQ(view->FFilterPanel->width(), 505 + view->FPosCBBox->width() - 204);
    // Changing the text is enough to narrow the rows; no new search is started.
    view->FUserFilterCBBox->setEditText(QStringLiteral("OTHER"));
    EXPECT_EQ(column(V::colAccount), QStringList({"A2", ""}));
    EXPECT_EQ(total(V::colQty), QStringLiteral("300"));
    // An empty filter lets every user through again: 1000 + 300.
    view->FUserFilterCBBox->setEditText(QString());
    EXPECT_EQ(total(V::colQty), QStringLiteral("1,300"));
}

TEST_F(PositionCall, ByAccountFollowsTheSymbolOrderWhenAsked) {
    model.holdings = {{"A1", "HSIZ6", 1}, {"A1", "00700", 100}, {"A1", "00005", 100}};
    for (const char* compare : {"N", "Y"}) {
        setting("PositionSymbolCompare", compare);
        open();
        findAccount("A1");
        // With "N" the rows keep the order in which the model delivered them; with "Y" they are
        // sorted by symbol.
        EXPECT_EQ(column(V::colSymbol).mid(0, 3), *compare == 'Y' ? QStringList({"00005", "00700", "HSIZ6"})
                                                                   : QStringList({"HSIZ6", "00700", "00005"}))
            << compare;
    }
}

// Single row updates change the totals without drawing the whole grid. The test compares totals
// built up by 60 such updates with those of a full render.
TEST_F(PositionCall, RowUpdatesKeepTheTotalsOfAFullRender) {
    model.holdings = {{"A1", "00005", 1000, 60}, {"A2", "00005", 300, 60}, {"A3", "00005", 500, 60}};
    open();
    findSymbol("00005");
    // Moving the Symbol column first changes nothing of how rows are found.
    view->PosCallGridMove(view->ColumnOf(V::colSymbol), 0);
    EXPECT_EQ(view->ColumnOf(V::colSymbol), 0);
    // The fixed seed gives the same steps in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int step = 0; step < 60; ++step) {
        TPositionCallData* row = model.BySymbol.GetItem(random.bounded(3));
        // Prices run from 0 to 99, and the quantities below from -500 to 1999, because the upper
        // bound is not included.
        row->Price = random.bounded(100);
        // Zero and short holdings too: their value must leave the totals as it would a render.
        row->CurrentLong = double(random.bounded(-500, 2000));
        // Writing the fields alone tells the view nothing; this call is what makes it update the
        // row.
        row->OnChange(row);
        // Sorts at steps 0, 13, 26, 39 and 52. From then on a row's place in the grid need not
        // match its index in the model, so an update that went by index would hit the wrong row.
        if (step % 13 == 0)
            view->SortByColumn(view->ColumnOf(V::colQty));
    }
    // Taken before the full render below, which would cover up a drift in the running totals.
    const QStringList updated = {total(V::colQty), total(V::colMktVal)};
    view->ShowPositionCalls(&model.BySymbol);
    EXPECT_EQ(updated, QStringList({total(V::colQty), total(V::colMktVal)}));
    EXPECT_EQ(view->Cell(V::colSymbol, 1), QStringLiteral("00005"));
}

TEST_F(PositionCall, TwoHeaderClicksSortBothWaysWithTheTotalRowLast) {
    model.holdings = {{"A1", "00005", 200}, {"A2", "00005", 1000}, {"A3", "00005", 50}};
    open();
    findSymbol("00005");
    const int qty = view->ColumnOf(V::colQty);
    view->SortByColumn(qty);
    // The first click sorts from high to low, and by number: as text, "50" would come before
    // "1,000".
    EXPECT_EQ(column(V::colQty), QStringList({"1,000", "200", "50", "1,250"}));
    view->SortByColumn(qty);
    // The total 1,250 is the largest figure and would move to the top or the bottom if it took
    // part in the sort; it stays last both times.
    EXPECT_EQ(column(V::colQty), QStringList({"50", "200", "1,000", "1,250"}));
    EXPECT_EQ(total(V::colSymbol), QStringLiteral("Total"));
}

TEST_F(PositionCall, SellAllAndClosePositionPlaceWhatIsLeftToClose) {
    price("HSIZ6", 20000, 20000, 2);
    feed.staticImage(QStringLiteral("HSIZ6"), "22|2|");
    // A sell order of 4000 that is still open. It counts against the 10000 held by A1, so 6000 are
    // left to close.
    order("P1", "00005", 1, 4000, 60, 1, 0);
    portfolio->AddOrder(orders.back().get());
    // The three rows cover three cases: one partly on sale already, one of 3,000,000,000 shares,
    // more than a 32-bit integer holds and so cut to 2147483647, and a short one.
    model.holdings = {{"A1", "00005", 10000, 60}, {"A2", "00700", 3e9, 400}, {"A3", "HSIZ6", -5, 20000}};
    open();
    findSymbol("00005");
    view->FSymbolEdit->setEditText(QStringLiteral("00005"));
    kx2test::DialogAnswerer answers([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // All rows at once through the group search.
    accounts->AddCustomAccountGroup(QStringLiteral("G"));
    for (const char* id : {"A1", "A2", "A3"})
        accounts->AddAccountToGroup(QStringLiteral("G"), accounts->GetAccountInfo(QString::fromLatin1(id)));
    // Choosing the group mode loads the group at once, without pressing the find button.
    mode(2);
    ASSERT_EQ(rows(), 5);
    view->FSellBtnClick();
    // Selling all passes over the short row of A3.
    EXPECT_EQ(placed, QStringList({"A1 00005 sell 6000", "A2 00700 sell 2147483647"}));
    EXPECT_EQ(answers.lastText(), QStringLiteral("Do you want to sell all?"));
    placed.clear();
    view->FPosCallGrid->clearSelection();
    // Rows 1 to 3 are the holdings; row 4 is the total and is not selected.
    for (int r = 1; r <= 3; ++r)
        view->FPosCallGrid->setRowSelected(r, true);
    view->FClosePosClick();
    // Closing, unlike selling, also covers the short position by buying back its 5 contracts.
    EXPECT_EQ(placed, QStringList({"A1 00005 sell 6000", "A2 00700 sell 2147483647", "A3 HSIZ6 buy 5"}));
    EXPECT_EQ(answers.lastText(), QStringLiteral("Do you want to Close all?"));

    // One row of several: no question.
    placed.clear();
    // The number of dialogs so far, to show below that none has been added.
    const int asked = answers.count();
    view->FPosCallGrid->clearSelection();
    view->FPosCallGrid->setRowSelected(3, true);
    view->FClosePosClick();
    EXPECT_EQ(placed, QStringList({"A3 HSIZ6 buy 5"}));
    EXPECT_EQ(answers.count(), asked);
    // Everything already pending for sale: nothing to send.
    orders.back()->qty = 10000;
    // The same order is handed in again so that the portfolio takes in its new quantity: 10000
    // held less 10000 on sale leaves nothing.
    portfolio->AddOrder(orders.back().get());
    placed.clear();
    view->FPosCallGrid->clearSelection();
    view->FPosCallGrid->setRowSelected(1, true);
    view->FClosePosClick();
    EXPECT_TRUE(placed.isEmpty()) << placed.join(u';').toStdString();
}

TEST_F(PositionCall, AClosingOrderWithoutAPriceIsNotSent) {
    model.holdings = {{"A1", "00005", 1000, 0}};
    open();
    findSymbol("00005");
    kx2test::DialogAnswerer answers([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // The price of the only holding is 0, so no order is placed and the message names the symbol
    // concerned.
    view->FSellBtnClick();
    EXPECT_TRUE(placed.isEmpty());
    EXPECT_TRUE(answers.lastText().contains(QStringLiteral("00005"))) << answers.lastText().toStdString();
}

TEST_F(PositionCall, ADoubleClickCopiesALongRow) {
    model.holdings = {{"A1", "00005", 1000, 60}, {"A2", "00005", 0, 60}};
    open();
    findSymbol("00005");
    QStringList copied;
    // Receives the order that a double click prepares. The row of A2 holds 0 shares and must not
    // get here.
    view->OnOrderSelect = [&](QObject*, TzubOrder* o) {
        copied << QStringLiteral("%1 %2 %3").arg(o->account, o->symbol).arg(o->qty);
        return true;
    };
    for (int r : {1, 2}) {
        view->FPosCallGrid->clearSelection();
        view->FPosCallGrid->setRowSelected(r, true);
        view->GridDblClick();
    }
    EXPECT_EQ(copied, QStringList({"A1 00005 1000"}));
}

TEST_F(PositionCall, AnInvalidAccountIsToldExceptWhileALayoutLoads) {
    open();
    mode(1);
    // The same bad account is entered twice. Only the message depends on the flag; the model is
    // asked in neither case.
    for (bool restoring : {false, true}) {
        kx2test::DialogAnswerer answers([](const rt::DialogRequest&) { return int(rt::mrOk); });
        TKx2ApplicationProfile::GetInstance().LayoutRestoring = restoring;
        view->FAcctEdit->setText(QStringLiteral("NOSUCH"));
        view->LoadByAccount();
        EXPECT_EQ(answers.texts().contains(QStringLiteral("Account Invalid.")), !restoring) << restoring;
        EXPECT_TRUE(model.asked.isEmpty());
    }
    // The last pass leaves the flag set, and the profile is shared with other tests.
    TKx2ApplicationProfile::GetInstance().LayoutRestoring = false;
}

TEST_F(PositionCall, ASymbolTypedWithEnterLoadsAndJoinsTheSymbolHistory) {
    model.holdings = {{"A1", "00005", 1000}, {"A1", "hsiz4", 3}};
    open();
    view->show();
    mode(0);
    // Opening the view or choosing the mode may already have asked the model; the log starts
    // afresh so that it shows the key press alone.
    model.asked.clear();
    // The keys reach the box, which holds the focus and hands them to its line edit, as the
    // window system delivers them.
    view->FSymbolEdit->setFocus();
    QTest::keyClicks(view->FSymbolEdit, QStringLiteral("00005"));
    QTest::keyClick(view->FSymbolEdit, Qt::Key_Return);
    // Exactly one entry: the key passes through the box and its line edit, and must not start the
    // search in both.
    EXPECT_EQ(model.asked, QStringList({"symbol:00005"}));
    EXPECT_EQ(rows(), 3);
    // Enter met in the line edit itself finds once too.
    QLineEdit* typed = view->FSymbolEdit->lineEdit();
    model.asked.clear();
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(model.asked, QStringList({"symbol:00005"}));
    // The field is upper case and holds at most 50 characters.
    typed->clear();
    QTest::keyClicks(typed, QStringLiteral("hsiz4"));
    EXPECT_EQ(view->FSymbolEdit->currentText(), QStringLiteral("HSIZ4"));
    EXPECT_EQ(typed->maxLength(), 50);
    // Leaving the field puts the symbol into the history every symbol field offers.
    view->FSymbolEdit->DoExit();
    EXPECT_EQ(SymbolHistoryList().value(0), QStringLiteral("HSIZ4"));
}

TEST_F(PositionCall, ATypedAccountLoadsAndComesBackThroughTheSelection) {
    model.holdings = {{"A1", "00005", 1000}};
    open();
    mode(1);
    view->FAcctEdit->setText(QStringLiteral("A1"));
    view->FAcctEditExit();
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(10), QStringLiteral("A1"));
    // Two loads are expected: one from leaving the field, one when the selection just published
    // comes back to this view.
    EXPECT_EQ(model.asked, QStringList({"account:A1", "account:A1"}));
    // Another view's selection: followed unless independent.
    for (const char* independent : {"Y", "N"}) {
        model.asked.clear();
        setting("AcctIndependent", independent);
        // A different account is used in each pass, so that the second one is a real change of the
        // selection and not a repeat.
        TGlobalSelection::GetInstance().setValue(10, *independent == 'Y' ? "A2" : "A3");
        EXPECT_EQ(model.asked.isEmpty(), *independent == 'Y') << independent;
    }
}

TEST_F(PositionCall, OnlyATradeOfTheShownAccountReloadsIt) {
    // This local list hides the fixture's member of the same name. It is registered before the
    // view opens, so that the view can listen to it.
    TZUBOrderList orders;
    TZUBOrderBaseList::SetInstance(&orders);
    model.holdings = {{"A1", "00005", 1000}};
    open();
    findAccount("A1");
    for (const char* account : {"A2", "A1"}) {
        model.asked.clear();
        TzubTrade fill;
        fill.account = QString::fromLatin1(account);
        fill.symbol = QStringLiteral("00005");
        // Reports a trade as the order model would. A trade of A2 must leave the shown result of
        // A1 alone.
        orders.FireEvent(&fill);
        EXPECT_EQ(model.asked, QLatin1String(account) == QLatin1String("A1") ? QStringList({"account:A1"}) : QStringList())
            << account;
    }
    // The view listens to the local list and has to go before that list leaves scope.
    view.reset();
    TZUBOrderBaseList::SetInstance(nullptr);
}

TEST_F(PositionCall, AClosedViewLeavesTheModelUnbound) {
    model.holdings = {{"A1", "00005", 1000}};
    open();
    findSymbol("00005");
    EXPECT_TRUE(bool(model.OnSymbolUpdate));
    view.reset();
    // All three callbacks must be empty. A model that outlives the view would otherwise call into
    // a freed object.
    EXPECT_FALSE(model.OnSymbolUpdate || model.OnAccountUpdate || model.OnGroupUpdate);
    // A late answer finds no view.
    model.LoadBySymbol(QStringLiteral("00005"));
    EXPECT_EQ(TKx2PositionCallViewFrm::Instance(), nullptr);
}

// The one view outlives a session of the program: in the next session (a new position
// model, the last one freed) a selected account is looked up in the new model, and the view
// opened again shows that model's answers.
TEST_F(PositionCall, ALaterSessionsSearchAsksThatSessionsModel) {
    auto first = std::make_unique<FakePosCall>();
    first->holdings = {{"A1", "00005", 1000}};
    TPosCallPortfolio::SetInstance(first.get());
    open();
    mode(1);
    findAccount("A1");
    EXPECT_EQ(first->asked, QStringList({"account:A1"}));
    // The session ends with its model; the next one brings its own.
    TPosCallPortfolio::SetInstance(&model);
    first.reset();
    model.holdings = {{"A2", "00939", 2000}};
    // Only the selection changes here; the view was not opened again. The request must reach the
    // new model although the view was bound to the first.
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
    EXPECT_EQ(model.asked, QStringList({"account:A2"}));
    // Opening again returns the same view; the two checks that follow show it bound to the new
    // model and filled with its row.
    EXPECT_EQ(view->Clone(), view.get());
    EXPECT_TRUE(bool(model.OnAccountUpdate)) << "the view is bound to the new model";
    EXPECT_EQ(view->Cell(TKx2PositionCallViewFrm::colSymbol, 1), "00939");
}

TEST_F(PositionCall, AnEmptyExportHoldsTheHeadersAndOneEmptyRow) {
    open();
    const QString html = view->ExportLines().join(u'\n');
    EXPECT_TRUE(html.contains(QStringLiteral("User: DEALER"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Accept Val(HKD)")));
    // Counts the opening row tags of the whole page, so an additional or a missing row shows.
    EXPECT_EQ(html.count(QStringLiteral("<tr")), 3) << html.toStdString();
}

TEST_F(PositionCall, TheLayoutBringsBackTheGroupWhileItExists) {
    model.holdings = {{"A1", "00005", 1000}, {"A2", "00700", 300}};
    for (const char* g : {"G1", "G2"})
        accounts->AddCustomAccountGroup(QString::fromLatin1(g));
    accounts->AddAccountToGroup(QStringLiteral("G1"), accounts->GetAccountInfo(QStringLiteral("A1")));
    accounts->AddAccountToGroup(QStringLiteral("G2"), accounts->GetAccountInfo(QStringLiteral("A2")));
    open();
    mode(2);
    // Setting the index is followed by the handler, which makes the view take over the group
    // before the layout is saved.
    view->FAcctGroupBox->setCurrentIndex(view->FAcctGroupBox->findText(QStringLiteral("G2")));
    view->cbbAcctGroupChange();
    const QByteArray saved = view->GetLayoutData();
    // The pass that keeps the group must come first, as the other one deletes G2 for good.
    for (bool groupKept : {true, false}) {
        if (!groupKept)
            accounts->DeleteAccountGroup(QStringLiteral("G2"));
        open();
        view->SetLayoutData(saved);
        EXPECT_EQ(view->SearchMode(), V::byGroup);
        // If the saved group is gone, the search mode is still restored and the remaining group G1
        // is loaded instead.
        EXPECT_EQ(view->CurrentGroup(), groupKept ? QStringLiteral("G2") : QStringLiteral("G1")) << groupKept;
        EXPECT_EQ(view->Cell(V::colAccount, 1), groupKept ? QStringLiteral("A2") : QStringLiteral("A1")) << groupKept;
    }
}

}  // namespace

TEST_F(PositionCall, LinkedSymbolsFollowEachOtherWithTotalHintsAlsoAfterUpdates) {
    TRiskManModel risk;
    // Registered before the view opens, so that the view can hear of the record applied later on.
    TRiskManModel::SetInstance(&risk);
    TRiskManRecord convert;
    convert.TargetSystem = QStringLiteral("ORD");
    convert.ReceiverType = QStringLiteral("10");
    convert.ReceiverID = QStringLiteral("A1");
    convert.Attribute = QStringLiteral("AutoConvertSym");
    // The key is made from the four fields above, so it can only be built once they are filled.
    convert.Key = TRiskManRecord::MakeKey(convert.TargetSystem, convert.ReceiverType, convert.ReceiverID, convert.Attribute);
    convert.Value = QStringLiteral("Y");
    // 00005 converts to 80005, listed two rows further down; 00700 links to itself, as most
    // stocks' static data does.
    model.holdings = {{"A1", "00005", 1000, 60, "DEALER", 400, 0, 0, "80005"},
                      {"A1", "00700", 500, 300, "DEALER", 0, 0, 0, "00700"},
                      {"A1", "80005", 200, 55, "DEALER", 100}};
    open();
    findAccount("A1");
    // Without the attribute the rows keep the model's order and carry no hints.
    EXPECT_EQ(column(V::colSymbol).mid(0, 3), QStringList({"00005", "00700", "80005"}));
    EXPECT_TRUE(view->FPosCallGrid->CellHint(view->ColumnOf(V::colQty), 1).isEmpty());
    // The attribute arrives for the shown account: the result is drawn again, linked.
    convert.Status = rmRecStatusTrue;
    // No search follows this call; the new order below comes from the record update alone.
    risk.ApplyRecordUpdate(convert);
    EXPECT_EQ(column(V::colSymbol).mid(0, 3), QStringList({"00005", "80005", "00700"}));
    // The hints add up both rows of the pair: 1000 + 200 held now, 400 + 100 at the opening, and
    // no short quantity. 00700 adds nothing to them.
    const struct {
        int id;
        const char* hint;
    } hints[] = {{V::colQty, "Total Qty: 1,200"}, {V::colOpeningQty, "Total Qty: 500"}, {V::colSQty, "Total Qty: 0"}};
    for (const auto& h : hints)
        EXPECT_EQ(view->FPosCallGrid->CellHint(view->ColumnOf(h.id), 1), QLatin1String(h.hint)) << h.id;
    // Row 3 is 00700, which names itself as its partner and so has nothing to be added to.
    EXPECT_TRUE(view->FPosCallGrid->CellHint(view->ColumnOf(V::colQty), 3).isEmpty());

    // A sort parts them; an update of the linking row brings it back behind its partner,
    // with hints on both rows from the new quantities, and totals as a full render gives.
    view->SortByColumn(view->ColumnOf(V::colQty));
    // The second sort turns the order to low to high: 200, 500 and 1000.
    view->SortByColumn(view->ColumnOf(V::colQty));
    ASSERT_EQ(column(V::colSymbol).mid(0, 3), QStringList({"80005", "00700", "00005"}));
    // The hints moved with their row.
    EXPECT_TRUE(view->FPosCallGrid->CellHint(view->ColumnOf(V::colQty), 1).isEmpty());
    EXPECT_EQ(view->FPosCallGrid->CellHint(view->ColumnOf(V::colQty), 3), QStringLiteral("Total Qty: 1,200"));
    // The model's list is not touched by sorting the grid, so index 0 is still the first holding
    // although it now stands in row 3.
    TPositionCallData* row = model.ByAccount.GetItem(0);
    ASSERT_EQ(row->Symbol, QStringLiteral("00005"));
    row->CurrentLong = 1500;
    // The updated row moves up behind 80005 and pushes 00700 down, and both hints now read 1500 +
    // 200 = 1,700.
    row->OnChange(row);
    EXPECT_EQ(column(V::colSymbol).mid(0, 3), QStringList({"80005", "00005", "00700"}));
    EXPECT_EQ(view->FPosCallGrid->CellHint(view->ColumnOf(V::colQty), 1), QStringLiteral("Total Qty: 1,700"));
    EXPECT_EQ(view->FPosCallGrid->CellHint(view->ColumnOf(V::colQty), 2), QStringLiteral("Total Qty: 1,700"));
    // The row that moved down keeps no hint of the pair.
    EXPECT_TRUE(view->FPosCallGrid->CellHint(view->ColumnOf(V::colQty), 3).isEmpty());
    // A self-linked row's update leaves it where it stands, without hints.
    TPositionCallData* own = model.ByAccount.GetItem(1);
    ASSERT_EQ(own->Symbol, QStringLiteral("00700"));
    own->CurrentLong = 600;
    own->OnChange(own);
    EXPECT_EQ(column(V::colSymbol).mid(0, 3), QStringList({"80005", "00005", "00700"}));
    EXPECT_TRUE(view->FPosCallGrid->CellHint(view->ColumnOf(V::colQty), 3).isEmpty());
    const QString updated = total(V::colQty);
    // A full render of the same rows gives the reference for the total: 1500 + 600 + 200 = 2,300.
    view->ShowPositionCalls(&model.ByAccount);
    EXPECT_EQ(updated, total(V::colQty));
    // The risk model is local to this test, so the view is freed first and the shared pointer
    // cleared before the function ends.
    view.reset();
    TRiskManModel::SetInstance(nullptr);
}

TEST_F(PositionCall, AccountNamesFollowDecodingAndDetailQueries) {
    model.holdings = {{"A1", "00005", 1000, 60}, {"A2", "00005", 300, 60}};
    open();
    findSymbol("00005");
    TAccount* a1 = TAccountModel::GetInstance()->Accounts.Get(QStringLiteral("A1"));
    ASSERT_NE(a1, nullptr);
    // The blanks around the name are there on purpose: they show which of the two events below
    // trims it.
    a1->DisplayAcctName = QStringLiteral(" Chan Tai Man ");
    // After this event the name is shown as it stands in the account, blanks included.
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::ACCTENCODINGUPDATE, a1);
    EXPECT_EQ(view->Cell(V::colAccountName, 1), QStringLiteral(" Chan Tai Man "));
    // The end of a detail query shows the same name without the blanks. The name itself was not
    // set again in between.
    TAccountModel::GetInstance()->FireChannelizedEvent(QStringLiteral(CID_CUSTOMQUERYEND), a1);
    EXPECT_EQ(view->Cell(V::colAccountName, 1), QStringLiteral("Chan Tai Man"));
    // Both rows hold the same symbol, but an event for A1 must not write its name into the row of
    // A2.
    EXPECT_NE(view->Cell(V::colAccountName, 2), QStringLiteral("Chan Tai Man"));
}
