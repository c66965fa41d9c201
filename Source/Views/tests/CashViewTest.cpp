/*
 * Tests the cash views from a single cell up to a grid over several accounts, mostly by comparing
 * displayed text with figures worked out by hand. The base fixture builds an account environment
 * with one funded account, and two derived fixtures put a workspace tab or a multi-account summary
 * on top of it. A typical test changes records in the model, has the totals worked out again,
 * fires an event and reads the grid back as strings. Time comes from a counter handed to the views
 * as their clock, so refresh limits are tested without waiting. The selection, currency rates,
 * user profile and order list are shared through global instances, which makes the order of set-up
 * and tear-down matter.
 */
#include "AccountTestSupport.h"

#include "CustomColumnForm.h"
#include "GlobalSelection.h"
#include "KX2CashView.h"
#include "KX2CashSummary.h"
#include "Kx2PackCashView.h"
#include "ZubButton.h"
#include "UserProfile.h"
#include "Kx2Utils.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"

#include "rtLanguageModule.h"
#include "rtDialogs.h"
#include "KX2Dialogs.h"
#include "colList.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A1 trades HKD and USD (convertible) and JPY (unconvertible). The server's account figures
// are in HKD and cover the convertible currencies: cash 1,000 HKD + 100 USD at 7.8 = 1,780.
class CashView : public ::testing::Test {
protected:
    // The dialog hook goes in before the environment is built, so a message box raised from then
    // on is answered with OK and its text is kept in messages.
    void SetUp() override {
        // A fresh selection object drops the account and the marks an earlier test may have left
        // behind.
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        // The hook captures this, so the previous one is kept here and must be put back before the
        // fixture dies.
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages << r.text;
            return int(rt::mrOk);
        });
        // The repaint tests lean on this 1000: they add 1500 to now to get past the interval and
        // 50 steps of 10 to stay inside it.
        start("CashViewRefreshTime=1000\n");
    }
    // Builds the environment from "Key=value" settings text. A test may call it again for other
    // settings; a1 and usd are then pointed at the new records, and account or row pointers taken
    // earlier must no longer be used. Anything else a test added to the model has to be added
    // again.
    void start(const QByteArray& clientApp) {
        view.reset();
        // Emptied first because assigning the new environment directly would construct it while
        // the old one still existed.
        accounts.reset();
        accounts = std::make_unique<accounttest::AccountEnvironment>(clientApp);
        accounts->env.session->setLogin("U1", "pw");
        // This is the entitlement that the view's prototype reports as its requirement.
        accounts->env.session->grant({"TradeMultiCurrency"});
        accounts->multiCurrency("HKD,USD,JPY", "JPY");
        TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
        currencies.AddCurrencies({"HKD", "USD", "JPY"});
        // Rates give the worth of one unit in HKD, with HKD itself at 1. The 10,000 JPY below thus
        // count as 500 HKD, which lifts the 1,780 of the convertible currencies to a total of
        // 2,280.
        currencies.SetRate("HKD", 1);
        currencies.SetRate("USD", 7.8);
        currencies.SetRate("JPY", 0.05);
        a1 = accounts->model->add("A1");
        a1->DisplayAcctName = "Chan Tai Man";
        a1->CashBalance = 1780;
        a1->MarginCall = 150;
        accounts->model->row(a1, "HKD")->CashBalance = 1000;
        usd = accounts->model->row(a1, "USD");
        usd->CashBalance = 100;
        // The extra true goes with JPY standing outside the group: its row appears beside the
        // group row and not beneath it.
        accounts->model->row(a1, "JPY", true)->CashBalance = 10000;
        // Comes last because the group and total figures draw on the rates and balances set above.
        accounts->model->UpdateAccountTotalInfo(QStringLiteral("A1"));
    }
    // The view goes before the environment whose records it shows. Derived fixtures close their
    // own windows first and call this at the end.
    void TearDown() override {
        view.reset();
        // Restored while the fixture still exists, since the installed lambda points into it.
        rt::setDialogHook(previousHook);
        accounts.reset();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
    }
    // Selects the account, then opens a fresh view on it. The fixture owns the view, so the
    // returned pointer is good until the next open, start or tear-down.
    TKX2CashViewFrm* open(const QString& account = QStringLiteral("A1")) {
        TGlobalSelection::GetInstance().setValue(10, account);
        // The clone is made from a temporary prototype and owned from here on. The argument is
        // evaluated before reset runs, so a view opened earlier is still alive while the new one
        // is constructed.
        view.reset(static_cast<TKX2CashViewFrm*>(TKX2CashViewFrm().Clone()));
        // Set before Reload so that the first load already runs on the test's time.
        view->Clock = [this] { return now; };
        view->Reload();
        view->resize(1024, 300);
        return view.get();
    }
    // Finds a column by id because positions change with the chosen set. Gives -1 when the view
    // does not show that id.
    int col(int id) const {
        for (int i = 0; i < view->CurrentColumns.size(); ++i)
            if (view->CurrentColumns[i].Id == id)
                return i;
        return -1;
    }
    // Every shown row as "<indent><caption>=<cash balance>".
    QStringList rows() const {
        QStringList out;
        // Starting at FixedRows leaves out the title row.
        for (int r = view->CashInfoGrid->FixedRows(); r < view->CashInfoGrid->RowCount(); ++r) {
            auto* row = static_cast<TCashRow*>(view->CashInfoGrid->GetNodeAtRow(r));
            // Two blanks stand for one tree level, so "  USD=100" is a child of the row above it
            // that has no indent. The cash text is trimmed because cells carry trailing pad
            // blanks, as in "1,780    ".
            out << QString(row->Level() * 2, u' ') + row->NodeText(col(23)) + "=" +
                       row->NodeText(col(156)).trimmed();
        }
        return out;
    }
    // Picks the Equal To currency and calls the change handler directly, so the result does not
    // hang on a combo box signal. A code missing from the list gives index -1, which clears the
    // choice.
    void selectEqual(const QString& code) {
        view->cbEqual->setCurrentIndex(view->cbEqual->findText(code));
        view->cbEqualChange();
    }

    // Declared before view, so that even without TearDown the view would be destroyed first.
    std::unique_ptr<accounttest::AccountEnvironment> accounts;
    std::unique_ptr<TKX2CashViewFrm> view;
    // Not owned here; set anew by each start().
    TAccount* a1 = nullptr;
    // A1's USD row, the record that the tests change to simulate a moving figure.
    TMultiCurrencyData* usd = nullptr;
    // The clock the views read. It moves only when a test adds to it, so elapsed time is exact.
    qint64 now = 100000;
    // Texts of the message boxes in the order they appeared, for tests that expect a warning.
    QStringList messages;
    rt::DialogHook previousHook;
};

