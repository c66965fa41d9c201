// The cleared trades of one account and the trade detail window of one account and symbol,
// over an order list and a portfolio the test fills itself.

#include "CurrencyProcessor.h"
#include "FlyNodes.h"
#include "GlobalSelection.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2ClearTradeInfo.h"
#include "Kx2FunctionRegistry.h"
#include "OrderEnvironment.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "zubOrderModel.h"
#include "rtTreeGrid.h"
#include "zubTrade.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the portfolio list: it answers with the one portfolio a test points it at, and
// null for any other account. It does not own that portfolio.
class DetailPortfolios : public TRecordPortfolioList {
public:
    TPortfolioClass* shown = nullptr;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        return shown && shown->AccountID == account ? shown : nullptr;
    }
};

// The fixture installs its own order list as the global instance. Tests fill it before opening a
// view to check the first load, or pass trades to arrive to check live updates; both paths must
// give the same rows. The views are compared by cell text, read through listed.
struct ClearTrades : ::testing::Test {
    ClearTrades() {
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.8);
    }
    ~ClearTrades() override {
        // The view is destroyed while the list and the selection it works with are still
        // installed; only then are the global instances cleared or replaced for the next test.
        view.reset();
        TZUBOrderList::setInstance(nullptr);
        TPortfolioList::SetInstance(nullptr);
        TCurrencyProcessor::ResetInstance();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
    }
    // Builds a trade without listing it. Side 0 is a buy and 1 a sell; of the statuses used here,
    // 3 is completed, 1 is not completed and 4 is busted. The exchange number derives from the
    // trade number, "T1" giving "E-T1".
    static std::unique_ptr<TzubTrade> make(const char* no, const char* account, const char* symbol,
                                           int status, int side = 0, double qty = 1000,
                                           double price = 10) {
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = QString::fromLatin1(no);
        t->exchNo = QStringLiteral("E-") + t->tradeNo;
        t->account = QString::fromLatin1(account);
        t->user = "U1";
        t->symbol = QString::fromLatin1(symbol);
        t->side = side;
        t->fillQty = qty;
        t->fillPrice = price;
        t->status = status;
        t->exeTime = "10:00:00";
        return t;
    }
    // A trade as the order server sends it: listed and announced.
    TzubTrade* arrive(std::unique_ptr<TzubTrade> t) {
        // The list takes ownership, so from here on the trade is reached through the returned
        // pointer; t is empty after the move.
        TzubTrade* listed = list.AddTrade(std::move(t));
        list.FireEvent(listed);
        return listed;
    }
    TKx2ClearTradeView* openView(const char* account = "A1") {
        // The account is put into the selection, under key 10, before the view is made and
        // initialised, so the view comes up on it without a later selection event.
        TGlobalSelection::GetInstance().setValue(10, QString::fromLatin1(account));
        auto* made = new TKx2ClearTradeView;
        view.reset(made);
        made->Init();
        made->resize(700, 200);
        made->show();
        return made;
    }
    // Reads one column from top to bottom. The colour tag and padding are removed so that coloured
    // cells compare as plain text. The column is a position among the current columns, not a
    // column key.
    static QStringList listed(TKx2BaseFlyGridView* grid, int col) {
        QStringList texts;
        for (int i = 0; i < grid->Nodes()->GetCount(); ++i)
            texts << TFlyGridComparer::StripColorTag(grid->Nodes()->GetNode(i)->NodeText(col))
                         .trimmed();
        return texts;
    }

    // Members are destroyed in reverse order, so the environment is there before the list is built
    // and until after it is gone.
    ordertest::OrderEnvironment env;
    TZUBOrderList list;
    std::unique_ptr<TFrameKx2Base> view;
};

}  // namespace

