// The grid lines and selected-cell colours the colour scheme gives the market and account
// views' grids.

#include "EnhanceOrderDepthFr.h"
#include "Kx2AccountInfoView.h"
#include "Kx2AccountListViewFrm.h"
#include "Kx2AcctStatusFrame.h"
#include "Kx2BankAccount.h"
#include "Kx2CompanyStockMargin.h"
#include "Kx2EnhanceOrderDepth.h"
#include "Kx2ExchangeRatio.h"
#include "Kx2FutureView.h"
#include "Kx2MarketTopView.h"
#include "Kx2MultiPriceFrame.h"
#include "Kx2OptionsView.h"
#include "Kx2OrderDepth.h"
#include "Kx2PLCostView.h"
#include "Kx2AcctGroupList.h"
#include "Kx2PositionCallViewFrm.h"
#include "Kx2PositionFrm.h"
#include "Kx2PositionMon.h"
#include "Kx2PositionViewEx.h"
#include "LoanContractForm.h"
#include "Kx2TradeSummaryFrm.h"
#include "Kx2PositionView.h"
#include "Kx2PriceDepth.h"
#include "Kx2SysMsgView.h"
#include "Kx2multiQuote.h"
#include "MultiPriceOptionsFrame.h"
#include "OptionsPriceFr.h"
#include "PriceTreeFeed.h"
#include "futureFr.h"
#include "multiPriceFr.h"
#include "orderDepthFr.h"
#include "priceDepthFr.h"
#include "rtStringGrid.h"
#include "topPriceFr.h"

#include <functional>
#include <memory>