// Runs without the fixture: the rule needs just the records and the rate function it is given, so
// plain objects on the stack will do.
TEST(CashCellRule, ConvertsPadsAndDerivesTheFigures) {
    TAccount account;
    account.AccountID = "A1";
    TMultiCurrencyData usd("USD");
    usd.AccountID = "A1";
    TCashCellRule rule;
    rule.EqualCode = "HKD";
    rule.CurrencyPrecision = 4;
    // Any code but USD gets 1.0, which makes HKD the base.
    rule.RateOf = [](const QString& code) { return code == "USD" ? 7.8 : 1.0; };
    // One line is one cell: its figures, row kind, column id, Equal To rate and expected text.
    // With pad width 3 the part after the whole number always fills four characters: ".5" is
    // followed by two blanks, a whole amount by four. That keeps the decimal points in line in a
    // right-aligned column.
    struct {
        const char* name;
        double margin;
        double cash;
        int kind;
        int id;
        double rateEqual;
        const char* text;
    } cases[] = {
        {"a margin call above zero is no negative call", 150, 0, ckTotal, 5007, 1, "0    "},
        {"the call itself", 150, 0, ckTotal, 996, 1, "150    "},
        {"a negative call is both", -150, 0, ckTotal, 5007, 1, "-150    "},
        {"pad width 3 after one decimal", 0, 1234.5, ckTotal, 156, 1, "1,234.5  "},
        {"pad width 3 without decimals", 0, 1234, ckTotal, 156, 1, "1,234    "},
        {"Equal To rate not received: base amounts", 0, 1234, ckTotal, 156, 1, "1,234    "},
        {"converted into USD", 0, 780, ckTotal, 156, 7.8, "100    "},
        {"a currency row stays in its currency", 0, 100, ckCurrency, 156, 7.8, "100    "},
        {"a zero Equal To rate shows unconverted", 0, 780, ckTotal, 156, 0, "780    "},
        {"Ex.Rate of USD against HKD", 0, 0, ckCurrency, 104, 1, "7.8  "},
        {"Currency of a total row is the Equal To code", 0, 0, ckTotal, 23, 1, "HKD"},
        {"Currency of a currency row is its code", 0, 0, ckCurrency, 23, 1, "USD"},
        {"Equal row", 0, 0, ckEqual, 23, 1, "Equal(HKD)"},
        {"Account column", 0, 0, ckTotal, 10, 1, "A1"},
        {"no value rule", 0, 5, ckTotal, 5002, 1, ""},
    };
    // The same record serves all the cases, so the three inputs are overwritten each time and
    // nothing carries over. The row kind alone decides on conversion: with rate 7.8 a total of 780
    // reads 100, while 100 in a currency row stays 100.
    for (const auto& c : cases) {
        usd.MarginCall = c.margin;
        usd.CashBalance = c.cash;
        rule.RateEqual = c.rateEqual;
        // The case name is printed on failure, as the line number is the same for the whole table.
        EXPECT_EQ(rule.CellText(&account, &usd, c.kind, c.id), QString::fromUtf8(c.text)) << c.name;
    }
    // Net buy/sell, total asset and today's in/out from the record's own tags.
    usd.Attr991 = 500;
    usd.Attr990 = 200;
    usd.MarketValue = 50;
    usd.CashBalance = 100;
    usd.Attr895 = 30;
    usd.Attr894 = 10;
    // Net buy/sell is tag 991 less tag 990: 500 - 200 = 300. Total asset adds market value and
    // cash, 50 + 100 = 150, and today's in/out is 895 less 894, 30 - 10 = 20.
    EXPECT_EQ(CashFigureOf(&account, &usd, 5001), 300);
    EXPECT_EQ(CashFigureOf(&account, &usd, 5003), 150);
    EXPECT_EQ(CashFigureOf(&account, &usd, 6001), 20);
    account.CashBalance = 9;
    // Without a currency record the account's own figure is used, and without either the result is
    // 0.
    EXPECT_EQ(CashFigureOf(&account, nullptr, 156), 9);
    EXPECT_EQ(CashFigureOf(nullptr, nullptr, 156), 0);

    // Margin_Limit*: Limit09 of the account's custom balance list, 0 without one.
    rule.RateEqual = 1;
    // Marked as loaded while still empty, so the 0 below comes from the missing HKD entry.
    account.CustomerMultiBalanceLoaded = true;
    EXPECT_EQ(rule.CellText(&account, nullptr, ckAccount, 5008), QStringLiteral("0    "));
    auto balance = std::make_unique<TCustomerMultiAcctBal>();
    balance->Currency = "HKD";
    // Differs from Limit09 on purpose of the check: reading the wrong limit would show 10 instead
    // of 50,000.
    balance->Limit01 = 10;
    balance->Limit09 = 50000;
    account.CustomerMultiBalanceList["HKD"] = std::move(balance);
    EXPECT_EQ(rule.CellText(&account, nullptr, ckAccount, 5008), QStringLiteral("50,000    "));
}

TEST_F(CashView, RegistersUnderTheAccountMenuForMultiCurrencyTraders) {
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Cash View");
    // An assertion and not an expectation, because the lines below dereference the pointer.
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);
    TFrameKx2Base* prototype = function->GetFunctionFrame();
    EXPECT_EQ(prototype->GetMenuCaption(), "Cash View");
    EXPECT_EQ(prototype->GetRequireEntitlement(), "TradeMultiCurrency");
    EXPECT_TRUE(prototype->GetIsVisible());
}

TEST_F(CashView, GroupsConvertibleCurrenciesAndEndsWithTheTotal) {
    open();
    EXPECT_EQ(view->Caption(), "Cash View   A1(Chan Tai Man)");
    // TOTAL: 1,780 + 10,000 JPY at 0.05 = 2,280.
    EXPECT_EQ(rows(), (QStringList{"Group(HKD)=1,780", "  HKD=1,000", "  USD=100", "JPY=10,000",
                                   "Total(HKD)=2,280"}));
    // Changing the Equal To currency alters the group and total rows alone; the HKD, USD and JPY
    // rows keep their own amounts.
    selectEqual("USD");
    // 1,780 / 7.8 = 228.205..., 2,280 / 7.8 = 292.307...
    EXPECT_EQ(rows(), (QStringList{"Group(USD)=228.21", "  HKD=1,000", "  USD=100", "JPY=10,000",
                                   "Total(USD)=292.31"}));

    // The filter shows USD in USD and, below it, the same in the Equal To currency.
    selectEqual("HKD");
    // With the filter on USD the group and total rows give way to the currency's own row and its
    // equal: 100 x 7.8 = 780.
    view->cbCurrency->setCurrentIndex(view->cbCurrency->findText("USD"));
    view->cbCurrencyChange();
    EXPECT_EQ(rows(), (QStringList{"USD=100", "  Equal(HKD)=780"}));
}

TEST_F(CashView, RepaintsOncePerIntervalWhileTheFiguresMove) {
    open();
    // Opening the view may paint as well, so repaints are counted from here.
    const int after = view->RepaintCount;
    // Quiet for longer than the interval: the first update paints at once.
    now += 1500;
    // The figure is written straight into the record; the view learns of it through FireEvent.
    usd->CashBalance = 101;
    accounts->model->FireEvent(a1);
    EXPECT_EQ(view->RepaintCount, after + 1);
    // Fifty updates cover 500 units of time, half the interval, so none of them may paint. They
    // leave one repaint pending.
    for (int i = 0; i < 50; ++i) {
        now += 10;
        usd->CashBalance = 102 + i;
        accounts->model->FireEvent(a1);
    }
    EXPECT_EQ(view->RepaintCount, after + 1);
    EXPECT_TRUE(view->RepaintPending());
    // Called by hand in place of a timer. Just 500 units have passed since the last paint and the
    // tick still paints, so the interval holds back events but not the tick. A second tick finds
    // nothing pending and does nothing.
    view->RefreshTick();
    EXPECT_EQ(view->RepaintCount, after + 2);
    EXPECT_FALSE(view->RepaintPending());
    view->RefreshTick();
    EXPECT_EQ(view->RepaintCount, after + 2);
    // Row 2 is USD, after the group and HKD. The last pass wrote 102 + 49 = 151, so the late
    // repaint loses no update.
    EXPECT_EQ(rows()[2], "  USD=151");
    // Another account's update is not this view's.
    TAccount* other = accounts->model->add("A2");
    accounts->model->FireEvent(other);
    EXPECT_FALSE(view->RepaintPending());
}