TEST_F(ClearTrades, ListsOnlyTheAccountsCompletedTradesOutsideCurrencyCodes) {
    list.AddTrade(make("T1", "A1", "00005", 3));
    list.AddTrade(make("T2", "A2", "00005", 3));  // another account
    list.AddTrade(make("T3", "A1", "00005", 1));  // not completed
    list.AddTrade(make("T4", "A1", "USD", 3));    // a conversion on a currency code
    list.AddTrade(make("T5", "A1", "00011", 3, 1, 500, 150));
    TKx2ClearTradeView* v = openView();
    EXPECT_EQ(v->Grid()->ShowColList.getCount(), 13) << "side and broker wait in the catalogue";
    EXPECT_EQ(v->Grid()->AllColList.getCount(), 15);
    // Columns are found by key, as their position depends on the columns shown: "8" is the trade
    // number, "16" the bought and "19" the sold quantity.
    const int tradeNo = v->Grid()->CurColList.indexOf(QStringLiteral("8"));
    EXPECT_EQ(listed(v->Grid(), tradeNo), QStringList({"T5", "T1"})) << "newest on top";
    const int bqty = v->Grid()->CurColList.indexOf(QStringLiteral("16"));
    const int sqty = v->Grid()->CurColList.indexOf(QStringLiteral("19"));
    // The rows are T5, then T1. T5 is a sell of 500 and leaves the buy cell empty; T1 is a buy of
    // 1000, shown as "1,000", and leaves the sell cell empty.
    EXPECT_EQ(listed(v->Grid(), bqty), QStringList({"", "1,000"}));
    EXPECT_EQ(listed(v->Grid(), sqty), QStringList({"500", ""}));

    // Live: another account's, an incomplete and a currency trade stay out; a new one goes on top.
    arrive(make("T6", "A2", "00005", 3));
    arrive(make("T7", "A1", "00005", 1));
    arrive(make("T8", "A1", "USD", 3));
    arrive(make("T9", "A1", "00700", 3));
    EXPECT_EQ(listed(v->Grid(), tradeNo), QStringList({"T9", "T5", "T1"}));
    // The new row is already among the nodes; only the drawing waits. RepaintGrid does it at once
    // and clears the pending mark, so the test needs no timer.
    EXPECT_TRUE(v->RepaintPending()) << "gathered for the 5-second repaint";
    v->RepaintGrid();
    EXPECT_FALSE(v->RepaintPending());

    // Busted: gone at once. Completed with no quantity left: gone at its next update.
    TzubTrade* busted = list.getTradeByTradeNum("T5");
    // The trade is changed in place, as the list holds this same object. The view learns of it
    // from the event that follows.
    busted->status = 4;
    list.FireEvent(busted);
    TzubTrade* emptied = list.getTradeByTradeNum("T1");
    emptied->fillQty = 0;
    // The quantity is already zero, but no event has been fired, so the row must still be there.
    EXPECT_NE(v->RowOf("T1"), nullptr);
    list.FireEvent(emptied);
    EXPECT_EQ(listed(v->Grid(), tradeNo), QStringList({"T9"}));

    QImage image(v->size(), QImage::Format_ARGB32);
    v->RepaintGrid();
    v->render(&image);
    image.save(QStringLiteral("/tmp/d93/clear_trade.png"));
}

// The catalogue's widths cut "TRADE_PRICE", "STATUS" and a long name: every column is
// widened to its caption and texts, on the first load and after a live trade.
TEST_F(ClearTrades, EveryCaptionAndCellIsDrawnWhole) {
    list.AddTrade(make("T1", "A1", "00005", 3, 0, 1000, 61.15));
    TKx2ClearTradeView* v = openView();
    rt::TTreeGrid* grid = v->Grid()->DataGrid;
    // Names the columns narrower than their content, joined by commas. An empty string passes, and
    // a failure prints the captions concerned.
    const auto cut = [&] {
        QStringList cols;
        for (int col = 0; col < grid->ColCount(); ++col)
            if (grid->GetColWidths(col) < grid->ContentWidth(col))
                cols << grid->Column(col).Caption;
        return cols.join(u',').toStdString();
    };
    EXPECT_EQ(cut(), "");
    // A sell, so the nine-digit quantity lands in the sold column, which was empty at the first
    // load and had only its caption to fit.
    auto wide = make("T2", "A1", "HHI6820L6", 3, 1, 123456789, 12345.678);
    arrive(std::move(wide));
    v->RepaintGrid();
    EXPECT_EQ(cut(), "");
}

// Case counts differently in two places. Trades are matched to the account exactly, so T2 of "a1"
// is not listed under "A1"; a selection differing only in case is taken as the same account and
// leaves both account and rows alone.
TEST_F(ClearTrades, AccountSelectionsDifferingInCaseReloadNothing) {
    list.AddTrade(make("T1", "A1", "00005", 3));
    list.AddTrade(make("T2", "a1", "00005", 3));
    TKx2ClearTradeView* v = openView();
    const int tradeNo = v->Grid()->CurColList.indexOf(QStringLiteral("8"));
    EXPECT_EQ(listed(v->Grid(), tradeNo), QStringList({"T1"}));
    v->OnAccountSelection(QStringLiteral("a1"));
    EXPECT_EQ(v->Account(), QStringLiteral("A1"));
    EXPECT_EQ(listed(v->Grid(), tradeNo), QStringList({"T1"}));
    v->OnAccountSelection(QStringLiteral("A2"));
    EXPECT_TRUE(listed(v->Grid(), tradeNo).isEmpty());
    v->OnAccountSelection(QString());
    EXPECT_TRUE(listed(v->Grid(), tradeNo).isEmpty()) << "no account: nothing listed";
}