namespace {

// Checks which colours a view's grids take from the colour scheme in the user configuration. The
// fixture stores the same four colours under three scheme names, and a test picks a scheme by
// writing its name to Preference/Color. A view takes the scheme when it opens and again when the
// event hub dispatches a colour update, so the store has to come before either of them. Line
// colours apply under two of the names and fall back to the button shadow under Desk, while
// selection colours apply under Desk as well. The grids are checked through raw pointers, so the
// view that holds them must stay open meanwhile.
struct SchemeGridLines : TreeFeed {
    // Writes to the process-wide configuration and does nothing more: a view that is already open
    // keeps its colours until a colour update is dispatched.
    static void set(const QString& section, const char* key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(section, QLatin1String(key), value);
    }
    // Every scheme names the same line and selection colours, so only the rule by name
    // tells them apart.
    void SetUp() override {
        TreeFeed::SetUp();
        // The values are hexadecimal text, so "$00000080" is expected back from a grid as TColor
        // 0x80. The two line colours differ, so a grid that swapped vertical and horizontal would
        // fail.
        for (const char* scheme : {"Desk", "DayStyleColor", "blackstylecolor"}) {
            set(scheme, "coVertLineColor", "$00000080");
            set(scheme, "coHorzLineColor", "$00008000");
            set(scheme, "coSelectedBground", "$00FF0000");
            set(scheme, "coSelectedFground", "$0000FFFF");
        }
    }
    template <class View>
    static std::shared_ptr<View> open() {
        // The prototype exists just to be cloned and dies on return; the clone is what the caller
        // owns. The downcast is unchecked, so Clone must give back a View.
        View prototype;
        return std::shared_ptr<View>(static_cast<View*>(prototype.Clone()));
    }
    // A view whose unit keeps process-wide state: the state goes with the view, so no later
    // test finds it.
    template <class View>
    static std::shared_ptr<View> openThenReset(void (*reset)()) {
        View prototype;
        // The deleter destroys the view first and resets the state second, so the view's
        // destructor still finds that state in place. Resetting first would pull it away from a
        // live view.
        return std::shared_ptr<View>(static_cast<View*>(prototype.Clone()), [reset](View* view) {
            delete view;
            reset();
        });
    }
};

// Each market view with the grids its scheme colours; the view is kept alive by the pointer.
struct Opened {
    // Held by its base type, yet the deleter chosen when the pointer was made travels with it, so
    // a view from openThenReset still runs its reset here.
    std::shared_ptr<TFrameKx2Base> view;
    // Borrowed pointers into the view, not owned; they are good for as long as the view above is
    // held.
    QList<rt::TStringGrid*> grids;
};

TEST_F(SchemeGridLines, TheDarkAndDaySchemesDrawTheirOwnLinesInEveryMarketAndAccountGrid) {
    set("Preference", "Color", "Desk");
    // The table holds functions, not views: a view is built when the loop calls its entry, so it
    // opens under the scheme stored just before.
    const std::pair<const char*, std::function<Opened()>> views[] = {
        {"market top",
         [] {
             auto v = open<TKx2MarketTopFrame>();
             return Opened{v, {v->Frame()->multiPrice->MultiPricing}};
         }},
        {"multi quote",
         [] {
             auto v = open<TKx2multiQuoteFrm>();
             return Opened{v, {v->multiPrice()->MultiPricing}};
         }},
        {"underlyer price",
         [] {
             auto v = open<TKx2futurefrm>();
             return Opened{v, {v->Frame()->prices->MultiPricing}};
         }},
        {"options",
         [] {
             auto v = open<TKx2OptionsFrm>();
             return Opened{v, {v->Frame()->OptionsPriceFr->MultiPricing}};
         }},
        {"palette",
         [] {
             auto v = open<TKx2MultiPriceFrm>();
             QList<rt::TStringGrid*> grids{v->futureFr1->prices->MultiPricing,
                                           v->multiPriceDepth->MultiPricing,
                                           v->MultiPriceOptionsFrame1->OptionsPriceFr->MultiPricing};
             // The palette has a list of quote frames beside its three single ones, and the grid
             // of each is added to the same check.
             for (TmultiPriceFr* list : v->multiQuote)
                 grids << list->MultiPricing;
             return Opened{v, grids};
         }},
        {"price depth",
         [] {
             auto v = open<TKx2PriceDepthFrm>();
             return Opened{v, {v->Frame()->grid, v->Frame()->gridTicker}};
         }},
        {"order depth",
         [] {
             auto v = open<TKx2OrderDepthFrm>();
             return Opened{v, {v->Frame()->grid}};
         }},
        {"enhanced order depth",
         [] {
             auto v = open<TKx2EnhanceOrderDepthFrm>();
             return Opened{v, {v->Frame()->grid}};
         }},
        {"exchange message",
         [] {
             auto v = open<TKx2SysmsgFrm>();
             return Opened{v, {v->SysMsgGrid}};
         }},
        {"account explorer",
         [] {
             auto v = openThenReset<TKx2AccountListViewFrm>(&TKx2AccountListViewFrm::ResetUnitState);
             return Opened{v, {v->gridAccountList}};
         }},
        {"stock available margin",
         [] {
             // The state to clear belongs to the model class, not to the view, so the model's own
             // reset is passed.
             auto v = openThenReset<TKx2CompanyStockMarginFrame>(&TKx2CompanyStockMarginModel::ResetInstance);
             return Opened{v, {v->grid}};
         }},
        {"account information",
         [] {
             auto v = open<TKx2AccountInfoFrm>();
             return Opened{v, {v->FMyGridView, v->PositionGrid}};
         }},
        {"account status",
         [] {
             auto v = open<TKx2AcctStatusFrm>();
             return Opened{v, {v->sgAcctInfo, v->sgMultiCurrency, v->sgTradeStat, v->sgPosition}};
         }},
        {"P&L cost",
         [] {
             auto v = open<TKx2PLCostFrm>();
             return Opened{v, {v->PLCostGrid}};
         }},
        {"position view",
         [] {
             auto v = open<TKx2PositionViewFrm>();
             return Opened{v, {v->grid_pos, v->CashSummaryGrid}};
         }},
        {"position call view",
         [] {
             // The call view makes the account group window, which lives with the process.
             auto v = openThenReset<TKx2PositionCallViewFrm>(&TKx2AcctGroupList::ResetInstance);
             return Opened{v, {v->FPosCallGrid}};
         }},
        {"position view host",
         [] {
             // The menu's "Position View": the extended view and the monitor on its pages.
             auto v = open<TKX2PositionFrm>();
             return Opened{v, {v->StockView->FPositionGrid, v->StockView->AccrueInterestGrid,
                               v->FutureView->FPositionGrid}};
         }},
        {"trade summary",
         [] {
             auto v = open<TKx2TradeSummaryFrm>();
             return Opened{v, {v->TradeSumGrid}};
         }},
        {"exchange ratio",
         [] {
             auto v = open<TKx2ExchangeRatio>();
             return Opened{v, {v->grid}};
         }},
    };
    for (const auto& [name, make] : views) {
        set("Preference", "Color", "Desk");
        // Lives for one pass of the loop. The view and any state reset with it are gone before the
        // next entry opens its own.
        const Opened opened = make();
        // At opening with a plain scheme, then after each scheme change on the hub.
        const std::pair<const char*, bool> schemes[] = {
            {"Desk", false}, {"DayStyleColor", true}, {"blackstylecolor", true}, {"Desk", false}};
        // The first step skips the store and the dispatch, so it tests the colours taken at
        // opening. Dispatching there would hide a view that ignores the scheme until the first
        // update.
        bool first = true;
        // Desk comes back last to show that a grid drops its own lines again after a dark or day
        // scheme.
        for (const auto& [scheme, own] : schemes) {
            if (!first) {
                set("Preference", "Color", QLatin1String(scheme));
                // Sent after the new name is stored, and the checks follow at once, so the views
                // must have applied the scheme by the time this call returns.
                TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
            }
            first = false;
            for (rt::TStringGrid* grid : opened.grids) {
                EXPECT_EQ(grid->CustomLines(), own) << name << " " << scheme;
                // Desk's section holds $00000080 too, yet the expected colour there is
                // clBtnShadow: having the entry is not enough, the scheme's name decides.
                EXPECT_EQ(grid->VertLineColor(), own ? rt::TColor(0x80) : rt::clBtnShadow)
                    << name << " " << scheme;
                EXPECT_EQ(grid->HorzLineColor(), own ? rt::TColor(0x8000) : rt::clBtnShadow)
                    << name << " " << scheme;
            }
        }
    }
}

// The bank account and loan contract dialogs take their colours when they open.
TEST_F(SchemeGridLines, TheBankAccountAndLoanContractDialogsDrawTheDarkAndDaySchemesLines) {
    const std::pair<const char*, bool> schemes[] = {{"Desk", false}, {"DayStyleColor", true}, {"blackstylecolor", true}};
    for (const auto& [scheme, own] : schemes) {
        set("Preference", "Color", QLatin1String(scheme));
        // Both dialogs are built anew in each pass, after the scheme is stored, so no colour
        // update is dispatched here.
        TBankAccountForm bank;
        TLoanContractForm loan;
        for (rt::TStringGrid* grid : {bank.StringAlignGrid1, loan.StringAlignGrid1}) {
            EXPECT_EQ(grid->CustomLines(), own) << scheme;
            EXPECT_EQ(grid->VertLineColor(), own ? rt::TColor(0x80) : rt::clBtnShadow) << scheme;
            EXPECT_EQ(grid->HorzLineColor(), own ? rt::TColor(0x8000) : rt::clBtnShadow) << scheme;
        }
        // The loan contracts' current cell in the scheme's selection colours.
        EXPECT_EQ(loan.StringAlignGrid1->SelectedCellColor(), rt::TColor(0xFF0000)) << scheme;
    }
}

// The lists whose scheme names the selected cell's colours draw their current cell in them.
TEST_F(SchemeGridLines, TheSelectedCellTakesTheSchemesColourAndFontColour) {
    set("Preference", "Color", "Desk");
    auto options = open<TKx2OptionsFrm>();
    auto underlyer = open<TKx2futurefrm>();
    auto palette = open<TKx2MultiPriceFrm>();
    auto quote = open<TKx2multiQuoteFrm>();
    auto priceDepth = open<TKx2PriceDepthFrm>();
    auto orderDepth = open<TKx2OrderDepthFrm>();
    // Seven grids from six views that are open together; the palette gives two, one from its quote
    // lists and one from its future frame.
    const QList<rt::TStringGrid*> grids{
        options->Frame()->OptionsPriceFr->MultiPricing, underlyer->Frame()->prices->MultiPricing,
        palette->multiQuote[2]->MultiPricing,           palette->futureFr1->prices->MultiPricing,
        quote->multiPrice()->MultiPricing,              priceDepth->Frame()->grid,
        orderDepth->Frame()->grid};
    for (rt::TStringGrid* grid : grids) {
        // Unlike the lines, these colours are expected under plain Desk: "$00FF0000" arrives as
        // 0xFF0000 for the cell and "$0000FFFF" as 0x00FFFF for its font.
        EXPECT_TRUE(grid->HasSelectedCellColors());
        EXPECT_EQ(grid->SelectedCellColor(), rt::TColor(0xFF0000));
        EXPECT_EQ(grid->SelectedCellFontColor(), rt::TColor(0x00FFFF));
    }
    // A scheme without them keeps what the grid has.
    set("Preference", "Color", "Bare");
    // The fixture stores no colours under "Bare", so this update finds none of its entries there;
    // the font colour taken from Desk must survive it instead of falling back to a default.
    TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
    EXPECT_EQ(options->Frame()->OptionsPriceFr->MultiPricing->SelectedCellFontColor(),
              rt::TColor(0x00FFFF));
}

}  // namespace