TEST_F(CashView, RateMovesRecomputeTheTotalOnTheModel) {
    open();
    // Storing the rate is one step and announcing it another: FireRatioUpdate below tells the
    // listeners. The test does not call UpdateAccountTotalInfo itself, so the new total has to
    // come from the rate event.
    TCurrencyProcessor::GetInstance().SetRate("JPY", 0.06);
    now += 1500;
    TCurrencyProcessor::GetInstance().FireRatioUpdate(
        &TCurrencyProcessor::GetInstance().GetCurrencyData("JPY"));
    // 1,780 + 10,000 × 0.06 = 2,380.
    EXPECT_EQ(rows().last(), "Total(HKD)=2,380");
}

TEST_F(CashView, FollowsTheSelectedAccountAndHoldsItsMark) {
    open();
    // A view enters its account in the selection's list under tag 10, the same tag that carries
    // the selected account.
    EXPECT_TRUE(TGlobalSelection::GetInstance().IsInDataList(10, "A1"));
    accounts->model->add("A2")->DisplayAcctName = "Ho";
    // The view follows within this call; no reload or tick is needed before the checks. The mark
    // moves along from A1 to A2.
    TGlobalSelection::GetInstance().setValue(10, "A2");
    EXPECT_EQ(view->ShownAccountId(), "A2");
    EXPECT_FALSE(TGlobalSelection::GetInstance().IsInDataList(10, "A1"));
    EXPECT_TRUE(TGlobalSelection::GetInstance().IsInDataList(10, "A2"));
    // A2 has no currency rows, so there is no group either and just a zero total remains.
    EXPECT_EQ(rows(), QStringList{"Total(HKD)=0"});
    // Closing the view must take its mark away, or A2 would count as shown for good.
    view.reset();
    EXPECT_FALSE(TGlobalSelection::GetInstance().IsInDataList(10, "A2"));
}

TEST_F(CashView, ColumnSettingAndChooserKeepTheirColumns) {
    // The column setting belongs to the environment, so that is rebuilt before the view opens.
    start("CashViewColumn=P/L,Ratio,Bogus\n");
    open();
    QStringList captions;
    for (const TCashColumn& column : view->VisibleColumns)
        captions << column.Caption;
    // Ratio is shown under the caption Ex.Rate, the unknown name Bogus is dropped, and Currency is
    // added at the end because the setting left it out.
    EXPECT_EQ(captions, (QStringList{"P/L", "Ex.Rate", "Currency"}));

    // The summary's set offers Account: it comes back first, with a warning; Currency
    // comes back second without one.
    view->SetColumnLists(CashChooserColumns(), view->VisibleColumns);
    TCustomColumnFormInfo info;
    // Names neither Account nor Currency, so both have to be put back by the view.
    info.ChosenColumns = "P/L,Total_Buy";
    view->CustomColumnsChanged(info);
    captions.clear();
    for (const TCashColumn& column : view->VisibleColumns)
        captions << column.Caption;
    EXPECT_EQ(captions, (QStringList{"Account", "Currency", "P/L", "Total_Buy"}));
    // Compares the whole list, which also proves that Currency came back without a message.
    EXPECT_EQ(messages, QStringList{"Can not miss the Account column!"});
}

TEST_F(CashView, LayoutKeepsAccountColumnsAndCurrencies) {
    open();
    selectEqual("USD");
    // Taken with USD chosen, which differs from the HKD a new view starts with, so the restored
    // choice can be told from the default.
    const QByteArray layout = view->GetLayoutData();
    // A desktop restored before any account is selected shows the stored one.
    TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
    open(QString());
    // With an empty account id the view has no rows at all, not even a zero total.
    EXPECT_TRUE(view->Root()->Children.empty());
    view->SetLayoutData(layout);
    EXPECT_EQ(view->ShownAccountId(), "A1");
    EXPECT_EQ(view->cbEqual->currentText(), "USD");
    EXPECT_EQ(view->Caption(), "Cash View   A1(Chan Tai Man)");
    // The figure is converted as well as labelled: 2,280 / 7.8 = 292.31.
    EXPECT_EQ(rows().last(), "Total(USD)=292.31");
    EXPECT_EQ(view->VisibleColumns.size(), 10);
}

namespace {

QStringList captionsOf(const TCashColumnSet& columns) {
    QStringList out;
    for (const TCashColumn& column : columns)
        out << column.Caption;
    return out;
}

// The grid position of the column showing an id.
int gridCol(const rt::TTreeGrid* grid, int id) {
    // Grid columns carry the id as text in Key, so this finds a column even after it was dragged
    // elsewhere. Gives -1 if the grid does not have it.
    for (int c = 0; c < grid->ColCount(); ++c)
        if (grid->Column(c).Key == QString::number(id))
            return c;
    return -1;
}

// Reads the captions from the grid itself. Comparing them with VisibleColumns shows whether the
// drawn columns and the view's own list still agree.
QStringList gridCaptions(const rt::TTreeGrid* grid) {
    QStringList out;
    for (int c = 0; c < grid->ColCount(); ++c)
        out << grid->Column(c).Caption;
    return out;
}

// The chooser answered by clicks: the chosen list's captions in `take` go back to the
// offered list, the offered ones in `add` join the chosen list at its end.
void answerChooser(const QStringList& take, const QStringList& add) {
    // The lists are captured by value because the hook runs later, when the caller's temporaries
    // are gone. It stays installed until KX2SetModalHook(nullptr), and the cast holds only for the
    // column chooser, so callers remove it before another dialog can open.
    KX2SetModalHook([take, add](QDialog& d) {
        auto* form = static_cast<TCustomColForm*>(&d);
        // Each item is set to selected or not selected, so whatever the dialog had preselected
        // does not matter.
        for (int i = 0; i < form->CustomColumnListBox->count(); ++i)
            form->CustomColumnListBox->item(i)->setSelected(
                take.contains(form->CustomColumnListBox->item(i)->text()));
        QTest::mouseClick(form->RightToLeftBtn, Qt::LeftButton);
        for (int i = 0; i < form->DefaultColumnListBox->count(); ++i)
            form->DefaultColumnListBox->item(i)->setSelected(
                add.contains(form->DefaultColumnListBox->item(i)->text()));
        // Runs after the removal, so the added captions land behind the ones that stayed.
        QTest::mouseClick(form->LeftToRightBtn, Qt::LeftButton);
        QTest::mouseClick(form->OKbtn, Qt::LeftButton);
        // The OK click has already closed the dialog with a result, which is passed on as if the
        // dialog had run modally.
        return d.result();
    });
}

}  // namespace

