#include "MarketSchemeColours.h"

#include "FrameKx2Base.h"
#include "MultiPriceOptionsFrame.h"
#include "OptionsPriceFr.h"
#include "UserConfigMgr.h"
#include "FennickSet.h"
#include "futureFr.h"
#include "multiPriceFr.h"
#include "rtStringGrid.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The values of one scheme section, each falling back to what the control has.
struct Scheme {
    const QString& name;
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();

    bool has(const char* key) const {
        return !name.isEmpty() && !store.GetStrValue(name, QLatin1String(key)).isEmpty();
    }
    rt::TColor colour(const char* key, rt::TColor current) const {
        return has(key) ? store.GetColorValue(name, QLatin1String(key)) : current;
    }
    rt::TColor number(const char* key, rt::TColor current) const {
        return has(key) ? rt::TColor(store.GetIntValue(name, QLatin1String(key), 0)) : current;
    }
    rt::TColor value(const char* key, rt::TColor current, bool byName) const {
        return byName ? colour(key, current) : number(key, current);
    }
};

}  // namespace

namespace MarketSchemeColours {

void colourQuoteList(TmultiPriceFr* list, const QString& scheme, const TFrameKx2Base& view,
                     bool byName) {
    if (!list)
        return;
    const Scheme s{scheme};
    rt::TStringGrid* grid = list->MultiPricing;
    list->setColorScheme(scheme);
    grid->setFontColor(s.value("DataColor", grid->FontColor(), byName));
    list->setColumnColor();
    list->setBidColumnColor(s.value("coBuyColorFground", list->BidColumnColor(), byName));
    list->setAskColumnColor(s.value("coSellColorFground", list->AskColumnColor(), byName));
    list->BuyColor = s.value("coBuyColorBground", list->BuyColor, byName);
    list->SellColor = s.value("coSellColorBground", list->SellColor, byName);
    list->setAlternateColor(s.value("coAlerterBground", list->AlternateColor(), byName));
    list->setSecondaryColor(s.value("SBColor", list->SecondaryColor(), byName));
    colourSelectedCell(grid, scheme, byName);
    colourPriceMoves(list, scheme);
    list->SetBidSizeColumnColor(s.colour("coBidSizeFontColor", list->BidColumnColor()));
    list->SetAskSizeColumnColor(s.colour("coAskSizeFontColor", list->AskColumnColor()));
    view.applyGridLines(grid, scheme);
    list->ForceRefreshAll();
}

void colourPriceMoves(TmultiPriceFr* list, const QString& scheme) {
    if (!list)
        return;
    const Scheme s{scheme};
    list->UpColor = s.colour("coUpColor", list->UpColor);
    list->DownColor = s.colour("coDownColor", list->DownColor);
    list->EqualColor = s.colour("coEqualColor", list->EqualColor);
}

void colourSelectedCell(rt::TStringGrid* grid, const QString& scheme, bool byName) {
    if (!grid)
        return;
    const Scheme s{scheme};
    grid->setSelectedCellColors(s.value("coSelectedBground", grid->SelectedCellColor(), byName),
                                s.value("coSelectedFground", grid->SelectedCellFontColor(), byName));
}

void colourSeriesSelectors(TfutureFr* frame, const TFrameKx2Base& view) {
    if (!frame)
        return;
    view.applyBackColor(frame, view.BackColor);
    view.applyBackColor(frame->PanelInput, view.BackColor);
    for (QLabel* label : {frame->lFutures, frame->lOptions, frame->lFuturespread,
                          frame->lOptionSpread})
        view.applyFontColor(label, view.LabelFontColor);
    for (Fennick::TColorCombobox* box : {frame->symbolBox, frame->SideComboBox,
                                         frame->MonthCombox, frame->cb_exchangelist}) {
        if (!box)
            continue;
        view.applyFontColor(box, view.DataColor);
        view.applyBackColor(box, view.NormalInputBackColor);
        box->SetBorderColor(view.coBorderColor);
        box->SetArrowColor(view.coArrowColor);
    }
}

void colourOptionsFrame(TMultiPriceOptionsFrame* frame, const QString& scheme,
                        const TFrameKx2Base& view) {
    if (!frame)
        return;
    const Scheme s{scheme};
    TOptionsPriceFr* prices = frame->OptionsPriceFr;
    rt::TStringGrid* grid = prices->MultiPricing;
    // The underlying's row keeps no colour of an earlier scheme.
    if (grid->RowCount() > 1) {
        grid->resetRowColor(1);
        grid->setRowFontColor(1, view.DataColor);
    }
    frame->setColorScheme(scheme);
    for (Fennick::TColorCombobox* box : {frame->cb_exchangelist, frame->ComboSymbol,
                                         frame->MonthCombo}) {
        view.applyFontColor(box, view.DataColor);
        view.applyBackColor(box, view.NormalInputBackColor);
        box->SetBorderColor(view.coBorderColor);
        box->SetArrowColor(view.coArrowColor);
    }
    grid->setFontColor(view.DataColor);
    prices->setBidColumnColor(s.colour("coBuyColorFground", prices->BidColumnColor()));
    prices->setAskColumnColor(s.colour("coSellColorFground", prices->AskColumnColor()));
    prices->setAlternateColor(s.colour("coAlerterBground", prices->AlternateColor()));
    prices->setSecondaryColor(s.colour("SBColor", prices->SecondaryColor()));
    frame->setAlternateColor(prices->AlternateColor());
    prices->setMonthStrikeBGColor(s.colour("coMonthStrikeBGColor", prices->MonthStrikeBGColor));
    frame->setMonthStrikeBGColor(prices->MonthStrikeBGColor);
    frame->setMonthStrikeFGColor(s.colour("coMonthStrikeFGColor", view.DataColor));
    prices->BuyColor = s.colour("coBuyColorBground", prices->BuyColor);
    prices->SellColor = s.colour("coSellColorBground", prices->SellColor);
    frame->setBuyColor(prices->BuyColor);
    frame->setSellColor(prices->SellColor);
    grid->setSelectedColor(s.colour("coSelectedBground", grid->SelectedColor()));
    colourSelectedCell(grid, scheme, true);
    grid->setFixedColor(view.TitleBackColor);
    grid->setRowColor(0, view.TitleBackColor);
    grid->setRowFontColor(0, view.TitleFontColor);
    view.applyBackColor(frame, view.BackColor);
    view.applyBackColor(frame->Panel1, view.BackColor);
    for (QLabel* label : {frame->lexch, frame->lsym, frame->lmon, frame->LabelCall,
                          frame->LabelPut})
        view.applyFontColor(label, view.LabelFontColor);
    view.applyFontColor(frame->quote, view.ButtonFontColor);
    view.applyBackColor(frame->quote, view.ButtonBackColor);
    colourPriceMoves(prices, scheme);
    if (grid->RowCount() > 1 && s.has("coStockFutureRowBground"))
        grid->setRowColor(1, s.colour("coStockFutureRowBground", 0));
    prices->SetBidSizeColumnColor(s.colour("coBidSizeFontColor", prices->BidColumnColor()));
    prices->SetAskSizeColumnColor(s.colour("coAskSizeFontColor", prices->AskColumnColor()));
    view.applyGridLines(grid, scheme);
    prices->setColumnColor();
    grid->update();
}

}  // namespace MarketSchemeColours
