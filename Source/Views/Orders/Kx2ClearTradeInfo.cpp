/*
 * Fills a small grid once with the trades of one account in one symbol whose status is 3.
 * CreateView builds the grid; SetParams then stores account and symbol, sets the caption, and
 * either calls Reload or empties the grid. Reload passes the portfolio's trades through
 * IsTradeShown and hands those that match to the base class's UpdateRow.
 */
#include "Kx2ClearTradeInfo.h"

#include "FlyNodes.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2FunctionRegistry.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "rtStringList.h"
#include "rtTreeGrid.h"
#include "zubTrade.h"

namespace {

struct RegisterClearTradeInfo {
    // A frame made by this factory has run only its constructor and has no grid. Clone goes
    // through CreateView, which makes one; this is why SetParams and Reload test FGrid.
    RegisterClearTradeInfo() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            0, [] { return static_cast<TFrameKx2Base*>(new TKx2ClearTradeInfoFrm); });
    }
} registerClearTradeInfo;

}  // namespace

TKx2ClearTradeInfoFrm::TKx2ClearTradeInfoFrm(QWidget* owner) : TKx2ClearTradeView(owner) {
    setObjectName(QStringLiteral("Kx2ClearTradeInfoFrm"));
}

TKx2ClearTradeInfoFrm* TKx2ClearTradeInfoFrm::CreateView() {
    // Each opening starts empty and shows the trades of its own parameters only.
    auto* view = new TKx2ClearTradeInfoFrm;
    view->InitView();
    view->CreateGrid();
    view->ApplyGridFonts();
    view->InitializeColor();
    view->FGrid->UpdateColor();
    return view;
}

void TKx2ClearTradeInfoFrm::InitView() {
    TKx2ClearTradeView::InitView();
    SetColumnKeys({"Trade_No", "SYMBOL", "BQty", "SQty", "Trade_Price", "USER"}, false);
}

// Only the first entry is read. "AcctID=A1,Symbol=XYZ" gives the caption "Trade Detail Info
// A1(XYZ)"; both fields must be set before GetCaption, which reads them.
void TKx2ClearTradeInfoFrm::SetParams(const QStringList& params) {
    rt::TStringList pairs;
    if (!params.isEmpty())
        pairs.SetCommaText(params.first());
    FAccount = pairs.Values(QStringLiteral("AcctID"));
    FSymbol = pairs.Values(QStringLiteral("Symbol"));
    const QString caption = GetCaption();
    setWindowTitle(caption);
    if (OnCaptionChange)
        OnCaptionChange(this, caption);
    if (!FAccount.isEmpty() && !FSymbol.isEmpty())
        Reload();
    else if (FGrid) {
        // A request without both shows nothing rather than what an earlier one showed.
        ClearRows();
        FGrid->DataGrid->NodesChanged();
    }
}

QString TKx2ClearTradeInfoFrm::GetCaption() const {
    QString caption = QStringLiteral("Trade Detail Info");
    if (!FAccount.isEmpty())
        caption += QStringLiteral("   %1(%2)").arg(FAccount, FSymbol);
    return caption;
}

// Account and symbol must match exactly, letter case included.
bool TKx2ClearTradeInfoFrm::IsTradeShown(TzubTrade* trade) const {
    return trade && trade->account == FAccount && trade->symbol == FSymbol && trade->status == 3;
}

void TKx2ClearTradeInfoFrm::Reload() {
    if (!FGrid)
        return;
    FGrid->Nodes()->BeginUpdate();
    // Emptied before the portfolio is looked up, so an unknown account leaves an empty grid.
    ClearRows();
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = portfolios ? portfolios->GetPortfolio(FAccount) : nullptr;
    if (portfolio && !FSymbol.isEmpty())
        for (int i = 0; i < portfolio->Trades.Count(); ++i) {
            TzubTrade* trade = portfolio->Trades.At(i);
            if (IsTradeShown(trade))
                UpdateRow(trade);
        }
    // A small window read at a glance: its columns take the width of what they show.
    FGrid->AutoFitColumns();
    FGrid->Nodes()->EndUpdate();
    FGrid->DataGrid->NodesChanged();
    if (FGrid->SortAttr >= 0)
        FGrid->SortGrid();
}