TEST_F(CashView, TheChosenColumnSetIsKeptInTheLayoutAndComesBackWithTheView) {
    open();
    // From the view's menu: P/L and the day's buys and sells out, the market value in.
    answerChooser({"P/L", "Total_Buy", "Total_Sell"}, {"Market_Value"});
    // Opens the chooser through the menu action; the hook answers it before trigger returns.
    view->mCustomCol->trigger();
    KX2SetModalHook(nullptr);
    const QStringList chosen{"Currency", "Ex.Rate", "Initial_Trading_Limit",
                             "Unrealized_Trading_Limit", "Initial_Cash_Balance",
                             "Unrealized_Cash_Balance", "Net_Buy/Sell", "Market_Value"};
    EXPECT_EQ(captionsOf(view->VisibleColumns), chosen);
    EXPECT_EQ(gridCaptions(view->CashInfoGrid), chosen);
    // The user drags the market value second and widens the cash column.
    view->CashInfoGrid->MoveColumn(7, 1);
    view->CashInfoGrid->Column(gridCol(view->CashInfoGrid, 156)).Width = 240;
    // Changes made from code are announced by hand here, in place of the user's mouse.
    view->CashInfoGrid->ColumnsChanged();
    // And picks a data font from the menu.
    view->ChooseFont = [](const QFont&, QWidget*) -> std::optional<QFont> {
        return QFont(QStringLiteral("DejaVu Sans"), 13);
    };
    view->mFont->trigger();

    // The layout keeps the set as the column list's own text, in display order.
    rt::TStringList pairs;
    // The layout is comma text of name=value pairs, and the column list is one value that contains
    // commas itself. It therefore has to be unpacked in two steps.
    pairs.SetCommaText(GetString(view->GetLayoutData()));
    TcolList stored;
    stored.ReadObjectsFromString(pairs.Values("ColList"));
    // Stops the test on a wrong count, as the entries are read by index below.
    ASSERT_EQ(stored.getCount(), 8);
    EXPECT_EQ(stored.getColInfo(0)->attr, 23);
    EXPECT_EQ(stored.getColInfo(0)->alignment, int(rt::alLeft));
    EXPECT_EQ(stored.getColInfo(1)->attr, 998);
    EXPECT_EQ(stored.getColInfo(1)->alignment, int(rt::alRight));
    EXPECT_EQ(stored.getColInfo(stored.indexOf("156"))->width, 240);

    // A new view from that layout shows the same columns in the same order, each cell
    // under its own caption.
    const QByteArray layout = view->GetLayoutData();
    // Opened without an account, so the account shown afterwards can have come from the layout
    // alone.
    open(QString());
    view->SetLayoutData(layout);
    QStringList moved = chosen;
    // Repeats the drag on the expected list.
    moved.move(7, 1);
    EXPECT_EQ(captionsOf(view->VisibleColumns), moved);
    EXPECT_EQ(gridCaptions(view->CashInfoGrid), moved);
    const rt::TTreeGrid* grid = view->CashInfoGrid;
    // At least 240, not exactly: a column may be wider than its stored width.
    EXPECT_GE(grid->Column(gridCol(grid, 156)).Width, 240);
    const TCashRow* total = view->RowOf("A1");
    ASSERT_NE(total, nullptr);
    // Reads the cells by grid position. Captions in the right order would not be enough if the
    // values had stayed in the old one.
    EXPECT_EQ(grid->CellText(total, gridCol(grid, 156)).trimmed(), "2,280");
    EXPECT_EQ(grid->CellText(total, gridCol(grid, 23)), "Total(HKD)");
    EXPECT_EQ(view->DataFont.family(), "DejaVu Sans");
    EXPECT_EQ(grid->font().pointSize(), 13);
}

TEST_F(CashView, ARestoredSetKeepsOnlyOfferedColumnsCaptionedByTheirIds) {
    struct Case {
        const char* name;
        const char* stored;
        QList<int> ids;
        QStringList captions;
    };
    // A stored piece reads caption:id:alignment:width and further numbers, and ends with a comma.
    // In "Cash:156:1:130:..." the id 156 decides the column and its label, 1 means left aligned
    // and 130 is the least width.
    const Case cases[] = {
        {"labels come from the ids, widths and alignment from the set",
         "Cash:156:1:130:-1:0:0:-1,Rate:104:0:70:-1:0:0:-1,Currency:23:1:65:-1:0:0:-1,",
         {156, 104, 23},
         {"Unrealized_Cash_Balance", "Ex.Rate", "Currency"}},
        {"ids the view does not offer go; Currency comes back last",
         "X:4242:0:50:-1:0:0:-1,Interest:1120:0:120:-1:0:0:-1,Account:10:1:80:-1:0:0:-1,",
         {1120, 23},
         {"Interest", "Currency"}},
        {"an unreadable piece goes, the rest stays",
         "P/L:607:0:50:-1:0:0:-1,bad:x:0:1,Total_Buy:991:0:75:-1:0:0:-1,",
         {607, 991, 23},
         {"P/L", "Total_Buy", "Currency"}},
    };
    for (const Case& c : cases) {
        // A new view for each case, so no columns of the previous one can remain.
        open();
        rt::TStringList pairs;
        // Built with SetValue and CommaText so that the commas inside the column list are quoted
        // and survive as one value.
        pairs.SetValue("acctId", "A1");
        pairs.SetValue("ColList", QString::fromLatin1(c.stored));
        view->SetLayoutData(GetBytes(pairs.CommaText()));
        QList<int> ids;
        for (const TCashColumn& column : view->VisibleColumns)
            ids << column.Id;
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(captionsOf(view->VisibleColumns), c.captions) << c.name;
        EXPECT_EQ(gridCaptions(view->CashInfoGrid), c.captions) << c.name;
    }
    // The stored alignment and width of the first case.
    open();
    // The same format written out by hand: the quotes enclose the whole ColList pair.
    view->SetLayoutData(GetBytes("acctId=A1,\"ColList=Cash:156:1:130:-1:0:0:-1,\""));
    EXPECT_TRUE(view->VisibleColumns[0].LeftAligned);
    EXPECT_EQ(view->CashInfoGrid->Column(0).Alignment, rt::taLeftJustify);
    // A wider content may stretch the column, so the stored width is a lower limit.
    EXPECT_GE(view->CashInfoGrid->Column(0).Width, 130);
}