TEST_F(ClearTrades, ColumnKeysAndChangeUIAAndALayoutWithoutTheSymbol) {
    // The settings are stored before the view is opened, since the columns are checked right after
    // opening, with no later reload.
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // The desk's CLIENT APP lines live in the store's Preference section.
    store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("ClearTradeColumn"),
                        QStringLiteral("trade_no, ,NOPE,Side,BQty"));
    store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("ChangeUIA"),
                        QStringLiteral("Y"));
    list.AddTrade(make("T1", "A1", "00005", 3));
    TKx2ClearTradeView* v = openView();
    QStringList shown;
    for (int i = 0; i < v->Grid()->ShowColList.getCount(); ++i)
        shown << v->Grid()->ShowColList.getColInfo(i)->showLabel;
    // Of the five entries, the blank one and NOPE fall out and the other three keep their stored
    // order. The captions come from the catalogue, not from the spelling in the setting.
    EXPECT_EQ(shown, QStringList({"TRADE_NO", "Side", "BQTY"}))
        << "keys in any case, unknown ones dropped";
    EXPECT_EQ(listed(v->Grid(), 1), QStringList({"BUY"}));
    // A layout is what appends the symbol column, here under its ChangeUIA caption.
    TcolList saved;
    // Key 16 is the bought quantity. Its saved caption "x" gives way to the catalogue's "BQTY",
    // and key 9999, which the catalogue does not have, is dropped.
    saved.AddColumn(16, "x", rt::alRight, 90, -1, csNormal);
    saved.AddColumn(9999, "gone", rt::alRight, 90, -1, csNormal);
    v->SetLayoutText(QStringLiteral("\"ColList=%1\"").arg(saved.WriteObjectsToString()));
    shown.clear();
    for (int i = 0; i < v->Grid()->ShowColList.getCount(); ++i)
        shown << v->Grid()->ShowColList.getColInfo(i)->showLabel;
    // The layout replaces the configured columns: TRADE_NO and Side are gone, and the symbol
    // column follows the saved ones although the layout did not name it.
    EXPECT_EQ(shown, QStringList({"BQTY", "Contract"}));
    EXPECT_EQ(listed(v->Grid(), 1), QStringList({"00005"}));
}

TEST_F(ClearTrades, TradeDetailWindowShowsOnlyTheLastOpeningsAccountAndSymbol) {
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Clear Trade Info");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 0) << "no menu item";
    TPortfolioClass portfolio;
    portfolio.SetAccount(QStringLiteral("A1"));
    // Keeps the trades alive, because the portfolio is handed plain pointers to them.
    std::vector<std::unique_ptr<TzubTrade>> held;
    for (auto&& t : {make("T1", "A1", "00005", 3), make("T2", "A1", "00011", 3),
                     make("T3", "A1", "00005", 4), make("T4", "A1", "00005", 3, 1, 400, 10.2)}) {
        held.push_back(std::move(const_cast<std::unique_ptr<TzubTrade>&>(t)));
        portfolio.Trades.Add(held.back()->tradeNo, held.back().get());
    }
    DetailPortfolios portfolios;
    portfolios.shown = &portfolio;
    // Installed before a window is set up, so that the account in its parameters can be found.
    TPortfolioList::SetInstance(&portfolios);

    view.reset(TKx2ClearTradeInfoFrm().Clone());
    auto* detail = static_cast<TKx2ClearTradeInfoFrm*>(view.get());
    EXPECT_EQ(detail->GetCaption(), QStringLiteral("Trade Detail Info"));
    detail->SetupParam({QStringLiteral("AcctID=A1,Symbol=00011")});
    // A first window was opened on 00011. The second, on 00005, must show nothing of it. The clone
    // is made before the old window is deleted, and detail must be fetched again because it
    // pointed to the old one.
    view.reset(TKx2ClearTradeInfoFrm().Clone());
    detail = static_cast<TKx2ClearTradeInfoFrm*>(view.get());
    QString caption;
    // Set before SetupParam, which is the call that announces the caption.
    detail->OnCaptionChange = [&](TFrameKx2Base*, const QString& text) { caption = text; };
    detail->SetupParam({QStringLiteral("AcctID=A1,Symbol=00005")});
    EXPECT_EQ(caption, QStringLiteral("Trade Detail Info   A1(00005)"));
    QStringList shown;
    for (int i = 0; i < detail->Grid()->ShowColList.getCount(); ++i)
        shown << detail->Grid()->ShowColList.getColInfo(i)->showLabel;
    EXPECT_EQ(shown, QStringList({"TRADE_NO", "SYMBOL", "BQTY", "SQTY", "TRADE_PRC", "USER"}));
    // T2 has another symbol and T3 is busted, which leaves T4 above T1. Column 3 is SQTY: T4 sold
    // 400, while T1 is a buy and its cell stays empty.
    EXPECT_EQ(listed(detail->Grid(), 0), QStringList({"T4", "T1"}));
    EXPECT_EQ(listed(detail->Grid(), 3), QStringList({"400", ""}));

    detail->resize(600, 250);
    detail->show();
    QImage image(detail->size(), QImage::Format_ARGB32);
    detail->render(&image);
    image.save(QStringLiteral("/tmp/d93/trade_detail.png"));
    // Missing parameters: an empty window under the bare caption.
    detail->SetupParam({QStringLiteral("AcctID=A1")});
    EXPECT_TRUE(listed(detail->Grid(), 0).isEmpty());
    // The missing symbol leaves the brackets empty; 00005 from the previous setup is not kept.
    EXPECT_EQ(caption, QStringLiteral("Trade Detail Info   A1()"));
}