TEST_F(CashView, ExportsIndentedQuotedCells) {
    a1->AccountID = "A1";
    open();
    QTemporaryDir dir;
    const QString file = dir.filePath("cash.csv");
    ASSERT_TRUE(view->ExportToFile(file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The file begins with the three-byte UTF-8 mark. Its presence is asserted because the next
    // line cuts off exactly three bytes.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    EXPECT_TRUE(lines[0].startsWith("Currency,Ex.Rate,Initial_Trading_Limit"));
    // A cell is quoted and starts with a tab; in the first column the indent and a dash come
    // before the caption. A currency row one level down therefore reads tab, two blanks, "-HKD".
    EXPECT_TRUE(lines[1].startsWith("\"\t-Group(HKD)\",")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("\"\t  -HKD\",\"\t1    \"")) << lines[2].toStdString();
    // The title line and five rows. A line break after the last row would add an empty seventh
    // piece.
    EXPECT_EQ(lines.size(), 6);
    // A missing folder is not created; the export reports failure.
    EXPECT_FALSE(view->ExportToFile(dir.filePath("missing/cash.csv")));
}

TEST_F(CashView, RendersEveryDigitWhole) {
    open();
    view->show();
    // A column narrower than its content would cut digits off, and a cut amount can pass for a
    // smaller one.
    for (int c = 0; c < view->CashInfoGrid->ColCount(); ++c)
        EXPECT_GE(view->CashInfoGrid->GetColWidths(c), view->CashInfoGrid->ContentWidth(c))
            << view->CashInfoGrid->Column(c).Caption.toStdString();
    QImage image(view->size(), QImage::Format_ARGB32);
    view->render(&image);
    // The picture is for looking at. The result of save is not checked, so the test does not
    // depend on the folder being there.
    image.save(QStringLiteral("/tmp/d92/cashview.png"));
}

}  // namespace

namespace {

// The workspace's cash tab over the same A1, with an order list that holds its withdrawal
// requests.
class PackCash : public CashView {
protected:
    // The base set-up comes first because the tab needs its environment and selection. The global
    // order list is then pointed at this fixture's member, which stays owned here.
    void SetUp() override {
        CashView::SetUp();
        orders.LoadUserTable("U1", "");
        TZUBOrderList::setInstance(&orders);
    }
    // The tab closes while the orders and the model still exist. The global pointer is cleared
    // next, because it refers to a member that is about to go away, and the environment goes last.
    void TearDown() override {
        tab.reset();
        TZUBOrderList::setInstance(nullptr);
        orders.clearOrders();
        CashView::TearDown();
    }
    // The account is selected before the tab is built, as the tab is given none directly. Calling
    // this again replaces the tab.
    TKx2PackCashFrm* openTab() {
        TGlobalSelection::GetInstance().setValue(10, "A1");
        tab = std::make_unique<TKx2PackCashFrm>();
        tab->SetClock([this] { return now; });
        view.reset();
        return tab.get();
    }
    // The defaults describe a pending cash withdrawal: status 1, side 0, flag 0x1. Changing a
    // single one is enough for the counter-examples, such as side 1 for a deposit, status 3 for a
    // done request or flag 0x2 for a stock instruction.
    TzubOrder* withdrawal(const QString& no, const QString& currency, double amount,
                          int status = 1, int side = 0, int flags = 0x1) {
        auto order = std::make_unique<TzubOrder>();
        order->zubOrderNo = no;
        order->account = "A1";
        order->user = "U1";
        order->side = side;
        order->status = status;
        order->flags2 = flags;
        order->currency = currency;
        // A withdrawal carries its amount in the price field, in units of the order's currency.
        order->price = amount;
        // The list takes the order over; the returned pointer is for use while it stays in the
        // list.
        return orders.loadOrder(std::move(order));
    }
    // The shown rows as "<indent><currency>=<withdrawal requests>", texts as drawn.
    QStringList requests() const {
        // Looks up both columns in one pass over the columns on show, since the tab has its own
        // short set.
        TKX2CashViewFrm* cash = tab->CashView;
        int currency = -1, wanted = -1;
        for (int i = 0; i < cash->CurrentColumns.size(); ++i) {
            if (cash->CurrentColumns[i].Id == 23)
                currency = i;
            if (cash->CurrentColumns[i].Id == 6003)
                wanted = i;
        }
        QStringList out;
        for (int r = cash->CashInfoGrid->FixedRows(); r < cash->CashInfoGrid->RowCount(); ++r) {
            auto* row = static_cast<TCashRow*>(cash->CashInfoGrid->GetNodeAtRow(r));
            // Not trimmed, unlike the cash texts of the base fixture, because the number of
            // trailing blanks is itself under test.
            out << QString(row->Level() * 2, u' ') + row->NodeText(currency) + "=" +
                       row->NodeText(wanted);
        }
        return out;
    }

    // Declared before tab, so that the tab is destroyed first.
    TZUBOrderList orders;
    std::unique_ptr<TKx2PackCashFrm> tab;
};

}  // namespace

TEST_F(PackCash, ShortColumnsWithTheCaptionsOfChangeUIA) {
    for (const char* uia : {"N", "Y"}) {
        // Stored before the tab opens, so that the new tab is built with the setting. The loop
        // ends on "Y", and the rest of the test works with that set of captions.
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "ChangeUIA", uia);
        openTab();
        ASSERT_NE(tab->CashView, nullptr);
        QStringList shown, offered;
        for (const TCashColumn& column : tab->CashView->CurrentColumns)
            shown << column.Caption;
        for (const TCashColumn& column : tab->AllColumns)
            offered << column.Caption;
        if (QLatin1String(uia) == "Y")
            EXPECT_EQ(shown, (QStringList{"Currency", "Equity", "In/Out", "Trans", "Withdraw_Req",
                                          "Cash", "Ex.Rate", "Init_Margin", "Maintenance_Margin",
                                          "Margin_Call"}));
        else
            EXPECT_EQ(shown, (QStringList{"Currency", "BOD_Cash", "Today_In/Out", "Trans",
                                          "Withdraw_Req", "Cash", "Ex.Rate", "Initial_Margin",
                                          "Maintenance_Margin", "Margin_Call"}));
        EXPECT_EQ(offered.last(), "Margin_Call*");
    }
    // The chooser's captions pick the tab's own columns.
    TCustomColumnFormInfo info;
    // The lower-case "equity" still finds Equity, so captions are matched without regard to case.
    info.ChosenColumns = "Cash,equity";
    tab->ColumnsChosen(info);
    // Exactly the two chosen columns: here Currency is not added back, while restoring a layout
    // further down does add it.
    ASSERT_EQ(tab->CashView->CurrentColumns.size(), 2);
    EXPECT_EQ(tab->CashView->CurrentColumns[0].Id, 156);
    EXPECT_EQ(tab->CashView->CurrentColumns[1].Id, 186);
    // A stored set keeps what the tab offers, drops the rest and adds Currency; a column is
    // captioned by its id, whatever label the set stored.
    tab->SetLayoutData(GetBytes("\"ColList=Old:156:0:90:-1:0:0:-1,Interest:1120:0:120:-1:0:0:-1,\""));
    QList<int> ids;
    for (const TCashColumn& column : tab->CashView->CurrentColumns)
        ids << column.Id;
    EXPECT_EQ(ids, (QList<int>{156, 23}));
    EXPECT_EQ(tab->CashView->CurrentColumns[0].Width, 90);
    EXPECT_EQ(tab->CashView->CurrentColumns[0].Caption, "Cash");
}

TEST_F(PackCash, PendingWithdrawalsShowInTheirCurrencyAndConvertedInTheTotal) {
    // The one order that counts in this list; the three after it each differ from it in a single
    // field.
    withdrawal("W1", "USD", 10000);
    // Not pending withdrawals: a deposit, a done one, a stock instruction, another account's.
    withdrawal("W2", "USD", 500, 1, 1);
    withdrawal("W3", "USD", 700, 3);
    withdrawal("W4", "USD", 900, 1, 0, 0x2);
    openTab();
    tab->CashView->Reload();
    // 10,000 USD at 7.8 = 78,000 HKD in the group (USD converts for A1) and the total; pad
    // width 2 leaves three blanks after whole amounts, where ".5" would leave one.
    EXPECT_EQ(requests(), (QStringList{"Group(HKD)=78,000   ", "  HKD=0   ", "  USD=10,000   ",
                                       "JPY=0   ", "Total(HKD)=78,000   "}));
    // Dollars held apart leave the group.
    usd->Unconverted = true;
    // The figures follow the flag at once, without UpdateAccountTotalInfo. GROUP loses the dollars
    // and falls to 0, TOTAL keeps them at 10,000 x 7.8 = 78,000, and the USD record stays in
    // dollars.
    EXPECT_EQ(PendingWithdrawalOf(a1, a1->CurrencyList.Get("GROUP")), 0);
    EXPECT_EQ(PendingWithdrawalOf(a1, a1->CurrencyList.Get("TOTAL")), 78000);
    EXPECT_EQ(PendingWithdrawalOf(a1, usd), 10000);
    // An inactive request waits as well.
    withdrawal("W5", "HKD", 1234.5, 5);
    // 78,000 + 1,234.5 in HKD at rate 1, so status 5 counts as pending like status 1.
    EXPECT_EQ(PendingWithdrawalOf(a1, a1->CurrencyList.Get("TOTAL")), 79234.5);
}

TEST_F(PackCash, WithdrawalUpdatesRefreshAtMostOncePerSecond) {
    openTab();
    TzubOrder* request = withdrawal("W1", "USD", 10000);
    // Taken after the order is loaded, so anything that caused is not counted.
    const int before = tab->RefreshCount;
    now += 1500;
    // The updates come at 0, 100 and 200 after the jump. The first refreshes at once and the other
    // two merge into a single pending refresh, which the tick below carries out.
    for (int i = 0; i < 3; ++i) {
        tab->OrderUpdated(request);
        now += 100;
    }
    EXPECT_EQ(tab->RefreshCount, before + 1);
    EXPECT_TRUE(tab->RefreshPending());
    tab->RefreshTick();
    EXPECT_EQ(tab->RefreshCount, before + 2);
    tab->RefreshTick();
    EXPECT_EQ(tab->RefreshCount, before + 2);
    // Orders that are no withdrawal request of the tab's account leave it alone.
    now += 1500;
    TzubOrder* deposit = withdrawal("W2", "USD", 5, 1, 1);
    // The interval has passed, so an accepted order would refresh right away. The unchanged count
    // therefore shows that the deposit was turned down and not merely put off.
    tab->OrderUpdated(deposit);
    EXPECT_EQ(tab->RefreshCount, before + 2);
    // The workspace moves the tab to another account; the selection does not.
    accounts->model->add("A2");
    // A bare attribute object with tag 10 is enough to name the account; it only has to live
    // through the call.
    TAttrObject attrs;
    attrs.setValue(10, "A2");
    tab->AccountSelected(TObjectRef(&attrs));
    EXPECT_EQ(tab->CashView->ShownAccountId(), "A2");
    TGlobalSelection::GetInstance().setValue(10, "A1");
    EXPECT_EQ(tab->CashView->ShownAccountId(), "A2");
}

namespace {

// Three accounts of U1 beside A1 (2,280 HKD in all): A9 with 500 HKD and A10 with 10 USD
// (78 HKD), and B2 of U2 with 40 HKD.
class CashSummary : public CashView {
protected:
    void SetUp() override {
        CashView::SetUp();
        addAccounts();
    }
    // Kept apart from SetUp because start() rebuilds the environment with A1 alone. Tests that
    // change settings call this again afterwards.
    void addAccounts() {
        // The server's account figures cover the convertible currencies, in HKD.
        TAccount* a9 = accounts->model->add("A9");
        a9->CashBalance = 500;
        accounts->model->row(a9, "HKD")->CashBalance = 500;
        TAccount* a10 = accounts->model->add("A10");
        // 10 USD x 7.8 = 78 HKD: the account's figure is in HKD, its currency row in dollars.
        a10->CashBalance = 78;
        accounts->model->row(a10, "USD")->CashBalance = 10;
        TAccount* b2 = accounts->model->add("B2", "U2");
        b2->CashBalance = 40;
        accounts->model->row(b2, "HKD")->CashBalance = 40;
        // Runs once the balances are in place, since the totals are worked out from them.
        for (const char* id : {"A9", "A10", "B2"})
            accounts->model->UpdateAccountTotalInfo(QString::fromLatin1(id));
        auto profile = std::make_unique<TiUserProfile>("U1", "pw");
        // Member names are separated by line breaks; they give the user filter its entries U1 and
        // U2.
        profile->SetMemberList("U1\nU2");
        TUserProfile::setInstance(std::move(profile));
    }
    // The summary closes before the profile and the model it draws on are taken away.
    void TearDown() override {
        summary.reset();
        TUserProfile::setInstance(nullptr);
        CashView::TearDown();
    }
    // Clones from a temporary prototype like open(), but selects no account, as the summary covers
    // them all.
    TKX2CashSummaryFrm* openSummary() {
        summary.reset(static_cast<TKX2CashSummaryFrm*>(TKX2CashSummaryFrm().Clone()));
        summary->SetClock([this] { return now; });
        return summary.get();
    }
    int at(int id) const {
        for (int i = 0; i < summary->CurrentColumns.size(); ++i)
            if (summary->CurrentColumns[i].Id == id)
                return i;
        return -1;
    }
    // Every row as "<indent><account>|<currency>=<cash>".
    QStringList lines() const {
        // Closes a grid update that may still be open, so the rows are not counted in the middle
        // of it.
        summary->CashInfoGrid->EndUpdate();
        QStringList out;
        for (int r = summary->CashInfoGrid->FixedRows(); r < summary->CashInfoGrid->RowCount(); ++r) {
            auto* row = static_cast<TCashRow*>(summary->CashInfoGrid->GetNodeAtRow(r));
            out << QString(row->Level() * 2, u' ') + row->NodeText(at(10)) + "|" +
                       row->NodeText(at(23)) + "=" + row->NodeText(at(156)).trimmed();
        }
        return out;
    }
    // Lower rows begin with their indent, so a line without a leading blank is an account or the
    // overall total.
    QStringList tops() const {
        QStringList out;
        for (const QString& line : lines())
            if (!line.startsWith(' '))
                out << line;
        return out;
    }
    // Sets the currency filter and runs its handler directly, as selectEqual does for the Equal To
    // box.
    void filter(const QString& code) {
        summary->cbCurrency->setCurrentIndex(summary->cbCurrency->findText(code));
        summary->cbCurrencyChange();
    }

    std::unique_ptr<TKX2CashSummaryFrm> summary;
};

}  // namespace

TEST_F(CashSummary, RegistersForTheDeskAndTheExecutivesOnly) {
    for (int mode : {0, 1, 2}) {
        // The mode is global and read when visibility is asked for. It is put back to 0 after the
        // loop so that later tests are not affected.
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        EXPECT_EQ(TKX2CashSummaryFrm().GetIsVisible(), mode != 1) << mode;
    }
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Cash Summary");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);
    openSummary();
    EXPECT_EQ(summary->GetTitleCaption(), "Cash Summary");
    QStringList shown;
    for (const TCashColumn& column : summary->CurrentColumns)
        shown << column.Caption;
    EXPECT_EQ(shown, (QStringList{"Account", "Currency", "Ex.Rate", "Initial_Trading_Limit",
                                  "Unrealized_Trading_Limit", "Initial_Cash_Balance",
                                  "Unrealized_Cash_Balance", "P/L", "Total_Buy", "Total_Sell",
                                  "Net_Buy/Sell"}));
    EXPECT_EQ(summary->AllColumns.size(), 25);
}

TEST_F(CashSummary, ItsChosenColumnsComeBackWithTheAccountColumnFirst) {
    openSummary();
    // Account is taken out deliberately; the view has to refuse that, while Ex.Rate and P/L really
    // go.
    answerChooser({"Account", "Ex.Rate", "P/L"}, {"Interest"});
    summary->mCustomCol->trigger();
    KX2SetModalHook(nullptr);
    // The chooser gives Account back first, with its warning.
    EXPECT_EQ(messages, QStringList{"Can not miss the Account column!"});
    const QStringList chosen{"Account", "Currency", "Initial_Trading_Limit",
                             "Unrealized_Trading_Limit", "Initial_Cash_Balance",
                             "Unrealized_Cash_Balance", "Total_Buy", "Total_Sell",
                             "Net_Buy/Sell", "Interest"};
    EXPECT_EQ(captionsOf(summary->VisibleColumns), chosen);
    const QByteArray layout = summary->GetLayoutData();
    openSummary();
    summary->SetLayoutData(layout);
    EXPECT_EQ(captionsOf(summary->VisibleColumns), chosen);
    EXPECT_EQ(gridCaptions(summary->CashInfoGrid), chosen);
    // A stored set without Account gets it back (last), and Currency as well.
    openSummary();
    // Restoring puts missing columns at the end, unlike the chooser, which puts Account back in
    // front.
    summary->SetLayoutData(GetBytes("\"ColList=P/L:607:0:50:-1:0:0:-1,\""));
    EXPECT_EQ(captionsOf(summary->VisibleColumns), (QStringList{"P/L", "Account", "Currency"}));
}

// The group row's caption reads in the user's language, as the Cash View's does.
TEST_F(CashSummary, TheGroupRowReadsInTheUsersLanguage) {
    // The language is loaded before the summary opens, and a failed load stops the test here.
    ASSERT_TRUE(rt::LoadNewResourceModule(QCoreApplication::applicationDirPath() + QStringLiteral("/kx2"), 2052));
    openSummary();
    // The outcome is kept in a variable so that the global language module is reset before
    // anything is reported. Other tests expect the text "Group(HKD)".
    const bool found = lines().contains(QStringLiteral("  |\u7ec4\u5408(HKD)=1,780"));
    rt::resetResourceModule();
    EXPECT_TRUE(found) << lines().join(u'\n').toStdString();
}

TEST_F(CashSummary, ListsEveryAccountWithTheAllAccountsTotalLast) {
    openSummary();
    // Descending ordinal ids: B2, A9, A10, A1; the total 2,280 + 500 + 78 + 40 = 2,898.
    EXPECT_EQ(tops(), (QStringList{"B2|HKD=40", "A9|HKD=500", "A10|HKD=78", "A1|HKD=2,280",
                                   "Total|HKD=2,898"}));
    // Ids are compared as text: in descending order A9 stands before A10 because '9' is greater
    // than '1' in the second place.
    const QStringList all = lines();
    // A1's group and its own currencies below it, no Account cell below the top.
    const int a1 = int(all.indexOf("A1|HKD=2,280"));
    // Without this check a missing row would give -1, and mid would start reading at the top of
    // the list.
    ASSERT_GE(a1, 0);
    EXPECT_EQ(all.mid(a1 + 1, 4),
              (QStringList{"  |Group(HKD)=1,780", "    |HKD=1,000", "    |USD=100", "  |JPY=10,000"}));

    // One user's accounts; none at all leaves no total.
    summary->cbUser->setCurrentIndex(summary->cbUser->findText("U2"));
    summary->cbUserChange();
    EXPECT_EQ(tops(), (QStringList{"B2|HKD=40", "Total|HKD=40"}));
    // U7 has no accounts and is put into the box by hand, just to reach the empty case.
    summary->cbUser->addItem("U7");
    summary->cbUser->setCurrentIndex(summary->cbUser->findText("U7"));
    summary->cbUserChange();
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(summary->RowOf("ALLTOTAL"), nullptr);
    // Index 0 is the entry for all users: four accounts and the total make five top rows.
    summary->cbUser->setCurrentIndex(0);
    summary->cbUserChange();
    EXPECT_EQ(tops().size(), 5);

    // The total row shows no margin or in/out and reads "Total".
    TCashCellRule rule = summary->CellRule();
    EXPECT_EQ(rule.CellText(nullptr, summary->AllTotal(), ckAllTotal, 604).trimmed(), "0");
    EXPECT_EQ(rule.CellText(nullptr, summary->AllTotal(), ckAllTotal, 6001).trimmed(), "0");

    // Switched off, there is no total row.
    summary.reset();
    start("CashSummaryDisplayTotalRecord=N\n");
    addAccounts();
    openSummary();
    EXPECT_EQ(summary->RowOf("ALLTOTAL"), nullptr);
    EXPECT_EQ(tops().size(), 4);
}

// A1's yuan row and the yuan twin account A1_CNY share the name "A1_CNY": the twin keeps it
// for its own top row, with its own cash, whether it came before the summary opened or after
// A1's yuan row was made; A1's yuan row stands under A1 apart from it.
TEST_F(CashSummary, ATwinAccountNamedLikeACurrencyRowKeepsItsOwnRow) {
    // Both orders of arrival are tried, because whichever comes first could claim the shared name.
    for (const bool twinFirst : {true, false}) {
        SCOPED_TRACE(twinFirst ? "twin before the summary" : "twin after the summary");
        summary.reset();
        start("CashViewRefreshTime=1000\n");
        addAccounts();
        TCurrencyProcessor::GetInstance().SetRate("CNY", 1.08);
        // Creates A1's yuan row without cash, so it cannot be mistaken for the twin's, which holds
        // 8,000 CNY x 1.08 = 8,640 HKD.
        accounts->model->row(a1, "CNY");
        accounts->model->UpdateAccountTotalInfo(QStringLiteral("A1"));
        const auto addTwin = [this] {
            TAccount* twin = accounts->model->add("A1_CNY");
            twin->CashBalance = 8640;
            accounts->model->row(twin, "CNY")->CashBalance = 8000;
            accounts->model->UpdateAccountTotalInfo(QStringLiteral("A1_CNY"));
            return twin;
        };
        TAccount* twin = twinFirst ? addTwin() : nullptr;
        openSummary();
        if (!twin) {
            // As long as no twin exists, the plain name leads to A1's yuan row.
            ASSERT_NE(summary->RowOf("A1_CNY"), nullptr) << "A1's yuan row";
            twin = addTwin();
            now += 1500;
            // This event brings the late twin into the open summary; the clock was moved on first
            // so that the interval does not hold it back.
            accounts->model->FireEvent(twin);
        }
        const TCashRow* top = summary->RowOf("A1_CNY");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->Parent, summary->Root());
        EXPECT_EQ(top->NodeText(at(156)).trimmed(), "8,640");
        // The currency row is now found under the name with "_Currency" added, which keeps the two
        // apart.
        const TCashRow* yuan = summary->RowOf("A1_CNY_Currency");
        ASSERT_NE(yuan, nullptr) << "A1's own yuan row";
        EXPECT_NE(yuan->Parent, summary->Root());
        // Compares addresses: the row must show A1's own record, not one that merely looks the
        // same.
        EXPECT_EQ(yuan->Record, a1->CurrencyList.Get("CNY"));
        EXPECT_TRUE(lines().contains("A1_CNY|HKD=8,640")) << lines().join(u',').toStdString();
    }
}

TEST_F(CashSummary, TheCurrencyFilterShowsThatCurrencyAndItsEqual) {
    openSummary();
    // A9 and B2 hold no dollars and drop out. The total adds what is left, 100 + 10 = 110 USD and
    // 780 + 78 = 858 HKD.
    filter("USD");
    // A1's 100 and A10's 10 dollars, each with its HKD equal (7.8); the total 110 and 858.
    EXPECT_EQ(lines(), (QStringList{"A10|USD=10", "  |Equal(HKD)=78", "A1|USD=100",
                                    "  |Equal(HKD)=780", "Total|USD=110", "  |Equal(HKD)=858"}));
}

TEST_F(CashSummary, SortsByAccountAndPlacesNewAccounts) {
    openSummary();
    // One click turns the initial descending order into an ascending one; the total stays last
    // either way.
    summary->TitleClick(at(10));
    EXPECT_EQ(tops(), (QStringList{"A1|HKD=2,280", "A10|HKD=78", "A9|HKD=500", "B2|HKD=40",
                                   "Total|HKD=2,898"}));
    // Another column's title does nothing.
    summary->TitleClick(at(156));
    EXPECT_EQ(tops().first(), "A1|HKD=2,280");
    // A new account goes to its place at once and into the total.
    TAccount* a5 = accounts->model->add("A5");
    a5->CashBalance = 2;
    accounts->model->row(a5, "HKD")->CashBalance = 2;
    accounts->model->UpdateAccountTotalInfo(QStringLiteral("A5"));
    now += 1500;
    // Adding the account to the model is not enough here; its first event puts it in place and
    // brings its 2 HKD into the total.
    accounts->model->FireEvent(a5);
    EXPECT_EQ(tops(), (QStringList{"A1|HKD=2,280", "A10|HKD=78", "A5|HKD=2", "A9|HKD=500",
                                   "B2|HKD=40", "Total|HKD=2,900"}));
    // Follows the display order and leaves the total out.
    EXPECT_EQ(summary->ShownAccounts, (QStringList{"A1", "A10", "A5", "A9", "B2"}));

    // Without the real-time sort the new account stays on top but counts in the total.
    summary.reset();
    start("CashSummaryRealtimeSort=N\n");
    addAccounts();
    openSummary();
    TAccount* a6 = accounts->model->add("A6");
    a6->CashBalance = 3;
    accounts->model->row(a6, "HKD")->CashBalance = 3;
    accounts->model->UpdateAccountTotalInfo(QStringLiteral("A6"));
    // Sorted in descending order, A6 would stand between A9 and A10. Here it stays on top, and its
    // 3 HKD still make the total 2,901.
    accounts->model->FireEvent(a6);
    EXPECT_EQ(tops(), (QStringList{"A6|HKD=3", "B2|HKD=40", "A9|HKD=500", "A10|HKD=78",
                                   "A1|HKD=2,280", "Total|HKD=2,901"}));
}

TEST_F(CashSummary, TheTotalFollowsEachMoveAtOnceAndAMovedRowIsNeverCut) {
    openSummary();
    EXPECT_EQ(tops().last(), "Total|HKD=2,898");
    TAccount* a9 = accounts->model->Accounts.Get("A9");
    TAccount* a10 = accounts->model->Accounts.Get("A10");
    // Imitates an update: cash goes into the currency row in its own currency, own into the
    // account in HKD. Both are set before the totals are worked out, and the event comes last so
    // that listeners see finished figures.
    const auto move = [&](TAccount* account, const char* code, double cash, double own) {
        account->CurrencyList.Get(code)->CashBalance = cash;
        account->CashBalance = own;
        accounts->model->UpdateAccountTotalInfo(account->AccountID);
        accounts->model->FireEvent(account);
    };
    // Before any paint: A9's 500 HKD become 650, A10's 10 USD become 20 (78 HKD more).
    move(a9, "HKD", 650, 650);
    // 20 USD x 7.8 = 156 HKD, so the account gains 78. The clock has not moved, and the total must
    // follow all the same.
    move(a10, "USD", 20, 156);
    EXPECT_EQ(tops().last(), "Total|HKD=3,126");  // 2,898 + 150 + 78
    // The paint sums every account again: the same figure.
    summary->CashInfoGrid->BeginUpdate();
    now += 1500;
    // A buy far wider than the narrow Total_Buy column comes with the move.
    a9->CurrencyList.Get("HKD")->Attr991 = 123456789012.5;
    move(a9, "HKD", 123456789012.5, 123456789012.5);
    // Reads the record and not the cell. Halves and whole numbers of this size are exact in a
    // double, so plain equality works.
    EXPECT_EQ(summary->AllTotal()->CashBalance, 2280 + 123456789012.5 + 156 + 40);
    // The moved account's figures fit their columns after the paint.
    const rt::TTreeGrid* grid = summary->CashInfoGrid;
    const QFontMetrics metrics(grid->font());
    for (const int id : {156, 991}) {
        QString widest;
        // Declared as std::function because the lambda has to call itself for the child rows.
        std::function<void(const TCashRow*)> walk = [&](const TCashRow* row) {
            const QString text = row->NodeText(at(id));
            if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest))
                widest = text;
            for (const auto& child : row->Children)
                walk(child.get());
        };
        walk(summary->RowOf("A9"));
        // Makes sure the wide figure was really measured; otherwise the width check below could
        // pass on short texts.
        EXPECT_TRUE(widest.contains("123,456,789,012.5")) << id;
        EXPECT_GE(grid->Column(gridCol(grid, id)).Width, metrics.horizontalAdvance(widest)) << id;
    }
}

TEST_F(CashSummary, RepaintsOncePerIntervalWhileAccountsMove) {
    openSummary();
    const int after = summary->RepaintCount;
    now += 1500;
    usd->CashBalance = 101;
    accounts->model->FireEvent(a1);
    // The first event after a quiet spell paints at once. The fifty that follow stay within the
    // interval and leave one repaint for the tick.
    EXPECT_EQ(summary->RepaintCount, after + 1);
    for (int i = 0; i < 50; ++i) {
        now += 10;
        accounts->model->FireEvent(a1);
    }
    EXPECT_EQ(summary->RepaintCount, after + 1);
    EXPECT_TRUE(summary->RepaintPending());
    summary->RefreshTick();
    EXPECT_EQ(summary->RepaintCount, after + 2);
}

TEST_F(CashView, TheTitleBarButtonShowsAndHidesTheSelectors) {
    open();
    // Counted on a plain base frame, so the test asks for one more button than the base has,
    // whatever that number is.
    const int base = TFrameKx2Base().GetZubButton().size();
    const QList<TZubButton*> buttons = view->GetZubButton();
    ASSERT_EQ(buttons.size(), base + 1);
    TZubButton* button = buttons.last();
    EXPECT_EQ(button->ButtonID, 3);
    // Hidden at first; a click shows the panel, the next hides it again.
    EXPECT_TRUE(view->pInput->isHidden());
    // The handler expects the button itself as the sender.
    button->OnClick(button);
    EXPECT_FALSE(view->pInput->isHidden());
    EXPECT_EQ(button->Status, 1);
    // The layout keeps the state.
    const QByteArray layout = view->GetLayoutData();
    EXPECT_TRUE(GetString(layout).contains("IsShownInput=1"));
    // Taken out of the fixture so that open() does not delete it; both views exist side by side
    // until the delete below.
    TKX2CashViewFrm* first = view.release();
    open();
    // Asked for before the layout is applied, so the button is already there when the stored state
    // arrives.
    view->GetZubButton();
    view->SetLayoutData(layout);
    EXPECT_FALSE(view->pInput->isHidden());
    delete first;
    // Fetched again because the earlier pointer belonged to the first view.
    button = view->GetZubButton().last();
    button->OnClick(button);
    EXPECT_TRUE(view->pInput->isHidden());
}

// "Font" from a right click on the title row sets every column's title font; from a data row
// the grid's font, with the rows' height following it.
TEST_F(CashView, TheFontMenuSetsTheTitleOrTheDataFontByWhereTheClickWas) {
    open();
    QFont asked;
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPixelSize(20);
    bool cancel = false;
    // Captures by reference, so the test can change the answer between clicks and see which font
    // the dialog was offered.
    view->ChooseFont = [&](const QFont& start, QWidget*) -> std::optional<QFont> {
        asked = start;
        return cancel ? std::nullopt : std::optional<QFont>(chosen);
    };
    const QFont data = view->CashInfoGrid->font();
    // The press tells the view where the click fell, and the menu item then acts on that place.
    // The popup is closed at once, as the action is triggered directly.
    const auto rightClick = [&](int y) {
        view->CashInfoGrid->OnMouseDown(Qt::RightButton, {}, QPoint(5, y));
        view->mRightClick->close();
        view->mFont->trigger();
    };
    rightClick(2);
    for (int c = 0; c < view->CurrentColumns.size(); ++c)
        EXPECT_EQ(view->CashInfoGrid->Column(c).TitleFont, chosen) << c;
    EXPECT_EQ(view->CashInfoGrid->font(), data);
    EXPECT_EQ(view->CashInfoGrid->TitleRowHeight(), 36);  // ceil(20 x 1.8)

    chosen.setPixelSize(15);
    // Five pixels below the title row, hence inside the data rows. The height is asked for anew
    // because the larger title font has changed it.
    rightClick(view->CashInfoGrid->TitleRowHeight() + 5);
    EXPECT_EQ(asked, data);
    EXPECT_EQ(view->CashInfoGrid->font(), chosen);
    EXPECT_EQ(view->CashInfoGrid->DefaultRowHeight(), 27);  // ceil(15 x 1.8)

    // A cancelled dialog changes nothing.
    cancel = true;
    rightClick(view->CashInfoGrid->TitleRowHeight() + 5);
    EXPECT_EQ(view->CashInfoGrid->font(), chosen);
}
